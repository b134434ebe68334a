#pragma once
// The scene application: the multi-view application with a scene. It holds the scene
// meshes, the device lights, the engine events around the render of each view, the paint
// handlers other subsystems draw over the views with, and the render lock that gathers the
// render requests of one edit into one render.
#include "engine/Canvas.h"
#include "engine/D3DApplication.h"
#include "engine/D3DMesh.h"
#include "engine/ElemMat.h"
#include "engine/EngineEvents.h"
#include "engine/Leashes.h"
#include "engine/MaterialCatalogue.h"
#include "engine/Mirrors.h"
#include "engine/ShadowVolumes.h"
#include "scene/EngineLink.h"
#include "scene/TextureState.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <functional>
#include <list>
#include <optional>
#include <random>
#include <memory>
#include <vector>

class CCamera;
class CFurnitureNode;
class CFurnitureTree;
class shkaf;

// The hard and open edges of a mesh: edges of one face only, and edges whose two faces meet
// at a crease (the angle test of the crease split).
std::unique_ptr<_SIMPLEMESH> BuildMeshEdges(CD3DMesh &mesh);

// One scene mesh of the application: the engine's side of a leaf's geometry.
struct _COMPLEXMESH : public ISceneMesh {
    // The engine mesh; every use goes through here. A mesh added with deferred geometry
    // gets its vertices, triangle lists and edges here on first use (its materials and flags
    // are set at once), so opening a project does not build every mesh before the first draw.
    CD3DMesh *GetMesh() const
    {
        if (pendingPart_) BuildGeometry();
        return mesh_.get();
    }
    // The mesh's materials, flags and placement only, without building its geometry.
    CD3DMesh *MeshMaterials() const { return mesh_.get(); }
    void SetMesh(std::unique_ptr<CD3DMesh> mesh)
    {
        mesh_ = std::move(mesh);
        pendingPart_ = nullptr;
    }
    // Builds the geometry from the mesh part on first use; that object must outlive the wait (the scene
    // keeps a leaf's object while its mesh lives, and realizes meshes it hands on).
    void DeferGeometry(const Obj *part, bool noCreaseSplit)
    {
        pendingPart_ = part;
        pendingNoCreaseSplit_ = noCreaseSplit;
    }
    bool GeometryPending() const { return pendingPart_ != nullptr; }
    // The mesh part a pending geometry will be built from (none once built).
    const Obj *PendingPart() const { return pendingPart_; }
    void Realize() override { GetMesh(); }
    _SIMPLEMESH *Edges = nullptr; // the edge drawing, held by the canvas
    bool IsFlag8 = false;   // lamp bodies: picked only in mouse mode 6, drawn at constant size
    bool Highlight = false; // drawn again with red edges in front of everything
    bool NoDepth = false;
    shkaf *Source = nullptr;
    CFurnitureNode *Node = nullptr;
    // One per material group; most meshes have one or two, held in the entry itself.
    boost::container::small_vector<TEXTURESTATE, 2> TextureStates;
    std::optional<D3DVECTOR> Pivot;
    int32_t View = -1;
    bool FlatColour = false;
    bool IsHidden = false;
    bool Excluded = false;
    bool NoTransform = false;
    bool NotFitted = false;
    bool NoShadow = false;
    std::unique_ptr<CD3DMesh> Simplified;
    uint32_t Flags = 0;            // the insert flags it was made with
    CMyD3DApp *App = nullptr;      // the application whose textures it uses

    // The scene tree's view of the entry.
    uint32_t InsertFlags() const override { return Flags; }
    bool Hidden() const override { return IsHidden; }
    bool Flag8() const override { return IsFlag8; }
    void SetFlag8(bool value) override { IsFlag8 = value; }
    std::pair<bool, bool> ShadowSwitches() const override;
    void SetShadowSwitches(std::pair<bool, bool> switches) override;
    void GetMeshBounds(D3DVECTOR &minimum, D3DVECTOR &maximum) const override;
    int MaterialCount() const override;
    MATERIALRECORD GetMaterialRecord(int group) const override;
    void SetMaterialRecord(int group, const MATERIALRECORD &record) override;
    TEXTURESTATE &TextureState(int group) override;
    void SetWorldMatrix(const D3DMATRIX &world) override;
    void SetMaterialTexture(int group, const QString &textureName) override;
    void FlipFaces() override;
    void NegateNormals() override;
    QString GroupName(int group) const override;
    QString GroupTextureName(int group) const override;
    int VertexCount() const override;
    void GetVertexUV(int vertex, float &u, float &v) const override;

private:
    void BuildGeometry() const;
    std::unique_ptr<CD3DMesh> mesh_;
    mutable const Obj *pendingPart_ = nullptr;
    bool pendingNoCreaseSplit_ = false;
};

// The engine entry behind a scene mesh, or null (also for a mesh the engine did not make), so
// no caller relies on the interface's type unchecked.
inline _COMPLEXMESH *AsComplexMesh(ISceneMesh *mesh) { return dynamic_cast<_COMPLEXMESH *>(mesh); }
inline const _COMPLEXMESH *AsComplexMesh(const ISceneMesh *mesh) { return dynamic_cast<const _COMPLEXMESH *>(mesh); }

// A paint closure over a view: before the scene (kind 0) or after it (kind 1).
using TPaintHandler = std::function<void(QPainter &)>;
// Where a paint closure paints in the view being drawn, in its pixels, asked just before it
// paints: an empty rectangle when it paints nothing. The painter is clipped to the areas, and
// only they are looked at for paint. A closure without one may paint anywhere in the view.
using TPaintArea = std::function<QRect()>;
struct _FLATDRAWING {
    const void *Object;
    const void *Function; // identifies the handler for RemoveCanvasPaintHandlers
    TPaintHandler Paint;
    TPaintArea Area;
};

// Whole pixels of projected points: screen points round halves down, plan points up.
int32_t RoundScreenPixel(float v);
int32_t RoundPlanPixel(float v);

// The material key of a mesh material name (the third line of a record of lines).
QString MaterialKeyOfName(const QString &name);

// The render dialog (a window of the ray tracer) renders the scene in an application of its
// own and shows a progress window meanwhile; the views step that progress once per drawn
// mesh. Empty while no render dialog exists.
struct TRenderDialogLink {
    CMyD3DApp *App = nullptr;    // the dialog's application
    bool ShowsProgress = false;  // its progress window is shown
    // Advances the progress by one element; true when the user has cancelled.
    std::function<bool()> StepMesh;
};
TRenderDialogLink &RenderDialog();

// What the scene simplification takes from the subsystems above the engine. Without Reduce
// nothing is reduced.
struct TSceneReduction {
    // The reduced copy of a scene mesh with `target` vertices (0: the reducer judges by
    // flatness), its edge drawing already put in place of the old one; none when it fails.
    std::function<std::unique_ptr<CD3DMesh>(CMyD3DApp &, _COMPLEXMESH &, uint32_t target)> Reduce;
    // The target of a leaf: `setting` for panels and plain objects, 0 for the rest.
    std::function<uint32_t(CFurnitureNode &leaf, uint32_t setting)> LeafTarget;
    // Walls and floors keep their exact shape.
    std::function<bool(const _COMPLEXMESH &)> IsRoomMesh;
    // Progress of a run over `total` leaves; Step returns true when the user cancelled.
    std::function<void(uint32_t total)> ProgressBegin;
    std::function<bool()> ProgressStep;
    std::function<void()> ProgressEnd;
};

// The device lights of a view. The room's light, when there is one, is the scene's ambient light
// by its ambient colour (which lights a material without an ambient colour through its diffuse
// one) and, while no lamp lights the view, a light of its own by its other colours, so that the
// two sum to the room's whole light. Lamps give the share of the light that the ambient part
// leaves: a surface a lamp lights fully shows its colour, not more.
struct TViewLights {
    D3DCOLORVALUE Ambient{0, 0, 0, 0};
    std::vector<D3DLIGHT7> Lights;
};
TViewLights ViewLights(const std::vector<const D3DLIGHT7 *> &lamps, const std::optional<D3DLIGHT7> &room);

class CMyD3DApp : public CD3DApplication, public ISceneEngine {
public:
    CMyD3DApp();
    ~CMyD3DApp() override;

    static CMyD3DApp *Current();

    bool Capturing = false;
    std::list<_FLATDRAWING> BeforeDCHandlers, AfterDCHandlers, BeforeCanvasHandlers, AfterCanvasHandlers;
    std::list<std::pair<const void *, std::function<void(CCamera *)>>> CameraListeners;
    bool RenderAllViews = true;
    bool RenderingSuspended = false;
    std::vector<std::unique_ptr<D3DLIGHT7>> Lights; // 403 slots
    // The host's own light of the room, outside the slots lamps take (a lamp's slot is freed
    // with it); how the views take it with the lamps: ViewLights.
    std::optional<D3DLIGHT7> BaseLight;
    int32_t LastRenderedView = 0;
    uint32_t BackColor = 0xFFFFFF;
    // The brush of the background colour, for painting over a view with it.
    QBrush BackBrush() const;
    // The font of the view captions; made with the device objects.
    QFont CaptionFont;
    static QFont MakeCaptionFont();
    // The program's pseudo-random numbers, seeded with the time of construction.
    uint32_t RandomSeed = 0;
    std::mt19937 Random;
    int32_t PickX = int32_t(0x80000000), PickY = int32_t(0x80000000);
    uint32_t PickIndex = uint32_t(-1);  // which hit along the ray PickResult is
    _COMPLEXMESH *PickResult = nullptr;
    // The snap guides and moving points of this application's tree, in view pixels.
    CLeashes SnapLeashes{20.0};
    int32_t UpdateDepth = 0;
    int32_t PendingRenders = 0;
    // The views the requests held by the lock asked for (a bit per view): a camera's move asks
    // for its own view only, any other change for all of them.
    uint32_t PendingViews = 0;
    // Renders of each view (the views a camera move leaves alone keep their pictures).
    std::array<uint64_t, MaxViews> ViewRenders{};
    // Fired in order around every view's render; entries come and go through their links.
    std::shared_ptr<TEngineEventList> EngineEvents = std::make_shared<TEngineEventList>();
    bool AfterHandlersOff = false;
    bool CollectTransparent = false;
    struct _BLOCKEDOBJECT {
        _COMPLEXMESH *Mesh;
        D3DMATRIX Matrix;
    };
    std::vector<_BLOCKEDOBJECT> DeferredMeshes;
    uint32_t CapsFlags = 0;
    // The meshes drawn, in drawing order (a scene's meshes leave it one at a time in constant time).
    TIndexedList<_COMPLEXMESH *> SceneMeshes;
    // The scene tree this application draws; none at first. The mirror manager and the
    // shadow renderer reach it through the application, so this one pointer is theirs too.
    CFurnitureTree *Tree = nullptr;
    // Draws the tree's nodes and asks the tree which meshes are selected; none unbinds.
    void SetFurnitureTree(CFurnitureTree *tree);
    // Shadows and mirror reflections are drawn (their renderers read the switches).
    bool ShadowsOn = false;
    // The shadow lights and volumes; drawn at the end of the scene pass while ShadowsOn.
    CShadowRenderer Shadows;
    bool ReflectionsOn = false;
    // Decides and builds the reflection maps; the meshes draw with them while ReflectionsOn.
    CMirrorManager Mirrors{*this};
    HRESULT UpdateMirrors() { return Mirrors.Update(); }
    // Whether some group of the mesh reflects; the strongest reflection of its groups (0 when none).
    static bool HasReflectiveMaterial(const CD3DMesh *mesh);
    static float GetMaxReflection(const CD3DMesh *mesh);
    // The main window's camera light switch: light 7 follows the eye of the drawn view.
    bool CameraLightOn = false;
    // Scene simplification: 0 off, 1 automatic (judged by the frame rate), 2 reduced meshes drawn.
    static constexpr int32_t KeepReduceMode = 0x7FFFFFFF;
    int32_t ReduceMode = 0;
    std::array<float, 10> FpsRing{};
    int16_t FrameRateIndex = 0;
    // Set while the only selected node is drawn: it shows its full mesh.
    bool FullDetail = false;
    // The box display: ordinary objects are drawn as the edges of their boxes; walls, lamps
    // and other service objects as they are.
    bool BoxMode = false;
    TSceneReduction Reduction;
    // What this application's meshes take from the render-material catalogue, given by whoever
    // makes the application (a window over the program's catalogue, a render window the
    // look-ups of the scene it draws); empty: the catalogue knows no name.
    TMaterialCatalogue Materials;
    // Sets the mode (KeepReduceMode keeps it); in mode 2 reduces every eligible leaf that has
    // no reduced mesh yet.
    void SimplifyScene(int32_t mode);
    // Builds the reduced mesh of one scene mesh, or drops it when the target is not below its
    // vertex count. Lamps, hidden, excluded and room meshes are left alone.
    void SimplifyMesh(_COMPLEXMESH *mesh, uint32_t target);
    // Before a render in mode 1: true when the last ten frames were slow enough to simplify.
    bool FramesTooSlow() const;
    // After a render in mode 1: the frame rate of the render just done.
    void SampleFrameRate();
    // An emptied scene: the samples are forgotten and mode 2 goes back to 1.
    void RestartFrameRates();

    // Frames and captions of the views (cleared while a screenshot is taken).
    static bool FramesAndCaptions;
    // The width of the ruler bands over the selected view (0 where it has none): its caption
    // goes below and right of them. Set by the rulers while they exist.
    std::function<int()> RulerBandWidth;
    // Where the selected view's caption starts, in view pixels.
    int CaptionInset() const { return 4 + (RulerBandWidth ? std::max(0, RulerBandWidth()) : 0); }

    // The lamps of the scene tree: the light indices of the lamps whose bodies are
    // top-level nodes of this application's tree, in lamp-list order. Set by the scene tree.
    std::function<std::vector<int32_t>()> LampLightIndices;
    // Draws the scene tree's nodes (pass 0 of every top-level node, then pass 1). Without a
    // tree bound, every scene mesh is drawn that way in list order.
    std::function<void(CMyD3DApp &)> DrawScene;
    // Whether DrawScene puts the active view's saved picture back before it draws anything that
    // stays (a drag drawn from the pictures saved at the press).
    std::function<bool(const CMyD3DApp &)> DrawsFromSnapshot;
    // Further content of the scene pass: walls (before or after the objects) and grids.
    std::function<void(CMyD3DApp &)> DrawWalls, DrawGrids;
    bool WallsLast = false;

    // Render lock.
    void BeginUpdate() { ++UpdateDepth; }
    void EndUpdate();
    // Asks for a render: counted while locked, drawn at once otherwise.
    void Render() { RenderStep(); }
    // Renders at once, also inside the lock, whose requests stay pending: a picture taken for
    // itself (the project's preview) must not be what the views last showed.
    void RenderNow();
    // The active view rendered at once for a picture of its own (the project's preview, drawn
    // without frames and captions), presenting nothing: the screen keeps what the views show,
    // and the lock's requests stay pending. PaintFrameAndCaption then puts the view's frame and
    // caption back over it, so the view's picture is again the one on the screen.
    void RenderActiveViewPicture();
    void PaintFrameAndCaption(uint32_t view);
    void RequestRender() override { Render(); }
    // Asks for a render whose only cause is the views' new sizes (the drawing panel laid out
    // anew): a view whose picture for its size still shows what it would draw keeps it.
    void RenderResized()
    {
        resizeOnly_ = true;
        Render();
    }
    // Counts the render requests that may change what the views show (all but RenderResized).
    uint64_t ShownChanges = 1;
    // Asks for a render of the active view only (its camera moved): the other views keep
    // their pictures unless another request of the same change asks for them.
    void RenderActiveView()
    {
        RenderAllViews = false;
        Render();
    }

protected:
    bool HoldsViewOpening() const override { return UpdateDepth > 0; }

private:
    // Runs `render` as if no lock were held; the lock's pending requests stay for its end.
    void OutsideTheLock(const std::function<void()> &render);

public:

    void AddDCPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind,
                           TPaintArea area = {});
    void AddCanvasPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind,
                               TPaintArea area = {});
    void RemoveCanvasPaintHandlers(const void *function);
    // A canvas paint handler that goes with the link its owner keeps: an owner that may outlive
    // the application, or go before it, leaves nothing behind either way.
    [[nodiscard]] TEngineLink LinkCanvasPaintHandler(const void *object, const void *function, TPaintHandler paint,
                                                     int kind, TPaintArea area = {});
    // Expires as the application starts to go: a holder of its address asks it first.
    std::weak_ptr<const void> Life() const { return life_; }
    // Told whenever a camera of this application sets its view or its projection (the rulers
    // follow their views' cameras this way instead of recomputing at every paint).
    void AddCameraListener(const void *owner, std::function<void(CCamera *)> listener);
    void RemoveCameraListeners(const void *owner);
    void NotifyCameraChanged(CCamera *camera);
    void ClearDCPaintHandlers();
    [[nodiscard]] TEngineLink AddEngineEvent(std::shared_ptr<EE_Unknown> event);
    void SetLight(uint32_t index, const D3DLIGHT7 &light);
    void RemoveLight(uint32_t index);
    void BeginInteractiveMotion() override {}
    void EndInteractiveMotion() override {}
    void EnableOutputShadows(bool on) { ShadowsOn = on; }
    void EnableReflections(bool on) { ReflectionsOn = on; }
    // The render dialog's application draws the scene of another one: the scene meshes are
    // shared (listed here, owned there), the lights and capability bits copied, the textures
    // made for this application. None detaches: the borrowed list is forgotten.
    void ShareScene(CMyD3DApp *other);
    // The shadow renderer's lamps from the first eight of the given light slots (the lamps that
    // cast shadows), stepping the render dialog's progress once a slot; false when cancelled there
    // (the lamps are then left as they were).
    bool PrepareLampShadows(const std::vector<int32_t> &lampSlots);

    // Scene meshes. The application owns the records; removing one forgets the pick cache
    // when it held that mesh.
    _COMPLEXMESH *AddSceneMesh(std::unique_ptr<_COMPLEXMESH> mesh);
    void RemoveSceneMesh(_COMPLEXMESH *mesh);
    // Built from multi-part objects (ISceneEngine).
    ISceneMesh *AddComplexMesh(shkaf &object, uint32_t flags) override;
    void RemoveComplexMesh(ISceneMesh *mesh) override;
    void RemoveComplexMeshes(const std::vector<ISceneMesh *> &meshes) override;
    void RebindComplexMesh(ISceneMesh *mesh, CFurnitureNode *node) override;
    void SetMeshColour(ISceneMesh *mesh, float red, float green, float blue) override;
    void UpdateComplexMesh(_COMPLEXMESH *entry, shkaf *object, int part);
    void RemoveAllComplexMeshes();
    // Through the scene tree's interface too (the information tree hides and shows leaves).
    void HideMesh(ISceneMesh *mesh) override;
    void ShowMesh(ISceneMesh *mesh) override;
    bool IsSceneMesh(const ISceneMesh *mesh) const;
    HRESULT BuildPartMesh(CD3DMesh *mesh, shkaf *object, int part);
    // With `lists` false the groups get no triangle lists (a deferred mesh makes them later).
    HRESULT ApplyPartMaterials(CD3DMesh *mesh, shkaf *object, int part, bool lists = true);
    // Builds every added mesh at once instead of on first use (comparisons, tools).
    bool BuildMeshesAtOnce = false;
    // Texture coordinates from texture states.
    TEXTURESTATE MapTexture(_COMPLEXMESH *mesh, int group);
    void MapAllTextures(_COMPLEXMESH *mesh);
    void MoveTexture(_COMPLEXMESH *mesh, int group, float du, float dv);
    void ScaleTexture(_COMPLEXMESH *mesh, int group, float fu, float fv);
    void RotateTexture(_COMPLEXMESH *mesh, int group, float angle);
    void SetTextureMappingAxes(_COMPLEXMESH *mesh, int group, uint16_t word, const D3DVECTOR *u, const D3DVECTOR *v);
    void SetTextureStateFlag(_COMPLEXMESH *mesh, int group, uint8_t value);
    // The group holding the last picked face; 0 when none does.
    int FindPickedGroup(_COMPLEXMESH *mesh);
    // Materials of a mesh from the catalogue or the project list.
    void ApplyCatalogueMaterials(CD3DMesh *mesh, bool decorLookup, int index);
    void RefreshFromSceneMaterials(CD3DMesh *mesh);
    void ApplySceneMaterials(ISceneMesh *mesh) override;
    void ClearHighlight() override;

    // Overrides of the multi-view application.
    HRESULT CreateDeviceObjects() override;
    HRESULT DestroyDeviceObjects() override;
    HRESULT RenderScene() override;
    // A render held by the lock or suspended draws nothing, so it shows nothing either: the
    // views would present their last pictures again, and present them once more before the
    // lock's render draws each of them anew.
    HRESULT RenderStep() override;
    bool SetViewRect(uint32_t view, const RECT *rect) override;
    void SelectView(uint32_t view) override;
    void OnViewNotify(int32_t x, int32_t y) override;

    HRESULT RenderView(uint32_t view, bool active);
    // What the view's whole render would show, as a stamp: the changes asked for, its camera,
    // size, mode and frame.
    uint64_t ViewStamp(uint32_t view, bool active) const;
    // The view, opened at its size, holds a picture of what its render would draw now.
    bool KeepsPicture(uint32_t view, bool active);
    // The active view's frame as the view's render leaves it noted.
    void NoteFrame(uint32_t view, bool active);
    // The application's own after handler: in render mode 4 the edges of every scene mesh
    // dotted over the view, so hidden edges show dashed.
    void PaintDashedEdges(QPainter &painter);
    // Whether the handlers after the scene paint anything over the active view (the own dashed
    // edges only in the hidden-line view).
    bool PaintsAfterScene() const;
    bool PaintsDashedEdges() const;
    // The area of a paint handler that may paint anywhere in the view while `paints` says so,
    // and nothing otherwise.
    TPaintArea WholeViewWhile(std::function<bool()> paints)
    {
        return [this, paints = std::move(paints)] { return paints() ? WholeView(uint32_t(ActiveView)) : QRect(); };
    }
    // A view's own pixels, the paint handlers' whole area.
    QRect WholeView(uint32_t view) const { return QRect(0, 0, Views[view].Rect.Width(), Views[view].Rect.Height()); }
    void DrawSceneContent();
    HRESULT DrawComplexMesh(_COMPLEXMESH *mesh, const D3DMATRIX *matrix, int pass);
    void DrawPostponed();
    // The shadows of the shadow lights over the drawn view (scene meshes in list order).
    HRESULT DrawShadows();
    // The scene's meshes as the shadows take them, each in its place of the id colours' count.
    std::vector<CShadowRenderer::Entry> ShadowEntries() const;
    HRESULT DrawMeshGeometry(_COMPLEXMESH *mesh, int pass, const D3DCOLORVALUE *overrideColour,
                             const D3DMATRIX &matrix, bool lighting);
    CDirect3DCanvas &Canvas() { return *canvas_; }
    void GetConstantSizeMatrix(D3DMATRIX &out, const _COMPLEXMESH *mesh);
    void GetDepthOffsetMatrix(D3DMATRIX &out, float distance);
    void SetBackColor(uint32_t colour) { BackColor = colour; }
    // Pictures of every view kept while an object is dragged: the drag redraws only the
    // moving objects over the active view's picture.
    void SnapshotViews();
    void RestoreViewSnapshot();
    void ReleaseViewSnapshots();
    bool HasViewSnapshot() const { return snapshots_[size_t(ActiveView)]; }
    // Whether the view is drawn from its saved picture (DrawsFromSnapshot asked with the view active).
    bool DrawsViewFromSnapshot(uint32_t view);
    // The views resized since their pictures were saved (a pane the press opened narrows them)
    // are drawn wholly at their new sizes and saved again, as soon as they can be drawn: a drag
    // never draws from a picture of another size.
    void SnapshotResizedViews();
    // The picture behind solid views (the render settings set it), cropped to the view's shape.
    static const QImage *BackgroundPicture;
    // The area of a pw x ph picture shown in a w x h view, keeping the picture's aspect.
    static QRect BackgroundSource(int pw, int ph, int w, int h);

    // View coordinates (screen points are pixels of the host window).
    void Unproject(float x, float y, D3DVECTOR &origin, D3DVECTOR &direction, bool orthographic);
    void RayOfCamera(const CCamera &camera, float x, float y, D3DVECTOR &origin, D3DVECTOR &direction,
                     bool orthographic);
    void ProjectToScreen(const D3DVECTOR &p, float &x, float &y);
    void ProjectToScreenPoint(const D3DVECTOR &p, int32_t &x, int32_t &y);
    void ProjectPlanPoint(float x, float z, int32_t &sx, int32_t &sy);
    void ScreenToFloor(int32_t x, int32_t y, float &outX, float &outZ);
    // The point of the plane across an axis (0 x, 1 y, 2 z) under a screen point. A ray
    // nearly parallel to it (|d| below `parallel` > 0, or d exactly 0 for `parallel` < 0)
    // takes |parallel| as its component along the axis.
    D3DVECTOR ScreenToAxisPlane(int32_t x, int32_t y, int axis, float parallel);
    // In the plane through the camera target (orthographic) or on the floor (perspective).
    void ScreenToScenePoint(D3DVECTOR &out, int32_t x, int32_t y);
    // The nearest point of a shown surface under a screen point (walls, floors, objects; not the
    // lamp markers) and that surface's unit normal turned towards the viewer; false when the
    // ray meets none.
    bool ScreenToSurfacePoint(int32_t x, int32_t y, D3DVECTOR &point, D3DVECTOR &normal);
    float GetScreenScale(const D3DVECTOR *p);
    void ZoomToExtents(uint32_t flags);

    // Picking.
    struct THit {
        float t = 0, u = 0, v = 0;
    };
    _COMPLEXMESH *PickMesh(int32_t x, int32_t y, THit *hit = nullptr);
    // The n-th scene mesh under the point by distance (hidden meshes too), or none.
    _COMPLEXMESH *PickNthMesh(int32_t x, int32_t y, uint32_t n);
    // Elements of the mesh's source part under the point: -1 or false when none.
    int PickMeshVertex(_COMPLEXMESH *mesh, int32_t x, int32_t y);
    int PickMeshElement(_COMPLEXMESH *mesh, int32_t x, int32_t y);
    bool PickMeshEdge(_COMPLEXMESH *mesh, int32_t x, int32_t y, int &first, int &second);
    void CollectMeshVerticesInRect(_COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                   std::vector<int> &list);
    void CollectMeshFacesInRect(_COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                std::vector<int> &list);
    // Whether a rubber band from (x0, y0) to (x1, y1) touches the mesh (Alt takes hidden ones).
    bool MeshTouchesRect(_COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void ScreenToPlaneXY(int32_t x, int32_t y, float &outX, float &outY);
    void ScreenToPlaneYZ(int32_t x, int32_t y, float &outY, float &outZ);
    // View pixels of the floor point (x, 0, z); false (outputs kept) when it cannot be projected.
    bool ProjectPlanPointF(float x, float z, float &sx, float &sy);
    // Whether the mesh counts as selected for picking; set by the scene tree.
    std::function<bool(const _COMPLEXMESH &)> IsMeshSelected;

private:
    bool MeshHit(_COMPLEXMESH &mesh, const D3DVECTOR &origin, const D3DVECTOR &direction, float vx, float vy,
                 float &distance, THit &hit);
    void PaintFrameAndCaption(QPainter &painter, uint32_t view, bool active);
    // The pixels of a view's frame and caption, and of what its handlers paint (the whole view
    // when one of them does not say).
    QRegion FrameAndCaptionArea(uint32_t view) const;
    QRect CaptionBox(const QString &caption) const; // in the caption font
    QRegion HandlersArea(uint32_t view, const std::list<_FLATDRAWING> &dc, const std::list<_FLATDRAWING> &canvas) const;
    // One mesh's drawing in a view render mode (lit, edges, hidden lines) at its world matrix.
    HRESULT DrawInRenderMode(_COMPLEXMESH *mesh, int pass, int mode, const D3DMATRIX &world);
    CCamera *ActiveViewCamera() const;
    TIndexedList<std::unique_ptr<_COMPLEXMESH>> owned_;
    bool OwnsMesh(const _COMPLEXMESH *mesh) const;
    // Lives as long as the application: the drawings hold no device resources.
    std::unique_ptr<CDirect3DCanvas> canvas_;
    std::array<bool, MaxViews> snapshots_{};
    // The view whose picture holds the active view's frame (-1: none).
    int32_t framedActive_ = -1;
    // The request being made is RenderResized's.
    bool resizeOnly_ = false;
    std::array<QSize, MaxViews> snapshotSizes_{}; // the views' sizes when their pictures were saved
    // What the links of its registrations look at; gone as the application starts to go.
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};
