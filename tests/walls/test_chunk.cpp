#include "WallFixture.h"

#include "framework/Error.h"
#include "framework/Extended80.h"
#include "project/ProjectFile.h"
#include "scene/ModelParts.h"
#include "walls/WallIo.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using InfoFurniture::TMemoryCursor;

namespace test_chunk {
// Bytes laid out by hand from the record tables, independent of the writers.
struct TBytes {
    QByteArray b;
    TBytes &I(int32_t v) { return Raw(&v, 4); }
    TBytes &F(float v) { return Raw(&v, 4); }
    TBytes &U8(uint8_t v) { return Raw(&v, 1); }
    TBytes &S16(int16_t v) { return Raw(&v, 2); }
    TBytes &T(const char *latin)
    {
        I(int32_t(std::strlen(latin)));
        b.append(latin);
        return *this;
    }
    TBytes &X(long double v)
    {
        unsigned char e[10];
        Extended80::Write(v, e);
        return Raw(e, 10);
    }
    TBytes &Raw(const void *p, int n)
    {
        b.append(static_cast<const char *>(p), n);
        return *this;
    }
    TBytes &Add(const QByteArray &more)
    {
        b.append(more);
        return *this;
    }
};

TBytes EmptyEdge(float x1, float y1, float x2, float y2)
{
    TBytes e;
    e.I(111).F(x1).F(y1).F(x2).F(y2).I(0).I(0).F(-WallUnset).F(-WallUnset).I(-1).I(0).I(0);
    return e;
}

// A 0.24 wall from (0, 0) to (1, 0), centred, no stretches, materials, cut-outs or fixed parts.
TBytes PlainWall(const QByteArray &profile = {})
{
    TBytes w;
    w.I(111).I(0).I(1).I(1);
    w.Add(EmptyEdge(0, 0.12f, 0, -0.12f).b).Add(EmptyEdge(0, -0.12f, 1, -0.12f).b);
    w.Add(EmptyEdge(1, -0.12f, 1, 0.12f).b).Add(EmptyEdge(1, 0.12f, 0, 0.12f).b);
    w.F(0).F(0).F(1).F(0).U8(0).F(0).F(0.12f).F(2.8f).I(0).I(0);
    w.U8(profile.isEmpty() ? 0 : 1).Add(profile);
    w.I(-1).I(2).I(-1).I(1);
    return w;
}

QByteArray Sketch(int size)
{
    TBytes s;
    s.I(size).I(0);
    s.b.append(QByteArray(size - 8, '\0'));
    return s.b;
}

// The payload around the given wall records, with the construction values of a new list.
QByteArray Payload(int version, const std::vector<QByteArray> &walls, const QByteArray &rooms = {}, int roomCount = 0,
                   const QByteArray &materials = {}, int materialCount = 0)
{
    TBytes p;
    p.I(version).I(int32_t(walls.size()));
    for (const QByteArray &w : walls) p.Add(w);
    p.F(0.12f).F(2.8f).F(0.5f).F(0.5f).U8(0).I(0).I(1).U8(0).I(0).I(0).I(1).U8(0).U8(0);
    p.I(materialCount).Add(materials);  // material records
    p.I(0).F(0.25f).I(0);          // spareInt, storeyGap, extraNodeKey
    p.I(roomCount).Add(rooms);     // rooms
    p.I(0).I(0);                   // createMode, openings
    p.I(0).I(0).I(1).I(1);
    return p.b;
}

TBytes EmptyMaterial(int version = 113)
{
    TBytes m;
    m.I(version).T("").T("").T("").T("").T("");
    for (int i = 0; i < 6; ++i) m.X(0);
    if (version > 112) m.U8(0);
    return m;
}

TBytes EmptyElem()
{
    TBytes e;
    e.T("").F(0).F(0).U8(0).T("");
    for (int i = 0; i < 15; ++i) e.F(0);
    return e;
}

struct ChunkTest : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void ReadInto(CWallList &l, const QByteArray &bytes)
    {
        auto c = TMemoryCursor::ForRead(bytes);
        l.Read(c);
    }
};

// A list with a bit of everything: walls with stretches, materials, cut-outs and a profile,
// two storeys, rooms, openings with models.
void FillRich(CWallList &l)
{
    l.newWallSide = 1;
    AddLoop(l, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    l.AddWallSegment({1, 1}, {2, 1});
    l.UpdateWallJoinsAll();
    l.RebuildRooms();
    WallMaterial m;
    m.Name = QStringLiteral("Обои");
    m.Color = "paper.jpg";
    m.SizeU = 0.5L;
    l.SetWallPartMaterial(0, 3, 0, m);
    l.GetWall(0)->rect.lines[3].SetPartOutline(0, {{0, 0}, {3, 0}, {3, 2.8f}});
    l.GetWall(0)->rect.SetPartFixed(1, 0, true);
    l.AddHoleBlock(0, 1, 0, {{1, 0}, {2, 0}, {2, 2}, {1, 2}});
    l.GetWall(1)->profile = Sketch(60);
    l.wallMaterials.push_back({0, 3, 0, m});
    auto opening = std::make_unique<CHole2D>();
    opening->WallIndex = 0;
    opening->Width = 0.9f;
    opening->Outline = {{0, 0}, {0.9f, 0}, {0.9f, 2}, {0, 2}};
    opening->Kind = 2;
    opening->Material = m;
    opening->Model = MakeBoxObject(0.5f, 0, 0, 0);
    l.openings.push_back(std::move(opening));
    l.openings.push_back(std::make_unique<CHole2D>());
}

TEST_F(ChunkTest, EmptyListIsNinetyTwoBytes)
{
    EXPECT_EQ(list.GetStreamSize(), 92);
    EXPECT_EQ(list.Image(), Payload(113, {}));
}

TEST_F(ChunkTest, PlainWallRecordIs262Bytes)
{
    const QByteArray wall = PlainWall().b;
    ASSERT_EQ(wall.size(), 262);
    const QByteArray payload = Payload(113, {wall});
    ReadInto(list, payload);
    ASSERT_EQ(list.GetWallCount(), 1);
    EXPECT_EQ(list.GetWall(0)->GetStreamSize(), 262);
    EXPECT_EQ(list.Image(), payload);
}

// A stored profile is carried whole and written back: saving used to lose it.
TEST_F(ChunkTest, ProfileSketchIsKeptByteForByte)
{
    for (int size : {48, 300}) {
        SCOPED_TRACE(size);
        CWallList l(&view.services, 0.24f, 2.8f, false, 0);
        const QByteArray payload = Payload(113, {PlainWall(Sketch(size)).b, PlainWall().b});
        ReadInto(l, payload);
        ASSERT_EQ(l.GetWallCount(), 2);  // the next record starts right after the sketch
        EXPECT_EQ(l.GetWall(0)->profile.size(), size);
        EXPECT_TRUE(l.GetWall(1)->profile.isEmpty());
        EXPECT_EQ(l.Image(), payload);
    }
}

TEST_F(ChunkTest, ProfileLengthPastTheChunkIsDamage)
{
    for (int stated : {47, 4000, -5}) {
        QByteArray sketch = Sketch(48);
        std::memcpy(sketch.data(), &stated, 4);
        EXPECT_THROW(ReadInto(list, Payload(113, {PlainWall(sketch).b})), NkDamagedData) << stated;
        EXPECT_EQ(list.GetWallCount(), 0);
    }
}

// Plan values that are no number, coordinates and wall sizes beyond ten thousand kilometres,
// and coverings whose texture values are no number, are damage: room detection looped for ever
// on such a wall, and a covering's shift hung the texture mapping.
TEST_F(ChunkTest, NonFiniteAndAbsurdValuesAreDamage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Offsets in the plain wall: the first edge's first x, the wall's start x, its half
    // thickness and its height.
    const int thickness = 208 + 4 * 4 + 1 + 4, height = thickness + 4;
    const struct {
        int offset;
        float value;
    } walls[] = {{20, nan}, {20, -5e7f}, {208, inf}, {208, 1e30f}, {thickness, -5e7f}, {height, nan}};
    for (const auto &c : walls) {
        QByteArray wall = PlainWall().b;
        std::memcpy(wall.data() + c.offset, &c.value, 4);
        EXPECT_THROW(ReadInto(list, Payload(113, {wall})), NkDamagedData) << c.offset << " " << c.value;
        EXPECT_EQ(list.GetWallCount(), 0);
    }
    // Still read: a far but finite plan.
    QByteArray far = PlainWall().b;
    const float nine = 9e6f;
    std::memcpy(far.data() + 208, &nine, 4);
    ReadInto(list, Payload(113, {far}));
    EXPECT_EQ(list.GetWallCount(), 1);

    for (long double bad : {(long double)nan, (long double)inf, -(long double)inf}) {
        TBytes m;
        m.I(0).I(1).I(0).I(113).T("").T("").T("").T("").T("");
        m.X(0).X(1).X(1).X(0).X(bad).X(0).U8(0);
        CWallList l(&view.services, 0.24f, 2.8f, false, 0);
        EXPECT_THROW(ReadInto(l, Payload(113, {PlainWall().b}, {}, 0, m.b, 1)), NkDamagedData);
        EXPECT_EQ(l.GetWallCount(), 0);
    }
}

// What the joins and the plan build derive may overflow (an outline's point or a corner at an
// infinity, a value no number): the image is written within the bounds the reader takes, so the
// saved plan opens again, an infinity as the largest value of its sign and no number as 0.
TEST_F(ChunkTest, OverflowingValuesAreWrittenSoThatTheyReadAgain)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *what;
        std::function<float &(CWallList &)> field;
        float value, written;
    } cases[] = {
        {"wall start", [](CWallList &l) -> float & { return l.GetWall(0)->start.x; }, -inf, -WallIo::MaxCoordinate},
        {"wall height", [](CWallList &l) -> float & { return l.GetWall(0)->height; }, inf, WallIo::MaxCoordinate},
        {"edge corner", [](CWallList &l) -> float & { return l.GetWall(0)->rect.lines[2].y2; }, nan, 0.0f},
        {"wall angle", [](CWallList &l) -> float & { return l.GetWall(0)->angle; }, -inf, -std::numeric_limits<float>::max()},
        {"covering outline", [](CWallList &l) -> float & { return l.GetWall(0)->rect.lines[3].textures[0].outline[1].x; }, inf,
         std::numeric_limits<float>::max()},
        {"room contour", [](CWallList &l) -> float & { return l.rooms[0]->contour[0].y; }, -inf, -std::numeric_limits<float>::max()},
        {"opening width", [](CWallList &l) -> float & { return l.openings[0]->Width; }, nan, 0.0f},
        {"storey gap", [](CWallList &l) -> float & { return l.storeyGap; }, -inf, -WallIo::MaxCoordinate},
    };
    for (const auto &c : cases) {
        CWallList rich(&view.services, 0.24f, 2.8f, false, 0);
        FillRich(rich);
        c.field(rich) = c.value;
        CWallList again(&view.services, 0.24f, 2.8f, false, 0);
        EXPECT_NO_THROW(ReadInto(again, rich.Image())) << c.what;
        ASSERT_EQ(again.GetWallCount(), rich.GetWallCount()) << c.what;
        EXPECT_EQ(c.field(again), c.written) << c.what;
    }
}

TEST_F(ChunkTest, WrongVersionWarnsOnceAndReadsOn)
{
    ReadInto(list, Payload(112, {PlainWall().b}));
    EXPECT_EQ(view.messages, 1);
    EXPECT_EQ(view.lastMessage, QStringLiteral("Неправильная версия стен"));
    EXPECT_EQ(list.GetWallCount(), 1);
}

TEST_F(ChunkTest, ReadingAppends)
{
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({5, 5}, {6, 5});
    ReadInto(list, Payload(113, {PlainWall().b}));
    ASSERT_EQ(list.GetWallCount(), 2);
    EXPECT_EQ(list.GetWall(0)->start.x, 5);
    EXPECT_EQ(list.GetWall(1)->start.x, 0);
}

TEST_F(ChunkTest, Version114RoomSkipsItsExtraBlock)
{
    TBytes room;
    room.I(114).Add(EmptyMaterial().b).Add(EmptyMaterial(112).b).I(7).U8(1);
    room.I(3).F(0).F(0).F(1).F(0).F(1).F(1);
    room.I(-1).I(-1).I(-1).F(0).F(0).F(0).F(0).I(-1);
    room.T("Hall").U8(0).I(0).I(2);
    room.I(2).F(9).F(9).F(9).F(9);  // the 114 extra block
    room.I(0).U8(1).F(0).Add(EmptyElem().b).Add(EmptyElem().b);
    ReadInto(list, Payload(113, {}, room.b, 1));
    ASSERT_EQ(list.rooms.size(), 1u);
    const CFloor &r = *list.rooms[0];
    EXPECT_EQ(r.name, "Hall");
    EXPECT_EQ(r.fillStyle, 2);
    EXPECT_EQ(r.outlineColor, 7);
    EXPECT_TRUE(r.freeRoom);
    EXPECT_EQ(r.contour.size(), 3u);
    // Written back as 115 without the extra block.
    EXPECT_EQ(r.GetStreamSize(), room.b.size() - 20 + 1);
}

TEST_F(ChunkTest, StreamSizeMatchesWrittenBytes)
{
    FillRich(list);
    const int32_t size = list.GetStreamSize();
    QByteArray bytes(size + 16, '\x55');
    TMemoryCursor c(bytes.data(), std::size_t(bytes.size()));
    list.Write(c);
    EXPECT_EQ(int(c.Offset()), size);
    CWallList back(&view.services, 0.24f, 2.8f, false, 0);
    ReadInto(back, bytes.left(size));
    EXPECT_EQ(back.Image(), bytes.left(size));
    ASSERT_EQ(back.openings.size(), 2u);
    ASSERT_TRUE(back.openings[0]->Model);
    EXPECT_EQ(back.openings[0]->Model->parts.size(), 1u);
}

// Every cut of a good payload is refused whole: the list stays as it was.
TEST_F(ChunkTest, TruncationAtEveryByteLeavesListUnchanged)
{
    CWallList rich(&view.services, 0.24f, 2.8f, false, 0);
    FillRich(rich);
    const QByteArray payload = rich.Image();
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({7, 7}, {8, 7});
    const QByteArray before = list.Image();
    for (int n = 0; n < payload.size(); ++n) {
        const QByteArray cut = payload.left(n);  // its own buffer: ASan sees any overread
        EXPECT_THROW(ReadInto(list, cut), NkDamagedData) << n;
        ASSERT_EQ(list.Image(), before) << n;
    }
    ReadInto(list, payload);
    EXPECT_EQ(list.GetWallCount(), 1 + rich.GetWallCount());
}

TEST_F(ChunkTest, CountsPastTheEndAreRefused)
{
    CWallList rich(&view.services, 0.24f, 2.8f, false, 0);
    FillRich(rich);
    const QByteArray payload = rich.Image();
    // The wall count, then an unvisible-stretch count deep inside the first wall.
    for (int offset : {4, 8 + 16 + 20}) {
        QByteArray bad = payload;
        const int32_t huge = 0x7FFFFFF0;
        std::memcpy(bad.data() + offset, &huge, 4);
        EXPECT_THROW(ReadInto(list, bad), NkDamagedData) << offset;
        EXPECT_EQ(list.GetWallCount(), 0);
    }
}

TEST_F(ChunkTest, ProjectImageKeepsThePlan)
{
    FillRich(list);
    const QByteArray payload = list.Image();
    auto owner = [](CWallList &l) {
        return Project::TPayloadOwner{[&l](TMemoryCursor &c) { l.Write(c); },
                                      [&l](TMemoryCursor &c, uint32_t, int16_t) { l.Read(c); }};
    };
    Project::TProjectFile project;
    project.SetOwner(Project::TAG_WALLDSC, owner(list));
    const QByteArray image = project.WriteImage();
    CWallList opened(&view.services, 0.24f, 2.8f, false, 0);
    Project::TProjectFile reader;
    reader.SetOwner(Project::TAG_WALLDSC, owner(opened));
    ASSERT_EQ(reader.LoadImage(image), Project::TProjectFile::TLoadResult::Loaded);
    EXPECT_EQ(opened.Image(), payload);
}

} // namespace test_chunk
