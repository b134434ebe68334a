#include "pricing/ui/SimplePriceMakingDlg.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "pricing/ui/CompositionTab.h"
#include "pricing/ui/PriceTables.h"
#include "pricing/ui/PricingForms.h"
#include "pricing/ui/SpecificationReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace Pricing {

TSimplePriceMakingDlg::TSimplePriceMakingDlg(TPriceContext context, QWidget *parent)
    : TNkForm(parent), FContext(std::move(context))
{
    setObjectName(QStringLiteral("SimplePriceMakingDlg"));
    setWindowTitle(QStringLiteral("Ценообразование"));
    resize(686, 619);
    FObjects = new TPriceTableModel(Lists, TPriceTableModel::Objects, this);
    FLongItems = new TPriceTableModel(Lists, TPriceTableModel::LongItems, this);
    FAtts = new TPriceTableModel(Lists, TPriceTableModel::Atts, this);
    for (TPriceTableModel *m : {FObjects, FLongItems, FAtts}) m->Changed = [this] { RecalcTotal(); };

    auto *layout = new QVBoxLayout(this);
    MainPages = new QTabWidget(this);
    MainPages->setObjectName(QStringLiteral("MainPages"));
    layout->addWidget(MainPages);
    // The composition and work tabs are not offered in this configuration.
    auto *project = new QWidget(MainPages);
    project->setObjectName(QStringLiteral("MorvaTab"));
    MainPages->addTab(project, QStringLiteral("Проект"));
    auto *page = new QVBoxLayout(project);

    page->addWidget(new QLabel(QStringLiteral("Предметный ряд"), project));
    ObjectDBGrid = MakeGrid(FObjects);
    ObjectDBGrid->setObjectName(QStringLiteral("ObjectDBGrid"));
    page->addWidget(ObjectDBGrid, 3);

    page->addWidget(new QLabel(QStringLiteral("Дополнения"), project));
    auto *atts = new QHBoxLayout;
    MorvaAttsDBGrid = MakeGrid(FAtts);
    MorvaAttsDBGrid->setObjectName(QStringLiteral("MorvaAttsDBGrid"));
    atts->addWidget(MorvaAttsDBGrid, 1);
    auto *attButtons = new QVBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Добавить"), project);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Удалить"), project);
    Button3->setObjectName(QStringLiteral("Button3"));
    attButtons->addWidget(Button2);
    attButtons->addWidget(Button3);
    attButtons->addStretch();
    atts->addLayout(attButtons);
    page->addLayout(atts, 2);

    page->addWidget(new QLabel(QStringLiteral("Длинномеры"), project));
    VarLengthDBGrid = MakeGrid(FLongItems);
    VarLengthDBGrid->setObjectName(QStringLiteral("VarLengthDBGrid"));
    page->addWidget(VarLengthDBGrid, 2);

    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Итого:"), project));
    FloatEdit1 = new TFloatEdit(project);
    FloatEdit1->setObjectName(QStringLiteral("FloatEdit1"));
    FloatEdit1->WriteMin(-1e20);
    FloatEdit1->WriteMax(1e20);
    FloatEdit1->SetSpinWidth(0);
    FloatEdit1->setReadOnly(true);
    FloatEdit1->setEnabled(false);
    foot->addWidget(FloatEdit1);
    foot->addStretch();
    btnMorvaSpc = new QPushButton(QStringLiteral("Спецификация"), project);
    btnMorvaSpc->setObjectName(QStringLiteral("btnMorvaSpc"));
    Button4 = new QPushButton(QStringLiteral("Надбавки"), project);
    Button4->setObjectName(QStringLiteral("Button4"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), project);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {btnMorvaSpc, Button4, CloseBtn}) {
        b->setAutoDefault(false);
        foot->addWidget(b);
    }
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    page->addLayout(foot);

    // "Состав" is built but not offered.
    DetailTab = new TCompositionTab(Composition, Lists.Atts, MainPages);
    DetailTab->RecalcTotal = [this] { RecalcTotal(); };
    MainPages->setTabVisible(MainPages->addTab(DetailTab, QStringLiteral("Состав")), false);

    connect(btnMorvaSpc, &QPushButton::clicked, this, &TSimplePriceMakingDlg::btnMorvaSpcClick);
    connect(Button4, &QPushButton::clicked, this, &TSimplePriceMakingDlg::AddSumButtonClick);
    connect(Button2, &QPushButton::clicked, this, &TSimplePriceMakingDlg::AddAttsBtnClick);
    connect(Button3, &QPushButton::clicked, this, &TSimplePriceMakingDlg::DelAttsBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    FinishCreate();
}

TSimplePriceMakingDlg::~TSimplePriceMakingDlg() = default;

QTableView *TSimplePriceMakingDlg::MakeGrid(TPriceTableModel *model)
{
    auto *grid = new QTableView(this);
    grid->setModel(model);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    for (int c = 0; c < model->columnCount(); ++c) grid->setColumnWidth(c, model->ColumnWidth(c));
    // The name takes what the window gives beyond the other columns.
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return grid;
}

std::vector<TSurcharge> TSimplePriceMakingDlg::Surcharges() const
{
    return FContext.Tables ? CatalogueSurcharges(*FContext.Tables) : std::vector<TSurcharge>{};
}

void TSimplePriceMakingDlg::CollectProject(CHierarchyTree &tree, const TPriceLists::TIsOpening &isOpening)
{
    Lists.CollectProject(tree, static_cast<double>(FContext.Unit->Rate), isOpening);
    FObjects->Reload();
    FLongItems->Reload();
    FAtts->Reload();
    DetailTab->Reload();
    RecalcTotal();
}

void TSimplePriceMakingDlg::RecalcTotal()
{
    Lists.RecalcTotal(Surcharges());
    FloatEdit1->WriteValue(Lists.Total);
    DetailTab->ShowSummary(Lists.Total);
}

void TSimplePriceMakingDlg::showEvent(QShowEvent *event)
{
    RecalcTotal();
    TNkForm::showEvent(event);
}

void TSimplePriceMakingDlg::btnMorvaSpcClick()
{
    std::unique_ptr<ISpecificationSink> sink;
    if (FContext.MakeSink) sink = FContext.MakeSink();
    else {
        auto preview = std::make_unique<TSpecificationPreview>(this);
        preview->AskPdfFile = AskPdfFile;
        sink = std::move(preview);
    }
    PrintSpecification(Lists, Surcharges(), FContext.Unit->Currency, FContext.Order ? FContext.Order() : TOrderTexts{},
                       *sink);
    RecalcTotal();
}

void TSimplePriceMakingDlg::AddSumButtonClick()
{
    if (FContext.Tables) {
        TFormDBAddition form(*FContext.Tables, this);
        form.exec();
        if (FContext.SaveCatalogue) FContext.SaveCatalogue();
    }
    RecalcTotal();
}

void TSimplePriceMakingDlg::AddAttsBtnClick()
{
    std::vector<TChosenAtt> rows = FContext.Tables ? CatalogueAtts(*FContext.Tables) : std::vector<TChosenAtt>{};
    for (TChosenAtt &r : rows) r.Ticked = Lists.HasAtt(r.Name);
    bool chosen = false;
    if (ChooseAtts) chosen = ChooseAtts(rows);
    else if (FContext.Tables) {
        TFormDBAtts form(*FContext.Tables, rows, this);
        form.exec();
        rows = form.Chosen();
        if (FContext.SaveCatalogue) FContext.SaveCatalogue();
        chosen = true;
    }
    if (!chosen) return;
    Lists.ApplyChosenAtts(rows, 0);
    FAtts->Reload();
    RecalcTotal();
}

void TSimplePriceMakingDlg::DelAttsBtnClick()
{
    const QModelIndex current = MorvaAttsDBGrid->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (row < 0 || row >= static_cast<int>(Lists.Atts.size())) return;
    Lists.Atts.erase(Lists.Atts.begin() + row);
    FAtts->Reload();
    RecalcTotal();
}

void TSimplePriceMakingDlg::StorePricesToScene() { Lists.StorePricesToScene(static_cast<double>(FContext.Unit->Rate)); }

void TSimplePriceMakingDlg::ClearAccompanying()
{
    Lists.Atts.clear();
    FAtts->Reload();
}

void TSimplePriceMakingDlg::done(int result)
{
    // An edit still open in a grid counts.
    for (QTableView *grid : {ObjectDBGrid, MorvaAttsDBGrid, VarLengthDBGrid}) grid->setCurrentIndex(QModelIndex());
    if (FContext.StoreComposition) FContext.StoreComposition(Composition, Lists.Atts);
    StorePricesToScene();
    TNkForm::done(result);
}

}
