#include "dimensions/TextPaint.h"

#include "dimensions/DimMath.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Dimensions {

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
    TLogFontPlus f = base;
    f.Style = uint8_t((font.bold() ? TLogFontPlus::Bold : 0) | (font.italic() ? TLogFontPlus::Italic : 0) |
                      (font.underline() ? TLogFontPlus::Underline : 0) | (font.strikeOut() ? TLogFontPlus::StrikeOut : 0));
    f.Colour = colour;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    f.lfHeight = int32_t(std::lround(points));
    f.SetFaceName(font.family());
    return f;
}

QFont LogFontPlusToFont(const TLogFontPlus &format)
{
    QFont font(format.FaceName());
    font.setPointSize(std::max(1, int(std::abs(format.lfHeight))));
    font.setBold(format.Style & TLogFontPlus::Bold);
    font.setItalic(format.Style & TLogFontPlus::Italic);
    font.setUnderline(format.Style & TLogFontPlus::Underline);
    font.setStrikeOut(format.Style & TLogFontPlus::StrikeOut);
    return font;
}

namespace {
QColor WindowsColour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
}

const TFontCache::TEntry &TFontCache::Get(const TLogFontPlus &format, double scale)
{
    const TKey key{format.FaceName(), format.lfHeight, format.Style, scale};
    for (const auto &[k, entry] : FEntries)
        if (k == key) return entry;
    if (FEntries.size() >= 16) FEntries.erase(FEntries.begin());
    QFont paint = RunFont(format, scale, false);
    FEntries.push_back({key, {paint, QFontMetricsF(RunFont(format, scale, true)), QFontMetricsF(paint).descent()}});
    return FEntries.back().second;
}

namespace {
// One run as it is drawn: its font, colour and the whole pixel widths of its characters.
struct TPiece {
    QString Text;
    QFont Font;
    QColor Colour;
    std::vector<int> Cells;
    int Width;
    int Height;
    double Descent;
    bool Field;
};

QPointF Truncated(const QPointF &p) { return QPointF(std::trunc(p.x()), std::trunc(p.y())); }

// The symbol faces' signs in the fonts this program has: the symbol face's 0xC6 is the
// diameter sign, the square face's 111 the square.
QString ShownRunText(const TTextFormatFont &r)
{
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

void DrawHandleSquare(QPainter &painter, const QPointF &p, double h, const QColor &colour)
{
    DrawFrame(painter, {QPointF(p.x() - h, p.y() - h), QPointF(p.x() - h, p.y() + h), QPointF(p.x() + h, p.y() + h), QPointF(p.x() + h, p.y() - h)},
              colour);
}

void DrawSegment(QPainter &painter, const QPointF &a, const QPointF &b) { painter.drawLine(a, b); }

void PaintText(QPainter &painter, TText3D &text, const TDimViews &views, double scale, const TLogFontPlus &defaultFormat,
               TFontCache &fonts)
{
    text.LaidOut = false;
    if (!text.Visible || text.Anchors.empty()) return;
    const size_t index = text.AnchorIndex >= 0 && size_t(text.AnchorIndex) < text.Anchors.size() ? size_t(text.AnchorIndex) : 0;
    const TTextAnchor &a = text.Anchors[index];
    const TTextAnchor &first = text.Anchors[0];
    QPointF pen, dir;
    text.Origin3D = a.Point;
    if (!views.Project(a.Point, pen) || !views.Project(Add(a.Point, a.Direction), dir)) return;
    dir -= pen;
    if (text.Detached) {
        const D3DVECTOR off = OffsetInPlane(text.PlaneNormal, first.Direction, double(text.OffsetCos), double(text.OffsetSin));
        text.Origin3D = Add(a.Point, Scale(double(text.OffsetDistance), off));
        QPointF p, q;
        if (!views.Project(text.Origin3D, p)) return;
        const D3DVECTOR turn = OffsetInPlane(text.PlaneNormal, first.Direction, double(text.TurnCos), double(text.TurnSin));
        if (!views.Project(Add(text.Origin3D, turn), q)) return;
        painter.drawLine(pen, p); // the leader
        pen = p;
        dir = q - p;
    }
    const double l = std::hypot(dir.x(), dir.y());
    double c = l > 0 ? dir.x() / l : 1, s = l > 0 ? -dir.y() / l : 0;
    if (std::fabs(c) < 0.1) {
        s = a.Placement == 1 && !text.Detached ? 1 : (s > 0) - (s < 0);
        c = 0;
    }
    // Edited text lies along the screen.
    if (text.Editing) {
        c = c < 0 ? -1 : 1;
        s = 0;
    }
    std::vector<TPiece> pieces;
    int width = 0, height = 0;
    for (const TTextFormatFont &r : text.Runs()) {
        const TLogFontPlus &f = r.IsField() ? defaultFormat : r.Format;
        const TFontCache::TEntry &font = fonts.Get(f, scale);
        const QString shown = r.IsField() ? r.Text : ShownRunText(r);
        TPiece piece{shown, font.Paint, text.Editing && r.IsField() ? QColor(Qt::red) : WindowsColour(f.Colour), {},
                     int(std::lround(font.Measure.horizontalAdvance(shown))), int(std::lround(font.Measure.height())),
                     font.Descent, r.IsField()};
        for (QChar ch : shown) piece.Cells.push_back(int(std::lround(font.Measure.horizontalAdvance(ch))));
        width += piece.Width;
        if (!r.Text.isEmpty()) height = std::max(height, piece.Height);
        pieces.push_back(std::move(piece));
    }
    double caretHeight = 0;
    if (height == 0) height = caretHeight = defaultFormat.lfHeight;
    if (!text.Detached) {
        if (a.Placement == 1) pen -= QPointF(c, -s) * double(width / 2);
        if (a.Placement == 2) pen += QPointF(s, c) * double(c >= 0 ? height : -height);
    }
    const bool flipped = c < 0;
    if (flipped) {
        pen += QPointF(c, -s) * double(width);
        c = -c;
        s = -s;
    }
    text.Cos = c;
    text.Sin = s;
    const QPointF start = pen, along(c, -s), up(-s, -c);
    const int selFrom = std::min(text.SelAnchor, text.SelEnd), selTo = std::max(text.SelAnchor, text.SelEnd);

    painter.save();
    painter.translate(start);
    painter.rotate(-std::atan2(s, c) * 180.0 / M_PI);
    // Caret: 1 pixel before the character after it, as tall as the run before it.
    double x = 0;
    int k = 0;
    text.CaretPoint = Truncated(start);
    for (const TPiece &p : pieces) {
        if (k == 0 && text.Caret == 0) caretHeight = p.Height;
        double cx = x;
        for (size_t i = 0; i < p.Cells.size(); ++i) {
            cx += p.Cells[i];
            if (k + int(i) + 1 == text.Caret) {
                caretHeight = p.Height;
                text.CaretPoint = start + along * cx - QPointF(1, 0);
            }
        }
        const int n = int(p.Text.size());
        const bool inSelection = text.SelLength != 0 && ((selFrom >= k && selFrom <= k + n) || (selTo >= k && selTo <= k + n) ||
                                                         (k >= selFrom && selTo >= k + n));
        painter.setFont(p.Font);
        painter.setPen(p.Colour);
        if (inSelection) {
            const int from = selFrom >= k && selFrom <= k + n ? selFrom - k : 0;
            const int to = selTo >= k && selTo <= k + n ? selTo - k : n;
            double px = x;
            for (int i = 0; i < from; ++i) px += p.Cells[size_t(i)];
            double sx = px;
            for (int i = from; i < to; ++i) sx += p.Cells[size_t(i)];
            painter.fillRect(QRectF(px, -double(p.Height), sx - px, p.Height), QColor(0, 0, 0xFF));
        }
        painter.drawText(QPointF(x, -p.Descent), p.Text);
        x += p.Width;
        k += n;
    }
    painter.restore();
    text.CaretHeight = caretHeight;

    text.TextQuad = MakeQuad(width, height, start, c, s);
    text.NearEnd = flipped ? text.TextQuad[3] : text.TextQuad[0];
    text.FarEnd = flipped ? text.TextQuad[0] : text.TextQuad[3];
    if (text.Detached) painter.drawLine(start, start + along * double(width)); // the shelf
    const QPointF frameStart = start - 5 * up - 5 * along;
    text.FrameQuad = MakeQuad(width + 10, height + 10, frameStart, c, s);
    if (text.Editing) DrawFrame(painter, text.FrameQuad, Qt::red);
    if (text.Selected) {
        DrawHandleSquare(painter, text.TextQuad[3], 2, Qt::red);
        if (text.Detached) DrawHandleSquare(painter, text.TextQuad[0], 2, Qt::red);
    }
    if (!text.Detached) {
        const TScreenQuad &q = text.TextQuad;
        if (a.Sides & 4) DrawSegment(painter, q[0], q[1]);
        if (a.Sides & 1) DrawSegment(painter, q[1], q[2]);
        if (a.Sides & 8) DrawSegment(painter, q[2], q[3]);
        if (a.Sides & 2) DrawSegment(painter, q[3], q[0]);
    }
    // Caret zones: from the middle of one character to the middle of the next, the frame's height.
    text.CaretZones.clear();
    double zone = 5;
    QPointF origin = frameStart;
    for (const TPiece &p : pieces)
        for (int cx : p.Cells) {
            const int h = cx / 2, r = cx - 2 * h;
            zone += h;
            text.CaretZones.push_back(MakeQuad(zone, height + 10, origin, c, s));
            origin = text.CaretZones.back()[3];
            zone = h + r;
        }
    text.CaretZones.push_back(MakeQuad(zone + 5, height + 10, origin, c, s));
    if (text.Editing && text.Caret >= 0 && text.CaretPhase) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(text.CaretPoint, text.CaretPoint - QPointF(0, text.CaretHeight));
        painter.restore();
    }
    text.LaidOut = true;
}

}
