// The main window's lifetime: construction, the scene built on the first show, closing.
#include "drafts/ui/DraftWindowForm.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "controls/ui/MessageBox.h"
#include "catalogue/CatalogueDatabases.h"
#include "cupboard/ui/FormPatternCupboard.h"

#include "mainwindow/WindowSettings.h"
#include "startup/ui/NkForm.h"
#include "mainwindow/ui/ColourSchemes.h"
#include "controls/ui/FileDialogColumns.h"
#include "mainwindow/ui/DockKeeper.h"
#include "viewtools/Rulers.h"
#include "objects/Anchors.h"
#include "objects/LongItems.h"
#include "walls/ui/RoomsMode.h"

#include "editing/SceneClipboard.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "framework/Error.h"
#include "framework/Settings.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoRegistry.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/ui/CameraWalkKeys.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/ObjectParamDlg.h"
#include "mainwindow/ui/OrderDialogs.h"
#include "mainwindow/ui/PreviewOpenProject.h"
#include "mainwindow/ui/ProgressWindow.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneServices.h"
#include "startup/Translation.h"
#include "startup/ui/StartupForm.h"
#include "startup/ui/StartupSequence.h"
#include "sketcher/ui/ViewSketcher.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QScreen>

Q_LOGGING_CATEGORY(lcMainWindow, "nk3d.mainwindow")

void PrepareOpenGLViews() { PrepareViewContexts(); }

TSDIAppForm::TSDIAppForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("SDIAppForm"));
    setWindowTitle(NkText("Вирта"));
    setMinimumSize(600, 450);
    resize(1280, 860);
    BuildDrawPanel();
    BuildStatusBar();

    FSalonInfoDlg = new TSalonInfoDlg(this);
    FAddressInfoForm = new TAddressInfoForm(ProgramFolderFile("settings.ini"), this);
    FLogoDlg = new TLogoDlg(ProgramFolderFile("settings.ini"), ProgramFolderFile("Reports"), this);
    FObjectParamDlg = new TObjectParamDlg(this);
    FPreviewWindow = new TFormPreviewOpenProject(this);
    FInfoProgress = new TInfoProgress(this);

    BuildMenus();
    BuildViewButtons();
    InstallKeyFilter();
    InstallFileDialogColumns();
}

void TSDIAppForm::BuildStatusBar()
{
    MainProgressBar = new QProgressBar(this);
    MainProgressBar->setObjectName(QStringLiteral("MainProgressBar"));
    MainProgressBar->setMaximumWidth(300);
    MainProgressBar->hide();
    statusBar()->addPermanentWidget(MainProgressBar);
    // The tips switch of the status bar; the tip window asks TipsEnabled().
    auto *tips = new QCheckBox(NkText("Подсказки"), this);
    tips->setObjectName(QStringLiteral("HelpCBx"));
    tips->setChecked(FTipsEnabled);
    connect(tips, &QCheckBox::toggled, this, [this](bool on) { FTipsEnabled = on; });
    statusBar()->addWidget(tips);
    InstallColourSchemes(*this);
}

TSDIAppForm::~TSDIAppForm()
{
    Settings::GetSettings()->OnChange.Disconnect(this, &TSDIAppForm::UpdateVirtualLightCommand);
    if (UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack())
        stack->OnAfterUndo = stack->OnAfterRedo = stack->OnAfterEndAdd = stack->OnAfterChange = nullptr;
    if (FFurnitureTree) FFurnitureTree->SetSceneHost(nullptr);
    if (FrameInfoTree1) FrameInfoTree1->SetTree(nullptr);
    RefreshObjectListFrom(nullptr);
    UnwireWorkModes();
    FGridBind->Unbind();  // the grids' lines live in the application
    FSceneInput.reset();
    FLongItems.reset();
    UnwireFittings();
    if (FObjectsBrowser) FObjectsBrowser->InsertContext.Anchors = nullptr;
    FAnchors = nullptr;
    FRooms.reset();  // before the scene and the views it paints into
    FSceneLinks.clear();
    FRulers.reset();
    FSceneClipboard.reset();
    if (FControler) FControler->Select(nullptr);
    if (FD3DApp) FD3DApp->SetFurnitureTree(nullptr);
    // The draft window works on the document's drafts.
    delete FDraftWindow;
    FDraftWindow = nullptr;
    // The document's model goes with it: cabinets, the information tree, the scene tree.
    FDocument.reset();
    FFurnitureTree = nullptr;
    FInfoTreeLinks.clear();
    InfoFurniture::DisableInfoTrees();
    if (FD3DApp) FD3DApp->ReleaseEnvironment();
    FDrawPanel->SetApplication(nullptr);
    for (auto &camera : FCameraStore) camera.reset();
    FD3DApp.reset();
}

QString TSDIAppForm::DefaultProjectName() const { return ProgramFolderFile("default.3di"); }

QAction *TSDIAppForm::Command(const char *name) const
{
    QAction *a = findChild<QAction *>(QString::fromLatin1(name));
    NK_CHECK_TEXT(a != nullptr, "Command");
    return a;
}

void TSDIAppForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (TStartupForm *splash = StartupForm()) splash->hide();
    if (FD3DApp) {
        FD3DApp->Render();
        return;
    }
    BuildScene();
    LoadCupboardData();
    // What the first show sets up renders once, after the scene's first picture.
    const TRenderOnce once(FD3DApp.get());
    FCameraWalk->Start();
    // Every project starts in the objects mode.
    Command("BtnObjects")->setChecked(true);
    BtnObjectsClick();
    ApplyWindowSwitches();
    // The pages, bars and commands the scene brought came after the start-up's translation
    // pass: the window is translated once more.
    RetranslateForm(this);
    const QString commandLine = CommandLineText().remove(QLatin1Char('"')).trimmed();
    // A damaged project opened in part keeps its name too.
    if (commandLine.size() > 3 && (OpenProject(commandLine) || !FProjectFileName.isEmpty())) return;
    // A new project without the dialog.
    FProjectFileName = DefaultProjectName();
    SetCaption();
    // The start window, or else the first room without a question.
    if (!ShowStartDialog()) StartNewProject();
}

void TSDIAppForm::closeEvent(QCloseEvent *event)
{
    if (FD3DApp && HasUnsavedChanges()) {
        const TSafeAnswer answer = AskSave();
        if (answer == SafeCancel) {
            event->ignore();
            return;
        }
        // A named project is saved under its name; a save that does not happen keeps the
        // program open.
        if (answer == SafeYes && !SaveChanges()) {
            event->ignore();
            return;
        }
    }
    // The catalogue's edits are written now, while the user can still hear of a failure (a
    // database another program holds): the window then stays, the edits kept for a later try.
    if (Catalogue::TCatalogueDatabases *catalogue = Catalogue::CatalogueDatabases()) {
        try {
            catalogue->SaveChangedCatalogues(nullptr);
        } catch (const NkError &e) {
            ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")),
                        TranslateText(QStringLiteral("Изменения каталога не сохранены.")) + QLatin1Char('\n') + e.Message() +
                            QLatin1Char('\n') +
                            TranslateText(QStringLiteral("Изменения остаются в программе: закройте ее снова, когда база данных освободится.")));
            event->ignore();
            return;
        }
    }
    if (FD3DApp) WriteWindowSwitches(ProgramFolderFile("settings.ini"), CurrentWindowSwitches());
    for (const auto &[keeper, keys] : {std::pair{FNodePanelPlace, NodePanelKeys()}, std::pair{FToolPagesPlace, ToolPagesKeys()}})
        if (keeper) WriteDockPlace(ProgramFolderFile("settings.ini"), keys, keeper->Place());
    StoreCupboardData();
    WriteWindowPlace(ProgramFolderFile("settings.ini"), {normalGeometry(), isMaximized()});
    event->accept();
}

void TSDIAppForm::RestoreWindowPlace()
{
    TWindowPlace place;
    bool onScreen = false;
    if (ReadWindowPlace(ProgramFolderFile("settings.ini"), place))
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(place.Normal);
    // No place kept (a first start), or one on a screen that is no longer there: the window fills
    // the screen, maximised, also where no window manager maximises it.
    if (!onScreen) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        place = {screen->availableGeometry(), true};
    }
    setGeometry(place.Normal);
    if (place.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}
