#pragma once
// The row classes of the twenty catalogue tables.
#include "catalogue/FolderBase.h"

#include <cmath>

class TInfoJoint;
class TAPatternFurniture;
class TPatternFurnitureBinding;

namespace Catalogue {

struct TCatalogueTables;
class TDBTableMaterial;

// Colour words of folder rows: lowest byte red, then green, then blue.
constexpr int32_t kWhiteColour = 0x00FFFFFF;

// The render values a folder hands the render materials of its rows (nine columns).
// Rows of the tables keyed by "id" (the plate, edge and wall folders and the edge bands).
class TIdKeyRow : public TAFolderBase {
public:
    explicit TIdKeyRow(TDataSet *t) : TAFolderBase(t, QStringLiteral("id")) {}
    TIdKeyRow(TAFolderBase *p, TDataSet *t) : TAFolderBase(p, t) { KeyField = QStringLiteral("id"); }
    explicit TIdKeyRow(TSchemaOnly s) : TAFolderBase(s) { KeyField = QStringLiteral("id"); }
};

// The columns a material item (plate, edge band) begins with: its class, article, vendor and the
// render material of its face.
struct TMaterialItemColumns {
    void DescribeItem(TColumnIo &io)
    {
        io.Int("Class", Class);
        io.Text("Artikul", Artikul);
        io.Int("Vendor", Vendor, -1);
        io.Text("FrontColor", FrontColor);
    }
    int32_t Class = 0;
    QString Artikul;
    int32_t Vendor = -1;
    QString FrontColor;
};

// The columns a material folder's defaults begin with.
struct TMaterialFolderColumns {
    void DescribeFolder(TColumnIo &io)
    {
        io.Int("Class", Class);
        io.Int("Vendor", Vendor);
        io.Float("SizeZ", SizeZ);
    }
    int32_t Class = 0, Vendor = 0;
    double SizeZ = 0;
};

struct TRenderDefaults {
    void DescribeRender(TColumnIo &io)
    {
        io.Float("Transparency", Transparency);
        io.Float("Mirror", Mirror);
        io.Float("Refraction", Refraction);
        io.Float("Gloss", Gloss);
        io.Float("Amplitude", Amplitude);
        io.Int("EmissionColor", EmissionColor);
        io.Int("DiffuseColor", DiffuseColor);
        io.Int("AbsorptionColor", AbsorptionColor);
        io.Int("ReflectColor", ReflectColor);
    }
    void CopyRender(const TRenderDefaults &o) { *this = o; }
    double Transparency = 0, Mirror = 0, Refraction = 1, Gloss = 1, Amplitude = 1;
    int32_t EmissionColor = 0, DiffuseColor = 0, AbsorptionColor = kWhiteColour, ReflectColor = kWhiteColour;
};

class TDBRowUnit : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Text("ShortName", ShortName);
        io.Int("NumNulls", NumNulls);
        io.Int("CalcType", CalcType);
    }
    bool Equals(const TDBRowUnit &o) const { return Name == o.Name && ShortName == o.ShortName && CalcType == o.CalcType; }
    void SetShortName(const QString &v) { Change(ShortName, v); }
    void SetCalcType(int32_t v) { Change(CalcType, v); }
    QString ShortName;
    int32_t NumNulls = -1;
    int32_t CalcType = -1;
};

class TDBRowClass : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override { io.Int("Type", Type); }
    bool Equals(const TDBRowClass &o) const { return Name == o.Name && Type == o.Type; }
    void SetType(int32_t v) { Change(Type, v); }
    int32_t Type = 0;
};

class TDBRowVendor : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override { io.Text("About", About); }
    bool Equals(const TDBRowVendor &o) const { return Name == o.Name && About == o.About; }
    void SetAbout(const QString &v) { Change(About, v); }
    QString About;
};

class TDBRowCalcType : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
};

class TDBRowMatType : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
};

// A render material: colours, texture and surface values the views and the ray tracer use.
class TDBRowMaterial : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Text("tree_list", TreeList);
        io.Float("glossiness", Glossiness);
        io.Float("spec_level", SpecLevel);
        io.Bool("is_texture", IsTexture);
        io.Text("texture_file", TextureFile);
        io.Float("absorption_r", Absorption[0]);
        io.Float("absorption_g", Absorption[1]);
        io.Float("absorption_b", Absorption[2]);
        io.Float("diffuse_r", Diffuse[0]);
        io.Float("diffuse_g", Diffuse[1]);
        io.Float("diffuse_b", Diffuse[2]);
        io.Float("specular_r", Specular[0]);
        io.Float("specular_g", Specular[1]);
        io.Float("specular_b", Specular[2]);
        io.Float("emissive_r", Emissive[0]);
        io.Float("emissive_g", Emissive[1]);
        io.Float("emissive_b", Emissive[2]);
        io.Float("transparence", Transparence);
        io.Float("mirrored", Mirrored);
        io.Float("ior_base", IorBase);
    }
    // A copied name is made unique among render materials with a blank and a number.
    void SetFieldValue(const QVariant &value, const QString &column) override;
    // The block "TDBRowMaterial": the row's "TAFolderBase" block and the texture's bytes, which
    // reading stores below "\Textures\" by their bare name, never over another file.
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void TakeBackRead(bool created) override;
    // Its texture (found by the texture index), else a swatch of its diffuse colour; 1 for a
    // picture of the material, 0 for the placeholder.
    int GetPreview(QImage &picture) override;

    void SetTransparence(float v) { SetFloat(Transparence, v); }
    void SetMirrored(float v) { SetFloat(Mirrored, v); }
    void SetIorBase(float v) { SetFloat(IorBase, v); }
    void SetGlossiness(float v) { SetFloat(Glossiness, v); }
    void SetSpecLevel(float v) { SetFloat(SpecLevel, v); }
    void SetEmissiveR(float v) { SetFloat(Emissive[0], v); }
    void SetEmissiveG(float v) { SetFloat(Emissive[1], v); }
    void SetEmissiveB(float v) { SetFloat(Emissive[2], v); }
    void SetDiffuseR(float v) { SetFloat(Diffuse[0], v); }
    void SetDiffuseG(float v) { SetFloat(Diffuse[1], v); }
    void SetDiffuseB(float v) { SetFloat(Diffuse[2], v); }
    void SetAbsorptionR(float v) { SetFloat(Absorption[0], v); }
    void SetAbsorptionG(float v) { SetFloat(Absorption[1], v); }
    void SetAbsorptionB(float v) { SetFloat(Absorption[2], v); }
    void SetSpecularR(float v) { SetFloat(Specular[0], v); }
    void SetSpecularG(float v) { SetFloat(Specular[1], v); }
    void SetSpecularB(float v) { SetFloat(Specular[2], v); }
    void SetTexture(const QString &file) { Change(TextureFile, file); }
    void SetTreeList(const QString &path) { Change(TreeList, path); }
    void SetIsTexture(bool on) { Change(IsTexture, on); }

    QString TreeList;
    double Glossiness = 0, SpecLevel = 0;
    bool IsTexture = false;
    QString TextureFile;
    double Absorption[3] = {1, 1, 1};
    double Diffuse[3] = {1, 1, 1};
    double Specular[3] = {0, 0, 0};
    double Emissive[3] = {0, 0, 0};
    double Transparence = 0, Mirrored = 0, IorBase = 0;

private:
    // The texture's file as counted, so that the write that follows gives the counted bytes.
    QString FTexturePath;
    QByteArray FTextureBytes;
    // The texture file the last read wrote anew (none when it found an equal one).
    QString FStoredTexture;
    // A comparison with a value that is not a number counts as equal: nothing changes.
    void SetFloat(double &member, float v)
    {
        const float old = static_cast<float>(member);
        if (!std::isnan(old) && !std::isnan(v) && old != v) {
            member = v;
            IsModified = true;
        }
    }
};

// The defaults a plate folder hands its plates.
class TDBRowPlateMaterialDir : public TIdKeyRow, public TMaterialFolderColumns, public TRenderDefaults {
public:
    explicit TDBRowPlateMaterialDir(TDataSet *t) : TIdKeyRow(t) { NameField = QStringLiteral("NameDir"); }
    TDBRowPlateMaterialDir(TAFolderBase *p, TDataSet *t) : TIdKeyRow(p, t) { NameField = QStringLiteral("NameDir"); }
    explicit TDBRowPlateMaterialDir(TSchemaOnly s) : TIdKeyRow(s) { NameField = QStringLiteral("NameDir"); }
    void Describe(TColumnIo &io) override
    {
        DescribeFolder(io);
        io.Float("SizeU", SizeU);
        io.Float("SizeV", SizeV);
        io.Float("MoveU", MoveU);
        io.Float("MoveV", MoveV);
        io.Float("Angle", Angle);
        io.Float("Cost", Cost);
        io.Int("Unit", Unit);
        io.Bool("StretchedTexture", StretchedTexture);
        io.Float("Wastes", Wastes);
        DescribeRender(io);
    }
    // Copies the groups of the mask (1 plate values, 4 mapping, 2 render values) and posts.
    void CopyDefaults(const TDBRowPlateMaterialDir *source, int mask);

    double SizeU = 0, SizeV = 0, MoveU = 0, MoveV = 0, Angle = 0, Cost = 0;
    int32_t Unit = 0;
    bool StretchedTexture = false;
    double Wastes = 0;
};

class TDBRowEdgeMaterialDir : public TIdKeyRow, public TMaterialFolderColumns, public TRenderDefaults {
public:
    using TIdKeyRow::TIdKeyRow;
    void Describe(TColumnIo &io) override
    {
        DescribeFolder(io);
        io.Float("SizeY", SizeY);
        io.Float("Cost", Cost);
        io.Int("Unit", Unit);
        DescribeRender(io);
        io.Float("Wastes", Wastes);
    }
    // Copies the groups of the mask (1 edge values without the waste, 2 render values), posts.
    void CopyDefaults(const TDBRowEdgeMaterialDir *source, int mask);
    double SizeY = 0, Cost = 0;
    int32_t Unit = 0;
    double Wastes = 0;
};

class TDBRowEdgeMaterial : public TIdKeyRow, public TMaterialItemColumns {
public:
    using TIdKeyRow::TIdKeyRow;
    void Describe(TColumnIo &io) override
    {
        DescribeItem(io);
        io.Float("SizeY", SizeY);
        io.Float("SizeZ", SizeZ);
        io.Float("Cost", Cost);
        io.Int("Unit", Unit);
        io.Float("Wastes", Wastes);
    }
    void SetClass(int32_t key) { Change(Class, key); }
    // The picture of the render material of its face.
    int GetPreview(QImage &picture) override;
    // A folder's defaults: mask 1 the edge values with the waste, 2 its render material (found
    // in `materials`); the row and its render material are posted.
    void ApplyFolderDefaults(TDBRowEdgeMaterialDir *folder, int mask, TDBTableMaterial *materials);
    double SizeY = 0, SizeZ = 0, Cost = 0;
    int32_t Unit = 0;
    double Wastes = 0;
};

class TDBRowWallMaterialDir : public TIdKeyRow, public TRenderDefaults {
public:
    using TIdKeyRow::TIdKeyRow;
    void Describe(TColumnIo &io) override
    {
        io.Float("SizeU", SizeU);
        io.Float("SizeV", SizeV);
        io.Float("MoveU", MoveU);
        io.Float("MoveV", MoveV);
        io.Float("Angle", Angle);
        io.Bool("StretchedTexture", StretchedTexture);
        DescribeRender(io);
    }
    // Copies the groups of the mask (4 mapping, 2 render values; 1 carries nothing), posts.
    void CopyDefaults(const TDBRowWallMaterialDir *source, int mask);
    double SizeU = 0, SizeV = 0, MoveU = 0, MoveV = 0, Angle = 0;
    bool StretchedTexture = false;
};

// A decor material of walls, floors and ceilings.
class TDBRowWallMaterial : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Int("Class", Class);
        io.Text("Directory", Directory);
        io.Text("Artikul", Artikul);
        io.Int("Vendor", Vendor, -1);
        io.Float("Cost", Cost);
        io.Text("Color", Color);
        io.Float("Width", Width);
        io.Float("Height", Height);
        io.Float("Angle", Angle);
        io.Float("Offset_x", OffsetX);
        io.Float("Offset_y", OffsetY);
        io.Bool("IsStretch", IsStretch);
    }
    void SetColor(const QString &name) { Change(Color, name); }
    // The mapping is kept in single reals: a value that is the same float changes nothing.
    void SetWidth(float v) { SetSingle(Width, v); }
    void SetHeight(float v) { SetSingle(Height, v); }
    void SetOffsetX(float v) { SetSingle(OffsetX, v); }
    void SetOffsetY(float v) { SetSingle(OffsetY, v); }
    void SetAngle(float v) { SetSingle(Angle, v); }
    void SetIsStretch(bool on) { Change(IsStretch, on); }
    // A decor folder's defaults: mask 4 the mapping and stretch, 2 its render material (found
    // in `materials`); the row and its render material are posted.
    void ApplyFolderDefaults(TDBRowWallMaterialDir *folder, int mask, TDBTableMaterial *materials);
    // The picture of its render material.
    int GetPreview(QImage &picture) override;
    int32_t Class = 0;
    QString Directory, Artikul;
    int32_t Vendor = -1;
    double Cost = 0;
    QString Color;
    double Width = 0, Height = 0, Angle = 0, OffsetX = 0, OffsetY = 0;
    bool IsStretch = false;

private:
    void SetSingle(double &member, float v)
    {
        if (static_cast<float>(member) != v) {
            member = v;
            IsModified = true;
        }
    }
};

class TDBRowTypePanel : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override { io.Int("TypeJoint", TypeJoint); }
    // The joint behaviour bits; a kind that stores none behaves as 3.
    int32_t GetTypeJoint() const { return TypeJoint == 0 ? 3 : TypeJoint; }
    int32_t TypeJoint = 0;
};

class TDBRowFurniture : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    // The data block of the "Data" blob (catalogue/FurnitureData.h).
    struct TSegment;
    struct TCalculation;
    struct TParameter;
    class TData;
    // Reads the "Data" blob into the block (an empty blob leaves it as it is); the calculation
    // line of the fitting itself is there afterwards. A damaged blob raises NkDamagedData.
    void LoadData(TData &data);
    // Writes the block into the "Data" blob and posts the record.
    void SaveData(TData &data);
    void Describe(TColumnIo &io) override
    {
        io.Int("Type", Type);
        io.Int("TypeFurn", TypeFurn);
        io.Int("TypeBase", TypeBase);
        io.Text("Artikul", Artikul);
        io.Int("VendorID", VendorID, -1);
        io.Float("Cost", Cost);
        io.Int("Class", Class);
        io.Float("Removal", Removal);
        io.Float("Rotate", Rotate);
        io.Int("SizeModel", SizeModel);
        io.Int("FormatVersion", FormatVersion);
        // Pictures, models and data blocks are read by their own editors when needed.
        if (io.Mode == TColumnIo::Schema) {
            io.Columns.push_back({QStringLiteral("Preview"), ftBlob, 0, QStringLiteral("NONE")});
            io.Columns.push_back({QStringLiteral("Model"), ftBlob, 0, QStringLiteral("NONE")});
            io.Columns.push_back({QStringLiteral("Data"), ftBlob, 0, QStringLiteral("NONE")});
        }
    }
    // Each marks the row modified only when the value changes.
    void SetArtikul(const QString &v) { Change(Artikul, v); }
    void SetCost(double v) { Change(Cost, v); }
    void SetType(int32_t v) { Change(Type, v); }
    void SetTypeFurn(int32_t v) { Change(TypeFurn, v); }
    void SetTypeBase(int32_t v) { Change(TypeBase, v); }
    void SetVendorID(int32_t v) { Change(VendorID, v); }
    void SetCornerAngle(float v) { Change(CornerAngle, v); }
    // The "Preview" blob's picture, or the placeholder when it holds none.
    int GetPreview(QImage &picture) override;
    // The picture into the "Preview" blob, written at once; the table hears of the change.
    int SetPreview(const QImage &picture) override;
    int32_t Type = 0, TypeFurn = 0, TypeBase = 2;
    QString Artikul;
    int32_t VendorID = -1;
    double Cost = 0;
    int32_t Class = 0;
    double Removal = 0, Rotate = 0;
    int32_t SizeModel = 0, FormatVersion = 0;
    // The angle between a corner fitting's two base holes, radians; kept in memory only.
    float CornerAngle = 0;
};

class TDBRowFolderFurniture : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    // The folder picture "FOLDERPREVIEW.BMP" (1); without it the placeholder (0).
    int GetPreview(QImage &picture) override;
};

class TDBRowHoleFurniture : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Float("PointX", Point[0]);
        io.Float("PointY", Point[1]);
        io.Float("PointZ", Point[2]);
        io.Float("VectorX", Vector[0]);
        io.Float("VectorY", Vector[1]);
        io.Float("VectorZ", Vector[2]);
        io.Float("Length", Length);
        io.Float("Diameter", Diameter);
        io.Float("Removal", Removal);
        io.Bool("IsBase", IsBase);
    }
    // Each marks the row modified only when the value changes.
    void SetPointX(double v) { Change(Point[0], v); }
    void SetPointY(double v) { Change(Point[1], v); }
    void SetPointZ(double v) { Change(Point[2], v); }
    void SetVectorX(double v) { Change(Vector[0], v); }
    void SetVectorY(double v) { Change(Vector[1], v); }
    void SetVectorZ(double v) { Change(Vector[2], v); }
    void SetLength(double v) { Change(Length, v); }
    void SetDiameter(double v) { Change(Diameter, v); }
    void SetRemoval(double v) { Change(Removal, v); }
    void SetIsBase(bool v) { Change(IsBase, v); }
    double Point[3] = {0, 0, 0}, Vector[3] = {0, 0, 0};
    double Length = 0, Diameter = 0, Removal = 0;
    bool IsBase = false;
};

// A fitting pattern's row; its blob "Pattern" is read and written only by the pattern module,
// which also defines the two operations below (src/fittings/PatternRow.cpp).
class TDBRowPatternFurniture : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    // The live pattern of the row bound to the joint (none: built, not bound); none for a
    // deleted row. A damaged blob raises NkDamagedData naming the row.
    ::TPatternFurnitureBinding *CreatePattern(::TInfoJoint *joint);
    // The pattern into the row's blob; the record is posted.
    void StorePattern(::TAPatternFurniture *pattern);
    void Describe(TColumnIo &io) override
    {
        io.Int("PanelEdge", PanelEdge, -1);
        io.Int("PanelFacial", PanelFacial, -1);
        io.Text("Furniture", Furniture);
        io.Int("Class", Class, -1);
        io.Bool("IsDefault", IsDefault);
        if (io.Mode == TColumnIo::Schema) {
            io.Columns.push_back({QStringLiteral("Data"), ftBlob, 0, QStringLiteral("NONE")});
            io.Columns.push_back({QStringLiteral("Pattern"), ftBlob, 0, QStringLiteral("NONE")});
        }
    }
    int32_t PanelEdge = -1, PanelFacial = -1;
    QString Furniture;
    int32_t Class = -1;
    bool IsDefault = true;
};

class TDBRowFolderPatternFurniture : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
};

class TDBRowAddition : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Float("Addition", Addition);
        io.Bool("IsUse", IsUse);
    }
    void SetAddition(double v) { Change(Addition, v); }
    void SetIsUse(bool v) { Change(IsUse, v); }
    double Addition = 0;
    bool IsUse = false;
};

class TDBRowAtts : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Float("Cost", Cost);
        io.Text("Unit", Unit);
    }
    void SetCost(double v) { Change(Cost, v); }
    void SetUnit(const QString &v) { Change(Unit, v); }
    double Cost = 0;
    // The unit's own text ("шт"); older files held a unit's key here (see UpgradeAttsUnits).
    QString Unit;
};

}
