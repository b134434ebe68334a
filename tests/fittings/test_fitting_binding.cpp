// Binding a fitting to a panel or a face, its side flip and selection test, and how it takes its
// catalogue row: hole order, a row already in use, a virtual placement.
#include "FittingsFixture.h"

#include <cmath>
#include <cstring>

namespace test_fitting_binding {

class BindingTest : public FittingsFixture {
protected:
    std::vector<TInfoPlane *> Planes(TInfoFurnitureNode *node, int list)
    {
        std::vector<TInfoPlane *> planes;
        node->CollectPlanes(planes, list, true);
        return planes;
    }
    struct TWatcher {
        int Calls = 0;
        bool Count(TMasterFurniture *, void *, bool &)
        {
            ++Calls;
            return false;
        }
    };
};

// On a panel: the second main face (the first with the other side asked for) and the first of
// the largest edges; the side flip of a face fitting toggles between the faces and reads false.
TEST_F(BindingTest, APanelBindingTakesItsFaceByTheSideWishAndTheFirstLargestEdge)
{
    BuildCabinet();
    auto *handle = AddFitting(QStringLiteral("Ручка"), 1, 0);
    const std::vector<TInfoPlane *> faces = Planes(Info(Left), 0x1), edges = Planes(Info(Left), 0x2);
    ASSERT_GE(faces.size(), 2u);
    ASSERT_EQ(edges.size(), 4u);
    // The side 0.72 x 0.6 x 0.016: its two long edges are 0.72 x 0.016 and equal.
    std::vector<TInfoPlane *> largest;
    for (TInfoPlane *e : edges)
        if (std::fabs(e->GetArea(true) - 0.72 * 0.016) < 1e-6) largest.push_back(e);
    ASSERT_EQ(largest.size(), 2u);

    for (const bool otherSide : {false, true}) {
        auto *m = new TMasterFurniture(tree, nullptr, Info(Left));
        m->FOtherSide = otherSide;
        m->InitOnPanel(handle, Info(Left));
        ASSERT_EQ(m->FFigures.size(), 2u);
        EXPECT_EQ(m->FFigures[0]->FInfoPlane, faces[otherSide ? 0 : 1]) << otherSide;
        EXPECT_EQ(m->FFigures[1]->FInfoPlane, largest.front()) << otherSide;
        EXPECT_EQ(m->GetBaseNode(), Info(Left));
        TMasterFurniture::Free(m);
    }

    auto *m = new TMasterFurniture(tree, handle, faces[0]->FFigures.at(0).get());
    TWatcher watcher;
    m->OnBeforeChange.Connect(&watcher, &TWatcher::Count);
    m->SetOtherSide(false);  // the value it has: no event, no record
    EXPECT_EQ(watcher.Calls, 0);
    EXPECT_FALSE(UndoRedo::CanUndo());
    for (TInfoPlane *expected : {faces[1], faces[0]}) {
        m->SetOtherSide(true);
        EXPECT_EQ(m->FFigures[0]->FInfoPlane, expected);
        EXPECT_FALSE(m->FOtherSide);
    }
    EXPECT_EQ(watcher.Calls, 2);
    m->OnBeforeChange.Disconnect(&watcher, &TWatcher::Count);

    // Selection counts only with its flag; a master without figures has all of them chosen.
    scene->Select(Info(Left)->GetRoot()->GetEngineNode());
    EXPECT_FALSE(m->AreFiguresSelected(0));
    EXPECT_TRUE(m->AreFiguresSelected(2));
    scene->DeselectAll();
    EXPECT_FALSE(m->AreFiguresSelected(2));
    auto *unbound = new TMasterFurniture(tree, nullptr, Info(Left));
    EXPECT_TRUE(unbound->AreFiguresSelected(2));
    EXPECT_EQ(m->GetHole(m->GetHoleCount()), nullptr);
    EXPECT_NE(m->GetHole(0), nullptr);
}

// Holes: a base hole goes before all taken so far. A row already in use keeps the object, its
// model matrix and turn, and still rebuilds the holes. A virtual placement has no object.
TEST_F(BindingTest, TheRowsHolesPutTheBaseFirstAndARowInUseKeepsItsObject)
{
    BuildCabinet();
    auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
    auto &holes = *Db->TableHolesFurniture;
    holes.At(0)->IsBase = false;
    holes.At(0)->Diameter = 0.001;
    for (const auto &[diameter, base] : {std::pair{0.002, false}, std::pair{0.003, true}}) {
        auto *h = holes.NewRow(nullptr);
        h->ParentIndex = row->Index;
        h->Vector[2] = -1;
        h->Diameter = diameter;
        h->IsBase = base;
        h->IsModified = true;
        h->Post();
    }
    std::vector<TInfoPlane *> faces = Planes(Info(Left), 0x1);
    auto *m = new TMasterFurniture(tree, row, faces[0]->FFigures.at(0).get());
    const auto diameters = [&] {
        std::vector<double> out;
        for (unsigned i = 0; i < m->GetHoleCount(); ++i) out.push_back(m->GetHole(i)->Diameter);
        return out;
    };
    EXPECT_EQ(diameters(), (std::vector<double>{0.003, 0.001, 0.002}));

    m->SetRotation(0.3);
    TInfoFurnitureNode *object = m->FNode;
    const int32_t key = m->FNodeKey;
    const D3DMATRIX model = m->FModelMatrix;
    const auto *firstHole = m->GetHole(0);
    holes.At(0)->IsBase = true;  // now the first and the third are base holes
    m->SetFurniture(row);
    EXPECT_EQ(m->FNode, object);
    EXPECT_EQ(m->FNodeKey, key);
    EXPECT_EQ(std::memcmp(&m->FModelMatrix, &model, sizeof model), 0);
    EXPECT_EQ(m->FRotation, 0.3);
    EXPECT_NE(m->GetHole(0), firstHole);
    EXPECT_EQ(diameters(), (std::vector<double>{0.003, 0.001, 0.002}));

    const std::size_t objects = tree->GetNodes().size();
    m->SetPlacement(TMasterFurniture::PlaceVirtual);
    EXPECT_EQ(m->FNode, nullptr);
    EXPECT_EQ(m->GetNode(), nullptr);
    EXPECT_LT(tree->GetNodes().size(), objects);
    const std::size_t without = tree->GetNodes().size();
    m->Update();
    EXPECT_EQ(m->FNode, nullptr);
    EXPECT_EQ(tree->GetNodes().size(), without);
}

}
