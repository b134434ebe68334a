// The mesh reducer beside CGAL's Surface_mesh_simplification (Lindstrom-Turk cost and
// placement) on the same meshes: spheres and lathe shapes of 10,000, 50,000 and 100,000
// vertices and the largest of assimp's 3DS test models read by our reader, each reduced to 10 %
// of its vertices. Prints, per mesh, both times with their ratio (goal: ours no slower than
// CGAL at 50,000 vertices) and the largest and mean distance of the original vertices to each
// reduced surface, relative to the object's size, measured by one routine for both. Then one
// drag step of the 3D binds with 100 fixed and 5 moving objects (goal: under 1 ms).
#include "AssimpModels.h"
#include "Goal.h"
#include "ReducerMeshes.h"
#include "SceneTestUtil.h"
#include "TimeKeeper.h"

#include "engine/ReduceSettings.h"
#include "files3ds/C3DSLoader.h"
#include "regimes/MeshReducer.h"
#include "regimes/SceneBinds3D.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {
using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using SurfaceMesh = CGAL::Surface_mesh<Point>;
namespace SMS = CGAL::Surface_mesh_simplification;

// A reduced surface as triangles, whichever side made it.
using Triangles = std::vector<Kernel::Triangle_3>;

struct TCase {
    std::string Name;
    std::unique_ptr<CD3DMesh> Mesh;
};

// Every part of the model in one mesh.
std::unique_ptr<CD3DMesh> ModelMesh(const QString &file)
{
    C3DSLoader loader;
    if (file.isEmpty() || loader.Load(file) != 1 || !loader.Result()) return nullptr;
    std::vector<D3DVERTEX> v;
    std::vector<uint32_t> idx;
    for (const Obj &part : loader.Result()->parts) {
        const uint32_t base = uint32_t(v.size());
        for (const ObjVertex &p : part.vertices) v.push_back({p.x, p.y, p.z, p.nx, p.ny, p.nz, p.u, p.v});
        for (const ObjFace &f : part.faces) idx.insert(idx.end(), {base + uint32_t(f.c), base + uint32_t(f.b), base + uint32_t(f.a)});
    }
    if (idx.empty()) return nullptr;
    return ReducerMeshes::Finish(std::move(v), std::move(idx));
}

std::map<std::string, TCase> &Cases()
{
    static std::map<std::string, TCase> cases = [] {
        std::map<std::string, TCase> c;
        for (int n : {10000, 50000, 100000}) {
            c["sphere" + std::to_string(n)] = {"sphere" + std::to_string(n), ReducerMeshes::Sphere(n)};
            c["lathe" + std::to_string(n)] = {"lathe" + std::to_string(n), ReducerMeshes::Vase(n)};
        }
        if (auto model = ModelMesh(LargestTestModel())) c["model"] = {"model " + QFileInfo(LargestTestModel()).fileName().toStdString(), std::move(model)};
        return c;
    }();
    return cases;
}

uint32_t TargetOf(const CD3DMesh &mesh) { return std::max<uint32_t>(4, mesh.VertexCount() / 10); }

TReduceSettings BenchSettings()
{
    TReduceSettings s;
    s.SmallSize = 0; // the size of the test model must not decide its target
    return s;
}

Triangles OurReduction(const CD3DMesh &mesh)
{
    progmesh::Reducer reducer(BenchSettings(), &mesh);
    auto reduced = reducer.Reduce(TargetOf(mesh));
    Triangles out;
    if (!reduced) return out;
    const auto &v = reduced->Vertices;
    for (size_t t = 0; t + 2 < reduced->Indices.size(); t += 3) {
        const auto p = [&](size_t k) { const D3DVERTEX &a = v[reduced->Indices[t + k]]; return Point(a.x, a.y, a.z); };
        out.emplace_back(p(0), p(1), p(2));
    }
    return out;
}

// CGAL takes a mesh without repeated positions (seams welded exactly) and repairs what is not
// manifold on the way in.
SurfaceMesh ToSurfaceMesh(const CD3DMesh &mesh)
{
    std::vector<Point> points;
    std::vector<std::vector<std::size_t>> polygons;
    std::map<std::tuple<float, float, float>, std::size_t> index;
    std::vector<std::size_t> of(mesh.Vertices.size());
    for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
        const D3DVERTEX &a = mesh.Vertices[i];
        const auto [it, added] = index.emplace(std::tuple{a.x, a.y, a.z}, points.size());
        if (added) points.emplace_back(a.x, a.y, a.z);
        of[i] = it->second;
    }
    for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
        std::vector<std::size_t> f{of[mesh.Indices[t]], of[mesh.Indices[t + 1]], of[mesh.Indices[t + 2]]};
        if (f[0] != f[1] && f[1] != f[2] && f[0] != f[2]) polygons.push_back(f);
    }
    CGAL::Polygon_mesh_processing::orient_polygon_soup(points, polygons);
    SurfaceMesh out;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, out);
    return out;
}

struct TVertexStop {
    std::size_t Target;
    template <class F, class Profile>
    bool operator()(const F &, const Profile &profile, std::size_t, std::size_t) const
    {
        return profile.surface_mesh().number_of_vertices() <= Target;
    }
};

Triangles CgalReduction(SurfaceMesh mesh, std::size_t target)
{
    SMS::edge_collapse(mesh, TVertexStop{target});
    Triangles out;
    for (auto f : mesh.faces()) {
        std::vector<Point> p;
        for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) p.push_back(mesh.point(v));
        if (p.size() == 3) out.emplace_back(p[0], p[1], p[2]);
    }
    return out;
}

// Largest and mean distance of the original vertices to a reduced surface, over the size.
std::pair<double, double> Distances(const CD3DMesh &original, const Triangles &reduced)
{
    if (reduced.empty()) return {-1, -1};
    using Primitive = CGAL::AABB_triangle_primitive<Kernel, Triangles::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
    Tree tree(reduced.begin(), reduced.end());
    tree.accelerate_distance_queries();
    double largest = 0, sum = 0;
    for (const D3DVERTEX &v : original.Vertices) {
        const double d = std::sqrt(tree.squared_distance(Point(v.x, v.y, v.z)));
        largest = std::max(largest, d);
        sum += d;
    }
    const double size = std::max({original.Size.x, original.Size.y, original.Size.z});
    return {largest / size, sum / double(original.Vertices.size()) / size};
}

std::map<std::string, std::pair<double, double>> gDistances;

void BM_Ours(benchmark::State &state, std::string key)
{
    const CD3DMesh &mesh = *Cases().at(key).Mesh;
    Triangles last;
    for (auto _ : state) {
        last = OurReduction(mesh);
        benchmark::DoNotOptimize(last.data());
    }
    gDistances[key + "/ours"] = Distances(mesh, last);
}

void BM_Cgal(benchmark::State &state, std::string key)
{
    const CD3DMesh &mesh = *Cases().at(key).Mesh;
    Triangles last;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh copy = ToSurfaceMesh(mesh);
        state.ResumeTiming();
        last = CgalReduction(std::move(copy), TargetOf(mesh));
        benchmark::DoNotOptimize(last.data());
    }
    gDistances[key + "/cgal"] = Distances(mesh, last);
}

// One drag step: five boxes moved among a hundred standing ones, their candidates refreshed
// and the correction found.
void BM_BindDragStep(benchmark::State &state)
{
    CFurnitureTree tree(nullptr);
    std::vector<CDataNode *> moving;
    for (int i = 0; i < 105; ++i) {
        const float x = float(i % 10) * 1.2f, z = float(i / 10) * 0.8f;
        CDataNode *leaf = AddLeaf(tree, 0, 1);
        CFurnitureAbout *about = leaf->GetAbout();
        about->m_vMin = {x, 0, z};
        about->m_vMax = {x + 0.6f, 0.8f, z + 0.6f};
        about->m_mLocal = about->m_mWorld = IdentityMatrix();
        if (i >= 100) moving.push_back(leaf);
    }
    // The moving ones sit 1 mm into their neighbours.
    for (size_t k = 0; k < moving.size(); ++k) {
        CFurnitureAbout *about = moving[k]->GetAbout();
        about->m_vMin = {float(k) * 1.2f + 0.599f, 0, 0};
        about->m_vMax = {float(k) * 1.2f + 1.199f, 0.8f, 0.6f};
        tree.Select(moving[k]);
    }
    tree.m_Edit.BindFlags = 2;
    Regime::TCBindsFurnitureTree binds(&tree);
    binds.Refresh(5, false);
    // The candidates the step works through, shown beside its time.
    state.counters["fixed"] = double(binds.Binds.Fixed().size());
    state.counters["moving"] = double(binds.Binds.Moving().size());
    // A step: the dragged boxes move a little, their candidates follow, the correction is asked.
    float shift = 0.0001f;
    for (auto _ : state) {
        for (CDataNode *leaf : moving) {
            leaf->GetAbout()->m_vMin.x += shift;
            leaf->GetAbout()->m_vMax.x += shift;
        }
        shift = -shift;
        binds.RefreshMoving(5, false);
        const D3DVECTOR c = binds.GetCorrection(0, 0);
        benchmark::DoNotOptimize(c);
    }
}
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto &[key, c] : Cases()) {
        const std::string label = key + " (" + std::to_string(c.Mesh->VertexCount()) + " vertices)";
        benchmark::RegisterBenchmark(("Reduce/ours/" + key).c_str(), BM_Ours, key)->Unit(benchmark::kMillisecond)->Iterations(key.find("100000") != std::string::npos ? 2 : 3);
        benchmark::RegisterBenchmark(("Reduce/cgal/" + key).c_str(), BM_Cgal, key)->Unit(benchmark::kMillisecond)->Iterations(key.find("100000") != std::string::npos ? 2 : 3);
    }
    benchmark::RegisterBenchmark("BindDragStep", BM_BindDragStep)->Unit(benchmark::kMicrosecond);
    TTimeKeeper keeper([](const TTimeKeeper &times) {
        std::printf("\n%-24s %9s %9s %7s  %-22s %-22s\n", "mesh", "ours ms", "cgal ms", "ratio", "ours max / mean dist", "cgal max / mean dist");
        for (const auto &[key, c] : Cases()) {
            const double ours = times.Time("Reduce/ours/" + key), cgal = times.Time("Reduce/cgal/" + key);
            const auto o = gDistances[key + "/ours"], g = gDistances[key + "/cgal"];
            std::printf("%-24s %9.1f %9.1f %7.3f  %9.5f / %-10.6f %9.5f / %-10.6f\n", c.Name.c_str(), ours, cgal,
                        cgal > 0 ? ours / cgal : 0, o.first, o.second, g.first, g.second);
        }
        for (const auto &[key, c] : Cases()) {
            const double ours = times.Time("Reduce/ours/" + key), cgal = times.Time("Reduce/cgal/" + key);
            if (key.find("50000") != std::string::npos && ours > 0 && cgal > 0)
                PrintGoal("reduction of " + c.Name + ": ours / CGAL", ours / cgal, TGoalRelation::AtMost, 1);
        }
        // Of the 16 ms of a mouse move.
        if (const double step = times.Time("BindDragStep"); step > 0)
            PrintGoal("3D-bind drag step, 100 fixed and 5 moving objects", step / 1000, TGoalRelation::Below, 1, " ms");
    });
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
}
