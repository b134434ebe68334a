/*
 * Builds the parameter panel for bodies of revolution and connects it to a TRotatorList. The list
 * gets four callbacks, through which it reads and writes the parameters, enables the controls and
 * brings up the tab. In the other direction, a changed control calls ParamsChange, which rebuilds
 * the body only while the list is in its editing state. The guide button starts a pick and resets
 * the list. The controls start disabled and wait for the list to enable them.
 */
#include "viewtools/ui/RotatorFrame.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The picture of a turn axis: a body of revolution (a vase outline) around a dash-dotted axis,
// lying along X (across the picture) or standing along Z (up the picture, as the top view
// shows the floor's depth).
QIcon AxisPicture(bool alongX)
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Turns the upright drawing on its side: a point (x, y) lands on (24 - y, x), so the axis from
    // (12, 0.5) to (12, 23.5) runs from (23.5, 12) to (0.5, 12). The shift by 24 brings the
    // rotated picture back inside the pixmap.
    if (alongX) {
        p.translate(24, 0);
        p.rotate(90);
    }
    QPainterPath body;
    // The outline is symmetric about x = 12, where the axis is drawn: 8 pairs with 16, 4 with 20,
    // 6 with 18 and 9 with 15. Keep the pairs when changing a point.
    body.moveTo(8, 3);
    body.cubicTo(4, 8, 6, 14, 9, 21);
    body.lineTo(15, 21);
    body.cubicTo(18, 14, 20, 8, 16, 3);
    body.closeSubpath();
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(QColor(0xC0, 0xD8, 0xF0));
    p.drawPath(body);
    // Drawn after the filled body, which would otherwise cover the axis.
    p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 1, Qt::DashDotLine));
    p.drawLine(QPointF(12, 0.5), QPointF(12, 23.5));
    return QIcon(picture);
}
}

TfrmRotator::TfrmRotator(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(TranslateText(QStringLiteral("тело вращения ")));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(TranslateText(QStringLiteral("тело вращения ")), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    butRotate = new QToolButton(this);
    butRotate->setObjectName(QStringLiteral("butRotate"));
    butRotate->setText(TranslateText(QStringLiteral("Выбрать направляющую")));
    butRotate->setCheckable(true);
    layout->addWidget(butRotate);

    auto *group = new QGroupBox(TranslateText(QStringLiteral(" параметры  ")), this);
    auto *grid = new QGridLayout(group);
    // Limits and starting value are set before the signal is connected, so filling in the edit
    // does not call ParamsChange.
    auto number = [&](int row, const char *caption, const char *name, double min, double max, double value) {
        grid->addWidget(new QLabel(TranslateText(QString::fromUtf8(caption)), group), row, 0);
        auto *edit = new TFloatEdit(group);
        edit->setObjectName(QString::fromLatin1(name));
        edit->WriteMin(min);
        edit->WriteMax(max);
        edit->SetIncrement(1);
        edit->WriteValue(value);
        grid->addWidget(edit, row, 1, 1, 2);
        connect(edit, &TFloatEdit::OnChange, this, [this] { ParamsChange(); });
        return edit;
    };
    // At least 3 segments, the fewest that can enclose an area; the sector starts at a full turn
    // of 360 degrees.
    edSeg = number(0, "сегменты :", "edSeg", 3, 500, 8);
    edSector = number(1, "градусы :", "edSector", 1, 360, 360);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("направление :")), group), 2, 0);
    // A button group is exclusive by default, so checking one axis unchecks the other.
    auto *axes = new QButtonGroup(this);
    auto axis = [&](const char *name, const QString &text, int column) {
        auto *b = new QToolButton(group);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        // The text also chooses the picture: "X" gets the lying body, anything else the standing
        // one.
        b->setIcon(AxisPicture(text == QLatin1String("X")));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setCheckable(true);
        axes->addButton(b);
        grid->addWidget(b, 2, column);
        connect(b, &QToolButton::clicked, this, [this] { ParamsChange(); });
        return b;
    };
    butX = axis("butX", QStringLiteral("X"), 1);
    butZ = axis("butZ", QStringLiteral("Z"), 2);
    // One axis is checked from the start, so Read has a definite choice. setChecked does not emit
    // clicked, so no rebuild is requested here.
    butZ->setChecked(true);
    auto check = [&](int row, const char *name, const char *caption) {
        auto *c = new QCheckBox(TranslateText(QString::fromUtf8(caption)), group);
        c->setObjectName(QString::fromLatin1(name));
        grid->addWidget(c, row, 0, 1, 3);
        connect(c, &QCheckBox::clicked, this, [this] { ParamsChange(); });
        return c;
    };
    chbDir = check(3, "chbDir", "перевернуть нормали");
    chbTwo = check(4, "chbTwo", "двусторонние грани");
    chbTop = check(5, "chbTop", "шапка сверху");
    chbBottom = check(6, "chbBottom", "шапка снизу");
    layout->addWidget(group);
    layout->addStretch();
    EnableParams(false);
    // The button is checkable, so clicked also arrives when it is released; only pressing it down
    // starts a pick.
    connect(butRotate, &QToolButton::clicked, this, [this](bool down) {
        if (down) ButRotateClick();
    });

    // The callbacks capture this and use its widgets, which is why the destructor drops the list
    // first.
    ViewTools::TRotatorFrameLink link;
    link.Read = [this] { return Read(); };
    link.Write = [this](const ViewTools::TRotatorParams &p) { Write(p); };
    link.EnableParams = [this](bool on) { EnableParams(on); };
    link.ShowTab = [this] {
        // Tested at the time of the call, so ShowTab may be assigned after construction or left
        // empty.
        if (ShowTab) ShowTab();
    };
    FBodies = std::make_unique<ViewTools::TRotatorList>(link);
}

// The list goes before the controls it reads.
TfrmRotator::~TfrmRotator() { FBodies.reset(); }

void TfrmRotator::EnableParams(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{edSeg, edSector, butX, butZ, chbDir, chbTwo, chbTop, chbBottom})
        w->setEnabled(on);
}

ViewTools::TRotatorParams TfrmRotator::Read() const
{
    ViewTools::TRotatorParams p;
    // Drops any fraction, so 8.7 becomes 8 segments; the degrees keep theirs.
    p.Segments = std::trunc(edSeg->Value());
    p.Degrees = edSector->Value();
    p.Axis = butX->isChecked() ? ViewTools::RotateAboutX : ViewTools::RotateAboutZ;
    p.Flip = chbDir->isChecked();
    p.TwoSided = chbTwo->isChecked();
    p.Top = chbTop->isChecked();
    p.Bottom = chbBottom->isChecked();
    return p;
}

void TfrmRotator::Write(const ViewTools::TRotatorParams &p)
{
    edSeg->WriteValue(p.Segments);
    edSector->WriteValue(p.Degrees);
    (p.Axis == ViewTools::RotateAboutX ? butX : butZ)->setChecked(true);
    // Setting the check boxes and axis buttons from code emits no clicked, so these writes do not
    // run ParamsChange.
    chbDir->setChecked(p.Flip);
    chbTwo->setChecked(p.TwoSided);
    chbTop->setChecked(p.Top);
    chbBottom->setChecked(p.Bottom);
}

void TfrmRotator::ParamsChange()
{
    // FBodies is still null while the constructor builds the controls. Outside the editing state a
    // change just stays in the controls until the list reads them.
    if (FBodies && FBodies->State() == ViewTools::TRotatorList::StateEditing) FBodies->BuildBody();
}

void TfrmRotator::ButRotateClick()
{
    // The pick callback is optional and runs before the list is reset; the reset happens even
    // without it.
    if (StartGuidePick) StartGuidePick();
    FBodies->Reset();
}
