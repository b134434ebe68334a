// The price list of a catalogue folder: which rows it lists, in which order, and its header.
#include "CatalogueFixture.h"

#include "catalogue/PriceList.h"
#include "catalogue/TableBase.h"
#include "framework/IniFile.h"

using namespace Catalogue;

namespace {

// Builds small folder and product tables in a database and checks the price list made from them:
// which rows it holds, their order, the page text and the call to the viewer. CollectPriceLines
// walks the tables from one folder down, and PriceListHtml turns the lines into a page.
// ShowPriceList takes a folder key instead and hands the lines to the viewer set beforehand,
// together with the salon given to InitPriceList.
class PriceListTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        Db = std::make_unique<TDbConnection>(File(QStringLiteral("Objects.sqlite")));
        Folders = std::make_unique<TATableBase<TAFolderBase>>(*Db, QStringLiteral("catalogues"));
        Items = std::make_unique<TATableBase<TProductRow>>(*Db, QStringLiteral("products"));
    }
    // The viewer is set through a free function and the test's lambda refers to its locals, so it
    // must not outlive the test.
    void TearDown() override { SetPriceListViewer({}); }
    TAFolderBase *Folder(TAFolderBase *parent, const QString &name, int priority = 0)
    {
        TAFolderBase *f = Folders->NewRow(parent);
        f->SetName(name);
        f->Priority = priority;
        // Priority is assigned directly, which marks nothing, so the flag is set for Post to write
        // it.
        f->IsModified = true;
        f->Post();
        return f;
    }
    TProductRow *Item(TAFolderBase *parent, const QString &name, const QString &article, double price, int priority = 0)
    {
        TProductRow *i = Items->NewRow(parent);
        i->SetName(name);
        i->Article = article;
        i->Price = price;
        i->Priority = priority;
        i->IsModified = true;
        i->Post();
        return i;
    }
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TATableBase<TAFolderBase>> Folders;
    std::unique_ptr<TATableBase<TProductRow>> Items;
};

TEST_F(PriceListTest, ListsTheFolderItemsThenEachSubfolderInTreeOrder)
{
    TAFolderBase *kitchens = Folder(nullptr, QStringLiteral("Кухни"));
    TAFolderBase *other = Folder(nullptr, QStringLiteral("Прочее"));
    // Made before "Низ" but with the higher priority, so it must be listed after it: 1 comes
    // before 2, whatever the order of making.
    TAFolderBase *upper = Folder(kitchens, QStringLiteral("Верх"), 2);
    TAFolderBase *lower = Folder(kitchens, QStringLiteral("Низ"), 1);
    TAFolderBase *shelves = Folder(upper, QStringLiteral("Полки"));
    Item(kitchens, QStringLiteral("Стол"), QStringLiteral("T-1"), 1200.5, 2);
    Item(kitchens, QStringLiteral("Стул <мягкий>"), QStringLiteral("C&1"), 300, 1);
    Item(upper, QStringLiteral("Шкаф"), QStringLiteral("S"), 5000);
    Item(shelves, QStringLiteral("Полка"), QString(), 0);
    Item(lower, QStringLiteral("Тумба"), QStringLiteral("N"), 800);
    // Lies in a sibling folder and must appear neither in the lines nor in the page.
    Item(other, QStringLiteral("Не из этой папки"), QString(), 1);

    const std::vector<TPriceLine> lines = CollectPriceLines(Folders.get(), Items.get(), kitchens);
    // The folder text is the path below the folder asked for: empty for its own items, "Верх /
    // Полки" two levels down. Items follow priority too, so the chair (1) precedes the table (2),
    // though it was made later.
    struct {
        const char *folder, *name, *article;
        double price;
    } expected[] = {
        {"", "Стул <мягкий>", "C&1", 300},   {"", "Стол", "T-1", 1200.5},   {"Низ", "Тумба", "N", 800},
        {"Верх", "Шкаф", "S", 5000},         {"Верх / Полки", "Полка", "", 0},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Folder, QString::fromUtf8(expected[i].folder)) << i;
        EXPECT_EQ(lines[i].Name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(lines[i].Article, QString::fromUtf8(expected[i].article)) << i;
        // Holds for the shelf at price 0 as well: zero is a price, not a missing one.
        EXPECT_TRUE(lines[i].HasPrice) << i;
        EXPECT_DOUBLE_EQ(lines[i].Price, expected[i].price) << i;
    }
    // Names from the catalogue stay text in the page.
    const QString html = PriceListHtml({QStringLiteral("Салон & Co"), QString(), QStringLiteral("Nk3D")}, kitchens->GetName(), lines);
    EXPECT_TRUE(html.contains(QStringLiteral("Стул &lt;мягкий&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("C&amp;1")));
    EXPECT_TRUE(html.contains(QStringLiteral("Салон &amp; Co")));
    // 1200.5 is written with two decimals.
    EXPECT_TRUE(html.contains(QStringLiteral("1200.50")));
    EXPECT_FALSE(html.contains(QStringLiteral("Не из этой папки")));
}

TEST_F(PriceListTest, ShownForAFolderKeyOnlyWithTheSalonOfTheSettings)
{
    TAFolderBase *kitchens = Folder(nullptr, QStringLiteral("Кухни"));
    Item(kitchens, QStringLiteral("Стол"), QStringLiteral("T"), 10);
    const QString ini = File(QStringLiteral("settings.ini"));
    {
        TIniFile f(ini);
        f.WriteString(QStringLiteral("Info"), QStringLiteral("City"), QStringLiteral("Тверь"));
        f.WriteString(QStringLiteral("Info"), QStringLiteral("Name"), QStringLiteral("Мебель"));
        f.WriteString(QStringLiteral("Info"), QStringLiteral("Telephone"), QStringLiteral("123"));
        f.WriteString(QStringLiteral("Reports"), QStringLiteral("Logo"), QStringLiteral("logo.png"));
    }
    const TPriceListSalon salon = ReadPriceListSalon(ini, FDir.path(), QStringLiteral("Nk3D 1.0"));
    // The ini has no entry for the third part, which leaves its place empty between two commas;
    // the telephone gets its label in front.
    EXPECT_EQ(salon.Salon, QStringLiteral("Тверь, Мебель, , Тел:123"));
    // The ini holds a bare file name, which is looked for under "Reports" in the directory passed
    // in.
    EXPECT_EQ(salon.LogoPath, FDir.path() + QStringLiteral("/Reports/logo.png"));

    int shown = 0;
    QString title;
    // Holds only while no earlier test has left a viewer behind, which TearDown sees to.
    EXPECT_FALSE(IsPriceListAvailable());
    ShowPriceList(Folders.get(), Items.get(), kitchens->Index); // no viewer: nothing
    SetPriceListViewer([&](const TPriceListSalon &s, const QString &t, const std::vector<TPriceLine> &lines) {
        ++shown;
        title = t;
        EXPECT_EQ(s.Salon, salon.Salon);
        EXPECT_EQ(lines.size(), 1u);
    });
    EXPECT_TRUE(IsPriceListAvailable());
    InitPriceList(salon);
    // The table holds a single folder, so this key names none, and the viewer must not be called
    // with an empty list.
    ShowPriceList(Folders.get(), Items.get(), kitchens->Index + 100);
    EXPECT_EQ(shown, 0);
    ShowPriceList(Folders.get(), Items.get(), kitchens->Index);
    // Exactly one call in all: neither the call made before the viewer was set nor the one with
    // the unknown key is made up for later.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, QStringLiteral("Кухни"));
}

}
