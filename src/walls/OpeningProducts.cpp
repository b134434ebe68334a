/*
 * Turns a catalogue product's scene node into a wall opening, and looks from the openings back to
 * the scene. The way in copies the node's geometry into a local model, scales and colours it, then
 * hands it to a new opening that the caller owns; nothing here adds it to the list. The way back
 * goes through each opening's NodeKey, where 0 means no node, so such openings are neither counted
 * nor matched.
 */
#include "walls/OpeningProducts.h"

#include "framework/Translate.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeObjects.h"

#include <algorithm>

int OpeningKindOfCatalogueType(int catalogueType)
{
    switch (catalogueType) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return -1;
    }
}

std::unique_ptr<CHole2D> MakeProductOpening(CWallList &list, const CFurnitureTree &tree, CFurnitureNode *node,
                                            const QString &productName, int kind, float width, float height, float sill)
{
    // Written as negated comparisons so that a size that is not a number is refused too.
    if (!node || kind < 0 || kind > 3 || !(width > 0.01f) || !(height > 0.01f)) return nullptr;
    // World placed, so that the leaves keep their places to each other; then back to the
    // origin, as our models lie: x along the wall, y up, z across it.
    shkaf model;
    GetNodeObject(tree, model, node, true);
    // Parts without faces go first, so a node that holds nothing else gives null instead of an
    // invisible opening.
    std::erase_if(model.parts, [](const Obj &part) { return part.faces.empty(); });
    if (model.parts.empty()) return nullptr;
    model.MoveMinToOrigin(-1);
    model.ScaleTo(width, 0, height, -1);
    // Looks from the catalogue by material name, as a stored model gets them back.
    if (const WallServices *services = list.GetApp()) ApplyCatalogueColours(model, services->Materials);
    auto o = std::make_unique<CHole2D>();
    o->Owner = &list;
    o->Kind = int16_t(kind);
    o->FloorHeight = sill;
    // Kind has to be set before this call, which checks the model against it. The opening gets a
    // copy, so later changes to the local model would not reach it.
    if (!o->SetModel(&model)) return nullptr;
    o->Width = width;
    o->ModelHeight = height;
    o->ProductName = productName;
    o->Pending = true;
    o->Placing = true;
    return o;
}

void ApplyCatalogueColours(shkaf &model, const TMaterialCatalogue &materials)
{
    if (!materials.LoadMaterialByName) return;
    for (MaterialStruct &m : model.materials) {
        const std::optional<ElemMat> e = m.name.isEmpty() ? std::nullopt : materials.Load(m.name);
        if (!e) continue;
        // Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and the ambient
        // value below becomes 128 / 3 = 42.
        const auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        const uint8_t r = channel(e->diffuse_r), g = channel(e->diffuse_g), b = channel(e->diffuse_b);
        // Ambient a third of the diffuse colour and a faint highlight, as our own models have.
        m.colours = {uint8_t(r / 3), uint8_t(g / 3), uint8_t(b / 3), r, g, b, 40, 40, 40, 0, 0};
    }
}

bool HoleInfo::SameAs(const HoleInfo &other) const
{
    // Count stays out of the comparison, so a line already counted several times still matches a
    // new one.
    return Kind == other.Kind && Height == other.Height && Thickness == other.Thickness && Width == other.Width &&
           Product == other.Product;
}

std::vector<HoleInfo> CollectHoleInfo(const CWallList &list, const std::function<bool(uint32_t nodeKey)> &nodeExists)
{
    // Rounds halves up for sizes from 0: 1.2344 m gives 1234.4 + 0.5, cut to 1234. Openings whose
    // sizes round alike can therefore share a line.
    auto mm = [](float metres) { return QString::number(int(metres / 0.001f + 0.5f)); };
    std::vector<HoleInfo> lines;
    for (const auto &o : list.openings) {
        if (o->Kind == 0 || o->Kind == 4095 || !o->NodeKey || !nodeExists || !nodeExists(o->NodeKey)) continue;
        HoleInfo line;
        line.Kind = o->Kind == 1 ? TranslateText(QStringLiteral("Окно")) : TranslateText(QStringLiteral("Дверь"));
        line.Height = mm(o->GetHeight());
        line.Thickness = mm(std::max(0.0f, list.GetWallThickness(o->WallIndex)));
        line.Width = mm(o->Width);
        line.Product = o->ProductName;
        const auto same = std::find_if(lines.begin(), lines.end(), [&](const HoleInfo &l) { return l.SameAs(line); });
        if (same != lines.end()) ++same->Count;
        else lines.push_back(line);
    }
    return lines;
}

bool IsOpeningModel(const CWallList &list, const CFurnitureTree &tree, CFurnitureNode *node)
{
    // Both sides are taken to their top-level object, so a leaf deep inside an opening's model
    // matches as well.
    CFurnitureNode *top = tree.GetTopLevelNode(node);
    if (!top) return false;
    for (const auto &o : list.openings) {
        if (!o->NodeKey) continue;
        CFurnitureNode *model = tree.FindNodeByKey(int32_t(o->NodeKey));
        if (model && tree.GetTopLevelNode(model) == top) return true;
    }
    return false;
}
