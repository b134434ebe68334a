// The OBJECTS image of a scene tree: an options word, then one record per top-level node,
// groups with their children, in chain order.
#include "scene/FurnitureTree.h"

#include <QScopeGuard>

#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "scene/ImageText.h"
#include "scene/SceneMath.h"

#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

using InfoFurniture::MEMORY_COUNT;
using InfoFurniture::MEMORY_READ;
using InfoFurniture::MEMORY_WRITE;
using InfoFurniture::TMemoryCursor;
using namespace SceneImage;

namespace {
constexpr char TagLeaf[4] = {'D', 'A', 'T', '.'};
constexpr char TagGroup[4] = {'I', 'N', 'F', '.'};
constexpr char TagGroupEnd[4] = {'G', 'R', 'P', '.'};
constexpr int32_t MaterialRecordSize = sizeof(MATERIALRECORD);
constexpr int32_t ExtensionVersion = 2;

bool PeekIs(const TMemoryCursor &cursor, const char tag[4])
{
    return cursor.Remaining() >= 4 && std::memcmp(cursor.Pos(), tag, 4) == 0;
}
bool PeekMarker(const TMemoryCursor &cursor)
{
    uint32_t marker;
    if (cursor.Remaining() < 4) return false;
    std::memcpy(&marker, cursor.Pos(), 4);
    return marker == CFurnitureTree::EndMarker;
}

ISceneMesh *MeshOf(CFurnitureNode *node)
{
    CFurnitureBrush *data = node->IsChild() ? node->GetData() : nullptr;
    return data ? data->m_pMesh : nullptr;
}
int MaterialGroupCount(CFurnitureNode *leaf)
{
    // A leaf without a mesh stores the one default group of an empty engine mesh.
    ISceneMesh *mesh = MeshOf(leaf);
    return mesh ? mesh->MaterialCount() : 1;
}

// The record an engine mesh made from the object would hold for a group: the colours of the
// material table entry the shown part's group names (as the engine applies them), else the
// engine's defaults (white for the first group). A tree without engine meshes (the catalogue
// tool, headless writes) stores these, so that its objects read back in their colours.
MATERIALRECORD PartGroupRecord(const shkaf &object, int group)
{
    MATERIALRECORD record;
    if (group == 0) std::fill_n(record.Material, 4, 1.0f); // the diffuse of a new mesh's first group
    if (object.parts.empty() || group < 0) return record;
    const Obj &part = object.parts[0];
    // A part without groups gets one over all faces, coloured by the table's default entry
    // when the table is empty.
    const MaterialStruct fallback;
    const MaterialStruct *entry = nullptr;
    if (part.materials.Count() == 0) {
        if (group == 0 && object.materials.empty()) entry = &fallback;
    } else if (group < part.materials.Count()) {
        const QString &name = part.materials[group].name;
        const auto found = std::find_if(object.materials.begin(), object.materials.end(), [&](const MaterialStruct &e) {
            return e.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != object.materials.end()) entry = &*found;
    }
    if (!entry) return record;
    const auto &c = entry->colours;
    const float t = float(int8_t(c[10])) / 100;
    // Material holds diffuse, ambient, specular, emissive (r, g, b, a each), then power.
    const int from[3] = {3, 0, 6};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) record.Material[4 * k + j] = c[std::size_t(from[k] + j)] / 255.0f;
        record.Material[4 * k + 3] = 1 - t;
    }
    record.Glossiness = float(int8_t(c[9])) / 100;
    record.Material[16] = record.Glossiness;
    record.Transparence = t;
    return record;
}

// A default-made record (black, no alpha) is what a tree without engine meshes stored before
// it wrote its objects' own colours: it says nothing, and the mesh keeps its part's colours.
bool IsEmptyRecord(const MATERIALRECORD &record)
{
    static const MATERIALRECORD empty{};
    return std::memcmp(&record, &empty, sizeof record) == 0;
}

}

uint32_t MemoryInfoTree(CFurnitureTree *tree, TMemoryCursor *cursor, int mode, uint32_t option)
{
    if (ISceneInformation *information = tree->Information()) return information->MemoryImage(*tree, cursor, mode, option);
    if (mode == MEMORY_WRITE) {
        Put<uint8_t>(*cursor, 0);
        Put<int32_t>(*cursor, 0);
    } else if (mode == MEMORY_READ) {
        Get<uint8_t>(*cursor);
        const int32_t size = Get<int32_t>(*cursor);
        if (size < 0) ThrowDamaged("information tree size");
        cursor->Skip(static_cast<std::size_t>(size));
    }
    return 5;
}

namespace {
// The empty LGHTSRC image of a scene without lamps.
uint32_t MemoryLights(CFurnitureTree *tree, TMemoryCursor *cursor, int mode, bool selectedOnly)
{
    if (ISceneChunkOwner *owner = tree->ChunkOwner(LightSourcesChunk)) return owner->MemoryChunk(*tree, cursor, mode, selectedOnly);
    if (mode == MEMORY_WRITE) Put<int32_t>(*cursor, 0);
    else if (mode == MEMORY_READ) cursor->Skip(115u * (Get<uint32_t>(*cursor) & 0xFFFF));
    return 4;
}
}

uint32_t CFurnitureTree::TranslateKey(uint32_t stored) const
{
    if (OnTranslateKey) {
        const int32_t answer = OnTranslateKey(stored);
        if (answer >= 0) return static_cast<uint32_t>(answer);
    }
    const auto it = m_KeyMap.find(stored);
    return it != m_KeyMap.end() ? it->second : stored;
}

bool CFurnitureTree::PassesTopFilter(CFurnitureNode *node, uint32_t options) const
{
    if (!(options & SelectedOnly) || IsSelected(node)) return true;
    return node->GetInfoNode() && m_Notices.HeldBySelection.Fire(const_cast<CFurnitureTree &>(*this), *node);
}

bool CFurnitureTree::Filtered(CFurnitureNode *node, uint32_t options) const
{
    if ((options & SkipInternal) && node->GetAbout()->m_Product.name.startsWith(QChar(10))) return true;
    if (options & SkipHidden) {
        if (ISceneMesh *mesh = MeshOf(node); mesh && mesh->Hidden()) return true;
        if (IsInformationGroup(node) && !IsNodeShown(node)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- sizes

uint32_t CFurnitureTree::MemoryNodeExtension(CFurnitureNode *node, TMemoryCursor *cursor, int mode, uint32_t options)
{
    ISceneMesh *mesh = MeshOf(node);
    uint32_t blockOptions = 0;
    if (mode != MEMORY_READ) {
        uint32_t size = 4 + 1 + ((options & WithIdentities) ? 16 : 0) + 1 + 4;
        const int m = mesh ? mesh->MaterialCount() : 0;
        for (int i = 0; i < m; ++i) size += MemoryTextureState(mesh->TextureState(i), nullptr, MEMORY_COUNT, blockOptions);
        if (mode == MEMORY_COUNT) return size;
        Put<int32_t>(*cursor, ExtensionVersion);
        const uint8_t identities = (options & WithIdentities) ? 1 : 0;
        Put(*cursor, identities);
        if (identities) {
            Put<uint64_t>(*cursor, node->ID());
            Put<uint64_t>(*cursor, node->GetAbout()->ID());
        }
        Put<uint8_t>(*cursor, 0);
        Put<int32_t>(*cursor, m);
        for (int i = 0; i < m; ++i) MemoryTextureState(mesh->TextureState(i), cursor, MEMORY_WRITE, blockOptions);
        return size;
    }
    const unsigned char *start = cursor->Pos();
    const int32_t version = Get<int32_t>(*cursor);
    if (version < 0 || version > ExtensionVersion)
        throw NkDamagedData(TranslateText(QStringLiteral("Повреждены данные объектов сцены: bVersion >= Version")));
    const uint8_t identities = Get<uint8_t>(*cursor);
    if (identities) {
        const uint64_t nodeId = Get<uint64_t>(*cursor);
        const uint64_t aboutId = Get<uint64_t>(*cursor);
        // An identity another live object bears (twice in one image, or already in the scene)
        // would leave one of them unreachable for undo: the image is damaged.
        const CFurnitureNode *holder = CFurnitureNode::FindById(nodeId);
        const CFurnitureAbout *aboutHolder = CFurnitureAbout::FindById(aboutId);
        if ((holder && holder != node) || (aboutHolder && aboutHolder != node->GetAbout()))
            SceneImage::ThrowDamaged("identity taken");
        node->SetID(nodeId);
        node->GetAbout()->SetID(aboutId);
    }
    if (version >= 1) Get<uint8_t>(*cursor);  // reserved
    if (version >= 2) {
        const int32_t m = ReadCount(*cursor, 1, "texture state count");
        TEXTURESTATE scratch;
        for (int32_t i = 0; i < m; ++i) {
            TEXTURESTATE &state = (mesh && i < mesh->MaterialCount()) ? mesh->TextureState(i) : scratch;
            MemoryTextureState(state, cursor, MEMORY_READ, blockOptions);
        }
    }
    return static_cast<uint32_t>(cursor->Pos() - start);
}

int32_t CFurnitureTree::NodeSize(CFurnitureNode *node, uint32_t options)
{
    if (Filtered(node, options)) return 0;
    int64_t size = 4 + 4 + node->GetAbout()->RecordSize();
    if (node->IsChild()) {
        if (options & WithContent) {
            if (CFurnitureBrush *data = node->GetData()) size += data->StreamSize();
            else size += CFurnitureBrush().StreamSize();
            if (!(options & NoMaterials)) size += 8 + int64_t(MaterialRecordSize) * MaterialGroupCount(node);
        }
    } else {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) size += NodeSize(child, options);
        size += 4;
    }
    size += 4 + MemoryNodeExtension(node, nullptr, MEMORY_COUNT, options);
    NK_CHECK_TEXT(size <= INT32_MAX, "size <= INT32_MAX");
    return static_cast<int32_t>(size);
}

int32_t CFurnitureTree::MemorySize(uint32_t options)
{
    int64_t size = 4;
    for (CFurnitureNode *node = m_pFirst; node; node = node->GetNext())
        if (PassesTopFilter(node, options)) size += NodeSize(node, options);
    NK_CHECK_TEXT(size <= INT32_MAX, "size <= INT32_MAX");
    return static_cast<int32_t>(size);
}

int32_t CFurnitureTree::MemorySizeNodes(CFurnitureNode *const *nodes, int count, uint32_t options)
{
    int64_t size = 4;
    for (int i = 0; i < count; ++i) size += NodeSize(nodes[i], options);
    NK_CHECK_TEXT(size <= INT32_MAX, "size <= INT32_MAX");
    return static_cast<int32_t>(size);
}

// ---------------------------------------------------------------- writing

void CFurnitureTree::WriteNode(CFurnitureNode *node, TMemoryCursor &cursor, uint32_t options)
{
    if (Filtered(node, options)) return;
    CFurnitureAbout *about = node->GetAbout();
    about->UpdateMatrix();
    const D3DMATRIX shown = about->m_mLocal;
    const bool animated = about->AnimFrames != 0;
    const uint8_t opened = about->AnimAtFinish;
    if (animated) {
        // The file always holds the closed state.
        SetNodeMatrix(node, about->AnimHome);
        about->AnimAtFinish = 0;
        if (node->GetInfoNode()) m_Notices.NodePlaced.Fire(*this, *node);
    }
    if (node->IsChild()) {
        cursor.Put(TagLeaf, 4);
        Put<int32_t>(cursor, node->GetKey());
        about->WriteRecord(cursor);
        if (options & WithContent) {
            CFurnitureBrush empty;
            CFurnitureBrush *data = node->GetData() ? node->GetData() : &empty;
            if (data->m_pMesh) data->m_uFlags = (data->m_uFlags & ~0x8u) | (data->m_pMesh->Flag8() ? 0x8u : 0);
            data->Write(cursor);
            if (!(options & NoMaterials)) {
                Put<uint32_t>(cursor, EndMarker);
                const int n = MaterialGroupCount(node);
                Put<int32_t>(cursor, n);
                for (int i = 0; i < n; ++i) {
                    const MATERIALRECORD record =
                        data->m_pMesh ? data->m_pMesh->GetMaterialRecord(i) : PartGroupRecord(*data->pData, i);
                    Put(cursor, record);
                }
            }
        }
    } else {
        cursor.Put(TagGroup, 4);
        Put<int32_t>(cursor, node->GetKey());
        about->WriteRecord(cursor);
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) WriteNode(child, cursor, options);
        cursor.Put(TagGroupEnd, 4);
    }
    Put<uint32_t>(cursor, EndMarker);
    MemoryNodeExtension(node, &cursor, MEMORY_WRITE, options);
    if (animated) {
        SetNodeMatrix(node, shown);
        about->AnimAtFinish = opened;
    }
}

void CFurnitureTree::WriteObjects(TMemoryCursor &cursor, uint32_t options)
{
    if (m_pControler) m_pControler->Select(nullptr);
    options |= Generations;
    Put(cursor, options);
    for (CFurnitureNode *node = m_pFirst; node; node = node->GetNext())
        if (PassesTopFilter(node, options)) WriteNode(node, cursor, options);
}

int CFurnitureTree::WriteNodes(CFurnitureNode *const *nodes, int count, TMemoryCursor &cursor, uint32_t options)
{
    if (m_pControler) m_pControler->Select(nullptr);
    options |= Generations;
    Put(cursor, options);
    for (int i = 0; i < count; ++i) {
        CFurnitureAbout *about = nodes[i]->GetAbout();
        const CFurnitureAbout saved(*about);
        // Written as a top-level object standing where it stands in the scene.
        about->m_mLocal = about->m_mWorld;
        const D3DMATRIX m = GetObjectMatrix(about);
        about->m_mLocal = IdentityMatrix();
        ApplyMatrixToAbout(m, about);
        WriteNode(nodes[i], cursor, options);
        *about = saved;
    }
    return count;
}

// ---------------------------------------------------------------- reading

void CFurnitureTree::GiveKey(CFurnitureNode *node, int32_t stored, uint32_t options)
{
    if (!(options & FreshKeys)) {
        node->SetKey(stored);
        return;
    }
    if (m_bKeepFreeKeys && stored != node->GetKey() && !CFurnitureNode::KeyInUse(stored)) {
        node->SetKey(stored);
        return;
    }
    const int32_t fresh = node->GetKey();
    if (OnKeyRenumbered) OnKeyRenumbered(static_cast<uint32_t>(stored), static_cast<uint32_t>(fresh));
    m_KeyMap[static_cast<uint32_t>(stored)] = static_cast<uint32_t>(fresh);
}

namespace {
bool HasGeometry(const shkaf &object)
{
    return !object.parts.empty() && !object.parts[0].faces.empty() && !object.parts[0].vertices.empty();
}

// Links a node behind `after` in the chain that starts at `head` (at its front without one).
void LinkAfter(CFurnitureNode *&head, CFurnitureNode *after, CFurnitureNode *node)
{
    if (after) {
        node->SetNext(after->GetNext());
        after->SetNext(node);
    } else {
        node->SetNext(head);
        head = node;
    }
}
}

struct CFurnitureTree::TReadState {
    // Keys of the image being read, each allowed once. Held in one table, not a node per key.
    QSet<int32_t> StoredKeys;
    // The objects' names repeat from object to object.
    SceneImage::TTextCache Texts;

    // False when the key was read before.
    bool TakeKey(int32_t key)
    {
        const qsizetype before = StoredKeys.size();
        StoredKeys.insert(key);
        return StoredKeys.size() != before;
    }
};

CFurnitureNode *CFurnitureTree::ReadNode(TMemoryCursor &cursor, uint32_t options, uint16_t fileVersion,
                                         CFurnitureNode *&head, CFurnitureNode *after,
                                         std::vector<CFurnitureNode *> *topRead, TReadState &read)
{
    const bool leaf = PeekIs(cursor, TagLeaf);
    if (!leaf && !PeekIs(cursor, TagGroup))
        throw NkDamagedData(TranslateText(QStringLiteral("Ошибка чтения файла!\nНеверная иерархия данных.")));
    cursor.Skip(4);
    const int32_t key = Get<int32_t>(cursor);
    // Lamps, side images and kept contents find nodes by their stored key: one key naming two
    // nodes would bind them twice (two leaves sharing one engine mesh).
    if (!read.TakeKey(key))
        throw NkDamagedData(TranslateText(QStringLiteral("Ошибка чтения файла!\nНеверная иерархия данных.")));
    auto about = std::make_unique<CFurnitureAbout>(CFurnitureAbout::TForRead{});
    about->ReadRecord(cursor, options, fileVersion);
    const auto link = [&](CFurnitureNode *node) {
        LinkAfter(head, after, node);
        if (topRead) {
            topRead->push_back(node);
            ++m_iCount;
        }
    };

    CFurnitureNode *node;
    if (leaf) {
        const bool withContent = (options & WithContent) != 0;
        if (!withContent && !(options & ReplaceKeepContent))
            throw NkDamagedData(TranslateText(QStringLiteral("Повреждены данные объектов сцены: объект без содержимого")));
        auto brush = std::make_unique<CFurnitureBrush>();
        CFurnitureNode *replaced = nullptr;
        if (withContent) brush->Read(cursor, options, &read.Texts);
        else if ((replaced = CFurnitureNode::FindByKey(m_pSavedHead, key)) && replaced->GetData())
            *brush = *replaced->GetData();  // shares the replaced leaf's engine mesh
        // A leaf whose replaced node is missing is kept with an empty content and its own mesh.
        const bool sharesMesh = replaced && replaced->GetData();
        // The leaf is linked only once made: a throw from mesh creation takes it along.
        auto made = std::make_unique<CDataNode>(brush.get());
        CFurnitureBrush *content = brush.release();
        node = made.get();
        node->SetAbout(about.release());
        if (withContent) GiveKey(node, key, options);
        else node->SetKey(key);
        const bool ownMesh = !sharesMesh && !NoEngineMeshes() && m_pEngine;
        if (ownMesh) content->m_pMesh = m_pEngine->AddComplexMesh(*content->pData, content->m_uFlags | 5);
        // Geometry the engine cannot take (faces naming missing vertices) is damage; only a
        // leaf without geometry goes without a mesh.
        if (ownMesh && !content->m_pMesh && HasGeometry(*content->pData))
            throw NkDamagedData(TranslateText(QStringLiteral("Повреждены данные объектов сцены: неверная геометрия")));
        link(made.release());
        m_pLastReadNode = node;
        if (!sharesMesh && NoEngineMeshes()) {
            m_NoMeshNodes.push_back(node);
            m_NoMeshFlag8[node] = (content->m_uFlags & 0x8) != 0;
        }
        if (ownMesh && content->m_pMesh) {
            const D3DVECTOR &c = node->GetAbout()->m_vColour;
            m_pEngine->SetMeshColour(content->m_pMesh, c.x, c.y, c.z);
        }
        if (withContent) {
            CFurnitureAbout *a = node->GetAbout();
            if (content->m_uFlags & 0x40000) a->m_bInsert[0] = 1;
            if (content->m_uFlags & 0x80000) a->m_bInsert[1] = 1;
            if (content->m_uFlags & 0x100000) a->m_bInsert[2] = 1;
        }
        if (withContent && !(options & NoMaterials) && PeekMarker(cursor)) {
            cursor.Skip(4);
            const int32_t n = ReadCount(cursor, MaterialRecordSize, "material record count");
            for (int32_t i = 0; i < n; ++i) {
                const MATERIALRECORD record = Get<MATERIALRECORD>(cursor);
                if (content->m_pMesh && i < content->m_pMesh->MaterialCount() && !IsEmptyRecord(record))
                    content->m_pMesh->SetMaterialRecord(i, record);
            }
        }
        if (m_pInformation) m_pInformation->NodeArrived(*this, node->GetKey());
    } else {
        auto *group = new CRootNode(nullptr);
        node = group;
        node->SetAbout(about.release());
        GiveKey(node, key, options);
        link(node);
        CFurnitureNode *lastChild = nullptr;
        while (!PeekIs(cursor, TagGroupEnd)) {
            // A foreign tag (or the end of the image) inside a group is a damaged image.
            if (!PeekIs(cursor, TagLeaf) && !PeekIs(cursor, TagGroup))
                throw NkDamagedData(TranslateText(QStringLiteral("Ошибка чтения файла!\nНеверная иерархия данных.")));
            lastChild = ReadNode(cursor, options, fileVersion, group->m_pRoot, lastChild, nullptr, read);
        }
        const D3DVECTOR &c = node->GetAbout()->m_vColour;
        if (m_pEngine)
            for (CFurnitureIterator it(group->GetChild()); !it.Done(); it.Next())
                if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) m_pEngine->SetMeshColour(b->m_pMesh, c.x, c.y, c.z);
        cursor.Skip(4);
        m_pLastReadNode = node;
        if (m_pInformation) m_pInformation->NodeArrived(*this, node->GetKey());
    }

    m_ReadList.push_back(node);
    if (node->GetAbout()->m_bKind & CFurnitureAbout::KindFlipped)
        for (CFurnitureIterator it(node); !it.Done(); it.Next())
            if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) b->m_pMesh->NegateNormals();
    if (m_pEngine)
        for (CFurnitureIterator it(node); !it.Done(); it.Next())
            if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) m_pEngine->ApplySceneMaterials(b->m_pMesh);
    if (PeekMarker(cursor)) {
        cursor.Skip(4);
        MemoryNodeExtension(node, &cursor, MEMORY_READ, options);
    }
    return node;
}

void CFurnitureTree::ReadObjects(TMemoryCursor &cursor, uint32_t extraOptions, uint16_t fileVersion, bool keepWholeNodes)
{
    m_ReadList.clear();
    CancelPendingInsert();
    m_KeyMap.clear();
    m_bKeepFreeKeys = (extraOptions & KeepFreeKeys) != 0;
    const auto keepFree = qScopeGuard([this] { m_bKeepFreeKeys = false; });
    const unsigned char *start = cursor.Pos();
    uint32_t options = Get<uint32_t>(cursor);
    // Fresh keys make the read an addition (a paste): the replace bits of a foreign image must
    // not empty the scene.
    if (extraOptions & FreshKeys) options = (options & ~(Replace | ReplaceKeepContent)) | FreshKeys;
    const bool replace = (options & (Replace | ReplaceKeepContent)) != 0;
    const int savedCount = m_iCount;
    if (replace) {
        m_pSavedHead = m_pFirst;
        m_pFirst = nullptr;
        m_iCount = 0;
        Clear();
    }
    std::vector<CFurnitureNode *> topRead;
    TReadState read;
    // Where the node being read began in the lists: a node cut by damage is taken out whole.
    std::size_t wholeTop = 0, wholeRead = 0;
    std::exception_ptr damage;
    CFurnitureNode *last = nullptr;
    try {
        while (PeekIs(cursor, TagLeaf) || PeekIs(cursor, TagGroup)) {
            wholeTop = topRead.size();
            wholeRead = m_ReadList.size();
            last = ReadNode(cursor, options, fileVersion, m_pFirst, last, &topRead, read);
            if (m_pHost) m_pHost->ReadProgress(static_cast<std::size_t>(cursor.Pos() - start));
        }
        wholeTop = topRead.size();
        // A damaged file may end anywhere: what follows the last whole node is the damage.
        if (keepWholeNodes && !cursor.AtEnd()) throw NkDamagedData(TranslateText(QStringLiteral("Ошибка чтения файла!\nНеверная иерархия данных.")));
    } catch (...) {
        // Undo the read: the nodes read go (with keepWholeNodes only the cut one), the replaced
        // ones come back.
        const std::size_t from = keepWholeNodes ? wholeTop : 0;
        std::vector<CFurnitureNode *> dropped(topRead.begin() + static_cast<std::ptrdiff_t>(from), topRead.end());
        topRead.resize(from);
        std::set<ISceneMesh *> kept;
        for (CFurnitureIterator it(m_pSavedHead); !it.Done(); it.Next())
            if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) kept.insert(b->m_pMesh);
        for (CFurnitureNode *node : topRead)
            for (CFurnitureIterator it(node); !it.Done(); it.Next())
                if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) kept.insert(b->m_pMesh);
        for (CFurnitureNode *node : dropped) Unlink(node);
        m_iCount -= static_cast<int>(dropped.size());
        ReleaseMeshes(dropped, kept);
        for (CFurnitureNode *node : dropped) DeleteSubtree(node);
        if (!keepWholeNodes || topRead.empty()) {
            if (replace) {
                m_pFirst = std::exchange(m_pSavedHead, nullptr);
                m_iCount = savedCount;
            }
            m_ReadList.clear();
            ResetCache();
            throw;
        }
        m_ReadList.resize(wholeRead);
        damage = std::current_exception();
    }
    if (replace) {
        // The replaced nodes go; meshes that new leaves share stay.
        std::set<ISceneMesh *> shared;
        for (CFurnitureIterator it(m_pFirst); !it.Done(); it.Next())
            if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) shared.insert(b->m_pMesh);
        std::vector<CFurnitureNode *> old;
        for (CFurnitureNode *n = m_pSavedHead; n; n = n->GetNext()) old.push_back(n);
        m_pSavedHead = nullptr;
        ReleaseMeshes(old, shared);
        for (CFurnitureNode *n : old) DeleteSubtree(n);
    }
    ResetCache();
    if (damage) std::rethrow_exception(damage);
}

// ---------------------------------------------------------------- one node for undo

uint32_t CFurnitureTree::MemoryNode(CFurnitureNode *&node, TMemoryCursor *cursor, int mode, uint32_t options,
                                    uint16_t fileVersion)
{
    if (options == 0) options = 0x13;
    if (mode == MEMORY_COUNT || mode == MEMORY_WRITE) {
        NK_CHECK_TEXT(node != nullptr, "pNode");
        DeselectAll();
        Select(node);
        if (mode == MEMORY_COUNT)
            return static_cast<uint32_t>(MemorySize(options)) + MemoryLights(this, nullptr, MEMORY_COUNT, true) +
                   MemoryInfoTree(this, nullptr, MEMORY_COUNT, 1);
        WriteObjects(*cursor, options);
        MemoryLights(this, cursor, MEMORY_WRITE, true);
        MemoryInfoTree(this, cursor, MEMORY_WRITE, 1);
        Deselect(node);
        return 0;
    }
    {
        const TInformationPaused paused(*this);
        // Reading, `options` may only ask to keep free stored keys.
        ReadObjects(*cursor, options & KeepFreeKeys, fileVersion);
        MemoryLights(this, cursor, MEMORY_READ, true);
    }
    MemoryInfoTree(this, cursor, MEMORY_READ, 1);
    NK_CHECK_TEXT(Count() != 0, "Count() != 0");
    NK_CHECK_TEXT(m_pLastReadNode != nullptr, "pNode");
    node = m_pLastReadNode;
    for (CFurnitureNode *n = m_pFirst; n; n = n->GetNext()) {
        if (n->GetInfoNode() && IsNodeStandalone(n) && !n->GetAbout()->m_Product.name.startsWith(QChar(10))) {
            node = n;
            break;
        }
    }
    return 0;
}
