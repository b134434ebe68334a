/*
 * Builds the widgets of the sliding-door page and wires their signals to handlers whose bodies are
 * empty in the header, so working the page alters its own controls and nothing else. The two
 * embedded front pages share a base class that makes the size, overlap and roller boxes, while
 * each derived constructor picks the container they go on. The system page stacks two panels in a
 * splitter: the system's controls above, a tab widget with both front pages below. Signals arrive
 * through lambdas, and eventFilter catches the mouse and popup events that are watched without a
 * signal. SetNode answers false for any node.
 */
#include "nodeframes/ui/FrameMatSystemCoupe.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/SmallControls.h"
#include "framework/Translate.h"
#include "nodeframes/ui/InertFrameParts.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace InertFrameParts;

namespace FrameMatSystemCoupeForm {

// Gives the page its vertical layout before returning it, so callers can use page->layout() at
// once. The caption is shown as passed: a caller that wants it translated calls Tr itself.
QWidget *Page(QTabWidget *pages, const char *name, const QString &caption)
{
    QWidget *page = Panel(pages, name);
    new QVBoxLayout(page);
    pages->addTab(page, caption);
    return page;
}
}

using namespace FrameMatSystemCoupeForm;

// Sets just the name and an empty vertical layout. The box pointers stay null until the derived
// constructor calls AddSizeBoxes and AddRollers with the widget that is to hold them.
TFrameFrontCoupeSizes::TFrameFrontCoupeSizes(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(this);
}

// `page` must already have a layout, because both boxes are added to it at the end. The controls
// are kept in single members, so this is meant to run once per object: a second call would make
// new boxes and lose the pointers to the first ones.
void TFrameFrontCoupeSizes::AddSizeBoxes(QWidget *page)
{
    // One pair of lambdas serves height and width alike, so the handler is not told which field
    // was left. The overlap fields below share theirs in the same way.
    const auto sizeExit = [this] { feSizeExit(); };
    const auto sizeKey = [this](QChar &c) { feSizeKeyPress(c); };
    grpSize = Group(page, "grpSize", nullptr);
    feHeight = EditRow(grpSize, "Высота:", "feHeight", "мм", sizeExit, sizeKey);
    feWidth = EditRow(grpSize, "Ширина:", "feWidth", "мм", sizeExit, sizeKey);
    IsCustomSize = Check(grpSize, "IsCustomSize", "Размеры", [this] { IsCustomSizeClick(); });
    btnApplySizeToAll = SpeedButton(grpSize, "btnApplySizeToAll", "Применить ко всем фасадам системы", [this] { btnApplySizeToAllClick(); });
    // The row is asked for anew for each widget, so the button's row is worked out with the check
    // box already in the grid. Both span three columns.
    Grid(grpSize)->addWidget(IsCustomSize, NextRow(Grid(grpSize)), 0, 1, 3);
    Grid(grpSize)->addWidget(btnApplySizeToAll, NextRow(Grid(grpSize)), 0, 1, 3);
    const auto gapExit = [this] { feGapExit(); };
    const auto gapKey = [this](QChar &c) { feGapKeyPress(c); };
    grpGap = Group(page, "grpGap", nullptr);
    feGapLeft = EditRow(grpGap, "Слева:", "feGapLeft", "мм", gapExit, gapKey);
    feGapRight = EditRow(grpGap, "Справа:", "feGapRight", "мм", gapExit, gapKey);
    IsCustomGap = Check(grpGap, "IsCustomGap", "Нахлёст", [this] { IsCustomGapClick(); });
    btnApplyGapToAll = SpeedButton(grpGap, "btnApplyGapToAll", "Применить ко всем фасадам системы", [this] { btnApplyGapToAllClick(); });
    Grid(grpGap)->addWidget(IsCustomGap, NextRow(Grid(grpGap)), 0, 1, 3);
    Grid(grpGap)->addWidget(btnApplyGapToAll, NextRow(Grid(grpGap)), 0, 1, 3);
    page->layout()->addWidget(grpSize);
    page->layout()->addWidget(grpGap);
}

// The captions are parameters because the two front pages word them differently: the plain page
// says "Верхние ролики", the framed one says "Верхние" under a box already titled "Ролики". `page`
// needs a layout here too.
void TFrameFrontCoupeSizes::AddRollers(QWidget *page, const char *caption, const char *up, const char *down)
{
    GroupBox1 = Group(page, "GroupBox1", caption);
    cbUpRollers = Combo(GroupBox1, "cbUpRollers", up, [this] { cbUpRollersChange(); });
    cbDownRollers = Combo(GroupBox1, "cbDownRollers", down, [this] { cbDownRollersChange(); });
    page->layout()->addWidget(GroupBox1);
}

TFrameMatFrontCoupeSimple::TFrameMatFrontCoupeSimple(QWidget *parent) : TFrameFrontCoupeSizes(parent, "FrameMatFrontCoupeSimple")
{
    AddSizeBoxes(this);
    AddRollers(this, "Фурнитура", "Верхние ролики", "Нижние ролики");
    // QLayout has no addStretch, hence the cast; it holds because the base constructor installed a
    // QVBoxLayout. The stretch takes the spare height, so the boxes stay at the top.
    static_cast<QVBoxLayout *>(layout())->addStretch(1);
}

// The tab widget fills the base's layout, and the shared boxes go on its tabs instead of on the
// frame itself. Each tab must be made by Page before its boxes, which are added to the tab's
// layout.
TFrameMatFrontCoupeFrame::TFrameMatFrontCoupeFrame(QWidget *parent) : TFrameFrontCoupeSizes(parent, "FrameMatFrontCoupeFrame")
{
    pcParam = new QTabWidget(this);
    pcParam->setObjectName(QStringLiteral("pcParam"));
    layout()->addWidget(pcParam);
    tsSize = Page(pcParam, "tsSize", Tr("Размеры"));
    AddSizeBoxes(tsSize);
    tsFuniture = Page(pcParam, "tsFuniture", Tr("Фурнитура"));
    AddRollers(tsFuniture, "Ролики", "Верхние", "Нижние");
    GroupBox2 = Group(tsFuniture, "GroupBox2", "Профили");
    // All four profile lists call the same handler, which gets no word of which one changed.
    const auto change = [this] { cbFrameChange(); };
    cbUpFrame = Combo(GroupBox2, "cbUpFrame", "Верхний", change);
    cbDownFrame = Combo(GroupBox2, "cbDownFrame", "Нижний", change);
    cbLeftFrame = Combo(GroupBox2, "cbLeftFrame", "Левый", change);
    cbRightFrame = Combo(GroupBox2, "cbRightFrame", "Правый", change);
    chkUpFrame = Check(GroupBox2, "chkUpFrame", "", [this] { chkUpFrameClick(); });
    chkDownFrame = Check(GroupBox2, "chkDownFrame", "", [this] { chkDownFrameClick(); });
    // The rows are fixed numbers that pair the check boxes with the upper and lower profiles, made
    // first above. Making the combo boxes in another order would part them.
    Grid(GroupBox2)->addWidget(chkUpFrame, 0, 2);
    Grid(GroupBox2)->addWidget(chkDownFrame, 1, 2);
    tsFuniture->layout()->addWidget(GroupBox2);
}

TFrameMatSystemCoupe::TFrameMatSystemCoupe(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatSystemCoupe"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(Splitter1);

    // A QSplitter takes in a child widget when it is created, in order of creation. Panel1
    // therefore lies above Panel2, and neither needs an addWidget call.
    Panel1 = Panel(Splitter1, "Panel1");
    auto *system = new QGridLayout(Panel1);
    btnSelect = SpeedButton(Panel1, "btnSelect", "Сменить систему", [this] { btnSelectClick(); });
    btnSelect->setToolTip(Tr("Сменить систему"));
    system->addWidget(btnSelect, 0, 0, 1, 3);
    system->addWidget(Label(Panel1, "Кол-во фасадов:"), 1, 0);
    FrontsCount = new QLineEdit(QStringLiteral("3"), Panel1);
    FrontsCount->setObjectName(QStringLiteral("FrontsCount"));
    FrontsCount->setToolTip(Tr("Изменить количество фасадов"));
    system->addWidget(FrontsCount, 1, 1);
    UpDownFrontsCount = new TSpinButton(Panel1);
    UpDownFrontsCount->setObjectName(QStringLiteral("UpDownFrontsCount"));
    UpDownFrontsCount->setFixedWidth(16);
    system->addWidget(UpDownFrontsCount, 1, 2);
    // The up-down steps its field, from 0 to 100, unless its handler forbids the change.
    connect(UpDownFrontsCount, &TSpinButton::Click, this, [this](bool up) {
        // The handler gets this flag by reference and can clear it to refuse the step; as it
        // stands it leaves the flag true.
        bool allow = true;
        UpDownFrontsCountChangingEx(allow, up);
        // Text that is not a number reads as 0, so a step up gives 1 and a step down stays at 0.
        // At 100 a step up makes 101, which is clamped back to 100; a typed 250 becomes 100 on a
        // step either way.
        if (allow) FrontsCount->setText(QString::number(std::clamp(FrontsCount->text().toInt() + (up ? 1 : -1), 0, 100)));
    });
    cbFrontType = Combo(Panel1, "cbFrontType", nullptr, [this] { cbFrontTypeChange(); });
    {
        // The first item added to an empty combo box becomes current, which could be reported as a
        // change of front type. Blocking signals keeps the filling silent.
        const QSignalBlocker quiet(cbFrontType);
        cbFrontType->addItems({Tr("Безрамочный"), Tr("Рамочный"), Tr("Импорт...")});
    }
    // QComboBox has no signal for its list opening, so the list view's Show event stands in for it
    // in eventFilter.
    cbFrontType->view()->installEventFilter(this);
    system->addWidget(cbFrontType, 2, 0, 1, 3);
    sgFronts = StringGrid(Panel1, "sgFronts");
    // A table's mouse events are delivered to its viewport, so a filter on the table itself would
    // miss them.
    sgFronts->viewport()->installEventFilter(this);
    // The signal gives the row first and the handler takes the column first, so the two are
    // swapped here. The signal comes after the current cell has moved.
    connect(sgFronts, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        bool canSelect = true;
        sgFrontsSelectCell(column, row, canSelect);
    });
    // A change of either scroll bar moves the top left cell, so both lead to one handler.
    for (QScrollBar *bar : {sgFronts->horizontalScrollBar(), sgFronts->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { sgFrontsTopLeftChanged(); });
    system->addWidget(sgFronts, 3, 0, 1, 3);
    pnl4 = Panel(Panel1, "pnl4");
    auto *front = new QGridLayout(pnl4);
    imgPreview = new TNkImage(pnl4);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setToolTip(QStringLiteral("!!!"));
    front->addWidget(imgPreview, 0, 0, 1, 2);
    chkFrontVisible = Check(pnl4, "chkFrontVisible", "Присутствует", [this] { chkFrontVisibleClick(); });
    chkFrontVisible->setToolTip(Tr("Наличие выделенного фасада"));
    front->addWidget(chkFrontVisible, 1, 0, 1, 2);
    front->addWidget(Label(pnl4, "Верхняя направляющая"), 2, 0);
    cbUpGuide = Combo(pnl4, "cbUpGuide", nullptr, [this] { cbUpGuideChange(); });
    cbUpGuide->setToolTip(Tr("Заменить верхние ролики"));
    front->addWidget(cbUpGuide, 2, 1);
    front->addWidget(Label(pnl4, "Нижняя направляющая"), 3, 0);
    cbDownGuide = Combo(pnl4, "cbDownGuide", nullptr, [this] { cbDownGuideChange(); });
    cbDownGuide->setToolTip(Tr("Заменить нижние ролики"));
    front->addWidget(cbDownGuide, 3, 1);
    system->addWidget(pnl4, 4, 0, 1, 3);

    Panel2 = Panel(Splitter1, "Panel2");
    pcFront = new QTabWidget(Panel2);
    pcFront->setObjectName(QStringLiteral("pcFront"));
    (new QVBoxLayout(Panel2))->addWidget(pcFront);
    tsSimple = Page(pcFront, "tsSimple", QStringLiteral("tsSimple"));
    tsSimple->layout()->addWidget(FrameMatFrontCoupeSimple1 = new TFrameMatFrontCoupeSimple(tsSimple));
    // Replaces the name the front page gave itself in its constructor. Lookups by object name must
    // use the one ending in 1; the same goes for the framed page below.
    FrameMatFrontCoupeSimple1->setObjectName(QStringLiteral("FrameMatFrontCoupeSimple1"));
    tsFrame = Page(pcFront, "tsFrame", QStringLiteral("tsFrame"));
    tsFrame->layout()->addWidget(FrameMatFrontCoupeFrame1 = new TFrameMatFrontCoupeFrame(tsFrame));
    FrameMatFrontCoupeFrame1->setObjectName(QStringLiteral("FrameMatFrontCoupeFrame1"));
}

// The node is stored although the answer is false, so FNode follows the latest call, null
// included.
bool TFrameMatSystemCoupe::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    // No node is edited here: the panel keeps the tab hidden.
    return false;
}

// Only watches: the result is the base class's, so a press, release or popup goes on to its widget
// unless the base filter stops it.
bool TFrameMatSystemCoupe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sgFronts->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) sgFrontsMouseDown();
        else if (event->type() == QEvent::MouseButtonRelease) sgFrontsMouseUp();
    } else if (watched == cbFrontType->view() && event->type() == QEvent::Show) {
        cbFrontTypeDropDown();
    }
    return TNodeFrame::eventFilter(watched, event);
}
