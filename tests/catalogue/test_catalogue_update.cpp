// The update folder: "Delete.info" and "_row" files applied to a table of products.
#include "CatalogueFixture.h"

#include "catalogue/DBUpdate.h"
#include "catalogue/TableBase.h"

#include <QDir>
#include <QFile>

using namespace Catalogue;

namespace {

using TProducts = TATableBase<TProductRow>;

// Checks how product rows travel between two catalogue databases as files. RowImage turns a row of
// the maker's table into bytes, and a shop's table takes them back through ImportRowImage or, from
// a folder, through ApplyFolder, which also carries out a delete list. Each table has its own
// SQLite file. A row file that was applied is gone afterwards, while a damaged one stays and is
// reported. The tests look at the rows, the folder and ChangeCount, since an import has to save
// its own changes.
class UpdateTest : public TCatalogueTest {
protected:
    // The table is built on the connection, so the fixture's Dbs keeps that alive until after the
    // test's local tables are gone. Dbs holds pointers, so adding a connection does not move the
    // earlier ones. FormatName ends up in the row files, as the header's format name and in the
    // extension .product_row.
    std::unique_ptr<TProducts> Table(const QString &file)
    {
        Dbs.push_back(std::make_unique<TDbConnection>(File(file)));
        auto t = std::make_unique<TProducts>(*Dbs.back(), QStringLiteral("products"));
        t->FormatName = QStringLiteral("product");
        return t;
    }
    // Saves at once, so nothing is pending when a test later looks at ChangeCount. The fields are
    // set directly, which is why IsModified is set by hand. The pointer returned is the table's
    // own row, not a copy.
    static TProductRow *Product(TProducts &t, int32_t folder, const QString &name, const QString &article, double price)
    {
        TProductRow *p = t.NewRow(nullptr);
        p->ParentIndex = folder;
        p->SetName(name);
        p->Article = article;
        p->Price = price;
        p->IsModified = true;
        t.Save();
        return p;
    }
    // The ASSERT leaves only this helper, not the calling test. The file closes when f goes out of
    // scope, so the bytes are written out before ApplyFolder reads the folder.
    void Put(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(Update());
        QFile f(Update() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Update() const { return File(QStringLiteral("Update")); }
    bool Exists(const QString &name) const { return QFile::exists(Update() + QLatin1Char('/') + name); }
    std::vector<std::unique_ptr<TDbConnection>> Dbs;
};

// The image of the row {key 1, folder 7, "Шкаф", "A1", price 10} as the maker writes it.
QByteArray RowFileImage()
{
    // Seven column entries follow. The size of an entry counts its type byte and its value: 5 for
    // a four-byte number, and 1 + 4 + 5 = 10 for the name, with a type byte, a length, and four
    // one-byte letters plus a closing byte. Index has size 1 and no value; the key stands in the
    // header.
    TBytes body;
    body.I32(7);
    body.Text(QStringLiteral("Index")).I32(1).U8(14);
    body.Text(QStringLiteral("ParentIndex")).I32(5).U8(3).I32(7);
    body.Text(QStringLiteral("Name")).I32(1 + 4 + 5).U8(24).Text(QStringLiteral("Шкаф"));
    body.Text(QStringLiteral("Article")).I32(1 + 4 + 3).U8(24).Text(QStringLiteral("A1"));
    body.Text(QStringLiteral("Price")).I32(5).U8(6).F32(10);
    body.Text(QStringLiteral("Priority")).I32(5).U8(3).I32(0);
    body.Text(QStringLiteral("RowProperties")).I32(5).U8(3).I32(0);
    TBytes head;
    // Magic number, format name, version 1, key 1, folder 7, then name and article. The offsets
    // patched in the tests below rely on this order.
    head.I32(3455).Text(QStringLiteral("product")).I32(1).I32(1).I32(7).Text(QStringLiteral("Шкаф")).Text(QStringLiteral("A1"));
    return head.B + TBytes::Block("TAFolderBase", 1, body.B);
}

TEST_F(UpdateTest, RowFileIsByteExactAndIsAppliedOnceInAnotherCatalogue)
{
    auto maker = Table(QStringLiteral("Maker.sqlite"));
    TProductRow *p = Product(*maker, 7, QStringLiteral("Шкаф"), QStringLiteral("A1"), 10);
    TDBUpdate writer(maker.get());
    EXPECT_EQ(writer.RowFileExtension(), QStringLiteral(".product_row"));
    const QByteArray image = writer.RowImage(p);
    EXPECT_EQ(image.toHex(), RowFileImage().toHex());

    auto shop = Table(QStringLiteral("Shop.sqlite"));
    Put(QStringLiteral("new.PRODUCT_ROW"), image); // the extension is compared in lower case
    TDBUpdate update(shop.get());
    update.ApplyFolder(Update());
    EXPECT_TRUE(update.Errors.isEmpty()) << update.Errors.join(QLatin1Char('\n')).toStdString();
    // Removing the file is what makes the update happen once: a second ApplyFolder would find
    // nothing to apply.
    EXPECT_FALSE(Exists(QStringLiteral("new.PRODUCT_ROW")));
    ASSERT_EQ(shop->Count(), 1u);
    TProductRow *r = shop->At(0);
    EXPECT_EQ(r->Name, QStringLiteral("Шкаф"));
    EXPECT_EQ(r->Article, QStringLiteral("A1"));
    EXPECT_EQ(r->ParentIndex, 7);
    // The price travels as a 32-bit float. 10 is exact in that form, so a test for equality holds.
    EXPECT_EQ(r->Price, 10.0);
    EXPECT_EQ(shop->ChangeCount(), 0);
    // Written again, the row gives the same bytes.
    EXPECT_EQ(update.RowImage(r), image);
}

TEST_F(UpdateTest, RowFindsItsRowByKeyThenByFolderNameAndArticleAndKeepsThePrice)
{
    struct {
        const char *what;
        int32_t key, folder;
        QString name, article;
        int updatedRow; // -1: a new row
    } cases[] = {
        {"same key, other folder", 1, 9, QStringLiteral("x"), QStringLiteral("x"), 0},
        {"other key, same folder, name and article in other case", 99, 7, QStringLiteral("стол"), QStringLiteral("b2"), 1},
        {"same name and article in another folder", 99, 8, QStringLiteral("Стол"), QStringLiteral("B2"), -1},
        {"same name, other article", 99, 7, QStringLiteral("Стол"), QStringLiteral("B3"), -1},
    };
    for (const auto &c : cases) {
        // The index of the case gives each one its own pair of files, mc0.sqlite and c0.sqlite
        // first, because the connections of earlier cases stay open in Dbs.
        const QString file = QStringLiteral("c%1.sqlite").arg(&c - cases);
        auto maker = Table(QStringLiteral("m") + file);
        auto shop = Table(file);
        // The first row of a new file gets key 1, which the first case aims at; key 99 belongs to
        // neither row.
        Product(*shop, 7, QStringLiteral("Шкаф"), QStringLiteral("A1"), 100);
        Product(*shop, 7, QStringLiteral("Стол"), QStringLiteral("B2"), 200);
        TProductRow *sent = Product(*maker, c.folder, c.name, c.article, 5);
        QByteArray image = TDBUpdate(maker.get()).RowImage(sent);
        // Offset 20: magic 4, length 4, format name with its closing byte 8, version 4. Unpatched,
        // the image would carry the key 1 of the maker's only row and match the shop's first row
        // in each case.
        std::memcpy(image.data() + 4 + 4 + 8 + 4, &c.key, 4); // the key field of the header

        TDBUpdate update(shop.get());
        // A kept column protects only a row that is already there: updated rows hold on to 100 or
        // 200, while a new row takes the sent price of 5.
        update.KeptColumns << QStringLiteral("Price");
        TAFolderBase *row = update.ImportRowImage(image);
        ASSERT_NE(row, nullptr) << c.what;
        auto *r = static_cast<TProductRow *>(row);
        EXPECT_EQ(r->Name, c.name) << c.what;
        EXPECT_EQ(r->ParentIndex, c.folder) << c.what;
        if (c.updatedRow < 0) {
            EXPECT_EQ(shop->Count(), 3u) << c.what;
            EXPECT_EQ(r->Price, 5.0) << c.what;
        } else {
            EXPECT_EQ(shop->Count(), 2u) << c.what;
            EXPECT_EQ(row, shop->At(c.updatedRow)) << c.what;
            EXPECT_EQ(r->Price, c.updatedRow == 0 ? 100.0 : 200.0) << c.what; // the local price stays
        }
        EXPECT_EQ(shop->ChangeCount(), 0) << c.what;
        // What the table holds is what its file holds.
        r->Reload();
        EXPECT_EQ(r->Name, c.name) << c.what;
    }
}

TEST_F(UpdateTest, DeleteListRemovesTheNamedRowsButNotProtectedOnes)
{
    auto shop = Table(QStringLiteral("Shop.sqlite"));
    Product(*shop, 7, QStringLiteral("a"), QStringLiteral("A1"), 0);
    Product(*shop, 8, QStringLiteral("b"), QStringLiteral("A1"), 0);
    Product(*shop, 7, QStringLiteral("c"), QStringLiteral("R&D"), 0);
    TProductRow *kept = Product(*shop, 7, QStringLiteral("d"), QStringLiteral("P"), 0);
    // This property protects the row: P&7 names it exactly, yet it stays, and no error is
    // reported.
    kept->SetRowProperties(1);
    shop->Save();
    Product(*shop, 7, QStringLiteral("e"), QStringLiteral("a1"), 0);
    // R&D&7 has to be split at its last &, into article R&D and folder 7. A1&7 takes a but leaves
    // b, which is in folder 8, and e, whose article is a1. The lines that name no row are passed
    // over without an entry in Errors.
    Put(QStringLiteral("delete.INFO"),
        QByteArray("# comment A1&7\r\nA1&7\r\nR&D&7\r\nP&7\r\nnonsense\r\nA1&x\r\n\r\n"));
    TDBUpdate update(shop.get());
    update.ApplyFolder(Update());
    EXPECT_TRUE(update.Errors.isEmpty());
    EXPECT_FALSE(Exists(QStringLiteral("delete.INFO")));
    QStringList left;
    for (unsigned i = 0; i < shop->Count(); ++i) left << shop->At(static_cast<int>(i))->Name;
    EXPECT_EQ(left, (QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_EQ(shop->ChangeCount(), 0);
    // Without a folder or a list nothing happens.
    TDBUpdate none(shop.get());
    none.ApplyFolder(File(QStringLiteral("missing")));
    EXPECT_EQ(shop->Count(), 3u);
}

TEST_F(UpdateTest, DamagedRowFilesAreRefusedKeptAndReported)
{
    auto maker = Table(QStringLiteral("Maker.sqlite"));
    const QByteArray good = TDBUpdate(maker.get()).RowImage(Product(*maker, 7, QStringLiteral("Шкаф"), QStringLiteral("A1"), 10));
    auto shop = Table(QStringLiteral("Shop.sqlite"));
    TDBUpdate update(shop.get());
    // Cuts the image at each length from 0 to one byte short. A cut must throw and leave no
    // half-read row in the table.
    for (int n = 0; n < good.size(); ++n) {
        EXPECT_THROW(update.ImportRowImage(good.left(n)), NkDamagedData) << n;
        EXPECT_EQ(shop->Count(), 0u) << n;
    }
    // Works on a copy: data() detaches d from the bytes it shares with good.
    auto patched = [&](int at, int32_t v) {
        QByteArray d = good;
        std::memcpy(d.data() + at, &v, 4);
        return d;
    };
    // The version stands at 4 + 4 + 8 = 16, then the key at 20, the folder at 24 and the length of
    // the name at 28, which is afterFormat + 12.
    const int afterFormat = 4 + 4 + 8;
    // Each case breaks one thing. Articlf is as long as Article, so the sizes stay right and only
    // the column name is unknown. The block size begins 15 bytes after the start of the
    // 14-character tag.
    struct {
        const char *what;
        QByteArray bytes;
    } damaged[] = {
        {"magic", patched(0, 3456)},
        {"version", patched(afterFormat, 2)},
        {"name length past the end", patched(afterFormat + 12, 0x7fffffff)},
        {"block size past the end", patched(good.indexOf("\nTAFolderBase\n") + 15, 0x7fffffff)},
        {"unknown column", QByteArray(good).replace("Article", "Articlf")},
        {"trailing bytes", good + QByteArray(2, '\0')},
    };
    for (const auto &d : damaged) {
        EXPECT_THROW(update.ImportRowImage(d.bytes), NkDamagedData) << d.what;
        EXPECT_EQ(shop->Count(), 0u) << d.what;
        EXPECT_EQ(shop->ChangeCount(), 0) << d.what;
    }

    // In the folder: the damaged file stays and is named, a row of another format is skipped
    // and removed, files of other tables are not touched, links are not followed.
    Put(QStringLiteral("bad.product_row"), good.left(good.size() - 1));
    // Seven letters at offset 8 give way to seven others, so the file stays well formed and
    // differs only in its format name.
    Put(QStringLiteral("other.product_row"), QByteArray(good).replace(8, 7, "produce"));
    // The bytes are a good product row, so only the extension keeps the file out.
    Put(QStringLiteral("plate.pmaterials_row"), good);
    QFile::link(File(QStringLiteral("elsewhere.product_row")), Update() + QStringLiteral("/link.product_row"));
    {
        // The target is a valid row file: had the link been followed, the table would hold a row.
        // The inner scope closes the file before ApplyFolder runs.
        QFile f(File(QStringLiteral("elsewhere.product_row")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    update.ApplyFolder(Update());
    // The images refused by exceptions above leave no entry here; the one message belongs to the
    // file in the folder.
    ASSERT_EQ(update.Errors.size(), 1);
    EXPECT_TRUE(update.Errors.front().startsWith(QStringLiteral("bad.product_row: ")));
    EXPECT_TRUE(Exists(QStringLiteral("bad.product_row")));
    EXPECT_FALSE(Exists(QStringLiteral("other.product_row")));
    EXPECT_TRUE(Exists(QStringLiteral("plate.pmaterials_row")));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("elsewhere.product_row"))));
    EXPECT_EQ(shop->Count(), 0u);
}

}
