// The exchange block "TDBRowObjectProduct": sizes and variant prices travel with the row.
#include "ObjectsFixture.h"

#include "framework/Serialization/InfoMemory.h"

using namespace Objects;
using namespace InfoFurniture;

namespace {

// Runs Memory twice: the counting pass, without a cursor, gives the size of the buffer, and the
// writing pass must return that same size and end exactly at the buffer's end.
QByteArray WriteBlock(TDBRowObjectProduct *p)
{
    const uint32_t n = p->Memory(nullptr, MEMORY_COUNT, 0);
    QByteArray bytes(static_cast<qsizetype>(n), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(bytes);
    EXPECT_EQ(p->Memory(&c, MEMORY_WRITE, 0), n);
    EXPECT_TRUE(c.AtEnd());
    return bytes;
}

// The value's four raw bytes in the machine's own order, to compare with the block byte by byte.
QByteArray Int(int32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
// The length in front counts the closing zero: "T" becomes Int(2), the letter and a zero byte.
QByteArray Text(const char *latin)
{
    const QByteArray t(latin);
    return Int(static_cast<int32_t>(t.size() + 1)) + t + QByteArray(1, '\0');
}
QByteArray Float(float v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }

}

class TObjectsBlock : public TObjectsTest {
protected:
    TDBRowObjectProduct *Priced()
    {
        auto *p = Product("Шкаф", "A1", nullptr);
        p->SetSizes(600, 720, 560);
        const int32_t t = db->DBTableType->FindOrAdd("A1", "T");
        const int32_t c1 = db->DBTableColor->FindOrAdd("A1", "B", "F");
        const int32_t c2 = db->DBTableColor->FindOrAdd("A1", "B2", "F2");
        db->DBTableFurn->FindOrAdd(t, c1, 100.5f, false);
        // A second variant of the same pair (another group): the first one's price travels.
        auto *group = db->DBTableFurn->NewRow(nullptr);
        // The same type and colour as the 100.5 variant, so 777 must not turn up in the block.
        group->SetType(t);
        group->SetColor(c1);
        group->SetCost(777);
        group->Post();
        db->DBTableFurn->FindOrAdd(t, c2, 200, false);
        db->DBTableType->FindOrAdd("A1", "U"); // a type without variants writes nothing
        return p;
    }
    // Another catalogue, empty, that reads the blocks.
    TObjectDatabases &Target()
    {
        // A second call destroys the earlier catalogue, and references to it with it.
        FTarget = std::make_unique<TObjectDatabases>(other.path());
        FTarget->Open();
        return *FTarget;
    }
    QTemporaryDir other;
    std::unique_ptr<TObjectDatabases> FTarget;
};

TEST_F(TObjectsBlock, WritesSizesThenFirstVariantPricePerPair)
{
    const QByteArray bytes = WriteBlock(Priced());
    // A 1 stands before each variant and a 0 ends the list; neither the 777 price nor type "U"
    // appears.
    const QByteArray tail = Int(600) + Int(720) + Int(560) + Int(1) + Text("T") + Text("B") + Text("F") + Float(100.5f) +
                            Int(1) + Text("T") + Text("B2") + Text("F2") + Float(200) + Int(0);
    EXPECT_TRUE(bytes.endsWith(tail)) << bytes.right(tail.size()).toHex().toStdString();
    // 22 is the 19 letters of the name, two line feeds and the closing zero.
    EXPECT_TRUE(bytes.startsWith(Int(22) + "\nTDBRowObjectProduct\n" + QByteArray(1, '\0')));
}

TEST_F(TObjectsBlock, ReadingCreatesSizesAndVariantsInAnotherCatalogue)
{
    const QByteArray bytes = WriteBlock(Priced());
    TObjectDatabases &target = Target();
    auto *p = target.DBTableObjectProducts->NewRow(nullptr);
    p->Post();
    TMemoryCursor c = TMemoryCursor::ForRead(bytes);
    p->Memory(&c, MEMORY_READ, 0);
    EXPECT_TRUE(c.AtEnd());
    EXPECT_EQ(p->Article, "A1");
    int32_t h, w, b;
    p->GetSizes(h, w, b);
    EXPECT_EQ(std::tie(h, w, b), std::make_tuple(600, 720, 560));
    // Two, although the source held three variants: the second one of T/B/F stayed behind.
    ASSERT_EQ(target.DBTableFurn->Count(), 2u);
    EXPECT_EQ(target.DBTableFurn->FindByVariantKey("T/B/F", "A1")->Cost, 100.5);
    EXPECT_EQ(target.DBTableFurn->FindByVariantKey("T/B2/F2", "A1")->Cost, 200);
}

TEST_F(TObjectsBlock, BaseOnlyRecordLeavesSizesAndVariantsAlone)
{
    auto *source = Product("Стол", "S1", nullptr);
    // The qualified call bypasses the product's own override, so the record ends where the base
    // part does.
    const uint32_t n = source->TAFolderBase::Memory(nullptr, MEMORY_COUNT, 0);
    QByteArray bytes(static_cast<qsizetype>(n), '\0');
    TMemoryCursor w = TMemoryCursor::ForWrite(bytes);
    source->TAFolderBase::Memory(&w, MEMORY_WRITE, 0);
    auto *p = Product("x", "", nullptr);
    // Set beforehand, so that a read which cleared or overwrote the sizes would show.
    p->SetSizes(1, 2, 3);
    TMemoryCursor r = TMemoryCursor::ForRead(bytes);
    p->Memory(&r, MEMORY_READ, 0);
    EXPECT_EQ(p->Name, QString::fromUtf8("Стол"));
    int32_t h, wd, b;
    p->GetSizes(h, wd, b);
    EXPECT_EQ(std::tie(h, wd, b), std::make_tuple(1, 2, 3));
    EXPECT_EQ(db->DBTableFurn->Count(), 0u);
}

TEST_F(TObjectsBlock, EveryTruncationIsRefusedAndAddsNoVariant)
{
    const QByteArray bytes = WriteBlock(Priced());
    TObjectDatabases &target = Target();
    auto *p = target.DBTableObjectProducts->NewRow(nullptr);
    p->Post();
    // Each proper prefix, from no bytes to all but the last; the whole block is left out because
    // it reads successfully.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const QByteArray cut = bytes.left(n);
        TMemoryCursor c = TMemoryCursor::ForRead(cut);
        EXPECT_ANY_THROW(p->Memory(&c, MEMORY_READ, 0)) << n;
        // Holds even for cuts after a complete variant: without the last byte both prices are
        // there but the ending 0 is not, so nothing may be added before the whole list is read.
        ASSERT_EQ(target.DBTableFurn->Count(), 0u) << n;
        ASSERT_EQ(target.DBTableType->Count(), 0u) << n;
    }
}
