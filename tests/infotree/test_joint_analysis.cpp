// Joints between panels: classes, the search, their life through rebuilds, saves and undo.
#include "AnalysisInvariants.h"
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "files3ds/C3DSLoader.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureBrush.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace InfoFurniture;
using namespace InfoAnalysis;

namespace {


// A horizontal shelf and an upright standing with its end face on the shelf's top face.
struct JointScene {
    CDataNode *Shelf, *Upright;
};

class JointFixture : public PanelFixture {
protected:
    JointScene Build(float lift, float overhang, bool grouped = true)
    {
        TCap shelfCap = RectCap(0.6f, 0.4f);
        CDataNode *shelf = Board(Extrude(shelfCap, T), QStringLiteral("shelf"));
        // The upright: 0.4 high, 0.3 deep, T thick, its bottom end at the shelf's top.
        TCap cap;
        cap.Points = {{0, 0}, {T, 0}, {T, 0.4f}, {0, 0.4f}};
        cap.Triangles = {{0, 1, 2}, {0, 2, 3}};
        cap.Loops = {{0, 1, 2, 3}};
        // Extruded along z (depth 0.3), turned so that it stands on the shelf's top (z = T).
        shkaf upright = Extrude(cap, 0.3f, false, 0.2f, 0, 0);
        for (ObjVertex &v : upright.parts[0].vertices) {
            const float y = v.y, z = v.z;
            // A quarter turn about x (no mirror: the winding stays outward).
            v.z = T + lift + y;
            v.y = 0.35f - z + overhang;
        }
        CDataNode *up = Board(upright, QStringLiteral("upright"));
        if (grouped) Group({shelf, up});
        return {shelf, up};
    }
    std::vector<TInfoFurnitureNode *> Roots()
    {
        std::vector<TInfoFurnitureNode *> roots;
        for (CFurnitureNode *n = scene->GetFirst(); n; n = n->GetNext())
            if (Info(n)) roots.push_back(Info(n));
        return roots;
    }
    void SetClass(int32_t jointClass)
    {
        Catalogue.JointClass = [jointClass](int32_t) { return jointClass; };
        tree->Parts.Catalogue = &Catalogue;
    }
    TestCatalogue Catalogue;
    // A box board: min corner, sizes, the thin axis; cyclic turns of the axes keep the winding
    // outward.
    static shkaf Box(float x, float y, float z, float sx, float sy, float sz, int thin)
    {
        return BoxBoard(x, y, z, sx, sy, sz, thin);
    }
};

TEST_F(JointFixture, JointClasses)
{
    struct Case {
        const char *Name;
        float Lift, Overhang;
        int32_t Class;
        std::size_t Joints;
    } cases[] = {
        {"touching, class 3", 0, 0, 3, 1},
        {"gap 0.001, class 3", 0.001f, 0, 3, 0},
        {"gap 0.001, gap bits", 0.001f, 0, 0x6 | 0x1, 1},
        {"reaching in 0.001, class 3", -0.001f, 0, 3, 0},
        {"reaching in 0.001, reach bits", -0.001f, 0, 0xA | 0x1, 1},
        {"partly over the edge, class 3", 0, 0.2f, 3, 0},
        {"partly over the edge, partial bit", 0, 0.2f, 3 | 0x20, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetClass(c.Class);
        JointScene s = Build(c.Lift, c.Overhang);
        ASSERT_EQ(Info(s.Shelf)->GetType(), TInfoFurnitureNode::TypePanel);
        ASSERT_EQ(Info(s.Upright)->GetType(), TInfoFurnitureNode::TypePanel);
        InfoJoints::AnalyseJoints(Roots());
        ASSERT_EQ(tree->Joints.size(), c.Joints);
        if (c.Joints == 1) {
            TInfoJoint *joint = tree->Joints.front();
            EXPECT_EQ(joint->FKind, TInfoJoint::KindJoint);
            EXPECT_EQ(joint->GetFace()->Node(), Info(s.Shelf));
            EXPECT_EQ(joint->GetEdge()->Node(), Info(s.Upright));
            EXPECT_EQ(joint->GetEdge()->FInfoPlane->FPlaneKind, TInfoPlane::KindEdge);
            AnalysisInvariants::CheckJoints(tree, Roots());
        }
        scene->DeleteAll();
        EXPECT_TRUE(tree->Joints.empty());
    }
}

// The upright's bottom end (x 0.2 .. 0.2 + T, y 0.05 .. 0.35) on the shelf's top: the joint runs
// along y from the end's low corner, across it along x, and is 0.3 long and T wide; turned and
// moved with the cabinet, the world values follow.
TEST_F(JointFixture, DirectionCrossDirectionStartPointAndSize)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *joint = tree->Joints.front();
    const auto near = [](const D3DVECTOR &got, const D3DVECTOR &want, const char *what) {
        EXPECT_NEAR(got.x, want.x, 1e-5) << what;
        EXPECT_NEAR(got.y, want.y, 1e-5) << what;
        EXPECT_NEAR(got.z, want.z, 1e-5) << what;
    };
    near(joint->GetDirection(), {0, 1, 0}, "direction");
    near(joint->GetCrossDirection(), {1, 0, 0}, "cross direction");
    near(joint->GetStartPoint(), {0.2f + T / 2, 0.05f, T}, "start point");
    const Geometry2D::TPoint2D size = joint->GetSize();
    EXPECT_NEAR(size.x, 0.3, 1e-5);
    EXPECT_NEAR(size.y, T, 1e-5);
    EXPECT_NEAR(joint->GetGap(), 0, 1e-6);
    // The contact in the edge plane's axes (set along the joint by GetSize): as long and as wide
    // as the size says; a face of the upright, across the shelf's top, has none.
    Geometry2D::TPoint2D lo{-1, -1}, hi{-1, -1};
    ASSERT_TRUE(TInfoFigure::GetContactExtents(lo, hi, true, joint->GetEdge(), joint->GetFace()));
    EXPECT_NEAR(hi.x - lo.x, 0.3, 1e-5);
    EXPECT_NEAR(hi.y - lo.y, T, 1e-5);
    const Geometry2D::TPoint2D kept = lo;
    TInfoFigure *side = InfoJoints::NodeFigures(Info(s.Upright), TInfoPlane::KindFace).front();
    EXPECT_FALSE(TInfoFigure::GetContactExtents(lo, hi, true, side, joint->GetFace()));
    EXPECT_EQ(lo.x, kept.x);
    int placement = 7;
    EXPECT_FALSE(joint->GetPlacement(placement));
    EXPECT_EQ(placement, 7);
    // The cabinet turned a quarter about z and moved: both boards go along, the joint stays.
    ASSERT_EQ(Roots().size(), 1u);
    CFurnitureAbout *cabinet = Roots().front()->GetEngineNode()->GetAbout();
    cabinet->m_vAngles = {0, 0, 1.5707964f};
    cabinet->m_vPosition = {1, 2, 3};
    scene->ApplyAllMatrices();
    const D3DMATRIX world = s.Upright->GetAbout()->m_mWorld;
    ASSERT_NE(world._41, 0.0f);
    near(joint->GetWorldDirection(), InfoAnalysis::WorldDirection({0, 1, 0}, world), "world direction");
    near(joint->GetWorldCrossDirection(), InfoAnalysis::WorldDirection({1, 0, 0}, world), "world cross direction");
    near(joint->GetWorldStartPoint(), InfoAnalysis::WorldPoint({0.2f + T / 2, 0.05f, T}, world), "world start point");
}

// The three world getters together give the very bits the getters give one after another, and
// leave the edge's axes as they do, either way along the joint, standing or turned.
TEST_F(JointFixture, TheWorldPlacementIsTheThreeWorldGettersInOne)
{
    // Partly over the shelf's edge: the contact is shorter than the upright's end.
    SetClass(3 | 0x20);
    Build(0, 0.2f);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *joint = tree->Joints.front();
    TInfoPlane *plane = joint->GetEdge()->FInfoPlane;
    ASSERT_EQ(Roots().size(), 1u);
    CFurnitureAbout *cabinet = Roots().front()->GetEngineNode()->GetAbout();
    const auto same = [](const D3DVECTOR &a, const D3DVECTOR &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct Case {
        bool Reversed;
        D3DVECTOR Angles, Position;
    };
    const Case cases[] = {{false, {0, 0, 0}, {0, 0, 0}},
                          {true, {0, 0, 0}, {0, 0, 0}},
                          {false, {0.3f, -0.7f, 1.1f}, {1, 2, 3}},
                          {true, {0.3f, -0.7f, 1.1f}, {1, 2, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.Reversed << ", turned " << c.Angles.z);
        joint->FReversed = c.Reversed;
        cabinet->m_vAngles = c.Angles;
        cabinet->m_vPosition = c.Position;
        scene->ApplyAllMatrices();
        // Axes that no getter would give, so that the first SetAxes has work to do.
        plane->FAxisX = {0.6f, 0.8f, 0};
        plane->FAxisY = {-0.8f, 0.6f, 0};
        const D3DVECTOR axisX = plane->FAxisX, axisY = plane->FAxisY;
        const D3DVECTOR start = joint->GetWorldStartPoint(), direction = joint->GetWorldDirection(),
                        cross = joint->GetWorldCrossDirection();
        const D3DVECTOR afterX = plane->FAxisX, afterY = plane->FAxisY;
        plane->FAxisX = axisX;
        plane->FAxisY = axisY;
        D3DVECTOR p{}, u{}, v{};
        joint->GetWorldPlacement(p, u, v);
        EXPECT_TRUE(same(p, start));
        EXPECT_TRUE(same(u, direction));
        EXPECT_TRUE(same(v, cross));
        EXPECT_TRUE(same(plane->FAxisX, afterX));
        EXPECT_TRUE(same(plane->FAxisY, afterY));
        EXPECT_GT(std::fabs(DotProduct3(u, u)), 0.99f);
    }
}

TEST_F(JointFixture, CollectJointsTakesEachJointOfTheSubtreeOnce)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *joint = tree->Joints.front();
    struct {
        const char *name;
        TInfoFurnitureNode *node;
        std::size_t count;
    } cases[] = {
        {"the group", Info(s.Shelf)->GetParent(), 1},
        {"the face's owner", Info(s.Shelf), 1},
        // The face side decides: the edge's owner alone does not hold it.
        {"the edge's owner", Info(s.Upright), 0},
    };
    for (const auto &c : cases) {
        std::vector<TInfoJoint *> out;
        c.node->CollectJoints(out);
        c.node->CollectJoints(out); // collected again into the same list: still once
        EXPECT_EQ(out.size(), c.count) << c.name;
        if (!out.empty()) { EXPECT_EQ(out.front(), joint) << c.name; }
    }
}

// The tree image finds each node's joints once for the whole write; a node written on its own
// looks them up itself. Both write the same node block, and the image brings the joint back.
TEST_F(JointFixture, JointsComeBackThroughTheTreeImage)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    const auto write = [](auto &&memory) {
        QByteArray bytes(static_cast<qsizetype>(memory(nullptr, MEMORY_COUNT)), '\0');
        auto cursor = TMemoryCursor::ForWrite(bytes);
        EXPECT_EQ(memory(&cursor, MEMORY_WRITE), static_cast<uint32_t>(bytes.size()));
        return bytes;
    };
    const auto treeImage = [&] {
        return write([&](TMemoryCursor *c, int mode) { return tree->Memory(c, mode, 0); });
    };
    const QByteArray image = treeImage();
    const QByteArray edgeOwner =
        write([&](TMemoryCursor *c, int mode) { return Info(s.Upright)->Memory(c, mode, 0); });
    EXPECT_NE(edgeOwner.indexOf("TInfoJoint"), -1);
    EXPECT_NE(image.indexOf(edgeOwner), -1);

    tree->Clear();
    ASSERT_TRUE(tree->Joints.empty());
    auto cursor = TMemoryCursor::ForRead(image);
    tree->Memory(&cursor, MEMORY_READ, 0);
    EXPECT_TRUE(tree->ReadProblems().isEmpty());
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *joint = tree->Joints.front();
    EXPECT_EQ(joint->FaceNode(), Info(s.Shelf));
    EXPECT_EQ(joint->EdgeNode(), Info(s.Upright));
    EXPECT_EQ(treeImage(), image);
}

// The joints' sub-block is registered while a tree analysed with panels holds it: another tree
// coming and going leaves this tree's joints written; with no hold left the node blocks go
// without it.
TEST_F(JointFixture, TheJointsAreWrittenWhileAnAnalysedTreeHoldsThem)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    const auto writesJoint = [&] {
        TInfoFurnitureNode *edgeOwner = Info(s.Upright);
        QByteArray bytes(static_cast<qsizetype>(edgeOwner->Memory(nullptr, MEMORY_COUNT, 0)), '\0');
        auto cursor = TMemoryCursor::ForWrite(bytes);
        edgeOwner->Memory(&cursor, MEMORY_WRITE, 0);
        return bytes.contains("TInfoJoint");
    };
    EXPECT_TRUE(writesJoint());
    {
        CFurnitureTree other(&engine);
        ConnectPanelAnalysis(*InfoFurniture::CreateInfoTree(&other));
    }
    EXPECT_TRUE(writesJoint());
    tree->AnalysisHold.reset();
    EXPECT_FALSE(writesJoint());
    ConnectPanelAnalysis(*tree);
    EXPECT_TRUE(writesJoint());
}

// A node that goes is told by its own tree only, still whole and with its joints gone.
TEST_F(JointFixture, AGoingNodeIsToldByItsOwnTreeAfterItsJointsWent)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    CFurnitureTree other(&engine);
    TInfoFurnitureTree *otherInfo = InfoFurniture::CreateInfoTree(&other);
    ConnectPanelAnalysis(*otherInfo);
    std::vector<TInfoFurnitureNode *> told;
    std::vector<std::size_t> jointsLeft, records;
    int toldOther = 0;
    const Events::TLink mine = tree->Notices.NodeDestroying.Subscribe([&](TInfoFurnitureNode *node) {
        told.push_back(node);
        jointsLeft.push_back(tree->Joints.size());
        records.push_back(node->InfoObjs.size());
    });
    const Events::TLink theirs = otherInfo->Notices.NodeDestroying.Subscribe([&](TInfoFurnitureNode *) { ++toldOther; });
    TInfoFurnitureNode *upright = Info(s.Upright);
    tree->RemoveNode(s.Upright->GetKey(), false);
    EXPECT_EQ(told, std::vector<TInfoFurnitureNode *>{upright});
    EXPECT_EQ(jointsLeft, std::vector<std::size_t>{0});
    EXPECT_EQ(records, std::vector<std::size_t>{1});
    EXPECT_EQ(toldOther, 0);
}

// A joint read from a file stays unbound until the after-load pass binds or removes it: the
// analysis of its nodes meanwhile neither dereferences its missing figure nor destroys it.
TEST_F(JointFixture, UnboundJointIsLeftToTheAfterLoadPass)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *bound = tree->Joints.front();
    TInfoFigure *edge = bound->GetEdge();
    // As read: node keys and figure positions, the face beyond the shelf's figures.
    auto *unbound = new TInfoJoint(tree);
    unbound->FEdgeNodeKey = s.Upright->GetKey();
    unbound->FEdgeIndex = InfoJoints::FigureIndexInNode(Info(s.Upright), edge);
    unbound->FFaceNodeKey = s.Shelf->GetKey();
    unbound->FFaceIndex = 10000;
    tree->Joints.push_back(unbound);

    double overlap = 1, distance = 1;
    EXPECT_EQ(TInfoJoint::IsJoint(nullptr, edge, overlap, distance, 0, 0), 0);
    EXPECT_EQ(TInfoJoint::IsJoint(bound->GetFace(), nullptr, overlap, distance, 0, 0), 0);
    EXPECT_EQ(overlap, 0);

    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 2u);
    EXPECT_EQ(tree->Joints[0], bound);
    EXPECT_EQ(tree->Joints[1], unbound);
    EXPECT_EQ(unbound->GetEdge(), edge);
    EXPECT_EQ(unbound->GetFace(), nullptr);

    EXPECT_TRUE(InfoJoints::RemoveUnboundJoints(tree));
    ASSERT_EQ(tree->Joints.size(), 1u);
    EXPECT_EQ(tree->Joints.front(), bound);
}

// Objects of the joint-figure type take part through their figures marked as generating joints,
// as faces and as edges: the upright's end meets the shelf's face whichever of the two has the
// type, and nothing joins while no figure of it is marked.
TEST_F(JointFixture, JointFigureObjectsJoinThroughTheirMarkedFigures)
{
    for (const bool uprightHasType : {true, false})
        for (const bool marked : {true, false}) {
            SCOPED_TRACE(testing::Message() << (uprightHasType ? "upright" : "shelf") << (marked ? ", marked" : ", unmarked"));
            JointScene s = Build(0, 0);
            tree->ClearJoints();
            TInfoFurnitureNode *node = Info(uprightHasType ? s.Upright : s.Shelf);
            node->SetType(InfoJoints::TypeJointFigures);
            ASSERT_EQ(node->GetType(), InfoJoints::TypeJointFigures);
            for (TInfoFigure *figure : InfoJoints::NodeFigures(node)) figure->SetGenerateJoint(marked);
            InfoJoints::AnalyseJoints(Roots());
            ASSERT_EQ(tree->Joints.size(), marked ? 1u : 0u);
            if (marked) {
                TInfoJoint *joint = tree->Joints.front();
                EXPECT_EQ(joint->FaceNode(), Info(s.Shelf));
                EXPECT_EQ(joint->EdgeNode(), Info(s.Upright));
                EXPECT_EQ(joint->GetEdge()->FInfoPlane->FPlaneKind, TInfoPlane::KindEdge);
            }
            scene->DeleteAll();
        }
}

TEST_F(JointFixture, PanelsOfDifferentObjectsNeverJoin)
{
    Build(0, 0, false);
    InfoJoints::AnalyseJoints(Roots());
    EXPECT_TRUE(tree->Joints.empty());
}

TEST_F(JointFixture, HiddenPanelLosesItsJoint)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    Info(s.Upright)->SetVisible(false);
    InfoJoints::AnalyseJoints(Roots());
    EXPECT_TRUE(tree->Joints.empty());
}

TEST_F(JointFixture, HidesEdge)
{
    struct Case {
        int32_t FaceKind, EdgeKind;
        bool Result, Hides;
    } cases[] = {{6, 2, true, false}, {2, 9, false, true}, {6, 18, false, true}, {2, 6, true, false}, {0, 0, false, true}};
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *joint = tree->Joints.front();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.FaceKind << " on " << c.EdgeKind);
        Info(s.Shelf)->SetKind(c.FaceKind);
        Info(s.Upright)->SetKind(c.EdgeKind);
        EXPECT_EQ(joint->UpdateHidesEdge(), c.Result);
        EXPECT_EQ(joint->FHidesEdge, c.Hides);
    }
}

TEST_F(JointFixture, ReanalysisDropsTheJointsOfTheOldFigures)
{
    // Whatever rebuilds the figures destroys the joints on them first: nothing points at a
    // freed figure (ASan would catch the read).
    const std::function<void(TInfoFurnitureNode *)> rebuilds[] = {
        [](TInfoFurnitureNode *n) { n->Analyse(false); },
        [](TInfoFurnitureNode *n) { n->ClearData(false); },
        [](TInfoFurnitureNode *n) { n->InfoObjs.front()->Planes.back()->Analyse(); },
    };
    for (const auto &rebuild : rebuilds) {
        JointScene s = Build(0, 0);
        InfoJoints::AnalyseJoints(Roots());
        ASSERT_EQ(tree->Joints.size(), 1u);
        TInfoPlane *edgePlane = tree->Joints.front()->GetEdge()->FInfoPlane;
        // The plane rebuild must hit the joint's own plane.
        for (auto &p : Info(s.Upright)->InfoObjs.front()->Planes)
            if (p.get() == edgePlane) std::swap(p, Info(s.Upright)->InfoObjs.front()->Planes.back());
        rebuild(Info(s.Upright));
        EXPECT_TRUE(tree->Joints.empty());
        for (TInfoJoint *joint : tree->Joints) EXPECT_NE(joint->GetEdge()->Node(), nullptr);
        scene->DeleteAll();
    }
}

// Whichever way a joint came (found by the analysis, read with the tree and bound by the
// after-load pass, read with a board's block and bound on first use), analysing one of its
// boards again, or the record or the plane it lies on, destroys exactly the joints on the old
// figures and keeps the others in their order.
TEST_F(JointFixture, EveryRebuildDropsExactlyTheJointsOnItsFiguresHoweverTheyCame)
{
    // Two sides, three shelves between them and a top on the sides: the shelves' ends lie on
    // the sides' faces, the sides' ends under the top's face.
    std::vector<CFurnitureNode *> boards;
    boards.push_back(Board(Box(0, 0, 0, T, 0.6f, 0.4f, 0)));
    boards.push_back(Board(Box(0.6f - T, 0, 0, T, 0.6f, 0.4f, 0)));
    for (int k = 1; k <= 3; ++k) boards.push_back(Board(Box(T, 0.15f * k, 0, 0.6f - 2 * T, T, 0.4f, 1)));
    boards.push_back(Board(Box(0, 0.6f, 0, 0.6f, T, 0.4f, 1)));
    Group({boards[0], boards[1], boards[2], boards[3], boards[4], boards[5]});
    InfoJoints::AnalyseJoints(Roots());
    const std::size_t all = tree->Joints.size();
    ASSERT_EQ(all, 8u);

    const auto nodeImage = [](TInfoFurnitureNode *node) {
        QByteArray bytes(static_cast<qsizetype>(node->Memory(nullptr, MEMORY_COUNT, 0)), '\0');
        auto cursor = TMemoryCursor::ForWrite(bytes);
        node->Memory(&cursor, MEMORY_WRITE, 0);
        return bytes;
    };
    const std::function<void(TInfoFurnitureNode *)> ways[] = {
        [&](TInfoFurnitureNode *) {
            tree->ClearJoints();
            InfoJoints::AnalyseJoints(Roots());
        },
        [&](TInfoFurnitureNode *) {
            const QByteArray image = Image();
            tree->Clear();
            Read(image);
        },
        [&](TInfoFurnitureNode *node) {
            // The board's own joints (those of its edges) come back with its block, unbound.
            const QByteArray image = nodeImage(node);
            auto cursor = TMemoryCursor::ForRead(image);
            node->Memory(&cursor, MEMORY_READ, 0);
            // Bound as the analysis meets them; the joints on the board's faces are found anew.
            InfoJoints::AnalyseJoints(Roots());
        },
    };
    const char *wayNames[] = {"found", "read with the tree", "read with the board's block"};
    const auto onOld = [](TInfoJoint *joint, const auto &owns) {
        const TInfoFigure *face = joint->BoundFace(), *edge = joint->BoundEdge();
        return (face && owns(face)) || (edge && owns(edge));
    };
    for (int way = 0; way < 3; ++way)
        for (int rebuild = 0; rebuild < 3; ++rebuild)
            for (std::size_t b = 0; b < boards.size(); ++b) {
                SCOPED_TRACE(testing::Message() << wayNames[way] << ", rebuild " << rebuild << ", board " << b);
                ways[way](Info(boards[b]));
                TInfoFurnitureNode *node = Info(boards[b]);
                ASSERT_EQ(tree->Joints.size(), all);
                TInfoObj *record = node->InfoObjs.front().get();
                // A plane of the board that carries a joint.
                TInfoPlane *plane = nullptr;
                for (TInfoJoint *joint : tree->Joints)
                    for (TInfoFigure *figure : {joint->BoundFace(), joint->BoundEdge()})
                        if (figure && figure->Node() == node) plane = figure->FInfoPlane;
                ASSERT_NE(plane, nullptr);
                std::vector<TInfoJoint *> kept;
                for (TInfoJoint *joint : tree->Joints) {
                    const bool old = rebuild == 2 ? onOld(joint, [&](const TInfoFigure *f) { return f->FInfoPlane == plane; })
                                                  : onOld(joint, [&](const TInfoFigure *f) { return f->Node() == node; });
                    if (!old) kept.push_back(joint);
                }
                ASSERT_LT(kept.size(), all);
                if (rebuild == 0) node->Analyse(false);
                if (rebuild == 1) record->Analyse();
                if (rebuild == 2) plane->Analyse();
                EXPECT_EQ(tree->Joints, kept);
                // Found again in full, the figures being new.
                node->Classify();
                InfoJoints::AnalyseJoints(Roots());
                EXPECT_EQ(tree->Joints.size(), all);
            }
}

// Random cabinets of boards on a coarse lattice: faces and edges meet exactly, with small gaps,
// reaching in, partly, at several edges of one face and between objects. The pruned search
// (pairs skipped by object, box and plane, the choice without scans) finds the same joints in
// the same order as the plain search, on a fresh tree and over the joints of a run before.
TEST_F(JointFixture, PrunedSearchFindsThePlainSearchsJointsInTheSameOrder)
{
    struct Joint {
        int Face, FaceFigure, Edge, EdgeFigure;
        uint16_t Kind;
        bool HidesEdge;
        bool operator==(const Joint &) const = default;
    };
    const auto build = [&](unsigned seed, std::vector<CFurnitureNode *> &boards) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> cell(0, 3), size(1, 3), axis(0, 2), pick(0, 99);
        const float nudges[] = {0, 0, 0, 0.00005f, -0.00005f, 0.001f, -0.001f};
        std::uniform_int_distribution<int> nudge(0, 6);
        boards.clear();
        for (int cabinet = 0; cabinet < 3; ++cabinet) {
            std::vector<CFurnitureNode *> parts;
            for (int b = 0; b < 10; ++b) {
                const int thin = axis(random);
                float at[3] = {0.1f * cell(random), 0.1f * cell(random), 0.1f * cell(random)};
                float extent[3] = {0.1f * size(random), 0.1f * size(random), 0.1f * size(random)};
                extent[thin] = T;
                // Faces on the lattice or a board's thickness off it, some nudged.
                if (pick(random) < 40) at[thin] -= T;
                at[thin] += nudges[nudge(random)];
                at[0] += 2.0f * cabinet;
                shkaf object = Box(at[0], at[1], at[2], extent[0], extent[1], extent[2], thin);
                if (pick(random) < 15) {
                    // A rounded board of many edge figures in place of the box.
                    object = Extrude(RoundedCap(extent[thin == 2 ? 0 : 1], extent[thin == 2 ? 1 : 2], 0.03f, 3), T);
                    for (ObjVertex &v : object.parts[0].vertices) {
                        v.x += at[0];
                        v.y += at[1];
                        v.z += at[2];
                    }
                }
                boards.push_back(Board(object));
                parts.push_back(boards.back());
            }
            // The last cabinet's boards stay objects of their own: they never join.
            if (cabinet < 2) {
                scene->DeselectAll();
                for (CFurnitureNode *n : parts) scene->Select(n);
                scene->Group();
            }
        }
        scene->DeselectAll();
    };
    const auto joints = [&](const std::vector<CFurnitureNode *> &boards) {
        const auto index = [&](TInfoFurnitureNode *node) {
            for (std::size_t i = 0; i < boards.size(); ++i)
                if (Info(boards[i]) == node) return static_cast<int>(i);
            return -1;
        };
        std::vector<Joint> out;
        for (TInfoJoint *j : tree->Joints)
            out.push_back({index(j->FaceNode()), InfoJoints::FigureIndexInNode(j->FaceNode(), j->GetFace()),
                           index(j->EdgeNode()), InfoJoints::FigureIndexInNode(j->EdgeNode(), j->GetEdge()), j->FKind,
                           j->FHidesEdge});
        return out;
    };
    // Two runs in turn, the second over the joints of the first with another joint class.
    const int32_t classes[][2] = {{3, 0xA | 0x1}, {0x6 | 0x1, 3 | 0x20}, {0xA | 0x1, 3 | 0x10}, {3 | 0x20, 0x6 | 0x1}};
    std::size_t found = 0, stopping = 0;
    for (unsigned seed = 1; seed <= 12; ++seed)
        for (const auto &pair : classes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", classes " << pair[0] << ", " << pair[1]);
            std::vector<Joint> runs[2][2];
            for (const InfoJoints::TJointSearch search : {InfoJoints::TJointSearch::Plain, InfoJoints::TJointSearch::Pruned}) {
                const int s = search == InfoJoints::TJointSearch::Plain ? 0 : 1;
                std::vector<CFurnitureNode *> boards;
                // Grouping analyses the group's joints: both searches start from the same ones.
                SetClass(pair[0]);
                build(seed, boards);
                for (int run = 0; run < 2; ++run) {
                    SetClass(pair[run]);
                    InfoJoints::AnalyseJoints(Roots(), search);
                    runs[s][run] = joints(boards);
                }
                if (s == 1)
                    for (TInfoJoint *j : tree->Joints) stopping += j->GetGap() < -0.0001;
                scene->DeleteAll();
            }
            EXPECT_EQ(runs[1][0], runs[0][0]);
            EXPECT_EQ(runs[1][1], runs[0][1]);
            found += runs[0][0].size() + runs[0][1].size();
        }
    // The scenes hold joints, and joints reaching in (which stop the plain scan).
    EXPECT_GT(found, 200u);
    EXPECT_GT(stopping, 0u);
}

TEST_F(JointFixture, JointsSurviveSaveAndOpen)
{
    JointScene s = Build(0, 0);
    InfoJoints::AnalyseJoints(Roots());
    ASSERT_EQ(tree->Joints.size(), 1u);
    tree->Joints.front()->FReversed = true;
    tree->Joints.front()->FDataCutter.FIsCutter = true;
    tree->Joints.front()->FDataCutter.FDepth = 0.008;
    const int32_t face = InfoJoints::FigureIndexInNode(Info(s.Shelf), tree->Joints.front()->GetFace());
    const int32_t edge = InfoJoints::FigureIndexInNode(Info(s.Upright), tree->Joints.front()->GetEdge());
    const QByteArray image = Image();
    InfoTreeChanged = 0;
    Read(image);
    ASSERT_EQ(tree->Joints.size(), 1u);
    TInfoJoint *joint = tree->Joints.front();
    EXPECT_EQ(InfoJoints::FigureIndexInNode(Info(s.Shelf), joint->GetFace()), face);
    EXPECT_EQ(InfoJoints::FigureIndexInNode(Info(s.Upright), joint->GetEdge()), edge);
    EXPECT_TRUE(joint->FReversed);
    EXPECT_TRUE(joint->FDataCutter.FIsCutter);
    EXPECT_DOUBLE_EQ(joint->FDataCutter.FDepth, 0.008);
    EXPECT_EQ(InfoTreeChanged, 0);
    EXPECT_EQ(Image(), image);
}

}
