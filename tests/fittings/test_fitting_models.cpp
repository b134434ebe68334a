// Fittings placed from one catalogue row share the analysis of its model: the information tree
// analyses the first fitting's object and gives every later one a copy. A copy is the analysis
// the object gets alone, and each fitting's copy is its own.
#include "FittingsFixture.h"

#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoPayloads.h"

#include <cstring>
#include <functional>

namespace test_fitting_models {

using InfoFurniture::MEMORY_COUNT;
using InfoFurniture::MEMORY_WRITE;
using InfoFurniture::TMemoryCursor;

template <class F> QByteArray Written(F write)
{
    QByteArray bytes(static_cast<qsizetype>(write(nullptr, MEMORY_COUNT)), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
    write(&cursor, MEMORY_WRITE);
    return bytes;
}

// What a fitting's object carries of its analysis, as bytes: its mesh as the object stores it,
// every record's block (planes, figures, outlines, edges, slots) and the node's type, kind, axes,
// plane lists (as places in the records) and plate materials.
QByteArray Analysis(TMasterFurniture *m)
{
    TInfoFurnitureNode *node = m->FNode;
    const CFurnitureBrush *brush = node->GetEngineNode()->GetData();
    QByteArray bytes(brush->StreamSize(), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
    brush->Write(cursor);
    for (const auto &record : node->InfoObjs)
        bytes += Written([&](TMemoryCursor *c, int mode) { return record->Memory(c, mode, 0); });
    QByteArray fields;
    const auto add = [&](const auto &value) { fields.append(reinterpret_cast<const char *>(&value), sizeof value); };
    add(node->GetType());
    add(node->GetKind());
    add(node->FAxisX);
    add(node->FAxisY);
    add(node->FAxisZ);
    add(node->IsAnalysed());
    add(node->PlateMaterials.size());
    for (const auto *list : {&node->Planes, &node->PlanesPanel, &node->PlanesEdge}) {
        add(list->size());
        for (const TInfoPlane *plane : *list)
            for (std::size_t r = 0; r < node->InfoObjs.size(); ++r)
                for (std::size_t p = 0; p < node->InfoObjs[r]->Planes.size(); ++p)
                    if (node->InfoObjs[r]->Planes[p].get() == plane) {
                        add(r);
                        add(p);
                    }
    }
    return bytes + fields;
}

struct TModel {
    const char *Name;
    std::function<shkaf()> Mesh;
};

// A cube (the analysis takes it for a panel and regroups its materials), a plate with round
// corners (arcs and segments), a knob (a cylinder) and an angle.
const TModel Models[] = {
    {"cube", [] { return BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2); }},
    {"plate", [] { return Extrude(RoundedCap(0.06f, 0.03f, 0.01f, 6), 0.004f); }},
    {"knob", [] { return Extrude(PolygonCap(24, 0.008f), 0.02f); }},
    {"angle", [] { return Extrude(LCap(0.04f), 0.01f); }},
};

class FittingModels : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        BuildCabinet();
        std::vector<TInfoPlane *> faces;
        Info(Left)->CollectPlanes(faces, 0x1, true);
        ASSERT_FALSE(faces.empty());
        Face = faces.front()->FFigures.front().get();
        // Every analysis of a node's meshes is counted.
        Counting = std::make_unique<CountingAnalysis>(*tree);
    }
    void TearDown() override
    {
        Counting.reset();
        FittingsFixture::TearDown();
    }
    int Analyses() const { return Counting->Analyses; }
    TMasterFurniture *Place(Catalogue::TDBRowFurniture *row, double x)
    {
        auto *m = new TMasterFurniture(tree, row, Face);
        m->SetOffsetX(x);
        m->Rebind(false);
        return m;
    }

    TInfoFigure *Face = nullptr;
    std::unique_ptr<CountingAnalysis> Counting;
};

TEST_F(FittingModels, ACopiedAnalysisIsTheOneTheObjectGetsAlone)
{
    for (const TModel &model : Models) {
        SCOPED_TRACE(model.Name);
        Catalogue::TDBRowFurniture *row = AddFittingRow(*Db, QString::fromLatin1(model.Name), 1, 0, model.Mesh());
        const int before = Analyses();
        TMasterFurniture *alone = Place(row, 0.05);
        const QByteArray analysed = Analysis(alone);
        ASSERT_FALSE(alone->FNode->InfoObjs.empty());
        TMasterFurniture *copied[] = {Place(row, 0.1), Place(row, 0.2)};
        EXPECT_EQ(Analyses() - before, 1) << "the later objects of the model are not analysed again";
        for (TMasterFurniture *m : copied) {
            EXPECT_TRUE(Analysis(m) == analysed);
            EXPECT_NE(m->FNode, alone->FNode);
            for (const auto &record : m->FNode->InfoObjs) EXPECT_EQ(record->Node(), m->FNode);
        }
        // Analysed alone once more, with nothing kept: the same again.
        tree->ForgetAnalysedModels();
        TMasterFurniture *again = Place(row, 0.1);
        EXPECT_EQ(Analyses() - before, 2);
        EXPECT_TRUE(Analysis(again) == analysed);
        // A copy stands where the object analysed alone stands at the same offset.
        const D3DMATRIX a = again->FNode->WorldMatrix(), c = copied[0]->FNode->WorldMatrix();
        EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
    }
}

// While the tree hands its new nodes a type or slot materials, a fitting's object is analysed
// afresh: a kept analysis was made without them.
TEST_F(FittingModels, AnInsertionsTypeOrSlotMaterialsAnalyseTheObjectAfresh)
{
    const struct {
        const char *Name;
        std::function<void(const std::function<void()> &)> Within;
    } cases[] = {
        {"type",
         [this](const std::function<void()> &place) {
             const TForcedNodeType forced(tree, TInfoFurnitureNode::TypeDecor);
             place();
         }},
        {"slot materials",
         [this](const std::function<void()> &place) {
             const TNewNodeMaterials names(tree, &TInfoFurnitureTree::SlotNames, {QStringLiteral("Дуб 18"), QString()});
             place();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Catalogue::TDBRowFurniture *row = AddFittingRow(*Db, QString::fromLatin1(c.Name), 1, 0, Models[0].Mesh());
        const int before = Analyses();
        Place(row, 0.05);
        c.Within([&] { Place(row, 0.1); });
        EXPECT_EQ(Analyses() - before, 2);
        Place(row, 0.2);
        EXPECT_EQ(Analyses() - before, 2) << "without them the kept analysis is copied again";
    }
}

TEST_F(FittingModels, EditingOneFittingsObjectLeavesTheOthersAndTheKeptAnalysisAsTheyWere)
{
    Catalogue::TDBRowFurniture *row = AddFittingRow(*Db, QStringLiteral("plate"), 1, 0, Models[1].Mesh());
    TMasterFurniture *first = Place(row, 0.05), *edited = Place(row, 0.1), *third = Place(row, 0.2);
    const QByteArray analysed = Analysis(first);
    ASSERT_TRUE(Analysis(edited) == analysed);

    // Its mesh stretched and analysed again, its face material renamed, its faces turned.
    TInfoFurnitureNode *node = edited->FNode;
    const Obj &mesh = node->GetEngineNode()->GetData()->pData->parts.front();
    const ObjVertex &v = mesh.vertices[0];
    node->MoveVertices({v.x, v.y, v.z}, {0.01f, 0, 0});
    node->Analyse(false);
    node->SetMaterial(QStringLiteral("oak"), 0);
    node->FlipFaces();
    EXPECT_FALSE(Analysis(edited) == analysed);

    EXPECT_TRUE(Analysis(first) == analysed);
    EXPECT_TRUE(Analysis(third) == analysed);
    // A fitting placed now still takes the analysis of the model as stored, and so does one
    // placed after the first fitting went.
    EXPECT_TRUE(Analysis(Place(row, 0.25)) == analysed);
    delete first;
    EXPECT_TRUE(Analysis(Place(row, 0.3)) == analysed);
}

}
