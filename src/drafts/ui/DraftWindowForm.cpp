/*
 * Runs the drawing window: it copies chosen objects of a source scene into a private draft scene
 * and shows them in up to four panes on a scaled paper sheet. Control starts in showEvent, which
 * makes the engine on first need. From then on ChooseEntry is the centre: it stores the views of
 * the document being left, refills the draft tree, and shows the document of the new entry.
 * Layout, maximising and include changes go back through ChooseEntry, so the draft is rebuilt, not
 * patched. Drawing requests are gathered by Render and held back while FUpdateLock is above zero.
 * Much of the code needs FApp, which stays null until EnsureEngine succeeds.
 */
#include "drafts/ui/DraftWindowForm.h"

#include "drafts/DraftMilling.h"
#include "drafts/ui/DraftButtons.h"

#include "dimensions/ui/FrameMechanic.h"
#include "drafts/DraftViews.h"
#include "drafts/PaneLayout.h"
#include "engine/Camera.h"
#include "editing/SceneEdit.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "framework/Serialization/MemoryImage.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"
#include "viewtools/ui/CameraSetups.h"

#include <QDir>
#include <QMoveEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace Drafts {

namespace {
// The draft scene's objects are copied in the objects image with their contents.
constexpr uint32_t CopyOptions = 1;
}

// Settings are loaded and copied into FState before BuildForm runs, and the cells and sheet
// buttons are filled after it, once the form has been built. The three hooks given to FState
// capture this, so the destructor has to take them back.
TDraftWindowDlg::TDraftWindowDlg(TDraftState &state, const QString &workDir, QWidget *parent,
                                 TMaterialCatalogue materials)
    : QDialog(parent), FState(state), FSizeBaze(state.Baze()), FWorkDir(workDir), FMaterials(std::move(materials))
{
    setObjectName(QStringLiteral("DraftWindowDlg"));
    setWindowTitle(TranslateText(QStringLiteral("Чертеж")));
    FSettings.Load(QDir(workDir).filePath(QStringLiteral("Plotter.ini")));
    FState.RatioSheet = FSettings.RatioSheet;
    FState.ScaleSheet = FSettings.ScaleSheet;
    FTemplates.LoadAssembly(QDir(workDir).filePath(QStringLiteral("Plotter.dat")));
    // The print spool: pictures of a print live there until the preview closes.
    if (QDir(workDir).mkpath(QStringLiteral("PrintFile"))) FPrintDir = QDir(workDir).filePath(QStringLiteral("PrintFile"));
    ClearPrintSpool();
    BuildForm();
    TextsToCells();
    SpeedButton11->setChecked(FState.RatioSheet > 1);
    SpeedButton12->setChecked(FState.RatioSheet <= 1);
    // The window's part of every save, open and new project.
    FState.BeforeWrite = [this] {
        // Both steps gather what so far lives in the window: the panes' views go into the current
        // document and the cells into the texts. A save written without them would hold the state
        // from before the last edits.
        StoreCurrentDocument();
        CellsToTexts();
    };
    FState.AfterRead = [this] { TextsToCells(); };
    FState.OnClear = [this] { ClearDrafts(); };
}

// Order matters here. The hooks go first, because FState is held by reference and outlives the
// window. Whatever was given FApp goes next: the dimension frame, the draft tree, the cameras and
// the panel's pointer. FApp itself is released last.
TDraftWindowDlg::~TDraftWindowDlg()
{
    FState.BeforeWrite = nullptr;
    FState.AfterRead = nullptr;
    FState.OnClear = nullptr;
    // The constructor copied these two values from the settings into FState, where they may have
    // changed since, so they are copied back before the file is written.
    FSettings.RatioSheet = FState.RatioSheet;
    FSettings.ScaleSheet = FState.ScaleSheet;
    FSettings.Save(QDir(FWorkDir).filePath(QStringLiteral("Plotter.ini")));
    // The draft's dimensions stay with the project; the toolbar's views go with the window.
    delete FrameMechanic1;
    FrameMechanic1 = nullptr;
    FSizeBaze.SetViews(nullptr);
    // The first document goes to the same file the constructor reads with LoadAssembly, so the
    // next window starts its assembly document from this one.
    TDraftTemplates::SaveFirstDocument(QDir(FWorkDir).filePath(QStringLiteral("Plotter.dat")), FState.FDocuments);
    if (FApp) FApp->SetFurnitureTree(nullptr);
    FDraftTree.reset();
    for (auto &c : FCameras) c.reset();
    if (DrawPanel) DrawPanel->SetApplication(nullptr);
    FApp.reset();
}

// Builds the widgets from top to bottom, with the connections to their handlers. Object names
// matter: the last step finds the tool bar's buttons by name to put them in order, so a renamed
// button drops out of that ordering without any error.
void TDraftWindowDlg::BuildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    // The tool bar across the top; its buttons are put in order once all are made.
    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("ToolBarTop"));
    topBar->setFixedHeight(38);
    auto *top = new QHBoxLayout(topBar);
    top->setContentsMargins(4, 2, 4, 2);
    outer->addWidget(topBar);
    auto *root = new QHBoxLayout;
    outer->addLayout(root, 1);
    // The left column: the dimension toolbar, the scale, the document buttons, the objects and
    // at the bottom the camera tools.
    auto *leftColumn = new QWidget(this);
    leftColumn->setObjectName(QStringLiteral("LeftColumn"));
    leftColumn->setFixedWidth(177);
    auto *left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(2, 2, 2, 2);
    root->addWidget(leftColumn);
    FrameMechanic1 = new Dimensions::TFrameMechanic(this);
    FrameMechanic1->StyleFileName = QStringLiteral("DraftSizeBaze.dat");
    left->addWidget(FrameMechanic1);
    EditOnKey = new QLineEdit(this);
    EditOnKey->setObjectName(QStringLiteral("EditOnKey"));
    // One pixel in size, since it is there to receive keys and not to show text; eventFilter hands
    // its key presses to the dimension frame and empties it.
    EditOnKey->setFixedSize(1, 1);
    EditOnKey->installEventFilter(this);
    left->addWidget(EditOnKey);
    BuildSheetControls(top, left);

    auto *docs = new QGridLayout;
    int place = 0;
    // Adds one checkable button to a grid of two columns. The running number gives the cell: place
    // 0 to 3 become (0,0), (0,1), (1,0) and (1,1).
    const auto button = [this, docs, &place](QToolButton *&b, const char *name, const char *text, const char *hint) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(TranslateText(QString::fromUtf8(text)));
        b->setToolTip(TranslateText(QString::fromUtf8(hint)));
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        docs->addWidget(b, place / 2, place % 2);
        ++place;
    };
    button(IsPrint, "IsPrint", "Печатать", "Вывести на печать");
    button(IsAllPrint, "IsAllPrint", "Печатать все", "Поставить/Снять все документы на печать");
    button(IsInclude, "IsInclude", "В сборке", "отображать/не отображать в сборке");
    button(IsAllInclude, "IsAllInclude", "Все в сборке", "отображать/не отображать все детали в сборке");
    left->addLayout(docs);
    // Connected to clicked, which setChecked does not emit, so code that sets a button's state
    // from the document cannot run this handler and write back into the document.
    connect(IsPrint, &QToolButton::clicked, this, [this](bool on) {
        if (TViewPanel *d = Current()) d->FIsPrint = on ? 1 : 0;
        UpdateDocumentButtons();
    });
    connect(IsInclude, &QToolButton::clicked, this, [this](bool on) {
        if (TViewPanel *d = Current()) d->FIsInclude = on ? 1 : 0;
        UpdateDocumentButtons();
    });
    connect(IsAllPrint, &QToolButton::clicked, this, [this](bool on) {
        for (TViewPanel &d : FState.FDocuments) d.FIsPrint = on ? 1 : 0;
        UpdateDocumentButtons();
    });
    connect(IsAllInclude, &QToolButton::clicked, this, [this](bool on) {
        // Counting starts at 1, so the first document, which stands for the assembly itself, keeps
        // its own flag.
        for (size_t i = 1; i < FState.FDocuments.size(); ++i) FState.FDocuments[i].FIsInclude = on ? 1 : 0;
        // The assembly keeps one part at least.
        if (!on && FState.FDocuments.size() > 2) FState.FDocuments[1].FIsInclude = 1;
        IsInclude->setChecked(on);
        // The assembly is shown again with its parts.
        if (const TViewPanel *d = Current(); d && d->FTreeItem >= 0) ChooseEntry(d->FTreeItem);
        UpdateDocumentButtons();
    });

    ObjectsTreeView = new QTreeWidget(this);
    ObjectsTreeView->setObjectName(QStringLiteral("ObjectsTreeView"));
    ObjectsTreeView->header()->hide();
    left->addWidget(ObjectsTreeView, 1);
    connect(ObjectsTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        ObjectsTreeView->setCurrentItem(item);
        ObjectsTreeViewClick();
    });

    ScrollDraw = new QScrollArea(this);
    ScrollDraw->setObjectName(QStringLiteral("ScrollDraw"));
    ScrollDraw->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    ScrollDraw->setWidgetResizable(false);
    // Made without a parent and moved into SheetBox further down. SheetBox gets no layout here, so
    // the sheet is sized and placed by code and not by Qt.
    PanelSheet = new QWidget;
    PanelSheet->installEventFilter(this);
    PanelSheet->setObjectName(QStringLiteral("PanelSheet"));
    PanelSheet->setAutoFillBackground(true);
    PanelSheet->setStyleSheet(QStringLiteral("background: white;"));
    auto *sheet = new QVBoxLayout(PanelSheet);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    DrawPanel = new C3DViewHost(PanelSheet);
    DrawPanel->setObjectName(QStringLiteral("DrawPanel"));
    // The panel keeps its place in the sheet's layout while hidden. Without this the title block
    // below it would move up as soon as the drawing is hidden.
    QSizePolicy keep = DrawPanel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    DrawPanel->setSizePolicy(keep);
    sheet->addWidget(DrawPanel, 1);
    ListPanel = new QWidget(DrawPanel);
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    ListPanel->hide();
    TablePanel = new QWidget(PanelSheet);
    TablePanel->setObjectName(QStringLiteral("TablePanel"));
    TablePanel->setFixedHeight(65);
    BuildTitleBlock();
    sheet->addWidget(TablePanel);
    SheetBox = new QWidget;
    SheetBox->setObjectName(QStringLiteral("SheetBox"));
    PanelSheet->setParent(SheetBox);
    ScrollDraw->setWidget(SheetBox);
    // The viewport, not the scroll area, reports the space really left for the sheet; its resize
    // events reach ScrollDrawResize through eventFilter.
    ScrollDraw->viewport()->installEventFilter(this);
    root->addWidget(ScrollDraw, 1);

    // The camera tools: one group, at most one down.
    auto *tools = new QHBoxLayout;
    struct TTool {
        const char *Name, *Hint;
        void (TDraftWindowDlg::*Click)(bool);
    } const toolButtons[] = {{"BtnZoomArea", "Показать область", &TDraftWindowDlg::BtnZoomAreaClick},
                             {"BtnRotate", "Вращение", &TDraftWindowDlg::BtnRotateClick},
                             {"BtnZoom", "Масштабирование", &TDraftWindowDlg::BtnZoomClick},
                             {"BtnSlide", "Перемещение", &TDraftWindowDlg::BtnSlideClick},
                             {"BtnUnknown", "Масштабирование во всех окнах", &TDraftWindowDlg::BtnUnknownClick}};
    // The table pairs each button with its handler. They are connected to toggled, so a handler
    // also runs when code raises or lowers its button, not just on a click. The caption is the
    // first three letters of the hint, such as "Вра" for "Вращение".
    for (const TTool &t : toolButtons) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(t.Name));
        b->setToolTip(TranslateText(QString::fromUtf8(t.Hint)));
        b->setText(b->toolTip().left(3));
        b->setCheckable(true);
        tools->addWidget(b);
        FCameraButtons.push_back(b);
        connect(b, &QToolButton::toggled, this, t.Click);
    }
    auto *zoomWindow = BtnZoomWindow = new QToolButton(this);
    zoomWindow->setObjectName(QStringLiteral("BtnZoomWindow"));
    zoomWindow->setToolTip(TranslateText(QStringLiteral("Развернуть активное окно")));
    zoomWindow->setText(QStringLiteral("[ ]"));
    zoomWindow->setCheckable(true);
    connect(zoomWindow, &QToolButton::toggled, this, [this](bool on) { SetMaximized(on); });
    // Inserted at position 0, so it stands to the left of the camera tools although it is made
    // after them. It is not put in FCameraButtons, as it may stay down together with a camera
    // tool.
    tools->insertWidget(0, zoomWindow);
    tools->setSpacing(1);
    left->addLayout(tools);
    auto *commands = top;
    auto *layoutButton = new QToolButton(this);
    layoutButton->setObjectName(QStringLiteral("pmPropertiesBtn"));
    layoutButton->setText(TranslateText(QStringLiteral("Шаблоны отображения")));
    connect(layoutButton, &QToolButton::clicked, this, &TDraftWindowDlg::pmPropertiesBtnClick);
    commands->addWidget(layoutButton);
    // Down while the document's layout is none of the three template buttons'.
    TemplatesButton = new QToolButton(this);
    TemplatesButton->setObjectName(QStringLiteral("btnLayoutTemplates"));
    TemplatesButton->setToolTip(TranslateText(QStringLiteral("Шаблоны отображения")));
    TemplatesButton->setText(QStringLiteral("▤"));
    TemplatesButton->setCheckable(true);
    connect(TemplatesButton, &QToolButton::clicked, this, &TDraftWindowDlg::pmPropertiesBtnClick);
    commands->addWidget(TemplatesButton);
    auto *fittings = new QToolButton(this);
    fittings->setObjectName(QStringLiteral("btnFittingsMode"));
    fittings->setToolTip(TranslateText(QStringLiteral("Загружать фурнитуру")));
    fittings->setText(QStringLiteral("⚙"));
    connect(fittings, &QToolButton::clicked, this, [] { SetMouseMode(9, 0); });
    commands->addWidget(fittings);
    auto *print = new QToolButton(this);
    print->setObjectName(QStringLiteral("PrintButton"));
    print->setText(TranslateText(QStringLiteral("Печать")));
    print->setToolTip(print->text());
    connect(print, &QToolButton::clicked, this, &TDraftWindowDlg::PrintButtonClick);
    commands->addWidget(print);
    BuildCommandButtons(top);

    ViewMenu = new QMenu(this);
    struct TItem {
        const char *Caption;
        void (TDraftWindowDlg::*Click)();
    } const items[] = {
        {"Сверху", &TDraftWindowDlg::pmUpViewBtnClick},
        {"Снизу", &TDraftWindowDlg::pmDownViewBtnClick},
        {"Спереди", &TDraftWindowDlg::pbFrontViewBtnClick},
        {"Сзади", &TDraftWindowDlg::pmBackViewBtnClick},
        {"Справа", &TDraftWindowDlg::pmLeftViewBtnClick},
        {"Слева", &TDraftWindowDlg::pmRightViewBtnClick},
        {"Аксонометрия", &TDraftWindowDlg::pmPerspectiveViewBtnClick},
        {nullptr, nullptr},
        {"Каркас", &TDraftWindowDlg::pmOutlineBtnClick},
        {"Удаление невидимых линий", &TDraftWindowDlg::pmPlotBtnClick},
        {"Пунктирные невидимые линии", &TDraftWindowDlg::pmFullplotBtnClick},
    };
    for (const TItem &item : items) {
        // An entry without a caption stands for a separator; its null handler is skipped before
        // connect could use it.
        if (!item.Caption) {
            ViewMenu->addSeparator();
            continue;
        }
        connect(ViewMenu->addAction(TranslateText(QString::fromUtf8(item.Caption))), &QAction::triggered, this, item.Click);
    }
    connect(DrawPanel, &C3DViewHost::ViewMousePress, this, &TDraftWindowDlg::MainPaintBoxMouseDown);
    connect(DrawPanel, &C3DViewHost::ViewMouseMove, this, &TDraftWindowDlg::PaintBox1MouseMove);
    connect(DrawPanel, &C3DViewHost::ViewMouseRelease, this, &TDraftWindowDlg::MainPaintBoxMouseUp);
    connect(DrawPanel, &C3DViewHost::ViewMouseDoubleClick, this, &TDraftWindowDlg::MainPaintBoxDblClick);
    // The wheel acts on the pane under the mouse, so that pane is made current first. When the
    // point hits no pane, the current one stays and takes the wheel.
    connect(DrawPanel, &C3DViewHost::ViewWheel, this, [this](int x, int y, int delta, int) {
        if (FApp && FApp->SelectViewAt(x, y) >= 0) SetCurrentView(FApp->ActiveView);
        FormMouseWheel(delta);
    });
    BuildMenus(bar);
    // The tool bar in its order: cancel, clear all, render modes, display templates, alignment,
    // overall sizes, the sheet, fittings, print and the sheet's size choice.
    auto *autoSize = DraftToolButton(this, "AutoSizeButton", "Габаритные размеры", "⊢⊣");
    connect(autoSize, &QToolButton::clicked, this, [this] { AutoSizeClick(); });
    for (const char *name : {"CanselOp", "btnClearAll", "btnRenderWireframe", "btnRenderHiddenRemoved", "btnRenderHiddenDashed",
                             "pmPropertiesBtn", "btnLayoutTemplates", "btnLayoutOnePane", "btnLayoutFourPanes", "btnLayoutThreeAndOne",
                             "btnAlignPanes", "AutoSizeButton", "btnSheetLandscape", "btnSheetPortrait", "btnSheetBigger", "btnSheetSmaller",
                             "btIsPrintRect", "btnFittingsMode", "btnIsFurniture", "PrintButton", "SelectScaleSheet"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name))) {
            // Taking a widget out and adding it again moves it to the end of the bar, so going
            // through the names in turn leaves the bar in the order of the list. A name that finds
            // no widget is passed over.
            top->removeWidget(w);
            top->addWidget(w);
        }
    top->addStretch(1);
    resize(1100, 800);
}

void TDraftWindowDlg::setVisible(bool visible)
{
    // The window opens over the whole screen. The state is given at the first show: given to a
    // window made at start-up, it made the window's native window and waited for the display
    // server's answer.
    if (visible && !FStateGiven) {
        // Set once, so a window the user has made smaller is not maximised again when it is hidden
        // and shown.
        FStateGiven = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QDialog::setVisible(visible);
}

// Makes the engine, its four cameras and the draft tree on first need, and returns true at once
// when they exist. After a failed Create nothing is kept, so a later call tries again from the
// start.
bool TDraftWindowDlg::EnsureEngine()
{
    if (FApp) return true;
    auto app = std::make_unique<CMyD3DApp>();
    app->Materials = FMaterials;
    DrawPanel->SetApplication(app.get());
    // A panel not laid out yet can be tiny, so at least 64 by 64 is used. A panel of 1000 by 600
    // gives four panes of 500 by 300; DrawPanelResize sets the real layout later.
    const int w = std::max(DrawPanel->width(), 64), h = std::max(DrawPanel->height(), 64);
    const RECT rects[4] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
    if (app->Create(rects, 4) != S_OK) {
        DrawPanel->SetApplication(nullptr);
        return false;
    }
    // FApp is filled only after Create has succeeded, because the other methods take a non-null
    // FApp to mean that the engine can be used.
    FApp = std::move(app);
    for (uint32_t i = 0; i < 4; ++i) {
        FCameras[i] = std::make_unique<CCamera>(FApp.get());
        FApp->SetViewCamera(i, FCameras[i].get());
        FApp->SetViewRenderMode(i, 4);
    }
    FDraftTree = std::make_unique<CFurnitureTree>(FApp.get());
    FApp->SetFurnitureTree(FDraftTree.get());
    SetSizeBaze();
    FrameMechanic1->OnRefresh = [this] { UpdateDocumentButtons(); };
    // Two trees are in play: the draft tree holds the copies that are drawn, the source tree the
    // originals that items are bound to. Both have to be set again when they change, as
    // ChooseEntry and FillObjectsTree do.
    FSizeBaze.SetTree(FDraftTree.get());
    // Items find their objects among the drafted scene's, by key.
    FSizeBaze.SetBindTree(FSourceTree);
    static const int ViewInfoTag = 0;
    // The painters run in this order on one canvas, so the zoom frame comes last and lies over the
    // holes, numbers and view texts.
    FApp->AddCanvasPaintHandler(this, &ViewInfoTag, [this](QPainter &p) {
        PaintHoles(p);
        PaintPanelNumbers(p);
        PaintViewInfo(p);
        DrawZoomFrame(p);
    }, 1);
    DrawPanel->LayoutViews();
    TakePaneBoxes();
    return true;
}

void TDraftWindowDlg::SetSizeBaze()
{
    if (FApp) FrameMechanic1->SetSizeBaze(FApp.get(), &FSizeBaze);
}

// Runs work with the given pane and its camera active, then puts back the former pane and camera.
// Measuring calls such as GetScreenScale take no pane, so they must run inside it. The caller
// makes sure that FApp exists and that view is 0 to 3.
template <class F> void TDraftWindowDlg::WithViewCamera(int view, F &&work)
{
    CCamera *kept = CCamera::ActiveCamera();
    CCamera *camera = FCameras[size_t(view)].get();
    const int32_t active = FApp->ActiveView;
    FApp->ActiveView = view;
    if (camera) camera->Activate();
    work(*camera);
    FApp->ActiveView = active;
    // If no camera was active before, there is nothing to go back to and the pane's camera stays
    // active.
    if (kept && kept != camera) kept->Activate();
}

// A plain function over the template, which is defined in this source file and so cannot be
// instantiated from others.
void TDraftWindowDlg::ForViewCamera(int view, const std::function<void(CCamera &)> &work) { WithViewCamera(view, work); }

// The first show makes the engine, lays out the panes, loads a waiting model and chooses the first
// entry. Later shows find FApp set and stop after asking for a redraw.
void TDraftWindowDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dimension mouse mode while the window shows.
    SetMouseMode(15, 0);
    if (FRestorePending && FApp) ChooseEntry(0);
    FRestorePending = true;
    if (FApp) {
        Render();
        return;
    }
    if (!EnsureEngine()) return;
    DrawPanelResize();
    // FRestorePending is set at this point, so FillObjectsTree leaves the choice of an entry to
    // the next line. That choice then clears the flag and stores nothing, as no document has been
    // shown yet.
    if (FPendingModel) LoadModel(std::move(FPendingModel), FPendingModelName);
    if (!FItems.empty()) ChooseEntry(0);
    Render();
    // One step up and one down: the sheet's choice becomes "Произвольный" and it is laid again.
    StepSheet(true);
    StepSheet(false);
}

void TDraftWindowDlg::closeEvent(QCloseEvent *event)
{
    FrameMechanic1->LeaveMode();
    QDialog::closeEvent(event);
}

// The dimensions get the key first. What they do not take goes on to QDialog, where Escape closes
// the window, so Escape can end a dimension command without closing the drawing.
void TDraftWindowDlg::keyPressEvent(QKeyEvent *event)
{
    if (FrameMechanic1->KeyEvent(*event)) {
        if (!FUpdateLock) Render();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDraftWindowDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TDraftWindowDlg::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    FDrawOrigin = event->pos();
    TellViewsWhereTheyAre(true);
}

// Adds up the positions from the dialog down to the panes. With the window at (100, 50), the
// scroll area at (177, 60), the sheet at (20, 10) and the panel at (0, 0), the views are told
// (297, 120).
void TDraftWindowDlg::TellViewsWhereTheyAre(bool withDrawPanel)
{
    if (!FApp || !ScrollDraw || !PanelSheet) return;
    // The dialog itself does not scroll, so its own scroll position is always 0.
    QPoint at = FDrawOrigin + ScrollDraw->pos() + PanelSheet->pos();
    if (withDrawPanel && DrawPanel) at += DrawPanel->pos();
    FApp->MoveAllViews(at.x(), at.y());
}

// Watches the viewport, the sheet, the key catcher and the two scale inputs. Resize events are
// acted on and still passed on; the handled key presses return true and go no further. ScrollDraw
// is tested for null because events can arrive while the form is still being built.
bool TDraftWindowDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (ScrollDraw && watched == ScrollDraw->viewport() && event->type() == QEvent::Resize) ScrollDrawResize();
    if (watched == PanelSheet && event->type() == QEvent::Resize) TablePanelResize();
    // The keys of the panes go to the dimensions; the edit keeps nothing.
    if (watched == EditOnKey && event->type() == QEvent::KeyPress) {
        FrameMechanic1->KeyEvent(*static_cast<QKeyEvent *>(event));
        EditOnKey->clear();
        if (!FUpdateLock) Render();
        return true;
    }
    // Enter in a scale input applies it; Ctrl takes every pane along an axis.
    if ((watched == Mtb1 || watched == Mtb2) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Mtb2KeyDown(key->modifiers() & Qt::ControlModifier);
            return true;
        }
        // A typed number waits for Enter: the edit's change while a key is down is not applied.
        if (!key->isAutoRepeat()) ++FScaleEditLock;
    }
    if ((watched == Mtb1 || watched == Mtb2) && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Takes back what the key press added. Two digits held together count to 2 and return to 0
        // when both are up. Repeats and Enter are left out on both sides to keep the count paired,
        // and the test above zero covers a release whose press went to another widget.
        if (!key->isAutoRepeat() && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && FScaleEditLock > 0) --FScaleEditLock;
    }
    return QDialog::eventFilter(watched, event);
}

// Lays the four panes over the panel for the current layout, then brings back their scales. It
// ends with pane 0 as the current one, so a caller that wants another must choose it afterwards,
// as SetMaximized does.
void TDraftWindowDlg::DrawPanelResize(bool keepScales)
{
    if (!FApp) return;
    const int w = DrawPanel->width(), h = DrawPanel->height();
    const TPaneLayout layout = LayoutPanes(FLayoutType, FMaximizedView, w, h, !FPrinting);
    // Without a usable layout the panes and cameras keep their former sizes.
    if (!layout.Laid) return;
    // Zero means that no pane is maximised; 1 to 4 stand for panes 0 to 3.
    if (FMaximizedView < 0 || FMaximizedView > 4) FMaximizedView = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const TPaneRect &r = layout.Views[i];
        const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
        FApp->SetViewRect(i, &rect);
        // A pane outside the layout can have an empty rectangle, so its camera gets at least one
        // pixel each way.
        if (FCameras[i]) FCameras[i]->Resize(uint32_t(std::max(1, r.Right - r.Left)), uint32_t(std::max(1, r.Bottom - r.Top)));
    }
    // The base fits and prints the panes the layout shows.
    for (int i = 0; i < 4; ++i) FSizeBaze.FitViewMarks[i] = (layout.FitViews & (1u << i)) != 0;
    DrawPanel->LayoutViews();
    // Has to follow the camera resizes, because the present scale is measured through the cameras
    // at their new sizes.
    if (keepScales) KeepDrawingScales();
    SetCurrentView(0);
    Render();
}

// Zooms each pane until it shows the scale stored in the document, then has the items made again.
// During a print it does nothing unless the caller passes whilePrinting, and the symbol scale is
// left as it is.
void TDraftWindowDlg::KeepDrawingScales(bool whilePrinting, bool itemsUpdated)
{
    if (!FApp || (FPrinting && !whilePrinting)) return;
    if (!FPrinting) FSizeBaze.SymbolScale = SheetFactor();
    const TViewPanel *d = Current();
    if (!d) return;
    // A resize keeps each pane's drawing scale.
    for (int v = 0; v < 4; ++v) {
        const double s = d->FScale[size_t(v)];
        // A stored scale of zero or less means there is none to keep, and the pane stays as it is.
        if (s > 0)
            WithViewCamera(v, [&](CCamera &c) {
                // The same measure as in DrawingScale. Zoom multiplies, so it gets the ratio: a
                // stored 0.1 with 0.05 on screen gives a zoom of 2.
                const double now = FApp->GetScreenScale(nullptr) * MillimetreScale / SheetFactor();
                if (now > 0) c.Zoom(float(s / now));
            });
    }
    // The panes' items are made again for their new sizes (an item reads no camera: one pass).
    FSizeBaze.RefreshSizeViews(0, PaneCount - 1, itemsUpdated);
}

// Asks for a redraw without drawing. FRenderPending says that the panes are out of date,
// FRenderQueued that a timer is already on its way, so ten calls in one handler end in one
// drawing. Calls made under FUpdateLock are dropped, hence ChooseEntry calls it after unlocking.
void TDraftWindowDlg::Render()
{
    if (!FApp || FUpdateLock > 0) return;
    // The panes are drawn once when the window next gets to paint, however many commands
    // asked for it meanwhile.
    FRenderPending = true;
    if (FRenderQueued) return;
    FRenderQueued = true;
    // The window is the timer's context, so the call is cancelled if the window is destroyed
    // first. If FlushRender has run in the meantime, the timer finds nothing pending and draws
    // nothing.
    QTimer::singleShot(0, this, [this] {
        FRenderQueued = false;
        FlushRender();
    });
}

void TDraftWindowDlg::FlushRender()
{
    // Under a lock the request stays pending and is not lost; the next flush after unlocking draws
    // it.
    if (!FRenderPending || !FApp || FUpdateLock > 0) return;
    FRenderPending = false;
    FApp->Render();
}

// Draws the current pane at once and not through the timer, so a camera drag follows the mouse.
void TDraftWindowDlg::RenderActiveView()
{
    if (!FApp || FUpdateLock > 0) return;
    // A whole render waiting draws the active pane too.
    if (FRenderPending) {
        FlushRender();
        return;
    }
    FApp->RenderAllViews = false;
    FApp->Render();
}

int TDraftWindowDlg::CurrentView() const { return FApp ? FApp->ActiveView : 0; }

// Keeps three things in step: the pane whose scale the inputs show, the engine's selected view and
// the active camera. Numbers outside 0 to 3 are ignored.
void TDraftWindowDlg::SetCurrentView(int view)
{
    if (!FApp || view < 0 || view > 3) return;
    CurrentViewForEdits = view;
    FApp->SelectView(uint32_t(view));
    if (FCameras[size_t(view)]) FCameras[size_t(view)]->Activate();
}

// Returns null when no document is current, so callers test the result. The pointer leads into
// FDocuments and should not be held while that list is rebuilt.
TViewPanel *TDraftWindowDlg::Current()
{
    const int i = FState.FCurrentDocument;
    return i >= 0 && size_t(i) < FState.FDocuments.size() ? &FState.FDocuments[size_t(i)] : nullptr;
}

// Takes a new source scene and rebuilds the object list and documents from it. Returns false for a
// null or empty tree, or when nothing is listed; the old list is gone by then.
bool TDraftWindowDlg::FillObjectsTree(CFurnitureTree *tree)
{
    for (QLineEdit *cell : {Cell_1_2, Cell_2_2, Cell_3_2, Cell_4_2, Cell_5_2, Cell_6_2, Cell_s_2}) cell->clear();
    TextsToCells();
    // With -1 Current() returns null, so no view can be stored into a document of the former scene
    // while the lists change.
    FState.FCurrentDocument = -1;
    FSourceTree = tree;
    ObjectsTreeView->clear();
    // Clearing the tree widget deletes its items, so the pointers kept here have to go with them.
    FItems.clear();
    FListing = {};
    FMillings.Clear();
    if (!tree || !tree->GetFirst()) return false;
    // Objects whose information node is hidden are not drawn.
    FListing = ListDraftObjects(*tree, [](CFurnitureNode *n) {
        // An object without an information node counts as visible.
        const TInfoFurnitureNode *info = n->GetInfoNode();
        return info && !info->IsVisible();
    });
    if (FListing.FListedCount == 0) return false;
    for (const FurnNode &e : FListing.Entries) {
        // A parent has to stand before its children in Entries, as its item is looked up among
        // those already made. Items are added one per entry, so FItems and Entries share their
        // indexes, which ChooseEntry relies on.
        auto *item = e.Parent < 0 ? new QTreeWidgetItem(ObjectsTreeView) : new QTreeWidgetItem(FItems[size_t(e.Parent)]);
        item->setText(0, e.Caption);
        UpdateDocumentIcon(item, 3);
        FItems.push_back(item);
    }
    ObjectsTreeView->expandAll();
    FState.SyncDocuments(FListing.Entries, FTemplates.Assembly, FTemplates.Part, FListing.FListedCount);
    ObjectsTreeView->setCurrentItem(FItems.front());
    // When the window still waits for its first choice, showEvent makes it later; otherwise the
    // new scene is shown right away.
    if (!FRestorePending && FApp) ChooseEntry(0);
    if (FApp) FSizeBaze.SetBindTree(FSourceTree);
    UpdateDocumentButtons();
    SpeedButton11->setChecked(FState.RatioSheet > 1);
    SpeedButton12->setChecked(FState.RatioSheet <= 1);
    return true;
}

// Copies one node by writing it to memory and reading it into the draft tree, so later changes to
// the draft leave the source alone. ChooseEntry empties the draft first and then calls this for
// each part it needs.
void TDraftWindowDlg::CopyIntoDraft(CFurnitureNode *node)
{
    if (!FSourceTree || !FDraftTree || !node) return;
    CFurnitureNode *nodes[1] = {node};
    // A growing image kept by the window: no counting pass and no fresh buffer per copy (the
    // writer puts every byte it leaves behind, as a project's save relies on).
    if (!FCopyImage) FCopyImage = std::make_unique<InfoFurniture::TMemoryImage>();
    FSourceTree->WriteNodes(nodes, 1, FCopyImage->Start(), CopyOptions);
    auto reader = InfoFurniture::TMemoryCursor::ForRead(FCopyImage->Data(), FCopyImage->Size());
    // The copy keeps the source's keys: the sizes of a drawing are bound to the copied parts by
    // key, and the copy is made anew at every choice.
    FDraftTree->ReadObjects(reader, 0, 6);
}

// Sets a lone object upright: an angle of a quarter turn stays, one of 30 degrees becomes 0.
// Returns true when it has also applied the matrices, so the caller need not; with no object or
// several it changes nothing and returns false.
bool TDraftWindowDlg::StraightenSingleObject()
{
    if (!FDraftTree || FDraftTree->Count() != 1) return false;
    CFurnitureAbout *about = FDraftTree->GetFirst()->GetAbout();
    // Turns by whole quarters stay, so a drawing looks along the object's faces. The matrices
    // are applied once, after the turn (applying reads only the nodes' own placements).
    for (float *a : {&about->m_vAngles.x, &about->m_vAngles.y, &about->m_vAngles.z})
        if (!IsRightAngleTurn(*a)) *a = 0;
    FDraftTree->ApplyAllMatrices();
    return true;
}

// Fills the draft with the chosen entry and shows its document. With store false the present views
// are not saved first, for a caller that has already stored them. An entry out of range, or an
// engine that cannot be made, leaves everything as it is.
void TDraftWindowDlg::ChooseEntry(int entry, bool store)
{
    if (!EnsureEngine() || entry < 0 || size_t(entry) >= FListing.Entries.size()) return;
    // Right after a load or clear the panes do not yet show a document, so their views must not be
    // stored. The flag covers one choice and is then cleared.
    if (FRestorePending)
        FRestorePending = false;
    else if (store)
        StoreCurrentDocument();
    const FurnNode &e = FListing.Entries[size_t(entry)];
    // Holds back drawing while the draft is half built. There is no return between here and the
    // matching decrement; one added in between would leave the window without redraws.
    ++FUpdateLock;
    FDraftTree->DeselectAll();
    FDraftTree->DeleteAll();
    FEntryCaption = e.Caption;
    FExplodedEntry = 0;
    if (!e.Root) {
        FExplodedEntry = e.Exploded ? 1 : 0;
        CopyIntoDraft(e.Node);
        const bool applied = StraightenSingleObject();
        // The holes in the source's world, then placed as the straightened copy stands.
        D3DMATRIX placement = IdentityMatrix(), back = IdentityMatrix();
        if (CFurnitureNode *copy = FDraftTree->GetFirst()) {
            if (!applied) FDraftTree->ApplyAllMatrices();
            // Takes a point from the source's world into the object's own space and on into the
            // copy's world. A hole 20 along the object's own axis stays 20 along it however the
            // copy was straightened. If the inversion fails, the identity stays in use.
            if (InvertMatrix(back, e.Node->GetAbout()->m_mWorld) == S_OK)
                MultiplyMatrix(placement, back, copy->GetAbout()->m_mWorld);
        }
        CollectFittingHoles(FExplodedEntry ? nullptr : e.Node, &placement);
        if (!FExplodedEntry && FittingNodesOf && btnIsFurniture && btnIsFurniture->isChecked())
            for (CFurnitureNode *fitting : FittingNodesOf(e.Node)) CopyIntoDraft(fitting);
        // The grooves of the object's panels, placed as its copy stands.
        if (!FExplodedEntry) DrawMillings(e.Node, placement);
        // Service parts (named with a line feed) that touch the object are drawn with it.
        if (!FExplodedEntry) AddOverlappingParts(e.Node);
    } else {
        CollectFittingHoles(nullptr, nullptr);
        int copied = 0;
        // The assembly is made of the documents marked as included that still have a child node in
        // the scene.
        for (const TViewPanel &d : FState.FDocuments)
            if (d.FTreeItem >= 0 && d.FNode && d.FNode->IsChild() && d.FIsInclude) {
                CopyIntoDraft(d.FNode);
                ++copied;
            }
        // With no document included the assembly would be empty, so the source's top-level objects
        // are copied instead, leaving out the service parts whose names begin with a line feed.
        if (!copied && FSourceTree)
            for (CFurnitureNode *n = FSourceTree->GetFirst(); n; n = n->GetNext())
                if (!n->GetAbout()->m_Product.name.startsWith(QLatin1Char('\n'))) CopyIntoDraft(n);
    }
    if (FExplodedEntry && FDraftTree->GetFirst()) {
        // The exploded view: the chosen object's parts drawn apart.
        FDraftTree->ApplyAllMatrices();
        // SpreadSelection works on the selection, so the copy is selected first; the selection is
        // dropped below and the matrices are applied again for the moved parts.
        FDraftTree->Select(FDraftTree->GetFirst());
        SpreadSelection(FDraftTree.get(), 1.0f);
    }
    FDraftTree->DeselectAll();
    FDraftTree->ApplyAllMatrices();
    // The document of the entry.
    if (size_t(entry) < FItems.size() && ObjectsTreeView->currentItem() != FItems[size_t(entry)]) {
        // Moves the mark in the list without signals, as the choice is already being carried out.
        const QSignalBlocker still(ObjectsTreeView);
        ObjectsTreeView->setCurrentItem(FItems[size_t(entry)]);
    }
    // The matrices were applied just above; showing the document moves no node (cameras,
    // panes and the items only), so they are not applied again.
    ShowCurrentDocument(true);
    FollowTemplateButtons();
    FSizeBaze.SetTree(FDraftTree.get(), !e.Root);
    // Dimensions are off in the exploded view, where the parts do not stand in their real places.
    FSizeBaze.Enabled = FExplodedEntry == 0;
    EnableDimensionTools(FExplodedEntry == 0);
    FollowRenderButtons();
    // Must come before Render, which returns at once while the lock is above zero.
    --FUpdateLock;
    Render();
    UpdateDocumentButtons();
}

// Remembers the kind for the current pane as well as turning its camera, because CameraDrag later
// reads it to decide whether the pane may be orbited.
void TDraftWindowDlg::SetViewKind(int kind)
{
    if (!FApp) return;
    const int view = CurrentView();
    FViewKinds[size_t(view)] = uint8_t(kind);
    SetViewCamera(view, kind);
    StoreCurrentDocument();
    AlignPanes();
    Render();
}

void TDraftWindowDlg::SetRenderMode(int mode)
{
    if (!FApp) return;
    FApp->SetViewRenderMode(uint32_t(CurrentView()), mode);
    StoreCurrentDocument();
    FollowRenderButtons();
    Render();
}

// Changes the pane layout, numbered 1 to 12; other numbers are ignored. The number becomes one
// pressed button in an array counted from 0, so layout 3 sets down[2].
void TDraftWindowDlg::SetLayoutType(int type)
{
    if (type < 1 || type > 12) return;
    FLayoutType = type;
    if (TViewPanel *d = Current()) {
        std::array<bool, LayoutCount> down{};
        down[size_t(type - 1)] = true;
        // Comes before ReadLayoutButtons changes the document's layout. For the same reason
        // ChooseEntry below is told not to store: it would put the old panes' views into the new
        // layout.
        StoreCurrentDocument();
        d->ReadLayoutButtons(down);
    }
    // The panes laid out anew without drawing the scene between.
    if (FApp) FApp->RenderingSuspended = true;
    DrawPanelResize();
    if (FApp && !FPrinting) FApp->RenderingSuspended = false;
    // The entry chosen again, its objects drawn anew for the layout; the views were stored
    // into the layout they showed.
    if (const TViewPanel *d = Current(); d && d->FTreeItem >= 0)
        ChooseEntry(d->FTreeItem, false);
    else
        ShowCurrentDocument();
    FollowTemplateButtons();
    Render();
}

void TDraftWindowDlg::SetMaximized(bool on)
{
    FrameMechanic1->LeaveMode();
    FMaximizedView = on ? CurrentView() + 1 : 0;
    // Remembered because DrawPanelResize makes pane 0 current; the last line puts the maximised
    // pane back.
    const int view = CurrentView();
    StoreCurrentDocument();
    DrawPanelResize();
    if (const TViewPanel *d = Current(); d && d->FTreeItem >= 0) ChooseEntry(d->FTreeItem);
    if (FMaximizedView) SetCurrentView(view);
}

void TDraftWindowDlg::SetCameraTool(int tool) { FCameraTool = tool; }

// Applies a mouse step to the cameras by the chosen tool: 4 pans, 5 orbits, 6 zooms the current
// pane and 16 zooms all four. Other tools return without a redraw.
void TDraftWindowDlg::CameraDrag(int dx, int dy)
{
    if (!FApp) return;
    const int view = CurrentView();
    switch (FCameraTool) {
    case 5:
        // Only the axonometric view may be turned; the others must keep looking straight along
        // their axis. A drag of 100 pixels to the right turns by -0.3.
        if (FViewKinds[size_t(view)] != ViewAxonometric) return;
        WithViewCamera(view, [&](CCamera &c) { c.Orbit(-dx * 0.003f, dy * 0.003f); });
        break;
    case 6:
        WithViewCamera(view, [&](CCamera &c) { c.Zoom(float(DragZoomFactor(dy))); });
        break;
    case 16:
        for (int v = 0; v < 4; ++v) WithViewCamera(v, [&](CCamera &c) { c.Zoom(float(DragZoomFactor(dy))); });
        break;
    case 4:
        // The drawing follows the mouse from the last point to this one.
        WithViewCamera(view, [&](CCamera &c) { c.Pan(FDragX, FDragY, FDragX + dx, FDragY + dy); });
        break;
    default: return;
    }
    // A drag redraws the pane under the mouse; zooming them all redraws all.
    if (FCameraTool == 16)
        Render();
    else
        RenderActiveView();
}

// Measures the scale a pane shows now. Dividing by SheetFactor takes out the size of the sheet on
// screen, so enlarging the sheet does not change the reading for the same drawing on paper.
// Returns 0 without an engine.
double TDraftWindowDlg::DrawingScale(int view)
{
    double m = 0;
    if (FApp) WithViewCamera(view, [&](CCamera &) { m = FApp->GetScreenScale(nullptr) * MillimetreScale / SheetFactor(); });
    return m;
}

void TDraftWindowDlg::SetDrawingScale(double scale)
{
    if (!FApp || scale <= 0) return;
    const int view = CurrentView();
    const double now = DrawingScale(view);
    if (now <= 0) return;
    // Zoom is relative, so the wanted scale is divided by the present one: 0.2 wanted with 0.1
    // shown zooms by 2. A present scale of zero was turned away above, as it cannot be divided by.
    WithViewCamera(view, [&](CCamera &c) { c.Zoom(float(scale / now)); });
    // Written into the document as well, since KeepDrawingScales restores the pane from this value
    // at the next resize.
    if (TViewPanel *d = Current()) d->FScale[size_t(view)] = scale;
    if (view == CurrentViewForEdits) ShowScaleInEdits(scale);
    StoreCurrentDocument();
    Render();
}

// Empties the window for a new project but keeps the engine and the empty draft tree for the next
// scene. The listing and its items are cleared together, so ChooseEntry finds no valid entry until
// FillObjectsTree runs again.
void TDraftWindowDlg::ClearDrafts()
{
    // The next choice of an entry must not store views, as the scene they belonged to is gone.
    FRestorePending = true;
    FMaximizedView = 0;
    if (FDraftTree) FDraftTree->DeleteAll();
    FSourceTree = nullptr;
    FModelTree.reset();
    FMillings.Clear();
    FSizeBaze.SetBindTree(nullptr);
    FListing = {};
    FItems.clear();
    ObjectsTreeView->clear();
    TextsToCells();
    Cell_2_2->clear();
    Cell_3_2->clear();
}

QImage TDraftWindowDlg::GrabSheet()
{
    // Draws a waiting redraw now, so that the picture shows the latest changes and not the panes
    // as last painted.
    FlushRender();
    return GrabWithViews(PanelSheet);
}

// Says how large the sheet is on screen by its shorter side: 740 gives 1 and 1480 gives 2. A sheet
// without size gives 1, which keeps the divisions by this factor valid.
double TDraftWindowDlg::SheetFactor() const
{
    const int side = std::min(PanelSheet->width(), PanelSheet->height());
    return side > 0 ? side / 740.0 : 1.0;
}

}
