#pragma once
// A scene tree with its information tree, a fake engine that hides meshes, and small helpers.
#include "../scene/SceneTestUtil.h"
#include "infotree/InfoRegistry.h"

#include <QStringList>
#include <gtest/gtest.h>

class InfoEngine : public FakeEngine {
public:
    void HideMesh(ISceneMesh *mesh) override { static_cast<FakeMesh *>(mesh)->IsHidden = true; }
    void ShowMesh(ISceneMesh *mesh) override { static_cast<FakeMesh *>(mesh)->IsHidden = false; }
    void RequestRender() override { ++Renders; }
    int Renders = 0;
};

class InfoTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InfoTreeServices() = {};
        InfoTreeServices().ShowMessage = [this](const QString &text) { Messages << text; };
        InfoFurniture::EnableInfoTrees();
        scene = std::make_unique<CFurnitureTree>(&engine);
        tree = InfoFurniture::CreateInfoTree(scene.get());
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override
    {
        scene.reset();  // deletes the information tree while the mirror is on
        InfoFurniture::DisableInfoTrees();
        InfoTreeServices() = {};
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
};

inline TInfoFurnitureNode *Info(CFurnitureNode *node) { return GetInfoNode(node); }
