// Two documents in one process: the cabinets, fittings and anchorings of each listen to its own
// scene tree, so a deletion in one leaves the other's alone, and a document that goes takes
// nothing of the other's answers with it. Each finds its fittings and its meshes' materials in its
// own catalogue, announces its new fittings and its nodes' changes to its own listeners and saves
// its own lamps.
#include "BoardMeshes.h"
#include "CupboardTestUtil.h"
#include "DocumentFixture.h"
#include "FittingRows.h"
#include "TestSlotParts.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/MaterialLookup.h"
#include "catalogue/Tables.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/TCupboard.h"
#include "editing/LightShkaf.h"
#include "editing/SceneQueries.h"
#include "engine/NodeMaterials.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/FittingNotices.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "fittings/PlacedFittings.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "objects/Anchors.h"
#include "objects/ObjectRows.h"
#include "pricing/ReportMaster.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <tuple>

namespace test_two_documents {

// Counts the stages begun in it and the steps made.
class TCountedProgress : public InfoFurniture::IInfoProgress {
public:
    bool Begin(uint32_t) override { return ++Begun, true; }
    void Step() override { ++Steps; }
    void End() override {}
    int Begun = 0, Steps = 0;
};

// A document with its model connected as the main window connects it, its fittings and its meshes'
// materials found in a catalogue of its own, furnished with a cabinet, a product of three boards with a fitting on the
// joint of its bottom and left side, and a small object anchored to the product.
struct TFurnishedDocument {
    TDocumentScene Scene;
    Events::TLink Tables;
    TInfoFurnitureTree *Info = nullptr;
    Objects::TAnchorsInfo *Anchors = nullptr;
    int32_t CabinetKey = 0, ProductKey = 0, FittingKey = 0, AnchoredKey = 0;
    int32_t LeftKey = 0, BottomKey = 0;

    TFurnishedDocument(Catalogue::TCatalogueTables &tables, Catalogue::TDBRowFurniture *fitting, float x)
        : Scene(Catalogue::MaterialLookupsOf(tables)), Tables(Fittings::ProvideFittingTables(*Scene.Tree, tables))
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
        LeftKey = left->GetKey();
        BottomKey = bottom->GetKey();
        tree.DeselectAll();
        for (CFurnitureNode *n : {left, right, bottom}) tree.Select(n);
        ProductKey = tree.Group()->GetKey();
        std::vector<TInfoFurnitureNode *> roots{Info->FindNode(ProductKey)};
        InfoJoints::AnalyseJoints(roots);
        TInfoJoint *joint = BottomJoint();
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
    // The joint of the product's bottom edge on its left side.
    TInfoJoint *BottomJoint() const
    {
        for (TInfoJoint *j : Info->Joints)
            if (j->GetEdge() && j->GetEdge()->Node()->GetKey() == BottomKey && j->GetFace()->Node()->GetKey() == LeftKey)
                return j;
        return nullptr;
    }
    TCupboard *Cabinet() const
    {
        for (TCupboard *c : TCupboard::Cupboards())
            if (c->FTree == Info) return c;
        return nullptr;
    }
    TMasterFurniture *Fitting() const
    {
        for (TMasterFurniture *m : TMasterFurniture::Masters())
            if (m->FTree == Info) return m;
        return nullptr;
    }
    CFurnitureTree &Tree() { return *Scene.Tree; }
    bool KnowsMaterial(const QString &name) const { return Scene.App.Materials.NameExists(name); }
    // The diffuse green of a new plate of one material named `material`, dressed from the
    // document's catalogue.
    float DressedGreen(const QString &material)
    {
        shkaf plate = BoxBoard(12, 0, 2, 0.5f, 0.016f, 0.5f, 1);
        for (fmat &group : plate.parts[0].materials) group.name = material;
        plate.ApplyMaterialNames();
        CDataNode *leaf = Tree().AddData(new CFurnitureBrush(std::move(plate)));
        leaf->GetData()->m_pMesh = Scene.App.AddComplexMesh(*leaf->GetData()->pData, 5);
        ApplyNodeCatalogueLookups(Scene.App, leaf);
        return AsComplexMesh(leaf->GetData()->m_pMesh)->GetMesh()->Materials[0].Material.diffuse.g;
    }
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
    // The information tree's image as a save writes it.
    QByteArray InfoImage()
    {
        return WriteImage([&] { return InfoFurniture::InfoTreeStreamSize(&Tree(), 0); },
                          [&](InfoFurniture::TMemoryCursor &c) { InfoFurniture::InfoTreeWrite(&Tree(), c, 0); });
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
        // The same fitting in both catalogues, at a price of each its own.
        for (int i = 0; i < 2; ++i) {
            Db[i] = std::make_unique<Catalogue::TCatalogueDatabases>(Dir[i].path());
            Db[i]->Open();
            Fitting[i] = AddFittingRow(*Db[i], QStringLiteral("Конфирмат"), 0, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
            Fitting[i]->Artikul = QStringLiteral("К-%1").arg(i + 1);
            Fitting[i]->Cost = 10.0 * (i + 1);
            Fitting[i]->IsModified = true;
            Fitting[i]->Post();
            Catalogue::TDBRowMaterial *material = Db[i]->TableMaterials->NewRow(nullptr);
            material->SetName(MaterialOf[i]);
            material->Diffuse[1] = 0.25 * (i + 1);
            material->Post();
        }
        InfoFurniture::EnableInfoTrees();
        First = std::make_unique<TFurnishedDocument>(*Db[0], Fitting[0], 0);
        Second = std::make_unique<TFurnishedDocument>(*Db[1], Fitting[1], 3);
    }
    void TearDown() override
    {
        First.reset();
        Second.reset();
        InfoFurniture::DisableInfoTrees();
    }

    QTemporaryDir Dir[2];
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db[2];
    Catalogue::TDBRowFurniture *Fitting[2] = {};
    // A render material each catalogue alone has.
    const QString MaterialOf[2] = {QStringLiteral("Орех"), QStringLiteral("Ясень")};
    // Outlive the documents that report to them.
    TCountedProgress FirstProgress, SecondProgress;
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
    // Deleting the product must also take the fitting on its joint, which is why Fittings() drops
    // to 0 although the fitting is not deleted by name.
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
    // The first call sets the baseline of 3 with both documents alive: the product, its fitting
    // and the anchored object. The same count after First is destroyed shows that the links the
    // write follows belong to Second.
    EXPECT_EQ(Second->ObjectsCopiedWithProduct(), 3);
    First.reset();
    EXPECT_EQ(Second->ObjectsCopiedWithProduct(), 3);
    EXPECT_EQ(Second->Fittings(), 1);
    EXPECT_EQ(Second->Cabinets(), 1);
}

// The joints of a document travel in its saves for as long as it lives, whatever the other does.
TEST_F(TwoDocuments, OneGoneTheOtherStillWritesItsJoints)
{
    const QByteArray image = Second->InfoImage();
    ASSERT_GE(image.indexOf("TInfoJoint"), 0);
    First.reset();
    EXPECT_EQ(Second->InfoImage(), image);
}

// A report master goes with its node, and only with its own document's node.
TEST_F(TwoDocuments, AReportMasterGoesWithItsNodeInItsOwnDocumentOnly)
{
    TInfoFurnitureNode *firstProduct = First->Info->FindNode(First->ProductKey);
    TInfoFurnitureNode *secondProduct = Second->Info->FindNode(Second->ProductKey);
    new Pricing::TMasterReport(First->Info, firstProduct);
    new Pricing::TMasterReport(First->Info, firstProduct);
    auto *kept = new Pricing::TMasterReport(Second->Info, secondProduct);
    CFurnitureTree &first = First->Tree();
    first.DeleteNode(first.FindNodeByKey(First->ProductKey));
    EXPECT_EQ(Pricing::FindMasterReport(firstProduct), nullptr);
    EXPECT_EQ(Pricing::FindMasterReport(secondProduct), kept);
    Second.reset();
    EXPECT_EQ(Pricing::FindMasterReport(secondProduct), nullptr);
}

// Each document prices its fittings from its own catalogue, also after the other has gone.
TEST_F(TwoDocuments, EachPricesItsFittingsFromItsOwnCatalogue)
{
    const auto priced = [](TFurnishedDocument &doc) {
        const std::vector<Pricing::TPlacedFitting> placed = Fittings::PlacedFittings(doc.Tree());
        EXPECT_EQ(placed.size(), 1u);
        return placed.empty() ? std::pair{QString(), 0.0} : std::pair{placed[0].Article, placed[0].Cost};
    };
    EXPECT_EQ(priced(*First), (std::pair{QStringLiteral("К-1"), 10.0}));
    EXPECT_EQ(priced(*Second), (std::pair{QStringLiteral("К-2"), 20.0}));
    // The first document's catalogue goes with it; the second keeps its own.
    First.reset();
    Db[0].reset();
    EXPECT_EQ(priced(*Second), (std::pair{QStringLiteral("К-2"), 20.0}));
}

// Each document names and dresses its meshes' materials from its own catalogue: a material one
// knows is not found through the other's, also after the other has gone with its catalogue.
TEST_F(TwoDocuments, EachDressesItsMeshesFromItsOwnCatalogue)
{
    EXPECT_TRUE(First->KnowsMaterial(MaterialOf[0]));
    EXPECT_FALSE(First->KnowsMaterial(MaterialOf[1]));
    EXPECT_TRUE(Second->KnowsMaterial(MaterialOf[1]));
    EXPECT_FALSE(Second->KnowsMaterial(MaterialOf[0]));
    EXPECT_FLOAT_EQ(First->DressedGreen(MaterialOf[0]), 0.25f);
    EXPECT_FLOAT_EQ(First->DressedGreen(MaterialOf[1]), 1.0f);  // unknown there: as the object has it
    EXPECT_FLOAT_EQ(Second->DressedGreen(MaterialOf[1]), 0.5f);
    EXPECT_FLOAT_EQ(Second->DressedGreen(MaterialOf[0]), 1.0f);
    First.reset();
    Db[0].reset();
    EXPECT_TRUE(Second->KnowsMaterial(MaterialOf[1]));
    EXPECT_FALSE(Second->KnowsMaterial(MaterialOf[0]));
    EXPECT_FLOAT_EQ(Second->DressedGreen(MaterialOf[1]), 0.5f);
}

// A part of no interior: the cabinets of a document given such an interior have no sections.
class TPlainPart : public TDependPanel {
public:
    using TDependPanel::TDependPanel;
    TSettings *GetClassSettings() override { return &BaseSettings(); }
    void BuildDependences() override {}
};

TEST_F(TwoDocuments, AnInteriorGivenToOneDocumentsCabinetsLeavesTheOthersAlone)
{
    First->Scene.Doc->CabinetServices.Interior.emplace().MakePart = [](TCupboard *c, int) {
        return new TPlainPart(c, &c->FSizes, c->FTree);
    };
    const auto hasSections = [](TFurnishedDocument &doc) {
        TCupboard *c = TCupboardBuilder(doc.Info).Build([](TCupboard *) {});
        return dynamic_cast<TSectionCupboard *>(c->FPanels[TCupboard::Section]) != nullptr;
    };
    EXPECT_FALSE(hasSections(*First));
    EXPECT_TRUE(hasSections(*Second));
}

// A cabinet's edits write the defaults of its own document's next cabinets, never the other's.
TEST_F(TwoDocuments, ACabinetsEditsChangeTheDefaultsOfItsOwnDocumentOnly)
{
    const auto cabinetOf = [](TFurnishedDocument &doc) -> TCupboard * {
        for (TCupboard *c : TCupboard::Cupboards())
            if (c->FTree == doc.Info) return c;
        return nullptr;
    };
    TCupboard *edited = cabinetOf(*First);
    ASSERT_NE(edited, nullptr);
    const bool inset = edited->CoverPanel()->FInset;
    edited->FSizes.X.SetValue(1.1);
    edited->CoverPanel()->SetInset(!inset);
    EXPECT_DOUBLE_EQ(CabinetDefaults(&First->Tree()).Sizes.X, 1.1);
    EXPECT_EQ(CabinetDefaults(&First->Tree()).Cover.Inset, !inset);
    EXPECT_DOUBLE_EQ(CabinetDefaults(&Second->Tree()).Sizes.X, 0.8);
    EXPECT_EQ(CabinetDefaults(&Second->Tree()).Cover.Inset, inset);
    // The next cabinet of each takes its own document's.
    for (auto [doc, width, coverInset] : {std::tuple{First.get(), 1.1, !inset}, std::tuple{Second.get(), 0.8, inset}}) {
        TCupboard *made = TCupboardBuilder(doc->Info).Build([](TCupboard *) {});
        EXPECT_DOUBLE_EQ(made->FSizes.X.GetValue(), width);
        EXPECT_EQ(made->CoverPanel()->FInset, coverInset);
    }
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

// A pick is the picking document's: its cabinets alone are asked, its current cabinet changes and
// only its listeners, as a cabinet frame bound to it, are told. Nothing of the first document's
// picks or cabinets reaches a frame of the second.
TEST_F(TwoDocuments, APickInOneDocumentLeavesTheOthersCabinetFrameAlone)
{
    TCupboard *firstCabinet = First->Cabinet(), *secondCabinet = Second->Cabinet();
    ASSERT_TRUE(firstCabinet && secondCabinet);
    TCupboardNotices *notices = CupboardNotices(&Second->Tree());
    ASSERT_NE(notices, nullptr);
    std::vector<TCupboard *> shown, gone;
    int left = 0;
    std::vector<Events::TLink> frame;
    frame.push_back(notices->CurrentSet.Subscribe([&](TCupboard *c) { shown.push_back(c); }));
    frame.push_back(notices->CurrentCleared.Subscribe([&] { ++left; }));
    frame.push_back(notices->Destroying.Subscribe([&](TCupboard *c) { gone.push_back(c); }));

    CFurnitureTree &first = First->Tree(), &second = Second->Tree();
    TCupboard::SelectByNode(&first, first.FindNodeByKey(First->CabinetKey));
    EXPECT_EQ(TCupboard::CurrentOf(&first), firstCabinet);
    EXPECT_EQ(TCupboard::CurrentOf(&second), nullptr);
    EXPECT_TRUE(shown.empty());

    // Two documents opened from one file bear the same keys: a node of the second under the key
    // of the first's cabinet is no cabinet's there.
    CFurnitureNode *twin = second.FindNodeByKey(Second->AnchoredKey);
    twin->SetKey(First->CabinetKey);
    EXPECT_FALSE(TCupboard::SelectByNode(&second, twin));
    twin->SetKey(Second->AnchoredKey);
    EXPECT_EQ(TCupboard::CurrentOf(&second), nullptr);
    EXPECT_TRUE(shown.empty());

    EXPECT_TRUE(TCupboard::SelectByNode(&second, second.FindNodeByKey(Second->CabinetKey)));
    EXPECT_EQ(shown, std::vector<TCupboard *>{secondCabinet});
    EXPECT_EQ(TCupboard::CurrentOf(&second), secondCabinet);
    EXPECT_EQ(TCupboard::CurrentOf(&first), firstCabinet);

    // The first document leaving its cabinet, then losing it, leaves the second's frame as it was.
    TCupboard::SelectByNode(&first, nullptr);
    TCupboard::SelectByNode(&first, first.FindNodeByKey(First->CabinetKey));
    first.DeleteNode(first.FindNodeByKey(First->CabinetKey));
    EXPECT_EQ(First->Cabinets(), 0);
    EXPECT_EQ(TCupboard::CurrentOf(&first), nullptr);
    EXPECT_EQ(shown, std::vector<TCupboard *>{secondCabinet});
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(TCupboard::CurrentOf(&second), secondCabinet);
}

// A fitting or a figure that goes is told in its own document: a fitting's keepers in the other
// document hear nothing of it, and a panel analysed anew unbinds the patterns on its figures there
// and leaves the other's bound.
TEST_F(TwoDocuments, AFittingOrFigureGoingInOneDocumentIsToldOnlyThere)
{
    TMasterFurniture *firstFitting = First->Fitting(), *secondFitting = Second->Fitting();
    ASSERT_TRUE(firstFitting && secondFitting);
    int toldFirst = 0, toldSecond = 0;
    const Events::TLink firstKeeper = firstFitting->OnDestroy.Subscribe([&](TMasterFurniture *) { ++toldFirst; });
    const Events::TLink secondKeeper = secondFitting->OnDestroy.Subscribe([&](TMasterFurniture *) { ++toldSecond; });
    TMasterFurniture::Free(firstFitting);
    EXPECT_EQ(First->Fittings(), 0);
    EXPECT_EQ(toldFirst, 1);
    EXPECT_EQ(toldSecond, 0);
    EXPECT_EQ(Second->Fitting(), secondFitting);

    const auto bindPattern = [](TFurnishedDocument &doc) {
        auto *p = new TPatternFurnitureBinding1(doc.Info);
        p->FFurnitureName = QStringLiteral("Нет в каталоге");  // places none
        p->Bind(doc.BottomJoint());
        return p;
    };
    TPatternFurnitureBinding *firstPattern = bindPattern(*First), *secondPattern = bindPattern(*Second);
    ASSERT_NE(firstPattern->FFace, nullptr);
    ASSERT_NE(secondPattern->FFace, nullptr);
    TInfoFigure *secondFace = secondPattern->FFace, *secondEdge = secondPattern->FEdge;
    int retiredInFirst = 0, retiredInSecond = 0;
    const Events::TLink firstFigures = First->Info->Notices.FigureRetiring.Subscribe([&](TInfoFigure *) { ++retiredInFirst; });
    const Events::TLink secondFigures = Second->Info->Notices.FigureRetiring.Subscribe([&](TInfoFigure *) { ++retiredInSecond; });
    // The face panel of the first document's joint analysed anew: its figures go.
    First->Info->FindNode(First->LeftKey)->Analyse(false);
    EXPECT_GT(retiredInFirst, 0);
    EXPECT_EQ(retiredInSecond, 0);
    EXPECT_EQ(firstPattern->FFace, nullptr);
    EXPECT_EQ(firstPattern->FEdge, nullptr);
    EXPECT_EQ(secondPattern->FFace, secondFace);
    EXPECT_EQ(secondPattern->FEdge, secondEdge);
}

// A fitting made in one document is announced to that document's listeners alone, also once the
// other document has gone.
TEST_F(TwoDocuments, AFittingMadeInOneDocumentIsAnnouncedOnlyThere)
{
    std::vector<TMasterFurniture *> madeInFirst, madeInSecond;
    const Events::TLink first = First->Scene.Doc->FittingNotices.Created.Subscribe([&](TMasterFurniture *m) { madeInFirst.push_back(m); });
    const Events::TLink second = Second->Scene.Doc->FittingNotices.Created.Subscribe([&](TMasterFurniture *m) { madeInSecond.push_back(m); });
    auto *made = new TMasterFurniture(Second->Info, Fitting[1], Second->BottomJoint());
    EXPECT_TRUE(madeInFirst.empty());
    EXPECT_EQ(madeInSecond, std::vector<TMasterFurniture *>{made});
    auto *inFirst = new TMasterFurniture(First->Info, Fitting[0], First->BottomJoint());
    EXPECT_EQ(madeInFirst, std::vector<TMasterFurniture *>{inFirst});
    EXPECT_EQ(madeInSecond, std::vector<TMasterFurniture *>{made});
    First.reset();
    auto *again = new TMasterFurniture(Second->Info, Fitting[1], Second->BottomJoint());
    EXPECT_EQ(madeInSecond, (std::vector<TMasterFurniture *>{made, again}));
}

// The material names one document's tree hands its new nodes for an insertion (a sketcher's
// plate and band for the slots, a panel maker's for the plate-material records) reach no node
// added meanwhile in the other.
TEST_F(TwoDocuments, AnInsertionsMaterialNamesStayInItsDocument)
{
    TestSlotParts firstRows(*First->Info), secondRows(*Second->Info);
    for (TestSlotParts *rows : {&firstRows, &secondRows}) {
        rows->PlateRow = [](const QString &) { return TSlotPlateRow{}; };
        rows->EdgeRow = [](const QString &) { return TSlotEdgeRow{}; };
        rows->Join();
    }
    const QString plate = QStringLiteral("Дуб 18"), edge = QStringLiteral("Кромка 2");
    constexpr float T = 0.018f;
    TInfoFurnitureNode *inFirst = nullptr, *inSecond = nullptr;
    {
        const TNewNodeMaterials slotNames(First->Info, &TInfoFurnitureTree::SlotNames, {plate, edge});
        const TNewNodeMaterials recordNames(First->Info, &TInfoFurnitureTree::RecordNames, {plate, edge});
        inSecond = GetInfoNode(Second->Board(BoxBoard(9, 0, 2, 0.6f, T, 0.6f, 1)));
        inFirst = GetInfoNode(First->Board(BoxBoard(6, 0, 2, 0.6f, T, 0.6f, 1)));
    }
    EXPECT_TRUE(First->Info->SlotNames.IsEmpty());
    EXPECT_TRUE(First->Info->RecordNames.IsEmpty());
    ASSERT_TRUE(inFirst && inSecond);
    ASSERT_GT(inFirst->GetMaterialCount(), 1u);
    EXPECT_EQ(inFirst->GetMaterialName(0), plate);
    for (uint32_t slot = 1; slot < inFirst->GetMaterialCount(); ++slot) EXPECT_EQ(inFirst->GetMaterialName(int32_t(slot)), edge) << slot;
    ASSERT_GT(inFirst->PlateMaterials.size(), 1u);
    EXPECT_EQ(inFirst->PlateMaterials[0].Name, plate);
    EXPECT_EQ(inFirst->PlateMaterials[1].Name, edge);
    ASSERT_GT(inSecond->GetMaterialCount(), 1u);
    for (uint32_t slot = 0; slot < inSecond->GetMaterialCount(); ++slot) {
        EXPECT_NE(inSecond->GetMaterialName(int32_t(slot)), plate) << slot;
        EXPECT_NE(inSecond->GetMaterialName(int32_t(slot)), edge) << slot;
    }
    for (const PlateMaterial &record : inSecond->PlateMaterials) {
        EXPECT_NE(record.Name, plate);
        EXPECT_NE(record.Name, edge);
    }
}

// A spot lamp on markers of its own in the document's scene, as the lamp tool leaves it.
LightShkaf *AddSpotLamp(TFurnishedDocument &doc, float x)
{
    TLamps &lamps = doc.Scene.Doc->Lamps;
    LightShkaf *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
    lamp->SetEngine(&doc.Scene.App, &doc.Tree());
    lamp->SetType(D3DLIGHT_SPOT);
    lamp->SetPosition(x, 2, 2, false);
    lamp->SetTarget(x, 0, 2);
    lamp->CreateNodes();
    lamp->Apply();
    return lamp;
}

// The positions' x of the lamp records in the document's saved image ("LGHTSRC.": size, count,
// 115 bytes a lamp, the position at 52).
std::vector<float> SavedLampsX(TFurnishedDocument &doc)
{
    const QByteArray file = doc.Scene.Doc->File.WriteImage();
    const qsizetype at = file.indexOf("LGHTSRC.");
    EXPECT_GE(at, 0);
    if (at < 0) return {};
    int32_t count = 0;
    std::memcpy(&count, file.constData() + at + 12, 4);
    std::vector<float> xs;
    for (int32_t i = 0; i < count && at + 16 + 115 * (i + 1) <= file.size(); ++i) {
        float x = 0;
        std::memcpy(&x, file.constData() + at + 16 + 115 * i + 52, 4);
        xs.push_back(x);
    }
    return xs;
}

// Each document saves, selects and drops only the lamps of its own scene, each lamp in its own
// engine's first light slot.
TEST_F(TwoDocuments, EachSavesSelectsAndDropsOnlyItsOwnLamps)
{
    LightShkaf *inFirst = AddSpotLamp(*First, 1.25f);
    LightShkaf *inSecond = AddSpotLamp(*Second, 4.5f);
    EXPECT_EQ(LampsOf(&First->Tree()), &First->Scene.Doc->Lamps);
    EXPECT_EQ(LampsOf(&Second->Tree()), &Second->Scene.Doc->Lamps);
    EXPECT_EQ(inFirst->GetIndex(), 0);
    EXPECT_EQ(inSecond->GetIndex(), 0);
    EXPECT_EQ(SavedLampsX(*First), std::vector<float>{1.25f});
    EXPECT_EQ(SavedLampsX(*Second), std::vector<float>{4.5f});

    inFirst->SelectPart(1);
    EXPECT_TRUE(IsAnythingSelected(First->Tree()));
    EXPECT_FALSE(IsAnythingSelected(Second->Tree())) << "the other document's lamp is not this one's selection";
    First->Tree().DeselectAll();

    First->Scene.Doc->Clear();
    EXPECT_TRUE(First->Scene.Doc->Lamps.empty());
    ASSERT_EQ(Second->Scene.Doc->Lamps.size(), 1u);
    EXPECT_EQ(Second->Scene.Doc->Lamps[0], inSecond);
    EXPECT_EQ(SavedLampsX(*First), std::vector<float>{});
    AddSpotLamp(*First, 2.5f);
    First.reset();
    EXPECT_EQ(SavedLampsX(*Second), std::vector<float>{4.5f});
    ASSERT_NE(Second->Scene.App.Lights[0], nullptr);
    EXPECT_FLOAT_EQ(Second->Scene.App.Lights[0]->dvPosition.x, 4.5f);
}

// What a document's tree tells of its nodes: a name or panel kind changing, a node made, a node's
// block written.
struct TNodeNoticesHeard {
    int Changing = 0, Changed = 0, Created = 0, BeforeMemory = 0, AfterMemory = 0;
    std::vector<Events::TLink> Links;
    explicit TNodeNoticesHeard(TInfoTreeNotices &notices)
    {
        Links.push_back(notices.NodePropertyChanging.Subscribe([this](TInfoFurnitureNode *, uint32_t) { ++Changing; }));
        Links.push_back(notices.NodePropertyChanged.Subscribe([this](TInfoFurnitureNode *, uint32_t) { ++Changed; }));
        Links.push_back(notices.NodeCreated.Subscribe([this](TInfoFurnitureNode *) { ++Created; }));
        Links.push_back(notices.BeforeNodeMemory.Subscribe([this](TInfoFurnitureNode *, uint32_t) { ++BeforeMemory; }));
        Links.push_back(notices.AfterNodeMemory.Subscribe([this](TInfoFurnitureNode *, uint32_t) { ++AfterMemory; }));
    }
    bool Nothing() const { return Changing + Changed + Created + BeforeMemory + AfterMemory == 0; }
};

// A node's changes, a node made and a node's block written in one document reach that
// document's listeners only; a rebuild locking one document's change notices leaves the other's
// heard.
TEST_F(TwoDocuments, ANodesChangesAreToldOnlyInItsDocument)
{
    TNodeNoticesHeard first(First->Info->Notices), second(Second->Info->Notices);
    TInfoFurnitureNode *left = First->Info->FindNode(First->LeftKey);
    ASSERT_NE(left, nullptr);
    left->SetName(QStringLiteral("Стенка"));
    left->SetKind(7);
    EXPECT_EQ(first.Changing, 2);
    EXPECT_EQ(first.Changed, 2);
    First->Board(BoxBoard(6, 0, 2, 0.6f, 0.018f, 0.6f, 1));
    EXPECT_EQ(first.Created, 1);
    EXPECT_FALSE(First->InfoImage().isEmpty());
    // The counting pass before the write tells nothing.
    const int written = int(First->Info->GetNodes().size());
    EXPECT_EQ(first.BeforeMemory, written);
    EXPECT_EQ(first.AfterMemory, written);
    EXPECT_TRUE(second.Nothing());

    const int changingBefore = first.Changing, changedBefore = first.Changed;
    First->Info->Notices.NodePropertyChanging.Lock();
    First->Info->Notices.NodePropertyChanged.Lock();
    Second->Info->FindNode(Second->LeftKey)->SetName(QStringLiteral("Стенка"));
    left->SetName(QStringLiteral("Бок"));
    First->Info->Notices.NodePropertyChanging.Unlock();
    First->Info->Notices.NodePropertyChanged.Unlock();
    EXPECT_EQ(second.Changing, 1);
    EXPECT_EQ(second.Changed, 1);
    EXPECT_EQ(first.Changing, changingBefore);
    EXPECT_EQ(first.Changed, changedBefore);
    EXPECT_EQ(left->GetName(), QStringLiteral("Бок"));
}

} // namespace test_two_documents
