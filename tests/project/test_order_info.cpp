/*
 * Checks how order details are stored as a versioned run of length-prefixed texts, and how a
 * project's picture and order are read without opening the whole project. Orders are written to a
 * buffer of exactly the size they announce, then compared byte by byte, read back, or shortened
 * and altered to provoke errors. The preview test saves a real project whose owners supply the
 * picture and the order, then derives refused and damaged files from its bytes. Damage to the
 * order must cost only the order, while a file that is no project gives nothing.
 */
#include "project/OrderInfo.h"
#include "project/ProjectFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Project;
using InfoFurniture::TMemoryCursor;

namespace {
// The buffer is sized by GetSize and must be full afterwards, so each test that writes an order
// also checks that GetSize and Write agree. A field added to one has to be added to the other.
QByteArray Write(const TOrderInfo &o)
{
    QByteArray data(o.GetSize(), 0);
    TMemoryCursor c = TMemoryCursor::ForWrite(data);
    o.Write(c);
    EXPECT_TRUE(c.AtEnd());
    return data;
}
}

TEST(OrderInfo, EmptyPayloadLayout)
{
    TOrderInfo o;
    o.Clear();
    // The dates are set after Clear, to fixed values, so that the bytes do not depend on what
    // Clear puts there. Each date is stored as ten characters, which are the two tens in the size
    // below.
    o.OrderDate = o.DateMade = QDate(2026, 12, 17);
    const QByteArray data = Write(o);
    EXPECT_EQ(data.size(), 72 + 10 + 10);
    EXPECT_EQ(data.left(4), QByteArray("\x03\0\0\0", 4));
    // The order date starts at 12: four bytes of version, then the empty name and the empty
    // customer, four bytes of length each. The literal is split because "\0" directly before "17"
    // would be read as the single octal character \017.
    EXPECT_EQ(data.mid(12, 14), QByteArray("\x0a\0\0\0" "17.12.2026", 14));
}

TEST(OrderInfo, RoundTripAndOlderVersions)
{
    TOrderInfo o;
    o.Clear();
    o.OrderNum = QStringLiteral("№ 15/3");
    o.OrderName = QStringLiteral("Кухня");
    o.CustomerName = QStringLiteral("Иванов И. И.");
    o.OrderAdres = QStringLiteral("ул. Ленина, 1");
    o.OrderDate = QDate(2026, 1, 2);
    o.DateMade = QDate(2026, 3, 4);
    o.Additional[10] = QStringLiteral("Петров");
    const QByteArray data = Write(o);
    TOrderInfo back;
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    back.Read(r);
    EXPECT_EQ(back.OrderNum, o.OrderNum);
    EXPECT_EQ(back.CustomerName, o.CustomerName);
    EXPECT_EQ(back.DateMade, o.DateMade);
    EXPECT_EQ(back.Additional[10], QStringLiteral("Петров"));

    // A version 1 payload: name, customer and date only; the rest keeps its values.
    QByteArray v1 = data.left(4 + (4 + 5) + (4 + 12) + (4 + 10)); // version, name, customer, order date
    // Only the low byte of the version needs changing, as the other three are zero.
    v1[0] = 1;
    TOrderInfo old;
    // Set before reading, so that its survival shows Read leaves alone the fields an old version
    // does not carry.
    old.OrderNum = QStringLiteral("keep");
    TMemoryCursor c = TMemoryCursor::ForRead(v1);
    old.Read(c);
    EXPECT_TRUE(c.AtEnd());
    EXPECT_EQ(old.OrderName, QStringLiteral("Кухня"));
    EXPECT_EQ(old.OrderDate, QDate(2026, 1, 2));
    EXPECT_EQ(old.OrderNum, QStringLiteral("keep"));
}

TEST(OrderInfo, LenientDatesAndDamage)
{
    struct Case { const char *text; QDate date; };
    // Dots mean day first, so "1.2.2026" is 1 February, while slashes mean month first. A
    // two-digit 26 is taken as 2026, and empty or unreadable text gives a null date instead of an
    // error.
    const Case cases[] = {
        {"17.12.2026", QDate(2026, 12, 17)}, {"1.2.2026", QDate(2026, 2, 1)}, {"17.12.26", QDate(2026, 12, 17)},
        {"2026-12-17", QDate(2026, 12, 17)}, {"12/17/2026", QDate(2026, 12, 17)}, {"", QDate()}, {"вчера", QDate()},
    };
    for (const Case &c : cases) EXPECT_EQ(TOrderInfo::TextToDate(QString::fromUtf8(c.text)), c.date) << c.text;

    TOrderInfo o;
    o.Clear();
    const QByteArray good = Write(o);
    // These payloads still call themselves the current version, so ending early is damage here,
    // unlike the short version 1 payload above. Every length from nothing to one byte short has to
    // throw.
    for (int n = 0; n < good.size(); ++n) {
        QByteArray cut = good.left(n);
        TMemoryCursor c = TMemoryCursor::ForRead(cut);
        TOrderInfo r;
        EXPECT_THROW(r.Read(c), NkDamagedData) << n;
    }
}

TEST(ProjectPreview, ReadsPictureAndOrder)
{
    QTemporaryDir dir;
    TProjectFile project;
    TOrderInfo order;
    order.Clear();
    order.OrderName = QStringLiteral("Шкаф");
    const QByteArray jpeg("\xFF\xD8 picture", 10);
    // The owners capture `jpeg` and `order` by reference and are called during Save, so both must
    // live until then. The bytes are no real picture: the preview hands them back undecoded.
    project.SetOwner(TAG_PREVIEW, {[&](TMemoryCursor &c) { c.Put(jpeg.constData(), jpeg.size()); }, {}});
    project.SetOwner(TAG_SALONIN, {[&](TMemoryCursor &c) { order.Write(c); }, {}});
    const QString path = dir.path() + QStringLiteral("/a.3di");
    ASSERT_TRUE(project.Save(path));

    TProjectPreview preview;
    ASSERT_TRUE(ReadProjectPreview(path, preview));
    EXPECT_EQ(preview.Picture, jpeg);
    EXPECT_EQ(preview.Order.OrderName, QStringLiteral("Шкаф"));

    // Capitals in the extension, another kind of file, and a truncated project.
    QFile::copy(path, dir.path() + QStringLiteral("/b.3DI"));
    EXPECT_FALSE(ReadProjectPreview(dir.path() + QStringLiteral("/b.3DI"), preview));
    QFile other(dir.path() + QStringLiteral("/c.3di"));
    other.open(QIODevice::WriteOnly);
    other.write("PK\x03\x04 zip");
    other.close();
    EXPECT_FALSE(ReadProjectPreview(other.fileName(), preview));
    QFile whole(path);
    whole.open(QIODevice::ReadOnly);
    const QByteArray bytes = whole.readAll();
    QFile cut(dir.path() + QStringLiteral("/d.3di"));
    cut.open(QIODevice::WriteOnly);
    // The 20 bytes are the tag (8), the chunk length (4) and the first 8 bytes of the order: its
    // version and the length of its first text. The picture's chunk lies whole before the cut.
    cut.write(bytes.left(bytes.indexOf("SALONIN.") + 20));
    cut.close();
    TProjectPreview partial;
    EXPECT_TRUE(ReadProjectPreview(cut.fileName(), partial));
    EXPECT_EQ(partial.Picture, jpeg);
    EXPECT_FALSE(partial.HasOrder);

    // The same rule as Open: a damaged order leaves the order out but shows the picture; a file
    // shorter than one tag is no project.
    QByteArray badOrder = bytes;
    // The payload begins 12 bytes after the tag's start, and its first text's length 4 bytes
    // further on. Setting the low byte to FF and the high byte to 7F turns 4 into 2130706687, too
    // large but still positive. The chunk's own length is untouched, so only the order is damaged,
    // not the container.
    const int salon = badOrder.indexOf("SALONIN.") + 12;
    badOrder[salon + 4] = '\xff'; // the first text's length runs past the payload
    badOrder[salon + 7] = '\x7f';
    QFile bad(dir.path() + QStringLiteral("/e.3di"));
    bad.open(QIODevice::WriteOnly);
    bad.write(badOrder);
    bad.close();
    TProjectPreview damaged;
    EXPECT_TRUE(ReadProjectPreview(bad.fileName(), damaged));
    EXPECT_EQ(damaged.Picture, jpeg);
    EXPECT_FALSE(damaged.HasOrder);
    QFile tiny(dir.path() + QStringLiteral("/f.3di"));
    tiny.open(QIODevice::WriteOnly);
    tiny.write("Nk2.FILE");
    tiny.close();
    EXPECT_FALSE(ReadProjectPreview(tiny.fileName(), damaged));
}
