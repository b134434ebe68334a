/*
 * Checks that a list of cabinet patterns comes back unchanged from a block of bytes and from a
 * named record in a settings file. The list counts, writes and reads through one Memory call, told
 * apart by its mode. The first test compares the written bytes with a block built by hand, then
 * reads that block whole and cut short. The second puts settings and patterns into one file and
 * reads the patterns into a new list.
 */
#include "CupboardFixture.h"

#include "cupboard/CupboardPatterns.h"
#include "cupboard/CupboardsInfo.h"

#include <QTemporaryDir>

using namespace InfoFurniture;

namespace test_patterns {

class Patterns : public CupboardFixture {};

// The order of fields is what counts: both option words, data length and data, name, preview
// length and preview. The values come from the pattern itself, so a match proves the layout, not
// the contents.
QByteArray PatternBytes(const TPatternCupboard &p, uint32_t o)
{
    TFixture f;
    f.U32(p.FStoredOptions).U32(p.FApplyOptions).I32(static_cast<int32_t>(p.FData.size())).Append(p.FData);
    f.Str(p.FName).U32(static_cast<uint32_t>(p.FPreview.size())).Append(p.FPreview);
    return Block("TPatternCupboard", 0, o, f.Bytes);
}

TEST_F(Patterns, ListMatchesHandBuiltBytes)
{
    TCupboard *c = NewCupboard(GroupKey());
    TPatternsCupboard list;
    TPatternCupboard *first = list.Add(c, QStringLiteral("шаблон №0"), TPatternCupboard::Fronts);
    list.Add(c, QStringLiteral("Размеры"), TPatternCupboard::Sizes);
    EXPECT_EQ(first->FStoredOptions, 0x1C8u);
    EXPECT_EQ(first->FApplyOptions, 0x1C8u);
    EXPECT_EQ(first->FData.size(), c->Serialize(nullptr, MEMORY_COUNT, 0x1C8));
    EXPECT_TRUE(first->FData.contains(QByteArray("TCupboard")));
    EXPECT_EQ(first->FPreview.size(), 54 + 240 * 80); // the blank 80 x 80 picture
    EXPECT_TRUE(TPatternCupboard::Holds(0x1C8, TPatternCupboard::Sections));
    // 0x0C8 is 0x1C8 without bit 0x100: sharing the other bits with what Fronts stored above is
    // not enough.
    EXPECT_FALSE(TPatternCupboard::Holds(0x0C8, TPatternCupboard::Fronts));

    const QByteArray expected =
        Block("TPatternsCupboard", 0, 0, TFixture().I32(2).Bytes + PatternBytes(*list.FPatterns[0], 0) + PatternBytes(*list.FPatterns[1], 0));
    // The counting pass takes no cursor and gives the size of the buffer that the writing pass
    // then fills.
    QByteArray written(list.Memory(nullptr, MEMORY_COUNT, 0), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(written);
    list.Memory(&out, MEMORY_WRITE, 0);
    EXPECT_EQ(written.toHex(), expected.toHex());

    TPatternsCupboard read;
    TMemoryCursor in = TMemoryCursor::ForRead(expected);
    read.Memory(&in, MEMORY_READ, 0);
    ASSERT_EQ(read.FPatterns.size(), 2u);
    EXPECT_EQ(read.FPatterns[0]->FName, QStringLiteral("шаблон №0"));
    EXPECT_EQ(read.FPatterns[1]->FData, list.FPatterns[1]->FData);
    EXPECT_EQ(read.FPatterns[0]->FPreview, list.FPatterns[0]->FPreview);

    // Cut anywhere, the list read before stays whole.
    for (int n = 0; n < expected.size(); ++n) {
        // Every length from 0 to one byte short must throw, so a read may replace the old patterns
        // only once the whole block is taken.
        TMemoryCursor cut = TMemoryCursor::ForRead(expected.constData(), n);
        EXPECT_THROW(read.Memory(&cut, MEMORY_READ, 0), NkDamagedData) << n;
        ASSERT_EQ(read.FPatterns.size(), 2u) << n;
    }
    read.Delete(0);
    EXPECT_EQ(read.FPatterns.size(), 1u);
    // A place past the end, or a pattern of another list, is a caller's fault: nothing goes.
    EXPECT_THROW(read.Delete(1), NkError);
    // Remove goes by the pattern's address, so the matching pattern owned by the other list is not
    // found.
    EXPECT_THROW(read.Remove(list.FPatterns[0].get()), NkError);
    ASSERT_EQ(read.FPatterns.size(), 1u);
    read.Remove(read.FPatterns[0].get());
    EXPECT_TRUE(read.FPatterns.empty());
}

TEST_F(Patterns, KeptUnderPatternsBesideSettings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Data/Cupboards.info"));
    TPatternsCupboard list;
    list.Add(NewCupboard(GroupKey()), QStringLiteral("a"), TPatternCupboard::Sizes);
    const CupboardFile::TSerializer settings = [this](TMemoryCursor *c, int mode, uint32_t o) {
        return static_cast<uint32_t>(defaults.Serialize(c, mode, o, SceneInterior()));
    };
    const CupboardFile::TSerializer patterns = [&](TMemoryCursor *c, int mode, uint32_t o) { return list.Memory(c, mode, o); };
    CupboardFile::TransferCupboardSettings(file, "SETTINGS", settings, MEMORY_WRITE);
    CupboardFile::TransferCupboardSettings(file, "PATTERNS", patterns, MEMORY_WRITE);
    const int64_t l1 = defaults.Serialize(nullptr, MEMORY_COUNT, 0, SceneInterior());
    // The place includes l1, the settings' length: the patterns went behind the settings and did
    // not overwrite them.
    EXPECT_EQ(CupboardFile::FindCupboardRecord(file, "PATTERNS"), 16 + l1 + 12);
    TPatternsCupboard back;
    const CupboardFile::TSerializer into = [&](TMemoryCursor *c, int mode, uint32_t o) { return back.Memory(c, mode, o); };
    CupboardFile::TransferCupboardSettings(file, "PATTERNS", into, MEMORY_READ);
    ASSERT_EQ(back.FPatterns.size(), 1u);
    EXPECT_EQ(back.FPatterns[0]->FName, QStringLiteral("a"));
}

}
