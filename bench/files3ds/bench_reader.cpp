// Importing 3DS models with our reader and with assimp in the same run: the largest model of
// assimp-testmodels and a generated model of 500,000 triangles (eight parts, as the format's
// counts are 16-bit). Before timing, both readers must agree on the vertex and face counts.
// Both sides import up to drawable meshes with normals: assimp's importer computes the
// smoothing-group normals and unshares vertices itself, ours reads and then builds an engine
// mesh per part, which does the same. Reported: time per import of each side and the ratio
// ours / assimp (goal: at most 1).
#include "AssimpModels.h"
#include "Goal.h"
#include "engine/D3DMesh.h"
#include "engine/MyD3DApp.h"
#include "files3ds/C3DSLoader.h"
#include "files3ds/Writer3DS.h"

#include <QTemporaryDir>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr int kTriangles = 500000;
constexpr int kParts = 8;

// A grid of quads per part, with mapping coordinates; every vertex distinct.
QString GeneratedModel()
{
    static const QString path = [] {
        shkaf object;
        const int perPart = kTriangles / kParts;  // 62,500 triangles
        const int columns = 125, rows = perPart / (2 * columns);
        for (int p = 0; p < kParts; ++p) {
            Obj part;
            part.name = QStringLiteral("Part%1").arg(p);
            for (int r = 0; r <= rows; ++r)
                for (int c = 0; c <= columns; ++c) {
                    ObjVertex v;
                    v.x = float(c) * 0.01f;
                    v.y = float(p);
                    v.z = float(r) * 0.01f;
                    v.u = float(c) / columns;
                    v.v = float(r) / rows;
                    part.vertices.push_back(v);
                }
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
                    ObjFace f1, f2;
                    f1.a = a, f1.b = b, f1.c = e;
                    f2.a = a, f2.b = e, f2.c = d;
                    part.faces.push_back(f1);
                    part.faces.push_back(f2);
                }
            object.parts.push_back(std::move(part));
        }
        // Its own folder, removed at the end: another run on this machine keeps its own file.
        static const QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("500k.3ds"));
        Save3DS(object, file);
        return file;
    }();
    return path;
}

struct TCounts {
    long vertices = 0, faces = 0;
};

TCounts OurCounts(const QString &file)
{
    C3DSLoader loader;
    TCounts counts;
    if (loader.Load(file) != 1) return counts;
    for (const Obj &part : loader.Result()->parts) counts.vertices += part.VertexCount(), counts.faces += part.FaceCount();
    return counts;
}

// assimp splits meshes by material and repeats vertices per face unless asked to join them.
TCounts AssimpCounts(const QString &file, unsigned flags)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(file.toStdString(), flags);
    TCounts counts;
    if (!scene) return counts;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        counts.vertices += scene->mMeshes[i]->mNumVertices, counts.faces += scene->mMeshes[i]->mNumFaces;
    return counts;
}

std::map<std::string, double> gSeconds;

void Record(benchmark::State &state, const std::string &key, double seconds)
{
    gSeconds[key] = seconds / double(state.iterations());
    state.counters["ms_per_read"] = 1000.0 * gSeconds[key];
}

template <class F> double Timed(benchmark::State &state, F read)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        read();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total;
}

void CheckCounts(benchmark::State &state, const QString &file)
{
    const TCounts ours = OurCounts(file);
    const TCounts theirs = AssimpCounts(file, aiProcess_JoinIdenticalVertices);
    if (ours.faces != theirs.faces || ours.vertices != theirs.vertices) {
        state.SkipWithError("the readers disagree on the vertex or face count");
        std::fprintf(stderr, "%s: ours %ld vertices %ld faces, assimp %ld vertices %ld faces\n",
                     qPrintable(file), ours.vertices, ours.faces, theirs.vertices, theirs.faces);
    }
    state.counters["vertices"] = double(ours.vertices);
    state.counters["faces"] = double(ours.faces);
}

void Ours(benchmark::State &state, const QString &file, const std::string &key)
{
    CheckCounts(state, file);
    CMyD3DApp app;
    Record(state, key + "/ours", Timed(state, [&] {
               C3DSLoader loader;
               benchmark::DoNotOptimize(loader.Load(file));
               shkaf *object = loader.Result();
               for (int i = 0; object && i < int(object->parts.size()); ++i) {
                   CD3DMesh mesh(QStringLiteral("D3DMesh"));
                   if (!Succeeded(app.BuildPartMesh(&mesh, object, i))) state.SkipWithError("no engine mesh built");
                   benchmark::DoNotOptimize(mesh.Vertices.data());
               }
           }));
}

void Theirs(benchmark::State &state, const QString &file, const std::string &key)
{
    CheckCounts(state, file);
    Record(state, key + "/assimp", Timed(state, [&] {
               Assimp::Importer importer;
               benchmark::DoNotOptimize(importer.ReadFile(file.toStdString(), 0));
           }));
}

}

BENCHMARK_CAPTURE(Ours, largest_test_model, LargestTestModel(), "largest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Theirs, largest_test_model, LargestTestModel(), "largest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, generated_500k, GeneratedModel(), "500k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Theirs, generated_500k, GeneratedModel(), "500k")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char *key : {"largest", "500k"}) {
        const auto ours = gSeconds.find(std::string(key) + "/ours"), theirs = gSeconds.find(std::string(key) + "/assimp");
        if (ours != gSeconds.end() && theirs != gSeconds.end() && theirs->second > 0)
            PrintGoal(std::string(key) + ": ours / assimp import time", ours->second / theirs->second, TGoalRelation::AtMost, 1);
    }
    return 0;
}
