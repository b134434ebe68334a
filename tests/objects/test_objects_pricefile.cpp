// The variants' price file (".cvp") against bytes laid out by hand, its bounded reader, and
// export and import through the catalogue tables.
#include "ObjectsFixture.h"
#include "objects/ObjectTables.h"
#include "objects/VariantPriceFile.h"

using namespace Objects;

TEST(ObjectsPriceFile, RecordsMatchTheHandMadeBytesAndEveryCutIsRefused)
{
    const std::vector<TVariantPrice> records{{QStringLiteral("A1"), QStringLiteral("T"), QStringLiteral("Бук"), QString(), 100.5f},
                                             {QStringLiteral("B"), QString(), QString(), QStringLiteral("F"), -2.0f}};
    const QByteArray fixture = QByteArray::fromHex("02000000"
                                                   "02000000" "4131"   // "A1"
                                                   "01000000" "54"     // "T"
                                                   "03000000" "c1f3ea" // "Бук" in cp1251
                                                   "00000000"          // no front colour
                                                   "0000c942"          // 100.5
                                                   "01000000" "42"
                                                   "00000000"
                                                   "00000000"
                                                   "01000000" "46"
                                                   "000000c0");        // -2
    EXPECT_EQ(VariantPriceImage(records).toHex(), fixture.toHex());
    QString error;
    const auto read = ReadVariantPrices(fixture, &error);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].Body, QStringLiteral("Бук"));
    EXPECT_EQ((*read)[1].Front, QStringLiteral("F"));
    EXPECT_FLOAT_EQ((*read)[0].Cost, 100.5f);
    // Every cut, a byte too many, a count above what the bytes hold, a negative length.
    for (qsizetype n = 0; n < fixture.size(); ++n) EXPECT_FALSE(ReadVariantPrices(fixture.left(n), &error)) << n;
    EXPECT_FALSE(ReadVariantPrices(fixture + QByteArray(1, '\0'), &error));
    EXPECT_FALSE(ReadVariantPrices(QByteArray::fromHex("ffffff7f"), &error));
    QByteArray negative = fixture;
    negative.replace(4, 4, QByteArray::fromHex("ffffffff"));
    EXPECT_FALSE(ReadVariantPrices(negative, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ReadVariantPrices(QByteArray::fromHex("00000000"), &error));
}

TEST_F(TObjectsTest, VariantPricesTravelThroughTheFile)
{
    const int32_t t = db->DBTableType->FindOrAdd("A1", "T");
    const int32_t c = db->DBTableColor->FindOrAdd("A1", "B", "F");
    db->DBTableFurn->FindOrAdd(t, c, 100.5f, false);
    // A variant whose colour names another article is left out.
    const int32_t other = db->DBTableColor->FindOrAdd("Z9", "B", "F");
    db->DBTableFurn->FindOrAdd(t, other, 7, false);
    const std::vector<TVariantPrice> exported = CollectVariantPrices(*db);
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].Article, QStringLiteral("A1"));

    // The same file into the unchanged catalogue: no rows, no cost changed.
    const auto rows = [&] { return db->DBTableType->Count() + db->DBTableColor->Count() + db->DBTableFurn->Count(); };
    const unsigned before = rows();
    ImportVariantPrices(*db, exported, true);
    EXPECT_EQ(rows(), before);
    EXPECT_DOUBLE_EQ(db->DBTableFurn->FindVariant(t, c)->Cost, 100.5);

    // "Without prices": existing costs stay, a new variant takes the file's cost; products
    // follow their variant's cost.
    auto *product = Product("Шкаф", "A1", nullptr);
    product->SetVariantName(QStringLiteral("T/B/F"));
    product->SetPrice(1);
    product->Post();
    auto *unpriced = Product("Стол", "", nullptr);
    unpriced->SetPrice(3);
    unpriced->Post();
    std::vector<TVariantPrice> incoming = exported;
    incoming[0].Cost = 999;
    incoming.push_back({QStringLiteral("A1"), QStringLiteral("T2"), QStringLiteral("B"), QStringLiteral("F"), 42});
    int steps = 0;
    ImportVariantPrices(*db, incoming, false, [&](int done) { steps = done; });
    EXPECT_EQ(steps, 2);
    EXPECT_DOUBLE_EQ(db->DBTableFurn->FindVariant(t, c)->Cost, 100.5);
    const int32_t t2 = db->DBTableType->FindOrAdd("A1", "T2");
    ASSERT_TRUE(db->DBTableFurn->FindVariant(t2, c));
    EXPECT_DOUBLE_EQ(db->DBTableFurn->FindVariant(t2, c)->Cost, 42);
    EXPECT_DOUBLE_EQ(product->Price, 100.5);
    EXPECT_DOUBLE_EQ(unpriced->Price, 3);

    // "With prices": the existing variant and its product take the file's cost.
    ImportVariantPrices(*db, incoming, true);
    EXPECT_DOUBLE_EQ(db->DBTableFurn->FindVariant(t, c)->Cost, 999);
    EXPECT_DOUBLE_EQ(product->Price, 999);
}
