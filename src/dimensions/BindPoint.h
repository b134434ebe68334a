#pragma once
// The end of a dimension tied to the model: a world point and where it came from (a plain
// point, a mesh vertex, a point along a mesh edge or inside a mesh face of a leaf node).
// RefreshBind solves the point again from the node's current world position; an element that
// is gone leaves the old point. Each kind has a fixed-size stream record.
#include "dimensions/DimStream.h"

#include <memory>

class CHierarchyTree;

namespace Dimensions {

// The root of every bind point: what it re-solves against a tree, and whether it still lives.
class TBindAbstract {
public:
    virtual ~TBindAbstract() { Live = 0; }
    virtual uint8_t RefreshBind(CHierarchyTree *tree) = 0;
    uint8_t Live = 1;
};

class TBindPoint : public TBindAbstract {
public:
    enum : uint8_t { Plain = 0, Vertex = 1, Line = 2, Plane = 3 };
    // Codes of RefreshBind.
    enum : uint8_t { Solved = 0, NoNode = 1, NoVertex = 2, NoPart = 3, NoFace = 4 };

    TBindPoint() = default;
    explicit TBindPoint(const D3DVECTOR &p) : Point(p) {}
    uint8_t RefreshBind(CHierarchyTree *) override { return Solved; }
    virtual bool AlignTo(const D3DVECTOR &point, const D3DVECTOR &axis);
    // Copies the other's point when the kinds are equal.
    TBindPoint &Assign(const TBindPoint &other);
    virtual int32_t MemorySize() const { return 17; }
    void ToMemory(TMemoryCursor &c) const;
    void FromMemory(TMemoryCursor &c);
    virtual std::unique_ptr<TBindPoint> Clone() const { return std::make_unique<TBindPoint>(*this); }

    // The kind named by the byte at the cursor, read from there; none (cursor left) for a
    // kind byte outside 0 to 3.
    static std::unique_ptr<TBindPoint> CreateFromMemory(TMemoryCursor &c);

    D3DVECTOR Point{};
    uint8_t Kind = Plain;

protected:
    virtual void WriteTail(TMemoryCursor &) const {}
    virtual void ReadTail(TMemoryCursor &) {}
};

class TBindPointVertexTree : public TBindPoint {
public:
    TBindPointVertexTree() { Kind = Vertex; }
    // Solved at once when a tree is given.
    TBindPointVertexTree(int32_t nodeKey, int32_t part, int32_t vertex, CHierarchyTree *tree);
    uint8_t RefreshBind(CHierarchyTree *tree) override;
    bool AlignTo(const D3DVECTOR &, const D3DVECTOR &) override { return false; }
    int32_t MemorySize() const override { return 29; }
    std::unique_ptr<TBindPoint> Clone() const override { return std::make_unique<TBindPointVertexTree>(*this); }

    int32_t NodeKey = 0, PartIndex = 0, VertexIndex = 0;

protected:
    void WriteTail(TMemoryCursor &c) const override;
    void ReadTail(TMemoryCursor &c) override;
};

class TBindPointLineTree : public TBindPoint {
public:
    TBindPointLineTree() { Kind = Line; }
    TBindPointLineTree(int32_t nodeKey, int32_t part, int32_t vertexA, int32_t vertexB, long double t, CHierarchyTree *tree);
    uint8_t RefreshBind(CHierarchyTree *tree) override;
    // Moves the point onto the line (point, axis) where the edge passes within 1 mm of it.
    bool AlignTo(const D3DVECTOR &point, const D3DVECTOR &axis) override;
    bool SetOnLine(const D3DVECTOR &point);
    int32_t MemorySize() const override { return 79; }
    std::unique_ptr<TBindPoint> Clone() const override { return std::make_unique<TBindPointLineTree>(*this); }

    D3DVECTOR Direction{}, A{}, B{};
    int32_t NodeKey = 0, PartIndex = 0, VertexA = 0, VertexB = 0;
    long double T = 0;

protected:
    void WriteTail(TMemoryCursor &c) const override;
    void ReadTail(TMemoryCursor &c) override;
};

class TBindPointPlaneTree : public TBindPoint {
public:
    TBindPointPlaneTree() { Kind = Plane; }
    TBindPointPlaneTree(int32_t nodeKey, int32_t part, int32_t face, long double d, long double e, CHierarchyTree *tree);
    uint8_t RefreshBind(CHierarchyTree *tree) override;
    bool AlignTo(const D3DVECTOR &, const D3DVECTOR &) override { return false; }
    int32_t MemorySize() const override { return 49; }
    std::unique_ptr<TBindPoint> Clone() const override { return std::make_unique<TBindPointPlaneTree>(*this); }

    int32_t NodeKey = 0, PartIndex = 0, FaceIndex = 0;
    long double D = 0, E = 0;

protected:
    void WriteTail(TMemoryCursor &c) const override;
    void ReadTail(TMemoryCursor &c) override;
};

}
