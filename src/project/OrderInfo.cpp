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
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    c.Put(&n, 4);
    c.Put(bytes.constData(), n);
}

QString TakeText(TMemoryCursor &c)
{
    const uint32_t n = c.Take<uint32_t>();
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

QString TOrderInfo::DateToText(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QDate TOrderInfo::TextToDate(const QString &text)
{
    static const char *const formats[] = {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy",  "yyyy-MM-dd",
                                          "dd/MM/yyyy", "d/M/yyyy", "MM/dd/yyyy", "M/d/yyyy", "dd-MM-yyyy"};
    const QString t = text.trimmed();
    for (const char *f : formats) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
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
    if (!HasMagic(image)) return false;
    preview.Picture.clear();
    try {
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        cursor.Skip(4);
        while (cursor.Remaining() >= 8) {
            TChunkTag tag;
            cursor.Get(tag.data(), 8);
            if (tag == TAG_FILEEND || cursor.Remaining() < 4) break;
            const uint32_t length = cursor.Take<uint32_t>();
            if (length > cursor.Remaining()) break; // truncated: keep what was read before
            TMemoryCursor payload = TMemoryCursor::ForRead(cursor.Pos(), length);
            cursor.Skip(length);
            if (tag == TAG_SALONIN) {
                preview.Order.Read(payload);
                preview.HasOrder = true;
                break; // the preview comes before the order in every file this program writes
            }
            if (tag == TAG_PREVIEW) preview.Picture = QByteArray(reinterpret_cast<const char *>(payload.Pos()), length);
        }
        return true;
    } catch (const NkError &) {
        return false;
    }
}

}
