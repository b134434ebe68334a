/*
 * Holds the placement, product data and catalogue item of a scene object, merges two descriptions
 * and stores them as byte records. UpdateMatrix derives m_mLocal from pivot, scale, angles,
 * rotation and position, so code that changes these has to call it before using the matrix, as
 * Combine and FitPartsToItem do. The product name lives in m_Product and the item only points at
 * it, so constructors and assignment point the item at their own copy. RecordSize, WriteRecord and
 * ReadRecord share one layout, of which the reader also accepts older versions.
 */
#include "scene/FurnitureAbout.h"

#include "framework/Extended80.h"
#include "framework/Serialization/InfoMemory.h"
#include "scene/ImageText.h"
#include "scene/Shkaf.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <random>

using namespace SceneImage;
using InfoFurniture::TMemoryCursor;

// Adds the sizes and the price; name, article, colour and the other fields come from the left
// operand, so the order of operands matters.
PRODUCTDESCRIPTION PRODUCTDESCRIPTION::operator+(const PRODUCTDESCRIPTION &other) const
{
    PRODUCTDESCRIPTION sum = *this;
    sum.height += other.height;
    sum.width += other.width;
    sum.depth += other.depth;
    sum.price += other.price;
    return sum;
}

bool PRODUCTDESCRIPTION::operator==(const PRODUCTDESCRIPTION &other) const
{
    // Differences below 0.00001 count as equal: 600 and 600.000005 match, 600 and 600.00002 do
    // not.
    const auto close = [](long double a, long double b) { return std::fabs(a - b) < 1e-5L; };  // NaN: unequal
    return name == other.name && article == other.article && colour == other.colour && close(height, other.height) &&
           close(width, other.width) && close(depth, other.depth) && close(price, other.price) &&
           inSpecification == other.inSpecification && catalogueType == other.catalogueType;
}

CFurnitureAbout::CFurnitureAbout()
{
    m_Item.SetNamePointer(&m_Product.name);
    SetRandomColour();
}

// Leaves out the random colour, since ReadRecord supplies one, and so does not disturb the colour
// generator.
CFurnitureAbout::CFurnitureAbout(TForRead) { m_Item.SetNamePointer(&m_Product.name); }

// Copying m_Item also copies its pointer to the other description's name, hence the new pointer in
// the body. The animation starts at its finish, and m_pFrame, m_fSpread and m_bWorldValid are not
// taken over, unlike in assignment. The local matrix is computed anew from the copied placement.
CFurnitureAbout::CFurnitureAbout(const CFurnitureAbout &other)
    : UndoRedo::TIdentified<CFurnitureAbout>(other),
      m_vMin(other.m_vMin), m_vMax(other.m_vMax), m_vPosition(other.m_vPosition), m_vAngles(other.m_vAngles),
      m_vScale(other.m_vScale), m_vPivot(other.m_vPivot), m_vColour(other.m_vColour),
      AnimStart(other.AnimStart), AnimFinish(other.AnimFinish), AnimHome(other.AnimHome),
      AnimFrames(other.AnimFrames), AnimAtFinish(1), m_mRotation(other.m_mRotation),
      m_Product(other.m_Product), m_bKind(other.m_bKind), m_Item(other.m_Item)
{
    std::copy(std::begin(other.m_bInsert), std::end(other.m_bInsert), m_bInsert);
    m_Item.SetNamePointer(&m_Product.name);
    UpdateMatrix();
}

CFurnitureAbout &CFurnitureAbout::operator=(const CFurnitureAbout &other)
{
    if (this == &other) return *this;
    // This writes the other's name through the item's pointer into m_Product.name; the assignment
    // of m_Product below sets the same text again. The animation fields and m_mLocal are not
    // assigned, so a caller that needs the matrix of the new placement has to run UpdateMatrix.
    m_Item = other.m_Item;
    m_Item.SetNamePointer(&m_Product.name);
    m_vMin = other.m_vMin;
    m_vMax = other.m_vMax;
    m_vPosition = other.m_vPosition;
    m_vAngles = other.m_vAngles;
    m_vScale = other.m_vScale;
    m_vPivot = other.m_vPivot;
    m_vColour = other.m_vColour;
    m_mRotation = other.m_mRotation;
    m_pFrame = other.m_pFrame;
    m_fSpread = other.m_fSpread;
    m_bWorldValid = other.m_bWorldValid;
    m_Product = other.m_Product;
    m_bKind = other.m_bKind;
    std::copy(std::begin(other.m_bInsert), std::end(other.m_bInsert), m_bInsert);
    return *this;
}

CFurnitureAbout::~CFurnitureAbout() = default;

namespace {
// The colour generator of new descriptions: reseeded with the current second after every draw.
std::minstd_rand &ColourRandom()
{
    static std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
    return generator;
}
int NextRandom() { return static_cast<int>(ColourRandom()() % 32768u); }

// The hue counts sixths of the colour circle, from 0 up to but not including 6. Hue 1.5,
// saturation 1 and value 0.8 give sector 1, f 0.5, p 0 and q 0.4, so the colour is {0.4, 0.8, 0}.
D3DVECTOR HsvToRgb(float hue, float saturation, float value)
{
    const int sector = static_cast<int>(std::floor(hue));
    const float f = hue - static_cast<float>(sector);
    const float p = value * (1 - saturation);
    const float q = value * (1 - saturation * f);
    const float t = value * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}
}

void CFurnitureAbout::SetRandomColour()
{
    // Twelve hues from 0 to 5.5 and, below, six values from 0.5 to 1.0 keep the colours strong;
    // the hue has to be drawn before the value to repeat the same sequence.
    const float hue = static_cast<float>(NextRandom() % 12) * 0.5f;
    const float value = 0.5f + 0.1f * static_cast<float>(NextRandom() % 6);
    m_vColour = HsvToRgb(hue, 1.0f, value);
    // The next colour depends only on the second of this reseed, so descriptions created in quick
    // succession come out in the same colour.
    ColourRandom().seed(static_cast<unsigned>(std::time(nullptr)));
}

namespace {
// Sine and cosine in long double, rounded to float. Most objects stand unturned about two or
// three axes: an angle of exactly zero takes no call, its sine is the zero itself (with its
// sign) and its cosine one, the same bits the calls give. The last few angles are kept with
// their results (the long double calls are slow; fittings along one joint share their turns).
struct TSinCos {
    float s, c;
    explicit TSinCos(float angle)
    {
        if (angle == 0) {
            s = angle;
            c = 1;
            return;
        }
        struct TKept {
            uint32_t Bits = 0;
            float S = 0, C = 1;
        };
        // Kept per thread, so no lock is needed. Unused entries hold the bits of +0, which never
        // match here because a zero angle has already returned.
        thread_local TKept kept[4];
        thread_local unsigned next = 0;
        uint32_t bits;
        std::memcpy(&bits, &angle, sizeof bits);
        for (const TKept &k : kept)
            if (k.Bits == bits) {
                s = k.S;
                c = k.C;
                return;
            }
        s = static_cast<float>(std::sin(static_cast<long double>(angle)));
        c = static_cast<float>(std::cos(static_cast<long double>(angle)));
        // Overwrites the oldest of the four entries in turn; the wrap of the unsigned counter does
        // not break the cycle, as 4 divides its range.
        kept[next++ % 4] = {bits, s, c};
    }
};
}

// Builds m_mLocal as scale, then the turn by the angles, then m_mRotation, all about the pivot,
// and finally the move by the position. m_mWorld is left as it is.
void CFurnitureAbout::UpdateMatrix()
{
    const TSinCos x(m_vAngles.x), y(m_vAngles.y), z(m_vAngles.z);
    const float sx = x.s, cx = x.c, sy = y.s, cy = y.c, sz = z.s, cz = z.c;
    // E = Rx * Ry * Rz for row vectors.
    float e[3][3];
    e[0][0] = cy * cz;
    e[0][1] = cy * sz;
    e[0][2] = -sy;
    // The casts round each partial product to float, so wider intermediate precision cannot change
    // the result.
    e[1][0] = float(float(cz * sy) * sx) - float(sz * cx);
    e[1][1] = float(float(sz * sy) * sx) + float(cz * cx);
    e[1][2] = cy * sx;
    e[2][0] = float(float(cz * sy) * cx) + float(sz * sx);
    e[2][1] = float(float(sz * sy) * cx) - float(cz * sx);
    e[2][2] = cy * cx;
    const float scale[3] = {m_vScale.x, m_vScale.y, m_vScale.z};
    // Each entry summed from 0 in the order of k, the three terms written out (the compiler
    // leaves the nested loops rolled).
    float m[3][3];
    for (int i = 0; i < 3; ++i) {
        // Scaling the rows makes the scale act along the object's own axes, before any turn.
        const float scaled[3] = {scale[i] * e[i][0], scale[i] * e[i][1], scale[i] * e[i][2]};
        for (int j = 0; j < 3; ++j) {
            // Starting from 0 turns a sum of negative zeros into +0; starting with the first term
            // would change that bit.
            float s = 0;
            s += scaled[0] * m_mRotation(0, j);
            s += scaled[1] * m_mRotation(1, j);
            s += scaled[2] * m_mRotation(2, j);
            m[i][j] = s;
        }
    }
    D3DMATRIX local;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) local(i, j) = m[i][j];
        local(i, 3) = 0;
    }
    const float pivot[3] = {m_vPivot.x, m_vPivot.y, m_vPivot.z};
    const float position[3] = {m_vPosition.x, m_vPosition.y, m_vPosition.z};
    for (int j = 0; j < 3; ++j) {
        // Chosen so that the pivot lands on pivot + position whatever the turn and scale. With
        // pivot x 1, scale 2, no turn and position 0, moved is 2 and the shift is -1, so x = 1
        // goes to 2 - 1 = 1.
        const float moved = pivot[0] * m[0][j] + pivot[1] * m[1][j] + pivot[2] * m[2][j];
        local(3, j) = position[j] + pivot[j] - moved;
    }
    local._44 = 1;
    m_mLocal = local;
}

// Fields and matrices are set to matching values, so no UpdateMatrix is needed. Box, colour and
// product stay.
void CFurnitureAbout::ResetPlacement()
{
    m_mLocal = m_mWorld = m_mRotation = IdentityMatrix();
    m_vPosition = m_vAngles = m_vPivot = D3DVECTOR{};
    m_vScale = {1, 1, 1};
}

// The result gets the common box of both objects as their local matrices carry them, and a default
// placement with the pivot at the centre of the box's bottom. The arguments are not const because
// their matrices are refreshed first.
std::unique_ptr<CFurnitureAbout> CFurnitureAbout::Combine(CFurnitureAbout &first, CFurnitureAbout &second)
{
    CFurnitureAbout temporary;
    // Has to come before m_Product is set: the assignment writes the merged item's name, which is
    // not that of either object, into temporary.m_Product.name.
    temporary.m_Item = Furnit::Combine(first.m_Item, second.m_Item);
    first.UpdateMatrix();
    second.UpdateMatrix();
    // An inverted box of the largest floats, so the first corner replaces both limits.
    D3DVECTOR lo{3.40282347e38f, 3.40282347e38f, 3.40282347e38f};
    D3DVECTOR hi{-3.40282347e38f, -3.40282347e38f, -3.40282347e38f};
    first.AddCarriedBox(lo, hi);
    second.AddCarriedBox(lo, hi);
    temporary.m_vMin = lo;
    temporary.m_vMax = hi;
    temporary.m_vPivot = {(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
    temporary.m_Product = first.m_Product + second.m_Product;
    temporary.m_bKind = static_cast<uint8_t>((first.m_bKind | second.m_bKind) & (KindService | KindOrdinary));
    temporary.m_bInsert[1] = (first.m_bInsert[1] || second.m_bInsert[1]) ? 1 : 0;
    temporary.m_bInsert[2] = (first.m_bInsert[2] || second.m_bInsert[2]) ? 1 : 0;
    // The copy constructor points the item at the new object's own name and computes its local
    // matrix.
    return std::make_unique<CFurnitureAbout>(temporary);
}

// Widens the box by all eight corners, since a turn can carry any of them to the outside. The bits
// of corner choose maximum or minimum: 5 is maximum x, minimum y, maximum z. m_mLocal has to be up
// to date.
void CFurnitureAbout::AddCarriedBox(D3DVECTOR &lo, D3DVECTOR &hi) const
{
    for (int corner = 0; corner < 8; ++corner) {
        const D3DVECTOR p{(corner & 1) ? m_vMax.x : m_vMin.x, (corner & 2) ? m_vMax.y : m_vMin.y,
                          (corner & 4) ? m_vMax.z : m_vMin.z};
        D3DVECTOR q = p;
        TransformPoint(q, p, m_mLocal);
        WidenBox(lo, hi, q);
    }
}

// The parts follow one another in this fixed order without marks, so reading needs the same
// options as writing did. After a read the local matrix is rebuilt from the new values.
uint32_t CFurnitureAbout::SerializeParts(TMemoryCursor *cursor, int mode, uint32_t options)
{
    using InfoFurniture::MemoryField;
    uint32_t count = 0;
    if (options & PartPosition) count += MemoryField(cursor, &m_vPosition, 12, mode, 0, 0, 0);
    if (options & PartAngles) count += MemoryField(cursor, &m_vAngles, 12, mode, 0, 0, 0);
    if (options & PartPivot) count += MemoryField(cursor, &m_vPivot, 12, mode, 0, 0, 0);
    if (options & PartScale) count += MemoryField(cursor, &m_vScale, 12, mode, 0, 0, 0);
    if (options & PartRotation) count += MemoryField(cursor, &m_mRotation, 64, mode, 0, 0, 0);
    if (options & PartName) count += InfoFurniture::MemoryString(cursor, m_Product.name, mode);
    if (mode == InfoFurniture::MEMORY_READ) UpdateMatrix();
    return count;
}

int32_t CFurnitureAbout::RecordSize() const
{
    // 331 - 3 leaves 328 fixed bytes: 84 for seven vectors, 128 for two animation matrices, 4 for
    // the frames, 4 for the spread, 1 for m_bWorldValid, 64 for the rotation, 40 for four extended
    // numbers, 1 for the kind and 2 for the catalogue type.
    return m_Item.GetStreamSize() + TextSize(m_Product.name) + TextSize(m_Product.article) +
           TextSize(m_Product.colour) - 3 + 331;
}

namespace {
// The size and layout of long double differ between platforms, so the record holds a fixed byte
// form instead.
void PutExtended(TMemoryCursor &cursor, long double value)
{
    unsigned char bytes[Extended80::Size];
    Extended80::Write(value, bytes);
    cursor.Put(bytes, sizeof bytes);
}
long double GetExtended(TMemoryCursor &cursor)
{
    unsigned char bytes[Extended80::Size];
    cursor.Get(bytes, sizeof bytes);
    return Extended80::Read(bytes);
}
}

// Writes the newest layout and no version number; the reader learns the version from its options.
// The name goes out twice, once within the item and once with the product.
void CFurnitureAbout::WriteRecord(TMemoryCursor &cursor) const
{
    m_Item.Write(cursor);
    for (const D3DVECTOR *v : {&m_vMin, &m_vMax, &m_vPosition, &m_vAngles, &m_vScale, &m_vPivot, &m_vColour})
        cursor.Put(v, 12);
    cursor.Put(&AnimStart, 64);
    cursor.Put(&AnimFinish, 64);
    Put(cursor, AnimFrames);
    Put(cursor, m_fSpread);
    Put(cursor, m_bWorldValid);
    cursor.Put(&m_mRotation, 64);
    WriteText(cursor, m_Product.name);
    WriteText(cursor, m_Product.article);
    for (long double number : {m_Product.height, m_Product.width, m_Product.depth, m_Product.price})
        PutExtended(cursor, number);
    Put(cursor, m_bKind);
    WriteText(cursor, m_Product.colour);
    Put(cursor, m_Product.catalogueType);
}

void CFurnitureAbout::ReadRecord(TMemoryCursor &cursor, uint32_t options, uint16_t documentVersion)
{
    // The version sits in bits 16 to 23: options 0x00100000 give 0x10, version 16.
    const uint32_t version = (options >> 16) & 0xFF;
    if (version > RecordVersion) ThrowDamaged("description record of a newer version");
    m_Item.Read(cursor);
    for (D3DVECTOR *v : {&m_vMin, &m_vMax, &m_vPosition, &m_vAngles, &m_vScale, &m_vPivot, &m_vColour})
        cursor.Get(v, 12);
    // Document versions 1 to 5 have no animation data; the animation fields then keep the values
    // they had.
    if (documentVersion == 0 || documentVersion >= 6) {
        cursor.Get(&AnimStart, 64);
        cursor.Get(&AnimFinish, 64);
        AnimFrames = Get<int32_t>(cursor);
    }
    m_fSpread = Get<float>(cursor);
    m_bWorldValid = Get<uint8_t>(cursor);
    if (version == 11) cursor.Skip(12);
    // Records before version 12 hold no rotation and get the identity. Fields that later versions
    // added below likewise keep their values when absent.
    m_mRotation = IdentityMatrix();
    if (version >= 12) cursor.Get(&m_mRotation, 64);
    if (version >= 13) {
        // The item record just read gave the name already (it writes the same text).
        ReadTextInto(cursor, m_Product.name);
        m_Product.article = ReadText(cursor);
        m_Product.height = GetExtended(cursor);
        m_Product.width = GetExtended(cursor);
        m_Product.depth = GetExtended(cursor);
        m_Product.price = GetExtended(cursor);
    }
    if (version >= 14) m_bKind = Get<uint8_t>(cursor);
    if (version >= 15) m_Product.colour = ReadText(cursor);
    if (version >= 16) m_Product.catalogueType = Get<int16_t>(cursor);
    // The placement just read is not applied yet: m_mLocal stays the identity until UpdateMatrix
    // runs.
    m_mLocal = m_mWorld = IdentityMatrix();
    m_pFrame = nullptr;
}

// Scales, turns and moves the vertices of the object's parts to the sizes and place of the item.
// The stored vertices themselves change, so a second call starts from the moved ones. Sizes that
// are neither all positive nor all negative leave the placement at its default.
void FitPartsToItem(shkaf *object, const Furnit *item)
{
    if (!object || !item) return;
    D3DVECTOR lo, hi;
    StartEmptyBox(lo, hi);
    for (const Obj &part : object->parts)
        for (const ObjVertex &v : part.vertices) WidenBox(lo, hi, {v.x, v.y, v.z});
    // Serves only to compute a matrix and is discarded at the end.
    CFurnitureAbout placement;
    const float width = 0.001f * item->sizes.width;
    const float height = 0.001f * item->sizes.height;
    const float depth = 0.001f * item->sizes.depth;
    constexpr float pi = 3.14159265358979f;
    if (width > 0 && height > 0 && depth > 0) {
        // A 600 mm item on a model 0.5 wide gives 0.6 / 0.5 = 1.2. A flat or empty extent keeps
        // factor 1 instead of dividing by zero.
        const auto factor = [](float target, float extent) { return extent > 0 ? target / extent : 1.0f; };
        placement.m_vScale = {factor(width, hi.x - lo.x), factor(height, hi.y - lo.y), factor(depth, hi.z - lo.z)};
        // The elevation measures to the top edge: 2100 with a height of 700 puts the bottom at
        // 1.4. An elevation of 0 puts it at 0 and not below.
        const D3DVECTOR anchor{item->xOffset != 0 ? 0.001f * item->xOffset : 0.0f,
                               item->elevation != 0 ? 0.001f * item->elevation - height : 0.0f,
                               item->zOffset != 0 ? -0.001f * item->zOffset : 0.0f};
        // The pivot corner lands on pivot + position, which is exactly the anchor, whatever the
        // turn.
        placement.m_vPivot = {hi.x, lo.y, hi.z};
        placement.m_vPosition = {anchor.x - hi.x, anchor.y - lo.y, anchor.z - hi.z};
        float angle = pi + pi * static_cast<float>(item->rotation) / 180.0f;
        // Brings the angle back below a full turn: rotation 270 gives 2.5 pi, then 0.5 pi.
        if (angle >= 2 * pi) angle -= 2 * pi;
        placement.m_vAngles = {0, angle, 0};
    } else if (width < 0 && height < 0 && depth < 0) {
        placement.m_vAngles = {0, pi, 0};
    }
    placement.UpdateMatrix();
    for (Obj &part : object->parts) part.TransformVertices(placement.m_mLocal);
}
