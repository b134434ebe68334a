#pragma once
// The price file of execution variants (".cvp"): little-endian int32 N, then N records of four
// counted cp1251 texts (int32 length, the bytes, no terminator: article, type, body colour,
// front colour) and a float32 cost. Export writes every variant whose type and colour rows
// exist and name the same article; import finds or adds types, colours and variants and then
// gives the catalogue's products their variant's cost.
#include "objects/ObjectDatabases.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace Objects {

struct TVariantPrice {
    QString Article, Type, Body, Front;
    float Cost = 0;
};

QByteArray VariantPriceImage(const std::vector<TVariantPrice> &records);
// The records of a file's bytes; empty with the reason in `error` for a file that is cut short,
// names more records or longer texts than it holds, or has bytes after its last record.
std::optional<std::vector<TVariantPrice>> ReadVariantPrices(const QByteArray &bytes, QString *error);

// The variants of the catalogue as records, in table order.
std::vector<TVariantPrice> CollectVariantPrices(const TObjectDatabases &db);
// Adds what is missing; `withPrices`: existing variants take the file's cost too. `step` is
// called after each record. Then the products whose variant's cost differs take it (marked
// modified, stored with the next save of the products).
void ImportVariantPrices(TObjectDatabases &db, const std::vector<TVariantPrice> &records, bool withPrices,
                         const std::function<void(int done)> &step = {});

}
