// Coverings from the materials catalogue: a decor row turned into a covering with its render
// element, put on rooms, wall parts or openings as one undo step, and an edited element.
#include "WallFixture.h"
#include "catalogue/CatalogueDatabases.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "walls/DecorCoverings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numbers>

using namespace Catalogue;

namespace {
// A catalogue of its own in a temporary folder: a textured render material and two decors, one
// naming it and one naming a render material the catalogue lacks.
struct DecorCatalogue {
    // Declared before the set, so the databases are destroyed before the temporary folder is
    // removed from under them.
    QTemporaryDir dir;
    std::unique_ptr<TCatalogueDatabases> set;
    // Both rows are made by the set's own table; nothing here deletes them.
    TDBRowWallMaterial *parquet = nullptr, *orphan = nullptr;
    // The rows are filled in memory and never posted; DecorOf finds the render material among them
    // all the same.
    DecorCatalogue()
    {
        set = std::make_unique<TCatalogueDatabases>(dir.path());
        set->Open();
        TDBRowMaterial *oak = set->TableMaterials->NewRow(nullptr);
        oak->SetName(QStringLiteral("Дуб"));
        oak->IsTexture = true;
        oak->TextureFile = QStringLiteral("oak.png");
        // Powers of two, which float holds exactly, so converting the channels loses nothing.
        oak->Diffuse[0] = 0.5, oak->Diffuse[1] = 0.25, oak->Diffuse[2] = 0.125;
        oak->Glossiness = 12;
        parquet = Decor(QStringLiteral("Паркет"), QStringLiteral("Дуб"));
        // The row keeps its angle in radians: a quarter turn here must come out as 90 in the
        // covering.
        parquet->Width = 0.6, parquet->Height = 0.2, parquet->Angle = std::numbers::pi / 2;
        parquet->OffsetX = 0.25, parquet->OffsetY = 0.1, parquet->IsStretch = false;
        orphan = Decor(QStringLiteral("Сирота"), QStringLiteral("Нет такого"));
    }
    // The link from a decor to its render material is a plain name in Color; nothing checks here
    // that such a material exists, which is what makes the orphan possible.
    TDBRowWallMaterial *Decor(const QString &name, const QString &colour)
    {
        TDBRowWallMaterial *row = set->TableWallMaterials->NewRow(nullptr);
        row->SetName(name);
        row->Color = colour;
        return row;
    }
};

TEST(DecorRows, CoveringInDegreesAndTheRenderElementOfItsColour)
{
    DecorCatalogue catalogue;
    const DecorChoice parquet = DecorOf(*catalogue.parquet, catalogue.set.get());
    EXPECT_EQ(parquet.material.Name, QStringLiteral("Паркет"));
    EXPECT_EQ(parquet.material.Color, QStringLiteral("Дуб"));
    EXPECT_NEAR(double(parquet.material.SizeU), 0.6, 1e-9);
    EXPECT_NEAR(double(parquet.material.SizeV), 0.2, 1e-9);
    EXPECT_NEAR(double(parquet.material.Angle), 90, 1e-9);
    EXPECT_NEAR(double(parquet.material.MoveU), 0.25, 1e-9);
    EXPECT_NEAR(double(parquet.material.MoveV), 0.1, 1e-9);
    EXPECT_FALSE(parquet.material.IsStretch);
    // Stops the test before the element is dereferenced below.
    ASSERT_TRUE(parquet.elem);
    EXPECT_EQ(parquet.elem->name, QStringLiteral("Дуб"));
    EXPECT_TRUE(parquet.elem->is_texture);
    EXPECT_EQ(parquet.elem->texture, QStringLiteral("oak.png"));
    EXPECT_FLOAT_EQ(parquet.elem->diffuse_g, 0.25f);
    EXPECT_FLOAT_EQ(parquet.elem->glossiness, 12);

    // A decor whose colour the render materials lack still covers; it brings no element.
    const DecorChoice orphan = DecorOf(*catalogue.orphan, catalogue.set.get());
    EXPECT_EQ(orphan.material.Name, QStringLiteral("Сирота"));
    EXPECT_FALSE(orphan.elem);
    // Without databases there is nowhere to look up the colour, so even the parquet brings no
    // element.
    EXPECT_FALSE(DecorOf(*catalogue.parquet, nullptr).elem);
}

struct DecorCoverings : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};
    DecorChoice choice;

    void SetUp() override
    {
        // The undo stack is global, so each test gets a fresh one and finds no steps of an earlier
        // test.
        UndoRedo::CreateUndoStack(100);
        AddTwoRooms(list);
        ASSERT_EQ(list.rooms.size(), 2u);
        choice.material.Name = QStringLiteral("Паркет");
        choice.material.SizeU = 0.6L;
        ElemMat oak;
        oak.name = QStringLiteral("Дуб");
        oak.diffuse_r = 0.5f;
        choice.elem = oak;
    }
    // Runs before the fixture's members are destroyed, so the stack is gone while the list still
    // exists.
    void TearDown() override { UndoRedo::DestroyUndoStack(); }
    // The plan as bytes, so that states before and after undo and redo can be compared whole.
    QByteArray Image() const { return list.Image(); }
};

// Each way of choosing covers its targets and leaves the rest; undo brings back the plan as it
// was, redo the covered one.
TEST_F(DecorCoverings, OneUndoStepCoversExactlyItsTargets)
{
    // Each row is one call of CoverWithDecor with the selection it starts from. The cases run in
    // turn on the same list.
    struct Case {
        CoveringKind kind;
        CoverScope scope;
        int selectedRoom;  // -1: none
        bool selectPart;   // part 0 of edge 1 of wall 5
    } cases[] = {
        {CoveringKind::Floor, CoverScope::Everything, -1, false},
        {CoveringKind::Ceiling, CoverScope::Selection, 1, false},
        {CoveringKind::Walls, CoverScope::Everything, -1, false},
        {CoveringKind::Walls, CoverScope::Selection, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + int(c.scope));
        // Drops the selection of the previous case, which would otherwise add targets to this one.
        list.ClearAllSelections();
        if (c.selectedRoom >= 0) list.rooms[std::size_t(c.selectedRoom)]->selected = true;
        if (c.selectPart) list.SelectPartInGroup(5, 1, 0);
        // Taken after selecting, so the two images differ only by what the covering did.
        const QByteArray before = Image();
        ASSERT_TRUE(CoverWithDecor(list, c.kind, c.scope, choice));
        const QByteArray after = Image();
        // If nothing had changed, the undo and redo comparisons below would pass without proving
        // anything.
        ASSERT_NE(after, before);
        if (c.kind == CoveringKind::Walls) {
            int covered = 0, parts = 0;
            ForEachWallPart(list, [&](int w, int e, int k) {
                WallMaterial m;
                list.GetWallPartMaterial(w, e, k, m);
                // Without a selected part every visited part is a target; with one, only wall 5,
                // edge 1, part 0 is, and all others must keep their covering.
                const bool target = !c.selectPart || (w == 5 && e == 1 && k == 0);
                EXPECT_EQ(m.Name == choice.material.Name, target) << w << ' ' << e << ' ' << k;
                if (target) {
                    EXPECT_EQ(list.GetWall(w)->rect.GetEdge(e).GetPartElemMat(k), *choice.elem);
                }
                covered += target;
                ++parts;
            });
            // Makes sure the selected part was visited at all: had the walk skipped it, the checks
            // inside would still pass, but covered would be 0 instead of 1.
            EXPECT_EQ(covered, c.selectPart ? 1 : parts);
        } else {
            for (std::size_t i = 0; i < list.rooms.size(); ++i) {
                const CFloor &room = *list.rooms[i];
                // For the ceiling case only room 1 is a target, so room 0 must differ from the
                // choice in both covering and element.
                const bool target = c.scope == CoverScope::Everything || int(i) == c.selectedRoom;
                const WallMaterial &m = c.kind == CoveringKind::Floor ? room.floorMaterial : room.ceilMaterial;
                const ElemMat &e = c.kind == CoveringKind::Floor ? room.floorElem : room.ceilElem;
                EXPECT_EQ(m == choice.material, target) << i;
                EXPECT_EQ(e == *choice.elem, target) << i;
            }
        }
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_EQ(Image(), before);
        ASSERT_TRUE(UndoRedo::Redo());
        EXPECT_EQ(Image(), after);
        // Puts the plan back for the next case. Otherwise the third case would leave all wall
        // parts covered, and the fourth, which expects just one, would fail.
        ASSERT_TRUE(UndoRedo::Undo());
    }
}

TEST_F(DecorCoverings, NothingToCoverMakesNoStep)
{
    // Nothing selected: the selection scope has no target.
    for (CoveringKind kind : {CoveringKind::Floor, CoveringKind::Walls}) {
        EXPECT_FALSE(CoverWithDecor(list, kind, CoverScope::Selection, choice));
        EXPECT_FALSE(FirstElem(list, kind, CoverScope::Selection));
        EXPECT_FALSE(SetCoveringElem(list, kind, CoverScope::Selection, *choice.elem));
    }
    // The fixture adds no openings, so this has no target either.
    EXPECT_FALSE(CoverOpeningsWithDecor(list, choice.material));
    // Calls that answer false must leave the stack empty, or the user would get an undo that does
    // nothing.
    EXPECT_FALSE(UndoRedo::CanUndo());
}

// The material editor changes how a covering looks, not which render material it names; an
// element without a name takes the editor's.
TEST_F(DecorCoverings, EditedElementKeepsEachTargetsName)
{
    // Only room 0 gets a name of its own; room 1 stays nameless and so shows the other branch.
    list.rooms[0]->floorElem.name = QStringLiteral("Плитка");
    ElemMat edited;
    edited.name = QStringLiteral("Из редактора");
    edited.diffuse_b = 0.75f;
    ASSERT_TRUE(SetCoveringElem(list, CoveringKind::Floor, CoverScope::Everything, edited));
    EXPECT_EQ(list.rooms[0]->floorElem.name, QStringLiteral("Плитка"));
    EXPECT_EQ(list.rooms[1]->floorElem.name, QStringLiteral("Из редактора"));
    for (const auto &room : list.rooms) EXPECT_FLOAT_EQ(room->floorElem.diffuse_b, 0.75f);
    // A single undo must revert the edit in both rooms, as they were changed in one step.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_FLOAT_EQ(list.rooms[0]->floorElem.diffuse_b, 0);
    // With every room in scope the first element is that of room 0, here back in its state before
    // the edit and still with its own name.
    EXPECT_EQ(*FirstElem(list, CoveringKind::Floor, CoverScope::Everything), list.rooms[0]->floorElem);
}
}
