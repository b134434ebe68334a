/*
 * Compares and streams the covering value and holds the shared defaults. GetStreamSize, Write and
 * Read describe one layout, so a field added to one belongs in all three. Read fills a copy and
 * assigns it at the end, so an exception midway leaves the object as it was.
 */
#include "walls/WallMaterial.h"

#include "walls/WallIo.h"

#include <cmath>

using namespace WallIo;

namespace {
bool Near(long double a, long double b) { return std::fabs(double(a - b)) <= 0.00001; }
}

bool WallMaterial::operator==(const WallMaterial &o) const
{
    if (this == &o) return true;
    return Name == o.Name && Text1 == o.Text1 && Text2 == o.Text2 && Text3 == o.Text3 && Near(Value0, o.Value0) &&
           Color == o.Color && Near(SizeU, o.SizeU) && Near(SizeV, o.SizeV) && Near(Angle, o.Angle) &&
           Near(MoveU, o.MoveU) && Near(MoveV, o.MoveV) && IsStretch == o.IsStretch;
}

int32_t WallMaterial::GetStreamSize() const
{
    // Without texts the image takes 65 bytes: the version (4), six ten-byte numbers (60) and the
    // flag (1). The 20 taken off 85 stands for five empty texts, which TextSize already counts.
    return 85 + TextSize(Name) + TextSize(Text1) + TextSize(Text2) + TextSize(Text3) + TextSize(Color) - 20;
}

void WallMaterial::Write(Cursor &c) const
{
    PutInt(c, Version);
    PutText(c, Name);
    PutText(c, Text1);
    PutText(c, Text2);
    PutText(c, Text3);
    PutText(c, Color);
    for (long double v : {Value0, SizeU, SizeV, Angle, MoveU, MoveV}) PutExtended(c, v);
    PutBool(c, IsStretch);
}

void WallMaterial::Read(Cursor &c)
{
    WallMaterial m = *this;
    const int32_t version = TakeInt(c);
    m.Name = TakeText(c);
    m.Text1 = TakeText(c);
    m.Text2 = TakeText(c);
    m.Text3 = TakeText(c);
    m.Color = TakeText(c);
    for (long double *v : {&m.Value0, &m.SizeU, &m.SizeV, &m.Angle, &m.MoveU, &m.MoveV}) {
        *v = TakeExtended(c);
        // A texture shift or turn that is no number cannot be drawn.
        if (!std::isfinite(*v)) Damaged(QStringLiteral("материал %1").arg(m.Name));
    }
    if (version > 112) m.IsStretch = TakeBool(c);
    *this = m;
}

// Each default is created on its first call and returned by reference, so a change made through it
// is seen by later callers.
WallMaterial &DefaultWallMaterial() { static WallMaterial m; return m; }
WallMaterial &DefaultFloorMaterial() { static WallMaterial m; return m; }
WallMaterial &DefaultCeilMaterial() { static WallMaterial m; return m; }
ElemMat &DefaultWallElem() { static ElemMat e; return e; }
ElemMat &DefaultFloorElem() { static ElemMat e; return e; }
ElemMat &DefaultCeilElem() { static ElemMat e; return e; }
