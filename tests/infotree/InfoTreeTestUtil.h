#pragma once
// A scene tree with its information tree, a fake engine that hides meshes, and small helpers.
#include "../scene/SceneTestUtil.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class InfoEngine : public FakeEngine {
public:
    void HideMesh(ISceneMesh *mesh) override { static_cast<FakeMesh *>(mesh)->IsHidden = true; }
    void ShowMesh(ISceneMesh *mesh) override { static_cast<FakeMesh *>(mesh)->IsHidden = false; }
    void RequestRender() override { ++Renders; }
    int Renders = 0;
};

// An analysis that runs the test's function on each node: the tree's while it lives.
class TestAnalysis : public IInfoAnalysis {
public:
    TestAnalysis(TInfoFurnitureTree &tree, std::function<void(TInfoFurnitureNode &)> analyse)
        : FTree(tree), FAnalyse(std::move(analyse))
    {
        tree.Parts.Analysis = this;
    }
    ~TestAnalysis() override
    {
        if (FTree.Parts.Analysis == this) FTree.Parts.Analysis = nullptr;
    }
    TestAnalysis(const TestAnalysis &) = delete;
    TestAnalysis &operator=(const TestAnalysis &) = delete;
    void AnalyseNode(TInfoFurnitureNode &node, bool) override { FAnalyse(node); }

private:
    TInfoFurnitureTree &FTree;
    std::function<void(TInfoFurnitureNode &)> FAnalyse;
};

// The tree's analysis with a count of the nodes analysed and the records made: the tree's while it
// lives, which gives the tree its own analysis back after.
class CountingAnalysis : public IInfoAnalysis {
public:
    explicit CountingAnalysis(TInfoFurnitureTree &tree) : FTree(tree), FInner(*tree.Parts.Analysis) { tree.Parts.Analysis = this; }
    ~CountingAnalysis() override
    {
        if (FTree.Parts.Analysis == this) FTree.Parts.Analysis = &FInner;
    }
    CountingAnalysis(const CountingAnalysis &) = delete;
    CountingAnalysis &operator=(const CountingAnalysis &) = delete;
    void AnalyseNode(TInfoFurnitureNode &node, bool quick) override
    {
        ++Analyses;
        FInner.AnalyseNode(node, quick);
    }
    TInfoObj *MakeRecord(TInfoFurnitureNode &node, int part) override
    {
        ++Records;
        return FInner.MakeRecord(node, part);
    }
    void PanelTypeChanged(TInfoFurnitureNode &node, bool entering) override { FInner.PanelTypeChanged(node, entering); }
    void AnalyseJoints(TInfoFurnitureNode &node) override { FInner.AnalyseJoints(node); }
    void DropUnboundJoints(TInfoFurnitureTree &tree) override { FInner.DropUnboundJoints(tree); }
    void NodeDestroying(TInfoFurnitureNode &node) override { FInner.NodeDestroying(node); }
    int Analyses = 0, Records = 0;

private:
    TInfoFurnitureTree &FTree;
    IInfoAnalysis &FInner;
};

// The catalogue's answers as a test gives them; an answer left empty is the catalogue's "none".
class TestCatalogue : public IInfoCatalogue {
public:
    std::function<int32_t(int32_t)> JointClass;
    std::function<bool(int32_t)> KindExists;
    std::function<int32_t(const QString &)> KindOfName;
    std::function<QString(const QString &)> TextureFile;
    QString MaterialTextureFile(const QString &material) const override { return TextureFile ? TextureFile(material) : QString(); }
    int32_t JointClassOfKind(int32_t kind) const override { return JointClass ? JointClass(kind) : 0; }
    bool PanelKindExists(int32_t kind) const override { return KindExists && KindExists(kind); }
    int32_t PanelKindOfName(const QString &name) const override { return KindOfName ? KindOfName(name) : -1; }
};

class InfoTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InfoFurniture::EnableInfoTrees();
        scene = std::make_unique<CFurnitureTree>(&engine);
        tree = InfoFurniture::CreateInfoTree(scene.get());
        ASSERT_NE(tree, nullptr);
        Links.push_back(tree->Notices.Telling.Subscribe([this](const QString &text) { Messages << text; }));
    }
    void TearDown() override
    {
        scene.reset();  // deletes the information tree while the mirror is on
        InfoFurniture::DisableInfoTrees();
    }
    // A leaf inserted and mirrored the way the scene's insertion does it.
    CDataNode *Leaf(const QString &name = QString())
    {
        CDataNode *leaf = AddLeaf(*scene, 0, 1, name);
        leaf->GetData()->m_pMesh = engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        InfoFurniture::AnalyseInfoNode(scene.get(), leaf->GetKey());
        return leaf;
    }
    CRootNode *Group(std::initializer_list<CFurnitureNode *> nodes)
    {
        scene->DeselectAll();
        for (CFurnitureNode *n : nodes) scene->Select(n);
        return scene->Group();
    }
    QByteArray Image(uint32_t options = 0)
    {
        return WriteImage([&] { return InfoFurniture::InfoTreeStreamSize(scene.get(), options); },
                          [&](InfoFurniture::TMemoryCursor &c) { InfoFurniture::InfoTreeWrite(scene.get(), c, options); });
    }
    void Read(const QByteArray &image)
    {
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        InfoFurniture::InfoTreeRead(scene.get(), cursor, 0);
        EXPECT_TRUE(cursor.AtEnd());
    }

    InfoEngine engine;
    std::unique_ptr<CFurnitureTree> scene;
    TInfoFurnitureTree *tree = nullptr;
    QStringList Messages;
    // The listeners a test puts on the tree.
    std::vector<Events::TLink> Links;
    void Keep(std::vector<Events::TLink> links)
    {
        for (Events::TLink &link : links) Links.push_back(std::move(link));
    }
};

inline TInfoFurnitureNode *Info(CFurnitureNode *node) { return GetInfoNode(node); }
