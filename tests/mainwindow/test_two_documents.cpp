// Two documents in one process: the cabinets, fittings and anchorings of each listen to its own
// scene tree, so a deletion in one leaves the other's alone, and a document that goes takes
// nothing of the other's answers with it.
#include "BoardMeshes.h"
#include "CupboardTestUtil.h"
#include "DocumentFixture.h"
#include "FittingRows.h"

#include "catalogue/CatalogueDatabases.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/TCupboard.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "objects/Anchors.h"
#include "objects/ObjectRows.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_two_documents {

// Counts the stages begun in it and the steps made.
class TCountedProgress : public InfoFurniture::IInfoProgress {
public:
    bool Begin(uint32_t) override { return ++Begun, true; }
    void Step() override { ++Steps; }
    void End() override {}
    int Begun = 0, Steps = 0;
};

// A document with its model connected as the main window connects it, furnished with a cabinet,
// a product of three boards with a fitting on the joint of its bottom and left side, and a
// small object anchored to the product.
struct TFurnishedDocument {
    TDocumentScene Scene;
    TInfoFurnitureTree *Info = nullptr;
    Objects::TAnchorsInfo *Anchors = nullptr;
    int32_t CabinetKey = 0, ProductKey = 0, FittingKey = 0, AnchoredKey = 0;

    TFurnishedDocument(Catalogue::TDBRowFurniture *fitting, float x)
    {
        TProjectDocument &doc = *Scene.Doc;
        CFurnitureTree &tree = *Scene.Tree;
        Info = doc.ConnectInformation();
        doc.ConnectCabinets();
        doc.ConnectFittings();
        Anchors = &doc.ConnectAnchors();
        TCupboard *cabinet = TCupboardBuilder(Info).Build([](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Y.SetValue(0.9);
            c->FSizes.Z.SetValue(0.5);
        });
        CabinetKey = cabinet->FGroupID;
        constexpr float T = 0.016f;
        CDataNode *left = Board(BoxBoard(x, 0, 2, T, 0.72f, 0.6f, 0));
        CDataNode *right = Board(BoxBoard(x + 0.6f - T, 0, 2, T, 0.72f, 0.6f, 0));
        CDataNode *bottom = Board(BoxBoard(x + T, 0, 2, 0.6f - 2 * T, T, 0.6f, 1));
        tree.DeselectAll();
        for (CFurnitureNode *n : {left, right, bottom}) tree.Select(n);
        ProductKey = tree.Group()->GetKey();
        std::vector<TInfoFurnitureNode *> roots{Info->FindNode(ProductKey)};
        InfoJoints::AnalyseJoints(roots);
        TInfoJoint *joint = nullptr;
        for (TInfoJoint *j : Info->Joints)
            if (j->GetEdge() && j->GetEdge()->Node() == bottom->GetInfoNode() && j->GetFace()->Node() == left->GetInfoNode())
                joint = j;
        EXPECT_NE(joint, nullptr);
        FittingKey = (new TMasterFurniture(Info, fitting, joint))->FNodeKey;
        CDataNode *anchored = Board(BoxBoard(x + 0.2f, 0.72f, 2.2f, 0.2f, 0.1f, 0.2f, 1));
        AnchoredKey = anchored->GetKey();
        const Objects::TDBRowAnchor slot{Catalogue::TSchemaOnly{}};
        Anchors->Anchor(tree.FindNodeByKey(ProductKey), anchored, slot);
        tree.DeselectAll();
    }
    CDataNode *Board(shkaf object)
    {
        CFurnitureTree &tree = *Scene.Tree;
        CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(object)));
        InfoFurniture::AnalyseInfoNode(&tree, leaf->GetKey());
        return leaf;
    }
    CFurnitureTree &Tree() { return *Scene.Tree; }
    bool HasNode(int32_t key) { return Tree().FindNodeByKey(key) != nullptr; }
    int Cabinets() const
    {
        int n = 0;
        for (TCupboard *c : TCupboard::Cupboards()) n += c->FTree == Info;
        return n;
    }
    int Fittings() const
    {
        int n = 0;
        for (TMasterFurniture *m : TMasterFurniture::Masters()) n += m->FTree == Info;
        return n;
    }
    // The top-level objects a write of the selected product holds.
    int ObjectsCopiedWithProduct()
    {
        CFurnitureTree &tree = Tree();
        tree.DeselectAll();
        tree.Select(tree.FindNodeByKey(ProductKey));
        const uint32_t options = CFurnitureTree::WithContent | CFurnitureTree::SelectedOnly;
        const QByteArray image = WriteImage([&] { return tree.MemorySize(options); },
                                            [&](InfoFurniture::TMemoryCursor &c) { tree.WriteObjects(c, options); });
        tree.DeselectAll();
        CFurnitureTree copy;
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        copy.ReadObjects(cursor, CFurnitureTree::FreshKeys, 6);
        return copy.Count();
    }
};

class TwoDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication<QCoreApplication>("test_mainwindow");
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path());
        Db->Open();
        Fittings::FittingCatalogue().Tables = Db.get();
        Fitting = AddFittingRow(*Db, QStringLiteral("Конфирмат"), 0, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
        InfoFurniture::EnableInfoTrees();
        InfoAnalysis::RegisterJoints();
        First = std::make_unique<TFurnishedDocument>(Fitting, 0);
        Second = std::make_unique<TFurnishedDocument>(Fitting, 3);
    }
    void TearDown() override
    {
        First.reset();
        Second.reset();
        InfoAnalysis::DisconnectPanelAnalysis();
        InfoFurniture::DisableInfoTrees();
        Fittings::FittingCatalogue().Tables = nullptr;
    }

    QTemporaryDir Dir;
    // Outlive the documents that report to them.
    TCountedProgress FirstProgress, SecondProgress;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    Catalogue::TDBRowFurniture *Fitting = nullptr;
    std::unique_ptr<TFurnishedDocument> First, Second;
};

TEST_F(TwoDocuments, EachIsFurnishedOnItsOwn)
{
    for (TFurnishedDocument *doc : {First.get(), Second.get()}) {
        EXPECT_EQ(doc->Cabinets(), 1);
        EXPECT_EQ(doc->Fittings(), 1);
        EXPECT_TRUE(doc->HasNode(doc->CabinetKey));
        EXPECT_TRUE(doc->HasNode(doc->FittingKey));
        EXPECT_EQ(doc->Anchors->GetAnchorOf(doc->AnchoredKey), doc->ProductKey);
    }
}

TEST_F(TwoDocuments, DeletingInOneLeavesTheOthersCabinetsFittingsAndAnchorings)
{
    CFurnitureTree &first = First->Tree();
    first.DeleteNode(first.FindNodeByKey(First->CabinetKey));
    first.DeleteNode(first.FindNodeByKey(First->ProductKey));
    EXPECT_EQ(First->Cabinets(), 0);
    EXPECT_EQ(First->Fittings(), 0);
    EXPECT_FALSE(First->HasNode(First->FittingKey));

    EXPECT_EQ(Second->Cabinets(), 1);
    EXPECT_EQ(Second->Fittings(), 1);
    EXPECT_TRUE(Second->HasNode(Second->CabinetKey));
    EXPECT_TRUE(Second->HasNode(Second->FittingKey));
    EXPECT_EQ(Second->Anchors->GetAnchorOf(Second->AnchoredKey), Second->ProductKey);
}

TEST_F(TwoDocuments, OneGoneTheOtherStillCopiesAProductWithItsFittingAndAnchoredObject)
{
    EXPECT_EQ(Second->ObjectsCopiedWithProduct(), 3);
    First.reset();
    EXPECT_EQ(Second->ObjectsCopiedWithProduct(), 3);
    EXPECT_EQ(Second->Fittings(), 1);
    EXPECT_EQ(Second->Cabinets(), 1);
}

// What one document's tree is told for an insertion (the type its new nodes take, the progress
// window it reports to) stays in that document.
TEST_F(TwoDocuments, AnInsertionsTypeAndProgressStayInItsDocument)
{
    First->Info->Parts.Progress = &FirstProgress;
    Second->Info->Parts.Progress = &SecondProgress;
    constexpr float T = 0.016f;
    CDataNode *decor = nullptr, *board = nullptr;
    {
        const TForcedNodeType forced(First->Info, TInfoFurnitureNode::TypeDecor);
        decor = First->Board(BoxBoard(6, 0, 2, 0.6f, T, 0.6f, 1));
        EXPECT_EQ(FirstProgress.Begun, 1);
        EXPECT_EQ(SecondProgress.Begun, 0);
        board = Second->Board(BoxBoard(9, 0, 2, 0.6f, T, 0.6f, 1));
    }
    EXPECT_EQ(GetInfoNode(decor)->GetType(), TInfoFurnitureNode::TypeDecor);
    EXPECT_EQ(GetInfoNode(board)->GetType(), TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(First->Info->ForcedNodeType, 0);
    EXPECT_EQ(FirstProgress.Begun, 1);
    EXPECT_EQ(SecondProgress.Begun, 1);
    EXPECT_GT(SecondProgress.Steps, 0);
}

} // namespace test_two_documents
