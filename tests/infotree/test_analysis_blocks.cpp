// The analysis blocks byte for byte: hand-built images of a unit square (one plane, one figure,
// one outline of four segments) in every stored version, damaged node blocks, and a slot's
// texture placement with every field its own value.
#include "AnalysisInvariants.h"
#include "BoardMeshes.h"
#include "InfoTreeTestUtil.h"
#include "TestSlotParts.h"

#include "framework/Serialization/MemoryImage.h"
#include "infotree/InfoMaterials.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureBrush.h"


#include <cstring>
#include <limits>
#include <functional>

using namespace InfoFurniture;
using namespace InfoAnalysis;

namespace {

// A little-endian image built field by field, independent of the serializers under test.
class Bytes {
public:
    Bytes &I32(int32_t v) { return Raw(&v, 4); }
    Bytes &U16(uint16_t v) { return Raw(&v, 2); }
    Bytes &U8(uint8_t v) { return Raw(&v, 1); }
    Bytes &F64(double v) { return Raw(&v, 8); }
    Bytes &F32(float v) { return Raw(&v, 4); }
    // A framework text: int32 length plus one, the characters, a zero.
    Bytes &Text(const char *text)
    {
        const QByteArray t(text);
        I32(static_cast<int32_t>(t.size() + 1));
        B += t;
        return U8(0);
    }
    Bytes &Vec(float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        return Raw(v, 12);
    }
    Bytes &List(const std::vector<int32_t> &values)
    {
        I32(static_cast<int32_t>(values.size()));
        for (int32_t v : values) I32(v);
        return *this;
    }
    Bytes &Name55(const char *text)
    {
        char field[55] = {};
        std::strncpy(field, text, sizeof field);
        return Raw(field, 55);
    }
    Bytes &Append(const QByteArray &bytes)
    {
        B += bytes;
        return *this;
    }
    // A named block: int32 len+3, "\n" name "\n" "\0", uint32 size, uint32 version, uint32 options, body.
    Bytes &Block(const char *name, uint32_t version, const std::function<void(Bytes &)> &body)
    {
        Bytes inner;
        inner.Options = Options;
        body(inner);
        const QByteArray framed = QByteArray("\n") + name + "\n" + QByteArray(1, '\0');
        I32(static_cast<int32_t>(framed.size()));
        B += framed;
        I32(static_cast<int32_t>(4 + framed.size() + 12 + inner.B.size()));
        I32(static_cast<int32_t>(version));
        I32(static_cast<int32_t>(Options));
        B += inner.B;
        return *this;
    }
    QByteArray B;
    // The options word of every block built from here, nested ones too.
    uint32_t Options = 0;

private:
    Bytes &Raw(const void *p, int n)
    {
        B.append(static_cast<const char *>(p), n);
        return *this;
    }
};

// The unit square as the engine winds it: (b - a) x (c - a) is -z; the diagonal is hidden.
shkaf Square()
{
    Obj part;
    part.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ObjFace f0, f1;
    f0.a = 0, f0.b = 2, f0.c = 1, f0.visibleAB = 0, f0.visibleBC = 1, f0.visibleCA = 1;
    f1.a = 0, f1.b = 3, f1.c = 2, f1.visibleAB = 1, f1.visibleBC = 1, f1.visibleCA = 0;
    part.faces = {f0, f1};
    fmat group;
    group.name = "Plate";
    group.indices = {0, 1};
    part.materials.Add(group);
    shkaf object;
    object.parts.push_back(part);
    return object;
}

void Segment(Bytes &b, int32_t from, int32_t to)
{
    b.Block("TInfoSegment", 0, [&](Bytes &s) { s.Block("TInfoACurve", 0, [&](Bytes &c) { c.List({from, to}); }); });
}

void PolygonV2(Bytes &b)
{
    b.Block("TInfoPolygon", 2, [](Bytes &p) {
        p.List({0, 1, 2, 3, 0});
        p.I32(0);  // arcs
        p.I32(4);
        Segment(p, 1, 0);
        Segment(p, 2, 1);
        Segment(p, 3, 2);
        Segment(p, 0, 3);
        p.I32(0);  // free curves
    });
}

// Figure blocks of every version; the polygon list and normal as the analysis makes them.
void Figure(Bytes &b, uint32_t version)
{
    b.Block("TInfoFigure", version, [&](Bytes &f) {
        f.List({0, 1}).List({0, 2, 1, 3});
        f.I32(1);
        PolygonV2(f);
        if (version >= 1) f.Vec(-0.0f, -0.0f, 1);  // the negated winding normal (0, 0, -1)
        if (version >= 4) f.U8(0);
    });
}

void Plane(Bytes &b, uint32_t version, uint32_t figureVersion, int32_t valid = 1)
{
    b.Block("TInfoPlane", version, [&](Bytes &p) {
        p.Vec(1, 0, 0).Vec(0, -1, 0).Vec(-0.0f, -0.0f, 1).Vec(0, 0, 0);
        p.List({0, 2, 1, 3}).List({0, 1});
        if (version == 0) {
            p.I32(1);
            p.Block("TInfoPolygon", 0, [](Bytes &o) { o.List({0, 1, 2, 3, 0}).List({7, 7}); });
            return;
        }
        p.I32(1);
        Figure(p, figureVersion);
        p.I32(valid);
    });
}

// The square's one material slot as a fresh analysis reads it from the mesh: the group's name,
// default render values and texture placement, no sizes, no identity.
void Slots(Bytes &b)
{
    b.Block("TInfoMaterials", 1, [](Bytes &m) {
        m.I32(1);
        m.Block("TInfoMaterial", 5, [](Bytes &s) {
            s.Text("Plate").Text("").I32(0);
            s.Block("TInfoMaterial::TDataView", 0, [](Bytes &v) {
                v.U8(1).F32(1).F32(1);
                v.F32(0).F32(192.0f / 255).F32(192.0f / 255).F32(192.0f / 255);
                v.F32(0).F32(0).F32(0).F32(0);
                v.F32(0).F32(128.0f / 255).F32(128.0f / 255).F32(128.0f / 255);
                v.F32(0).F32(0).F32(0).F32(0);
                v.F32(0).F32(0).F32(1.05f);
            });
            s.Block("TInfoMaterial::TDataState", 3, [](Bytes &t) {
                t.U8(1).F32(1).F32(1).F32(0).F32(0).F32(0).U8(1);
                t.F32(0).Vec(0, 0, 0).Vec(0, 0, 0).Vec(0, 0, 0).U16(0);
            });
            s.Vec(0, 0, 0).U8(0);
        });
    });
}

// A texture state as the analysis records of versions 2 (five plain floats) and 4 and 5 (the
// "TEXTURESTATE" block, here of `blockVersion`) keep it: angle in degrees, sizes in millimetres,
// offsets in per cent.
struct TStoredState {
    float Angle = 0, SizeU = 1, SizeV = 1, MoveU = 0, MoveV = 0;
    uint8_t Stretch = 1;
    uint16_t Mapping = 0;
};
void StoredState(Bytes &r, uint32_t recordVersion, const TStoredState &s, uint32_t blockVersion = 2)
{
    if (recordVersion == 2) {
        r.F32(s.Angle).F32(s.SizeU).F32(s.SizeV).F32(s.MoveU).F32(s.MoveV);
        return;
    }
    r.Block("TEXTURESTATE", blockVersion, [&](Bytes &t) {
        t.F32(s.Angle).F32(s.SizeU).F32(s.SizeV).F32(s.MoveV).I32(s.Mapping);
        t.Vec(0, 0, 0).Vec(0, 0, 0);
        if (blockVersion >= 1) t.U8(s.Stretch);
        if (blockVersion >= 2) t.F32(s.MoveU);
    });
}

QByteArray Record(uint32_t version, uint32_t planeVersion = 1, uint32_t figureVersion = 4, const char *group = "Plate",
                  const std::vector<TStoredState> &states = {TStoredState{}}, uint32_t stateVersion = 2)
{
    Bytes b;
    b.Block("TInfoObj", version, [&](Bytes &r) {
        r.I32(1).Name55(group).Name55("").List({0, 1});
        r.I32(1);
        Plane(r, planeVersion, figureVersion);
        if (version == 2 || version == 4 || version == 5) {
            r.I32(static_cast<int32_t>(states.size()));
            for (const TStoredState &state : states) StoredState(r, version, state, stateVersion);
        }
        if (version >= 6) Slots(r);
    });
    return b.B;
}

class BlockFixture : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        ConnectPanelAnalysis(*tree);
        leaf = scene->AddData(new CFurnitureBrush(Square()));
        leaf->GetData()->m_pMesh = engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        InfoFurniture::AnalyseInfoNode(scene.get(), leaf->GetKey());
        node = Info(leaf);
        ASSERT_EQ(node->InfoObjs.size(), 1u);
        InfoTreeChanged = 0;
    }
    TInfoObj &Rec() { return *node->InfoObjs.front(); }
    QByteArray Write()
    {
        return WriteImage([&] { return Rec().Memory(nullptr, MEMORY_COUNT, 0); },
                          [&](TMemoryCursor &c) { Rec().Memory(&c, MEMORY_WRITE, 0); });
    }
    void ReadRecord(const QByteArray &image)
    {
        auto cursor = TMemoryCursor::ForRead(image);
        Rec().Memory(&cursor, MEMORY_READ, 0);
        EXPECT_TRUE(cursor.AtEnd());
    }
    CDataNode *leaf = nullptr;
    TInfoFurnitureNode *node = nullptr;
};

TEST_F(BlockFixture, AnalysisWritesTheHandBuiltImage)
{
    EXPECT_EQ(Write().toHex().toStdString(), Record(6).toHex().toStdString());
    ReadRecord(Record(6));
    EXPECT_EQ(Write().toHex().toStdString(), Record(6).toHex().toStdString());
    EXPECT_EQ(InfoTreeChanged, 0);
}

// A material group's name takes 55 bytes in the block: an 80-character name is written as its
// first 55 characters and comes back as those.
TEST_F(BlockFixture, LongGroupNamesKeepTheirFirstFiftyFiveCharacters)
{
    const QByteArray name80 = QByteArray("0123456789").repeated(8);
    const QByteArray name55 = name80.left(55);
    ASSERT_EQ(Rec().FaceMaterials.size(), 1u);
    Rec().FaceMaterials[0].name = QString::fromLatin1(name80);
    EXPECT_EQ(Write().toHex().toStdString(), Record(6, 1, 4, name55.constData()).toHex().toStdString());
    ReadRecord(Record(6, 1, 4, name55.constData()));
    ASSERT_EQ(Rec().FaceMaterials.size(), 1u);
    EXPECT_EQ(Rec().FaceMaterials[0].name, QString::fromLatin1(name55));
}

// A record made to read its block (no default slots first) ends with the same slots and writes
// the same bytes as a record made beforehand, whatever the block's version.
TEST_F(BlockFixture, RecordMadeForTheReadEndsAsOneMadeBefore)
{
    const QByteArray images[] = {Record(0), Record(1), Record(2), Record(4), Record(5), Record(6), Record(6, 0)};
    for (const QByteArray &image : images) {
        TInfoObj made(node, 0), forRead(node, 0, TInfoObj::TForRead{});
        QByteArray written[2];
        int i = 0;
        for (TInfoObj *record : {&made, &forRead}) {
            auto cursor = TMemoryCursor::ForRead(image);
            record->Memory(&cursor, MEMORY_READ, 0);
            EXPECT_TRUE(cursor.AtEnd());
            written[i++] = WriteImage([&] { return record->Memory(nullptr, MEMORY_COUNT, 0); },
                                      [&](TMemoryCursor &c) { record->Memory(&c, MEMORY_WRITE, 0); });
        }
        ASSERT_EQ(made.Materials.Count(), forRead.Materials.Count());
        for (uint32_t k = 0; k < made.Materials.Count(); ++k)
            EXPECT_EQ(made.Materials.Get(k)->Name(), forRead.Materials.Get(k)->Name());
        EXPECT_EQ(written[0].toHex().toStdString(), written[1].toHex().toStdString());
    }
}

TEST_F(BlockFixture, OldVersionsReadIntoTheCurrentForm)
{
    struct Case {
        const char *Name;
        QByteArray Image;
        bool Repaired;
    } cases[] = {
        {"record 0", Record(0), true},
        {"record 1", Record(1), false},
        {"record 2, plain texture states", Record(2), false},
        {"record 3", Record(3), false},
        {"record 4, texture-state blocks", Record(4), false},
        {"record 5", Record(5), false},
        {"plane 0, figures rebuilt", Record(6, 0), true},
        {"figure 0, no normal", Record(6, 1, 0), false},
        {"figure 1", Record(6, 1, 1), false},
        {"figure 3", Record(6, 1, 3), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        InfoTreeChanged = 0;
        ReadRecord(c.Image);
        EXPECT_EQ(InfoTreeChanged, c.Repaired ? 1 : 0);
        EXPECT_EQ(Write().toHex().toStdString(), Record(6).toHex().toStdString());
    }
}

// Records of versions 2, 4 and 5 keep one texture state per slot: each is set on its slot.
// What an older form leaves out keeps the slot's value; a state past the slots, or one that is
// no number, is read over and left out.
TEST_F(BlockFixture, StoredTextureStatesOfOldRecordsAreSetOnTheSlots)
{
    const TStoredState turned{30, 200, 300, 10, 20, 0, 4};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *Name;
        QByteArray Image;
        float Angle, SizeU, SizeV, MoveU, MoveV;
        uint8_t Stretch;
        int16_t Mapping;
    } cases[] = {
        {"version 2, five plain values", Record(2, 1, 4, "Plate", {turned}), 30, 200, 300, 10, 20, 1, 0},
        {"version 4, a block of version 2", Record(4, 1, 4, "Plate", {turned}), 30, 200, 300, 10, 20, 0, 4},
        {"version 5, a block of version 0", Record(5, 1, 4, "Plate", {turned}, 0), 30, 200, 300, 0, 20, 1, 4},
        {"version 5, more states than slots", Record(5, 1, 4, "Plate", {turned, TStoredState{45, 7, 7}}), 30, 200, 300, 10, 20, 0, 4},
        {"version 2, a value that is no number", Record(2, 1, 4, "Plate", {TStoredState{nan, 5, 5}}), 0, 1, 1, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Rec().Materials.Count(), 1u);
        Rec().Materials.Get(0)->SetDataState(TInfoMaterial::TDataState{});
        InfoTreeChanged = 0;
        ReadRecord(c.Image);
        EXPECT_EQ(InfoTreeChanged, 0);
        ASSERT_EQ(Rec().Materials.Count(), 1u);
        TInfoMaterial::TDataState state;
        Rec().Materials.Get(0)->GetDataState(state);
        EXPECT_FLOAT_EQ(state.Angle, c.Angle);
        EXPECT_FLOAT_EQ(state.SizeU, c.SizeU);
        EXPECT_FLOAT_EQ(state.SizeV, c.SizeV);
        EXPECT_FLOAT_EQ(state.MoveU, c.MoveU);
        EXPECT_FLOAT_EQ(state.MoveV, c.MoveV);
        EXPECT_EQ(state.Stretch, c.Stretch);
        EXPECT_EQ(state.MappingKind, c.Mapping);
    }
    // A count the block cannot hold is damage: the record is analysed again.
    Bytes b;
    b.Block("TInfoObj", 4, [&](Bytes &r) {
        r.I32(1).Name55("Plate").Name55("").List({0, 1});
        r.I32(1);
        Plane(r, 1, 4);
        r.I32(1000000);
    });
    InfoTreeChanged = 0;
    ReadRecord(b.B);
    EXPECT_EQ(InfoTreeChanged, 1);
    EXPECT_EQ(Write().toHex().toStdString(), Record(6).toHex().toStdString());
}

// The older headerless texture state: five floats, nothing else, the other fields untouched.
TEST(TextureStateBlock, TheOldFormIsFivePlainFloats)
{
    TEXTURESTATE state;
    state.Angle = 1, state.TileSizeU = 2, state.TileSizeV = 3, state.OffsetU = 4, state.OffsetV = 5;
    state.SpareFlag = 1, state.MappingWord = 7;
    Bytes expected;
    expected.F32(1).F32(2).F32(3).F32(4).F32(5);
    EXPECT_EQ(MemoryTextureStateOld(state, nullptr, MEMORY_COUNT, 0), 20u);
    const QByteArray written = WriteImage([&] { return MemoryTextureStateOld(state, nullptr, MEMORY_COUNT, 0); },
                                          [&](TMemoryCursor &c) { MemoryTextureStateOld(state, &c, MEMORY_WRITE, 0); });
    EXPECT_EQ(written.toHex().toStdString(), expected.B.toHex().toStdString());
    Bytes other;
    other.F32(9).F32(8).F32(7).F32(6).F32(5);
    auto cursor = TMemoryCursor::ForRead(other.B);
    EXPECT_EQ(MemoryTextureStateOld(state, &cursor, MEMORY_READ, 0), 20u);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(state.Angle, 9);
    EXPECT_EQ(state.OffsetU, 6);
    EXPECT_EQ(state.OffsetV, 5);
    EXPECT_EQ(state.SpareFlag, 1);
    EXPECT_EQ(state.MappingWord, 7);
    // Four bytes short: damaged, not read past the end.
    const QByteArray shortImage = other.B.left(16);
    auto shortCursor = TMemoryCursor::ForRead(shortImage);
    EXPECT_THROW(MemoryTextureStateOld(state, &shortCursor, MEMORY_READ, 0), NkDamagedData);
}

TEST_F(BlockFixture, StoredFiguresValidZeroRebuildsThem)
{
    Bytes b;
    b.Block("TInfoObj", 6, [&](Bytes &r) {
        r.I32(1).Name55("Plate").Name55("").List({0, 1});
        r.I32(1);
        r.Block("TInfoPlane", 1, [&](Bytes &p) {
            p.Vec(1, 0, 0).Vec(0, -1, 0).Vec(0, 0, 1).Vec(0, 0, 0);
            p.List({0, 2, 1, 3}).List({0, 1});
            p.I32(0);  // no figures
            p.I32(0);  // not valid
        });
        r.Block("TInfoMaterials", 1, [](Bytes &m) { m.I32(0); });
    });
    ReadRecord(b.B);
    EXPECT_EQ(Write().toHex().toStdString(), Record(6).toHex().toStdString());
}

TEST_F(BlockFixture, OutlineAndEdgeVersions)
{
    struct Case {
        const char *Name;
        std::function<void(Bytes &)> Outline;
        std::size_t Arcs, Segments, Curves;
        std::vector<int32_t> FirstEdge;
    } cases[] = {
        {"outline 0: loop without edges",
         [](Bytes &b) { b.Block("TInfoPolygon", 0, [](Bytes &o) { o.List({0, 1, 2, 3, 0}).List({1, 2}); }); }, 0, 0, 0, {}},
        {"outline 1: arcs and segments",
         [](Bytes &b) {
             b.Block("TInfoPolygon", 1, [](Bytes &o) {
                 o.List({0, 1, 2, 3, 0}).I32(0).I32(1);
                 Segment(o, 1, 0);
             });
         },
         0, 1, 0, {1, 0}},
        {"arc 0 runs past its closing vertex",
         [](Bytes &b) {
             b.Block("TInfoPolygon", 2, [](Bytes &o) {
                 o.List({0, 1, 2, 3, 0}).I32(1);
                 o.Block("TInfoArc", 0, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({0, 1, 2, 3, 0, 1, 2}); }); });
                 o.I32(0).I32(1);
                 o.Block("TInfoCurve", 0, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({2, 3}); }); });
             });
         },
         1, 0, 1, {0, 1, 2, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes image;
        c.Outline(image);
        TInfoFigure &figure = *Rec().Planes.at(0)->FFigures.at(0);
        TInfoPolygon polygon(&figure);
        auto cursor = TMemoryCursor::ForRead(image.B);
        polygon.Memory(&cursor, MEMORY_READ, 0);
        EXPECT_TRUE(cursor.AtEnd());
        EXPECT_EQ(polygon.FNumVerts, (InfoAnalysis::TIndexList{0, 1, 2, 3, 0}));
        EXPECT_EQ(polygon.FArcs.size(), c.Arcs);
        EXPECT_EQ(polygon.FSegments.size(), c.Segments);
        EXPECT_EQ(polygon.FCurves.size(), c.Curves);
        if (!c.FirstEdge.empty()) {
            const auto &first = polygon.FACurves.front()->FNumVerts;
            EXPECT_EQ(std::vector<int32_t>(first.begin(), first.end()), c.FirstEdge);
        }
    }
}

// A straight or free edge of an odd shape in an outline: each block ends at its stored size, and
// a damaged edge is refused with the message of the block or list that is wrong.
TEST_F(BlockFixture, OddEdgeBlocksReadAsTheirSizesSayOrAreRefused)
{
    // Word offsets in an edge block named TInfoSegment or TInfoCurve (names of 12 and 10 letters).
    const auto sizeAt = [](bool curve) { return curve ? 17 : 19; };
    const auto baseSizeAt = [&](bool curve) { return sizeAt(curve) + 12 + 4 + 14; };
    const auto word = [](Bytes &b, int at, int32_t change) {
        int32_t v;
        std::memcpy(&v, b.B.constData() + at, 4);
        v += change;
        std::memcpy(b.B.data() + at, &v, 4);
    };
    struct Case {
        const char *Name;
        bool Curve;
        uint32_t Version, BaseVersion;
        std::function<void(Bytes &)> Base;                  // the base block's body
        std::function<void(Bytes &, bool)> Patch;           // changes to the edge's bytes
        std::vector<int32_t> Vertices;                      // read, or empty when refused
        const char *Refusal;                                // a part of the refusal's message
    };
    // The values are copied: an initializer list's array ends with the case's full expression.
    const auto list = [](std::initializer_list<int32_t> v) { return [values = std::vector<int32_t>(v)](Bytes &c) { c.List(values); }; };
    const auto none = [](Bytes &, bool) {};
    const Case cases[] = {
        {"a segment", false, 0, 0, list({1, 0}), none, {1, 0}, nullptr},
        {"a free curve", true, 0, 0, list({0, 1, 2, 3}), none, {0, 1, 2, 3}, nullptr},
        {"a segment of three vertices", false, 0, 0, list({1, 0, 3}), none, {1, 0, 3}, nullptr},
        {"a segment of no vertex", false, 0, 0, list({}), none, {}, nullptr},
        {"a base block longer than its list", false, 0, 0, [](Bytes &c) { c.List({1, 0}).I32(77).U8(5); }, none, {1, 0}, nullptr},
        {"an edge block longer than its base block", false, 0, 0, list({2, 3}),
         [&](Bytes &e, bool curve) {
             word(e, sizeAt(curve), 3);
             e.B.append(QByteArray(3, '\x11'));
         },
         {2, 3}, nullptr},
        {"a count beyond the base block", false, 0, 0, [](Bytes &c) { c.I32(3).I32(1).I32(0); }, none, {}, "неверная длина списка (3)"},
        {"a negative count", true, 0, 0, [](Bytes &c) { c.I32(-1); }, none, {}, "неверная длина списка (-1)"},
        {"a base block without its count", false, 0, 0, [](Bytes &) {}, none, {}, "нужно 4 байт"},
        {"a newer segment", false, 1, 0, list({1, 0}), none, {}, "\nTInfoSegment\n"},
        {"a newer base block", true, 0, 1, list({1, 0}), none, {}, "\nTInfoACurve\n"},
        {"a base block past its edge block", false, 0, 0, list({1, 0}),
         [&](Bytes &e, bool curve) { word(e, baseSizeAt(curve), 1); }, {}, "размер блока «TInfoACurve»"},
        {"an edge block past the outline", true, 0, 0, list({1, 0}), [&](Bytes &e, bool curve) { word(e, sizeAt(curve), 100); }, {},
         "размер блока «TInfoCurve»"},
        {"a base name past its edge block", false, 0, 0, list({1, 0}),
         [&](Bytes &e, bool curve) { word(e, sizeAt(curve) + 12, 1000); }, {}, "неверный заголовок блока «TInfoACurve»"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes edge;
        edge.Block(c.Curve ? "TInfoCurve" : "TInfoSegment", c.Version, [&](Bytes &e) { e.Block("TInfoACurve", c.BaseVersion, c.Base); });
        c.Patch(edge, c.Curve);
        Bytes image;
        image.Block("TInfoPolygon", 2, [&](Bytes &o) {
            o.List({0, 1, 2, 3, 0}).I32(0);
            o.I32(c.Curve ? 0 : 1);
            if (c.Curve) o.I32(1);
            o.Append(edge.B);
            if (!c.Curve) o.I32(0);
        });
        TInfoFigure &figure = *Rec().Planes.at(0)->FFigures.at(0);
        TInfoPolygon polygon(&figure);
        auto cursor = TMemoryCursor::ForRead(image.B);
        QString refusal;
        try {
            polygon.Memory(&cursor, MEMORY_READ, 0);
        } catch (const NkDamagedData &e) {
            refusal = e.Message();
        }
        if (c.Refusal) {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.Refusal))) << refusal.toStdString();
            EXPECT_TRUE(polygon.FACurves.empty());
            continue;
        }
        EXPECT_EQ(refusal.toStdString(), "");
        EXPECT_TRUE(cursor.AtEnd());
        ASSERT_EQ(polygon.FACurves.size(), 1u);
        EXPECT_EQ(c.Curve ? polygon.FCurves.size() : polygon.FSegments.size(), 1u);
        const auto &read = polygon.FACurves[0]->FNumVerts;
        EXPECT_EQ(std::vector<int32_t>(read.begin(), read.end()), c.Vertices);
    }

    // Among sound segments: one longer than its base block is read and the next read after its
    // stored end; a damaged one is refused, whatever comes after it.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged segment second" : "a longer segment second");
        Bytes middle;
        middle.Block("TInfoSegment", 0, [&](Bytes &e) {
            e.Block("TInfoACurve", 0, [&](Bytes &b) {
                if (damaged) b.I32(5).I32(2).I32(1);
                else b.List({2, 1});
            });
        });
        if (!damaged) {
            word(middle, sizeAt(false), 4);
            middle.I32(-1);
        }
        Bytes image;
        image.Block("TInfoPolygon", 2, [&](Bytes &o) {
            o.List({0, 1, 2, 3, 0}).I32(0).I32(3);
            Segment(o, 1, 0);
            o.Append(middle.B);
            Segment(o, 3, 2);
            o.I32(0);
        });
        TInfoFigure &figure = *Rec().Planes.at(0)->FFigures.at(0);
        TInfoPolygon polygon(&figure);
        auto cursor = TMemoryCursor::ForRead(image.B);
        if (damaged) {
            try {
                polygon.Memory(&cursor, MEMORY_READ, 0);
                ADD_FAILURE() << "read";
            } catch (const NkDamagedData &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("неверная длина списка (5)"))) << e.Message().toStdString();
            }
            EXPECT_TRUE(polygon.FACurves.empty());
            continue;
        }
        polygon.Memory(&cursor, MEMORY_READ, 0);
        EXPECT_TRUE(cursor.AtEnd());
        std::vector<std::vector<int32_t>> read;
        for (const TInfoSegment *segment : polygon.FSegments) read.emplace_back(segment->FNumVerts.begin(), segment->FNumVerts.end());
        EXPECT_EQ(read, (std::vector<std::vector<int32_t>>{{1, 0}, {2, 1}, {3, 2}}));
    }
}

// An outline writes each kind of edge in its current block, counted as written.
TEST_F(BlockFixture, OutlineWritesEveryKindOfEdgeInItsCurrentBlock)
{
    const auto edges = [](Bytes &o, uint32_t arcVersion) {
        o.I32(1);
        o.Block("TInfoArc", arcVersion, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({0, 1, 2}); }); });
        o.I32(2);
        Segment(o, 2, 3);
        Segment(o, 3, 0);
        o.I32(1);
        o.Block("TInfoCurve", 0, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({2, 3}); }); });
    };
    Bytes stored, current;
    stored.Block("TInfoPolygon", 2, [&](Bytes &o) { edges(o.List({0, 1, 2, 3, 0}), 0); });
    current.Block("TInfoPolygon", 2, [&](Bytes &o) { edges(o.List({0, 1, 2, 3, 0}), 1); });

    TInfoFigure &figure = *Rec().Planes.at(0)->FFigures.at(0);
    TInfoPolygon polygon(&figure);
    auto in = TMemoryCursor::ForRead(stored.B);
    polygon.Memory(&in, MEMORY_READ, 0);
    ASSERT_EQ(polygon.FACurves.size(), 4u);
    // Chained from the arc on: the segment that starts where it ends, then the next; the curve
    // joins neither and stays last.
    ASSERT_EQ(polygon.FSegments.size(), 2u);
    ASSERT_EQ(polygon.FCurves.size(), 1u);
    EXPECT_EQ(polygon.FACurves[0], polygon.FArcs.at(0));
    EXPECT_EQ(polygon.FACurves[1], polygon.FSegments[0]);
    EXPECT_EQ(polygon.FACurves[2], polygon.FSegments[1]);
    EXPECT_EQ(polygon.FACurves[3], polygon.FCurves[0]);
    QByteArray written(polygon.Memory(nullptr, MEMORY_COUNT, 0), 0);
    auto out = TMemoryCursor::ForWrite(written);
    EXPECT_EQ(polygon.Memory(&out, MEMORY_WRITE, 0), uint32_t(written.size()));
    EXPECT_TRUE(out.AtEnd());
    EXPECT_EQ(written.toHex().toStdString(), current.B.toHex().toStdString());
}

// The edges as a write with options gives them: every block, nested ones too, holds the options
// word. A buffer too short by any number of bytes refuses the write, and nothing lands beyond it.
TEST_F(BlockFixture, OutlineWrittenWithOptionsHoldsThemInEveryBlockAndStaysInItsBuffer)
{
    const auto edges = [](Bytes &o) {
        o.List({0, 1, 2, 3, 0});
        o.I32(1);
        o.Block("TInfoArc", 1, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({0, 1, 2}); }); });
        o.I32(3);
        Segment(o, 2, 3);
        Segment(o, 3, 0);
        o.Block("TInfoSegment", 0, [](Bytes &s) { s.Block("TInfoACurve", 0, [](Bytes &c) { c.List({}); }); });
        o.I32(1);
        o.Block("TInfoCurve", 0, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({2, 3, 0, 1, 2}); }); });
    };
    Bytes stored, expected;
    stored.Block("TInfoPolygon", 2, edges);
    constexpr uint32_t options = 0x40000005;
    expected.Options = options;
    expected.Block("TInfoPolygon", 2, edges);

    TInfoFigure &figure = *Rec().Planes.at(0)->FFigures.at(0);
    TInfoPolygon polygon(&figure);
    auto in = TMemoryCursor::ForRead(stored.B);
    polygon.Memory(&in, MEMORY_READ, 0);
    ASSERT_EQ(polygon.FSegments.size(), 3u);
    const qsizetype size = expected.B.size();
    ASSERT_EQ(polygon.Memory(nullptr, MEMORY_COUNT, options), uint32_t(size));

    TMemoryImage image;
    EXPECT_EQ(polygon.Memory(&image.Start(), MEMORY_WRITE, options), uint32_t(size));
    EXPECT_EQ(image.Bytes().toHex().toStdString(), expected.B.toHex().toStdString());

    constexpr qsizetype guard = 32;
    for (qsizetype length = 0; length < size; ++length) {
        QByteArray buffer(length + guard, char(0xAB));
        TMemoryCursor out(buffer.data(), static_cast<std::size_t>(length));
        EXPECT_THROW(polygon.Memory(&out, MEMORY_WRITE, options), NkDamagedData) << "buffer of " << length;
        EXPECT_EQ(buffer.mid(length), QByteArray(guard, char(0xAB))) << "buffer of " << length;
    }
}

TEST_F(BlockFixture, JointBlocks)
{
    // Two squares under one group would need panels; the record alone is enough here.
    struct Case {
        const char *Name;
        uint32_t Version;
        uint16_t Kind;
    } cases[] = {{"joint 0 reads kind 256", 0, 256}, {"joint 1 keeps its kind", 1, 77}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes b;
        b.Block("TInfoJoint", c.Version, [&](Bytes &j) {
            j.I32(leaf->GetKey()).I32(leaf->GetKey()).I32(0).I32(0).U8(1);
            j.Block("TInfoJoint::TDataCutter", 0, [](Bytes &d) { d.U8(1).F64(0.005).F64(0.016).U8(1); });
            if (c.Version >= 1) j.U16(c.Kind);
        });
        TInfoJoint joint(tree);
        auto cursor = TMemoryCursor::ForRead(b.B);
        joint.Memory(&cursor, MEMORY_READ, 0);
        EXPECT_TRUE(cursor.AtEnd());
        EXPECT_EQ(joint.FKind, c.Kind);
        EXPECT_TRUE(joint.FReversed);
        EXPECT_TRUE(joint.FDataCutter.FIsCutter && joint.FDataCutter.FIsQuarter);
        EXPECT_DOUBLE_EQ(joint.FDataCutter.FWidth, 0.016);
        EXPECT_EQ(joint.BoundFace(), nullptr);
        ASSERT_EQ(joint.GetFace(), Rec().Planes[0]->FFigures[0].get());
        if (c.Version == 1) {
            const QByteArray back = WriteImage([&] { return joint.Memory(nullptr, MEMORY_COUNT, 0); },
                                               [&](TMemoryCursor &w) { joint.Memory(&w, MEMORY_WRITE, 0); });
            EXPECT_EQ(back.toHex().toStdString(), b.B.toHex().toStdString());
        }
    }
}

TEST_F(BlockFixture, StoredIndicesBeyondTheMeshAreRepaired)
{
    // Each stored index or count that does not fit the mesh: the record is analysed again,
    // the repaired flag set, and the node reads on.
    struct Case {
        const char *Name;
        std::function<QByteArray()> Image;
    } cases[] = {
        {"face index past the mesh",
         [] {
             QByteArray image = Record(6);
             const QByteArray faces = Bytes().List({0, 1}).B;
             const qsizetype at = image.indexOf(Bytes().List({0, 2, 1, 3}).B + faces);
             image.replace(at + 20 + 8, 4, Bytes().I32(9).B);
             return image;
         }},
        {"outline vertex past the mesh",
         [] {
             QByteArray image = Record(6);
             const qsizetype at = image.indexOf(Bytes().List({0, 1, 2, 3, 0}).B);
             image.replace(at + 8, 4, Bytes().I32(40).B);
             return image;
         }},
        {"arc of two vertices",
         [] {
             Bytes b;
             b.Block("TInfoObj", 6, [&](Bytes &r) {
                 r.I32(1).Name55("Plate").Name55("").List({0, 1});
                 r.I32(1);
                 r.Block("TInfoPlane", 1, [&](Bytes &p) {
                     p.Vec(1, 0, 0).Vec(0, -1, 0).Vec(0, 0, 1).Vec(0, 0, 0);
                     p.List({0, 2, 1, 3}).List({0, 1}).I32(1);
                     p.Block("TInfoFigure", 4, [](Bytes &f) {
                         f.List({0, 1}).List({0, 2, 1, 3}).I32(1);
                         f.Block("TInfoPolygon", 2, [](Bytes &o) {
                             o.List({0, 1, 2, 3, 0}).I32(1);
                             o.Block("TInfoArc", 1, [](Bytes &a) { a.Block("TInfoACurve", 0, [](Bytes &c) { c.List({0, 1}); }); });
                             o.I32(0).I32(0);
                         });
                         f.Vec(0, 0, 1).U8(0);
                     });
                     p.I32(1);
                 });
                 r.Block("TInfoMaterials", 1, [](Bytes &m) { m.I32(0); });
             });
             return b.B;
         }},
        {"zero normal and no faces",
         [] {
             Bytes b;
             b.Block("TInfoObj", 6, [&](Bytes &r) {
                 r.I32(0).I32(1);
                 r.Block("TInfoPlane", 1, [](Bytes &p) {
                     p.Vec(0, 0, 0).Vec(0, 0, 0).Vec(0, 0, 0).Vec(0, 0, 0).List({}).List({}).I32(0).I32(1);
                 });
                 r.Block("TInfoMaterials", 1, [](Bytes &m) { m.I32(0); });
             });
             return b.B;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        InfoTreeChanged = 0;
        ReadRecord(c.Image());
        EXPECT_EQ(InfoTreeChanged, 1);
        AnalysisInvariants::CheckRecord(Rec(), true);
        EXPECT_EQ(Write().toHex().toStdString(), Record(6).toHex().toStdString());
    }
}

// A record fits its mesh while every face its lists name has its three corners among the
// vertices; a face no list names may have any corners.
TEST_F(BlockFixture, OnlyTheListedFacesNeedCornersAmongTheVertices)
{
    Obj &mesh = leaf->GetData()->pData->parts[0];
    ASSERT_TRUE(Rec().FitsMesh());
    const int32_t listed = Rec().Planes[0]->FNumFaces[0];
    ObjFace stray;
    stray.c = mesh.VertexCount();
    mesh.faces.push_back(stray);
    EXPECT_TRUE(Rec().FitsMesh()) << "a face no list names";
    for (int corner = 0; corner < 3; ++corner)
        for (const int32_t bad : {mesh.VertexCount(), -1, INT32_MIN}) {
            SCOPED_TRACE(testing::Message() << "corner " << corner << " = " << bad);
            ObjFace &face = mesh.faces[static_cast<std::size_t>(listed)];
            const ObjFace kept = face;
            (corner == 0 ? face.a : corner == 1 ? face.b : face.c) = bad;
            EXPECT_FALSE(Rec().FitsMesh());
            face = kept;
            EXPECT_TRUE(Rec().FitsMesh());
        }
}

// Slots read from a block start as slots read from the object, every one of them: a block of
// version 0 holds only the name, render name and index, so the texture placement the engine
// gives the object's first group and the render values stay as that read left them.
TEST_F(BlockFixture, EverySlotOfAnOldBlockStartsAsReadFromTheObject)
{
    TEXTURESTATE placed;
    placed.Angle = 30;
    placed.TileSizeU = 250;
    placed.TileSizeV = 125;
    placed.OffsetU = 5;
    placed.SpareFlag = 0;
    std::vector<std::pair<int32_t, QString>> groups;
    TestSlotParts slotParts(*tree);
    slotParts.HasMesh = [](TInfoFurnitureNode *) { return true; };
    slotParts.GetTextureState = [&](TInfoFurnitureNode *, int32_t) { return placed; };
    slotParts.SetGroup = [&](TInfoFurnitureNode *, int32_t index, const QString &name, const QString &) {
        groups.emplace_back(index, name);
    };
    slotParts.Join();
    // The object's first group named as a placeholder: the read names it by the value.
    Obj &mesh = leaf->GetData()->pData->parts[0];
    ASSERT_GE(mesh.materials.Count(), 1);
    mesh.materials[0].name = QStringLiteral("\n7\n");
    const char *names[] = {"Plate", "Edge", ""};
    Bytes b;
    b.Block("TInfoMaterials", 1, [&](Bytes &m) {
        m.I32(3);
        for (int32_t i = 0; i < 3; ++i) m.Block("TInfoMaterial", 0, [&](Bytes &s) { s.Text(names[i]).Text("Render").I32(i); });
    });
    auto cursor = TMemoryCursor::ForRead(b.B);
    Rec().Materials.Memory(&cursor, MEMORY_READ, 0);
    EXPECT_TRUE(cursor.AtEnd());
    ASSERT_EQ(Rec().Materials.Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TInfoMaterial *slot = Rec().Materials.Get(i);
        EXPECT_EQ(slot->Name(), QString::fromLatin1(names[i]));
        EXPECT_EQ(slot->RenderName(), QStringLiteral("Render"));
        EXPECT_EQ(slot->Index(), int32_t(i));
        TInfoMaterial::TDataState state;
        slot->GetDataState(state);
        EXPECT_FLOAT_EQ(state.SizeU, 250);
        EXPECT_FLOAT_EQ(state.SizeV, 125);
        EXPECT_FLOAT_EQ(state.Angle, 30);
        EXPECT_FLOAT_EQ(state.MoveU, 5);
        EXPECT_EQ(state.Stretch, 0);
        EXPECT_EQ(state.IsCatalogue, 1);
        TInfoMaterial::TDataView view;
        slot->GetDataView(view);
        EXPECT_EQ(view.IsCatalogue, 1);
        EXPECT_EQ(TInfoMaterial::TDataView::PackColor(view.Absorption), 0xC0C0C0u);
    }
    // The group took the value; the engine's group 0 was given it.
    EXPECT_EQ(mesh.materials[0].name, QStringLiteral("7"));
    ASSERT_FALSE(groups.empty());
    for (const auto &group : groups) EXPECT_EQ(group, std::pair(int32_t(0), QStringLiteral("7")));
}

TEST_F(BlockFixture, JointToAFigureThatIsNoLongerThereIsDropped)
{
    // A joint whose stored figure position lies beyond its node's figures stays unbound; the
    // after-load pass removes it and marks the tree repaired.
    TInfoJoint *joint = new TInfoJoint(tree);
    joint->FFaceNodeKey = joint->FEdgeNodeKey = leaf->GetKey();
    joint->FFaceIndex = 5;
    joint->FEdgeIndex = 0;
    tree->Joints.push_back(joint);
    EXPECT_EQ(joint->GetFace(), nullptr);
    InfoTreeChanged = 0;
    tree->Parts.Analysis->DropUnboundJoints(*tree);
    EXPECT_TRUE(tree->Joints.empty());
    EXPECT_EQ(InfoTreeChanged, 1);
}

TEST_F(BlockFixture, DamagedNodeBlocksAreRefusedOrRepaired)
{
    // Every truncation and a change of every byte of a tree image with an analysed node.
    const QByteArray image = Image();
    ASSERT_FALSE(image.isEmpty());
    const auto attempt = [&](const QByteArray &bytes) {
        try {
            auto cursor = TMemoryCursor::ForRead(bytes);
            InfoTreeRead(scene.get(), cursor, 0);
        } catch (const NkDamagedData &) {
        }
        for (TInfoFurnitureNode *n : tree->GetNodes())
            for (const auto &record : n->InfoObjs) ASSERT_TRUE(record->FitsMesh());
    };
    for (qsizetype n = 0; n < image.size(); n += 7) attempt(image.left(n));
    for (qsizetype i = 0; i < image.size(); ++i) {
        QByteArray changed = image;
        changed[i] = static_cast<char>(changed[i] ^ 0x5A);
        attempt(changed);
        if (HasFatalFailure()) return;
    }
}

}

namespace {

// A slot's texture placement in its version 3 block, every field a value of its own, so that two
// fields swapped by the reader and the writer alike (MoveU and MoveV, say) show.
TEST(TextureStateBlock, VersionThreeReadsEveryFieldAndWritesItBack)
{
    Bytes b;
    b.Block("TInfoMaterial::TDataState", 3, [](Bytes &t) {
        t.U8(0).F32(120.5f).F32(340.25f).F32(12.5f).F32(-7.75f).F32(33.0f).U8(0);
        t.F32(15.5f).Vec(0.25f, 0.5f, 0.75f).Vec(-1.0f, -2.0f, -3.0f).Vec(4.0f, 5.5f, 6.25f);
        t.U16(0x0412);
    });
    TInfoMaterial::TDataState state;
    auto in = TMemoryCursor::ForRead(b.B);
    state.Memory(&in, MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(state.IsCatalogue, 0);
    EXPECT_FLOAT_EQ(state.SizeU, 120.5f);
    EXPECT_FLOAT_EQ(state.SizeV, 340.25f);
    EXPECT_FLOAT_EQ(state.MoveU, 12.5f);
    EXPECT_FLOAT_EQ(state.MoveV, -7.75f);
    EXPECT_FLOAT_EQ(state.Angle, 33.0f);
    EXPECT_EQ(state.Stretch, 0);
    EXPECT_FLOAT_EQ(state.BaseAngle, 15.5f);
    const float axes[3][3] = {{0.25f, 0.5f, 0.75f}, {-1.0f, -2.0f, -3.0f}, {4.0f, 5.5f, 6.25f}};
    const float *read[3] = {state.AxisU, state.AxisV, state.AxisW};
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(read[a][i], axes[a][i]) << "axis " << a << " component " << i;
    EXPECT_EQ(state.MappingKind, 0x0412);
    // The block is not the place of IsAxes: it keeps its default.
    EXPECT_EQ(state.IsAxes, 0);

    const QByteArray written = WriteImage([&] { return state.Memory(nullptr, MEMORY_COUNT, 0); },
                                          [&](TMemoryCursor &c) { state.Memory(&c, MEMORY_WRITE, 0); });
    EXPECT_EQ(written.toHex().toStdString(), b.B.toHex().toStdString());
}

}
