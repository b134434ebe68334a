#pragma once
// The rooms mode of a document: its wall list with the services filled from the 3D views, the
// plan painted over top views, the wall tool's mouse and keys, openings inserted from the
// room tool buttons, the "WALLDSC." payload, and the wall tool pages.
#include "framework/Events/TDPEvent.h"
#include "project/ProjectFile.h"
#include "walls/WallList.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class CMyD3DApp;
class CFurnitureTree;
class CFurnitureNode;
struct TOpeningProduct;
struct TPlanView;
class QPainter;
class QWidget;
class TWallsCreateFrame;
class TWallPropertiesFrame;
class TOpeningFrame;
class TFloorCeilPropFrm;
class TRoomPropFrm;
class TWallTexturesParamsDlg;

// What the main window gives the rooms mode.
struct TRoomsHost {
    CMyD3DApp *App = nullptr;
    CFurnitureTree *Tree = nullptr;
    QWidget *Parent = nullptr;
    std::function<void(const QString &name, QWidget *page)> AddPage;
    std::function<void(const QString &name)> ShowToolTab;
    std::function<QString()> ActiveToolTab;
    std::function<void()> UpdateEditCommands;
    std::function<void(const QString &)> ShowMessage;
    std::function<bool(const QString &)> AskYesCancel;
    // The room tool buttons are released (the creation frame's drawing ended).
    std::function<void()> ReleaseWallButton;
    // The render material editor of the coverings' pictures (none: the pictures do nothing).
    std::function<bool(ElemMat &)> EditRenderMaterial;
    // The creation page's "Пол": a room floor drawn as a rectangle with the curve editor
    // (start, or drop when the button is released by hand).
    std::function<void()> StartFloorContour;
    std::function<void()> CancelFloorContour;
};

class TRoomsMode : public QObject {
public:
    explicit TRoomsMode(TRoomsHost host);
    ~TRoomsMode() override;

    CWallList &List() { return *FList; }
    WallServices &Services() { return FServices; }
    TWallsCreateFrame *CreateFrame() const { return FCreateFrame; }
    TWallPropertiesFrame *PropertiesFrame() const { return FPropertiesFrame; }
    TOpeningFrame *OpeningFrame() const { return FOpeningFrame; }
    TFloorCeilPropFrm *RoomFrame() const { return FRoomFrame; }
    TRoomPropFrm *CoveringsFrame() const { return FCoveringsFrame; }
    TWallTexturesParamsDlg *PlacementDialog() const { return FPlacementDialog; }

    // The view tools (panel pixels; shift in the views' SS_ bits).
    void Down(int button, int shift, int x, int y);
    void Move(int shift, int x, int y);
    void Up(int button, int shift, int x, int y);
    // Esc, PgUp and PgDn of the drawing panel while the rooms mode is on; true when taken.
    bool Key(int key);
    // The Delete command: selected walls, rooms and openings in one step; true when any was.
    bool Delete();

    bool RoomMode() const { return FRoomMode; }
    void SetRoomMode(bool on);
    // "Построение стен": linked walls while down.
    void SetWallDrawing(bool on);
    // An opening to place with the mouse: 0 plain opening, 1 window, 2 door.
    void InsertOpening(int kind);
    // An opening to place whose model is the catalogue product's node (of a scene of the
    // caller's); false when the product makes none.
    bool InsertFromCatalogue(const CFurnitureTree &tree, CFurnitureNode *node, const TOpeningProduct &product);
    // A line of the construction console; false when it was no command.
    bool TypedCommand(const QString &text);
    // Before a new project or an opened one is read: no walls, rooms or openings.
    void Reset();
    Project::TPayloadOwner ChunkOwner();
    // After a project was read: the plan's 3D objects.
    void Rebuild3D();

    // Shows the controls the main view's regime enables: the wall part's covering, the room's
    // coverings, the creation page's floor button, the opening's material button.
    void RegimeApplied();
    // The material button of the opening page: the opening's model chosen in the scene and the
    // object material page shown.
    void ShowModelMaterials(CHole2D &opening);

private:
    void PaintPlan(QPainter &painter);
    // The plan's 3D objects in the scene pass of every view but a wireframe top view (the
    // scene tree leaves them to this pass).
    void RenderWalls3D(CMyD3DApp &app);
    void PaintLabels(QPainter &painter);
    bool ActiveViewIsTop() const;
    // The active view as the plan painting sees it.
    TPlanView PlanView() const;
    // A new opening replaces the one still waiting to be placed; wall drawing ends.
    void PrepareNewOpening();
    bool AddNewOpening(std::unique_ptr<CHole2D> o);
    static int ToWallShift(int shift);

    TRoomsHost FHost;
    WallServices FServices;
    std::unique_ptr<CWallList> FList;
    // The walls as the scene's other selectable layer.
    std::vector<Events::TLink> FSceneLinks;
    bool FRoomMode = false;
    TWallsCreateFrame *FCreateFrame = nullptr;
    TWallPropertiesFrame *FPropertiesFrame = nullptr;
    TOpeningFrame *FOpeningFrame = nullptr;
    TFloorCeilPropFrm *FRoomFrame = nullptr;
    TRoomPropFrm *FCoveringsFrame = nullptr;
    TWallTexturesParamsDlg *FPlacementDialog = nullptr;
};
