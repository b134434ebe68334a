/*
 * Connects one ruler per view with the cameras, the scene's snapping and the tool tabs. A camera
 * change reprojects the world origin and axes, which gives a ruler its Centre, Scale and pair of
 * world axes, or marks the view as not aligned and its ruler as inactive. Mouse events go to the
 * ruler of the active view, whose callbacks return here to render, pan the camera or snap a drag.
 * Bound guides are handed out as snapping lines and plan points, while unbound ones are left to
 * the ruler itself.
 */
#include "viewtools/Rulers.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/HitTests.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "scene/FurnitureTree.h"
#include "viewtools/ToolTabs.h"

#include <cmath>

namespace ViewTools {
namespace {
// Identifies the rulers' paint handler.
const char PaintKey = 0;
}

TRulers::TRulers(CMyD3DApp *app, CFurnitureTree *tree) : FApp(app), FTree(tree)
{
    // The callbacks hold this object and references to its rulers, so it must stay at one address
    // for as long as they can be called.
    for (TRulerCanvas &r : FRulers) {
        r.OnChange = [this, &r] { HandleChange(r); };
        r.OnPan = [this](double x, double y) { HandlePan(x, y); };
        r.OnOriginDrag = [this](double &x, double &y) { HandleOriginDrag(x, y); };
        // The canvas moves its zero only when both origin handlers are set, so even an empty one
        // is needed.
        r.OnOriginMoved = [] {};
        r.OnGuideAdded = [this](Geometry2D::TPoint2D, Geometry2D::TPoint2D) { return HandleGuideAdded(); };
        r.OnGuideRemoved = [this](Geometry2D::TPoint2D, Geometry2D::TPoint2D) { RefreshLeashes(); };
        r.OnGuideDrag = [this](double &x, double &y) { HandleGuideDrag(x, y); };
    }
    if (FApp) {
        FApp->AddCanvasPaintHandler(this, &PaintKey, [this](QPainter &p) { Paint(p); }, 1,
                                    FApp->WholeViewWhile([this] { return Paints(); }));
        FApp->RulerBandWidth = [this] { return BandWidth(); };
        FApp->AddCameraListener(this, [this](CCamera *camera) { NotifyCameraChanged(camera); });
    }
}

// The application may render on after the rulers are gone.
TRulers::~TRulers()
{
    if (FApp) {
        FApp->RemoveCanvasPaintHandlers(&PaintKey);
        FApp->RemoveCameraListeners(this);
        FApp->RulerBandWidth = nullptr;
    }
}

bool TRulers::Paints() const
{
    // FApp is used unchecked because only the application's own paint registration calls this.
    // IsRulerActive turns down index -1 before it can reach the array.
    return FDrawn && !FApp->Capturing && IsRulerActive(ActiveIndex()) && FRulers[size_t(ActiveIndex())].Shown;
}

void TRulers::Paint(QPainter &painter)
{
    if (!FDrawn || FApp->Capturing) return;
    const int v = ActiveIndex();
    if (!IsRulerActive(v)) return;
    TRulerCanvas &r = FRulers[size_t(v)];
    // The canvas draws guide lines across the view only while rebuilding, so a cache left valid
    // would make them vanish from this frame.
    r.Valid = false;
    r.Paint(painter);
}

int TRulers::ActiveIndex() const
{
    const int v = FApp ? FApp->ActiveView : -1;
    return v >= 0 && v < 4 ? v : -1;
}

// A view seen at an angle has no ruler: its axes do not run along the screen edges, so no single
// scale would fit.
bool TRulers::IsRulerActive(int view) const { return view >= 0 && view < 4 && FAligned[size_t(view)] && FDrawn; }

// Without an active view this falls back to the first ruler, so callers always get a reference
// they can use.
TRulerCanvas &TRulers::CurrentRuler() { return FRulers[size_t(std::max(ActiveIndex(), 0))]; }

int TRulers::BandWidth() const
{
    const int v = ActiveIndex();
    // Pictures taken of the views carry no rulers.
    return IsRulerActive(v) && !FApp->Capturing ? FRulers[size_t(v)].BandWidth : 0;
}

void TRulers::SetViewSize(int width, int height)
{
    const int v = ActiveIndex();
    if (v < 0) return;
    FRulers[size_t(v)].SetSize(width, height);
    FRulers[size_t(v)].UpdateLayout();
    // A layout may give the pane another camera without moving it.
    if (FDrawn) UpdateFromCamera(v);
}

// The callbacks stay where they are, since each is tied to its own ruler object. Sizes are not
// swapped either; the updates at the end read them from the view rectangles.
void TRulers::SwapViews(int i, int j)
{
    if (i < 0 || j < 0 || i >= 4 || j >= 4 || i == j || !FApp) return;
    TRulerCanvas &a = FRulers[size_t(i)], &b = FRulers[size_t(j)];
    // The guide lists swap their nodes, so a current guide stays valid in its new ruler.
    std::swap(a.Offset, b.Offset);
    std::swap(a.Centre, b.Centre);
    std::swap(a.Scale, b.Scale);
    std::swap(a.Pointer, b.Pointer);
    std::swap(a.Guides, b.Guides);
    std::swap(a.CurrentGuide, b.CurrentGuide);
    std::swap(FAligned[size_t(i)], FAligned[size_t(j)]);
    std::swap(FAxes[size_t(i)], FAxes[size_t(j)]);
    a.UpdateLayout();
    b.UpdateLayout();
    UpdateFromCamera(i);
    UpdateFromCamera(j);
}

void TRulers::SetShown(bool shown)
{
    if (shown == FDrawn) return;
    FDrawn = shown;
    for (TRulerCanvas &r : FRulers) r.Shown = shown;
    // Hidden rulers are not told of camera changes.
    if (shown) UpdateAllFromCameras();
}

void TRulers::UpdateFromCamera() { UpdateFromCamera(ActiveIndex()); }

// Projects the world origin and a point one millimetre along each axis. The pixel differences show
// which axis runs across the screen, which runs down it, and at what signed scale.
void TRulers::UpdateFromCamera(int v)
{
    CCamera *camera = v >= 0 && v < 4 && FApp ? FApp->GetViewCamera(uint32_t(v)) : nullptr;
    if (!camera) return;
    TRulerCanvas &r = FRulers[size_t(v)];
    const RECT rect = FApp->Views[size_t(v)].Rect;
    if (r.Width != rect.Width() || r.Height != rect.Height()) r.SetSize(rect.Width(), rect.Height());
    // The view's own camera and rectangle, so that no view needs to be selected.
    D3DMATRIX viewProj;
    MultiplyMatrix(viewProj, camera->m_matView, camera->m_matProj);
    auto project = [&](const D3DVECTOR &p, float &x, float &y) {
        D3DVECTOR s;
        // A failed projection leaves the caller's zeros. If all of them fail, no axis appears to
        // move and the view counts as not aligned.
        if (ProjectToView(p, viewProj, float(rect.Width()), float(rect.Height()), s)) {
            x = s.x;
            y = s.y;
        }
    };
    // Pixels of one millimetre along each world axis.
    float ox = 0, oy = 0;
    project(D3DVECTOR{}, ox, oy);
    float d[3][2];
    for (int k = 0; k < 3; ++k) {
        // The scene is in metres, so 0.001 is one millimetre and the differences are already
        // pixels per millimetre.
        const D3DVECTOR e{k == 0 ? 0.001f : 0, k == 1 ? 0.001f : 0, k == 2 ? 0.001f : 0};
        float x = 0, y = 0;
        project(e, x, y);
        d[k][0] = x - ox;
        d[k][1] = y - oy;
    }
    float scale[2] = {0, 0};
    bool aligned = true;
    for (int s = 0; s < 2; ++s) {
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(d[k][s]) > std::fabs(d[best][s])) best = k;
        const float m = std::fabs(d[best][s]);
        // The chosen axis may stray sideways by less than a thousandth of its length, and below
        // the other axes are held to the same share. If x moves by (0.5, 0), z by (0, -0.5) and y
        // not at all, the axes are 0 and 2 and the scales 0.5 and -0.5.
        aligned = aligned && m > 1e-6f && m < 1e7f && std::fabs(d[best][1 - s]) < 1e-3f * m;
        for (int k = 0; k < 3; ++k)
            if (k != best) aligned = aligned && std::fabs(d[k][s]) < 1e-3f * m;
        scale[s] = d[best][s];
        // Written even when the view turns out not to be aligned, so FAxes means something only
        // while FAligned is set.
        FAxes[size_t(v)][size_t(s)] = best;
    }
    FAligned[size_t(v)] = aligned;
    // Centre and Scale keep their last aligned values; guides are in ruler units and are not
    // touched.
    if (!aligned) return;
    r.Centre = {ox, oy};
    r.Scale = {scale[0], scale[1]};
    r.UpdateLayout();
}

void TRulers::NotifyCameraChanged(CCamera *camera)
{
    if (!FDrawn || !FApp || !camera) return;
    // Several views can share one camera, so the search goes on after a match.
    for (int v = 0; v < 4; ++v)
        if (FApp->GetViewCamera(uint32_t(v)) == camera) UpdateFromCamera(v);
}

void TRulers::UpdateAllFromCameras()
{
    for (int v = 0; v < 4; ++v) UpdateFromCamera(v);
}

void TRulers::RefreshLeashes()
{
    if (FTree) UpdateLeashes(FTree, 3);
}

bool TRulers::MouseDown(int button, int shift, double &x, double &y)
{
    // Arms the one-time deselection in HandleOriginDrag for the gesture that starts here.
    FDeselectOnOriginDrag = true;
    const int v = ActiveIndex();
    if (!IsRulerActive(v)) return false;
    // The ruler may move x and y onto an unbound guide even when it returns false, so the caller
    // goes on with the caught point.
    const bool mine = FRulers[size_t(v)].MouseDown(button, shift & SS_CTRL, x, y);
    RefreshLeashes();
    // A press in the view returns to the sheet that was current before the ruler edit.
    if (!mine && ActiveToolTab && ShowToolTab && ActiveToolTab() == tcRulers) {
        ShowToolTab(FSavedToolTab);
        HandleChange(FRulers[size_t(v)]);
    }
    if (UpdateFrame) UpdateFrame();
    return mine;
}

bool TRulers::MouseMove(int shift, double &x, double &y)
{
    const int v = ActiveIndex();
    return IsRulerActive(v) && FRulers[size_t(v)].MouseMove(shift & SS_CTRL, x, y);
}

bool TRulers::MouseUp(int button, int shift, double &x, double &y)
{
    FDeselectOnOriginDrag = true;
    const int v = ActiveIndex();
    if (!IsRulerActive(v)) return false;
    const bool mine = FRulers[size_t(v)].MouseUp(button, shift & SS_CTRL, x, y);
    RefreshLeashes();
    // The tab is saved only when it is not the rulers' own; a second ruler edit in a row would
    // otherwise overwrite the sheet to return to.
    if (mine && ActiveToolTab && ShowToolTab && ActiveToolTab() != tcRulers) {
        FSavedToolTab = ActiveToolTab();
        ShowToolTab(tcRulers);
    }
    if (UpdateFrame) UpdateFrame();
    return mine;
}

void TRulers::HandleChange(TRulerCanvas &ruler)
{
    ruler.Valid = false;
    if (!FApp) return;
    FApp->RenderAllViews = false;
    FApp->Render();
}

void TRulers::HandlePan(double x, double y)
{
    const int v = ActiveIndex();
    CCamera *camera = v >= 0 ? FApp->GetViewCamera(uint32_t(v)) : nullptr;
    if (!camera || !FAligned[size_t(v)]) return;
    const TRulerCanvas &r = FRulers[size_t(v)];
    // The camera moves against the wanted shift of the origin's pixel.
    float ox = 0, oy = 0;
    FApp->ProjectToScreen(D3DVECTOR{}, ox, oy);
    const RECT rect = FApp->Views[size_t(v)].Rect;
    // The shift is measured from a fresh projection and not from r.Centre, because the canvas has
    // already put the wanted position there and the difference would be zero.
    const double shift[2] = {x - (ox - rect.left), y - (oy - rect.top)};
    D3DVECTOR d{};
    for (int s = 0; s < 2; ++s) {
        const double scale = s == 0 ? r.Scale.x : r.Scale.y;
        if (std::fabs(scale) < 1e-9) return;
        // Moving the origin 100 pixels to the right at 2 pixels per millimetre is 50 mm, so the
        // camera goes -0.05 m along that axis. Eye and target get the same step, which keeps the
        // view direction.
        const float metres = float(-shift[s] / scale * 0.001);
        const int axis = FAxes[size_t(v)][size_t(s)];
        (axis == 0 ? d.x : axis == 1 ? d.y : d.z) += metres;
    }
    // The camera's notification recomputes the rulers of every view that shows it.
    camera->SetViewAndProjection(camera->m_iProjection, camera->m_vEye + d, camera->m_vTarget + d, camera->m_vUp, 0.1f,
                                 1000);
}

void TRulers::SnapPoint(double &x, double &y)
{
    if (!FTree || !FApp) return;
    UpdateLeashes(FTree, 3);
    const RECT rect = FApp->ActiveRect();
    CLeashes &leashes = FApp->SnapLeashes;
    // The leashes work in application coordinates, so the view's corner is added to the point.
    // Snap returns a correction, which holds equally for view pixels.
    leashes.AddPoints(x + rect.left, y + rect.top);
    double dx = 0, dy = 0;
    leashes.Snap(dx, dy);
    x += dx;
    y += dy;
}

void TRulers::HandleOriginDrag(double &x, double &y)
{
    // The first step of a zero drag lets go of the selection, whose edges would catch the zero.
    if (FDeselectOnOriginDrag && FTree) {
        FTree->DeselectAll();
        if (auto *c = dynamic_cast<CControler *>(FTree->Controller())) c->Select(nullptr);
        // Cleared until the next press or release, so later steps of the same drag do not deselect
        // again.
        FDeselectOnOriginDrag = false;
    }
    SnapPoint(x, y);
    if (UpdateFrame) UpdateFrame();
}

void TRulers::HandleGuideDrag(double &x, double &y)
{
    // While the guard is up LeashLines and PlanGuides return nothing, so the dragged guide cannot
    // catch itself through them. It is a counter, so nested calls are possible.
    ++FGuard;
    SnapPoint(x, y);
    --FGuard;
    if (UpdateFrame) UpdateFrame();
}

// The result becomes the guide's Unbound flag. With a tree the guide is bound: the canvas stops
// catching on it and LeashLines offers it instead. Without a tree the canvas goes on catching it.
bool TRulers::HandleGuideAdded()
{
    if (!FTree) return true;
    RefreshLeashes();
    if (UpdateFrame) UpdateFrame();
    return false;
}

bool TRulers::UsableForGuides() const
{
    const int v = ActiveIndex();
    return FTree && FGuard == 0 && IsRulerActive(v) && FRulers[size_t(v)].Shown;
}

std::vector<std::array<float, 4>> TRulers::LeashLines() const
{
    std::vector<std::array<float, 4>> lines;
    if (!UsableForGuides()) return lines;
    const int v = ActiveIndex();
    const RECT rect = FApp->Views[size_t(v)].Rect;
    const TRulerCanvas &r = FRulers[size_t(v)];
    for (const TRulerBindLine &g : r.Guides) {
        if (g.Unbound) continue;
        const Geometry2D::TPoint2D p = r.PixelOf(g.Position);
        const float x = p.x + float(rect.left), y = p.y + float(rect.top);
        // Two points one pixel apart define the line. A vertical guide at view pixel 530 in a view
        // starting at 100 gives x = 630 for both, with y differing by 1.
        lines.push_back({x, y, x + g.Direction.x, y + g.Direction.y});
    }
    return lines;
}

std::vector<std::pair<float, float>> TRulers::PlanGuides() const
{
    std::vector<std::pair<float, float>> points;
    if (!UsableForGuides()) return points;
    const int v = ActiveIndex();
    const TRulerCanvas &r = FRulers[size_t(v)];
    for (const TRulerBindLine &g : r.Guides) {
        if (g.Unbound) continue;
        float world[3] = {0, 0, 0};
        // The two ruler coordinates go back to the world axes the view shows, and the third stays
        // 0. Only x and z are returned, so in a view showing x and y the height is dropped.
        world[FAxes[size_t(v)][0]] = g.Position.x;
        world[FAxes[size_t(v)][1]] = g.Position.y;
        points.emplace_back(world[0] * float(GetUnitScale()), world[2] * float(GetUnitScale()));
    }
    return points;
}

// Gives the ruler's zero in millimetres, with 0 on the axis the view does not show. Unlike
// IsRulerActive it does not ask for FDrawn, so hidden rulers still answer, from their last known
// alignment.
D3DVECTOR TRulers::GetOriginPoint() const
{
    const int v = ActiveIndex();
    if (v < 0 || !FAligned[size_t(v)]) return {};
    const TRulerCanvas &r = FRulers[size_t(v)];
    float world[3] = {0, 0, 0};
    world[FAxes[size_t(v)][0]] = r.Offset.x;
    world[FAxes[size_t(v)][1]] = r.Offset.y;
    return {world[0], world[1], world[2]};
}

}
