/*
 * Feeds arbitrary bytes to one reader at a time and then checks what the reader left behind. Reads
 * run mostly inside Refusable, so a refusal ends that step and the checks after it still run on
 * whatever state remains. Targets that fill a tree also send it through WriteBack, which turns a
 * failure to save into a finding. Scenes and documents are built anew for each input, while the
 * application, its cameras, the undo stack and the temporary folder are static and carry over
 * between inputs. Targets() maps names to these functions for the caller to choose from.
 */
#include "FuzzTargets.h"
#include "FuzzCheck.h"

#include "SceneTestUtil.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "files3ds/C3DSLoader.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/LegacyProject.h"
#include "mainwindow/ProjectDocument.h"
#include "project/OrderInfo.h"
#include "project/ProjectFile.h"
#include "project/ProjectPayloads.h"
#include "editing/SceneClipboard.h"
#include "startup/Translation.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using InfoFurniture::TMemoryCursor;

namespace Fuzz {

// Sizes a buffer with MemorySize and writes into exactly that many bytes, with the same argument 1
// in both calls. If 500 bytes are counted and the write stops at 480, the cursor is not at its end
// and that is a finding. An NkError counts as a finding here, not as a refusal, because the tree
// is already in memory.
void WriteBack(CFurnitureTree &tree)
{
    try {
        QByteArray image(tree.MemorySize(1), '\0');
        auto cursor = TMemoryCursor::ForWrite(image);
        tree.WriteObjects(cursor, 1);
        if (!cursor.AtEnd()) Finding("objects image shorter than its count");
    } catch (const NkError &e) {
        // The message is printed first because Finding aborts by default and the reason would be
        // lost.
        std::fprintf(stderr, "%s\n", e.what());
        Finding("a tree that was read cannot be written");
    }
}

namespace {
// Engine must stay declared before Tree: the tree receives its address on construction, and
// reverse destruction order lets the engine outlive the tree.
struct TFixedScene {
    FakeEngine Engine;
    CFurnitureTree Tree{&Engine};
    TFixedScene()
    {
        // Fixed keys let a stored image refer to leaves that already exist, so collisions with
        // present objects are reached too.
        AddLeaf(Tree, 0, 1, QStringLiteral("A"))->SetKey(FirstLeafKey);
        AddLeaf(Tree, 2, 3, QStringLiteral("B"))->SetKey(SecondLeafKey);
    }
};

QString TempPath(const char *name)
{
    // One folder serves the whole process and is deleted when the static is destroyed at exit. The
    // same name gives the same path on every call.
    static QTemporaryDir dir;
    return dir.path() + QLatin1Char('/') + QLatin1String(name);
}
}

void Files3DS(const uint8_t *data, std::size_t size)
{
    C3DSLoader loader;
    Refusable([&] { loader.LoadFromBytes(Bytes(data, size)); });
    // A model that was read must be usable as an object: its groups name its own faces.
    for (const Obj &part : loader.Result()->parts) {
        // This also runs after a refused load, so parts kept from a partial read must hold up as
        // well. With 12 faces, indices 0 to 11 pass, while -1 and 12 are findings.
        for (int32_t g = 0; g < part.MaterialCount(); ++g)
            for (int32_t index : part.materials[g].indices)
                if (index < 0 || index >= part.FaceCount()) Finding("material group names a missing face");
        // Smoothing groups are optional, but when present there must be one entry for each face.
        if (part.smoothingGroups && part.smoothingGroups->size() != part.faces.size())
            Finding("smoothing groups of another face list");
    }
}

void ProjectContainer(const uint8_t *data, std::size_t size)
{
    const QByteArray file = Bytes(data, size);
    Refusable([&] {
        for (const Project::TChunk &chunk : Project::SplitChunks(file)) {
            auto cursor = TMemoryCursor::ForRead(chunk.Payload);
            // The inner Refusable confines a refusal to its own chunk, so the chunks after it are
            // still read. The outer one covers a refusal by SplitChunks itself.
            Refusable([&] {
                if (chunk.Tag == Project::TAG_GLOCAME) Project::TViewCameras().Read(cursor);
                else if (chunk.Tag == Project::TAG_PROJOPT) Project::TProjectOptions().Read(cursor, uint32_t(chunk.Payload.size()));
                else if (chunk.Tag == Project::TAG_SALONIN) Project::TOrderInfo().Read(cursor);
            });
        }
    });
    // The same bytes also go through the complete container loader, whatever became of the
    // separate chunks.
    Project::TProjectFile container;
    Refusable([&] { container.LoadImage(file); });
}

void DocumentLoad(const uint8_t *data, std::size_t size)
{
    // Built once and reused for every input. Statics are destroyed in reverse order, so the
    // cameras go before the application they point to.
    static CMyD3DApp app;
    static std::array<std::unique_ptr<CCamera>, 4> cameras;
    static std::array<CCamera *, 4> views{};
    // The first pass of the loop fills cameras[0], so this setup runs only for the first input.
    if (!cameras[0]) {
        app.ViewCount = 4;
        for (uint32_t i = 0; i < 4; ++i) {
            app.Views[i].Rect = RECT{0, 0, 400, 300};
            cameras[i] = std::make_unique<CCamera>(&app);
            views[i] = cameras[i].get();
            app.SetViewCamera(i, views[i]);
        }
    }
    TProjectDocument document(app, views);
    // The reference is taken before the load and used after it, so loading has to fill this tree
    // object and not replace it.
    CFurnitureTree &tree = document.DocumentTree();
    Refusable([&] { document.LoadImage(Bytes(data, size)); });
    // Runs after a refused load too: whatever the document then holds must still be writable.
    // WriteImage below may refuse, but WriteBack may not.
    WriteBack(tree);
    Refusable([&] { document.File.WriteImage(); });
}

void ObjectsImage(const uint8_t *data, std::size_t size)
{
    const QByteArray image = Bytes(data, size);
    // The image is read into two separate scenes, first with its stored keys and then with fresh
    // ones. Only the fresh-key pass demands that the count never drops, since stored keys may name
    // leaves already there.
    for (uint32_t extra : {0u, uint32_t(CFurnitureTree::FreshKeys)}) {
        TFixedScene scene;
        auto cursor = TMemoryCursor::ForRead(image);
        const int before = scene.Tree.Count();
        bool read = false;
        Refusable([&] {
            scene.Tree.ReadObjects(cursor, extra, 6);
            // Reached only if ReadObjects returned normally, so the flag tells a refusal from a
            // completed read.
            read = true;
        });
        if (!read && scene.Tree.Count() != before) Finding("a refused objects image changed the tree");
        if (extra && scene.Tree.Count() < before) Finding("fresh keys replaced objects");
        WriteBack(scene.Tree);
        // Every leaf owns its mesh.
        std::set<ISceneMesh *> meshes;
        // insert reports false for a pointer already in the set, which means an earlier leaf holds
        // the same mesh. Leaves without a mesh are skipped.
        for (CFurnitureIterator it(scene.Tree.GetFirst()); !it.Done(); it.Next())
            if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh && !meshes.insert(b->m_pMesh).second)
                Finding("two leaves share one mesh");
    }
}

void InfTreeImage(const uint8_t *data, std::size_t size)
{
    // The initializer of a function-local static runs once per process, so info trees are enabled
    // on the first input only.
    static bool enabled = [] {
        InfoFurniture::EnableInfoTrees();
        return true;
    }();
    (void)enabled;
    TFixedScene scene;
    InfoFurniture::CreateInfoTree(&scene.Tree);
    // Nodes are analysed before the read, so the image meets an info tree that already has
    // content.
    for (CFurnitureNode *n = scene.Tree.GetFirst(); n; n = n->GetNext())
        InfoFurniture::AnalyseInfoNode(&scene.Tree, n->GetKey());
    const QByteArray image = Bytes(data, size);
    auto cursor = TMemoryCursor::ForRead(image);
    Refusable([&] { InfoFurniture::InfoTreeRead(&scene.Tree, cursor, 0); });
    // A separate Refusable, so writing is tried even when the read was refused.
    Refusable([&] {
        QByteArray out(InfoFurniture::InfoTreeStreamSize(&scene.Tree, 0), '\0');
        auto writer = TMemoryCursor::ForWrite(out);
        InfoFurniture::InfoTreeWrite(&scene.Tree, writer, 0);
    });
}

namespace {
struct TFuzzBlock : InfoFurniture::TBlockInfoMemory {
    using TBlockInfoMemory::TBlockInfoMemory;
    int32_t Number = 0;
    double Real = 0;
    QString Text;
    uint64_t Id = 0;
    // One lambda describes the fields for counting, writing and reading alike, so the order of
    // these calls has to stay the same for all modes.
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        return InfoFurniture::MemoryBlock(cursor, mode, options, "TFuzzBlock", 2, [&](InfoFurniture::TInfoMemory &m) {
            m.Identity(Id);
            m.Field(Number);
            m.Field(Real, 0x1);
            m.String(Text);
        });
    }
};
}

void BlockSerialization(const uint8_t *data, std::size_t size)
{
    const QByteArray image = Bytes(data, size);
    TFuzzBlock a(QStringLiteral("A")), b(QStringLiteral("B"));
    InfoFurniture::TKeptSubBlocks kept;
    {
        auto cursor = TMemoryCursor::ForRead(image);
        Refusable([&] { InfoFurniture::MemorySubBlockContainer(&cursor, InfoFurniture::MEMORY_READ, 0x1, {&a, &b}, &kept); });
    }
    {
        // A new cursor starts again at the first byte: the bytes just read as a container are now
        // read as a single block. Block a therefore carries the outcome of both reads into the
        // write below.
        auto cursor = TMemoryCursor::ForRead(image);
        Refusable([&] { a.Memory(&cursor, InfoFurniture::MEMORY_READ, 0x1); });
    }
    // What was read (kept sub-blocks too) writes again with the counted size.
    Refusable([&] {
        // A null cursor goes with the counting mode. Blocks, options and kept must be the same in
        // the count and the write, or the buffer size would not fit.
        const uint32_t counted = InfoFurniture::MemorySubBlockContainer(nullptr, InfoFurniture::MEMORY_COUNT, 0x1, {&a, &b}, &kept);
        QByteArray out(qsizetype(counted), '\0');
        auto writer = TMemoryCursor::ForWrite(out);
        InfoFurniture::MemorySubBlockContainer(&writer, InfoFurniture::MEMORY_WRITE, 0x1, {&a, &b}, &kept);
        if (!writer.AtEnd()) Finding("sub-block container shorter than its count");
    });
}

void LegacyProject(const uint8_t *data, std::size_t size)
{
    TLegacyProjectReader reader(Bytes(data, size));
    // The handler must be set before Read, which reports the objects through it. QChar() is the
    // character U+0000, so contains looks for an embedded zero.
    reader.OnObject = [](TLegacyObject &object) {
        if (object.Name.contains(QChar()) || object.Record.modelFile.contains(QChar()))
            Finding("a zero byte reached a text");
    };
    Refusable([&] { reader.Read(); });
}

void Dictionary(const uint8_t *data, std::size_t size)
{
    CTranslationCoder coder;
    // Load reports refusal by returning false. The coder must then be empty: no entries, and not
    // even language 0 can be activated.
    if (!coder.Load(Bytes(data, size))) {
        if (coder.EntryCount() != 0 || coder.Activate(0)) Finding("a refused dictionary left entries");
        return;
    }
    for (quint32 l = 0; l < coder.LanguageCount(); ++l) {
        if (!coder.Activate(int(l))) Finding("a language of the dictionary cannot be chosen");
        // At most four keys are looked up per language: with 10 entries, keys 0 to 3. The results
        // are ignored, as only the lookup itself is exercised.
        for (quint32 e = 0; e < coder.EntryCount() && e < 4; ++e) coder.Find(coder.Key(e));
    }
}

void IniFile(const uint8_t *data, std::size_t size)
{
    const QString path = TempPath("fuzz.ini");
    {
        QFile f(path);
        // Truncate removes the tail of a longer earlier input. The enclosing block closes the
        // file, and so flushes it, before TIniFile opens the path.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TIniFile ini(path);
    for (const QString &section : ini.ReadSections())
        for (const QString &key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key)) Finding("a listed key cannot be found");
            // The values are ignored; the point is converting arbitrary text to numbers. No
            // Refusable surrounds these calls, so the INI reader is expected to take any bytes
            // without throwing.
            ini.ReadFloat(section, key, 0);
            ini.ReadInteger(section, key, 0);
        }
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("Value"));
    TIniFile again(path);
    // A second object reads the key while ini still exists, so the write must be visible without
    // waiting for its destructor. The lower-case names require lookup to ignore case; otherwise
    // the empty default comes back.
    if (again.ReadString(QStringLiteral("fuzz"), QStringLiteral("key"), {}) != QStringLiteral("Value"))
        Finding("a written key does not read back");
}

void ScenePaste(const uint8_t *data, std::size_t size)
{
    static bool made = [] {
        UndoRedo::CreateUndoStack(100);
        return true;
    }();
    (void)made;
    // The stack outlives each input, so it is emptied first and CanUndo below speaks only of this
    // paste.
    UndoRedo::ClearUndo();
    // On the engine: the pasted lamps are made and bound.
    TEngineScene scene;
    const int before = scene.Tree.Count();
    SceneClipboard clipboard(&scene.Tree, &EngineApp());
    bool pasted = false;
    Refusable([&] {
        clipboard.PasteImage(Bytes(data, size));
        pasted = true;
    });
    if (scene.Tree.Count() < before) Finding("a paste removed objects");
    scene.CheckProducts();
    if (!pasted) {
        // A refused paste must be all or nothing: the same count as before and no undo step.
        if (scene.Tree.Count() != before) Finding("a refused paste left objects");
        if (UndoRedo::CanUndo()) Finding("a refused paste recorded an undo step");
        return;
    }
    // Written before the undo, while the pasted objects are still in the tree.
    WriteBack(scene.Tree);
    try {
        if (UndoRedo::CanUndo() && !UndoRedo::Undo()) Finding("the paste cannot be undone");
    } catch (const NkError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        Finding("the paste cannot be undone");
    }
    // Also holds when no step was recorded: with 2 objects before and 5 after the paste, undo must
    // return to 2, and a paste without a step must not have changed the count.
    if (scene.Tree.Count() != before) Finding("undo of a paste left objects");
    // Leaves no steps on the static stack once this local scene is gone.
    UndoRedo::ClearUndo();
}

const std::map<std::string, TTarget> &Targets()
{
    // Built on the first call and kept until exit, so the returned reference stays valid. Names
    // must be unique, since a map keeps just one target for a repeated name.
    static const std::map<std::string, TTarget> targets{
        {"3ds", Files3DS},          {"project", ProjectContainer}, {"document", DocumentLoad},
        {"objects", ObjectsImage},  {"inftree", InfTreeImage},     {"blocks", BlockSerialization},
        {"legacy", LegacyProject},  {"dictionary", Dictionary},    {"ini", IniFile},
        {"paste", ScenePaste},      {"walls", WallsChunk},         {"lamps", LampsChunk},
        {"model", ProductModel},    {"bodies", BodiesImage},       {"sketch", StoredSketch},
        {"schemes", LightSchemes},  {"rowblocks", RowBlocks},      {"update", UpdateFolder},
        {"exchange", ExchangeFile}, {"patch", PatchFile},          {"database", DatabaseFile},
        {"online", OnlineReply},    {"settings", SettingsIni},
        {"fittingdata", FittingData}, {"pattern", PatternBlob},
        {"ambient", AmbientChunk},
        {"avi", MovieClip},
        {"token", KeywordTokens},   {"scenewords", SceneWords},
        {"booleans", Booleans},     {"smoothing", Smoothing},      {"text3d", Text3D},
        {"drafts", DraftsChunk},
        {"dimensions", DimensionsChunk},
        {"prices", PriceLines},     {"masters", ReportMaster},     {"worktable", WorkTable},
        {"regimes", InfTreeRegimes}, {"wholedoc", WholeDocument},
        {"cupboard", CupboardBlock},
        {"cupboardtree", CupboardTree},
    };
    return targets;
}

}
