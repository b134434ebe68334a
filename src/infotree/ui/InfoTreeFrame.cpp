/*
 * Shows the selected objects of a furniture tree as a QTreeWidget, lets the user select, rename,
 * retype, group and delete nodes there, and keeps a second page with a catalogue object's fields
 * and its turn and mirror buttons. Items carry raw node pointers; ShowNodes builds them from the
 * roots in FRoots, and OnNodeDestroy removes an item before its node is gone. Control runs both
 * ways: view signals change nodes, and tree notices change the view, with the FSilent counter
 * raised where the view is changed by code so that its signals are not taken for the user's.
 * Notices that arrive during a tree update mostly just set flags, and OnEndUpdate then acts on
 * them once. BuildSalonObjectPage must run after the tree page is added, because page 0 is taken
 * to be the tree.
 */
#include "infotree/ui/InfoTreeFrame.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"
#include "infotree/InfoNode.h"
#include "geometry/D3DMath.h"
#include "scene/FurnitureTree.h"
#include "framework/Translate.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QStackedWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QLabel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr int NodeRole = Qt::UserRole + 1;

// The item holds a bare pointer that keeps nothing alive, so an item must not outlive its node. A
// null item gives null, which lets callers pass currentItem() or a failed search straight in.
TInfoFurnitureNode *NodeOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<TInfoFurnitureNode *>(item->data(0, NodeRole).value<void *>()) : nullptr;
}

// Octagons with the type's letter; a cabinet's own node gets a filled cyan one.
QIcon TypeIcon(int32_t type, bool cabinet)
{
    // Indexed by node type, 0 to 7; a type outside that range is drawn as entry 0, the question
    // mark.
    static const char *const letters[] = {"?", "П", "Ф", "Д", "Ч", "Гр", "Фс", "Р"};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // The half step puts the corners at 22.5, 67.5 degrees and so on, so the octagon lies on a
        // flat side. The first corner is near (14.7, 10.8); radius 7.2 around (8, 8) leaves 0.8
        // pixels to the edge for the outline.
        const double a = (i + 0.5) * M_PI / 4;
        octagon << QPointF(8 + 7.2 * std::cos(a), 8 + 7.2 * std::sin(a));
    }
    p.setPen(QPen(Qt::darkBlue, 1));
    p.setBrush(cabinet ? QColor(0, 220, 220) : QColor(Qt::white));
    p.drawPolygon(octagon);
    QFont font = p.font();
    // Types 5 and 6 have two letters, which fit the octagon only in the smaller size.
    font.setPixelSize(type == 5 || type == 6 ? 7 : 9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(letters[type >= 0 && type < 8 ? type : 0]));
    return QIcon(pixmap);
}

// Parents come before their children, in view order.
void CollectItems(QTreeWidgetItem *item, std::vector<QTreeWidgetItem *> &out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) CollectItems(item->child(i), out);
}

// A snapshot of all items at every depth. The pointers go stale as soon as items are deleted, so
// take a new list after a rebuild.
std::vector<QTreeWidgetItem *> AllItems(QTreeWidget *view)
{
    std::vector<QTreeWidgetItem *> out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) CollectItems(view->topLevelItem(i), out);
    return out;
}
}

TFrameInfoTree::TFrameInfoTree(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(TranslateText(QStringLiteral("Дерево объектов")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PanelPages1 = new QStackedWidget(this);
    PanelPages1->setObjectName(QStringLiteral("PanelPages1"));
    outer->addWidget(PanelPages1);
    auto *tsTree = new QWidget(PanelPages1);
    tsTree->setObjectName(QStringLiteral("tsTree"));
    // This page has to be added first: ShowSalonObjectPage finds it as widget(0).
    PanelPages1->addWidget(tsTree);
    auto *layout = new QVBoxLayout(tsTree);
    layout->setContentsMargins(2, 2, 2, 2);
    FView = new QTreeWidget(this);
    FView->setObjectName(QStringLiteral("BaseTree"));
    FView->setHeaderHidden(true);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    FView->setIndentation(19);
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FView, 1);
    // The panel kind of the current node; hidden and empty until the program fills it.
    cbTypesPanel = new QComboBox(this);
    cbTypesPanel->setObjectName(QStringLiteral("cbTypesPanel"));
    cbTypesPanel->setFixedWidth(160);
    cbTypesPanel->hide();
    // activated is emitted for the user's choice only, so filling the box in SetPanelKinds does
    // not set a kind on the current node.
    connect(cbTypesPanel, &QComboBox::activated, this, &TFrameInfoTree::PanelKindChosen);
    layout->addWidget(cbTypesPanel);

    GroupBox1 = new QGroupBox(TranslateText(QStringLiteral("Тип")), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *radios = new QVBoxLayout(GroupBox1);
    const auto radio = [&](const char *name, const QString &text, int32_t type) {
        auto *button = new QRadioButton(text, GroupBox1);
        button->setObjectName(QString::fromLatin1(name));
        radios->addWidget(button);
        // clicked, unlike toggled, stays quiet when UpdateTypeRadios checks a button from code;
        // otherwise showing a node's type would set it again.
        connect(button, &QRadioButton::clicked, this, [this, type] {
            if (FSilent == 0) SetCurrentType(type);
        });
        return button;
    };
    rbPart = radio("rbPart", TranslateText(QStringLiteral("Элемент")), TInfoFurnitureNode::TypeElement);
    rbPanel = radio("rbPanel", TranslateText(QStringLiteral("Панель")), TInfoFurnitureNode::TypePanel);
    rbDecor = radio("rbDecor", TranslateText(QStringLiteral("Декор")), TInfoFurnitureNode::TypeDecor);
    rbComposite = radio("rbComposite", TranslateText(QStringLiteral("Группа")), TInfoFurnitureNode::TypeGroup);
    layout->addWidget(GroupBox1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(TranslateText(QStringLiteral("Сгруппировать")), this, &TFrameInfoTree::GroupSelected)->setObjectName(QStringLiteral("miGroup"));
    PopupMenu->addAction(TranslateText(QStringLiteral("Разгруппировать")), this, &TFrameInfoTree::UngroupSelected)->setObjectName(QStringLiteral("miUngroup"));
    PopupMenu->addAction(TranslateText(QStringLiteral("Удалить")), this, &TFrameInfoTree::DeleteSelected)->setObjectName(QStringLiteral("miDelete"));

    BuildSalonObjectPage();
    // Needs both pages in place, since it also sets the size policy of the hidden one.
    ShowSalonObjectPage(false);

    connect(FView, &QTreeWidget::itemSelectionChanged, this, &TFrameInfoTree::ViewSelectionChanged);
    connect(FView, &QTreeWidget::itemChanged, this, &TFrameInfoTree::ItemEdited);
    connect(FView, &QTreeWidget::customContextMenuRequested, this, &TFrameInfoTree::ContextMenu);

    UpdateTypeRadios(nullptr);
}

TFrameInfoTree::~TFrameInfoTree()
{
    // Disconnects the handlers, so the tree does not call into a destroyed frame. FView is still
    // alive here, as QWidget deletes its children later.
    SetTree(nullptr);
}

// Binds the frame to a tree, or to none with null. Binding the same tree again is allowed: the old
// connections are dropped first, so no handler is connected twice, and the remembered expansion is
// kept. The view is left empty until a selection or ShowNodes fills it.
void TFrameInfoTree::SetTree(TInfoFurnitureTree *tree)
{
    if (FTree) {
        FTree->OnSelect.Disconnect(this, &TFrameInfoTree::OnEngineSelect);
        FTree->OnNodeSelect.Disconnect(this, &TFrameInfoTree::OnNodeSelect);
        FTree->OnBeginUpdate.Disconnect(this, &TFrameInfoTree::OnBeginUpdate);
        FTree->OnEndUpdate.Disconnect(this, &TFrameInfoTree::OnEndUpdate);
        FTree->OnRegroup.Disconnect(this, &TFrameInfoTree::OnStructureChanged);
        FTree->OnVisible.Disconnect(this, &TFrameInfoTree::OnVisible);
    }
    // Only the bound tree's nodes going are heard: what is kept of another tree's nodes goes.
    if (tree != FTree) FExpanded.clear();
    FNodeGoing = {};
    FNodeRenamed = {};
    FTree = tree;
    FCurrent = nullptr;
    FRoots.clear();
    FPendingRegroup.clear();
    FView->clear();
    if (FTree) {
        FNodeGoing = FTree->Notices.NodeDestroying.Subscribe([this](TInfoFurnitureNode *node) { OnNodeDestroy(node); });
        FNodeRenamed = FTree->Notices.NodePropertyChanged.Subscribe([this](TInfoFurnitureNode *node, uint32_t mask) { OnNodeChanged(node, mask); });
        FTree->OnSelect.Connect(this, &TFrameInfoTree::OnEngineSelect);
        FTree->OnNodeSelect.Connect(this, &TFrameInfoTree::OnNodeSelect);
        FTree->OnBeginUpdate.Connect(this, &TFrameInfoTree::OnBeginUpdate);
        FTree->OnEndUpdate.Connect(this, &TFrameInfoTree::OnEndUpdate);
        FTree->OnRegroup.Connect(this, &TFrameInfoTree::OnStructureChanged);
        FTree->OnVisible.Connect(this, &TFrameInfoTree::OnVisible);
    }
}

// Searches all items one by one, so it costs the size of the view. Null when the node is not
// shown.
QTreeWidgetItem *TFrameInfoTree::ItemOf(const TInfoFurnitureNode *node) const
{
    for (QTreeWidgetItem *item : AllItems(FView))
        if (NodeOf(item) == node) return item;
    return nullptr;
}

// Adds the node and, recursively, its children. A node that is refused returns null and takes its
// whole subtree with it, because children are visited only after both tests pass.
QTreeWidgetItem *TFrameInfoTree::AddNodeItem(TInfoFurnitureNode *node, QTreeWidgetItem *parent)
{
    if (!node->IsStandalone()) return nullptr;
    // Hidden nodes are left out only below the top level, and groups stay even when hidden, so
    // that their visible children still have a place.
    if (parent && !node->IsGroup() && !node->IsVisible()) return nullptr;
    auto *item = new QTreeWidgetItem;
    item->setText(0, node->GetName());
    item->setData(0, NodeRole, QVariant::fromValue(static_cast<void *>(node)));
    // Without this flag the view's edit triggers would do nothing and nodes could not be renamed
    // in place.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The item joins the view before its selection is set, as selection belongs to the view. Each
    // new root goes to the top: roots A, B, C end up as C, B, A.
    if (parent) parent->addChild(item);
    else FView->insertTopLevelItem(0, item);
    if (node->GetSelectedFlag()) item->setSelected(true);
    for (TInfoFurnitureNode *child : node->Children()) AddNodeItem(child, item);
    return item;
}

// Setting an icon emits itemChanged, which would reach ItemEdited and make each node in turn the
// current one; FSilent prevents that.
void TFrameInfoTree::RefreshIcons()
{
    ++FSilent;
    for (QTreeWidgetItem *item : AllItems(FView))
        if (TInfoFurnitureNode *node = NodeOf(item))
            item->setIcon(0, TypeIcon(node->GetType(), (node->Settings.Flags & TInfoFurnitureNode::RoleCupboard) != 0));
    --FSilent;
    FView->viewport()->update();
}

// Rebuilds the view from the roots of the given nodes and returns the number of items, or 0 when
// nothing can be shown. On 0 the caller has to clear the view: with an empty list the old items
// are still there. A rebuild leaves FCurrent null, so callers wanting a current node set it
// afterwards.
int TFrameInfoTree::ShowNodes(const std::vector<TInfoFurnitureNode *> &nodes)
{
    if (nodes.empty()) {
        FRoots.clear();
        return 0;
    }
    // The same single root on an active page is left as it is, which keeps the user's selection
    // and scroll position. The 1 only means "something is shown", not an item count. Callers that
    // need a real rebuild empty FRoots first.
    if (nodes.size() == 1 && FRoots.size() == 1 && FRoots.front() == nodes.front() && IsPageActive && IsPageActive())
        return 1;
    FRoots.clear();
    // Nodes of one object share a root, which is listed once, at the place of its first node.
    for (TInfoFurnitureNode *node : nodes) {
        TInfoFurnitureNode *root = node->GetRoot();
        if (std::find(FRoots.begin(), FRoots.end(), root) == FRoots.end()) FRoots.push_back(root);
    }
    // Has to happen before the clear below deletes the items. The states are kept by node pointer
    // across rebuilds, and OnNodeDestroy drops the entry of a node that goes.
    for (QTreeWidgetItem *item : AllItems(FView)) FExpanded[NodeOf(item)] = item->isExpanded();
    // Clearing and refilling change the selection many times; unmuted, ViewSelectionChanged would
    // write each of those states into the nodes.
    ++FSilent;
    FCurrent = nullptr;
    FView->clear();
    QTreeWidgetItem *first = nullptr;
    for (std::size_t i = 0; i < FRoots.size(); ++i) {
        QTreeWidgetItem *item = AddNodeItem(FRoots[i], nullptr);
        if (i == 0) first = item;
    }
    if (!first) {
        --FSilent;
        return 0;
    }
    // Replaces the selection AddNodeItem copied from the nodes: just the item of the first root
    // remains selected. As FSilent is still raised, the nodes' own flags are not touched.
    FView->clearSelection();
    FView->setCurrentItem(first);
    first->setSelected(true);
    for (QTreeWidgetItem *item : AllItems(FView)) {
        // A node seen before gets its former state back; a new one starts collapsed and is
        // remembered as such.
        auto [entry, added] = FExpanded.try_emplace(NodeOf(item), false);
        item->setExpanded(entry->second);
    }
    --FSilent;
    RefreshIcons();
    return static_cast<int>(AllItems(FView).size());
}

// Returns 0 without a tree or with nothing selected, which callers take as "clear the view". With
// show false the view is not touched and the result is 1.
int TFrameInfoTree::RebuildFromSelection(bool show)
{
    if (!FTree) return 0;
    // The roots whose objects the views have selected.
    std::vector<TInfoFurnitureNode *> selected;
    for (TInfoFurnitureNode *node : FTree->GetNodes())
        if (!node->GetParent() && node->IsSelected()) selected.push_back(node);
    return show ? ShowNodes(selected) : 1;
}

// Sets which types may be chosen for the node and checks the one it has; with null all four
// buttons are disabled.
void TFrameInfoTree::UpdateTypeRadios(TInfoFurnitureNode *node)
{
    ++FSilent;
    rbPanel->setEnabled(node && node->IsAnalysed() && !node->IsGroup());
    rbComposite->setEnabled(node && node->IsGroup());
    rbDecor->setEnabled(node && !node->IsGroup());
    const int32_t type = node ? node->GetType() : -1;
    for (auto [button, t] : {std::pair{rbPart, int32_t(TInfoFurnitureNode::TypeElement)},
                             {rbPanel, int32_t(TInfoFurnitureNode::TypePanel)},
                             {rbDecor, int32_t(TInfoFurnitureNode::TypeDecor)},
                             {rbComposite, int32_t(TInfoFurnitureNode::TypeGroup)}}) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so the old type
        // would stay checked when no button matches. Exclusiveness is lifted just for the
        // assignment.
        button->setAutoExclusive(false);
        button->setChecked(type == t);
        button->setAutoExclusive(true);
    }
    // The element type can be shown but not chosen: its button is enabled only while it is already
    // checked. This reads the state set in the loop, so it has to follow it.
    rbPart->setEnabled(rbPart->isChecked());
    --FSilent;
}

// Carries the user's selection from the view to the nodes. An empty selection only drops the
// current node and resets the radios; the nodes keep their flags.
void TFrameInfoTree::ViewSelectionChanged()
{
    if (FSilent || !FTree) return;
    const QList<QTreeWidgetItem *> items = FView->selectedItems();
    if (items.isEmpty()) {
        FCurrent = nullptr;
        UpdateTypeRadios(nullptr);
        return;
    }
    // The current item need not be selected, for example after Ctrl+click has deselected it; the
    // first selected item then stands in.
    QTreeWidgetItem *current = FView->currentItem() && FView->currentItem()->isSelected() ? FView->currentItem() : items.front();
    FCurrent = NodeOf(current);
    if (!FCurrent) return;
    UpdateTypeRadios(FCurrent);
    // The change runs inside one tree update, with this frame's OnNodeSelect suspended: the view
    // is the source here and already shows the result. Clearing comes first so that just the items
    // selected in the view end up selected.
    FTree->BeginUpdate();
    FTree->OnNodeSelect.SuspendHandler(this, &TFrameInfoTree::OnNodeSelect);
    FTree->ClearSelection();
    for (QTreeWidgetItem *item : items)
        if (TInfoFurnitureNode *node = NodeOf(item)) node->SetSelected(true);
    FTree->OnNodeSelect.ResumeHandler(this, &TFrameInfoTree::OnNodeSelect);
    FTree->EndUpdate();
    Render();
}

// Called for every change to an item, icons and check of text alike, which is why changes made by
// code raise FSilent.
void TFrameInfoTree::ItemEdited(QTreeWidgetItem *item, int)
{
    if (FSilent) return;
    TInfoFurnitureNode *node = NodeOf(item);
    if (!node) return;
    FCurrent = node;
    // Comparing first avoids a rename when something other than the text changed.
    if (item->text(0) != node->GetName()) node->SetName(item->text(0));
}

void TFrameInfoTree::ContextMenu(const QPoint &at)
{
    if (FView->selectedItems().isEmpty()) return;
    PopupMenu->popup(FView->viewport()->mapToGlobal(at));
}

void TFrameInfoTree::Render()
{
    if (RequestRender) RequestRender();
}

// Changes the current node only, even when several items are selected. The radios are then read
// back from the node, so they show the type it really has.
void TFrameInfoTree::SetCurrentType(int32_t type)
{
    if (!FCurrent) return;
    FCurrent->SetType(type);
    RefreshIcons();
    UpdateTypeRadios(FCurrent);
}

void TFrameInfoTree::GroupSelected()
{
    if (!FCurrent || !FTree) return;
    const QList<QTreeWidgetItem *> items = FView->selectedItems();
    // Grouping needs at least two items with the same parent. Top-level items all have a null
    // parent and so count as siblings.
    if (items.size() < 2) return;
    QTreeWidgetItem *parent = FView->currentItem() ? FView->currentItem()->parent() : items.front()->parent();
    for (QTreeWidgetItem *item : items)
        if (item->parent() != parent) return;
    TInfoFurnitureNode *group = FTree->GroupSelected();
    if (!group) return;
    FCurrent = group;
    // The roots are copied and FRoots emptied so that ShowNodes cannot take its shortcut and keep
    // the old items. Roots that were themselves grouped now lead to the new group through GetRoot,
    // so it is listed once.
    std::vector<TInfoFurnitureNode *> roots = FRoots;
    FRoots.clear();
    ShowNodes(roots.empty() ? std::vector<TInfoFurnitureNode *>{group} : roots);
    if (QTreeWidgetItem *item = ItemOf(group)) {
        // Selected as by a plain click: the view and the nodes agree.
        FView->clearSelection();
        FView->setCurrentItem(item);
        item->setSelected(true);
        item->setExpanded(true);
    }
    // Set again because ShowNodes resets the current node.
    FCurrent = group;
    Render();
}

void TFrameInfoTree::UngroupSelected()
{
    if (!FTree) return;
    FTree->UngroupSelected();
    // The current node may be the group just dissolved, so it is forgotten before the view is
    // rebuilt.
    FCurrent = nullptr;
    Refresh();
    Render();
}

void TFrameInfoTree::DeleteSelected()
{
    if (!FTree) return;
    std::vector<TInfoFurnitureNode *> doomed;
    // The nodes are collected before anything is deleted, since OnNodeDestroy removes items from
    // the view as nodes go.
    for (QTreeWidgetItem *item : FView->selectedItems())
        if (TInfoFurnitureNode *node = NodeOf(item)) doomed.push_back(node);
    // Deleting a node deletes its subtree: drop the ones inside another doomed node.
    std::vector<TInfoFurnitureNode *> tops;
    // With a group and its child both selected, only the group remains in the list; deleting the
    // child as well would use a pointer the group's deletion had already made invalid.
    for (TInfoFurnitureNode *node : doomed)
        if (std::none_of(doomed.begin(), doomed.end(), [&](TInfoFurnitureNode *o) { return o != node && o->IsInSubtree(node); }))
            tops.push_back(node);
    if (tops.empty()) return;
    // One undo step, as the Delete key's: the boards and objects come back with it.
    UndoRedo::BeginAdd(3, TranslateText(QStringLiteral("Удаление объекта")));
    const auto render = [this](UndoRedo::TCAUndoRedo *) { Render(); };
    try {
        for (TInfoFurnitureNode *node : tops) FTree->DeleteNode(node);
    } catch (...) {
        // The undo step is closed on failure too, otherwise later changes would be added to a step
        // still open. The exception then goes on to the caller.
        UndoRedo::EndAddWithHooks(render, render);
        throw;
    }
    UndoRedo::EndAddWithHooks(render, render);
    // OnNodeDestroy has already taken deleted roots out of FRoots, so this shows what is left, or
    // an empty view.
    Refresh();
    Render();
}

void TFrameInfoTree::BuildSalonObjectPage()
{
    tsSalonObject = new QWidget(PanelPages1);
    tsSalonObject->setObjectName(QStringLiteral("tsSalonObject"));
    PanelPages1->addWidget(tsSalonObject);
    auto *layout = new QVBoxLayout(tsSalonObject);
    auto *form = new QFormLayout;
    const auto field = [&](const char *name, const char *label) {
        auto *edit = new QLineEdit(tsSalonObject);
        edit->setObjectName(QString::fromLatin1(name));
        // The fields only display values; the user cannot edit them.
        edit->setReadOnly(true);
        form->addRow(TranslateText(QString::fromUtf8(label)), edit);
        return edit;
    };
    edArticle = field("edArticle", "Артикул");
    edName = field("edName", "Наименование");
    edCost = field("edCost", "Цена");
    edColor = field("edColor", "Цвет");
    edWidth = field("edWidth", "Ширина");
    edHeight = field("edHeight", "Высота");
    edDepth = field("edDepth", "Глубина");
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    // Object name, hint and handler of each button in one row, so a new action needs only a row
    // here.
    const struct {
        const char *name, *hint;
        void (TFrameInfoTree::*run)();
    } actions[] = {{"btnRotateBy90Btn", "Повернуть против часовой стрелки", &TFrameInfoTree::RotateCounterClockwise},
                   {"btnRotateClock", "Повернуть по часовой стрелки", &TFrameInfoTree::RotateClockwise},
                   {"btnBtn", "Отразить по горизонтали", &TFrameInfoTree::MirrorHorizontally},
                   {"btnMirrorVert", "Отразить по вертикали", &TFrameInfoTree::MirrorVertically}};
    for (const auto &a : actions) {
        auto *button = new QToolButton(tsSalonObject);
        button->setObjectName(QString::fromLatin1(a.name));
        button->setToolTip(TranslateText(QString::fromUtf8(a.hint)));
        button->setText(button->toolTip());
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this, a.run);
    }
    layout->addLayout(buttons);
    // The execution variant and the 3DS export wait for their features: hidden.
    auto *variant = new QWidget(tsSalonObject);
    variant->setObjectName(QStringLiteral("VariantPreviewPanel"));
    auto *variantLayout = new QVBoxLayout(variant);
    auto *preview = VariantPreview = new QLabel(variant);
    preview->setObjectName(QStringLiteral("VariantPreview"));
    preview->setFixedSize(110, 110);
    preview->setScaledContents(true);
    variantLayout->addWidget(preview, 0, Qt::AlignCenter);
    auto *change = new QToolButton(variant);
    change->setObjectName(QStringLiteral("ChangeVariantBtn"));
    change->setText(TranslateText(QStringLiteral("Изменить")));
    change->setToolTip(TranslateText(QStringLiteral("Смена варианта исполнения")));
    variantLayout->addWidget(change);
    variant->hide();
    layout->addWidget(variant);
    auto *exportPanel = new QWidget(tsSalonObject);
    exportPanel->setObjectName(QStringLiteral("ExportButtonPanel"));
    auto *exportLayout = new QVBoxLayout(exportPanel);
    auto *exportButton = new QPushButton(TranslateText(QStringLiteral("Экспорт модели в 3DS")), exportPanel);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    exportButton->setToolTip(exportButton->text());
    exportLayout->addWidget(exportButton);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // Tested at each click rather than when connecting, so the callback may be set after the
        // frame is built.
        if (ExportModel) ExportModel();
    });
    exportPanel->hide();
    // The button is hidden by itself as well: showing the panel alone would not bring it up.
    exportButton->hide();
    layout->addWidget(exportPanel);
    layout->addStretch(1);
}

// Shows a variant's key and picture and applies it to the object of the first root. An empty key
// changes only what is displayed, and a null picture empties the preview.
void TFrameInfoTree::ShowVariant(const QString &key, const QImage &picture)
{
    edColor->setText(key);
    if (!key.isEmpty() && ApplyVariantToObject && !FRoots.empty())
        if (CFurnitureNode *object = FRoots.front()->GetEngineNode()) ApplyVariantToObject(object, key);
    VariantPreview->setPixmap(QPixmap::fromImage(picture));
}

void TFrameInfoTree::ShowVariantPanel(bool shown)
{
    // The panel is found by its object name, so the name set in BuildSalonObjectPage must stay the
    // same; with another name this does nothing.
    if (QWidget *panel = tsSalonObject->findChild<QWidget *>(QStringLiteral("VariantPreviewPanel"))) panel->setVisible(shown);
}

void TFrameInfoTree::ShowSalonObjectPage(bool show)
{
    QWidget *shown = show ? tsSalonObject : PanelPages1->widget(0);
    // Only the shown page asks for room: the catalogue-object page's row of buttons would make
    // the tree's page as wide.
    for (int i = 0; i < PanelPages1->count(); ++i) {
        QWidget *page = PanelPages1->widget(i);
        // A stacked widget sizes itself for its largest page but skips the directions a page marks
        // as Ignored, so the hidden page adds nothing. The policies are set anew at every switch.
        page->setSizePolicy(page == shown ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                          : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
    PanelPages1->setCurrentWidget(shown);
}

namespace {
// The single-precision pi of the turns.
constexpr float Pi = 3.14159274f, TwoPi = 6.28318548f;
}

// Turns the controlled object about its y axis by step radians and brings the angle back into 0 up
// to, but not including, TwoPi. From 0 a step of -Pi / 4 gives -0.785, which becomes about 5.498.
// Does nothing when no object is controlled.
void TFrameInfoTree::Turn(float step)
{
    CFurnitureAbout *about = ControlledObject ? ControlledObject() : nullptr;
    if (!about) return;
    // A reference into the placement itself: the additions below change the object's angle
    // directly.
    float &angle = about->m_vAngles.y;
    angle += step;
    while (angle < 0) angle += TwoPi;
    while (angle >= TwoPi) angle -= TwoPi;
    // The order matters: the placement's matrix is made from the new angle, then the scene applies
    // it, and only then are the dependents of the selected objects updated from the final
    // positions.
    about->UpdateMatrix();
    if (CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr) {
        scene->ApplyAllMatrices();
        for (CFurnitureNode *top = scene->GetFirst(); top; top = top->GetNext())
            if (TInfoFurnitureNode *info = GetInfoNode(top); info && info->IsSelected()) info->UpdateDependents();
    }
    Render();
}

// Each press turns by 45 degrees; clockwise is the negative direction.
void TFrameInfoTree::RotateClockwise() { Turn(-Pi / 4); }
void TFrameInfoTree::RotateCounterClockwise() { Turn(Pi / 4); }

void TFrameInfoTree::MirrorHorizontally()
{
    if (ControlledObject && ControlledObject() && ScaleSelected) ScaleSelected(-1, 1, 1);
}

void TFrameInfoTree::MirrorVertically()
{
    CFurnitureAbout *about = ControlledObject ? ControlledObject() : nullptr;
    if (!about || !ScaleSelected) return;
    // The mirrored object keeps the world place of its box's centre.
    const auto centre = [](CFurnitureAbout *of) {
        // m_mLocal has to match the current position and scale before the box's centre is put
        // through it.
        of->UpdateMatrix();
        const D3DVECTOR c{(of->m_vMin.x + of->m_vMax.x) * 0.5f, (of->m_vMin.y + of->m_vMax.y) * 0.5f,
                          (of->m_vMin.z + of->m_vMax.z) * 0.5f};
        D3DVECTOR world;
        TransformPoint(world, c, of->m_mLocal);
        return world;
    };
    // Taken before scaling, since the scale moves the centre that has to be restored.
    const D3DVECTOR before = centre(about);
    ScaleSelected(1, -1, 1);
    // The scale makes the controller's common placement anew: the old one is gone.
    about = ControlledObject();
    if (!about) return;
    const D3DVECTOR after = centre(about);
    // Shifts the placement by the centre's drift. If the centre stood at y = 1.2 and mirroring
    // took it to -1.2, the position rises by 2.4 and the centre is back at 1.2.
    about->m_vPosition = {about->m_vPosition.x + before.x - after.x, about->m_vPosition.y + before.y - after.y,
                          about->m_vPosition.z + before.z - after.z};
    about->UpdateMatrix();
    // The controlled objects follow the moved placement.
    if (CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr) scene->ApplyAllMatrices();
    Render();
}

// Row i of the box stands for FPanelKinds[i], which PanelKindChosen relies on, so the box must not
// be sorted or filled separately.
void TFrameInfoTree::SetPanelKinds(const std::vector<std::pair<int32_t, QString>> &kinds)
{
    FPanelKinds = kinds;
    cbTypesPanel->clear();
    for (const auto &kind : kinds) cbTypesPanel->addItem(kind.second);
}

void TFrameInfoTree::PanelKindChosen(int index)
{
    if (!FCurrent) return;
    // An index without a row sets kind -1 instead of reading past the list.
    const bool row = index >= 0 && index < static_cast<int>(FPanelKinds.size());
    FCurrent->SetKind(row ? FPanelKinds[static_cast<std::size_t>(index)].first : -1);
}

// Rebuilds the view from the same roots. FRoots is emptied first, because ShowNodes would
// otherwise see its single root unchanged and keep outdated items. A root that has moved under
// another node is replaced by its new root.
void TFrameInfoTree::Refresh()
{
    const std::vector<TInfoFurnitureNode *> roots = FRoots;
    FRoots.clear();
    if (roots.empty()) {
        FView->clear();
        return;
    }
    if (ShowNodes(roots) == 0) FView->clear();
}

bool TFrameInfoTree::OnEngineSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *)
{
    if (tree != FTree) return false;
    // The view follows the views' selection while its page is up; the page itself stays as the
    // user left it, shown or not.
    if (!IsPageActive || !IsPageActive()) return false;
    // During an update the selection may change many times; the flag leaves one rebuild to
    // OnEndUpdate.
    if (FTree->IsUpdating()) FNeedSelection = true;
    else ShowSelection();
    return false;
}

void TFrameInfoTree::ShowSelection()
{
    FNeedSelection = false;
    if (RebuildFromSelection(true) == 0) FView->clear();
}

// Mirrors one node's selected flag in the view; a null node deselects all items. FSilent keeps
// this from coming back to the nodes through ViewSelectionChanged.
bool TFrameInfoTree::OnNodeSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node)
{
    NK_CHECK_TEXT(tree == FTree, "FTree == Tree");
    if (FTree->IsUpdating()) return false;
    ++FSilent;
    for (QTreeWidgetItem *item : AllItems(FView))
        if (!node) item->setSelected(false);
        else if (NodeOf(item) == node) item->setSelected(node->GetSelectedFlag());
    --FSilent;
    return false;
}

// Drops whatever was noted before, so OnEndUpdate acts only on what this update brings.
bool TFrameInfoTree::OnBeginUpdate(TInfoFurnitureTree *tree)
{
    NK_CHECK_TEXT(tree == FTree, "FTree == itTree");
    FNeedRebuild = false;
    FNeedRefresh = false;
    FNeedSelection = false;
    FPendingRegroup.clear();
    return false;
}

// Does the work put off during the update, at most one kind of it: a rebuild with page switching
// comes before following the selection, and that before a plain refresh.
bool TFrameInfoTree::OnEndUpdate(TInfoFurnitureTree *tree)
{
    NK_CHECK_TEXT(tree == FTree, "FTree == itTree");
    if (FNeedRebuild) {
        FNeedRebuild = false;
        // Something to show brings the page up; nothing to show closes it, but only if it is the
        // active one.
        if (RebuildFromSelection(true) != 0) {
            if (ShowPage) ShowPage(true);
        } else if (IsPageActive && IsPageActive() && ShowPage) {
            ShowPage(false);
        }
    } else if (FNeedSelection) {
        ShowSelection();
    } else if (FNeedRefresh) {
        Refresh();
    }
    FNeedRefresh = false;
    FNeedSelection = false;
    FPendingRegroup.clear();
    return false;
}

bool TFrameInfoTree::OnStructureChanged(TInfoFurnitureNode *node, TInfoFurnitureNode *oldParent, TInfoFurnitureNode *newParent)
{
    NK_CHECK_TEXT(node != nullptr, "bNode");
    if (FTree && FTree->IsUpdating()) {
        // A node moved several times in one update keeps one entry, from its first old parent to
        // its last new one: A to B, then B to C, is kept as A to C.
        auto [entry, added] = FPendingRegroup.try_emplace(node, oldParent, newParent);
        if (!entry->second.first) entry->second.first = oldParent;
        entry->second.second = newParent;
        FNeedRefresh = true;
        return false;
    }
    Refresh();
    return false;
}

// Visibility decides which nested nodes AddNodeItem lists, so a change needs the items built
// again. An inactive page is left alone.
bool TFrameInfoTree::OnVisible(TInfoFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "bNode");
    if (!IsPageActive || !IsPageActive()) return false;
    if (FTree && FTree->IsUpdating()) FNeedRefresh = true;
    else Refresh();
    return false;
}

void TFrameInfoTree::OnNodeDestroy(TInfoFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "bNode");
    // No pointer to the destroyed node stays behind.
    if (FCurrent == node) FCurrent = nullptr;
    // Removed from the roots as well, or the next Refresh would call GetRoot on a destroyed node.
    FRoots.erase(std::remove(FRoots.begin(), FRoots.end(), node), FRoots.end());
    FExpanded.erase(node);
    FPendingRegroup.erase(node);
    // The node may also stand as a parent in the entries of other nodes; there it becomes null and
    // the entry stays.
    for (auto &[n, parents] : FPendingRegroup) {
        if (parents.first == node) parents.first = nullptr;
        if (parents.second == node) parents.second = nullptr;
    }
    ++FSilent;
    // Deleting an item takes it and its child items out of the view; for a node not shown this
    // deletes null, which does nothing. The selection may change with it, hence FSilent.
    delete ItemOf(node);
    --FSilent;
    if (FTree && FTree->IsUpdating()) FNeedRefresh = true;
}

void TFrameInfoTree::OnNodeChanged(TInfoFurnitureNode *node, uint32_t mask)
{
    // The mask is compared as a whole: only a notice for exactly the name or exactly the type gets
    // through.
    if (mask != TInfoFurnitureNode::ChangeName && mask != TInfoFurnitureNode::ChangeType) return;
    ++FSilent;
    for (QTreeWidgetItem *item : AllItems(FView))
        if (NodeOf(item) == node) {
            // Text and icon are both rewritten whichever changed. Unmuted, setText would reach
            // ItemEdited and make this node the current one.
            item->setText(0, node->GetName());
            item->setIcon(0, TypeIcon(node->GetType(), (node->Settings.Flags & TInfoFurnitureNode::RoleCupboard) != 0));
        }
    --FSilent;
}
