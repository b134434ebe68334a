// The render commands of the main window: "Рендеринг" (F9 and the bar button) renders the scene
// through the render dialog at once, the half button beside it opens the dialog, "Окружение"
// the background and fog; the project file keeps background and fog in its AMBIENT chunk.
#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "editing/LightShkaf.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "mainwindow/ui/FittingsCatalogueCommand.h"
#include "mainwindow/ui/MainToolBar.h"
#include "pricing/RoomPrints.h"
#include "pricing/ui/RoomPrintsReport.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "raytracer/ui/RayDlg.h"
#include "raytracer/ui/RenderWindow.h"
#include "startup/TextureIndex.h"
#include "startup/Translation.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>

// Fills one service record with callbacks into the window, builds the background, render and ray
// dialogs on it, then hooks the commands to them. The application, tree, environment and lamp list
// are taken here once, by pointer or reference, so they must exist before the wiring and stay the
// same objects while the callbacks are used. The render commands lead to the ray dialog: the bar
// button remembers the active view's rectangle, leaves the start to Render1Click and then puts the
// rectangle back. A click does nothing while the dialog it needs is not made.
void TSDIAppForm::WireRender()
{
    TRenderServices &s = FRenderServices;
    s.App = FD3DApp.get();
    s.Tree = FFurnitureTree;
    s.Environment = &FDocument->Environment;
    s.TexturePath = [](const QString &name) { return TextureIndex().FindTexturePath(name); };
    s.ShadowLampSlots = [app = FD3DApp.get(), &lamps = FDocument->Lamps] {
        std::vector<int32_t> lampSlots;
        // Lamps bound to another engine or casting no shadow are skipped: if lamps with indices 0,
        // 2 and 5 belong to this application and only 2 and 5 cast shadows, the result is {2, 5}.
        // The list is walked at each call, so later lamp edits count.
        for (LightShkaf *lamp : lamps)
            if (lamp->Engine == app && lamp->GetCastShadows()) lampSlots.push_back(lamp->GetIndex());
        return lampSlots;
    };
    // The render window's print: the picture under the order's lines, report 3.
    s.PrintPicture = [this](const QString &picture) {
        Pricing::TRoomPrintInputs in = RoomPrintInputs();
        in.Picture = picture;
        // FRenderDlg is still null when this callback is stored; it is read through the window
        // only when a picture is printed.
        Pricing::TRoomReportPreview report(FRenderDlg);
        report.PdfFile = RoomPrintPdf;
        report.AskPdfFile = PriceDialog()->AskPdfFile;
        try {
            Pricing::PrintRenderPicture(in, report);
        } catch (const NkError &e) {
            ShowMessage(FRenderDlg, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), QString::fromUtf8(e.what()));
        }
    };
    s.MainProgress = [this](int maximum, int position, bool visible) {
        if (!MainProgressBar) return;
        // The maximum goes first because QProgressBar ignores a value beyond its range: going from
        // a maximum of 100 to 150 of 200, the reverse order would drop the 150.
        MainProgressBar->setMaximum(maximum);
        MainProgressBar->setValue(position);
        MainProgressBar->setVisible(visible);
    };
    s.RenderViews = [this] {
        if (FD3DApp) FD3DApp->Render();
    };
    FBackPropForm = new TBackPropForm(FRenderServices, this);
    FRenderDlg = new TRenderDlg(FRenderServices, this);
    // Both other dialogs are dereferenced here, so they have to be created first.
    FRayDlg = new TRayDlg(FRenderServices, *FBackPropForm, *FRenderDlg, this);

    FDocument->EnvironmentRead = [frame = FBackPropForm->RayTraceBackFrm1] { frame->EnvironmentRead(); };

    QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"));
    if (view) view->addSeparator();
    const struct {
        const char *name, *caption;
        void (TSDIAppForm::*run)();
    } items[] = {{"mmaRayTrace", "Рендеринг", &TSDIAppForm::mmaRayTraceClick},
                 {"mmaBackground", "&Окружение", &TSDIAppForm::mmaBackgroundClick},
                 // The render with the fittings hidden, without the bar button's view handling.
                 {"Render1", "Render", &TSDIAppForm::Render1Click}};
    for (const auto &item : items) {
        auto *a = new QAction(NkText(item.caption), this);
        // The object name is what Command() searches for among the window's children.
        a->setObjectName(QString::fromLatin1(item.name));
        connect(a, &QAction::triggered, this, item.run);
        if (view) view->addAction(a);
    }
    FMainToolBar->AddCommand(QStringLiteral("BtnRayTracing"), QStringLiteral("camera-photo-symbolic"),
                             NkText("Рендеринг"), [this] { BtnRayTracingClick(); });
    FMainToolBar->AddCommand(QStringLiteral("btnRenderOption"), QStringLiteral("preferences-system-symbolic"),
                             NkText("Параметры рендеринга"), [this] { btnRenderOptionClick(); });
}

void TSDIAppForm::btnRenderOptionClick() { mmaRayTraceClick(); }

void TSDIAppForm::mmaRayTraceClick()
{
    if (!FRayDlg) return;
    {
        // The guard ends with this block, before the views are rendered below.
        const TFasteningFittingsHidden hidden(FFurnitureTree);
        FRayDlg->ShowModal();
    }
    if (FD3DApp) FD3DApp->Render();
}

void TSDIAppForm::BtnRayTracingClick()
{
    if (!FRayDlg || !FD3DApp || FRayDlg->Running()) return;
    const int32_t active = FD3DApp->ActiveView;
    // A copy, not a reference, so changes to the view during the render leave it untouched.
    const RECT kept = FD3DApp->Views[size_t(active)].Rect;
    FRayDlg->InitSizeLimits();
    Render1Click();
    // The render may have moved the view: it gets its place back.
    FD3DApp->SetViewRect(uint32_t(active), &kept);
    FD3DApp->Render();
}

void TSDIAppForm::Render1Click()
{
    // Checked here too, since the menu command arrives without passing through the bar button's
    // handler.
    if (!FRayDlg || FRayDlg->Running()) return;
    FRayDlg->close();
    // Must stay alive until StartButtonClick returns.
    const TFasteningFittingsHidden hidden(FFurnitureTree);
    FRayDlg->StartButtonClick();
}

void TSDIAppForm::mmaBackgroundClick()
{
    if (FBackPropForm) FBackPropForm->ShowModal();
}
