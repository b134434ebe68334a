// Two documents in one process: each information tree has listeners of its own, so what one
// document does to its objects leaves the other's fittings and anchorings alone, and a document
// that goes takes only its own listeners along.
#include "FittingsFixture.h"

#include "infotree/InfoRegistry.h"
#include "objects/Anchors.h"
#include "objects/ObjectRows.h"

#include <algorithm>
#include <memory>

namespace test_two_documents {

// A document beside another: a scene with its information tree made as the program makes it
// (the panel analysis, the fittings and patterns listening), its anchorings, a board with a
// fitting on it and a box anchored to the board.
struct TDocument {
    InfoEngine Engine;
    std::vector<Events::TLink> Links;
    std::unique_ptr<CFurnitureTree> Scene = std::make_unique<CFurnitureTree>(&Engine);
    TInfoFurnitureTree *Tree = nullptr;
    std::unique_ptr<Objects::TAnchorsInfo> Anchors;
    CDataNode *Board = nullptr, *Box = nullptr;

    ~TDocument()
    {
        // As the main window leaves a document: its anchorings and fittings go before its scene.
        Anchors.reset();
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters()))
            if (m->FTree == Tree) {
                m->ForgetNode();
                delete m;
            }
    }
    int Fittings() const
    {
        int n = 0;
        for (TMasterFurniture *m : TMasterFurniture::Masters()) n += m->FTree == Tree;
        return n;
    }
};

class TwoDocuments : public FittingsFixture {
protected:
    std::unique_ptr<TDocument> Open()
    {
        auto d = std::make_unique<TDocument>();
        d->Tree = InfoFurniture::CreateInfoTree(d->Scene.get());
        InfoAnalysis::ConnectPanelAnalysis(*d->Tree);
        d->Links = TMasterFurniture::JoinInfoTree(*d->Tree);
        for (Events::TLink &link : TAPatternFurniture::JoinInfoTree(*d->Tree)) d->Links.push_back(std::move(link));
        for (Events::TLink &link : TMasterFurniture::ListenTo(*d->Scene)) d->Links.push_back(std::move(link));
        d->Anchors = std::make_unique<Objects::TAnchorsInfo>(d->Scene.get());
        d->Anchors->Connect();
        d->Board = Leaf(*d, Box(0, 0, 0, 0.6f, 0.016f, 0.4f, 1), QStringLiteral("board"));
        d->Box = Leaf(*d, Box(0.1f, 0.016f, 0.1f, 0.1f, 0.1f, 0.1f, 1), QStringLiteral("box"));
        const Objects::TDBRowAnchor slot{Catalogue::TSchemaOnly{}};
        d->Anchors->Anchor(d->Board, d->Box, slot);
        std::vector<TInfoPlane *> faces;
        GetInfoNode(d->Board)->CollectPlanes(faces, 0x1, true);
        auto *fitting = new TMasterFurniture(d->Tree, Handle, faces.at(0)->FFigures.at(0).get());
        fitting->Rebind(false);
        return d;
    }
    CDataNode *Leaf(TDocument &d, shkaf object, const QString &name)
    {
        CDataNode *leaf = d.Scene->AddData(new CFurnitureBrush(std::move(object)));
        leaf->GetAbout()->m_Product.name = name;
        leaf->GetData()->m_pMesh = d.Engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        InfoFurniture::AnalyseInfoNode(d.Scene.get(), leaf->GetKey());
        return leaf;
    }
    void SetUp() override
    {
        FittingsFixture::SetUp();
        Handle = AddFitting(QStringLiteral("Ручка"), 1, 0);
    }
    Catalogue::TDBRowFurniture *Handle = nullptr;
};

TEST_F(TwoDocuments, EachDocumentsTreeServesItsOwnFittingsAndAnchorings)
{
    std::unique_ptr<TDocument> first = Open(), second = Open();
    ASSERT_EQ(first->Fittings(), 1);
    ASSERT_EQ(second->Fittings(), 1);
    ASSERT_EQ(second->Anchors->Anchorings().size(), 1u);
    // The first document's board goes with its fitting; its anchored box with the anchoring.
    first->Scene->DeleteNode(first->Board);
    first->Scene->DeleteNode(first->Box);
    EXPECT_EQ(first->Fittings(), 0);
    EXPECT_TRUE(first->Anchors->Anchorings().empty());
    EXPECT_EQ(second->Fittings(), 1);
    EXPECT_EQ(second->Anchors->Anchorings().size(), 1u);

    // The first document goes; a copy of the second's board takes its fitting along: the
    // information tree's image of the selection holds the fitting's object.
    first.reset();
    second->Scene->DeselectAll();
    second->Scene->Select(second->Board);
    TInfoFurnitureNode *fitting = nullptr;
    for (TMasterFurniture *m : TMasterFurniture::Masters())
        if (m->FTree == second->Tree) fitting = m->GetNode();
    ASSERT_NE(fitting, nullptr);
    std::vector<TInfoFurnitureNode *> written;
    using TTreeMemory = Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>;
    TInfoFurnitureTree::AfterTreeMemory().Connect(new TTreeMemory::TPrEventFunctor(
        this, 72, [&](TInfoFurnitureTree *t, std::vector<TInfoFurnitureNode *> &nodes, uint32_t mode) {
            if (t == second->Tree && mode == InfoFurniture::MEMORY_WRITE) written = nodes;
            return false;
        }));
    QByteArray image(InfoFurniture::InfoTreeStreamSize(second->Scene.get(), TInfoFurnitureTree::OnlySelectedObjects), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(image);
    InfoFurniture::InfoTreeWrite(second->Scene.get(), cursor, TInfoFurnitureTree::OnlySelectedObjects);
    TInfoFurnitureTree::AfterTreeMemory().Disconnect(new TTreeMemory::TPrEventFunctor(this, 72, {}));
    EXPECT_NE(std::find(written.begin(), written.end(), GetInfoNode(second->Board)), written.end());
    EXPECT_NE(std::find(written.begin(), written.end(), fitting), written.end());
}

}
