#include "startup/ui/PictureLoading.h"

#include <algorithm>

QImage LoadPictureHalfSize(const QString &fileName)
{
    const QImage picture(fileName);
    if (picture.isNull())
        return {};
    const int w = std::max(1, picture.width() / 2), h = std::max(1, picture.height() / 2);
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
