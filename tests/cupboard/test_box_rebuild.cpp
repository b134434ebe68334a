// A drawer read, written or asked to make its nodes again: rebuilt in place on the same nodes.
#include "BoxCabinetFixture.h"

#include "cupboard/Interior/Interior.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

namespace test_box_panel {

// A drawer written or read marks itself and its six parts changed; the next update applies the
// boards' meshes again in place (the same nodes, so handles and joints keep them) and clears
// the marks. Counting the block's size marks nothing.
TEST_F(BoxCabinet, AWrittenOrReadDrawerIsBuiltAgainAtTheNextUpdate)
{
    TCupboard *c = Build([](TCupboard *cab) { Interior::RootSection(cab)->AddBox(); });
    auto *box = static_cast<TBoxPanel *>(Root(c)->FBoxs[0]);
    const std::vector<TDependPanel *> parts = box->Parts();
    ASSERT_EQ(parts.size(), 6u);
    std::vector<int32_t> keys;
    for (TDependPanel *p : parts) keys.push_back(p->GetNode() ? p->FNode->GetKey() : -1);
    const QByteArray bytes = InteriorBytes::Written(box);
    box->Update3D(box->GetNode() ? box->FNode->GetParent() : nullptr);
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"count", [&] { box->Serialize(nullptr, InfoFurniture::MEMORY_COUNT, 0); }},
        {"write", [&] { InteriorBytes::Written(box); }},
        {"read", [&] { InteriorBytes::ReadInto(box, bytes); }},
    };
    for (const auto &[name, serialize] : cases) {
        SCOPED_TRACE(name);
        const bool marks = std::string(name) != "count";
        serialize();
        EXPECT_EQ(box->FChanged, marks);
        for (TDependPanel *p : parts) EXPECT_EQ(p->FChanged, marks) << p->FName.toStdString();
        box->Update3D(box->GetNode() ? box->FNode->GetParent() : nullptr);
        EXPECT_FALSE(box->FChanged);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_FALSE(parts[i]->FChanged) << parts[i]->FName.toStdString();
            EXPECT_EQ(parts[i]->GetNode() ? parts[i]->FNode->GetKey() : -1, keys[i]) << parts[i]->FName.toStdString();
        }
    }
}

}

namespace test_box_panel {

// A drawer wall's node asked to make its geometry and its analysis again, in place: a panel
// is typed again by the analysis, which makes the mesh again; that must not analyse once more
// (it recursed until the stack ran out). The wall stays the panel it was, with its slots.
TEST_F(BoxCabinet, ADrawerWallsNodeMakesItsGeometryAndAnalysisAgainInPlace)
{
    TCupboard *c = Build([](TCupboard *cab) { Interior::RootSection(cab)->AddBox(); });
    auto *box = static_cast<TBoxPanel *>(Root(c)->FBoxs[0]);
    int panels = 0;
    for (TDependPanel *p : box->Parts()) {
        SCOPED_TRACE(p->FName.toStdString());
        if (!p->GetNode()) continue;
        TInfoFurnitureNode *node = p->FNode;
        const int32_t type = node->GetType(), key = node->GetKey();
        const uint32_t slotCount = node->GetMaterialCount();
        panels += type == TInfoFurnitureNode::TypePanel;
        node->FUpdateGeometry = node->FUpdateAnalysis = true;
        node->Update();
        EXPECT_EQ(p->FNode, node);
        EXPECT_EQ(node->GetKey(), key);
        EXPECT_EQ(node->GetType(), type);
        EXPECT_EQ(node->GetMaterialCount(), slotCount);
        EXPECT_FALSE(node->FUpdateGeometry || node->FUpdateAnalysis);
        if (type == TInfoFurnitureNode::TypePanel) {
            EXPECT_GE(node->PlanesPanel.size(), 2u);
        }
    }
    EXPECT_GT(panels, 0);
}

}
