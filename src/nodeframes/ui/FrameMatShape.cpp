/*
 * Builds a page with a list and five tabs, one parameter form each for box, cylinder, cone, sphere
 * and torus. A form's constructor makes its size and segment groups with the InertFrameParts
 * helpers and then calls AddInfoAndOptions, which adds the shared groups and in most forms also
 * puts the whole column in order. The handlers wired here have empty bodies in the header, so
 * typing and clicking lead to no change in a shape. SetNode answers false for whatever node it
 * gets.
 */
#include "nodeframes/ui/FrameMatShape.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/SmallControls.h"
#include "framework/Translate.h"
#include "nodeframes/ui/InertFrameParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

using namespace InertFrameParts;

TFrameShapeParams::TFrameShapeParams(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    // Passing this installs the layout on the widget, which then owns it. No pointer is kept: the
    // derived constructors and AddInfoAndOptions get it back through layout() and rely on its
    // being a QVBoxLayout.
    new QVBoxLayout(this);
}

// Must come last in a derived constructor. With placeGroups set, grpSize and grpSegment have to
// exist already, as they are put into the column here. An empty smoothClick leaves chkSmooth null,
// so code that reads it must allow for the box.
void TFrameShapeParams::AddInfoAndOptions(const std::function<void()> &smoothClick, bool placeGroups)
{
    grpOption = Group(this, "grpOption", "Дополнительно");
    auto *options = new QVBoxLayout(grpOption);
    // Both check boxes share the smoothing handler; the box has neither handler nor smoothing.
    if (smoothClick) {
        chkSmooth = Check(grpOption, "chkSmooth", "Сглаживать", smoothClick);
        options->addWidget(chkSmooth);
    }
    chkIsPolygon = Check(grpOption, "chkIsPolygon", "Полигоны", smoothClick);
    options->addWidget(chkIsPolygon);
    grpInfo = Group(this, "grpInfo", "Информация");
    // Both counts start with the text 1111, and nothing in this class replaces it.
    lblVertexCount = Label(grpInfo, "1111", "lblVertexCount");
    lblFaceCount = Label(grpInfo, "1111", "lblFaceCount");
    QGridLayout *info = Grid(grpInfo);
    info->addWidget(Label(grpInfo, "Кол-во вершин:"), 0, 0);
    info->addWidget(lblVertexCount, 0, 1);
    info->addWidget(Label(grpInfo, "Кол-во полигонов:"), 1, 0);
    info->addWidget(lblFaceCount, 1, 1);
    // The cast holds because the constructor installed a QVBoxLayout; layout() itself returns the
    // base type QLayout.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The box places its size and segment boxes itself.
    if (placeGroups) {
        layout->addWidget(grpSize);
        layout->addWidget(grpSegment);
    }
    // The order on screen comes from these calls and not from the order of creation: the options
    // group was made first but stands below the information group.
    layout->addWidget(grpInfo);
    layout->addWidget(grpOption);
    // The stretch takes up the spare height, so the groups stay together at the top.
    layout->addStretch(1);
}

// Differs from the other forms in placing its own groups, because its segment edits stand in a
// separate column to the right of their captions.
TFrameShapeBox::TFrameShapeBox(QWidget *parent) : TFrameShapeParams(parent, "FrameShapeBox")
{
    // One exit handler and one key handler serve all six edits, although both are named after the
    // segment length.
    const auto exit = [this] { feSegLengthExit(); };
    const auto key = [this](QChar &c) { feSegLengthKeyPress(c); };
    grpSize = Group(this, "grpSize", "Размер");
    feLength = EditRow(grpSize, "Длина:", "feLength", "мм", exit, key);
    feWidth = EditRow(grpSize, "Ширина:", "feWidth", "мм", exit, key);
    feHeight = EditRow(grpSize, "Высота:", "feHeight", "мм", exit, key);
    chkBox = Check(grpSize, "chkBox", "Куб", [this] { chkBoxClick(); });
    // NextRow gives the row after the three edits, and the check box spans three columns there.
    Grid(grpSize)->addWidget(chkBox, NextRow(Grid(grpSize)), 0, 1, 3);
    // The segment counts sit on the frame itself, beside the box of their captions.
    grpSegment = Group(this, "grpSegment", "Количество сегментов");
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(grpSize);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    // Stretch 1 gives the spare width to the caption group, so the column of edits beside it stays
    // narrow.
    row->addWidget(grpSegment, 1);
    auto *fields = new QVBoxLayout;
    row->addLayout(fields);
    // Each tuple holds a caption, an object name and the address of the member to fill. The second
    // pass, for example, builds the edit named feSegWidth and stores it in the member feSegWidth
    // through *edit.
    for (auto [caption, name, edit] : {std::tuple{"По длине:", "feSegLength", &feSegLength}, std::tuple{"По ширине:", "feSegWidth", &feSegWidth},
                                       std::tuple{"По высоте:", "feSegHeight", &feSegHeight}}) {
        *edit = EditRow(grpSegment, caption, name, nullptr, exit, key, new TFloatEdit(this));
        // The edit was created with the form as its parent and handed to EditRow ready-made;
        // adding it here puts it beside the group.
        fields->addWidget(*edit);
    }
    // The empty handler leaves out the smoothing box, and false keeps the two groups placed above
    // from being added a second time.
    AddInfoAndOptions({}, false);
}

TFrameShapeSphere::TFrameShapeSphere(QWidget *parent) : TFrameShapeParams(parent, "FrameShapeSphere")
{
    const auto exit = [this] { feRadiusExit(); };
    const auto key = [this](QChar &c) { feCircleSegmentKeyPress(c); };
    grpSize = Group(this, "grpSize", "Размеры");
    feRadius = EditRow(grpSize, "Радиус:", "feRadius", "мм", exit, key);
    // The height is labelled in percent, while the radius above it is in millimetres.
    feHeight = EditRow(grpSize, "Высота:", "feHeight", "%", exit, key);
    grpSegment = Group(this, "grpSegment", "Сегменты");
    feCircleSegment = EditRow(grpSegment, "по широте:", "feCircleSegment", nullptr, exit, key);
    feHeightSegment = EditRow(grpSegment, "по долготе:", "feHeightSegment", nullptr, exit, key);
    AddInfoAndOptions([this] { chkSmoothClick(); });
}

namespace {
// The cylinder's and the cone's segment box.
void RoundSegments(QGroupBox *box, TFloatEdit *&height, TFloatEdit *&circle, TFloatEdit *&radius, const std::function<void()> &exit,
                   const std::function<void(QChar &)> &key)
{
    // The three pointers are references to the caller's members, so these assignments fill the
    // form's own fields. They share one type, so arguments in the wrong order would still compile:
    // height, circle, radius is the order to keep, though the headers declare the circle first.
    height = EditRow(box, "По высоте:", "feSegHeight", nullptr, exit, key);
    circle = EditRow(box, "По окружности:", "feSegCircle", nullptr, exit, key);
    radius = EditRow(box, "По радиусу:", "feSegRadius", nullptr, exit, key);
}
}

TFrameShapeCylinder::TFrameShapeCylinder(QWidget *parent) : TFrameShapeParams(parent, "FrameShapeCylinder")
{
    const auto exit = [this] { feHeightExit(); };
    const auto key = [this](QChar &c) { feRadiusKeyPress(c); };
    grpSize = Group(this, "grpSize", "Размеры");
    feHeight = EditRow(grpSize, "Высота", "feHeight", "мм", exit, key);
    feRadius = EditRow(grpSize, "Радиус", "feRadius", "мм", exit, key);
    grpSegment = Group(this, "grpSegment", "Сегменты");
    // Fills the three segment members; it needs grpSegment, made just above.
    RoundSegments(grpSegment, feSegHeight, feSegCircle, feSegRadius, exit, key);
    AddInfoAndOptions([this] { chkSmoothClick(); });
}

TFrameShapeCone::TFrameShapeCone(QWidget *parent) : TFrameShapeParams(parent, "FrameShapeCone")
{
    const auto exit = [this] { feHeightExit(); };
    const auto key = [this](QChar &c) { feRadius1KeyPress(c); };
    grpSize = Group(this, "grpSize", "Размеры");
    feHeight = EditRow(grpSize, "Высота", "feHeight", "мм", exit, key);
    // A cone has two radii, so its size group has one row more than the cylinder's.
    feRadius1 = EditRow(grpSize, "Радиус1", "feRadius1", "мм", exit, key);
    feRadius2 = EditRow(grpSize, "Радиус2", "feRadius2", "мм", exit, key);
    grpSegment = Group(this, "grpSegment", "Сегменты");
    RoundSegments(grpSegment, feSegHeight, feSegCircle, feSegRadius, exit, key);
    AddInfoAndOptions([this] { chkSmoothClick(); });
}

TFrameShapeTorus::TFrameShapeTorus(QWidget *parent) : TFrameShapeParams(parent, "FrameShapeTorus")
{
    const auto exit = [this] { feRadiusOuterExit(); };
    const auto key = [this](QChar &c) { feRadiusOuterKeyPress(c); };
    // Added to the layout at once, while the groups wait for AddInfoAndOptions, so this unit label
    // ends up at the top of the form.
    layout()->addWidget(Label(this, "мм."));
    grpSize = Group(this, "grpSize", "Радиус");
    feRadiusOuter = EditRow(grpSize, "Внешний:", "feRadiusOuter", "мм.", exit, key);
    feRadiusInner = EditRow(grpSize, "Внутрений:", "feRadiusInner", "мм.", exit, key);
    feRadius = EditRow(grpSize, "Сечения:", "feRadius", "мм.", exit, key);
    grpSegment = Group(this, "grpSegment", "Сегменты");
    feSegCircle = EditRow(grpSegment, "По окружности:", "feSegCircle", nullptr, exit, key);
    feSegSection = EditRow(grpSegment, "По сечению:", "feSegSection", nullptr, exit, key);
    AddInfoAndOptions([this] { chkSmoothClick(); });
}

TFrameMatShape::TFrameMatShape(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatShape"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnl1 = Panel(this, "pnl1");
    auto *list = new QVBoxLayout(pnl1);
    pnl3 = Panel(pnl1, "pnl3");
    auto *tools = new QHBoxLayout(pnl3);
    sbApplyGroup = SpeedButton(pnl3, "sbApplyGroup", "Применить для всей группы", [this] { sbApplyGroupClick(); });
    chkFilter = Check(pnl3, "chkFilter", "Группировать по типу", [this] { chkFilterClick(); });
    tools->addWidget(sbApplyGroup);
    tools->addWidget(chkFilter);
    list->addWidget(pnl3);
    sgList = StringGrid(pnl1, "sgList");
    connect(sgList, &QTableWidget::cellClicked, this, [this] { sgListClick(); });
    list->addWidget(sgList, 1);
    layout->addWidget(pnl1, 1);
    pnl2 = Panel(this, "pnl2");
    auto *frames = new QVBoxLayout(pnl2);
    pgcFrames = new QTabWidget(pnl2);
    pgcFrames->setObjectName(QStringLiteral("pgcFrames"));
    frames->addWidget(pgcFrames);
    layout->addWidget(pnl2, 1);
    // Wraps a form in a tab page. The forms are created without a parent, and the page becomes
    // their parent here, so they are destroyed with it. The name serves both as the page's object
    // name and, untranslated, as the tab's caption.
    const auto sheet = [this](const char *name, QWidget *frame) {
        QWidget *tab = Panel(pgcFrames, name);
        (new QVBoxLayout(tab))->addWidget(frame);
        frame->setParent(tab);
        pgcFrames->addTab(tab, QString::fromLatin1(name));
        return tab;
    };
    // The assignment inside the argument stores the form in its member and passes it on in one go.
    // The order of these five calls is the order of the tabs.
    tsBox = sheet("tsBox", FrameShapeBox1 = new TFrameShapeBox);
    tsCylinder = sheet("tsCylinder", FrameShapeCylinder1 = new TFrameShapeCylinder);
    tsCone = sheet("tsCone", FrameShapeCone1 = new TFrameShapeCone);
    tsSphere = sheet("tsSphere", FrameShapeSphere1 = new TFrameShapeSphere);
    tsTorus = sheet("tsTorus", FrameShapeTorus1 = new TFrameShapeTorus);
    // Replaces the names set by the forms' own constructors, such as FrameShapeBox, with those of
    // the instances on this page; it has to follow their construction.
    FrameShapeBox1->setObjectName(QStringLiteral("FrameShapeBox1"));
    FrameShapeCylinder1->setObjectName(QStringLiteral("FrameShapeCylinder1"));
    FrameShapeCone1->setObjectName(QStringLiteral("FrameShapeCone1"));
    FrameShapeSphere1->setObjectName(QStringLiteral("FrameShapeSphere1"));
    FrameShapeTorus1->setObjectName(QStringLiteral("FrameShapeTorus1"));
}

bool TFrameMatShape::SetNode(TInfoFurnitureNode *node)
{
    // The node is remembered even though the answer below is false, and the list and forms are not
    // filled from it.
    FNode = node;
    // No node is edited here: the panel keeps the tab hidden.
    return false;
}
