#pragma once
// The tables of the objects catalogue: variant types, colours and variants, folders, products.
#include "catalogue/TableBase.h"
#include "objects/ObjectRows.h"

#include <QHash>
#include <QSet>

namespace Objects {

using Catalogue::TATableBase;
using Catalogue::TDbConnection;

class TDBTableType : public TATableBase<TDBRowType> {
public:
    TDBTableType(TDbConnection &c, const QString &table) : TATableBase(c, table) {}
    // The key of the article's type of that name, made when missing.
    int32_t FindOrAdd(const QString &article, const QString &type);
    TDBRowType *RowByKey(int32_t key) const { return FindByKey(key); }
};

class TDBTableColor : public TATableBase<TDBRowColor> {
public:
    TDBTableColor(TDbConnection &c, const QString &table) : TATableBase(c, table) {}
    int32_t FindOrAdd(const QString &article, const QString &body, const QString &front);
    TDBRowColor *RowByKey(int32_t key) const { return FindByKey(key); }
};

class TDBTableFurn : public TATableBase<TDBRowFurn> {
public:
    TDBTableFurn(TDbConnection &c, const QString &table);
    TObjectDatabases *Set = nullptr;
    TDBRowFurn *FindVariant(int32_t typeKey, int32_t colourKey) const;
    TDBRowFurn *FindByVariantKey(const QString &key, const QString &article) const;
    // The first variant of that pair (its cost set when update is asked), made when missing.
    int32_t FindOrAdd(int32_t typeKey, int32_t colourKey, float cost, bool update);
    // One variant per colour pair and type of the product's article, colour-major.
    void CollectForArticle(const TDBRowObjectProduct *product, std::vector<TDBRowFurn *> &list) const;
};

class TDBTableAnchors : public TATableBase<TDBRowAnchor> {
public:
    TDBTableAnchors(TDbConnection &c, const QString &table) : TATableBase(c, table) {}
    // The slots of the pair of articles, in table order.
    std::vector<TDBRowAnchor *> SlotsFor(const QString &baseArticle, const QString &anchorArticle) const;
};

class TDBTableObjectCatalogue : public TATableBase<TDBRowObjectCatalogue> {
public:
    TDBTableObjectCatalogue(TDbConnection &c, const QString &table, const QString &fields, const QString &key);
    TObjectDatabases *Set = nullptr;
};

class TDBTableObjectProducts : public TATableBase<TDBRowObjectProduct> {
public:
    TDBTableObjectProducts(TDbConnection &c, const QString &table, const QString &fields, const QString &key);
    ~TDBTableObjectProducts();
    TObjectDatabases *Set = nullptr;
    // Two different rows of one folder whose names and articles match ignoring case.
    static bool IsSameProduct(const TDBRowObjectProduct *a, const TDBRowObjectProduct *b);

    // The stored picture of a product. The browser shows a folder at a time: the pictures of
    // the row's whole folder are read in one query and kept until a row changes, the table is
    // saved or read again.
    QByteArray PictureBytes(const TDBRowObjectProduct *row);
    void ForgetPicture(int32_t key);
    void ForgetPictures();
    void Load() override;
    void Save() override;

private:
    QHash<int32_t, QByteArray> FPictures;
    QSet<int32_t> FPictureFolders;
};

// Splits a variant key into type, body and front colour the way a tokenizer does (empty parts
// skipped).
void SplitVariantKey(const QString &key, QString &type, QString &body, QString &front);

}
