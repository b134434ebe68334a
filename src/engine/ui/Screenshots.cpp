/*
 * Renders one view of the app at a requested size and writes the result as a raster or SVG file.
 * SaveScreenshot changes state the whole app shares (selected view, view rectangle, static frame
 * switch, handler switch), so a guard made before the first visible change undoes it on each later
 * return. In between, the size is limited, the view rendered and read back, and the image composed
 * and saved. The guard's own redraw comes last, after the file is written.
 */
#include "engine/ui/Screenshots.h"

#include "engine/MyD3DApp.h"
#include "engine/ui/GLRenderDevice.h"
#include "framework/Translate.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

// Both limits work from the aspect of the original size, width first. With limits 2048 by 512,
// 4000 by 2000 becomes 2048 by 1024, then 1024 by 512. A limit of zero or less does not apply, and
// an empty size is left as it is.
void LimitCaptureSize(int &w, int &h, int maxWidth, int maxHeight)
{
    if (w <= 0 || h <= 0) return;
    const double aspect = double(w) / double(h);
    if (maxWidth > 0 && maxWidth < w) {
        w = maxWidth;
        h = int(maxWidth / aspect);
    }
    if (maxHeight > 0 && maxHeight < h) {
        h = maxHeight;
        w = int(maxHeight * aspect);
    }
}

namespace {
// Puts the view, the switches and the active view back however the capture ends.
struct TCaptureGuard {
    CMyD3DApp &App;
    uint32_t View;
    int Active;
    RECT Rect;
    bool Resized = false;
    bool Redraw = true;
    ~TCaptureGuard()
    {
        // The switches go back before the redraw below, which would otherwise be drawn without
        // frames and captions.
        CMyD3DApp::FramesAndCaptions = true;
        App.AfterHandlersOff = false;
        if (Resized) {
            App.SetViewRect(View, &Rect);
            if (Redraw) {
                App.RenderAllViews = false;
                App.Render();
            }
        }
        App.SelectView(uint32_t(Active));
        App.Capturing = false;
    }
};
}

namespace {
// The picture and, over it, the "after" paint handlers' strokes as SVG, replacing the file only
// once it is whole.
bool SaveVectorPicture(CMyD3DApp &app, const QImage &picture, const QString &fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(picture.size());
    svg.setViewBox(QRect(QPoint(0, 0), picture.size()));
    {
        // The painter's scope must close before the buffer is read, since the generator writes its
        // document when painting ends.
        QPainter p(&svg);
        p.drawImage(QPoint(0, 0), picture);
        for (auto &h : app.AfterDCHandlers) h.Paint(p);
        for (auto &h : app.AfterCanvasHandlers) h.Paint(p);
    }
    QSaveFile file(fileName);
    // A short write skips the commit, and an uncommitted QSaveFile leaves an existing file as it
    // was.
    return file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.size() && file.commit();
}
}

TScreenshotResult SaveScreenshot(CMyD3DApp &app, GLRenderDevice &device, uint32_t view, const QString &fileName,
                                 int w, int h, uint32_t flags, TCaptureRestore restore)
{
    TScreenshotResult result;
    if (view >= uint32_t(app.ViewCount) || w <= 0 || h <= 0) {
        result.Error = TranslateText(QStringLiteral("Неверный размер снимка вида"));
        return result;
    }
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const bool vector = ext == QLatin1String("svg");
    if (ext != QLatin1String("bmp") && ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") && !vector) {
        result.Error = TranslateText(QStringLiteral("Неизвестный тип файла: %1")).arg(fileName);
        return result;
    }
    app.Capturing = true;
    TCaptureGuard guard{app, view, app.ActiveView, app.Views[view].Rect};
    guard.Redraw = restore == TCaptureRestore::Redraw;
    CMyD3DApp::FramesAndCaptions = false;
    const TDeviceCaps caps = device.Caps();
    LimitCaptureSize(w, h, caps.MaxTextureWidth, caps.MaxTextureHeight);
    app.SelectView(view);
    // Set before the first try, so the rectangle is put back even if no size is accepted.
    guard.Resized = true;
    for (;;) {
        const RECT r{0, 0, w, h};
        if (app.SetViewRect(view, &r)) break;
        // Each refusal takes a quarter off both sides: 1000 by 800, then 750 by 600, then 562 by
        // 450.
        w = int(w - w * 0.25);
        h = int(h - h * 0.25);
        if (w <= 2 || h <= 2) {
            result.Error = TranslateText(QStringLiteral("Неверный размер снимка вида"));
            return result;
        }
    }
    app.RenderAllViews = false;
    // A vector picture takes what the "after" handlers draw as its own strokes over the raster.
    app.AfterHandlersOff = vector;
    app.Render();
    app.AfterHandlersOff = false;
    CMyD3DApp::FramesAndCaptions = true;
    // Read while the view still has the capture size.
    result.Scale = app.GetScreenScale(nullptr);
    const QImage shot = device.ViewImage(int(view));
    if (shot.isNull()) {
        result.Error = TranslateText(QStringLiteral("Не удалось прочитать изображение вида"));
        return result;
    }
    // Vector pictures are never framed.
    const int m = (flags & 0x20000) && !vector ? 64 : 0;
    // A framed 800 by 600 shot gives an 864 by 664 picture, with the shot at 32, 32.
    QImage picture(w + m, h + m, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        if (m) {
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
        }
        p.drawImage(QPoint(m / 2, m / 2), shot.copy(0, 0, w, h));
    }
    result.Width = picture.width();
    result.Height = picture.height();
    const bool ok = vector ? SaveVectorPicture(app, picture, fileName)
                           : picture.save(fileName, ext == QLatin1String("bmp") ? "BMP" : "JPG");
    if (!ok) result.Error = TranslateText(QStringLiteral("Не удалось записать файл %1")).arg(fileName);
    result.Written = ok;
    return result;
}
