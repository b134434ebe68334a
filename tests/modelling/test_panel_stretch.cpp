// Stretching an analysed cabinet along x: sides across the axis move whole, shelves along it are
// lengthened at their ends, free partitions follow by the chosen mode, and the limits refuse a
// plan before anything changes.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoTree.h"
#include "modelling/PanelStretch.h"

#include <cmath>

namespace {

constexpr float StretchW = 0.6f, StretchH = 0.7f, StretchD = 0.5f;

struct TXRange {
    double Low, High;
};

class PanelStretchTest : public PanelFixture {
protected:
    // Two sides, a bottom and a top between them, and free partitions standing on the bottom
    // (their left faces at the given x).
    void BuildCabinet(std::vector<float> partitions = {}, float width = StretchW)
    {
        Left = Board(BoxBoard(0, 0, 0, T, StretchH, StretchD, 0), QStringLiteral("left"));
        Right = Board(BoxBoard(width - T, 0, 0, T, StretchH, StretchD, 0), QStringLiteral("right"));
        Bottom = Board(BoxBoard(T, 0, 0, width - 2 * T, T, StretchD, 1), QStringLiteral("bottom"));
        Top = Board(BoxBoard(T, StretchH - T, 0, width - 2 * T, T, StretchD, 1), QStringLiteral("top"));
        std::initializer_list<CFurnitureNode *> base = {Left, Right, Bottom, Top};
        scene->DeselectAll();
        for (CFurnitureNode *n : base) scene->Select(n);
        for (float x : partitions) {
            Partitions.push_back(Board(BoxBoard(x, T, 0, T, StretchH - 2 * T, StretchD, 0), QStringLiteral("partition")));
            scene->Select(Partitions.back());
        }
        Cabinet = scene->Group();
        std::vector<TInfoFurnitureNode *> roots{Info(Cabinet)};
        InfoJoints::AnalyseJoints(roots);
        Surfaces = TSurfaceSet::Build(Info(Cabinet), {1, 0, 0});
    }
    // The surface through x (a plane across the x axis).
    TransformSurface *At(double x)
    {
        for (TransformSurface *s : Surfaces->Surfaces())
            if (std::fabs(TransformSurface::PlanePoint(*s).x - x) < 1e-5) return s;
        ADD_FAILURE() << "no surface at x = " << x;
        return nullptr;
    }
    bool Stretch(TransformSurface *a, TransformSurface *b, double distance, QStringList *message = nullptr,
                 uint8_t *flags = nullptr)
    {
        const bool done = TransformSurface::Transform(Settings, Plan, a, b, &distance, message, flags);
        tree->UpdateTopLevelNodes();
        return done;
    }
    // The leaf's extent along x in world space.
    TXRange XRange(CFurnitureNode *leaf)
    {
        const D3DMATRIX &world = leaf->GetAbout()->m_mWorld;
        TXRange r{1e9, -1e9};
        for (const ObjVertex &v : leaf->GetData()->pData->parts[0].vertices) {
            const double x = InfoAnalysis::WorldPoint({v.x, v.y, v.z}, world).x;
            r.Low = std::min(r.Low, x);
            r.High = std::max(r.High, x);
        }
        return r;
    }
    void ExpectRange(CFurnitureNode *leaf, double low, double high, const char *what)
    {
        const TXRange r = XRange(leaf);
        EXPECT_NEAR(r.Low, low, 1e-5) << what;
        EXPECT_NEAR(r.High, high, 1e-5) << what;
    }

    TransformSurface::TSettings Settings;
    TransformSurface::TPlan Plan;
    CDataNode *Left = nullptr, *Right = nullptr, *Bottom = nullptr, *Top = nullptr;
    std::vector<CDataNode *> Partitions;
    CRootNode *Cabinet = nullptr;
    std::unique_ptr<TSurfaceSet> Surfaces;
};

TEST_F(PanelStretchTest, SurfacesFallAlongTheAxisWithTheBaseLowest)
{
    BuildCabinet();
    const auto &group = Surfaces->Surfaces();
    ASSERT_EQ(group.size(), 4u);
    const double want[] = {StretchW, StretchW - T, T, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(TransformSurface::PlanePoint(*group[i]).x, want[i], 1e-5);
    // The inner surfaces hold a side's face and the ends of the bottom and the top.
    EXPECT_EQ(group[1]->Planes.size(), 3u);
    EXPECT_EQ(TransformSurface::LastInGroup(*group[0]), group[3]);
    EXPECT_NEAR(TransformSurface::Distance(*group[0], *group[3]), StretchW, 1e-6);
    EXPECT_TRUE(TransformSurface::FacesToward(*group[2], *group[1]) != TransformSurface::FacesToward(*group[3], *group[1]));
}

// Measured across the whole object, both sides move by half whatever the mode; the shelves
// grow at both ends; the same distance again changes nothing.
TEST_F(PanelStretchTest, AcrossTheWholeObjectBothSidesMoveHalf)
{
    for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(mode));
        Settings.Mode = mode;
        BuildCabinet();
        uint8_t flags = 0xFF;
        ASSERT_TRUE(Stretch(At(0), At(StretchW), StretchW, nullptr, &flags));
        EXPECT_EQ(flags, 0);
        ExpectRange(Left, 0, T, "left unchanged");
        ASSERT_TRUE(Stretch(At(0), At(StretchW), StretchW + 0.04, nullptr, &flags));
        EXPECT_EQ(flags, TransformSurface::MovesA | TransformSurface::MovesB);
        ExpectRange(Left, -0.02, T - 0.02, "left");
        ExpectRange(Right, StretchW + 0.02 - T, StretchW + 0.02, "right");
        ExpectRange(Bottom, T - 0.02, StretchW - T + 0.02, "bottom");
        ExpectRange(Top, T - 0.02, StretchW - T + 0.02, "top");
        scene->DeleteAll();
        Partitions.clear();
    }
}

// Five components: the sides and three free partitions. Grown by 40 mm from side to side with
// the proportion rule, the partitions move -10, 0 and +10 mm along the right side's normal.
TEST_F(PanelStretchTest, PartitionsBetweenTheSidesMoveInProportion)
{
    BuildCabinet({0.15f, 0.3f, 0.45f});
    ASSERT_EQ(Surfaces->Surfaces().size(), 10u);
    ASSERT_TRUE(Stretch(At(StretchW), At(0), StretchW + 0.04));
    ExpectRange(Right, StretchW - T + 0.02, StretchW + 0.02, "right");
    ExpectRange(Partitions[2], 0.46, 0.46 + T, "partition at 0.45");
    ExpectRange(Partitions[1], 0.3, 0.3 + T, "partition at 0.30");
    ExpectRange(Partitions[0], 0.14, 0.14 + T, "partition at 0.15");
    ExpectRange(Left, -0.02, T - 0.02, "left");

    // The minimum rule leaves them where they stand; every rule keeps them apart from the sides.
    scene->DeleteAll();
    Partitions.clear();
    Settings.UniformMove = 0;
    BuildCabinet({0.15f, 0.3f, 0.45f});
    ASSERT_TRUE(Stretch(At(StretchW), At(0), StretchW + 0.04));
    ExpectRange(Partitions[0], 0.15, 0.15 + T, "kept at 0.15");
    ExpectRange(Right, StretchW - T + 0.02, StretchW + 0.02, "right");
}

// One partition (left face at p) and the right side's outer face as the other surface: the side
// is an end, so only the partition moves; its gap to the side's inner face becomes L - 2T.
// The limit of 0 with its check off still refuses an overlap; a gap already below the limit may
// shrink as long as it stays open.
TEST_F(PanelStretchTest, TheMinimumDistanceRefusesBeforeAnythingMoves)
{
    const double stand = StretchW - 2 * T - 0.04;  // 40 mm from the right side
    struct Case {
        const char *Name;
        bool UseMinDistance;
        double Partition, NewDistance;
        bool Applied;
    } cases[] = {
        {"a gap of 30 mm against 50", true, 0.3, 2 * T + 0.03, false},
        {"the check off", false, 0.3, 2 * T + 0.03, true},
        {"the check off, an overlap", false, 0.3, 2 * T - 0.01, false},
        {"already 40 mm, shrinking to 30", true, stand, 2 * T + 0.03, true},
        {"already 40 mm, closing", true, stand, 2 * T - 0.001, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings = {};
        Settings.UseMinDistance = c.UseMinDistance;
        BuildCabinet({float(c.Partition)});
        QStringList message;
        const bool done = Stretch(At(StretchW), At(c.Partition), c.NewDistance, &message);
        EXPECT_EQ(done, c.Applied);
        const double left = c.Applied ? StretchW - c.NewDistance : c.Partition;
        ExpectRange(Partitions[0], left, left + T, "partition");
        ExpectRange(Right, StretchW - T, StretchW, "right side stays");
        if (!c.Applied) { EXPECT_EQ(message, TransformSurface::Message(1)); }
        scene->DeleteAll();
        Partitions.clear();
    }
}

// The shelves may not become shorter than the minimum panel size (its check off: not negative).
// A fault of the arithmetic (a distance that is no number) is refused with the third message.
TEST_F(PanelStretchTest, TheMinimumPanelSizeAndAFaultRefuse)
{
    struct Case {
        const char *Name;
        bool UseMinPanel;
        double NewDistance;
        QStringList Message;  // empty: applied
    } cases[] = {
        {"shelves of 44 mm against 50", true, 0.08, TransformSurface::Message(2)},
        {"the check off", false, 0.08, {}},
        {"no number", true, std::nan(""), TransformSurface::Message(3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings = {};
        Settings.UseMinDistance = false;
        Settings.UseMinPanel = c.UseMinPanel;
        BuildCabinet();
        QStringList message;
        EXPECT_EQ(Stretch(At(0), At(StretchW), c.NewDistance, &message), c.Message.isEmpty());
        EXPECT_EQ(message, c.Message);
        const double shrink = c.Message.isEmpty() ? (StretchW - c.NewDistance) / 2 : 0;
        ExpectRange(Bottom, T + shrink, StretchW - T - shrink, "bottom");
        scene->DeleteAll();
    }
    EXPECT_EQ(TransformSurface::Message(1),
              (QStringList{"ОШИБКА!", "Нарушение ограничения минимального", "расстояния между панелями."}));
}

// A partition 1 mm from the right side follows the side only while gaps of at least 1 mm count.
TEST_F(PanelStretchTest, ANeighbourOneMillimetreAwayFollowsOnlyAcrossAllowedGaps)
{
    const float p = StretchW - 2 * T - 0.001f;
    struct Case {
        const char *Name;
        bool UseGap;
        double Gap, Moved;
    } cases[] = {{"gaps of 10 mm", true, 0.01, 0.02}, {"gaps of 0.5 mm", true, 0.0005, 0}, {"gaps off", false, 0.01, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings = {};
        Settings.UseGap = c.UseGap;
        Settings.Gap = c.Gap;
        BuildCabinet({p});
        ASSERT_TRUE(Stretch(At(0), At(StretchW), StretchW + 0.04));
        ExpectRange(Partitions[0], p + c.Moved, p + T + c.Moved, "partition");
        scene->DeleteAll();
        Partitions.clear();
    }
}

// A cabinet part cut by a moved surface moves whole, with every surface up to its far end; a
// plain panel there is lengthened or shortened at that end only.
TEST_F(PanelStretchTest, ACabinetPartMovesWholeWhereAPanelIsLengthened)
{
    for (bool part : {false, true}) {
        SCOPED_TRACE(part ? "the bottom a cabinet part" : "a plain bottom");
        BuildCabinet();
        if (part) Info(Bottom)->Settings.Flags |= TInfoFurnitureNode::RoleCupboardPart;
        ASSERT_TRUE(Stretch(At(0), At(StretchW), StretchW + 0.04));
        const TXRange bottom = XRange(Bottom);
        EXPECT_NEAR(bottom.High - bottom.Low, StretchW - 2 * T + (part ? 0 : 0.04), 1e-5);
        int moves = 0, shifts = 0;
        for (const auto &n : Plan.NodeOffsets) moves += n.Node == Info(Bottom);
        for (const auto &e : Plan.EdgeOffsets) shifts += e.Plane->Node() == Info(Bottom);
        EXPECT_EQ(moves > 0, part);
        EXPECT_EQ(shifts, part ? 0 : 2);
        scene->DeleteAll();
    }
}

// A shelf fixed to the left side only, its right end slanted: that end lies in no surface of the
// axis, so its size is not checked (and nothing fails for the missing far surface).
TEST_F(PanelStretchTest, APanelEndWithoutAFarSurfaceIsNotChecked)
{
    Left = Board(BoxBoard(0, 0, 0, T, StretchH, StretchD, 0), QStringLiteral("left"));
    // The cap in (depth, x), thickness along y: a cyclic turn of the axes keeps the winding.
    TCap cap;
    cap.Points = {{0, T}, {StretchD, T}, {StretchD, 0.2f}, {0, 0.3f}};
    cap.Triangles = {{0, 1, 2}, {0, 2, 3}};
    cap.Loops = {{0, 1, 2, 3}};
    shkaf shelf = Extrude(cap, T);
    for (ObjVertex &v : shelf.parts[0].vertices) v = {v.y, v.z + 0.3f, v.x};
    Bottom = Board(shelf, QStringLiteral("shelf"));
    scene->DeselectAll();
    scene->Select(Left);
    scene->Select(Bottom);
    Cabinet = scene->Group();
    std::vector<TInfoFurnitureNode *> roots{Info(Cabinet)};
    InfoJoints::AnalyseJoints(roots);
    Surfaces = TSurfaceSet::Build(Info(Cabinet), {1, 0, 0});
    ASSERT_TRUE(Stretch(At(0), At(T), 0.03));
}

// The screen line of a surface across x in a view looking along z: its first direction in the
// surface (along z) shows as a point, so the line runs along y, over the whole view's height.
TEST(PanelStretchScreen, ASurfaceSeenEdgeOnIsDrawnAlongItsSecondDirection)
{
    TransformSurface s;
    s.Normal[0] = 1;
    s.D = -0.5;  // x = 0.5
    const auto project = [](const D3DVECTOR &p, float &x, float &y) {
        x = 100 + 200 * p.x;
        y = 300 - 200 * p.y;
    };
    const RECT view{50, 20, 450, 420};
    int32_t line[4];
    TransformSurface::ScreenAxis(s, project, view, line);
    EXPECT_EQ(std::vector<int32_t>(line, line + 4), (std::vector<int32_t>{150, 0, 150, 400}));
    // A surface across y: a horizontal line over the whole width.
    TransformSurface floor;
    floor.Normal[1] = 1;
    TransformSurface::ScreenAxis(floor, project, view, line);
    EXPECT_EQ(std::vector<int32_t>(line, line + 4), (std::vector<int32_t>{0, 280, 400, 280}));
}

// One undo step takes the whole stretch back.
TEST_F(PanelStretchTest, UndoRestoresEveryPanel)
{
    UndoRedo::CreateUndoStack(100);
    BuildCabinet({0.3f});
    const TXRange left = XRange(Left), bottom = XRange(Bottom), partition = XRange(Partitions[0]);
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoPosition, QStringLiteral("Трансформация"));
    UndoRedo::EnableKind(TInfoFurnitureNode::UndoMesh);
    ASSERT_TRUE(Stretch(At(0), At(StretchW), StretchW + 0.1));
    UndoRedo::EndAdd(nullptr);
    ExpectRange(Left, left.Low - 0.05, left.High - 0.05, "stretched");
    ASSERT_TRUE(UndoRedo::Undo());
    tree->UpdateTopLevelNodes();
    ExpectRange(Left, left.Low, left.High, "left back");
    ExpectRange(Bottom, bottom.Low, bottom.High, "bottom back");
    ExpectRange(Partitions[0], partition.Low, partition.High, "partition back");
    UndoRedo::DestroyUndoStack();
}

}
