// The drawing panel's views: the bars between them, their layouts, the swap of two views and
// the maximised view.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "dimensions/ui/FrameMechanic.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ui/CameraWalkKeys.h"
#include "viewtools/Rulers.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {
// A bar of the drawing panel: a border or a splitter between views. A splitter reports the
// release of a drag (left) or a click (right) in its own coordinates.
class TBarWidget : public QFrame {
public:
    TBarWidget(QWidget *parent, TSDIAppForm *form, bool horizontal, int index)
        : QFrame(parent), FForm(form), FHorizontal(horizontal), FIndex(index)
    {
        setObjectName(QStringLiteral("Bevel%1%2").arg(horizontal ? QLatin1Char('H') : QLatin1Char('V')).arg(index + 1));
        setAutoFillBackground(true);
        setMouseTracking(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }
    void SetSplitter(bool splitter)
    {
        setCursor(splitter ? (FHorizontal ? Qt::SplitVCursor : Qt::SplitHCursor) : Qt::ArrowCursor);
    }

protected:
    // The pointer over a splitter may bring the swap button of its two views.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint p = e->position().toPoint();
        FForm->SplitterHover(FHorizontal, FIndex, p.x(), p.y(), e->buttons().testFlag(Qt::LeftButton));
    }
    void leaveEvent(QEvent *) override { FForm->SplitterLeave(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QPoint p = e->position().toPoint();
        FForm->SplitterReleased(FHorizontal, FIndex, e->button() == Qt::RightButton ? 1 : 0, p.x(), p.y());
    }

private:
    TSDIAppForm *FForm;
    bool FHorizontal;
    int FIndex;
};
}

void TSDIAppForm::BuildDrawPanel()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    FDrawPanel = new C3DViewHost(central);
    FDrawPanel->setObjectName(QStringLiteral("DrawPanel"));
    FDrawPanel->setFocusPolicy(Qt::StrongFocus);
    // The window's key filter over the application sees the panel's resizes and keys; a filter
    // on the panel as well ran each of them twice.
    layout->addWidget(FDrawPanel);
    setCentralWidget(central);
    for (int i = 0; i < 4; ++i) {
        FHorzBars[size_t(i)] = new TBarWidget(FDrawPanel, this, true, i);
        FVertBars[size_t(i)] = new TBarWidget(FDrawPanel, this, false, i);
    }
    FBars.Layout = 6;
    FCameraWalk = new TCameraWalkKeys(FDrawPanel);
    FCameraWalk->ActiveCamera = [this] {
        return FD3DApp ? FD3DApp->GetViewCamera(uint32_t(FD3DApp->ActiveView)) : nullptr;
    };
    FCameraWalk->Render = [this] { FD3DApp->Render(); };
}

QFrame *TSDIAppForm::BarWidget(bool horizontal, int index) const
{
    return horizontal ? FHorzBars[size_t(index)] : FVertBars[size_t(index)];
}

TSDIAppForm::TRenderOnce::TRenderOnce(CMyD3DApp *app) : FApp(app)
{
    if (FApp) FApp->BeginUpdate();
}

TSDIAppForm::TRenderOnce::~TRenderOnce()
{
    if (!FApp) return;
    // Docks and pages shown or hidden lay the window out later: that happens here, inside
    // the lock, so its resize of the views joins the change's render.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    FApp->EndUpdate();
}

void TSDIAppForm::RenderWhenSettled()
{
    FRendersAtResize = FD3DApp->RendersDone;
    if (std::exchange(FSettleRenderAsked, true)) return;
    QTimer::singleShot(0, this, [this] {
        FSettleRenderAsked = false;
        if (FD3DApp && FD3DApp->RendersDone == FRendersAtResize) FD3DApp->RenderResized();
    });
}

void TSDIAppForm::DrawPanelResize(bool render)
{
    if (!FD3DApp) return;
    const int active = FD3DApp->ActiveView;
    const std::vector<TViewPane> panes = FBars.Panes();
    for (const TViewPane &pane : panes) FD3DApp->SetViewRect(uint32_t(pane.View), &pane.Rect);
    if (panes.size() < 4) FD3DApp->SetViewRect(uint32_t(panes.size()), nullptr);
    FDrawPanel->LayoutViews();
    for (int i = 0; i < 4; ++i) {
        for (const auto &[bars, widgets, count] :
             {std::tuple{&FBars.Horz, &FHorzBars, FBars.HorzCount}, std::tuple{&FBars.Vert, &FVertBars, FBars.VertCount}}) {
            const TViewBar &b = (*bars)[size_t(i)];
            auto *w = static_cast<TBarWidget *>((*widgets)[size_t(i)]);
            w->setGeometry(b.Left, b.Top, b.Width, b.Height);
            w->setVisible(b.Visible && i <= count);
            w->SetSplitter(i > 0 && i < count);
            w->raise();
        }
    }
    // Over the views and their bars.
    for (QWidget *w : {ChangeViewsPanel, static_cast<QWidget *>(ViewsPanel), static_cast<QWidget *>(ChangeViewbutton)})
        if (w) w->raise();
    if (FRulers)
        for (const TViewPane &pane : panes) {
            FD3DApp->SelectView(uint32_t(pane.View));
            FRulers->SetViewSize(pane.Rect.Width(), pane.Rect.Height());
        }
    if (active >= 0 && active < int(FD3DApp->ViewCount)) FD3DApp->SelectView(uint32_t(active));
    else FD3DApp->SelectView(0);
    if (render) FD3DApp->Render();
}

void TSDIAppForm::ApplyLayout(int layout)
{
    if (!FBars.PlaceLayout(layout, FDrawPanel->width(), FDrawPanel->height())) return;
    DrawPanelResize();
}

void TSDIAppForm::SplitterReleased(bool horizontal, int index, int button, int x, int y)
{
    if (!FD3DApp) return;
    if (button == 0) {
        if (FBars.DragSplitter(horizontal, index, x, y)) DrawPanelResize();
        return;
    }
    if (const auto pair = FBars.SwapPair(horizontal, index, x, y)) SwapViews(pair->first, pair->second);
}

void TSDIAppForm::SwapViews(int e, int c)
{
    if (!FD3DApp) return;
    const int active = FD3DApp->ActiveView;
    std::swap(FViewCameras[size_t(e)], FViewCameras[size_t(c)]);
    for (int v : {e, c}) {
        FD3DApp->SetViewCamera(uint32_t(v), FViewCameras[size_t(v)]);
        const RECT r = FD3DApp->Views[size_t(v)].Rect;
        FD3DApp->SelectView(uint32_t(v));
        FViewCameras[size_t(v)]->Resize(unsigned(std::max(0, r.Width())), unsigned(std::max(0, r.Height())));
    }
    const QString name = FD3DApp->GetViewName(uint32_t(e));
    FD3DApp->SetViewName(uint32_t(e), FD3DApp->GetViewName(uint32_t(c)));
    FD3DApp->SetViewName(uint32_t(c), name);
    const int32_t mode = FD3DApp->GetViewRenderMode(uint32_t(e));
    FD3DApp->SetViewRenderMode(uint32_t(e), FD3DApp->GetViewRenderMode(uint32_t(c)));
    FD3DApp->SetViewRenderMode(uint32_t(c), mode);
    FD3DApp->SelectView(uint32_t(active));
    if (FRulers) FRulers->SwapViews(e, c);
    // The dimensions go with their views.
    if (FrameMechanic1 && FrameMechanic1->Baze()) FrameMechanic1->Baze()->SwapSizeViews(e, c);
    FD3DApp->Render();
}

void TSDIAppForm::BtnZoomWindowClick()
{
    if (!FD3DApp) return;
    FD3DApp->BeginUpdate();
    const int layout = FMaximize.Begin(*FD3DApp, FBars.Layout);
    ApplyLayout(layout);
    // The document keeps the layout it had before the maximise.
    FBars.Layout = FMaximize.SavedLayout();
    FMaximize.Finish(*FD3DApp);
    FD3DApp->Render();
    FD3DApp->EndUpdate();
}
