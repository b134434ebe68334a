/*
 * Keeps one line grid per view and rebuilds it as that view is drawn. CreateGrids fills the shared
 * list and hooks DrawGrids into the application; DrawGrids then calls Update on every grid, and
 * only the one belonging to the active view, with its camera along a world axis, goes on. Update
 * picks plane, step and cell count, lets SetPlane rebuild the meshes and extents, and then fits
 * scale and shift into Placement. Guides and snapping read the state left by the last of these
 * calls, so they follow the drawing. The free functions at the end reach the grids through
 * ActiveGrid.
 */
#include "engine/Grid.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"

#include <cmath>

bool GridVisible = true;

namespace {

// The two axes of a plane (0 x, 1 y, 2 z).
void PlaneAxes(uint8_t plane, int &p, int &q)
{
    // Plane 0 gives x and y, plane 1 gives x and z, plane 2 gives y and z.
    p = plane == 2 ? 1 : 0;
    q = plane == 0 ? 1 : 2;
}

float &Axis(D3DVECTOR &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const D3DVECTOR &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

D3DVECTOR InPlane(uint8_t plane, float p, float q)
{
    int a, b;
    PlaneAxes(plane, a, b);
    D3DVECTOR v;
    Axis(v, a) = p;
    Axis(v, b) = q;
    return v;
}
}

std::vector<std::unique_ptr<CGrid>> &Grids()
{
    static std::vector<std::unique_ptr<CGrid>> grids;
    return grids;
}

// Creating any grid switches the shared flag back on for all views.
CGrid::CGrid(CMyD3DApp *app, int view) : View(view), app_(app) { GridVisible = true; }

CGrid::~CGrid()
{
    if (app_) {
        app_->Canvas().DeleteMesh(MainLines);
        app_->Canvas().DeleteMesh(FineLines);
    }
}

// Extent indices: x 0/2, y 1/3, z 4/5.
void CGrid::AxisRange(int axis, float &low, float &high) const
{
    const int lowIndex[3] = {0, 1, 4}, highIndex[3] = {2, 3, 5};
    low = Extent[lowIndex[axis]];
    high = Extent[highIndex[axis]];
}

// Lays Count x Count cells around the origin. Count 8 and Step 1 give a range of -4 to 4 with nine
// main lines each way; Divisions 4 adds 24 fine lines each way. Placement goes back to identity,
// so Update has to compose it afterwards.
void CGrid::SetPlane(uint8_t kind)
{
    Plane = kind;
    Placement = IdentityMatrix();
    CDirect3DCanvas &canvas = app_->Canvas();
    // The old meshes are released before the two pointers are overwritten below.
    canvas.DeleteMesh(MainLines);
    canvas.DeleteMesh(FineLines);
    int pa, qa;
    PlaneAxes(kind, pa, qa);
    const float s = Step, n = float(Count);
    const float p0 = -n * s / 2, q0 = -n * s / 2, p1 = p0 + n * s, q1 = q0 + n * s;
    const int lowIndex[3] = {0, 1, 4}, highIndex[3] = {2, 3, 5};
    // Only the two axes of the plane are written; the third keeps its former values, so readers
    // must ask for the axes given by PlaneAxes.
    Extent[lowIndex[pa]] = p0;
    Extent[highIndex[pa]] = p1;
    Extent[lowIndex[qa]] = q0;
    Extent[highIndex[qa]] = q1;
    auto segment = [&](float pa1, float qa1, float pa2, float qa2) {
        canvas.Points.push_back(InPlane(kind, pa1, qa1));
        canvas.Points.push_back(InPlane(kind, pa2, qa2));
    };
    canvas.Colour = MainColour;
    MainLines = canvas.BeginMesh(CANVAS_SEPARATE);
    for (int i = 0; i <= Count; ++i) {
        segment(p0 + float(i) * s, q0, p0 + float(i) * s, q1);
        segment(p0, q0 + float(i) * s, p1, q0 + float(i) * s);
    }
    canvas.EndMesh();
    canvas.Colour = FineColour;
    FineLines = canvas.BeginMesh(CANVAS_SEPARATE);
    for (int i = 0; i <= Count * Divisions; ++i) {
        // Every Divisions-th fine position already carries a main line.
        if (i % Divisions == 0)
            continue;
        const float f = float(i) * s / float(Divisions);
        segment(p0 + f, q0, p0 + f, q1);
        segment(p0, q0 + f, p1, q0 + f);
    }
    canvas.EndMesh();
}

// Takes the first rung not below k and returns a twentieth of it: 1.5 picks rung 5 and gives 0.25.
// Above 3200 step is left untouched.
bool CGrid::StepFor(float k, float &step)
{
    for (float l : Ladder)
        if (k <= l) {
            step = l * 0.05f;
            return true;
        }
    return false;
}

int CGrid::CountFor(int viewWidth)
{
    int count = viewWidth / 60 + 2;
    // An even count puts a main line through the origin, because half the cells lie on each side.
    // A width of 800 gives 13 + 2 = 15, raised to 16.
    return count % 2 ? count + 1 : count;
}

void CGrid::Update()
{
    // ScaleFactor carries over from one drawing to the next, so a value that has run away restarts
    // at 1.
    if (ScaleFactor > 0.1f * LargestFloat)
        ScaleFactor = 1;
    CCamera *camera = CCamera::ActiveCamera();
    if (!camera || !app_)
        return;
    const D3DVECTOR d = camera->m_vDir;
    const bool ax = std::fabs(d.x) < 0.001f, ay = std::fabs(d.y) < 0.001f, az = std::fabs(d.z) < 0.001f;
    // Two direction components near zero mean that the camera looks along the third axis; any
    // oblique view gets no grid.
    if (!((ax && ay) || (ax && az) || (ay && az)))
        return;
    if (View != app_->ActiveView)
        return;
    // The plane is the one across the view: looking along z gives 0, along x gives 2, along y
    // gives 1.
    const uint8_t plane = (ax && ay) ? 0 : (ay && az) ? 2 : 1;
    const float screen = app_->GetScreenScale(&camera->m_vTarget);
    // Past the ladder the former Step and Divisions stay in use.
    if (screen > 0 && StepFor(1 / screen, Step))
        Divisions = 5;
    uint32_t W = 0, H = 0;
    app_->GetViewSize(W, H);
    Count = int(W) / 60 + 2;
    if (Count == 0)
        return;
    if (Count % 2)
        ++Count;
    SetPlane(plane);

    int pa, qa;
    PlaneAxes(plane, pa, qa);
    float pMin, pMax, qMin, qMax;
    AxisRange(pa, pMin, pMax);
    AxisRange(qa, qMin, qMax);
    const D3DVECTOR corners[4] = {InPlane(plane, pMin, qMin), InPlane(plane, pMin, qMax), InPlane(plane, pMax, qMax),
                                  InPlane(plane, pMax, qMin)};
    // The grid's projected box should measure between two and four times the longer view side.
    // Since this window spans a factor of two, one doubling from below 2 G cannot pass 4 G, and
    // the two loops do not undo each other. With G = 1000, a square box of 600 pixels grows to
    // 1200 and then 2400.
    const float G = float(std::max(W, H)), lower = 2 * G, upper = 4 * G;
    auto box = [&](float &w, float &h) {
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (const D3DVECTOR &c : corners) {
            int32_t x = 0, y = 0;
            app_->ProjectToScreenPoint(ScaleFactor * c, x, y);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        w = float(x1 - x0);
        h = float(y1 - y0);
    };
    float bw, bh;
    box(bw, bh);
    while (bw < lower && bh < lower) {
        // The limits here and in the loop below end the search when the projected size does not
        // respond to the scale.
        if (ScaleFactor > 0.25f * LargestFloat) {
            ScaleFactor = 0.25f * LargestFloat;
            break;
        }
        ScaleFactor *= 2;
        box(bw, bh);
    }
    while (bw > upper && bh > upper) {
        if (ScaleFactor < 0.001f) {
            ScaleFactor = 0.001f;
            break;
        }
        ScaleFactor /= 2;
        box(bw, bh);
    }
    // Needs the final ScaleFactor and the extents from SetPlane, and leaves in Shift what the
    // translation below uses.
    Recentre();
    D3DMATRIX scale = IdentityMatrix();
    scale._11 = scale._22 = scale._33 = ScaleFactor;
    // Translation comes before scale, so Shift counts unscaled steps, just as Recentre reckons
    // them.
    MultiplyMatrix(Placement, TranslationMatrix({Shift[0] * Step, Shift[1] * Step, Shift[2] * Step}), scale);
    app_->Canvas().DrawMesh(FineLines, nullptr, nullptr);
    app_->Canvas().DrawMesh(MainLines, nullptr, nullptr);
}

// Moves the grid towards the scene point at the middle of the view, in whole steps so that lines
// stay on multiples of the step. Shift persists, so a distance too long for 101 rounds is made up
// over later drawings. With Step 1, ScaleFactor 2 and a target at 7 from a grid centred on 0,
// Shift goes 1, 2, 3; the centre is then at 6, within one scaled step.
void CGrid::Recentre()
{
    const RECT r = app_->ActiveRect();
    D3DVECTOR t;
    app_->ScreenToScenePoint(t, r.left + r.Width() / 2, r.top + r.Height() / 2);
    int pa, qa;
    PlaneAxes(Plane, pa, qa);
    float pMin, pMax, qMin, qMax;
    AxisRange(pa, pMin, pMax);
    AxisRange(qa, qMin, qMax);
    const D3DVECTOR c = InPlane(Plane, (pMin + pMax) / 2, (qMin + qMax) / 2);
    for (int round = 0; round < 101; ++round) {
        bool settled = true;
        for (int axis : {pa, qa}) {
            const float moved = (Axis(c, axis) + Shift[axis] * Step) * ScaleFactor;
            const float gap = moved - Axis(t, axis);
            if (std::fabs(gap) <= ScaleFactor * Step)
                continue;
            settled = false;
            Shift[axis] -= gap > 0 ? 1 : -1;
        }
        if (settled)
            break;
    }
}

// Appends four numbers per line. Walking from the low edge at fine spacing also passes the main
// lines, so these are included.
void CGrid::AddGuides(std::vector<float> &segments)
{
    int pa, qa;
    PlaneAxes(Plane, pa, qa);
    float pMin, pMax, qMin, qMax;
    AxisRange(pa, pMin, pMax);
    AxisRange(qa, qMin, qMax);
    const float step = Step / float(Divisions);
    const RECT r = app_->ActiveRect();
    auto add = [&](const D3DVECTOR &a, const D3DVECTOR &b) {
        D3DVECTOR wa = a, wb = b;
        TransformPoint(wa, a, Placement);
        TransformPoint(wb, b, Placement);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        app_->ProjectToScreen(wa, x1, y1);
        app_->ProjectToScreen(wb, x2, y2);
        // Subtracting the corner makes the coordinates relative to the active view's rectangle.
        segments.insert(segments.end(), {x1 - float(r.left), y1 - float(r.top), x2 - float(r.left), y2 - float(r.top)});
    };
    for (float p = pMin; p <= pMax; p += step)
        add(InPlane(Plane, p, qMin), InPlane(Plane, p, qMax));
    for (float q = qMin; q <= qMax; q += step)
        add(InPlane(Plane, pMin, q), InPlane(Plane, pMax, q));
}

// Appends the two ends of each line one after the other, so consecutive entries form a pair.
void CGrid::CollectFloorLines(std::vector<std::pair<float, float>> &points)
{
    if (Plane != 1)
        return;
    const float step = Step / float(Divisions);
    auto add = [&](float x, float z) {
        D3DVECTOR w{x, 0, z};
        TransformPoint(w, w, Placement);
        points.emplace_back(w.x, w.z);
    };
    for (float x = Extent[0]; x <= Extent[2]; x += step) {
        add(x, Extent[4]);
        add(x, Extent[5]);
    }
    for (float z = Extent[4]; z <= Extent[5]; z += step) {
        add(Extent[0], z);
        add(Extent[2], z);
    }
}

namespace {
// Finds the nearest line, not the first: every hit shrinks the tolerance to its own distance. With
// lines at 0, 1, 2 and tolerance 0.3, the value 1.1 gives 1. Without a hit result keeps its value.
bool SnapAlong(float value, float low, float high, float spacing, float tolerance, float &result)
{
    bool found = false;
    for (float g = low; g <= high; g += spacing)
        if (std::fabs(value - g) < tolerance) {
            result = g;
            tolerance = std::fabs(value - g);
            found = true;
        }
    return found;
}
}

bool CGrid::SnapX(float x, float &result)
{
    const float screen = app_->GetScreenScale(nullptr);
    if (Plane != 1 || screen <= 0)
        return false;
    // Dividing by the screen scale keeps the catching distance the same on the screen at any zoom,
    // which is why a scale of zero or less is refused above.
    return SnapAlong(x, Extent[0], Extent[2], 2 * Step / float(Divisions), 0.015f / screen, result);
}

bool CGrid::SnapZ(float x, float z, float &result)
{
    const float screen = app_->GetScreenScale(nullptr);
    if (Plane != 1 || screen <= 0)
        return false;
    return SnapAlong(z, Extent[4], Extent[5], 2 * Step / float(Divisions), 0.015f / screen, result);
}

void CreateGrids(CMyD3DApp *app)
{
    auto &grids = Grids();
    // A repeated call keeps the existing grids and only rebuilds their lines and sets the hook
    // again.
    if (grids.empty())
        for (int v = 0; v < 4; ++v)
            grids.push_back(std::make_unique<CGrid>(app, v));
    // Starting planes only; Update replaces them by the plane facing the camera.
    const uint8_t planes[4] = {1, 0, 2, 1};
    for (int v = 0; v < 4; ++v)
        grids[size_t(v)]->SetPlane(planes[v]);
    app->DrawGrids = [](CMyD3DApp &) { DrawGrids(); };
}

void DrawGrids()
{
    if (!GridVisible)
        return;
    for (auto &g : Grids())
        g->Update();
}

namespace {
// Null while grids are hidden, without an application, or when the active view has no grid, as
// before CreateGrids; the functions below then add nothing or report no snap.
CGrid *ActiveGrid()
{
    CMyD3DApp *app = CMyD3DApp::Current();
    if (!GridVisible || !app || app->ActiveView < 0 || size_t(app->ActiveView) >= Grids().size())
        return nullptr;
    return Grids()[size_t(app->ActiveView)].get();
}
}

void AddGridGuides(std::vector<float> &segments)
{
    if (CGrid *g = ActiveGrid())
        g->AddGuides(segments);
}

void CollectGridLines(std::vector<std::pair<float, float>> &points)
{
    if (CGrid *g = ActiveGrid())
        g->CollectFloorLines(points);
}

bool SnapXToGrid(float x, float &result)
{
    CGrid *g = ActiveGrid();
    return g && g->SnapX(x, result);
}

bool SnapZToGrid(float x, float z, float &result)
{
    CGrid *g = ActiveGrid();
    return g && g->SnapZ(x, z, result);
}
