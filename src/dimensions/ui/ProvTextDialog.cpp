/*
 * Shows a library of prepared texts as an editable tree and a two-column grid, and carries the
 * user's edits straight into the library in memory. FCurrentFolder is the shared state: a tree
 * click, a rename or a new folder sets it, FillGrid shows its texts and the text commands act on
 * it. It is a raw pointer into the library's folder containers, so handlers that add or delete
 * folders set it anew before BuildTree runs. FFilling mutes the change handlers while the widgets
 * are filled by code. Edits mark the library as changed, and the destructor saves by that mark.
 */
#include "dimensions/ui/ProvTextDialog.h"

#include "framework/Translate.h"

#include <QAction>
#include <QHBoxLayout>
#include <functional>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Dimensions {

namespace {
// A tree item keeps the path of its folder: the indices from the root.
constexpr int ProvPathRole = Qt::UserRole + 1;
}

// The library is loaded first, since the tree and the grid are filled from it at the end. The
// signals are already connected by then, and only FFilling keeps that first fill from being taken
// for user edits.
TProvText::TProvText(const QString &fileName, QWidget *parent) : TNkForm(parent), FFileName(fileName)
{
    setObjectName(QStringLiteral("ProvText"));
    setWindowTitle(QStringLiteral("Предопределенный текст"));
    FLibrary.Load(fileName, &LoadMessage);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    AddMenu = bar->addMenu(QStringLiteral("Добавить"));
    AddMenu->setObjectName(QStringLiteral("Add1"));
    AddMenu->addAction(QStringLiteral("Папку"), this, [this] { N7Click(); });
    AddMenu->addAction(QStringLiteral("Текст"), this, [this] { N8Click(); });
    layout->setMenuBar(bar);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *tools = new QHBoxLayout;
    struct TTool {
        const char *Name, *Hint;
        void (TProvText::*Run)();
    } const toolList[] = {{"btnAddFolder", "Добавить папку", &TProvText::N7Click},
                          {"btnDeleteFolder", "Удалить папку", &TProvText::N10Click},
                          {"btnAddText", "Добавить текст", &TProvText::N8Click},
                          {"btnDeleteText", "Удалить текст", &TProvText::N13Click}};
    for (const TTool &t : toolList) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(t.Name));
        b->setText(QString::fromUtf8(t.Hint));
        b->setToolTip(QString::fromUtf8(t.Hint));
        // The member pointer is copied into the lambda because the table is local to the
        // constructor and is gone when the button is clicked.
        connect(b, &QToolButton::clicked, this, [this, run = t.Run] { (this->*run)(); });
        tools->addWidget(b);
    }
    left->addLayout(tools);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setProperty(TagProperty, KeepTreeTextsTag);
    left->addWidget(TreeView1);
    body->addLayout(left);
    NameTextList = new QTableWidget(2, 2, this);
    NameTextList->setObjectName(QStringLiteral("NameTextList"));
    NameTextList->setProperty(KeepTextsProperty, true);
    NameTextList->verticalHeader()->hide();
    NameTextList->horizontalHeader()->setStretchLastSection(true);
    // Its first row is the header, as the grid shows it.
    NameTextList->horizontalHeader()->hide();
    body->addWidget(NameTextList, 1);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The tree's and the grid's own menus.
    struct TItem {
        QWidget *Owner;
        const char *Name, *Text;
        void (TProvText::*Run)();
    } const menuItems[] = {{TreeView1, "mnuNewFolder", "Новая папка", &TProvText::N7Click},
                           {TreeView1, "mnuRenameFolder", "Переименовать папку", &TProvText::N11Click},
                           {TreeView1, "mnuDeleteFolder", "Удалить папку", &TProvText::N10Click},
                           {NameTextList, "mnuNewText", "Новый  текст", &TProvText::N8Click},
                           {NameTextList, "mnuDeleteText", "Удалить текст", &TProvText::N13Click}};
    for (const TItem &m : menuItems) {
        auto *action = new QAction(QString::fromUtf8(m.Text), m.Owner);
        action->setObjectName(QString::fromLatin1(m.Name));
        connect(action, &QAction::triggered, this, [this, run = m.Run] { (this->*run)(); });
        m.Owner->addAction(action);
        // Under this policy Qt builds the right-click menu from the widget's own actions, so
        // adding an action above is enough and no QMenu has to be kept.
        m.Owner->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    connect(ok, &QPushButton::clicked, this, &TProvText::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TProvText::BitBtn2Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TProvText::TreeView1Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TProvText::TreeView1DblClick);
    connect(TreeView1, &QTreeWidget::itemChanged, this, &TProvText::TreeView1Edited);
    connect(NameTextList, &QTableWidget::currentCellChanged, this, &TProvText::NameTextListSelectCell);
    connect(NameTextList, &QTableWidget::cellChanged, this, &TProvText::NameTextListSetEditText);
    FCurrentFolder = FLibrary.Root.Folders.empty() ? nullptr : &FLibrary.Root.Folders.front();
    BuildTree();
    FillGrid();
    FinishCreate();
}

// Saved when changed: another toolbar's dialog may have written the file meanwhile.
TProvText::~TProvText()
{
    // Cancelled is not looked at: edits made before "Отмена" are kept too, as that button only
    // withdraws the choice of a text.
    if (FLibrary.Changed && !FFileName.isEmpty()) FLibrary.Save(FFileName);
}

// ChosenText is already set by FillGrid or by the last cell chosen, so there is nothing to collect
// here.
void TProvText::BitBtn1Click()
{
    Cancelled = false;
    accept();
}

void TProvText::BitBtn2Click()
{
    Cancelled = true;
    reject();
}

// Only opens the in-place editor; the finished name arrives through itemChanged in
// TreeView1Edited. The null check serves N11Click, which passes the current item even when there
// is none.
void TProvText::TreeView1DblClick(QTreeWidgetItem *item)
{
    if (item) TreeView1->editItem(item, 0);
}

void TProvText::N11Click() { TreeView1DblClick(TreeView1->currentItem()); }

// itemChanged also fires for the text, path and flags that BuildTree sets, hence the FFilling
// test. Without it, building the tree would rename folders and mark the library as changed.
void TProvText::TreeView1Edited(QTreeWidgetItem *item)
{
    if (FFilling) return;
    if (TFolderText *f = FolderOf(item)) {
        f->Rename(item->text(0));
        FCurrentFolder = f;
        FLibrary.Changed = true;
    }
}

// Row 0 is the header, so row r stands for Texts[r - 1]: with three texts, row 2 chooses Texts[1].
// The header row, and row -1 when no cell is current, clear the choice.
void TProvText::NameTextListSelectCell(int row)
{
    if (FFilling || !FCurrentFolder) return;
    ChosenText = row >= 1 && row <= int(FCurrentFolder->Texts.size()) ? FCurrentFolder->Texts[size_t(row - 1)].Text : QString();
}

void TProvText::NameTextListSetEditText(int row, int column)
{
    if (FFilling || !FCurrentFolder || row < 1 || row > int(FCurrentFolder->Texts.size())) return;
    TName_Text &t = FCurrentFolder->Texts[size_t(row - 1)];
    const QString value = NameTextList->item(row, column)->text();
    // A text is renamed through its folder, which can refuse, while an explanation is stored
    // directly. A refusal returns before the library is marked as changed.
    if (column == 0 && !FCurrentFolder->RenameText(t.Text, value)) {
        // Another text has that value: the cell shows the text again.
        FillGrid();
        return;
    }
    if (column == 1) t.Explanation = value;
    FLibrary.Changed = true;
}

// Follows the stored indices down from the root: the path {1, 0} gives Root.Folders[1].Folders[0].
// An index out of range gives null, and so does a null item.
TFolderText *TProvText::FolderOf(QTreeWidgetItem *item)
{
    if (!item) return nullptr;
    TFolderText *f = &FLibrary.Root;
    for (const QVariant &v : item->data(0, ProvPathRole).toList()) {
        const int i = v.toInt();
        if (i < 0 || size_t(i) >= f->Folders.size()) return nullptr;
        f = &f->Folders[size_t(i)];
    }
    return f;
}

// The paths are positions, so the tree must be rebuilt after folders are added or removed, or its
// items would lead to other folders. FCurrentFolder must be valid or null beforehand, as the item
// to select is found by its address.
void TProvText::BuildTree()
{
    FFilling = true;
    TreeView1->clear();
    QTreeWidgetItem *current = nullptr;
    // A std::function, since the lambda calls itself by name. Each level extends its own copy of
    // the path, so siblings do not see each other's indices.
    std::function<void(QTreeWidgetItem *, TFolderText &, QVariantList)> add = [&](QTreeWidgetItem *parent, TFolderText &folder, QVariantList path) {
        for (size_t i = 0; i < folder.Folders.size(); ++i) {
            QVariantList p = path;
            p << int(i);
            auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
            item->setText(0, folder.Folders[i].Name);
            item->setData(0, ProvPathRole, p);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            if (&folder.Folders[i] == FCurrentFolder) current = item;
            add(item, folder.Folders[i], p);
        }
    };
    add(nullptr, FLibrary.Root, {});
    TreeView1->expandAll();
    // N11Click edits the current item, so this selection is what lets N7Click open the name of the
    // folder just added.
    if (current) TreeView1->setCurrentItem(current);
    FFilling = false;
}

// Also resets the choice to the folder's first text, so whoever calls it after an edit loses the
// earlier choice.
void TProvText::FillGrid()
{
    if (!FCurrentFolder) return;
    FFilling = true;
    const auto &texts = FCurrentFolder->Texts;
    ChosenText = texts.empty() ? QString() : texts.front().Text;
    NameTextList->clearContents();
    // One row more than the texts, for the header: three texts take four rows. An empty folder
    // still gets two, the header and a blank row, and the grid is disabled.
    NameTextList->setRowCount(texts.empty() ? 2 : int(texts.size()) + 1);
    NameTextList->setEnabled(!texts.empty());
    const auto cell = [this](int r, int c, const QString &text, bool header) {
        auto *item = new QTableWidgetItem(text);
        // With only the enabled flag, the header cells can be neither edited nor selected.
        if (header) item->setFlags(Qt::ItemIsEnabled);
        NameTextList->setItem(r, c, item);
    };
    cell(0, 0, TranslateText(QStringLiteral("Импортируемый текст")), true);
    cell(0, 1, TranslateText(QStringLiteral("Пояснение")), true);
    for (size_t r = 0; r < texts.size(); ++r) {
        cell(int(r) + 1, 0, texts[r].Text, false);
        cell(int(r) + 1, 1, texts[r].Explanation, false);
    }
    FFilling = false;
}

void TProvText::TreeView1Click(QTreeWidgetItem *item)
{
    FCurrentFolder = FolderOf(item);
    // FillGrid returns at once without a folder, so the old choice has to be cleared here.
    if (!FCurrentFolder) ChosenText.clear();
    FillGrid();
}

void TProvText::N7Click()
{
    const QString name = FLibrary.NewFolder();
    if (name.isEmpty()) return;
    // Taken anew from the end of the top level, because adding a folder may move the others in
    // memory. An empty name above means there is no new folder to show.
    FCurrentFolder = &FLibrary.Root.Folders.back();
    BuildTree();
    FillGrid();
    // The new folder's name is put up for editing at once.
    N11Click();
}

void TProvText::N10Click()
{
    if (!FCurrentFolder) return;
    // Only a top-level folder of that name goes; a nested one stays.
    if (FLibrary.Root.RemoveFolder(FCurrentFolder->Name)) FLibrary.Changed = true;
    // Dropped even if nothing was removed, since a removal can destroy or shift the folder it
    // points to. BuildTree then selects nothing.
    FCurrentFolder = nullptr;
    BuildTree();
}

void TProvText::N8Click()
{
    if (!FCurrentFolder) return;
    if (FCurrentFolder->AddText(TranslateText(QStringLiteral("Новый текст")))) FLibrary.Changed = true;
    FillGrid();
}

// The text is found by its value, not by its row. After the refill the first text left is the
// chosen one.
void TProvText::N13Click()
{
    if (!FCurrentFolder) return;
    if (FCurrentFolder->RemoveText(ChosenText)) FLibrary.Changed = true;
    FillGrid();
}

// FillGrid makes the current folder's first text the choice, so "Ok" without a click returns that
// one. Adding from the menu is off while choosing, and Cancelled is reset because the same dialog
// can be opened again.
bool TProvText::Execute()
{
    AddMenu->setEnabled(false);
    FillGrid();
    Cancelled = false;
    const int result = RunModal ? RunModal() : exec();
    AddMenu->setEnabled(true);
    return result == QDialog::Accepted && !Cancelled;
}

}
