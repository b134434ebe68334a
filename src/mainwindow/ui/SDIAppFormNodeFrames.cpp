// The node property panel in the main window: a dock over the lower part of the views or below
// them ("Поверх окон"), at the place the user left it, switched by "Панель объекта" (tool bar and
// the "Вид" menu), excluding the objects catalogue and the object navigator; it
// follows the document's information tree, takes the views' mouse before the window does, draws
// its marks over the views, is asked before a deletion and hosts the object parameter page as its
// "Варианты" while it is on.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ui/DockKeeper.h"
#include "mainwindow/ui/InfoTreeOverlays.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameCupboard.h"
#include "nodeframes/ui/FrameMatAnimation.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectTables.h"
#include "objects/ui/ObjectsBrowser.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/FurnitureTree.h"

#include "engine/ui/ViewHost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDockWidget>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
void NodePanelPaintKey() {}
const QString VariantsPage = QStringLiteral("tcCatalogObjectProperties");

// Sits on the drawing panel alone, so each key reaches it once, after the window's own keys.
class TNodePanelKeyFilter : public QObject {
public:
    TNodePanelKeyFilter(QObject *owner, std::function<bool(QObject *, QEvent *)> key) : QObject(owner), FKey(std::move(key)) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return FKey(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> FKey;
};
}

void TSDIAppForm::WireNodeFrames()
{
    FNodeMaterialsDock = new QDockWidget(TranslateText(QStringLiteral("Панель объекта")), this);
    FNodeMaterialsDock->setObjectName(QStringLiteral("NodeMaterialsDock"));
    // The pages scroll when the dock is smaller than they are: a tall page (the cabinet's) must
    // not push the views aside nor hold the dock's splitter.
    auto *scroll = new QScrollArea(FNodeMaterialsDock);
    scroll->setObjectName(QStringLiteral("NodeMaterialsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FNodeMaterials = new TFrameNodeMaterials(scroll);
    scroll->setWidget(FNodeMaterials);
    FNodeMaterialsDock->setWidget(scroll);
    addDockWidget(Qt::BottomDockWidgetArea, FNodeMaterialsDock);
    FNodeMaterialsDock->hide();
    // "Поверх окон" down (as at the first start): the panel floats over the lower part of the
    // views; up: docked below them. Both places as the user left them at the last run.
    TDockPlace place;
    place.Floating = FNodeMaterials->StayOnTopBtn->isChecked();
    ReadDockPlace(ProgramFolderFile("settings.ini"), NodePanelKeys(), place);
    FNodeMaterials->StayOnTopBtn->setChecked(place.Floating);
    FNodePanelPlace = new TDockKeeper(this, FNodeMaterialsDock, place);
    FNodePanelPlace->FirstExtent = [this] { return FNodePanelFirstHeight; };
    FNodePanelPlace->FirstFloat = [this] {
        // The views as they are once the docks that just came or went have made room.
        layout()->activate();
        const QRect views(FDrawPanel->mapToGlobal(QPoint(0, 0)), FDrawPanel->size());
        return QRect(views.left(), views.bottom() + 1 - FNodePanelFirstHeight, views.width(), FNodePanelFirstHeight);
    };

    // The button and the menu entry, shown although the tool bar's layout hides the button.
    auto *button = new QAction(TranslateText(QStringLiteral("Панель объекта")), this);
    button->setObjectName(QStringLiteral("btnSettingsMaterial"));
    button->setCheckable(true);
    if (FMainToolBar)
        if (QToolButton *b = FMainToolBar->AddButton(QStringLiteral("btnSettingsMaterial"), button, QStringLiteral("nk-objects")))
            b->setVisible(true);
    QAction *menuItem = nullptr;
    if (QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"))) {
        menuItem = view->addAction(TranslateText(QStringLiteral("Панель объекта")));
        menuItem->setObjectName(QStringLiteral("miSettingsMaterial"));
        menuItem->setCheckable(true);
        connect(menuItem, &QAction::triggered, this, [this](bool on) { SetNodePanelOn(on); });
    }
    connect(button, &QAction::triggered, this, [this](bool on) { SetNodePanelOn(on); });
    FNodeMaterials->OnClosed = [this] { SetNodePanelOn(false); };
    FNodeMaterials->OnStayOnTop = [this](bool onTop) { FNodeMaterialsDock->setFloating(onTop); };
    // The dock's own float button and a drag onto the window's edge move "Поверх окон" too.
    connect(FNodeMaterialsDock, &QDockWidget::topLevelChanged, FNodeMaterials, [this](bool floating) {
        const QSignalBlocker quiet(FNodeMaterials->StayOnTopBtn);
        FNodeMaterials->StayOnTopBtn->setChecked(floating);
    });

    // The other two panels of the place close the node panel when they open.
    if (BtnRoomCatalogue)
        connect(BtnRoomCatalogue, &QAction::toggled, this, [this](bool down) {
            if (down) SetNodePanelOn(false);
        });
    if (auto *navigation = findChild<QDockWidget *>(QStringLiteral("NavigationDock")))
        connect(navigation, &QDockWidget::visibilityChanged, this, [this, navigation](bool) {
            if (navigation->isVisible()) SetNodePanelOn(false);
        });
    // The rooms mode and the room lighting leave the node; while the panel is on they close it.
    for (const char *name : {"BtnRoom", "BtnRoomLight"})
        if (QAction *mode = Command(name))
            connect(mode, &QAction::toggled, this, [this](bool down) {
                if (!down || !FNodeMaterials) return;
                FNodeMaterials->SetNode(nullptr, false);
                SetNodePanelOn(false);
            });
    if (QAction *objects = Command("BtnObjects"))
        connect(objects, &QAction::toggled, this, [this] {
            if (FNodeMaterials) FNodeMaterials->SetNode(nullptr, false);
        });

    TFrameNodeMaterials *panel = FNodeMaterials;
    TViewInputTools &t = FInput.Tools;
    t.NodeMaterialsDown = [panel](TToolEvent &e) { return panel->MouseDown(e.Button, e.Shift, e.X, e.Y); };
    t.NodeMaterialsMove = [panel](TToolEvent &e) { return panel->MouseMove(e.Shift, e.X, e.Y); };
    t.NodeMaterialsUp = [panel](TToolEvent &e) { return panel->MouseUp(e.Button, e.Shift, e.X, e.Y); };
    t.NodeMaterialsKeyPress = [panel](int character) { return panel->KeyPress(character); };
    t.NodeMaterialsKeyUp = [panel](int key, int shift) { return panel->KeyUp(key, shift); };
    FDrawPanel->installEventFilter(
        new TNodePanelKeyFilter(panel, [this](QObject *watched, QEvent *event) { return NodePanelKey(watched, event); }));
    FD3DApp->AddCanvasPaintHandler(panel, reinterpret_cast<const void *>(&NodePanelPaintKey), [this, panel](QPainter &p) {
        TInfoFurnitureTree *tree = panel->GetInfoTree();
        if (!tree || tree != InfoFurniture::FindInfoTree(FFurnitureTree)) return;
        PaintInfoOverlay(p, *FD3DApp, [panel](TInfoCanvas &canvas) { panel->Paint(canvas); });
        panel->PaintOverlay(p);
    }, 1, FD3DApp->WholeViewWhile([panel] { return panel->Paints(); }));
    FNodeMaterials->SetTree(InfoFurniture::FindInfoTree(FFurnitureTree));
    // The current catalogue product: the one the objects catalogue put in last.
    FNodeMaterials->FrameMatAnimation1->CurrentProduct = [this]() -> Objects::TDBRowObjectProduct * {
        Objects::TObjectDatabases *db = Objects::ObjectDatabases();
        if (!FObjectsBrowser || !db || !db->DBTableObjectProducts) return nullptr;
        return db->DBTableObjectProducts->FindByKey(FObjectsBrowser->LastInsertedProductKey);
    };

    // The cabinet tool: its page comes up while a cabinet is selected.
    FFrameCupboard = new TFrameCupboard(FToolPages);
    FToolPages->AddPage(QStringLiteral("tcCupboard"), FFrameCupboard);
    FFrameCupboard->IsToolTabActive = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcCupboard")); };
    FFrameCupboard->ShowToolTab = [this](bool show) { FToolPages->ShowToolTab(show ? QStringLiteral("tcCupboard") : QString()); };
    TFrameCupboard *cupboard = FFrameCupboard;
    t.CupboardDown = [cupboard](TToolEvent &e) { return cupboard->MouseDown(e.Button, e.Shift, e.X, e.Y); };
    t.CupboardMove = [cupboard](TToolEvent &e) { return cupboard->MouseMove(e.Shift, e.X, e.Y); };
    t.CupboardUp = [cupboard](TToolEvent &e) { return cupboard->MouseUp(e.Button, e.Shift, e.X, e.Y); };
    FFrameCupboard->SetTree(FFurnitureTree);
    connect(FToolPages, &TToolPages::ToolTabChanged, FFrameCupboard, [cupboard](const QString &name) {
        if (name == QLatin1String("tcCupboard")) cupboard->ToolTabChanged();
    });
}

void TSDIAppForm::SetNodePanelOn(bool on)
{
    if (!FNodeMaterials) return;
    for (const char *name : {"btnSettingsMaterial", "miSettingsMaterial"})
        if (QAction *a = Command(name)) {
            const QSignalBlocker quiet(a);
            a->setChecked(on);
        }
    if (on == FNodeMaterials->IsActive()) return;
    if (on) {
        if (BtnRoomCatalogue && BtnRoomCatalogue->isChecked()) BtnRoomCatalogue->setChecked(false);
        if (auto *navigation = findChild<QDockWidget *>(QStringLiteral("NavigationDock")); navigation && navigation->isVisible())
            if (QAction *toggle = Command("mmaObjNavig")) toggle->trigger();
        if (QWidget *params = FToolPages->LendPage(VariantsPage)) FNodeMaterials->HostVariants(params);
        FNodeMaterials->SetActive(true);
        // Without a place kept the panel takes a third of the views' height, measured while it
        // takes none of it.
        FNodePanelFirstHeight = std::max(160, FDrawPanel->height() / 3);
        FNodeMaterialsDock->show();
    } else {
        FNodeMaterials->SetActive(false);
        if (FNodeMaterials->ReleaseVariants()) FToolPages->ReturnPage(VariantsPage);
        FNodeMaterialsDock->hide();
    }
}

void TSDIAppForm::UnwireNodeFrames()
{
    if (!FNodeMaterials) return;
    SetNodePanelOn(false);
    FNodeMaterials->SetTree(nullptr);
    if (FD3DApp) FD3DApp->RemoveCanvasPaintHandlers(reinterpret_cast<const void *>(&NodePanelPaintKey));
    FInput.Tools.NodeMaterialsDown = FInput.Tools.NodeMaterialsMove = FInput.Tools.NodeMaterialsUp = nullptr;
    FInput.Tools.NodeMaterialsKeyPress = nullptr;
    FInput.Tools.NodeMaterialsKeyUp = nullptr;
    FInput.Tools.CupboardDown = FInput.Tools.CupboardMove = FInput.Tools.CupboardUp = nullptr;
    // Its paint handler leaves the views before they go.
    delete FFrameCupboard;
    FFrameCupboard = nullptr;
    delete FNodeMaterialsDock;
    FNodeMaterialsDock = nullptr;
    FNodePanelPlace = nullptr;
    FNodeMaterials = nullptr;
}

bool TSDIAppForm::NodePanelKey(QObject *watched, QEvent *event)
{
    if (watched != FDrawPanel || !FDrawPanel->hasFocus()) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const TViewInputTools &t = FInput.Tools;
    auto *key = static_cast<QKeyEvent *>(event);
    // A typed character, as the panel's pages read it; keys that type none are not pressed there.
    if (event->type() == QEvent::KeyPress && !key->text().isEmpty() && t.NodeMaterialsKeyPress)
        return t.NodeMaterialsKeyPress(key->text().at(0).unicode());
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && t.NodeMaterialsKeyUp)
        return t.NodeMaterialsKeyUp(key->key(), C3DViewHost::ShiftState(key->modifiers(), QApplication::mouseButtons()));
    return false;
}
