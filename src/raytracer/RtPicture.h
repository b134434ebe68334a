#pragma once
// The traced colour buffers turned into the 24-bit picture: summed, colour gains, clamped to
// bytes, turned by half a turn (buffer pixel (0, 0) is the picture's bottom-right corner).
#include "RtTypes.h"

#include <QImage>
#include <vector>

// Three buffers of width x height colour vectors, one per traced wavelength, row by row.
struct TColourBuffers {
    int width = 0, height = 0;
    std::vector<ColorRGB> channel[3];
    static constexpr float NotTraced = 3.4028234663852886e38f;
    void Allocate(int w, int h);
    bool Exists() const { return width > 0 && height > 0 && !channel[0].empty(); }
    size_t Index(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
    bool Traced(int x, int y) const { return channel[0][Index(x, y)].r != NotTraced; }
    ColorRGB Sum(int x, int y) const;
    // The sums of the three buffers as the last picture call left them (each call makes it anew;
    // a block picture fills only its samples' entries).
    std::vector<ColorRGB> SummedBuffer;
    // Makes the summed buffer anew and fills the entries of every sx-th column and sy-th row.
    void FillSummed(int sx, int sy);
};

// 255 x v, at most 255, toward zero; a negative or NaN component gives 0.
int ColourByte(float v);
// The picture colour of a summed colour, by the gains red 2.9, green 2.0, blue 1.72.
QRgb PictureColour(ColorRGB summed);

// Every pixel of the picture (W x H); with bilinear smoothing (mode 2) the 2 x 2 means of the
// buffers, which are two pixels larger than the picture.
void ShowPicture(TColourBuffers &buffers, int smoothingMode, QImage &picture);
// The 2 x 2 means of buffers two pixels larger than the picture (bilinear smoothing).
void ShowPictureSmoothed(TColourBuffers &buffers, QImage &picture);
// The picture from every sx-th column and sy-th row, each sample filling its block.
void ShowPictureBlocks(TColourBuffers &buffers, int sx, int sy, QImage &picture);
// One traced sample painted as its sx x sy block, on the picture (and a screen at z times the size).
void ShowSample(QImage &picture, int x, int y, ColorRGB summed, int sx, int sy);
