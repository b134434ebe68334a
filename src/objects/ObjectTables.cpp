/*
 * Finds, and creates where missing, the rows behind a product variant: a type row and a colour row
 * looked up by article, then a variant row holding the keys of both. Lookups that start from an
 * article or a key text reach the type and colour tables through Set, so they give nothing until
 * it is assigned. The product table also keeps a picture cache, filled a folder at a time; row
 * events drop one picture, Load and Save drop them all. The constructors add columns, an index and
 * a table that an older database may lack.
 */
#include "objects/ObjectTables.h"

#include "objects/ObjectDatabases.h"

#include <QSqlQuery>

namespace Objects {

using Catalogue::AddFieldIfMissing;
using Catalogue::CCustomField;
using Catalogue::CQuery;

void SplitVariantKey(const QString &key, QString &type, QString &body, QString &front)
{
    // Skipping empty parts shifts later ones left: "T//B" gives type T, body B and no front. A
    // missing part comes out as an empty string, since value() accepts an index past the end.
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    type = parts.value(0);
    body = parts.value(1);
    front = parts.value(2);
}

int32_t TDBTableType::FindOrAdd(const QString &article, const QString &type)
{
    // Exact, case-sensitive match on both texts; the first of several equal rows wins.
    for (const TDBRowType *r : Rows)
        if (r->Artikul == article && r->Type == type) return r->Index;
    TDBRowType *row = NewRow(nullptr);
    row->SetArtikul(article);
    row->SetType(type);
    row->Post();
    // Read after Post, so the caller gets the key the row has once it is written.
    return row->Index;
}

int32_t TDBTableColor::FindOrAdd(const QString &article, const QString &body, const QString &front)
{
    // Body and front are not interchangeable: A/B and B/A are two rows.
    for (const TDBRowColor *r : Rows)
        if (r->Artikul == article && r->ColorK == body && r->ColorF == front) return r->Index;
    TDBRowColor *row = NewRow(nullptr);
    row->SetArtikul(article);
    row->SetColorK(body);
    row->SetColorF(front);
    row->Post();
    return row->Index;
}

TDBTableFurn::TDBTableFurn(TDbConnection &c, const QString &table) : TATableBase(c, table)
{
    // Older files lack the group column.
    CQuery query(c);
    if (AddFieldIfMissing(query, table, {QStringLiteral("Vid"), Catalogue::ftWideString, 2, QStringLiteral("NONE")}, false))
        Query->RefreshFields();
}

TDBRowFurn *TDBTableFurn::FindVariant(int32_t typeKey, int32_t colourKey) const
{
    // -1 is the "not found" key of the callers' searches and must not match a variant row that
    // happens to hold it.
    if (typeKey == -1 || colourKey == -1) return nullptr;
    for (TDBRowFurn *r : Rows)
        if (r->Type == typeKey && r->Color == colourKey) return r;
    return nullptr;
}

TDBRowFurn *TDBTableFurn::FindByVariantKey(const QString &key, const QString &article) const
{
    // An article is required because type and colour names repeat between articles.
    if (key.isEmpty() || article.isEmpty() || !Set) return nullptr;
    QString type, body, front;
    SplitVariantKey(key, type, body, front);
    int32_t typeKey = -1, colourKey = -1;
    for (const TDBRowType *t : Set->DBTableType->Rows)
        if (t->Artikul == article && t->Type == type) {
            typeKey = t->Index;
            break;
        }
    // Compared as joined text, so key "T/A" gives the pair "A/" and finds the colour with body A
    // and an empty front.
    const QString pair = body + QLatin1Char('/') + front;
    for (const TDBRowColor *c : Set->DBTableColor->Rows)
        if (c->Artikul == article && c->ColorK + QLatin1Char('/') + c->ColorF == pair) {
            colourKey = c->Index;
            break;
        }
    if (typeKey == -1 || colourKey == -1) return nullptr;
    return FindVariant(typeKey, colourKey);
}

int32_t TDBTableFurn::FindOrAdd(int32_t typeKey, int32_t colourKey, float cost, bool update)
{
    for (TDBRowFurn *r : Rows)
        if (r->Type == typeKey && r->Color == colourKey) {
            // Without update an existing variant keeps its cost and the argument is ignored.
            if (update) r->SetCost(cost);
            return r->Index;
        }
    TDBRowFurn *row = NewRow(nullptr);
    row->SetType(typeKey);
    row->SetColor(colourKey);
    row->SetCost(cost);
    row->Post();
    return row->Index;
}

void TDBTableFurn::CollectForArticle(const TDBRowObjectProduct *product, std::vector<TDBRowFurn *> &list) const
{
    if (!product || !Set) return;
    // Emptied only past the check above: with no product or no Set the caller's list stays as it
    // was.
    list.clear();
    const QString article = product->Article.toUpper();
    // With colours c1, c2 and types t1, t2 the order is t1/c1, t2/c1, t1/c2, t2/c2; a pair with no
    // variant row is left out. Unlike FindByVariantKey, articles match here ignoring case.
    for (const TDBRowColor *c : Set->DBTableColor->Rows) {
        if (c->Artikul.toUpper() != article) continue;
        for (const TDBRowType *t : Set->DBTableType->Rows)
            if (t->Artikul.toUpper() == article)
                if (TDBRowFurn *f = FindVariant(t->Index, c->Index)) list.push_back(f);
    }
}

std::vector<TDBRowAnchor *> TDBTableAnchors::SlotsFor(const QString &baseArticle, const QString &anchorArticle) const
{
    std::vector<TDBRowAnchor *> found;
    for (TDBRowAnchor *r : Rows)
        if (r->Article == baseArticle && r->AnchorArticle == anchorArticle) found.push_back(r);
    return found;
}

TDBTableObjectCatalogue::TDBTableObjectCatalogue(TDbConnection &c, const QString &table, const QString &fields,
                                                 const QString &key)
    : TATableBase(c, table, key, fields)
{
    FormatName = QStringLiteral("objects");
}

QByteArray TDBTableObjectProducts::PictureBytes(const TDBRowObjectProduct *row)
{
    // A new row has no stored picture yet, and nothing is cached for it.
    if (!row || row->IsNew) return {};
    if (!FPictureFolders.contains(row->ParentIndex)) {
        QSqlQuery q = Connection().Exec(QStringLiteral("SELECT Product_id, Product_picture FROM products WHERE Catalogue_id = ?"),
                                        {row->ParentIndex});
        while (q.next()) FPictures.insert(q.value(0).toInt(), q.value(1).toByteArray());
        // Marked even when the query returned no rows, so an empty folder is not queried again.
        FPictureFolders.insert(row->ParentIndex);
    }
    const auto it = FPictures.constFind(row->Index);
    if (it != FPictures.cend()) return *it;
    // Moved here after its folder was read.
    QSqlQuery q = Connection().Exec(QStringLiteral("SELECT Product_picture FROM products WHERE Product_id = ?"), {row->Index});
    const QByteArray bytes = q.next() ? q.value(0).toByteArray() : QByteArray();
    // An empty result is kept too, which saves repeating the query for a product without a
    // picture.
    FPictures.insert(row->Index, bytes);
    return bytes;
}

// The folder stays marked as read, so the next request fetches this one picture by its key instead
// of the whole folder.
void TDBTableObjectProducts::ForgetPicture(int32_t key) { FPictures.remove(key); }

void TDBTableObjectProducts::ForgetPictures()
{
    FPictures.clear();
    FPictureFolders.clear();
}

void TDBTableObjectProducts::Load()
{
    ForgetPictures();
    TATableBase::Load();
}

void TDBTableObjectProducts::Save()
{
    ForgetPictures();
    TATableBase::Save();
}

TDBTableObjectProducts::~TDBTableObjectProducts()
{
    // The base table's clean-up still raises row events, after this table's own part is gone.
    using Forget = Events::TPEvent<TAFolderBase *>::TPrEventFunctor;
    // The functor carries the same owner and number 7 as those connected in the constructor, with
    // no callback; keep both places in step.
    OnChanged.Disconnect(new Forget(this, 7, {}));
    OnAdded.Disconnect(new Forget(this, 7, {}));
}

TDBTableObjectProducts::TDBTableObjectProducts(TDbConnection &c, const QString &table, const QString &fields,
                                               const QString &key)
    : TATableBase(c, table, key, fields)
{
    // A row written by any path shows its new picture.
    const auto forget = [this](TAFolderBase *row) {
        // Removes by key alone, so it also works for a row that has just changed folder.
        if (row) ForgetPicture(row->Index);
        return false;
    };
    OnChanged.Connect(new Events::TPEvent<TAFolderBase *>::TPrEventFunctor(this, 7, forget));
    OnAdded.Connect(new Events::TPEvent<TAFolderBase *>::TPrEventFunctor(this, 7, forget));
    FormatName = QStringLiteral("product");
    CQuery query(c);
    // Products stored before the column existed hold models of format version 5.
    if (AddFieldIfMissing(query, table, {QStringLiteral("FormatVersion"), Catalogue::ftInteger, 0, QStringLiteral("5")}, true))
        Query->RefreshFields();
    // Opening the catalogue reads every product's row but not its model and picture: an index
    // of the other columns lets that read skip the blobs stored between them.
    {
        // Built after the refresh above, so a newly added FormatVersion is among the indexed
        // columns; a column left out would send the read back to the table rows.
        QStringList columns;
        for (const Catalogue::TFieldDef &f : Query->Fields())
            if (f.Type != Catalogue::ftBlob) columns << Catalogue::Quoted(f.Name);
        QSqlQuery index(c.Database());
        // An index already present under this name is kept with the columns it was made with.
        index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS products_rows ON %1 (%2)").arg(Catalogue::Quoted(table), columns.join(QLatin1Char(','))));
    }
    if (!c.TableExists(QStringLiteral("sizes")))
        c.Exec(QStringLiteral("CREATE TABLE sizes (product_id INTEGER, H INTEGER, W INTEGER, B INTEGER, "
                              "H_R INTEGER, W_R INTEGER, B_R INTEGER)"));
}

bool TDBTableObjectProducts::IsSameProduct(const TDBRowObjectProduct *a, const TDBRowObjectProduct *b)
{
    // A row is not a duplicate of itself, and equal names in different folders are allowed.
    if (!a || !b || a == b || a->ParentIndex != b->ParentIndex) return false;
    return a->Name.toUpper() == b->Name.toUpper() && a->Article.toUpper() == b->Article.toUpper();
}

}
