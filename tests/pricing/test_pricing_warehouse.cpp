// The ".sklad" file against bytes laid out by hand: heading, record layout, cp1251 texts cut to
// fit their fields, a file also without materials, and a write that fails.
#include "pricing/WarehouseFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace Pricing;

namespace pricing_warehouse_test {

// Little-endian fields written by offset into a zeroed buffer.
struct TWarehouseFixture {
    QByteArray Bytes;
    explicit TWarehouseFixture(int size) : Bytes(size, '\0') {}
    void Int(int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) Bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void Raw(int at, const QByteArray &b) { std::memcpy(Bytes.data() + at, b.constData(), static_cast<std::size_t>(b.size())); }
};

}
using namespace pricing_warehouse_test;

TEST(PricingWarehouse, TwoMaterialsAndAFittingMatchTheHandMadeFile)
{
    TComposition c;
    c.Materials.push_back({7, QStringLiteral("L1"), QStringLiteral("ДСП"), 2.5, QStringLiteral("м2"), 100, 16});
    c.Materials.push_back({8, QStringLiteral("K2"), QStringLiteral("Kromka"), 0.75, QStringLiteral("m"), 12.5, 2});
    c.Furniture.push_back({7, QStringLiteral("H9"), QStringLiteral("Hinge"), 4, QStringLiteral("pc"), 3});
    const QByteArray image = WarehouseImage(c, {}, {QString(), QStringLiteral("N-17"), QStringLiteral("19.12.2026")});

    TWarehouseFixture f(1236);
    f.Int(4, 1985);
    f.Int(8, 3);
    // An empty customer: 100 zero bytes at 12.
    f.Raw(112, "N-17");
    f.Raw(212, "19.12.2026");
    // Record 1 at 312: "ДСП" and "м2" in cp1251, area 2.5 (0x40200000), price 100 (0x42C80000).
    f.Raw(312, "L1");
    f.Raw(412, QByteArray("\xC4\xD1\xCF"));
    f.Int(512, 0x40200000);
    f.Raw(516, QByteArray("\xEC" "2"));
    f.Int(616, 0x42C80000);
    // Record 2 at 620: 0.75 (0x3F400000), 12.5 (0x41480000).
    f.Raw(620, "K2");
    f.Raw(720, "Kromka");
    f.Int(820, 0x3F400000);
    f.Raw(824, "m");
    f.Int(924, 0x41480000);
    // The fitting at 928: count 4 (0x40800000), price 3 (0x40400000).
    f.Raw(928, "H9");
    f.Raw(1028, "Hinge");
    f.Int(1128, 0x40800000);
    f.Raw(1132, "pc");
    f.Int(1232, 0x40400000);
    ASSERT_EQ(image.size(), 1236);
    EXPECT_EQ(image.toHex(' '), f.Bytes.toHex(' '));
}

TEST(PricingWarehouse, ListsWithoutMaterialsLongTextsAndTheFilter)
{
    TComposition c;
    // Nothing at all: no file.
    EXPECT_TRUE(WarehouseImage(c, {}, {}).isEmpty());

    // Fittings and accompanying items without materials still make a file; an item without a
    // count sends 0. A 150-character name keeps 99 bytes and its zero byte.
    const QString longName(150, QLatin1Char('x'));
    c.Furniture.push_back({5, QStringLiteral("F"), longName, 2, QStringLiteral("pc"), 1});
    std::vector<TAttLine> atts(1);
    atts[0].Name = QStringLiteral("Shkant");
    atts[0].ObjectID = 6;
    const QByteArray image = WarehouseImage(c, atts, {longName, {}, {}});
    ASSERT_EQ(image.size(), 312 + 2 * 308);
    EXPECT_EQ(image.mid(8, 4), QByteArray("\x02\0\0\0", 4));
    EXPECT_EQ(image.mid(12, 100), QByteArray(99, 'x') + QByteArray(1, '\0'));
    EXPECT_EQ(image.mid(312 + 100, 100), QByteArray(99, 'x') + QByteArray(1, '\0'));
    EXPECT_EQ(image.mid(620 + 200, 4), QByteArray(4, '\0'));

    // One object selected: the count and the records are that object's rows only.
    c.Filters.push_back({QStringLiteral("object 6"), 6});
    c.Select(1, atts);
    const QByteArray one = WarehouseImage(c, atts, {});
    ASSERT_EQ(one.size(), 312 + 308);
    EXPECT_EQ(one.mid(8, 4), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(one.mid(412, 6), QByteArray("Shkant"));
}

TEST(PricingWarehouse, AFailedWriteIsNamed)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // A folder in the file's place, a missing folder: the write fails and says why.
    for (const QString &name : {QStringLiteral("sub"), QStringLiteral("missing/b.sklad")}) {
        error.clear();
        EXPECT_FALSE(WriteWarehouseFile(dir.filePath(name), QByteArray("new"), &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    }
    const QString file = dir.filePath(QStringLiteral("a.sklad"));
    ASSERT_TRUE(WriteWarehouseFile(file, QByteArray("new"), &error));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
}
