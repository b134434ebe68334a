#pragma once
// Pictures loaded for showing.
#include <QImage>
#include <QString>

// The picture file drawn at half its width and half its height (each halved and truncated),
// smoothed; a null picture when the file cannot be read.
QImage LoadPictureHalfSize(const QString &fileName);
// The picture at half its width and half its height, as LoadPictureHalfSize draws a file's.
QImage HalfSizePicture(const QImage &picture);
