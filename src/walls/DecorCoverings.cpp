/*
 * Converts catalogue rows to coverings and applies coverings or render elements to wall parts,
 * rooms and openings. Each change gathers its targets first and returns false if there are none,
 * so an empty selection leaves no undo step. CoveringStep then opens the undo group, records the
 * affected walls and runs the change handed to it as a lambda. Wall parts are held as indices,
 * rooms and openings as plain pointers owned by the list, so a change must not add or remove any
 * of them.
 */
#include "walls/DecorCoverings.h"

#include "catalogue/MaterialLookup.h"

#include "catalogue/Tables.h"
#include "framework/Translate.h"
#include "walls/WallList.h"

#include <algorithm>
#include <numbers>

WallMaterial ToWallMaterial(const Catalogue::TDBRowWallMaterial &row)
{
    WallMaterial m;
    m.Name = row.GetName();
    m.Color = row.Color;
    m.SizeU = row.Width;
    m.SizeV = row.Height;
    // A row angle of pi/2 becomes 90.
    m.Angle = static_cast<long double>(row.Angle) * 180 / std::numbers::pi_v<long double>;
    m.MoveU = row.OffsetX;
    m.MoveV = row.OffsetY;
    m.IsStretch = row.IsStretch;
    return m;
}

ElemMat ToElemMat(const Catalogue::TDBRowMaterial &row) { return Catalogue::ElemMatOf(row); }

bool LoadMaterialByName(const QString &name, ElemMat &elem, const Catalogue::TCatalogueTables *tables)
{
    // Missing tables, a missing material table and an unknown name all end as null, so callers may
    // pass null tables.
    const Catalogue::TDBRowMaterial *render = tables && tables->TableMaterials ? tables->TableMaterials->FindByName(name) : nullptr;
    if (!render) return false;
    elem = ToElemMat(*render);
    return true;
}

DecorChoice DecorOf(const Catalogue::TDBRowWallMaterial &row, const Catalogue::TCatalogueTables *tables)
{
    DecorChoice choice;
    choice.material = ToWallMaterial(row);
    // The element is moved into the choice only after a successful lookup; otherwise the optional
    // stays empty, which later means "leave the target's element alone".
    if (ElemMat elem; LoadMaterialByName(row.Color, elem, tables)) choice.elem = elem;
    return choice;
}

namespace {
struct PartRef {
    int wall, edge, part;
};

// Brings both scopes to the same wall, edge, part triple; what the selection calls a segment is
// the part index here.
std::vector<PartRef> TargetParts(const CWallList &list, CoverScope scope)
{
    std::vector<PartRef> parts;
    if (scope == CoverScope::Everything) {
        ForEachWallPart(list, [&](int w, int e, int k) { parts.push_back({w, e, k}); });
        return parts;
    }
    std::vector<WPart> selected;
    list.GetSelectedParts(selected);
    for (const WPart &p : selected) parts.push_back({p.wall, p.edge, p.segment});
    return parts;
}

std::vector<CFloor *> TargetRooms(const CWallList &list, CoverScope scope)
{
    std::vector<CFloor *> rooms;
    for (const auto &r : list.rooms)
        if (scope == CoverScope::Everything || r->selected) rooms.push_back(r.get());
    return rooms;
}

// One undo step around the change; walls whose parts change are recorded whole before it.
template <class Change> void CoveringStep(CWallList &list, const std::vector<PartRef> &parts, Change change)
{
    // The group is opened with the same kind for every covering. Callers that change rooms or
    // openings pass no parts, so no wall is recorded for them.
    list.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Покрытие")));
    std::vector<int> recorded;
    // Several parts often share a wall, and one record per wall is enough: parts on walls 2, 2 and
    // 5 record 2 and 5.
    for (const PartRef &p : parts)
        if (std::find(recorded.begin(), recorded.end(), p.wall) == recorded.end()) {
            recorded.push_back(p.wall);
            list.RecordWallChange(UndoWallMove, list.GetWall(p.wall), WallMaskAll);
        }
    change();
    list.EndEditGroup();
}
}

// Walls are handled part by part; any other kind goes to rooms, where RoomCovering and RoomElem
// pick the surface by kind.
bool CoverWithDecor(CWallList &list, CoveringKind kind, CoverScope scope, const DecorChoice &choice)
{
    if (kind == CoveringKind::Walls) {
        const std::vector<PartRef> parts = TargetParts(list, scope);
        if (parts.empty()) return false;
        CoveringStep(list, parts, [&] {
            for (const PartRef &p : parts) {
                list.SetWallPartMaterial(p.wall, p.edge, p.part, choice.material);
                if (choice.elem) list.GetWall(p.wall)->rect.GetEdge(p.edge).SetPartElemMat(p.part, *choice.elem);
            }
        });
        return true;
    }
    const std::vector<CFloor *> rooms = TargetRooms(list, scope);
    if (rooms.empty()) return false;
    CoveringStep(list, {}, [&] {
        for (CFloor *room : rooms) {
            RoomCovering(*room, kind) = choice.material;
            if (choice.elem) RoomElem(*room, kind) = *choice.elem;
        }
    });
    return true;
}

// Takes a bare covering, not a DecorChoice, because no render element is set on openings here.
bool CoverOpeningsWithDecor(CWallList &list, const WallMaterial &material)
{
    std::vector<CHole2D *> marked;
    // An opening counts as selected when its Color is 255. Pending ones are passed over even with
    // that colour.
    for (const auto &o : list.openings)
        if (o->Color == 255 && !o->Pending) marked.push_back(o.get());
    if (marked.empty()) return false;
    CoveringStep(list, {}, [&] {
        for (CHole2D *o : marked) o->SetMaterial(material);
    });
    return true;
}

// Uses the same target lists as SetCoveringElem, so the element shown for editing comes from a
// target the edit will reach; empty when there are no targets.
std::optional<ElemMat> FirstElem(const CWallList &list, CoveringKind kind, CoverScope scope)
{
    if (kind == CoveringKind::Walls) {
        const std::vector<PartRef> parts = TargetParts(list, scope);
        if (parts.empty()) return std::nullopt;
        return list.GetWall(parts[0].wall)->rect.GetEdge(parts[0].edge).GetPartElemMat(parts[0].part);
    }
    const std::vector<CFloor *> rooms = TargetRooms(list, scope);
    if (rooms.empty()) return std::nullopt;
    return RoomElem(*rooms[0], kind);
}

bool SetCoveringElem(CWallList &list, CoveringKind kind, CoverScope scope, const ElemMat &edited)
{
    // The editor changes how a covering looks, not which one it is.
    auto merged = [&edited](const ElemMat &old) {
        // Everything but the name comes from the edited element: a target named "oak" edited with
        // an element named "pine" gets the pine settings and stays "oak". A target without a name
        // takes the edited one.
        ElemMat e = edited;
        if (!old.name.isEmpty()) e.name = old.name;
        return e;
    };
    if (kind == CoveringKind::Walls) {
        const std::vector<PartRef> parts = TargetParts(list, scope);
        if (parts.empty()) return false;
        CoveringStep(list, parts, [&] {
            for (const PartRef &p : parts) {
                CHatchLine &edge = list.GetWall(p.wall)->rect.GetEdge(p.edge);
                // The old element is read before it is replaced, part by part, so targets with
                // different names do not end up sharing the first one's.
                edge.SetPartElemMat(p.part, merged(edge.GetPartElemMat(p.part)));
            }
        });
        return true;
    }
    const std::vector<CFloor *> rooms = TargetRooms(list, scope);
    if (rooms.empty()) return false;
    CoveringStep(list, {}, [&] {
        for (CFloor *room : rooms) RoomElem(*room, kind) = merged(RoomElem(*room, kind));
    });
    return true;
}
