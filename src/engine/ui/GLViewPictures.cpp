// The pictures of a view beyond its scene: the 2D painting laid over it, and the copies kept
// of it (with depth and stencil) to draw a drag from.
#include "engine/ui/GLRenderDevice.h"

#include "engine/ui/GLDeviceParts.h"

#include <QOpenGLFramebufferObject>
#include <QPainter>

using namespace GLDeviceParts;

void GLRenderDevice::Paint(const std::function<void(QPainter &)> &paint)
{
    if (selected_ < 0)
        return;
    // The painting goes to an image first (the raster engine draws text and dashes the
    // same on every driver), which is then laid over the view.
    const QSize size = views_[size_t(selected_)]->size();
    QImage overlay(size, QImage::Format_RGBA8888_Premultiplied);
    overlay.fill(Qt::transparent);
    {
        QPainter painter(&overlay);
        paint(painter);
    }
    // Only the tiles that hold paint are laid over the view (a frame, a caption and a few
    // marks cover little of it).
    constexpr int Tile = 16;
    overlayTiles_.clear();
    for (int ty = 0; ty < size.height(); ty += Tile)
        for (int tx = 0; tx < size.width(); tx += Tile) {
            const int x1 = std::min(tx + Tile, size.width()), y1 = std::min(ty + Tile, size.height());
            bool painted = false;
            for (int y = ty; y < y1 && !painted; ++y) {
                const auto *line = reinterpret_cast<const uint32_t *>(overlay.constScanLine(y));
                for (int x = tx; x < x1 && !painted; ++x)
                    painted = line[x] != 0;
            }
            if (!painted)
                continue;
            const float a = float(tx), b = float(ty), c = float(x1), d = float(y1);
            overlayTiles_.insert(overlayTiles_.end(), {a, b, c, b, c, d, a, b, c, d, a, d});
        }
    SelectView(selected_);
    if (overlayTiles_.empty())
        return;
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, overlayTexture_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 overlay.constBits());
    overlayProgram_->bind();
    overlayProgram_->setUniformValue("uOverlay", 0);
    overlayProgram_->setUniformValue("uSize", QVector2D(float(size.width()), float(size.height())));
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
    if (selected_ >= 0)
        SelectView(selected_);
    return copy->isValid();
}

bool GLRenderDevice::RestoreSnapshot(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)] || !snapshots_[size_t(view)])
        return false;
    context_->makeCurrent(surface_);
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
}
