#pragma once
// The ruler of one 3D view: a 17-pixel band along the top and one along the left edge, graduated
// in millimetres of the world axes the view shows, with the pointer marked in red and the guide
// lines drawn across the view. A ruler value u lies at pixel Centre + u × Scale per axis; Scale
// carries the sign of the world axis on the screen. The bands are cached pictures; moving the
// pointer only redraws the marks.
#include "geometry/Geometry2D.h"

#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <vector>

class QPainter;

namespace ViewTools {

struct TRulerBindLine {
    Geometry2D::TPoint2D Position;  // ruler coordinates: x of a vertical guide, y of a horizontal one
    Geometry2D::TPoint2D Direction; // (0, 1) vertical, (1, 0) horizontal
    bool Unbound = false;           // catches only this ruler's pointer
    bool Vertical() const { return Direction.y == 1; }
};

// The graduation: major spacing in pixels, step in millimetres, subdivisions of a major step.
struct TRulerStep {
    double Pixels = 0, Millimetres = 0;
    int Subdivisions = 10;
};
// The first step of (1.25, 5), (2.5, 5), (5, 10), (7.5, 10), (10, 10) times a power of ten from
// 1e-8 up whose spacing exceeds twice the band.
TRulerStep ChooseRulerStep(double pixelsPerMillimetre, int band);

struct TRulerTick {
    int Pixel = 0;
    bool Major = false;
    double Label = 0; // majors only
};
// The ticks of one band from the zero pixel z outward to the band's ends lo and hi (pixels
// truncated); far zeros jump whole steps, the labels keeping their own ruler values.
std::vector<TRulerTick> RulerTicks(double zero, const TRulerStep &step, int sign, int lo, int hi);
// Rounds to the nearest whole number, halves toward zero.
double RoundToNearest(double v);
// 12.5 reads "12,5", 0 reads "0".
QString RulerLabel(double millimetres);

class TRulerCanvas {
public:
    TRulerCanvas(int width, int height);

    Geometry2D::TPoint2D Offset{0, 0}, Centre, Scale{1, 1}, Pointer;
    std::list<TRulerBindLine> Guides;
    TRulerBindLine *CurrentGuide = nullptr;
    int Width = 0, Height = 0, BandWidth = 17;
    bool Valid = false, Shown = true;

    // Pointer events in view pixels; true when the event belongs to the rulers. The point is
    // replaced by the pointer caught on unbound guides.
    bool MouseDown(int button, bool ctrl, double &x, double &y);
    bool MouseMove(bool ctrl, double &x, double &y);
    bool MouseUp(int button, bool ctrl, double &x, double &y);
    // Selects the guide near a band point, or makes one there when `create`; true when made.
    bool PickVertical(Geometry2D::TPoint2D p, bool create);
    bool PickHorizontal(Geometry2D::TPoint2D p, bool create);
    bool Pick(Geometry2D::TPoint2D p, bool create);
    bool RemoveVertical(Geometry2D::TPoint2D p);
    bool RemoveHorizontal(Geometry2D::TPoint2D p);
    bool RemoveAt(Geometry2D::TPoint2D p);
    Geometry2D::TPoint2D SnapToGuides(Geometry2D::TPoint2D u) const;
    Geometry2D::TPoint2D RulerOf(Geometry2D::TPoint2D pixel) const;
    Geometry2D::TPoint2D PixelOf(Geometry2D::TPoint2D ruler) const;
    bool InTop(Geometry2D::TPoint2D p) const { return p.x > BandWidth && p.x < Width && p.y > 0 && p.y < BandWidth; }
    bool InLeft(Geometry2D::TPoint2D p) const { return p.x > 0 && p.x < BandWidth && p.y > BandWidth && p.y < Height; }
    bool InCorner(Geometry2D::TPoint2D p) const { return p.x > 0 && p.x < BandWidth && p.y > 0 && p.y < BandWidth; }
    bool TouchesCorner(Geometry2D::TPoint2D p) const { return p.x >= 0 && p.x <= BandWidth && p.y >= 0 && p.y <= BandWidth; }
    bool InView(Geometry2D::TPoint2D p) const { return p.x > BandWidth && p.x < Width && p.y > BandWidth && p.y < Height; }
    // The guide added with its pixel point and direction: whether it is unbound (no handler: true).
    std::function<bool(Geometry2D::TPoint2D, Geometry2D::TPoint2D)> OnGuideAdded;
    // The guide removed, with its pixel point and direction.
    std::function<void(Geometry2D::TPoint2D, Geometry2D::TPoint2D)> OnGuideRemoved;
    std::function<void()> OnChange;
    // A Ctrl-drag on a band: the view pixel where the world origin is wanted. Without a handler
    // the view stays put.
    std::function<void(double x, double y)> OnPan;
    // The zero dragged out of the corner (pointer copies; the handler may snap them for its own
    // use), then moved. The zero moves only when both are set.
    std::function<void(double &x, double &y)> OnOriginDrag;
    std::function<void()> OnOriginMoved;
    // Each step of a guide drag, with copies of the pointer.
    std::function<void(double &x, double &y)> OnGuideDrag;

    void SetSize(int width, int height);
    void UpdateLayout() { Valid = false; }
    // Rebuilds the bands when needed and draws bands, guides and pointer marks.
    void Paint(QPainter &painter);
    void PaintCursor(QPainter &painter);
    const QImage &TopBand() const { return FTopBand; }
    const QImage &LeftBand() const { return FLeftBand; }

private:
    void Rebuild(QPainter &view);
    void Changed();
    void Catch(double &x, double &y);
    double MinorStep() const;
    TRulerBindLine *Add(Geometry2D::TPoint2D position, Geometry2D::TPoint2D direction);
    bool Remove(Geometry2D::TPoint2D p, bool vertical);
    // The gesture of one press.
    bool FDragActive = false, FPressedTop = false, FPressedLeft = false, FPointerMoved = false;
    Geometry2D::TPoint2D FPressPixel, FPressCentre, FPressGuide;
    QImage FTopBand, FLeftBand;
};

}
