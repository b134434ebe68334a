// Cornice runs along furniture tops, and the tool that places a profile on every piece.
#include "InfoTreeTestUtil.h"
#include "NodeShapes.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "regimes/CrownPlace.h"
#include "scene/FurnitureAbout.h"

#include <gtest/gtest.h>

namespace test_crown_place {
using TVertex = TCrownPlace::TVertex;

// The top and bottom corners of a box (each twice, as meshes keep a copy per face), plus a
// vertex a little below the top that must not shape the ring.
std::vector<TVertex> BoxTop(float x0, float x1, float z0, float z1, float h)
{
    std::vector<TVertex> v;
    for (int copy = 0; copy < 2; ++copy)
        for (const float y : {0.f, h})
            for (const auto &[x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) v.push_back({{x, y, z}, {0, 1, 0}});
    v.push_back({{(x0 + x1) / 2, h - 0.006f, z0 - 0.5f}, {0, 1, 0}});
    return v;
}

struct TRunCase {
    const char *name;
    std::vector<std::array<float, 4>> boxes; // x0, x1, z0, z1 at height 0.9
    size_t rings, pieces;
};

// Plan points of the run's pieces in walking order, in millimetres.
std::vector<std::array<int, 4>> Pieces(const TCrownPlace &crown)
{
    std::vector<std::array<int, 4>> out;
    for (const TCrownPlace::segment_ *s : crown.Run())
        out.push_back({int(std::lround(s->start.x * 1000)), int(std::lround(s->start.z * 1000)),
                       int(std::lround(s->end.x * 1000)), int(std::lround(s->end.z * 1000))});
    return out;
}

TEST(CrownRuns, PiecesAlongTheTopsOfTheChosenBoxes)
{
    for (const TRunCase &c : {TRunCase{"one box", {{0, 1, 0, 0.6f}}, 1, 3},
                              TRunCase{"two equal boxes", {{0, 1, 0, 0.6f}, {1, 2, 0, 0.6f}}, 2, 3},
                              TRunCase{"boxes apart", {{0, 1, 0, 0.6f}, {3, 4, 0, 0.6f}}, 2, 3}}) {
        TCrownPlace crown;
        for (const auto &b : c.boxes) crown.AddObjectRing(BoxTop(b[0], b[1], b[2], b[3], 0.9f), {b[0], 0, b[2]}, {b[1], 0.9f, b[3]}, IdentityMatrix());
        ASSERT_EQ(crown.RingCount(), c.rings) << c.name;
        // Every ring lies at the top, four corners (the low vertex shaped nothing).
        for (size_t r = 0; r < crown.RingCount(); ++r) {
            const std::vector<D3DVECTOR> ring = crown.Ring(r);
            EXPECT_EQ(ring.size(), 4u) << c.name;
            for (const D3DVECTOR &p : ring) EXPECT_FLOAT_EQ(p.y, 0.9f);
        }
        crown.BuildRun();
        crown.MergeParallel();
        EXPECT_EQ(crown.Run().size(), c.pieces) << c.name;
        // No piece runs along a back (z = 0.6) and each meets the one walked before it.
        const std::vector<TCrownPlace::segment_ *> run = crown.Run();
        for (size_t i = 0; i < run.size(); ++i) {
            EXPECT_FALSE(std::fabs(run[i]->start.z - 0.6f) < 1e-4f && std::fabs(run[i]->end.z - 0.6f) < 1e-4f) << c.name;
            if (i > 0) {
                EXPECT_LT(DistanceBetweenPoints3(run[i]->end, run[i - 1]->start), 1e-4) << c.name;
            }
        }
    }
    // Two equal boxes: one front piece from x 0 to 2 between the two outer sides.
    TCrownPlace crown;
    for (const float x : {0.f, 1.f}) crown.AddObjectRing(BoxTop(x, x + 1, 0, 0.6f, 0.9f), {x, 0, 0}, {x + 1, 0.9f, 0.6f}, IdentityMatrix());
    crown.BuildRun();
    crown.MergeParallel();
    const auto pieces = Pieces(crown);
    ASSERT_EQ(pieces.size(), 3u);
    const auto &front = pieces[1];
    EXPECT_EQ(std::abs(front[0] - front[2]), 2000);
    EXPECT_EQ(front[1], 0);
    EXPECT_EQ(front[3], 0);
}

TEST(CrownRuns, TopsWithoutAnOutlineAddNoRing)
{
    // A line, a point, three points on one line, nothing within the top band: none of them
    // encloses a top, and none may keep the hull or the simplification going round.
    const std::vector<std::vector<D3DVECTOR>> tops{
        {{0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}},
        {{0.5f, 1, 0.5f}, {0.5f, 1, 0.5f}},
        {{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {0.5f, 1, 0.5f}},
        {{0, 0.2f, 0}, {1, 0.2f, 0}, {0, 0.2f, 1}},
        {},
    };
    for (const auto &top : tops) {
        std::vector<TVertex> v;
        for (const D3DVECTOR &p : top) v.push_back({p, {0, 1, 0}});
        TCrownPlace crown;
        crown.AddObjectRing(v, {0, 0, 0}, {2, 1, 2}, IdentityMatrix());
        EXPECT_EQ(crown.RingCount(), 0u) << top.size();
        crown.BuildRun();
        EXPECT_TRUE(crown.Run().empty());
    }
    // A nearly straight corner goes in the simplification: the ring keeps the four corners.
    std::vector<TVertex> v = BoxTop(0, 1, 0, 1, 1);
    v.push_back({{0.5f, 1, 0.0001f}, {0, 1, 0}});
    TCrownPlace crown;
    crown.AddObjectRing(v, {0, 0, 0}, {1, 1, 1}, IdentityMatrix());
    ASSERT_EQ(crown.RingCount(), 1u);
    EXPECT_EQ(crown.Ring(0).size(), 4u);
}

TEST(CrownRuns, MitreNamesFollowTheHalfAngles)
{
    const double q = 3.14159265358979323846 / 4;
    struct Case {
        double hs, he;
        const char *suffix;
    };
    for (const Case c : {Case{q, q, "(Лев:45-внешний/Прав:45-внешний)"}, Case{-q, q, "(Лев:45-внешний/Прав:45-внутренний)"},
                         Case{0, -q, "(Лев:45-внутренний)"}, Case{q, 0, "(Прав:45-внешний)"},
                         Case{q / 3, 0, "(Прав:15-внешний)"}, Case{0, 0, ""}})
        EXPECT_EQ(TCrownPlace::MitreSuffix(c.hs, c.he), QString::fromUtf8(c.suffix)) << c.suffix;

    // A piece between two right-angled corners has a half-angle of 45° at both ends; a piece
    // at an open end is square there.
    TCrownPlace::segment_ before{{0, 0, 0}, {1, 0, 0}}, piece{{1, 0, 0}, {1, 0, 1}}, after{{1, 0, 1}, {0, 0, 1}};
    piece.prev = &before;
    piece.next = &after;
    before.next = &piece;
    double hs = 0, he = 0;
    TCrownPlace::MitreAngles(piece, false, hs, he);
    EXPECT_NEAR(std::fabs(hs), q, 1e-9);
    EXPECT_NEAR(std::fabs(he), q, 1e-9);
    TCrownPlace::MitreAngles(before, false, hs, he);
    EXPECT_EQ(hs, 0);
    EXPECT_NE(he, 0);
}

class CrownTool : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        UndoRedo::CreateUndoStack(10);
        for (uint32_t kind : {1u, 2u, 3u}) UndoRedo::EnableKind(kind);
        crown.Host.Pick = [this](int x, int) -> CFurnitureNode * {
            return x >= 0 && x < int(boxes.size()) ? boxes[size_t(x)] : nullptr;
        };
        crown.Host.ScreenToFloor = [](int x, int y, float &fx, float &fz) {
            fx = float(x) / 100;
            fz = float(y) / 100;
        };
        crown.Host.LookDown = [this] { return lookDown; };
    }
    void TearDown() override
    {
        UndoRedo::DestroyUndoStack();
        InfoTreeFixture::TearDown();
    }
    // A catalogue cabinet: one panel whose top is the box's top.
    CDataNode *Cabinet(float x0, float x1)
    {
        CDataNode *leaf = scene->AddData(new CFurnitureBrush(BoxShape(x0, 0, 0, x1, 0.9f, 0.6f)));
        leaf->GetData()->m_pMesh = engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        CFurnitureAbout *about = leaf->GetAbout();
        about->m_Product.name = QStringLiteral("к");
        about->m_Product.article = QStringLiteral("A-1");
        about->m_vMin = {x0, 0, 0};
        about->m_vMax = {x1, 0.9f, 0.6f};
        InfoFurniture::AnalyseInfoNode(scene.get(), leaf->GetKey());
        return leaf;
    }
    // The profile product: a bar 1 m long along x, its pivot in the middle.
    int InsertProfile(CFurnitureTree *tree)
    {
        ++insertions;
        CDataNode *leaf = tree->AddData(new CFurnitureBrush(BoxShape(-0.5f, 0, 0, 0.5f, 0.08f, 0.05f)));
        leaf->GetData()->m_pMesh = engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        CFurnitureAbout *about = leaf->GetAbout();
        about->m_Product.name = QStringLiteral("Карниз");
        about->m_Product.article = QStringLiteral("412");
        about->m_vMin = {-0.5f, 0, 0};
        about->m_vMax = {0.5f, 0.08f, 0.05f};
        about->m_vPivot = {0, 0, 0.025f};
        InfoFurniture::AnalyseInfoNode(tree, leaf->GetKey());
        return 0; // the newest node comes first
    }
    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (int i = 0; i < scene->Count(); ++i) names.push_back(scene->GetNodeAt(i)->GetAbout()->m_Product.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    TCrownPlace crown;
    std::vector<CFurnitureNode *> boxes;
    float lookDown = 0;
    int insertions = 0;
};

TEST_F(CrownTool, ChosenCabinetsGetOneProfilePerPieceInOneUndoStep)
{
    boxes = {Cabinet(0, 1), Cabinet(1, 2)};
    // Other articles and other trees are left to the catalogue.
    EXPECT_FALSE(crown.OnInsertProduct(scene.get(), QStringLiteral("100"), {}));
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("412"), [this](CFurnitureTree *t) { return InsertProfile(t); }));
    EXPECT_TRUE(crown.IsActive());
    EXPECT_FALSE(crown.IsDrawing());

    crown.MouseMove(0, 0, 0);
    EXPECT_TRUE(crown.FHover);
    crown.MouseDown(0, 0, 0);
    crown.MouseDown(0, 1, 0);
    crown.MouseDown(0, 1, 0); // chosen once
    crown.MouseDown(0, 7, 0); // nothing there
    EXPECT_EQ(crown.Chosen().size(), 2u);
    EXPECT_EQ(crown.Outlines().size(), 3 * 12u); // hover box and both chosen boxes

    crown.MouseDown(1, 7, 0);
    EXPECT_FALSE(crown.IsActive());
    EXPECT_EQ(insertions, 1);
    // Three copies (side, the merged front, side); the template is gone.
    ASSERT_EQ(scene->Count(), 5);
    std::vector<QString> names = Names();
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const QString &n) { return n.startsWith(QStringLiteral("Карниз(")); }), 3);
    const QString front = QStringLiteral("Карниз(Лев:45-");
    // The front piece is 2 m long and mitred at both ends.
    bool found = false;
    for (int i = 0; i < scene->Count(); ++i) {
        CFurnitureAbout *about = scene->GetNodeAt(i)->GetAbout();
        if (!about->m_Product.name.startsWith(front) || !about->m_Product.name.contains(QStringLiteral("Прав:"))) continue;
        found = true;
        // 2 m plus at most the two mitres' reach across the 5 cm profile.
        EXPECT_GE(double(about->m_Product.width), 2000) << about->m_Product.name.toStdString();
        EXPECT_LE(double(about->m_Product.width), 2100) << about->m_Product.name.toStdString();
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Установка профилей"));

    // Undo takes the copies away and never brings the template back.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(scene->Count(), 2);
    names = Names();
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("к"), QStringLiteral("к")}));
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(scene->Count(), 5);
}

TEST_F(CrownTool, NoProfileNodeMeansNothingPlacedAndNoUndoStep)
{
    boxes = {Cabinet(0, 1)};
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("411"), [this](CFurnitureTree *) {
        ++insertions;
        return -1;
    }));
    crown.MouseDown(0, 0, 0);
    crown.MouseDown(1, 0, 0);
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(scene->Count(), 1);
    EXPECT_FALSE(UndoRedo::CanUndo());
    EXPECT_FALSE(crown.IsActive());

    // Nothing chosen: no run, no insertion at all.
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("411"), [this](CFurnitureTree *t) { return InsertProfile(t); }));
    crown.MouseDown(1, 9, 0);
    EXPECT_EQ(insertions, 1);
    EXPECT_FALSE(UndoRedo::CanUndo());
}

TEST_F(CrownTool, DrawingOnThePlan)
{
    boxes = {Cabinet(0, 1)};
    lookDown = 1;
    const auto insert = [this](CFurnitureTree *t) { return InsertProfile(t); };

    // A right click after a single click places nothing and ends the tool.
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("411"), insert));
    EXPECT_TRUE(crown.IsDrawing());
    crown.MouseDown(0, 50, 50);
    crown.MouseDown(1, 50, 50);
    EXPECT_FALSE(crown.IsActive());
    EXPECT_EQ(insertions, 0);

    // With Shift the piece following the cursor keeps to the axis it moved further along.
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("411"), insert));
    crown.MouseDown(0, 0, 0); // on the cabinet: its top gives the height
    crown.MouseMove(0, 200, 0);
    crown.MouseDown(0, 200, 0);
    crown.MouseMove(1, 230, 90);
    ASSERT_NE(crown.FRun, nullptr);
    const TCrownPlace::segment_ *moving = crown.FRun->next;
    ASSERT_NE(moving, nullptr);
    EXPECT_FLOAT_EQ(moving->end.x, 2);
    EXPECT_FLOAT_EQ(moving->end.z, 0.9f);
    const std::vector<TCrownPlace::TLine> lines = crown.Outlines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back().Colour, 0xFFu); // the piece under the cursor
    crown.MouseDown(0, 200, 90);
    crown.MouseDown(1, 0, 0);
    EXPECT_EQ(insertions, 1);
    // Two pieces at the cabinet's top height; the template gone.
    ASSERT_EQ(scene->Count(), 3);
    for (int i = 0; i < scene->Count(); ++i) {
        CFurnitureNode *n = scene->GetNodeAt(i);
        if (n == boxes[0]) continue;
        D3DVECTOR p;
        TransformPoint(p, n->GetAbout()->m_vPivot, n->GetAbout()->m_mWorld);
        EXPECT_NEAR(p.y, 0.9f, 1e-4f);
    }

    // Esc empties the chosen list and the run in either mode.
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("411"), insert));
    crown.MouseDown(0, 0, 0);
    crown.Cancel();
    EXPECT_TRUE(crown.Chosen().empty());
    EXPECT_EQ(crown.FRun, nullptr);
    EXPECT_FALSE(crown.IsActive());
}

TEST_F(CrownTool, AChosenObjectDeletedWhileWaitingDropsOut)
{
    boxes = {Cabinet(0, 1), Cabinet(1, 2)};
    ASSERT_TRUE(crown.OnInsertProduct(scene.get(), QStringLiteral("411"), [this](CFurnitureTree *t) { return InsertProfile(t); }));
    crown.MouseDown(0, 0, 0);
    crown.MouseDown(0, 1, 0);
    ASSERT_EQ(crown.Chosen().size(), 2u);
    scene->RemoveWithInfoAndMeshes(boxes[0]->GetKey());
    boxes.erase(boxes.begin());
    // Only the one still there is outlined, and the cornice runs along it alone.
    EXPECT_EQ(crown.Chosen().size(), 1u);
    EXPECT_EQ(crown.Outlines().size(), 12u);
    crown.MouseDown(1, 9, 0);
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(scene->Count(), 1 + 3);
}

} // namespace test_crown_place
