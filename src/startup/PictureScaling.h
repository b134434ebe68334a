#pragma once
// Picture files scaled into power-of-two texture images and half-size images.
#include <QImage>
#include <QSize>
#include <QString>

namespace PictureScaling {
// Smallest power of two not below n; 1 for every n up to 1.
int NextPowerOfTwo(int n);
// (NextPowerOfTwo(width), NextPowerOfTwo(height)); (1, 1) for a file that cannot be read.
QSize GetTexturePow2Size(const QString &file);
// The picture scaled smoothly to (NextPowerOfTwo(width / divisor), NextPowerOfTwo(height / divisor));
// a 1 x 1 image for a file that cannot be read.
QImage LoadTextureBitmap(const QString &file, int divisor);
// The picture scaled to half its size (truncated); a null image for a file that cannot be read.
QImage LoadHalfSizeBitmap(const QString &file);
}

// Loads a ".bmp", ".jpg" or ".jpeg" file (extension in any case); false, and `picture` unchanged,
// for a missing file, another extension or a file that does not load.
bool LoadPicture(const QString &path, QImage &picture);
