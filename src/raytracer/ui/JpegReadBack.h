#pragma once
// The print picture's JPEG and the picture read back from it, made side by side.
#include <QByteArray>
#include <QImage>

// What the read-back gives: the picture a reader gets from the file, or that picture at half
// its size as HalfSizePicture makes it.
enum class TJpegReadBack { Whole, Halved };

// Encodes the picture as Qt's writer does at quality 100 into `bytes`, and decodes those bytes
// on a worker thread while they are being made: `decoded` is then the picture a reader gets
// from a file of those bytes (RGB32), or its half size. False, with both empty, when the
// picture cannot be encoded; true with `decoded` null when only the decoding failed. The
// worker is always joined before the call returns.
bool EncodeJpegReadingItBack(const QImage &picture, QByteArray &bytes, QImage &decoded,
                             TJpegReadBack readBack = TJpegReadBack::Whole);
