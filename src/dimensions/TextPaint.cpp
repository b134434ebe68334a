/*
 * Lays out a dimension text on the screen, draws it, and leaves the layout in the text for later
 * hit tests and caret work. PaintText makes a painter for a single paint: it projects the anchor,
 * settles the direction, measures the runs, draws them one after another and then builds the frame
 * and the caret zones. Fonts, metrics and text widths come from a cache that is handed in and can
 * serve many paints. The text's LaidOut flag is false until all of this is done, so a paint that
 * stops early leaves nothing to be hit.
 */
#include "dimensions/TextPaint.h"

#include "dimensions/DimMath.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Dimensions {

// Measuring cuts the pixel height down while painting rounds it: height 11 at scale 1.25 is 13.75,
// giving 13 to measure and 14 to paint. The size is kept at 1 or more because Qt refuses a pixel
// size of 0 or less.
QFont RunFont(const TLogFontPlus &format, double scale, bool measuring)
{
    QFont font(format.FaceName());
    const double h = double(format.lfHeight) * scale;
    font.setPixelSize(std::max(1, int(measuring ? std::trunc(h) : std::nearbyint(h))));
    font.setWeight(format.Style & TLogFontPlus::Bold ? QFont::Bold : QFont::Light);
    font.setItalic(format.Style & TLogFontPlus::Italic);
    return font;
}

TLogFontPlus FontToLogFontPlus(const QFont &font, uint32_t colour, const TLogFontPlus &base)
{
    // Starting from base keeps whatever a QFont can't supply.
    TLogFontPlus f = base;
    f.Style = uint8_t((font.bold() ? TLogFontPlus::Bold : 0) | (font.italic() ? TLogFontPlus::Italic : 0) |
                      (font.underline() ? TLogFontPlus::Underline : 0) | (font.strikeOut() ? TLogFontPlus::StrikeOut : 0));
    f.Colour = colour;
    // Qt gives a point size of -1 for a font sized in pixels, so the pixel size is taken then.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    f.lfHeight = int32_t(std::lround(points));
    f.SetFaceName(font.family());
    return f;
}

QFont LogFontPlusToFont(const TLogFontPlus &format)
{
    QFont font(format.FaceName());
    // The sign of the height is dropped and 0 becomes 1, since Qt wants a point size above 0: -12
    // gives 12.
    font.setPointSize(std::max(1, int(std::abs(format.lfHeight))));
    font.setBold(format.Style & TLogFontPlus::Bold);
    font.setItalic(format.Style & TLogFontPlus::Italic);
    font.setUnderline(format.Style & TLogFontPlus::Underline);
    font.setStrikeOut(format.Style & TLogFontPlus::StrikeOut);
    return font;
}

namespace {
// Red is in the lowest byte: 0x004080FF gives red 255, green 128, blue 64.
QColor WindowsColour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
}

// The entry returned lives in FEntries, and a later call may drop it, so the reference must not be
// kept across calls.
TFontCache::TEntry &TFontCache::Get(const TLogFontPlus &format, double scale)
{
    const TKey key{format, format.lfHeight, format.Style, scale};
    for (auto &[k, entry] : FEntries)
        if (k == key) return entry;
    // The entry added first goes, however recently it was used.
    if (FEntries.size() >= 16) FEntries.erase(FEntries.begin());
    QFont paint = RunFont(format, scale, false);
    // Widths and heights come from the measuring font, but the descent from the paint font, as it
    // places the drawn baseline.
    FEntries.push_back({key, {paint, QFontMetricsF(RunFont(format, scale, true)), QFontMetricsF(paint).descent(), {}}});
    return FEntries.back().second;
}

// The whole width and each cell are rounded separately, so the cells need not add up to it: three
// characters of 6.4 give cells of 6, 18 in all, against a width of 19. The reference holds only
// until the next call, which may clear or grow the table.
const TFontCache::TTextWidths &TFontCache::TEntry::Widths(const QString &text)
{
    if (const auto found = KnownWidths.constFind(text); found != KnownWidths.cend()) return *found;
    if (KnownWidths.size() >= 4096) KnownWidths.clear();
    TTextWidths w{int(std::lround(Measure.horizontalAdvance(text))), {}};
    w.Cells.reserve(text.size());
    for (QChar ch : text) w.Cells.push_back(int(std::lround(Measure.horizontalAdvance(ch))));
    return *KnownWidths.insert(text, std::move(w));
}

namespace {
QPointF Truncated(const QPointF &p) { return QPointF(std::trunc(p.x()), std::trunc(p.y())); }

// The symbol faces' signs in the fonts this program has: the symbol face's 0xC6 is the
// diameter sign, the square face's 111 the square.
QString ShownRunText(const TTextFormatFont &r)
{
    // Each sign is replaced one for one, so cells and caret positions still match the stored text.
    QString shown = r.Text;
    const QString face = r.Format.FaceName();
    if (face == QLatin1String("Symbol")) shown.replace(QChar(0x0416), QChar(0x2300));
    if (face == QLatin1String("Wingdings")) shown.replace(QLatin1Char('o'), QChar(0x25A1));
    return shown;
}
}

void DrawFrame(QPainter &painter, const TScreenQuad &q, const QColor &colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    const QPointF pts[5] = {q[0], q[1], q[2], q[3], q[0]};
    painter.drawPolyline(pts, 5);
    painter.restore();
}

// h is half the side: 2 around (40,50) gives a square from 38 to 42 and from 48 to 52.
void DrawHandleSquare(QPainter &painter, const QPointF &p, double h, const QColor &colour)
{
    DrawFrame(painter, {QPointF(p.x() - h, p.y() - h), QPointF(p.x() - h, p.y() + h), QPointF(p.x() + h, p.y() + h), QPointF(p.x() + h, p.y() - h)},
              colour);
}

void DrawSegment(QPainter &painter, const QPointF &a, const QPointF &b) { painter.drawLine(a, b); }

TTextPainter::TTextPainter(TText3D &text, const TDimViews &views, double scale, const TLogFontPlus &defaultFormat, TFontCache &fonts)
    : FText(text), FViews(views), FScale(scale), FDefault(defaultFormat), FFonts(fonts)
{
}

// Besides building the run, this adds to FWidth and raises FHeight, so Measure has to zero both
// first. Fields take the default format, and red while the text is edited. An empty run doesn't
// count towards the height.
TTextPainter::TRun TTextPainter::MeasureRun(int index)
{
    const TTextFormatFont &r = FText.Runs()[size_t(index)];
    FText.CurrentRun = index;
    FText.PaintFormat = r.IsField() ? FDefault : r.Format;
    TFontCache::TEntry &font = FFonts.Get(FText.PaintFormat, FScale);
    const QString shown = r.IsField() ? r.Text : ShownRunText(r);
    const TFontCache::TTextWidths &widths = font.Widths(shown);
    TRun run{shown, font.Paint, font.Measure,
             FText.Editing && r.IsField() ? QColor(Qt::red) : WindowsColour(FText.PaintFormat.Colour), widths.Cells,
             widths.Width, int(std::lround(font.Measure.height())), font.Descent};
    FWidth += run.Width;
    if (!r.Text.isEmpty()) FHeight = std::max(FHeight, run.Height);
    return run;
}

void TTextPainter::Measure()
{
    FRuns.clear();
    FWidth = FHeight = 0;
    for (int i = 0; i < int(FText.Runs().size()); ++i) FRuns.push_back(MeasureRun(i));
    FCaretHeight = 0;
    // A text with no characters takes its height from the default format, so its frame and caret
    // still have a size.
    if (FHeight == 0) FHeight = int(FCaretHeight = FDefault.lfHeight);
    FText.TextWidth = FWidth;
    FText.TextHeight = FHeight;
}

// The painter stands at the text's start, turned to it: x runs along the text, y down.
void TTextPainter::PaintRun(QPainter &painter, int index)
{
    const TRun &p = FRuns[size_t(index)];
    // k is the number of characters in the runs before this one; PaintRun must be called in run
    // order, as PaintIndex and FX carry over.
    const int k = FText.PaintIndex, n = int(p.Text.size());
    FText.CurrentRun = index;
    // Caret: 1 pixel before the character after it, as tall as the run before it.
    if (k == 0 && FText.Caret == 0) FCaretHeight = p.Height;
    // The caret's place is summed from the cells: with k 3, cells 6, 7, 5 and Caret 5 it is found
    // at the second cell, 13 beyond FX. A caret on a run boundary is found by the earlier run.
    double cx = FX;
    for (qsizetype i = 0; i < p.Cells.size(); ++i) {
        cx += p.Cells[i];
        if (k + int(i) + 1 == FText.Caret) {
            FCaretHeight = p.Height;
            FText.CaretPoint = FStart + FAlong * cx - QPointF(1, 0);
        }
    }
    painter.setFont(p.Font);
    painter.setPen(p.Colour);
    const int selFrom = std::min(FText.SelAnchor, FText.SelEnd), selTo = std::max(FText.SelAnchor, FText.SelEnd);
    // The run takes part if either end of the selection falls in it or the selection covers it. A
    // mere touch passes too and gives an empty middle piece.
    const bool inSelection = FText.SelLength != 0 && ((selFrom >= k && selFrom <= k + n) || (selTo >= k && selTo <= k + n) ||
                                                     (k >= selFrom && selTo >= k + n));
    if (inSelection) {
        // Three pieces: before the selection, the selection on a blue quad, after it.
        const int a = selFrom >= k && selFrom <= k + n ? selFrom - k : 0;
        // For k 4, n 6 and a selection from 6 to 12, a is 2 and b is 6: two plain characters, four
        // selected, none after.
        const int b = selTo >= k && selTo <= k + n ? selTo - k : n;
        const QString before = p.Text.left(a), selected = p.Text.mid(a, b - a), after = p.Text.mid(b);
        const double x1 = FX + std::lround(p.Measure.horizontalAdvance(before));
        const double x2 = x1 + std::lround(p.Measure.horizontalAdvance(selected));
        if (!before.isEmpty()) painter.drawText(QPointF(FX, -p.Descent), before);
        painter.save();
        painter.setPen(QColor(0, 0, 0xFF));
        painter.setBrush(QColor(0, 0, 0xFF));
        painter.drawPolygon(QRectF(x1, -double(p.Height), x2 - x1, p.Height));
        painter.restore();
        if (!selected.isEmpty()) painter.drawText(QPointF(x1, -p.Descent), selected);
        if (!after.isEmpty()) painter.drawText(QPointF(x2, -p.Descent), after);
    } else {
        // Lifting the baseline by the descent puts the bottom of the letters on the text's base
        // line, y 0.
        painter.drawText(QPointF(FX, -p.Descent), p.Text);
    }
    FX += p.Width;
    FText.Pen = FStart + FAlong * FX;
    FText.PaintIndex = k + n;
}

void TTextPainter::Paint(QPainter &painter)
{
    TText3D &text = FText;
    text.LaidOut = false;
    if (!text.Visible || text.Anchors.empty()) {
        text.TextWidth = text.TextHeight = 0;
        return;
    }
    // An index outside the anchors falls back to the first one.
    const size_t index = text.AnchorIndex >= 0 && size_t(text.AnchorIndex) < text.Anchors.size() ? size_t(text.AnchorIndex) : 0;
    const TTextAnchor &a = text.Anchors[index];
    const TTextAnchor &first = text.Anchors[0];
    QPointF pen, dir;
    text.Origin3D = a.Point;
    if (!FViews.Project(a.Point, pen) || !FViews.Project(Add(a.Point, a.Direction), dir)) return;
    if (OnExtent) OnExtent(pen);
    dir -= pen;
    if (text.Detached) {
        // The stored distance, cosine and sine that MouseMove took from a drag become a point in
        // the text's plane again; the turn below is rebuilt in the same way.
        const D3DVECTOR off = OffsetInPlane(text.PlaneNormal, first.Direction, double(text.OffsetCos), double(text.OffsetSin));
        text.Origin3D = Add(a.Point, Scale(double(text.OffsetDistance), off));
        QPointF p, q;
        if (!FViews.Project(text.Origin3D, p)) return;
        const D3DVECTOR turn = OffsetInPlane(text.PlaneNormal, first.Direction, double(text.TurnCos), double(text.TurnSin));
        if (!FViews.Project(Add(text.Origin3D, turn), q)) return;
        painter.drawLine(pen, p); // the leader
        pen = p;
        dir = q - p;
    }
    const double l = std::hypot(dir.x(), dir.y());
    text.DirPoint = l > 0 ? dir / l : QPointF();
    // s is the negated screen y, as y grows downwards: direction (0.6, -0.8) gives c 0.6 and s
    // 0.8. A direction of no length counts as level.
    double c = l > 0 ? text.DirPoint.x() : 1, s = l > 0 ? -text.DirPoint.y() : 0;
    // Nearly upright text is made exactly upright: c 0.05 and s -0.99 become 0 and -1. Attached
    // text with placement 1 gets s 1 whatever its direction.
    if (std::fabs(c) < 0.1) {
        s = a.Placement == 1 && !text.Detached ? 1 : (s > 0) - (s < 0);
        c = 0;
    }
    // Edited text lies along the screen.
    if (text.Editing) {
        c = c < 0 ? -1 : 1;
        s = 0;
    }
    Measure();
    const int width = FWidth, height = FHeight;
    if (!text.Detached) {
        if (a.Placement == 1) pen -= QPointF(c, -s) * double(width / 2);
        // The sign follows c so that level text hangs below its anchor in both directions.
        if (a.Placement == 2) pen += QPointF(s, c) * double(c >= 0 ? height : -height);
    }
    text.Flipped = c < 0;
    // Text running leftwards would be upside down, so it starts from its other end and runs back:
    // c -1, width 40 and pen (100,50) become c 1 and pen (60,50).
    if (text.Flipped) {
        pen += QPointF(c, -s) * double(width);
        c = -c;
        s = -s;
    }
    text.Cos = c;
    text.Sin = s;
    text.Angle = std::fmod(std::atan2(s, c) + 2 * M_PI, 2 * M_PI);
    FStart = pen;
    FAlong = QPointF(c, -s);
    const QPointF start = pen, up(-s, -c);
    text.Pen = pen;

    painter.save();
    painter.translate(start);
    // Qt's positive angles turn clockwise on the screen, while c and s count the other way.
    painter.rotate(-std::atan2(s, c) * 180.0 / M_PI);
    painter.setBackgroundMode(Qt::TransparentMode);
    text.CaretPoint = Truncated(start);
    text.PaintIndex = 0;
    FX = 0;
    for (int i = 0; i < int(FRuns.size()); ++i) PaintRun(painter, i);
    painter.restore();
    text.CurrentRun = -1;
    text.CaretHeight = FCaretHeight;
    if (!PaintedPixel(text.CaretPoint.x(), text.CaretPoint.y(), text.CaretX, text.CaretY)) text.CaretX = text.CaretY = 0;

    text.TextQuad = MakeQuad(width, height, start, c, s);
    // NearEnd is the end at Origin3D for detached text, wherever flipping has put the start;
    // MouseDown uses it to tell moving from turning.
    text.NearEnd = text.Flipped ? text.TextQuad[3] : text.TextQuad[0];
    text.FarEnd = text.Flipped ? text.TextQuad[0] : text.TextQuad[3];
    if (text.Detached) painter.drawLine(start, start + FAlong * double(width)); // the shelf
    // The frame lies 5 pixels outside on each side: start (60,50), width 40 and height 12 give
    // corners from (55,55) to (105,33).
    const QPointF frameStart = start - 5 * up - 5 * FAlong;
    text.FrameQuad = MakeQuad(width + 10, height + 10, frameStart, c, s);
    if (text.Editing) DrawFrame(painter, text.FrameQuad, Qt::red);
    if (text.Selected) {
        DrawHandleSquare(painter, text.TextQuad[3], 2, Qt::red);
        if (text.Detached) DrawHandleSquare(painter, text.TextQuad[0], 2, Qt::red);
    }
    if (!text.Detached) {
        const TScreenQuad &q = text.TextQuad;
        // The side bits follow the quad's corners: 4 is the start side, 1 the top, 8 the end side
        // and 2 the bottom.
        if (a.Sides & 4) DrawSegment(painter, q[0], q[1]);
        if (a.Sides & 1) DrawSegment(painter, q[1], q[2]);
        if (a.Sides & 8) DrawSegment(painter, q[2], q[3]);
        if (a.Sides & 2) DrawSegment(painter, q[3], q[0]);
    }
    // Caret zones: from the middle of one character to the middle of the next, the frame's height.
    text.CaretZones.clear();
    // There is one more zone than cells, so a zone's index is its caret position. Cells 7 and 6
    // give widths 8, 7 and 8: half of 7 is 3, added to the 5 pixel margin, and the odd pixel goes
    // to the next zone.
    text.ZoneSize = QSize(5, height + 10);
    QPointF origin = frameStart;
    for (const TRun &p : FRuns)
        for (int cx : p.Cells) {
            const int h = cx / 2, r = cx - 2 * h;
            text.ZoneSize.rwidth() += h;
            text.CaretZones.push_back(MakeQuad(text.ZoneSize.width(), text.ZoneSize.height(), origin, c, s));
            origin = text.CaretZones.back()[3];
            text.ZoneSize.setWidth(h + r);
        }
    text.ZoneSize.rwidth() += 5;
    text.CaretZones.push_back(MakeQuad(text.ZoneSize.width(), text.ZoneSize.height(), origin, c, s));
    if (text.Editing && text.Caret >= 0 && text.CaretPhase) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        // The caret can go straight up the screen because edited text is kept level.
        painter.drawLine(text.CaretPoint, text.CaretPoint - QPointF(0, text.CaretHeight));
        painter.restore();
    }
    // Set last, when the quads and zones that HitTest and the mouse code read are complete.
    text.LaidOut = true;
}

void PaintText(QPainter &painter, TText3D &text, const TDimViews &views, double scale, const TLogFontPlus &defaultFormat,
               TFontCache &fonts, const std::function<void(const QPointF &)> &onExtent)
{
    TTextPainter p(text, views, scale, defaultFormat, fonts);
    // The callback gets the anchor's screen point, before any offset of a detached text; it may be
    // empty.
    p.OnExtent = onExtent;
    p.Paint(painter);
}

}
