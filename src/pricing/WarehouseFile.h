#pragma once
// The ".sklad" file a warehouse system reads: the project's materials, fittings and accompanying
// items with the order's heading. Little-endian; texts in cp1251 in fixed 100-byte fields, ended
// by a zero byte (longer texts are cut to 99 bytes).
//   header, 312 bytes:  0 int32 0 | 4 int32 1985 | 8 int32 N | 12 customer | 112 order number |
//                       212 manufacture date
//   N records, 308 bytes: 0 article | 100 name | 200 float quantity | 204 unit | 304 float price
#include "pricing/Composition.h"

#include <QByteArray>
#include <QString>

namespace Pricing {

struct TWarehouseHeading {
    QString Customer, OrderNumber, MadeDate;
};

// The file's bytes: the materials, then the fittings, then the accompanying items the
// composition's filter shows. Empty when all three lists are: there is nothing to send.
QByteArray WarehouseImage(const TComposition &composition, const std::vector<TAttLine> &atts,
                          const TWarehouseHeading &heading);

// Writes the image in one step (the old file stays on failure); false with the reason in `error`.
bool WriteWarehouseFile(const QString &fileName, const QByteArray &image, QString *error);

}
