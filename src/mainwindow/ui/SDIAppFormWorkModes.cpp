// The work modes of the main window beside the objects mode: moving objects, the object tools
// released when a tool page or the mouse mode changes, the side panels that exclude each
// other, the insert menu's object command and the texture paths.
#include "mainwindow/ui/SDIAppForm.h"
#include "raytracer/ui/RayDlg.h"
#include "mainwindow/ui/FittingsCatalogueCommand.h"

#include "engine/Camera.h"
#include "objects/ui/ObjectsBrowser.h"
#include "engine/Controler.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectMaterialFrame.h"
#include "mainwindow/ui/ObjectParamsFrame.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/FurnitureTree.h"
#include "sketcher/ui/ViewSketcher.h"
#include "startup/ui/Setups.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>
#include <QSignalBlocker>

namespace {
// The right button's release on a tool button runs its own command (the left one clicks).
class TRightClick : public QObject {
public:
    TRightClick(QObject *parent, std::function<void()> run) : QObject(parent), FRun(std::move(run)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::RightButton)
            return QObject::eventFilter(watched, event);
        FRun();
        return true;
    }

private:
    std::function<void()> FRun;
};

// Names the material page's box painter among the views' paint handlers.
const char MaterialBoxTag = 0;

// Raising a button sets its state without running its command.
void Raise(const TSDIAppForm &form, const char *name)
{
    if (auto *a = form.findChild<QAction *>(QString::fromLatin1(name)); a && a->isChecked()) {
        const QSignalBlocker quiet(a);
        a->setChecked(false);
    }
}
}

void TSDIAppForm::WireWorkModes()
{
    FGridBind->Bind(FD3DApp.get(), FFurnitureTree);
    FInput.Host.PressBindButton = [this](bool perspective) { FGridBind->PressBindButton(perspective); };

    // The objects catalogue browser and the navigation frame: at most one of them is open.
    QAction *navigation = findChild<QAction *>(QStringLiteral("mmaObjNavig"));
    QAction *navigator = findChild<QAction *>(QStringLiteral("navigatorBtn"));
    auto *navigationDock = findChild<QDockWidget *>(QStringLiteral("NavigationDock"));
    if (navigation && navigationDock && BtnRoomCatalogue) {
        connect(BtnRoomCatalogue, &QAction::toggled, navigationDock, [navigation, navigationDock](bool down) {
            if (down && navigationDock->isVisible()) navigation->trigger();
        });
        for (QAction *a : {navigation, navigator})
            if (a)
                connect(a, &QAction::triggered, BtnRoomCatalogue, [this, navigationDock] {
                    if (navigationDock->isVisible()) BtnRoomCatalogue->setChecked(false);
                });
    }

    // The parameters page: a node chosen in the information tree, a product in the catalogue.
    TObjectParamsFrame::TContext params;
    params.Tree = FFurnitureTree;
    params.Variants = FormSelectVariant;
    // The information tree's own page stays while the user chooses nodes in it, and a page this
    // window does not have leaves the current one.
    params.ShowToolTab = [this](const QString &tab) {
        // While the node panel hosts the page, its tab "Варианты" comes up instead.
        if (FNodeMaterials && FNodeMaterials->IsActive() && tab == QLatin1String("tcCatalogObjectProperties")) {
            FNodeMaterials->ShowVariantsTab();
            return;
        }
        if (!FToolPages->IsToolTabActive(QStringLiteral("tcInfoTree")) && FToolPages->Page(tab)) FToolPages->ShowToolTab(tab);
    };
    params.Render = [this] { FD3DApp->Render(); };
    ObjectParamsFrame1 = new TObjectParamsFrame(std::move(params), FToolPages);
    FToolPages->AddPage(QStringLiteral("tcCatalogObjectProperties"), ObjectParamsFrame1);
    ObjectParamsFrame1->SetInfoTree(InfoFurniture::FindInfoTree(FFurnitureTree));
    if (FObjectsBrowser)
        FObjectsBrowser->OnProductSelect.Connect(ObjectParamsFrame1, &TObjectParamsFrame::OnCatalogueProductChosen);

    WireMaterialPage();

    // A right click on the fit buttons fits every view, not only the active one.
    const std::pair<const char *, bool> fits[] = {{"BtnAlignSel", true}, {"BtnAlignAll", false}};
    for (const auto &[name, selected] : fits)
        if (QToolButton *b = FMainToolBar->Button(QString::fromLatin1(name)))
            b->installEventFilter(new TRightClick(b, [this, only = selected] { FitAllViews(only); }));

    QMenu *insert = menuBar()->addMenu(TranslateText(QStringLiteral("Вставка")));
    insert->setObjectName(QStringLiteral("mmaInsertObject"));
    QAction *object = insert->addAction(TranslateText(QStringLiteral("Объект")));
    object->setObjectName(QStringLiteral("mmaObjectInsert"));
    connect(object, &QAction::triggered, this, &TSDIAppForm::mmaObjectInsertClick);
    // Walls and openings: the rooms mode with the tool's button pressed; the order menu has
    // them too, with the lamps.
    QMenu *order = findChild<QMenu *>(QStringLiteral("mmaOrder"));
    if (order) order->addSeparator();
    const struct {
        const char *name, *caption, *orderName, *orderCaption, *tool;
    } roomInserts[] = {{"mmaWallInsert", "Стену", "mmaMorvaCreateWalls", "Создание стен", "BtnRoomWalls"},
                       {"mmaWindowInsert", "Окно", "mmaMorvaCreateWindows", "Создание окон", "BtnRoomWindows"},
                       {"mmaDoorInsert", "Дверь", "mmaMorvaCreateDoors", "Создание дверей", "BtnRoomDoors"},
                       {"mmaHoleInsert", "Проем", "mmaMorvaCreateOpen", "Создание проемов", "BtnRoomHoles"}};
    for (const auto &r : roomInserts) {
        const auto run = [this, tool = r.tool] { RoomToolInsert(tool); };
        QAction *item = insert->addAction(TranslateText(QString::fromUtf8(r.caption)));
        item->setObjectName(QString::fromLatin1(r.name));
        connect(item, &QAction::triggered, this, run);
        if (!order) continue;
        QAction *alias = order->addAction(TranslateText(QString::fromUtf8(r.orderCaption)));
        alias->setObjectName(QString::fromLatin1(r.orderName));
        connect(alias, &QAction::triggered, this, run);
    }
    const std::pair<const char *, const char *> lamps[] = {
        {"mmaMorvaLightPoint", "mmaLight1"}, {"mmaMorvaLightSpot", "mmaLight2"}, {"mmaMorvaLightDir", "mmaLight3"}};
    for (const auto &[name, target] : lamps)
        if (QAction *lamp = findChild<QAction *>(QString::fromLatin1(target)); lamp && order) {
            QAction *alias = order->addAction(lamp->text());
            alias->setObjectName(QString::fromLatin1(name));
            connect(alias, &QAction::triggered, lamp, &QAction::trigger);
        }

    // The catalogues: the objects catalogue's editor, also from the order menu.
    QMenu *catalogues = menuBar()->addMenu(TranslateText(QStringLiteral("Каталоги")));
    catalogues->setObjectName(QStringLiteral("mmaCatalogues"));
    QAction *objectCatalogue = catalogues->addAction(TranslateText(QStringLiteral("&Объекты")));
    objectCatalogue->setObjectName(QStringLiteral("mmaObjectCatalogue"));
    connect(objectCatalogue, &QAction::triggered, this, &TSDIAppForm::mmaObjectCatalogueClick);
    if (order) {
        QAction *alias = order->addAction(TranslateText(QStringLiteral("Каталог объектов")));
        alias->setObjectName(QStringLiteral("R1"));
        connect(alias, &QAction::triggered, this, &TSDIAppForm::R1Click);
    }

    // The fittings catalogue.
    AddFittingsCatalogueCommand(this, catalogues, [this](CMyD3DApp *app, CFurnitureTree *tree, int width, int height) {
        return FRayDlg ? FRayDlg->RenderPictureOf(app, tree, width, height) : QImage();
    }, [this]() -> const CFurnitureTree * { return FFurnitureTree; });

    QMenu *options = menuBar()->addMenu(TranslateText(QStringLiteral("Настройки")));
    options->setObjectName(QStringLiteral("mmaOptions"));
    AddSizeOptionsCommand(options);
    QAction *paths = options->addAction(TranslateText(QStringLiteral("Пути к текстурам")));
    paths->setObjectName(QStringLiteral("mmaTexturePath"));
    connect(paths, &QAction::triggered, this, [this] {
        // The program made the dialog at start; without it (a test's window) a passing one.
        std::unique_ptr<TFSetups> own;
        TFSetups *setups = FSetups;
        if (!setups) {
            own = std::make_unique<TFSetups>(this);
            own->ReadSetups();
            setups = own.get();
        }
        setups->ShowModal();
    });
    // Last in the menu bar.
    BuildHelpMenu();
}

void TSDIAppForm::UnwireWorkModes()
{
    // The node panel gives the parameters page back before the page goes.
    UnwireNodeFrames();
    // Before the scene tree and the catalogue browser it follows.
    if (FD3DApp && ObjectMaterialFrm1) FD3DApp->RemoveCanvasPaintHandlers(&MaterialBoxTag);
    if (ObjectMaterialFrm1) FFurnitureTree->OnSelectNode.Disconnect(this, &TSDIAppForm::MaterialPageSelectionChanged);
    delete ObjectMaterialFrm1;
    ObjectMaterialFrm1 = nullptr;
    if (!ObjectParamsFrame1) return;
    if (FObjectsBrowser) FObjectsBrowser->OnProductSelect.Disconnect(ObjectParamsFrame1, &TObjectParamsFrame::OnCatalogueProductChosen);
    delete ObjectParamsFrame1;
    ObjectParamsFrame1 = nullptr;
}

void TSDIAppForm::WireMaterialPage()
{
    TObjectMaterialFrm::TContext context;
    context.Tree = FFurnitureTree;
    context.App = FD3DApp.get();
    context.Controler = FControler.get();
    context.IsPageActive = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcObjectMaterial")); };
    ObjectMaterialFrm1 = new TObjectMaterialFrm(std::move(context), FToolPages);
    ObjectMaterialFrm1->EditMaterial = [this](ElemMat &element) { return EditRenderMaterial(element); };
    FToolPages->AddPage(QStringLiteral("tcObjectMaterial"), ObjectMaterialFrm1);
    // Every way to the page (its button, the openings' material button, the parameters page)
    // shows the selection of the moment.
    connect(FToolPages, &TToolPages::ToolTabChanged, ObjectMaterialFrm1, [this](const QString &name) {
        if (name == QLatin1String("tcObjectMaterial")) ObjectMaterialFrm1->BindToScene();
    });
    // A pick in the scene while the page is up: once the selection has settled.
    FFurnitureTree->OnSelectNode.Connect(this, &TSDIAppForm::MaterialPageSelectionChanged);
    FInput.Tools.ObjectMaterialPick = [this](TToolEvent &e) { ObjectMaterialFrm1->PickElement(e.X, e.Y); };
    FD3DApp->AddCanvasPaintHandler(ObjectMaterialFrm1, &MaterialBoxTag,
                                   [this](QPainter &canvas) { ObjectMaterialFrm1->PaintSegmentBox(canvas); }, 1,
                                   FD3DApp->WholeViewWhile([this] { return ObjectMaterialFrm1->PaintsSegmentBox(); }));
}

bool TSDIAppForm::MaterialPageSelectionChanged(CFurnitureTree *, CFurnitureNode *)
{
    if (FMaterialRebindPending || !ObjectMaterialFrm1 || !FToolPages->IsToolTabActive(QStringLiteral("tcObjectMaterial")))
        return true;
    FMaterialRebindPending = true;
    QMetaObject::invokeMethod(this, [this] {
        FMaterialRebindPending = false;
        if (ObjectMaterialFrm1 && FToolPages->IsToolTabActive(QStringLiteral("tcObjectMaterial")))
            ObjectMaterialFrm1->BindToScene();
    }, Qt::QueuedConnection);
    return true;
}

void TSDIAppForm::BtnObjMatClick()
{
    if (!ObjectMaterialFrm1 || FFurnitureTree->Selection().empty()) return;
    if (FToolPages->IsToolTabActive(QStringLiteral("tcObjectMaterial"))) ObjectMaterialFrm1->BindToScene();
    else FToolPages->ShowToolTab(QStringLiteral("tcObjectMaterial"));
}

void TSDIAppForm::ReleaseObjectToolButtons(const QString &sheet)
{
    for (const char *name : {"BtnObjOffset", "BtnObjRotate", "BtnObjZoom", "BtnRolloff"}) Raise(*this, name);
    // Going over to another page ends the sketch mode when that page is shown.
    if (sheet.isEmpty() && FSketcher && FToolPages->IsToolTabActive(QStringLiteral("tcSketcher")) && FSketcher->SketchMode())
        FSketcher->SetSketchMode(false);
    if (GetMouseMode() == MOUSE_MODE_CAMERA) {
        for (const char *name : ViewTools::CameraToolButtons) Raise(*this, name);
        if (CCamera::ActiveCamera()) SetCameraTool(0);
    }
}

void TSDIAppForm::FitAllViews(bool selectedOnly)
{
    if (!FD3DApp) return;
    const int active = FD3DApp->ActiveView;
    for (uint32_t view = 0; view < FD3DApp->ViewCount; ++view) {
        FD3DApp->SelectView(view);
        // A view whose camera is not the active one (a camera tool's) is left as it is.
        if (!CCamera::ActiveCamera() || CCamera::ActiveCamera() != FD3DApp->GetViewCamera(view)) continue;
        FD3DApp->ZoomToExtents(selectedOnly ? 4 : 0);
        if (!selectedOnly) SetCameraTool(CAMERA_ZOOM_OUT);  // a margin around the scene
    }
    if (active >= 0) FD3DApp->SelectView(uint32_t(active));
    FD3DApp->Render();
}

void TSDIAppForm::BtnObjOffsetClick()
{
    if (!FD3DApp) return;
    const bool down = Command("BtnObjOffset")->isChecked();
    for (const char *name : {"BtnObjRotate", "BtnObjZoom"}) Raise(*this, name);
    // The mode first: in the move mode the page change keeps the button down.
    SetMouseMode(down ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE, 0);
    // With no page shown, asking for none again would release the tool just pressed.
    if (!down || !FToolPages->GetActiveToolTab().isEmpty()) FToolPages->ShowToolTab(QString());
    if (!down) {
        FControler->Select(nullptr);
        FFurnitureTree->DeselectAll();
        FD3DApp->Render();
    }
    UpdateEditCommands();
}

void TSDIAppForm::mmaObjectInsertClick()
{
    QAction *objects = Command("BtnObjects");
    objects->setChecked(true);
    BtnObjectsClick();
    // The catalogue command with the button as it is: an open browser goes back to its series.
    if (BtnRoomCatalogue && BtnRoomCatalogue->isChecked()) FObjectsBrowser->RestoreBookmark(QStringLiteral("Серии"));
}

bool TSDIAppForm::SendDeleteToEdit()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this || !IsTextEditWidget(focus)) return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
    return true;
}

void TSDIAppForm::mmaObjectCatalogueClick()
{
    if (!FD3DApp) return;
    if (FToolPages->IsToolTabActive(QStringLiteral("tcFurnitureDesigner"))) FToolPages->ShowToolTab(QString());
    if (QAction *editor = findChild<QAction *>(QStringLiteral("mmaObjects"))) editor->trigger();
}

void TSDIAppForm::RoomToolInsert(const char *tool)
{
    if (!FD3DApp) return;
    QAction *room = Command("BtnRoom");
    if (!room->isChecked()) room->setChecked(true);  // the rooms mode follows its button
    // The tool's own command, as its button runs it.
    if (QAction *button = Command(tool); !button->isChecked()) button->trigger();
}
