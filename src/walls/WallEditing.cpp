// The wall tool in a top view: drawing walls point by point or by typed commands, picking,
// dragging ends and selections, deleting; each gesture is one undo step.
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "walls/WallList.h"

#include <cmath>

namespace {
constexpr float Pi = 3.14159265f;
const FPOINT Unset{WallUnset, WallUnset};
bool IsSet(float v) { return std::fabs(v - WallUnset) > 0.001f; }

const char *const WallSheets[] = {"tcWallsCreate", "tcWallsProperties", "tcFloorProperties", "tcHoles"};
}

FPOINT CWallList::PlanPoint(int x, int y) const
{
    if (app && app->PixelToFloor) return app->PixelToFloor(QPointF(x, y));
    return {float(x), float(y)};
}

// Gates MouseMove and MouseUp: with a tab of another tool in front they do nothing. Without a tab
// service the answer is yes, so the tool still works.
bool CWallList::WallSheetCurrent() const
{
    if (!app || !app->CurrentToolTab) return true;
    const QString tab = app->CurrentTab();
    for (const char *name : WallSheets)
        if (tab == QLatin1String(name)) return true;
    return false;
}

// Opens an undo step and records rooms and openings at once, before the caller changes them;
// changes of walls are recorded after this, inside the open step. EndEditGroup has to follow.
void CWallList::BeginEditGroup(uint32_t kind, const QString &name)
{
    UndoRedo::BeginAdd(kind, name);
    for (uint32_t k : {UndoWallMove, UndoWallThickness, UndoWallLength, UndoWallHeight, UndoWallCreate, UndoWallDestroy,
                       UndoRoomsAndOpenings})
        UndoRedo::EnableKind(k);
    RecordRoomsAndOpenings();
}

void CWallList::EndEditGroup()
{
    // The hook keeps a plain pointer, so the list has to outlive the recorded steps.
    CWallList *self = this;
    UndoRedo::EndAddWithHooks({}, [self](UndoRedo::TCAUndoRedo *) { self->RefreshAfterUndo(); });
}

// Goes from the walls to what depends on them: rectangles, joints, openings, then rooms and at
// last the 3D view. The old floors are removed before the rooms are rebuilt.
void CWallList::RebuildAll()
{
    UpdateWallRects();
    JoinWalls();
    UpdateWallJoins();
    RefreshOpenings();
    if (app && app->RemoveFloors) app->RemoveFloors(true);
    RebuildRooms();
    if (app && app->Build3D) app->Build3D();
    if (app) app->Refresh();
}

void CWallList::RefreshAfterUndo()
{
    UpdateWallRects();
    JoinWalls();
    UpdateWallJoins();
    RefreshOpenings();
    if (app) app->RefreshFrame();
    if (app && app->RemoveFloors) app->RemoveFloors(true);
    RebuildRooms();
    if (app && app->Build3D) app->Build3D();
    if (app) app->Refresh();
}

bool CWallList::HasSelection() const
{
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i)->rect.GetColor() == 255) return true;
    for (const auto &o : openings)
        if (o->Color == 255) return true;
    for (const auto &r : rooms)
        if (r->selected) return true;
    return false;
}

// Colour 255 is itself the selection mark that HasSelection looks for; there is no separate flag
// on a wall.
void CWallList::SelectWall(int i, bool on)
{
    if (Valid(i)) GetWall(i)->rect.SetColor(on ? 255 : wallColor);
}

// Marks the same edge and part on the walls chained with wall i. With walls 5 and 6 headed by 4,
// starting from 5 reaches 4, 5 and 6; starting from a wall whose chainHead is -1 reaches that wall
// alone.
void CWallList::SelectPartInGroup(int i, int edge, int part)
{
    if (!Valid(i)) return;
    const int head = GetWall(i)->chainHead;
    for (int k = 0; k < GetWallCount(); ++k)
        if (k == i || (head != -1 && (GetWall(k)->chainHead == head || k == head))) GetWall(k)->rect.SelectPart(edge, part);
}

void CWallList::ResetSelection()
{
    SetDrawingMode(false);
    // Cleared after SetDrawingMode, which reads createMode to decide whether the last wall is an
    // unfinished one to drop.
    createMode = 0;
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i)->chainHead < 0) SelectWall(i, false);
    for (auto &r : rooms) r->selected = false;
    for (auto &o : openings) o->Color = wallColor;
    if (app) app->Refresh();
}

void CWallList::ResetForNewProject()
{
    SetDrawingMode(false);
    createMode = 0;
    if (app && app->RemoveFloors) app->RemoveFloors(true);
    RemoveAllWalls();
    openings.clear();
    spareInt = 1;
    levelCount = 1;
    currentLevel = 1;
    rooms.clear();
    wallMaterials.clear();
    wallsNodeKey = 0;
    extraNodeKey = 0;
}

// ---- drawing mode and typed commands

void CWallList::SetDrawingMode(bool on)
{
    provisional.clear();
    lastWall = -1;
    // While busy with createMode 0 the last wall in the list is the unfinished one being shown. It
    // goes before busy is cleared and before the walls are counted below.
    if (busy && createMode == 0) DropLastWall();
    busy = false;
    drawing = on;
    if (!on) endGrips[0].visible = endGrips[1].visible = false;
    lastPoint = Unset;
    // Walls from this index on belong to the polyline being drawn; CreateWall closes it onto the
    // first of them.
    if (on) drawStartCount = GetWallCount();
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i)->chainHead < 0) SelectWall(i, false);
    if (!on && app && app->ReleaseCreateButtons) app->ReleaseCreateButtons();
}

void CWallList::FinishEditing(bool disable)
{
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i)->chainHead < 0) SelectWall(i, false);
    SetDrawingMode(false);
    editDisabled = disable;
    if (app) app->Refresh();
}

// The next wall can go on from either corner at the end of the last wall, corners 2 and 3.
// newWallSide is 1 or 2 for the chosen one, so 2 gives colour 255 to grip 1.
void CWallList::ShowEndGrips()
{
    if (walls.empty() || walls.back()->level != currentLevel) return;
    FPOINT c[4];
    walls.back()->rect.GetCorners(c);
    for (int k = 0; k < 2; ++k) {
        endGrips[k].x = c[2 + k].x, endGrips[k].y = c[2 + k].y;
        endGrips[k].visible = true;
        endGrips[k].colour = newWallSide == k + 1 ? 255 : 0;
    }
}

// Needs a polyline with a point already placed. The cursor gives the direction and the typed value
// the length. lastWall and typedLength stay behind for DrawConstructionWall, which corrects this
// wall once the next one is joined to it.
void CWallList::TypedLength(float length)
{
    if (busy || !drawing || !IsSet(lastPoint.x)) return;
    provisional.clear();
    AddPoint(cursorPoint.x, cursorPoint.y);
    JoinWalls();
    SetWallLengthInner(GetWallCount() - 1, length);
    JoinWalls();
    lastPoint = walls.back()->end;
    FitTypedLength();
    lastWall = GetWallCount() - 1;
    typedLength = length;
    busy = false;
    createMode = 0;
    ShowEndGrips();
    if (app) app->Refresh();
}

void CWallList::TypedLengthAngle(float length, float angle)
{
    if ((length == 0 && angle == 0) || busy || !drawing || !IsSet(lastPoint.x)) return;
    provisional.clear();
    // This point is temporary: the angle and length set next decide where the wall ends.
    AddPoint(cursorPoint.x + 1000, cursorPoint.y + 1000);
    SetWallAngle(GetWallCount() - 1, angle);
    JoinWalls();
    SetWallLengthInner(GetWallCount() - 1, length);
    lastPoint = walls.back()->end;
    FitTypedLength();
    lastWall = GetWallCount() - 1;
    typedLength = length;
    ShowEndGrips();
    if (app) app->Refresh();
}

void CWallList::TypedOffset(float dx, float dy)
{
    if (dx == 0 && dy == 0) return;
    // An offset of 3 and 4 becomes length 5 at about 0.927 radians.
    TypedLengthAngle(std::sqrt(dx * dx + dy * dy), std::atan2(dy, dx));
}

// A bare number is a distance while a parallel guide is being placed, otherwise the length of the
// next wall.
void CWallList::TypedNumber(float value)
{
    if (busy && createMode == 1) TypedParallelDistance(value);
    else if (drawing) TypedLength(value);
}

void CWallList::TypedParallelDistance(float d)
{
    if (!busy || createMode != 1) return;
    // Distances are measured from guideLines[1] and the result goes into guideLines[0], so a
    // second number replaces the first instead of adding to it.
    const SLine g = guideLines[1];
    FPOINT a2, b2;
    const FPOINT a = OffsetPointFromLine({g.x1, g.y1}, {g.x2, g.y2}, {g.x1, g.y1}, d, &a2);
    const FPOINT b = OffsetPointFromLine({g.x1, g.y1}, {g.x2, g.y2}, {g.x2, g.y2}, d, &b2);
    SLine chosen{a.x, a.y, b.x, b.y};
    if (Valid(pickedWall)) {
        const SLine opposite = GetWall(pickedWall)->rect.GetLine(pickedEdge == 1 ? 3 : 1);
        const SLine picked = GetWall(pickedWall)->rect.GetLine(pickedEdge);
        const FPOINT r{opposite.x2, opposite.y2};
        // The other candidate line is taken when this one starts nearer to the opposite side of
        // the wall than to the picked one.
        if (Dist(a, r) < Dist(a, {picked.x1, picked.y1})) chosen = {a2.x, a2.y, b2.x, b2.y};
    }
    guideLines[0] = chosen;
    ShowEndGrips();
    if (app) app->Refresh();
    typedMode = 1;
}

// Turns the selected part of wall i into a guide. createMode 1 takes the edge itself or, with a
// typed distance, its parallel; createMode 2 takes a line from the clicked point across the edge,
// as long as the edge. Nothing starts without a selected part, so the part has to be picked first.
void CWallList::StartEdgeConstruction(int i, FPOINT point)
{
    if (!Valid(i) || (createMode != 1 && createMode != 2)) return;
    int edge = -1, part = -1;
    GetWall(i)->rect.GetSelectedPart(edge, part);
    if (edge < 0) return;
    busy = true;
    const SLine line = GetWall(i)->rect.GetLine(edge);
    if (createMode == 1) {
        pickedWall = i, pickedEdge = edge;
        guideLines[0] = line;
        if (typedMode == 1) {
            const FPOINT a = OffsetPointFromLine({line.x1, line.y1}, {line.x2, line.y2}, {line.x1, line.y1}, typedValues[0]);
            const FPOINT b = OffsetPointFromLine({line.x1, line.y1}, {line.x2, line.y2}, {line.x2, line.y2}, typedValues[0]);
            guideLines[0] = guideLines[1] = {a.x, a.y, b.x, b.y};
        } else {
            guideLines[1] = guideLines[0];
        }
    } else {
        const float length = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
        const FPOINT q = OffsetPointFromLine({line.x1, line.y1}, {line.x2, line.y2}, point, length);
        guideLines[0] = guideLines[1] = {point.x, point.y, q.x, q.y};
    }
    dragStart = point;
}

// Serves both the shown wall and the finished one; busy tells them apart. The first call with a
// createMode fixes constructionStart on the guide and clears the mode. Later calls find mode 0,
// drop the wall shown before and add a new one up to the current point. The last click comes with
// busy off, which makes the wall an undo step and rebuilds rooms and 3D.
void CWallList::DrawConstructionWall(FPOINT point)
{
    const SLine g = guideLines[0];
    const FPOINT ga{g.x1, g.y1}, gb{g.x2, g.y2};
    if (createMode == 4) {
        constructionStart = ga;
        createMode = 0;
    } else if (createMode != 0) {
        constructionStart = ProjectPointOnLine(ga, gb, point);
    } else {
        DropLastWall();
    }
    createMode = 0;
    // The finished wall is one undo step; the walls of the steps before it were only shown.
    const bool finishing = !busy;
    if (finishing) BeginEditGroup(UndoWallCreate, TranslateText(QStringLiteral("Создание стены")));
    const FPOINT c = ProjectPointOnLine(ga, gb, point);
    float a;
    if (std::fabs(g.x2 - g.x1) > 0.001f) a = std::atan2(g.y2 - g.y1, g.x2 - g.x1);
    else a = g.y1 > g.y2 ? -Pi / 2 : Pi / 2;
    // The guide runs along a side of the wall, so the axis is shifted half a thickness across it.
    // For a guide along increasing x the angle is 0 and the shift is (0, halfThickness): with 0.1
    // the axis lies at the guide's y - 0.1.
    FPOINT o{std::cos(Pi / 2 - a) * halfThickness, std::sin(Pi / 2 - a) * halfThickness};
    if (std::fabs(o.x) < 0.001f) o.x = 0;
    if (std::fabs(o.y) < 0.001f) o.y = 0;
    AddWallSegment({c.x + o.x, c.y - o.y}, {constructionStart.x + o.x, constructionStart.y - o.y});
    if (!busy) {
        UpdateWallRects();
        JoinWalls();
        const SWall &last = *walls.back();
        lastPoint = ProjectPointOnLine(last.start, last.end, point);
        if (GetWallCount() == lastWall + 2) {
            const float kept = walls.back()->angle;
            SWall &prev = *GetWall(GetWallCount() - 2);
            const SLine e1 = prev.rect.GetLine(1), e3 = prev.rect.GetLine(3);
            // The shorter side is brought to the typed length once the corner is joined. Typed 4,
            // axis 4 and a shorter side of 3.9 give a new axis of 4 + 0.1 + 0.0005. Changing the
            // previous wall can turn the new one, so its angle is kept and set again.
            const float l = std::min(std::hypot(e1.x2 - e1.x1, e1.y2 - e1.y1), std::hypot(e3.x2 - e3.x1, e3.y2 - e3.y1));
            SetWallLength(GetWallCount() - 2, prev.Length() + (typedLength - l) + 0.0005f);
            SetWallAngle(GetWallCount() - 1, kept);
            JoinWalls();
        }
        UpdateWallJoins();
        if (app && app->RemoveFloors) app->RemoveFloors(true);
        RebuildRooms();
        if (app && app->Build3D) app->Build3D();
    }
    if (finishing) EndEditGroup();
    typedMode = 0;
    // The construction tool has drawn its wall: its button comes up.
    if (finishing && app && app->ReleaseCreateButtons) app->ReleaseCreateButtons();
    if (app) app->Refresh();
}

// ---- mouse and keys

bool CWallList::MouseDown(int x, int y, int shift, int button)
{
    if (app && app->IsTopView && !app->IsTopView()) {
        // Outside a top view only a new opening is dropped, into the wall the ray meets.
        FPOINT q;
        if (button == 0 && WallPointOnRay(x, y, q))
            for (auto &o : openings)
                if (o->Pending && o->MouseDown(q.x, q.y) == 0) {
                    if (app) app->Refresh();
                    return true;
                }
        ClearAllSelections();
        return false;
    }
    buttonDown = false;
    provisional.clear();
    const FPOINT p = PlanPoint(x, y);
    if (ClickOpenings(p, button)) return true;
    mouseScreen[0] = x, mouseScreen[1] = y;
    // A handler that returns true ends the click, so their order is their priority. SelectWallAt
    // after a miss and FinishDrawing in any case return false, which lets a click beside the walls
    // reach the rooms.
    return StartSpecialWall(p, shift, button) || CreateWall(p, shift, button) || GrabBindGrip(p, shift, button) ||
           SelectWallAt(p, shift, button) || FinishDrawing(p, shift, button) || SelectRoomAt(p, shift, button);
}

bool CWallList::ClickOpenings(FPOINT p, int button)
{
    if (button != 0) return false;
    std::vector<bool> selected;
    // Colours are taken off first and given back one by one, so while an opening is asked no later
    // one counts as selected. It needs its own colour back, as its grips answer only when it is
    // selected. After a miss the openings stay unselected.
    for (auto &o : openings) selected.push_back(o->Color == 255), o->Color = 0;
    bool taken = false;
    for (std::size_t i = 0; i < openings.size(); ++i) {
        CHole2D &o = *openings[i];
        o.Color = selected[i] ? 255 : 0;
        if (o.MouseDown(p.x, p.y) == 0) taken = true;
        else o.Color = 0;
    }
    if (!taken) return false;
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i)->chainHead < 0) SelectWall(i, false);
    if (app) app->Refresh();
    guide = Unset;
    return true;
}

// The first click after a guide is picked starts the wall and leaves busy on, so MouseMove redraws
// it; the next click finds createMode 0 and finishes it.
bool CWallList::StartSpecialWall(FPOINT p, int, int)
{
    if (!busy) return false;
    if (createMode == 0) {
        // busy goes off first because DrawConstructionWall takes that as the sign to finish. With
        // drawing off as well, FinishDrawing just clears the guide.
        busy = false;
        drawing = false;
        ClearAllSelections();
        FinishDrawing(p, 0, 1);
        DrawConstructionWall(p);
        return true;
    }
    DrawConstructionWall(p);
    guide = Unset;
    drawing = true;
    return true;
}

bool CWallList::CreateWall(FPOINT p, int, int button)
{
    if (!drawing || button != 0) return false;
    // A click on an end grip adds no wall: it chooses the corner from which the next one starts.
    for (int k = 0; k < 2; ++k) {
        if (!endGrips[k].visible || !endGrips[k].HitTest(p.x, p.y, *app)) continue;
        lastPoint = {endGrips[k].x, endGrips[k].y};
        endGrips[k].colour = 255;
        endGrips[1 - k].colour = 0;
        newWallSide = k + 1;
        guide = Unset;
        return true;
    }
    moveStarted = true;
    // The first point of a polyline changes no plan: it makes no undo step of its own.
    const bool grouped = IsSet(lastPoint.x);
    if (grouped) BeginEditGroup(UndoWallCreate, TranslateText(QStringLiteral("Создание стены")));
    lastPoint = PlacePoint(p.x, p.y);
    const int n = GetWallCount();
    // Closing on the first wall's start: within 10 pixels on the screen it is pulled there.
    if (n >= 4 && n > drawStartCount) {
        SWall &first = *GetWall(drawStartCount < n ? drawStartCount : 0), &last = *walls.back();
        const QPointF a = app ? app->Project(first.start) : QPointF(), b = app ? app->Project(last.end) : QPointF();
        if (app && &first != &last && std::hypot(a.x() - b.x(), a.y() - b.y()) < 10 && !SamePoint(first.start, last.end)) {
            // Recorded before the start is moved, so that undo has the old axis.
            RecordWallChange(UndoWallMove, &first, WallMaskAxis);
            first.start = last.end;
            first.UpdateRect();
        }
    }
    JoinWalls();
    FitTypedLength();
    if (grouped) EndEditGroup();
    ShowEndGrips();
    RemoveDegenerateWalls();
    // Counted again, since degenerate walls may just have been removed.
    const int count = GetWallCount();
    if (count >= 3 && count > drawStartCount) {
        const SWall &last = *walls.back();
        for (int i = 0; i < count - 1; ++i) {
            const SWall &w = *GetWall(i);
            if (w.level != last.level) continue;
            // The polyline ends by itself when its last wall closes on either end of another wall
            // of the same level.
            if (SamePoint(last.end, w.end) || SamePoint(last.end, w.start)) {
                SetDrawingMode(false);
                break;
            }
        }
    }
    if (moveStarted) {
        if (app && app->RemoveFloors) app->RemoveFloors(true);
        UpdateWallJoins();
        RebuildRooms();
        if (app && app->Build3D) app->Build3D();
        if (app) app->Refresh();
        moveStarted = false;
    }
    guide = Unset;
    return true;
}

bool CWallList::GrabBindGrip(FPOINT p, int, int button)
{
    if (drawing || button != 0 || !bindGrips[0].visible || !app) return false;
    bool any = false;
    // Both grips are tested without stopping, as they may overlap; the first one wins below. The
    // hit flags stay set after the press and tell MouseMove that an end is being dragged.
    for (PlanGrip &g : bindGrips) {
        g.hit = g.HitTest(p.x, p.y, *app);
        if (g.hit) SelectWall(g.wall, true), any = true;
    }
    if (!any) return false;
    app->ShowTab(QStringLiteral("tcWallsProperties"));
    movingEnds.clear();
    const PlanGrip &g = bindGrips[0].hit ? bindGrips[0] : bindGrips[1];
    if (!Valid(g.wall)) return false;
    const FPOINT e = g.corner == 0 ? GetWall(g.wall)->start : GetWall(g.wall)->end;
    // Wall ends on the grabbed point move together. A pair holds the wall and 0 for its start or 1
    // for its end; a wall is listed once, even if both its ends lie there.
    for (int i = 0; i < GetWallCount(); ++i) {
        if (SamePoint(GetWall(i)->start, e)) movingEnds.push_back({i, 0});
        else if (SamePoint(GetWall(i)->end, e)) movingEnds.push_back({i, 1});
    }
    guide = Unset;
    return true;
}

bool CWallList::SelectWallAt(FPOINT p, int shift, int button)
{
    if (button != 0) return false;
    int hit = -1;
    for (int i = 0; i < GetWallCount() && hit < 0; ++i)
        if (GetWall(i)->level == currentLevel && GetWall(i)->rect.ContainsPoint(p)) hit = i;
    const bool keep = (shift & 1) || (shift & 4);
    if (hit < 0) {
        if (!keep) ClearAllSelections();
        // Without a start point, a drag begun beside the walls moves nothing.
        dragStart = Unset;
        if (app) app->ShowTab(QString()), app->Refresh();
        return false;
    }
    for (auto &w : walls) {
        FPOINT none = Unset;
        w->rect.HitTest(none);
    }
    dragStart = p;
    // A click on a wall that is already selected leaves the others selected, so the whole group
    // can be dragged.
    if (!keep && !IsWallSelected(hit)) ClearAllSelections();
    SelectWall(hit, true);
    // The part is picked first because StartEdgeConstruction asks for it.
    PickWallPart(hit, p.x, p.y);
    StartEdgeConstruction(hit, p);
    if (app) app->ShowTab(QStringLiteral("tcWallsProperties")), app->Refresh();
    return true;
}

void CWallList::EndDrawingTools()
{
    UpdateWallRects();
    JoinWalls();
    UpdateWallJoins();
    RefreshOpenings();
    if (app) app->Refresh();
    if (app && app->ReleaseCreateButtons) app->ReleaseCreateButtons();
}

bool CWallList::FinishDrawing(FPOINT, int, int button)
{
    if (button == 1 && drawing) {
        // The unfinished wall is dropped here, before EndDrawingTools works out the joints of
        // those that remain.
        SetDrawingMode(false);
        EndDrawingTools();
    }
    guide = Unset;
    return false;
}

bool CWallList::SelectRoomAt(FPOINT p, int, int button)
{
    if (button != 0) return false;
    bool any = false;
    // The loop does not stop at a hit, so that rooms not under the point lose their selection. A
    // point in a hole of the contour counts as outside.
    for (auto &r : rooms) {
        bool inside = r->contour.size() >= 3 && IsPointInFPolygon(r->contour, p.x, p.y);
        for (const auto &h : r->holes)
            if (inside && h.size() >= 3 && IsPointInFPolygon(h, p.x, p.y)) inside = false;
        r->selected = inside;
        if (inside) {
            any = true;
            if (app) app->ShowTab(QStringLiteral("tcFloorProperties")), app->Refresh();
        }
    }
    return any;
}

void CWallList::MouseMove(int x, int y, int shift)
{
    if (!WallSheetCurrent()) return;
    // A repeated position is ignored, so pressing on a wall without moving starts no drag and no
    // undo step.
    if (x == mouseScreen[0] && y == mouseScreen[1]) return;
    mouseScreen[0] = x, mouseScreen[1] = y;
    const FPOINT p = PlanPoint(x, y);
    // A typed angle waits in typedValues[0], and the first move after it builds a guide at the
    // last point. DrawConstructionWall clears typedMode, so this happens once per typed angle.
    if ((createMode == 4 && drawing && IsSet(lastPoint.x) && typedMode == 5) ||
        (!busy && typedMode == 5 && drawing && IsSet(lastPoint.x))) {
        busy = true;
        const float a = typedValues[0];
        // The 5 is just a length that gives the guide a direction; wall ends are projected onto
        // the line and may lie beyond it.
        const FPOINT d{5 * std::cos(a), 5 * std::sin(a)};
        const FPOINT q = OffsetPointFromLine(lastPoint, {lastPoint.x + d.x, lastPoint.y + d.y}, lastPoint, halfThickness);
        // At a right angle the guide stands at x - halfThickness; DrawConstructionWall then adds
        // halfThickness again, so the axis passes through the last point.
        const FPOINT s = std::fabs(a - Pi / 2) >= 0.001f ? q : FPOINT{lastPoint.x - halfThickness, lastPoint.y};
        guideLines[0] = {s.x, s.y, s.x + d.x, s.y + d.y};
        guideLines[1] = guideLines[0];
        if (createMode != 4) createMode = 3;
        DrawConstructionWall(s);
    } else if (busy && drawing) {
        DrawConstructionWall(p);
    }
    const FPOINT previous = cursorPoint;
    cursorPoint = p;
    moveStarted = false;
    // A new opening follows the wall under the cursor, in any view; a placed one its drag.
    moveStarted = AimPendingOpenings(x, y);
    for (auto &o : openings)
        if (!o->Pending && o->Drag(p.x, p.y) == 0) moveStarted = true;
    if (moveStarted) {
        if (app) app->Refresh();
        return;
    }
    if (!(shift & 8)) {
        if (!drawing) {
            if (createMode == 1 || createMode == 2) {
                const FPOINT d{p.x - previous.x, p.y - previous.y};
                // guideLines[0] follows the pointer while guideLines[1] stays in place as the base
                // for a typed distance.
                guideLines[0] = {guideLines[0].x1 + d.x, guideLines[0].y1 + d.y, guideLines[0].x2 + d.x, guideLines[0].y2 + d.y};
                moveStarted = true;
            }
            if (moveStarted && app) app->Refresh();
            moveStarted = false;
            return;
        }
        float r;
        guide.x = SnapX(p, r, false) ? r : WallUnset;
        guide.y = SnapY(p, r, false) ? r : WallUnset;
        if (!IsSet(lastPoint.x) || !IsSet(lastPoint.y)) {
            if (app) app->Refresh();
            return;
        }
        // The provisional wall: shown once, then taken away again, with no undo record.
        const int before = GetWallCount();
        const bool undoWas = UndoRedo::IsKindEnabled(UndoWallCreate);
        UndoRedo::DisableKind(UndoWallCreate);
        const FPOINT kept = lastPoint;
        AddWallSegment(lastPoint, p);
        UpdateWallJoins();
        // The views paint later than this step: the plan keeps a copy of the wall to draw.
        provisional.clear();
        for (int i = before; i < GetWallCount(); ++i) provisional.push_back(*GetWall(i));
        if (app) app->Refresh();
        // One segment may bring more than one wall, so walls are dropped until the count is back.
        while (GetWallCount() > before) {
            walls.back()->levelSource = -1;
            DropLastWall();
        }
        // The shown wall has to leave the last point as it was, or the next one would not start at
        // the end of the polyline.
        lastPoint = kept;
        if (undoWas) UndoRedo::EnableKind(UndoWallCreate);
        UpdateWallJoins();
        return;
    }
    if (editDisabled) return;
    moveStarted = false;
    // Runs on the first move of a drag, as buttonDown then stays set until MouseUp. The undo step
    // is opened and closed here while the walls still stand at their old places, so the later
    // moves of the same drag add no steps.
    if (!buttonDown) {
        BeginEditGroup(UndoWallMove, TranslateText(QStringLiteral("Смещение стены")));
        const PlanGrip *grabbed = bindGrips[0].hit ? &bindGrips[0] : bindGrips[1].hit ? &bindGrips[1] : nullptr;
        // An end drag moves every end on the grabbed point: all of them are recorded.
        std::vector<bool> recorded(walls.size(), false);
        // Flags are gathered first, so a wall that is both selected and on the grabbed point is
        // recorded once. Walls with the same levelSource are included because they change together
        // with it.
        for (int i = 0; i < GetWallCount(); ++i)
            if (IsWallSelected(i)) recorded[std::size_t(i)] = true;
        if (grabbed)
            for (const auto &[i, end] : movingEnds)
                if (Valid(i)) {
                    recorded[std::size_t(i)] = true;
                    const int s = GetWall(i)->levelSource;
                    if (s >= 0)
                        for (int k = 0; k < GetWallCount(); ++k)
                            if (GetWall(k)->levelSource == s) recorded[std::size_t(k)] = true;
                }
        for (int i = 0; i < GetWallCount(); ++i)
            if (recorded[std::size_t(i)]) RecordWallChange(UndoWallMove, GetWall(i), WallMaskAxis);
        EndEditGroup();
        if (grabbed) {
            for (int i = 0; i < GetWallCount(); ++i) SelectWall(i, false);
            SelectWall(grabbed->wall, true);
        }
        // The moved walls part from the others: each side joins and hides only within itself.
        ClearHiddenParts();
        UpdateWallRects();
        JoinSelectedWalls();
        JoinUnselectedWalls();
        HideSelectedOverlaps();
        HideUnselectedOverlaps();
        buttonDown = true;
    }
    const PlanGrip *grabbed = bindGrips[0].hit ? &bindGrips[0] : bindGrips[1].hit ? &bindGrips[1] : nullptr;
    if (grabbed) {
        if (app && app->RemoveFloors) app->RemoveFloors(true);
        SnapWallEnd(grabbed->wall, grabbed->corner, p.x, p.y);
        if (app) app->RefreshFrame();
        if (Valid(grabbed->wall)) {
            SWall &w = *GetWall(grabbed->wall);
            for (int e = 0; e < 4; ++e) w.rect.ClearUnvisLines(e);
            for (const auto &[i, end] : movingEnds)
                if (Valid(i)) GetWall(i)->UpdateRect();
            if (w.levelSource < 0) w.UpdateRect();
            else
                for (auto &o : walls)
                    if (o->levelSource == w.levelSource) o->UpdateRect();
        }
        // The joints come back whole on release.
        if (app) app->Refresh();
    } else if (IsSet(dragStart.x) && IsSet(dragStart.y) && createMode == 0) {
        // The walls may move by another amount than asked, so dragStart advances by what was
        // applied. With dragStart.x 10, the pointer at 13 and 2 applied it becomes 12, and the
        // pointer at 14 then asks for 2.
        const FPOINT applied = MoveSelectedWalls({p.x - dragStart.x, p.y - dragStart.y});
        dragStart = {dragStart.x + applied.x, dragStart.y + applied.y};
        if (app) app->Refresh();
    }
}

void CWallList::MouseUp(int, int, int, int button)
{
    if (!WallSheetCurrent()) return;
    // During the drag selected and unselected walls were joined apart; on release they are joined
    // together again.
    if (buttonDown) {
        UpdateWallRects();
        JoinWalls();
        UpdateWallJoins();
        RefreshOpenings();
        if (app) app->Refresh();
    }
    guide = Unset;
    releasePoint = {0, 0};
    if (app) app->RefreshFrame();
    for (auto &o : openings) o->Placing = false;
    bindGrips[0].hit = bindGrips[1].hit = false;
    if (moveStarted || buttonDown) {
        if (app && app->RemoveFloors) app->RemoveFloors(true);
        RebuildRooms();
        if (button == 0 || button == 1) {
            // The selection of the openings is carried over Build3D and given back by index; both
            // lengths are checked in case their number changed.
            std::vector<int32_t> colours;
            for (auto &o : openings) colours.push_back(o->Color == 255 ? 255 : 0);
            if (app && app->Build3D) app->Build3D();
            for (std::size_t i = 0; i < openings.size() && i < colours.size(); ++i) openings[i]->Color = colours[i];
            if (app) app->Refresh();
        }
    }
    moveStarted = false;
    buttonDown = false;
}

void CWallList::KeyDown(int key, int)
{
    switch (key) {
    case 27:
        SetDrawingMode(false);
        EndDrawingTools();
        break;
    case 33:
    case 34:
        if (!drawing) return;
        {
            // Switches sides: newWallSide 1 becomes 2, and 2 becomes 1. The next wall then starts
            // at that corner.
            const int next = newWallSide == 1 ? 1 : 0;
            lastPoint = {endGrips[next].x, endGrips[next].y};
            endGrips[next].colour = 255;
            endGrips[1 - next].colour = 0;
            newWallSide = next + 1;
        }
        if (app) app->Refresh();
        break;
    case 46:
        if (drawing || !HasSelection()) return;
        BeginEditGroup(UndoWallDestroy, TranslateText(QStringLiteral("Удаление стен")));
        DeleteSelectedWalls();
        // Selected openings go inside the same step, so undo brings them back.
        std::erase_if(openings, [](const auto &o) { return o->Color == 255; });
        EndEditGroup();
        // The joints are worked out anew after the removal, since walls that met the deleted ones
        // now end differently.
        UpdateWallRects();
        JoinWalls();
        UpdateWallJoins();
        RefreshOpenings();
        if (app && app->RemoveFloors) app->RemoveFloors(true);
        RebuildRooms();
        if (app && app->Build3D) app->Build3D();
        if (app) app->Refresh();
        break;
    default:
        break;
    }
}

// ---- openings

int CHole2D::MouseDown(float x, float y)
{
    // Here 0 means the opening took the click and 1 that it did not; the callers compare with 0.
    if (!Owner) return 1;
    const WallServices *view = Owner->GetApp();
    // Grips are asked before the outline, and just for a selected opening. The old base corner
    // gets its plain colour while BaseCorner still names it.
    if (Color == 255 && view) {
        for (int c = 0; c < 4; ++c) {
            if (!Grips[c].visible || !Grips[c].HitTest(x, y, *view)) continue;
            Grips[BaseCorner].colour = 0xFF0000;
            BaseCorner = c;
            Grips[c].colour = 255;
            if (view->ShowSelectedOpening) view->ShowSelectedOpening();
            return 0;
        }
    }
    if (Owner->Valid(WallIndex) && Owner->GetWallLevel(WallIndex) == Owner->GetCurrentLevel()) {
        // A new opening takes the click wherever it falls, since its wall is already known; it is
        // cut in at its current place without testing the outline.
        if (Pending) {
            CutIntoWall();
            Placing = Pending = false;
            if (view && view->Build3D) view->Build3D();
            Color = 0;
            return 0;
        }
        const std::vector<FPOINT> corners(std::begin(Corners), std::end(Corners));
        if (IsPointInFPolygon(corners, x, y)) {
            Color = 255;
            // Opens a drag from this point; MouseUp clears Placing again.
            Placing = true;
            DragAnchor = {x, y};
            if (view) {
                if (view->ShowSelectedOpening) view->ShowSelectedOpening();
                view->ShowTab(QStringLiteral("tcHoles"));
            }
            // The grips sit on the corners of the wall, not on those of the opening, so BaseCorner
            // names a corner of the wall.
            FPOINT wc[4];
            Owner->GetWall(WallIndex)->rect.GetCorners(wc);
            for (int c = 0; c < 4; ++c) {
                Grips[c].x = wc[c].x, Grips[c].y = wc[c].y;
                Grips[c].visible = true;
                Grips[c].colour = c == BaseCorner ? 255 : 0xFF0000;
            }
            return 0;
        }
    }
    Placing = false;
    return 1;
}
