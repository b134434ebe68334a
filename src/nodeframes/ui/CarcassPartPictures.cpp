#include "nodeframes/ui/CarcassPartPictures.h"

#include "framework/Translate.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QString PicturesTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// One measure of a picture: a line between two points of the view, its caption beside it.
struct TPictureMeasure {
    QPointF From, To;
    const char *Caption;
};

// What a picture holds, in a 220 x 120 box: grey carcass outlines, the part's shapes, the
// measures. A front view sits on the left (x 10..110), a side view on the right (x 130..210).
struct TPictureSketch {
    std::vector<QRectF> Carcass;
    std::vector<QPolygonF> Part;
    std::vector<TPictureMeasure> Measures;
};

// The carcass of both views: sides, cover and bottom 6 units thick, the front view 100 wide,
// the side view 70 deep, both 80 high from y 20.
void PictureCarcass(TPictureSketch &s, bool cover = true, bool bottom = true)
{
    s.Carcass.push_back({10, 20, 6, 80});
    s.Carcass.push_back({104, 20, 6, 80});
    if (cover) s.Carcass.push_back({16, 20, 88, 6});
    if (bottom) s.Carcass.push_back({16, 94, 88, 6});
    s.Carcass.push_back({135, 20, 70, 80});
}

QPolygonF PictureBox(double x, double y, double w, double h) { return QPolygonF(QRectF(x, y, w, h)); }

TPictureSketch SketchOf(TPartPicture::TKind kind)
{
    TPictureSketch s;
    switch (kind) {
    case TPartPicture::Cover:
        // The cover overhangs the sides left and right, and the carcass front and back.
        PictureCarcass(s, false);
        s.Part.push_back(PictureBox(4, 14, 112, 6));
        s.Part.push_back(PictureBox(128, 14, 84, 6));
        s.Measures = {{{4, 8}, {10, 8}, "Слева"},   {{110, 8}, {116, 8}, "Справа"},
                      {{205, 112}, {212, 112}, "Спереди"}, {{128, 112}, {135, 112}, "Сзади"}};
        break;
    case TPartPicture::Back:
        // The back between the sides, its gaps to the carcass; set in from the back.
        PictureCarcass(s);
        s.Part.push_back(PictureBox(22, 32, 76, 56));
        s.Part.push_back(PictureBox(141, 26, 3, 68));
        s.Measures = {{{16, 60}, {22, 60}, "Слева"},   {{98, 60}, {104, 60}, "Справа"},
                      {{60, 26}, {60, 32}, "Сверху"}, {{60, 88}, {60, 94}, "Снизу"},
                      {{135, 108}, {141, 108}, "Сзади"}};
        break;
    case TPartPicture::Bottom:
        // The bottom set in from the front; its legs set in from the sides and the front.
        PictureCarcass(s, true, false);
        s.Part.push_back(PictureBox(16, 88, 88, 6));
        s.Part.push_back(PictureBox(135, 88, 64, 6));
        s.Part.push_back(PictureBox(24, 94, 6, 12));
        s.Part.push_back(PictureBox(90, 94, 6, 12));
        s.Part.push_back(PictureBox(187, 94, 6, 12));
        s.Measures = {{{199, 82}, {205, 82}, "Спереди"}, {{16, 112}, {24, 112}, "С боков"},
                      {{193, 112}, {205, 112}, "Спереди"}};
        break;
    case TPartPicture::Side: {
        // The side seen from the side, its lower front corner cut: length along the depth,
        // height up the front, the angle between the cut and the floor.
        s.Carcass.push_back({10, 20, 100, 80});
        QPolygonF side;
        side << QPointF(135, 20) << QPointF(205, 20) << QPointF(205, 70) << QPointF(175, 100) << QPointF(135, 100);
        s.Part.push_back(side);
        s.Measures = {{{175, 114}, {205, 114}, "Длина"}, {{213, 70}, {213, 100}, "Высота"},
                      {{155, 100}, {175, 100}, "Угол"}};
        break;
    }
    case TPartPicture::Socle:
        // The plinth under the bottom, set back from the front, of its height.
        PictureCarcass(s);
        s.Part.push_back(PictureBox(16, 100, 88, 12));
        s.Part.push_back(PictureBox(135, 100, 60, 12));
        s.Measures = {{{195, 116}, {205, 116}, "Отступ"}, {{4, 100}, {4, 112}, "Высота"}};
        break;
    case TPartPicture::Sidebar:
        // The side bar between the sides: its place from the cover and its own size.
        PictureCarcass(s);
        s.Part.push_back(PictureBox(16, 44, 88, 10));
        s.Part.push_back(PictureBox(199, 44, 6, 10));
        s.Measures = {{{60, 26}, {60, 44}, "Положение"}, {{213, 44}, {213, 54}, "Размер"}};
        break;
    case TPartPicture::SlatBack:
    case TPartPicture::SlatFront: {
        // The slat under the cover at the back or the front, standing or lying: its size and
        // its shift from the carcass edge.
        PictureCarcass(s);
        const bool front = kind == TPartPicture::SlatFront;
        const double x = front ? 191 : 141;
        s.Part.push_back(PictureBox(16, 26, 88, 12));
        s.Part.push_back(PictureBox(x, 26, 6, 12));
        s.Measures = {{{x + (front ? -6 : 12), 26}, {x + (front ? -6 : 12), 38}, "Размер"},
                      front ? TPictureMeasure{{197, 108}, {205, 108}, "Сдвиг"} : TPictureMeasure{{135, 108}, {141, 108}, "Сдвиг"}};
        break;
    }
    case TPartPicture::Legs:
        // The legs under the carcass, shifted in from the right side and from the front.
        PictureCarcass(s);
        s.Part.push_back(PictureBox(20, 100, 6, 12));
        s.Part.push_back(PictureBox(90, 100, 6, 12));
        s.Part.push_back(PictureBox(193, 100, 6, 12));
        s.Measures = {{{96, 116}, {110, 116}, "Справа"}, {{199, 116}, {205, 116}, "Спереди"}};
        break;
    }
    return s;
}

// A measure line with a tick at each end, its caption beside it: above a level line, right of
// a plumb one.
void PaintPictureMeasure(QPainter &p, const TPictureMeasure &m)
{
    const QLineF line(m.From, m.To);
    p.drawLine(line);
    const bool level = std::abs(line.dy()) < std::abs(line.dx()) || line.length() < 1;
    for (const QPointF &end : {m.From, m.To}) {
        if (level) p.drawLine(end - QPointF(0, 3), end + QPointF(0, 3));
        else p.drawLine(end - QPointF(3, 0), end + QPointF(3, 0));
    }
    const QString text = PicturesTr(m.Caption);
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(text), right = std::max(m.From.x(), m.To.x()) + 4;
    // A plumb measure by the right edge has its caption on its left.
    QPointF at = level ? QPointF(line.center().x() - w / 2, std::min(m.From.y(), m.To.y()) - 4)
                       : QPointF(right + w > 220 ? right - 8 - w : right, line.center().y() + fm.ascent() / 2);
    at.setX(std::clamp(at.x(), 0.0, 220 - w));
    at.setY(std::clamp(at.y(), fm.ascent(), 120.0));
    p.drawText(at, text);
}
}

TPartPicture::TPartPicture(TKind kind, QWidget *parent) : QWidget(parent), FKind(kind)
{
    setObjectName(QStringLiteral("imParams"));
    setMinimumSize(sizeHint());
}

QStringList TPartPicture::Captions(TKind kind)
{
    QStringList out;
    for (const TPictureMeasure &m : SketchOf(kind).Measures) out << PicturesTr(m.Caption);
    return out;
}

void TPartPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    // The 220 x 120 sketch scaled into the widget, kept in proportion and centred.
    const double scale = std::min(width() / 220.0, height() / 120.0);
    p.translate((width() - 220 * scale) / 2, (height() - 120 * scale) / 2);
    p.scale(scale, scale);
    QFont small = p.font();
    small.setPointSizeF(6.5);
    p.setFont(small);
    const TPictureSketch s = SketchOf(FKind);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(235, 235, 235));
    for (const QRectF &r : s.Carcass) p.drawRect(r);
    p.setPen(QPen(QColor(30, 60, 120), 1));
    p.setBrush(QColor::fromRgb(PartColour));
    for (const QPolygonF &shape : s.Part) p.drawPolygon(shape);
    p.setPen(QPen(QColor(200, 30, 30), 1));
    p.setBrush(Qt::NoBrush);
    for (const TPictureMeasure &m : s.Measures) PaintPictureMeasure(p, m);
}
