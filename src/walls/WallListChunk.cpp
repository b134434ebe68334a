// The wall list's "WALLDSC." payload.
#include "framework/Translate.h"
#include "walls/WallIo.h"
#include "walls/WallList.h"

using namespace WallIo;
using InfoFurniture::TMemoryCursor;

namespace {
// The 12 bytes are the wall, edge and part numbers, three 4-byte integers written ahead of the
// material's own image.
int32_t MaterialRecordSize(const WallsWithMaterialsStr &m) { return 12 + m.material.GetStreamSize(); }
}

// The result has to match what Write puts out byte for byte, because Image sizes its buffer from
// it before writing. The fixed 92 bytes are 17 integers (68), five coordinates (20) and four flags
// (4). The integers include the version and the four list counts, so a field added to Write must
// be added here too.
int32_t CWallList::GetStreamSize() const
{
    int32_t size = 92;
    for (const auto &w : walls) size += w->GetStreamSize();
    for (const auto &m : wallMaterials) size += MaterialRecordSize(m);
    for (const auto &r : rooms) size += r->GetStreamSize();
    for (const auto &o : openings) size += o->GetStreamSize();
    return size;
}

// The order of these calls is the stored format, and Read takes the fields back in the same order.
// Each list is preceded by its count, so an empty list still takes four bytes.
void CWallList::Write(TMemoryCursor &c) const
{
    PutInt(c, Version);
    PutInt(c, GetWallCount());
    for (const auto &w : walls) w->Write(c);
    PutCoordinate(c, halfThickness);
    PutCoordinate(c, height);
    PutCoordinate(c, beamHeight);
    PutCoordinate(c, partitionHeight);
    PutBool(c, autoJoin);
    PutInt(c, wallColor);
    PutInt(c, wallDrawMode);
    PutBool(c, spareFlag);
    PutInt(c, roomLabels);
    PutInt(c, chainStart);
    PutInt(c, newWallSide);
    PutBool(c, transparentWalls);
    PutBool(c, buttonDown);
    PutInt(c, int32_t(wallMaterials.size()));
    for (const auto &m : wallMaterials) {
        PutInt(c, m.wall);
        PutInt(c, m.edge);
        PutInt(c, m.part);
        m.material.Write(c);
    }
    PutInt(c, spareInt);
    PutCoordinate(c, storeyGap);
    PutInt(c, extraNodeKey);
    PutInt(c, int32_t(rooms.size()));
    for (const auto &r : rooms) r->Write(c);
    PutInt(c, createMode);
    PutInt(c, int32_t(openings.size()));
    for (const auto &o : openings) o->Write(c);
    PutInt(c, spareInt2);
    PutInt(c, wallsNodeKey);
    PutInt(c, currentLevel);
    PutInt(c, levelCount);
}

QByteArray CWallList::Image() const
{
    QByteArray bytes(GetStreamSize(), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(bytes);
    Write(c);
    return bytes;
}

void CWallList::Read(TMemoryCursor &c)
{
    // Everything is read aside first: a damaged payload raises before the list changes.
    const int32_t version = TakeInt(c);
    // Another version is only reported, and only when there is an application to show it. Reading
    // then goes on with the same layout.
    if (version != Version && app) app->Message(TranslateText(QStringLiteral("Неправильная версия стен")));
    std::vector<std::unique_ptr<SWall>> newWalls;
    const int32_t w = TakeCount(c, 262);
    for (int32_t k = 0; k < w; ++k) {
        auto wall = std::make_unique<SWall>();
        wall->Read(c);
        newWalls.push_back(std::move(wall));
    }
    // Sizes, bounded as coordinates are: a storey's base is a multiple of them.
    const float ht = TakeCoordinate(c), h = TakeCoordinate(c), bh = TakeCoordinate(c), ph = TakeCoordinate(c);
    const bool aj = TakeBool(c);
    const int32_t wc = TakeInt(c), wdm = TakeInt(c);
    const bool sf = TakeBool(c);
    const int32_t rl = TakeInt(c), cs = TakeInt(c), nws = TakeInt(c);
    const bool tw = TakeBool(c), bd = TakeBool(c);
    // 12 + 85 is the size of one record with all its texts empty: the three integers and a bare
    // material image.
    std::vector<WallsWithMaterialsStr> materials(std::size_t(TakeCount(c, 12 + 85)));
    for (auto &m : materials) {
        m.wall = TakeInt(c);
        m.edge = TakeInt(c);
        m.part = TakeInt(c);
        m.material.Read(c);
    }
    const int32_t si = TakeInt(c);
    const float sg = TakeCoordinate(c);
    const int32_t enk = TakeInt(c);
    std::vector<std::unique_ptr<CFloor>> newRooms;
    const int32_t r = TakeCount(c, 67 + 2 * 85 + 2 * 77);
    for (int32_t k = 0; k < r; ++k) {
        auto room = std::make_unique<CFloor>();
        room->Read(c);
        newRooms.push_back(std::move(room));
    }
    const int32_t cm = TakeInt(c);
    std::vector<std::unique_ptr<CHole2D>> newOpenings;
    const int32_t k = TakeCount(c, 106 + 85);
    for (int32_t n = 0; n < k; ++n) {
        auto opening = std::make_unique<CHole2D>();
        // The opening gets its owner before its fields are read, so it already belongs to this
        // list when Read runs on it.
        opening->Owner = this;
        opening->Read(c);
        newOpenings.push_back(std::move(opening));
    }
    const int32_t si2 = TakeInt(c), wnk = TakeInt(c), cl = TakeInt(c), lc = TakeInt(c);

    // Nothing is taken from the cursor from here on. Walls, materials, rooms and openings are
    // appended to those already held, while the single fields are overwritten, so only an empty
    // list ends up equal to the payload.
    for (auto &x : newWalls) walls.push_back(std::move(x));
    halfThickness = ht, height = h, beamHeight = bh, partitionHeight = ph, autoJoin = aj;
    wallColor = wc, wallDrawMode = wdm, spareFlag = sf, roomLabels = rl, chainStart = cs, newWallSide = nws;
    transparentWalls = tw, buttonDown = bd;
    for (auto &m : materials) wallMaterials.push_back(std::move(m));
    spareInt = si, storeyGap = sg, extraNodeKey = enk;
    for (auto &x : newRooms) rooms.push_back(std::move(x));
    createMode = cm;
    for (auto &x : newOpenings) openings.push_back(std::move(x));
    spareInt2 = si2, wallsNodeKey = wnk, currentLevel = cl, levelCount = lc;

    // Only the current list rebuilds its derived data; another one just holds what was loaded.
    // Wall joins are updated before the rooms are rebuilt, and the 3D build comes last, when both
    // are ready. loadingRooms is raised for the RebuildRooms call alone.
    if (Current() == this) {
        UpdateWallJoinsAll();
        loadingRooms = true;
        RebuildRooms();
        loadingRooms = false;
        ClearAllSelections();
        if (app && app->Build3D) app->Build3D();
    }
}
