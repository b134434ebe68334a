// One wall: its quadrilateral from the axis, its record image and its undo image.
#include "walls/WallList.h"

#include "framework/Error.h"
#include "walls/WallIo.h"

#include <cmath>
#include <cstring>

using namespace WallIo;
using InfoFurniture::TMemoryCursor;

// The fields are listed by hand, so a new one must be added here or Read and copies made by
// assignment will lose it. The ID is not copied: the target keeps its own identity.
SWall &SWall::operator=(const SWall &o)
{
    if (this == &o) return *this;
    rect = o.rect;
    start = o.start, end = o.end;
    cornerCut = o.cornerCut;
    angle = o.angle, halfThickness = o.halfThickness, height = o.height;
    kind = o.kind, side = o.side;
    profile = o.profile;
    chainHead = o.chainHead, openEnds = o.openEnds, levelSource = o.levelSource, level = o.level;
    return *this;
}

float SWall::Length() const { return std::hypot(end.x - start.x, end.y - start.y); }

// Builds the outline from the axis. The offset `u` points to the left of the axis and is half a
// thickness long. For an axis from (0, 0) to (4, 0) and half thickness 0.1 it is (0, 0.1): side 1
// covers y from 0 to 0.2, side 2 from -0.2 to 0, and other values centre the wall, -0.1 to 0.1.
void SWall::UpdateRect()
{
    // An axis within 1 mm of vertical is set to exactly a quarter turn up or down; a wall of no
    // length counts as pointing up.
    if (std::fabs(start.x - end.x) > 0.001f) angle = std::atan2(end.y - start.y, end.x - start.x);
    else angle = start.y > end.y ? -1.5707964f : 1.5707964f;
    float ox = std::cos(1.5707964f - angle) * halfThickness;
    float oy = std::sin(1.5707964f - angle) * halfThickness;
    // The cosine of a rounded quarter turn is tiny but not zero; clearing it keeps the sides of
    // axis-parallel walls exactly straight.
    if (std::fabs(ox) < 0.001f) ox = 0;
    if (std::fabs(oy) < 0.001f) oy = 0;
    const FPOINT u{-ox, oy};
    auto add = [](FPOINT p, FPOINT v, float k) { return FPOINT{p.x + k * v.x, p.y + k * v.y}; };
    FPOINT c[4];
    // All three cases keep one corner order: left of the start, right of the start, right of the
    // end, left of the end.
    if (side == 1) c[0] = add(start, u, 2), c[1] = start, c[2] = end, c[3] = add(end, u, 2);
    else if (side == 2) c[0] = start, c[1] = add(start, u, -2), c[2] = add(end, u, -2), c[3] = end;
    else c[0] = add(start, u, 1), c[1] = add(start, u, -1), c[2] = add(end, u, -1), c[3] = add(end, u, 1);
    rect.SetCorners(c);
}

// The 54 bytes are the fields Write puts after the rectangle, the profile flag included. The
// profile adds its own bytes and no length field.
int32_t SWall::GetStreamSize() const { return rect.GetStreamSize() + 54 + int32_t(profile.size()); }

void SWall::Write(TMemoryCursor &c) const
{
    rect.Write(c);
    for (float v : {start.x, start.y, end.x, end.y}) PutCoordinate(c, v);
    PutBool(c, cornerCut);
    PutFloat(c, angle);
    PutCoordinate(c, halfThickness);
    PutCoordinate(c, height);
    PutInt(c, kind);
    PutInt(c, side);
    // Only a flag goes before the profile, since its image begins with its own length, which Read
    // relies on.
    PutBool(c, !profile.isEmpty());
    c.Put(profile.constData(), std::size_t(profile.size()));
    PutInt(c, chainHead);
    PutInt(c, openEnds);
    PutInt(c, levelSource);
    PutInt(c, level);
}

void SWall::Read(TMemoryCursor &c)
{
    // Read into a separate wall, so a damaged record leaves this one unchanged.
    SWall w;
    w.rect = rect;
    w.rect.Read(c);
    for (float *v : {&w.start.x, &w.start.y, &w.end.x, &w.end.y}) *v = TakeCoordinate(c);
    w.cornerCut = TakeBool(c);
    w.angle = TakeFloat(c);
    w.halfThickness = TakeCoordinate(c);
    w.height = TakeCoordinate(c);
    w.kind = TakeInt(c);
    w.side = TakeInt(c);
    if (TakeBool(c)) {
        // A profile sketch: its image starts with its own length, that field included.
        c.Need(4);
        int32_t length;
        // Only looked at, without moving the cursor, so the bytes copied below still include the
        // length field that the next Write needs.
        std::memcpy(&length, c.Pos(), 4);
        if (length < 48 || std::size_t(length) > c.Remaining()) Damaged(QStringLiteral("длина профиля %1").arg(length));
        w.profile = QByteArray(reinterpret_cast<const char *>(c.Pos()), length);
        c.Skip(std::size_t(length));
    }
    w.chainHead = TakeInt(c);
    w.openEnds = TakeInt(c);
    w.levelSource = TakeInt(c);
    w.level = TakeInt(c);
    *this = w;
}

// One routine measures, writes or reads, so the three cannot drift apart. In any mode but read and
// write the cursor is not touched and only the size is returned.
uint32_t SWall::Memory(SWall *wall, TMemoryCursor *c, int mode, uint32_t mask)
{
    const bool writing = mode == InfoFurniture::MEMORY_WRITE, reading = mode == InfoFurniture::MEMORY_READ;
    NK_CHECK_TEXT(wall != nullptr, "w");
    uint32_t size = 0;
    if (mask == WallMaskAll) {
        uint64_t id = wall->ID();
        int32_t record = wall->GetStreamSize();
        if (writing) {
            c->Put(&id, 8);
            PutInt(*c, record);
            wall->Write(*c);
        } else if (reading) {
            id = c->Take<uint64_t>();
            record = TakeInt(*c);
            if (record < 0) Damaged(QStringLiteral("размер стены %1").arg(record));
            {
                InfoFurniture::TCursorLimit limit(*c, std::size_t(record));
                wall->Read(*c);
            }
            // Set separately because Read ends in an assignment that leaves the ID alone.
            wall->SetID(id);
        }
        // Eight bytes of ID and four of record length come before the record.
        return 12 + uint32_t(record);
    }
    auto field = [&](void *value, uint32_t n) {
        if (writing) c->Put(value, n);
        else if (reading) c->Get(value, n);
        size += n;
    };
    // Either bit stores both end points, and both bits together store them once. Axis with height
    // takes 16 + 4 = 20 bytes. Fields follow this fixed order, so reading needs the mask used for
    // writing; the rectangle is not recomputed here.
    if (mask & (WallMaskAxis | WallMaskLength)) {
        field(&wall->start, 8);
        field(&wall->end, 8);
    }
    if (mask & WallMaskThickness) field(&wall->halfThickness, 4);
    if (mask & WallMaskHeight) field(&wall->height, 4);
    if (mask & 0x80000000u) {
        uint64_t id = wall->ID();
        field(&id, 8);
        if (reading) wall->SetID(id);
    }
    return size;
}
