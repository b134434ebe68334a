/*
 * Checks a settings file that keeps blocks of bytes under eight-character keys. A test puts the
 * file into a fresh temporary folder, through the record writer or as raw bytes, runs a search,
 * read or transfer, and compares what is left with images built by Record. Transfers go through
 * serializer callbacks, which wrap a settings object or are written to refuse or fail. The refusal
 * tests also follow a second file with .bad added to its name, whose contents depend on the
 * refusals before.
 */
#include "CupboardTestUtil.h"

#include "cupboard/CupboardsInfo.h"
#include "cupboard/TDependPanel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace CupboardFile;
using namespace InfoFurniture;

namespace test_cupboards_info {

class CupboardsInfo : public ::testing::Test {
protected:
    QString File() const { return dir.filePath(QStringLiteral("Data/Cupboards.info")); }
    QByteArray Contents() const
    {
        // A file that cannot be opened reads as empty, so a check for empty contents holds for a
        // missing file as well as for one with no bytes.
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Put(const QByteArray &bytes) const
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Data")));
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Builds the bytes of one record: 2 for open, 8 for the key, 2 for close, a 4-byte length,
    // then the data. The header is thus 16 bytes and its length field starts at 12. The key is
    // taken as 8 bytes, so a shorter literal must not be passed.
    static QByteArray Record(const char *key, const QByteArray &data, const char *open = "\n[", const char *close = "]\n")
    {
        TFixture f;
        f.Put(open, 2).Put(key, 8).Put(close, 2).I32(static_cast<int32_t>(data.size())).Append(data);
        return f.Bytes;
    }
    static TSerializer Of(TDependPanel::TSettings &s)
    {
        return [&s](TMemoryCursor *c, int mode, uint32_t options) { return static_cast<uint32_t>(s.Serialize(c, mode, options)); };
    }

    QTemporaryDir dir;
};

TEST_F(CupboardsInfo, FirstRecordMakesTheFile)
{
    // Neither the file nor its Data folder exists yet; the write has to make both.
    WriteCupboardRecord(File(), "SETTINGS", "abc");
    EXPECT_EQ(Contents().toHex(), Record("SETTINGS", "abc").toHex());
    EXPECT_EQ(Contents().size(), 16 + 3);
    WriteCupboardRecord(File(), "PATTERNS", "12345");
    // The search returns where the length field begins, not the record: the first record takes 16
    // + 3 = 19 bytes, and 12 more lead to 31.
    EXPECT_EQ(FindCupboardRecord(File(), "PATTERNS"), 16 + 3 + 12);
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), 12);
    // Rewriting keeps one record per key, in the order first written.
    WriteCupboardRecord(File(), "SETTINGS", "xy");
    WriteCupboardRecord(File(), "SETTINGS", "xyz");
    EXPECT_EQ(Contents().toHex(), (Record("SETTINGS", "xyz") + Record("PATTERNS", "12345")).toHex());
    QByteArray data;
    ASSERT_TRUE(ReadCupboardRecord(File(), "PATTERNS", data));
    EXPECT_EQ(data, QByteArray("12345"));
}

TEST_F(CupboardsInfo, SearchesThatFindNothing)
{
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), -1); // no file
    Put(QByteArray());
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), -1);
    Put(Record("PATTERNS", "1"));
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), -1);
    QByteArray data("kept");
    // A read that finds nothing returns false and leaves the caller's buffer as it was.
    EXPECT_FALSE(ReadCupboardRecord(File(), "SETTINGS", data));
    EXPECT_EQ(data, QByteArray("kept"));
    // Separators are not compared.
    Put(Record("SETTINGS", "12", "xx", "yy"));
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), 12);
}

TEST_F(CupboardsInfo, LengthsRunningBackOrPastTheEndEndTheSearch)
{
    TFixture negative;
    // A length of -16 after a 16-byte header leads back to offset 0, where a search that followed
    // it would meet the same record for ever. The search gives up instead, even though a matching
    // record comes next.
    negative.Put("\n[", 2).Put("PATTERNS", 8).Put("]\n", 2).I32(-16);
    Put(negative.Bytes + Record("SETTINGS", "1"));
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), -1);
    // The whole record is 21 bytes; cut to 20 it promises 5 bytes of data and holds 4, so even a
    // matching key does not count.
    Put(Record("PATTERNS", "12345").left(20));
    EXPECT_EQ(FindCupboardRecord(File(), "PATTERNS"), -1);
}

TEST_F(CupboardsInfo, TransferStoresAndLoads)
{
    TDependPanel::TSettings settings;
    settings.PlateMaterial = QStringLiteral("Дуб");
    TransferCupboardSettings(File(), "SETTINGS", Of(settings), MEMORY_WRITE);
    TDependPanel::TSettings read;
    TransferCupboardSettings(File(), "SETTINGS", Of(read), MEMORY_READ);
    EXPECT_EQ(read.PlateMaterial, QStringLiteral("Дуб"));
    TDependPanel::TSettings untouched;
    untouched.Value = 5;
    TransferCupboardSettings(File(), "PATTERNS", Of(untouched), MEMORY_READ); // no such record
    EXPECT_EQ(untouched.Value, 5);
}

TEST_F(CupboardsInfo, RefusedRecordIsDroppedAndTheOldFileKept)
{
    TDependPanel::TSettings newer;
    const QByteArray stored = Block("TDependPanel::TSettings", 9, 0, TFixture().U8(1).I32(3).Str("A").Str("B").Bytes);
    const QByteArray old = Record("SETTINGS", stored) + Record("PATTERNS", "p");
    Put(old);
    TDependPanel::TSettings settings;
    settings.EdgeMaterial = QStringLiteral("before");
    try {
        TransferCupboardSettings(File(), "SETTINGS", Of(settings), MEMORY_READ);
        FAIL() << "a newer block was taken";
    } catch (const NkError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Неверный файл настроек. Файл удален."));
    }
    EXPECT_EQ(settings.EdgeMaterial, QStringLiteral("before"));
    EXPECT_EQ(Contents().toHex(), Record("PATTERNS", "p").toHex());
    QFile bad(File() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // The copy is the file as it stood before the drop, with the good PATTERNS record in it too.
    EXPECT_EQ(bad.readAll(), old);

    // A block damaged after its first fields: what they set is taken back.
    Put(Record("SETTINGS", Block("TDependPanel::TSettings", 0, 0, TFixture().U8(1).I32(7).I32(1000).Bytes)));
    settings.Value = 42;
    EXPECT_THROW(TransferCupboardSettings(File(), "SETTINGS", Of(settings), MEMORY_READ), NkError);
    EXPECT_EQ(settings.Value, 42);
    EXPECT_EQ(FindCupboardRecord(File(), "SETTINGS"), -1);
}

TEST_F(CupboardsInfo, EveryRefusalKeepsTheWholeFileInTheBadCopy)
{
    // Refuses every stored record; the object's own image (empty) reads back.
    const TSerializer refusing = [](TMemoryCursor *c, int mode, uint32_t) -> uint32_t {
        if (mode == MEMORY_READ && c && c->Remaining() > 0) throw NkDamagedData(QStringLiteral("refused"));
        return 0;
    };
    const auto badCopy = [this] {
        QFile bad(File() + QStringLiteral(".bad"));
        return bad.open(QIODevice::ReadOnly) ? bad.readAll() : QByteArray();
    };
    const QByteArray whole = Record("SETTINGS", "defaults") + Record("PATTERNS", "patterns");
    Put(whole);
    // Both records refused one after the other, as a start reads them.
    EXPECT_THROW(TransferCupboardSettings(File(), "SETTINGS", refusing, MEMORY_READ), NkError);
    // By now the file holds only PATTERNS, which the copy already has. Copying it again would lose
    // SETTINGS from the copy, so the copy must stay as it is.
    EXPECT_THROW(TransferCupboardSettings(File(), "PATTERNS", refusing, MEMORY_READ), NkError);
    EXPECT_TRUE(Contents().isEmpty());
    EXPECT_EQ(badCopy().toHex(), whole.toHex());

    // A file holding what the copy lacks is the new whole one.
    const QByteArray later = Record("SETTINGS", "new defaults");
    Put(later);
    EXPECT_THROW(TransferCupboardSettings(File(), "SETTINGS", refusing, MEMORY_READ), NkError);
    EXPECT_EQ(badCopy().toHex(), later.toHex());
}

TEST_F(CupboardsInfo, FailedWriteIsReportedAndLosesNothing)
{
    WriteCupboardRecord(File(), "SETTINGS", "good");
    const QByteArray before = Contents();
    // The file's folder replaced by a plain file: nothing can be written there.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile plain(blocked);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_THROW(WriteCupboardRecord(blocked + QStringLiteral("/Cupboards.info"), "SETTINGS", "x"), NkError);
    // A store whose serializer fails leaves the file as it was.
    const TSerializer failing = [](TMemoryCursor *, int mode, uint32_t) -> uint32_t {
        if (mode == MEMORY_WRITE) throw NkError(QStringLiteral("fails"));
        // Other modes claim 4 bytes without trouble, so the failure comes from the write itself.
        return 4;
    };
    EXPECT_THROW(TransferCupboardSettings(File(), "SETTINGS", failing, MEMORY_WRITE), NkError);
    EXPECT_EQ(Contents(), before);
}

}
