#pragma once
// Our meshes as CGAL surface meshes, for the tests and benchmarks that hold CGAL's
// corefinement beside the Booleans (CGAL links into those programs only).
#include "scene/Shkaf.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// Our faces turned to CGAL's outward counter-clockwise order.
inline CgalMesh ToCgal(const Obj &mesh)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> index;
    for (const ObjVertex &v : mesh.vertices) index.push_back(out.add_vertex({double(v.x), double(v.y), double(v.z)}));
    for (const ObjFace &f : mesh.faces) out.add_face(index[size_t(f.a)], index[size_t(f.c)], index[size_t(f.b)]);
    return out;
}
