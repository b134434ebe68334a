/*
 * Reads picture files through Qt and turns them into RGB32 images of texture or half size. The two
 * scaling functions share one reader, and a file that fails to read gives a substitute image
 * instead of an error. LoadPicture works apart from them: it takes the format from the extension
 * and reports failure by its result.
 */
#include "startup/PictureScaling.h"

#include <QFileInfo>
#include <QImageReader>

namespace PictureScaling {
namespace {

QImage Read(const QString &file)
{
    QImageReader reader(file);
    // Orientation stored in the file is ignored, so width and height agree with the untransformed
    // size that GetTexturePow2Size reads.
    reader.setAutoTransform(false);
    return reader.read();
}
}

int NextPowerOfTwo(int n)
{
    // Doubles from 1, so 5 passes 2 and 4 and gives 8. The bound of 2^30 keeps the shift from
    // overflowing an int; a larger n gets 2^30.
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

QSize GetTexturePow2Size(const QString &file)
{
    const QSize size = QImageReader(file).size();
    return QSize(NextPowerOfTwo(size.isValid() ? size.width() : 0), NextPowerOfTwo(size.isValid() ? size.height() : 0));
}

QImage LoadTextureBitmap(const QString &file, int divisor)
{
    const QImage picture = Read(file);
    const int d = divisor > 0 ? divisor : 1;
    // 300 x 200 with divisor 2 gives 150 x 100 and so 256 x 128. A null picture counts as 0 x 0
    // and gives 1 x 1.
    const QSize target(NextPowerOfTwo(picture.width() / d), NextPowerOfTwo(picture.height() / d));
    if (picture.isNull()) {
        QImage empty(target, QImage::Format_RGB32);
        empty.fill(Qt::black);
        return empty;
    }
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QImage LoadHalfSizeBitmap(const QString &file)
{
    const QImage picture = Read(file);
    const QSize target(int(picture.width() * 0.5), int(picture.height() * 0.5));
    // A side of one pixel truncates to 0, which leaves nothing to scale to.
    if (picture.isNull() || target.isEmpty()) return QImage();
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}
}

bool LoadPicture(const QString &path, QImage &picture)
{
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    const QString ext = info.suffix().toUpper();
    const char *format = nullptr;
    if (ext == QStringLiteral("BMP")) format = "BMP";
    else if (ext == QStringLiteral("JPG") || ext == QStringLiteral("JPEG")) format = "JPEG";
    else return false;
    QImage loaded;
    if (!loaded.load(path, format)) return false;
    picture = loaded;
    return true;
}
