#pragma once
// What the analysis made of one leaf, kept apart from every node: the mesh as the analysis left
// it, the analysis records, the node's plane lists, type, kind and plate materials. A leaf made
// again from the same stored model takes a copy of it instead of being analysed again (each
// fitting placed from one catalogue row inserts the same model); the analysis depends on
// nothing but the mesh, so the copy equals what a new analysis would make.
#include "infotree/InfoPayloads.h"
#include "geometry/D3DMath.h"
#include "scene/Shkaf.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TInfoFurnitureNode;
class TInfoFurnitureTree;
class TInfoObj;

class TAnalysedLeaf {
public:
    // The analysis of the node under the caller's key of its model (the stored model's format and bytes);
    // none unless the node is an analysed leaf with a mesh, analysed without a forced type or a
    // creator's materials (those make the analysis depend on more than the mesh).
    static std::unique_ptr<TAnalysedLeaf> Take(TInfoFurnitureNode &node, TModelKey key);
    ~TAnalysedLeaf();
    TAnalysedLeaf(const TAnalysedLeaf &) = delete;
    TAnalysedLeaf &operator=(const TAnalysedLeaf &) = delete;

    const TModelKey &Key() const { return FKey; }
    // Whether a leaf of the tree analysed now would come out as the one taken did.
    static bool AnalysisIsPlain(const TInfoFurnitureTree *tree);
    // Gives the node (a leaf of the same model, listed, not analysed) the mesh and a copy of the
    // analysis; the engine's mesh is the caller's (TInfoFurnitureTree::AddAnalysedCopy).
    void GiveTo(TInfoFurnitureNode &node) const;

private:
    TAnalysedLeaf() = default;
    struct TPlaneAt {
        uint32_t Record, Plane;
    };
    // The mesh as the analysis left it, but for the faces and vertices of its parts: those are
    // kept as images that every copy's parts view until they change them (a fitting's object
    // is rarely edited, so hundreds of fittings hold one set of records).
    struct TPartRecords {
        QByteArray Faces, Vertices;
        std::optional<std::vector<int32_t>> SmoothingGroups;
    };
    TModelKey FKey;
    shkaf FShell;
    std::vector<TPartRecords> FRecordsOfParts;
    std::vector<std::unique_ptr<TInfoObj>> FRecords;
    std::vector<TPlaneAt> FPlanes, FPlanesPanel, FPlanesEdge;
    int32_t FType = 0;
    D3DVECTOR FAxes[3]{};
    TPlateMaterials FPlateMaterials;
};

namespace InfoAnalysis {
// The mesh with the values of its material groups that a plain copy leaves out (they are
// stored with the object).
void CopyMesh(shkaf &to, const shkaf &from);
}
