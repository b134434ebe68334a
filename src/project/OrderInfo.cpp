/*
 * Stores a project's order details as a block of length-prefixed texts behind a version number,
 * and reads them back, also from a project file that is not opened. Size calculation, writing and
 * reading go through the same fields in the same sequence, and must be changed together. Fields
 * added by later versions follow the older ones, so the version alone tells where reading stops.
 */
#include "project/OrderInfo.h"

#include "framework/Cp1251.h"
#include "framework/Translate.h"
#include "project/ProjectFile.h"

#include <QFile>

namespace Project {

using InfoFurniture::TMemoryCursor;

namespace {
void PutText(TMemoryCursor &c, const QString &text)
{
    const QByteArray bytes = Cp1251::FromString(text);
    // The length counts encoded bytes, not QString characters; GetSize has to arrive at the same
    // number.
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    c.Put(&n, 4);
    c.Put(bytes.constData(), n);
}

QString TakeText(TMemoryCursor &c)
{
    const uint32_t n = c.Take<uint32_t>();
    // Checked before any character is touched: a length of 20 with 5 bytes left throws, while one
    // that exactly fills the rest is accepted.
    if (n > c.Remaining())
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: длина текста (%1) выходит за границы блока.")).arg(n));
    const QString text = Cp1251::ToString(reinterpret_cast<const char *>(c.Pos()), n);
    c.Skip(n);
    return text;
}

QDate TakeDate(TMemoryCursor &c)
{
    const QString text = TakeText(c);
    const QDate date = TOrderInfo::TextToDate(text);
    if (!date.isValid()) throw NkDamagedData(TranslateText(QStringLiteral("Неверная дата: «%1».")).arg(text));
    return date;
}
}

// An invalid date becomes an empty text, which TakeDate refuses as damaged, so both dates must be
// valid before Write.
QString TOrderInfo::DateToText(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QDate TOrderInfo::TextToDate(const QString &text)
{
    // The first format that fits wins, so day comes before month: 03/04/2020 is 3 April, and only
    // a text like 03/25/2020 falls through to month first.
    static const char *const formats[] = {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy",  "yyyy-MM-dd",
                                          "dd/MM/yyyy", "d/M/yyyy", "MM/dd/yyyy", "M/d/yyyy", "dd-MM-yyyy"};
    const QString t = text.trimmed();
    for (const char *f : formats) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            // Qt reads two-digit years as 19yy. Here 05.03.20 turns from 1920 into 2020 and
            // 05.03.75 stays 1975; four-digit years are left alone.
            if (QString::fromLatin1(f).count(QLatin1Char('y')) == 2 && d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return {};
}

void TOrderInfo::Clear()
{
    OrderNum.clear();
    OrderName.clear();
    CustomerName.clear();
    OrderAdres.clear();
    for (QString &s : Additional) s.clear();
    DateMade = OrderDate = QDate::currentDate();
}

uint32_t TOrderInfo::GetSize() const
{
    // Four bytes for the version, then four per text plus its characters. A cleared order has 17
    // texts, of which two are ten-character dates: 4 + 68 + 20 = 92.
    uint32_t size = 4;
    auto add = [&](const QString &s) { size += 4 + static_cast<uint32_t>(Cp1251::EncodedLength(s)); };
    add(OrderName);
    add(CustomerName);
    add(DateToText(OrderDate));
    add(OrderNum);
    add(OrderAdres);
    add(DateToText(DateMade));
    for (const QString &s : Additional) add(s);
    return size;
}

void TOrderInfo::Write(TMemoryCursor &cursor) const
{
    const uint32_t version = Version;
    cursor.Put(&version, 4);
    PutText(cursor, OrderName);
    PutText(cursor, CustomerName);
    PutText(cursor, DateToText(OrderDate));
    PutText(cursor, OrderNum);
    PutText(cursor, OrderAdres);
    PutText(cursor, DateToText(DateMade));
    for (const QString &s : Additional) PutText(cursor, s);
}

// Fields are set one by one, so an exception leaves the earlier ones changed.
void TOrderInfo::Read(TMemoryCursor &cursor)
{
    const uint32_t version = cursor.Take<uint32_t>();
    OrderName = TakeText(cursor);
    CustomerName = TakeText(cursor);
    OrderDate = TakeDate(cursor);
    if (version > 1) {
        OrderNum = TakeText(cursor);
        OrderAdres = TakeText(cursor);
        DateMade = TakeDate(cursor);
    }
    if (version > 2)
        for (QString &s : Additional) s = TakeText(cursor);
}

bool ReadProjectPreview(const QString &fileName, TProjectPreview &preview)
{
    if (!fileName.endsWith(QStringLiteral(".3di"))) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError || !LooksLikeProject(image)) return false;
    // What Open would read: the whole chunks before any damage; a damaged order leaves it out.
    preview.Picture.clear();
    preview.HasOrder = false;
    // The loop keeps the temporary walk alive because it binds directly to its member.
    for (const TChunk &chunk : WalkChunks(image).Chunks) {
        // The walk views `image`; the picture must outlive it.
        if (chunk.Tag == TAG_PREVIEW) preview.Picture = QByteArray(chunk.Payload.constData(), chunk.Payload.size());
        if (chunk.Tag != TAG_SALONIN) continue;
        try {
            TMemoryCursor payload = TMemoryCursor::ForRead(chunk.Payload);
            // Read into a copy, so a failure halfway leaves the caller's order whole. Starting
            // from that order keeps its values for fields an older version lacks.
            TOrderInfo order = preview.Order;
            order.Read(payload);
            preview.Order = order;
            preview.HasOrder = true;
        } catch (const NkError &) {
        }
        break; // the preview comes before the order in every file this program writes
    }
    return true;
}

}
