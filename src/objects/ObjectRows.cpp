/*
 * Gives the rows of the objects catalogue their columns and their behaviour: anchor geometry, the
 * type a folder inherits, and a product's sizes, model, picture and exchange block. Describe is
 * one column list that serves the schema, reading and writing, with the io mode deciding where
 * they differ. Sizes and models bypass it and go by SQL under the row's key, so a product still in
 * memory is posted before they are stored. Memory likewise uses one body for both directions of
 * the exchange, and its field order is the format.
 */
#include "objects/ObjectRows.h"

#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectTables.h"

#include <QBuffer>
#include <QSet>
#include <cmath>

namespace Objects {

using namespace InfoFurniture;
using Catalogue::CCustomField;

namespace {

// A length in whole millimetres, clamped before it becomes an integer.
int32_t TruncatedMillimetres(double v)
{
    // NaN and infinities have no integer value, and converting them would be undefined behaviour.
    if (!std::isfinite(v)) return 0;
    // The clamp keeps the conversion within int32_t. Truncation goes towards zero: 12.9 gives 12
    // and -12.9 gives -12.
    return static_cast<int32_t>(std::trunc(std::clamp(v, -2147483647.0, 2147483647.0)));
}

}

// Joins type and both colours as "Type/ColorK/ColorF". The row holds just the keys of its colour
// and type, so both must be found in their tables; if either is missing the key is empty.
QString TDBRowFurn::GetVariantKey(const TObjectDatabases &db) const
{
    const TDBRowColor *c = db.DBTableColor->FindByKey(Color);
    const TDBRowType *t = db.DBTableType->FindByKey(Type);
    if (!c || !t) return QString();
    return t->Type + QLatin1Char('/') + c->ColorK + QLatin1Char('/') + c->ColorF;
}

// --- anchors -------------------------------------------------------------------------------

void TDBRowAnchor::Describe(TColumnIo &io)
{
    io.Text("Article", Article);
    io.Float("X", X);
    io.Float("Y", Y);
    io.Float("Z", Z);
    io.Text("Anchor_Article", AnchorArticle);
    io.Float("Anchor_X", AnchorX);
    io.Float("Anchor_Y", AnchorY);
    io.Float("Anchor_Z", AnchorZ);
    // The names and the arrays below are matched by position: r = 1, c = 2 ties column "oY_z" to
    // OY[2]. Reordering one without the other would swap axes in the database.
    static const char *axes[3][3] = {{"oX_x", "oX_y", "oX_z"}, {"oY_x", "oY_y", "oY_z"}, {"oZ_x", "oZ_y", "oZ_z"}};
    double *rows[3] = {OX, OY, OZ};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) io.Float(axes[r][c], rows[r][c]);
    io.Float("CenterX", Center[0]);
    io.Float("CenterY", Center[1]);
    io.Float("CenterZ", Center[2]);
    io.Float("OffsetX", Offset[0]);
    io.Float("OffsetY", Offset[1]);
    io.Float("OffsetZ", Offset[2]);
    io.Bool("IsReplace", IsReplace);
    io.Bool("IsInvisible", IsInvisible);
    io.Bool("IsCanLeashes", IsCanLeashes);
}

// Each axis fills a row and the origin fills the fourth, as Direct3D's row vectors need: a local
// point (a, b, c) lands at a*OX + b*OY + c*OZ + (X, Y, Z). The identity supplies the last column.
D3DMATRIX TDBRowAnchor::SlotFrame() const
{
    D3DMATRIX m = IdentityMatrix();
    const double *rows[3] = {OX, OY, OZ};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m(r, c) = float(rows[r][c]);
    m(3, 0) = float(X);
    m(3, 1) = float(Y);
    m(3, 2) = float(Z);
    return m;
}

// AnchorX, AnchorY and AnchorZ act as full extents around Center: a centre of 100 with an extent
// of 40 spans 80 to 120. The corners are not carried through SlotFrame.
void TDBRowAnchor::SlotBox(D3DVECTOR &lo, D3DVECTOR &hi) const
{
    lo = D3DVECTOR{float(Center[0] - AnchorX / 2), float(Center[1] - AnchorY / 2), float(Center[2] - AnchorZ / 2)};
    hi = D3DVECTOR{float(Center[0] + AnchorX / 2), float(Center[1] + AnchorY / 2), float(Center[2] + AnchorZ / 2)};
}

// --- folders -------------------------------------------------------------------------------

void TDBRowObjectCatalogue::Names()
{
    // Run by every constructor, since the one taking a parent passes no key column to the base
    // class.
    KeyField = QStringLiteral("Catalogue_id");
    ParentIndexField = QStringLiteral("Parent_id");
    NameField = QStringLiteral("Catalogue_name");
}

TDBRowObjectCatalogue::TDBRowObjectCatalogue(TDataSet *table) : TAFolderBase(table, QStringLiteral("Catalogue_id")) { Names(); }
TDBRowObjectCatalogue::TDBRowObjectCatalogue(TAFolderBase *parent, TDataSet *table) : TAFolderBase(parent, table) { Names(); }
TDBRowObjectCatalogue::TDBRowObjectCatalogue(TSchemaOnly s) : TAFolderBase(s) { Names(); }

void TDBRowObjectCatalogue::Describe(TColumnIo &io)
{
    io.Int("Catalogue_type", CatalogueType);
    // The picture is declared for the schema but has no member in the row; GetPreview and
    // SetPreview fetch and store it by column name.
    if (io.Mode == TColumnIo::Schema)
        io.Columns.push_back({QStringLiteral("Catalogue_picture"), Catalogue::ftBlob, 0, QStringLiteral("NONE")});
}

// The nearest non-zero type on the way up wins: a folder of type 0 inside one of type 3 yields 3.
// The result is 0 when the chain ends, or closes on itself, without a type.
int32_t TDBRowObjectCatalogue::GetCatalogueType() const
{
    // Folders edited after the start-up purge may form a loop: each folder is visited once.
    QSet<int32_t> seen;
    const TDBRowObjectCatalogue *f = this;
    while (f) {
        if (f->CatalogueType != 0) return f->CatalogueType;
        if (seen.contains(f->Index)) return 0;
        seen.insert(f->Index);
        f = Owner ? static_cast<const TDBRowObjectCatalogue *>(Owner->FindByKeyBase(f->ParentIndex)) : nullptr;
    }
    return 0;
}

int TDBRowObjectCatalogue::GetPreview(QImage &picture)
{
    if (!Catalogue::LoadRowPicture(this, "Catalogue_picture", picture)) Catalogue::LoadUnknownBitmap(picture);
    return 1;
}

int TDBRowObjectCatalogue::SetPreview(const QImage &picture) { return Catalogue::StoreRowPicture(this, "Catalogue_picture", picture); }

// --- products ------------------------------------------------------------------------------

void TDBRowObjectProduct::Names()
{
    KeyField = QStringLiteral("Product_id");
    ParentIndexField = QStringLiteral("Catalogue_id");
    NameField = QStringLiteral("Product_name");
}

TDBRowObjectProduct::TDBRowObjectProduct(TDataSet *table) : TAFolderBase(table, QStringLiteral("Product_id")) { Names(); }
TDBRowObjectProduct::TDBRowObjectProduct(TAFolderBase *parent, TDataSet *table) : TAFolderBase(parent, table) { Names(); }
TDBRowObjectProduct::TDBRowObjectProduct(TSchemaOnly s) : TAFolderBase(s) { Names(); }

TObjectDatabases *TDBRowObjectProduct::Set() const
{
    // The cast relies on product rows being owned by a product table. A row without an owner
    // belongs to no set, and callers must expect null.
    return Owner ? static_cast<TDBTableObjectProducts *>(Owner)->Set : nullptr;
}

void TDBRowObjectProduct::Describe(TColumnIo &io)
{
    io.Int("Bg_color", BgColor);
    io.Bool("Is_in_specification", IsInSpecification);
    if (io.Mode == TColumnIo::Read) {
        io.Float("Height_above_floor", HeightAboveFloor);
    } else {
        // Whole millimetres in the database, truncated towards zero.
        int32_t h = TruncatedMillimetres(HeightAboveFloor);
        io.Int("Height_above_floor", h);
    }
    io.Text("Article", Article);
    // An empty price keeps the row's value: ReadFields reads it.
    if (io.Mode != TColumnIo::Read) io.Float("Price", Price);
    io.Text("Color", Color);
    io.Bool("IsDraft", IsDraft);
    // These columns exist in the table but are tied to no member here, so Describe neither reads
    // nor writes their values.
    if (io.Mode == TColumnIo::Schema) {
        for (const char *name : {"Xper_1", "Xper_2", "Yper_1", "Yper_2", "Zper_1", "Zper_2", "X_min", "Y_min", "Z_min"})
            io.Columns.push_back({QString::fromLatin1(name), Catalogue::ftFloat, 0, QStringLiteral("NONE")});
        io.Columns.push_back({QStringLiteral("D3D_Model"), Catalogue::ftBlob, 0, QStringLiteral("NONE")});
        io.Columns.push_back({QStringLiteral("Product_picture"), Catalogue::ftBlob, 0, QStringLiteral("NONE")});
    }
}

void TDBRowObjectProduct::ReadFields()
{
    TAFolderBase::ReadFields();
    // Runs after the base class has read the other columns. Null and empty text leave Price as it
    // was, whereas a stored 0 does replace it.
    const QVariant price = Column(QStringLiteral("Price"));
    if (!price.isNull() && !price.toString().isEmpty()) Price = price.toDouble();
}

QString TDBRowObjectProduct::GetCaption() const
{
    return Article.isEmpty() ? Name : Article + QLatin1Char(' ') + Name;
}

int32_t TDBRowObjectProduct::GetCatalogueType() const
{
    const TObjectDatabases *db = Set();
    const TDBRowObjectCatalogue *folder = db ? db->DBTableObjectCatalogue->FindByKey(ParentIndex) : nullptr;
    // -1 means that the folder or the whole set could not be found; 0 means that the folder was
    // found but no type is set along its chain.
    return folder ? folder->GetCatalogueType() : -1;
}

// The H_R, W_R, B_R triple takes precedence, but only as a whole: with 720, 0, 500 there and 700,
// 600, 500 in H, W, B, the result is 700, 600, 500. A NULL reads as 0 and so also falls back. A
// product without a sizes record gets three zeros.
void TDBRowObjectProduct::GetSizes(int32_t &h, int32_t &w, int32_t &b) const
{
    h = w = b = 0;
    if (!FTable) return;  // a row of no table has no sizes
    QSqlQuery q = FTable->Connection().Exec(QStringLiteral("SELECT H, W, B, H_R, W_R, B_R FROM sizes WHERE product_id = ?"), {Index});
    if (!q.next()) return;
    const int32_t hr = q.value(3).toInt(), wr = q.value(4).toInt(), br = q.value(5).toInt();
    if (hr != 0 && wr != 0 && br != 0) {
        h = hr, w = wr, b = br;
        return;
    }
    h = q.value(0).toInt(), w = q.value(1).toInt(), b = q.value(2).toInt();
}

void TDBRowObjectProduct::SetSizes(int32_t h, int32_t w, int32_t b)
{
    if (!FTable) return;
    // The sizes name the product's key: a product still in memory is written first.
    if (IsNew && !IsDelete) Post();
    TDbConnection &c = FTable->Connection();
    QSqlQuery q = c.Exec(QStringLiteral("SELECT product_id FROM sizes WHERE product_id = ?"), {Index});
    // The first sizes go into H, W, B and later ones into H_R, W_R, B_R, so the first set is never
    // overwritten here. After 700, 600, 500 and then 720, 600, 500, GetSizes returns the latter.
    // Values are bound by position, hence the key first in one statement and last in the other.
    if (!q.next()) c.Exec(QStringLiteral("INSERT INTO sizes (product_id, H, W, B) VALUES (?, ?, ?, ?)"), {Index, h, w, b});
    else c.Exec(QStringLiteral("UPDATE sizes SET H_R = ?, W_R = ?, B_R = ? WHERE product_id = ?"), {h, w, b, Index});
}

// The row must belong to a table, as FTable is used unchecked. When the record is missing the
// result is empty and formatVersion is left untouched; a NULL version is reported as 5.
QByteArray TDBRowObjectProduct::ModelStream(int32_t *formatVersion) const
{
    QSqlQuery q = FTable->Connection().Exec(
        QStringLiteral("SELECT D3D_Model, FormatVersion FROM products WHERE Product_id = ?"), {Index});
    if (!q.next()) return QByteArray();
    if (formatVersion) *formatVersion = q.value(1).isNull() ? 5 : q.value(1).toInt();
    return q.value(0).toByteArray();
}

void TDBRowObjectProduct::SetModelStream(const QByteArray &stream, int32_t formatVersion)
{
    // An UPDATE changes nothing when the record does not exist yet, so a new product is posted
    // first.
    if (IsNew && !IsDelete) Post();
    FTable->Connection().Exec(QStringLiteral("UPDATE products SET D3D_Model = ?, FormatVersion = ? WHERE Product_id = ?"),
                              {stream, formatVersion, Index});
    FTable->OpenEmpty(); // the data set re-reads the record with its new model
}

int TDBRowObjectProduct::GetPreview(QImage &picture)
{
    auto *table = dynamic_cast<TDBTableObjectProducts *>(Owner);
    // A product already in the database takes its picture from the table by key; a new row, or one
    // outside a product table, goes through LoadRowPicture.
    if (table && !IsNew) {
        const QByteArray bytes = table->PictureBytes(this);
        QImage loaded;
        if (!bytes.isEmpty() && loaded.loadFromData(bytes)) {
            picture = loaded;
            return 1;
        }
        if (!Find()) throw NkError(TranslateText("Не найдена строка в базе"));
    } else if (Catalogue::LoadRowPicture(this, "Product_picture", picture)) {
        return 1;
    }
    if (Catalogue::LoadUnknownBitmap(picture)) SetPreview(picture);
    return 1;
}

int TDBRowObjectProduct::SetPreview(const QImage &picture)
{
    const int stored = Catalogue::StoreRowPicture(this, "Product_picture", picture);
    // Comes after the store, so that bytes the table may hold for this key do not outlive the new
    // picture.
    if (auto *table = dynamic_cast<TDBTableObjectProducts *>(Owner)) table->ForgetPicture(Index);
    return stored;
}

// The block holds the base record, three sizes, then the variants, each led by a 1, and a closing
// 0. Five variants thus give five marked entries and one 0. Reading and writing must keep the same
// order and field types.
uint32_t TDBRowObjectProduct::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = mode & MEMORY_READ;
    // An older exchange file holds the base record alone.
    if (reading && PeekBlockName(*cursor) == QLatin1String("TAFolderBase")) return TAFolderBase::Memory(cursor, mode, options);
    TObjectDatabases *db = Set();
    return MemoryBlock(cursor, mode, options, "TDBRowObjectProduct", 1, [&](TInfoMemory &m) {
        m.Add(TAFolderBase::Memory(m.Cursor(), m.Mode(), options));
        int32_t h = 0, w = 0, b = 0;
        if (!reading) GetSizes(h, w, b);
        m.Field(h);
        m.Field(w);
        m.Field(b);
        // Blocks below version 1 end after the sizes, so reading on would run into whatever
        // follows.
        if (m.Version() < 1) {
            if (reading) SetSizes(h, w, b);
            return;
        }
        if (!reading) {
            // The prices come from the variant tables: the first variant of each pair.
            if (db && !Article.isEmpty())
                for (const TDBRowType *t : db->DBTableType->Rows) {
                    if (t->Artikul != Article) continue;
                    for (const TDBRowColor *c : db->DBTableColor->Rows) {
                        if (c->Artikul != Article) continue;
                        // Not every pairing of a type with a colour exists as a variant; the
                        // missing ones are left out of the block.
                        const TDBRowFurn *f = db->DBTableFurn->FindVariant(t->Index, c->Index);
                        if (!f) continue;
                        int32_t one = 1;
                        // Copies are needed because String and Field work in both directions on
                        // the variable they are given, and these rows are const.
                        QString type = t->Type, body = c->ColorK, front = c->ColorF;
                        float price = static_cast<float>(f->Cost);
                        m.Field(one);
                        m.String(type);
                        m.String(body);
                        m.String(front);
                        m.Field(price);
                    }
                }
            // Written even when there is no set or no article, since the reader stops at nothing
            // else.
            int32_t zero = 0;
            m.Field(zero);
            return;
        }
        struct TEntry {
            QString Type, Body, Front;
            float Price;
        };
        std::vector<TEntry> entries;
        for (;;) {
            int32_t more = 0;
            m.Field(more);
            if (more == 0) break;
            // A marker other than 0 or 1 shows that the stream is out of step, and throwing here
            // leaves the sizes and variants unchanged.
            if (more != 1) throw NkDamagedData(TranslateText("Повреждён блок строки каталога"));
            TEntry e;
            m.String(e.Type);
            m.String(e.Body);
            m.String(e.Front);
            m.Field(e.Price);
            entries.push_back(e);
        }
        // Nothing reaches the tables before the whole block has been read.
        SetSizes(h, w, b);
        // Without a set the variants are dropped, but they have been read, so the cursor still
        // stands at the end of the block.
        if (db)
            for (const TEntry &e : entries) {
                // The type and colour come first, because the variant is stored under their two
                // keys.
                const int32_t type = db->DBTableType->FindOrAdd(Article, e.Type);
                const int32_t colour = db->DBTableColor->FindOrAdd(Article, e.Body, e.Front);
                db->DBTableFurn->FindOrAdd(type, colour, e.Price, true);
            }
    });
}

}
