#pragma once
// The rows of the objects catalogue: execution types, colour pairs and variants of articles,
// catalogue folders and products.
#include "catalogue/FolderBase.h"
#include "geometry/D3DMath.h"

#include <QImage>

class CFurnitureTree;

namespace Objects {

using Catalogue::TAFolderBase;
using Catalogue::TColumnIo;
using Catalogue::TDataSet;
using Catalogue::TSchemaOnly;

class TObjectDatabases;

// One execution type of one article (a named version of its model).
class TDBRowType : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Text("Type", Type);
        io.Text("Artikul", Artikul);
    }
    void SetType(const QString &v) { Change(Type, v); }
    void SetArtikul(const QString &v) { Change(Artikul, v); }
    QString Type, Artikul;
};

// One colour pair (body, front) of one article.
class TDBRowColor : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Text("Color_k", ColorK);
        io.Text("Color_f", ColorF);
        io.Text("Artikul", Artikul);
    }
    void SetColorK(const QString &v) { Change(ColorK, v); }
    void SetColorF(const QString &v) { Change(ColorF, v); }
    void SetArtikul(const QString &v) { Change(Artikul, v); }
    QString ColorK, ColorF, Artikul;
};

// One execution variant: a type and a colour pair of an article with its price, optionally for
// one group of parts (Vid).
class TDBRowFurn : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Int("Type", Type);
        io.Int("Color", Color);
        io.Float("Cost", Cost);
        io.Text("Vid", Vid);
    }
    void SetType(int32_t v) { Change(Type, v); }
    void SetColor(int32_t v) { Change(Color, v); }
    void SetCost(double v) { Change(Cost, v); }
    void SetVid(const QString &v) { Change(Vid, v); }
    // type "/" body colour "/" front colour; empty when the type or colour row is gone.
    QString GetVariantKey(const TObjectDatabases &db) const;
    int32_t Type = 0, Color = 0;
    double Cost = 0;
    QString Vid;
};

// One anchor slot: where a product of Anchor_Article sits on a base product of Article, in the
// base's frame (metres).
class TDBRowAnchor : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override;
    void SetPriority(int32_t value) override { Change(Priority, value); }
    // Rows oX, oY, oZ and the origin (X, Y, Z).
    D3DMATRIX SlotFrame() const;
    void SlotBox(D3DVECTOR &lo, D3DVECTOR &hi) const;

    QString Article, AnchorArticle;
    double X = 0, Y = 0, Z = 0, AnchorX = 0, AnchorY = 0, AnchorZ = 0;
    double OX[3] = {0, 0, 0}, OY[3] = {0, 0, 0}, OZ[3] = {0, 0, 0};
    double Center[3] = {0, 0, 0}, Offset[3] = {0, 0, 0};
    bool IsReplace = false, IsInvisible = false, IsCanLeashes = false;
};

// One catalogue folder.
class TDBRowObjectCatalogue : public TAFolderBase {
public:
    explicit TDBRowObjectCatalogue(TDataSet *table);
    TDBRowObjectCatalogue(TAFolderBase *parent, TDataSet *table);
    explicit TDBRowObjectCatalogue(TSchemaOnly);
    void Describe(TColumnIo &io) override;
    // The type of its own, else the nearest ancestor's; 0 at the top and on a folder loop.
    int32_t GetCatalogueType() const;
    int GetPreview(QImage &picture) override;
    int SetPreview(const QImage &picture) override;
    int32_t CatalogueType = 0;

private:
    void Names();
};

// One product: its columns, sizes, picture and exchange block. Its model is read by
// ProductModel.h.
class TDBRowObjectProduct : public TAFolderBase {
public:
    explicit TDBRowObjectProduct(TDataSet *table);
    TDBRowObjectProduct(TAFolderBase *parent, TDataSet *table);
    explicit TDBRowObjectProduct(TSchemaOnly);
    void Describe(TColumnIo &io) override;
    void ReadFields() override;
    QString GetCaption() const override;
    int GetPreview(QImage &picture) override;
    int SetPreview(const QImage &picture) override;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    // The folder's type with inheritance; -1 when no folder has the product's parent key.
    int32_t GetCatalogueType() const;
    // Millimetres; the later sizes (H_R, W_R, B_R) when all three are set.
    void GetSizes(int32_t &h, int32_t &w, int32_t &b) const;
    void SetSizes(int32_t h, int32_t w, int32_t b);
    // The stored model stream and the format version of its description records.
    QByteArray ModelStream(int32_t *formatVersion = nullptr) const;
    void SetModelStream(const QByteArray &stream, int32_t formatVersion);

    void SetPrice(double v) { Change(Price, v); }
    void SetHeightAboveFloor(double v) { Change(HeightAboveFloor, v); }
    void SetArticle(const QString &v) { Change(Article, v); }
    void SetVariantName(const QString &v) { Change(Color, v); }
    // Offered a scene's object (by its key) as the product's model: nothing stores a product's
    // model from a scene.
    void StoreModelFromScene(CFurnitureTree *, int32_t) {}

    int32_t BgColor = 0;
    bool IsInSpecification = false;
    double HeightAboveFloor = 0;
    QString Article;
    double Price = 0;
    QString Color = QStringLiteral("0");
    bool IsDraft = false;

    // The set of the row's table (its folders and variants); none for a bare table.
    TObjectDatabases *Set() const;

private:
    void Names();
};

}
