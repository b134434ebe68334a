/*
 * Carries variant prices between the object tables and a compact binary image.
 * CollectVariantPrices makes records that VariantPriceImage can write, and ReadVariantPrices gives
 * back records that ImportVariantPrices merges into the tables. The image is a record count, then
 * for each record four texts, each led by its byte length, and the cost as the bits of a float;
 * all numbers are little-endian. Writer and reader must keep the same field order, as nothing in
 * the image names the fields.
 */
#include "objects/VariantPriceFile.h"

#include "framework/Cp1251.h"
#include "framework/Translate.h"
#include "objects/ObjectTables.h"

#include <QtEndian>
#include <cstring>

namespace Objects {

namespace {

void PutInt(QByteArray &out, int32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void PutText(QByteArray &out, const QString &text)
{
    // The length written is that of the encoded bytes, which is what the reader steps over.
    const QByteArray bytes = Cp1251::FromString(text);
    PutInt(out, static_cast<int32_t>(bytes.size()));
    out.append(bytes);
}

// A bounded cursor over the file's bytes.
struct TPriceCursor {
    // Held by reference, so the byte array must outlive the cursor.
    const QByteArray &Bytes;
    qsizetype Pos = 0;
    bool Int(int32_t &v)
    {
        if (Bytes.size() - Pos < 4) return false;
        v = qFromLittleEndian<int32_t>(Bytes.constData() + Pos);
        Pos += 4;
        return true;
    }
    bool Text(QString &text)
    {
        int32_t length = 0;
        // Checks the length against what remains before any byte is read, so a negative or
        // oversized length ends the reading.
        if (!Int(length) || length < 0 || length > Bytes.size() - Pos) return false;
        text = Cp1251::ToString(Bytes.constData() + Pos, length);
        Pos += length;
        return true;
    }
};

}

QByteArray VariantPriceImage(const std::vector<TVariantPrice> &records)
{
    QByteArray out;
    PutInt(out, static_cast<int32_t>(records.size()));
    for (const TVariantPrice &r : records) {
        for (const QString *t : {&r.Article, &r.Type, &r.Body, &r.Front}) PutText(out, *t);
        uint32_t bits;
        // Copies the bit pattern, not the value: a cost of 1.0 is stored as 0x3F800000, so no
        // rounding takes place.
        std::memcpy(&bits, &r.Cost, 4);
        PutInt(out, static_cast<int32_t>(bits));
    }
    return out;
}

std::optional<std::vector<TVariantPrice>> ReadVariantPrices(const QByteArray &bytes, QString *error)
{
    TPriceCursor cursor{bytes};
    int32_t count = 0;
    // A record takes at least 20 bytes: a count beyond what the file can hold is damage.
    const bool countFits = cursor.Int(count) && count >= 0 && count <= (bytes.size() - 4) / 20;
    std::vector<TVariantPrice> records;
    bool whole = countFits;
    for (int32_t i = 0; whole && i < count; ++i) {
        TVariantPrice r;
        int32_t bits = 0;
        whole = cursor.Text(r.Article) && cursor.Text(r.Type) && cursor.Text(r.Body) && cursor.Text(r.Front) && cursor.Int(bits);
        const uint32_t raw = static_cast<uint32_t>(bits);
        std::memcpy(&r.Cost, &raw, 4);
        records.push_back(std::move(r));
    }
    // Bytes left over after the last record count as damage too. The result is all or nothing:
    // records read before a failure are dropped.
    if (whole && cursor.Pos == bytes.size()) return records;
    if (error) *error = TranslateText(QStringLiteral("Файл цен поврежден"));
    return std::nullopt;
}

std::vector<TVariantPrice> CollectVariantPrices(const TObjectDatabases &db)
{
    std::vector<TVariantPrice> out;
    for (const TDBRowFurn *v : db.DBTableFurn->Rows) {
        const TDBRowColor *colour = db.DBTableColor->RowByKey(v->Color);
        const TDBRowType *type = db.DBTableType->RowByKey(v->Type);
        // A variant is left out when its colour or type row is missing, or when the two belong to
        // different articles.
        if (!colour || !type || colour->Artikul != type->Artikul) continue;
        out.push_back({type->Artikul, type->Type, colour->ColorK, colour->ColorF, static_cast<float>(v->Cost)});
    }
    return out;
}

void ImportVariantPrices(TObjectDatabases &db, const std::vector<TVariantPrice> &records, bool withPrices,
                         const std::function<void(int done)> &step)
{
    int done = 0;
    for (const TVariantPrice &r : records) {
        // Type and colour come first because the variant row is found or added by their keys.
        const int32_t type = db.DBTableType->FindOrAdd(r.Article, r.Type);
        const int32_t colour = db.DBTableColor->FindOrAdd(r.Article, r.Body, r.Front);
        db.DBTableFurn->FindOrAdd(type, colour, r.Cost, withPrices);
        if (step) step(++done);
    }
    db.DBTableType->Save();
    db.DBTableColor->Save();
    db.DBTableFurn->Save();
    // Once the variants are in place, products that refer to one take over its cost; SetPrice is
    // called only where the price differs.
    for (TDBRowObjectProduct *p : db.DBTableObjectProducts->Rows)
        if (const TDBRowFurn *v = db.DBTableFurn->FindByVariantKey(p->Color, p->Article); v && v->Cost != p->Price)
            p->SetPrice(v->Cost);
}

}
