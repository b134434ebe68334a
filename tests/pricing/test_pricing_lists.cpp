// The price lists of a scene: counting, long items, totals, accompanying items, write-back.
#include "pricing/PriceLists.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <limits>
#include <gtest/gtest.h>

using namespace Pricing;

namespace pricing_lists_test {

struct TScene {
    CFurnitureTree Tree;
    CFurnitureNode *Add(const QString &article, const QString &colour, double price, int16_t kind = 0, double width = 600,
                        const QString &name = QStringLiteral("Тумба"))
    {
        CDataNode *leaf = Tree.AddData(new CFurnitureBrush());
        PRODUCTDESCRIPTION &p = leaf->GetAbout()->m_Product;
        p.name = name;
        p.article = article;
        p.colour = colour;
        p.price = price;
        p.catalogueType = kind;
        p.height = width;  // the record's first size: the catalogue's width, a long item's length
        p.width = 720.9;
        p.depth = 560;
        return leaf;
    }
};

const TObjectLine *Line(const TPriceLists &lists, const QString &article, const QString &colour)
{
    for (const TObjectLine &l : lists.Objects)
        if (l.Article == article && l.Color == colour) return &l;
    return nullptr;
}

}
using namespace pricing_lists_test;

TEST(PricingLists, CatalogueObjectsCountByArticleAndColour)
{
    TScene s;
    s.Add(QStringLiteral("B-2"), QStringLiteral("Дуб"), 12.345);
    s.Add(QStringLiteral("A-1"), QStringLiteral("Дуб"), 100);
    s.Add(QStringLiteral("B-2"), QStringLiteral("Дуб"), 12.345);
    s.Add(QStringLiteral("B-2"), QStringLiteral("Бук"), 10);
    s.Add(QString(), QStringLiteral("Дуб"), 99);                            // no article
    s.Add(QStringLiteral("S"), QString(), 5, 0, 1, QStringLiteral("\nслужебный"));  // service object
    CFurnitureNode *opening = s.Add(QStringLiteral("W"), QString(), 5);  // an opening's model
    // Nodes inside a group are not visited; the group counts by its own description.
    s.Tree.Select(s.Add(QStringLiteral("IN"), QString(), 1));
    s.Tree.Select(s.Add(QStringLiteral("IN"), QString(), 1));
    CRootNode *group = s.Tree.Group();
    group->GetAbout()->m_Product.article = QStringLiteral("G");

    TPriceLists lists;
    lists.CollectProject(s.Tree, 1.0, [&](CFurnitureNode *n) { return n == opening; });
    ASSERT_EQ(lists.Objects.size(), 4u);
    EXPECT_EQ(lists.Objects[0].Article, QStringLiteral("A-1"));  // sorted by article
    const TObjectLine *oak = Line(lists, QStringLiteral("B-2"), QStringLiteral("Дуб"));
    ASSERT_TRUE(oak);
    EXPECT_EQ(oak->Count, 2);
    EXPECT_DOUBLE_EQ(oak->Summa, 24.69);
    EXPECT_EQ(oak->Nodes.size(), 2u);
    EXPECT_EQ(oak->Width, QStringLiteral("600"));
    EXPECT_EQ(oak->Height, QStringLiteral("720"));
    EXPECT_EQ(Line(lists, QStringLiteral("B-2"), QStringLiteral("Бук"))->Count, 1);
    EXPECT_TRUE(Line(lists, QStringLiteral("G"), QString()));
    EXPECT_FALSE(Line(lists, QStringLiteral("IN"), QString()));
    EXPECT_FALSE(Line(lists, QStringLiteral("W"), QString()));
}

// Many lines, among them articles that differ only after their fourth character or share a
// prefix with a shorter one, and objects of one line far apart: each line counts its own
// objects, the lines stand in the text order of their articles (stable for equal ones), and a
// later object still finds its line at the place the sort gave it.
TEST(PricingLists, ManyLinesKeepTheirCountsThroughTheSort)
{
    TScene s;
    const QStringList articles{QStringLiteral("ABCD2"), QStringLiteral("ABCD1"), QStringLiteral("AB"), QStringLiteral("ABC"),
                               QStringLiteral("Б-1"),   QStringLiteral("A-10"),  QStringLiteral("A-9"), QStringLiteral("ABCD")};
    std::vector<CFurnitureNode *> nodes;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 120; ++i) {
            const QString article = articles[i % articles.size()] + (i < 8 ? QString() : QStringLiteral("/%1").arg(i / 8));
            nodes.push_back(s.Add(article, QStringLiteral("C%1").arg(i % 2), 1 + i));
        }
    TPriceLists lists;
    lists.CollectProject(s.Tree, 1.0, {});
    ASSERT_EQ(lists.Objects.size(), 120u);
    for (std::size_t i = 1; i < lists.Objects.size(); ++i)
        EXPECT_LE(lists.Objects[i - 1].Article, lists.Objects[i].Article) << i;
    for (const TObjectLine &line : lists.Objects) {
        EXPECT_EQ(line.Count, 3) << line.Article.toStdString();
        EXPECT_EQ(line.Nodes.size(), 3u);
    }
    // Counted after the sort: the object of "A-9" finds its own line, a new key gets its own.
    const TObjectLine *before = Line(lists, QStringLiteral("A-9"), QStringLiteral("C0"));
    ASSERT_TRUE(before);
    const int32_t id = before->Id;
    EXPECT_EQ(lists.AddProjectLine(s.Add(QStringLiteral("A-9"), QStringLiteral("C0"), 7), -1, 1.0, {}), id);
    EXPECT_EQ(Line(lists, QStringLiteral("A-9"), QStringLiteral("C0"))->Count, 4);
    for (int i = 0; i < 300; ++i) lists.AddProjectLine(s.Add(QStringLiteral("N%1").arg(i), QString(), 1), -1, 1.0, {});
    EXPECT_EQ(lists.Objects.size(), 420u);
    EXPECT_EQ(lists.AddProjectLine(s.Add(QStringLiteral("A-9"), QStringLiteral("C0"), 7), -1, 1.0, {}), id);
    EXPECT_EQ(Line(lists, QStringLiteral("A-9"), QStringLiteral("C0"))->Count, 5);
}

// Articles that agree in their first four units (zero units among them, which pad a short
// article's sort key too) stand in QString's order, and equal ones in the order they came.
TEST(PricingLists, ArticlesWithEqualBeginningsStandInTextOrder)
{
    const QChar zero(u'\0');
    const QString ab = QStringLiteral("AB");
    const QStringList articles{ab + zero, ab,        QStringLiteral("A"), ab + zero + zero, ab + zero + zero + zero,
                               ab,        ab + zero, QString("A") + zero, ab + zero + zero + zero + zero, QStringLiteral("A")};
    TScene s;
    for (int i = 0; i < articles.size(); ++i) s.Add(articles[i], QStringLiteral("C%1").arg(i), 1);
    // Equal articles keep the order the objects are visited in.
    std::vector<std::pair<QString, QString>> expected;
    for (CFurnitureNode *node = s.Tree.GetFirst(); node; node = node->GetNext())
        expected.emplace_back(node->GetAbout()->m_Product.article, node->GetAbout()->m_Product.colour);
    std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    TPriceLists lists;
    lists.CollectProject(s.Tree, 1.0, {});
    ASSERT_EQ(lists.Objects.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lists.Objects[i].Article, expected[i].first) << i;
        EXPECT_EQ(lists.Objects[i].Color, expected[i].second) << i;
    }
}

TEST(PricingLists, LongArticlesAreKeptWhole)
{
    // Articles used to be cut to 20 characters, and the next object no longer matched its line.
    TScene s;
    const QString article = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    s.Add(article, QString(), 1);
    s.Add(article, QString(), 1);
    TPriceLists lists;
    lists.CollectProject(s.Tree, 1.0, {});
    ASSERT_EQ(lists.Objects.size(), 1u);
    EXPECT_EQ(lists.Objects[0].Article, article);
    EXPECT_EQ(lists.Objects[0].Count, 2);
}

TEST(PricingLists, LongItemsInMetresAndPiecesOf413)
{
    const struct {
        const char *what;
        std::vector<double> widths;
        double count;
    } cases[] = {{"2.1 + 2.1 m", {2100, 2100}, 2}, {"2.0 + 2.0 m", {2000, 2000}, 1}, {"one 4.3 m", {4300}, 2}};
    for (const auto &c : cases) {
        TScene s;
        for (double w : c.widths) s.Add(QStringLiteral("413"), QStringLiteral("Белый"), 10, KindLongItem, w);
        // A second colour: counted in pieces too (only the first row used to be).
        s.Add(QStringLiteral("413"), QStringLiteral("Серый"), 10, KindLongItem, 2100);
        s.Add(QStringLiteral("413"), QStringLiteral("Серый"), 10, KindLongItem, 2100);
        // Other articles: one row each, in metres.
        s.Add(QStringLiteral("500"), QString(), 20, KindCrownProfile, 1500);
        s.Add(QStringLiteral("500"), QString(), 20, KindLongItem, 1500);
        TPriceLists lists;
        lists.CollectProject(s.Tree, 1.0, {});
        ASSERT_EQ(lists.LongItems.size(), 4u) << c.what;
        EXPECT_TRUE(lists.Objects.empty());
        for (const TLongLine &l : lists.LongItems) {
            if (l.Article == QLatin1String("413") && l.Color == QStringLiteral("Белый")) {
                EXPECT_DOUBLE_EQ(l.Count, c.count) << c.what;
                EXPECT_DOUBLE_EQ(l.Summa, c.count * 10) << c.what;
            } else if (l.Article == QLatin1String("413")) {
                EXPECT_DOUBLE_EQ(l.Count, 2) << c.what;
            } else {
                EXPECT_DOUBLE_EQ(l.Count, 1.5) << c.what;
                EXPECT_DOUBLE_EQ(l.Summa, 30) << c.what;
            }
        }
    }
}

TEST(PricingLists, TotalsSurchargesOnTheBase)
{
    TScene s;
    s.Add(QStringLiteral("A"), QString(), 100);
    s.Add(QStringLiteral("L"), QString(), 50, KindLongItem, 1000);
    TPriceLists lists;
    lists.CollectProject(s.Tree, 1.0, {});
    lists.Atts.push_back({QStringLiteral("Шкант"), 3.0, QStringLiteral("шт"), 2.5});
    lists.Atts.push_back({QStringLiteral("Без количества"), std::nullopt, QStringLiteral("шт"), 7});
    const std::vector<TSurcharge> surcharges{{QStringLiteral("Доставка"), 10, true},
                                             {QStringLiteral("Выкл"), 40, false},
                                             {QStringLiteral("Сборка"), 5, true}};
    lists.RecalcTotal(surcharges);
    EXPECT_DOUBLE_EQ(lists.BaseSum, 157.5);
    EXPECT_DOUBLE_EQ(lists.Total, 181.12);
    // A negative surcharge lowers the total; none at all leaves the base.
    lists.RecalcTotal({{QStringLiteral("Скидка"), -10, true}});
    EXPECT_DOUBLE_EQ(lists.Total, 141.75);
    TPriceLists empty;
    empty.RecalcTotal(surcharges);
    EXPECT_DOUBLE_EQ(empty.Total, 0);
}

TEST(PricingLists, RateMultipliesPricesAndWritesBackOnlyEditedLines)
{
    TScene s;
    CFurnitureNode *oak1 = s.Add(QStringLiteral("A"), QStringLiteral("Дуб"), 12.3456);
    CFurnitureNode *oak2 = s.Add(QStringLiteral("A"), QStringLiteral("Дуб"), 12.3456);
    CFurnitureNode *beech = s.Add(QStringLiteral("A"), QStringLiteral("Бук"), 12.3456);
    CFurnitureNode *top = s.Add(QStringLiteral("T"), QString(), 40, KindLongItem, 1000);
    TPriceLists lists;
    lists.CollectProject(s.Tree, 2.0, {});
    EXPECT_DOUBLE_EQ(Line(lists, QStringLiteral("A"), QStringLiteral("Дуб"))->Cost, 24.6912);
    // Nothing edited: nothing written (each close used to rewrite every price rounded).
    EXPECT_TRUE(lists.PriceWrites(2.0).empty());

    for (TObjectLine &l : lists.Objects)
        if (l.Color == QStringLiteral("Дуб")) l.Cost = 30;
    lists.LongItems[0].Cost = 10.005;
    auto writes = lists.PriceWrites(2.0);
    // The edited line prices the objects it counted, not every colour of the article.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(std::min(writes[0].Node, writes[1].Node), std::min(oak1->ID(), oak2->ID()));
    EXPECT_EQ(std::max(writes[0].Node, writes[1].Node), std::max(oak1->ID(), oak2->ID()));
    EXPECT_DOUBLE_EQ(double(writes[0].Price), 15.0);
    EXPECT_EQ(writes[2].Node, top->ID());
    EXPECT_DOUBLE_EQ(double(writes[2].Price), 5.0);
    (void)beech;
    // A rate not above 0 writes nothing.
    EXPECT_TRUE(lists.PriceWrites(0).empty());
    EXPECT_TRUE(lists.PriceWrites(-1).empty());
}

TEST(PricingLists, ChosenAccompanyingItems)
{
    TPriceLists lists;
    lists.Atts.push_back({QStringLiteral("Вручную"), 1.0, QString(), 3});
    lists.Atts.push_back({QStringLiteral("Шкант"), 5.0, QStringLiteral("шт"), 0.02});
    std::vector<TChosenAtt> catalogue{{QStringLiteral("Шкант"), QStringLiteral("шт"), 0.02, true},
                                      {QStringLiteral("Конфирмат"), QStringLiteral("шт"), 0.125, true}};
    lists.ApplyChosenAtts(catalogue, 0);
    ASSERT_EQ(lists.Atts.size(), 3u);
    EXPECT_EQ(*lists.Atts[1].Count, 5.0);  // already there: kept with its count
    EXPECT_EQ(lists.Atts[2].Name, QStringLiteral("Конфирмат"));
    EXPECT_FALSE(lists.Atts[2].Count);
    EXPECT_DOUBLE_EQ(lists.Atts[2].Cost, 0.12);
    EXPECT_DOUBLE_EQ(lists.Atts[2].Sum(), 0);
    catalogue[0].Ticked = false;
    lists.ApplyChosenAtts(catalogue, 0);
    ASSERT_EQ(lists.Atts.size(), 2u);
    EXPECT_EQ(lists.Atts[0].Name, QStringLiteral("Вручную"));  // a name no catalogue row has stays
    EXPECT_TRUE(lists.HasAtt(QStringLiteral("Конфирмат")));
}

TEST(PricingLists, SizesAreWholeMillimetresCutTowardZero)
{
    const struct {
        long double size;
        const char *text;
    } cases[] = {{600, "600"}, {720.9L, "720"}, {0, "0"}, {-0.5L, "0"}, {-12.7L, "-12"}, {1999999999.9L, "1999999999"},
                 {2e9L + 1, "0"}, {std::numeric_limits<long double>::quiet_NaN(), "0"},
                 {std::numeric_limits<long double>::infinity(), "0"}};
    for (const auto &c : cases) {
        TScene s;
        CFurnitureNode *n = s.Add(QStringLiteral("A"), QString(), 1);
        n->GetAbout()->m_Product.height = c.size;
        n->GetAbout()->m_Product.depth = c.size;
        TPriceLists lists;
        lists.CollectProject(s.Tree, 1.0, {});
        ASSERT_EQ(lists.Objects.size(), 1u);
        EXPECT_EQ(lists.Objects[0].Width, QString::fromLatin1(c.text)) << double(c.size);
        EXPECT_EQ(lists.Objects[0].Depth, QString::fromLatin1(c.text)) << double(c.size);
    }
}
