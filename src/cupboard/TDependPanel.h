#pragma once
// The base of every cabinet part: its size and offset in the cabinet's groups (one size member
// being its thickness), plate and edge material by catalogue name, orientation and placement
// matrices, presence, a panel number unique among live parts and a 64-bit identity. Each part
// class has one TSettings of defaults per scene that follow the user's last choices there
// (cupboard/PartDefaults.h).
#include "cupboard/PartRemoval.h"
#include "cupboard/Dimensions/DimensionGroups.h"
#include "framework/Events/TDPEvent.h"
#include "framework/Serialization/MemoryCursor.h"
#include "geometry/D3DMath.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCupboard;
struct TCabinetDefaults;  // cupboard/PartDefaults.h
class CFurnitureAbout;
class QColor;
class QPainter;
class TInfoFurnitureTree;
class TInfoFurnitureNode;

class TDependPanel {
public:
    // Kinds of the part broadcasts.
    enum : int32_t { ChangeCreated = 1, ChangeDestroyed = 2, ChangePresence = 4, ChangeState = 0x100 };
    // Undo kind of a part's presence, and the option bit of its state.
    enum : uint32_t { UndoPresence = 16, PresenceMask = 4, StateMask = 0x100, DimensionsMask = 0x48 };
    static constexpr uint32_t BlockVersion = 6;

    class TSettings {
    public:
        virtual ~TSettings() = default;
        virtual int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

        bool Presence = false;
        int32_t Value = -100;
        QString PlateMaterial, EdgeMaterial;
    };

    using TChangeClosure = std::function<void(TDependPanel *, int32_t kind)>;
    // A part read from a block whose number was taken: the number it had and the one it got.
    struct TOldNewId {
        int32_t Old, New;
    };
    // The settings of parts without a class of settings of their own (borders, assign panels).
    TSettings &BaseSettings() const;
    // The defaults of the part's scene (through its cabinet for a part made without a tree);
    // in a scene nobody provides them for, its cabinet's own.
    TCabinetDefaults &Defaults() const;

    TDependPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    virtual ~TDependPanel();
    TDependPanel(const TDependPanel &) = delete;
    TDependPanel &operator=(const TDependPanel &) = delete;
    // Frees a part removed on its own (or as `keep` says), then removes the nodes that go with it
    // from the scene; within a removal open on its cabinet, those nodes join that one.
    static void FreePart(TDependPanel *part, TPartRemoval::TKeep keep = TPartRemoval::KeepNone);
    // The removal this part's nodes go by while it is freed; none outside one.
    TPartRemoval *Removal() const;

    // -- virtual operations, in the order every part class overrides them
    virtual TSettings *GetClassSettings() = 0;
    virtual void CheckTree() {}
    virtual void SetPresent(bool present);
    virtual void ApplySettings();
    virtual void GetOrientation(D3DMATRIX &matrix) const { matrix = FOrientation; }
    virtual void SetOrientation(const D3DMATRIX &matrix);
    virtual void SetEdgeMaterial(const QString &name);
    virtual bool GetEdgeMaterial(QString &name) const
    {
        name = FEdgeMaterial;
        return true;
    }
    // A name the plate catalogue lacks changes nothing; a known one brings its thickness.
    virtual void SetPlateMaterial(const QString &name);
    virtual bool GetPlateMaterial(QString &name);
    virtual void Recalculate() {}
    // Builds the node on first use, then only scales and moves it: its box spans
    // FOffset .. FOffset + FSize before the placement. Absent or flat parts hide it.
    virtual void Update3D(TInfoFurnitureNode *parent);
    virtual void UpdateFittings();
    virtual void SelectNode();
    virtual void GetUpperCorner(D3DVECTOR &out);
    virtual void GetLowerCorner(D3DVECTOR &out);
    virtual bool ContainsNodeKey(int32_t key);
    virtual bool IsOwnPanelNode(TInfoFurnitureNode *node);
    virtual bool IsParallelTo(TInfoFurnitureNode *other, bool &result);
    virtual bool OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled);
    virtual void BindNodeEvents();
    // This part stays; `other` is trimmed where it runs into this part's box.
    virtual void ResolveOverlap(TDependPanel *other);
    virtual TDependPanel *FindPartOfNode(TInfoFurnitureNode *node);
    virtual void SetThicknessFromVector(const D3DVECTOR &v);
    // A user's node takes the place of the generated one (which stays in the scene, moved to
    // where the user's node lies); the part's thickness becomes the node's.
    virtual void Import(TInfoFurnitureNode *node);
    // The user's node that stands for the board; a read mark is resolved through the tree first.
    virtual TInfoFurnitureNode *GetImportedNode();
    virtual void BuildDependences() = 0;
    virtual int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    virtual int32_t GetChildPosition() { return 0; }
    virtual void CreateChild() {}
    virtual void DeleteChild() {}
    virtual int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    virtual void BeforeSerialize(int mode) {}
    virtual void AfterSerialize(int mode) {}
    virtual void ResolveLinks() {}
    virtual bool IsBasedOn(TDependPanel *part) { return false; }

    bool IsPresent() const { return FPresent; }
    // Rebuilds the board from FContour through a polygon panel (keeping name and materials).
    void CreateNode(bool create);
    // FContour = FSourceContour moved to the origin; with `setDimensions` the sizes of the
    // outline's axes become 1, its flat axis the thickness and the offsets its minimum.
    void NormalizeContour(bool setDimensions);
    // The part's node, found again by key (after a read) or by identity (after an undo image).
    TInfoFurnitureNode *GetNode();
    // The part's box over the active view of its tree's engine (the cabinet editor's outline).
    static void DrawBox(QPainter &canvas, TDependPanel *part, const QColor &colour);

    // -- registries, numbers and ids
    static TDependPanel *FindById(int64_t id);
    static TDependPanel *FindByNumber(int32_t number);
    static int32_t FreeNumber();
    static int64_t NewId();
    static void RenumberOnLoad(int32_t &number, TDependPanel *part);
    static int32_t TranslateNumber(int32_t &number);
    static void ClearRenumbering();
    // Every live part, in the order made.
    static const std::vector<TDependPanel *> &Parts();

    // -- broadcasts and undo
    static std::vector<TChangeClosure> &BeforeChangeList();
    static std::vector<TChangeClosure> &AfterChangeList();
    static void FireBeforeChange(TDependPanel *part, int32_t kind);
    static void FireAfterChange(TDependPanel *part, int32_t kind);
    static void RecordPartChange(uint32_t kind, TDependPanel *part, uint32_t mask);
    // What the undo record template asks.
    uint64_t ID() const { return static_cast<uint64_t>(FId); }
    static TDependPanel *FindById(uint64_t id) { return FindById(static_cast<int64_t>(id)); }
    static uint32_t Memory(TDependPanel *part, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
    {
        return static_cast<uint32_t>(part->SerializeUndoState(cursor, mode, options));
    }

    int64_t FId;
    TGDimension3D *FSizes;
    int32_t FNodeKey = -1;
    int64_t FNodeId = -1;
    int32_t FNumber;
    // The part's own description record, made when first asked for (a project of many cabinets
    // makes thousands of parts, and most never need theirs) and dropped with the part.
    CFurnitureAbout &About();
    TInfoFurnitureNode *FNode = nullptr;
    TInfoFurnitureTree *FTree;
    int32_t FPanelKind = -1;
    TDimension3D FOffset;
    TDimension3D FSize;
    TDimension *FThickness;
    std::vector<D3DVECTOR> FContour, FSourceContour;
    bool FPresent = false;
    QString FPlateMaterial, FEdgeMaterial;
    int32_t FMaterialLock = 0;
    D3DMATRIX FOrientation;
    D3DMATRIX FPlacement;
    TCupboard *FCupboard;
    // The removal a part without a cabinet is freed by (FreePart); a cabinet's parts use the
    // cabinet's.
    TPartRemoval *FOwnRemoval = nullptr;
    QString FName;
    double FTextureAngle = 0;
    // Set when the part was read or written with its drawer: the next Update3D makes its
    // node's mesh again from its object and its materials. Not stored.
    bool FChanged = false;
    // Marks an imported node that GetNode resolves (the stored flag of a read block).
    bool FImportedPending = false;
    TInfoFurnitureNode *FImportedNode = nullptr;

private:
    std::unique_ptr<CFurnitureAbout> FAbout;
    // The node joins the part's cabinet (or just knows the part, without one).
    void AttachNode(TInfoFurnitureNode *node);
    // Ids are indexed: a read id moves the part to it.
    void RegisterId(int64_t id);
    void TakeId(int64_t id);
    void UnregisterId();
    // Where the registries keep this part (TDependPanel.cpp): its place in the list of live
    // parts, and the number it is counted under while counted.
    friend struct TPartBook;
    std::size_t FListedAt = static_cast<std::size_t>(-1);
    int32_t FCountedNumber = 0;
    bool FCounted = false;
};

// A reference to another part by its panel number, resolved on first use.
class TBasePanel {
public:
    static constexpr uint32_t BlockVersion = 1;

    TDependPanel *GetPanel();
    bool Resolve(bool check);
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    int32_t SerializeNumber(InfoFurniture::TMemoryCursor *cursor, int mode);

    int32_t Number = -1;
    TDependPanel *Panel = nullptr;
    bool Side = false;

private:
    // The number field takes the resolved part's number; after it, a read translates it and a
    // write forgets it (the pointer keeps the reference).
    void BeforeNumber(bool reading);
    void AfterNumber(bool reading);
};
