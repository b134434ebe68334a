#pragma once
// A cabinet's parts drawn as boxes over its views and found under a click: sections, gaps and
// other parts without a node of their own lie in the frame of the cabinet's group node.
#include <QRectF>

class CMyD3DApp;
class QColor;
class QPainter;
class TCupboard;
class TDependPanel;

namespace CabinetBoxes {
// The views of the cabinet's tree; none without.
CMyD3DApp *AppOf(TCupboard *cabinet);
// The part's box in the cabinet's views, present or not (a section never is).
void Paint(QPainter &canvas, TCupboard *cabinet, TDependPanel *part, const QColor &colour);
// What the part's box covers of the active view, in its pixels; false without views.
bool ViewRect(TCupboard *cabinet, TDependPanel *part, QRectF &rect);
}
