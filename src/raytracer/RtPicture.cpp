/*
 * Turns the three channel buffers into an 8-bit picture. The buffers must be allocated first; the
 * picture functions then add the channels into SummedBuffer, scale and clip each sum through
 * PictureColour, and write it turned by half a turn, so that buffer cell (0, 0) lands at the
 * bottom right. ShowSample instead paints one given sum straight into the picture, without the
 * buffers.
 */
#include "RtPicture.h"

#include <QPainter>

void TColourBuffers::Allocate(int w, int h)
{
    width = w;
    height = h;
    // Every cell starts as NotTraced; a negative size yields empty buffers.
    for (auto &c : channel)
        c.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), ColorRGB{NotTraced, NotTraced, NotTraced});
}

ColorRGB TColourBuffers::Sum(int x, int y) const
{
    const size_t i = Index(x, y);
    const ColorRGB a = channel[0][i], b = channel[1][i], c = channel[2][i];
    return {a.r + b.r + c.r, a.g + b.g + c.g, a.b + b.b + c.b};
}

// Sums only the first cell of each sx by sy block and leaves the others black; a step of 0 would
// never end the loops.
void TColourBuffers::FillSummed(int sx, int sy)
{
    SummedBuffer.assign(size_t(width) * size_t(height), ColorRGB{0, 0, 0});
    for (int y = 0; y < height; y += sy)
        for (int x = 0; x < width; x += sx)
            SummedBuffer[Index(x, y)] = Sum(x, y);
}

int ColourByte(float v)
{
    const float b = 255 * v;
    // The negated test sends NaN to 0 along with negative values; 0.5 becomes 127.
    if (!(b > 0))
        return 0;
    return b > 255 ? 255 : int(b);
}

QRgb PictureColour(ColorRGB s)
{
    return qRgb(ColourByte(2.9f * s.r), ColourByte(2.0f * s.g), ColourByte(1.72f * s.b));
}

void ShowPictureSmoothed(TColourBuffers &buffers, QImage &picture)
{
    if (!buffers.Exists())
        return;
    buffers.FillSummed(1, 1);
    const std::vector<ColorRGB> &s = buffers.SummedBuffer;
    const int w = buffers.width, h = buffers.height;
    // Each pixel averages a cell with its right and lower neighbours, so the last row and column
    // start no pixel: a width of 4 fills columns 2 to 0 and leaves column 3 untouched.
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const size_t i = buffers.Index(x, y), below = i + size_t(w);
            const ColorRGB a = s[i], b = s[i + 1], c = s[below], d = s[below + 1];
            const ColorRGB mean{(a.r + b.r + c.r + d.r) * 0.25f, (a.g + b.g + c.g + d.g) * 0.25f,
                                (a.b + b.b + c.b + d.b) * 0.25f};
            const int px = w - 2 - x, py = h - 2 - y;
            if (px < picture.width() && py < picture.height())
                picture.setPixel(px, py, PictureColour(mean));
        }
}

void ShowPicture(TColourBuffers &buffers, int smoothingMode, QImage &picture)
{
    if (smoothingMode == 2) {
        ShowPictureSmoothed(buffers, picture);
        return;
    }
    if (!buffers.Exists())
        return;
    buffers.FillSummed(1, 1);
    const int w = buffers.width, h = buffers.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = w - 1 - x, py = h - 1 - y;
            if (px < picture.width() && py < picture.height())
                picture.setPixel(px, py, PictureColour(buffers.SummedBuffer[buffers.Index(x, y)]));
        }
}

void ShowPictureBlocks(TColourBuffers &buffers, int sx, int sy, QImage &picture)
{
    if ((sx == 1 && sy == 1) || !buffers.Exists() || sx < 1 || sy < 1)
        return;
    buffers.FillSummed(sx, sy);
    const int w = buffers.width, h = buffers.height;
    for (int y = 0; y < h; y += sy)
        for (int x = 0; x < w; x += sx) {
            const QRgb c = PictureColour(buffers.SummedBuffer[buffers.Index(x, y)]);
            for (int j = y; j < y + sy; ++j)
                for (int i = x; i < x + sx; ++i) {
                    const int px = w - 1 - i, py = h - 1 - j;
                    // Blocks may overrun the buffer: with width 5 and sx 2 the last block reaches
                    // i = 5, where px is -1.
                    if (px >= 0 && py >= 0 && px < picture.width() && py < picture.height())
                        picture.setPixel(px, py, c);
                }
        }
}

// The turn uses the picture's own size, which must equal the buffers' for samples to land where
// ShowPicture puts them. In a width of 100, x = 10 with sx = 4 covers columns 86 to 89, both ends
// included.
void ShowSample(QImage &picture, int x, int y, ColorRGB summed, int sx, int sy)
{
    const int w = picture.width(), h = picture.height();
    // The block runs from the turned pixel toward smaller coordinates.
    const QRect block(QPoint(w - x - sx, h - y - sy), QPoint(w - 1 - x, h - 1 - y));
    QPainter painter(&picture);
    painter.fillRect(block, QColor(PictureColour(summed)));
}
