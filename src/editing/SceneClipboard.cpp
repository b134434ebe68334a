#include "editing/SceneClipboard.h"

#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "engine/ProjectMaterials.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "scene/ImageText.h"
#include "editing/LightShkaf.h"

#include <QMimeData>
#include <cstring>
#include <memory>
#include <set>

using InfoFurniture::MEMORY_COUNT;
using InfoFurniture::MEMORY_READ;
using InfoFurniture::MEMORY_WRITE;
using InfoFurniture::TMemoryCursor;
using SceneImage::Get;
using SceneImage::Put;

TClipboardSideImages &ClipboardSideImages()
{
    static TClipboardSideImages images;
    return images;
}

namespace {
// Visibility of every scene mesh that is no lamp marker: int32 count, then per mesh the key of
// its leaf and three int32 flags (visible, casts shadows, receives shadows).
struct TVisibility {
    int32_t key, visible, casts, receives;
};

std::vector<std::pair<CFurnitureNode *, _COMPLEXMESH *>> VisibleMeshes(CFurnitureTree *tree)
{
    std::vector<std::pair<CFurnitureNode *, _COMPLEXMESH *>> meshes;
    for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next())
        if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh && !b->m_pMesh->Flag8())
            meshes.emplace_back(it.GetNode(), AsComplexMesh(b->m_pMesh));
    return meshes;
}

uint32_t VisibilitySize(CFurnitureTree *tree) { return 4 + 16 * uint32_t(VisibleMeshes(tree).size()); }

void WriteVisibility(CFurnitureTree *tree, TMemoryCursor &cursor)
{
    const auto meshes = VisibleMeshes(tree);
    Put<int32_t>(cursor, int32_t(meshes.size()));
    for (const auto &[node, mesh] : meshes) {
        const TVisibility v{node->GetKey(), !mesh->IsHidden, !mesh->NoShadow, 1};
        cursor.Put(&v, sizeof v);
    }
}

std::vector<TVisibility> ReadVisibility(TMemoryCursor &cursor)
{
    std::vector<TVisibility> records(std::size_t(SceneImage::ReadCount(cursor, 16, "visibility count")));
    for (TVisibility &v : records) cursor.Get(&v, sizeof v);
    return records;
}

// A side image without its owner: the empty form is written; a read must find it empty.
uint32_t SideImage(const TClipboardSideImages::THook &hook, CFurnitureTree *tree, TMemoryCursor *cursor, int mode,
                   bool lengthFirst)
{
    if (hook) return hook(tree, cursor, mode);
    const uint32_t size = lengthFirst ? 8 : 4;
    if (mode == MEMORY_WRITE) {
        if (lengthFirst) Put<int32_t>(*cursor, 8);
        Put<int32_t>(*cursor, 0);
    } else if (mode == MEMORY_READ) {
        if (lengthFirst) {
            const int32_t total = Get<int32_t>(*cursor);
            if (total < 8 || std::size_t(total - 4) > cursor->Remaining()) SceneImage::ThrowDamaged("bodies of revolution");
            cursor->Skip(std::size_t(total - 4));  // nothing here can hold them
        } else if (Get<int32_t>(*cursor) != 0) {
            SceneImage::ThrowDamaged("project materials without their owner");
        }
    }
    return size;
}

// Checks the shape of the five images after the OBJECTS image without applying any of them;
// they must end exactly at the end of the image.
void CheckSideImages(TMemoryCursor cursor)
{
    const uint32_t lamps = Get<uint32_t>(cursor) & 0xFFFF;
    cursor.Skip(std::size_t(lamps) * LightShkaf::RecordSize);
    cursor.Skip(16 * std::size_t(SceneImage::ReadCount(cursor, 16, "visibility count")));
    TakeProjectMaterials(cursor);
    const int32_t total = Get<int32_t>(cursor);
    if (total < 8) SceneImage::ThrowDamaged("bodies of revolution");
    cursor.Skip(std::size_t(total - 4));
    // The information tree image has the same frame with or without its owner: byte, size, block.
    Get<uint8_t>(cursor);
    const int32_t size = Get<int32_t>(cursor);
    if (size < 0) SceneImage::ThrowDamaged("information tree size");
    cursor.Skip(std::size_t(size));
    if (!cursor.AtEnd()) SceneImage::ThrowDamaged("bytes after the last image");
}

// Takes a refused paste back: every top-level node and lamp that was not there before goes,
// with its information node and engine meshes.
void RemoveAdded(CFurnitureTree *tree, const std::set<CFurnitureNode *> &before, std::size_t lampsBefore)
{
    if (TLamps *lamps = LampsOf(tree)) lamps->DropFrom(lampsBefore);
    std::vector<CFurnitureNode *> added;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (!before.count(n)) added.push_back(n);
    for (CFurnitureNode *node : added) tree->RemoveWithInfoAndMeshes(node->GetKey());
}
}

SceneClipboard::SceneClipboard(CFurnitureTree *tree, CMyD3DApp *app) : Tree(tree), App(app) {}

QByteArray SceneClipboard::CopyImage()
{
    const auto &side = ClipboardSideImages();
    const int64_t size = int64_t(Tree->MemorySize(Options)) + LightsImageSize(LampsOf(Tree), true) + VisibilitySize(Tree) +
                         ProjectMaterialsSize() +
                         SideImage(side.BodiesOfRevolution, Tree, nullptr, MEMORY_COUNT, true) +
                         MemoryInfoTree(Tree, nullptr, MEMORY_COUNT, 1);
    NK_CHECK(size <= INT32_MAX);
    Size = int32_t(size);
    QByteArray image(Size, 0);
    TMemoryCursor cursor = TMemoryCursor::ForWrite(image);
    // The lamps are taken while the selection still stands: writing the objects releases the
    // controller, not the tree's selection.
    QByteArray lamps(LightsImageSize(LampsOf(Tree), true), 0);
    TMemoryCursor lampCursor = TMemoryCursor::ForWrite(lamps);
    WriteLights(lampCursor, LampsOf(Tree), true);
    Tree->WriteObjects(cursor, Options);
    cursor.Put(lamps.constData(), std::size_t(lamps.size()));
    WriteVisibility(Tree, cursor);
    WriteProjectMaterials(cursor);
    SideImage(side.BodiesOfRevolution, Tree, &cursor, MEMORY_WRITE, true);
    MemoryInfoTree(Tree, &cursor, MEMORY_WRITE, 1);
    NK_CHECK(cursor.AtEnd());
    return image;
}

void SceneClipboard::PasteImage(const QByteArray &image)
{
    // Every reader is bounded by the image's real length.
    TMemoryCursor cursor = TMemoryCursor::ForRead(image);
    Size = int32_t(image.size());
    const CFurnitureTree::TInformationPaused paused(*Tree);

    std::set<CFurnitureNode *> before;
    for (CFurnitureNode *n = Tree->GetFirst(); n; n = n->GetNext()) before.insert(n);
    const TLamps *lamps = LampsOf(Tree);
    const std::size_t lampsBefore = lamps ? lamps->size() : 0;
    // A paste only adds: fresh keys, whatever the options word of the image says. A refused
    // objects image takes itself back.
    Tree->ReadObjects(cursor, CFurnitureTree::FreshKeys, 0);
    std::vector<CFurnitureNode *> pasted;
    for (CFurnitureNode *node : Tree->ReadList())
        if (Tree->GetTopLevelNode(node) == node) pasted.push_back(node);
    try {
        CheckSideImages(cursor);
        ApplySideImages(cursor);
    } catch (...) {
        // Nothing of a refused image stays: objects, lamps and information nodes go again.
        RemoveAdded(Tree, before, lampsBefore);
        throw;
    }

    // One undo step brings the pasted objects away again.
    UndoRedo::BeginAdd(1, TranslateText(QStringLiteral("Вставить")));
    for (CFurnitureNode *node : pasted) Tree->AddUndoNodeCreated(1, node, CFurnitureTree::WholeNode);
    const auto render = [app = App](UndoRedo::TCAUndoRedo *) {
        if (app) app->Render();
    };
    UndoRedo::EndAddWithHooks(render, render);
    if (App) App->Render();
}

void SceneClipboard::ApplySideImages(TMemoryCursor &cursor)
{
    // Keys of the pasted nodes as the image stored them (lamps and side data name those).
    std::vector<int32_t> storedKeys;
    {
        // The marker keys of the lamp records that this paste renumbered.
        TMemoryCursor probe = cursor;
        const uint32_t lamps = Get<uint32_t>(probe) & 0xFFFF;
        for (uint32_t i = 0; i < lamps; ++i) {
            probe.Skip(107);
            for (int k = 0; k < 2; ++k) {
                const int32_t key = Get<int32_t>(probe);
                if (key && Tree->HasKeyMapping(uint32_t(key))) storedKeys.push_back(key);
            }
        }
    }
    ReadLights(cursor, LampsOf(Tree), App, Tree, &storedKeys);
    for (const TVisibility &v : ReadVisibility(cursor)) {
        if (!Tree->HasKeyMapping(uint32_t(v.key))) continue;  // only the pasted objects
        CFurnitureNode *leaf = Tree->FindNodeByKey(int32_t(Tree->TranslateKey(uint32_t(v.key))));
        CFurnitureBrush *b = leaf && leaf->IsChild() ? leaf->GetData() : nullptr;
        if (!b || !b->m_pMesh || !App) continue;
        auto *mesh = AsComplexMesh(b->m_pMesh);
        if (v.visible) App->ShowMesh(mesh);
        else App->HideMesh(mesh);
        mesh->NoShadow = !v.casts;
    }
    const auto &side = ClipboardSideImages();
    std::vector<ElemMat> materials = TakeProjectMaterials(cursor);
    SideImage(side.BodiesOfRevolution, Tree, &cursor, MEMORY_READ, true);
    MemoryInfoTree(Tree, &cursor, MEMORY_READ, 1);
    if (!cursor.AtEnd()) SceneImage::ThrowDamaged("bytes after the last image");
    // Only an accepted paste adds its materials; the pasted objects take them.
    MergeProjectMaterials(std::move(materials));
    if (App)
        for (CFurnitureNode *node : Tree->ReadList())
            if (Tree->GetTopLevelNode(node) == node) RefreshNodeFromSceneMaterials(*App, node);
}

std::unique_ptr<QMimeData> SceneClipboard::CopyMimeData()
{
    const QByteArray image = CopyImage();
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(InfoFormat), image);
    const int32_t size = int32_t(image.size());
    data->setData(QString::fromLatin1(DataFormat), QByteArray(reinterpret_cast<const char *>(&size), 4));
    return data;
}

bool SceneClipboard::PasteMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(InfoFormat))) return false;
    const QByteArray image = data->data(QString::fromLatin1(InfoFormat));
    const QByteArray length = data->data(QString::fromLatin1(DataFormat));
    int32_t declared = -1;
    if (length.size() == 4) std::memcpy(&declared, length.constData(), 4);
    // The stated length must be the data's own.
    if (declared != int32_t(image.size()))
        throw NkDamagedData(TranslateText(QStringLiteral("Буфер обмена не содержит объектов сцены !")));
    PasteImage(image);
    return true;
}
