// The shape master's own node: made from the generated mesh and named by the process-wide
// count, rebuilt in place with its material slots kept, and the list of live shape masters.
#include "PanelFixture.h"

#include "cupboard/Shapes/Masters.h"
#include "cupboard/Shapes/Shapes.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace test_shape_nodes {

class ShapeNodes : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        Masters::ShapeSettingsPath() = Dir.filePath(QStringLiteral("Settings.ini"));
        TMasterShape::ShapeNumber() = 0;
    }
    void TearDown() override
    {
        Masters::ShapeSettingsPath().clear();
        PanelFixture::TearDown();
    }
    // A master of that type with a node of its own; the node owns it.
    TMasterShape *Made(int32_t type)
    {
        auto *master = new TMasterShape(tree, nullptr);
        master->SetType(type, true);
        if (!master->Node()) {
            ADD_FAILURE() << "no node for type " << type;
            delete master;
            return nullptr;
        }
        return master;
    }
    static TInfoMaterials &Slots(TMasterShape *m) { return m->Node()->GetObject(0)->Materials; }
    // The extent in X of the node's own object.
    static float Width(TMasterShape *m)
    {
        const Obj &part = m->Node()->GetEngineNode()->GetData()->pData->parts.at(0);
        float lo = 1e30f, hi = -1e30f;
        for (const ObjVertex &v : part.vertices) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
        return hi - lo;
    }
    QTemporaryDir Dir;
};

TEST_F(ShapeNodes, EachNewShapeNodeCarriesItsMasterAndTheNextNumber)
{
    TMasterShape *cylinder = Made(Shapes::TypeCylinder);
    TMasterShape *box = Made(Shapes::TypeBox);
    ASSERT_TRUE(cylinder && box);
    // Numbered by the process's count, whatever the type.
    EXPECT_EQ(cylinder->Node()->GetName(), QStringLiteral("Цилиндр1"));
    EXPECT_EQ(box->Node()->GetName(), QStringLiteral("Параллелепипед2"));
    for (TMasterShape *m : {cylinder, box}) {
        EXPECT_EQ(m->Node()->GetMaster(), m);
        EXPECT_EQ(m->Node()->GetType(), TInfoFurnitureNode::TypeDecor);
        EXPECT_EQ(m->Node()->GetTree(), tree);
    }
    // The defaults of an empty settings file: a box 3 m wide.
    EXPECT_NEAR(Width(box), 3.0f, 1e-4f);
    // A master already carried by its node makes no second one; one without a shape none.
    const int32_t count = scene->Count();
    box->CreateNode();
    TMasterShape bare(tree, nullptr);
    bare.SetType(99, true);
    bare.CreateNode();
    EXPECT_EQ(scene->Count(), count);
    EXPECT_EQ(bare.Node(), nullptr);
    EXPECT_EQ(TMasterShape::ShapeNumber(), 2);
}

TEST_F(ShapeNodes, TheListHoldsTheLiveMastersInTheOrderMade)
{
    const std::vector<TMasterShape *> before = TMasterShape::AllShapes();
    TMasterShape *first = Made(Shapes::TypeSphere);
    auto *loose = new TMasterShape(tree, nullptr);
    TMasterShape *last = Made(Shapes::TypeCone);
    ASSERT_TRUE(first && last);
    std::vector<TMasterShape *> expected = before;
    expected.insert(expected.end(), {first, loose, last});
    EXPECT_EQ(TMasterShape::AllShapes(), expected);
    // A master goes from the list when it goes, also with the node that owns it.
    delete loose;
    scene->DeleteNode(first->Node()->GetEngineNode());
    expected = before;
    expected.push_back(last);
    EXPECT_EQ(TMasterShape::AllShapes(), expected);
}

TEST_F(ShapeNodes, ARebuildTakesTheNewParametersAndKeepsEverySlot)
{
    TMasterShape *m = Made(Shapes::TypeBox);
    ASSERT_TRUE(m);
    ASSERT_GT(Slots(m).Count(), 0u);
    TInfoMaterial::TDataMaterial chosen;
    Slots(m).Get(0)->GetMaterialData(chosen);
    chosen.State.Angle = 45;
    chosen.State.SizeU = 250;
    chosen.View.IsCatalogue = 0;
    Slots(m).Get(0)->SetMaterialData(chosen);
    int changes = 0;
    m->FOnChange = [&] { ++changes; };
    m->Shape()->Set(QStringLiteral("Width=1.250"));
    m->Rebuild();
    EXPECT_NEAR(Width(m), 1.25f, 1e-4f);
    EXPECT_EQ(changes, 1);
    ASSERT_GT(Slots(m).Count(), 0u);
    TInfoMaterial::TDataMaterial kept;
    Slots(m).Get(0)->GetMaterialData(kept);
    EXPECT_EQ(kept.Name, chosen.Name);
    EXPECT_FLOAT_EQ(kept.State.Angle, 45);
    EXPECT_FLOAT_EQ(kept.State.SizeU, 250);
    EXPECT_EQ(kept.View.IsCatalogue, 0);
    // The rebuild wrote the parameters as the type's defaults: the next box starts from them.
    TMasterShape *next = Made(Shapes::TypeBox);
    ASSERT_TRUE(next);
    EXPECT_NEAR(Width(next), 1.25f, 1e-4f);
    // Without a node a rebuild only generates and stores.
    TMasterShape loose(tree, nullptr);
    loose.SetType(Shapes::TypeBox, false);
    loose.Shape()->Set(QStringLiteral("Width=2.000"));
    loose.Rebuild();
    EXPECT_EQ(loose.Node(), nullptr);
}

}
