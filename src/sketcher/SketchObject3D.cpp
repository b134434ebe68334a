/*
 * Turns an extruded sketch mesh into a scene object with a single part. Each vertex is carried
 * from the sketch's own axes into world directions, then faces, material groups and the material
 * table are copied across in mesh order, so the indices in faces and groups stay valid without
 * renumbering. The catalogue record is built separately and takes nothing from the mesh but a
 * name.
 */
#include "sketcher/SketchObject3D.h"

#include <cmath>

namespace {
D3DVECTOR Along(const TSketchAxes &a, float x, float h, float y)
{
    return {x * a.right.x + h * a.toward.x + y * a.down.x, x * a.right.y + h * a.toward.y + y * a.down.y,
            x * a.right.z + h * a.toward.z + y * a.down.z};
}

D3DVECTOR Normalised(const D3DVECTOR &v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero normal is returned as it is, since dividing by its length would give NaN.
    return l == 0.0f ? v : D3DVECTOR{v.x / l, v.y / l, v.z / l};
}
}

shkaf MakeExtrudedObject(const TExtrudedMesh &mesh, const QString &name, const TSketchAxes &axes)
{
    Obj part;
    part.name = name;
    part.vertices.reserve(mesh.vertices.size());
    for (const TExtrudedMesh::Vertex &v : mesh.vertices) {
        // With the default axes the position (2500, 18, 600) becomes (2.5, 0.018, 0.6).
        const D3DVECTOR p = Along(axes, v.x * 0.001f, v.y * 0.001f, v.z * 0.001f);
        const D3DVECTOR n = Normalised(Along(axes, v.nx, v.ny, v.nz));
        part.vertices.push_back({p.x, p.y, p.z, v.u, v.v, n.x, n.y, n.z});
    }
    part.faces.reserve(mesh.faces.size());
    for (const TExtrudedMesh::Face &f : mesh.faces) {
        ObjFace face;
        face.a = f.v[0], face.b = f.v[1], face.c = f.v[2];
        face.visibleAB = f.visible[0], face.visibleBC = f.visible[1], face.visibleCA = f.visible[2];
        part.faces.push_back(face);
    }
    shkaf object;
    for (const TExtrudedMesh::Group &g : mesh.groups) {
        fmat group;
        group.name = g.material;
        group.indices = g.faces;
        part.materials.Add(group);
        // The table holds one pair per group, as many as the groups.
        MaterialStruct entry;
        entry.name = entry.textureName = g.material;
        object.materials.push_back(entry);
    }
    object.parts.push_back(std::move(part));
    return object;
}

Furnit MakeExtrudedItem(const QString &name)
{
    Furnit item;
    item.values = {48, 0, 48, 0, 48, 0, 0, 0, 0};
    item.secondText = name;
    return item;
}
