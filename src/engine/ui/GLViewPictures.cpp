// The pictures of a view beyond its scene: the 2D painting laid over it, and the copies kept
// of it (with depth and stencil) to draw a drag from.
#include "engine/ui/GLRenderDevice.h"

#include "engine/ui/GLDeviceParts.h"

#include <QOpenGLFramebufferObject>
#include <QPainter>

#include <algorithm>
#include <cstring>

using namespace GLDeviceParts;

GLRenderDevice::TOverlayTexture &GLRenderDevice::OverlayTexture(int view)
{
    int &slot = overlaySlot_[size_t(view)];
    TOverlayTexture &texture = overlayTextures_[size_t(view)][size_t(slot)];
    // A texture drawn from earlier in the render is not written again: the driver would wait
    // for that draw first.
    slot = (slot + 1) % OverlaySlots;
    const QSize size = views_[size_t(view)]->size();
    if (!texture.Name) {
        gl_->glGenTextures(1, &texture.Name);
        gl_->glBindTexture(GL_TEXTURE_2D, texture.Name);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gl_->glBindTexture(GL_TEXTURE_2D, texture.Name);
    overlayCapacity_ = overlayCapacity_.expandedTo(size);
    if (texture.Size.width() < size.width() || texture.Size.height() < size.height()) {
        // (The driver clears new storage, which costs as much as a paint.)
        texture.Size = overlayCapacity_;
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Size.width(), texture.Size.height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, nullptr);
    }
    return texture;
}

void GLRenderDevice::ReleaseOverlays()
{
    for (auto &view : overlayTextures_)
        for (TOverlayTexture &texture : view) {
            gl_->glDeleteTextures(1, &texture.Name);
            texture = {};
        }
    overlaySlot_ = {};
    overlayCapacity_ = {};
    overlay_ = QImage();
}

void GLRenderDevice::PaintClipped(QImage &image, const std::function<void(QPainter &)> &paint, const QRegion &area)
{
    const QSize size = views_[size_t(selected_)]->size();
    const QRect whole(QPoint(0, 0), size);
    const QRegion inside = area & whole;
    {
        // Of the view's size, so the painting is clipped as before.
        QImage view(image.bits(), size.width(), size.height(), image.bytesPerLine(), OverlayFormat);
        QPainter painter(&view);
        if (inside != QRegion(whole))
            painter.setClipRegion(inside);
        paint(painter);
    }
    const int columns = (size.width() + OverlayTile - 1) / OverlayTile;
    const int rows = (size.height() + OverlayTile - 1) / OverlayTile;
    overlayReach_.assign(size_t(columns) * size_t(rows), 0);
    for (const QRect &r : inside)
        for (int ty = r.top() / OverlayTile; ty <= r.bottom() / OverlayTile; ++ty)
            std::memset(overlayReach_.data() + size_t(ty) * size_t(columns) + size_t(r.left() / OverlayTile), 1,
                        size_t(r.right() / OverlayTile - r.left() / OverlayTile + 1));
}

void GLRenderDevice::Paint(const std::function<void(QPainter &)> &paint, const QRegion &area)
{
    if (selected_ < 0 || partial_ == TPartial::BeforeRestore)
        return; // (the saved picture is put back over it)
    PictureWritten(selected_);
    if (partial_ == TPartial::Drawing) {
        PaintPartially(paint, area);
        return;
    }
    ForgetHistory();
    // The painting goes to an image first (the raster engine draws text and dashes the
    // same on every driver), which is then laid over the view. The image is kept: a paint
    // covers little of it (a frame, a caption and a few marks), so clearing those tiles
    // afterwards costs less than a fresh picture.
    const QSize size = views_[size_t(selected_)]->size();
    if (overlay_.width() < size.width() || overlay_.height() < size.height()) {
        overlay_ = QImage(size.expandedTo(overlay_.size()), OverlayFormat);
        overlay_.fill(Qt::transparent);
    }
    const qsizetype stride = overlay_.bytesPerLine();
    uchar *const bits = overlay_.bits();
    PaintClipped(overlay_, paint, area);
    // Only the tiles that hold paint are laid over the view.
    constexpr int Tile = OverlayTile;
    const int columns = (size.width() + Tile - 1) / Tile;
    overlayTiles_.clear();
    overlayRuns_.clear();
    SelectView(selected_);
    gl_->glActiveTexture(GL_TEXTURE0);
    const TOverlayTexture &texture = OverlayTexture(selected_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(stride / 4));
    for (int ty = 0; ty < size.height(); ty += Tile) {
        const int y1 = std::min(ty + Tile, size.height());
        MarkBand(bits, stride, size.width(), ty, y1, overlayReach_.data() + size_t(ty / Tile) * size_t(columns),
                 overlayMarks_);
        // Each run of painted tiles, narrowed to the columns and rows holding paint (a frame's
        // side is one pixel of its tiles), and joined to the run above it of the same columns.
        for (int c = 0; c < columns;) {
            if (!overlayMarks_[size_t(c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && overlayMarks_[size_t(c)])
                ++c;
            int x0 = first * Tile, x1 = std::min(c * Tile, size.width());
            while (!overlayBand_[size_t(x0)])
                ++x0;
            while (!overlayBand_[size_t(x1) - 1])
                --x1;
            const auto painted = [&](int y) {
                const auto *line = reinterpret_cast<const uint32_t *>(bits + y * stride);
                return std::any_of(line + x0, line + x1, [](uint32_t pixel) { return pixel != 0; });
            };
            int top = ty, bottom = y1;
            while (!painted(top))
                ++top;
            while (!painted(bottom - 1))
                --bottom;
            const auto above = std::find_if(overlayRuns_.begin(), overlayRuns_.end(), [&](const QRect &r) {
                return r.left() == x0 && r.right() == x1 - 1 && r.bottom() + 1 == top;
            });
            if (above != overlayRuns_.end())
                above->setBottom(bottom - 1);
            else
                overlayRuns_.emplace_back(QPoint(x0, top), QPoint(x1 - 1, bottom - 1));
        }
    }
    // Each run goes up to the texture (a call each: the driver's cost is the call's more than
    // the bytes'), is laid over the view and is cleared in the image.
    for (const QRect &r : overlayRuns_) {
        gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, r.x(), r.y(), r.width(), r.height(), OverlayPixels, GL_UNSIGNED_BYTE,
                             bits + r.y() * stride + r.x() * 4);
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(bits + y * stride + r.x() * 4, 0, size_t(r.width()) * 4);
        const float a = float(r.x()), b = float(r.y()), c = float(r.x() + r.width()), d = float(r.y() + r.height());
        overlayTiles_.insert(overlayTiles_.end(), {a, b, c, b, c, d, a, b, c, d, a, d});
    }
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    LayOverlay(texture, size);
}

void GLRenderDevice::MarkBand(const uchar *bits, qsizetype stride, int width, int y0, int y1, const uint8_t *reach,
                              std::vector<uint8_t> &marks)
{
    const int columns = (width + OverlayTile - 1) / OverlayTile;
    marks.assign(size_t(columns), 0);
    overlayBand_.assign(size_t(width) + 1, 0);
    for (int c = 0; c < columns;) {
        if (!reach[c]) {
            ++c;
            continue;
        }
        const int first = c;
        while (c < columns && reach[c])
            ++c;
        // The run's rows are folded into one (a plain loop the compiler widens), then into its
        // tiles. Two pixels to a word (tiles start at even pixels); a run ending in an odd
        // pixel ends in a pixel of its own (rows are padded to four bytes only, so a last word
        // would read past the picture).
        const int x0 = first * OverlayTile, x1 = std::min(c * OverlayTile, width);
        const int words = (x1 - x0) / 2;
        auto *const band = reinterpret_cast<uint64_t *>(overlayBand_.data() + x0);
        for (int y = y0; y < y1; ++y) {
            const uchar *line = bits + y * stride + size_t(x0) * 4;
            for (int i = 0; i < words; ++i) {
                uint64_t w;
                std::memcpy(&w, line + size_t(i) * 8, 8);
                band[i] |= w;
            }
            if ((x1 - x0) % 2) {
                uint32_t last;
                std::memcpy(&last, line + size_t(words) * 8, 4);
                overlayBand_[size_t(x1) - 1] |= last;
            }
        }
        for (int x = x0; x < x1; ++x)
            marks[size_t(x / OverlayTile)] |= overlayBand_[size_t(x)] != 0;
    }
}

void GLRenderDevice::LayOverlay(const TOverlayTexture &texture, QSize size)
{
    if (overlayTiles_.empty())
        return;
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_CULL_FACE);
    ApplyScissor();
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glBindTexture(GL_TEXTURE_2D, texture.Name);
    overlayProgram_->bind();
    overlayProgram_->setUniformValue("uOverlay", 0);
    overlayProgram_->setUniformValue("uSize", QVector2D(float(size.width()), float(size.height())));
    overlayProgram_->setUniformValue("uTextureSize", QVector2D(float(texture.Size.width()), float(texture.Size.height())));
    gl_->glBindVertexArray(overlayVao_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayTiles_.size() * sizeof(float)), overlayTiles_.data(),
                      GL_STREAM_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl_->glDrawArrays(GL_TRIANGLES, 0, GLsizei(overlayTiles_.size() / 2));
    gl_->glBindVertexArray(0);
    gl_->glDisable(GL_BLEND);
}

bool GLRenderDevice::SnapshotView(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return false;
    context_->makeCurrent(surface_);
    QOpenGLFramebufferObject &source = *views_[size_t(view)];
    auto &copy = snapshots_[size_t(view)];
    if (!copy || copy->size() != source.size()) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        copy = std::make_unique<QOpenGLFramebufferObject>(source.size(), format);
    }
    // Depth goes with the colours, so what is drawn after the scene (grid, guides) meets
    // the saved objects as it did when the picture was made.
    QOpenGLFramebufferObject::blitFramebuffer(copy.get(), &source, SnapshotBuffers, GL_NEAREST);
    ResetHistory(view);
    histories_[size_t(view)].Saved = wholeLines_[size_t(view)];
    if (selected_ >= 0)
        SelectView(selected_);
    return copy->isValid();
}

bool GLRenderDevice::RestoreSnapshot(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)] || !snapshots_[size_t(view)])
        return false;
    context_->makeCurrent(surface_);
    if (sceneIds_ && sceneIds_->View == view)
        EndSceneIds(); // the copy would land in the identification picture too
    if (view == selected_ && partial_ == TPartial::BeforeRestore) {
        RestorePartially(view);
        SelectView(view);
        ApplyScissor();
        return true;
    }
    if (partial_ != TPartial::Off)
        partialUntracked_ = true;
    PictureWritten(view);
    ResetHistory(view);
    wholeLines_[size_t(view)].clear();
    PictureChanged(view, WholeView(view));
    gl_->glDisable(GL_SCISSOR_TEST);
    QOpenGLFramebufferObject::blitFramebuffer(views_[size_t(view)].get(), snapshots_[size_t(view)].get(),
                                              SnapshotBuffers, GL_NEAREST);
    if (selected_ >= 0)
        SelectView(selected_);
    return true;
}

void GLRenderDevice::ReleaseSnapshot(int view)
{
    if (view < 0 || view >= int(snapshots_.size()) || !snapshots_[size_t(view)])
        return;
    if (context_)
        context_->makeCurrent(surface_);
    snapshots_[size_t(view)].reset();
    ResetHistory(view);
}
