/*
 * Shows an article's variants as a grid of prices for one group, with types as columns and colour
 * pairs as rows, in one of two modes. In the chooser a click on a priced cell applies that variant
 * to the target objects as one undo step; in the editor the cells can be typed in and saved for
 * the group. Loading fills Context, then Fill builds headers, groups and prices and fits the
 * sizes. Grid positions are indexes into Context's types and colours, so the two must keep the
 * same order. FLoading keeps the list and cell handlers quiet meanwhile.
 */
#include "objects/ui/FormSelectVariant.h"

#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "objects/ObjectTables.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QFontMetrics>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Objects {

namespace {
// Used for the grid's rows and again in FitGrid's height sum, which is right only while both use
// the same value.
constexpr int DefaultRowHeight = 20;
}

TFormSelectVariant::TFormSelectVariant(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSelectVariant"));
    setWindowTitle(TranslateText(QStringLiteral("Варианты исполнения")));
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(853, 363);
    sgVariant = new QTableWidget(this);
    sgVariant->setObjectName(QStringLiteral("sgVariant"));
    sgVariant->horizontalHeader()->setDefaultSectionSize(96);
    sgVariant->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    lbVid = new QListWidget(this);
    lbVid->setObjectName(QStringLiteral("lbVid"));
    lbVid->setMaximumWidth(160);
    btSave = new QPushButton(TranslateText(QStringLiteral("Сохранить")), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btClose = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto *side = new QVBoxLayout;
    lblVid = new QLabel(TranslateText(QStringLiteral("Тип")), this);
    lblVid->setObjectName(QStringLiteral("lblVid"));
    side->addWidget(lblVid);
    side->addWidget(lbVid, 1);
    side->addWidget(btSave);
    side->addWidget(btClose);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(sgVariant, 1);
    layout->addLayout(side);
    connect(lbVid, &QListWidget::currentRowChanged, this, [this] {
        if (!FLoading) FillPrices();
    });
    connect(sgVariant, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (FLoading) return;
        if (FSelectMode) {
            // The signal counts cells from 0, while PickCell and CellKey count from 1.
            PickCell(c + 1, r + 1);
            return;
        }
        const QTableWidgetItem *item = sgVariant->item(r, c);
        // In the editor a click only remembers the key and price of a priced cell; clicking an
        // empty one keeps the former pick.
        if (item && !item->text().isEmpty()) {
            FVariantKey = CellKey(c + 1, r + 1);
            FVariantPrice = item->text();
        }
    });
    connect(btSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { close(); });
    // Comes last because it reaches into the grid and the save button, which must exist by then.
    SetSelectMode(true);
}

// Changes how the grid behaves but not what it holds. Fill chooses the headers and groups by this
// mode, so set it before loading.
void TFormSelectVariant::SetSelectMode(bool chooser)
{
    FSelectMode = chooser;
    sgVariant->setEditTriggers(chooser ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    btSave->setVisible(!chooser);
}

// With no current entry the result equals the empty code of the first group.
QString TFormSelectVariant::SelectedGroup() const
{
    const QListWidgetItem *item = lbVid->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Column header "A" and row header "B/C" give the key "A/B/C", the form that SplitVariantKey takes
// apart. Both arguments count from 1.
QString TFormSelectVariant::CellKey(int column, int row) const
{
    const QTableWidgetItem *h = sgVariant->horizontalHeaderItem(column - 1), *v = sgVariant->verticalHeaderItem(row - 1);
    return (h ? h->text() : QString()) + QLatin1Char('/') + (v ? v->text() : QString());
}

// A null node or tree leaves the former grid as it is.
void TFormSelectVariant::LoadForObject(CFurnitureNode *node, CFurnitureTree *tree, const QString &key)
{
    if (!node || !tree) return;
    FTree = tree;
    LoadForArticle(node->GetAbout()->m_Product.article, key);
}

void TFormSelectVariant::LoadForArticle(const QString &article, const QString &key)
{
    if (!FDb) return;
    Context.Load(*FDb, article);
    Fill(key);
}

void TFormSelectVariant::Fill(const QString &key)
{
    FLoading = true;
    // This removes the headers as well as the cells but keeps the row and column counts, which are
    // set below.
    sgVariant->clear();
    QStringList columns, rows;
    for (const TDBRowType *t : Context.Types) columns << t->Type;
    for (const TDBRowColor *c : Context.Colours) rows << c->ColorK + QLatin1Char('/') + c->ColorF;
    // The editor of an article without variants offers the names the tables know.
    if (!FSelectMode && columns.isEmpty()) columns = FallbackHeaders(true);
    // Load keeps only types and colours that variants use, so both lists are empty together. These
    // names are headers only: FillPrices goes by the context and writes nothing under them.
    if (!FSelectMode && rows.isEmpty()) rows = FallbackHeaders(false);
    // At least one column and one row remain even when there are no names to show.
    sgVariant->setColumnCount(std::max<int>(1, int(columns.size())));
    sgVariant->setRowCount(std::max<int>(1, int(rows.size())));
    sgVariant->setHorizontalHeaderLabels(columns);
    sgVariant->setVerticalHeaderLabels(rows);
    lbVid->clear();
    const QStringList codes = Context.GroupCodes();
    for (const TVariantGroup &g : VariantGroups()) {
        // The chooser lists only groups that the article's variants carry; the editor lists all,
        // so that a group without prices can be given some.
        if (FSelectMode && !codes.contains(g.Code)) continue;
        auto *item = new QListWidgetItem(TranslateText(QString::fromUtf8(g.Name)), lbVid);
        item->setData(Qt::UserRole, g.Code);
    }
    if (lbVid->count() > 0) lbVid->setCurrentRow(0);
    // Called directly because FLoading holds back the list's own handler when row 0 becomes
    // current.
    FillPrices();
    QString type, body, front;
    SplitVariantKey(key, type, body, front);
    // Of equal names the last is taken. A key that matches no column or no row leaves the current
    // cell alone. Setting the cell sends no click, so nothing is applied to an object here.
    const int c = int(columns.lastIndexOf(type)), r = int(rows.lastIndexOf(body + QLatin1Char('/') + front));
    if (c >= 0 && r >= 0) sgVariant->setCurrentCell(r, c);
    FitGrid();
    FLoading = false;
}

// Gives each name once, in table order. A table of 100 rows or more gives none, and Fill then
// shows a single unnamed column or row.
QStringList TFormSelectVariant::FallbackHeaders(bool types) const
{
    QStringList names;
    if (!FDb) return names;
    const auto add = [&](const QString &name) {
        if (!names.contains(name)) names << name;
    };
    if (types) {
        if (FDb->DBTableType->Rows.size() < 100)
            for (const TDBRowType *t : FDb->DBTableType->Rows) add(t->Type);
    } else if (FDb->DBTableColor->Rows.size() < 100) {
        for (const TDBRowColor *c : FDb->DBTableColor->Rows) add(c->ColorK + QLatin1Char('/') + c->ColorF);
    }
    return names;
}

void TFormSelectVariant::FitGrid()
{
    // Widths are measured in the grid's own font, with spare room added: a row header text of 80
    // pixels makes the header column 100 wide, a cell text of 50 makes its column at least 60.
    const QFontMetrics metrics(sgVariant->font());
    // The colour pairs' column, then each type's column as wide as its texts.
    int first = 10;
    for (int r = 0; r < sgVariant->rowCount(); ++r)
        if (const QTableWidgetItem *h = sgVariant->verticalHeaderItem(r))
            first = std::max(first, metrics.horizontalAdvance(h->text()) + 20);
    sgVariant->verticalHeader()->setFixedWidth(first);
    int total = first;
    for (int c = 0; c < sgVariant->columnCount(); ++c) {
        int width = 20;
        const QTableWidgetItem *h = sgVariant->horizontalHeaderItem(c);
        if (h) width = std::max(width, metrics.horizontalAdvance(h->text()) + 10);
        for (int r = 0; r < sgVariant->rowCount(); ++r)
            if (const QTableWidgetItem *item = sgVariant->item(r, c)) width = std::max(width, metrics.horizontalAdvance(item->text()) + 10);
        sgVariant->setColumnWidth(c, width);
        total += width;
    }
    // The chooser is as big as its grid; the editor's grid fills the window.
    if (!FSelectMode) {
        // Undoes the fixed height and minimum width that the chooser set, which would otherwise
        // keep the editor's grid from following the window.
        sgVariant->setMinimumSize(0, 0);
        sgVariant->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int main = MainWindowWidth ? MainWindowWidth() : 1600;
    int width = total + 50;
    if (width >= main) width = first + main;
    // Counts one row more than the grid has, plus 30: four rows give 20 * 5 + 30 = 130.
    sgVariant->setFixedHeight(DefaultRowHeight * (sgVariant->rowCount() + 1) + 30);
    sgVariant->setMinimumWidth(width);
}

void TFormSelectVariant::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lblVid->show();
    lbVid->show();
    btSave->setVisible(!FSelectMode);
    btClose->setVisible(!FSelectMode);
    if (FSelectMode) {
        sgVariant->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FitGrid();
        // As tall as the grid and half its panel again, as wide as the grid.
        const int panel = lbVid->sizeHint().height();
        // Reads the minimum width and height that FitGrid has just set, so the order matters. A
        // grid 750 wide with the list's 160 gives a window of 940.
        resize(sgVariant->minimumWidth() + lbVid->maximumWidth() + 30, sgVariant->height() + panel + panel / 2);
    } else {
        sgVariant->setEditTriggers(QAbstractItemView::AllEditTriggers);
        FitGrid();
        resize(825, 676);
        // The editor opens with no pick, so one left from an earlier showing is not mistaken for a
        // new one.
        FVariantKey.clear();
        FVariantPrice.clear();
    }
}

void TFormSelectVariant::RenderAfterUndo()
{
    if (RequestRender) RequestRender();
}

// The grid owns its items and deletes the old one on setItem. Each call therefore replaces the
// cell texts with the stored prices, including prices typed but not saved.
void TFormSelectVariant::FillPrices()
{
    const QString group = SelectedGroup();
    for (int c = 0; c < int(Context.Types.size()); ++c)
        for (int r = 0; r < int(Context.Colours.size()); ++r)
            sgVariant->setItem(r, c, new QTableWidgetItem(Context.PriceText(Context.Types[std::size_t(c)]->Index,
                                                                            Context.Colours[std::size_t(r)]->Index, group)));
}

bool TFormSelectVariant::PickCell(int column, int row)
{
    const QTableWidgetItem *item = sgVariant->item(row - 1, column - 1);
    if (!item || item->text().isEmpty()) return false;
    std::vector<CFurnitureNode *> targets;
    // A node set on the dialog takes precedence over the current selection.
    if (FNode) targets.push_back(FNode);
    else if (SelectedObjects) targets = SelectedObjects();
    // Returns before BeginAdd, so a click without a target opens no undo group.
    if (targets.empty()) return false;
    const QString key = CellKey(column, row);
    if (ShowPickedCell) ShowPickedCell(item->text(), key);
    // Every SetVariant below adds its record to this group, so one undo takes back the change of
    // all the objects.
    UndoRedo::BeginAdd(12, TranslateText(QStringLiteral("Смена варианта исполнения")));
    // Undo and redo of the change show it in the views at once.
    const auto close = [this] { UndoRedo::EndAddWithHooks({}, [this](UndoRedo::TCAUndoRedo *) { RenderAfterUndo(); }); };
    bool applied = false;
    try {
        for (CFurnitureNode *node : targets) {
            // Each object takes the key within its own article.
            TVariantContext own;
            own.Load(*FDb, node->GetAbout()->m_Product.article);
            // The call stands on the right of |=, so it runs for each target even after one has
            // succeeded. The result is true when at least one object took the variant; an article
            // that lacks it stays unchanged.
            applied |= ApplyVariantKey(own, node, key, SelectedGroup());
        }
    } catch (...) {
        // An exception must not leave the undo group open, so it is closed before the exception
        // goes on.
        close();
        throw;
    }
    close();
    RenderAfterUndo();
    return applied;
}

// The grid is not refilled afterwards: SaveGroupPrices keeps the context's types and colours, so
// the cells still match it.
void TFormSelectVariant::SaveClick()
{
    if (!FDb) return;
    // The empty button text leaves the dialog without a cancel button, so a save cannot be stopped
    // between the deleting and the adding of rows.
    QProgressDialog progress(TranslateText(QStringLiteral("Текущее действие:")), QString(), 0, 1, this);
    progress.setWindowTitle(TranslateText(QStringLiteral("Сохранение вариантов исполнения")));
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    TPriceSaveProgress steps;
    steps.Stage = [&progress](const QString &stage, int count) {
        progress.setLabelText(TranslateText(QStringLiteral("Текущее действие:")) + QLatin1Char(' ') + stage);
        // A stage without steps still gets a range of 0 to 1, because Qt shows a range of 0 to 0
        // as a busy bar.
        progress.setRange(0, std::max(1, count));
        progress.setValue(0);
    };
    steps.Step = [&progress] { progress.setValue(std::min(progress.maximum(), progress.value() + 1)); };
    // The grid's columns and rows are the context's types and colour pairs, in order.
    SaveGroupPrices(*FDb, Context, SelectedGroup(),
                    [this](std::size_t type, std::size_t colour) {
                        // The table takes the row first, so colour comes before type here, the
                        // reverse of the callback's own order.
                        const QTableWidgetItem *item = sgVariant->item(int(colour), int(type));
                        return item ? item->text() : QString();
                    },
                    steps);
    progress.setValue(progress.maximum());
}

}
