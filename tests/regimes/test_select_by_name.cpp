// Selection by name without the dialog: the listed objects for a name filter and checked
// categories, and the history of confirmed filter texts.
#include "InfoTreeTestUtil.h"
#include "framework/IniFile.h"
#include "regimes/SelectByName.h"
#include "scene/FurnitureAbout.h"

#include <QTemporaryDir>

using Regime::ListObjectsByName;

namespace test_select_by_name {
// Fixture for the name selection tests: it adds scene objects carrying the product fields the
// listing shows and sorts by, then hands both the listed and the expected items back as plain
// texts in scene index order.
class SelectByName : public InfoTreeFixture {
protected:
    CDataNode *Object(const QString &name, const QString &article, int16_t type)
    {
        CDataNode *leaf = Leaf(name);
        leaf->GetAbout()->m_Product.article = article;
        leaf->GetAbout()->m_Product.catalogueType = type;
        return leaf;
    }
    // The listed texts in the tree's index order, which is the list's order.
    QStringList Listed(const QString &filter, std::vector<bool> checked)
    {
        QStringList out;
        for (const auto &item : ListObjectsByName(*scene, filter, checked)) out << item.Text;
        return out;
    }
    // Expected texts can be written in any order, because this walks the scene by index and picks
    // out those that occur in it. A node's text is its article, one space and its name, so an
    // object without an article starts with the space, as in " Стол". A text that equals no node's
    // text drops out of the result, so expectations must match exactly.
    QStringList InIndexOrder(const QStringList &texts)
    {
        QStringList out;
        for (int i = 0; i < scene->Count(); ++i) {
            const PRODUCTDESCRIPTION &p = scene->GetNodeAt(i)->GetAbout()->m_Product;
            const QString text = p.article + QLatin1Char(' ') + p.name;
            if (texts.contains(text)) out << text;
        }
        return out;
    }
};

TEST_F(SelectByName, NameFilterIgnoresCaseAndCategoriesNarrow)
{
    Object(QStringLiteral("Шкаф КУХОННЫЙ"), QStringLiteral("A1"), 0);
    Object(QStringLiteral("Стол"), QString(), 0);
    Object(QStringLiteral("Плинтус кухонный"), QStringLiteral("P"), 4);
    Object(QStringLiteral("Карниз"), QStringLiteral("K"), 7);
    Object(QStringLiteral("Мойка"), QStringLiteral("M"), 5);
    Object(QStringLiteral("Лампа кухонная"), QStringLiteral("L"), 3); // no category takes type 3
    // Its type 0 and its name would pass both the first row's flags and the "кухон" filter, yet no
    // row expects it: the leading line feed keeps it off the list.
    Object(QStringLiteral("\nслужебный кухонный"), QStringLiteral("S"), 0);

    // The flags are positional. The single-flag rows show that type 0 is split by article, with
    // one for the first flag and without one for the second, that the third flag takes type 5 and
    // the fifth type 7. The plinth of type 4 is absent from those four rows, which leaves it to
    // the fourth flag.
    const struct {
        QString filter;
        std::vector<bool> checked;
        QStringList expected;
    } cases[] = {
        {QString(), {true, true, true, true, true},
         {"A1 Шкаф КУХОННЫЙ", " Стол", "P Плинтус кухонный", "K Карниз", "M Мойка"}},
        // Lower-case Cyrillic finds upper, lower and mixed case anywhere in the name.
        {QStringLiteral("кухон"), {true, true, true, true, true}, {"A1 Шкаф КУХОННЫЙ", "P Плинтус кухонный"}},
        {QStringLiteral("КуХоН"), {true, true, true, true, true}, {"A1 Шкаф КУХОННЫЙ", "P Плинтус кухонный"}},
        // Only "Венцы": only type 7.
        {QString(), {false, false, false, false, true}, {"K Карниз"}},
        {QString(), {true, false, false, false, false}, {"A1 Шкаф КУХОННЫЙ"}},
        {QString(), {false, true, false, false, false}, {" Стол"}},
        {QString(), {false, false, true, false, false}, {"M Мойка"}},
        {QStringLiteral("нет такого"), {true, true, true, true, true}, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(Listed(c.filter, c.checked), InIndexOrder(c.expected)) << c.filter.toStdString();
}

TEST_F(SelectByName, ListedItemsCarryKeysAndTheSceneSelection)
{
    CDataNode *a = Object(QStringLiteral("Шкаф"), QStringLiteral("A"), 0);
    CDataNode *b = Object(QStringLiteral("Полка"), QStringLiteral("B"), 0);
    scene->Select(b);
    const auto items = ListObjectsByName(*scene, QString(), {true, true, true, true, true});
    ASSERT_EQ(items.size(), 2u);
    for (const auto &item : items) {
        // The checks below treat a key that is not b's as a's, so a foreign key has to end the
        // test here.
        ASSERT_TRUE(item.Key == a->GetKey() || item.Key == b->GetKey());
        EXPECT_EQ(item.Selected, item.Key == b->GetKey());
        EXPECT_EQ(item.Text, item.Key == b->GetKey() ? QStringLiteral("B Полка") : QStringLiteral("A Шкаф"));
    }
}

TEST(SelectByNameHistory, TenNewestEntriesRepeatsIncluded)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("settings.ini")));
    // One more entry than the history holds, so that the oldest has to fall out.
    for (int i = 1; i <= 11; ++i) ASSERT_TRUE(Regime::PushNameHistory(ini, QStringLiteral("текст %1").arg(i)));
    QStringList expected;
    for (int i = 11; i >= 2; --i) expected << QStringLiteral("текст %1").arg(i);
    EXPECT_EQ(Regime::LoadNameHistory(ini), expected); // the eleventh pushed the first out
    // "текст 5" is still in the history at this point. Pushing it again puts a second copy in
    // front and leaves the old one where it was, so the count below is 2.
    Regime::PushNameHistory(ini, QStringLiteral("текст 5"));
    const QStringList again = Regime::LoadNameHistory(ini);
    EXPECT_EQ(again.front(), QStringLiteral("текст 5"));
    EXPECT_EQ(again.count(QStringLiteral("текст 5")), 2);
    // The raw key is read past the history functions: the newest text is stored as Item0.
    EXPECT_EQ(ini.ReadString(QStringLiteral("HistorySelectByName"), QStringLiteral("Item0"), {}), QStringLiteral("текст 5"));
}

} // namespace test_select_by_name
