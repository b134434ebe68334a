// Booleans of two 8,000-face turned spheres beside CGAL's corefinement of the same float
// coordinates, and four subdivisions of a 10,000-face mesh with one smoothing pass beside
// OpenMesh's 1-to-4 (Loop) subdivision and Laplace smoothing; a count change of the smoothing
// tool at I = 10, D = 2. CGAL and OpenMesh link into this program only.
#include "CgalMeshes.h"
#include "ModellingMeshes.h"
#include "Goal.h"
#include "TimeKeeper.h"
#include "modelling/BoolOperation.h"
#include "modelling/Smoothing.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Smoother/JacobiLaplaceSmootherT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>

#include <cstdio>

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using OmMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// 2 * 80 * 50 = 8,000 faces each.
const Obj SphereA = ModellingSphere(0, 0, 0, 1, 51, 80, 0.4f, "A");
// Each comparison in the boolean benchmarks starts from this pair of constants, so both libraries
// get the same shapes.
const Obj SphereB = ModellingSphere(0.7f, 0.3f, 0.2f, 0.8f, 51, 80, 1.1f, "B");
// 2 * 100 * 50 = 10,000 faces.
const Obj Smooth = ModellingSphere(0, 0, 0, 1, 51, 100, 0.3f, "S");


// Handles are stored in the order the vertices are added, so index[i] is the OpenMesh handle of
// mesh vertex i. The face corners can then be looked up directly, provided they are valid vertex
// indices.
OmMesh ToOpenMesh(const Obj &mesh)
{
    OmMesh out;
    std::vector<OmMesh::VertexHandle> index;
    for (const ObjVertex &v : mesh.vertices) index.push_back(out.add_vertex(OmMesh::Point(v.x, v.y, v.z)));
    // The corners go in as a, c, b, which turns each face over: (0, 1, 2) becomes (0, 2, 1). As
    // all faces turn alike, neighbours still run their shared edge in opposite directions, which
    // OpenMesh's half-edges need.
    for (const ObjFace &f : mesh.faces) out.add_face(index[size_t(f.a)], index[size_t(f.c)], index[size_t(f.b)]);
    return out;
}

void Ours(benchmark::State &state, BoolOpKind kind)
{
    for (auto _ : state) {
        // The constants are copied on every pass because the call takes both operands as plain
        // objects. The copying is timed here and in Cgal alike, so it weighs on both sides of the
        // ratio.
        Obj a = SphereA, b = SphereB;
        bool ok = false;
        auto result = BooleanMeshes(a, b, kind, ok, [](const QString &) {});
        // SkipWithError marks the run as failed and ends the loop at its next step; the rest of
        // this pass still runs.
        if (!result) state.SkipWithError("no result");
        benchmark::DoNotOptimize(result);
    }
}

void Cgal(benchmark::State &state, BoolOpKind kind)
{
    // The conversion to CGAL's mesh type happens once, before the loop, and so stays out of the
    // measured time.
    const CgalMesh a0 = ToCgal(SphereA), b0 = ToCgal(SphereB);
    for (auto _ : state) {
        // Corefinement inserts the intersection curves into its input meshes, so each pass needs
        // fresh copies. Reusing them would hand the second pass meshes that are already cut.
        CgalMesh a = a0, b = b0, result;
        // Any kind other than BO_OR and BO_AND ends up as the difference a minus b.
        bool done = kind == BoolOpKind::BO_OR          ? PMP::corefine_and_compute_union(a, b, result)
                    : kind == BoolOpKind::BO_AND ? PMP::corefine_and_compute_intersection(a, b, result)
                                                       : PMP::corefine_and_compute_difference(a, b, result);
        if (!done) state.SkipWithError("no result");
        benchmark::DoNotOptimize(result);
    }
}

// PrintGoals puts these names together from "BM_Ours" or "BM_Cgal" and the operation, so a renamed
// function must be renamed there too, or its ratio is looked up under a name that never ran.
void BM_OursUnion(benchmark::State &s) { Ours(s, BoolOpKind::BO_OR); }
void BM_OursIntersection(benchmark::State &s) { Ours(s, BoolOpKind::BO_AND); }
void BM_OursDifference(benchmark::State &s) { Ours(s, BoolOpKind::BO_DIFF); }
void BM_CgalUnion(benchmark::State &s) { Cgal(s, BoolOpKind::BO_OR); }
void BM_CgalIntersection(benchmark::State &s) { Cgal(s, BoolOpKind::BO_AND); }
void BM_CgalDifference(benchmark::State &s) { Cgal(s, BoolOpKind::BO_DIFF); }
BENCHMARK(BM_OursUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursIntersection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalIntersection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDifference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalDifference)->Unit(benchmark::kMillisecond);

// Four subdivisions (2.56 million faces) and one smoothing pass over the result.
void BM_OursSubdivideAndSmooth(benchmark::State &state)
{
    for (auto _ : state) {
        Obj mesh = Smooth;
        // One flag for each starting vertex, all set to 1. The same vector then goes through the
        // four subdivisions and into SmoothPass, together with the growing mesh.
        VertexFlags flags(mesh.vertices.size(), 1);
        // Every face splits at every level (a reference near 0): 10,000 x 4^4 faces.
        for (int i = 0; i < 4; ++i) SubdivideMesh(mesh, flags, 1e-30f);
        SmoothPass(mesh, flags);
        // With every face split in four at each level this shows 10,000 x 256 = 2,560,000. The
        // OpenMesh run reports the same counter, so unequal work would show in the output.
        state.counters["faces"] = double(mesh.FaceCount());
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_OursSubdivideAndSmooth)->Unit(benchmark::kMillisecond);

void BM_OpenMeshSubdivideAndSmooth(benchmark::State &state)
{
    const OmMesh start = ToOpenMesh(Smooth);
    for (auto _ : state) {
        OmMesh mesh = start;
        OpenMesh::Subdivider::Uniform::LoopT<OmMesh> loop;
        // attach adds the subdivider's working properties to the mesh and detach removes them
        // again, so the four steps have to run between the two.
        loop.attach(mesh);
        loop(4);
        loop.detach();
        // The default traits of this mesh type carry no normals. Both kinds must be requested
        // before update_normals, which computes the face normals first and the vertex normals from
        // them.
        mesh.request_vertex_normals();
        mesh.request_face_normals();
        mesh.update_normals();
        OpenMesh::Smoother::JacobiLaplaceSmootherT<OmMesh> smoother(mesh);
        // The smoother has to be initialized before smooth; the single step then stands against
        // our single SmoothPass.
        smoother.initialize(OpenMesh::Smoother::SmootherT<OmMesh>::Tangential_and_Normal,
                            OpenMesh::Smoother::SmootherT<OmMesh>::C0);
        smoother.smooth(1);
        state.counters["faces"] = double(mesh.n_faces());
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_OpenMeshSubdivideAndSmooth)->Unit(benchmark::kMillisecond);

// The tool's count change: the meshes from their copies, then I = 10, D = 2.
void BM_CountChangeI10D2(benchmark::State &state)
{
    Obj mesh = Smooth;
    TSmoothingRun run;
    // The run is given a pointer to mesh, so mesh has to stay alive and in place until End. Begin
    // and End lie outside the loop: only Recompute is measured.
    run.Begin({&mesh}, {VertexFlags(mesh.vertices.size(), 1)});
    for (auto _ : state) {
        run.Recompute(10, 2);
        benchmark::DoNotOptimize(mesh);
    }
    run.End();
}
BENCHMARK(BM_CountChangeI10D2)->Unit(benchmark::kMillisecond);

void PrintGoals(const TTimeKeeper &k)
{
    // A ratio is printed only if both times are above zero, which avoids a division by zero and
    // passes over pairs that a filter left out. For example, 30 ms against 20 ms gives 1.5, which
    // meets a goal of at most 2.
    const auto ratio = [&k](const std::string &what, const char *ours, const char *theirs, double goal) {
        if (k.Time(ours) > 0 && k.Time(theirs) > 0) PrintGoal(what, k.Time(ours) / k.Time(theirs), TGoalRelation::AtMost, goal);
    };
    for (const char *op : {"Union", "Intersection", "Difference"}) {
        const std::string ours = std::string("BM_Ours") + op, cgal = std::string("BM_Cgal") + op;
        ratio(std::string(op) + ": ours / CGAL", ours.c_str(), cgal.c_str(), 2);
    }
    ratio("subdivide 4 and smooth: ours / OpenMesh", "BM_OursSubdivideAndSmooth", "BM_OpenMeshSubdivideAndSmooth", 1);
    // The count change has no counterpart in another library, so its time is held against a fixed
    // limit instead of a ratio.
    if (const double change = k.Time("BM_CountChangeI10D2"); change > 0)
        PrintGoal("count change I 10 D 2 on 10,000 faces", change, TGoalRelation::Below, 100, " ms");
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The reporter collects the times during the run and is handed PrintGoals, which looks them up
    // by benchmark name.
    TTimeKeeper reporter(PrintGoals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
