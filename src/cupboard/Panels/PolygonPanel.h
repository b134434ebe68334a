#pragma once
// Polygon panels: a closed flat contour and a thickness become the mesh of one board (both faces
// triangulated, two triangles per edge) that goes into a scene tree as one leaf. A panel is a
// short-lived builder: set the contour, insert, read the node's key, let the panel go.
#include "framework/Serialization/MemoryCursor.h"
#include "geometry/D3DMath.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class shkaf;
class CFurnitureTree;
class CFurnitureNode;

class DFPlane {
public:
    DFPlane() = default;
    explicit DFPlane(InfoFurniture::TMemoryCursor &cursor) { ReadFrom(cursor); }
    // n = (p2 - p1) x (p3 - p1), d = n . p1, scaled to a unit normal.
    DFPlane(const D3DVECTOR &p1, const D3DVECTOR &p2, const D3DVECTOR &p3);
    virtual ~DFPlane() = default;
    DFPlane(const DFPlane &) = default;
    DFPlane &operator=(const DFPlane &) = default;

    virtual int32_t GetStreamSize() const { return 16; }
    virtual void WriteTo(InfoFurniture::TMemoryCursor &cursor) const;
    virtual void ReadFrom(InfoFurniture::TMemoryCursor &cursor);

    void Normalize();
    void Offset(float t) { d -= t; } // moves the plane by t against its normal
    bool Equals(const DFPlane &other) const;
    D3DVECTOR GetNormal() const { return {nx, ny, nz}; }

    float nx = 1, ny = 0, nz = 0, d = 0;
};

// The corner where three planes meet; false when they meet in no single point.
bool IntersectPlanes(const DFPlane &f, const DFPlane &a, const DFPlane &b, D3DVECTOR &out);
// The turn Rx(alpha) x Ry(beta) that lays the plane flat: a point's x and y under it are its
// texture coordinates.
D3DMATRIX PlaneTextureMatrix(const DFPlane &plane);

class DFPanel {
public:
    DFPanel();
    virtual ~DFPanel();
    DFPanel(const DFPanel &) = delete;
    DFPanel &operator=(const DFPanel &) = delete;

    virtual void SetThickness(float t);
    virtual std::unique_ptr<shkaf> BuildObject() const;
    virtual void GetCorners(std::vector<D3DVECTOR> &out) const;
    virtual int32_t GetStreamSize() const;
    virtual void WriteTo(InfoFurniture::TMemoryCursor &cursor) const;
    virtual void ReadFrom(InfoFurniture::TMemoryCursor &cursor);
    virtual CFurnitureNode *FindNode(CFurnitureTree *tree, bool translate);
    virtual void AddToTree(CFurnitureTree *tree);
    virtual void RemoveFromTree(CFurnitureTree *tree);
    virtual void Rebuild(CFurnitureTree *tree);
    virtual void ReadFromNode(CFurnitureTree *tree);

    // At least three points in contour order, closed from the last to the first. A contour
    // that spans no plane, or whose edges cannot all be cornered, is refused (NkError) and
    // leaves the panel cleared.
    void SetContour(const std::vector<D3DVECTOR> &points, float thickness);
    void Clear();
    int32_t getID() const { return FNodeKey; }
    float GetThickness() const;
    bool HasPlanes() const { return FContourPlane && FOffsetPlane; }
    const DFPlane *ContourPlane() const { return FContourPlane.get(); }
    const DFPlane *OffsetPlane() const { return FOffsetPlane.get(); }
    const std::vector<DFPlane> &SidePlanes() const { return FSidePlanes; }
    // The face corners of one face plane, corner k at the end of edge k.
    std::vector<D3DVECTOR> FaceCorners(const DFPlane &face) const;
    static std::size_t LivePanels();

protected:
    // Drops each side plane equal to the next one (collinear edges become one edge), scanning
    // again from the first after every drop.
    static void MergeSidePlanes(const DFPlane &plane, std::vector<DFPlane> &sides);

    std::unique_ptr<DFPlane> FContourPlane, FOffsetPlane;
    std::vector<DFPlane> FSidePlanes;
    int32_t FNodeKey = 0;
    int32_t FTag = 1;
};

class DFMaterialPanel : public DFPanel {
public:
    // The plate look-up its thickness follows (none: no row, the thickness stays).
    explicit DFMaterialPanel(std::function<std::optional<double>(const QString &name)> plateThickness = {})
        : FPlateThickness(std::move(plateThickness))
    {
    }
    void SetThickness(float t) override;
    std::unique_ptr<shkaf> BuildObject() const override;
    int32_t GetStreamSize() const override;
    void WriteTo(InfoFurniture::TMemoryCursor &cursor) const override;
    void ReadFrom(InfoFurniture::TMemoryCursor &cursor) override;
    void AddToTree(CFurnitureTree *tree) override;

    // The thickness of the catalogue's row when it has one; below 0.00001 it becomes 0.01.
    void SetPlateMaterial(const QString &name);
    void SetEdgeMaterial(const QString &name) { FEdgeMaterial = name; }
    // A thickness other than 0 wins over the catalogue's.
    void SetContour(const std::vector<D3DVECTOR> &points, const QString &plate, double thickness);
    double Thickness() const { return FThickness; }

private:
    std::function<std::optional<double>(const QString &name)> FPlateThickness;
    double FThickness = 0;
    QString FPlateMaterial, FEdgeMaterial;
};
