/*
 * Lets one palette button offer several variants of a drawing tool through a pop-up of small
 * picture buttons. A press goes to RequestPanel, which starts a delay. A release before it runs
 * out applies the group's current variant at once, otherwise the group's panel opens under the
 * cursor and grabs the mouse. Moves then pick a variant and releasing the left button closes the
 * window, so hideEvent is where the choice is applied. Both paths end in ApplyGroup, which hands
 * OnVariant a command and a variant. The checked button of a group is its remembered variant, so
 * the next short press repeats it.
 */
#include "sketcher/ui/SpeedPanels.h"

#include "framework/Translate.h"

#include <QButtonGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// The order of rows within a group matters: a button's position there is the variant number
// GroupVariant reports and, plus one, the number on its picture. The digit in the name does not
// count: sbPolygonCreation2 is the second polygon row and shows "P2".
struct TVariant {
    int group;
    const char *name;
    const char *hint;
    bool down;
};

// Per group in variant order; the button down at start is the variant a group begins with.
constexpr TVariant Variants[] = {
    {TSpeedPanels::Circle, "sbCircleCreation0", "Окружность", true},
    {TSpeedPanels::Circle, "sbCircleCreation1", "Окружность по 2 точкам", false},
    {TSpeedPanels::Circle, "sbCircleCreation2", "Окружность по 3м точкам", false},
    {TSpeedPanels::Ellipse, "sbEllipseCreation0", "Эллипс", true},
    {TSpeedPanels::Ellipse, "sbEllipseCreation1", "Эллипс по диагонали прямоугольника", false},
    {TSpeedPanels::Ellipse, "sbEllipseCreation2", "Эллипс по центру и вершине прямоугольника", false},
    {TSpeedPanels::Polygon, "sbPolygonCreation0", "Прямоугольник", true},
    {TSpeedPanels::Polygon, "sbPolygonCreation2", "Многоугольник", false},
    {TSpeedPanels::Arc, "sbArcCreation0", "Дуга", true},
    {TSpeedPanels::Arc, "sbArcCreation1", "Дуга по двум точкам с заданным радиусом", false},
    {TSpeedPanels::Arc, "sbArcCreation2", "Дуга по двум точкам с заданным углом", false},
    {TSpeedPanels::Bezier, "sbBezierCreation0", "Кривая Безье по 4м точкам", true},
    {TSpeedPanels::Bezier, "sbBezierCreation1", "Непрерывная Кривая Безье", false},
    {TSpeedPanels::Segment, "sbSegmentCreation0", "Прямая", false},
    {TSpeedPanels::Segment, "sbSegmentCreation1", "Вертикальная прямая", false},
    {TSpeedPanels::Segment, "sbSegmentCreation2", "горизонтальная прямая", false},
    {TSpeedPanels::Segment, "sbSegmentCreation3", "Параллельная прямая", false},
    {TSpeedPanels::Segment, "sbSegmentCreation4", "Перпендикулярная прямая", false},
    {TSpeedPanels::Point, "sbPointCreation0", "Точка", true},
    {TSpeedPanels::Point, "sbPointCreation1", "Точки на кривой", false},
};

// A plain picture per variant: the group's sign and the variant's number.
QIcon VariantPicture(int group, int index)
{
    // Indexed by group, so the order must follow the group values, as must panelNames in the
    // constructor.
    static const char *signs[] = {"O", "E", "P", "A", "B", "S", "."};
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromLatin1(signs[group]) + QString::number(index + 1));
    return QIcon(pixmap);
}

} // namespace

TSpeedPanels::TSpeedPanels(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SpeedPanels"));
    setWindowTitle(QStringLiteral("SpeedPanels"));
    setMouseTracking(true);
    static const char *panelNames[] = {"PanelCreationCircle", "PanelCreationEllipse", "PanelCreationPolygon", "PanelCreationArc",
                                       "PanelCreationBezier", "PanelCreationSegment", "PanelCreationPoint"};
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    // The window keeps to its layout's size hint, which leaves out hidden panels, so it fits the
    // one group on show.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (int g = 0; g < GroupCount; ++g) {
        auto *panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(panelNames[g]));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The button group is exclusive: checking one variant unchecks the others of its panel.
        auto *radio = new QButtonGroup(panel);
        for (const TVariant &v : Variants) {
            if (v.group != g)
                continue;
            auto *b = new QToolButton(panel);
            b->setObjectName(QString::fromLatin1(v.name));
            b->setToolTip(TranslateText(QString::fromUtf8(v.hint)));
            // The list's size before the append is this button's index, 0 for the first.
            b->setIcon(VariantPicture(g, int(FButtons[size_t(g)].size())));
            b->setFixedSize(26, 26);
            b->setCheckable(true);
            b->setChecked(v.down);
            // The panel follows the mouse itself: it holds the grab while it is open.
            b->setAttribute(Qt::WA_TransparentForMouseEvents);
            radio->addButton(b);
            row->addWidget(b);
            FButtons[size_t(g)].append(b);
        }
        panel->hide();
        layout->addWidget(panel);
        FPanels[size_t(g)] = panel;
    }
    FDelay.setSingleShot(true);
    connect(&FDelay, &QTimer::timeout, this, [this] {
        FFired = true;
        ShowGroupPanel();
    });
}

// Gives null for a name that no button has.
QToolButton *TSpeedPanels::VariantButton(const QString &name) const { return findChild<QToolButton *>(name); }

void TSpeedPanels::RequestPanel(QToolButton *paletteButton, int group)
{
    FPaletteButton = paletteButton;
    FGroup = group;
    FFired = false;
    // Starting again restarts a running delay, so a new request replaces the pending one.
    FDelay.start(FDelayMs);
}

void TSpeedPanels::ReleaseRequest()
{
    // The timer is single-shot, so it is active only while the press is still short.
    if (!FDelay.isActive())
        return;  // the panel is open or the press was handled
    FDelay.stop();
    ApplyGroup(FGroup);
}

int TSpeedPanels::GroupCommand(int group) const
{
    switch (group) {
    case Circle: return 13;
    case Ellipse: return 12;
    // This group's choice lies in the command: 14 while its first button is checked, else 15.
    case Polygon: return FButtons[Polygon].first()->isChecked() ? 14 : 15;
    case Arc: return 11;
    case Bezier: return 10;
    case Segment: return 8;
    case Point: return 9;
    default: return 0;
    }
}

// The variant is the index of the checked button. With the second arc button checked, ApplyGroup
// sends command 11 and variant 1.
int TSpeedPanels::GroupVariant(int group) const
{
    // The polygon group's two buttons differ by command, not by variant.
    if (group < 0 || group >= GroupCount || group == Polygon)
        return 0;
    const QList<QToolButton *> &buttons = FButtons[size_t(group)];
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    // Reached while no button is checked, as in the segment group at start, which then counts as
    // its first variant.
    return 0;
}

void TSpeedPanels::ApplyGroup(int group)
{
    if (FPaletteButton)
        FPaletteButton->setDown(false);
    if (OnVariant)
        OnVariant(GroupCommand(group), GroupVariant(group));
}

// Draws a small blue triangle near the lower right corner of the button's picture. On a 22 by 22
// picture its corners are (15,15), (12,15) and (15,12).
void TSpeedPanels::DrawVariantMark(QToolButton *button)
{
    const QSize size = button->iconSize();
    QPixmap pixmap = button->icon().isNull() ? QPixmap(size) : button->icon().pixmap(size);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    if (button->icon().isNull())
        pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::blue, 1));
    const int w = pixmap.width(), h = pixmap.height();
    const QPoint corner[] = {{w - 7, h - 7}, {w - 10, h - 7}, {w - 7, h - 10}};
    p.drawPolygon(corner, 3);
    p.end();
    button->setIcon(QIcon(pixmap));
}

void TSpeedPanels::ShowGroupPanel()
{
    if (FGroup < 0 || FGroup >= GroupCount) {
        // Only the palette asks, with its own seven groups.
        qWarning("%s", qPrintable(TranslateText(QStringLiteral("Нет вызываемой панели"))));
        return;
    }
    for (int g = 0; g < GroupCount; ++g)
        FPanels[size_t(g)]->setVisible(g == FGroup);
    // Stays null until the mouse meets a variant. A release without one still applies the tool but
    // leaves the palette button's picture and hint alone.
    FChosenButton = nullptr;
    // The grab below sends the mouse release to this window, so the palette button would not come
    // up by itself.
    if (FPaletteButton)
        FPaletteButton->setDown(false);
    adjustSize();
    move(QCursor::pos());
    // Tells hideEvent that this hide ends a real opening. The grab comes after show() because only
    // a visible widget can grab the mouse.
    FOpen = true;
    show();
    grabMouse();
}

QToolButton *TSpeedPanels::ButtonAt(const QPoint &pos) const
{
    // A button's geometry is in its panel's coordinates, so the window position is mapped there
    // first. Only the open group's buttons are tested.
    for (QToolButton *b : FButtons[size_t(FGroup)])
        if (b->geometry().contains(b->parentWidget()->mapFrom(this, pos)))
            return b;
    return nullptr;
}

void TSpeedPanels::Choose(QToolButton *button)
{
    FChosenButton = button;
    // Takes effect while the mouse is still down, so sliding on to a gap between buttons keeps the
    // last variant touched.
    button->setChecked(true);
}

void TSpeedPanels::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // The cursor stays on the panel until a variant is released.
    if (!rect().contains(pos)) {
        // The last pixel inside is width() - 1: in a window 80 wide, x = 95 is pulled back to 79.
        const QPoint inside(std::clamp(pos.x(), 0, width() - 1), std::clamp(pos.y(), 0, height() - 1));
        QCursor::setPos(mapToGlobal(inside));
        return;
    }
    if (QToolButton *b = ButtonAt(pos))
        Choose(b);
}

void TSpeedPanels::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (QToolButton *b = ButtonAt(e->position().toPoint()))
        Choose(b);
    // Closing hides the window, and hideEvent then applies the choice.
    close();
}

void TSpeedPanels::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (!FOpen)
        return;
    // Cleared first, so one opening is applied only once.
    FOpen = false;
    releaseMouse();
    if (!FPaletteButton)
        return;
    if (FChosenButton) {
        // The variant's own picture has no mark, so the mark is drawn on a fresh copy each time.
        FPaletteButton->setIcon(FChosenButton->icon());
        DrawVariantMark(FPaletteButton);
    }
    ApplyGroup(FGroup);
    if (FChosenButton)
        FPaletteButton->setToolTip(FChosenButton->toolTip());
}
