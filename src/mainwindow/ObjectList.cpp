/*
 * Lists the scene's objects with the selected one's colour, and sets the colour of a node. Entries
 * carry keys instead of node pointers, and colours pass as packed bytes while the descriptions
 * hold fractions of one.
 */
#include "mainwindow/ObjectList.h"

#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/EngineLink.h"

namespace {
// Cuts the fraction off: 0.5 gives 127.
uint32_t ToByte(float v) { return uint32_t(int(v * 255)) & 0xFF; }

// Goes down through groups to the leaves; without an engine no mesh is touched.
void ColourLeaves(CFurnitureNode *node, float r, float g, float b, ISceneEngine *engine)
{
    if (node->IsChild()) {
        if (CFurnitureBrush *brush = node->GetData(); brush && brush->m_pMesh && engine)
            engine->SetMeshColour(brush->m_pMesh, r, g, b);
        return;
    }
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) ColourLeaves(child, r, g, b, engine);
}
}

TObjectList ListSceneObjects(CFurnitureTree &tree, const QString &none)
{
    TObjectList list;
    list.Items.push_back({none, 0});
    for (int i = 0; i < tree.Count(); ++i) {
        CFurnitureNode *node = tree.GetNodeAt(i);
        if (!node) continue;
        const QString name = node->HasAbout() ? node->GetAbout()->m_Product.name : QString();
        if (name.startsWith(QLatin1Char('\r')) || name.startsWith(QLatin1Char('\n'))) continue;
        if (node->IsChild())
            if (const CFurnitureBrush *brush = node->GetData(); brush && (brush->m_uFlags & 0xC000)) continue;
        list.Items.push_back({name, node->GetKey()});
        if (tree.IsSelected(node)) {
            // Each later selected node overwrites the index and colour, and with none selected the
            // index stays 0.
            list.ItemIndex = int(list.Items.size()) - 1;
            const D3DVECTOR c = node->HasAbout() ? node->GetAbout()->m_vColour : D3DVECTOR{};
            list.Colour = ToByte(c.x) | ToByte(c.y) << 8 | ToByte(c.z) << 16;
        }
    }
    return list;
}

void SetObjectColour(CFurnitureNode &node, uint32_t colour, ISceneEngine *engine)
{
    const float r = float(colour & 0xFF) / 255, g = float(colour >> 8 & 0xFF) / 255, b = float(colour >> 16 & 0xFF) / 255;
    // The node must have a description. 0x007FFF is stored as red 1, green 127/255, blue 0.
    node.GetAbout()->m_vColour = {r, g, b};
    ColourLeaves(&node, r, g, b, engine);
}
