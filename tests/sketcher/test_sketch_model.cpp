#include "SketchFixture.h"

#include "framework/Error.h"
#include "sketcher/CircularList.h"
#include "sketcher/SketchTools.h"

#include <QtEndian>
#include <cmath>
#include <limits>

namespace {

struct Item {
    explicit Item(int v, int *alive = nullptr) : value(v), alive(alive) { if (alive) ++*alive; }
    ~Item() { if (alive) --*alive; }
    int value;
    int *alive;
};

std::vector<int> Walk(TDRList<Item> &list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count; ++i, list.Next())
        out.push_back(list.Cur()->value);
    return out;
}

QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

QByteArray Image(TSketch &sketch)
{
    QByteArray out;
    sketch.WriteImage(out);
    return out;
}

void ReadInto(TSketch &sketch, const QByteArray &bytes)
{
    TSketchImageReader reader(bytes.constData(), bytes.size());
    sketch.ReadImage(reader);
}

} // namespace

TEST(SketchList, AddWalkDeleteFind)
{
    int alive = 0;
    TDRList<Item> list;
    Item *a = new Item(1, &alive), *b = new Item(2, &alive), *c = new Item(3, &alive), *d = new Item(4, &alive);
    for (Item *x : {a, b, c, d})
        list.Add(x);
    EXPECT_EQ(Walk(list), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_TRUE(list.DeleteCur());
    EXPECT_EQ(list.Cur(), a);
    EXPECT_EQ(alive, 3);
    Item absent(9);
    list.Next();
    EXPECT_FALSE(list.Find(&absent));
    EXPECT_EQ(list.Cur(), b);
    EXPECT_TRUE(list.Find(c));
    EXPECT_TRUE(list.RemoveCur());
    EXPECT_EQ(alive, 3);  // removed, not destroyed
    delete c;
    list.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.Cur(), nullptr);
    EXPECT_FALSE(list.Next());
    EXPECT_FALSE(list.DeleteCur());
}

TEST(SketchTransform, NearestIntegerAndPixels)
{
    const struct { double in, out; } cases[] = {{2.5, 2}, {-2.5, -2}, {2.51, 3}, {-2.51, -3}, {0.4, 0}, {2.6, 3}, {-0.4, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(NearestInteger(c.in), c.out) << c.in;
    TFakeHost host;
    TSketch sketch(&host, 1.0, 10.0, 20.0, 0.5);
    const TSketchVector w = sketch.ToWorld(101, 33);
    EXPECT_EQ(w.x, std::round(w.x));
    EXPECT_EQ(w.y, std::round(w.y));
    EXPECT_EQ(sketch.ToScreen(0.0, 0.0), QPoint(5, 10));
    EXPECT_EQ(sketch.ToPixels(3.0), 2);  // ceil(1.5)
    // The length of a degenerate curve is no number: no pixels (the cast was undefined).
    EXPECT_EQ(sketch.ToPixels(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(sketch.ToPixels(std::numeric_limits<double>::infinity()), 1000000000);
}

TEST_F(SketchFixture, EmptyImageIs48Bytes)
{
    sketch->FImageTag = 7;
    const QByteArray image = Image(*sketch);
    EXPECT_EQ(image.toHex(), QByteArray("30000000" "07000000" "000000000000f03f" "000000000000f03f"
                                        "0000000000000000" "0000000000000000" "00000000" "00000000"));
    TSketch other(&host, 2.0, 5.0, 5.0, 3.0);
    ReadInto(other, image);
    EXPECT_EQ(other.MainGraph()->FNodes->Count, 0);
    EXPECT_EQ(other.FImageTag, 7);
    EXPECT_FALSE(other.CanUndo());
    EXPECT_EQ(other.Zoom(), 3.0);  // the sketch keeps its own transform
}

// One of each kind: a segment A-B, an arc B-C, a circle at D and a point curve at E.
class SketchKinds : public SketchFixture {
protected:
    void SetUp() override
    {
        SketchFixture::SetUp();
        Click(100, 100);
        Click(200, 100);
        Click(200, 100, TSketchButton::Right);  // continuous entry started the next segment
        Tool(TSketchManager::Arc);
        Click(200, 100);
        Manager()->MenuCommand(14);  // join to the segment's end
        Click(300, 200);
        Click(280, 120);
        Tool(TSketchManager::Circle);
        Click(500, 500);
        Click(550, 500);
        Click(550, 500, TSketchButton::Right);
        Tool(TSketchManager::Point);
        Click(700, 50);
    }
};

TEST_F(SketchKinds, RecordsHaveTheirSizes)
{
    ASSERT_EQ(Curves(), 4);
    ASSERT_EQ(Nodes(), 5);
    const QByteArray image = Image(*sketch);
    // nodes: A(1 curve) B(2) C(1) D(1) E(1) = 5*20 + 6*4; curves 77 + 69 + 45 + 1.
    EXPECT_EQ(image.size(), 40 + 8 + 5 * 20 + 6 * 4 + 77 + 69 + 45 + 1);
    EXPECT_EQ(qFromLittleEndian<int32_t>(image.constData()), image.size());
    EXPECT_EQ(sketch->ImageSize(), image.size());
}

TEST_F(SketchKinds, ImageAndUndoKeepEveryKindAndJoin)
{
    const QByteArray image = Image(*sketch);
    TFakeHost otherHost;
    TSketch other(&otherHost, 1.0, 0.0, 0.0, 1.0);
    ReadInto(other, image);
    EXPECT_EQ(Image(other), image);
    int kinds[4] = {};
    other.MainGraph()->FCurves->ForEach([&](TSketchCurve *c) { ++kinds[c->GetKind()]; });
    EXPECT_EQ(kinds[0], 1);  // the point curve comes back at its node
    EXPECT_EQ(kinds[1], 1);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 1);
    int joints = 0;
    other.MainGraph()->FNodes->ForEach([&](TSketchNode *n) { joints += n->GetNodeKind() == 5; });
    EXPECT_EQ(joints, 1);

    // Reading again adds to what is there.
    ReadInto(other, image);
    EXPECT_EQ(other.MainGraph()->FCurves->Count, 8);

    // Undo of a later edit brings the point curve back too.
    sketch->SaveUndo();
    Tool(TSketchManager::Rectangle);
    Click(10, 10);
    Click(50, 50);
    sketch->Undo();
    EXPECT_EQ(Image(*sketch), image);
    EXPECT_FALSE(sketch->CanUndo());
    EXPECT_FALSE(host.palette.enabledControls.value("sbUndo"));
}

TEST_F(SketchFixture, SegmentStaysStraightThroughTheImage)
{
    Click(10, 20);
    Click(110, 70);
    Click(0, 0, TSketchButton::Right);
    TSketch other(&host, 1.0, 0.0, 0.0, 1.0);
    ReadInto(other, Image(*sketch));
    ASSERT_EQ(other.MainGraph()->FCurves->Count, 1);
    auto *c = static_cast<TSketchBezierCurve *>(other.MainGraph()->FCurves->Cur());
    EXPECT_TRUE(c->Data().IsStraight());
    EXPECT_EQ(c->Data().StartPoint(), TSketchVector(10, 20));
    EXPECT_EQ(c->Data().EndPoint(), TSketchVector(110, 70));
}

// A curved Bezier curve laid out by hand: every control point is read from its own place, so a
// reader and a writer that swap the two control points the same way still fail.
TEST_F(SketchFixture, HandBuiltCurvedBezierKeepsItsControlPoints)
{
    QByteArray b;
    auto i32 = [&b](int32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&b](double v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    const int size = 40 + 8 + 2 * (20 + 4) + 77;
    i32(size);
    i32(3);  // tag
    for (double v : {1.0, 1.0, 0.0, 0.0}) f64(v);
    i32(2);  // nodes
    i32(1);  // curves
    f64(10), f64(20), i32(1), i32(0);    // node 0: the start, curve 0
    f64(110), f64(-30), i32(1), i32(0);  // node 1: the end
    b.append(char(1));
    for (double v : {10.0, 20.0, 40.0, 90.0, 75.0, -60.0, 110.0, -30.0}) f64(v);
    i32(0);  // not straight
    i32(0), i32(1);
    ASSERT_EQ(b.size(), size);
    ReadInto(*sketch, b);
    ASSERT_EQ(Graph()->FCurves->Count, 1);
    auto *c = static_cast<TSketchBezierCurve *>(Graph()->FCurves->Cur());
    ASSERT_EQ(c->GetKind(), 1);
    EXPECT_FALSE(c->Data().IsStraight());
    EXPECT_EQ(c->Data().StartPoint(), TSketchVector(10, 20));
    EXPECT_EQ(c->Data().ControlPoint1(), TSketchVector(40, 90));
    EXPECT_EQ(c->Data().ControlPoint2(), TSketchVector(75, -60));
    EXPECT_EQ(c->Data().EndPoint(), TSketchVector(110, -30));
    EXPECT_EQ(c->FStartNode->GetPoint(), TSketchVector(10, 20));
    EXPECT_EQ(c->FEndNode->GetPoint(), TSketchVector(110, -30));
}

namespace {

// The image of two nodes and one Bezier curve between them, laid out by hand: the nodes at
// `a` and `b`, the curve's four points `p`, straight or not.
QByteArray TwoNodeCurveImage(TSketchVector a, TSketchVector b, const TSketchVector (&p)[4], bool straight)
{
    QByteArray out;
    auto i32 = [&out](int32_t v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&out](double v) { out.append(reinterpret_cast<const char *>(&v), 8); };
    i32(40 + 8 + 2 * (20 + 4) + 77);
    i32(0);  // tag
    for (double v : {1.0, 1.0, 0.0, 0.0}) f64(v);
    i32(2), i32(1);
    f64(a.x), f64(a.y), i32(1), i32(0);
    f64(b.x), f64(b.y), i32(1), i32(0);
    out.append(char(1));
    for (const TSketchVector &q : p) f64(q.x), f64(q.y);
    i32(straight ? 1 : 0);
    i32(0), i32(1);
    return out;
}

} // namespace

// A straight segment read with its ends near the largest double derived inner points that
// overflowed: they were written as infinities, and the sketch's own image was then refused. The
// reader takes coordinates up to the bound only, at which everything derived stays a number.
TEST_F(SketchFixture, WhatTheReaderTakesIsWrittenSoThatItReadsAgain)
{
    const double bound = SketchImageBound;
    const struct {
        const char *what;
        double start, end;
        bool taken;
    } cases[] = {
        {"at the bound", -bound, bound, true},
        {"just past the bound", 0.0, std::nextafter(bound, 2 * bound), false},
        {"near the largest double", 1.0e308, 1.0e308, false},
    };
    for (const auto &c : cases) {
        const TSketchVector a(c.start, 0), b(c.end, 0);
        const QByteArray image = TwoNodeCurveImage(a, b, {a, a, b, b}, true);
        TSketch first(&host, 1.0, 0.0, 0.0, 1.0);
        if (!c.taken) {
            EXPECT_THROW(ReadInto(first, image), NkDamagedData) << c.what;
            EXPECT_EQ(first.MainGraph()->FNodes->Count, 0) << c.what;
            continue;
        }
        ReadInto(first, image);
        const QByteArray written = Image(first);
        TSketch again(&host, 1.0, 0.0, 0.0, 1.0);
        EXPECT_NO_THROW(ReadInto(again, written)) << c.what;
        EXPECT_EQ(Image(again), written) << c.what;
    }
}

// Whatever an edit leaves in a node or a curve, the image holds numbers the reader takes: an
// overflow is written as the bound of its sign, a value that is no number as 0.
TEST_F(SketchFixture, ValuesPastTheBoundAreWrittenAtIt)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const TSketchVector a(10, 20), b(110, -30), c1(40, 90), c2(75, -60);
    ReadInto(*sketch, TwoNodeCurveImage(a, b, {a, c1, c2, b}, false));
    Graph()->NodeByIndex(0)->SetPoint({inf, nan});
    auto *curve = static_cast<TSketchBezierCurve *>(Graph()->CurveByIndex(0));
    curve->Data().SetControlPoint1({-inf, 1.0e300});
    const double bound = SketchImageBound;
    const QByteArray expected = TwoNodeCurveImage({bound, 0}, b, {a, {-bound, bound}, c2, b}, false);
    EXPECT_EQ(Image(*sketch).toHex(), expected.toHex());
    TSketch other(&host, 1.0, 0.0, 0.0, 1.0);
    EXPECT_NO_THROW(ReadInto(other, Image(*sketch)));
}

TEST_F(SketchKinds, TruncatedImageIsRefusedAtEveryLength)
{
    const QByteArray image = Image(*sketch);
    for (qsizetype n = 0; n < image.size(); ++n) {
        TSketch target(&host, 1.0, 0.0, 0.0, 1.0);
        // A copy of exactly n bytes, so that ASan sees any read past its end.
        std::vector<char> bytes(image.constData(), image.constData() + n);
        TSketchImageReader reader(bytes.data(), qsizetype(bytes.size()));
        EXPECT_THROW(target.ReadImage(reader), NkDamagedData) << n;
        EXPECT_EQ(target.MainGraph()->FNodes->Count, 0) << n;
    }
}

TEST_F(SketchFixture, DamagedCountsAndIndicesAreRefused)
{
    // Header of a 72-byte image (one node with no curve, one curve record of kind 0... varied below).
    const QByteArray header = Hex("00000000" "00000000" "000000000000f03f" "000000000000f03f" "0000000000000000" "0000000000000000");
    auto image = [&](const QByteArray &graph) {
        QByteArray out = header + graph;
        qToLittleEndian<int32_t>(int32_t(out.size()), out.data());
        return out;
    };
    const QByteArray node0 = Hex("0000000000000000" "0000000000000000" "00000000");
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"negative node count", image(Hex("ffffffff00000000"))},
        {"node count past the end", image(Hex("0200000000000000") + node0)},
        {"curve count past the end", image(Hex("0000000005000000"))},
        {"curve index out of range", image(Hex("0100000000000000") + Hex("0000000000000000" "0000000000000000" "01000000" "00000000"))},
        {"node index out of range", image(Hex("0100000001000000") + Hex("0000000000000000" "0000000000000000" "01000000" "00000000") +
                                          Hex("03") + Hex("0000000000000000000000000000000000000000000000000000000000000000000000000000f03f") + Hex("05000000"))},
        {"length past the buffer", [&] { QByteArray b = image(Hex("0000000000000000")); qToLittleEndian<int32_t>(100, b.data()); return b; }()},
        {"length below the header", [&] { QByteArray b = image(Hex("0000000000000000")); qToLittleEndian<int32_t>(20, b.data()); return b; }()},
        {"bytes left over", image(Hex("0000000000000000") + Hex("00"))},
        {"curve not listed by its node", image(Hex("0100000001000000") + node0 +
                                               Hex("03") + Hex("0000000000000000000000000000000000000000000000000000000000000000000000000000f03f") + Hex("00000000"))},
        {"not a number", image(Hex("0100000000000000") + Hex("000000000000f87f" "0000000000000000" "00000000"))},
    };
    Click(10, 10);
    Click(30, 30);
    Click(30, 30, TSketchButton::Right);
    for (const auto &c : cases) {
        const int nodes = Nodes(), curves = Curves();
        EXPECT_THROW(ReadInto(*sketch, c.bytes), NkDamagedData) << c.name;
        EXPECT_EQ(Nodes(), nodes) << c.name;
        EXPECT_EQ(Curves(), curves) << c.name;
    }
}

TEST_F(SketchFixture, UndoRestoresTheSnapshotAndOnlyOnce)
{
    Tool(TSketchManager::Rectangle);
    Click(10, 10);
    Click(100, 60);
    EXPECT_EQ(Nodes(), 4);
    EXPECT_TRUE(sketch->CanUndo());
    Click(200, 200);
    Click(300, 300);
    EXPECT_EQ(Nodes(), 8);
    sketch->Undo();
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(Curves(), 4);
    EXPECT_FALSE(sketch->CanUndo());
    sketch->Undo();
    EXPECT_EQ(Nodes(), 4);
}

TEST_F(SketchFixture, NodeKindsAndPredicates)
{
    Click(0, 0);
    Click(100, 0);
    Click(100, 100);
    Click(100, 100, TSketchButton::Right);
    TSketchNode *corner = nullptr;
    Graph()->NearestNode({100, 0}, corner);
    EXPECT_EQ(corner->GetNodeKind(), 3);
    EXPECT_TRUE(corner->CanChamfer());
    EXPECT_TRUE(corner->CanBreak());
    EXPECT_FALSE(corner->CanAccept(1));
    TSketchNode *end = nullptr;
    Graph()->NearestNode({0, 0}, end);
    EXPECT_EQ(end->GetNodeKind(), 1);
    EXPECT_TRUE(end->CanAccept(1));
    EXPECT_EQ(Graph()->ContourLength(corner->FJoinedCurves.Cur()), 200.0);
}

TEST_F(SketchFixture, ContourLengthOfAClosedSquareIsItsPerimeter)
{
    Tool(TSketchManager::Rectangle);
    Click(0, 0);
    Click(100, 100);
    EXPECT_EQ(Graph()->ContourLength(Graph()->FCurves->Cur()), 400.0);
}

// Pointers held by the manager, the cursor and the tools go with their objects.
TEST_F(SketchFixture, NoPointerOutlivesItsNode)
{
    Click(100, 100);
    Click(200, 100);
    Click(200, 100, TSketchButton::Right);
    Move(200, 100);
    ASSERT_NE(Manager()->FHoverNode, nullptr);
    sketch->Clear();
    EXPECT_EQ(Manager()->FHoverNode, nullptr);
    EXPECT_EQ(sketch->Cursor()->FNode, nullptr);
    EXPECT_TRUE(sketch->Cursor()->FMarkedNodes.empty());
    Move(300, 300);  // would touch freed nodes under ASan

    // A node highlighted for the menu of a tool whose cursor does not highlight nodes goes
    // with an undo that rebuilds the graph.
    Click(100, 100);
    Click(200, 100);
    Click(200, 100, TSketchButton::Right);
    sketch->SaveUndo();
    Tool(TSketchManager::Rectangle);
    Click(200, 100, TSketchButton::Right);
    ASSERT_EQ(host.palette.menus.last(), "SketchNodePopup");
    ASSERT_NE(Manager()->FHoverNode, nullptr);
    sketch->Undo();
    EXPECT_EQ(Manager()->FHoverNode, nullptr);
    Manager()->MenuCommand(5);  // the menu's node is gone: nothing to delete
    EXPECT_EQ(Nodes(), 2);
}

TEST(SketchOptionsDialog, RangesOfTheTenNumbers)
{
    const struct { const char *control; const char *text; bool accepted; } cases[] = {
        {"eNodeStickingRange", "10", true}, {"eNodeStickingRange", "11", false}, {"eNodeSize", "0", true},
        {"eArcDrawingDivision", "7", false}, {"eArcDrawingDivision", "8", true}, {"eBezierCurveDrawingDivision", "5", true},
        {"eLineStickingRange", "2,5", false}, {"eEllipseMaking3DDivision", "", false},
    };
    for (const auto &c : cases) {
        TSketchOptions block;
        block.FContinuous = 0;
        const TSketchOptions before = block;
        const QString failed = ApplyOptionTexts([&](const char *control) {
            if (QLatin1String(control) == QLatin1String(c.control))
                return QString::fromUtf8(c.text);
            for (const auto &r : SketchOptionRanges)
                if (QLatin1String(r.control) == QLatin1String(control))
                    return QString::number(TSketchOptions().*r.field);
            return QString();
        }, block);
        EXPECT_EQ(failed.isEmpty(), c.accepted) << c.control << " " << c.text;
        if (!c.accepted) {
            EXPECT_EQ(failed, QLatin1String(c.control));
            EXPECT_EQ(block, before);
        }
        EXPECT_EQ(block.FContinuous, 0);  // not an edit of the dialog
    }
}
