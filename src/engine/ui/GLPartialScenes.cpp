// Partial scenes: a view drawn from its saved picture (a drag) is redrawn only where its
// draws and paintings differ from the view's last such scene. Each draw is known by a key of
// its inputs and the pixels it can touch; draws found in both scenes cover the same pixels
// alike, so only the areas of the others are put back from the saved picture and drawn again.
#include "engine/ui/GLRenderDevice.h"

#include "engine/D3DMesh.h"
#include "engine/ui/GLDeviceParts.h"

#include <QOpenGLFramebufferObject>

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace GLPartialScenes {
// The area a scene that changed `changed` is given next: the moving draws move on about as
// far again, so the area is widened by half its size (a miss costs a second pass).
QRect NextArea(const QRect &changed, const QRect &whole)
{
    if (changed.isEmpty())
        return {};
    const int dx = changed.width() / 2 + 8, dy = changed.height() / 2 + 8;
    return changed.adjusted(-dx, -dy, dx, dy) & whole;
}

// The areas of the draws found in only one of the two lists (as many times as they stand
// more often in it).
template <class Call> QRect Unmatched(const std::vector<Call> &last, const std::vector<Call> &now)
{
    std::unordered_map<uint64_t, int> left;
    for (const auto &c : last)
        ++left[c.Key];
    QRect changed;
    for (const auto &c : now) {
        auto at = left.find(c.Key);
        if (at != left.end() && at->second > 0)
            --at->second;
        else
            changed |= c.Area;
    }
    for (const auto &c : last) {
        auto at = left.find(c.Key);
        if (at->second > 0) {
            --at->second;
            changed |= c.Area;
        }
    }
    return changed;
}

}

bool GLRenderDevice::BeginPartialScene(uint32_t clearColour)
{
    if (selected_ < 0)
        return false;
    EndSceneIds();
    const auto view = size_t(selected_);
    if (!PartialScenes || std::exchange(partialWhole_, false) || !snapshots_[view])
        return BeginScene(clearColour);
    if (OnBeginScene)
        OnBeginScene(selected_);
    SelectView(selected_);
    PictureWritten(selected_);
    overlaySlot_[view] = 0;
    wholeLines_[view].clear();
    const QRect whole(QPoint(0, 0), views_[view]->size());
    if (partialRetry_)
        partialArea_ = *std::exchange(partialRetry_, std::nullopt) & whole;
    else if (const std::optional<QRect> &putBack = histories_[view].PutBack)
        partialArea_ = *putBack;
    else
        partialArea_ = NextPartialArea(selected_);
    // Nothing is cleared: the saved picture is put back over the area before anything stays.
    partial_ = TPartial::BeforeRestore;
    partialUntracked_ = false;
    partialPaintChanged_ = QRect();
    partialCalls_.clear();
    partialPaintings_.clear();
    depthTest_ = depthWrite_ = true;
    blend_ = false;
    return true;
}

QRect GLRenderDevice::NextPartialArea(int view) const
{
    const TViewHistory &history = histories_[size_t(view)];
    const QRect whole(QPoint(0, 0), views_[size_t(view)]->size());
    return history.Known ? GLPartialScenes::NextArea(history.Changed, whole) : whole;
}

void GLRenderDevice::PreparePartialScenes(const std::vector<int> &views)
{
    if (!context_ || !PartialScenes || partialWhole_ || partial_ != TPartial::Off)
        return;
    for (const int view : views) {
        if (view < 0 || view >= int(views_.size()) || !views_[size_t(view)] || !snapshots_[size_t(view)])
            continue;
        // A picture of the view still waiting for the screen is shown before it is written.
        if (OnBeginScene)
            OnBeginScene(view);
        const QRect area = NextPartialArea(view);
        context_->makeCurrent(surface_);
        PutBackSaved(view, area);
        histories_[size_t(view)].PutBack = area;
    }
    if (selected_ >= 0)
        SelectView(selected_);
}

QRect GLRenderDevice::LastDrawnArea(int view) const
{
    if (view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return {};
    return drawnAreas_[size_t(view)];
}

bool GLRenderDevice::EndPartialScene()
{
    if (partial_ == TPartial::Off)
        return true; // drawn wholly
    const bool restored = partial_ == TPartial::Drawing;
    partial_ = TPartial::Off;
    gl_->glDisable(GL_SCISSOR_TEST);
    TViewHistory &history = histories_[size_t(selected_)];
    if (!restored || partialUntracked_) {
        // The saved picture was not put back, or the scene drew what the device does not
        // follow: the view is drawn again wholly.
        ResetHistory(selected_);
        Spare(selected_, partialPaintings_);
        partialWhole_ = true;
        return false;
    }
    const QRect whole(QPoint(0, 0), views_[size_t(selected_)]->size());
    QRect changed = whole;
    if (history.Known && history.Paintings.size() == partialPaintings_.size())
        changed = (GLPartialScenes::Unmatched(history.Calls, partialCalls_) | partialPaintChanged_) & whole;
    if (!changed.isEmpty() && !partialArea_.contains(changed)) {
        partialRetry_ = partialArea_ | changed;
        Spare(selected_, partialPaintings_);
        return false;
    }
    // After a scene drawn wholly the next one's guess is where this one drew what the saved
    // picture's scene did not (none: it starts from nothing and widens to what it finds).
    drawnAreas_[size_t(selected_)] = partialArea_;
    PictureChanged(selected_, partialArea_);
    if (history.Known) {
        history.Changed = changed;
    } else {
        // What the saved picture's scene did not draw alike moves.
        history.Changed = QRect();
        for (const TDrawnCall &c : partialCalls_)
            if (std::find(history.Saved.begin(), history.Saved.end(), c.Key) == history.Saved.end())
                history.Changed |= c.Area;
    }
    history.Known = true;
    history.Calls = std::move(partialCalls_);
    Spare(selected_, history.Paintings);
    history.Paintings = std::move(partialPaintings_);
    partialCalls_.clear();
    partialPaintings_.clear();
    return true;
}

void GLRenderDevice::RestorePartially(int view)
{
    // Put back before the render's first view drew, over the area this scene keeps to.
    if (std::exchange(histories_[size_t(view)].PutBack, std::nullopt) != partialArea_)
        PutBackSaved(view, partialArea_);
    partial_ = TPartial::Drawing;
}

void GLRenderDevice::PutBackSaved(int view, const QRect &area)
{
    PictureWritten(view);
    if (sceneIds_ && sceneIds_->View == view)
        EndSceneIds(); // a copy would land in the identification picture too
    QOpenGLFramebufferObject &target = *views_[size_t(view)];
    // Framebuffer rows run from the bottom.
    const QRect rows(area.x(), target.height() - area.y() - area.height(), area.width(), area.height());
    gl_->glDisable(GL_SCISSOR_TEST);
    if (!rows.isEmpty())
        QOpenGLFramebufferObject::blitFramebuffer(&target, rows, snapshots_[size_t(view)].get(), rows,
                                                  GLDeviceParts::SnapshotBuffers, GL_NEAREST);
}

bool GLRenderDevice::PartialDraw(uint64_t key, const std::function<QRect()> &area)
{
    // Before the saved picture is put back everything drawn is covered by it.
    if (partial_ == TPartial::BeforeRestore)
        return false;
    // The same inputs in the last scene covered the same pixels.
    const std::vector<TDrawnCall> &last = histories_[size_t(selected_)].Calls;
    QRect known;
    bool found = false;
    for (const TDrawnCall &c : last)
        if (c.Key == key) {
            known = c.Area;
            found = true;
            break;
        }
    partialCalls_.push_back({key, found ? known : area()});
    return true;
}

bool GLRenderDevice::LinesDraw(uint64_t key, const std::function<QRect()> &area)
{
    if (partial_ != TPartial::Off)
        return PartialDraw(key, area);
    ForgetHistory();
    wholeLines_[size_t(selected_)].push_back(key);
    return true;
}

void GLRenderDevice::PartialUntracked()
{
    if (partial_ != TPartial::Off)
        partialUntracked_ = true;
    else
        ForgetHistory();
}

void GLRenderDevice::ForgetHistory()
{
    if (selected_ >= 0)
        ResetHistory(selected_);
}

void GLRenderDevice::ResetHistory(int view)
{
    Spare(view, histories_[size_t(view)].Paintings);
    histories_[size_t(view)] = {};
}

void GLRenderDevice::Spare(int view, std::vector<TPainting> &paintings)
{
    for (TPainting &p : paintings)
        spares_[size_t(view)].push_back(std::move(p));
    paintings.clear();
}

void GLRenderDevice::ApplyScissor()
{
    if (partial_ != TPartial::Drawing) {
        gl_->glDisable(GL_SCISSOR_TEST);
        return;
    }
    const QRect &a = partialArea_;
    gl_->glEnable(GL_SCISSOR_TEST);
    gl_->glScissor(a.x(), views_[size_t(selected_)]->height() - a.y() - a.height(), a.width(), a.height());
}

uint64_t GLRenderDevice::StateKey() const
{
    GLDeviceParts::DrawHash h;
    h.Add(world_);
    h.Add(view_);
    h.Add(projection_);
    h.Add(lightsGeneration_);
    const bool flags[] = {lighting_, localViewer_, depthTest_, depthWrite_, blend_, cubeFace_};
    h.Add(flags);
    h.Add(mirrorStage_);
    h.Add(clipPlane_);
    return h.value;
}

QRect GLRenderDevice::ProjectedArea(const std::vector<D3DVECTOR> &points) const
{
    const QSize size = views_[size_t(selected_)]->size();
    const QRect whole(QPoint(0, 0), size);
    const D3DMATRIX m = WorldViewProjection();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const D3DVECTOR &p : points) {
        const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
        if (!(w > 1e-6f))
            return whole;
        const float x = (p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41) / w;
        const float y = (p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42) / w;
        if (!std::isfinite(x) || !std::isfinite(y))
            return whole;
        const float px = (x + 1) / 2 * float(size.width()), py = (1 - y) / 2 * float(size.height());
        x0 = std::min(x0, px), x1 = std::max(x1, px);
        y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    if (points.empty())
        return {};
    // Far off the view the pixels do not matter; the margin takes the width of lines and the
    // rasteriser's rounding.
    constexpr float Far = 1e6f, Margin = 3;
    x0 = std::max(x0, -Far), y0 = std::max(y0, -Far), x1 = std::min(x1, Far), y1 = std::min(y1, Far);
    return QRect(QPoint(int(std::floor(x0 - Margin)), int(std::floor(y0 - Margin))),
                 QPoint(int(std::ceil(x1 + Margin)), int(std::ceil(y1 + Margin)))) &
           whole;
}

void GLRenderDevice::PaintPartially(const std::function<void(QPainter &)> &paint, const QRegion &area)
{
    const QSize size = views_[size_t(selected_)]->size();
    std::vector<TPainting> &spares = spares_[size_t(selected_)];
    TPainting painting;
    if (!spares.empty()) {
        painting = std::move(spares.back());
        spares.pop_back();
    }
    const int across = (size.width() + OverlayTile - 1) / OverlayTile;
    if (painting.Image.size() != size) {
        painting.Image = QImage(size, OverlayFormat);
        painting.Image.fill(0);
    } else {
        // A painting from before is cleared where it held paint.
        const qsizetype stride = painting.Image.bytesPerLine();
        for (size_t t = 0; t < painting.Ink.size(); ++t)
            if (painting.Ink[t]) {
                const int x0 = int(t % size_t(across)) * OverlayTile, y0 = int(t / size_t(across)) * OverlayTile;
                const int x1 = std::min(x0 + OverlayTile, size.width()), y1 = std::min(y0 + OverlayTile, size.height());
                for (int y = y0; y < y1; ++y)
                    std::memset(painting.Image.bits() + y * stride + x0 * 4, 0, size_t(x1 - x0) * 4);
            }
    }
    PaintClipped(painting.Image, paint, area);
    painting.Ink.clear();
    for (int y0 = 0; y0 < size.height(); y0 += OverlayTile) {
        MarkBand(painting.Image.constBits(), painting.Image.bytesPerLine(), size.width(), y0,
                 std::min(y0 + OverlayTile, size.height()),
                 overlayReach_.data() + size_t(y0 / OverlayTile) * size_t(across), overlayMarks_);
        painting.Ink.insert(painting.Ink.end(), overlayMarks_.begin(), overlayMarks_.end());
    }
    RecordPainting(std::move(painting));
    const TPainting &laid = partialPaintings_.back();
    const QRect &a = partialArea_;
    // Unpainted pixels are wholly transparent and leave the view as it is: the area is laid
    // as one rectangle, when paint reaches into it.
    bool inked = false;
    for (int ty = a.top() / OverlayTile; !inked && !a.isEmpty() && ty <= a.bottom() / OverlayTile; ++ty)
        for (int tx = a.left() / OverlayTile; !inked && tx <= a.right() / OverlayTile; ++tx)
            inked = laid.Ink[size_t(ty * across + tx)] != 0;
    if (!inked)
        return;
    SelectView(selected_);
    gl_->glActiveTexture(GL_TEXTURE0);
    const TOverlayTexture &texture = OverlayTexture(selected_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(laid.Image.bytesPerLine() / 4));
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, a.x(), a.y(), a.width(), a.height(), OverlayPixels, GL_UNSIGNED_BYTE,
                         laid.Image.constScanLine(a.y()) + a.x() * 4);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const float l = float(a.x()), t = float(a.y()), r = float(a.x() + a.width()), b = float(a.y() + a.height());
    overlayTiles_.assign({l, t, r, t, r, b, l, t, r, b, l, b});
    LayOverlay(texture, size);
}

void GLRenderDevice::RecordPainting(TPainting &&painted)
{
    const TViewHistory &history = histories_[size_t(selected_)];
    const size_t index = partialPaintings_.size();
    partialPaintings_.push_back(std::move(painted));
    const TPainting &now = partialPaintings_.back();
    if (!history.Known || index >= history.Paintings.size() || history.Paintings[index].Image.size() != now.Image.size()) {
        partialPaintChanged_ = QRect(QPoint(0, 0), now.Image.size());
        return;
    }
    // Tiles compared where either painting holds paint (elsewhere both are transparent), by
    // bands of tile rows; a band's differing columns give its changed area.
    const TPainting &last = history.Paintings[index];
    const int w = now.Image.width(), h = now.Image.height();
    const int across = (w + OverlayTile - 1) / OverlayTile;
    for (int y0 = 0, band = 0; y0 < h; y0 += OverlayTile, ++band) {
        const int y1 = std::min(y0 + OverlayTile, h);
        int left = w, right = -1;
        for (int tx = 0; tx < across; ++tx) {
            const size_t tile = size_t(band * across + tx);
            if (!now.Ink[tile] && !last.Ink[tile])
                continue;
            const int x0 = tx * OverlayTile, x1 = std::min(x0 + OverlayTile, w);
            for (int y = y0; y < y1; ++y) {
                const auto *a = reinterpret_cast<const uint32_t *>(now.Image.constScanLine(y));
                const auto *b = reinterpret_cast<const uint32_t *>(last.Image.constScanLine(y));
                if (std::memcmp(a + x0, b + x0, size_t(x1 - x0) * 4) == 0)
                    continue;
                int x = x0;
                while (x < x1 && a[x] == b[x])
                    ++x;
                int r = x1 - 1;
                while (r > x && a[r] == b[r])
                    --r;
                left = std::min(left, x);
                right = std::max(right, r);
            }
        }
        if (right >= left)
            partialPaintChanged_ |= QRect(QPoint(left, y0), QPoint(right, y1 - 1));
    }
}
