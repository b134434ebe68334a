#pragma once
// The room plan of a project: walls with their plan quadrilaterals, rooms, openings, the
// materials of the walls' 3D object, the settings new walls take, the storeys and the state of
// the plan editing tools. A wall is addressed by its index in `walls` everywhere.
#include "framework/UndoRedo/Identified.h"
#include "walls/Opening.h"
#include "walls/PolyRect.h"
#include "walls/Rooms.h"
#include "walls/WallServices.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CWallList;

// Undo kinds of wall edits.
enum : uint32_t {
    UndoWallMove = 40, UndoWallThickness = 41, UndoWallLength = 42, UndoWallHeight = 43, UndoWallCreate = 44,
    UndoWallDestroy = 45, UndoRoomsAndOpenings = 46
};
enum : uint32_t { ListMaskRooms = 1, ListMaskOpenings = 2 };
// Groups of a wall image.
enum : uint32_t { WallMaskAxis = 1, WallMaskHeight = 2, WallMaskThickness = 4, WallMaskLength = 8, WallMaskAll = 0xFFFFFFFFu };

class SWall : public UndoRedo::TIdentified<SWall> {
public:
    CPolyRect rect;
    FPOINT start{0, 0}, end{0, 0};
    bool cornerCut = false;
    float angle = 0;
    float halfThickness = 0;
    float height = 0;
    int32_t kind = 0;  // 0 wall, 1 partition, 2 beam
    int32_t side = 0;  // 0 centred, 1 and 2 to either side of the axis
    // The stored sketch image of a profile (empty: none), kept byte for byte.
    QByteArray profile;
    int32_t chainHead = -1;
    int32_t openEnds = 2;  // 2 both, 1 the end only, -1 the start only, 0 neither
    int32_t levelSource = -1;
    int32_t level = 0;

    SWall() { rect.reserved = 1; }
    SWall(const SWall &other) : UndoRedo::TIdentified<SWall>() { *this = other; }
    SWall &operator=(const SWall &other);

    void UpdateRect();
    float Length() const;

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);

    // Undo image of the groups in `mask` (mode 0 counts, 1 writes, 2 reads).
    static uint32_t Memory(SWall *wall, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);
};

struct WallsWithMaterialsStr {
    int32_t wall = 0, edge = 0, part = 0;
    WallMaterial material;
};

class CWallList : public UndoRedo::TIdentified<CWallList> {
public:
    static constexpr int32_t Version = 113;

    struct ChangeWallUndo {
        int32_t wall;
        FPOINT start, end;
    };

    PlanGrip bindGrips[2];
    std::vector<std::unique_ptr<SWall>> walls;
    float halfThickness;
    float height;
    float beamHeight = 0.5f;
    float partitionHeight = 0.5f;
    bool autoJoin;
    int32_t wallColor;
    FPOINT dragStart{-1, -1};
    int32_t drawStartCount = 0;
    bool drawing = false;
    bool moveStarted = false;
    bool editDisabled = false;
    WallServices *app;
    int32_t wallDrawMode = 1;
    bool spareFlag = false;
    int32_t roomLabels = 0;
    int32_t chainStart = 0;
    FPOINT releasePoint{0, 0};
    FPOINT cursorPoint{0, 0};
    PlanGrip endGrips[2];
    float typedLength = 0;
    int32_t lastWall = -1;
    SLine guideLines[2]{};
    int32_t pickedWall = -1, pickedEdge = -1;
    FPOINT lastPoint{WallUnset, WallUnset};
    std::vector<std::pair<int32_t, int32_t>> movingEnds;
    int32_t newWallSide = 1;
    bool transparentWalls = false;
    bool buttonDown = false;
    std::vector<WallsWithMaterialsStr> wallMaterials;
    // The scene key of the leaf that shows each record's mesh part (0: none); not stored.
    std::vector<int32_t> wallPartLeaves;
    int32_t spareInt = 0;
    float storeyGap = 0.25f;
    int32_t extraNodeKey = 0;
    std::vector<std::unique_ptr<CFloor>> rooms;
    int32_t createMode = 0;
    std::vector<std::unique_ptr<CHole2D>> openings;
    int32_t typedMode = 0;
    float typedValues[2]{0, 0};
    bool busy = false;
    FPOINT guide{WallUnset, WallUnset};
    int32_t spareInt2 = 0;
    int32_t mouseScreen[2]{0, 0};
    std::vector<ChangeWallUndo> changeUndo;
    int32_t wallsNodeKey = 0;
    int32_t currentLevel = 1;
    int32_t levelCount = 1;
    bool newWallsOnAllLevels = true;
    bool show3D = true;
    // The wall from the last point to the cursor while walls are drawn, as the plan shows it
    // (with its copies on other storeys); not part of the plan.
    std::vector<SWall> provisional;
    // Set by the chunk reader around its room detection: stored rooms no loop matches stay.
    bool loadingRooms = false;

    CWallList(WallServices *services, float thickness, float height, bool autoJoin, int32_t wallColor);
    ~CWallList();
    CWallList(const CWallList &) = delete;
    CWallList &operator=(const CWallList &) = delete;

    // The list every plan operation of the program reaches; null when none.
    static CWallList *Current();
    static void SetCurrent(CWallList *list);

    // ---- walls and their geometry
    int GetWallCount() const { return int(walls.size()); }
    SWall *GetWall(int i) const { return walls[std::size_t(i)].get(); }
    int AddWallCopy(const SWall &wall);
    float GetWallLength(int i) const;
    float GetWallThickness(int i) const;
    float GetWallAngle(int i) const;
    void SetWallThickness(int i, float t);
    void SetWallLength(int i, float length);
    void SetWallLengthInner(int i, float length);
    void SetWallAngle(int i, float angle);
    void SetWallHeight(int i, float h);
    float GetWallHeight(int i) const { return GetWall(i)->height; }
    int GetWallLevel(int i) const { return GetWall(i)->level; }
    void UpdateWallRects();
    void UpdateWallJoins();
    void ClearHiddenParts();
    SLine GetWallMidLine(int i) const;
    void GetEdgeSegments(int i, int edge, std::vector<SLine> &out) const;
    SLine GetEdgeSegment(int wNum, int edge, int k) const;
    void GetHoleOutlines(int i, int edge, int openingId, std::vector<std::vector<FPOINT>> &out) const;
    void AddHoleBlock(int i, int edge, int openingId, const std::vector<FPOINT> &outline);
    void SetPartFixed(int i, int edge, int part, bool on) { GetWall(i)->rect.SetPartFixed(edge, part, on); }
    bool IsPartFixed(int i, int edge, int part) const { return GetWall(i)->rect.IsPartFixed(edge, part); }
    bool AnyFixedPartsChanged() const;
    void SetWallColor(int i, int32_t colour);
    bool IsWallSelected(int i) const;
    int FindSelectedPart(int &edge, int &part) const;
    void GetSelectedParts(std::vector<WPart> &out) const;
    void GetWallPartMaterial(int i, int edge, int part, WallMaterial &out) const;
    void SetWallPartMaterial(int i, int edge, int part, const WallMaterial &material);

    // ---- settings
    float GetHeight() const { return height; }
    void SetHeight(float h) { height = h > 0.001f ? h : 0.001f; }
    float GetThickness() const { return 2 * halfThickness; }
    void SetThickness(float t) { halfThickness = t > 0.001f ? t * 0.5f : 0.001f; }
    void SetRoomLabels(int v) { roomLabels = v < 5 ? v : 0; }
    void SetStoreyGap(float g) { storeyGap = g; }
    void SetNewWallsOnAllLevels(bool on) { newWallsOnAllLevels = on; }
    WallServices *GetApp() const { return app; }
    void SetCurrentLevel(int n);
    int GetCurrentLevel() const { return currentLevel; }
    void AddLevel();
    void SetWallOnAllLevels(int i, bool on);
    bool IsWallOnAllLevels(int i) const { return GetWall(i)->levelSource >= 0; }
    // Floor height of a storey: walls, rooms and opening models stand on it.
    // (In floats: a stored storey number may be any int, and level - 1 would overflow.)
    float StoreyBase(int level) const { return (float(level) - 1.0f) * (height + storeyGap); }

    // ---- corner joints
    void JoinWalls();
    // The joint pass over pairs of selected walls, or of unselected ones, on one storey: a drag
    // joins the moved walls among themselves and the others among themselves.
    void JoinSelectedWalls();
    void JoinUnselectedWalls();
    // Hidden end edges and overlaps among the selected walls, or among the unselected ones.
    void HideSelectedOverlaps();
    void HideUnselectedOverlaps();
    void JoinCorner(int a, int b);
    int FindWallUnderEnd(int i, bool atEnd) const;
    void UpdateWallJoinsAll();  // rects, corner joins, hidden stretches

    // ---- adding and removing
    SWall *CreateWallObject();
    void RemoveWallObject(SWall *wall);
    int AddWall(const SWall &wall);
    void RemoveWall(int i);
    void DeleteSelectedWalls();
    void DropLastWall();
    void RemoveAllWalls();
    void RemoveDegenerateWalls();
    void RemoveWallOpenings(int i);
    void RemoveOrphanOpenings();
    int AddWallSegment(FPOINT start, FPOINT end);
    // A click of the wall tool: the next point of the polyline under way, or its first point.
    FPOINT PlacePoint(float x, float y);
    void AddPoint(float x, float y);
    void ClearAllSelections();

    // ---- size edits and the fixed-wall guard
    void SetEdgePartLength(int wall, int edge, int part, float length);
    // The corners of hand-made rooms that sat on the ends of the walls changedUndo records go
    // where those ends went: detection never fits such a room to walls that close no loop.
    void MoveFreeRoomCorners();
    void DragJoint(FPOINT from, FPOINT to, std::vector<bool> &visited, int translatedWall);
    void ShiftWallsInArea(const FPOINT area[4], FPOINT delta, std::vector<bool> &visited);
    bool CheckFixedWalls();
    bool AskFixedWallChange(const QString &text);
    void RestoreChangedWalls();
    void AcceptFixedChanges();
    void FitTypedLength();
    bool PointAlongChain(int wall, float width, float offset, FPOINT &point, std::vector<int> &chain) const;

    // ---- snapping, moving and picking
    bool SnapX(FPOINT p, float &result, bool skipMoving) const;
    bool SnapY(FPOINT p, float &result, bool skipMoving) const;
    void SnapWallEnd(int wall, int whichEnd, float x, float y);
    FPOINT MoveSelectedWalls(FPOINT offset);
    bool IsPointInWall(FPOINT p, int wall) const { return GetWall(wall)->rect.ContainsPoint(p); }
    int FindWallAtPoint(FPOINT p) const;
    // Where a pixel's ray in a view that is not a top view first meets a wall of the current
    // storey: the middle of the wall's thickness there; false when it meets none.
    bool WallPointOnRay(int x, int y, FPOINT &point) const;
    // Brings the new openings waiting for a wall to the pixel: the wall under it in a top view,
    // the wall the ray meets in another view.
    bool AimPendingOpenings(int x, int y);
    int FindWallEdgeAtScreen(FPOINT p, int &edge, int &part) const;
    void PickWallPart(int wall, float x, float y);
    void RefreshOpenings();
    void ReplaceWallOpenings(int wall);

    // ---- rooms
    void RebuildRooms();
    void NestRooms();
    // The rooms without those of a shape an earlier one has.
    static std::vector<std::unique_ptr<CFloor>> UniqueShapes(std::vector<std::unique_ptr<CFloor>> all);
    int AddRoomFromSketch(const std::vector<FPOINT> &contour);
    int AddFreeRoom(const std::vector<FPOINT> &contour);
    // The closed run of visible wall parts that starts at `first`; empty when it does not close.
    void GetRoomWallParts(int room, std::vector<WPart> &out) const;
    int FindRoomOfWallPart(int wall, int edge, int segment) const;
    // Gives each room the floor strips of the door openings in its walls.
    void AttachOpeningFloors();

    // The wall corners of the current storey in view pixels (snap guides of the objects).
    std::vector<std::pair<float, float>> CollectScreenCorners() const;

    // ---- editing in the plan view (pixels of the active top view; shift: 1 Shift, 2 Alt,
    // 4 Ctrl, 8 left button held; button 0 left, 1 right, 2 middle)
    bool MouseDown(int x, int y, int shift, int button);
    void MouseMove(int x, int y, int shift);
    void MouseUp(int x, int y, int shift, int button);
    void KeyDown(int key, int shift);
    bool HasSelection() const;
    void SelectWall(int i, bool on);
    void ResetSelection();
    void ResetForNewProject();
    // What every undo or redo of a plan edit runs afterwards: joints, openings, rooms, 3D.
    void RefreshAfterUndo();
    void SetDrawingMode(bool on);
    void FinishEditing(bool disable);
    void ShowEndGrips();
    void TypedLength(float length);
    void TypedLengthAngle(float length, float angle);
    void TypedOffset(float dx, float dy);
    void TypedNumber(float value);
    void TypedParallelDistance(float distance);
    void StartEdgeConstruction(int wall, FPOINT point);
    void DrawConstructionWall(FPOINT point);
    void SelectPartInGroup(int wall, int edge, int part);
    // An undo group of plan edits: every wall kind admitted, rooms and openings recorded first.
    void BeginEditGroup(uint32_t kind, const QString &name);
    void EndEditGroup();
    // Rebuilds after an edit: rects, joints, openings, rooms and the 3D objects.
    void RebuildAll();
    // The wall tool pages of the main window.
    bool WallSheetCurrent() const;

    // ---- the 3D build (meshes only; walls/WallScene.h puts them into a scene tree)
    // One side part: strips around the openings that cut it, and their reveals. Stores the
    // part's texture coordinates in its edge.
    void BuildPartFace(const SLine &segment, int wall, int edge, int part, Obj &out);
    void BuildWallCap(int wall, Obj &out) const;
    // Appends the side parts, then the cap, each lifted to its storey, and their records.
    void BuildWallMeshes(int wall, std::vector<Obj> &out);
    // The walls' object with every part and cap, record i describing part i; null without walls.
    std::unique_ptr<shkaf> BuildWallsObject();
    std::unique_ptr<shkaf> BuildRoomFloorObject(int room) const;
    // Along-the-wall texture offset of a part in a chain of joined walls (metres).
    float ChainOffset(int wall, int edge, int part) const;

    // ---- the "WALLDSC." chunk
    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Appends what the payload holds. A damaged payload raises NkDamagedData and leaves the
    // list as it was.
    void Read(InfoFurniture::TMemoryCursor &cursor);
    QByteArray Image() const;

    // ---- undo plumbing (records find lists, walls, rooms and openings by identity)
    static uint32_t MemoryChild(CWallList *list, SWall *wall, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);
    static SWall *CreateChild(CWallList *list, uint32_t mask);
    static void DestroyChild(CWallList *list, SWall *wall, uint32_t mask);
    int IndexOf(const SWall *wall) const;
    void RecordWallChange(uint32_t kind, SWall *wall, uint32_t mask);
    void RecordWallCreate(uint32_t kind, SWall *wall);
    void RecordWallDestroy(uint32_t kind, SWall *wall);
    // Records the rooms and openings as they stand (kind 46). Every gesture calls it first: its
    // walls may close or open rooms, and undo must bring back the rooms with their names.
    void RecordRoomsAndOpenings();
    // Undo image of the rooms (mask 1) and openings (mask 2).
    static uint32_t Memory(CWallList *list, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);

    bool Valid(int i) const { return unsigned(i) < unsigned(walls.size()); }

private:
    // The joint pass over the pairs `admit` lets in (all: JoinWalls).
    void JoinPass(const std::function<bool(int, int)> &admit);
    // End-edge and overlap hiding for the walls `admit` lets in.
    void HideOverlaps(const std::function<bool(int)> &admit);
    // The edit under way of SetEdgePartLength: its side line and whether the guard ended a step.
    FLINE sideLine;
    bool sideFlag = true;
    bool guardStopped = false;
    bool OnMovingSide(FPOINT p) const;
    void ChangeEnd(int wall, bool atStart, FPOINT to);
    // Corners already moved in the joint pass under way (a corner moves once per pass), as
    // wall * 4 + corner.
    std::vector<bool> *joinedCorners = nullptr;
    void MoveStartsFollowing(int i, FPOINT oldEnd, FPOINT newEnd);
    FPOINT constructionStart{0, 0};
    FPOINT PlanPoint(int x, int y) const;
    bool ClickOpenings(FPOINT p, int button);
    bool StartSpecialWall(FPOINT p, int shift, int button);
    bool CreateWall(FPOINT p, int shift, int button);
    bool GrabBindGrip(FPOINT p, int shift, int button);
    bool SelectWallAt(FPOINT p, int shift, int button);
    bool FinishDrawing(FPOINT p, int shift, int button);
    bool SelectRoomAt(FPOINT p, int shift, int button);
    void EndDrawingTools();
};


// Distance from the first point of a to the crossing of the lines of a and b.
float DistanceToCrossing(const SLine &a, const SLine &b);
// Cuts or extends a's long sides to b's lines; only a changes.
void TrimWallAgainst(CPolyRect &a, const CPolyRect &b, bool firstSide, bool keepOrder);
