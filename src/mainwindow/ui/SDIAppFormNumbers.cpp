// The objects' numbers: the overlay over every view while "Нумерация" is checked, and the print
// of the active view with them and the numbered list of the objects.
#include "controls/ui/MessageBox.h"
#include "engine/Grid.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "editing/LightShkaf.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "geometry/D3DMath.h"
#include "mainwindow/ShopInfo.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "objects/Anchors.h"
#include "pricing/ui/NumberedPrintReport.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"
#include "engine/Controler.h"
#include "framework/Paths.h"
#include "viewtools/Rulers.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

namespace {
// Draws each object's number in a circle over the views and prints the active view with the same
// numbers beside a product list. WireNumbers creates the menu actions and registers the overlay,
// and the checked state of one action decides whether the overlay paints. The print command sets
// that state for its picture and then puts it back. NumberedObjects supplies both the overlay and
// the list, which keeps the two in step. This variable's address, not its value, identifies the
// paint handler.
const char NumbersPaintKey = 0;
}

void TSDIAppForm::WireNumbers()
{
    auto *show = new QAction(NkText("Нумерация"), this);
    show->setObjectName(QStringLiteral("mmaShowNumbers"));
    show->setCheckable(true);
    FShowNumbers = show;
    // The item's own click toggled the mark already; the command toggles it for its sender.
    connect(show, &QAction::triggered, this, [this, show] {
        // A click on an unchecked item arrives here checked; this flip unchecks it and the command
        // checks it again. The blocker lives until the lambda ends, so neither flip emits toggled.
        const QSignalBlocker quiet(show);
        show->setChecked(!show->isChecked());
        mmaShowNumbersClick(show);
    });
    if (QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"))) view->addAction(show);
    // Hidden: it only renders the views.
    auto *articles = new QAction(NkText("Виртуальный источник света"), this);
    articles->setObjectName(QStringLiteral("sbIsNumbersArticles"));
    articles->setVisible(false);
    connect(articles, &QAction::triggered, this, &TSDIAppForm::sbIsNumbersArticlesClick);
    addAction(articles);
    QMenu *print = findChild<QMenu *>(QStringLiteral("mmaPrint"));
    // A print menu that already exists is reused; one made here gets the same object name, so
    // later lookups find it.
    if (!print) {
        print = menuBar()->addMenu(NkText("&Печать"));
        print->setObjectName(QStringLiteral("mmaPrint"));
    }
    auto *numbered = print->addAction(NkText("Активное окно(с нумерацией)"));
    numbered->setObjectName(QStringLiteral("mmaWindowNumbers"));
    connect(numbered, &QAction::triggered, this, &TSDIAppForm::mmaWindowNumbersClick);
    FD3DApp->AddCanvasPaintHandler(this, &NumbersPaintKey, [this](QPainter &p) { PaintObjectNumbers(p); }, 1,
                                   FD3DApp->WholeViewWhile([this] { return ShowsObjectNumbers(); }));
}

// Flips the mark only when the sender is the action itself; any other sender, null included, just
// gets a redraw.
void TSDIAppForm::mmaShowNumbersClick(QObject *sender)
{
    QAction *show = findChild<QAction *>(QStringLiteral("mmaShowNumbers"));
    if (show && sender == show) show->setChecked(!show->isChecked());
    FD3DApp->Render();
}

// Builds the list afresh from the tree on each call. Without anchors the callback stays empty and
// is passed on like that.
std::vector<Pricing::TNumberedObject> TSDIAppForm::NumberedObjects() const
{
    Pricing::TAnchorOf anchorOf;
    if (Objects::TAnchorsInfo *anchors = FAnchors) anchorOf = [anchors](int32_t key) { return anchors->GetAnchorOf(key); };
    return Pricing::NumberedObjects(*FFurnitureTree, anchorOf);
}

bool TSDIAppForm::ShowsObjectNumbers() const
{
    return FShowNumbers && FShowNumbers->isChecked();
}

// Runs inside the canvas paint handler, so the painter's state is saved and restored around the
// font change.
void TSDIAppForm::PaintObjectNumbers(QPainter &canvas)
{
    if (!ShowsObjectNumbers()) return;
    canvas.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setWeight(QFont::Light);
    canvas.setFont(font);
    for (const Pricing::TNumberedObject &o : NumberedObjects()) {
        CFurnitureAbout *about = o.Node->GetAbout();
        // The box limits are in the object's own space: x from 0 to 600 gives 300, and only then
        // does the object's matrix carry the centre into the world.
        const D3DVECTOR centre{(about->m_vMin.x + about->m_vMax.x) / 2, (about->m_vMin.y + about->m_vMax.y) / 2,
                               (about->m_vMin.z + about->m_vMax.z) / 2};
        D3DVECTOR world;
        TransformPoint(world, centre, about->m_mWorld);
        float x = 0, y = 0;
        ProjectToView(*FD3DApp, world, x, y);
        // QRect built from two points includes both corners: x = 100 spans 87 to 113, which is 27
        // pixels. The circle does not grow with longer numbers.
        canvas.drawEllipse(QRect(QPoint(int(x - 13), int(y - 13)), QPoint(int(x + 13), int(y + 13))));
        const QString text = QString::number(o.Number);
        const QRect size = canvas.fontMetrics().boundingRect(QRect(0, 0, 0, 0), Qt::TextWordWrap, text);
        // Halving rounds down, but the inclusive corners make up for it: a width of 21 gives w =
        // 10, and x = 100 then spans 90 to 110, again 21 pixels.
        const int w = size.width() / 2, h = size.height() / 2;
        canvas.drawText(QRect(QPoint(int(x - w), int(y - h)), QPoint(int(x + w), int(y + h))),
                        Qt::TextWordWrap | Qt::AlignCenter, text);
    }
    canvas.restore();
}

void TSDIAppForm::mmaWindowNumbersClick()
{
    // The selection is dropped in both the tree and the controller before the picture is taken,
    // and it is not brought back afterwards.
    FFurnitureTree->DeselectAll();
    if (FControler) FControler->Select(nullptr);
    QDir().mkpath(ProgramFolderFile("PrintFile"));
    const QString picture = ProgramFolderFile("PrintFile/prnt.jpg");
    const RECT r = FD3DApp->ActiveRect();
    const QSize size = Pricing::NumberedPictureSize(int(r.right - r.left), int(r.bottom - r.top));
    FDocument->Lamps.ShowAll(false);
    QAction *show = findChild<QAction *>(QStringLiteral("mmaShowNumbers"));
    {
        const ViewTools::TRulersHidden rulersHidden(FRulers.get());
        const bool grid = std::exchange(GridVisible, false);
        const bool shown = show && show->isChecked();
        // The overlay reads this mark while the picture is drawn, so numbers appear even if the
        // user has them off. setChecked does not emit triggered, so the menu command does not run.
        if (show) show->setChecked(true);
        const TScreenshotResult shot = SaveScreenshot(*FD3DApp, FDrawPanel->Device(), uint32_t(FD3DApp->ActiveView), picture,
                                                      size.width(), size.height(), 2000000);
        // The mark and the grid return to the user's settings before a failure message can open;
        // the rulers' guard lasts until the block ends.
        if (show) show->setChecked(shown);
        GridVisible = grid;
        if (!shot.Written) ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), shot.Error);
    }
    if (FGridBind) FGridBind->ShowGridClick(false);
    const QString settings = ProgramFolderFile("settings.ini");
    Pricing::TNumberedPrintInputs in;
    in.ProgramFolder = Paths::ProgramFolder();
    in.Shop = ReadPrintedShopLine(settings);
    in.Picture = picture;
    in.ProgramTitle = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    in.OrderName = FDocument->Order.OrderName;
    in.OrderNum = FDocument->Order.OrderNum;
    in.CustomerName = FDocument->Order.CustomerName;
    in.Logo = TIniFile(settings).ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    const std::vector<Pricing::TNumberedObject> numbered = NumberedObjects();
    // Only pointers to the products are handed over, not the numbers, so keep the order
    // NumberedObjects returned and leave the tree unchanged until the report is done.
    for (const Pricing::TNumberedObject &o : numbered) in.Products.push_back(&o.Node->GetAbout()->m_Product);
    Pricing::TNumberedPrintPreview report(this);
    report.PdfFile = NumberedPrintPdf;
    report.AskPdfFile = PriceDialog()->AskPdfFile;
    Pricing::PrintNumberedList(in, report);
    // The picture was taken without the views' frames: every view is drawn again with its
    // frame (the others' white, the active one's blue).
    FD3DApp->RenderAllViews = true;
    FD3DApp->Render();
}

void TSDIAppForm::sbIsNumbersArticlesClick()
{
    if (FD3DApp) FD3DApp->Render();
}
