/*
 * Lets the user pick scene objects from a filtered list and makes the picked ones the scene's
 * selection. Typing in the filter or ticking a category rebuilds the list through RefillList, and
 * each row carries its object's key. Confirming looks those keys up again and selects the nodes
 * found. The tree must be set for the list to have rows; without it the form opens empty. Filter
 * texts reach the history when Enter is pressed, not while typing.
 */
#include "regimes/ui/FormSelectByName.h"

#include "editing/SceneEdit.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "regimes/SelectByName.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Regime {

// Builds the widgets first and connects them afterwards, so filling the category tree does not
// start refills.
TFormSelectByName::TFormSelectByName(QString iniPath, QWidget *parent) : TNkForm(parent), FIniPath(std::move(iniPath))
{
    setObjectName(QStringLiteral("FormSelectByName"));
    setWindowTitle(NkText("Выбрать по имени"));
    setMinimumSize(485, 407);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    cbFilterName = new QComboBox(this);
    cbFilterName->setObjectName(QStringLiteral("cbFilterName"));
    cbFilterName->setEditable(true);
    // Enter must not add the text to the drop-down by itself; FilterEntered stores it and reloads
    // the history.
    cbFilterName->setInsertPolicy(QComboBox::NoInsert);
    left->addWidget(cbFilterName);
    lstObjects = new QListWidget(this);
    lstObjects->setObjectName(QStringLiteral("lstObjects"));
    lstObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(lstObjects);
    auto *listButtons = new QHBoxLayout;
    const auto button = [this](QPushButton *&b, const char *name, const char *text, const char *hint) {
        b = new QPushButton(NkText(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(NkText(hint));
        // Otherwise Enter in the filter line would also click one of the dialog's buttons.
        b->setAutoDefault(false);
        return b;
    };
    listButtons->addWidget(button(btnSelectAll, "btnSelectAll", "Выбрать все", "Выделить весь список"));
    listButtons->addWidget(button(btnSelectClear, "btnSelectClear", "Снять выделение", "Снять выделение списка"));
    listButtons->addWidget(button(btnSelectInvert, "btnSelectInvert", "Инвертировать", "Инвертировать выделение списка"));
    listButtons->addWidget(button(btnSort, "btnSort", "Сортировать", "Отсортировать список по алфавиту"));
    left->addLayout(listButtons);
    layout->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    tvFilter = new QTreeWidget(this);
    tvFilter->setObjectName(QStringLiteral("tvFilter"));
    tvFilter->setHeaderHidden(true);
    for (const TNameCategory &c : NameCategories()) {
        // Parent is an index into the categories already made, below zero for a root, so a parent
        // must come before its children. Parent 0 hangs the item under the first category.
        auto *item = c.Parent < 0 ? new QTreeWidgetItem(tvFilter) : new QTreeWidgetItem(FCategories[size_t(c.Parent)]);
        item->setText(0, TranslateText(QString::fromUtf8(c.Caption)));
        item->setCheckState(0, Qt::Checked);
        FCategories.push_back(item);
    }
    tvFilter->expandAll();
    // The captions are translated here; the form's pass keeps them.
    tvFilter->setProperty(TagProperty, KeepTreeTextsTag);
    right->addWidget(tvFilter);
    right->addWidget(button(btnOk, "btnOk", "Выделить", "Выделить объекты в сцене"));
    right->addWidget(button(btnCancel, "btnCancel", "Отмена", "Отменить выделение"));
    layout->addLayout(right, 1);

    connect(cbFilterName, &QComboBox::editTextChanged, this, [this] { RefillList(); });
    connect(cbFilterName->lineEdit(), &QLineEdit::returnPressed, this, [this] { FilterEntered(); });
    connect(tvFilter, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { NodeCheckedChange(item); });
    connect(btnSelectAll, &QPushButton::clicked, lstObjects, &QListWidget::selectAll);
    connect(btnSelectClear, &QPushButton::clicked, lstObjects, &QListWidget::clearSelection);
    connect(btnSelectInvert, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lstObjects->count(); ++i)
            lstObjects->item(i)->setSelected(!lstObjects->item(i)->isSelected());
    });
    connect(btnSort, &QPushButton::clicked, this, [this] { btnSortClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadHistory();
    FinishCreate();
}

// Filled at each showing, because the scene may have changed since the last one.
void TFormSelectByName::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    RefillList();
}

// Passes the new check state on to the direct children. With the signals blocked, a category with
// five children causes one refill and not six.
void TFormSelectByName::NodeCheckedChange(QTreeWidgetItem *item)
{
    const Qt::CheckState state = item->checkState(0);
    const QSignalBlocker blocker(tvFilter);
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setCheckState(0, state);
    RefillList();
}

// Rebuilds all rows from the scene, so a selection made in the list before is replaced by the one
// each entry reports. Without a tree or scene the list stays empty.
void TFormSelectByName::RefillList()
{
    lstObjects->clear();
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (!scene)
        return;
    // One flag for each category, in the order of NameCategories, by which the listing matches
    // them.
    std::vector<bool> checked;
    for (QTreeWidgetItem *item : FCategories)
        checked.push_back(item->checkState(0) == Qt::Checked);
    for (const TNameListItem &entry : ListObjectsByName(*scene, cbFilterName->currentText(), checked)) {
        auto *item = new QListWidgetItem(entry.Text, lstObjects);
        // The key, and not the row number, ties a row to its object, so sorting cannot mix them
        // up.
        item->setData(Qt::UserRole, entry.Key);
        // The row already belongs to the list here; a selection set on a free item would be lost.
        item->setSelected(entry.Selected);
    }
}

// Clearing and filling the combo box changes its edit text, so the typed text is saved and put
// back. The blocker keeps these steps from refilling the list.
void TFormSelectByName::LoadHistory()
{
    const QSignalBlocker blocker(cbFilterName);
    const QString text = cbFilterName->currentText();
    cbFilterName->clear();
    cbFilterName->addItems(LoadNameHistory(TIniFile(FIniPath)));
    cbFilterName->setEditText(text);
}

// An empty filter is not worth remembering and leaves the history as it is. The reload at the end
// shows the stored order at once.
void TFormSelectByName::FilterEntered()
{
    const QString text = cbFilterName->currentText();
    if (text.isEmpty())
        return;
    RefillList();
    TIniFile ini(FIniPath);
    PushNameHistory(ini, text);
    LoadHistory();
}

// Sorts the present rows by their text; the next refill brings back the order of the listing.
void TFormSelectByName::btnSortClick()
{
    lstObjects->sortItems();
}

// Replaces the scene's selection with the rows chosen in the list. The old selection is cleared
// first, so confirming with no row chosen leaves nothing selected.
void TFormSelectByName::btnOkClick()
{
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (scene) {
        if (ISelectionController *controller = scene->Controller())
            controller->Select(nullptr);
        scene->DeselectAll();
        FTree->BeginUpdate();
        // Ends the update on leaving the block, even by an exception, and so before the render
        // request below.
        struct TEnd {
            TInfoFurnitureTree *Tree;
            ~TEnd() { Tree->EndUpdate(); }
        } end{FTree};
        for (int i = 0; i < lstObjects->count(); ++i) {
            QListWidgetItem *item = lstObjects->item(i);
            if (!item->isSelected())
                continue;
            const int32_t key = item->data(Qt::UserRole).toInt();
            // The information tree is asked first; if it has no engine node for the key, the
            // scene's own nodes are searched one by one. A key found in neither is passed over.
            TInfoFurnitureNode *node = FTree->FindNode(key);
            CFurnitureNode *engine = node ? node->GetEngineNode() : nullptr;
            for (int n = 0; !engine && n < scene->Count(); ++n)
                if (scene->GetNodeAt(n) && scene->GetNodeAt(n)->GetKey() == key) engine = scene->GetNodeAt(n);
            if (engine)
                SelectNodeObject(scene, engine);
        }
    }
    // The callback is optional and runs before the dialog closes.
    if (RequestRender)
        RequestRender();
    accept();
}

}
