// The lists of the property pages over analysed nodes: the decor textures below a node grouped
// by name letter case aside, their replacement as one undo step, and the edge bands of panels by
// segment and by name with their catalogue sizes.
#include "BoardMeshes.h"
#include "NodeShapes.h"
#include "PanelFixture.h"
#include "TestSlotParts.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoMaterials.h"
#include "nodeframes/EdgeLists.h"
#include "nodeframes/PlateLists.h"
#include "nodeframes/TextureEdits.h"
#include "nodeframes/TextureLists.h"
#include "scene/FurnitureBrush.h"

#include <gtest/gtest.h>

using namespace NodeFrames;

namespace test_node_lists {
// Runs each test with an undo stack beside the analysed tree of the base fixture, since
// replacements and placement edits are checked through undo. The helpers build one board apiece;
// the x offset keeps several of them apart in the scene.
class NodeListsTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        UndoRedo::CreateUndoStack(100);
    }
    void TearDown() override
    {
        // Reverse of the set-up order: the stack goes with its recorded steps while the base
        // fixture still stands.
        UndoRedo::DestroyUndoStack();
        PanelFixture::TearDown();
    }
    // A decor box whose faces carry the named materials, a third of them each.
    CDataNode *Decor(const QStringList &names, float x = 0)
    {
        shkaf box = BoxShape(x, 0, 0, x + 0.3f, 0.3f, 0.3f);
        Obj &part = box.parts[0];
        part.materials.Clear();
        // Integer division, so the names must not be empty. With 12 faces and five names this
        // gives 2 faces to a name, and the last name also takes the 2 left over.
        const int per = part.FaceCount() / int(names.size());
        for (int k = 0; k < names.size(); ++k) {
            fmat group;
            group.name = names[k];
            // The last group runs to the face count instead of its own multiple, so no face is
            // left without a material when the division has a remainder.
            for (int f = k * per; f < (k + 1 == names.size() ? part.FaceCount() : (k + 1) * per); ++f) group.indices.push_back(f);
            part.materials.Add(group);
        }
        // Has to come before the box is moved into the node on the next line.
        box.ApplyMaterialNames();
        return BoardAs(TInfoFurnitureNode::TypeDecor, std::move(box), QStringLiteral("decor"));
    }
    CDataNode *Shelf(float x = 0)
    {
        return Board(Extrude(RectCap(0.6f, 0.4f), T, false, x), QStringLiteral("shelf"));
    }
    // Writes an entry as "name/slot count", so a single list comparison checks spelling, order and
    // group size together.
    static QStringList Names(const std::vector<TTextureEntry> &entries)
    {
        QStringList out;
        for (const auto &e : entries) out << e.Name + QLatin1Char('/') + QString::number(e.Slots.size());
        return out;
    }
    static QStringList Names(const std::vector<TEdgeEntry> &entries)
    {
        QStringList out;
        for (const auto &e : entries) out << e.Name + QLatin1Char('/') + QString::number(e.Segments.size());
        return out;
    }
};

TEST_F(NodeListsTest, DecorTexturesGroupByNameLetterCaseAside)
{
    CDataNode *a = Decor({QStringLiteral("Дуб"), QStringLiteral("клен"), QStringLiteral("ДУБ")});
    CDataNode *b = Decor({QStringLiteral("Береза")}, 1);
    ASSERT_EQ(Info(a)->GetType(), TInfoFurnitureNode::TypeDecor);
    CRootNode *group = Group({a, b});
    TInfoFurnitureNode *node = Info(group);
    ASSERT_NE(node, nullptr);
    // Candidates are nodes, not slots: two here, although the boxes carry four materials between
    // them.
    ASSERT_EQ(TextureCandidates(node).size(), 2u);

    TTextureLists lists = BuildTextureLists(TextureCandidates(node));
    // Grouped: the later slot's spelling names the group.
    EXPECT_EQ(Names(lists.Groups), (QStringList{"Береза/1", "ДУБ/2", "клен/1"}));
    // Ungrouped, names equal but for case stay in slot order: "Дуб" of slot 0 before "ДУБ" of slot
    // 2.
    EXPECT_EQ(Names(lists.Slots), (QStringList{"Береза/1", "Дуб/1", "ДУБ/1", "клен/1"}));
    // The entry keeps the slot's index within its node; the gap between 0 and 2 is the maple slot,
    // which sorts into another group.
    EXPECT_EQ(lists.Groups[1].Slots[0].Slot, 0);
    EXPECT_EQ(lists.Groups[1].Slots[1].Slot, 2);

    // A hidden node and a node a fitting master owns bring no texture; panels bring none either.
    Info(b)->SetVisible(false);
    EXPECT_EQ(Names(BuildTextureLists(TextureCandidates(node)).Groups), (QStringList{"ДУБ/2", "клен/1"}));
    // The other box is still hidden from the step above, so taking this one out too leaves no
    // candidate.
    Info(a)->SetStandalone(false);
    EXPECT_TRUE(TextureCandidates(node).empty());
    EXPECT_TRUE(TextureCandidates(Info(Shelf(3))).empty());
    EXPECT_TRUE(TextureCandidates(nullptr).empty());
}

TEST_F(NodeListsTest, AReplacementIsOneUndoStepRecordingEverySlot)
{
    CDataNode *a = Decor({QStringLiteral("Дуб"), QStringLiteral("клен"), QStringLiteral("дуб")});
    TTextureLists lists = BuildTextureLists(TextureCandidates(Info(a)));
    ASSERT_EQ(Names(lists.Groups), (QStringList{"дуб/2", "клен/1"}));
    int afterHooks = 0;
    UndoRedo::TCUndoRedos *step = ReplaceMaterial(lists.Groups[0], QStringLiteral("Сосна"), [&](auto *) { ++afterHooks; });
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(Info(a)->GetMaterialName(0), QStringLiteral("Сосна"));
    EXPECT_EQ(Info(a)->GetMaterialName(2), QStringLiteral("Сосна"));
    EXPECT_EQ(Info(a)->GetMaterialName(1), QStringLiteral("клен"));
    // Every slot's old name is recorded in the step, one record per slot.
    int slotRecords = 0;
    // Adds a bool per record, counting name records alone, so records of other kinds in the step
    // would not disturb the total.
    for (std::size_t i = 0; i < step->Count(); ++i) slotRecords += step->Record(i)->Kind() == TInfoMaterial::UndoKindName;
    EXPECT_EQ(slotRecords, 2);
    // Lists are snapshots and have to be built again after an edit; the new name also moves the
    // group behind "клен".
    EXPECT_EQ(Names(BuildTextureLists(TextureCandidates(Info(a))).Groups), (QStringList{"клен/1", "Сосна/2"}));

    ASSERT_TRUE(UndoRedo::Undo());
    // Undo gives back the spelling of each slot, "Дуб" and "дуб", and not the one name the group
    // was listed under.
    EXPECT_EQ(Info(a)->GetMaterialName(0), QStringLiteral("Дуб"));
    EXPECT_EQ(Info(a)->GetMaterialName(2), QStringLiteral("дуб"));
    // The hook ran once for the whole replacement, not once per slot, and undoing did not call it
    // again.
    EXPECT_EQ(afterHooks, 1);
    EXPECT_FALSE(UndoRedo::CanUndo());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Info(a)->GetMaterialName(2), QStringLiteral("Сосна"));
}

TEST_F(NodeListsTest, TexturePlacementEditsAreOneStepAndHalvingIsNone)
{
    CDataNode *a = Decor({QStringLiteral("Дуб"), QStringLiteral("Дуб")});
    // Copied, not bound by reference: the lists are a temporary that is gone at the end of this
    // statement.
    const TTextureEntry entry = BuildTextureLists(TextureCandidates(Info(a))).Groups.at(0);
    ASSERT_EQ(entry.Slots.size(), 2u);
    TStateControls c = ShowState(EntryStates(entry), -1);
    // An edit writes the enabled controls and leaves the rest of the slot alone, so all are
    // switched on before values are entered.
    c.EnableAll();
    c.NotBase = true;
    c.Stretch = false;
    c.SizeU = 400;
    c.SizeV = 300;
    ApplyState(entry, c, {});
    for (const auto &s : EntryStates(entry)) {
        EXPECT_FLOAT_EQ(s.SizeU, 400);
        EXPECT_FLOAT_EQ(s.SizeV, 300);
        EXPECT_EQ(s.IsCatalogue, 0);
    }
    c.MoveU = 10;
    c.Angle = 30;
    ApplyState(entry, c, {});
    ScaleSizes(entry, 0.5);
    EXPECT_FLOAT_EQ(EntryStates(entry)[1].SizeU, 200);
    EXPECT_FLOAT_EQ(EntryStates(entry)[1].SizeV, 150);
    // ":2" and "х2" leave the offsets and the angle; each factor reaches its own field.
    EXPECT_FLOAT_EQ(EntryStates(entry)[1].MoveU, 10);
    EXPECT_FLOAT_EQ(EntryStates(entry)[1].Angle, 30);
    // The factors go to angle, size U, size V and offset U in that order: 30 × 2 = 60, 200 × 1 =
    // 200, 150 × 3 = 450, 10 × 0.5 = 5.
    ScaleState(entry, 2, 1, 3, 0.5, 1);
    for (const auto &s : EntryStates(entry)) {
        EXPECT_FLOAT_EQ(s.Angle, 60);
        EXPECT_FLOAT_EQ(s.SizeU, 200);
        EXPECT_FLOAT_EQ(s.SizeV, 450);
        EXPECT_FLOAT_EQ(s.MoveU, 5);
    }
    // Undo takes back the two edits, halving included: it made no step of its own.
    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_TRUE(UndoRedo::Undo());
    // Four changes were made but two undos empty the stack: neither scaling call left a step.
    EXPECT_FALSE(UndoRedo::CanUndo());
}

TEST_F(NodeListsTest, EdgeBandsListBySegmentAndByName)
{
    CDataNode *a = Shelf(), *b = Shelf(1);
    ASSERT_EQ(Info(a)->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_EQ(Info(a)->GetMaterialCount(), 5u);  // the plate and four edges
    CRootNode *group = Group({a, b});
    const std::vector<TInfoFurnitureNode *> panels = EdgePanels(Info(group));
    ASSERT_EQ(panels.size(), 2u);

    // Without bands: labelled by the panels' thickness.
    Info(a)->SetEdgeMaterials(QString());
    Info(b)->SetEdgeMaterials(QString());
    TEdgeLists lists = BuildEdgeLists(panels);
    // Two panels with four edges each make the 8 segments; 18 is the shelves' thickness in
    // millimetres.
    EXPECT_EQ(Names(lists.ByName), (QStringList{"Нет кромки (18)/8"}));
    ASSERT_EQ(lists.BySegment.size(), 8u);
    EXPECT_EQ(EdgeRowTexts(lists.ByName[0]).Width, QStringLiteral("---"));

    Info(a)->SetEdgeMaterials(QStringLiteral("ПВХ 22x0,4"));
    Info(b)->SetEdgeMaterials(QStringLiteral("пвх 22X0,4"));
    lists = BuildEdgeLists(panels);
    ASSERT_EQ(lists.ByName.size(), 1u);
    EXPECT_EQ(lists.ByName[0].Segments.size(), 8u);
    EXPECT_EQ(lists.BySegment.size(), 8u);
    for (const auto &e : lists.BySegment) EXPECT_EQ(e.Segments.size(), 1u);

    TestSlotParts slotParts(*tree);
    slotParts.EdgeRow = [](const QString &name) -> std::optional<TSlotEdgeRow> {
        // An exact comparison, case included: the second shelf's spelling gets no row, which the
        // count of unknown rows below relies on.
        if (name != QStringLiteral("ПВХ 22x0,4")) return std::nullopt;
        TSlotEdgeRow row;
        row.SizeZ = 0.022;
        row.SizeY = 0.0004;
        return row;
    };
    slotParts.Join();
    // The grouped row finds its catalogue sizes although half of its segments carry the other
    // spelling. Metres become millimetres: 0.022 gives "22", 0.0004 gives "0,4".
    const TEdgeRowTexts texts = EdgeRowTexts(lists.ByName[0]);
    EXPECT_EQ(texts.Width, QStringLiteral("22"));
    EXPECT_EQ(texts.Thickness, QStringLiteral("0,4"));
    EXPECT_EQ(texts.Count, QStringLiteral("8"));
    // Ungrouped, a row of the other spelling finds no catalogue row.
    int unknown = 0;
    for (const auto &e : lists.BySegment) unknown += EdgeRowTexts(e).Width == QStringLiteral("---");
    // The four edges of the second shelf, each listed under its own spelling.
    EXPECT_EQ(unknown, 4);

    // A hidden panel brings no segment; only hidden panels: no panels at all.
    Info(b)->SetVisible(false);
    // The edges of the shelf still visible: 8 less the hidden one's 4.
    EXPECT_EQ(BuildEdgeLists(EdgePanels(Info(group))).BySegment.size(), 4u);
    Info(a)->SetVisible(false);
    EXPECT_TRUE(EdgePanels(Info(group)).empty());
    EXPECT_TRUE(EdgePanels(nullptr).empty());
}

TEST_F(NodeListsTest, PlatesListOneRowPerNameWithClassThicknessAndDetail)
{
    CDataNode *a = Shelf(), *b = Shelf(1);
    CDataNode *thin = Board(Extrude(RectCap(0.5f, 0.3f), 0.016f, false, 2), QStringLiteral("thin"));
    // Slot 0 is the plate itself; the edge slots are left as they were, as plates are listed by
    // this name.
    Info(a)->SetMaterial(QStringLiteral("Дуб сонома"), 0);
    Info(b)->SetMaterial(QStringLiteral("ДУБ СОНОМА"), 0);
    Info(thin)->SetMaterial(QStringLiteral("Белый"), 0);
    CRootNode *group = Group({a, b, thin});
    const std::vector<TPlateEntry> plates = BuildPlateLists(EdgePanels(Info(group)));
    ASSERT_EQ(plates.size(), 2u);
    EXPECT_EQ(plates[0].Name, QStringLiteral("Белый"));
    // Unlike the texture groups, where a later slot's spelling wins.
    EXPECT_EQ(plates[1].Name, QStringLiteral("Дуб сонома"));  // spelled as the first panel
    ASSERT_EQ(plates[1].Panels.size(), 2u);

    // Stands in for the catalogue: a name it gives no class for is shown as "Нет в базе".
    const auto classOf = [](const QString &name) { return name == QStringLiteral("Дуб сонома") ? QStringLiteral("ЛДСП") : QString(); };
    const TPlateRowTexts oak = PlateRowTexts(plates[1], classOf), white = PlateRowTexts(plates[0], classOf);
    EXPECT_EQ(oak.Class, QStringLiteral("ЛДСП"));
    EXPECT_EQ(oak.Thickness, QStringLiteral("18"));
    EXPECT_EQ(white.Class, QStringLiteral("Нет в базе"));
    EXPECT_EQ(white.Thickness, QStringLiteral("16"));

    // One panel: its sizes and angle; several: "---" for the sizes, the angle while they agree.
    const TPlateDetail one = PlateDetail(plates[0]);
    EXPECT_EQ(one.Width, QStringLiteral("500"));
    EXPECT_EQ(one.Height, QStringLiteral("300"));
    EXPECT_EQ(one.Angle, QStringLiteral("0"));
    TPlateDetail two = PlateDetail(plates[1]);
    // Both shelves measure 600 by 400, so the dashes come from there being several panels and not
    // from differing sizes.
    EXPECT_EQ(two.Width, QStringLiteral("---"));
    EXPECT_EQ(two.Height, QStringLiteral("---"));
    EXPECT_EQ(two.Angle, QStringLiteral("0"));
    TInfoMaterial *slot = Info(b)->InfoObjs.front()->Materials.Get(0);
    TInfoMaterial::TDataState turned;
    // The state is read first and written back whole, so the angle changes and the other placement
    // fields keep their values.
    slot->GetDataState(turned);
    turned.Angle = 90;
    slot->SetDataState(turned);
    // The plate list was built before the turn and is not rebuilt: the detail reads the slots when
    // asked, and 0 against 90 no longer agree.
    EXPECT_EQ(PlateDetail(plates[1]).Angle, QStringLiteral("---"));

    // The fitting page: a single panel that is the node itself.
    EXPECT_TRUE(OffersFittingPage(Info(thin), EdgePanels(Info(thin))));
    // Three panels below a group: neither a single panel nor the node itself.
    EXPECT_FALSE(OffersFittingPage(Info(group), EdgePanels(Info(group))));
    EXPECT_FALSE(OffersFittingPage(nullptr, {}));
}

} // namespace test_node_lists
