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

void PaintText(QPainter &painter, TText3D &text, const TDimViews &views, double scale, const TLogFontPlus &defaultFormat,
               TFontCache &fonts)
{
    if (!text.Visible || text.Anchors.empty()) return;
    const size_t index = text.AnchorIndex >= 0 && size_t(text.AnchorIndex) < text.Anchors.size() ? size_t(text.AnchorIndex) : 0;
    const TTextAnchor &a = text.Anchors[index];
    QPointF pen, dir;
    if (!views.Project(a.Point, pen) || !views.Project(Add(a.Point, a.Direction), dir)) return;
    dir -= pen;
    const double l = std::hypot(dir.x(), dir.y());
    double c = l > 0 ? dir.x() / l : 1, s = l > 0 ? -dir.y() / l : 0;
    if (std::fabs(c) < 0.1) {
        s = a.Placement == 1 && !text.Detached ? 1 : (s > 0) - (s < 0);
        c = 0;
    }
    // The runs' formats and widths.
    struct TPiece {
        QString Text;
        QFont Font;
        QColor Colour;
        double Width;
        double Descent;
    };
    std::vector<TPiece> pieces;
    double width = 0;
    for (const TTextFormatFont &r : text.Runs()) {
        const TLogFontPlus &f = r.IsField() ? defaultFormat : r.Format;
        const TFontCache::TEntry &font = fonts.Get(f, scale);
        const double w = font.Measure.horizontalAdvance(r.Text);
        pieces.push_back({r.Text, font.Paint, WindowsColour(f.Colour), w, font.Descent});
        width += w;
    }
    if (a.Placement == 1 && !text.Detached) pen -= QPointF(c, -s) * std::trunc(width / 2);
    if (c < 0) {
        pen += QPointF(c, -s) * width;
        c = -c;
        s = -s;
    }
    painter.save();
    painter.translate(pen);
    painter.rotate(-std::atan2(s, c) * 180.0 / M_PI);
    double x = 0;
    for (const TPiece &p : pieces) {
        painter.setFont(p.Font);
        painter.setPen(p.Colour);
        painter.drawText(QPointF(x, -p.Descent), p.Text);
        x += p.Width;
    }
    painter.restore();
}

}
