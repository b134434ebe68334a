#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/SceneDrawing.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoRegistry.h"
#include "infotree/PanelAnalysis.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "mainwindow/ui/ToolPages.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/FileDialogs.h"
#include "mainwindow/LegacyProject.h"
#include "mainwindow/ShopInfo.h"
#include "mainwindow/TextureLookup.h"
#include "mainwindow/ui/ObjectParamDlg.h"
#include "mainwindow/ui/OrderDialogs.h"
#include "mainwindow/ui/PreviewOpenProject.h"
#include "mainwindow/ui/ProgressWindow.h"
#include "scene/FurnitureTree.h"
#include "editing/SceneClipboard.h"
#include "editing/ui/SystemClipboard.h"
#include "editing/SceneEdit.h"
#include "scene/SceneServices.h"
#include "startup/Translation.h"
#include "startup/ui/NkForm.h"
#include "startup/ui/StartupForm.h"
#include "startup/ui/StartupSequence.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QScopeGuard>
#include <QSurfaceFormat>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace {
// The information tree reports its long work through this window.
class TInfoTreeProgress : public InfoFurniture::IInfoProgress {
public:
    explicit TInfoTreeProgress(TInfoProgress *window) : FWindow(window) {}
    bool Begin(uint32_t flags) override
    {
        Copy();
        if (!FWindow->ProgressStart(flags)) return false;
        FWindow->ProgressStep(1);
        return true;
    }
    void Step() override
    {
        Copy();
        FWindow->ProgressStep(0);
    }
    void End() override { FWindow->ProgressStep(2); }

private:
    void Copy()
    {
        FWindow->setWindowTitle(Caption);
        FWindow->ObjectLabel = ObjectLabel;
        FWindow->ElementLabel = ElementLabel;
        FWindow->ObjectName = ObjectName;
        FWindow->ElementName = ElementName;
        FWindow->Progress.ObjectCount = ObjectCount;
        FWindow->Progress.ObjectPos = ObjectPos;
        FWindow->Progress.ElementCount = ElementCount;
        FWindow->Progress.ElementPos = ElementPos;
    }
    TInfoProgress *FWindow;
};
}


Q_LOGGING_CATEGORY(lcMainWindow, "nk3d.mainwindow")

namespace {
// A bar of the drawing panel: a border or a splitter between views. A splitter reports the
// release of a drag (left) or a click (right) in its own coordinates.
class TBarWidget : public QFrame {
public:
    TBarWidget(QWidget *parent, TSDIAppForm *form, bool horizontal, int index)
        : QFrame(parent), FForm(form), FHorizontal(horizontal), FIndex(index)
    {
        setObjectName(QStringLiteral("Bevel%1%2").arg(horizontal ? QLatin1Char('H') : QLatin1Char('V')).arg(index + 1));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }
    void SetSplitter(bool splitter)
    {
        setCursor(splitter ? (FHorizontal ? Qt::SplitVCursor : Qt::SplitHCursor) : Qt::ArrowCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QPoint p = e->position().toPoint();
        FForm->SplitterReleased(FHorizontal, FIndex, e->button() == Qt::RightButton ? 1 : 0, p.x(), p.y());
    }

private:
    TSDIAppForm *FForm;
    bool FHorizontal;
    int FIndex;
};

constexpr int PresetPerspective = 0, PresetTop = 1, PresetFront = 2;

QString ProgramFolderFile(const char *relative) { return Paths::Join(QString::fromLatin1(relative)); }
}

void PrepareOpenGLViews() { PrepareViewContexts(); }

TSDIAppForm::TSDIAppForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("SDIAppForm"));
    setWindowTitle(NkText("Вирта"));
    setMinimumSize(600, 450);
    resize(1280, 860);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    FDrawPanel = new C3DViewHost(central);
    FDrawPanel->setObjectName(QStringLiteral("DrawPanel"));
    FDrawPanel->setFocusPolicy(Qt::StrongFocus);
    FDrawPanel->installEventFilter(this);
    layout->addWidget(FDrawPanel);
    setCentralWidget(central);
    for (int i = 0; i < 4; ++i) {
        FHorzBars[size_t(i)] = new TBarWidget(FDrawPanel, this, true, i);
        FVertBars[size_t(i)] = new TBarWidget(FDrawPanel, this, false, i);
    }
    FBars.Layout = 6;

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

    FSalonInfoDlg = new TSalonInfoDlg(this);
    FAddressInfoForm = new TAddressInfoForm(ProgramFolderFile("settings.ini"), this);
    FLogoDlg = new TLogoDlg(ProgramFolderFile("settings.ini"), ProgramFolderFile("Reports"), this);
    FObjectParamDlg = new TObjectParamDlg(this);
    FPreviewWindow = new TFormPreviewOpenProject(this);
    FInfoProgress = new TInfoProgress(this);

    BuildMenus();
}

TSDIAppForm::~TSDIAppForm()
{
    if (UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack())
        stack->OnAfterUndo = stack->OnAfterRedo = stack->OnAfterEndAdd = stack->OnAfterChange = nullptr;
    if (FFurnitureTree) FFurnitureTree->Services().ShowMessage = nullptr;
    if (FrameInfoTree1) FrameInfoTree1->SetTree(nullptr);
    FSceneInput.reset();
    FSceneClipboard.reset();
    if (FControler) FControler->Select(nullptr);
    if (FD3DApp) BindFurnitureTree(*FD3DApp, nullptr);
    FDocument.reset();
    if (FFurnitureTree) InfoFurniture::DeleteInfoTree(FFurnitureTree.get());
    if (InfoFurniture::GetInfoProgress() == FInfoTreeProgress.get()) InfoFurniture::SetInfoProgress(nullptr);
    InfoTreeServices().ShowMessage = nullptr;
    InfoAnalysis::DisconnectPanelAnalysis();
    InfoFurniture::DisableInfoTrees();
    FFurnitureTree.reset();
    if (FD3DApp) FD3DApp->ReleaseEnvironment();
    FDrawPanel->SetApplication(nullptr);
    for (auto &camera : FCameraStore) camera.reset();
    FD3DApp.reset();
}

QString TSDIAppForm::DefaultProjectName() const { return ProgramFolderFile("default.3di"); }

QFrame *TSDIAppForm::BarWidget(bool horizontal, int index) const
{
    return horizontal ? FHorzBars[size_t(index)] : FVertBars[size_t(index)];
}

void TSDIAppForm::BuildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &caption, auto slot,
                         const QKeySequence &keys = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *file = menuBar()->addMenu(NkText("&Файл"));
    file->setObjectName(QStringLiteral("mmaFile"));
    action(file, "mmaNew", NkText("&Новый проект"), &TSDIAppForm::NewItemClick, QKeySequence(Qt::CTRL | Qt::Key_N));
    action(file, "mmaOpen", NkText("&Открыть проект..."), &TSDIAppForm::OpenPrjClick,
           QKeySequence(Qt::CTRL | Qt::Key_O));
    action(file, "mmaSave", NkText("&Сохранить проект"), &TSDIAppForm::mmaSaveClick,
           QKeySequence(Qt::CTRL | Qt::Key_S));
    action(file, "mmaSaveAs", NkText("Сохранить проект &как..."), &TSDIAppForm::SaveItemClick);
    action(file, "ReserveCopyMenu", NkText("Открыть резервную копию"), &TSDIAppForm::ReserveCopyMenuClick);
    file->addSeparator();
    action(file, "mmaExit", NkText("В&ыход"), &QWidget::close);

    QMenu *edit = menuBar()->addMenu(NkText("&Правка"));
    edit->setObjectName(QStringLiteral("mmaEdit"));
    action(edit, "mmaUndo", NkText("&Отменить"), &TSDIAppForm::UndoMenuClick, QKeySequence(Qt::CTRL | Qt::Key_Z));
    action(edit, "mmaRedo", NkText("&Повторить"), &TSDIAppForm::RedoMenuClick,
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    action(edit, "mmaCut", NkText("&Вырезать"), &TSDIAppForm::CutMenuClick)
        ->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_X)});
    action(edit, "mmaCopy", NkText("&Копировать"), &TSDIAppForm::CopyClick, QKeySequence(Qt::CTRL | Qt::Key_C));
    action(edit, "mmaInsert", NkText("В&ставить"), &TSDIAppForm::PasteClick, QKeySequence(Qt::CTRL | Qt::Key_V));
    // Delete reaches the command through the drawing panel's keys, so that it stays a key of
    // the edits of tool frames.
    action(edit, "mmaDelete", NkText("&Удалить"), &TSDIAppForm::DeleteMenuClick);
    edit->addSeparator();
    action(edit, "mmaGroup", NkText("С&группировать"), &TSDIAppForm::BtnGroupClick, QKeySequence(Qt::CTRL | Qt::Key_G));
    action(edit, "mmaUngroup", NkText("&Разгруппировать"), &TSDIAppForm::BtnUngroupClick,
           QKeySequence(Qt::CTRL | Qt::Key_U));
    edit->addSeparator();
    action(edit, "mmaObjPropert", NkText("Свойства объекта..."), [this] {
        FObjectParamDlg->Bind(FD3DApp.get(), FFurnitureTree.get());
        FObjectParamDlg->show();
    });

    QMenu *order = menuBar()->addMenu(NkText("&Заказ"));
    action(order, "mmaInfoOrder", NkText("Информация о заказе"), &TSDIAppForm::ShowOrderDialog);
    action(order, "mmaInfoSalon", NkText("Информация о салоне"), [this] { FAddressInfoForm->ShowModal(); });
    action(order, "mmaLogo", NkText("Логотип"), [this] { FLogoDlg->ShowModal(); });

    QMenu *language = menuBar()->addMenu(NkText("&Язык"));
    auto *group = new QActionGroup(this);
    const struct {
        const char *name;
        QString caption;
        int number;
    } languages[] = {{"mmaRussian", NkText("&Русский"), UiRussian},
                     {"mmaDeutch", NkText("&Немецкий"), UiGerman},
                     {"mmaEnglish", NkText("&Английский"), UiEnglish}};
    for (const auto &item : languages) {
        QAction *a = language->addAction(item.caption);
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        group->addAction(a);
        const int number = item.number;
        connect(a, &QAction::triggered, this, [this, number] {
            WriteLanguageFlag(number);
            ShowMessage(this, QMessageBox::Information, ApplicationTitle(),
                        TranslateText("Язык будет изменён при следующем запуске программы."));
        });
    }

    QToolBar *bar = addToolBar(NkText("Файл"));
    bar->setObjectName(QStringLiteral("plToolbars"));
    auto button = [&](const char *name, const QString &text, const QString &hint, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
    };
    button("NewBtn", NkText("Новый"), NkText("Новый проект Ctrl+N"), &TSDIAppForm::NewItemClick);
    button("OpenBtn", NkText("Открыть"), NkText("Открыть проект Ctrl+O"), &TSDIAppForm::OpenPrjClick);
    button("btnSave", NkText("Запись"), NkText("Запись проекта Ctrl+S"), &TSDIAppForm::mmaSaveClick);
    bar->addSeparator();
    // The edit buttons: the menu item's caption without its accelerator, the hint as given
    // (undo and redo take theirs from the stack). Both are translated here, from the menu's
    // entry: the bare word may have another sense elsewhere ("Отменить" is a dialog's Cancel).
    auto editButton = [&](const char *name, const char *menuItem, const QString &hint, auto slot) {
        button(name, TranslateText(Command(menuItem)->text()).remove(QLatin1Char('&')),
               hint.isEmpty() ? hint : TranslateText(hint), slot);
        Command(name)->setProperty(KeepTextsProperty, true);
    };
    editButton("BtnUndo", "mmaUndo", QString(), &TSDIAppForm::UndoMenuClick);
    editButton("BtnRedo", "mmaRedo", QString(), &TSDIAppForm::RedoMenuClick);
    editButton("BtnCut", "mmaCut", NkText("Вырезать Ctrl+X"), &TSDIAppForm::CutMenuClick);
    Command("BtnCut")->setVisible(false);
    editButton("BtnCopy", "mmaCopy", NkText("Копировать Ctrl+C"), &TSDIAppForm::CopyClick);
    editButton("BtnPaste", "mmaInsert", NkText("Вставить Ctrl+V"), &TSDIAppForm::PasteClick);
    editButton("BtnDelete", "mmaDelete", NkText("Удалить Del"), &TSDIAppForm::DeleteMenuClick);
    editButton("BtnGroup", "mmaGroup", NkText("Группировать выделенные объекты"), &TSDIAppForm::BtnGroupClick);
    editButton("BtnUngroup", "mmaUngroup", NkText("Разгруппировать выделенные объекты"), &TSDIAppForm::BtnUngroupClick);
    bar->addSeparator();
    // The objects mode and the object tools: switches.
    auto modeButton = [&](const char *name, const QString &hint, auto slot) {
        button(name, hint, hint, slot);
        Command(name)->setCheckable(true);
    };
    modeButton("BtnObjects", NkText("Режим работы с объектами"), &TSDIAppForm::BtnObjectsClick);
    modeButton("BtnObjRotate", NkText("Вращение объектов"), &TSDIAppForm::BtnObjRotateClick);
    modeButton("BtnObjZoom", NkText("Масштабирование объектов"), &TSDIAppForm::BtnObjZoomClick);
    bar->addSeparator();
    button("BtnZoomWindow", NkText("Развернуть окно"), NkText("Развернуть окно Alt+W"), &TSDIAppForm::BtnZoomWindowClick);
    Command("BtnZoomWindow")->setShortcut(QKeySequence(Qt::ALT | Qt::Key_W));
    UpdateEditCommands();
    UpdateUndoRedoCommands();
}

QAction *TSDIAppForm::Command(const char *name) const
{
    QAction *a = findChild<QAction *>(QString::fromLatin1(name));
    NK_CHECK_TEXT(a != nullptr, "Command");
    return a;
}

// ---------------------------------------------------------------- scene

void TSDIAppForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (TStartupForm *splash = StartupForm()) splash->hide();
    if (FD3DApp) {
        FD3DApp->Render();
        return;
    }
    BuildScene();
    // Every project starts in the objects mode.
    Command("BtnObjects")->setChecked(true);
    BtnObjectsClick();
    const QString commandLine = CommandLineText().remove(QLatin1Char('"')).trimmed();
    // A damaged project opened in part keeps its name too.
    if (commandLine.size() > 3 && (OpenProject(commandLine) || !FProjectFileName.isEmpty())) return;
    // A new project without the dialog.
    FProjectFileName = DefaultProjectName();
    SetCaption();
}

void TSDIAppForm::BuildScene()
{
    FD3DApp = std::make_unique<CMyD3DApp>();
    FD3DApp->BeginUpdate();
    FDrawPanel->SetApplication(FD3DApp.get());
    const int w = std::max(FDrawPanel->width(), 64), h = std::max(FDrawPanel->height(), 64);
    // Four views at start; the layout dialog of the view tools offers the others.
    FBars.PlaceLayout(4, w, h);
    RECT rects[4];
    for (int i = 0; i < 4; ++i) rects[i] = {0, 0, w / 2, h / 2};
    if (FD3DApp->Create(rects, 4) != S_OK) qCWarning(lcMainWindow) << "the views could not be created";
    for (size_t i = 0; i < 4; ++i) {
        FCameraStore[i] = std::make_unique<CCamera>(FD3DApp.get());
        FViewCameras[i] = FCameraStore[i].get();
        FD3DApp->SetViewCamera(uint32_t(i), FViewCameras[i]);
    }
    D3DLIGHT7 light;
    InitLight(light, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
    FD3DApp->SetLight(0, light);

    FFurnitureTree = std::make_unique<CFurnitureTree>(FD3DApp.get());
    FControler = std::make_unique<CControler>();
    FControler->m_pApp = FD3DApp.get();
    FFurnitureTree->SetController(FControler.get());
    BindFurnitureTree(*FD3DApp, FFurnitureTree.get());
    FSceneClipboard = std::make_unique<SceneClipboard>(FFurnitureTree.get(), FD3DApp.get());
    FSceneInput = std::make_unique<TSceneTreeInput>(FFurnitureTree.get());
    InstallTextureIndex(FFurnitureTree->Services());
    // The scene's messages (a model that cannot be read, a group that cannot be undone).
    FFurnitureTree->Services().ShowMessage = [this](const QString &text) {
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
    };
    if (UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack()) {
        const auto follow = [this](UndoRedo::TCAUndoRedo *) { UpdateUndoRedoCommands(); };
        stack->OnAfterUndo = stack->OnAfterRedo = stack->OnAfterEndAdd = stack->OnAfterChange = follow;
    }
    FDocument = std::make_unique<TProjectDocument>(*FD3DApp, *FFurnitureTree, FViewCameras);
    FDocument->CurrentLayout = [this] { return FBars.Layout; };
    FDocument->ApplyLayout = [this](int layout) { ApplyLayout(layout); };
    FDocument->RenderPreview = [this] { return RenderPreview(); };
    FDocument->File.OnMessage = [this](const QString &text) { ShowFileMessage(text); };
    WireInfoTree();
    FObjectParamDlg->Bind(FD3DApp.get(), FFurnitureTree.get());
    WireInput();
    WireObjectsCatalogue();

    ClearProject();
    DrawPanelResize();
    FD3DApp->EndUpdate();
}

void TSDIAppForm::SetCameraPreset(int view, int preset)
{
    CCamera *camera = FViewCameras[size_t(view)];
    if (!camera) return;
    FD3DApp->SelectView(uint32_t(view));
    const float d = float(FSceneExtent) * 0.5f;
    switch (preset) {
    case PresetTop:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Сверху")));
        camera->SetViewAndProjection(1, {0, d, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 1000);
        break;
    case PresetFront:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Спереди")));
        camera->SetViewAndProjection(1, {0, 1, -d}, {0, 1, 0}, {0, 1, 0}, 0.1f, 1000);
        break;
    default:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Перспектива")));
        camera->SetViewAndProjection(0, {-d * 0.5f, d * 0.4f, -d * 0.6f}, {0, 1, 0}, {0, 1, 0}, 0.1f, 1000);
        break;
    }
}

void TSDIAppForm::WireToolPages()
{
    FToolPages = new TToolPages(this);
    addDockWidget(Qt::RightDockWidgetArea, FToolPages);
    FrameInfoTree1 = new TFrameInfoTree(FToolPages);
    FToolPages->AddPage(QStringLiteral("tcInfoTree"), FrameInfoTree1);
    FrameInfoTree1->IsPageActive = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcInfoTree")); };
    FrameInfoTree1->ShowPage = [this](bool show) { FToolPages->ShowToolTab(show ? QStringLiteral("tcInfoTree") : QString()); };
    FrameInfoTree1->RequestRender = [this] { FD3DApp->Render(); };
    FrameInfoTree1->SetTree(InfoFurniture::FindInfoTree(FFurnitureTree.get()));
    FrameInfoScaling1 = new TFrameInfoScaling(FToolPages);
    FToolPages->AddPage(QStringLiteral("tcInfoScaling"), FrameInfoScaling1);
    FrameInfoScaling1->Bind(FFurnitureTree.get());
    FrameInfoScaling1->IsPageActive = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcInfoScaling")); };
    FrameInfoScaling1->ShowPage = [this] { FToolPages->ShowToolTab(QStringLiteral("tcInfoScaling")); };
    FrameInfoScaling1->RequestRender = [this] { FD3DApp->Render(); };
    FrameInfoScaling1->ClearControllerSelection = [this] { if (FControler) FControler->Select(nullptr); };
    QToolBar *bar = addToolBar(TranslateText(QStringLiteral("Трансформация")));
    bar->setObjectName(QStringLiteral("ScalingBar"));
    transformBtn = bar->addAction(TranslateText(QStringLiteral("Трансформация")), this, &TSDIAppForm::mmaInfoScalingClick);
    transformBtn->setObjectName(QStringLiteral("transformBtn"));
    transformBtn->setEnabled(false);
}

void TSDIAppForm::mmaInfoScalingClick()
{
    if (FrameInfoScaling1) FrameInfoScaling1->OpenScaling();
}

bool TSDIAppForm::ScalingMoveGuard(int x, int y)
{
    CCamera *camera = FD3DApp ? FD3DApp->GetViewCamera(uint32_t(FD3DApp->ActiveView)) : nullptr;
    if (!FrameInfoScaling1 || !camera) return false;
    D3DVECTOR origin, direction, view{camera->m_vTarget.x - camera->m_vEye.x, camera->m_vTarget.y - camera->m_vEye.y,
                                      camera->m_vTarget.z - camera->m_vEye.z};
    FD3DApp->Unproject(float(x), float(y), origin, direction, false);
    return FrameInfoScaling1->MouseMoveGuard(view, origin, direction);
}

void TSDIAppForm::WireInfoTree()
{
    using namespace InfoFurniture;
    EnableInfoTrees();
    InfoAnalysis::ConnectPanelAnalysis();
    CreateInfoTree(FFurnitureTree.get());
    WireToolPages();
    FInfoTreeProgress = std::make_unique<TInfoTreeProgress>(FInfoProgress);
    SetInfoProgress(FInfoTreeProgress.get());
    InfoTreeServices().ShowMessage = [this](const QString &text) {
        ShowMessage(this, QMessageBox::Information, QString(), text);
    };
    CFurnitureTree *tree = FFurnitureTree.get();
    FDocument->SetOwner(Project::TAG_INFTREE,
                        {[tree] { return uint32_t(InfoTreeStreamSize(tree, 0)); },
                         [tree](TMemoryCursor &c) { InfoTreeWrite(tree, c, 0); },
                         [tree](TMemoryCursor &c, uint32_t, int16_t) { InfoTreeRead(tree, c, 0); }});
    // With an information tree in the file the trees wait while the objects are read and take
    // their nodes from the file; without one every new node is a decor object, analysed after.
    FDocument->BeforeObjects = [](bool hadInfoTree) {
        if (hadInfoTree) SuspendInfoTrees();
        else TInfoFurnitureNode::ForcedNodeType = 3;
    };
    FDocument->AfterObjects = [tree](bool hadInfoTree) {
        if (hadInfoTree) {
            ResumeInfoTrees();
            return;
        }
        TInfoFurnitureNode::ForcedNodeType = 0;
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) AnalyseInfoNode(tree, node->GetKey());
    };
}

void TSDIAppForm::ClearProject()
{
    if (!FD3DApp) return;
    FD3DApp->BeginUpdate();
    struct {
        int view, mode, preset;
    } const presets[] = {{3, 0, PresetPerspective}, {2, 1, PresetTop}, {1, 1, PresetFront}, {0, 0, PresetPerspective}};
    for (const auto &p : presets) {
        FD3DApp->SetViewRenderMode(uint32_t(p.view), p.mode);
        SetCameraPreset(p.view, p.preset);
    }
    if (UndoRedo::GetUndoStack()) UndoRedo::ClearUndo();
    FMaximize.Reset(); // the next maximise snapshots the new document's views
    FFurnitureTree->DeselectAll();
    FFurnitureTree->CancelPendingInsert();
    FFurnitureTree->DeleteAll();
    FDocument->Clear();
    FD3DApp->EndUpdate();
}

void TSDIAppForm::DrawPanelResize()
{
    if (!FD3DApp) return;
    const int active = FD3DApp->ActiveView;
    const std::vector<TViewPane> panes = FBars.Panes();
    for (const TViewPane &pane : panes) FD3DApp->SetViewRect(uint32_t(pane.View), &pane.Rect);
    if (panes.size() < 4) FD3DApp->SetViewRect(uint32_t(panes.size()), nullptr);
    FDrawPanel->LayoutViews();
    for (int i = 0; i < 4; ++i) {
        for (const auto &[bars, widgets, count] :
             {std::tuple{&FBars.Horz, &FHorzBars, FBars.HorzCount}, std::tuple{&FBars.Vert, &FVertBars, FBars.VertCount}}) {
            const TViewBar &b = (*bars)[size_t(i)];
            auto *w = static_cast<TBarWidget *>((*widgets)[size_t(i)]);
            w->setGeometry(b.Left, b.Top, b.Width, b.Height);
            w->setVisible(b.Visible && i <= count);
            w->SetSplitter(i > 0 && i < count);
            w->raise();
        }
    }
    if (active >= 0 && active < int(FD3DApp->ViewCount)) FD3DApp->SelectView(uint32_t(active));
    else FD3DApp->SelectView(0);
    FD3DApp->Render();
}

void TSDIAppForm::ApplyLayout(int layout)
{
    if (!FBars.PlaceLayout(layout, FDrawPanel->width(), FDrawPanel->height())) return;
    DrawPanelResize();
}

void TSDIAppForm::SplitterReleased(bool horizontal, int index, int button, int x, int y)
{
    if (!FD3DApp) return;
    if (button == 0) {
        if (FBars.DragSplitter(horizontal, index, x, y)) DrawPanelResize();
        return;
    }
    if (const auto pair = FBars.SwapPair(horizontal, index, x, y)) SwapViews(pair->first, pair->second);
}

void TSDIAppForm::SwapViews(int e, int c)
{
    if (!FD3DApp) return;
    const int active = FD3DApp->ActiveView;
    std::swap(FViewCameras[size_t(e)], FViewCameras[size_t(c)]);
    for (int v : {e, c}) {
        FD3DApp->SetViewCamera(uint32_t(v), FViewCameras[size_t(v)]);
        const RECT r = FD3DApp->Views[size_t(v)].Rect;
        FD3DApp->SelectView(uint32_t(v));
        FViewCameras[size_t(v)]->Resize(unsigned(std::max(0, r.Width())), unsigned(std::max(0, r.Height())));
    }
    const QString name = FD3DApp->GetViewName(uint32_t(e));
    FD3DApp->SetViewName(uint32_t(e), FD3DApp->GetViewName(uint32_t(c)));
    FD3DApp->SetViewName(uint32_t(c), name);
    const int32_t mode = FD3DApp->GetViewRenderMode(uint32_t(e));
    FD3DApp->SetViewRenderMode(uint32_t(e), FD3DApp->GetViewRenderMode(uint32_t(c)));
    FD3DApp->SetViewRenderMode(uint32_t(c), mode);
    FD3DApp->SelectView(uint32_t(active));
    FD3DApp->Render();
}

bool TSDIAppForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDrawPanel && event->type() == QEvent::Resize && FD3DApp) {
        FBars.Resize(FDrawPanel->width(), FDrawPanel->height());
        DrawPanelResize();
    }
    if (watched == FDrawPanel && event->type() == QEvent::KeyPress &&
        DrawPanelKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- input

void TSDIAppForm::WireInput()
{
    TViewInputHost &h = FInput.Host;
    h.SceneReady = [this] { return FD3DApp != nullptr; };
    h.ActiveView = [this] { return FD3DApp->ActiveView; };
    h.SetActiveView = [this](int view) {
        FD3DApp->SelectView(uint32_t(view));
        if (CCamera *camera = FD3DApp->GetViewCamera(uint32_t(view))) camera->Activate();
    };
    h.ViewRect = [this](int view) { return FD3DApp->Views[size_t(view)].Rect; };
    h.SelectedCount = [this] { return int(FFurnitureTree->Selection().size()); };
    h.AnythingSelected = [this] { return !FFurnitureTree->Selection().empty(); };
    h.ViewCaption = [this](int view) { return FD3DApp->GetViewName(uint32_t(view)); };
    h.OnCaption = [this](int view, int x, int y) {
        const QSize text = QFontMetrics(FDrawPanel->font()).size(0, FD3DApp->GetViewName(uint32_t(view)));
        return x > 4 && y > 4 && x < 4 + text.width() && y < 4 + text.height();
    };
    h.MouseMode = [] { return GetMouseMode(); };
    h.CameraTool = [] { return g_iCameraTool; };
    h.ToolTabOpen = [](const char *) { return false; };
    h.DrawPanelFocused = [this] { return FDrawPanel->hasFocus(); };
    h.BeginUpdate = [this] { FD3DApp->BeginUpdate(); };
    h.EndUpdate = [this] { FD3DApp->EndUpdate(); };
    h.RequestRender = [this] { FD3DApp->Render(); };
    h.LimitRenderToActiveView = [this] { FD3DApp->RenderAllViews = false; };
    h.FocusDrawPanel = [this] { FDrawPanel->setFocus(); };
    h.BeginInteractiveMotion = [this] { FD3DApp->BeginInteractiveMotion(); };
    h.EndInteractiveMotion = [this] { FD3DApp->EndInteractiveMotion(); };
    h.WheelZoom = [](int command, int count, int cx, int cy) {
        g_ptZoomFocusX = cx;
        g_ptZoomFocusY = cy;
        for (int i = 0; i < count && CCamera::ActiveCamera(); ++i) SetCameraTool(command);
        g_ptZoomFocusX = g_ptZoomFocusY = 0;
    };

    TViewInputTools &t = FInput.Tools;
    t.CameraDown = [](TToolEvent &e) { CameraMouseDown(e.Button, e.Shift, e.X, e.Y); };
    t.CameraMove = [](TToolEvent &e) { CameraMouseMove(e.Shift, e.X, e.Y); };
    t.CameraUp = [](TToolEvent &e) { CameraMouseUp(e.Button, e.Shift, e.X, e.Y); };
    t.SceneTreeDown = [this](TToolEvent &e) { FSceneInput->Press(e); };
    t.SceneTreeMove = [this](TToolEvent &e) { FSceneInput->Move(e); };
    t.SceneTreeUp = [this](TToolEvent &e) { FSceneInput->Release(e); };
    h.BeginDrag = [this](int x, int y) {
        const RECT r = FD3DApp->Views[size_t(FPressedView)].Rect;
        FViewDrag = {true, false, FPressedView, x + r.left, y + r.top};
    };
    FDrawPanel->SelectionBand = [this](int &x1, int &y1, int &x2, int &y2) {
        return RubberBand(FFurnitureTree.get(), x1, y1, x2, y2);
    };
    h.AfterRelease = [this](int button, int, int, int) {
        const int mode = GetMouseMode();
        if (button == 0 && ((mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE) || mode == MOUSE_MODE_ROOMS)) UpdateEditCommands();
    };

    auto viewAt = [this](int x, int y) {
        for (uint32_t i = 0; i < FD3DApp->ViewCount; ++i)
            if (FD3DApp->Views[i].Rect.Contains(x, y)) return int(i);
        return FD3DApp->ActiveView;
    };
    auto local = [this](int view, int x, int y) {
        const RECT r = FD3DApp->Views[size_t(view)].Rect;
        return TToolEvent{0, 0, x - r.left, y - r.top};
    };
    connect(FDrawPanel, &C3DViewHost::ViewMousePress, this, [=, this](int x, int y, int button, int shift) {
        const int view = viewAt(x, y);
        TToolEvent e = local(view, x, y);
        e.Button = button;
        e.Shift = shift;
        FPressedView = view;
        if (FrameInfoScaling1 && FrameInfoScaling1->MouseDownGuard()) return;
        FInput.Press(view, e);
    });
    connect(FDrawPanel, &C3DViewHost::ViewMouseMove, this, [=, this](int x, int y, int shift) {
        if (ViewDragMove(x, y) || ScalingMoveGuard(x, y)) return;
        const int view = viewAt(x, y);
        TToolEvent e = local(FD3DApp->ActiveView, x, y);
        e.Shift = shift;
        FInput.Move(view, e);
        FDrawPanel->BandChanged();
    });
    connect(FDrawPanel, &C3DViewHost::ViewMouseRelease, this, [=, this](int x, int y, int button, int shift) {
        if (transformBtn && FrameInfoScaling1) transformBtn->setEnabled(FrameInfoScaling1->CanScale());
        if (FrameInfoScaling1 && FrameInfoScaling1->MouseUpGuard()) return;
        if (!ViewDragRelease(x, y)) {
            TToolEvent e = local(FD3DApp->ActiveView, x, y);
            e.Button = button;
            e.Shift = shift;
            FInput.Release(FD3DApp->ActiveView, e);
        }
        FD3DApp->RenderAllViews = true;
        FDrawPanel->BandChanged();
    });
    connect(FDrawPanel, &C3DViewHost::ViewWheel, this, [this](int x, int y, int delta, int) {
        FDrawPanel->setFocus();
        FInput.Wheel(delta, x, y);
        FD3DApp->RenderAllViews = true;
    });
}

bool TSDIAppForm::ViewDragMove(int x, int y)
{
    if (FViewDrag.Pending) {
        if (std::abs(x - FViewDrag.X) < 5 && std::abs(y - FViewDrag.Y) < 5) return true;
        FViewDrag.Pending = false;
        FViewDrag.Started = true;
        const RECT r = FD3DApp->Views[size_t(FViewDrag.View)].Rect;
        FInput.Press(FViewDrag.View, TToolEvent{0, 0, x - r.left, y - r.top});
        return true;
    }
    if (!FViewDrag.Started) return false;
    // Nothing accepts the drop; only an object being inserted follows the mouse over the active view.
    if (GetMouseMode() == MOUSE_MODE_PLACE && FViewDrag.View == FD3DApp->ActiveView) {
        TToolEvent e{0, 0, x, y};
        FSceneInput->Move(e);
    }
    return true;
}

bool TSDIAppForm::ViewDragRelease(int x, int y)
{
    const bool started = std::exchange(FViewDrag.Started, false);
    if (std::exchange(FViewDrag.Pending, false)) return true;
    if (!started) return false;
    // The press the drag handed on is ended, so the tools do not keep a button down (nor the
    // views' saved pictures of a move).
    const RECT r = FD3DApp->Views[size_t(FViewDrag.View)].Rect;
    FInput.Release(FViewDrag.View, TToolEvent{0, 0, x - r.left, y - r.top});
    return true;
}

// ---------------------------------------------------------------- edit commands

void TSDIAppForm::UpdateEditCommands()
{
    const bool selected = EditCommands::HasSelection(FFurnitureTree.get());
    for (const char *name : {"mmaCut", "BtnCut", "mmaCopy", "BtnCopy", "mmaObjPropert", "mmaGroup", "BtnGroup",
                             "mmaUngroup", "BtnUngroup", "mmaDelete", "BtnDelete"})
        Command(name)->setEnabled(selected);
}

void TSDIAppForm::UpdateUndoRedoCommands()
{
    const bool undo = UndoRedo::CanUndo(), redo = UndoRedo::CanRedo();
    QAction *mmaUndo = Command("mmaUndo"), *mmaRedo = Command("mmaRedo");
    mmaUndo->setEnabled(undo);
    mmaRedo->setEnabled(redo);
    mmaUndo->setText(EditCommands::UndoCaption());
    mmaRedo->setText(EditCommands::RedoCaption());
    QAction *btnUndo = Command("BtnUndo"), *btnRedo = Command("BtnRedo");
    btnUndo->setEnabled(undo);
    btnRedo->setEnabled(redo);
    btnUndo->setToolTip(mmaUndo->text());
    btnRedo->setToolTip(mmaRedo->text());
}

void TSDIAppForm::DeleteMenuClick()
{
    if (!FD3DApp) return;
    FD3DApp->BeginUpdate();
    try {
        EditCommands::DeleteSelected(FFurnitureTree.get());
    } catch (...) {
        FD3DApp->EndUpdate();
        throw;
    }
    FD3DApp->EndUpdate();
    UpdateEditCommands();
}

void TSDIAppForm::CutMenuClick()
{
    if (!FD3DApp || !EditCommands::CanCopySelection(FFurnitureTree.get())) return;
    CopyToSystemClipboard(*FSceneClipboard);
    DeleteMenuClick();
    Command("mmaInsert")->setEnabled(true);
    Command("BtnPaste")->setEnabled(true);
}

void TSDIAppForm::CopyClick()
{
    // Objects anchored to others, or without an information node, are not copied.
    if (!FD3DApp || !EditCommands::CanCopySelection(FFurnitureTree.get())) return;
    CopyToSystemClipboard(*FSceneClipboard);
    Command("mmaInsert")->setEnabled(true);
    Command("BtnPaste")->setEnabled(true);
}

void TSDIAppForm::RunSceneCommand(const std::function<void()> &command)
{
    if (!FD3DApp) return;
    // A damaged clipboard image or a failing undo stack is reported; the scene stays usable.
    try {
        command();
    } catch (const NkError &e) {
        ShowFileMessage(e.Message());
    }
    FD3DApp->Render();
    UpdateEditCommands();
}

void TSDIAppForm::PasteClick()
{
    RunSceneCommand([this] { PasteFromSystemClipboard(*FSceneClipboard); });
}

void TSDIAppForm::BtnGroupClick()
{
    if (!FD3DApp) return;
    EditCommands::GroupSelected(FFurnitureTree.get());
    UpdateEditCommands();
}

void TSDIAppForm::BtnUngroupClick()
{
    if (!FD3DApp) return;
    EditCommands::UngroupSelected(FFurnitureTree.get());
    UpdateEditCommands();
}

void TSDIAppForm::UndoMenuClick()
{
    RunSceneCommand([] { UndoRedo::Undo(); });
}

void TSDIAppForm::RedoMenuClick()
{
    RunSceneCommand([] { UndoRedo::Redo(); });
}

void TSDIAppForm::BtnObjectsClick()
{
    if (!FD3DApp) return;
    const bool down = Command("BtnObjects")->isChecked();
    FFurnitureTree->DeselectAll();
    FControler->Select(nullptr);
    Command("BtnObjRotate")->setChecked(false);
    Command("BtnObjZoom")->setChecked(false);
    if (!down) FD3DApp->RenderAllViews = false;
    SetMouseMode(down ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE, 0);
    FD3DApp->Render();
    UpdateEditCommands();
}

void TSDIAppForm::ObjectToolClick(QAction *button, int mode)
{
    if (!FD3DApp) return;
    for (const char *name : {"BtnObjRotate", "BtnObjZoom"})
        if (Command(name) != button) Command(name)->setChecked(false);
    // Releasing a tool returns to the objects mode while its button is down.
    const int off = Command("BtnObjects")->isChecked() ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE;
    SetMouseMode(button->isChecked() ? mode : off, 0);
}

void TSDIAppForm::BtnObjRotateClick() { ObjectToolClick(Command("BtnObjRotate"), MOUSE_MODE_ROTATE); }
void TSDIAppForm::BtnObjZoomClick() { ObjectToolClick(Command("BtnObjZoom"), MOUSE_MODE_SCALE); }

bool TSDIAppForm::DrawPanelKey(int key)
{
    if (!FD3DApp || (key != Qt::Key_Delete && key != Qt::Key_Escape)) return false;
    DisarmObjectsCatalogue();
    // Esc and Delete drop an object that was inserted but not yet placed.
    if (GetMouseMode() == MOUSE_MODE_PLACE) {
        FFurnitureTree->CancelPendingInsert();
        FD3DApp->Render();
    }
    if (key == Qt::Key_Delete) DeleteMenuClick();
    return true;
}

// ---------------------------------------------------------------- file commands

void TSDIAppForm::SetCaption()
{
    // An imported old project shows its file until it is saved under a name of its own.
    const QString shown = FProjectFileName.isEmpty() ? FImportedFrom : FProjectFileName;
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + QFileInfo(shown).fileName());
}

TSDIAppForm::TSafeAnswer TSDIAppForm::AskSave()
{
    if (SafePromptHook) return SafePromptHook();
    QMessageBox box(QMessageBox::Question, ProductName(),
                    TranslateText(QStringLiteral("Вы хотите записать текущий проект ?")), QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(TranslateText(QStringLiteral("Да")), QMessageBox::YesRole);
    QPushButton *no = box.addButton(TranslateText(QStringLiteral("Нет")), QMessageBox::NoRole);
    box.addButton(TranslateText(QStringLiteral("Отмена")), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == yes ? SafeYes : box.clickedButton() == no ? SafeNo : SafeCancel;
}

QString TSDIAppForm::ChooseFile(bool save)
{
    FDialogProposal = save ? ProposedSaveName(FProjectFileName, FImportedFrom) : QString();
    if (ChooseFileHook) return ChooseFileHook(save);
    QFileDialog dialog(this, QString(), Paths::ProgramFolder());
    dialog.setNameFilters(ProjectFileFilters(save, ApplicationTitle()));
    dialog.setDefaultSuffix(QStringLiteral("3di"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the preview window follows the selection
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!FDialogProposal.isEmpty()) {
            dialog.setDirectory(QFileInfo(FDialogProposal).absolutePath());
            dialog.selectFile(QFileInfo(FDialogProposal).fileName());
        }
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        connect(&dialog, &QFileDialog::currentChanged, this, [this, &dialog](const QString &path) {
            const QRect frame = dialog.frameGeometry();
            FPreviewWindow->move(frame.left() - 4, frame.bottom() + 4);
            FPreviewWindow->setVisible(FPreviewWindow->PreviewFile(path));
        });
    }
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    FPreviewWindow->hide();
    return chosen ? dialog.selectedFiles().first() : QString();
}

void TSDIAppForm::ShowFileMessage(const QString &text)
{
    ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
}

bool TSDIAppForm::SaveChangesFirst(bool always)
{
    if (!always && !(UndoRedo::GetUndoStack() && UndoRedo::CanUndo())) return true;
    const TSafeAnswer answer = AskSave();
    if (answer == SafeCancel) return false;
    // "Yes" that does not end in a saved project (a cancelled dialog, a failed save) goes no
    // further: the changes would be lost.
    return answer != SafeYes || SaveChanges();
}

void TSDIAppForm::NewItemClick()
{
    FSceneExtent = 15;
    FMaximize.Reset();
    if (!SaveChangesFirst(true)) return;
    FProjectFileName = DefaultProjectName();
    FImportedFrom.clear();
    SetCaption();
    FCurveEditorState = 14;
    ClearProject();
    if (FD3DApp) {
        FD3DApp->Render();
        FD3DApp->SelectView(0);
        // The maximise was forgotten above: a new project starts with view 0 alone.
        BtnZoomWindowClick();
    }
}

void TSDIAppForm::OpenPrjClick()
{
    const QString name = ChooseFile(false);
    if (name.isEmpty()) return;
    if (!SaveChangesFirst(false)) return;
    OpenProject(name);
}

void TSDIAppForm::BtnZoomWindowClick()
{
    if (!FD3DApp) return;
    FD3DApp->BeginUpdate();
    const int layout = FMaximize.Begin(*FD3DApp, FBars.Layout);
    ApplyLayout(layout);
    // The document keeps the layout it had before the maximise.
    FBars.Layout = FMaximize.SavedLayout();
    FMaximize.Finish(*FD3DApp);
    FD3DApp->Render();
    FD3DApp->EndUpdate();
}

bool TSDIAppForm::OpenProject(const QString &fileName)
{
    // The file is read and checked before the document is touched: a file that cannot be read
    // leaves the previous document and its name in place.
    QFile file(fileName);
    QByteArray image;
    if (!file.open(QIODevice::ReadOnly) || (image = file.readAll(), file.error() != QFileDevice::NoError)) {
        ShowFileMessage(TranslateText(QStringLiteral("Ошибка открытия файла!")));
        return false;
    }
    const bool project = fileName.right(3).compare(QStringLiteral("3di"), Qt::CaseInsensitive) == 0;
    if (project) {
        if (!Project::LooksLikeProject(image)) {
            ShowFileMessage(NotAProjectMessage(fileName));
            return false;
        }
        FProjectFileName = fileName;
        FImportedFrom.clear();
        SetCaption();
        ClearProject();
        const auto result = LoadProjectFile(image);
        // What could not be read is named in the reader's message; the damaged file itself is
        // kept aside by the first save under its name.
        if (Project::TProjectFile::IsRecovered(result)) FDocument->MarkRecovered(fileName);
        ShowLoadedProject();
        return result == Project::TProjectFile::TLoadResult::Loaded;
    }
    if (!OpenLegacyProject(image, QFileInfo(fileName).absolutePath())) return false;
    // The binary project never takes the old text file's name: the first save asks, proposing
    // the same name with ".3di".
    FProjectFileName.clear();
    FImportedFrom = fileName;
    SetCaption();
    return true;
}

void TSDIAppForm::ShowLoadedProject()
{
    if (FD3DApp) {
        FD3DApp->SelectView(0);
        FD3DApp->SelectView(0);
        // Maximise and restore: the views are laid out again as they were.
        BtnZoomWindowClick();
        BtnZoomWindowClick();
    }
    Command("BtnObjects")->setChecked(true);
    BtnObjectsClick();
    DrawPanelResize();
}

Project::TProjectFile::TLoadResult TSDIAppForm::LoadProjectFile(const QByteArray &image)
{
    if (!FD3DApp) return Project::TProjectFile::TLoadResult::Failed;
    FD3DApp->BeginUpdate();
    MainProgressBar->setRange(0, 0);
    MainProgressBar->show();
    const auto result = FDocument->LoadImage(image);
    MainProgressBar->hide();
    FD3DApp->Render();
    FD3DApp->EndUpdate();
    return result;
}

bool TSDIAppForm::OpenLegacyProject(const QByteArray &file, const QString &projectFolder)
{
    // The whole file is read first; only a readable file replaces the document.
    std::vector<std::unique_ptr<TLegacyObject>> objects;
    TLegacyProjectReader reader(file);
    reader.OnObject = [&objects](TLegacyObject &object) {
        auto copy = std::make_unique<TLegacyObject>();
        copy->Name = object.Name;
        copy->Record = object.Record;
        copy->Record.SetNamePointer(&copy->Name);
        objects.push_back(std::move(copy));
    };
    try {
        reader.Read();
    } catch (const NkDamagedData &) {
        ShowMessage(this, QMessageBox::Question, TranslateText(QStringLiteral("Ошибка")),
                    TranslateText(QStringLiteral("Неверный формат файла !")));
        return false;
    }
    ClearProject();
    FSceneExtent = reader.SceneExtent;
    FCurveEditorState = 14;
    // The objects go where the file puts them, not to the mouse.
    if (GetMouseMode() == MOUSE_MODE_PLACE) SetMouseMode(MOUSE_MODE_NONE, 0);
    MainProgressBar->setRange(0, 100);
    MainProgressBar->show();
    for (size_t i = 0; i < objects.size(); ++i) {
        InsertLegacyObject(*objects[i], projectFolder);
        MainProgressBar->setValue(int(100 * (i + 1) / objects.size()));
    }
    MainProgressBar->hide();
    if (FD3DApp) FD3DApp->Render();
    return true;
}

void TSDIAppForm::InsertLegacyObject(TLegacyObject &object, const QString &projectFolder)
{
    Furnit &record = object.Record;
    record.modelFile = FindLegacyModel(record.modelFile, FLegacyModelFolder, projectFolder);
    // A missing or damaged model is reported by the loader and the object skipped.
    if (!InsertFrom3DS(FFurnitureTree.get(), &record, 0))
        qCWarning(lcMainWindow) << "legacy object" << object.Name << "model" << record.modelFile << "not inserted";
}

void TSDIAppForm::mmaSaveClick() { SaveChanges(); }

bool TSDIAppForm::SaveChanges()
{
    FAskFileName = FProjectFileName.isEmpty();
    return SaveProjectAs();
}

void TSDIAppForm::SaveItemClick()
{
    FAskFileName = true;
    SaveProjectAs();
}

bool TSDIAppForm::SaveProjectAs()
{
    if (QFileInfo(FProjectFileName) == QFileInfo(DefaultProjectName())) FAskFileName = true;
    QString target = FProjectFileName;
    if (FAskFileName) {
        target = ChooseFile(true);
        if (target.isEmpty()) return false;
    }
    // A recovered project never replaces its damaged file before that is kept aside.
    while (FDocument && FDocument->KeepDamagedOriginal(target) == TProjectDocument::TSaveOver::AskNewName) {
        ShowFileMessage(TranslateText(QStringLiteral("Поврежденный файл проекта не может быть заменен. Выберите другое имя.")));
        target = ChooseFile(true);
        if (target.isEmpty()) return false;
    }
    FProjectFileName = target;
    FImportedFrom.clear();
    SetCaption();
    return SaveProjectFile(FProjectFileName);
}

bool TSDIAppForm::SaveProjectFile(const QString &fileName)
{
    if (!FD3DApp) return false;
    FD3DApp->BeginUpdate();
    const bool saved = FDocument->Save(fileName);
    FD3DApp->EndUpdate();
    return saved;
}

QByteArray TSDIAppForm::RenderPreview()
{
    const int view = FD3DApp->ActiveView;
    {
        // Without frames and captions for the picture only, also when rendering throws.
        const auto restore = qScopeGuard([frames = std::exchange(CMyD3DApp::FramesAndCaptions, false)] {
            CMyD3DApp::FramesAndCaptions = frames;
        });
        FD3DApp->Render();
    }
    QImage image = FDrawPanel->Device().ViewImage(view);
    FD3DApp->Render();
    if (image.isNull()) return {};
    image = image.scaled(image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85)) return {};
    // The picture also stays beside the program, where reports look for it.
    QDir().mkpath(ProgramFolderFile("PrintFile"));
    QFile preview(ProgramFolderFile("PrintFile/preview.jpg"));
    if (preview.open(QIODevice::WriteOnly)) preview.write(bytes);
    return bytes;
}

void TSDIAppForm::ReserveCopyMenuClick()
{
    // A reserve copy that is missing or no project leaves the open project as it is.
    const QString name = ProgramFolderFile("rc.3di");
    QFile file(name);
    QByteArray image;
    if (!file.open(QIODevice::ReadOnly) || (image = file.readAll(), file.error() != QFileDevice::NoError)) {
        ShowFileMessage(TranslateText(QStringLiteral("Резервная копия проекта не найдена.")));
        return;
    }
    if (!Project::LooksLikeProject(image)) {
        ShowFileMessage(NotAProjectMessage(name));
        return;
    }
    if (!SaveChangesFirst(false)) return;
    // The reserve copy does not rename the project.
    ClearProject();
    LoadProjectFile(image);
    ShowLoadedProject();
}

void TSDIAppForm::ShowOrderDialog()
{
    if (!FDocument) return;
    FSalonInfoDlg->SalonInfoFrm1->SetInfo(FDocument->Order);
    FSalonInfoDlg->ShowModal();
    // Either button keeps what was typed.
    FDocument->Order = FSalonInfoDlg->SalonInfoFrm1->Info();
}

void TSDIAppForm::closeEvent(QCloseEvent *event)
{
    if (FD3DApp && UndoRedo::GetUndoStack() && UndoRedo::CanUndo()) {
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
    event->accept();
}
