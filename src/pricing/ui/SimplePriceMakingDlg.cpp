/*
 * Runs the pricing window: objects, long items and accompanying items are edited in grids over
 * Lists, fittings are shown from Composition, and one total stands below them. CollectProject
 * fills both stores from the project tree; TakeProjectLines restores the accompanying items from
 * saved lines. Edits, added or deleted items and changed surcharges end in RecalcTotal, which
 * takes the figure from Lists and hands it to the total field and the composition tab. The reports
 * read the same two stores. Closing the dialog goes through done(), which writes the composition
 * and the prices back.
 */
#include "pricing/ui/SimplePriceMakingDlg.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "framework/IniFile.h"
#include "infotree/InfoPayloads.h"
#include "pricing/CompositionReports.h"
#include "pricing/WarehouseFile.h"
#include "pricing/ui/CompositionPrints.h"
#include "pricing/ui/CompositionTab.h"
#include "pricing/ui/DataSource.h"
#include "pricing/ui/PriceTables.h"
#include "pricing/ui/PricingForms.h"
#include "pricing/ui/SpecificationReport.h"
#include "scripting/ScriptEngine.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace Pricing {

// The order of construction matters: models come before the sources that wrap them, sources before
// the grids they feed, and the grids before the event filter and the column watch. FScriptObjects
// reads the hooks from FContext, as the parameter has been moved from by then, so FContext has to
// stay declared ahead of it.
TSimplePriceMakingDlg::TSimplePriceMakingDlg(TPriceContext context, QWidget *parent)
    : TNkForm(parent), FContext(std::move(context)), FScriptObjects(FContext.ScriptHooks)
{
    setObjectName(QStringLiteral("SimplePriceMakingDlg"));
    setWindowTitle(QStringLiteral("Ценообразование"));
    resize(686, 619);
    ObjectsData = new TPriceTableModel(Lists, TPriceTableModel::Objects, this);
    VarLengthData = new TPriceTableModel(Lists, TPriceTableModel::LongItems, this);
    AttsData = new TPriceTableModel(Lists, TPriceTableModel::Atts, this);
    // The two hooks put an edited line through TPriceLists::Post; the Changed handler set next for
    // all three models then totals the lists.
    ObjectsData->ObjectBeforePost = [this](TObjectLine &line) { ObjectsDataBeforePost(line); };
    VarLengthData->LongBeforePost = [this](TLongLine &line) { VarLengthDataBeforePost(line); };
    for (TPriceTableModel *m : {ObjectsData, VarLengthData, AttsData}) m->Changed = [this] { VarLengthDataAfterPost(); };
    // The filter is answered by Composition, so the grid may show fewer rows than Lists.Atts
    // holds. Grid rows therefore have to be turned into list rows with ListRow.
    AttsData->FilterRecord = [this](const TAttLine &row) { return AttsDataFilterRecord(row); };
    // Grids are fed through sources rather than straight from the models, so that the list behind
    // a grid can be changed: the composition tab does so with AttsDBSource.
    ObjectsDBSource = new TDataSource(ObjectsData, this);
    VarLengthDBSource = new TDataSource(VarLengthData, this);
    AttsDBSource = new TDataSource(AttsData, this);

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
    ObjectDBGrid = MakeGrid(ObjectsDBSource, ObjectsData);
    ObjectDBGrid->setObjectName(QStringLiteral("ObjectDBGrid"));
    page->addWidget(ObjectDBGrid, 3);

    page->addWidget(new QLabel(QStringLiteral("Дополнения"), project));
    auto *atts = new QHBoxLayout;
    MorvaAttsDBGrid = MakeGrid(AttsDBSource, AttsData);
    MorvaAttsDBGrid->setObjectName(QStringLiteral("MorvaAttsDBGrid"));
    atts->addWidget(MorvaAttsDBGrid, 1);
    auto *attButtons = new QVBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Добавить"), project);
    Button2->setObjectName(QStringLiteral("btnAddItem"));
    Button3 = new QPushButton(QStringLiteral("Удалить"), project);
    Button3->setObjectName(QStringLiteral("btnDeleteItem"));
    attButtons->addWidget(Button2);
    attButtons->addWidget(Button3);
    attButtons->addStretch();
    atts->addLayout(attButtons);
    page->addLayout(atts, 2);

    page->addWidget(new QLabel(QStringLiteral("Длинномеры"), project));
    VarLengthDBGrid = MakeGrid(VarLengthDBSource, VarLengthData);
    VarLengthDBGrid->setObjectName(QStringLiteral("VarLengthDBGrid"));
    page->addWidget(VarLengthDBGrid, 2);

    page->addWidget(new QLabel(QStringLiteral("Фурнитура"), project));
    ProjectFurnData = new TCompositionModel(Composition, TCompositionModel::ProjectFurnData, this);
    FurnitureDBGrid = new QTableView(project);
    FurnitureDBGrid->setObjectName(QStringLiteral("FurnitureDBGrid"));
    // This grid takes its model directly, without a source, which is why it is set up here and not
    // in MakeGrid.
    FurnitureDBGrid->setModel(ProjectFurnData);
    FurnitureDBGrid->verticalHeader()->hide();
    FurnitureDBGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < ProjectFurnData->columnCount(); ++c) FurnitureDBGrid->setColumnWidth(c, ProjectFurnData->ColumnWidth(c));
    FurnitureDBGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    page->addWidget(FurnitureDBGrid, 2);

    cbSmallSpec = new QCheckBox(QStringLiteral("Сокращенная спецификация"), project);
    cbSmallSpec->setObjectName(QStringLiteral("cbSmallSpec"));
    cbSmallSpec->hide();
    page->addWidget(cbSmallSpec);

    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Итого:"), project));
    FloatEdit1 = new TFloatEdit(project);
    FloatEdit1->setObjectName(QStringLiteral("feTotal"));
    // Bounds wide enough for any real total, negative ones included.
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
    Button4->setObjectName(QStringLiteral("btnSurcharges"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), project);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {btnMorvaSpc, Button4, CloseBtn}) {
        // Push buttons in a dialog are auto-default, so Enter in a grid could press one of them.
        // Here Enter has to post the row and total again.
        b->setAutoDefault(false);
        foot->addWidget(b);
    }
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    // The composition prints are not offered.
    PrintReport = new QPushButton(QStringLiteral("Спецификация"), project);
    MaterialsPrint = new QPushButton(QStringLiteral("Материалы"), project);
    DetailPrint = new QPushButton(QStringLiteral("Карта кромления"), project);
    Button1 = new QPushButton(QStringLiteral("Button1"), project);
    // Hidden but still made and connected below, so the members can be used like those of the
    // visible buttons.
    for (QPushButton *b : {PrintReport, MaterialsPrint, DetailPrint, Button1}) {
        b->setAutoDefault(false);
        b->hide();
        foot->addWidget(b);
    }
    page->addLayout(foot);

    // "Состав" is built but not offered.
    DetailTab = new TCompositionTab(Composition, AttsData, AttsDBSource, MainPages);
    // The tab asks for a new total here and gets it back through ShowSummary.
    DetailTab->RecalcTotal = [this] { RecalcTotal(); };
    // The whole project shows the merged accompanying items on "Проект" too (the tab points
    // their source there), where they are read-only and cannot be added or deleted.
    DetailTab->FilterChanged = [this](bool whole) {
        for (QPushButton *b : {Button2, Button3}) b->setEnabled(!whole);
    };
    // The tab's buttons share their handlers with "Добавить", "Удалить" and "Надбавки" on the
    // project page, so a change to a handler affects both pages.
    connect(DetailTab->AddAttsBtn, &QPushButton::clicked, this, &TSimplePriceMakingDlg::AddAttsBtnClick);
    connect(DetailTab->DelAttsBtn, &QPushButton::clicked, this, &TSimplePriceMakingDlg::DelAttsBtnClick);
    connect(DetailTab->AddSumButton, &QPushButton::clicked, this, &TSimplePriceMakingDlg::AddSumButtonClick);
    connect(DetailTab->ExportSkladBtn, &QPushButton::clicked, this, &TSimplePriceMakingDlg::ExportSkladBtnClick);
    // Enter in a grid totals again; so does leaving a column of the accompanying items.
    for (QTableView *grid : {ObjectDBGrid, MorvaAttsDBGrid, VarLengthDBGrid, DetailTab->MaterialsDBGrid, DetailTab->PanelsDBGrid,
                             DetailTab->FurnitureDBGrid, DetailTab->AttsDBGrid})
        grid->installEventFilter(this);
    // The folder where the export dialogs open.
    ExportFolder = Paths::ProgramFolder();
    // addTab returns the new tab's index, which is what setTabVisible hides. The tab stays alive
    // behind it and still takes Reload and ShowSummary.
    MainPages->setTabVisible(MainPages->addTab(DetailTab, QStringLiteral("Состав")), false);
    connect(DetailTab->ExportTo4PU, &QPushButton::clicked, this, &TSimplePriceMakingDlg::ExportTo4PUClick);
    BuildWorkTab();

    connect(btnMorvaSpc, &QPushButton::clicked, this, &TSimplePriceMakingDlg::btnMorvaSpcClick);
    connect(Button4, &QPushButton::clicked, this, &TSimplePriceMakingDlg::AddSumButtonClick);
    connect(Button2, &QPushButton::clicked, this, &TSimplePriceMakingDlg::AddAttsBtnClick);
    connect(Button3, &QPushButton::clicked, this, &TSimplePriceMakingDlg::DelAttsBtnClick);
    // Leaving a column of the accompanying items totals again, whichever list they show.
    const auto watchColumns = [this] {
        connect(MorvaAttsDBGrid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
                &TSimplePriceMakingDlg::MorvaAttsDBGridColExit);
    };
    watchColumns();
    // A view gets another selection model when it is given another model, so the connection made
    // above does not carry over and is made again. The grid has to hold its new model by the time
    // this signal comes.
    connect(AttsDBSource, &TDataSource::DataSetChanged, this, watchColumns);
    // accept() ends in done(), which is where the results are stored.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The handlers' names do not follow the buttons': Button1 runs DetailPrintClick, PrintReport
    // runs Button1Click and DetailPrint runs PrintReportClick. Go by these connections when
    // changing a report.
    connect(Button1, &QPushButton::clicked, this, &TSimplePriceMakingDlg::DetailPrintClick);
    connect(MaterialsPrint, &QPushButton::clicked, this, &TSimplePriceMakingDlg::MaterialsPrintClick);
    connect(PrintReport, &QPushButton::clicked, this, &TSimplePriceMakingDlg::Button1Click);
    connect(DetailPrint, &QPushButton::clicked, this, &TSimplePriceMakingDlg::PrintReportClick);
    FinishCreate();
}

TSimplePriceMakingDlg::~TSimplePriceMakingDlg() = default;

// The source has to feed the grid first: widths and the stretch of column 1 can be set only once
// the view has columns. `model` serves for the column count and widths alone; what the grid shows
// comes from `source`.
QTableView *TSimplePriceMakingDlg::MakeGrid(TDataSource *source, const TPriceTableModel *model)
{
    auto *grid = new QTableView(this);
    source->Feed(grid);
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

// Read from the catalogue at each call and not kept, so changes made in the surcharges form count
// at the next total. Without a catalogue there are none.
std::vector<TSurcharge> TSimplePriceMakingDlg::Surcharges() const
{
    return FContext.Tables ? CatalogueSurcharges(*FContext.Tables) : std::vector<TSurcharge>{};
}

// FContext.Unit has to be set, as its rate is used for both the lists and the fittings. The models
// are reloaded after both stores are filled, and the total comes last because it is worked out
// from them.
void TSimplePriceMakingDlg::CollectProject(CHierarchyTree &tree, const TPriceLists::TIsOpening &isOpening)
{
    const double rate = static_cast<double>(FContext.Unit->Rate);
    Lists.CollectProject(tree, rate, isOpening);
    // Without a source of fittings an empty list is handed over, so the call is made in either
    // case.
    Composition.TakeFittings(FContext.Fittings ? FittingList(FContext.Fittings(), rate) : std::vector<TFittingLine>{});
    ObjectsData->Reload();
    VarLengthData->Reload();
    ProjectFurnData->Reload();
    DetailTab->Reload();
    RecalcTotal();
}

// The field and the tab get the same Lists.Total, so the two cannot show different sums. Call it
// after any change to Lists or to the surcharges.
void TSimplePriceMakingDlg::RecalcTotal()
{
    Lists.RecalcTotal(Surcharges());
    FloatEdit1->WriteValue(Lists.Total);
    DetailTab->ShowSummary(Lists.Total);
}

void TSimplePriceMakingDlg::showEvent(QShowEvent *event)
{
    // Totals before the window appears, so that changes made while it was hidden are in the
    // figure.
    RecalcTotal();
    TNkForm::showEvent(event);
}

void TSimplePriceMakingDlg::btnMorvaSpcClick()
{
    std::unique_ptr<ISpecificationSink> sink;
    // A sink from the context takes the place of the preview. MakeSink, when set, has to return
    // one, since it is dereferenced below.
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
        // Made at the first use and kept for the next ones, as a child of this dialog.
        if (!FAdditionForm) FAdditionForm = new TFormDBAddition(*FContext.Tables, this);
        FAdditionForm->exec();
        // Saved however the form was closed; its result is not looked at. The total follows, as it
        // reads the surcharges from the same tables.
        if (FContext.SaveCatalogue) FContext.SaveCatalogue();
    }
    RecalcTotal();
}

// Offers the catalogue's accompanying items and applies the choice to Lists. ChooseAtts, when set,
// answers instead of the form: it changes the rows in place and returns whether to apply them.
// With neither ChooseAtts nor a catalogue nothing changes.
void TSimplePriceMakingDlg::AddAttsBtnClick()
{
    std::vector<TChosenAtt> rows = FContext.Tables ? CatalogueAtts(*FContext.Tables) : std::vector<TChosenAtt>{};
    // Items already in the list come up ticked, so the rows start from the present state.
    for (TChosenAtt &r : rows) r.Ticked = Lists.HasAtt(r.Name);
    bool chosen = false;
    if (ChooseAtts) chosen = ChooseAtts(rows);
    else if (FContext.Tables) {
        TFormDBAtts form(*FContext.Tables, rows, this);
        form.exec();
        rows = form.Chosen();
        if (FContext.SaveCatalogue) FContext.SaveCatalogue();
        // Closing the form counts as a choice, whatever its result, so its ticks are applied even
        // when it is cancelled.
        chosen = true;
    }
    if (!chosen) return;
    TAttLine added;
    // A blank line is filled in only to learn which ObjectID Composition gives new items at the
    // moment; the rest of the line is not used.
    AttsDataNewRecord(added);
    Lists.ApplyChosenAtts(rows, added.ObjectID);
    DetailTab->Reload();
    RecalcTotal();
}

void TSimplePriceMakingDlg::DelAttsBtnClick()
{
    const QModelIndex current = MorvaAttsDBGrid->currentIndex();
    // The merged items of the whole project are not deleted.
    if (!current.isValid() || AttsDBSource->DataSet() != AttsData) return;
    // Grid and list rows differ once the filter hides something: with the first two items hidden,
    // grid row 0 is item 2 of Lists.Atts. Erasing by the grid row would remove the wrong item.
    const std::size_t row = AttsData->ListRow(current.row());
    if (row >= Lists.Atts.size()) return;
    Lists.Atts.erase(Lists.Atts.begin() + static_cast<std::ptrdiff_t>(row));
    DetailTab->Reload();
    RecalcTotal();
}

// Uses the rate of the same unit that CollectProject collects with, so both directions go by one
// rate.
void TSimplePriceMakingDlg::StorePricesToScene() { Lists.StorePricesToScene(static_cast<double>(FContext.Unit->Rate)); }

// The first saved.Fittings lines are fittings and the rest accompanying items: with 3 of 5, the
// last two go into Lists.Atts. The count is held to the number of lines, so 7 of 5 becomes 5 and
// leaves no items instead of reading past the end. The composition's fittings are emptied, while
// objects and long items stay as they are.
void TSimplePriceMakingDlg::TakeProjectLines(const TPriceInfoLines &saved)
{
    const std::size_t fittings = std::min(saved.Fittings, saved.Lines.size());
    Lists.Atts = AccompanyingFromLines({saved.Lines.begin() + static_cast<std::ptrdiff_t>(fittings), saved.Lines.end()});
    Composition.TakeFittings({});
    ProjectFurnData->Reload();
    DetailTab->Reload();
    RecalcTotal();
}

// Sees a key before the grid does and passes the event on, so the grid still acts on it. Watched
// grids other than the first two, those of the composition tab included, fall to the last branch,
// which only totals.
bool TSimplePriceMakingDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == ObjectDBGrid) ObjectDBGridKeyPress(key);
        else if (watched == VarLengthDBGrid) VarLengthDBGridKeyPress(key);
        else MorvaAttsDBGridKeyPress(key);
    }
    return TNkForm::eventFilter(watched, event);
}

namespace {
// Key_Return is the main key, Key_Enter the one on the number pad.
bool PricingDlgIsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }


// Posts the grid's current row, when it has one.
template <class Line, class Post>
void PricingDlgPostCurrent(QTableView *grid, const TPriceTableModel *model, std::vector<Line> &lines, Post post)
{
    // With no current cell row() is -1, so the bounds check has to come before the line is
    // touched.
    const std::size_t row = model->ListRow(grid->currentIndex().row());
    if (row < lines.size()) post(lines[row]);
    // The line was changed behind the model, which sends no signal for it; the repaint brings the
    // new values up.
    grid->viewport()->update();
}
}

// Posts the current line first and totals second, the same two steps an edit goes through in the
// model's hooks.
void TSimplePriceMakingDlg::ObjectDBGridKeyPress(int key)
{
    if (!PricingDlgIsEnter(key)) return;
    PricingDlgPostCurrent(ObjectDBGrid, ObjectsData, Lists.Objects, [this](TObjectLine &l) { ObjectsDataBeforePost(l); });
    VarLengthDataAfterPost();
}

void TSimplePriceMakingDlg::VarLengthDBGridKeyPress(int key)
{
    if (!PricingDlgIsEnter(key)) return;
    PricingDlgPostCurrent(VarLengthDBGrid, VarLengthData, Lists.LongItems, [this](TLongLine &l) { VarLengthDataBeforePost(l); });
    VarLengthDataAfterPost();
}

// Accompanying items have no posting step here, so Enter only totals.
void TSimplePriceMakingDlg::MorvaAttsDBGridKeyPress(int key)
{
    if (PricingDlgIsEnter(key)) RecalcTotal();
}

// Bound to the change of the current column: moving up or down within one column does not come
// here.
void TSimplePriceMakingDlg::MorvaAttsDBGridColExit() { RecalcTotal(); }

// Post is static and sees this one line only, so the total has to be worked out separately
// afterwards.
void TSimplePriceMakingDlg::ObjectsDataBeforePost(TObjectLine &line) { TPriceLists::Post(line); }

void TSimplePriceMakingDlg::VarLengthDataBeforePost(TLongLine &line) { TPriceLists::Post(line); }

// Serves all three price models and both Enter handlers, not the long items alone.
void TSimplePriceMakingDlg::VarLengthDataAfterPost() { RecalcTotal(); }

bool TSimplePriceMakingDlg::AttsDataFilterRecord(const TAttLine &row) const { return Composition.AttsDataFilterRecord(row); }

// Filter and new rows are both left to Composition, so that a new item is given its place by the
// same object that decides what is shown.
void TSimplePriceMakingDlg::AttsDataNewRecord(TAttLine &row) const { Composition.AttsDataNewRecord(row); }

void TSimplePriceMakingDlg::ExportSkladBtnClick()
{
    const TOrderTexts order = FContext.Order ? FContext.Order() : TOrderTexts{};
    // Built before a name is asked for: when there is nothing to export, no dialog opens.
    const QByteArray image = WarehouseImage(Composition, Lists.Atts, {order.Customer, order.Number, order.MadeDate});
    if (image.isEmpty()) return;
    QString file;
    if (AskSkladFile) file = AskSkladFile();
    else {
        QFileDialog dialog(this, QString(), ExportFolder, QStringLiteral("(*.sklad)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets "sklad".
        dialog.setDefaultSuffix(QStringLiteral("sklad"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().constFirst();
    }
    if (file.isEmpty()) return;
    QString error;
    if (!WriteWarehouseFile(file, image, &error))
        ShowMessage(this, QMessageBox::Warning, windowTitle(),
                    TranslateText(QStringLiteral("Не удалось записать файл ")) + QStringLiteral("\"") + file +
                        QStringLiteral("\": ") + error);
}

// Answers the chosen folder, or an empty text when the dialog is cancelled. ExportFolder is only
// the starting point and is not changed here.
QString TSimplePriceMakingDlg::BrowseExportFolder()
{
    QFileDialog dialog(this, QString(), ExportFolder);
    dialog.setObjectName(QStringLiteral("ExportFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

TReportInputs TSimplePriceMakingDlg::ReportInputs()
{
    TReportInputs in;
    in.Order = FContext.Order ? FContext.Order() : TOrderTexts{};
    in.ProgramFolder = Paths::ProgramFolder();
    in.ProgramVersion = QCoreApplication::applicationVersion();
    in.Logo = TIniFile(QDir(in.ProgramFolder).filePath(QStringLiteral("settings.ini")))
                  .ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    in.ObjectTitle = FContext.ObjectTitle;
    if (FContext.Tables) {
        Catalogue::TCatalogueTables *tables = FContext.Tables;
        // Captures the table pointer by value and not the dialog, so the tables have to live as
        // long as the inputs are in use. Without a catalogue the callback stays unset.
        in.IsEdgeMaterial = [tables](const QString &name) { return IsEdgeMaterial(*tables, name); };
    }
    in.Surcharges = Surcharges();
    // Totals with the very surcharges handed to the report, so that its list of surcharges,
    // BaseSum and Total agree. The total field on the form is not refreshed by this.
    Lists.RecalcTotal(in.Surcharges);
    in.BaseSum = Lists.BaseSum;
    in.Total = Lists.Total;
    return in;
}

void TSimplePriceMakingDlg::DetailPrintClick()
{
    TTableReportPreview sink(this);
    sink.PdfFile = ReportPdfFile;
    sink.AskPdfFile = AskPdfFile;
    DetailReport(Composition, ReportInputs(), sink);
}

void TSimplePriceMakingDlg::MaterialsPrintClick()
{
    TTableReportPreview sink(this);
    sink.PdfFile = ReportPdfFile;
    sink.AskPdfFile = AskPdfFile;
    // Unlike the detail report, this one and the composition report also take the accompanying
    // items.
    MaterialsReport(Composition, Lists.Atts, ReportInputs(), sink);
}

void TSimplePriceMakingDlg::Button1Click()
{
    TCompositionReportPreview sink(this);
    sink.PdfFile = ReportPdfFile;
    sink.AskPdfFile = AskPdfFile;
    CompositionReport(Composition, Lists.Atts, ReportInputs(), sink);
}

// QDialog sends both accept() and reject() through here, so the composition and prices are stored
// whichever way the dialog is closed; `result` plays no part in it.
void TSimplePriceMakingDlg::done(int result)
{
    // An edit still open in a grid counts.
    for (QTableView *grid : {ObjectDBGrid, MorvaAttsDBGrid, VarLengthDBGrid}) grid->setCurrentIndex(QModelIndex());
    // Comes after the grids have let go of their current cells: that commits an open editor into
    // Lists, and storing earlier would miss the last edit.
    if (FContext.StoreComposition) FContext.StoreComposition(Composition, Lists.Atts);
    StorePricesToScene();
    // The base goes last, as it hides the dialog and reports that it has finished; by then
    // everything is stored.
    TNkForm::done(result);
}

}
