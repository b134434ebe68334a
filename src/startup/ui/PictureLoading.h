#pragma once
// Pictures loaded for showing.
#include <QImage>
#include <QString>

#include <cstdint>

// The picture file drawn at half its width and half its height (each halved and truncated),
// smoothed; a null picture when the file cannot be read.
QImage LoadPictureHalfSize(const QString &fileName);
// The picture at half its width and half its height, as LoadPictureHalfSize draws a file's.
QImage HalfSizePicture(const QImage &picture);
// One row of a halved RGB32 picture from the two rows it covers (2 x `width` pixels each): each
// pixel the truncated mean of its 2 x 2 pixels, opaque. For an RGB32 picture of even sides this is
// the smoothed half size HalfSizePicture makes, row by row.
void HalveRows(const uint32_t *top, const uint32_t *bottom, uint32_t *out, int width);
