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
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Objects {

TFormSelectVariant::TFormSelectVariant(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSelectVariant"));
    setWindowTitle(TranslateText(QStringLiteral("Варианты исполнения")));
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(853, 363);
    sgVariant = new QTableWidget(this);
    sgVariant->setObjectName(QStringLiteral("sgVariant"));
    sgVariant->horizontalHeader()->setDefaultSectionSize(96);
    sgVariant->verticalHeader()->setDefaultSectionSize(20);
    lbVid = new QListWidget(this);
    lbVid->setObjectName(QStringLiteral("lbVid"));
    lbVid->setMaximumWidth(160);
    btSave = new QPushButton(TranslateText(QStringLiteral("Сохранить")), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btClose = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(TranslateText(QStringLiteral("Тип")), this));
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
            PickCell(c + 1, r + 1);
            return;
        }
        const QTableWidgetItem *item = sgVariant->item(r, c);
        if (item && !item->text().isEmpty()) {
            FVariantKey = CellKey(c + 1, r + 1);
            FVariantPrice = item->text();
        }
    });
    connect(btSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { close(); });
    SetSelectMode(true);
}

void TFormSelectVariant::SetSelectMode(bool chooser)
{
    FSelectMode = chooser;
    sgVariant->setEditTriggers(chooser ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    btSave->setVisible(!chooser);
}

QString TFormSelectVariant::SelectedGroup() const
{
    const QListWidgetItem *item = lbVid->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString TFormSelectVariant::CellKey(int column, int row) const
{
    const QTableWidgetItem *h = sgVariant->horizontalHeaderItem(column - 1), *v = sgVariant->verticalHeaderItem(row - 1);
    return (h ? h->text() : QString()) + QLatin1Char('/') + (v ? v->text() : QString());
}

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
    sgVariant->clear();
    sgVariant->setColumnCount(int(Context.Types.size()));
    sgVariant->setRowCount(int(Context.Colours.size()));
    QStringList columns, rows;
    for (const TDBRowType *t : Context.Types) columns << t->Type;
    for (const TDBRowColor *c : Context.Colours) rows << c->ColorK + QLatin1Char('/') + c->ColorF;
    sgVariant->setHorizontalHeaderLabels(columns);
    sgVariant->setVerticalHeaderLabels(rows);
    lbVid->clear();
    const QStringList codes = Context.GroupCodes();
    for (const TVariantGroup &g : VariantGroups()) {
        if (FSelectMode && !codes.contains(g.Code)) continue;
        auto *item = new QListWidgetItem(TranslateText(QString::fromUtf8(g.Name)), lbVid);
        item->setData(Qt::UserRole, g.Code);
    }
    if (lbVid->count() > 0) lbVid->setCurrentRow(0);
    FillPrices();
    QString type, body, front;
    SplitVariantKey(key, type, body, front);
    const int c = int(columns.lastIndexOf(type)), r = int(rows.lastIndexOf(body + QLatin1Char('/') + front));
    if (c >= 0 && r >= 0) sgVariant->setCurrentCell(r, c);
    FLoading = false;
}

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
    if (FNode) targets.push_back(FNode);
    else if (SelectedObjects) targets = SelectedObjects();
    if (targets.empty()) return false;
    const QString key = CellKey(column, row);
    UndoRedo::BeginAdd(12, TranslateText(QStringLiteral("Смена варианта исполнения")));
    bool applied = false;
    try {
        for (CFurnitureNode *node : targets) {
            // Each object takes the key within its own article.
            TVariantContext own;
            own.Load(*FDb, node->GetAbout()->m_Product.article);
            applied |= ApplyVariantKey(own, node, key, SelectedGroup());
        }
    } catch (...) {
        UndoRedo::EndAdd(nullptr);
        throw;
    }
    UndoRedo::EndAdd(nullptr);
    if (RequestRender) RequestRender();
    return applied;
}

void TFormSelectVariant::SaveClick()
{
    // The edited prices of the shown group go into the variant table.
    const QString group = SelectedGroup();
    for (int c = 0; c < int(Context.Types.size()); ++c)
        for (int r = 0; r < int(Context.Colours.size()); ++r) {
            const QTableWidgetItem *item = sgVariant->item(r, c);
            if (!item || item->text().trimmed().isEmpty()) continue;
            double price = 0;
            if (!ParsePrice(item->text(), price)) continue;
            for (TDBRowFurn *f : Context.Variants)
                if (f->Type == Context.Types[std::size_t(c)]->Index && f->Color == Context.Colours[std::size_t(r)]->Index &&
                    f->Vid == group) {
                    f->SetCost(price);
                    break;
                }
        }
    FDb->DBTableFurn->Save();
}

}
