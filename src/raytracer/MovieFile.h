#pragma once
// AVI clips as textures and backgrounds: every frame of a clip's first video stream, read by our
// own RIFF walk. Frames stored uncompressed (1, 4, 8, 16, 24 or 32 bits per pixel) or as Motion
// JPEG are read; any other compression, a damaged file or more than 512 MB of frames gives false.
// Nothing writes clips.
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CMovieFile {
public:
    // Frames kept as 24-bit rows (the ray tracer's texture lookups) instead of RGB32 pictures.
    bool RawMode = false;
    // Frames per second: the stream's rate over its scale; 15 until a clip is read.
    double FrameRate = 15;
    // The compression chosen for clips made from renders (one of Compressors()).
    QString Compressor;

    void Clear() { FFrames.clear(); }
    // Reads every frame; false (keeping the frames read before the fault) when the clip cannot be read.
    bool Load(const QString &fileName);
    int FrameCount() const { return int(FFrames.size()); }
    // Frame n (from 0); null past the end.
    QImage GetFrame(int n) const { return n >= 0 && n < FrameCount() ? FFrames[size_t(n)] : QImage(); }
    // Raw mode: frame n as a packed 24-bit bitmap (the 40-byte header, then the rows bottom
    // first, blue, green, red, each padded to 4 bytes); empty in picture mode or past the end.
    QByteArray GetFrameDib(int n) const;
    // Asks for the compression of clips made from renders among Compressors(), under the title
    // "Выберите тип сжатия"; the choice made before is dropped first. True when one was chosen.
    bool ChooseCompressor(const std::function<QString(const QString &title, const QStringList &choices)> &ask);
    // One frame at a time in seconds (trunc(rate x time), wrapped at the clip's length), nothing kept
    // but the rate.
    bool ReadFrameAt(const QString &fileName, double seconds, QImage &frame);

    // The compressions a clip may use, for the choice the render dialog offers.
    static QStringList Compressors();

    static constexpr qint64 MaxFrameBytes = 512ll * 1024 * 1024;

private:
    std::vector<QImage> FFrames;
};

namespace MovieFile {
// The stream's frames from the bytes of a whole AVI file: the first video stream's rate and its
// frames in stream order (an empty chunk repeats the frame before it). `only` >= 0 decodes that
// frame alone (by its number after wrapping by the length). False for a file that is not a clip
// of a kind we read.
struct TClip {
    double Rate = 0;
    int32_t Length = 0;
    std::vector<QImage> Frames;
};
bool ReadClip(const QByteArray &file, TClip &clip, bool raw, qint64 only = -1);
}
