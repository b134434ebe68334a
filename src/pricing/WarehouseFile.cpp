#include "pricing/WarehouseFile.h"

#include "framework/Cp1251.h"

#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace Pricing {

// The record fields, named so that the other sources of the library compiled with this one do
// not see them.
namespace WarehouseFields {

// Size in bytes with the zero byte included; three such fields and two 4-byte floats make the 308
// bytes of a record.
constexpr int TextField = 100;

void PutInt(QByteArray &out, int32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void PutFloat(QByteArray &out, double value)
{
    const float narrow = static_cast<float>(value);
    // The bit pattern is copied into an integer so that the byte order can be set without changing
    // the value.
    uint32_t bits;
    static_assert(sizeof bits == sizeof narrow);
    std::memcpy(&bits, &narrow, sizeof bits);
    char bytes[4];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 4);
}

// The text, its zero byte and zeros to the end of the field; cut so that the zero byte fits.
void PutText(QByteArray &out, const QString &text)
{
    // The cut is made after conversion, so it counts bytes: "ABC" is followed by 97 zeros, and a
    // text of 120 bytes keeps 99 and gets one.
    QByteArray bytes = Cp1251::FromString(text).left(TextField - 1);
    bytes.append(QByteArray(TextField - bytes.size(), '\0'));
    out.append(bytes);
}

void PutRecord(QByteArray &out, const QString &article, const QString &name, double quantity, const QString &unit,
               double cost)
{
    PutText(out, article);
    PutText(out, name);
    PutFloat(out, quantity);
    PutText(out, unit);
    PutFloat(out, cost);
}

}

QByteArray WarehouseImage(const TComposition &composition, const std::vector<TAttLine> &atts,
                          const TWarehouseHeading &heading)
{
    using namespace WarehouseFields;
    // The count and the records come from the same shown rows, so they always agree.
    QByteArray records;
    int32_t count = 0;
    for (const TMaterialLine &m : composition.Materials)
        if (composition.MaterialDataFilterRecord(m)) {
            PutRecord(records, m.Article, m.Name, m.Area, m.Unit, m.Cost);
            ++count;
        }
    for (const TFittingLine &f : composition.Furniture)
        if (composition.FurnitureDataFilterRecord(f)) {
            PutRecord(records, f.Article, f.Name, f.Count, f.Unit, f.Cost);
            ++count;
        }
    for (const TAttLine &a : atts)
        if (composition.AttsDataFilterRecord(a)) {
            PutRecord(records, a.Article, a.Name, a.Count.value_or(0), a.Unit, a.Cost);
            ++count;
        }
    if (count == 0) return {};
    QByteArray out;
    out.reserve(312 + records.size());
    PutInt(out, 0);
    PutInt(out, 1985);
    PutInt(out, count);
    PutText(out, heading.Customer);
    PutText(out, heading.OrderNumber);
    PutText(out, heading.MadeDate);
    out.append(records);
    return out;
}

bool WriteWarehouseFile(const QString &fileName, const QByteArray &image, QString *error)
{
    // QSaveFile writes to a temporary file that replaces the target only on commit; a short write
    // returns before that and the temporary file is discarded.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(image) == image.size() && file.commit()) return true;
    if (error) *error = file.errorString();
    return false;
}

}
