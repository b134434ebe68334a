#pragma once
// The rulers of the four views of one 3D application: each ruler follows its view's camera (a
// view whose screen axes lie along world axes has an active ruler; perspective or turned views
// have none), the ruler of the active view is painted last and takes the pointer first, and its
// bound guides are handed to the scene's snapping and to the walls. A ruler edit brings the
// rulers' tool sheet forward; the next press in the view returns to the sheet before it.
#include "engine/EngineMath.h"
#include "viewtools/RulerCanvas.h"

#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class CCamera;
class CMyD3DApp;
class CFurnitureTree;
class QPainter;

namespace ViewTools {

class TRulers {
public:
    // `tree` may be null: then new guides are unbound and catch the pointer themselves.
    TRulers(CMyD3DApp *app, CFurnitureTree *tree);
    ~TRulers();
    TRulers(const TRulers &) = delete;
    TRulers &operator=(const TRulers &) = delete;

    // Paints the active view's ruler (registered with the application as an after-paint
    // handler for the object's life).
    void Paint(QPainter &painter);
    bool Paints() const; // (in the active view)

    // The window's tool sheets and its settings frame (each optional).
    std::function<QString()> ActiveToolTab;
    std::function<void(const QString &)> ShowToolTab;
    std::function<void()> UpdateFrame;

    // Recomputes the active view's ruler (or view v's) from its camera.
    void UpdateFromCamera();
    void UpdateFromCamera(int v);
    void UpdateAllFromCameras();
    // A camera set its view or projection: the rulers of the views that show it follow it
    // (registered with the application for the object's life; hidden rulers are not told).
    void NotifyCameraChanged(CCamera *camera);
    bool IsRulerActive(int view) const;
    TRulerCanvas &CurrentRuler();
    TRulerCanvas &Ruler(int view) { return FRulers[size_t(view)]; }
    // Drawn and taking pointer input (the show-ruler command).
    void SetShown(bool shown);
    bool Shown() const { return FDrawn; }
    // 17 when the active view's ruler is active, else 0.
    int BandWidth() const;
    // The active view's size after a layout.
    void SetViewSize(int width, int height);
    // Two panes exchanged their cameras: the rulers' guides, zero and scale go with the
    // cameras, the sizes stay with the panes.
    void SwapViews(int i, int j);

    // Pointer events of the active view in view pixels; true when they belong to the rulers. The
    // point may be replaced by the pointer caught on unbound guides.
    bool MouseDown(int button, int shift, double &x, double &y);
    bool MouseMove(int shift, double &x, double &y);
    bool MouseUp(int button, int shift, double &x, double &y);

    // The bound guides of the active view as lines in view pixels (x1, y1, x2, y2) for the
    // scene's snapping; none while a guide drag refreshes the snapping.
    std::vector<std::array<float, 4>> LeashLines() const;
    // The bound guides' first points on the floor plan in metres (x, z).
    std::vector<std::pair<float, float>> PlanGuides() const;
    // The world point of the active ruler's zero, in millimetres.
    D3DVECTOR GetOriginPoint() const;

    // Handlers of the rulers' events.
    void HandleChange(TRulerCanvas &ruler);
    void HandlePan(double x, double y);
    void HandleOriginDrag(double &x, double &y);
    bool HandleGuideAdded();
    void HandleGuideDrag(double &x, double &y);

private:
    int ActiveIndex() const;
    bool UsableForGuides() const;
    void RefreshLeashes();
    // The snap offset the scene's leashes give a point (view pixels).
    void SnapPoint(double &x, double &y);
    CMyD3DApp *FApp;
    CFurnitureTree *FTree;
    std::array<TRulerCanvas, 4> FRulers{TRulerCanvas(0, 0), TRulerCanvas(0, 0), TRulerCanvas(0, 0), TRulerCanvas(0, 0)};
    std::array<bool, 4> FAligned{true, true, true, true};
    // Per view and screen axis (x, y): the world axis it shows.
    std::array<std::array<int, 2>, 4> FAxes{};
    bool FDrawn = false;
    int FGuard = 0;
    bool FDeselectOnOriginDrag = true;
    QString FSavedToolTab;
};

// Hides the rulers while pictures of the views are taken or the views are rebuilt (printing,
// saving a view, the order title, the project preview, the window layout) and gives them back
// the shown state they had (the show-ruler command's) afterwards. Null rulers are allowed.
class TRulersHidden {
public:
    explicit TRulersHidden(TRulers *rulers) : FRulers(rulers), FWasShown(rulers && rulers->Shown())
    {
        if (FRulers) FRulers->SetShown(false);
    }
    ~TRulersHidden()
    {
        if (FRulers) FRulers->SetShown(FWasShown);
    }
    TRulersHidden(const TRulersHidden &) = delete;
    TRulersHidden &operator=(const TRulersHidden &) = delete;

private:
    TRulers *FRulers;
    bool FWasShown;
};

}
