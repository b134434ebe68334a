#pragma once
// Material slots of one analysed sub-mesh: one `TInfoMaterial` per material of the sub-mesh, with
// the catalogue material assigned, its render values, its texture placement and its sizes, in
// the list `TInfoMaterials` with the events raised around a material change; their named blocks
// and the masked image the undo records keep.
#include "framework/Events/TDPEvent.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/UndoRedo/Identified.h"
#include "scene/TextureState.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TInfoObj;
class TInfoMaterials;
class TInfoFurnitureNode;
class TInfoFigure;
struct TSlotRenderRow;
struct MATERIALRECORD;

class TInfoMaterial : public UndoRedo::TIdentified<TInfoMaterial> {
public:
    // A colour: a leading component that is only stored, then red, green and blue from 0 to 1.
    using TColor = float[4];

    struct TDataView {
        TDataView();
        uint8_t IsCatalogue = 1;
        float Glossiness = 1, SpecLevel = 1;
        TColor Absorption, Diffuse, Specular, Emissive;
        float Transparence = 0, Mirrored = 0, IorBase = 1.05f;

        // 0x00BBGGRR of components 1 to 3, each times 255 and truncated.
        static uint32_t PackColor(const TColor &colour);
        // Components 1 to 3 from the low three bytes; component 0 stays.
        static void UnpackColor(TColor &colour, uint32_t packed);
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
        // The values of a render material row; `IsCatalogue` and the leading components stay.
        void FromMaterialRow(const TSlotRenderRow &row);
        // Colours, power and ray-tracing values of an engine material group.
        void ToMeshMaterial(MATERIALRECORD &record) const;
    };

    struct TDataState {
        uint8_t IsAxes = 0;
        float AxisU[3] = {0, 0, 0}, AxisV[3] = {0, 0, 0}, AxisW[3] = {0, 0, 0};
        uint8_t IsCatalogue = 1;
        float SizeU = 1, SizeV = 1; // millimetres
        float MoveU = 0, MoveV = 0; // per cent of the size
        float Angle = 0, BaseAngle = 0; // degrees
        uint8_t Stretch = 1;
        int16_t MappingKind = 0;
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
        // The engine's state in user units (degrees, millimetres, per cent); the axes only
        // when `IsAxes` is set.
        void FromTextureState(const TEXTURESTATE &state);
        TEXTURESTATE ToTextureState() const;
    };

    struct TDataMaterial {
        TDataState State;
        TDataView View;
        QString Name;
    };

    // A slot of index 0 read from the object; a null owner is an internal fault.
    explicit TInfoMaterial(TInfoMaterials *owner);
    // A slot of that index with the defaults.
    TInfoMaterial(TInfoMaterials *owner, int32_t index);
    // The values a slot of index 0 read from the object has when it is made.
    struct TReadStart {
        explicit TReadStart(const TInfoMaterial &slot)
            : Name(slot.FName), RenderName(slot.FRenderName), View(slot.FDataView), State(slot.FDataState),
              Sizes{slot.Sizes[0], slot.Sizes[1], slot.Sizes[2]}
        {
        }
        QString Name, RenderName;
        TDataView View;
        TDataState State;
        float Sizes[3];
    };
    // A slot for a block to be read into, as a slot of index 0 read from the object: the first
    // of a list reads it and leaves its values in `model`; the later ones start with those, which
    // is what reading the object again would give them (the first read has put the group's name
    // in its final form), without doing again on the mesh and the engine what that read did.
    static std::unique_ptr<TInfoMaterial> MakeForRead(TInfoMaterials *owner, std::optional<TReadStart> &model);
    TInfoMaterial(const TInfoMaterial &) = delete;
    TInfoMaterial &operator=(const TInfoMaterial &) = delete;

    QString &Name() { return FName; }
    const QString &RenderName() const { return FRenderName; }
    int32_t Index() const { return FIndex; }
    TInfoMaterials *Materials() const { return FMaterials; }
    float Sizes[3] = {0, 0, 0}; // element 1 the edge-band, element 2 the plate thickness; metres

    void GetDataView(TDataView &out) const { out = FDataView; }
    void GetDataState(TDataState &out) const { out = FDataState; }
    void GetMaterialData(TDataMaterial &out) const;
    void SetMaterialData(const TDataMaterial &data);
    // The changes: each first records its undo image (kinds 13, 14, 15) when records of its kind
    // are collected. The material change is bracketed by the list's two events.
    void SetMaterial(const QString &name);
    void SetDataView(const TDataView &view);
    void SetDataState(const TDataState &state);
    void ReapplyMaterial() { SetMaterial(QString(FName)); }
    void ReapplyState() { SetDataState(TDataState(FDataState)); }
    void ReadFromObject();
    // Name, render name, values and sizes of a slot of the same index elsewhere, taken as they
    // stand (no undo record, no event, nothing applied to the mesh).
    void CopyValuesOf(const TInfoMaterial &from);
    // The render material that colours the slot, from its catalogue material.
    void UpdateRenderName();
    // The slot's sizes; a panel's slots take those of its face slot.
    const float *GetSizes();
    // Whether the figure lies in the faces of the slot's material: 0 no, 1 partly, 2 exactly.
    int CoversFigure(const TInfoFigure *figure) const;
    // The figures of the list the slot covers, in order, up to the first exact one (result 2);
    // 1 when any was taken, else 0.
    int CollectFigures(const std::vector<TInfoFigure *> &figures, std::vector<TInfoFigure *> &out) const;

    // The named block "TInfoMaterial" (version 5). An identity read back is taken at once, or
    // handed to `restoredId` when given.
    uint32_t MemoryBlock(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options, uint64_t *restoredId = nullptr);
    // The masked image of the undo records: bit 1 the name, 4 the render values, 2 the
    // texture placement, in that order; reading applies them through the changes above.
    enum : uint32_t { MaskName = 1, MaskState = 2, MaskView = 4 };
    static uint32_t Memory(TInfoMaterial *slot, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);

    enum : uint32_t { UndoKindName = 13, UndoKindState = 14, UndoKindView = 15 };

private:
    // A slot of index 0 that starts with a read's first values.
    TInfoMaterial(TInfoMaterials *owner, const TReadStart &start);
    TInfoFurnitureNode *Node() const;
    bool IsPanel() const;
    TInfoMaterial *Face() const;
    bool FollowsFace(const QString &name) const;
    // The material name the slot's mesh group carries.
    QString MeshName() const;

    QString FName, FRenderName;
    int32_t FIndex = 0;
    TDataView FDataView;
    TDataState FDataState;
    TInfoMaterials *FMaterials;
};

// Catalogue rows a slot reads, by name (the plate, edge-band, decor and render material tables).
struct TSlotPlateRow {
    QString FrontColor;
    double SizeZ = 0;
    double TextureMoveU = 0, TextureMoveV = 0, TextureSizeU = 0, TextureSizeV = 0, TextureAngle = 0; // metres, radians
    bool Stretch = true;
};
struct TSlotEdgeRow {
    QString FrontColor;
    double SizeY = 0, SizeZ = 0;
};
struct TSlotDecorRow {
    QString Color;
    double Width = 0, Height = 0, Angle = 0, OffsetX = 0, OffsetY = 0; // metres, radians
    bool IsStretch = false;
};
struct TSlotRenderRow {
    float Glossiness = 0, SpecLevel = 0;
    float Absorption[3] = {}, Diffuse[3] = {}, Specular[3] = {}, Emissive[3] = {};
    float Transparence = 0, Mirrored = 0, IorBase = 1.05f;
    QString TextureFile;
    bool IsTexture = false;
};

// The catalogue rows a slot reads, by name (a tree's `Parts.MaterialRows`); none: the catalogue
// has no row of that name. A tree without them knows no row.
class IInfoMaterialRows {
public:
    virtual ~IInfoMaterialRows() = default;
    virtual std::optional<TSlotPlateRow> PlateRow(const QString &name) const = 0;
    virtual std::optional<TSlotEdgeRow> EdgeRow(const QString &name) const = 0;
    virtual std::optional<TSlotDecorRow> DecorRow(const QString &name) const = 0;
    virtual std::optional<TSlotRenderRow> RenderRow(const QString &name) const = 0;
};

// The material groups of the nodes' engine meshes as slots change them (a tree's
// `Parts.MeshGroups`). A tree without them has no engine: a slot keeps its values and only the
// mesh part's names follow.
class IInfoMeshGroups {
public:
    virtual ~IInfoMeshGroups() = default;
    // Whether the node's leaf has an engine mesh.
    virtual bool HasMesh(TInfoFurnitureNode &node) const = 0;
    // Group `index` of the node's engine mesh takes the material name and texture file; the
    // texture is loaded again when it differs or is not loaded.
    virtual void SetGroup(TInfoFurnitureNode &node, int32_t index, const QString &name, const QString &texture) const = 0;
    virtual void SetGroupView(TInfoFurnitureNode &node, int32_t index, const TInfoMaterial::TDataView &view) const = 0;
    // Texture placement in user units (degrees, millimetres, per cent); none: the engine keeps
    // no placement, and a slot's stays as the slot set it.
    virtual std::optional<TEXTURESTATE> GetTextureState(TInfoFurnitureNode &node, int32_t index) const = 0;
    virtual void SetTextureState(TInfoFurnitureNode &node, int32_t index, const TEXTURESTATE &state) const = 0;
    // Texture coordinates of the group made again, the mapping kind and its two axes first
    // when given.
    virtual void MapTexture(TInfoFurnitureNode &node, int32_t index, const int16_t *kind, const D3DVECTOR *u,
                            const D3DVECTOR *v) const = 0;
};

// The registered slot with the identity made of the two halves, or none.
TInfoMaterial *FindMaterialById(uint32_t low, uint32_t high);

// The storage mode of an information tree's node blocks (the tree's `StorageMode`): 2 file, 1
// memory (counting and writing), and its reading companion (0 file, 1 memory). A
// "TInfoMaterials" block in memory mode holds no slots; a list outside a tree is stored as in a file.
struct TNodeStorageMode {
    uint8_t Mode = 2;
    uint8_t ReadMode = 0;
};

class TInfoMaterials {
public:
    explicit TInfoMaterials(TInfoObj *obj) : FObj(obj) {}
    virtual ~TInfoMaterials();
    TInfoMaterials(const TInfoMaterials &) = delete;
    TInfoMaterials &operator=(const TInfoMaterials &) = delete;

    TInfoObj *Obj() const { return FObj; }
    uint32_t Count() const { return uint32_t(FMaterials.size()); }
    TInfoMaterial *Get(uint32_t n) const;
    // Every slot replaced by a new one of the defaults, indices 0 to n - 1.
    void SetCount(uint32_t n);
    // As many slots as the other list, each with its values (TInfoMaterial::CopyValuesOf).
    void CopyValuesOf(const TInfoMaterials &from);
    void ReapplyMaterials();
    void ReadFromObject();
    void ReapplyStates();
    // The named block "TInfoMaterials" (version 1). A stored count the block cannot hold is
    // refused as damaged data before any slot changes; a damaged slot block leaves the slots
    // as they were.
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    Events::TPEvent<TInfoMaterial *> FOnBeforeChange, FOnAfterChange;

private:
    TInfoObj *FObj;
    std::vector<std::unique_ptr<TInfoMaterial>> FMaterials;
};
