#include "catalogue/ui/CatalogPlatesMaterialForm.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialItemEditors.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "startup/Translation.h"

#include <QTabWidget>
#include <QVBoxLayout>


using namespace Catalogue;

TDBCatalogPlatesMaterialForm::TDBCatalogPlatesMaterialForm(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("DBCatalogPlatesMaterialForm"));
    setWindowTitle(NkText("Редактирование каталога материалов"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Wraps a frame in a page of its own. The frames are created under PageControl1 because their
    // pages do not exist yet, so the frame is moved to its page here. Tabs are numbered in the
    // order of the calls, and the fixed indices 0, 1 and 2 below rely on that order.
    const auto sheet = [this](const char *name, const char *caption, QWidget *frame) {
        auto *page = new QWidget(PageControl1);
        page->setObjectName(QString::fromLatin1(name));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        frame->setParent(page);
        pageLayout->addWidget(frame);
        PageControl1->addTab(page, NkText(caption));
        return page;
    };
    DBPlatesMaterialFrame1 = new TDBPlatesMaterialFrame(PageControl1);
    DBEdgeMaterialFrame1 = new TDBEdgeMaterialFrame(PageControl1);
    DBWallMaterialFrame1 = new TDBWallMaterialFrame(PageControl1);
    TabSheet1 = sheet("TabSheet1", "Материалы мебели", DBPlatesMaterialFrame1);
    TabSheet2 = sheet("TabSheet2", "Материалы кромки", DBEdgeMaterialFrame1);
    TabSheet3 = sheet("TabSheet3", "Материалы декора", DBWallMaterialFrame1);
    // The decor catalogue alone: the other two sheets and their tabs hidden.
    PageControl1->setTabVisible(0, false);
    PageControl1->setTabVisible(1, false);
    TabSheet1->hide();
    TabSheet2->hide();
    PageControl1->setCurrentIndex(2);
    layout->addWidget(PageControl1);
    FinishCreate();
}

void TDBCatalogPlatesMaterialForm::FrameABaseTree1NewObjectBtnClick() { DBWallMaterialFrame1->FrameABaseTree1NewObjectBtnClick(); }

// Takes effect at the next showEvent; a form already on screen keeps the tables it was bound to.
// done saves through the pointer held at closing, so change it while the form is hidden.
void TDBCatalogPlatesMaterialForm::SetDatabases(TCatalogueDatabases *db) { FDb = db; }

void TDBCatalogPlatesMaterialForm::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    // Bound only while shown: the catalogue may be closed and opened again meanwhile.
    DBWallMaterialFrame1->SetTables(FDb);
    for (TMaterialRowEditor *e : Editors()) e->FChanged = false;
    // Long work on the pages shows in the progress window of the document's tree.
    InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(FSceneTree ? InfoFurniture::FindInfoTree(FSceneTree) : nullptr);
    for (TMaterialCatalogueFrame *page : {static_cast<TMaterialCatalogueFrame *>(DBPlatesMaterialFrame1),
                                          static_cast<TMaterialCatalogueFrame *>(DBEdgeMaterialFrame1),
                                          static_cast<TMaterialCatalogueFrame *>(DBWallMaterialFrame1)}) {
        page->Progress = progress;
        page->FrameABaseTree1->Progress = progress;
    }
}

std::vector<TMaterialRowEditor *> TDBCatalogPlatesMaterialForm::Editors() const
{
    return {DBPlatesMaterialFrame1->DBRowPlatesMaterialFrame1, DBEdgeMaterialFrame1->DBRowEdgeMaterialFrame1,
            DBWallMaterialFrame1->DBRowWallMaterialFrame1};
}

void TDBCatalogPlatesMaterialForm::done(int result)
{
    TDBRowWallMaterialFrame *editor = DBWallMaterialFrame1->DBRowWallMaterialFrame1;
    // A field still being typed in counts as left.
    editor->MaterialNameExit();
    editor->StoreRow();
    TNkForm::done(result);
    DBWallMaterialFrame1->SetTables(nullptr);
    // The hidden plate and edge pages count too, for a build that shows them.
    bool changed = false;
    for (TMaterialRowEditor *e : Editors()) {
        changed = changed || e->FChanged;
        e->FChanged = false;
    }
    if (!changed) return;
    TInfoFurnitureTree *infoTree = FSceneTree ? InfoFurniture::FindInfoTree(FSceneTree) : nullptr;
    InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(infoTree);
    try {
        if (FDb) FDb->SaveCatalogueDatabases(progress);
    } catch (const NkError &e) {
        // The edits stay in the tables for the next save (at the latest when the program ends);
        // the document keeps what it shows.
        ShowMessage(parentWidget(), QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")),
                    e.Message() + QLatin1Char('\n') + TranslateText(QStringLiteral("Изменения каталога сохранятся позже.")));
        return;
    }
    if (!infoTree) return;
    try {
        ReapplyCatalogueMaterials(infoTree, progress);
    } catch (const NkError &e) {
        // Cancelled: the slots done so far keep their new state; the catalogue is saved.
        ShowMessage(parentWidget(), QMessageBox::Warning, TranslateText(QStringLiteral("Предупреждение")), e.Message());
    }
}

int ReapplyCatalogueMaterials(TInfoFurnitureTree *tree, InfoFurniture::IInfoProgress *progress)
{
    std::vector<TInfoMaterial *> slotList;
    // The slots are gathered before the progress begins, which needs their number as ObjectCount.
    tree->CollectMaterials(slotList, true);
    bool shown = false;
    if (progress) {
        progress->Caption = TranslateText(QStringLiteral("Переналожение материалов"));
        progress->ObjectLabel = TranslateText(QStringLiteral("Каталог материалов"));
        progress->ObjectName.clear();
        progress->ObjectCount = uint32_t(slotList.size());
        progress->ObjectPos = progress->ElementCount = progress->ElementPos = 0;
        // Step and End are called only if Begin returned true; with no progress, shown stays false
        // and the slots are set silently.
        shown = progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel | InfoFurniture::IInfoProgress::ShowCancel);
    }
    int done = 0;
    try {
        for (TInfoMaterial *slot : slotList) {
            slot->ReapplyMaterial();
            // Counted before Step, which may throw: if it does so at position 2 of 5, two slots
            // already have their new state and three are untouched.
            ++done;
            if (shown) {
                progress->ObjectPos = uint32_t(done);
                progress->Step();
            }
        }
    } catch (...) {
        // Closes the progress before the error goes on, so that it has ended by the time done
        // shows its message.
        if (shown) progress->End();
        throw;
    }
    if (shown) progress->End();
    return done;
}
