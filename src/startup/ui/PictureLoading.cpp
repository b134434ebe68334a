/*
 * Halves pictures, read from a file or already in memory.
 */
#include "startup/ui/PictureLoading.h"

#include <algorithm>

QImage LoadPictureHalfSize(const QString &fileName)
{
    return HalfSizePicture(QImage(fileName));
}

QImage HalfSizePicture(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // A side of 1 would halve to 0: 1 x 5 becomes 1 x 2.
    const int w = std::max(1, picture.width() / 2), h = std::max(1, picture.height() / 2);
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
