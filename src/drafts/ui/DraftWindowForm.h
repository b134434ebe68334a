#pragma once
// The draft window "Чертеж": the objects of a scene listed as the assembly and its exploded
// view, the chosen entry copied into a scene of its own and drawn in up to four panes on a
// sheet with a title block, each entry with its document of view states, printed page by page.
// It works on the project's draft state, which travels with the project whether the window was
// ever shown or not.
#include "drafts/DraftFiles.h"
#include "drafts/DraftHoles.h"
#include "drafts/DraftMilling.h"
#include "drafts/DraftState.h"
#include "engine/MaterialCatalogue.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class C3DViewHost;
class QComboBox;
class QMenuBar;
class QHBoxLayout;
class shkaf;
class QVBoxLayout;
class CCamera;
class CFurnitureTree;
class CMyD3DApp;
class TformCameraSetups;
class QLineEdit;
class QMenu;
class QPainter;
class QPagedPaintDevice;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace Dimensions { class TFrameMechanic; }
namespace InfoFurniture { class TMemoryImage; }

namespace Drafts {

class TDraftPrintSink;
struct TPaneLayout;

class TDraftWindowDlg : public QDialog {
    Q_OBJECT
public:
    // `workDir` holds "Plotter.ini" and "Plotter.dat"; the objects' meshes take their materials
    // from `materials` (the document's catalogue).
    TDraftWindowDlg(TDraftState &state, const QString &workDir, QWidget *parent = nullptr,
                    TMaterialCatalogue materials = {});
    ~TDraftWindowDlg() override;

    // Lists the objects of a scene and makes or matches their documents; false when there is
    // nothing to list.
    bool FillObjectsTree(CFurnitureTree *tree);
    // Makes an entry of the objects tree current: its objects copied into the draft scene and
    // its document shown; `store` false leaves the current document's views unstored.
    void ChooseEntry(int entry, bool store = true);
    // The objects tree's chosen item made current: ChooseEntry of its entry; nothing without one.
    void ObjectsTreeViewClick();
    // The view commands and render modes of the current view.
    void SetViewKind(int kind);
    void SetRenderMode(int mode);
    // The pane menu's commands: "Сверху", "Снизу", "Спереди", "Сзади", "Справа", "Слева",
    // "Аксонометрия", "Каркас", "Удаление невидимых линий", "Пунктирные невидимые линии".
    void pmUpViewBtnClick();
    void pmDownViewBtnClick();
    void pbFrontViewBtnClick();
    void pmBackViewBtnClick();
    void pmLeftViewBtnClick();
    void pmRightViewBtnClick();
    void pmPerspectiveViewBtnClick();
    void pmOutlineBtnClick();
    void pmPlotBtnClick();
    void pmFullplotBtnClick();
    // The camera tool buttons: down takes the tool, up drops it.
    void BtnZoomAreaClick(bool down);
    void BtnSlideClick(bool down);
    void BtnRotateClick(bool down);
    void BtnZoomClick(bool down);
    void BtnUnknownClick(bool down);
    // "Отмена": every camera tool up.
    void CanselOpClick();
    // The toolbar's linear size, callout, editing and text commands: the camera tools up first.
    void FrameMechanic1AddLinRazmerClick() { ReleaseCameraButtons(); }
    void FrameMechanic1AddNoteClick() { ReleaseCameraButtons(); }
    void FrameMechanic1RedaktRazmerClick() { ReleaseCameraButtons(); }
    void FrameMechanic1AddTextClick() { ReleaseCameraButtons(); }
    // "Загружать фурнитуру": the chosen entry drawn again with or without its chain's fittings.
    void btnIsFurnitureClick();
    // "Шаблоны отображения": the layout dialog over the current document's layout buttons.
    void pmPropertiesBtnClick();
    // The layout type the dialog ended with.
    void ApplyLayoutDialog(const TformCameraSetups &dialog);
    // Tests answer the layout dialog instead of a user: true for OK.
    std::function<bool(TformCameraSetups &)> ChooseLayout;
    // The input of the panes, in the drawing panel's pixels.
    void MainPaintBoxMouseDown(int x, int y, int button, int shift);
    void PaintBox1MouseMove(int x, int y, int shift);
    void MainPaintBoxMouseUp(int x, int y, int button, int shift);
    void MainPaintBoxDblClick(int x, int y, int button);
    // The window's own size changes move nothing; every size is allowed.
    void FormResize() {}
    bool FormCanResize(int, int) const { return true; }
    // The layout type 1..12 of the current document (the layout dialog's choice).
    void SetLayoutType(int type);
    void SetMaximized(bool on);
    void SetCurrentView(int view);
    int CurrentView() const;
    // A drag of the camera tools: 3 zoom to area, 4 slide, 5 rotate, 6 zoom, 16 zoom all.
    void SetCameraTool(int tool);
    void CameraDrag(int dx, int dy);
    // Base of the standard cameras' distance (0.22 x this).
    float FCameraDistance = 50.0f;
    void FormMouseWheel(int delta);
    // The sheet's drawing scale of the current view (1 : 10 is 0.1), kept with the document.
    void SetDrawingScale(double scale);
    double DrawingScale(int view);
    // Every printed document as one page: the panes and the title block.
    bool PrintTo(QPagedPaintDevice &device);
    // "Печать": the printed documents through the preview, then the chosen one shown again.
    void PrintButtonClick();
    // The print road: the objects, then a page per printed document with a picture per shown
    // pane, then the sink's preview; false when cancelled or failed. The window's state comes
    // back whatever the sink does.
    bool PrintDocuments(TDraftPrintSink &sink);
    // The title block of the shown document, line by line, for a printed page.
    QStringList TitleLines() const;
    // The spool folder "PrintFile" of the work folder.
    const QString &PrintDir() const { return FPrintDir; }
    // The drawing panel's size on the last printed sheet.
    std::pair<int, int> LastPrintLayout() const { return FLastPrintLayout; }
    int UpdateLock() const { return FUpdateLock; }
    bool Printing() const { return FPrinting; }
    // Tests see a failed print instead of a message box.
    std::function<void(const QString &)> TellError;

    CMyD3DApp *App() const { return FApp.get(); }
    CFurnitureTree *DraftTree() const { return FDraftTree.get(); }
    // The panes of views 0 to 3 ("PaintBox1" to "PaintBox4"), made with the engine, at their
    // views' rectangles; the drawing panel that holds them; the panel of lists, hidden.
    std::array<QWidget *, 4> FPaneBoxes{};
    QWidget *MainPaintBox = nullptr, *ListPanel = nullptr;
    TDraftState &State() { return FState; }
    const TDraftListing &Listing() const { return FListing; }
    int LayoutType() const { return FLayoutType; }
    int ExplodedEntry() const { return FExplodedEntry; }
    // The sheet as it shows, views painted in.
    QImage GrabSheet();
    // A render asked for and not yet done is done now.
    void FlushRender();

    QTreeWidget *ObjectsTreeView = nullptr;
    // The dimension toolbar over the draft's own dimensions.
    Dimensions::TFrameMechanic *FrameMechanic1 = nullptr;
    // The title cells: 1 order, 2 name, 3 count, 4 accepted, 5 delivery, 6 customer, s author.
    QLineEdit *Cell_1_2 = nullptr, *Cell_2_2 = nullptr, *Cell_3_2 = nullptr, *Cell_4_2 = nullptr, *Cell_5_2 = nullptr,
              *Cell_6_2 = nullptr, *Cell_s_2 = nullptr;
    QToolButton *TemplatesButton = nullptr;
    QToolButton *IsPrint = nullptr, *IsInclude = nullptr, *IsAllPrint = nullptr, *IsAllInclude = nullptr;
    QMenu *ViewMenu = nullptr;
    // Draws the blue lines of the largest centred square on every pane.
    bool FShowPrintBounds = false;
    QLineEdit *Mtb1 = nullptr, *Mtb2 = nullptr;
    // Takes the keyboard while the mouse is over the panes.
    QLineEdit *EditOnKey = nullptr;

    // The sheet's commands: its size choice, orientation and share, the scale patterns.
    QComboBox *SelectScaleSheet = nullptr;
    QToolButton *SpeedButton11 = nullptr, *SpeedButton12 = nullptr;
    QMenu *ScalePatternPopup = nullptr;
    QWidget *ClearSpaceTable = nullptr, *ClearSpace = nullptr;
    void SelectScaleSheetChange(bool resize);
    void StepSheet(bool bigger);
    // "Альбомная" (true) or "Книжная": each acts only from the other side.
    void TurnSheet(bool landscape);
    void SpeedButton11Click() { TurnSheet(true); }
    void SpeedButton12Click() { TurnSheet(false); }
    void Mtb2Change();
    // Enter in a scale input: the active pane, or with Ctrl every pane along an axis.
    void Mtb2KeyDown(bool control);
    void SpeedButton10Click();
    // "Сохранить в BMP": the active pane's picture; false when nothing was written.
    bool BMP1Click(const QString &chosen = QString());
    // 0 every item, 1 the current object's in the current pane, 2 in all four.
    void ClearSizes(int scope);
    // "Габаритные размеры": overall dimensions of the draft in the current pane, holes included,
    // once per layout while they stand.
    void AutoSizeClick();
    // Whether the pane holds overall dimensions (the style of "Габаритные размеры") of the
    // current document's object.
    bool HoldsOverallSizes(int view);
    void N18Click();
    void TablePanelResize();
    // "Шаблон отображения": the buttons of layouts 0, 3 and 8 show the current document's.
    void FollowTemplateButtons();
    // The holes of the fittings on a node, given by the window's owner; the chosen object's
    // holes, clipped to it and placed as the draft shows it.
    std::function<std::vector<TFittingHole>(CFurnitureNode *)> FittingHolesOf;
    const std::vector<THoleFurniture> &Holes() const { return FHoles; }
    // The scene nodes of the fittings that sit on a node's chain but on none of its own figures:
    // drawn with the object while "Загружать фурнитуру" is down.
    std::function<std::vector<CFurnitureNode *>(CFurnitureNode *)> FittingNodesOf;
    QToolButton *btnIsFurniture = nullptr;
    void CollectFittingHoles(CFurnitureNode *node, const D3DMATRIX *placement);
    // The object the holes are clipped to: its world box and whether it is one part.
    struct THoleObject {
        CFurnitureNode *Node = nullptr;
        D3DVECTOR Min{}, Max{};
        bool SinglePart = false;
    };
    // Clips one hole to the object and keeps it with its callout target; a hole that misses the
    // object or runs out of it is dropped.
    void AddHoleLine(const THoleObject &object, THoleFurniture hole, const D3DMATRIX *placement);
    // Tests answer the save dialog and the question instead of a user.
    std::function<QString()> AskFileName;
    std::function<bool(const QString &)> AskReplace;

    // "Выравнивание": the panes of the layout fitted to the drawing with one common scale.
    void AlignPanes();
    // The fit alone, the document and the picture left as they are; false with nothing drawn.
    bool FitPanesToOneScale();
    // All camera tools up, no tool.
    void ReleaseCameraButtons();
    // "Каркас", "Удаление невидимых линий" and "Пунктирные невидимые линии" follow the active view.
    void FollowRenderButtons();
    // A model handed in: kept until the first showing, then listed as the objects tree.
    void LoadModel(std::unique_ptr<shkaf> model, const QString &name);
    CFurnitureTree *ModelTree() const { return FModelTree.get(); }
    // The window's copies of the toolbar's snaps and of the pane menu's view and mode items.
    QMenu *SnapMenu = nullptr, *ActiveViewMenu = nullptr, *ActiveModeMenu = nullptr;
    QToolButton *BtnZoomWindow = nullptr;
    std::vector<QToolButton *> FCameraButtons;
    std::array<QToolButton *, 3> RenderButtons{};

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tells the 3D application where its views stand on the screen: the window's last position
    // plus the drawing panel's, the scroll box's and the sheet's offsets.
    void TellViewsWhereTheyAre(bool withDrawPanel);
    QPoint FDrawOrigin; // the window's last position, from its last move
    void ClearPrintSpool();
    void HideDrawPanel(bool hide);
    // The chosen entry drawn again behind the hidden panel, view 0 active.
    void ReshowEntry();
    void AddPrintObject(TDraftPrintSink &sink, CFurnitureNode *node);
    void AddPrintObjects(TDraftPrintSink &sink);
    void AddPrintPage(TDraftPrintSink &sink);
    void AddPanePicture(TDraftPrintSink &sink, int pane, const TPaneLayout &layout, int panelWidth, int panelHeight);
    QString FPrintDir;
    int FPrintPage = 0;
    bool FPrintProgress = false;
    std::pair<int, int> FLastPrintLayout{0, 0};

    bool EnsureEngine();
    // The toolbar bound to the engine and the window's base (the project's, which travels with
    // the drafts); its style comes from "DraftSizeBaze.dat". Nothing before the engine exists.
    void SetSizeBaze();
    void TakePaneBoxes();
    void CameraToolClick(int tool, bool down);
    void BuildForm();
    void BuildSheetControls(QHBoxLayout *sheet, QVBoxLayout *left);
    void BuildMenus(QMenuBar *bar);
    void BuildTitleBlock();
    void BuildCommandButtons(QHBoxLayout *bar);
    void BuildCommandMenus(QMenuBar *bar, QMenu *file);
    void EnableDimensionTools(bool on);
    // The panes zoomed back to the document's drawing scales; a resize for the printed sheet
    // leaves them, a document shown for its page keeps them.
    // `itemsUpdated`: every item was updated just before, nothing having changed since.
    void KeepDrawingScales(bool whilePrinting = false, bool itemsUpdated = false);
    void PaintPanelNumbers(QPainter &painter);
    void DrawZoomFrame(QPainter &painter);
    int FFrameX = 0, FFrameY = 0;
    bool FFraming = false;
    std::unique_ptr<shkaf> FPendingModel;
    QString FPendingModelName;
    std::unique_ptr<CFurnitureTree> FModelTree;
    void FixZeroScaleInputs();
    void ZoomPaneToScale(int view);
    // Screen pixels of one millimetre at the active camera.
    double ScreenMillimetre();
    // `keepScales` false: the caller sets the cameras and keeps the drawing scales itself.
    void DrawPanelResize(bool keepScales = true);
    void ScrollDrawResize();
    void StoreCurrentDocument();
    // With `matricesApplied`, the caller has just applied the draft tree's matrices.
    void ShowCurrentDocument(bool matricesApplied = false);
    // The document of the objects tree's chosen item, its object told to the base.
    void SelectCurrentDocument(bool refresh = true);
    void StoreViewState(TViewPanel &d);
    void ApplyViewState(TViewPanel &d, bool matricesApplied);
    void SetViewCamera(int view, int kind);
    void CopyIntoDraft(CFurnitureNode *node);
    // The service parts (named with a line feed) of the source whose boxes overlap the node's,
    // copied in to be drawn with it.
    void AddOverlappingParts(CFurnitureNode *node);
    // The grooves of the node's milled joints, placed as its copy stands.
    void DrawMillings(CFurnitureNode *node, const D3DMATRIX &placement);
    // True when it applied the draft tree's matrices (the tree holds one object).
    bool StraightenSingleObject();
    void UpdateDocumentButtons();
    void CellsToTexts();
    void TextsToCells();
    void ClearDrafts();
    // Asks for the panes to be drawn at the next turn of the event loop.
    void Render();
    bool FRenderPending = false, FRenderQueued = false;
    // The active pane alone; the others keep their pictures.
    void RenderActiveView();
    template <class F> void WithViewCamera(int view, F &&work);
    void ForViewCamera(int view, const std::function<void(CCamera &)> &work);
    TViewPanel *Current();

    TDraftState &FState;
    // The draft's dimension base, the project's (it travels with the drafts).
    Dimensions::TSizeBaze &FSizeBaze;
    QString FWorkDir;
    TDraftTemplates FTemplates;
    TPlotterSettings FSettings;
    TDraftListing FListing;
    std::vector<QTreeWidgetItem *> FItems;
    // The grooves of the entries shown, kept while their joints stay as they were.
    TMillingCache FMillings;
    // The image a chosen entry is copied through, written over at every copy.
    std::unique_ptr<InfoFurniture::TMemoryImage> FCopyImage;
    CFurnitureTree *FSourceTree = nullptr;
    TMaterialCatalogue FMaterials;
    std::unique_ptr<CMyD3DApp> FApp;
    std::array<std::unique_ptr<CCamera>, 4> FCameras;
    std::unique_ptr<CFurnitureTree> FDraftTree;
    std::array<uint8_t, 4> FViewKinds{ViewTop, ViewFront, ViewLeft, ViewAxonometric};
    QScrollArea *ScrollDraw = nullptr;
    // The scrolled area: the sheet and its margins.
    QWidget *SheetBox = nullptr;
    std::vector<QWidget *> FTitleCells;
    std::vector<std::pair<QToolButton *, int>> FTemplateButtons;
    int FScaleEditLock = 0;
    QWidget *PanelSheet = nullptr;
    C3DViewHost *DrawPanel = nullptr;
    QWidget *TablePanel = nullptr;
    int FLayoutType = 4;
    int FMaximizedView = 0;
    int FCameraTool = 0;
    int FUpdateLock = 0;
    int FExplodedEntry = 0;
    bool FRestorePending = false;
    bool FStateGiven = false;  // the maximised state is given at the first show
    QString FEntryCaption;
    int FDragX = 0, FDragY = 0;
    bool FPrinting = false;
    // The view whose scale the edits show.
    int CurrentViewForEdits = 0;
    void PaintViewInfo(QPainter &painter);
    // The scale inputs show a drawing scale (1 : 10 is 0.1).
    void ShowScaleInEdits(double m);
    void PaintHoles(QPainter &painter);
    std::vector<THoleFurniture> FHoles;
    // The shorter side of the sheet over 740 pixels: captions and scales follow the sheet.
    double SheetFactor() const;
};

}
