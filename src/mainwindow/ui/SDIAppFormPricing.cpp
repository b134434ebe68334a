// Pricing in the main window: "Заказ" > "Спецификация" (the price dialog), "Список объектов"
// (the order's item list straight away), "Надбавки" (the surcharges form, then the total again)
// and "Настройки" > "Валюта..." (the conventional unit).
#include "catalogue/CatalogueDatabases.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PlacedFittings.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "mainwindow/ShopInfo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "controls/ui/MessageBox.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "mainwindow/ui/ProgressWindow.h"
#include "mainwindow/ui/MainToolBar.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "viewtools/Rulers.h"
#include "objects/VariantPriceFile.h"
#include "pricing/ReportMaster.h"
#include "pricing/ui/PricingForms.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "pricing/ui/TitleSheetReport.h"
#include "controls/ui/FloatEdit.h"
#include "editing/LightShkaf.h"
#include "engine/Grid.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "scene/FurnitureTree.h"
#include "walls/OpeningProducts.h"
#include "walls/WallScene.h"

#include <QApplication>
#include <QFileDialog>
#include "walls/ui/RoomsMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>

// Puts the pricing commands into the menus and runs them on one price dialog, which is built on
// first request and then kept. WirePricing has to come first, because the currency unit made here
// is read by the dialog and the title sheet. The reports, the item list, the surcharges and the
// title sheet's total share one path: CollectPrices makes sure the dialog exists and fills it from
// the scene, and the caller goes on with FPriceDlg. Export and import of variant prices work on
// the object databases and bypass the dialog.
void TSDIAppForm::WirePricing()
{
    // The report masters travel in the information nodes' blocks.
    Pricing::InstallMasterReports();
    // The window owns the unit, and PriceDialog() passes on its bare pointer, so this object must
    // not be replaced while the dialog lives.
    FPriceUnit = std::make_unique<Pricing::TPriceUnit>();
    // Loaded before the form below is constructed, so that the form starts from the stored values.
    FPriceUnit->Load(TIniFile(ProgramFolderFile("settings.ini")));
    FPriceUEForm = new Pricing::TPriceUEForm(*FPriceUnit, ProgramFolderFile("settings.ini"), this);
    // The price dialog from the tool bar too.
    if (FMainToolBar)
        FMainToolBar->AddCommand(QStringLiteral("btnSpecification"), QStringLiteral("nk-order"), TranslateText(QStringLiteral("Спецификация...")),
                                 [this] { mmaPrintReportsClick(); });
    // The menus are found by object name; where one is missing its items are left out and the rest
    // of the wiring goes on.
    if (QMenu *options = menuBar()->findChild<QMenu *>(QStringLiteral("mmaOptions"))) {
        QAction *ue = options->addAction(TranslateText(QStringLiteral("Валюта...")));
        ue->setObjectName(QStringLiteral("mmaUE"));
        connect(ue, &QAction::triggered, this, &TSDIAppForm::mmaUEClick);
    }
    // The variants' prices, in the catalogue menu.
    if (QMenu *catalogues = menuBar()->findChild<QMenu *>(QStringLiteral("mmaCatalogues"))) {
        QMenu *prices = catalogues->addMenu(TranslateText(QStringLiteral("Цены")));
        prices->setObjectName(QStringLiteral("mmaPrice"));
        QAction *import = prices->addAction(TranslateText(QStringLiteral("Импорт")));
        import->setObjectName(QStringLiteral("mmaPriceImport"));
        connect(import, &QAction::triggered, this, &TSDIAppForm::mmaPriceImportClick);
        QAction *exportPrices = prices->addAction(TranslateText(QStringLiteral("Экспорт")));
        exportPrices->setObjectName(QStringLiteral("mmaPriceExport"));
        connect(exportPrices, &QAction::triggered, this, &TSDIAppForm::mmaPriceExportClick);
    }
}

// The callbacks capture the window and look up the document, tree and rooms when they are called,
// so they follow later changes without a new dialog.
Pricing::TSimplePriceMakingDlg *TSDIAppForm::PriceDialog()
{
    if (FPriceDlg) return FPriceDlg;
    Pricing::TPriceContext context;
    // This pointer is fetched once, when the dialog is built, while SaveCatalogue asks for the
    // databases afresh and does nothing if there are none.
    context.Tables = Catalogue::CatalogueDatabases();
    context.Unit = FPriceUnit.get();
    context.SaveCatalogue = [] {
        if (Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases()) db->SaveCatalogueDatabases(nullptr);
    };
    context.Order = [this] { return OrderTexts(); };
    context.StoreComposition = [this](const Pricing::TComposition &composition, const std::vector<Pricing::TAttLine> &atts) {
        Pricing::StoreComposition(composition, atts, *FFurnitureTree, FDocument->PriceInfoLines.Lines);
        // Counted from the same composition that was just stored, so the number and the lines
        // describe one state.
        FDocument->PriceInfoLines.Fittings = composition.Furniture.size();
    };
    context.Fittings = [this] { return Fittings::PlacedFittings(*FFurnitureTree); };
    // Gives the article first and the name second; an unknown key or a node without a description
    // gives two empty strings.
    context.ObjectTitle = [this](int32_t key) {
        CFurnitureNode *node = FFurnitureTree->FindNodeByKey(key);
        if (!node || !node->GetAbout()) return std::pair<QString, QString>{};
        const PRODUCTDESCRIPTION &p = node->GetAbout()->m_Product;
        return std::pair{p.article, p.name};
    };
    // The CNC export's scene, and what its script wrappers ask about walls and fittings.
    context.SceneTree = [this]() -> CHierarchyTree * { return FFurnitureTree; };
    // The spelled-out return type matters: without it the lambda would return a copy of the list,
    // and the reference handed on would outlive that copy.
    context.ScriptHooks.Lamps = [this]() -> const std::vector<LightShkaf *> & { return FDocument->Lamps.All(); };
    // A leaf counts as interior when its mesh belongs to the room list. Without rooms, brush data
    // or a mesh the answer is false; the leaf itself must not be null.
    context.ScriptHooks.IsInteriorLeaf = [this](CFurnitureNode *leaf) {
        CFurnitureBrush *data = leaf->GetData();
        return FRooms && data && data->m_pMesh && ::OwnsMesh(FRooms->List(), FFurnitureTree, data->m_pMesh);
    };
    context.ScriptHooks.IsFittingKey = [](int32_t key) { return TMasterFurniture::FindByNodeId(key) != nullptr; };
    // The context is moved into the dialog and must not be read after this line. The window is
    // passed as the parent.
    FPriceDlg = new Pricing::TSimplePriceMakingDlg(std::move(context), this);
    // Reached just by the call that builds the dialog, since later calls return at the top.
    FPriceDlg->TakeProjectLines(FDocument->PriceInfoLines);
    // The prints' "Сохранить в PDF..." starts where the project lies, over the print's preview
    // and with its caption.
    FPriceDlg->AskPdfFile = [this] {
        // With no modal window open, the file dialog belongs to the main window and gets no
        // caption of its own.
        QWidget *preview = QApplication::activeModalWidget();
        return QFileDialog::getSaveFileName(preview ? preview : this, preview ? preview->windowTitle() : QString(),
                                            ProjectDialogFolder(FProjectFileName), QStringLiteral("PDF (*.pdf)"));
    };
    return FPriceDlg;
}

// Before the currency unit exists the rate is taken as 1.
std::vector<Pricing::TFittingLine> TSDIAppForm::SceneFittingLines() const
{
    return Pricing::FittingList(Fittings::PlacedFittings(*FFurnitureTree), FPriceUnit ? static_cast<double>(FPriceUnit->Rate) : 1.0);
}

// The values are matched by position, so their order must follow TOrderTexts; swapping two texts
// or the two dates would still compile.
Pricing::TOrderTexts TSDIAppForm::OrderTexts() const
{
    const Project::TOrderInfo &o = FDocument->Order;
    return Pricing::TOrderTexts{o.OrderNum,
                                o.OrderName,
                                o.CustomerName,
                                o.OrderAdres,
                                Project::TOrderInfo::DateToText(o.DateMade),
                                Project::TOrderInfo::DateToText(o.OrderDate),
                                ReadPrintedShopLine(ProgramFolderFile("settings.ini"))};
}

// Returns the picture's path, or an empty string if the shot was not written. The file name is
// fixed, so each run reuses the same file. The selection is dropped and not put back.
QString TSDIAppForm::RenderTitlePicture()
{
    QDir().mkpath(ProgramFolderFile("PrintFile"));
    const QString file = ProgramFolderFile("PrintFile/title.jpg");
    FFurnitureTree->DeselectAll();
    // The lamp markers stay off after the sheet.
    FDocument->Lamps.ShowAll(false);
    // Declared outside the block because the result is needed after the guards have run.
    TScreenshotResult shot;
    {
        // One expression switches the grid off and keeps its former state, which the guard writes
        // back at the end of the block, even if the capture throws.
        const auto grid = qScopeGuard([kept = std::exchange(GridVisible, false)] { GridVisible = kept; });
        const ViewTools::TRulersHidden rulers(FRulers.get());
        TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(FFurnitureTree);
        if (info) info->HideSharedEdges();
        const auto outlines = qScopeGuard([info] {
            if (info) info->ShowOutlineEdges();
        });
        // View 0 whatever view is active, drawn at one and a half times its size (the capture
        // puts the active view back).
        const RECT r = FD3DApp->Views[0].Rect;
        const int w = int(r.right - r.left), h = int(r.bottom - r.top);
        // The factor is applied before rounding down: a view of 801 by 600 gives a picture of 1201
        // by 900.
        shot = SaveScreenshot(*FD3DApp, FDrawPanel->Device(), 0, file, int(1.5 * w), int(1.5 * h), 0xFFFF);
    }
    // Comes after the block, so the screen is redrawn with the grid setting and outline edges
    // restored.
    FD3DApp->Render();
    return shot.Written ? file : QString();
}

// The picture, the total and the order texts are handed over as callbacks, so each is worked out
// when it is asked for, not while the inputs are filled in.
void TSDIAppForm::mmaOrderTitleClick()
{
    Pricing::TTitleSheetInputs in;
    in.ProgramTitle = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    in.MakePicture = [this] { return RenderTitlePicture(); };
    in.Total = [this] {
        // Must come first: it creates the dialog if needed, and the two lines below use FPriceDlg
        // unchecked. The total is then read from the dialog's edit field after the recalculation.
        CollectPrices();
        FPriceDlg->RecalcTotal();
        return FPriceDlg->FloatEdit1->Value();
    };
    in.Order = [this] { return OrderTexts(); };
    Pricing::TTitleSheetPreview sheet(this, FPriceUnit->Currency);
    sheet.AskPdfFile = PriceDialog()->AskPdfFile;
    Pricing::PrintOrderTitle(in, sheet);
    FD3DApp->Render();
}

// Callers rely on FPriceDlg being set once this returns. The predicate tells the dialog which
// nodes are models of wall openings; without rooms it answers no for every node.
void TSDIAppForm::CollectPrices()
{
    PriceDialog()->CollectProject(*FFurnitureTree, [this](CFurnitureNode *node) {
        return FRooms && ::IsOpeningModel(FRooms->List(), *FFurnitureTree, node);
    });
}

void TSDIAppForm::mmaPrintReportsClick()
{
    CollectPrices();
    // Blocks until the dialog is closed. The object list is refreshed afterwards because
    // StoreComposition gives the dialog a way to write to the tree.
    FPriceDlg->exec();
    RefreshObjectList();
}

void TSDIAppForm::mmaItemsListClick()
{
    CollectPrices();
    // Runs the dialog's own button handler without opening the dialog first.
    FPriceDlg->btnMorvaSpcClick();
}

void TSDIAppForm::mmaAdditionsClick()
{
    CollectPrices();
    FPriceDlg->AddSumButtonClick();
}

void TSDIAppForm::mmaUEClick() { FPriceUEForm->exec(); }

namespace {

// A hook, when set, replaces the file dialog and receives the same save flag. An empty result
// means that no file was chosen, and both callers then stop.
QString PriceFileName(TSDIAppForm *form, bool save, const std::function<QString(bool)> &hook)
{
    if (hook) return hook(save);
    QFileDialog dialog(form, QString(), QString(), TranslateText(QStringLiteral("Файл цен")) + QStringLiteral(" (*.cvp *.CVP)"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
    // Added when the typed name has no extension: "prices" becomes "prices.cvp".
    dialog.setDefaultSuffix(QStringLiteral("cvp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}

void TSDIAppForm::mmaPriceExportClick()
{
    Objects::TObjectDatabases *db = Objects::ObjectDatabases();
    if (!db) return;
    const QString name = PriceFileName(this, true, PriceFileHook);
    if (name.isEmpty()) return;
    // Written in one step: a failed write leaves the old file.
    QSaveFile file(name);
    const QByteArray image = Objects::VariantPriceImage(Objects::CollectVariantPrices(*db));
    // The order of the tests matters: commit() is reached after a complete write, and a short
    // write counts as a failure. Without commit() the new data is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit())
        ShowMessage(this, QMessageBox::Warning, windowTitle(),
                    TranslateText(QStringLiteral("Не удалось записать файл ")) + QStringLiteral("\"") + name +
                        QStringLiteral("\": ") + file.errorString());
}

// The whole file is read and parsed before the databases are touched, so an error found there ends
// the import with nothing half done.
void TSDIAppForm::mmaPriceImportClick()
{
    Objects::TObjectDatabases *db = Objects::ObjectDatabases();
    if (!db) return;
    const QString name = PriceFileName(this, false, PriceFileHook);
    if (name.isEmpty()) return;
    // Any answer but Yes, closing the box included, imports the variants without their prices.
    const bool withPrices = PriceImportWithPricesHook
                                ? PriceImportWithPricesHook()
                                : QMessageBox::question(this, TranslateText(QStringLiteral("Импорт вариантов исполнения Nk3D")),
                                                        TranslateText(QStringLiteral("Загружать вместе с ценами?"))) ==
                                      QMessageBox::Yes;
    QFile file(name);
    QString error;
    std::optional<std::vector<Objects::TVariantPrice>> records;
    // If the file cannot be opened, records stays empty, so this failure and a parse error meet in
    // the one check below.
    if (!file.open(QIODevice::ReadOnly)) error = file.errorString();
    else records = Objects::ReadVariantPrices(file.readAll(), &error);
    // A damaged or unreadable file changes nothing.
    if (!records) {
        ShowMessage(this, QMessageBox::Warning, windowTitle(), QStringLiteral("\"") + name + QStringLiteral("\": ") + error);
        return;
    }
    // A stage of the progress window, "Импорт цен", one step a record.
    TInfoProgress *progress = InfoProgress();
    // Stays false when there is no progress window or the stage does not start. The import then
    // runs without display, and the callbacks below leave the null pointer alone.
    bool started = false;
    if (progress) {
        progress->setWindowTitle(TranslateText(QStringLiteral("Импорт цен")));
        progress->ObjectName = TranslateText(QStringLiteral("Импорт цен"));
        progress->Progress.ObjectCount = uint32_t(records->size());
        progress->Progress.ObjectPos = 0;
        started = progress->ProgressStart(1);
        if (started) progress->ProgressStep(1);
    }
    // Closes the stage on leaving the function, also when the import throws, but just for a stage
    // that was started.
    const auto end = qScopeGuard([progress, started] {
        if (started) progress->ProgressStep(2);
    });
    Objects::ImportVariantPrices(*db, *records, withPrices, [progress, started](int done) {
        if (!started) return;
        progress->Progress.ObjectPos = uint32_t(done);
        progress->ProgressStep(0);
    });
}
