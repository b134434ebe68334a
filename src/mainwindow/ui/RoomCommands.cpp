// The rooms mode of the main window: the room tool buttons, the wall tool pages, the wall
// tool's place among the view tools, the plan's part of the project file.
#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "mainwindow/ui/ToolPages.h"
#include "startup/ui/StartupSequence.h"
#include "regimes/SceneBinds3D.h"
#include "walls/WallScene.h"
#include "walls/ui/RoomsMode.h"
#include "walls/ui/WallFrames.h"

#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>

// Creates the rooms mode and ties it to the rest of the window. A TRoomsHost of callbacks gives
// TRoomsMode what it needs from the window; the mode then supplies the owner of the document's
// wall chunk, and its plan tells the engine which meshes are walls or floors and gives dragged
// objects their walls. The tool bar built next switches the mode and picks its tools, and the view
// input sends the wall tool's mouse events to it. The application, document, tool pages and
// BtnObjects command must exist before the call.
void TSDIAppForm::WireRooms()
{
    TRoomsHost host;
    host.App = FD3DApp.get();
    host.Tree = FFurnitureTree;
    host.Parent = FToolPages;
    host.AddPage = [this](const QString &name, QWidget *page) { FToolPages->AddPage(name, page); };
    host.ShowToolTab = [this](const QString &name) { FToolPages->ShowToolTab(name); };
    host.ActiveToolTab = [this] { return FToolPages->GetActiveToolTab(); };
    host.UpdateEditCommands = [this] { UpdateEditCommands(); };
    host.ShowMessage = [this](const QString &text) { ShowMessage(this, QMessageBox::Warning, ApplicationTitle(), text); };
    host.ReleaseWallButton = [this] {
        // Looked up by name at call time, since the button is made further down. setChecked emits
        // toggled but not triggered, so raising the button here does not call SetWallDrawing back.
        if (QAction *a = findChild<QAction *>(QStringLiteral("BtnRoomWalls"))) a->setChecked(false);
    };
    host.StartFloorContour = [this] {
        // On a false result the user is told and the floor sketch is ended without making a floor.
        if (!BtnMaterialsClick()) {
            ShowMessage(this, QMessageBox::Information, ApplicationTitle(), TranslateText(QStringLiteral("Вид сверху не активен!")));
            EndFloorSketch(false);
        }
    };
    host.CancelFloorContour = [this] { EndFloorSketch(false); };
    host.EditRenderMaterial = [this](ElemMat &element) { return EditRenderMaterial(element); };
    FRooms = std::make_unique<TRoomsMode>(std::move(host));
    FDocument->SetOwner(Project::TAG_WALLDSC, FRooms->ChunkOwner());
    // A simplified scene keeps the room's exact shape.
    FD3DApp->Reduction.IsRoomMesh = [this](const _COMPLEXMESH &mesh) {
        // FRooms is tested at each call because the window's destructor resets it well before the
        // 3D application that holds this callback.
        return FRooms && (IsWallMesh(FRooms->List(), FFurnitureTree, &mesh) ||
                          IsFloorMesh(FRooms->List(), FFurnitureTree, &mesh));
    };
    // Walls, floors and openings reflect as planar mirrors; floors are seen from above.
    FD3DApp->Mirrors.IsWallMesh = [this](const _COMPLEXMESH &mesh) {
        return FRooms && OwnsMesh(FRooms->List(), FFurnitureTree, &mesh);
    };
    FD3DApp->Mirrors.IsFloorMesh = [this](const _COMPLEXMESH &mesh) {
        return FRooms && IsFloorMesh(FRooms->List(), FFurnitureTree, &mesh);
    };
    // Dragged objects stop at the walls of this document and lie flat against them.
    Regime::TCBindsFurnitureTree::WallsOf() = [window = QPointer<TSDIAppForm>(this)](CFurnitureTree *tree) {
        std::vector<Regime::TBindWall> walls;
        // The hook belongs to the class, not to this window, and can outlive it, so the QPointer
        // is tested first. A scene tree other than this window's gets an empty list.
        if (!window || !window->FRooms || tree != window->FFurnitureTree) return walls;
        for (const auto &w : window->FRooms->List().walls)
            walls.push_back({w->start.x, w->start.y, w->end.x, w->end.y, w->halfThickness, w->height});
        return walls;
    };

    QToolBar *bar = addToolBar(TranslateText(QStringLiteral("Стены")));
    bar->setObjectName(QStringLiteral("plRoom"));
    auto button = [&](const char *name, const char *text) {
        QAction *a = bar->addAction(TranslateText(QString::fromUtf8(text)));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(a->text());
        a->setCheckable(true);
        return a;
    };
    QAction *room = button("BtnRoom", "Режим работы с помещениями");
    QAction *walls = button("BtnRoomWalls", "Построение стен");
    QAction *windows = button("BtnRoomWindows", "Окна");
    QAction *doors = button("BtnRoomDoors", "Двери");
    QAction *holes = button("BtnRoomHoles", "Проемы");
    for (QAction *a : {walls, windows, doors, holes}) a->setEnabled(false);
    // The dimensions' "Проставить размеры на помещение".
    if (QAction *sizes = findChild<QAction *>(QStringLiteral("btnAutoSizeWall"))) bar->addAction(sizes);
    // toggled also fires when code raises the button, as BtnObjects does below, so either way of
    // leaving the mode runs the same steps.
    connect(room, &QAction::toggled, this, [=, this](bool down) {
        if (down) {
            Command("BtnObjects")->setChecked(false);
            // setChecked emits no triggered signal, so the click's work is called explicitly.
            BtnObjectsClick();
        }
        for (QAction *a : {walls, windows, doors, holes}) {
            a->setChecked(false);
            a->setEnabled(down);
        }
        FRooms->SetRoomMode(down);
        FToolPages->ShowToolTab(down ? QStringLiteral("tcRoomMaterials") : QString());
        UpdateEditCommands();
    });
    // The objects mode and the rooms mode exclude each other.
    connect(Command("BtnObjects"), &QAction::toggled, this, [room](bool down) {
        if (down) room->setChecked(false);
    });
    // triggered comes from a click and not from setChecked, so raising the opening buttons here
    // inserts nothing; a second click on the walls button arrives with down false and ends the
    // drawing.
    connect(walls, &QAction::triggered, this, [=, this](bool down) {
        for (QAction *a : {windows, doors, holes}) a->setChecked(false);
        FRooms->SetWallDrawing(down);
    });
    // The number is the kind handed to InsertOpeningFromButton: a click on the doors button passes
    // 2.
    const std::pair<QAction *, int> openings[] = {{windows, 1}, {doors, 2}, {holes, 0}};
    for (const auto &[action, kind] : openings)
        connect(action, &QAction::triggered, this, [=, this, a = action, k = kind](bool down) {
            for (QAction *other : {walls, windows, doors, holes})
                if (other != a) other->setChecked(false);
            if (down) InsertOpeningFromButton(k);
            // The button does not stay down: it rises once the insertion call returns, so the next
            // click arrives with down true again.
            a->setChecked(false);
        });

    TViewInputTools &t = FInput.Tools;
    t.WallsDown = [this](TToolEvent &e) { FRooms->Down(e.Button, e.Shift, e.X, e.Y); };
    t.WallsMove = [this](TToolEvent &e) { FRooms->Move(e.Shift, e.X, e.Y); };
    t.WallsUp = [this](TToolEvent &e) { FRooms->Up(e.Button, e.Shift, e.X, e.Y); };
    // Asks the mode itself, so the views need not look up the BtnRoom action.
    t.RoomButtonDown = [this] { return FRooms->RoomMode(); };
    FInput.Host.ToolTabOpen = [this](const char *tab) { return FToolPages->IsToolTabActive(QString::fromLatin1(tab)); };
}
