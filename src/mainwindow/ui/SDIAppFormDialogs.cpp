// The small dialogs and option commands of the main window: the virtual light source, the
// material catalogue, the product description dialog and the passive properties page.
#include "mainwindow/ui/SDIAppForm.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/CatalogPlatesMaterialForm.h"
#include "catalogue/ui/MaterialTreeForm.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/FrameMoldFrames.h"
#include "catalogue/ui/SystemCoupeChooser.h"
#include "catalogue/ui/SystemCoupeFrames.h"
#include "catalogue/ui/TemplateChoosers.h"
#include "fittings/ui/FittingSettingsFrame.h"
#include "engine/MyD3DApp.h"
#include "framework/Settings.h"
#include "mainwindow/ui/LoadForm.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectPropertiesDlg.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"
#include "walls/ui/DecorChooser.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>

namespace {
// A switch whose mark the command sets itself: a click leaves the mark as it was and runs the
// command, which then decides.
void ConnectSwitch(QAction *action, QObject *context, std::function<void()> command)
{
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, context, [action, command = std::move(command)] {
        {
            const QSignalBlocker quiet(action);
            action->setChecked(!action->isChecked());
        }
        command();
    });
}
}

void TSDIAppForm::BuildDialogCommands()
{
    // The virtual light: the menu item holds the mark, the bar button shows it; the program
    // settings (also read from projects) show theirs through both.
    auto *light = new QAction(NkText("Виртуальный источник света"), this);
    light->setObjectName(QStringLiteral("mmaGlobalLight"));
    ConnectSwitch(light, this, [this] { mmaGlobalLightClick(); });
    if (QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"))) view->addAction(light);
    QAction *button = FMainToolBar->AddCommand(QStringLiteral("virtualLightBtn"), QStringLiteral("nk-virtual-light"),
                                               NkText("Виртуальный источник света"), {});
    ConnectSwitch(button, this, [this] { mmaGlobalLightClick(); });
    Settings::GetSettings()->OnChange.Connect(this, &TSDIAppForm::UpdateVirtualLightCommand);

    // The product description of the selected object: name, article, sizes and price.
    if (QMenu *edit = findChild<QMenu *>(QStringLiteral("mmaEdit"))) {
        QAction *description = edit->addAction(NkText("Описание изделия..."));
        description->setObjectName(QStringLiteral("mmaProductProperties"));
        connect(description, &QAction::triggered, this, &TSDIAppForm::mmaProductPropertiesClick);
    }
    FDlgObjectProperties = new TDlgObjectProperties(this);
    // The list shows the objects' names.
    connect(FDlgObjectProperties, &QDialog::accepted, this, [this] {
        RefreshObjectList();
        if (FD3DApp) FD3DApp->Render();
    });
}

void TSDIAppForm::WireDialogs()
{
    // Laid out for a later editor; nothing opens it yet.
    FrmObjectProperties1 = new TFrmObjectProperties(FToolPages);
    FToolPages->AddPage(QStringLiteral("tcObjectProperties"), FrmObjectProperties1);
    FLoadForm = new TLoadForm(this, FFurnitureTree, [this] { FD3DApp->Render(); });

    // "&Материалы": the catalogue of decor materials, beside the objects catalogue's commands.
    FPlatesMaterialForm = new TDBCatalogPlatesMaterialForm(this);
    auto *materials = new QAction(NkText("&Материалы"), this);
    materials->setObjectName(QStringLiteral("mmaFurnMaterials"));
    connect(materials, &QAction::triggered, this, &TSDIAppForm::mmaFurnMaterialsClick);
    if (auto *bar = findChild<QToolBar *>(QStringLiteral("ObjectsCatalogueBar"))) bar->addAction(materials);
    if (QMenu *options = findChild<QMenu *>(QStringLiteral("mmaOptions"))) options->addAction(materials);
    // The render-material tree form, made with the other forms; no command opens it.
    new Catalogue::TMaterialTreeForm(this);
    // The profile, cabinet-template, panel and sliding-door forms, made with the other forms: no
    // command opens them and no catalogue tables are bound to them yet.
    auto *molds = new Catalogue::TFormDBFrameMold(this);
    auto *moldChooser = new Catalogue::TFormDBSelFrameMold(this);
    new Catalogue::TFormDBSelCupboards(this);
    new Catalogue::TFormDBSelPanels(this);
    auto *coupes =
        new Catalogue::TFormDBSystemCoupe(this, [](QWidget *parent) { return new Fittings::TFrameDBRowFurnitureSettings(parent); });
    auto *coupeChooser = new Catalogue::TFormDBSelSystemCoupe(this);
    // An upload to the online catalogue from their trees shows in the document's progress
    // window; so does one from the decor chooser, made here for the window unless one stands.
    std::vector<Catalogue::TFrameABaseTree *> trees{molds->FrameDBFrameMold1->frmABaseTree,
                                                    moldChooser->FrameDBSelFrameMold1->FrameABaseTree1,
                                                    coupes->FrameDBSystemCoupe1->frmABaseTree,
                                                    coupeChooser->FrameDBSelSystemCoupe1->FrameABaseTree1};
    if (!TFormDBSelWallMaterial::Existing()) trees.push_back(TFormDBSelWallMaterial::Instance(this).FrameABaseTree1);
    for (Catalogue::TFrameABaseTree *tree : trees) tree->Progress = FInfoTreeProgress.get();
    // "Каталоги" > "Материалы": the same command.
    if (QMenu *catalogues = findChild<QMenu *>(QStringLiteral("mmaCatalogues"))) {
        QAction *item = catalogues->addAction(NkText("Материалы"));
        item->setObjectName(QStringLiteral("CatMaterMenu"));
        connect(item, &QAction::triggered, this, &TSDIAppForm::mmaFurnMaterialsClick);
    }
}

void TSDIAppForm::UpdateVirtualLightCommand(Settings::TSettings *settings)
{
    for (const char *name : {"virtualLightBtn", "mmaGlobalLight"}) {
        QAction *a = Command(name);
        const QSignalBlocker quiet(a);
        a->setChecked(settings->GlobalLight);
    }
    if (!FD3DApp) return;
    FD3DApp->CameraLightOn = settings->GlobalLight;
    FD3DApp->Render();
}

void TSDIAppForm::mmaGlobalLightClick()
{
    if (!FD3DApp) return;
    QAction *item = Command("mmaGlobalLight");
    const bool on = !item->isChecked();
    for (QAction *a : {item, Command("virtualLightBtn")}) {
        const QSignalBlocker quiet(a);
        a->setChecked(on);
    }
    FD3DApp->CameraLightOn = on;
    FD3DApp->Render();
    // Kept with the projects; the switches above already show it.
    Settings::GetSettings()->GlobalLight = on;
}

void TSDIAppForm::mmaFurnMaterialsClick()
{
    if (!FD3DApp || !FPlatesMaterialForm) return;
    // The previews are lit by the virtual light while the catalogue is open.
    const bool wasOn = Command("mmaGlobalLight")->isChecked();
    if (!wasOn) mmaGlobalLightClick();
    FPlatesMaterialForm->SetDatabases(Catalogue::CatalogueDatabases());
    FPlatesMaterialForm->SetSceneTree(FFurnitureTree);
    FPlatesMaterialForm->close();
    FPlatesMaterialForm->ShowModal();
    if (Command("mmaGlobalLight")->isChecked() != wasOn) mmaGlobalLightClick();
    FD3DApp->Render();
}

void TSDIAppForm::mmaProductPropertiesClick()
{
    if (!FD3DApp) return;
    // The first selected object of the scene's top level.
    CFurnitureTree *tree = FFurnitureTree;
    CFurnitureNode *node = nullptr;
    for (int i = 0; i < tree->Count() && !node; ++i)
        if (tree->IsSelectedAt(i)) node = tree->GetNodeAt(i);
    if (!node) return;
    FDlgObjectProperties->SetNode(tree, node);
    FDlgObjectProperties->show();
    FDlgObjectProperties->raise();
    FDlgObjectProperties->activateWindow();
}
