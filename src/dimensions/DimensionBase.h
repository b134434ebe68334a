#pragma once
// A dimension base: the items of the four views of one 3D application, the creation and
// editing states, the snap of item ends onto the model, the painting of the items after every
// render and the chunk image of all items (entries 1 + record, then 0).
#include "dimensions/BindPoint.h"
#include "dimensions/BindSearch.h"
#include "dimensions/Instrument.h"
#include "dimensions/DimViews.h"
#include "dimensions/SizeMinimum.h"
#include "dimensions/SizeNote.h"
#include "dimensions/SizeRadial.h"
#include "scene/NodeGeometry.h"
#include "dimensions/TextLock.h"
#include "dimensions/TextPaint.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CFurnitureNode;
class CHierarchyTree;
class Obj;
class QPainter;
class QTimer;
class CMyD3DApp;

namespace Dimensions {

struct THatchTable;

// The process-wide editing state: 0 idle, 1 creating, 2 editing, 3 typing, 4 text selected.
uint8_t GetSizeState();

class TSizeBaze {
public:
    explicit TSizeBaze(TDimViews *views);
    ~TSizeBaze();
    TSizeBaze(const TSizeBaze &) = delete;
    TSizeBaze &operator=(const TSizeBaze &) = delete;

    TDimViews *Views() const { return FViews; }
    // The views it works on now (a base that lives longer than its window's views).
    void SetViews(TDimViews *views) { FViews = views; }
    // The 3D application whose renders hold the texts locked and paint the items; null until
    // the owner connects one, and again once it is gone.
    CMyD3DApp *Application() const { return FApplicationLife.expired() ? nullptr : FApplication; }
    void SetApplication(CMyD3DApp *application);
    // Registers the render events and the two paint handlers (BeforeRender before the scene,
    // Paint after it); an earlier registration is taken off first.
    void ConnectApplication();
    CHierarchyTree *Tree() const { return FTree; }
    CHierarchyTree *BindTree() const { return FBindTree ? FBindTree : FTree; }
    CFurnitureNode *CurrentNode() const { return FCurrentNode; }
    const std::vector<std::unique_ptr<TSizeMinimum>> &Items() const { return FItems; }

    // The process-wide editing state; leaving 3 ends the typing of the toolbar's current text,
    // leaving 4 deselects the selected text.
    void SetSizeState(uint8_t state);
    // The draft window's base: it keeps its own symbol scale and draws in every view.
    static void SetDraftBase(const TSizeBaze *base);
    bool IsDraftBase() const;
    static bool DraftWindowExists() { return DraftBaseSlot() != nullptr; }
    // The style file the base was loaded from, and the style as last loaded or saved: the base
    // saves its style when it goes and the style differs.
    QString SettingsFile;
    QByteArray SettingsImage;
    bool SettingsAutoSize = true;
    // Null for style 0; a style this base cannot make raises "Стиль размера неизвестен".
    TSizeMinimum *CreateSize(int style, CFurnitureNode *node);
    bool DeleteSize(TSizeMinimum *item);
    void DeleteAllSizes();
    void ClearSizes();

    void StartCreate(int style, int orientation, int variant);
    void StopCreate();
    void NextSize();
    void RestartCreate();
    void BeginEdit();
    void EndEdit();
    void Cancel();
    void SetStyleSetup(int orientation);
    // singleObject: the tree shows one object of the draft window.
    void SetTree(CHierarchyTree *tree, bool singleObject = false);
    bool SingleObject() const { return FSingleObject; }
    void SetCurrentNode(CFurnitureNode *node);
    void SetSelected(TSizeMinimum *item);
    // Every base of the process, in the order they were made.
    static const std::vector<TSizeBaze *> &Bases();

    // Items of a node in a view go; creation starts again with the same style when it ran.
    void DeleteSizesOfNode(CFurnitureNode *node, int view);
    void DeleteSizesOfCurrentNode();
    void DeleteSizesOfCurrentNodeInView();
    // Items shown in the base's view with the style.
    int CountSizes(int style) const;
    // Items of one view moved to another, two views' items exchanged, a view's items made again
    // (a negative view: all four).
    void MoveSizesToView(int from, int to);
    void SwapSizeViews(int a, int b);
    // The items of views first to last worked out again and marked for painting, in one pass
    // (what SwapSizeViews(v, v) does for each of them). `again`: straight after every item was
    // updated, nothing having changed since (a shown node's items placed for the panes' new
    // scales), so each item repeats its last update (`UpdateAgain`).
    void RefreshSizeViews(int first, int last, bool again = false);
    void RefreshView(int view);
    void SetPrecision(int n);
    static void PutBytes(TMemoryCursor &c, const void *source, size_t n) { c.Put(source, n); }
    static void GetBytes(void *destination, TMemoryCursor &c, size_t n);
    static int GetShotBitDepth() { return 16; }

    // Fitting the marked views to the scene with one scale (the draft window's).
    void SetFitViews(bool on);
    void FitView(int view);
    void FitViews();
    bool IsOrthoView() const;
    // The screen box of the scene's vertices in a view; false when nothing projects.
    bool MeasureBounds(int view, QRectF &out);
    // The view pixels the items' texts were laid from since the view's last render began; false
    // when none was.
    bool ViewExtent(int view, QRectF &out) const;
    void GatherExtent(int view, const QPointF &p);
    bool FitViewMarks[4] = {true, true, true, true};

    // Around every render: the item texts are locked so the caret does not paint meanwhile.
    void LockTexts(int delta);
    // A render of the application begins: its view's items are to be brought up to date.
    void RenderBegins() { FItemsUpToDate = false; }
    // Binds the items to the tree and analyses its model (AnalyzeModel).
    void SetBindTree(CHierarchyTree *tree);
    // Rebuilds Radii and Contours from the panel analysis of the bind tree's leaves; nothing
    // rebuilds them when the model changes in between.
    void AnalyzeModel();
    void Changed();

    // The instruments: 0 plain, 1 move, 2 copy and 3 mirror a fitting item, 4 automatic
    // overall dimensions, 5 hole notes. Every one is offered the mode; the last to accept is
    // current, else the plain one (false).
    bool SelectInstrument(int mode);
    TInstrument *Instrument() const { return FInstrument; }
    int InstrumentIndex() const { return FInstrumentIndex; }
    const std::vector<std::unique_ptr<TInstrument>> &Instruments() const { return FInstruments; }

    // The bind point search over the tree with the snap mask and BindDistance pixels; the
    // result is also kept for one painting.
    std::unique_ptr<TBindPoint> FindBindPoint(const TDimMouse &m, const std::vector<int32_t> *keys, bool includeKeys);
    void ForgetBindPoint() { FBindPoint.reset(); }
    const TBindPoint *ShownBindPoint() const { return FBindPoint.get(); }
    TBindSearchResult BindKind;
    double BindDistance = 20.0;
    // The snap switches and the search request derived from them.
    bool IsSnap(uint16_t bits) const { return (SnapFlags & bits) != 0; }
    void SetSnap(uint16_t bits);
    void ResetSnap(uint16_t bits);
    void ToggleSnap(uint16_t bits);
    void SetSnapFlags(uint16_t flags);
    uint32_t SnapMask = 17;
    // Holes the owner adds to the fitting items' own (the draft window's).
    const std::vector<TWorldHole> *ExtraHoles = nullptr;
    // The vector turned onto the axis it nearly lies on (switch 16, unless forced); the
    // deviation, 1e10 when nothing was done.
    double AxisConstraint(D3DVECTOR &v, bool force) const;
    long double AngleTolerance = 50.0;
    // Every item sees a key pressed over the views.
    void KeyDown(int &key, int shift);

    // The point snap on the picking line (direction a through b): object and circle centres,
    // vertices, box points and edge middles within SnapPixels, else the guides along the axes
    // through vertices and box points and their crossings. Kinds: 0 none, 1 object centre,
    // 2 circle centre, 3 edge middle, 4 guide, 5 crossing of two guides, 6 vertex.
    struct TPointSnap {
        uint8_t Kind = 0;
        int32_t NodeKey = 0, Index = 0;
        D3DVECTOR Point{}, Local{}, GuideAxis{}, GuideOrigin{}, GuideAxis2{};
        long double Best = 50, Depth = 0;
        bool Active = false;
    } PointSnap;
    bool Snap(const D3DVECTOR &a, const D3DVECTOR &b);
    // A stored reference solved again: kind 6 a vertex of the node's first part, 1 its box centre.
    bool SnapPosition(D3DVECTOR &point, uint8_t kind, int32_t key, int32_t index) const;
    double ParallelConstraint(D3DVECTOR &v, const D3DVECTOR &d, bool force) const;
    double PerpendicularConstraint(D3DVECTOR &v, const D3DVECTOR &d, bool force) const;
    // The best of the axis, parallel (to d) and perpendicular (to n) constraints.
    double ApplyConstraints(D3DVECTOR &v, const D3DVECTOR *d, const D3DVECTOR *n) const;
    // The scene box (the union of the leaves' boxes) and the vertices on its edges and corners.
    void BuildBoxPoints();
    D3DVECTOR BoxMax{}, BoxMin{};
    struct TBoxPointRef {
        uint8_t Kind = 6;
        int32_t NodeKey = 0, Index = 0;
    };
    std::vector<D3DVECTOR> BoxPoints;
    std::vector<TBoxPointRef> BoxPointRefs;
    // An arc the analysis found becomes a circle when every vertex lies within 3 mm of its
    // radius; false when it was left out.
    bool AddCircle(TInfoRadiusOfCFurnitureNode arc, const std::vector<D3DVECTOR> &vertices);
    // The model edge nearest a view pixel within EdgePixels, kept for one painting.
    bool PickEdge(int x, int y);
    // The circle, the snap and the edge feedback, drawn once after the items.
    void PaintSnapFeedback(QPainter &painter);
    struct TEdgeFeedback {
        bool Active = false;
        int View = 0;
        int32_t NodeKey = 0, Index1 = -1, Index2 = -1;
        QPointF Start, End;
        D3DVECTOR WorldStart{}, WorldEnd{};
    } EdgeFeedback;

    // Millimetres of a length in metres with Precision decimals ("," separator).
    QString FormatSize(double metres) const;
    static long double RoundToNearest(long double x);

    // The model edge under the mouse (PickEdge): its leaf, part 0 and two vertices.
    struct TEdgePick {
        int32_t Key = 0, Part = 0, A = -1, B = -1;
        D3DVECTOR PointA{}, PointB{};
    };
    bool FindEdge(const TDimMouse &m, TEdgePick &out);
    // v turned onto the nearest axis when its distance from that axis is within the distance.
    D3DVECTOR AxisSnap(const D3DVECTOR &v, double distance) const;
    double SnapDistance() const;
    // A vertex of a leaf's first mesh part in the world; false for a missing leaf or index.
    bool NodeVertex(int32_t key, int32_t index, D3DVECTOR &out) const;
    bool NodeBoxCentre(int32_t key, D3DVECTOR &out) const;
    // The last radius candidate holding the vertex snapped under the mouse (-1 when none);
    // the snapped point is given back.
    int PickRadius(const TDimMouse &m, D3DVECTOR &snapped);
    // The face of a leaf's first mesh part the ray meets first.
    bool FindFace(const TDimMouse &m, int32_t &key, int32_t &face);
    // The two diagonals of a square of half size d around a world point.
    void PaintCross(QPainter &painter, const D3DVECTOR &p, int d, const QColor &colour) const;

    // Input in view pixels of the current view; the base turns them into panel pixels.
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void KeyUp(int &key, int shift);
    // The texts' own input: a double click, and keys and typed characters for the edited text.
    void DblClick(int x, int y);
    void TextKeyDown(int key, int shift);
    void KeyPress(QChar ch);
    // The canvas of a view to draw on between renders (none: the view paints while it
    // renders), and a text painted on a canvas as the render paints it.
    QPaintDevice *GetViewDC(int view) const { return FViews ? FViews->Canvas(view) : nullptr; }
    void PaintText(QPainter &painter, TText3D &text);
    // The views rendered again, unless a bulk change holds the render back.
    void Render();
    TText3D *EditedText() const { return CurrentText; }
    void PickItem(int x, int y, int view);
    int PickHandle(TSizeMinimum *item, const TDimMouse &m);

    // Around every render of the current view. The ends follow the model first: a move, an
    // undo or a redo of the model moves the dimensions bound to it.
    void FollowModel();
    void BeforeRender();
    // The before-scene paint handler: FollowModel, then BeforeRender.
    void BeforeScene();
    void Paint(QPainter &painter);
    // Whether Paint paints anything in the view being drawn. Asked before it: items not yet
    // brought up to date may paint anywhere.
    bool PaintsOverView() const;
    // Every item's own painting, its lines and arrows, in list order.
    void PaintItems(QPainter &painter, int view);
    void DrawItemLines(QPainter &painter, const TSizeMinimum &item) const;
    void DrawItemArrows(QPainter &painter, const TSizeMinimum &item) const;
    // Panel pixels of a world point in the current view; as a vector with z 0 for hit tests.
    QPointF ProjectPoint(const D3DVECTOR &point) const;
    D3DVECTOR ProjectPoint3(const D3DVECTOR &point) const;

    int32_t GetStreamSize(int mode) const;
    void Write(TMemoryCursor &c, int mode) const;
    void Read(TMemoryCursor &c);

    // The selected callout for the clipboard: its record written for pasting (the toolbar puts
    // it and its length on the system clipboard), and back: a pasted callout ends at the last
    // mouse position. A record whose length disagrees, or that does not read whole, pastes
    // nothing.
    bool CanCopy() const;
    QByteArray CopyRecord() const;
    TSizeMinimum *PasteRecord(const QByteArray &record, const QByteArray &size);
    // The mouse's last place in the current view, with its picking line.
    TDimMouse LastMouse() const { return GetRay(FLastX, FLastY); }
    // Mouse positions come in pixels of their view; the base works in pixels of the drawing
    // panel that holds all views, and draws on the view's canvas in the view's own again.
    void ViewToPanel(int &x, int &y) const;
    void PanelToView(QPointF &p) const;
    void PanelToViewInt(int &x, int &y) const;
    // The picking line through a panel pixel of the current view.
    TDimMouse GetRay(int x, int y) const;
    // The same through a pixel of the view.
    TDimMouse MouseAt(int x, int y) const;
    // The world movement of a movement between two panel pixels of the current view.
    D3DVECTOR ScreenDeltaToWorld(int x1, int y1, int x2, int y2) const;
    // The selected item's handle mark: a square of half size d around a view pixel.
    void PaintMarker(QPainter &painter, const QPointF &p, int d) const;

    TLogFontPlus DefaultFormat;
    TSizeMinimum *CurrentItem = nullptr;
    int View = 0;
    int CreateStep = 0;
    int CreateStyle = 0;
    int CreateVariant = 1;
    int CreateOrientation = 0;
    int Precision = 0;
    double TextScale = 1.0;
    double PickDistance = 10.0;
    double SnapPixels = 10.0;
    double EdgePixels = 50.0;
    // The edge the mouse found last at the first step of a dimension from an edge.
    std::optional<TEdgePick> PickedEdge;
    long double ArrowWidth = 13.0, ArrowHeight = 1.95;
    double SymbolScale = 1.0;
    bool NeedsRender = false;
    bool Enabled = true;
    int Handle = -1;
    int SelectedView = 0;
    uint16_t SnapFlags = 22;
    // Overall sizes placed by themselves on a draft layout shown the first time ("IsAutoSize").
    bool AutoSize = true;
    std::function<void()> OnChange;
    // The selected text and the text being edited (the toolbar's current text); at most one each.
    TText3D *SelectedText = nullptr;
    TText3D *CurrentText = nullptr;
    // Callouts: whether their texts above and below the shelf show, and the segments that want
    // to know when a callout is placed on them.
    bool NoteAbove = true, NoteBelow = false;
    std::vector<TSizeNote::TNode> NoteTargets;
    // The toolbar's axis snap of dragged directions.
    bool AxisSnapping = true;
    // What the model analysis found: rounded contours and planar faces of the leaves.
    std::vector<TInfoRadiusOfCFurnitureNode> Radii;
    int CurrentRadius = -1;
    std::vector<pNodePlaneVertex> Contours;
    // The toolbar's last hatch style and colour (0x00BBGGRR) for new hatched areas.
    int32_t ShadingStyle = 3, ShadingColour = 0;
    // The hatch styles painted with; none: the process's table.
    const THatchTable *Hatches = nullptr;
    // A right click on the edited text: the toolbar opens its text menu.
    std::function<void(TText3D *)> OnTextMenu;
    // The program's message box: a record of a version this program does not know is told
    // there before the read is refused (RefuseVersion).
    std::function<void(const QString &)> ShowMessage;
    [[noreturn]] void RefuseVersion() const;

private:
    static std::vector<TSizeBaze *> &BaseList();
    static const TSizeBaze *&DraftBaseSlot();
    bool FRenderSuppressed = false;
    void MakeInstruments();
    // Offers the mode to every instrument, whether or not the base is enabled.
    bool ActivateInstrument(int mode);
    // The picking line of a point snap: pixels per metre, its unit direction and a point on it.
    struct TSnapRay {
        double S;
        D3DVECTOR Dir, B;
        double Pixels(const D3DVECTOR &p) const;
        double Depth(const D3DVECTOR &p) const;
    };
    void TakeSnap(double d, uint8_t kind, int32_t key, int32_t index, const D3DVECTOR &p, const D3DVECTOR &local);
    void SnapToNode(CFurnitureNode *node, const Obj &part, const D3DMATRIX &m, const TSnapRay &ray);
    bool SnapToGuides(const TSnapRay &ray, bool vertices);
    bool SnapToCrossing(const TSnapRay &ray);
    void PaintItem(QPainter &painter, TSizeMinimum &item, int view);

    TDimViews *FViews;
    CMyD3DApp *FApplication = nullptr;
    std::weak_ptr<const void> FApplicationLife;
    std::shared_ptr<TTextLock> FTextLock;
    std::shared_ptr<TTextUnLock> FTextUnLock;
    // Taken off the application when the base goes (nothing to do if it went first).
    TEngineLink FTextLockLink, FTextUnLockLink, FBeforeRenderLink, FPaintLink;
    // BeforeRender ran since the last render of the application began.
    bool FItemsUpToDate = true;
    TFontCache FFonts;
    template <class F> void ForTexts(F f);
    CHierarchyTree *FTree = nullptr;
    CHierarchyTree *FBindTree = nullptr;
    CFurnitureNode *FCurrentNode = nullptr;
    std::vector<std::unique_ptr<TSizeMinimum>> FItems;
    bool FMouseIsDown = false;
    bool FSingleObject = false;
    std::vector<std::unique_ptr<TInstrument>> FInstruments;
    TInstrument *FInstrument = nullptr;
    int FInstrumentIndex = 0;
    std::unique_ptr<TBindPoint> FBindPoint;
    int FLastX = 0, FLastY = 0;
    bool FBoundsEmpty[4] = {true, true, true, true};
    QPointF FBoundsMin[4], FBoundsMax[4];
};

}
