#pragma once
// The measuring grid of a view: grey main and fine lines in the world plane that faces the
// view, drawn only while the view's camera looks straight along a world axis. The spacing
// follows the zoom; the lines also serve as snap guides and snap targets on the floor.
#include "engine/EngineMath.h"

#include <memory>
#include <vector>

class CMyD3DApp;
struct _SIMPLEMESH;

class CGrid {
public:
    static constexpr float Ladder[13] = {0.1f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 400.0f,
                                         800.0f, 1600.0f, 3200.0f};
    static constexpr uint32_t MainColour = 0x00646464, FineColour = 0x00AAAAAA;

    CGrid(CMyD3DApp *app, int view);
    ~CGrid();
    CGrid(const CGrid &) = delete;
    CGrid &operator=(const CGrid &) = delete;

    int View;
    uint8_t Plane = 0; // 0 XY (front), 1 XZ (floor), 2 YZ (side)
    float Step = 1;
    D3DVECTOR Centre;
    int Count = 8;
    _SIMPLEMESH *MainLines = nullptr, *FineLines = nullptr;
    D3DMATRIX Placement = IdentityMatrix();
    int Divisions = 4;
    float Extent[6] = {}; // min x, min y, max x, max y, min z, max z
    float ScaleFactor = 1;
    float Shift[3] = {};

    void SetPlane(uint8_t kind);
    void Update();
    // The fine lines as screen segments of the current view (x1, y1, x2, y2 per entry).
    void AddGuides(std::vector<float> &segments);
    // The end points of the floor lines as (x, z) pairs (floor plane only).
    void CollectFloorLines(std::vector<std::pair<float, float>> &points);
    bool SnapX(float x, float &result);
    bool SnapZ(float x, float z, float &result);

    // The step and division for a screen scale in millimetres per pixel; false past the ladder.
    static bool StepFor(float millimetresPerPixel, float &step);
    // Main cells across a view of that width: width / 60 + 2, raised to even.
    static int CountFor(int viewWidth);

private:
    void AxisRange(int axis, float &low, float &high) const;
    void Recentre();
    CMyD3DApp *app_;
};

// Whether the view grids are drawn (one flag for every view).
extern bool GridVisible;
// The grids of the main window's four views (index = view).
std::vector<std::unique_ptr<CGrid>> &Grids();
void CreateGrids(CMyD3DApp *app);
void DrawGrids();
void AddGridGuides(std::vector<float> &segments);
void CollectGridLines(std::vector<std::pair<float, float>> &points);
bool SnapXToGrid(float x, float &result);
bool SnapZToGrid(float x, float z, float &result);
