// Byte images of the dimension records against fixtures written from the record tables.
#include "DimFixture.h"

#include "dimensions/BindPoint.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeStyle.h"

#include <QFile>
#include <QTemporaryDir>
#include "framework/Error.h"

#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_records {

TEST(DimRecords, BindRecordsOfEveryKindMatchTheirTables)
{
    struct TCase {
        std::unique_ptr<TBindPoint> Bind;
        QByteArray Bytes;
    };
    std::vector<TCase> cases;
    cases.push_back({std::make_unique<TBindPoint>(D3DVECTOR{1, 2, 3}), PlainBind(1, 2, 3)});
    auto vertex = std::make_unique<TBindPointVertexTree>(7, 0, 5, nullptr);
    vertex->Point = {1, 2, 3};
    cases.push_back({std::move(vertex), Hex("01 00000000") + Point(1, 2, 3) + Hex("07000000 00000000 05000000")});
    auto line = std::make_unique<TBindPointLineTree>(9, 1, 2, 3, 0.5L, nullptr);
    line->Point = {0.5f, 0, 0};
    line->Direction = {1, 0, 0};
    line->B = {1, 0, 0};
    cases.push_back({std::move(line), Hex("02 00000000") + Point(0.5f, 0, 0) + Point(1, 0, 0) + Point(0, 0, 0) + Point(1, 0, 0) +
                                          Hex("09000000 01000000 02000000 03000000") + ExtHalf()});
    auto plane = std::make_unique<TBindPointPlaneTree>(4, 0, 11, 1.0L, 0.5L, nullptr);
    plane->Point = {1, 2, 3};
    cases.push_back({std::move(plane), Hex("03 00000000") + Point(1, 2, 3) + Hex("04000000 00000000 0B000000") + ExtOne() + ExtHalf()});
    const int sizes[] = {17, 29, 79, 49};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TCase &k = cases[i];
        EXPECT_EQ(k.Bind->MemorySize(), sizes[i]);
        EXPECT_EQ(k.Bytes.size(), sizes[i]);
        EXPECT_EQ(Written(k.Bind->MemorySize(), [&](TMemoryCursor &c) { k.Bind->ToMemory(c); }).toHex(), k.Bytes.toHex());
        // Read back from the fixture, written again: the same bytes; a reserved word is ignored.
        QByteArray damaged = k.Bytes;
        damaged[1] = '\x7F';
        TMemoryCursor r = TMemoryCursor::ForRead(damaged);
        auto read = TBindPoint::CreateFromMemory(r);
        ASSERT_TRUE(read);
        EXPECT_EQ(r.Offset(), size_t(sizes[i]));
        EXPECT_EQ(Written(read->MemorySize(), [&](TMemoryCursor &c) { read->ToMemory(c); }).toHex(), k.Bytes.toHex());
        // Every cut of the record is refused without reading past it.
        for (int n = 0; n < k.Bytes.size(); ++n) {
            TMemoryCursor cut = TMemoryCursor::ForRead(k.Bytes.constData(), size_t(n));
            EXPECT_THROW(TBindPoint::CreateFromMemory(cut), NkDamagedData) << n;
        }
    }
    const QByteArray unknown = Hex("04 00000000") + Point(0, 0, 0);
    TMemoryCursor r = TMemoryCursor::ForRead(unknown);
    EXPECT_FALSE(TBindPoint::CreateFromMemory(r));
    EXPECT_EQ(r.Offset(), 0u);
}

TEST(DimRecords, EmptyTextImageIs76Bytes)
{
    TText3D text(1, nullptr);
    const QByteArray expected = EmptyTextHead() + "\1"_qba;
    ASSERT_EQ(expected.size(), 76);
    EXPECT_EQ(text.ImageSize(), 76);
    EXPECT_EQ(Written(76, [&](TMemoryCursor &c) { text.WriteImage(c); }).toHex(), expected.toHex());
}

TEST(DimRecords, OverallRecordMatchesTheTablesAndReadsBack)
{
    TTopView views;
    TSizeBaze base(&views);
    const QByteArray record = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    // 1 entry byte, record; a second with view 2; the end.
    const QByteArray second = OverallRecord(2, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    const QByteArray chunk = "\1"_qba + record + "\1"_qba + second + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(base.Items().size(), 2u);
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Style, 1);
    EXPECT_EQ(item->View, 0);
    EXPECT_EQ(item->NodeKey, -1);
    EXPECT_NEAR(double(item->LengthValue), 0.6, 1e-6);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    EXPECT_EQ(base.Items()[1]->View, 2);
    EXPECT_EQ(base.GetStreamSize(0), chunk.size());
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), chunk.toHex());
}

TEST(DimRecords, ChunkLeavesOutTheItemUnderConstruction)
{
    TTopView views;
    TSizeBaze base(&views);
    const QByteArray record = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    const QByteArray chunk = "\1"_qba + record + "\1"_qba + record + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    base.StartCreate(1, 0, 1);
    ASSERT_EQ(base.Items().size(), 3u);
    EXPECT_EQ(base.GetStreamSize(0), 1 + (1 + record.size()) * 2);
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), chunk.toHex());
    base.StopCreate();
    TSizeBaze empty(&views);
    EXPECT_EQ(Written(1, [&](TMemoryCursor &c) { empty.Write(c, 0); }).toHex(), "00");
}

TEST(DimRecords, OldHeadsAndVersionZeroBodiesRead)
{
    TTopView views;
    TSizeBaze base(&views);
    // Style, view, key without a marker; a version 0 body without marker and binds.
    const QByteArray body = Hex("00 01") + Point(0, 0, 0) + Point(0.3f, 0, 0) + ExtZero() + ExtOne() + ExtZero() +
                            Le<int32_t>(0) + Hex("01") + FieldText("1");
    const QByteArray chunk = "\1"_qba + Hex("01 01000000 FFFFFFFF") + body + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    ASSERT_EQ(base.Items().size(), 1u);
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    EXPECT_EQ(item->View, 1);
    EXPECT_NEAR(item->B.x, 0.3, 1e-6);
    // Stored again with plain binds at its ends, as a version 1 record.
    const QByteArray again = Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); });
    EXPECT_EQ(again.mid(1, 10).toHex(), Hex("01 FFFFFFFF 00000000 15").toHex());
    EXPECT_NE(again.indexOf(PlainBind(0.3f, 0, 0)), -1);
}

TEST(DimRecords, DamageIsRefusedAndKeepsTheItemsBefore)
{
    TTopView views;
    const QByteArray record = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    QByteArray version = record;
    version[5] = 1; // item record version 1
    QByteArray overallVersion = record;
    overallVersion[21 + 4] = 2;
    QByteArray badSize = record;
    badSize[9] = 22;
    for (const QByteArray &bad : {version, overallVersion, badSize, Hex("00") + record.mid(1)}) {
        TSizeBaze base(&views);
        const QByteArray chunk = "\1"_qba + record + "\1"_qba + bad + "\0"_qba;
        TMemoryCursor r = TMemoryCursor::ForRead(chunk);
        EXPECT_THROW(base.Read(r), NkDamagedData);
        EXPECT_EQ(base.Items().size(), 1u);
    }
    try {
        TSizeBaze base(&views);
        const QByteArray chunk = "\1"_qba + version;
        TMemoryCursor r = TMemoryCursor::ForRead(chunk);
        base.Read(r);
        FAIL();
    } catch (const NkDamagedData &e) {
        EXPECT_EQ(e.Message(), QStringLiteral(" Версия записи файла не поддерживается."));
    }
    // Every prefix of a whole chunk is refused.
    const QByteArray chunk = "\1"_qba + record + "\0"_qba;
    for (int n = 0; n < chunk.size(); ++n) {
        TSizeBaze base(&views);
        TMemoryCursor r = TMemoryCursor::ForRead(chunk.constData(), size_t(n));
        EXPECT_THROW(base.Read(r), NkDamagedData) << n;
    }
}

TEST(DimRecords, StyleRecordIs84BytesAndAnyOtherSizeLeavesTheDefaults)
{
    const QByteArray defaults = DefaultFormatBytes() + Hex("00005041 9A99F93F 00000000 16000000");
    ASSERT_EQ(defaults.size(), 84);
    TTopView views;
    TSizeBaze base(&views);
    EXPECT_EQ(StyleFromBase(base).ToBytes().toHex(), defaults.toHex());
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("SizeBaze.dat"));
    const auto writeFile = [&](const QByteArray &bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Two decimals, colour red, a face name filling all 32 bytes without its zero.
    QByteArray record = defaults;
    record.replace(28, 32, QByteArray(32, 'A'));
    record.replace(64, 4, Le<uint32_t>(0xFF));
    record.replace(76, 4, Le<int32_t>(2));
    for (const QByteArray &bad : {record.left(83), record + "x"_qba, QByteArray()}) {
        writeFile(bad);
        TSizeBaze other(&views);
        LoadSettings(other, name);
        EXPECT_EQ(StyleFromBase(other).ToBytes().toHex(), defaults.toHex()) << bad.size();
    }
    writeFile(record);
    LoadSettings(base, name);
    EXPECT_EQ(base.Precision, 2);
    EXPECT_EQ(base.DefaultFormat.Colour, 0xFFu);
    EXPECT_EQ(base.DefaultFormat.FaceName(), QString(31, QLatin1Char('A')));
    EXPECT_EQ(base.FormatSize(0.0123), QStringLiteral("12,3"));
    ASSERT_TRUE(SaveSettings(base, name));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected = record;
    expected[59] = 0;
    EXPECT_EQ(f.readAll().toHex(), expected.toHex());
}

}
