#pragma once
// What information nodes carry for subsystems that arrive later (masters, regimes, named node
// sub-blocks; the tree's parts and notices through which they plug in are in InfoTreeNotices.h).
// Until an owner is there, its stored bytes are kept and written back unchanged, so no user data
// is lost.
#include "framework/Serialization/InfoMemory.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoAnalysis.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TInfoFurnitureNode;
class TInfoFurnitureTree;

namespace InfoFurniture {
// The bytes of the named block at the cursor (header included); the cursor moves past it.
// `expectedName` empty accepts any name. A block that is not framed or runs past the cursor's
// end raises NkDamagedData.
QByteArray KeepBlock(TMemoryCursor &cursor, const QString &expectedName);
// Stored size of the named block at the cursor (header included), checked against the end.
uint32_t PeekBlockSize(const TMemoryCursor &cursor);
}

// The base of the masters attached to information nodes.
class TMaster {
public:
    enum : int32_t { KindShape = 2, KindCupboard = 7, KindVarLength = 8 };
    virtual ~TMaster() = default;
    virtual void Update() {}
    // Kept in the master's set of operations; nothing calls them.
    virtual void ReservedA() {}
    virtual bool ReservedB() { return true; }
    virtual bool ReservedC() { return false; }
    // The node is being destroyed; the master goes right after.
    virtual void BeforeDestroy() {}
    virtual void BeforeEngineGroupRebuilt() {}
    virtual void AfterEngineGroupReleased() {}
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) = 0;
    virtual int32_t Kind() const = 0;
    // True when another block carries the master (the cabinet's own sub-block).
    virtual bool IsStoredElsewhere() const { return false; }
    // A parametric shape makes the node's geometry from a size: a cabinet part gives it its
    // size before it measures and scales the node.
    virtual bool IsShape() const { return false; }
    virtual void SetSize(const D3DVECTOR &) {}
    // The shape's box in the node's own frame.
    virtual void GetBounds(D3DVECTOR &min, D3DVECTOR &max) const { min = max = D3DVECTOR{0, 0, 0}; }
    // The extent the part measured the shape at, told after the size.
    virtual void SetExtent(const D3DVECTOR &) {}
    virtual D3DVECTOR GetSize() const
    {
        D3DVECTOR min, max;
        GetBounds(min, max);
        return {max.x - min.x, max.y - min.y, max.z - min.z};
    }
};

// A master of a kind this build has no class for: its block is kept and written back.
class TKeptMaster : public TMaster {
public:
    TKeptMaster(int32_t kind, QByteArray image) : FKind(kind), FImage(std::move(image)) {}
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Kind() const override { return FKind; }
    const QByteArray &Image() const { return FImage; }

private:
    int32_t FKind;
    QByteArray FImage;
};

// The regime object of a root node (0 none, 1 2D planner, 2 3D planner, 3 3D product).
class TInfoNodeRegime {
public:
    virtual ~TInfoNodeRegime() = default;
    virtual int32_t GetRegime() const { return FRegime; }
    virtual void SetRegime(int32_t regime) { FRegime = regime; }

protected:
    int32_t FRegime = 0;
};

class TInfoJoint;  // infotree/InfoJoint.h

// Names a stored model for the analyses an information tree keeps: the format version its
// bytes are read by, and the bytes themselves (shared with the caller's copy, not duplicated).
struct TModelKey {
    int32_t Format = 0;
    QByteArray Bytes;
    bool IsEmpty() const { return Bytes.isEmpty(); }
    friend bool operator==(const TModelKey &a, const TModelKey &b) { return a.Format == b.Format && a.Bytes == b.Bytes; }
};

// One plate (board) material outside the catalogue: texts, sizes in metres, the fixed-size
// flags, the texture placement (size U, size V, move U, move V in fractions, angle in
// radians), cost and unit. A plain value record.
struct PlateMaterial {
    QString Name, ClassName, Artikul, Vendor;
    QString FrontColor, BackColor, LateralColor;
    long double SizeX = 0, SizeY = 0, SizeZ = 0;
    bool IsFixedSizeX = false, IsFixedSizeY = false, IsFixedSizeZ = false;
    long double Texture[5] = {0, 0, 0, 0, 0};
    long double Cost = 0;
    QString UnitName;
    bool Stretch = false;
};

// A node's plate records, used as a vector. A panel read from a file starts with one default
// record per material group; those are made on first use (most panels are never asked), and
// until then count in size() like made ones. A copy shares the records until either side
// changes them (every fitting of one model takes the same records from its kept analysis).
class TPlateMaterials {
public:
    using value_type = PlateMaterial;
    using iterator = std::vector<PlateMaterial>::iterator;
    using const_iterator = std::vector<PlateMaterial>::const_iterator;

    std::size_t size() const { return (FRecords ? FRecords->size() : 0) + FDefaults; }
    bool empty() const { return size() == 0; }
    void clear()
    {
        FRecords.reset();
        FDefaults = 0;
    }
    // n records: default ones added at the end are made on first use.
    void resize(std::size_t n)
    {
        if (n >= size()) {
            FDefaults += n - size();
        } else {
            Records().resize(n);
        }
    }
    void reserve(std::size_t n) { Records().reserve(n); }
    PlateMaterial &operator[](std::size_t i) { return Records()[i]; }
    const PlateMaterial &operator[](std::size_t i) const { return Records()[i]; }
    PlateMaterial &front() { return Records().front(); }
    const PlateMaterial &front() const { return Records().front(); }
    PlateMaterial &back() { return Records().back(); }
    const PlateMaterial &back() const { return Records().back(); }
    iterator begin() { return Records().begin(); }
    iterator end() { return Records().end(); }
    const_iterator begin() const { return Records().begin(); }
    const_iterator end() const { return Records().end(); }
    void push_back(const PlateMaterial &record) { Records().push_back(record); }
    template <class... A> PlateMaterial &emplace_back(A &&...args) { return Records().emplace_back(std::forward<A>(args)...); }
    // Every record made, this node's own (a shared list is copied first).
    std::vector<PlateMaterial> &Records()
    {
        Make();
        return Own();
    }
    const std::vector<PlateMaterial> &Records() const
    {
        Make();
        static const std::vector<PlateMaterial> none;
        return FRecords ? *FRecords : none;
    }

private:
    void Make() const
    {
        if (FDefaults == 0) return;
        Own().resize(FRecords->size() + FDefaults);
        FDefaults = 0;
    }
    // The records this node alone holds: made, or copied out of a shared list, before a change.
    std::vector<PlateMaterial> &Own() const
    {
        if (!FRecords) FRecords = std::make_shared<std::vector<PlateMaterial>>();
        else if (FRecords.use_count() > 1) FRecords = std::make_shared<std::vector<PlateMaterial>>(*FRecords);
        return *FRecords;
    }
    mutable std::shared_ptr<std::vector<PlateMaterial>> FRecords;
    mutable std::size_t FDefaults = 0;
};

// The byte image of a record inside stored panels: the word 111, eight texts (32-bit length,
// characters, no terminator), SizeX, SizeY, SizeZ and Cost as 80-bit reals and the stretch
// byte; 77 bytes and the texts. The fixed-size flags and the texture are not stored.
std::size_t PlateMaterialImageSize(const PlateMaterial &record);
void WritePlateMaterial(const PlateMaterial &record, InfoFurniture::TMemoryCursor &cursor);
// Reads within the cursor's end (the enclosing block): a text or value past it raises
// NkDamagedData and leaves the record as it was. The version word is not examined.
void ReadPlateMaterial(PlateMaterial &record, InfoFurniture::TMemoryCursor &cursor);

// One fitting line priced with a node.
struct InfoFurn {
    QString Article;
    QString Name;
    int32_t Count = 0;
    QString Unit;
    double Cost = 0;
};

// A named sub-block of the node block ("Мастер-шкаф", "Стыки", "TInfoNodeRegime" ...). The node
// fills the context before every pass.
class TInfoNodeSubBlock : public InfoFurniture::TBlockInfoMemory {
public:
    using InfoFurniture::TBlockInfoMemory::TBlockInfoMemory;
    TInfoFurnitureNode *Node = nullptr;
    TInfoFurnitureTree *Tree = nullptr;
    int32_t Key = -1;

protected:
    // A sub-block its owner refused on reading: the node stays a plain object and the read goes
    // on; the loss is named among the tree read's problems, or told at once outside one.
    void NameRefusal(const QString &text) const;
};
