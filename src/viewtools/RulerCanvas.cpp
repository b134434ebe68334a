/*
 * Draws the graduated bands and guide lines of one view and turns mouse gestures into edits of
 * them. Guides are held in ruler units and reach pixels through Centre and Scale; Offset only
 * shifts the zero that labels and rounding count from. A press records where the gesture began,
 * moves during a drag work from that record, and a left release without movement counts as a
 * click. Edits end in Changed, which drops the cached bands before telling the owner, and the next
 * Paint rebuilds them and lays the pointer marks on copies.
 */
#include "viewtools/RulerCanvas.h"

#include <QPainter>
#include <cmath>

namespace ViewTools {

namespace {
const QColor Green(0, 128, 0), Blue(0, 0, 255), Red(255, 0, 0), Purple(128, 0, 128);
struct TRow {
    double Value;
    int Subdivisions;
};
// The values must rise and stay below 12.5, the first value of the next decade: ChooseRulerStep
// takes the first one wide enough and relies on it being the smallest.
constexpr TRow StepTable[] = {{1.25, 5}, {2.5, 5}, {5, 10}, {7.5, 10}, {10, 10}};
}

TRulerStep ChooseRulerStep(double pixelsPerMillimetre, int band)
{
    // Without the floor a zero scale would match no row and then divide by zero in the fallback.
    const double scale = std::max(std::fabs(pixelsPerMillimetre), 1e-6);
    // With a band of 17 and 1 pixel per millimetre the spacing must exceed 34 pixels: 10, 12.5 and
    // 25 fall short and 50 wins, giving 50 pixels, 50 mm and ten parts of 5 mm.
    for (double decade = 1e-8; decade < 1e30; decade *= 10)
        for (const TRow &row : StepTable)
            if (row.Value * decade * scale > 2.0 * band) return {row.Value * decade * scale, row.Value * decade, row.Subdivisions};
    // A NaN scale passes through std::max and fails every comparison, so the loop runs out; the
    // spacing returned here is still a usable number of pixels.
    return {2.0 * band + 1, (2.0 * band + 1) / scale, 10};
}

// Walks from the zero to the left or top, then to the right or bottom. Each walk emits a major
// tick and the minor ones beyond it, so the result is not sorted by pixel. With sign -1 the labels
// fall where pixels rise.
std::vector<TRulerTick> RulerTicks(double z, const TRulerStep &s, int sign, int lo, int hi)
{
    std::vector<TRulerTick> ticks;
    const double m = s.Pixels;
    if (!(m > 0) || !std::isfinite(z)) return ticks;
    auto walk = [&](int dir) {
        double h = z, label = 0;
        while (dir < 0 ? h > lo : h < hi) {
            // A far zero: jump whole steps toward the band, keeping the labels' ruler values.
            if (dir < 0 && h - m > hi) {
                // At least one whole step is left outside the band, so the minor ticks of a step
                // only partly in sight still appear. With the zero at 1000, hi at 500 and 50
                // pixels a step, k is 9 and the walk resumes at 550 with a label nine steps from
                // zero.
                const double k = std::floor((h - m - hi) / m);
                h -= k * m;
                label -= k * s.Millimetres * sign;
            } else if (dir > 0 && h + m < lo) {
                const double k = std::floor((lo - h - m) / m);
                h += k * m;
                label += k * s.Millimetres * sign;
            }
            // A zero inside the band starts both walks, so its tick comes out twice at the same
            // pixel, both times labelled 0.
            ticks.push_back({int(h), true, label});
            label += dir * s.Millimetres * sign;
            for (int i = 1; i < s.Subdivisions; ++i) ticks.push_back({int(h + dir * i * m / s.Subdivisions), false, 0});
            h += dir * m;
        }
    };
    walk(-1);
    walk(+1);
    return ticks;
}

QString RulerLabel(double mm)
{
    if (std::fabs(mm) < 1e-9) return QStringLiteral("0");
    // Fifteen significant digits hide the rounding noise of repeated additions:
    // 0.30000000000000004 reads "0,3".
    QString text = QString::number(mm, 'g', 15);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Centre starts at the middle pixel, halved as integers, so a width of 801 gives 400. SetSize
// leaves it alone later on.
TRulerCanvas::TRulerCanvas(int width, int height) : Centre(float(width / 2), float(height / 2)) { SetSize(width, height); }

void TRulerCanvas::SetSize(int width, int height)
{
    Width = std::max(0, width);
    Height = std::max(0, height);
    UpdateLayout();
}

// Besides filling the two cached bands this draws the guide lines straight into the view, so a
// paint that reuses the cache draws no guide lines.
void TRulerCanvas::Rebuild(QPainter &view)
{
    const int b = BandWidth, w = Width, h = Height;
    FTopBand = QImage(std::max(w, 1), b + 1, QImage::Format_ARGB32_Premultiplied);
    FLeftBand = QImage(b + 1, std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    FTopBand.fill(Qt::transparent);
    FLeftBand.fill(Qt::transparent);
    const TRulerStep step = ChooseRulerStep(Scale.x, b);
    QFont top(QStringLiteral("Arial")), left(QStringLiteral("Times New Roman"));
    top.setPixelSize(10);
    left.setPixelSize(10);
    auto band = [&](QImage &image, bool horizontal) {
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        if (horizontal) p.drawRect(b, 1, w - b - 1, b - 1);
        else p.drawRect(1, b, b - 1, h - b - 1);
        // The pixel of the ruler's zero, which lies Offset away from the world origin at Centre.
        const double z = horizontal ? Offset.x * Scale.x + Centre.x : Offset.y * Scale.y + Centre.y;
        const int sign = (horizontal ? Scale.x : Scale.y) > 0 ? 1 : -1;
        p.setFont(horizontal ? top : left);
        for (const TRulerTick &t : RulerTicks(z, step, sign, b, horizontal ? w : h)) {
            const double f = t.Major ? 0.25 : 0.15;
            p.setPen(t.Major ? Qt::black : Blue);
            // The strokes leave the middle of the band free for the label. For a band of 17 a
            // major tick covers 1 to 5 and 12 to 15, a minor one 1 to 3 and 14 to 15.
            const int a = int(b * f + 2), c = int(b * (1 - f));
            if (horizontal) {
                p.drawLine(t.Pixel, 1, t.Pixel, a - 1);
                p.drawLine(t.Pixel, c, t.Pixel, b - 2);
            } else {
                p.drawLine(1, t.Pixel, a - 1, t.Pixel);
                p.drawLine(c, t.Pixel, b - 2, t.Pixel);
            }
            if (!t.Major) continue;
            p.setPen(Qt::black);
            const QString text = RulerLabel(t.Label);
            const QRect r = p.fontMetrics().boundingRect(text);
            if (horizontal) {
                p.drawText(t.Pixel - r.width() / 2, (b + r.height()) / 2 - p.fontMetrics().descent(), text);
            } else {
                p.save();
                // After the quarter turn the text runs upwards, so it has to start half its width
                // below the tick to be centred on it.
                p.translate((b + r.height()) / 2 - p.fontMetrics().descent(), t.Pixel + r.width() / 2);
                p.rotate(-90);
                p.drawText(0, 0, text);
                p.restore();
            }
        }
        // Guides: a mark on the band and a line across the view.
        for (const TRulerBindLine &g : Guides) {
            // A vertical guide crosses the top band and a horizontal one the left band, so each
            // pass handles just its own kind.
            if (g.Vertical() != horizontal) continue;
            const QColor colour = &g == CurrentGuide ? Red : Purple;
            const int at = int(horizontal ? Centre.x + g.Position.x * Scale.x : Centre.y + g.Position.y * Scale.y);
            if (at <= b || at >= (horizontal ? w : h)) continue;
            p.setPen(QPen(colour, 1));
            view.setPen(QPen(colour, 1));
            const int from = int(0.75 * b);
            if (horizontal) {
                p.drawLine(at, from, at, b);
                view.drawLine(at, b, at, h);
            } else {
                p.drawLine(from, at, b, at);
                view.drawLine(b, at, w, at);
            }
            if (&g == CurrentGuide) {
                p.setPen(QPen(colour, 3));
                if (horizontal) p.drawLine(at, 0, at, from);
                else p.drawLine(0, at, from, at);
            }
        }
        // The corner square comes last because ticks and labels near the start of a band can run
        // into it.
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, b - 1, b - 1);
    };
    band(FTopBand, true);
    band(FLeftBand, false);
}

void TRulerCanvas::Paint(QPainter &painter)
{
    if (!Shown) return;
    // Rebuild changes the pen of the caller's painter, hence the save and restore around it.
    painter.save();
    if (!Valid) Rebuild(painter);
    painter.restore();
    PaintCursor(painter);
}

void TRulerCanvas::PaintCursor(QPainter &painter)
{
    if (FTopBand.isNull()) return;
    // QImage shares its pixels until one copy is painted on, so the red marks land on these copies
    // and the cached bands stay free of old pointer positions.
    QImage top = FTopBand, left = FLeftBand;
    {
        QPainter p(&top);
        p.setPen(Red);
        if (Pointer.x > BandWidth) p.drawLine(int(Pointer.x), 1, int(Pointer.x), BandWidth - 1);
    }
    {
        QPainter p(&left);
        p.setPen(Red);
        if (Pointer.y > BandWidth) p.drawLine(1, int(Pointer.y), BandWidth - 1, int(Pointer.y));
    }
    Valid = true;
    painter.drawImage(0, 0, top);
    painter.drawImage(0, 0, left);
}


using Geometry2D::TPoint2D;

double RoundToNearest(double v)
{
    // The strict comparison sends halves toward zero: 2.5 gives 2, while -2.6 gives -3 because the
    // sign is put back last.
    const double f = std::floor(std::fabs(v));
    return std::copysign(std::fabs(v) - f > 0.5 ? f + 1 : f, v);
}

void TRulerCanvas::Changed()
{
    // The flag must fall before the callback, since the owner may paint from inside it.
    Valid = false;
    if (OnChange) OnChange();
}

// The grid that new guides are rounded to: 5 mm at 1 pixel per millimetre. It follows Scale.x for
// both bands, as the graduation in Rebuild does.
double TRulerCanvas::MinorStep() const
{
    const TRulerStep s = ChooseRulerStep(Scale.x, BandWidth);
    return s.Millimetres / s.Subdivisions;
}

TPoint2D TRulerCanvas::RulerOf(TPoint2D p) const { return {(p.x - Centre.x) / Scale.x, (p.y - Centre.y) / Scale.y}; }
TPoint2D TRulerCanvas::PixelOf(TPoint2D u) const { return {Centre.x + u.x * Scale.x, Centre.y + u.y * Scale.y}; }

TRulerBindLine *TRulerCanvas::Add(TPoint2D position, TPoint2D direction)
{
    Guides.push_back({position, direction, true});
    // The list keeps its nodes in place, so this pointer outlives later insertions and stays valid
    // until its own guide is erased.
    TRulerBindLine *g = &Guides.back();
    CurrentGuide = g;
    // The handler runs with the guide already in the list and still unbound; its answer then
    // settles who catches the pointer on it.
    g->Unbound = OnGuideAdded ? OnGuideAdded(PixelOf(position), direction) : true;
    Changed();
    return g;
}

bool TRulerCanvas::PickVertical(TPoint2D p, bool create)
{
    const double g = MinorStep();
    // Counts minor steps from the ruler's zero, not from the world origin. With Centre 400, Scale
    // 1, no Offset and a 5 mm grid, pixel 463 is 12.6 steps away, becomes 13 and yields 65 mm.
    const float x = float(Offset.x + RoundToNearest((p.x - Centre.x - Offset.x * Scale.x) / (g * Scale.x)) * g);
    CurrentGuide = nullptr;
    // The loop does not stop at a hit, so among several guides within 10 pixels the last one in
    // the list becomes current.
    for (TRulerBindLine &line : Guides)
        if (line.Vertical() && std::fabs(line.Position.x - x) * std::fabs(Scale.x) < 10) {
            CurrentGuide = &line;
            Changed();
        }
    if (CurrentGuide || !create) return false;
    Add({x, 0}, {0, 1});
    return true;
}

bool TRulerCanvas::PickHorizontal(TPoint2D p, bool create)
{
    const double g = MinorStep();
    const float y = float(Offset.y + RoundToNearest((p.y - Centre.y - Offset.y * Scale.y) / (g * Scale.y)) * g);
    CurrentGuide = nullptr;
    double best = 4294967295.0;
    for (TRulerBindLine &line : Guides) {
        if (line.Vertical()) continue;
        const double d = std::fabs(line.Position.y - y) * std::fabs(Scale.x);
        if (d < best) {
            best = d;
            CurrentGuide = &line;
            Changed();
        }
    }
    // The nearest guide is sought first and its distance tested afterwards, so one found too far
    // away is let go again here.
    if (best < 10 && CurrentGuide) return false;
    CurrentGuide = nullptr;
    if (!create) return false;
    Add({0, y}, {1, 0});
    return true;
}

bool TRulerCanvas::Pick(TPoint2D p, bool create)
{
    if (InTop(p)) return PickVertical(p, create);
    if (InLeft(p)) return PickHorizontal(p, create);
    return false;
}

bool TRulerCanvas::Remove(TPoint2D p, bool vertical)
{
    const TPoint2D u = RulerOf(p);
    auto best = Guides.end();
    double distance = 0;
    for (auto it = Guides.begin(); it != Guides.end(); ++it) {
        if (it->Vertical() != vertical) continue;
        const double d = vertical ? std::fabs(it->Position.x - u.x) : std::fabs(it->Position.y - u.y);
        if (best == Guides.end() || d < distance) best = it, distance = d;
    }
    if (best == Guides.end() || distance * std::fabs(vertical ? Scale.x : Scale.y) >= 10) return false;
    // The pointer has to be cleared before the erase, and the pixel and direction copied, because
    // the node is gone when OnGuideRemoved runs.
    if (&*best == CurrentGuide) CurrentGuide = nullptr;
    const TPoint2D pixel = PixelOf(best->Position), direction = best->Direction;
    Guides.erase(best);
    if (OnGuideRemoved) OnGuideRemoved(pixel, direction);
    Changed();
    return true;
}

bool TRulerCanvas::RemoveVertical(TPoint2D p) { return Remove(p, true); }
bool TRulerCanvas::RemoveHorizontal(TPoint2D p) { return Remove(p, false); }

bool TRulerCanvas::RemoveAt(TPoint2D p)
{
    if (InTop(p)) return RemoveVertical(p);
    if (InLeft(p)) return RemoveHorizontal(p);
    return false;
}

// Each axis is caught on its own, so a point near a vertical and a horizontal guide lands on their
// crossing. Bound guides are skipped.
TPoint2D TRulerCanvas::SnapToGuides(TPoint2D u) const
{
    const TRulerBindLine *v = nullptr, *h = nullptr;
    for (const TRulerBindLine &g : Guides) {
        if (!g.Unbound) continue;
        if (g.Vertical()) {
            if (!v || std::fabs(g.Position.x - u.x) < std::fabs(v->Position.x - u.x)) v = &g;
        } else if (!h || std::fabs(g.Position.y - u.y) < std::fabs(h->Position.y - u.y)) {
            h = &g;
        }
    }
    // Ten pixels expressed in ruler units: 5 mm at a scale of 2 or -2.
    const double reach = 10 / std::fabs(Scale.x);
    if (v && std::fabs(v->Position.x - u.x) < reach) u.x = v->Position.x;
    if (h && std::fabs(h->Position.y - u.y) < reach) u.y = h->Position.y;
    return u;
}

// Expects Pointer to hold the event's position already. With hidden rulers the caller's
// coordinates stay as they were.
void TRulerCanvas::Catch(double &x, double &y)
{
    if (!Shown) return;
    Valid = false;
    Pointer = PixelOf(SnapToGuides(RulerOf(Pointer)));
    x = Pointer.x;
    y = Pointer.y;
}

bool TRulerCanvas::MouseDown(int button, bool ctrl, double &x, double &y)
{
    Pointer = {float(x), float(y)};
    Catch(x, y);
    const TPoint2D p{float(x), float(y)};
    if (button != 0) CurrentGuide = nullptr;
    else if (InTop(p) || InLeft(p)) {
        // A Ctrl press selects no guide, because MouseMove would drag a current guide instead of
        // panning.
        if (ctrl) CurrentGuide = nullptr;
        else Pick(p, false);
    } else
        CurrentGuide = nullptr;
    // A press outside the rulers counts as moved from the start, so releasing it over a band does
    // not pass for a click and make a guide.
    FPointerMoved = !InCorner(p) && !InTop(p) && !InLeft(p);
    FPressPixel = p;
    FDragActive = button == 0 && !FPointerMoved;
    FPressedTop = InTop(p);
    FPressedLeft = InLeft(p);
    FPressCentre = Centre;
    if (CurrentGuide) {
        FPressGuide = CurrentGuide->Position;
        // Measuring from the guide's own pixel puts the guide under the pointer on the first drag
        // step, with no leftover gap from the press.
        FPressPixel = PixelOf(FPressGuide);
    }
    return InCorner(p) || InTop(p) || InLeft(p);
}

bool TRulerCanvas::MouseMove(bool ctrl, double &x, double &y)
{
    const TPoint2D p{float(x), float(y)};
    const bool onRulers = InCorner(p) || InTop(p) || InLeft(p);
    // An event at an unchanged position must not set FPointerMoved, or a click would be lost.
    if (p.x == Pointer.x && p.y == Pointer.y) return onRulers;
    FPointerMoved = true;
    Pointer = p;
    if (!FDragActive) {
        Catch(x, y);
        return onRulers;
    }
    // Each drag step starts again from the centre at the press, so pan steps do not add up.
    Centre = FPressCentre;
    if (CurrentGuide) {
        if (OnGuideDrag) {
            double gx = p.x, gy = p.y;
            OnGuideDrag(gx, gy);
        }
        // With Scale 2, a guide pressed at 65 mm on pixel 530 and a pointer at 540 the guide moves
        // to 70 mm.
        CurrentGuide->Position = {FPressGuide.x + (p.x - FPressPixel.x) / Scale.x, FPressGuide.y + (p.y - FPressPixel.y) / Scale.y};
    } else if ((FPressedTop || FPressedLeft) && ctrl) {
        // Panning along the band pressed.
        const TPoint2D wanted = FPressedTop ? TPoint2D{FPressCentre.x + p.x - FPressPixel.x, FPressCentre.y}
                                            : TPoint2D{FPressCentre.x, FPressCentre.y + p.y - FPressPixel.y};
        if (OnPan) {
            Centre = wanted;
            OnPan(wanted.x, wanted.y);
        }
    } else if (FPressedTop || FPressedLeft) {
        bool made = false;
        // A drag from the top band makes a horizontal guide once it enters the view; one from the
        // left band makes a vertical guide. A guide already close by is taken up instead: the call
        // returns false but sets CurrentGuide.
        if (FPressedTop && InView(p)) made = PickHorizontal(p, true);
        if (!made && FPressedLeft) PickVertical(p, true);
        if (CurrentGuide) {
            FPressGuide = CurrentGuide->Position;
            FPressPixel = PixelOf(FPressGuide);
            FPressedTop = FPressedLeft = false;
        }
    } else if (OnOriginDrag && OnOriginMoved && !TouchesCorner(p)) {
        double ox = p.x, oy = p.y;
        OnOriginDrag(ox, oy);
        // With Centre (400, 300), Scale (2, -2) and the pointer at (500, 200) the zero moves to
        // (50, 50).
        Offset = RulerOf(p); // the zero dragged out of the corner
        OnOriginMoved();
    }
    Changed();
    return true;
}

bool TRulerCanvas::MouseUp(int button, bool, double &x, double &y)
{
    Pointer = {float(x), float(y)};
    Catch(x, y);
    FDragActive = false;
    const TPoint2D p{float(x), float(y)};
    const bool onRulers = InCorner(p) || InTop(p) || InLeft(p);
    if (onRulers) {
        // A guide dropped back on the band it can be pulled from, or on the corner, is deleted.
        if (button == 0 && FPointerMoved && CurrentGuide &&
            ((!CurrentGuide->Vertical() && InTop(p)) || (CurrentGuide->Vertical() && InLeft(p)) || InCorner(p))) {
            if (CurrentGuide->Vertical()) RemoveVertical(p);
            else RemoveHorizontal(p);
        } else if (button == 0 && !FPointerMoved) {
            // A plain click selects a guide close by or makes one at the rounded position.
            Pick(p, true);
        } else if (button == 1) {
            RemoveAt(p);
        }
    }
    FPointerMoved = false;
    return onRulers;
}

}
