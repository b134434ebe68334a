#pragma once
// The information tree's drawing (figure outlines, object boxes) on a view's painter, through the
// view's projection. Points behind the camera draw nothing.
#include "infotree/InfoCanvas.h"

class CMyD3DApp;
class QPainter;

namespace Fittings {

class TPainterCanvas : public TInfoCanvas {
public:
    TPainterCanvas(QPainter &painter, CMyD3DApp &app) : FPainter(painter), FApp(app) {}
    void Line(const D3DVECTOR &a, const D3DVECTOR &b, uint32_t colour, int width) override;
    void Box(const D3DVECTOR &min, const D3DVECTOR &max, const D3DMATRIX &world, uint32_t colour) override;

private:
    QPainter &FPainter;
    CMyD3DApp &FApp;
};

}
