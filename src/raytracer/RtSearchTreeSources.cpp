// What the search tree's builder reads from the meshes: the meshes below a container in walk
// order, and each triangle's packet lane and corners (RtSearchTreeBuild.cpp builds on them).
#include "RtSearchTreeItems.h"

#include <algorithm>
#include <cstring>

namespace rt_search_tree {

bool IsIdentity(const Transform3x4 &t)
{
    const Transform3x4 identity;
    for (int r = 0; r < 4; ++r)
        if (t.row[r].x != identity.row[r].x || t.row[r].y != identity.row[r].y || t.row[r].z != identity.row[r].z)
            return false;
    return true;
}

bool CollectMeshes(const CMyRectangle &c, std::vector<PolyMesh *> &out)
{
    for (const auto &child : c.children) {
        if (child->kind == KindContainer) {
            if (!CollectMeshes(static_cast<const CMyRectangle &>(*child), out))
                return false;
        } else if (child->kind == KindPolyMesh) {
            auto &mesh = static_cast<PolyMesh &>(*child);
            if (!IsIdentity(mesh.toObject) || !IsIdentity(mesh.toWorld))
                return false;
            out.push_back(&mesh);
        } else {
            return false;
        }
    }
    return true;
}

// What a hit's record blends from the triangle's corners: its mesh's normals and texture
// coordinates (zero where the mesh has none).
void FillCorners(const PolyMesh &mesh, int32_t face, TTree::TCorners &c)
{
    c.face = face;
    const int e = 3 * face;
    if (face < 0 || size_t(e) + 2 >= mesh.indices.size())
        return;
    for (int v = 0; v < 3; ++v) {
        if (mesh.normals) {
            const Vector3 n = mesh.normals[mesh.NormalIndex(e + v)];
            c.normal[v][0] = n.x;
            c.normal[v][1] = n.y;
            c.normal[v][2] = n.z;
        }
        if (mesh.texCoords) {
            const Vector3 t = mesh.texCoords[mesh.TexIndex(e + v)];
            c.tex[v][0] = t.x;
            c.tex[v][1] = t.y;
        }
    }
}

TSource MakeSource(const PolyMesh &mesh, const MeshTriangle &t, uint32_t index, uint32_t flags)
{
    TSource s{};
    s.nx = t.normal.x;
    s.ny = t.normal.y;
    s.nz = t.normal.z;
    s.bx = t.base.x;
    s.by = t.base.y;
    s.bz = t.base.z;
    // The edge solver's case as the two axes it reads: b from P and Q, a along Q.
    static constexpr int P[6]{1, 2, 2, 0, 1, 0}, Q[6]{0, 1, 0, 1, 2, 2};
    const int c = std::min<int>(t.solver.projectionCase, 5);
    s.edge1P = Axis(t.edge1, P[c]);
    s.edge1Q = Axis(t.edge1, Q[c]);
    s.edge2Q = Axis(t.edge2, Q[c]);
    s.det = t.solver.det;
    s.axes = uint32_t(P[c]) | uint32_t(Q[c]) << 2 | flags;
    s.mesh = index;
    FillCorners(mesh, t.faceNumber, s.corners);
    return s;
}

bool RecordFromCorners(const PolyMesh &mesh)
{
    const Transform3x4 identity;
    return mesh.normals && mesh.layers.empty() && std::memcmp(&mesh.toWorld, &identity, sizeof identity) == 0;
}

}  // namespace rt_search_tree
