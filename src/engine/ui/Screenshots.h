#pragma once
// A view rendered at a size of the caller's and written as a picture (".bmp", ".jpg", ".jpeg"
// through QImage, ".svg" as the picture with the "after" paint handlers' strokes as vectors
// over it, never framed). Flag 0x20000 frames the picture by a white margin of 32 pixels inside a
// thin black outline. The view, its rectangle, the frames and captions and the active view are
// restored in every case.
#include <QString>
#include <cstdint>

class CMyD3DApp;
class GLRenderDevice;

struct TScreenshotResult {
    bool Written = false;
    double Scale = 0;  // the screen scale at the capture size
    int Width = 0, Height = 0;
    QString Error;     // why no file was written
};

// The capture size: limited by the largest texture (keeping the aspect), nothing else.
void LimitCaptureSize(int &width, int &height, int maxWidth, int maxHeight);

// How the view is left after the capture: drawn again at its own size, or only given its
// rectangle back, for a caller that draws every view again itself (a run of captures).
enum class TCaptureRestore { Redraw, RectOnly };

TScreenshotResult SaveScreenshot(CMyD3DApp &app, GLRenderDevice &device, uint32_t view, const QString &fileName,
                                 int width, int height, uint32_t flags, TCaptureRestore restore = TCaptureRestore::Redraw);
