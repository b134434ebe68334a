/*
 * Edits the drawers of one cabinet section: settings shared by the group, and the height and front
 * gaps of the chosen drawer. Show copies the model into the controls and Apply copies them back,
 * turning millimetres into metres; both need the cabinet given earlier to SetCupboard and a
 * section. User input goes through Changed to the host, while FBusy keeps Show and Apply from
 * re-entering each other or reporting their own writes. With no drawer chosen, the front gaps
 * shown belong to the next new drawer and are kept in a static shared by the pages. Parts that are
 * destroyed are forgotten through PartWatch.
 */
#include "nodeframes/ui/FrameMatCupboardDrawers.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FurnitureData.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "nodeframes/DrawerNumbers.h"
#include "nodeframes/NodeNumbers.h"
#include "nodeframes/ui/CabinetBoxes.h"
#include "nodeframes/ui/FormSelBorderMaterial.h"
#include "nodeframes/ui/PartWatch.h"
#include "nodeframes/ui/SectionPartPage.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString BoxsTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// The front gaps a new drawer gets (metres), kept while the program runs.
double (&NewDrawerGaps())[4]
{
    static double gaps[4] = {0, 0, 0, 0};
    return gaps;
}

// A SetBox anywhere: the part chosen does not come back through the host.
int &SettingBox()
{
    static int depth = 0;
    return depth;
}

using SectionPartPage::ShowMetres;

// Lets the undo hook of AddBoxes find out whether its page still exists before using it.
std::vector<TFrameMatCupboardBoxs *> &LiveBoxPages()
{
    static std::vector<TFrameMatCupboardBoxs *> pages;
    return pages;
}

// Every key pressed in an edit, and its leaving.
class TBoxEditKeys : public QObject {
public:
    // The parent is the watched edit, so the filter is destroyed along with it.
    TBoxEditKeys(QObject *parent, std::function<void(int key)> pressed, std::function<void()> left)
        : QObject(parent), FPressed(std::move(pressed)), FLeft(std::move(left))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) FPressed(static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::FocusOut) FLeft();
        // False passes the event on, so the edit still handles the key or the loss of focus
        // itself. The callbacks run before the edit does.
        return false;
    }

private:
    std::function<void(int)> FPressed;
    std::function<void()> FLeft;
};

// Raises the counter for the length of a scope and lowers it on each way out, early return and
// exception included. A counter rather than a flag lets scopes nest without the inner one clearing
// the outer one's mark.
class TBusy {
public:
    explicit TBusy(int &busy) : FBusy(busy) { ++FBusy; }
    ~TBusy() { --FBusy; }

private:
    int &FBusy;
};
}

TFrameMatCupboardBoxs::TFrameMatCupboardBoxs(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboardBoxs"));
    AskYesNo = [this](const QString &text) {
        return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    // Text that is not a whole number becomes 0 through toInt, and N61Click then turns it down.
    // Pressing Cancel returns false and leaves `count` untouched.
    AskCount = [this](int &count) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, QStringLiteral("Создание ящиков"), QStringLiteral("Количество ящиков"),
                                                    QLineEdit::Normal, QStringLiteral("5"), &ok);
        if (!ok) return false;
        count = typed.trimmed().toInt();
        return true;
    };

    // The limits are in the unit the user types, millimetres for lengths; Apply multiplies by
    // 0.001 on the way to the model.
    const auto edit = [](QWidget *into, QFormLayout *rows, const char *name, const char *caption, double min, double max) {
        auto *e = new TFloatEdit(into);
        e->setObjectName(QString::fromLatin1(name));
        e->WriteMin(min);
        e->WriteMax(max);
        rows->addRow(BoxsTr(caption), e);
        return e;
    };
    const auto check = [](QWidget *into, QLayout *rows, const char *name, const char *caption, bool on) {
        auto *c = new QCheckBox(BoxsTr(caption), into);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
        rows->addWidget(c);
        return c;
    };
    const auto group = [](QWidget *into, QLayout *in, const char *caption) {
        auto *g = new QGroupBox(BoxsTr(caption), into);
        in->addWidget(g);
        return g;
    };
    constexpr double big = 100000;

    auto *layout = new QVBoxLayout(this);
    // The drawers of the section and the chosen one's own values.
    auto *top = new QGridLayout;
    layout->addLayout(top);
    cbBoxs = new QComboBox(this);
    cbBoxs->setObjectName(QStringLiteral("cbBoxs"));
    top->addWidget(cbBoxs, 0, 0, 1, 3);
    btnAddBox = new QPushButton(BoxsTr("Создать один ящик"), this);
    btnAddBoxN = new QPushButton(BoxsTr("Создать несколько ящик"), this);
    btnDelBox = new QPushButton(BoxsTr("Удалить ящик"), this);
    top->addWidget(btnAddBox, 1, 0);
    top->addWidget(btnAddBoxN, 1, 1);
    top->addWidget(btnDelBox, 1, 2);
    auto *own = new QFormLayout;
    top->addLayout(own, 2, 0, 1, 3);
    cbStaticHeight = new QCheckBox(BoxsTr("Заданная высота"), this);
    cbStaticHeight->setObjectName(QStringLiteral("cbStaticHeight"));
    feHeight = new TFloatEdit(this);
    feHeight->setObjectName(QStringLiteral("feHeight"));
    feHeight->WriteMax(big);
    own->addRow(cbStaticHeight, feHeight);
    lbHeightBox = new QLabel(QStringLiteral("?"), this);
    lbHeightBox->setObjectName(QStringLiteral("lbHeightBox"));
    own->addRow(lbHeightBox);
    QGroupBox *gaps = group(this, layout, "Зазоры(мм)");
    auto *gapRows = new QFormLayout(gaps);
    feGapFrontTop = edit(gaps, gapRows, "feGapFrontTop", "Сверху", -big, big);
    feGapFrontLeft = edit(gaps, gapRows, "feGapFrontLeft", "Слева", -big, big);
    feGapFrontRight = edit(gaps, gapRows, "feGapFrontRight", "Справа", -big, big);
    feGapFrontBottom = edit(gaps, gapRows, "feGapFrontBottom", "Снизу", -big, big);
    sbAllRubricFront = new QPushButton(BoxsTr("У всех"), gaps);
    gapRows->addRow(sbAllRubricFront);
    // Gives the four edits the index order of NewDrawerGaps, so that Show and Apply can copy them
    // in a loop.
    FFrontGaps[0] = feGapFrontTop;
    FFrontGaps[1] = feGapFrontLeft;
    FFrontGaps[2] = feGapFrontRight;
    FFrontGaps[3] = feGapFrontBottom;

    // A column of page buttons beside the pages of the settings.
    auto *body = new QHBoxLayout;
    layout->addLayout(body);
    auto *buttons = new QVBoxLayout;
    body->addLayout(buttons);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    body->addWidget(Pages, 1);
    // A button group is exclusive by default, so checking one page button unchecks the others.
    // sbLeftPanelClick relies on this to find a single page.
    auto *pageGroup = new QButtonGroup(this);
    // Makes a page and its button together and hands the button back through `b`. The clicked
    // handler is the same for all of these buttons: it looks at which one is checked rather than
    // at the sender.
    const auto page = [&](const char *name, const char *button, const char *hint, QToolButton *&b) {
        auto *p = new QWidget(Pages);
        p->setObjectName(QString::fromLatin1(name));
        Pages->addWidget(p);
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(button));
        b->setToolTip(BoxsTr(hint));
        b->setText(BoxsTr(hint));
        b->setCheckable(true);
        pageGroup->addButton(b);
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this] { sbLeftPanelClick(); });
        return p;
    };
    tcSettings = page("tcSettings", "sbSettings", "Настройка короба ящика", sbSettings);
    tcLeftPanel = page("tcLeftPanel", "sbLeftPanel", "Левая стенка", sbLeftPanel);
    tcRightPanel = page("tcRightPanel", "sbRightPanel", "Правая стенка", sbRightPanel);
    tcBottomPanel = page("tcBottomPanel", "sbBottomPanel", "Дно", sbBottomPanel);
    tcBackPanel = page("tcBackPanel", "sbBackPanel", "Задняя стенка", sbBackPanel);
    tcFrontPanel = page("tcFrontPanel", "sbFrontPanel", "Передняя стенка", sbFrontPanel);
    tcFront = page("tcFront", "sbFront", "Фасад", sbFront);
    tcHands = page("tcHands", "sbHands", "Ручка", sbHands);
    tcGuides = page("tcGuides", "sbGuides", "Направляющие", sbGuides);
    tcRubrics = page("tcRubrics", "sbRubrics", "Настройки для группы ящиков", sbRubrics);
    buttons->addStretch(1);
    sbSettings->setChecked(true);

    auto *settings = new QVBoxLayout(tcSettings);
    QGroupBox *offsets = group(tcSettings, settings, "Отступы от фасада");
    auto *offsetRows = new QFormLayout(offsets);
    feTopGap = edit(offsets, offsetRows, "feTopGap", "Сверху:", 0, big);
    feBottomGap = edit(offsets, offsetRows, "feBottomGap", "Снизу:", 0, big);
    // Starting values in millimetres, replaced by the section's own as soon as Show runs.
    feTopGap->WriteValue(10);
    feBottomGap->WriteValue(10);
    auto *modes = new QHBoxLayout;
    settings->addLayout(modes);
    // A second exclusive group, separate from the page buttons, so that choosing a height mode
    // does not uncheck the current page.
    auto *modeGroup = new QButtonGroup(this);
    const auto mode = [&](const char *name, const char *hint) {
        auto *b = new QToolButton(tcSettings);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(BoxsTr(hint));
        b->setText(BoxsTr(hint));
        b->setCheckable(true);
        modeGroup->addButton(b);
        modes->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { Changed(b); });
        return b;
    };
    sbFrontMax = mode("sbFrontMax", "Максимальная высота корпуса ящика");
    sbFrontEqual = mode("sbFrontEqual", "Одинаковыя высота корпуса ящика");
    sbFrontIndividual = mode("sbFrontIndividual", "Индивидуальная высота корпуса для каждого ящика");
    sbFrontMax->setChecked(true);
    settings->addStretch(1);

    // `i` may be null: the left and right walls have no inset choice and pass no name for it. The
    // back and front walls pass both boxes.
    const auto wall = [&](QWidget *on, const char *caption, const char *present, const char *inset, QCheckBox *&p, QCheckBox **i) {
        auto *rows = new QVBoxLayout(on);
        QGroupBox *g = group(on, rows, caption);
        auto *in = new QVBoxLayout(g);
        p = check(g, in, present, "Присуствует", true);
        if (i) *i = check(g, in, inset, "Вкладная", true);
        rows->addStretch(1);
    };
    wall(tcLeftPanel, "Левая стенка ящика", "cbIsLeft", nullptr, cbIsLeft, nullptr);
    wall(tcRightPanel, "Правая стенка ящика", "cbIsRight", nullptr, cbIsRight, nullptr);
    wall(tcBackPanel, "Задняя стенка ящика", "cbIsBackPanel", "cbBackIsInclude", cbIsBackPanel, &cbBackIsInclude);
    wall(tcFrontPanel, "Передняя стенка ящика", "cbIsFrontPanel", "cbFrontIsInclude", cbIsFrontPanel, &cbFrontIsInclude);

    auto *bottom = new QVBoxLayout(tcBottomPanel);
    BottomGroup = new QWidget(tcBottomPanel);
    bottom->addWidget(BottomGroup);
    cbBottomIsIclude = check(BottomGroup, new QVBoxLayout(BottomGroup), "cbBottomIsIclude", "Дно врезное", true);
    auto *bottomRows = new QFormLayout;
    bottom->addLayout(bottomRows);
    feRubricBottom = edit(tcBottomPanel, bottomRows, "feRubricBottom", "Отступ", 0, 100);
    feRubricBottom->WriteValue(5);
    // Two pages of which LayBottom shows one: the groove for a set-in bottom, the clearances for
    // any other.
    ppBottomBox = new QStackedWidget(tcBottomPanel);
    bottom->addWidget(ppBottomBox);
    TabSheet1 = new QWidget(ppBottomBox);
    TabSheet2 = new QWidget(ppBottomBox);
    ppBottomBox->addWidget(TabSheet1);
    ppBottomBox->addWidget(TabSheet2);
    auto *groove = new QFormLayout(TabSheet1);
    cbIsCutter = new QCheckBox(BoxsTr("Фрезеровка"), TabSheet1);
    cbIsCutter->setObjectName(QStringLiteral("cbIsCutter"));
    groove->addRow(cbIsCutter);
    feDepth = edit(TabSheet1, groove, "feDepth", "Глубина", 0, 100);
    feWidth = edit(TabSheet1, groove, "feWidth", "Ширина", 0, 100);
    cbCutterIsQuarter = new QCheckBox(BoxsTr("Четверть"), TabSheet1);
    cbCutterIsQuarter->setObjectName(QStringLiteral("cbCutterIsQuarter"));
    groove->addRow(cbCutterIsQuarter);
    auto *clearRows = new QFormLayout(TabSheet2);
    clearRows->addRow(new QLabel(BoxsTr("Зазоры"), TabSheet2));
    edRight = edit(TabSheet2, clearRows, "edRight", "Справа", 0, 5);
    edLeft = edit(TabSheet2, clearRows, "edLeft", "Слева", 0, 5);
    edFront = edit(TabSheet2, clearRows, "edFront", "Спереди", 0, 5);
    edBack = edit(TabSheet2, clearRows, "edBack", "Сзади", 0, 5);
    bottom->addStretch(1);

    auto *front = new QVBoxLayout(tcFront);
    QGroupBox *facade = group(tcFront, front, "Фасад ящика");
    auto *facadeRows = new QVBoxLayout(facade);
    cbIsFront = check(facade, facadeRows, "cbIsFront", "Присутствует", true);
    cbIsIncludeFront = check(facade, facadeRows, "cbIsIncludeFront", "Вкладной", false);
    cbTypeBack = new QComboBox(facade);
    cbTypeBack->setObjectName(QStringLiteral("cbTypeBack"));
    // The order matters: Show and Apply use the position in this list as FTypeFront, so moving an
    // entry would change the meaning of stored values.
    for (const char *entry :
         {"Минимальный", "Макcимальный", "По левому краю", "По правому краю", "По верхнему краю", "По нижнему краю"})
        cbTypeBack->addItem(BoxsTr(entry));
    facadeRows->addWidget(cbTypeBack);
    front->addStretch(1);

    auto *hands = new QFormLayout(tcHands);
    cbIsHand = new QCheckBox(BoxsTr("Лицевая фурнитура"), tcHands);
    cbIsHand->setObjectName(QStringLiteral("cbIsHand"));
    hands->addRow(cbIsHand);
    feCountHands = edit(tcHands, hands, "feCountHands", "Кол-во", 0, big);
    cbHands = new QComboBox(tcHands);
    cbHands->setObjectName(QStringLiteral("cbHands"));
    hands->addRow(cbHands);
    feHeightHands = edit(tcHands, hands, "feHeightHands", "Высота", 0, 499);
    FloatEdit2 = edit(tcHands, hands, "feGapHands", "Зазор", 0, big);

    auto *guides = new QVBoxLayout(tcGuides);
    QGroupBox *runners = group(tcGuides, guides, "Направляющие");
    auto *runnerRows = new QFormLayout(runners);
    cbGuides = new QComboBox(runners);
    cbGuides->setObjectName(QStringLiteral("cbGuides"));
    runnerRows->addRow(cbGuides);
    feGuideHeight = edit(runners, runnerRows, "feGuideHeight", "Высота", 0, big);
    guides->addStretch(1);

    auto *rubrics = new QVBoxLayout(tcRubrics);
    QGroupBox *groupGaps = group(tcRubrics, rubrics, "Зазоры для группы");
    auto *groupRows = new QFormLayout(groupGaps);
    feGlGapTop = edit(groupGaps, groupRows, "feGlGapTop", "Сверху", -big, big);
    feGlBottomGap = edit(groupGaps, groupRows, "feGlBottomGap", "Снизу", -big, big);
    feGlGapBetween = edit(groupGaps, groupRows, "feGlGapBetween", "Между", -big, big);
    rubrics->addStretch(1);

    // Handle and runner names are longer than their boxes.
    cbHandsDropDown();
    cbGuidesDropDown();
    // Brings the bottom page and the shown settings page into line with the check boxes and
    // buttons as created, since no click has done it yet.
    LayBottom();
    sbLeftPanelClick();

    connect(btnAddBox, &QPushButton::clicked, this, [this] { btnAddBoxClick(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("1"), this, [this] { N11Click(); });
    // `n` is captured by value, so each entry keeps its own count after the loop has ended.
    for (int n = 2; n <= 5; ++n) PopupMenu1->addAction(QString::number(n), this, [this, n] { AddBoxes(n); });
    PopupMenu1->addAction(BoxsTr("Еще..."), this, [this] { N61Click(); });
    connect(btnAddBoxN, &QPushButton::clicked, this, [this] { btnAddBoxNClick(); });
    connect(btnDelBox, &QPushButton::clicked, this, [this] { btnDelBoxClick(); });
    // `activated` and `clicked` are sent for the user's choice and not when code sets an index or
    // a check mark. Show can therefore fill the controls without starting these handlers.
    connect(cbBoxs, &QComboBox::activated, this, [this] { cbBoxsSelect(); });
    connect(cbHands, &QComboBox::activated, this, [this] { cbHandsSelect(); });
    connect(sbAllRubricFront, &QPushButton::clicked, this, [this] { sbAllRubricFrontClick(); });
    // Connected before the general handler below, so the bottom page is already switched when the
    // host hears of the change.
    connect(cbBottomIsIclude, &QCheckBox::clicked, this, [this] { LayBottom(); });
    for (QCheckBox *c : {cbIsHand, cbStaticHeight, cbIsLeft, cbIsRight, cbBottomIsIclude, cbIsCutter, cbBackIsInclude,
                         cbIsBackPanel, cbIsFrontPanel, cbFrontIsInclude, cbIsFront, cbIsIncludeFront})
        connect(c, &QCheckBox::clicked, this, [this, c] { Changed(c); });
    for (QComboBox *list : {cbTypeBack, cbGuides})
        connect(list, &QComboBox::activated, this, [this, list] { Changed(list); });
    // These edits report on Enter and on losing focus. The group gaps in the next loop go through
    // feGlGapTopExit instead, which has to mark the edited gap before it reports.
    for (TFloatEdit *e : {feHeight, feHeightHands, feTopGap, feBottomGap, feRubricBottom, feDepth, feWidth, feGapFrontTop,
                          feGapFrontLeft, feGapFrontRight, feGapFrontBottom, edRight, edLeft, edFront, edBack, feGuideHeight})
        e->installEventFilter(new TBoxEditKeys(e, [this, e](int key) { feHeightKeyPress(e, key); }, [this, e] { Changed(e); }));
    for (TFloatEdit *e : {feGlGapTop, feGlBottomGap, feGlGapBetween})
        e->installEventFilter(new TBoxEditKeys(e, [this, e](int key) { feGlGapTopKeyPress(e, key); }, [this, e] { feGlGapTopExit(e); }));

    // The watch tells of parts that are going, so the callback supplies the destroyed code that
    // PartNotify tests for.
    PartWatch::Add(this, [this](TDependPanel *part) { PartNotify(part, TDependPanel::ChangeDestroyed); });
    LiveBoxPages().push_back(this);
}

// Leaves the watch and the live list, so that neither a destroyed part nor a later undo reaches a
// page that is gone.
TFrameMatCupboardBoxs::~TFrameMatCupboardBoxs()
{
    PartWatch::Remove(this);
    std::erase(LiveBoxPages(), this);
}

// The single way to the host for edits. While Show or Apply is running FBusy is above zero and
// nothing is sent, so Changed has to be called after they return.
void TFrameMatCupboardBoxs::Changed(QObject *sender)
{
    if (!FBusy && FOnChange) FOnChange(sender);
}

// Restores the default colour as well, so an edit loses its red once its value is zero or more.
void TFrameMatCupboardBoxs::ShowNegativeRed(std::initializer_list<TFloatEdit *> edits)
{
    for (TFloatEdit *e : edits) e->setStyleSheet(e->Value() < 0 ? QStringLiteral("color: red") : QString());
}

// The groove with a set-in bottom, else the clearances.
void TFrameMatCupboardBoxs::LayBottom()
{
    const bool inset = cbBottomIsIclude->isChecked();
    ppBottomBox->setCurrentWidget(inset ? TabSheet1 : TabSheet2);
    BottomGroup->setFixedHeight(inset ? 40 : 20);
}

// Shows the page of the checked button. The group gaps page is the fallback: it is shown when
// sbRubrics is checked, as that button is not in the table.
void TFrameMatCupboardBoxs::sbLeftPanelClick()
{
    const std::pair<QToolButton *, QWidget *> pages[] = {
        {sbSettings, tcSettings}, {sbLeftPanel, tcLeftPanel}, {sbRightPanel, tcRightPanel}, {sbBottomPanel, tcBottomPanel},
        {sbBackPanel, tcBackPanel}, {sbFrontPanel, tcFrontPanel}, {sbFront, tcFront},       {sbHands, tcHands},
        {sbGuides, tcGuides}};
    QWidget *shown = tcRubrics;
    for (const auto &[button, page] : pages)
        if (button->isChecked()) shown = page;
    Pages->setCurrentWidget(shown);
}

void TFrameMatCupboardBoxs::SetCupboard(TCupboard *cupboard)
{
    // The drawer and section belong to the old cabinet and must not be used with the new one. Show
    // and Apply also refuse a cabinet other than the one stored here.
    if (cupboard != FCupboard) {
        FBox = nullptr;
        FSection = nullptr;
    }
    FCupboard = cupboard;
}

// Stores the drawer and its section, tells the host, then refills the page. A null drawer clears
// the section too.
void TFrameMatCupboardBoxs::SetBox(TBoxPanel *box)
{
    FBox = box;
    FSection = box ? box->FSection : nullptr;
    // Tested after the fields are stored: a nested call made by the host still changes the
    // selection, and the outer call's Show displays it.
    if (SettingBox()) return;
    ++SettingBox();
    if (OnPartSelected) OnPartSelected(box);
    Show(FCupboard, box ? box->GetNode() : nullptr);
    --SettingBox();
}

void TFrameMatCupboardBoxs::btnAddBoxNClick() { PopupMenu1->popup(QCursor::pos()); }

// Stores the choice in the section before the host is told, so the host finds the new handle
// already in the settings.
void TFrameMatCupboardBoxs::cbHandsSelect()
{
    Apply(FCupboard, nullptr);
    Changed(this);
}

void TFrameMatCupboardBoxs::feHeightKeyPress(TFloatEdit *edit, int key)
{
    // Keys that arrive while the page is being filled or read neither report nor recolour.
    if (FBusy) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Changed(edit);
    ShowNegativeRed({feGapFrontTop, feGapFrontLeft, feGapFrontRight, feGapFrontBottom});
}

void TFrameMatCupboardBoxs::feGlGapTopKeyPress(TFloatEdit *edit, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) feGlGapTopExit(edit);
}

void TFrameMatCupboardBoxs::cbHandsDropDown() { cbHands->view()->setMinimumWidth(300); }
void TFrameMatCupboardBoxs::cbGuidesDropDown() { cbGuides->view()->setMinimumWidth(300); }

void TFrameMatCupboardBoxs::PartNotify(TDependPanel *part, int32_t code)
{
    // The code is tested as a bit, so a notice that carries other bits as well is still
    // recognised.
    if (code & TDependPanel::ChangeDestroyed) PartGone(part);
}

void TFrameMatCupboardBoxs::PartGone(TDependPanel *part)
{
    if (part == FBox) FBox = nullptr;
    // The chosen drawer is part of the section, so losing the section drops both pointers.
    if (part == FSection) {
        FSection = nullptr;
        FBox = nullptr;
    }
}

// Refills all controls from the section's settings and the chosen drawer. It leaves at once for a
// foreign cabinet, without a section, or when called from within itself or Apply. The node is not
// used.
void TFrameMatCupboardBoxs::Show(TCupboard *cupboard, TInfoFurnitureNode *)
{
    if (!cupboard || cupboard != FCupboard || !FSection || FBusy) return;
    // Held until the end, so that clearing and filling lists and edits sends nothing to the host.
    TBusy busy(FBusy);
    const TSettingsBoxs &s = *FSection->FSettingsBoxs;
    cbBoxs->clear();
    for (TDependPanel *b : FSection->FBoxs) {
        cbBoxs->addItem(b->FName);
        if (b == FBox) cbBoxs->setCurrentIndex(cbBoxs->count() - 1);
    }
    // This extra last row stands for a drawer not yet made. With three drawers, rows 0 to 2 are
    // the drawers and row 3 is this one; cbBoxsSelect reads the index the same way.
    cbBoxs->addItem(BoxsTr("Новый ящик..."));
    // A drawer no longer in the section's list is dropped here, and the page falls back to the
    // new-drawer row.
    if (!FBox || std::find(FSection->FBoxs.begin(), FSection->FBoxs.end(), FBox) == FSection->FBoxs.end()) {
        FBox = nullptr;
        cbBoxs->setCurrentIndex(cbBoxs->count() - 1);
    }
    // Adding is offered on the new-drawer row and deleting on an existing drawer, so the two are
    // never enabled together.
    btnAddBox->setEnabled(!FBox);
    btnAddBoxN->setEnabled(!FBox);
    btnDelBox->setEnabled(FBox != nullptr);

    // Runners that go into the usable depth, the longest by default for a new drawer.
    TDependPanel *back = FSection->GetBack();
    // For an existing drawer in a section with a back, the depth runs from the drawer's own offset
    // to the back: offsets of 0.02 and 0.52 give 0.5. Otherwise the whole depth of the section
    // counts.
    const double depth = FBox && back ? back->FOffset.Z->Value() - FBox->FOffset.Z->Value() : FSection->FSize.Z->Value();
    const double usable = NodeFrames::UsableDepth(depth);
    Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
    cbGuides->clear();
    cbHands->clear();
    // Without catalogue tables both lists stay empty, and Apply then keeps the stored handle and
    // runner names.
    if (tables && tables->TableFurnitures) {
        std::vector<Catalogue::TDBRowFurniture *> rows;
        tables->TableFurnitures->SelectByType(rows, 0, 3);
        int longest = -1;
        double longestLength = -1;
        for (Catalogue::TDBRowFurniture *row : rows) {
            Catalogue::TDBRowFurniture::TData data;
            try {
                row->LoadData(data);
            } catch (const NkError &) {
                continue;  // a damaged data block offers no length
            }
            if (!NodeFrames::RunnerFits(data.GuideLength, usable)) continue;
            cbGuides->addItem(row->GetName());
            // Remembers the row in the list, not in the catalogue, as unfit runners are skipped.
            // If lengths 300, 500 and 400 all fit, `longest` ends as 1; of two equal lengths the
            // first stays.
            if (data.GuideLength > longestLength) {
                longestLength = data.GuideLength;
                longest = cbGuides->count() - 1;
            }
        }
        // findText gives -1 when the stored runner is not offered. For an existing drawer the box
        // is then left without a choice, so that looking at it does not swap the runner; the
        // new-drawer row takes the longest.
        cbGuides->setCurrentIndex(cbGuides->findText(s.FGuides));
        if (cbGuides->currentIndex() < 0 && !FBox) cbGuides->setCurrentIndex(longest);
        rows.clear();
        tables->TableFurnitures->SelectByType(rows, 1, -1);
        for (Catalogue::TDBRowFurniture *row : rows) cbHands->addItem(row->GetName());
        // The same rule as for runners: an unknown handle stays unselected for an existing drawer,
        // and the first one is taken for a new drawer.
        cbHands->setCurrentIndex(cbHands->findText(s.FHands));
        if (cbHands->currentIndex() < 0 && !FBox && cbHands->count() > 0) cbHands->setCurrentIndex(0);
    }

    ShowMetres(feGlGapTop, s.FGapTop->Value());
    ShowMetres(feGlBottomGap, s.FGapBottom->Value());
    ShowMetres(feGlGapBetween, s.FGapBetween->Value());
    ShowMetres(feTopGap, s.FIndentFront[2]);
    ShowMetres(feBottomGap, s.FIndentFront[3]);
    (s.FHeightMode == 0 ? sbFrontMax : s.FHeightMode == 1 ? sbFrontEqual : sbFrontIndividual)->setChecked(true);
    cbIsLeft->setChecked(s.FIsLeft);
    cbIsRight->setChecked(s.FIsRight);
    cbBottomIsIclude->setChecked(s.FBottomInclude);
    ShowMetres(feRubricBottom, s.FRubricBottom);
    ShowMetres(edRight, s.FGapBottomRight);
    ShowMetres(edLeft, s.FGapBottomLeft);
    ShowMetres(edFront, s.FGapBottomFront);
    ShowMetres(edBack, s.FGapBottomBack);
    cbIsCutter->setChecked(s.FIsCutter);
    ShowMetres(feDepth, s.FCutterDepth);
    ShowMetres(feWidth, s.FCutterWidth);
    cbCutterIsQuarter->setChecked(s.FCutterIsQuarter);
    cbIsBackPanel->setChecked(s.FIsBackPanel);
    cbBackIsInclude->setChecked(s.FBackInclude);
    cbIsFrontPanel->setChecked(s.FIsFrontPanel);
    cbFrontIsInclude->setChecked(s.FFrontInclude);
    cbIsFront->setChecked(s.FIsFront);
    cbIsIncludeFront->setChecked(s.FIncludeFront);
    cbIsHand->setChecked(s.FCountHands > 0);
    feCountHands->WriteValue(s.FCountHands);
    ShowMetres(feHeightHands, s.FHeightHands);
    ShowMetres(feGuideHeight, s.FGuideHeight);
    // A stored value outside the list selects nothing instead of a wrong entry.
    cbTypeBack->setCurrentIndex(s.FTypeFront >= 0 && s.FTypeFront < cbTypeBack->count() ? s.FTypeFront : -1);
    LayBottom();

    if (FBox) {
        lbHeightBox->setText(QString::number(NodeFrames::RoundHalfEven(FBox->FFrontPanel->FSize.Y->Value() * 1000)));
        // With a drawer chosen the gap edits hold its own values; the branch below fills them from
        // the gaps kept for new drawers.
        ShowMetres(feGapFrontTop, FBox->FFacadeGapTop);
        ShowMetres(feGapFrontLeft, FBox->FFacadeGapLeft);
        ShowMetres(feGapFrontRight, FBox->FFacadeGapRight);
        ShowMetres(feGapFrontBottom, FBox->FFacadeGapBottom);
        cbStaticHeight->setChecked(FBox->FFixedHeight);
        ShowMetres(feHeight, FBox->FSize.Y->Value());
        // In the individual mode each drawer has its own indents, so these overwrite the section's
        // values put into the same two edits above.
        if (s.FHeightMode == 2) {
            ShowMetres(feTopGap, FBox->FIndentTop);
            ShowMetres(feBottomGap, FBox->FIndentBottom);
        }
    } else {
        cbStaticHeight->setChecked(false);
        lbHeightBox->setText(QStringLiteral("?"));
        for (int i = 0; i < 4; ++i) ShowMetres(FFrontGaps[i], NewDrawerGaps()[i]);
    }
    // Enabled last, when the check boxes have their final state. The height can be typed only for
    // a drawer marked as fixed.
    feHeight->setEnabled(cbStaticHeight->isChecked());
    cbHands->setEnabled(cbIsHand->isChecked());
    feHeightHands->setEnabled(cbIsHand->isChecked());
    sbLeftPanelClick();
}

// Writes the controls into the section's settings and, if a drawer is chosen, into that drawer. It
// neither redraws nor tells the host; callers do that through Changed or Show.
void TFrameMatCupboardBoxs::Apply(TCupboard *cupboard, TInfoFurnitureNode *)
{
    if (!cupboard || cupboard != FCupboard || !FSection || FBusy) return;
    TBusy busy(FBusy);
    TSettingsBoxs &s = *FSection->FSettingsBoxs;
    // The old gaps are read before any is replaced, because FitGroupGaps takes the old and the
    // typed ones together with the section's height and drawer count. An entry of 4 arrives as
    // 0.004.
    const NodeFrames::TGroupGaps before{s.FGapTop->Value(), s.FGapBottom->Value(), s.FGapBetween->Value()};
    const NodeFrames::TGroupGaps entered{feGlGapTop->Value() * 0.001, feGlBottomGap->Value() * 0.001, feGlGapBetween->Value() * 0.001};
    const NodeFrames::TGroupGaps fitted =
        NodeFrames::FitGroupGaps(before, entered, FSection->FSize.Y->Value(), int(FSection->FBoxs.size()));
    s.FGapTop->SetAbsValue(fitted.Top);
    s.FGapBottom->SetAbsValue(fitted.Bottom);
    s.FGapBetween->SetAbsValue(fitted.Between);
    ShowMetres(feHeightHands, s.FHeightHands);

    s.FIndentFront[2] = feTopGap->Value() * 0.001;
    s.FIndentFront[3] = feBottomGap->Value() * 0.001;
    // The numbers match those tested in Show: 0 for the maximum, 1 for equal and 2 for individual
    // height. With sbFrontEqual checked the mode becomes 1.
    s.FHeightMode = sbFrontMax->isChecked() ? 0 : sbFrontEqual->isChecked() ? 1 : 2;
    s.FIsLeft = cbIsLeft->isChecked();
    s.FIsRight = cbIsRight->isChecked();
    s.FBottomInclude = cbBottomIsIclude->isChecked();
    s.FRubricBottom = feRubricBottom->Value() * 0.001;
    s.FGapBottomRight = edRight->Value() * 0.001;
    s.FGapBottomLeft = edLeft->Value() * 0.001;
    s.FGapBottomFront = edFront->Value() * 0.001;
    s.FGapBottomBack = edBack->Value() * 0.001;
    s.FIsCutter = cbIsCutter->isChecked();
    s.FCutterDepth = feDepth->Value() * 0.001;
    s.FCutterWidth = feWidth->Value() * 0.001;
    s.FCutterIsQuarter = cbCutterIsQuarter->isChecked();
    s.FIsBackPanel = cbIsBackPanel->isChecked();
    s.FBackInclude = cbBackIsInclude->isChecked();
    s.FIsFrontPanel = cbIsFrontPanel->isChecked();
    s.FFrontInclude = cbFrontIsInclude->isChecked();
    s.FIsFront = cbIsFront->isChecked();
    s.FIncludeFront = cbIsIncludeFront->isChecked();
    // An empty choice keeps the stored name. Show leaves the box unselected when the name is not
    // offered, and writing the empty text back would lose it.
    if (cbHands->currentIndex() >= 0) s.FHands = cbHands->currentText();
    if (cbGuides->currentIndex() >= 0) s.FGuides = cbGuides->currentText();
    s.FCountHands = cbIsHand->isChecked() ? 1 : 0;
    s.FGuideHeight = feGuideHeight->Value() * 0.001;
    // No selection, which is index -1, is stored as 0.
    s.FTypeFront = std::max(0, cbTypeBack->currentIndex());

    if (FBox) {
        FBox->SetFacadeGapTop(feGapFrontTop->Value() * 0.001);
        FBox->SetFacadeGapLeft(feGapFrontLeft->Value() * 0.001);
        FBox->SetFacadeGapRight(feGapFrontRight->Value() * 0.001);
        FBox->SetFacadeGapBottom(feGapFrontBottom->Value() * 0.001);
        // The same two edits go into the section's settings above; in the individual mode the
        // chosen drawer receives them as well.
        if (s.FHeightMode == 2) {
            FBox->FIndentTop = feTopGap->Value() * 0.001;
            FBox->FIndentBottom = feBottomGap->Value() * 0.001;
        }
        FBox->FSize.Y->SetAbsValue(feHeight->Value() * 0.001);
        FBox->FFixedHeight = cbStaticHeight->isChecked();
    } else {
        // No drawer is chosen, so the typed gaps are kept for the next new one.
        for (int i = 0; i < 4; ++i) NewDrawerGaps()[i] = FFrontGaps[i]->Value() * 0.001;
    }
}

// Makes up to `count` drawers as one undo step and leaves the last one chosen. A count of zero or
// less, or a cancelled material dialog, ends it before the step is opened.
void TFrameMatCupboardBoxs::AddBoxes(int count)
{
    if (!FCupboard || !FSection || count <= 0) return;
    if (!TFormSelBoxsMaterial::Execute()) return;
    UndoRedo::BeginAdd(TSectionCupboard::UndoBoxCreated, BoxsTr("Наполнение секции ящиками"));
    TBoxPanel::Counter() = 0;
    TBoxPanel *made = nullptr;
    for (int i = 0; i < count; ++i) {
        made = FSection->AddBox();
        // When the section gives no further drawer the loop stops; those already made stay and
        // belong to the step.
        if (!made) break;
        // Apply writes into FBox, so the new drawer has to be chosen first. In this way each one
        // receives the gaps and height now in the edits.
        FBox = made;
        Apply(FCupboard, made->GetNode());
    }
    // Comes after the loop, so the list is filled once with all the new drawers.
    Show(FCupboard, made ? made->GetNode() : nullptr);
    // The step undone or redone shows its cabinet again, if it and the page are still there.
    const uint64_t id = FCupboard->ID();
    UndoRedo::EndAddWithHooks({}, [this, id](UndoRedo::TCAUndoRedo *) {
        const auto &live = LiveBoxPages();
        if (std::find(live.begin(), live.end(), this) != live.end()) AfterUndoRedo(id);
        else if (TCupboard *c = TCupboard::FindById(id)) SectionPartPage::Render(c);
    });
    // The host is told after the step is closed, so what it does in reply is not part of that
    // step.
    Changed(this);
}

void TFrameMatCupboardBoxs::AfterUndoRedo(uint64_t cupboardId)
{
    SectionPartPage::ShowAfterUndo(cupboardId, FCupboard, [this](TCupboard *c) { Show(c, nullptr); });
}

void TFrameMatCupboardBoxs::N61Click()
{
    // The limit is 100 drawers at a time: 100 is accepted, 101 is ignored without a message, and
    // so is text that was read as 0.
    int count = 0;
    // A negative or huge count is no count.
    if (!AskCount || !AskCount(count) || count <= 0 || count > 100) return;
    AddBoxes(count);
}

// Asks nothing itself; QueryDelete puts the question and then calls here. The section is selected
// before the drawer goes, so the host no longer has the drawer as its chosen part.
void TFrameMatCupboardBoxs::btnDelBoxClick()
{
    if (!FSection || !FBox) return;
    // Copied first, because OnPartSelected calls the host, which may change the page's fields.
    TSectionCupboard *section = FSection;
    TBoxPanel *box = FBox;
    if (OnPartSelected) OnPartSelected(section);
    // Cleared before DeleteBox, so that anything called during the deletion finds no drawer chosen
    // here.
    FBox = nullptr;
    section->DeleteBox(box);
    if (FCupboard) FCupboard->Refresh();
    SectionPartPage::Render(FCupboard);
}

bool TFrameMatCupboardBoxs::QueryDelete()
{
    if (FSection && FBox && AskYesNo && AskYesNo(BoxsTr("Вы уверены, что хотите удалить ящик?"))) btnDelBoxClick();
    // True also after a no or with no drawer chosen: the request counts as dealt with either way.
    return true;
}

void TFrameMatCupboardBoxs::cbBoxsSelect()
{
    if (FBusy || !FSection) return;
    // Saves what was typed for the drawer being left, or for the new-drawer row, while FBox still
    // points to it. Changing FBox first would write those values into the other drawer.
    Apply(FCupboard, FBox ? FBox->GetNode() : nullptr);
    // An index beyond the drawers means the new-drawer row: with two drawers, index 1 is the
    // second and index 2 gives null.
    const int at = cbBoxs->currentIndex();
    FBox = at >= 0 && at < int(FSection->FBoxs.size()) ? static_cast<TBoxPanel *>(FSection->FBoxs[std::size_t(at)]) : nullptr;
    Show(FCupboard, FBox ? FBox->GetNode() : nullptr);
}

// Gives the four front gaps now in the edits to every drawer of the section, stored or not, and
// reports once at the end.
void TFrameMatCupboardBoxs::sbAllRubricFrontClick()
{
    if (!FSection) return;
    for (TDependPanel *part : FSection->FBoxs) {
        auto *b = static_cast<TBoxPanel *>(part);
        b->SetFacadeGapTop(feGapFrontTop->Value() * 0.001);
        b->SetFacadeGapLeft(feGapFrontLeft->Value() * 0.001);
        b->SetFacadeGapRight(feGapFrontRight->Value() * 0.001);
        b->SetFacadeGapBottom(feGapFrontBottom->Value() * 0.001);
    }
    Changed(sbAllRubricFront);
}

// Marks the gap just edited as the fixed one, so the edit left last decides. The mark is set
// before Changed, so that it is in place when the host reacts. Without drawers it is left alone.
void TFrameMatCupboardBoxs::feGlGapTopExit(TFloatEdit *edit)
{
    if (FSection && !FSection->FBoxs.empty())
        FSection->FSettingsBoxs->FFixedGaps = edit == feGlGapTop      ? TSettingsBoxs::FixedTop
                                              : edit == feGlBottomGap ? TSettingsBoxs::FixedBottom
                                                                      : TSettingsBoxs::FixedBetween;
    Changed(edit);
    // Coloured after the report, so the colours follow the values the edits hold once the host has
    // reacted.
    ShowNegativeRed({feGlGapTop, feGlBottomGap, feGlGapBetween});
}

// Draws the chosen drawer's box in green, and nothing for a drawer that is not present.
void TFrameMatCupboardBoxs::Paint(QPainter &canvas)
{
    if (FSection && FBox && FBox->IsPresent()) CabinetBoxes::Paint(canvas, FCupboard, FBox, QColor(0, 128, 0));
}
