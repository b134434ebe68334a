// Adding and removing walls, and the undo records of walls, rooms and openings.
#include "walls/WallList.h"

#include "framework/Error.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "walls/WallIo.h"

#include <algorithm>

using InfoFurniture::TMemoryCursor;

int CWallList::IndexOf(const SWall *wall) const
{
    // Walls are matched by address, not by content, so an equal copy of a wall is not found and
    // gives -1.
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i) == wall) return i;
    return -1;
}

SWall *CWallList::CreateWallObject()
{
    // The new wall goes to the end without an undo record. The list holds pointers, so the
    // returned address stays good while the vector grows or reorders, until the wall itself is
    // removed.
    walls.push_back(std::make_unique<SWall>());
    return walls.back().get();
}

void CWallList::RemoveWallObject(SWall *wall)
{
    const int i = IndexOf(wall);
    NK_CHECK_TEXT(i >= 0, "false");
    // This destroys the wall, so `wall` dangles afterwards, and every later wall's index drops by
    // one. Openings are not renumbered here.
    walls.erase(walls.begin() + i);
}

uint32_t CWallList::MemoryChild(CWallList *list, SWall *wall, TMemoryCursor *c, int mode, uint32_t mask)
{
    // The wall's index goes with its image: a wall brought back returns to its place, so the
    // wall numbers that openings, chains, storeys and rooms hold stay right.
    int32_t index = list->IndexOf(wall);
    if (mode == InfoFurniture::MEMORY_WRITE) WallIo::PutInt(*c, index);
    else if (mode == InfoFurniture::MEMORY_READ) index = WallIo::TakeInt(*c);
    // The 4 bytes are the index stored ahead of the wall's own image; writing and reading must
    // keep that order.
    const uint32_t size = 4 + SWall::Memory(wall, c, mode, mask);
    if (mode == InfoFurniture::MEMORY_READ) {
        const int from = list->IndexOf(wall);
        // The wall is already in the list and counted, so the last valid place is count - 1. With
        // five walls where number 2 was destroyed, undo appends it again at 4, reads 2 and moves
        // it there, which pushes the old 2 and 3 back to 3 and 4.
        const int to = std::clamp(index, 0, list->GetWallCount() - 1);
        if (from >= 0 && from != to) {
            auto owned = std::move(list->walls[std::size_t(from)]);
            list->walls.erase(list->walls.begin() + from);
            list->walls.insert(list->walls.begin() + to, std::move(owned));
        }
    }
    return size;
}

// Appends an empty wall; its contents and its proper place come from a later MemoryChild read.
SWall *CWallList::CreateChild(CWallList *list, uint32_t) { return list->CreateWallObject(); }

void CWallList::DestroyChild(CWallList *list, SWall *wall, uint32_t) { list->RemoveWallObject(wall); }

void CWallList::RecordWallChange(uint32_t kind, SWall *wall, uint32_t mask)
{
    if (UndoRedo::IsKindEnabled(kind)) UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<SWall>>(kind, wall, mask));
}

void CWallList::RecordWallCreate(uint32_t kind, SWall *wall)
{
    if (UndoRedo::IsKindEnabled(kind))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDCreate<CWallList, SWall>>(kind, this, wall, WallMaskAll));
}

void CWallList::RecordWallDestroy(uint32_t kind, SWall *wall)
{
    if (UndoRedo::IsKindEnabled(kind))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDDestroy<CWallList, SWall>>(kind, this, wall, WallMaskAll));
}

// Counting and writing take the same path, so the returned size matches the bytes written. On
// reading, only the count fields add to the result.
uint32_t CWallList::Memory(CWallList *list, TMemoryCursor *c, int mode, uint32_t mask)
{
    uint32_t size = 0;
    if (mask & ListMaskRooms) {
        size += 4;
        if (mode == InfoFurniture::MEMORY_WRITE) WallIo::PutInt(*c, int32_t(list->rooms.size()));
        if (mode == InfoFurniture::MEMORY_READ) {
            const int32_t n = WallIo::TakeCount(*c, 67);
            // The rooms are read into a local vector and swapped in at the end, so a read that
            // throws leaves the list's rooms as they were.
            std::vector<std::unique_ptr<CFloor>> rooms;
            for (int32_t k = 0; k < n; ++k) {
                rooms.push_back(std::make_unique<CFloor>());
                rooms.back()->Read(*c);
            }
            list->rooms = std::move(rooms);
        } else {
            for (const auto &r : list->rooms) {
                size += uint32_t(r->GetStreamSize());
                if (mode == InfoFurniture::MEMORY_WRITE) r->Write(*c);
            }
        }
    }
    if (mask & ListMaskOpenings) {
        size += 4;
        if (mode == InfoFurniture::MEMORY_WRITE) WallIo::PutInt(*c, int32_t(list->openings.size()));
        if (mode == InfoFurniture::MEMORY_READ) {
            const int32_t n = WallIo::TakeCount(*c, 106);
            std::vector<std::unique_ptr<CHole2D>> openings;
            for (int32_t k = 0; k < n; ++k) {
                openings.push_back(std::make_unique<CHole2D>());
                openings.back()->Owner = list;
                openings.back()->Read(*c);
            }
            // Names follow all the records, so they need a second pass in the same order: for two
            // openings the image holds record 0, record 1, name 0, name 1.
            for (auto &o : openings) o->ProductName = WallIo::TakeText(*c);
            list->openings = std::move(openings);
        } else {
            for (const auto &o : list->openings) {
                size += uint32_t(o->GetStreamSize());
                if (mode == InfoFurniture::MEMORY_WRITE) o->Write(*c);
            }
            // The product names have no place in the stored record: the undo image keeps
            // them after the records.
            for (const auto &o : list->openings) {
                size += uint32_t(WallIo::TextSize(o->ProductName));
                if (mode == InfoFurniture::MEMORY_WRITE) WallIo::PutText(*c, o->ProductName);
            }
        }
    }
    return size;
}

void CWallList::RecordRoomsAndOpenings()
{
    if (UndoRedo::IsKindEnabled(UndoRoomsAndOpenings))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<CWallList>>(UndoRoomsAndOpenings, this,
                                                                                     ListMaskRooms | ListMaskOpenings));
}

int CWallList::AddWall(const SWall &wall)
{
    const int i = AddWallCopy(wall);
    // The record must refer to the list's own copy, not to the caller's `wall`, so the copy is
    // added first.
    RecordWallCreate(UndoWallCreate, GetWall(i));
    return i;
}

// Removes wall i, or, if it belongs to a storey group, all walls sharing its levelSource. More
// than one wall may therefore go, and callers have to compare the count before and after.
void CWallList::RemoveWall(int i)
{
    SWall *w = GetWall(i);
    if (w->levelSource < 0) {
        // Recorded while the wall is still alive and in its place; after the removal neither its
        // data nor its index could be had.
        RecordWallDestroy(UndoWallDestroy, w);
        RemoveWallObject(w);
        return;
    }
    // Copied out because `w` itself is destroyed in the loop below.
    const int s = w->levelSource;
    // Erasing invalidates the range loop's iterators, so the scan restarts after each removal and
    // ends with a pass that finds nothing. A group of three walls takes four passes.
    for (bool again = true; again;) {
        again = false;
        for (auto &o : walls)
            if (o->levelSource == s) {
                SWall *victim = o.get();
                RecordWallDestroy(UndoWallDestroy, victim);
                RemoveWallObject(victim);
                again = true;
                break;
            }
    }
}

// Has to run before the wall is removed, since index i then names the wall that followed it.
void CWallList::RemoveWallOpenings(int i)
{
    std::erase_if(openings, [&](const auto &o) { return o->WallIndex == i; });
}

void CWallList::RemoveOrphanOpenings()
{
    std::erase_if(openings, [&](const auto &o) { return o->WallIndex < 0 || o->WallIndex >= GetWallCount(); });
}

void CWallList::DeleteSelectedWalls()
{
    // The openings and rooms removed here come back with undo as well.
    RecordRoomsAndOpenings();
    // i advances only past unselected walls: after a removal the next wall has slid into place i
    // and must be tested too.
    for (int i = 0; i < GetWallCount();) {
        if (!IsWallSelected(i)) {
            ++i;
            continue;
        }
        const int before = GetWallCount();
        RemoveWallOpenings(i);
        RemoveWall(i);
        const int removed = before - GetWallCount();
        // Openings on later walls follow their wall's new number (storey copies may go too).
        for (auto &o : openings)
            if (o->WallIndex > i) o->WallIndex -= std::min(removed, o->WallIndex - i);
    }
    // Selected rooms go even when no wall was selected.
    std::erase_if(rooms, [](const auto &r) { return r->selected; });
}

// Drops the last wall together with the unbroken run of its storey copies at the end of the list.
// Unlike RemoveWall it makes no undo record.
void CWallList::DropLastWall()
{
    if (walls.empty()) return;
    const int s = walls.back()->levelSource;
    if (s < 0) {
        walls.pop_back();
        return;
    }
    while (!walls.empty() && walls.back()->levelSource == s) walls.pop_back();
}

void CWallList::RemoveAllWalls()
{
    // Going backwards, each removed wall is the last one, so no remaining wall or opening needs a
    // new number.
    for (int i = GetWallCount() - 1; i >= 0; --i) {
        RemoveWallOpenings(i);
        walls.erase(walls.begin() + i);
    }
}

void CWallList::RemoveDegenerateWalls()
{
    std::erase_if(walls, [](const auto &w) { return SamePoint(w->start, w->end); });
}

int CWallList::AddWallSegment(FPOINT s, FPOINT e)
{
    SWall w;
    w.rect.SetColor(wallColor);
    w.rect.SetMode(wallDrawMode);
    w.start = s, w.end = e;
    w.halfThickness = halfThickness;
    w.side = newWallSide;
    w.level = currentLevel;
    // The mode picks both kind and height: 0 makes a wall, 20 a partition, and any other value a
    // beam.
    if (createMode == 0) w.kind = 0, w.height = height;
    else if (createMode == 20) w.kind = 1, w.height = partitionHeight;
    else w.kind = 2, w.height = beamHeight;
    w.UpdateRect();
    AddWall(w);
    const int n = GetWallCount();
    SWall *added = GetWall(n - 1);
    added->cornerCut = false;
    if (n >= 2 && autoJoin) {
        // The previous wall is joined to the new one unless its cornerCut is set, which marks an
        // end already trimmed against another wall, as done below.
        if (!GetWall(n - 2)->cornerCut) JoinCorner(n - 2, n - 1);
        const int j = FindWallUnderEnd(n - 1, true);
        if (j >= 0) {
            FPOINT c[4];
            GetWall(j)->rect.GetCorners(c);
            const SLine axis{added->start.x, added->start.y, added->end.x, added->end.y};
            // d1 and d2 run from the new wall's start to the two long sides of the wall under its
            // end. With sides at 4.9 and 5.1 along the axis, the comparison tells the trim which
            // is farther; a tie counts as the first.
            const float d1 = DistanceToCrossing(axis, {c[0].x, c[0].y, c[3].x, c[3].y});
            const float d2 = DistanceToCrossing(axis, {c[1].x, c[1].y, c[2].x, c[2].y});
            const CPolyRect other = GetWall(j)->rect;
            TrimWallAgainst(added->rect, other, d1 >= d2, true);
            added->cornerCut = true;
        }
    }
    // n was taken before this call, so the result still names the drawn wall even if storey copies
    // are appended behind it.
    SetWallOnAllLevels(n - 1, newWallsOnAllLevels);
    return n - 1;
}

FPOINT CWallList::PlacePoint(float x, float y)
{
    typedMode = 0;
    // A coordinate below WallUnset means a polyline is under way. The wall's end is returned
    // rather than the click, because AddPoint may have snapped it.
    if (lastPoint.x < WallUnset) {
        AddPoint(x, y);
        return walls.empty() ? FPOINT{x, y} : walls.back()->end;
    }
    // Each axis follows its guide separately: with only guide.x set to 2.5, a click at (2.4, 1)
    // gives (2.5, 1). This first point is only returned; lastPoint is not set here.
    if (guide.x < WallUnset - 1) x = guide.x;
    if (guide.y < WallUnset - 1) y = guide.y;
    return {x, y};
}

void CWallList::AddPoint(float x, float y)
{
    float r;
    // y is snapped first, and the x search then starts from the already snapped y.
    if (SnapY({x, y}, r, false)) y = r;
    if (SnapX({x, y}, r, false)) x = r;
    if (lastPoint.x >= WallUnset && lastPoint.y >= WallUnset) {
        lastPoint = {x, y};
        // The current count is the index the chain's first wall will get.
        chainStart = GetWallCount();
        return;
    }
    AddWallSegment(lastPoint, {x, y});
}
