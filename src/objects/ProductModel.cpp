#include "objects/ProductModel.h"

#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/NodeMaterials.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "objects/Anchors.h"
#include "objects/ObjectRows.h"
#include "objects/Variants.h"
#include "regimes/NodeRegime.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <cmath>
#include <cstring>

namespace Objects {

using namespace InfoFurniture;

CFurnitureNode *TopLevelNode(CFurnitureTree *tree, int index)
{
    int i = 0;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext(), ++i)
        if (i == index) return n;
    return nullptr;
}

namespace {

int IndexOf(CFurnitureTree *tree, const CFurnitureNode *node)
{
    int i = 0;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext(), ++i)
        if (n == node) return i;
    return -1;
}

// A read puts its nodes in front of the scene's chain: the ones before the old first are new.
std::vector<CFurnitureNode *> NodesBefore(CFurnitureTree *tree, const CFurnitureNode *oldFirst)
{
    std::vector<CFurnitureNode *> nodes;
    for (CFurnitureNode *n = tree->GetFirst(); n && n != oldFirst; n = n->GetNext()) nodes.push_back(n);
    return nodes;
}

// Keeps the information trees suspended for a scope, resuming them on every exit.
struct TSuspended {
    bool On = false;
    void Suspend()
    {
        InfoFurniture::SuspendInfoTrees();
        On = true;
    }
    void Resume()
    {
        if (On) InfoFurniture::ResumeInfoTrees();
        On = false;
    }
    ~TSuspended() { Resume(); }
};

void ReadLayers(CFurnitureTree *tree, TMemoryCursor &cursor, uint16_t formatVersion, const CFurnitureNode *oldFirst)
{
    uint16_t magic = 0;
    cursor.Get(&magic, 2);
    if (magic != kModelMagic) {
        // The legacy layout: the whole stream is one leaf.
        TMemoryCursor whole = TMemoryCursor::ForRead(cursor.Begin(), static_cast<std::size_t>(cursor.End() - cursor.Begin()));
        CFurnitureBrush brush;
        brush.Read(whole, 0);
        cursor.Skip(whole.Offset() - cursor.Offset());
        InsertObject(tree, brush.pData.get(), 0);
        return;
    }
    uint16_t version = 0;
    cursor.Get(&version, 2);
    if (version > kModelVersion) throw NkDamagedData(TranslateText("Ошибка чтения модели"));
    if (version >= 5) cursor.Skip(1);
    TSuspended suspended;
    if (version >= 4) suspended.Suspend();
    if (version >= 1) tree->ReadObjects(cursor, CFurnitureTree::FreshKeys, formatVersion);
    if (version >= 2) {
        int32_t lamps = 0;
        if (cursor.Remaining() >= 4) std::memcpy(&lamps, cursor.Pos(), 4);
        if ((lamps & 0xFFFF) == 0 && cursor.Remaining() >= 4) {
            // No lamps (every product's case): only the new objects take their matrices, not
            // the whole scene again for each product placed.
            cursor.Skip(4);
            for (CFurnitureNode *n : NodesBefore(tree, oldFirst)) tree->ApplyMatrix(n, nullptr);
        } else {
            ReadLights(cursor, LampsOf(tree), TreeApp(tree), tree);
        }
    }
    if (version >= 4) {
        suspended.Resume();
        InfoFurniture::InfoTreeRead(tree, cursor, 1);
    }
}

}

std::vector<CFurnitureNode *> ReadModel(CFurnitureTree *tree, TMemoryCursor &cursor, uint16_t formatVersion)
{
    const CFurnitureNode *oldFirst = tree->GetFirst();
    TLamps *lamps = LampsOf(tree);
    const std::size_t lampsBefore = lamps ? lamps->size() : 0;
    try {
        ReadLayers(tree, cursor, formatVersion, oldFirst);
    } catch (const std::exception &) {
        // Nothing of a failed stream stays: its lamps, its nodes with their information and meshes.
        if (lamps) lamps->DropFrom(lampsBefore);
        std::vector<int32_t> added;
        for (CFurnitureNode *n : NodesBefore(tree, oldFirst)) added.push_back(n->GetKey());
        for (int32_t key : added) tree->RemoveWithInfoAndMeshes(key);
        throw NkError(TranslateText("Ошибка чтения модели"));
    }
    return NodesBefore(tree, oldFirst);
}

QByteArray WriteModelStream(CFurnitureTree *tree)
{
    const uint32_t options = CFurnitureTree::WithContent | CFurnitureTree::Generations;
    const int32_t objects = tree->MemorySize(options);
    const int32_t info = InfoFurniture::InfoTreeStreamSize(tree, 0);
    QByteArray bytes(5 + objects + 4 + info, '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
    const uint16_t head[2] = {kModelMagic, kModelVersion};
    cursor.Put(head, sizeof head);
    const uint8_t reserved = 0;
    cursor.Put(&reserved, 1);
    tree->WriteObjects(cursor, options);
    const int32_t lamps = 0; // products carry no lamps of their own
    cursor.Put(&lamps, 4);
    InfoFurniture::InfoTreeWrite(tree, cursor, 0);
    bytes.truncate(static_cast<qsizetype>(cursor.Offset()));
    return bytes;
}

namespace {
// Only where the regimes joined the information trees do nodes have regimes to take.
void BringToViewRegime(TInfoFurnitureNode *info)
{
    if (info && info->TreeParts().Regimes) Regime::GetNodeRegime(info, true);
}
}

uint8_t UpAxisCode(const D3DMATRIX &local, uint8_t kept)
{
    // World Z in the object's own axes: the rotation's inverse is its transpose once each axis
    // row is freed of its scale.
    float v[3] = {};
    for (int i = 0; i < 3; ++i) {
        const float len = std::sqrt(local(i, 0) * local(i, 0) + local(i, 1) * local(i, 1) + local(i, 2) * local(i, 2));
        v[i] = len > 0 ? local(i, 2) / len : 0.0f;
    }
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0)) return kept;
    const float x = v[0] / len, y = v[1] / len, z = v[2] / len;
    if (x > 0.99f) return 2;
    if (x < -0.99f) return 3;
    if (y > 0.99f) return 4;
    if (y < -0.99f) return 5;
    if (z > 0.99f) return 0;
    if (z < -0.99f) return 1;
    return kept;
}

int InsertToScene(const TDBRowObjectProduct &row, CFurnitureTree *tree, int mode, const TInsertContext &context)
{
    auto &product = const_cast<TDBRowObjectProduct &>(row);
    if (!product.Find()) return -1;
    NK_CHECK_TEXT(tree != nullptr, "m_furniture_tree");
    int32_t formatVersion = 5;
    const QByteArray stream = row.ModelStream(&formatVersion);
    if (stream.isEmpty()) return -1;
    TMemoryCursor cursor = TMemoryCursor::ForRead(stream);
    const std::vector<CFurnitureNode *> added =
        ReadModel(tree, cursor, static_cast<uint16_t>(std::clamp(formatVersion, 0, 0xFFFF)));

    // Only a node this read added can be the product's object.
    CFurnitureNode *node = nullptr;
    for (CFurnitureNode *n : added) {
        TInfoFurnitureNode *info = n->GetInfoNode();
        if (info && (!info->IsStandalone() || !info->IsVisible() || info->GetName().startsWith(QLatin1Char('\n'))))
            continue;
        if (info && context.Anchors && context.Anchors->GetAnchorOf(n->GetKey()) != 0) continue;
        if (!info && n->GetAbout()->m_Product.name.startsWith(QLatin1Char('\n'))) continue;
        node = n;
        break;
    }
    if (!node) return -1;
    if (!node->GetInfoNode() && FindInfoTree(tree)) InfoFurniture::AnalyseInfoNode(tree, node->GetKey());
    if (TInfoFurnitureNode *info = node->GetInfoNode()) {
        // The product and what sits on it come in drawn as the views' regime draws them.
        if (context.Anchors)
            for (int32_t key : context.Anchors->CollectAnchored(node->GetKey(), true))
                if (CFurnitureNode *anchored = tree->FindNodeByKey(key)) BringToViewRegime(anchored->GetInfoNode());
        if (GetInfoTreesSuspendCount() == 0) BringToViewRegime(info);
    }

    CFurnitureAbout *about = node->GetAbout();
    PRODUCTDESCRIPTION &d = about->m_Product;
    d.name = row.Name;
    d.article = row.Article;
    d.colour = row.Color;
    d.inSpecification = row.IsInSpecification ? 1 : 0;
    const int32_t type = row.GetCatalogueType();
    d.catalogueType = static_cast<int16_t>(std::clamp(type, -32768, 32767));
    int32_t h = 0, w = 0, b = 0;
    row.GetSizes(h, w, b);
    d.height = h;
    d.width = w;
    d.depth = b;
    d.price = row.Price;

    // The model carries material names only: the shipped materials give their colours and
    // textures (before the variant, which may name others).
    if (CMyD3DApp *app = TreeApp(tree)) ApplyNodeCatalogueLookups(*app, node);

    if (GetMouseMode() != MOUSE_MODE_MOVE && !row.Article.isEmpty()) {
        if (context.ApplyVariant) {
            context.ApplyVariant(node, row);
        } else if (const TObjectDatabases *db = row.Set()) {
            // The product's own variant, for the first group the dialog would list.
            TVariantContext variants;
            variants.Load(*db, row.Article);
            ApplyVariantKey(variants, node, row.Color, variants.GroupCodes().value(0));
        }
    }

    tree->UpdateNodeBounds(node);
    const bool keepPivot = type == 7 || row.Article == QLatin1String("411") || row.Article == QLatin1String("412") ||
                           row.Article == QLatin1String("413");
    if (!keepPivot)
        about->m_vPivot = D3DVECTOR{(about->m_vMin.x + about->m_vMax.x) * 0.5f, (about->m_vMin.y + about->m_vMax.y) * 0.5f,
                                    (about->m_vMin.z + about->m_vMax.z) * 0.5f};
    tree->ApplyMatrix(node, nullptr);

    // The object's box in world axes: its visible parts as analysed, else its description's.
    D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
    if (TInfoFurnitureNode *info = node->GetInfoNode()) info->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true);
    if (lo.x > hi.x) {
        lo = D3DVECTOR{3.4e38f, 3.4e38f, 3.4e38f}, hi = D3DVECTOR{-3.4e38f, -3.4e38f, -3.4e38f};
        about->AddCarriedBox(lo, hi);
    }
    if (TInfoFurnitureNode *info = node->GetInfoNode(); info && context.MeasureFittings) context.MeasureFittings(info, lo, hi);
    if (lo.x > hi.x) lo = hi = D3DVECTOR{};
    if (TInfoFurnitureNode *info = node->GetInfoNode()) {
        info->SetHeightAboveFloor(static_cast<int32_t>(std::trunc(std::clamp(row.HeightAboveFloor, -2e9, 2e9))));
        info->SetUpAxis(UpAxisCode(about->m_mLocal, info->GetUpAxis()));
    }

    D3DVECTOR t{0, 0, 0};
    if (mode == 1) t = D3DVECTOR{-(lo.x + hi.x) / 2, -lo.y, -(lo.z + hi.z) / 2};
    else if (row.HeightAboveFloor >= 0) t.y = static_cast<float>(row.HeightAboveFloor * 0.001) - lo.y;
    else t.y = context.WallHeight - hi.y;
    D3DMATRIX m = about->m_mLocal;
    m(3, 0) += t.x;
    m(3, 1) += t.y;
    m(3, 2) += t.z;
    tree->AddUndoNodeCreated(1, node, CFurnitureTree::WholeNode);
    tree->SetNodeMatrix(node, m);
    tree->ApplyMatrix(node, nullptr);
    return IndexOf(tree, node);
}

}
