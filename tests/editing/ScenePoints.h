#pragma once
// Where things are in an editing test: the screen point of a world point, the world centre of
// a node's box.
#include "engine/MyD3DApp.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <QPoint>
#include <cmath>

inline QPoint ScreenPoint(CMyD3DApp &app, const D3DVECTOR &p)
{
    float x = 0, y = 0;
    app.ProjectToScreen(p, x, y);
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

inline D3DVECTOR NodeCentre(CFurnitureTree &tree, CFurnitureNode *node)
{
    tree.ApplyAllMatrices();
    D3DVECTOR hi, lo;
    GetNodeBounds(node, hi, lo);
    return {(hi.x + lo.x) / 2, (hi.y + lo.y) / 2, (hi.z + lo.z) / 2};
}
