// Rendering of the views: the render of all views or the active one, the paint handlers'
// layers around the scene, the active view's frame and caption, the background picture and
// the saved pictures of the views.
#include "engine/MyD3DApp.h"

#include "engine/Camera.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Fires the events of one kind in order; a copy, since an event may take itself off the list.
// The pixels of a one-pixel frame around a view of w x h.
QRegion FrameArea(int w, int h)
{
    QRegion frame(0, 0, w, 1);
    frame += QRect(0, h - 1, w, 1);
    frame += QRect(0, 0, 1, h);
    frame += QRect(w - 1, 0, 1, h);
    return frame;
}

QSize SizeOf(const RECT &r) { return {r.Width(), r.Height()}; }

template <class Kind>
void FireEngineEvents(const TEngineEventList &events)
{
    const TEngineEventList copy = events;
    for (const std::shared_ptr<EE_Unknown> &e : copy)
        if (dynamic_cast<Kind *>(e.get()))
            e->Fire();
}
}

bool CMyD3DApp::FramesAndCaptions = true;
const QImage *CMyD3DApp::BackgroundPicture = nullptr;

QRect CMyD3DApp::BackgroundSource(int pw, int ph, int w, int h)
{
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return QRect(0, 0, pw, ph);
    const double rv = double(w) / h, rp = double(pw) / ph;
    if (rv > rp) {
        const int height = int(ph * rp / rv);
        return QRect(0, (ph - height) / 2, pw, height);
    }
    if (rv < rp) {
        const int width = int(pw * rv / rp);
        return QRect((pw - width) / 2, 0, width, ph);
    }
    return QRect(0, 0, pw, ph);
}

void CMyD3DApp::SnapshotViews()
{
    OpenResizedViews();
    ReleaseViewSnapshots();
    if (!Device() || !Device()->IsOpen())
        return;
    const uint32_t active = uint32_t(ActiveView);
    for (uint32_t i = 0; i < ViewCount; ++i) {
        SelectView(i);
        if (!Device()->SnapshotView(int(i)))
            return; // a failure ends the snapshots quietly; the view last selected stays
        snapshots_[i] = true;
        snapshotSizes_[i] = SizeOf(Views[i].Rect);
    }
    SelectView(active);
}

void CMyD3DApp::SnapshotResizedViews()
{
    if (UpdateDepth > 0 || RenderingSuspended || !Device() || !Device()->IsOpen())
        return; // (the next render does it)
    const uint32_t active = uint32_t(ActiveView);
    bool drawn = false;
    for (uint32_t i = 0; i < ViewCount; ++i) {
        // (A view whose opening is held keeps the buffer its picture was saved from.)
        if (!snapshots_[i] || Views[i].Resized || snapshotSizes_[i] == SizeOf(Views[i].Rect))
            continue;
        snapshots_[i] = false; // drawn as a render without a drag draws it
        RenderView(i, i == active);
        SelectView(i);
        snapshots_[i] = Device()->SnapshotView(int(i));
        snapshotSizes_[i] = SizeOf(Views[i].Rect);
        drawn = true;
    }
    if (drawn)
        SelectView(active);
}

bool CMyD3DApp::DrawsViewFromSnapshot(uint32_t view)
{
    if (view >= MaxViews || !snapshots_[view] || !DrawsFromSnapshot)
        return false;
    const int32_t active = std::exchange(ActiveView, int32_t(view));
    const bool from = DrawsFromSnapshot(*this);
    ActiveView = active;
    return from;
}

void CMyD3DApp::RestoreViewSnapshot()
{
    if (Device() && snapshots_[size_t(ActiveView)])
        Device()->RestoreSnapshot(ActiveView);
}

void CMyD3DApp::ReleaseViewSnapshots()
{
    for (uint32_t i = 0; i < ViewCount; ++i)
        if (snapshots_[i]) {
            if (Device())
                Device()->ReleaseSnapshot(int(i));
            snapshots_[i] = false;
        }
}
HRESULT CMyD3DApp::RenderScene()
{
    const bool resizeOnly = std::exchange(resizeOnly_, false);
    if (!resizeOnly)
        ++ShownChanges;
    if (RenderingSuspended)
        return S_OK;
    if (UpdateDepth > 0) {
        ++PendingRenders;
        PendingViews |= RenderAllViews ? ~0u : 1u << uint32_t(ActiveView);
        RenderAllViews = true; // (as a render outside the lock leaves it)
        return S_OK;
    }
    if (!Device() || !Device()->IsOpen())
        return S_OK;
    ++RendersDone;
    if (FramesTooSlow())
        SimplifyScene(2);
    SnapshotResizedViews();
    QElapsedTimer timer;
    timer.start();
    std::fill(std::begin(DrawCounts), std::end(DrawCounts), 0);
    const uint32_t active = uint32_t(ActiveView);
    LastRenderedView = ActiveView;
    if (RenderAllViews) {
        std::vector<int> fromSnapshots;
        for (uint32_t i = 0; i < ViewCount; ++i)
            if (DrawsViewFromSnapshot(i))
                fromSnapshots.push_back(int(i));
        if (!fromSnapshots.empty())
            Device()->PreparePartialScenes(fromSnapshots);
        for (uint32_t i = 0; i < ViewCount; ++i)
            if (!resizeOnly || !KeepsPicture(i, i == active))
                RenderView(i, i == active);
        SelectView(active);
    } else {
        // The other views keep their pictures; the one framed as the active view last is
        // framed in white (a frame painted anew would show the whole view again).
        for (uint32_t i = 0; i < ViewCount && FramesAndCaptions; ++i) {
            if (i == active || !Views[i].Open || int32_t(i) != framedActive_)
                continue;
            framedActive_ = -1;
            Device()->SelectView(int(i));
            const int w = Views[i].Rect.Width(), h = Views[i].Rect.Height();
            Device()->Paint(
                [w, h](QPainter &p) {
                    p.setPen(QPen(QColor(255, 255, 255), 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(0, 0, w - 1, h - 1);
                },
                FrameArea(w, h));
        }
        RenderView(active, true);
        RenderAllViews = true;
    }
    FrameTime = uint32_t(timer.elapsed());
    SampleFrameRate();
    return S_OK;
}

namespace {
constexpr uint32_t FrameColour = 0x0000FF; // the active view's frame, blue

QColor FromRgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }


void CallHandlers(std::list<_FLATDRAWING> &dc, std::list<_FLATDRAWING> &canvas, QPainter &p, bool guardCanvas)
{
    for (auto &h : dc)
        h.Paint(p);
    for (auto &h : canvas) {
        if (!guardCanvas) {
            h.Paint(p);
            continue;
        }
        try {
            h.Paint(p);
        } catch (...) {
            // A failing overlay must not keep the others from painting.
        }
    }
}
}

uint64_t CMyD3DApp::ViewStamp(uint32_t view, bool active) const
{
    // FNV-1a over the inputs' bytes; never 0, which marks no picture.
    uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const void *data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<const unsigned char *>(data)[i]) * 1099511628211ull;
    };
    const RECT &r = Views[view].Rect;
    const int32_t values[] = {int32_t(view),        active,           FramesAndCaptions, this == Current(),
                              GetViewRenderMode(view), ReduceMode,    BoxMode,           r.Width(),
                              r.Height(),           int32_t(BackColor)};
    add(&ShownChanges, sizeof ShownChanges);
    add(values, sizeof values);
    if (const CCamera *camera = Views[view].Camera) {
        add(&camera->m_matView, sizeof camera->m_matView);
        add(&camera->m_matProj, sizeof camera->m_matProj);
    }
    return h ? h : 1;
}

bool CMyD3DApp::KeepsPicture(uint32_t view, bool active)
{
    SelectView(view);
    if (!Views[view].Open || DrawsViewFromSnapshot(view) || Device()->PictureStamp(int(view)) != ViewStamp(view, active))
        return false;
    NoteFrame(view, active);
    return true;
}

void CMyD3DApp::NoteFrame(uint32_t view, bool active)
{
    const bool frame = FramesAndCaptions && this == Current();
    if (frame && active)
        framedActive_ = int32_t(view);
    else if (frame && framedActive_ == int32_t(view))
        framedActive_ = -1;
}

HRESULT CMyD3DApp::RenderView(uint32_t view, bool active)
{
    FireEngineEvents<EE_BeforeRendering>(*EngineEvents);
    SelectView(view);
    ++ViewRenders[view];
    IRenderDevice &device = *Device();
    // A view drawn from its saved picture is drawn again only where it changed; when the
    // changes reach beyond what the device kept to, the view is drawn again (at last wholly).
    const bool fromSnapshot = DrawsViewFromSnapshot(view);
    // A whole render marks the picture with what it shows (taken before anything is drawn).
    const uint64_t stamp = fromSnapshot ? 0 : ViewStamp(view, active);
    if (stamp)
        device.BeginViewRender(int(view));
    bool drawn = false;
    for (int pass = 0;; ++pass) {
        const bool partial = fromSnapshot && pass < 2;
        if (!(partial ? device.BeginPartialScene(BackColor) : device.BeginScene(BackColor)))
            break;
        drawn = true;
        const bool picture = BackgroundPicture && !BackgroundPicture->isNull() && GetViewRenderMode(view) == 0;
        if (picture || !BeforeDCHandlers.empty() || !BeforeCanvasHandlers.empty())
            device.Paint(
                [this, picture, view](QPainter &p) {
                    if (picture) {
                        const int w = Views[view].Rect.Width(), h = Views[view].Rect.Height();
                        p.drawImage(QRect(0, 0, w, h), *BackgroundPicture,
                                    BackgroundSource(BackgroundPicture->width(), BackgroundPicture->height(), w, h));
                    }
                    p.setFont(CaptionFont);
                    CallHandlers(BeforeDCHandlers, BeforeCanvasHandlers, p, false);
                },
                picture ? QRegion(WholeView(view)) : HandlersArea(view, BeforeDCHandlers, BeforeCanvasHandlers));
        const int mode = GetViewRenderMode(view);
        device.SetLighting(mode == 0);
        DrawSceneContent();
        device.SetWorld(IdentityMatrix());
        device.SetLighting(false);
        canvas_->DrawAll(nullptr);

        // Highlighted meshes: red edges in front of everything.
        device.SetDepthTest(false);
        const uint32_t red = 0xFFFF0000;
        for (_COMPLEXMESH *m : SceneMeshes)
            if (m->Highlight && m->Edges && m->GetMesh()) {
                device.SetWorld(m->GetMesh()->Matrix);
                canvas_->DrawMeshEdges(m->Edges, &red);
            }
        device.SetDepthTest(true);
        device.EndScene();

        // A whole pass with nothing to paint over it skips the painting, which would only scan
        // an empty picture of the view's size (a partial pass keeps it: the device compares it).
        const bool frame = FramesAndCaptions && this == Current();
        NoteFrame(view, active);
        if (partial || PaintsAfterScene() || frame)
            device.Paint(
                [this, view, active, frame](QPainter &p) {
                    p.setFont(CaptionFont);
                    if (!AfterHandlersOff)
                        CallHandlers(AfterDCHandlers, AfterCanvasHandlers, p, true);
                    if (frame)
                        PaintFrameAndCaption(p, view, active);
                },
                (AfterHandlersOff ? QRegion() : HandlersArea(view, AfterDCHandlers, AfterCanvasHandlers)) +
                    (frame ? FrameAndCaptionArea(view) : QRegion()));
        if (!partial || device.EndPartialScene())
            break;
    }
    if (stamp)
        device.EndViewRender(int(view), drawn ? stamp : 0);
    FireEngineEvents<EE_AfterRendering>(*EngineEvents);
    return S_OK;
}

QRegion CMyD3DApp::HandlersArea(uint32_t view, const std::list<_FLATDRAWING> &dc,
                                const std::list<_FLATDRAWING> &canvas) const
{
    const QRect whole = WholeView(view);
    QRegion area;
    for (const std::list<_FLATDRAWING> *handlers : {&dc, &canvas})
        for (const _FLATDRAWING &h : *handlers) {
            if (!h.Area)
                return whole;
            try {
                area += h.Area() & whole;
            } catch (...) {
                return whole; // (its painting is guarded alike)
            }
        }
    return area;
}

QRegion CMyD3DApp::FrameAndCaptionArea(uint32_t view) const
{
    QRegion area = FrameArea(Views[view].Rect.Width(), Views[view].Rect.Height());
    const QString caption = GetViewName(view);
    if (!caption.isEmpty()) {
        // Glyphs may reach a little past the text's box.
        constexpr int Overhang = 2;
        area += CaptionBox(caption).adjusted(-Overhang, -Overhang, Overhang, Overhang);
    }
    return area;
}

QRect CMyD3DApp::CaptionBox(const QString &caption) const
{
    return QRect(QPoint(CaptionInset(), CaptionInset()), QFontMetrics(CaptionFont).size(0, caption));
}

void CMyD3DApp::PaintFrameAndCaption(uint32_t view)
{
    if (!FramesAndCaptions || this != Current() || view >= ViewCount || !Views[view].Open || !Device() ||
        !Device()->IsOpen())
        return;
    SelectView(view);
    const bool active = view == uint32_t(ActiveView);
    if (active)
        framedActive_ = int32_t(view);
    Device()->Paint(
        [this, view, active](QPainter &p) {
            p.setFont(CaptionFont);
            PaintFrameAndCaption(p, view, active);
        },
        FrameAndCaptionArea(view));
}

void CMyD3DApp::PaintFrameAndCaption(QPainter &p, uint32_t view, bool active)
{
    const int w = Views[view].Rect.Width(), h = Views[view].Rect.Height();
    p.setPen(QPen(active ? FromRgb(FrameColour) : QColor(255, 255, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    const QString caption = GetViewName(view);
    if (caption.isEmpty())
        return;
    p.setFont(CaptionFont); // (a handler may have left another)
    const QRect box = CaptionBox(caption);
    if (active) {
        p.fillRect(box, FromRgb(FrameColour));
        p.setPen(QColor(255, 255, 255));
    } else {
        p.setPen(QColor(0xAA, 0xAA, 0xAA));
    }
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, caption);
}
