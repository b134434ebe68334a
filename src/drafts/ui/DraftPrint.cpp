// Printing the drafts: every document marked for print is shown, its sheet laid out 1300 pixels
// wide, and each pane shown on it rendered into a picture of the spool folder; the pages, their
// pictures and the list of drawn objects go to the print sink, whose preview prints them.
#include "drafts/ui/DraftWindowForm.h"

#include "drafts/DraftPrintRoad.h"
#include "drafts/PaneLayout.h"
#include "drafts/ui/DraftButtons.h"
#include "drafts/ui/DraftPageSink.h"
#include "drafts/DraftViews.h"
#include "dimensions/DimensionBase.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QTreeWidgetItem>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QSettings>
#include <QThread>

namespace Drafts {

namespace DraftPrint {

// One step of the print's progress; false when the user cancelled (the stage throws then).
bool StepProgress(InfoFurniture::IInfoProgress *progress, bool begun)
{
    // A missing progress, or one whose Begin did not succeed, counts as not cancelled, so printing
    // runs the same without it.
    if (!progress || !begun) return true;
    try {
        progress->Step();
    } catch (...) {
        // Whatever Step throws is taken as the user's cancel and goes no further than here.
        return false;
    }
    return true;
}

}

void TDraftWindowDlg::ClearPrintSpool()
{
    // The page number goes back to 0 even when there is no spool folder to empty.
    FPrintPage = 0;
    if (FPrintDir.isEmpty()) return;
    QDir spool(FPrintDir);
    // Only bitmaps lying directly in the folder are removed; other files and subfolders stay.
    for (const QString &f : spool.entryList({QStringLiteral("*.bmp")}, QDir::Files)) spool.remove(f);
}

void TDraftWindowDlg::AddPrintObject(TDraftPrintSink &sink, CFurnitureNode *node)
{
    sink.AddObject(node->GetKey(), node->GetAbout()->m_Product.name);
    TInfoFurnitureNode *info = node->GetInfoNode();
    // Nodes without an info node, or of another type than 1, are listed by key and name only.
    if (!info || info->GetType() != 1) return;
    const QString material = info->GetMaterialName(0);
    const D3DVECTOR size = info->GetSize();
    // The material is handed over before the panel, which refers to it by name.
    sink.AddMaterialPanel(material, 0.0, QString(), 0.0, QString(), QString(), QString());
    sink.AddPanel(node->GetKey(), size.x, size.y, material);
}

// Key -1 stands for the whole drawing: AddPanePicture gives the same key to pictures of a document
// that has no node.
void TDraftWindowDlg::AddPrintObjects(TDraftPrintSink &sink)
{
    sink.AddObject(-1, TranslateText(QStringLiteral("Все объекты")));
    // Runs from the last entry to the first; testing before the decrement keeps the unsigned index
    // from wrapping, also on an empty list. Root entries and entries without a node are left out.
    for (size_t i = FListing.Entries.size(); i-- > 0;)
        if (CFurnitureNode *node = FListing.Entries[i].Node; node && !FListing.Entries[i].Root) AddPrintObject(sink, node);
}

// Renders one pane of the current document into a spool file and tells the sink where it lies on
// the page. FPrintPage must already hold the page's number, as both the file name and the sink's
// record use it.
void TDraftWindowDlg::AddPanePicture(TDraftPrintSink &sink, int pane, const TPaneLayout &layout, int panelWidth, int panelHeight)
{
    if (InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(FSourceTree)); progress && FPrintProgress) {
        // Counted before the checks below, so a pane that is not drawn still moves the progress on
        // and the four of AddPrintPage add up.
        ++progress->ElementPos;
        if (!DraftPrint::StepProgress(progress, true)) return;
    }
    // Only the panes the layout shows, and none too thin to draw.
    if (!(layout.FitViews & (1u << pane))) return;
    const TPaneRect &r = layout.Views[size_t(pane)];
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (w < 2 || h < 2) return;
    const QString name = MakePaneFileName(FPrintPage, r.Left, r.Top, w, h, panelWidth, panelHeight);
    if (name.isEmpty()) return;
    // Places are fractions of the drawing panel, independent of pixels: in a panel of 1300 x 900,
    // a pane from (650, 450) to (1300, 900) has left, top, width and height 0.5, and passes an
    // area share of 0.25 to PanePictureSize.
    const double left = double(r.Left) / panelWidth, top = double(r.Top) / panelHeight;
    const double width = double(w) / panelWidth, height = double(h) / panelHeight;
    const TPictureSize size = PanePictureSize(w, h, width * height);
    Dimensions::TSizeBaze &base = FSizeBaze;
    const double keptText = base.TextScale;
    // The dimension texts grow with the picture: a pane 400 wide drawn 800 wide doubles the text
    // scale, so the texts keep their proportion to the drawing. The refresh must come before the
    // screenshot to take effect in it. The width check above keeps the divisor from being zero.
    base.TextScale = keptText * size.Width / w;
    base.RefreshView(pane);
    const TViewPanel *d = Current();
    const QString caption = FEntryCaption + QStringLiteral(" ( ") + ViewKindName(FViewKinds[size_t(pane)]) + QStringLiteral(" )");
    // Each pane is drawn once, at its picture's size: the screen's panes are drawn again when the
    // road ends, not after every picture.
    const TScreenshotResult shot = SaveScreenshot(*FApp, DrawPanel->Device(), uint32_t(pane), QDir(FPrintDir).filePath(name),
                                                  int(size.Width), int(size.Height), 0, TCaptureRestore::RectOnly);
    // The shared text scale is put back before any return, or the next pane would multiply an
    // already enlarged one.
    base.TextScale = keptText;
    base.RefreshView(pane);
    // A picture that was not written is not announced, so the sink gets no name of a file that
    // failed.
    if (!shot.Written) return;
    const int key = d && d->FNode ? d->FNode->GetKey() : -1;
    sink.AddPicture(name, FPrintPage, key, left, top, width, height, shot.Scale, caption);
}

// Prints the document that is current, so the caller chooses its entry first. The real sheet
// widget is resized to print size, measured, and given back to the screen at the end.
void TDraftWindowDlg::AddPrintPage(TDraftPrintSink &sink)
{
    if (!Current()) return;
    if (InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(FSourceTree)); progress && FPrintProgress) {
        ++progress->ObjectPos;
        if (!DraftPrint::StepProgress(progress, true)) return;
        // One element for each of the four AddPanePicture calls below.
        progress->ElementCount = 4;
        progress->ElementPos = 0;
    }
    // A printed object's entry is marked.
    if (const int item = Current()->FTreeItem; item >= 0 && size_t(item) < FItems.size() && FItems[size_t(item)]->parent())
        UpdateDocumentIcon(FItems[size_t(item)], 1);
    // The sheet at print size: its panes and title block laid out on it.
    PanelSheet->setGeometry(PanelSheet->x(), PanelSheet->y(), PrintSheetWidth, PrintSheetHeight(FState.RatioSheet));
    // Activating the layout applies the new geometry at once instead of at the next event. It is
    // done again after the title block is resized, because the panel's width and height are read
    // right after it.
    PanelSheet->layout()->activate();
    TablePanelResize();
    PanelSheet->layout()->activate();
    const int pw = DrawPanel->width(), ph = DrawPanel->height();
    const TPaneLayout layout = LayoutPanes(FLayoutType, FMaximizedView, pw, ph, false);
    FLastPrintLayout = {pw, ph};
    FPrintPage = sink.AddPage(FState.RatioSheet > 1, QString());
    for (int p = 0; p < 4; ++p) AddPanePicture(sink, p, layout, pw, ph);
    // Back to the screen's sheet.
    ScrollDrawResize();
}

// Chooses each marked document in turn, adds its page, then opens the sink's preview. Returns
// false when the engine is not available, the user cancelled or a standard exception was reported;
// true does not mean that there was a page.
bool TDraftWindowDlg::PrintDocuments(TDraftPrintSink &sink)
{
    // Must come first: the restore step below uses FApp without a check.
    if (!EnsureEngine()) return false;
    const int keptLock = FUpdateLock;
    const TViewPanel *kept = Current();
    // The entry's index is remembered so the same document can be chosen again; -1 means there is
    // none to go back to.
    const int keptEntry = kept ? kept->FTreeItem : -1;
    InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(FSourceTree));
    bool begun = false, cancelled = false;
    // Shared by the normal end and both exception paths. It relies on begun, which is set only
    // once Begin has returned, so End is not called for a progress that never started.
    const auto restore = [&] {
        FApp->RenderingSuspended = false;
        FUpdateLock = keptLock;
        FPrinting = false;
        if (keptEntry >= 0) ChooseEntry(keptEntry);
        HideDrawPanel(false);
        if (begun) progress->End();
        begun = false;
        FPrintProgress = false;
    };
    try {
        sink.Initialize(FPrintDir);
        // Clearing precedes AddPrintObjects, whose list has to survive until the preview.
        sink.Clear();
        AddPrintObjects(sink);
        HideDrawPanel(true);
        FPrinting = true;
        if (progress) {
            progress->ObjectCount = uint32_t(std::count_if(FState.FDocuments.begin(), FState.FDocuments.end(),
                                                           [](const TViewPanel &d) { return d.FIsPrint != 0; }));
            progress->ObjectPos = 0;
            progress->Caption = TranslateText(QStringLiteral("Печать"));
            progress->ObjectLabel = TranslateText(QStringLiteral("Общее выполнение"));
            progress->ElementLabel = TranslateText(QStringLiteral("Страница"));
            progress->ObjectName.clear();
            progress->ElementName.clear();
            begun = progress->Begin(7);
            FPrintProgress = begun;
        }
        // The lock is later set back to its kept value, not counted down, so it is right wherever
        // the run stops.
        ++FUpdateLock;
        // Also removes pictures left by a run that ended early.
        ClearPrintSpool();
        // The entries are collected beforehand, so the loop holds no iterator into the documents
        // while ChooseEntry switches between them.
        std::vector<int> entries;
        for (const TViewPanel &d : FState.FDocuments)
            if (d.FIsPrint && d.FTreeItem >= 0) entries.push_back(d.FTreeItem);
        for (const int entry : entries) {
            // The document shown without drawing it on the screen.
            FApp->RenderingSuspended = true;
            ChooseEntry(entry);
            FApp->RenderingSuspended = false;
            // A breath for the rest of the program between pages.
            QThread::msleep(1);
            if (!DraftPrint::StepProgress(progress, begun)) {
                cancelled = true;
                break;
            }
            AddPrintPage(sink);
        }
        if (keptEntry >= 0) ChooseEntry(keptEntry);
        HideDrawPanel(false);
        if (!cancelled) sink.ShowModal();
        // Emptied only after ShowModal returns, since the sink was given its pictures as files of
        // this folder.
        ClearPrintSpool();
    } catch (const std::exception &e) {
        restore();
        const QString text = QString::fromLocal8Bit(e.what());
        // TellError, when set, takes the place of the message box, so no dialog waits for an
        // answer.
        if (TellError)
            TellError(text);
        else
            QMessageBox::warning(this, windowTitle(), text);
        return false;
    } catch (...) {
        // Other exceptions are passed on to the caller, but only after the window's state is
        // restored.
        restore();
        throw;
    }
    restore();
    return !cancelled;
}

// Reads the title cells as they stand, so the lines belong to the document shown at the time of
// the call.
QStringList TDraftWindowDlg::TitleLines() const
{
    return {TranslateText(QStringLiteral("Заказ №")) + QStringLiteral(": ") + Cell_1_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Наименование")) + QStringLiteral(": ") + Cell_2_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Кол-во")) + QStringLiteral(": ") + Cell_3_2->text(),
            TranslateText(QStringLiteral("Дата приема")) + QStringLiteral(": ") + Cell_4_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Дата сдачи")) + QStringLiteral(": ") + Cell_5_2->text(),
            TranslateText(QStringLiteral("Заказчик(ФИО)")) + QStringLiteral(": ") + Cell_6_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Разработчик чертежа(ФИО)")) + QStringLiteral(": ") + Cell_s_2->text()};
}

bool TDraftWindowDlg::PrintTo(QPagedPaintDevice &device)
{
    TDraftPageSink sink;
    sink.Device = &device;
    // Passed as a function, not as text: the title can then be read anew for each page, after its
    // document has been chosen.
    sink.TitleLines = [this] { return TitleLines(); };
    // The second test turns a run with no marked document into false.
    return PrintDocuments(sink) && !sink.Pages.empty();
}

void TDraftWindowDlg::PrintButtonClick()
{
    TDraftPageSink sink;
    sink.Parent = this;
    sink.TitleLines = [this] { return TitleLines(); };
    PrintDocuments(sink);
    // The chosen document again, view 0 active.
    ReshowEntry();
}

void TDraftWindowDlg::HideDrawPanel(bool hide)
{
    // Hidden, the panel keeps its place in the sheet, so the print layout keeps its size.
    DrawPanel->setVisible(!hide);
    // Applied at once, so sizes read after the call are already settled.
    PanelSheet->layout()->activate();
}

// Chooses the current entry again with the panel hidden meanwhile. Without a current document, or
// one without a tree entry, only view 0 is made active.
void TDraftWindowDlg::ReshowEntry()
{
    HideDrawPanel(true);
    if (const TViewPanel *d = Current(); d && d->FTreeItem >= 0) ChooseEntry(d->FTreeItem);
    HideDrawPanel(false);
    SetCurrentView(0);
}

}
