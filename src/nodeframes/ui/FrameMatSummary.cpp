/*
 * Shows a node's name, object type, visibility and size caption and, for a panel, its kind.
 * Refresh does the filling: it reads the node in FNode and sets the widgets, and writes nothing to
 * the node. It is reached from SetNode and, through the tree's NodePropertyChanged notice, from
 * NodeChanged, so the page follows changes made elsewhere while it is shown. SetNode renews that
 * subscription when the node belongs to another tree. The constructor builds all controls once,
 * including the cost and regime groups that stay hidden, and connects their handlers.
 */
#include "nodeframes/ui/FrameMatSummary.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "nodeframes/SummaryModel.h"
#include "regimes/ViewRegime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Pairs of a kind's key and its name, in table order. Without a database or its table the list is
// empty, and the combo box then has no entries.
std::vector<std::pair<int32_t, QString>> CataloguePanelKinds()
{
    std::vector<std::pair<int32_t, QString>> out;
    auto *db = Catalogue::CatalogueDatabases();
    if (!db || !db->TablePanelTypes) return out;
    for (unsigned i = 0; i < db->TablePanelTypes->Count(); ++i) {
        const auto *row = db->TablePanelTypes->At(int(i));
        // The key is the row's own Index, not its position i: Refresh compares it with the node's
        // GetKind.
        out.emplace_back(row->Index, row->GetName());
    }
    return out;
}
}

// Changes the text field alone. setText does not emit editingFinished, so edNameExit does not run;
// with no kind chosen the combo box text is empty and the field is cleared.
void TFrameMatSummary::PutWordSBClick() { edName->setText(cbTypesPanel->currentText()); }

// PanelKinds holds the function, not its result: Refresh calls it each time, so a changed
// catalogue shows at the next filling.
TFrameMatSummary::TFrameMatSummary(QWidget *parent) : TNodeFrame(parent), PanelKinds(CataloguePanelKinds)
{
    setObjectName(QStringLiteral("FrameMatSummary1"));
    auto *layout = new QHBoxLayout(this);
    gbGlobal = new QGroupBox(Tr("Общие"), this);
    gbGlobal->setObjectName(QStringLiteral("gbGlobal"));
    layout->addWidget(gbGlobal);
    auto *global = new QGridLayout(gbGlobal);
    global->addWidget(new QLabel(Tr("Имя"), gbGlobal), 0, 0);
    edName = new QLineEdit(gbGlobal);
    edName->setObjectName(QStringLiteral("edName"));
    global->addWidget(edName, 0, 1);
    sbReplace = new QToolButton(gbGlobal);
    sbReplace->setObjectName(QStringLiteral("sbReplace"));
    sbReplace->setText(Tr("Заменить на объект..."));
    sbReplace->setToolTip(Tr("Замена панели в объекте на однотипную из сцены"));
    sbReplace->setCheckable(true);
    global->addWidget(sbReplace, 0, 2);
    sbReplaceBase = new QToolButton(gbGlobal);
    sbReplaceBase->setText(QStringLiteral("..."));
    sbReplaceBase->setToolTip(Tr("Замена панели в объекте на однотипную из базы"));
    sbReplaceBase->hide();
    sbRotateBase = new QToolButton(gbGlobal);
    sbRotateBase->setObjectName(QStringLiteral("sbRotateBase"));
    sbRotateBase->setToolTip(Tr("Повернуть объект на 90 градусов"));
    sbRotateBase->hide();
    // Twice 25 pixels wider than its text needs.
    sbReplace->setMinimumWidth(sbReplace->sizeHint().width() + 2 * 25);
    auto *types = new QGroupBox(Tr("Тип объекта"), gbGlobal);
    auto *typesLayout = new QHBoxLayout(types);
    // The buttons share the parent "types", and Qt keeps radio buttons of one parent exclusive.
    // The hidden ones take part: when Refresh checks rbFurniture, the visible buttons are all
    // cleared, so no wrong type shows.
    const auto radio = [&](const char *name, const char *text, bool shown) {
        auto *b = new QRadioButton(Tr(text), types);
        b->setObjectName(QString::fromLatin1(name));
        b->setVisible(shown);
        typesLayout->addWidget(b);
        return b;
    };
    rbPanel = radio("rbPanel", "Панель", true);
    rbFurniture = radio("rbFurniture", "Фурнитура", false);
    rbDecor = radio("rbDecor", "Декор", true);
    rbPart = radio("rbPart", "Элемент", true);
    rbPart->setToolTip(Tr("Элемент более общей структуры( например Декора )"));
    rbComposite = radio("rbComposite", "Группа", true);
    rbFront = radio("rbFront", "Фасад", false);
    global->addWidget(types, 1, 0, 1, 3);
    VisibleCheckBox = new QCheckBox(Tr("Показать"), gbGlobal);
    VisibleCheckBox->setObjectName(QStringLiteral("VisibleCheckBox"));
    global->addWidget(VisibleCheckBox, 2, 0, 1, 3);
    // The input controls change nothing in the model: the page is a summary.

    plRegime = new QWidget(gbGlobal);
    plRegime->setObjectName(QStringLiteral("plRegime"));
    auto *regime = new QHBoxLayout(plRegime);
    spContructor = new QToolButton(plRegime);
    spContructor->setObjectName(QStringLiteral("spContructor"));
    // Qt's tips break lines at "\n" alone; the closing blank line is left out.
    spContructor->setToolTip(Tr("Режим конструрования\nПеревести выделенный объект\nмебели в режим конструирования\n"
                                "для его изменения.\nПримечание: Для конструирования\nлучше использовать режим проекта\n"
                                "3D Конструктор"));
    regime->addWidget(spContructor);
    SpeedButton2 = new QToolButton(plRegime);
    SpeedButton2->setObjectName(QStringLiteral("btnSpare"));
    SpeedButton2->hide();
    regime->addWidget(SpeedButton2);
    global->addWidget(plRegime, 3, 0, 1, 3);
    plRegime->hide();
    gbCost = new QGroupBox(Tr("Стоимость"), gbGlobal);
    gbCost->setObjectName(QStringLiteral("gbCost"));
    auto *cost = new QHBoxLayout(gbCost);
    // These have gbCost as their parent and so form an exclusive group of their own, apart from
    // the type buttons.
    rbCostAuto = new QRadioButton(Tr("рассчитать"), gbCost);
    rbCostAuto->setEnabled(false);
    rbCostManual = new QRadioButton(Tr("задать вручную"), gbCost);
    rbCostDB = new QRadioButton(Tr("из базы объектов"), gbCost);
    rbCostDB->setChecked(true);
    feCost = new TFloatEdit(gbCost);
    feCost->setObjectName(QStringLiteral("feCost"));
    feCost->WriteMax(999999.98);
    feCost->SetIncrement(1);
    feCost->setEnabled(false);
    // The list type is spelled out because the elements are pointers to different classes, from
    // which a plain braced list could not deduce one type.
    for (QWidget *w : std::initializer_list<QWidget *>{rbCostAuto, rbCostManual, rbCostDB, feCost}) cost->addWidget(w);
    global->addWidget(gbCost, 4, 0, 1, 3);
    gbCost->hide();

    gbSummary = new QGroupBox(Tr("Панель"), this);
    gbSummary->setObjectName(QStringLiteral("gbSummary"));
    // One page, its tab never shown: the panel kind.
    Pages = new QStackedWidget(gbSummary);
    Pages->setObjectName(QStringLiteral("Pages"));
    (new QVBoxLayout(gbSummary))->addWidget(Pages);
    TabPanel = new QWidget(Pages);
    TabPanel->setObjectName(QStringLiteral("TabPanel"));
    Pages->addWidget(TabPanel);
    auto *kinds = new QHBoxLayout(TabPanel);
    auto *label2 = new QLabel(Tr("Тип панели"), TabPanel);
    label2->setObjectName(QStringLiteral("Label2"));
    kinds->addWidget(label2);
    cbTypesPanel = new QComboBox(TabPanel);
    cbTypesPanel->setObjectName(QStringLiteral("cbTypesPanel"));
    kinds->addWidget(cbTypesPanel, 1);
    PutWordSB = new QToolButton(TabPanel);
    PutWordSB->setObjectName(QStringLiteral("PutWordSB"));
    PutWordSB->setText(QStringLiteral("<<"));
    kinds->addWidget(PutWordSB);
    connect(PutWordSB, &QToolButton::clicked, this, [this] { PutWordSBClick(); });
    gbSummary->hide();

    // The form's handlers: none but "<<" and Enter does anything.
    connect(edName, &QLineEdit::editingFinished, this, [this] { edNameExit(); });
    connect(sbReplace, &QToolButton::clicked, this, [this] { sbReplaceClick(); });
    connect(sbReplaceBase, &QToolButton::clicked, this, [this] { sbReplaceBaseClick(); });
    connect(sbRotateBase, &QToolButton::clicked, this, [this] { sbRotateBaseClick(); });
    connect(spContructor, &QToolButton::clicked, this, [this] { spContructorClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // rbFurniture and rbFront are left out: they are hidden, so the user cannot click them.
    for (QRadioButton *b : {rbPanel, rbDecor, rbPart, rbComposite})
        connect(b, &QRadioButton::clicked, this, [this] { edNameExit(); });
    for (QRadioButton *b : {rbCostAuto, rbCostManual, rbCostDB})
        connect(b, &QRadioButton::clicked, this, [this] { rbCostAutoClick(); });
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the
    // refilling in Refresh does not come back through this handler. The clicked signals around it
    // behave alike with setChecked.
    connect(cbTypesPanel, &QComboBox::activated, this, [this] { edNameExit(); });
    connect(VisibleCheckBox, &QCheckBox::clicked, this, [this] { VisibleCheckBoxClick(); });
    layout->addWidget(gbSummary);
    layout->addStretch(1);
}

TFrameMatSummary::~TFrameMatSummary() = default;

// The notice comes for nodes of the whole tree, so others than the shown one are dropped here. The
// mask is not looked at: a change of whatever property refills the page.
void TFrameMatSummary::NodeChanged(TInfoFurnitureNode *node, uint32_t)
{
    if (node == FNode && FShown) Refresh();
}

bool TFrameMatSummary::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    // Leaves the subscription in place when there is no node. Notices that still arrive do no
    // harm, since Refresh returns while FNode is null.
    if (!node) return false;
    // A further node of the same tree keeps the present link. Connected is tested as well, because
    // an equal pointer does not prove that the link still holds.
    if (TInfoFurnitureTree *tree = node->GetTree(); tree != FWatchedTree || !FNodeChanged.Connected()) {
        FWatchedTree = tree;
        // Assigning replaces the former link; a node without a tree gets an empty one.
        FNodeChanged = tree ? tree->Notices.NodePropertyChanged.Subscribe([this](TInfoFurnitureNode *n, uint32_t mask) { NodeChanged(n, mask); })
                            : Events::TLink{};
    }
    Refresh();
    return true;
}

// True while the page is shown and sbReplace is pressed in; the arguments play no part. Refresh
// releases the button, so after a refill the answer is false again.
bool TFrameMatSummary::MouseDown(int, int, int, int) { return FShown && sbReplace->isChecked(); }

void TFrameMatSummary::Refresh()
{
    // FRefreshing makes a nested call return at once, so that a signal or notice raised by the
    // filling cannot start it again. The counter is raised and lowered by hand: a return added in
    // between would block all later refreshes.
    if (!FNode || FRefreshing > 0) return;
    ++FRefreshing;
    TInfoFurnitureNode &node = *FNode;
    const int32_t type = node.GetType();
    // Pairs the node's type number with its button, so the order of the rows does not matter. Type
    // 3 checks rbDecor; type 6 checks the hidden rbFront.
    const struct {
        int32_t Type;
        QRadioButton *Button;
    } byType[] = {{4, rbPart}, {1, rbPanel}, {2, rbFurniture}, {3, rbDecor}, {5, rbComposite}, {6, rbFront}};
    for (const auto &t : byType)
        if (t.Type == type) t.Button->setChecked(true);
    const bool planner = Regime::IsPlannerRegime(uint32_t(node.GetRoot()->GetRegime()));
    // What may be used depends on the type, on whether the node is a group, on its flags and on
    // the regime of its root, all worked out in one place; the lines below just apply the answer.
    const NodeFrames::TSummaryEnables e = NodeFrames::SummaryEnables(type, node.IsGroup(), node.Settings.Flags, planner);
    rbPanel->setEnabled(e.Panel);
    rbDecor->setEnabled(e.Decor);
    rbComposite->setEnabled(e.Composite);
    rbPart->setEnabled(e.Part);

    const bool panel = type == TInfoFurnitureNode::TypePanel;
    cbTypesPanel->setVisible(panel);
    cbTypesPanel->clear();
    int selected = -1;
    // An empty PanelKinds is allowed and gives an empty list. The vector returned here lives until
    // the loop ends, so the references to key and name stay valid.
    for (const auto &[key, name] : PanelKinds ? PanelKinds() : std::vector<std::pair<int32_t, QString>>{}) {
        // The count before addItem is the index the entry is about to get: a match on the third
        // kind finds two entries and stores 2. If two kinds had the same key, the later one would
        // win.
        if (key == node.GetKind()) selected = cbTypesPanel->count();
        cbTypesPanel->addItem(name, key);
    }
    // Needed even when nothing matched: the first item added to an empty combo box becomes current
    // by itself, and -1 takes that choice away, leaving the box blank for an unknown kind.
    cbTypesPanel->setCurrentIndex(selected);
    // Replaces whatever stands in the field, including text typed or put there by "<<" that the
    // node does not have.
    edName->setText(node.GetName());
    // A group shows no visibility box, though its state is still set on the next line.
    VisibleCheckBox->setVisible(!node.IsGroup());
    VisibleCheckBox->setChecked(node.IsVisible());
    gbSummary->setVisible(panel);
    if (panel) {
        gbSummary->setTitle(Tr("Панель"));
        Pages->setCurrentWidget(TabPanel);
    }
    sbReplace->setEnabled(e.Replace);
    sbReplaceBase->setEnabled(e.Replace);
    // Ends a pending replacement choice whenever the page is refilled. setChecked emits toggled
    // but not clicked, so sbReplaceClick does not run.
    sbReplace->setChecked(false);
    gbGlobal->setTitle(NodeFrames::NodeSizeCaption(node));
    cbTypesPanel->setEnabled(e.PanelKinds);
    --FRefreshing;
}
