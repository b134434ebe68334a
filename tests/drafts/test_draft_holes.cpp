// The fitting holes of a draft: clipped to the object, drawn where they open toward the viewer,
// and the callout texts of their size and count.
#include "DraftFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeNote.h"
#include "drafts/DraftHoles.h"
#include "scene/FurnitureBrush.h"
#include "scene/NodeGeometry.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Drafts;
using namespace DraftFixture;

namespace test_draft_holes {

THoleFurniture Hole(D3DVECTOR start, D3DVECTOR direction, double diameter, double depth)
{
    THoleFurniture h;
    h.Start = start;
    h.Direction = direction;
    h.Diameter = diameter;
    h.Depth = depth;
    return h;
}

TEST(DraftHoles, AHoleIsPlacedByItsFittingAndClippedToAOnePartPanel)
{
    // The fitting's hole 1 mm along its direction from its point, the fitting moved and turned
    // a quarter about z.
    TFittingHole fitting;
    fitting.Point = {0.1f, 0, 0};
    fitting.Direction = {1, 0, 0};
    fitting.Removal = 0.001;
    fitting.Diameter = 0.005;
    fitting.Length = 0.01;
    fitting.World = {};
    fitting.World._12 = 1, fitting.World._21 = -1, fitting.World._33 = 1, fitting.World._44 = 1;
    fitting.World._41 = 0.5f, fitting.World._42 = 0.2f, fitting.World._43 = 0.3f;
    const THoleFurniture placed = MakeHoleLine(fitting);
    EXPECT_NEAR(placed.Start.x, 0.5, 1e-6);
    EXPECT_NEAR(placed.Start.y, 0.301, 1e-6);
    EXPECT_NEAR(placed.Start.z, 0.3, 1e-6);
    EXPECT_NEAR(placed.Direction.y, 1, 1e-6);
    EXPECT_NEAR(placed.Depth, 0.01, 1e-12);
    EXPECT_EQ(placed.Flag, 1);

    // A 5 mm hole 10 mm deep starting 2 mm above a 16 mm panel: on the face, 8 mm deep.
    CFurnitureTree tree;
    CDataNode *panel = AddBox(tree, {0.6f, 0.016f, 0.4f});
    D3DVECTOR max, min;
    GetNodeBounds(panel, max, min);
    const float x = (max.x + min.x) / 2, z = (max.z + min.z) / 2;
    THoleFurniture hole = Hole({x, max.y + 0.002f, z}, {0, -1, 0}, 0.005, 0.01);
    const std::vector<TDepthRange> parts = CollectHoleDepths(panel, hole);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(parts[0].Entry, 0.002, 1e-6);
    EXPECT_NEAR(parts[0].Exit, 0.018, 1e-6);
    ASSERT_TRUE(ClipHole(hole, min, max, parts, nullptr));
    EXPECT_NEAR(hole.Start.y, max.y, 1e-6);
    EXPECT_NEAR(hole.Depth, 0.008, 1e-6);
    // Deeper than the panel: cut at its far face.
    THoleFurniture through = Hole({x, max.y, z}, {0, -1, 0}, 0.005, 0.03);
    ASSERT_TRUE(ClipHole(through, min, max, CollectHoleDepths(panel, through), nullptr));
    EXPECT_NEAR(through.Depth, 0.016, 1e-6);
    // Dropped: beside the panel, ending before it, and too short once cut.
    struct TCase {
        THoleFurniture Hole;
        const char *What;
    } dropped[] = {
        {Hole({max.x + 0.1f, max.y, z}, {0, -1, 0}, 0.005, 0.01), "beside"},
        {Hole({x, max.y + 0.02f, z}, {0, 1, 0}, 0.005, 0.01), "away from it"},
        {Hole({x, max.y + 0.0005f, z}, {0, -1, 0}, 0.005, 0.0012), "0.7 mm left"},
    };
    for (TCase &k : dropped) EXPECT_FALSE(ClipHole(k.Hole, min, max, CollectHoleDepths(panel, k.Hole), nullptr)) << k.What;
    // Several parts leave the hole whole; a placement moves it afterwards.
    THoleFurniture whole = Hole({x, max.y + 0.002f, z}, {0, -1, 0}, 0.005, 0.01);
    D3DMATRIX shift{};
    shift._11 = shift._22 = shift._33 = shift._44 = 1;
    shift._41 = 1;
    ASSERT_TRUE(ClipHole(whole, min, max, {{0.002, 0.018}, {0.0, 0.05}}, &shift));
    EXPECT_NEAR(whole.Depth, 0.01, 1e-12);
    EXPECT_NEAR(whole.Start.x, x + 1, 1e-6);
    EXPECT_NEAR(whole.Start.y, max.y + 0.002, 1e-6);
}

// The parts counted without a hole are the ranges a hole gets: a panel, a group of two with a
// group of one inside it, and a leaf without a mesh, which gives none.
TEST(DraftHoles, ThePartCountIsTheNumberOfDepthRangesOfAnyHole)
{
    CFurnitureTree tree;
    CDataNode *panel = AddBox(tree, {0.6f, 0.016f, 0.4f});
    CDataNode *inner = AddBox(tree, {0.1f, 0.1f, 0.1f});
    tree.DeselectAll();
    tree.Select(inner);
    CRootNode *single = tree.Group();
    ASSERT_TRUE(single);
    CDataNode *second = AddBox(tree, {0.2f, 0.3f, 0.1f});
    CDataNode *empty = tree.AddData(new CFurnitureBrush(shkaf{}));
    tree.DeselectAll();
    tree.Select(single);
    tree.Select(second);
    tree.Select(empty);
    CRootNode *outer = tree.Group();
    ASSERT_TRUE(outer);
    tree.DeselectAll();
    tree.ApplyAllMatrices();
    const THoleFurniture holes[] = {Hole({0.1f, 0.5f, 0.1f}, {0, -1, 0}, 0.005, 0.01),
                                    Hole({-2, 0, 0}, {0.6f, 0, 0.8f}, 0.008, 0.03)};
    const struct {
        CFurnitureNode *Node;
        std::size_t Parts;
    } cases[] = {{panel, 1}, {single, 1}, {outer, 2}, {empty, 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(HoleDepthPartCount(c.Node), c.Parts);
        for (const THoleFurniture &hole : holes) EXPECT_EQ(CollectHoleDepths(c.Node, hole).size(), c.Parts);
    }
}

TEST(DraftHoles, OnlyHolesOpeningTowardTheViewerAreDrawnOnAPanel)
{
    // A 16 mm panel lying flat, seen from above.
    const D3DVECTOR up{0, 1, 0};
    const double top = 0.016;
    struct TCase {
        THoleFurniture Hole;
        bool Panel, Drawn;
    } cases[] = {
        {Hole({0, 0, 0}, {0, 1, 0}, 0.005, 0.01), true, false},       // from below, short of the top
        {Hole({0, 0, 0}, {0, 1, 0}, 0.005, 0.016), true, true},       // from below, through
        {Hole({0, 0.016f, 0}, {0, -1, 0}, 0.005, 0.01), true, true},  // from the top
        {Hole({0, 0.008f, 0}, {1, 0, 0}, 0.005, 0.01), true, true},   // into an edge
        {Hole({0, 0, 0}, {0, 1, 0}, 0.005, 0.01), false, true},       // no panel: every hole
    };
    for (const TCase &k : cases) EXPECT_EQ(HoleFacesViewer(k.Hole, up, top, k.Panel), k.Drawn) << k.Hole.Start.y << " " << k.Hole.Direction.y;
}

TEST(DraftHoles, ACalloutOnAHoleReadsItsSizeAndHowManyShareIt)
{
    std::vector<THoleFurniture> holes;
    for (int i = 0; i < 4; ++i) holes.push_back(Hole({0.1f * float(i), 0, 0}, {0, -1, 0}, 0.005, 0.0100002));
    holes.push_back(Hole({0.5f, 0, 0}, {0, -1, 0}, 0.008, 0.01));
    QString upper, lower;
    HoleNoteLines(holes, 2, upper, lower);
    const QLocale locale;
    EXPECT_EQ(upper, locale.toString(5.0, 'f', 1) + QStringLiteral("x") + locale.toString(10.0, 'f', 1));
    EXPECT_EQ(lower, QStringLiteral("4 отв."));
    HoleNoteLines(holes, 4, upper, lower);
    EXPECT_EQ(lower, QStringLiteral("1 отв."));

    // Placed on the third hole's segment, the callout fills both its texts.
    Dimensions::TSizeBaze base(nullptr);
    base.NoteBelow = false;
    Dimensions::TSizeNote note(&base, 0, nullptr);
    MakeHoleNoteText(note, holes, 2);
    const Dimensions::TText3D &a = *note.Texts[0], &b = *note.Texts[1];
    ASSERT_EQ(a.Runs().size(), 2u);
    EXPECT_EQ(a.Runs()[0].Format.FaceName(), QStringLiteral("Symbol"));
    EXPECT_EQ(a.Runs()[0].Text, QString(QChar(0xC6)));
    EXPECT_EQ(a.Runs()[1].Text, locale.toString(5.0, 'f', 1) + QStringLiteral("x") + locale.toString(10.0, 'f', 1));
    EXPECT_EQ(a.Runs()[1].Format.FaceName(), base.DefaultFormat.FaceName());
    EXPECT_EQ(b.Text(), QStringLiteral("4 отв."));
    EXPECT_TRUE(a.Visible);
    EXPECT_TRUE(b.Visible);
}

}
