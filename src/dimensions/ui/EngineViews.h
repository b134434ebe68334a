#pragma once
// The dimension base's views over the engine's 3D application: view pixels are the paint box's
// (the view rectangle's origin taken off the engine's panel coordinates).
#include "dimensions/DimViews.h"

class CMyD3DApp;

namespace Dimensions {

class TEngineViews : public TDimViews {
public:
    explicit TEngineViews(CMyD3DApp *app) : FApp(app) {}
    int CurrentView() const override;
    D3DVECTOR ViewDirection(int view) const override;
    D3DVECTOR ViewUp(int view) const override;
    bool Project(const D3DVECTOR &p, QPointF &out) const override;
    void Ray(double x, double y, D3DVECTOR &origin, D3DVECTOR &direction) const override;
    double PixelsPerMetre() const override;
    QPoint ViewOrigin() const override;
    bool IsPerspective(int view) const override;
    void Render() override;
    bool PaintOver(int view, const std::function<void(QPainter &)> &paint, const QRect &area) override;
    void SetCurrentView(int view) override;
    void ZoomArea(int view, const QRectF &r) override;
    void ScaleCamera(int view, double k) override;

private:
    CMyD3DApp *FApp;
};

}
