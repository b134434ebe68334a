// The room prints of the print menu: "Экспликация" (the rooms with their areas and the doors
// and windows), "Активное окно" (the plan of the active view seen from above) and "Все окна"
// (one landscape sheet with the pictures of every visible view).
#include "controls/ui/MessageBox.h"
#include "editing/LightShkaf.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/Grid.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ShopInfo.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/PlanPrintScene.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/ui/FrameMechanic.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "pricing/ui/RoomPrintsReport.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"
#include "viewtools/Rulers.h"
#include "walls/OpeningProducts.h"
#include "walls/ui/RoomsMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>

namespace {

// A menu item named for the window's command lookup.
QAction *RoomPrintsCommand(TSDIAppForm *form, QMenu *menu, const char *name, const QString &caption, void (TSDIAppForm::*slot)())
{
    QAction *a = menu->addAction(caption);
    // The name is what findChild looks for, so it should differ from the names of the window's
    // other actions.
    a->setObjectName(QString::fromLatin1(name));
    // The form is the receiver, so Qt drops the connection when the form is destroyed. The
    // signal's checked flag is ignored because the slot takes no argument.
    QObject::connect(a, &QAction::triggered, form, slot);
    return a;
}

}

void TSDIAppForm::WireRoomPrints()
{
    QMenu *print = findChild<QMenu *>(QStringLiteral("mmaPrint"));
    // An existing print menu is extended; otherwise one is made and given the name that the lookup
    // above uses.
    if (!print) {
        print = menuBar()->addMenu(NkText("&Печать"));
        print->setObjectName(QStringLiteral("mmaPrint"));
    }
    RoomPrintsCommand(this, print, "mmaRooms", NkText("&Экспликация"), &TSDIAppForm::mmaRoomsClick)
        ->setStatusTip(NkText("Печать экспликации помещения"));
    RoomPrintsCommand(this, print, "mmaWindow", NkText("&Активное окно"), &TSDIAppForm::mmaWindowClick)
        ->setStatusTip(NkText("Чертёж содержимого активного окна"));
    RoomPrintsCommand(this, print, "mmaPrintAllWindow", NkText("Все окна"), &TSDIAppForm::mmaPrintAllWindowClick);
    if (QMenu *order = findChild<QMenu *>(QStringLiteral("mmaOrder"))) {
        // The order menu gets actions of its own, under other names, that run the same two
        // handlers as the print menu.
        RoomPrintsCommand(this, order, "mmaMorvaActiveWindow", NkText("Активное окно"), &TSDIAppForm::mmaWindowClick);
        RoomPrintsCommand(this, order, "mmaMorvaAllWindow", NkText("Все окна"), &TSDIAppForm::mmaPrintAllWindowClick);
    }
}

// Fills in what the room prints have in common. Rooms, Openings and Picture stay empty here and
// are set by the command that needs them.
Pricing::TRoomPrintInputs TSDIAppForm::RoomPrintInputs() const
{
    const QString settings = ProgramFolderFile("settings.ini");
    Pricing::TRoomPrintInputs in;
    in.ProgramFolder = Paths::ProgramFolder();
    in.Shop = ReadPrintedShopLine(settings);
    in.ProgramTitle = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    // A missing entry gives an empty string, which mmaPrintAllWindowClick tests before it builds a
    // path.
    in.Logo = TIniFile(settings).ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    in.OrderName = FDocument->Order.OrderName;
    in.OrderNum = FDocument->Order.OrderNum;
    in.CustomerName = FDocument->Order.CustomerName;
    in.Locale = QLocale();
    return in;
}

void TSDIAppForm::mmaRoomsClick()
{
    Pricing::TRoomPrintInputs in = RoomPrintInputs();
    // Without rooms both lists stay empty and the report is still printed.
    if (FRooms) {
        for (const auto &room : FRooms->List().rooms) in.Rooms.push_back({room->name, room->GetArea()});
        CFurnitureTree *tree = FFurnitureTree;
        // Openings carry unsigned keys while the tree looks nodes up by signed ones, hence the
        // cast: 4294967295 is looked up as -1.
        for (const HoleInfo &h : CollectHoleInfo(FRooms->List(), [tree](uint32_t key) { return tree->FindNodeByKey(int32_t(key)); }))
            in.Openings.push_back({h.Kind, h.Height, h.Thickness, h.Width, h.Product, h.Count});
    }
    Pricing::TRoomReportPreview report(this);
    report.PdfFile = RoomPrintPdf;
    // Borrows the price dialog's file question, so this command creates that dialog if it does not
    // exist yet.
    report.AskPdfFile = PriceDialog()->AskPdfFile;
    Pricing::PrintRoomExplication(in, report);
}

namespace {

// The views without grid, rulers, lamp markers or selection while a print takes its pictures.
class TRoomPrintsCleanViews {
public:
    // The initialiser list switches the grid off and keeps its former state in one step. Clearing
    // the selection and resetting the lamp markers are one-way: the destructor does not bring them
    // back.
    TRoomPrintsCleanViews(CFurnitureTree &tree, CControler *controler, ViewTools::TRulers *rulers)
        : FRulers(rulers), FGrid(std::exchange(GridVisible, false))
    {
        tree.DeselectAll();
        if (controler) controler->Select(nullptr);
        if (TLamps *lamps = LampsOf(&tree)) lamps->ResetMarkers();
    }
    // Runs on early returns and exceptions too. FRulers is destroyed right after this body.
    ~TRoomPrintsCleanViews() { GridVisible = FGrid; }

private:
    ViewTools::TRulersHidden FRulers;
    bool FGrid;
};

}

// Draws the plan into a picture file first and opens the preview on that file afterwards. If the
// drawing fails, a message is shown and no preview opens.
void TSDIAppForm::mmaWindowClick()
{
    QDir().mkpath(ProgramFolderFile("PrintFile"));
    const QString picture = ProgramFolderFile("PrintFile/prnt.jpg");
    const RECT r = FD3DApp->ActiveRect();
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    const QSize size = Pricing::PlanPictureSize(w, h);
    {
        // Lives just for this block, so the grid has its former state back before the preview
        // opens.
        const TRoomPrintsCleanViews clean(*FFurnitureTree, FControler.get(), FRulers.get());
        TPlanPrintSources sources;
        sources.Tree = FFurnitureTree;
        // Walls and dimensions may be absent, in which case a null pointer is passed on.
        sources.Walls = FRooms ? &FRooms->List() : nullptr;
        sources.Sizes = FrameMechanic1 ? FrameMechanic1->Baze() : nullptr;
        sources.BackColor = FD3DApp->BackColor;
        sources.Materials = FD3DApp->Materials;
        sources.ViewWidth = w;
        sources.ViewHeight = h;
        TScreenshotResult shot;
        try {
            shot = RenderPlanPrint(sources, picture, size.width(), size.height());
        } catch (const NkError &e) {
            // A thrown error leaves shot as it was constructed. Its text is put where a failed
            // render reports its own, so one message below serves both.
            shot.Error = QString::fromUtf8(e.what());
        }
        if (!shot.Written) {
            ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), shot.Error);
            FD3DApp->Render();
            return;
        }
    }
    // Placed after the block because the destructor there writes GridVisible back and would
    // override a change made inside.
    if (FGridBind) FGridBind->ShowGridClick(false);
    Pricing::TRoomPrintInputs in = RoomPrintInputs();
    in.Picture = picture;
    Pricing::TRoomReportPreview report(this);
    report.PdfFile = RoomPrintPdf;
    report.AskPdfFile = PriceDialog()->AskPdfFile;
    Pricing::PrintPlanPicture(in, report);
    FD3DApp->RenderAllViews = false;
    FD3DApp->Render();
}

void TSDIAppForm::mmaPrintAllWindowClick()
{
    QDir().mkpath(ProgramFolderFile("PrintFile"));
    const Pricing::TRoomPrintInputs order = RoomPrintInputs();
    Pricing::TSheetInputs in;
    in.OrderName = order.OrderName;
    in.OrderNum = order.OrderNum;
    in.CustomerName = order.CustomerName;
    in.Shop = order.Shop;
    in.ProgramTitle = order.ProgramTitle;
    // An empty logo stays empty; joined regardless, it would give the path of the reports folder
    // instead of a file.
    in.Logo = order.Logo.isEmpty() ? QString() : Paths::Join(QStringLiteral("reports/") + order.Logo);
    in.Icon = ProgramFolderFile("reports/Ic.ico");
    in.PanelWidth = FDrawPanel->width();
    in.PanelHeight = FDrawPanel->height();
    {
        std::vector<Pricing::TSheetItem> items;
        // Unlike in the plan print, this stays in force while the sheet is on show, because the
        // sheet is opened inside the same block.
        const TRoomPrintsCleanViews clean(*FFurnitureTree, FControler.get(), FRulers.get());
        // The price dialog's content becomes current.
        CollectPrices();
        // FPriceDlg is used unchecked here because CollectPrices has just made sure that it
        // exists.
        FPriceDlg->RecalcTotal();
        TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(FFurnitureTree);
        if (info) info->HideSharedEdges();
        // Declared after the clean views, so on leaving the block the outlines return before the
        // grid does.
        const auto outlines = qScopeGuard([info] {
            if (info) info->ShowOutlineEdges();
        });
        for (const TViewPane &pane : FBars.Panes()) {
            // Panes whose view number lies outside 0 to 3 are left off the sheet.
            if (pane.View < 0 || pane.View > 3) continue;
            const RECT &r = pane.Rect;
            const int w = int(r.right - r.left), h = int(r.bottom - r.top);
            // Skips panes without an area; this also protects the division by w below.
            if (w <= 0 || h <= 0) continue;
            // Each view has a file of its own, so view 2 goes to PrintFile/prnt2.jpg and no
            // picture overwrites another within the sheet.
            const QString file = Paths::Join(QStringLiteral("PrintFile/prnt") + QString::number(pane.View) + QStringLiteral(".jpg"));
            const QSize size = Pricing::SheetPictureSize(w, h);
            // Remembered so that the view gets its render mode back after the capture.
            const int32_t mode = FD3DApp->GetViewRenderMode(uint32_t(pane.View));
            // The dimensions' labels grow with the picture, so that they print as large against
            // the view as the screen shows them.
            Dimensions::TSizeBaze *sizes = FrameMechanic1 ? FrameMechanic1->Baze() : nullptr;
            const double keptText = sizes ? sizes->TextScale : 1.0;
            if (sizes) {
                // With a scale of 1, a view 800 wide and a picture 1200 wide, the labels get 1.5.
                // The product with keptText comes first and is a double, so the division keeps its
                // fraction.
                sizes->TextScale = keptText * size.width() / w;
                sizes->RefreshView(pane.View);
            }
            const TScreenshotResult shot =
                SaveScreenshot(*FD3DApp, FDrawPanel->Device(), uint32_t(pane.View), file, size.width(), size.height(), 4);
            // Scale and render mode are put back before the result is checked, so a failed shot
            // leaves the view's settings as they were.
            if (sizes) {
                sizes->TextScale = keptText;
                sizes->RefreshView(pane.View);
            }
            FD3DApp->SetViewRenderMode(uint32_t(pane.View), mode);
            if (!shot.Written) {
                ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), shot.Error);
                // One failed view is reported and left out; the remaining views are still taken.
                continue;
            }
            // The rectangle is passed in screen pixels, like the panel size above; the enlargement
            // affects just the picture file.
            in.Views.push_back({pane.View, int(r.left), int(r.top), w, h, file});
        }
        items = Pricing::AllViewsSheet(in);
        Pricing::ShowAllViewsSheet(this, items, RoomPrintPdf, PriceDialog()->AskPdfFile);
    }
    FD3DApp->Render();
    if (FGridBind) FGridBind->ShowGridClick(false);
    QAction *lamps = findChild<QAction *>(QStringLiteral("BtnRoomLight"));
    // The lamp markers were reset for the pictures, so their display is set again from the button.
    // If the button is missing they are switched off.
    FDocument->Lamps.ShowAll(lamps && lamps->isChecked());
    // Drawn again so that the screen shows the grid and lamp settings made since the previous
    // render.
    FD3DApp->Render();
}
