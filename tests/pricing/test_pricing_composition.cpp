// The composition lists: merges of materials and fittings, the whole-project lists, the filter
// entries, and the saved price lines closing the dialog makes of the fittings.
#include "../infotree/InfoTreeTestUtil.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "pricing/ReportMaster.h"
#include "pricing/Composition.h"
#include "scene/FurnitureTree.h"

#include <gtest/gtest.h>

using namespace Pricing;

TEST(PricingComposition, FittingsMergeWithinATenthOfACent)
{
    struct Case {
        double first, second;
        std::size_t rows;
    };
    for (const Case &c : {Case{10.0, 10.0005, 1}, Case{10.0, 10.002, 2}}) {
        std::vector<TFittingLine> rows;
        AddFittingRow(rows, 3, QStringLiteral("F1"), QStringLiteral("Петля"), 2, QStringLiteral("шт"), c.first);
        AddFittingRow(rows, 3, QStringLiteral("F1"), QStringLiteral("Петля"), 1.5, QStringLiteral("шт"), c.second);
        ASSERT_EQ(rows.size(), c.rows) << c.second;
        if (c.rows == 1) { EXPECT_DOUBLE_EQ(rows[0].Count, 3.5); }
    }
    // Another unit or object is another line.
    std::vector<TFittingLine> rows;
    AddFittingRow(rows, 3, QStringLiteral("F1"), QStringLiteral("Петля"), 1, QStringLiteral("шт"), 10);
    AddFittingRow(rows, 3, QStringLiteral("F1"), QStringLiteral("Петля"), 1, QStringLiteral("м"), 10);
    AddFittingRow(rows, 4, QStringLiteral("F1"), QStringLiteral("Петля"), 1, QStringLiteral("шт"), 10);
    EXPECT_EQ(rows.size(), 3u);
}

TEST(PricingComposition, MaterialAreasRoundAtEveryMerge)
{
    struct Case {
        std::vector<double> areas;
        std::vector<double> after;  // the stored area after each line
    };
    const std::vector<Case> cases{{{1.25, 1.25}, {1.25, 2.5}}, {{0.125, 0.125}, {0.12, 0.24}}, {{0.005}, {0}}, {{0.025}, {0.03}}};
    for (const Case &c : cases) {
        std::vector<TMaterialLine> rows;
        for (std::size_t i = 0; i < c.areas.size(); ++i) {
            AddMaterialRow(rows, 1, QStringLiteral("M"), QStringLiteral("ЛДСП"), c.areas[i], QStringLiteral("м2"), 5, 16);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_DOUBLE_EQ(rows[0].Area, c.after[i]) << c.areas[i];
        }
    }
    // Thicknesses apart by more than 0.0001 stay apart.
    std::vector<TMaterialLine> rows;
    AddMaterialRow(rows, 1, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1, QStringLiteral("м2"), 5, 16);
    AddMaterialRow(rows, 1, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1, QStringLiteral("м2"), 5, 16.00005);
    AddMaterialRow(rows, 1, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1, QStringLiteral("м2"), 5, 18);
    EXPECT_EQ(rows.size(), 2u);
}

TEST(PricingComposition, WholeProjectMergesAcrossObjectsAndAnObjectFilters)
{
    TComposition c;
    AddMaterialRow(c.Materials, 11, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1.5, QStringLiteral("м2"), 5, 16);
    AddMaterialRow(c.Materials, 12, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1.25, QStringLiteral("м2"), 5, 16);
    AddFittingRow(c.Furniture, 11, QStringLiteral("F"), QStringLiteral("Петля"), 2, QStringLiteral("шт"), 10);
    AddFittingRow(c.Furniture, 12, QStringLiteral("F"), QStringLiteral("Петля"), 2, QStringLiteral("шт"), 10);
    std::vector<TAttLine> atts(3);
    atts[0].Name = atts[1].Name = QStringLiteral("Клей");
    atts[0].Count = 1.5;  // 2 as a whole number
    atts[1].Count = 0.5;  // 2.5: 2, ties to even
    atts[2].Name = QStringLiteral("Шкант");
    c.Select(0, atts);
    EXPECT_TRUE(c.WholeProject());
    ASSERT_EQ(c.MaterialAll.size(), 1u);
    EXPECT_EQ(c.MaterialAll[0].ObjectID, 0);
    EXPECT_DOUBLE_EQ(c.MaterialAll[0].Area, 2.75);
    EXPECT_EQ(c.AllFurn.size(), 2u);  // fittings keep their objects
    ASSERT_EQ(c.AllAtts.size(), 2u);
    EXPECT_EQ(c.AllAtts[0].Count, 2);
    EXPECT_EQ(c.AllAtts[1].Count, 0);
    EXPECT_TRUE(c.Shows(11) && c.Shows(12));

    c.Filters.push_back({QStringLiteral("Шкаф"), 12});
    c.Select(1, atts);
    EXPECT_FALSE(c.WholeProject());
    EXPECT_FALSE(c.Shows(11));
    EXPECT_TRUE(c.Shows(12));
    EXPECT_EQ(c.FurnitureDataNewRecord().ObjectID, 12);
    TPanelLine panel;
    panel.ObjectID = 12;
    panel.MaterialName = QStringLiteral("ЛДСП");
    EXPECT_TRUE(c.PanelDataFilterRecord(panel, &c.Materials[1]));
    TMaterialLine other = c.Materials[1];
    other.Name = QStringLiteral("МДФ");
    EXPECT_FALSE(c.PanelDataFilterRecord(panel, &other));
    EXPECT_FALSE(c.PanelDataFilterRecord(panel, nullptr));
}

// Closing the dialog replaces the project's saved lines by the composition's fittings followed by
// the whole project's accompanying items (an empty dialog leaves none); the lines an opened
// project's items came from are made again as they were.
TEST(PricingComposition, ClosingMakesTheSavedLinesOfTheFittingsAndTheItems)
{
    CFurnitureTree tree;
    std::vector<InfoFurn> lines{{QString(), QStringLiteral("Старая"), 1, QString(), 1}};
    TComposition c;
    StoreComposition(c, {}, tree, lines);
    EXPECT_TRUE(lines.empty());

    AddFittingRow(c.Furniture, 0, QStringLiteral("F1"), QStringLiteral("Петля"), 2.5, QStringLiteral("шт"), 10);
    AddFittingRow(c.Furniture, 0, QStringLiteral("F2"), QStringLiteral("Ручка"), 3.5, QStringLiteral("шт"), 20);
    std::vector<TAttLine> atts(4);
    atts[0].Name = QStringLiteral("Конфирмат");
    atts[0].Count = 40.5;  // whole, ties to even
    atts[0].Unit = QStringLiteral("шт");
    atts[0].Cost = 0.05;
    atts[1].Name = QStringLiteral("Клей");  // one object's: its report master keeps it
    atts[1].Count = 2;
    atts[1].ObjectID = 7;
    atts[2].Name = QStringLiteral("Лента");  // no count yet
    atts[2].Unit = QStringLiteral("м");
    atts[2].Cost = 1.25;
    atts[3].Name = QStringLiteral("Шуруп");
    atts[3].Count = 1e12;  // kept within 32 bits
    StoreComposition(c, atts, tree, lines);
    const struct {
        const char *article, *name;
        int32_t count;
        const char *unit;
        double cost;
    } expected[] = {{"F1", "Петля", 2, "шт", 10},     {"F2", "Ручка", 4, "шт", 20},
                    {"", "Конфирмат", 40, "шт", 0.05}, {"", "Лента", 0, "м", 1.25},
                    {"", "Шуруп", INT32_MAX, "", 0}};
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].Article, QString::fromUtf8(expected[i].article));
        EXPECT_EQ(lines[i].Name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(lines[i].Count, expected[i].count);
        EXPECT_EQ(lines[i].Unit, QString::fromUtf8(expected[i].unit));
        EXPECT_DOUBLE_EQ(lines[i].Cost, expected[i].cost);
    }

    // The lines back as items of the whole project, and closing again makes the same lines.
    const std::vector<TAttLine> back = AccompanyingFromLines(lines);
    ASSERT_EQ(back.size(), lines.size());
    EXPECT_EQ(back[2].Name, QStringLiteral("Конфирмат"));
    EXPECT_EQ(back[2].Count, std::optional<double>(40));
    EXPECT_EQ(back[2].Unit, QStringLiteral("шт"));
    EXPECT_DOUBLE_EQ(back[2].Cost, 0.05);
    EXPECT_EQ(back[2].ObjectID, 0);
    std::vector<InfoFurn> again;
    StoreComposition(TComposition{}, back, tree, again);
    ASSERT_EQ(again.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(again[i].Name, lines[i].Name);
        EXPECT_EQ(again[i].Count, lines[i].Count);
        EXPECT_EQ(again[i].Unit, lines[i].Unit);
        EXPECT_EQ(again[i].Cost, lines[i].Cost);
    }
}

namespace pricing_composition_test {
class PricingCompositionTree : public InfoTreeFixture {};
}
using pricing_composition_test::PricingCompositionTree;

// Closing also empties the top-level nodes' fitting records and gives each object entry of the
// filter a fresh report master holding that object's accompanying items.
TEST_F(PricingCompositionTree, ClosingEmptiesFittingRecordsAndMakesTheObjectsMasters)
{
    CDataNode *a = Leaf(QStringLiteral("A"));
    CDataNode *b = Leaf(QStringLiteral("B"));
    TInfoFurnitureNode *infoA = GetInfoNode(a);
    TInfoFurnitureNode *infoB = GetInfoNode(b);
    ASSERT_TRUE(infoA && infoB);
    for (TInfoFurnitureNode *n : {infoA, infoB}) n->InfoFurns.push_back({QStringLiteral("F0"), QStringLiteral("Старая"), 1, QString(), 1});
    auto *old = new TMasterReport(tree, infoB);
    old->Names = {QStringLiteral("Прежний")};
    old->Counts = {9};

    TComposition c;
    c.Filters.push_back({QStringLiteral("B"), b->GetKey()});
    std::vector<TAttLine> atts(2);
    atts[0].Name = QStringLiteral("Клей");
    atts[0].Count = 2.5;
    atts[0].ObjectID = b->GetKey();
    atts[1].Name = QStringLiteral("Шкант");  // the whole project's
    std::vector<InfoFurn> lines;
    StoreComposition(c, atts, *scene, lines);

    EXPECT_TRUE(infoA->InfoFurns.empty());
    EXPECT_TRUE(infoB->InfoFurns.empty());
    EXPECT_EQ(FindMasterReport(infoA), nullptr);
    TMasterReport *master = FindMasterReport(infoB);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Names, (std::vector<QString>{QStringLiteral("Клей")}));
    EXPECT_EQ(master->Counts, (std::vector<double>{2.5}));
}

// The placed fittings become one line per object, article, name and price, in the objects' order
// and by article within an object, whatever order the registry gave them; the merged copy of
// "Проект" adds up the objects' lines.
TEST(PricingComposition, PlacedFittingsMakeOneLineAnObjectAndFittingInTheObjectsOrder)
{
    const auto placed = [](int32_t place, int32_t key, const char *article, const char *name, double cost) {
        return TPlacedFitting{place, key, QString::fromUtf8(article), QString::fromUtf8(name), cost};
    };
    const std::vector<TPlacedFitting> pieces{placed(1, 70, "Р-128", "Ручка", 120), placed(0, 50, "П-110", "Петля", 45),
                                             placed(1, 70, "П-110", "Петля", 45),  placed(0, 50, "Р-128", "Ручка", 120),
                                             placed(0, 50, "П-110", "Петля", 45),  placed(1, 70, "П-110", "Петля", 45)};
    const std::vector<TFittingLine> lines = FittingList(pieces, 2.0);
    const struct {
        int32_t object;
        const char *article;
        double count, cost;
    } expected[] = {{50, "П-110", 2, 90}, {50, "Р-128", 1, 240}, {70, "П-110", 2, 90}, {70, "Р-128", 1, 240}};
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].ObjectID, expected[i].object);
        EXPECT_EQ(lines[i].Article, QString::fromUtf8(expected[i].article));
        EXPECT_DOUBLE_EQ(lines[i].Count, expected[i].count);
        EXPECT_EQ(lines[i].Unit, QStringLiteral("шт"));
        EXPECT_DOUBLE_EQ(lines[i].Cost, expected[i].cost);
    }
    TComposition c;
    c.TakeFittings(lines);
    ASSERT_EQ(c.ProjectFurn.size(), 2u);
    EXPECT_EQ(c.ProjectFurn[0].Name, QStringLiteral("Петля"));
    EXPECT_DOUBLE_EQ(c.ProjectFurn[0].Count, 4);
    EXPECT_DOUBLE_EQ(c.ProjectFurn[1].Count, 2);
}

// The saved lines begin with the fittings' lines when the fittings' name, whole count and unit
// lead them (a price changed since does not matter); anything else counts none of them as
// fittings. Renewing the head keeps the lines after it.
TEST(PricingComposition, TheSavedLinesHeadOfFittingsIsFoundByTheProjectsFittingsAndRenewed)
{
    std::vector<TFittingLine> fittings;
    AddFittingRow(fittings, 5, QStringLiteral("П-110"), QStringLiteral("Петля"), 4, QStringLiteral("шт"), 45);
    AddFittingRow(fittings, 5, QStringLiteral("Р-128"), QStringLiteral("Ручка"), 2, QStringLiteral("шт"), 120);
    const InfoFurn hinge{QString(), QStringLiteral("Петля"), 4, QStringLiteral("шт"), 45};
    const InfoFurn handle{QString(), QStringLiteral("Ручка"), 2, QStringLiteral("шт"), 99};  // priced anew since
    const InfoFurn item{QString(), QStringLiteral("Конфирмат"), 40, QStringLiteral("шт"), 0.05};
    const auto changed = [](InfoFurn line, auto change) {
        change(line);
        return line;
    };
    const struct {
        const char *name;
        std::vector<InfoFurn> lines;
        std::size_t head;
    } cases[] = {
        {"the fittings, then an item", {hinge, handle, item}, 2},
        {"the fittings alone", {hinge, handle}, 2},
        {"items alone", {item}, 0},
        {"no lines", {}, 0},
        {"one fitting line short", {hinge}, 0},
        {"another count", {hinge, changed(handle, [](InfoFurn &l) { l.Count = 3; }), item}, 0},
        {"another unit", {hinge, changed(handle, [](InfoFurn &l) { l.Unit = QStringLiteral("м"); }), item}, 0},
        {"another name", {changed(hinge, [](InfoFurn &l) { l.Name = QStringLiteral("Петля 2"); }), handle}, 0},
        {"another order", {handle, hinge, item}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FittingLinesAtHead(c.lines, fittings), c.head);
    }
    EXPECT_EQ(FittingLinesAtHead({item}, {}), 0u);

    // Saved with two fittings' lines before the item; the project now has one fitting.
    TPriceInfoLines saved;
    saved.Lines = {hinge, handle, item};
    saved.Fittings = 2;
    std::vector<TFittingLine> now;
    AddFittingRow(now, 5, QStringLiteral("П-110"), QStringLiteral("Петля"), 6, QStringLiteral("шт"), 45);
    RenewFittingLines(saved, now);
    ASSERT_EQ(saved.Lines.size(), 2u);
    EXPECT_EQ(saved.Fittings, 1u);
    EXPECT_EQ(saved.Lines[0].Count, 6);
    EXPECT_EQ(saved.Lines[1].Name, QStringLiteral("Конфирмат"));
    // A head counted past the lines keeps nothing after it.
    saved.Fittings = 9;
    RenewFittingLines(saved, {});
    EXPECT_TRUE(saved.Lines.empty());
    EXPECT_EQ(saved.Fittings, 0u);
}
