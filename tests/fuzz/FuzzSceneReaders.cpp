// Fuzz entries of the readers that bring objects, lamps, walls and drawings into a scene: the
// walls chunk, the lamps chunk, product model streams, the bodies image, stored sketches and
// light schemes.
#include "FuzzTargets.h"
#include "FuzzCheck.h"

#include "../sketcher/SketchFixture.h"
#include "../walls/WallFixture.h"
#include "SceneTestUtil.h"
#include "editing/LightShkaf.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Serialization/MemoryCursor.h"
#include "infotree/InfoRegistry.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureTree.h"
#include "sketcher/SketchArray.h"
#include "viewtools/LightSchemes.h"
#include "viewtools/Rotator.h"

#include <cstdio>

using InfoFurniture::TMemoryCursor;

namespace Fuzz {

// The application is built on the first call and stays for the whole process, so all inputs of a
// run share one engine, while trees, lamps and lists are made anew for each input.
CMyD3DApp &EngineApp()
{
    static CMyD3DApp app;
    return app;
}

// The two leaves get fixed keys, so an input can name a product of the scene on purpose: the seeds
// write FirstLeafKey and SecondLeafKey into lamp records and bodies.
TEngineScene::TEngineScene() : Tree(&EngineApp()), LampsProvided(ProvideLamps(Tree, Lamps))
{
    AddLeaf(Tree, 0, 1, QStringLiteral("A"))->SetKey(FirstLeafKey);
    AddLeaf(Tree, 2, 3, QStringLiteral("B"))->SetKey(SecondLeafKey);
}


// Run after a read, accepted or refused, to see that both leaves still stand under their keys with
// their names. Finding does not return (its handler throws, or it aborts), so a null node never
// reaches the checks below it.
void TEngineScene::CheckProducts()
{
    for (const auto &[key, name] : {std::pair{FirstLeafKey, "A"}, std::pair{SecondLeafKey, "B"}}) {
        CFurnitureNode *node = Tree.FindNodeByKey(key);
        if (!node) Finding("a read deleted a product of the scene");
        if (node->GetAbout()->m_Product.name != QLatin1String(name)) Finding("a read renamed a product of the scene");
        if (Tree.GetNodeFlag8(node)) Finding("a read made a product a lamp marker");
    }
}

void WallsChunk(const uint8_t *data, std::size_t size)
{
    TFakeTopView view;
    // The list starts empty, so any wall counted after a refusal is one the failed read left.
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    CWallList::SetCurrent(&list);
    bool read = false;
    Refusable([&] {
        auto cursor = TMemoryCursor::ForRead(data, size);
        list.Read(cursor);
        // Reached only if Read did not throw; a refusal leaves the flag false.
        read = true;
    });
    if (!read && list.GetWallCount() != 0) Finding("a refused walls chunk left walls");
    // What was read writes and reads again.
    if (read) {
        const QByteArray image = list.Image();
        CWallList again(&view.services, 0.24f, 2.8f, false, 0);
        // Not Refusable here: these bytes come from the list's own Image, so refusing them is
        // itself a finding.
        try {
            auto cursor = TMemoryCursor::ForRead(image);
            again.Read(cursor);
        } catch (const NkError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            Finding("walls that were read do not read back");
        }
        if (again.GetWallCount() != list.GetWallCount()) Finding("walls that were read do not read back whole");
    }
    // The current list is a pointer to a local, so it is cleared before that local goes out of
    // scope.
    CWallList::SetCurrent(nullptr);
}

// An objects image read as the project reads it (the keys kept), then its lamps.
void LampsChunk(const uint8_t *data, std::size_t size)
{
    TEngineScene scene;
    const int before = scene.Tree.Count();
    auto cursor = TMemoryCursor::ForRead(data, size);
    bool objects = false;
    Refusable([&] {
        scene.Tree.ReadObjects(cursor, CFurnitureTree::FreshKeys, 6);
        objects = true;
    });
    if (!objects) return;
    const int afterObjects = scene.Tree.Count();
    bool read = false;
    Refusable([&] {
        // Goes on with the same cursor, so the lamps are expected right where the objects ended.
        ReadLights(cursor, &scene.Lamps, &EngineApp(), &scene.Tree);
        read = true;
    });
    // Measured from the count after the objects, which were already accepted. With 2 leaves and 3
    // objects read, a refused lamps image must leave 5 nodes, not 2.
    if (!read && (!scene.Lamps.empty() || scene.Tree.Count() != afterObjects))
        Finding("a refused lamps image changed the scene");
    if (scene.Tree.Count() < before) Finding("a lamps image removed objects");
    scene.CheckProducts();
}

void ProductModel(const uint8_t *data, std::size_t size)
{
    static bool enabled = [] {
        InfoFurniture::EnableInfoTrees();
        return true;
    }();
    (void)enabled;
    // A row names the format of its stream: the older one (5) or the current one.
    for (uint16_t formatVersion : {uint16_t(5), uint16_t(6)}) {
        // A new scene for each format, so nothing the first pass read can sway the second.
        TEngineScene scene;
        const int before = scene.Tree.Count();
        auto cursor = TMemoryCursor::ForRead(data, size);
        bool read = false;
        Refusable([&] {
            Objects::ReadModel(&scene.Tree, cursor, formatVersion);
            read = true;
        });
        // Stricter than the lamps chunk: objects and lamps are one stream here, so a refusal must
        // also take back the objects already added.
        if (!read && (!scene.Lamps.empty() || scene.Tree.Count() != before))
            Finding("a refused product model changed the scene");
        scene.CheckProducts();
        WriteBack(scene.Tree);
    }
}

void BodiesImage(const uint8_t *data, std::size_t size)
{
    TEngineScene scene;
    CCamera camera(&EngineApp());
    ViewTools::TRotatorList list({});
    list.Tree = &scene.Tree;
    list.ActiveCamera = [&camera] { return &camera; };
    std::size_t used = 0;
    // Refusal comes as a false result, not as an exception.
    if (!list.ReadImage(reinterpret_cast<const char *>(data), size, used)) {
        if (!list.Bodies().empty()) Finding("a refused bodies image left bodies");
        return;
    }
    // A copy, so the loop does not depend on the list while Load and BuildBody work on it.
    if (used > size) Finding("a bodies image used more bytes than it has");
    // Every body rebuilds on its node, as selecting it and changing a parameter does.
    const std::vector<ViewTools::TRotorBody> bodies = list.Bodies();
    // At most four bodies are rebuilt, which bounds the work for one input.
    for (std::size_t i = 0; i < bodies.size() && i < 4; ++i) {
        list.Load(bodies[i].Key);
        Refusable([&] { list.BuildBody(); });
    }
    WriteBack(scene.Tree);
}

void StoredSketch(const uint8_t *data, std::size_t size)
{
    TFakeHost host;
    TSketch sketch(&host, 1.0, 0.0, 0.0, 1.0);
    bool read = false;
    Refusable([&] {
        TSketchImageReader reader(reinterpret_cast<const char *>(data), qsizetype(size));
        sketch.ReadImage(reader);
        read = true;
    });
    if (!read) {
        if (sketch.MainGraph()->FNodes->Count != 0) Finding("a refused sketch left nodes");
        return;
    }
    sketch.Enter();
    sketch.ShowAll();
    // What the reader accepts, the writer writes so that it reads back the same.
    QByteArray first;
    sketch.WriteImage(first);
    TSketch again(&host, 1.0, 0.0, 0.0, 1.0);
    try {
        TSketchImageReader reader(first.constData(), first.size());
        again.ReadImage(reader);
    } catch (const NkError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        Finding("a sketch that was read does not read back");
    }
    QByteArray second;
    again.WriteImage(second);
    // Compares the two written images, not the input, so an accepted input may differ from the
    // writer's own form.
    if (second != first) Finding("a sketch read back writes other bytes");
}

void LightSchemes(const uint8_t *data, std::size_t size)
{
    ViewTools::TLightSchemes schemes;
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!schemes.Parse(image)) {
        if (!schemes.Schemes.empty()) Finding("a refused light scheme file left schemes");
        return;
    }
    const QByteArray written = schemes.Serialize();
    ViewTools::TLightSchemes again;
    // Serialize is called on the second object only once Parse has accepted the bytes.
    if (!again.Parse(written) || again.Serialize() != written) Finding("light schemes do not read back");
}

}
