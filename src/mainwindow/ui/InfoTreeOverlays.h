#pragma once
// The information tree's overlays over the views: the red box of a selected part after the
// scene; while the tree page is up the planes before the scene and, after it, the outlines and
// edge bands of the selected panels.
#include <functional>

class QPainter;
class TInfoCanvas;

class CFurnitureTree;
class CMyD3DApp;

// tree: the document's scene tree at the time of painting.
void InstallInfoTreeOverlays(CMyD3DApp &app, std::function<CFurnitureTree *()> tree, std::function<bool()> treePageActive);

// A painter of model lines over the view being painted (the node property panel's marks).
void PaintInfoOverlay(QPainter &painter, CMyD3DApp &app, const std::function<void(TInfoCanvas &)> &paint);
