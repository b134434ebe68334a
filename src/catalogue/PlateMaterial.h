#pragma once
// A plate material (board decor): sizes, texture mapping, price, and the names of its render
// materials; a new plate gets its own render material, a copied one a copy of it.
#include "catalogue/Rows.h"
#include "infotree/InfoPayloads.h"

namespace Catalogue {

class TDBRowPlateMaterial : public TAFolderBase, public TMaterialItemColumns {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        DescribeItem(io);
        io.Text("BackColor", BackColor);
        io.Text("LateralColor", LateralColor);
        io.Float("SizeX", SizeX);
        io.Float("SizeY", SizeY);
        io.Float("SizeZ", SizeZ);
        io.Bool("IsFixedSizeX", IsFixedSizeX);
        io.Bool("IsFixedSizeY", IsFixedSizeY);
        io.Bool("IsFixedSizeZ", IsFixedSizeZ);
        io.Float("TextureSizeU", TextureSizeU);
        io.Float("TextureSizeV", TextureSizeV);
        io.Float("TextureMoveU", TextureMoveU);
        io.Float("TextureMoveV", TextureMoveV);
        io.Float("TextureAngle", TextureAngle);
        io.Float("Cost", Cost);
        io.Float("Wastes", Wastes);
        io.Int("Unit", Unit);
        io.Bool("Stretch", Stretch);
        io.Text("Directory", Directory);
    }
    void SetClass(int32_t key) { Change(Class, key); }
    void SetFieldValue(const QVariant &value, const QString &column) override;
    int GetPreview(QImage &picture) override;
    // Copies a plate folder's defaults: mask 1 plate values, 4 mapping, 2 the render material
    // (found in `materials`, else in the row's own catalogue).
    void ApplyFolderDefaults(TDBRowPlateMaterialDir *folder, int mask, TDBTableMaterial *materials = nullptr);
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    // The plate as the record panels built from it carry: names of its class and unit (a unit
    // the catalogue does not have reads "Нет в базе"), the vendor's key as a number, sizes,
    // mapping and price; waste and folder text stay behind.
    void FillPlateMaterial(PlateMaterial &record) const;
    void TakeBackRead(bool created) override;

    QString BackColor, LateralColor;
    double SizeX = 0, SizeY = 0, SizeZ = 0;
    bool IsFixedSizeX = false, IsFixedSizeY = false, IsFixedSizeZ = false;
    double TextureSizeU = 0, TextureSizeV = 0, TextureMoveU = 0, TextureMoveV = 0, TextureAngle = 0;
    double Cost = 0;
    int32_t Unit = 0;
    bool Stretch = false;
    QString Directory;
    double Wastes = 0;

private:
    TCatalogueTables &Tables() const;
    uint32_t ReadOrWrite(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options, TDBRowMaterial *material);
    // What the last read added beside the row: its render material and the vendor, class and
    // unit rows it did not find equal ones of; for a row made for the read (still new when the
    // read began) the render material its making gave it.
    TDBRowMaterial *FReadMaterial = nullptr;
    std::vector<TAFolderBase *> FReadRelated;
    QString FMadeWith;
};

// Keeps a picture below "\Textures" under its bare name: an equal file there is taken as it is,
// a different one keeps its place and the picture gets "name_1.ext", ... Answers the name
// stored; a file that cannot be written raises NkError.
QString StoreTextureFile(const QString &name, const QByteArray &bytes);

}
