/*
 * Builds the settings pages of the carcass parts: a picture on top, then groups of edits, radio
 * buttons and check boxes. The base class supplies the builders, and each derived constructor
 * composes its page from them. User actions travel through Notify to the FOnChange callback with
 * the control as sender; apart from the bevel height and the legs fields, the pages work out
 * nothing themselves. Values stay in the controls for the owner to read.
 */
#include "nodeframes/ui/CarcassPartFrames.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "nodeframes/NodeNumbers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace {
// The captions are Cyrillic literals in UTF-8, so they are decoded as such before translation;
// object names are plain Latin and go through fromLatin1.
QString PartTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// Tells the frame when an edit is left.
class TExitWatch : public QObject {
public:
    // The watcher is a child of the object it is given, so Qt deletes it together with the edit it
    // filters.
    TExitWatch(QObject *parent, std::function<void()> left) : QObject(parent), FLeft(std::move(left)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) FLeft();
        // The event is passed on and not swallowed, so the edit still does its own focus-out
        // handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FLeft;
};

// The legs list tells its frame when it drops down.
class TLegsList : public QComboBox {
public:
    TLegsList(QWidget *parent, std::function<void()> dropping) : QComboBox(parent), FDropping(std::move(dropping)) {}
    void showPopup() override
    {
        // Runs before the base call, so changes to the popup's view are in place when it opens.
        FDropping();
        QComboBox::showPopup();
    }

private:
    std::function<void()> FDropping;
};
}

TFrameMatCupboardPart::TFrameMatCupboardPart(QWidget *parent, const char *name, TPartPicture::TKind picture) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    imParams = new TPartPicture(picture, this);
    layout->addWidget(imParams);
    // The stretch must remain the last layout item: it pushes the content to the top, and Group
    // inserts just before it.
    layout->addStretch(1);
}

void TFrameMatCupboardPart::Notify(QObject *sender)
{
    // Until a callback is set, user actions on the page pass silently.
    if (FOnChange) FOnChange(sender);
}

// Other keys are ignored. The edits built by Edit reach this with a fixed Return key, so for them
// the test always passes.
void TFrameMatCupboardPart::EnterKeyPress(QObject *sender, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Notify(sender);
}

// Creates a group box with a form layout, which Edit, Radio and Check rely on when they cast the
// group's layout without a check. A group made in any other way must not be passed to them.
QGroupBox *TFrameMatCupboardPart::Group(const char *name, const char *caption, bool hidden)
{
    auto *group = new QGroupBox(PartTr(caption), this);
    group->setObjectName(QString::fromLatin1(name));
    new QFormLayout(group);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Inserting at count - 1 places the group above the trailing stretch and below the earlier
    // groups, so groups appear in the order of their creation.
    layout->insertWidget(layout->count() - 1, group);
    group->setHidden(hidden);
    return group;
}

// The routes are bit flags: OnExit notifies when focus leaves the edit, OnEnter when the edit
// reports a change, and None leaves it silent. With both set, one edit can notify twice, once for
// the change and once on leaving, so the callback has to cope with repeats.
TFloatEdit *TFrameMatCupboardPart::Edit(QGroupBox *group, const char *name, const char *caption, int routes, const char *unit,
                                        double min)
{
    auto *edit = new TFloatEdit(group);
    edit->setObjectName(QString::fromLatin1(name));
    edit->WriteMin(min);
    edit->WriteMax(100000);
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    // The unit is only a label beside the edit; no conversion happens here, so the owner reads the
    // number in the unit shown.
    row->addWidget(new QLabel(PartTr(unit), group));
    static_cast<QFormLayout *>(group->layout())->addRow(PartTr(caption), row);
    if (routes & OnExit) edit->installEventFilter(new TExitWatch(edit, [this, edit] { Notify(edit); }));
    if (routes & OnEnter) connect(edit, &TFloatEdit::OnChange, this, [this, edit](QObject *) { EnterKeyPress(edit, Qt::Key_Return); });
    return edit;
}

// Buttons sharing a group box as parent exclude each other, as Qt does by default, so each choice
// needs its own group.
QRadioButton *TFrameMatCupboardPart::Radio(QGroupBox *group, const char *name, const char *caption, bool checked)
{
    auto *button = new QRadioButton(PartTr(caption), group);
    button->setObjectName(QString::fromLatin1(name));
    button->setChecked(checked);
    static_cast<QFormLayout *>(group->layout())->addRow(button);
    // The clicked signal comes from the user and not from setChecked, so filling the page from
    // code does not notify.
    connect(button, &QRadioButton::clicked, this, [this, button] { Notify(button); });
    return button;
}

// With routed false the box is left unconnected, and the caller attaches its own handler, as the
// bottom page does for the legs.
QCheckBox *TFrameMatCupboardPart::Check(QGroupBox *group, const char *name, const char *caption, bool routed)
{
    auto *box = new QCheckBox(PartTr(caption), group);
    box->setObjectName(QString::fromLatin1(name));
    static_cast<QFormLayout *>(group->layout())->addRow(box);
    if (routed) connect(box, &QCheckBox::clicked, this, [this, box] { Notify(box); });
    return box;
}

TFrameMatCupboardCover::TFrameMatCupboardCover(QWidget *parent) : TFrameMatCupboardPart(parent, "FrameMatCupboardCover", TPartPicture::Cover)
{
    constexpr int routes = OnExit | OnEnter;
    QGroupBox *cornice = Group("plCoversCornice", "Свесы");
    edRightCover = Edit(cornice, "edRightCover", "Справа", routes);
    edLeftCover = Edit(cornice, "edLeftCover", "Слева", routes);
    edFrontCover = Edit(cornice, "edFrontCover", "Спереди", routes);
    edBackCover = Edit(cornice, "edBackCover", "Сзади", routes);
    QGroupBox *kind = Group("GroupBox1", "Тип крышки");
    rbInclude = Radio(kind, "rbInclude", "Вкладная");
    rbExclude = Radio(kind, "rbExclude", "Накладная");
    QGroupBox *rubrics = Group("plCoversRubrics", "Отступ");
    feRubFront = Edit(rubrics, "feRubFront", "Спереди", routes);
    // This group starts hidden and its pointer is kept in a member, while the other groups of the
    // page stay local to the constructor.
    plCoversCorniceA = Group("plCoversCorniceA", "Отступы/свесы", true);
    feFrontA = Edit(plCoversCorniceA, "feFrontA", "Свес крышки спереди", routes);
    feBackA = Edit(plCoversCorniceA, "feBackA", "Свес крышки сзади", routes);
    feRightA = Edit(plCoversCorniceA, "feRightA", "Отступ сбоку справа", routes);
    feLeftA = Edit(plCoversCorniceA, "feLeftA", "Отступ сбоку слева", routes);
    feBackRightA = Edit(plCoversCorniceA, "feBackRightA", "Отступ сзади справа", routes);
    feBackLeftA = Edit(plCoversCorniceA, "feBackLeftA", "Отступ сзади слева", routes);
}

TFrameMatCupboardBack::TFrameMatCupboardBack(QWidget *parent) : TFrameMatCupboardPart(parent, "FrameMatCupboardBack", TPartPicture::Back)
{
    constexpr int routes = OnExit | OnEnter;
    // The gaps may be negative: the back then reaches beyond the carcass.
    QGroupBox *gaps = Group("GroupBox7", "Зазоры");
    edRight = Edit(gaps, "edRight", "Справа", routes, "мм", -100000);
    edLeft = Edit(gaps, "edLeft", "Слева", routes, "мм", -100000);
    edTop = Edit(gaps, "edTop", "Сверху", routes, "мм", -100000);
    edBottom = Edit(gaps, "edBottom", "Снизу", routes, "мм", -100000);
    // The box has no caption of its own; the check box inside it names the setting.
    QGroupBox *groove = Group("GroupBox8", "");
    IsCutter = Check(groove, "IsCutter", "Фрезеровка");
    feDepth = Edit(groove, "feDepth", "Глубина", routes);
    feWidth = Edit(groove, "feWidth", "Ширина", routes);
    cbQuarter = Check(groove, "cbQuarter", "Четверть");
    QGroupBox *rubric = Group("GroupBox1", "Отступ");
    edRubric = Edit(rubric, "edRubric", "Сзади", routes);
    QGroupBox *kind = Group("GroupBox2", "Тип ");
    kind->setToolTip(PartTr("Тип задней стенки"));
    rbInclude = Radio(kind, "rbInclude", "Вкладная");
    rbExclude = Radio(kind, "rbExclude", "Накладная");
}

TFrameMatCupboardBottom::TFrameMatCupboardBottom(QWidget *parent) : TFrameMatCupboardPart(parent, "FrameMatCupboardBottom", TPartPicture::Bottom)
{
    constexpr int routes = OnExit | OnEnter;
    QGroupBox *rubrics = Group("plCoversRubrics", "Отступ");
    feRubFront = Edit(rubrics, "feRubFront", "Спереди", routes);
    QGroupBox *legs = Group("GroupBox1", "");
    // Not routed, because cbIsLegsClick decides whether a click is passed on.
    cbIsLegs = Check(legs, "cbIsLegs", "Опоры", false);
    cbLegs = new TLegsList(legs, [this] { cbLegsDropDown(); });
    cbLegs->setObjectName(QStringLiteral("cbLegs"));
    cbLegs->setInsertPolicy(QComboBox::InsertAlphabetically);
    static_cast<QFormLayout *>(legs->layout())->addRow(cbLegs);
    feRubricX = Edit(legs, "feRubricX", "С боков", routes);
    feRubricZ = Edit(legs, "feRubricZ", "Спереди", routes);
    // The legs list and its two distances stay disabled until the user ticks the box. Ticking from
    // code does not enable them, since the handler listens to clicked.
    for (QWidget *w : {static_cast<QWidget *>(cbLegs), static_cast<QWidget *>(feRubricX), static_cast<QWidget *>(feRubricZ)})
        w->setEnabled(false);
    QGroupBox *kind = Group("GroupBox2", "Тип дна");
    rbInclude = Radio(kind, "rbInclude", "Вкладное");
    rbExclude = Radio(kind, "rbExclude", "Накладное", true);
    connect(cbIsLegs, &QCheckBox::clicked, this, [this] { cbIsLegsClick(); });
    // The activated signal also fires when the user picks the item already shown, and not when
    // code changes the index.
    connect(cbLegs, &QComboBox::activated, this, [this] { cbLegsSelect(); });
}

void TFrameMatCupboardBottom::cbLegsSelect() { Notify(cbLegs); }

// Lets the popup be wider than the list itself, so long names are less likely to be cut.
void TFrameMatCupboardBottom::cbLegsDropDown() { cbLegs->view()->setMinimumWidth(300); }

// Unticking notifies at once. Ticking only enables the list and distances without notifying; the
// owner hears of it when a leg is picked or a distance edited.
void TFrameMatCupboardBottom::cbIsLegsClick()
{
    if (!cbIsLegs->isChecked()) {
        Notify(cbIsLegs);
        return;
    }
    for (QWidget *w : {static_cast<QWidget *>(cbLegs), static_cast<QWidget *>(feRubricX), static_cast<QWidget *>(feRubricZ)})
        w->setEnabled(true);
}

TFrameMatCupboardSide::TFrameMatCupboardSide(QWidget *parent, const char *name)
    : TFrameMatCupboardPart(parent, name, TPartPicture::Side)
{
    QGroupBox *bevel = Group("gbDeluteLeft", "");
    chIsDilute = Check(bevel, "chIsDilute", "Спил");
    edDiluteZ = Edit(bevel, "edDiluteZ", "Длина", OnExit | OnEnter);
    edDiluteY = Edit(bevel, "edDiluteY", "Высота", OnExit | OnEnter);
    // The angle has no OnEnter route, since that would notify before the height is recomputed. Its
    // change signal goes to edAngleKeyPress instead.
    edAngle = Edit(bevel, "edAngle", "Угол", OnExit, "град");
    connect(edAngle, &TFloatEdit::OnChange, this, [this](QObject *sender) {
        if (sender == edAngle) edAngleKeyPress(edAngle, Qt::Key_Return);
    });
}

void TFrameMatCupboardSide::edAngleKeyPress(QObject *, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) edAngleEnter();
}

// Derives the bevel's height from its length and angle as tan(angle) times length, rounded to a
// whole number: 30 degrees and a length of 100 give 57.7, written as 58. Without a callback the
// height is left alone.
void TFrameMatCupboardSide::edAngleEnter()
{
    if (!HasOnChange()) return;
    edDiluteY->WriteValue(NodeFrames::RoundHalfEven(std::tan(edAngle->Value() * std::numbers::pi / 180) * edDiluteZ->Value()));
    // Notified after the height is written, so a callback that reads edDiluteY gets the new value.
    Notify(edAngle);
}

TFrameMatCupboardSideRight::TFrameMatCupboardSideRight(QWidget *parent) : TFrameMatCupboardSide(parent, "FrameMatCupboardSideRight") {}
TFrameMatCupboardSideLeft::TFrameMatCupboardSideLeft(QWidget *parent) : TFrameMatCupboardSide(parent, "FrameMatCupboardSideLeft") {}

TFrameMatCupboardSocle::TFrameMatCupboardSocle(QWidget *parent) : TFrameMatCupboardPart(parent, "FrameMatCupboardSocle", TPartPicture::Socle)
{
    QGroupBox *panel = Group("Panel13", "");
    // Both socle edits notify on a reported change only; leaving the field is not routed.
    edSocleMZ = Edit(panel, "edSocleMZ", "Отступ", OnEnter);
    edSocleSY = Edit(panel, "edSocleSY", "Высота", OnEnter);
}

TFrameMatCupboardSidebar::TFrameMatCupboardSidebar(QWidget *parent) : TFrameMatCupboardPart(parent, "FrameMatCupboardSidebar", TPartPicture::Sidebar)
{
    QGroupBox *sizes = Group("plSideBar", "");
    edSideBarMY = Edit(sizes, "edSideBarMY", "Положение", OnExit | OnEnter);
    edSideBarSY = Edit(sizes, "edSideBarSY", "Размер", OnExit | OnEnter);
    QGroupBox *kind = Group("gbType", "Тип царги");
    rbInclude = Radio(kind, "rbInclude", "Вкладная");
    // Checked from the start, and since no click is involved the owner is not notified of this
    // default.
    rbExclude = Radio(kind, "rbExclude", "Накладная", true);
}

// Shared by the back and front slat pages, which differ in the picture and in the object names of
// their two edits; the names come in as parameters so that each page keeps its own.
TFrameMatCupboardSlat::TFrameMatCupboardSlat(QWidget *parent, const char *name, const char *sizeName, const char *shiftName,
                                             TPartPicture::TKind picture)
    : TFrameMatCupboardPart(parent, name, picture)
{
    QGroupBox *lie = Group("GroupBox1", "Положение. планки");
    rbFront = Radio(lie, "rbFront", "Фронтально", true);
    rbGoriz = Radio(lie, "rbGoriz", "Горизонтально");
    QGroupBox *sizes = Group("GroupBox2", "");
    feSize = Edit(sizes, sizeName, "Размер", OnExit | OnEnter);
    feShift = Edit(sizes, shiftName, "Сдвиг", OnExit | OnEnter);
}

TFrameMatCupboardSlatBack::TFrameMatCupboardSlatBack(QWidget *parent)
    : TFrameMatCupboardSlat(parent, "FrameMatCupboardSlatBack", "feSlatBackSize", "feSlatBackMZ", TPartPicture::SlatBack) {}
TFrameMatCupboardSlatFront::TFrameMatCupboardSlatFront(QWidget *parent)
    : TFrameMatCupboardSlat(parent, "FrameMatCupboardSlatFront", "feSlatFrontSize", "feSlatFrontMZ", TPartPicture::SlatFront) {}

// Both shifts use None, and the list below is not connected either, so this page sends no
// notifications by itself; its owner has to read the values or connect to the controls.
TFrameMatCupboardLegs::TFrameMatCupboardLegs(QWidget *parent) : TFrameMatCupboardPart(parent, "FrameMatCupboardLegs", TPartPicture::Legs)
{
    QGroupBox *shift = Group("GroupBox5", "Сдвиг");
    feLegsMoveX = Edit(shift, "feLegsMoveX", "Справа", None);
    feLegsMoveZ = Edit(shift, "feLegsMoveZ", "Спереди", None);
    ComboBox1 = new QComboBox(this);
    // The object name differs from the member's name, so a lookup by name must use "cbLegs".
    ComboBox1->setObjectName(QStringLiteral("cbLegs"));
    // The list sits directly in the page's layout and not in a group, so the insertion before the
    // stretch is repeated here.
    static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->count() - 1, ComboBox1);
}
