/*
 * Checks the pair of vertical fillers a cabinet holds as one panel group: hidden in a straight
 * cabinet, sized and placed in a corner one, and stored as blocks nested in the group's block. The
 * first two tests look at a built cabinet and its scene nodes; the last compares bytes on cabinets
 * from NewCupboard.
 */
#include "InteriorFixture.h"

#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

using namespace InfoFurniture;
using namespace InteriorBytes;

namespace test_verticals {

class Verticals : public InteriorFixture {
protected:
    // The cast is unchecked, so the Verticals slot must hold a TVerticalPanels.
    static TVerticalPanels *Of(TCupboard *c) { return static_cast<TVerticalPanels *>(c->FPanels[TCupboard::Verticals]); }
};

TEST_F(Verticals, AStraightCabinetHidesItsFillers)
{
    TCupboard *c = Build();
    TVerticalPanels *v = Of(c);
    EXPECT_EQ(v->FName, QStringLiteral("Вертикали"));
    EXPECT_EQ(v->FLeft->FName, QStringLiteral("Левая вертикаль"));
    EXPECT_EQ(v->FRight->FName, QStringLiteral("Правая вертикаль"));
    EXPECT_EQ(v->FLeft->FType, TAssignPanel::AP_YZ);
    // Stops the test here on null, since the next lines dereference the node.
    ASSERT_NE(v->FNode, nullptr);
    EXPECT_EQ(v->FNode->GetName(), QStringLiteral("Вертикали"));
    EXPECT_FALSE(v->FNode->IsVisible());
    CFurnitureAbout *about = v->FNode->GetEngineNode()->GetAbout();
    EXPECT_EQ(about->m_vMin.x, 0.0f);
    EXPECT_EQ(about->m_vMax.y, 0.0f);
    // Hiding the group does not take its fillers out of the cabinet: the left one's key is still
    // found.
    EXPECT_TRUE(c->ContainsNodeKey(v->FLeft->FNode->GetKey()));
}

TEST_F(Verticals, ACornerCabinetTurnsThemAndPlacesTheRightOneAtTheEnd)
{
    TCupboard *c = Build([](TCupboard *c) {
        c->FIsAngle = true;
        c->SetSizeAngle(0.3);
    });
    TVerticalPanels *v = Of(c);
    EXPECT_NEAR(v->FSize.X->Value(), 0.3, 1e-9);
    EXPECT_NEAR(v->FSize.Z->Value(), 0.02, 1e-9);
    EXPECT_NEAR(v->FOffset.Y->Value(), 0.016, 1e-9);
    // The right filler ends flush with the group: its offset is the group's offset plus 0.3 less
    // its own width.
    EXPECT_NEAR(v->FRight->FOffset.X->Value(), v->FOffset.X->Value() + v->FSize.X->Value() - v->FRight->FSize.X->Value(), 1e-9);
    EXPECT_NEAR(v->FLeft->FSize.Y->Value(), v->FSize.Y->Value(), 1e-9);
    ASSERT_NE(v->FNode, nullptr);
    EXPECT_TRUE(v->FNode->IsVisible());
    EXPECT_TRUE(v->FLeft->IsPresent());
    // Absent: both fillers go, whatever the wishes say.
    v->SetPresent(false);
    // Presence is checked after the update, with both fillers expected to follow the group's flag.
    v->Update3D(c->FNode);
    EXPECT_FALSE(v->FLeft->IsPresent());
    EXPECT_FALSE(v->FRight->IsPresent());
}

TEST_F(Verticals, BlockCarriesBothFillers)
{
    TCupboard *c = NewCupboard(GroupKey());
    TVerticalPanels *v = Of(c);
    // A filler is a version 0 block of its own: the common part fields, then one byte for the
    // type.
    const auto filler = [](TAssignPanel *p) { return Block("TAssignPanel", 0, 0, PartBytes(p, 0) + TFixture().U8(p->FType).Bytes); };
    // The left filler comes before the right, both after the group's own fields.
    const QByteArray v1 = Block("TVerticalPanels", 1, 0, PartBytes(v, 0) + filler(v->FLeft.get()) + filler(v->FRight.get()));
    QByteArray written(static_cast<qsizetype>(v->Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(written);
    v->Serialize(&out, MEMORY_WRITE, 0);
    EXPECT_EQ(written.toHex(), v1.toHex());
    // Version 0: no filler blocks; the fillers stay as made.
    TVerticalPanels *read = Of(NewCupboard(GroupKey()));
    // A name no new filler has, so a read that replaced or reset the filler would show.
    read->FLeft->FName = QStringLiteral("как сделана");
    const QByteArray v0 = Block("TVerticalPanels", 0, 0, PartBytes(v, 0));
    TMemoryCursor in = TMemoryCursor::ForRead(v0);
    read->Serialize(&in, MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read->FLeft->FName, QStringLiteral("как сделана"));
}

}
