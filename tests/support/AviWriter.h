#pragma once
// A small AVI writer for tests, laid out from the RIFF tables by hand: one video stream of
// uncompressed frames (24-bit, or 8-bit with a palette), optionally after an audio stream, with
// the stream's rate and scale as given and an idx1 index.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>
#include <cstdint>

namespace AviWriterTest {

struct TAviOptions {
    int Bits = 24;               // 24, or 8 with Palette
    QVector<QRgb> Palette;       // 8-bit frames: 256 entries; the frames' pixels are indices
    bool AudioFirst = false;
    uint32_t Rate = 15, Scale = 1;
};

inline QByteArray Le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}
inline QByteArray Le16(uint16_t v) { return Le32(v).left(2); }
inline QByteArray Chunk(const char *id, const QByteArray &data)
{
    QByteArray out = QByteArray(id, 4) + Le32(uint32_t(data.size())) + data;
    if (data.size() & 1) out += '\0';
    return out;
}
inline QByteArray List(const char *type, const QByteArray &data) { return Chunk("LIST", QByteArray(type, 4) + data); }

// The frame's rows bottom-up, BGR (24-bit) or palette indices (8-bit, from the red channel of an
// Indexed8 or any picture's pixelIndex), each row padded to 4 bytes.
inline QByteArray FrameBytes(const QImage &frame, int bits)
{
    const int w = frame.width(), h = frame.height();
    const int stride = ((w * bits + 31) / 32) * 4;
    QByteArray out(stride * h, '\0');
    for (int y = 0; y < h; ++y) {
        char *row = out.data() + stride * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            if (bits == 8) {
                row[x] = char(frame.pixelIndex(x, y));
            } else {
                const QRgb c = frame.pixel(x, y);
                row[3 * x] = char(qBlue(c));
                row[3 * x + 1] = char(qGreen(c));
                row[3 * x + 2] = char(qRed(c));
            }
        }
    }
    return out;
}

inline QByteArray StreamHeader(const char *type, const char *handler, uint32_t scale, uint32_t rate, uint32_t length,
                               uint32_t buffer, uint32_t sampleSize, int w, int h)
{
    return QByteArray(type, 4) + QByteArray(handler, 4) + Le32(0) + Le16(0) + Le16(0) + Le32(0) + Le32(scale) +
           Le32(rate) + Le32(0) + Le32(length) + Le32(buffer) + Le32(0xFFFFFFFF) + Le32(sampleSize) + Le16(0) +
           Le16(0) + Le16(uint16_t(w)) + Le16(uint16_t(h));
}

inline QByteArray WriteAvi(const QVector<QImage> &frames, const TAviOptions &o)
{
    const int w = frames.isEmpty() ? 0 : frames[0].width(), h = frames.isEmpty() ? 0 : frames[0].height();
    const int stride = ((w * o.Bits + 31) / 32) * 4;
    const uint32_t frameSize = uint32_t(stride * h);
    const int video = o.AudioFirst ? 1 : 0;
    QByteArray bitmap = Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(uint16_t(o.Bits)) + Le32(0) +
                        Le32(frameSize) + Le32(0) + Le32(0) + Le32(o.Bits == 8 ? 256 : 0) + Le32(0);
    if (o.Bits == 8)
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < o.Palette.size() ? o.Palette[i] : 0;
            bitmap += char(qBlue(c));
            bitmap += char(qGreen(c));
            bitmap += char(qRed(c));
            bitmap += '\0';
        }
    const QByteArray videoList =
        List("strl", Chunk("strh", StreamHeader("vids", "\0\0\0\0", o.Scale, o.Rate, uint32_t(frames.size()), frameSize, 0, w, h)) +
                         Chunk("strf", bitmap));
    // PCM, one channel, 8000 Hz, 8 bits: 800 bytes of silence before every frame.
    const QByteArray wave = Le16(1) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(8) + Le16(0);
    const uint32_t audioBytes = 800;
    const QByteArray audioList =
        List("strl", Chunk("strh", StreamHeader("auds", "\0\0\0\0", 1, 8000, audioBytes * uint32_t(frames.size()), audioBytes, 1, 0, 0)) +
                         Chunk("strf", wave));
    const uint32_t perFrame = uint32_t(1000000.0 * o.Scale / o.Rate);
    const QByteArray avih = Le32(perFrame) + Le32(0) + Le32(0) + Le32(0x10) + Le32(uint32_t(frames.size())) + Le32(0) +
                            Le32(o.AudioFirst ? 2 : 1) + Le32(frameSize) + Le32(uint32_t(w)) + Le32(uint32_t(h)) +
                            QByteArray(16, '\0');
    const QByteArray hdrl = List("hdrl", Chunk("avih", avih) + (o.AudioFirst ? audioList : QByteArray()) + videoList);
    QByteArray movi, index;
    const QByteArray videoId = QByteArray::number(video).rightJustified(2, '0') + "db";
    for (const QImage &f : frames) {
        if (o.AudioFirst) {
            index += QByteArray("00wb") + Le32(0x10) + Le32(uint32_t(4 + movi.size())) + Le32(audioBytes);
            movi += Chunk("00wb", QByteArray(int(audioBytes), char(0x80)));
        }
        index += videoId + Le32(0x10) + Le32(uint32_t(4 + movi.size())) + Le32(frameSize);
        movi += Chunk(videoId.constData(), FrameBytes(f, o.Bits));
    }
    const QByteArray body = QByteArray("AVI ") + hdrl + List("movi", movi) + Chunk("idx1", index);
    return QByteArray("RIFF") + Le32(uint32_t(body.size())) + body;
}

}
