/*
 * Turns the bytes of an AVI file into pictures. ReadClip finds the header list and the movie list
 * with Walk, FindVideo takes the format of the first video stream from the header list, KnownKind
 * says whether it can be decoded, and Decode makes a picture from each of that stream's chunks.
 * Chunks are pointers into the caller's bytes, so those bytes must stay unchanged until the read
 * ends. CMovieFile reads a file whole, then keeps its frames or picks out one by time.
 */
#include "raytracer/MovieFile.h"

#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QFile>
#include <cstring>
#include <functional>
#include <optional>

namespace MovieFile {
namespace {

// Copied with memcpy because a field may lie at an odd address; the bytes are taken in the
// machine's own order.
uint32_t U32(const char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t I32(const char *p) { return int32_t(U32(p)); }
uint16_t U16(const char *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
bool Is(const char *p, const char *four) { return std::memcmp(p, four, 4) == 0; }

// One chunk of a RIFF list: its id and its bytes, never past the list's end.
struct TChunk {
    const char *Id;
    const char *Data;
    uint32_t Size;
};

// The chunks of [begin, end); false when a chunk claims more than is there.
template <class F> bool Walk(const char *begin, const char *end, F &&visit)
{
    const char *p = begin;
    while (end - p >= 8) {
        const uint32_t size = U32(p + 4);
        if (size > uint64_t(end - p - 8)) return false;
        if (!visit(TChunk{p, p + 8, size})) return true;
        // Chunks start at even offsets: a size of 5 moves p by 8 + 5 + 1 = 14. If the last pad
        // byte is missing, end - p becomes -1 and the loop ends.
        p += 8 + size + (size & 1);
    }
    return true;
}

struct TVideoStream {
    int Number = -1;
    uint32_t Scale = 0, Rate = 0, Length = 0;
    int32_t Width = 0, Height = 0;
    uint16_t Bits = 0;
    uint32_t Compression = 0;
    std::vector<QRgb> Palette;
};

// The first video stream of the header list.
std::optional<TVideoStream> FindVideo(const TChunk &hdrl)
{
    std::optional<TVideoStream> found;
    int number = 0;
    const bool whole = Walk(hdrl.Data + 4, hdrl.Data + hdrl.Size, [&](const TChunk &c) {
        if (!Is(c.Id, "LIST") || c.Size < 4 || !Is(c.Data, "strl")) return true;
        TVideoStream s;
        // Each "strl" list takes a number, sound included, because the movie's chunk ids count all
        // streams: with sound first, the video is stream 1 and its chunks begin with "01".
        s.Number = number++;
        bool video = false, format = false;
        Walk(c.Data + 4, c.Data + c.Size, [&](const TChunk &e) {
            if (Is(e.Id, "strh") && e.Size >= 36) {
                video = Is(e.Data, "vids");
                s.Scale = U32(e.Data + 20);
                s.Rate = U32(e.Data + 24);
                s.Length = U32(e.Data + 32);
            } else if (Is(e.Id, "strf") && e.Size >= 40) {
                const uint32_t header = U32(e.Data);
                s.Width = I32(e.Data + 4);
                s.Height = I32(e.Data + 8);
                s.Bits = U16(e.Data + 14);
                s.Compression = U32(e.Data + 16);
                const uint32_t used = U32(e.Data + 32);
                if (s.Bits <= 8 && header >= 40 && header <= e.Size) {
                    // A count of 0 means a full palette, 16 entries at 4 bits. The room left in
                    // the chunk and the limit of 256 keep a false count from reading past the end.
                    const uint32_t entries = used ? used : (1u << s.Bits);
                    const uint32_t room = (e.Size - header) / 4;
                    for (uint32_t i = 0; i < std::min(std::min(entries, room), 256u); ++i) {
                        const char *q = e.Data + header + 4 * i;
                        s.Palette.push_back(qRgb(uint8_t(q[2]), uint8_t(q[1]), uint8_t(q[0])));
                    }
                }
                format = true;
            }
            return true;
        });
        if (video && format) {
            found = s;
            return false;
        }
        return true;
    });
    if (!whole) return std::nullopt;
    return found;
}

// The first character goes into the lowest byte, as U32 reads it on a little-endian machine: "DIB
// " gives 0x20424944.
constexpr uint32_t FourCC(const char *c) { return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 | uint32_t(uint8_t(c[3])) << 24; }

bool IsMotionJpeg(uint32_t compression)
{
    return compression == FourCC("MJPG") || compression == FourCC("mjpg");
}
bool IsUncompressed(uint32_t compression) { return compression == 0 || compression == FourCC("DIB "); }

// An uncompressed frame: rows bottom-up (a negative height top-down), each padded to 4 bytes.
QImage DecodeDib(const TVideoStream &s, const TChunk &c)
{
    const int w = s.Width, h = std::abs(s.Height);
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const qint64 stride = ((qint64(w) * s.Bits + 31) / 32) * 4;
    if (stride * h > c.Size) return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < h; ++y) {
        const uchar *row = reinterpret_cast<const uchar *>(c.Data) + stride * (s.Height > 0 ? h - 1 - y : y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (s.Bits) {
            case 1: case 4: case 8: {
                const int perByte = 8 / s.Bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = 8 - s.Bits * (1 + x % perByte);
                const uint32_t index = (row[x / perByte] >> shift) & ((1u << s.Bits) - 1);
                // A palette may be shorter than the bit depth allows, so an index past it gives
                // black.
                out[x] = index < s.Palette.size() ? s.Palette[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const uint16_t v = uint16_t(row[2 * x] | row[2 * x + 1] << 8);
                // Repeats the top bits below, so that 31 becomes 255 and not 248.
                const auto c5 = [](uint32_t b) { return int((b << 3) | (b >> 2)); };
                out[x] = qRgb(c5((v >> 10) & 31), c5((v >> 5) & 31), c5(v & 31));
                break;
            }
            case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return image;
}

QImage Decode(const TVideoStream &s, const TChunk &c)
{
    if (IsMotionJpeg(s.Compression)) {
        QImage image = QImage::fromData(reinterpret_cast<const uchar *>(c.Data), int(c.Size), "JPG");
        // Brings JPEG pictures to the format DecodeDib makes; a null one goes back as it is, for
        // ReadClip to refuse.
        return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
    }
    return DecodeDib(s, c);
}

bool KnownKind(const TVideoStream &s)
{
    // ReadClip divides by Scale, and INT32_MIN has no positive int to turn into.
    if (s.Width <= 0 || s.Height == 0 || s.Height == INT32_MIN || s.Scale == 0 || s.Rate == 0) return false;
    if (IsMotionJpeg(s.Compression)) return true;
    if (!IsUncompressed(s.Compression)) return false;
    switch (s.Bits) {
    case 1: case 4: case 8: return !s.Palette.empty();
    case 16: case 24: case 32: return true;
    default: return false;
    }
}

}

// The clip is emptied first, but after a false result it may hold a rate and the frames read
// before the fault.
bool ReadClip(const QByteArray &file, TClip &clip, bool raw, qint64 only)
{
    clip = TClip();
    const char *begin = file.constData(), *end = begin + file.size();
    if (file.size() < 12 || !Is(begin, "RIFF") || !Is(begin + 8, "AVI ")) return false;
    const uint32_t riffSize = U32(begin + 4);
    // The stated size counts the 4 bytes of "AVI ", hence the - 4: a size of 50 ends the walk 58
    // bytes in. A size beyond the file leaves the file's end as the limit.
    if (riffSize >= 4 && riffSize - 4 < uint64_t(end - begin - 12)) end = begin + 12 + (riffSize - 4);
    std::optional<TChunk> hdrl, movi;
    if (!Walk(begin + 12, end, [&](const TChunk &c) {
            if (Is(c.Id, "LIST") && c.Size >= 4) {
                if (Is(c.Data, "hdrl") && !hdrl) hdrl = c;
                if (Is(c.Data, "movi") && !movi) movi = c;
            }
            return true;
        }))
        return false;
    if (!hdrl || !movi) return false;
    const std::optional<TVideoStream> stream = FindVideo(*hdrl);
    if (!stream || !KnownKind(*stream)) return false;
    const TVideoStream &s = *stream;
    clip.Rate = double(s.Rate) / double(s.Scale);
    clip.Length = int32_t(std::min<uint32_t>(s.Length, INT32_MAX));
    // A frame larger than all the frames a clip may keep is refused before its size overflows.
    const qint64 framePixels = qint64(s.Width) * std::abs(qint64(s.Height));
    if (framePixels > CMovieFile::MaxFrameBytes / 4) return false;
    const qint64 frameBytes = framePixels * 4;
    const char id[2] = {char('0' + s.Number / 10 % 10), char('0' + s.Number % 10)};
    qint64 index = 0, kept = 0;
    bool ok = true, done = false;
    QImage last;
    // A std::function, since the visitor passes itself to Walk for the "rec " lists, which group
    // frames inside the movie list.
    std::function<bool(const TChunk &)> visit = [&](const TChunk &c) {
        if (Is(c.Id, "LIST") && c.Size >= 4 && Is(c.Data, "rec ")) {
            // A false from the inner visitor ends only the inner Walk, which still returns true;
            // ok and done carry the stop to the outer one.
            if (!Walk(c.Data + 4, c.Data + c.Size, visit)) ok = false;
            return ok && !done;
        }
        if (c.Id[0] != id[0] || c.Id[1] != id[1] || !(c.Id[2] == 'd' && (c.Id[3] == 'b' || c.Id[3] == 'c')))
            return true;
        const bool wanted = only < 0 || index == only;
        // An empty chunk is a dropped frame: the one before it stands again.
        QImage frame = c.Size == 0 ? last : Decode(s, c);
        if (frame.isNull() || frame.size() != QSize(s.Width, std::abs(s.Height))) {
            ok = false;
            return false;
        }
        last = frame;
        if (wanted) {
            // Counted at 4 bytes a pixel in raw mode too, and before the frame is added, so the
            // limit is not passed.
            kept += frameBytes;
            if (kept > CMovieFile::MaxFrameBytes) {
                ok = false;
                return false;
            }
            clip.Frames.push_back(raw ? frame.convertToFormat(QImage::Format_RGB888) : frame);
        }
        ++index;
        // With only = 3, index is 4 after the wanted frame, and the rest of the movie is not
        // walked.
        if (only >= 0 && index > only) done = true;
        return !done;
    };
    if (!Walk(movi->Data + 4, movi->Data + movi->Size, visit)) return false;
    // A clip without a frame of its video stream is no clip.
    return ok && !clip.Frames.empty();
}

}

namespace {
bool ReadWhole(const QString &fileName, QByteArray &bytes)
{
    QFile f(fileName);
    // The size is checked before reading, so a file above 1 GB is never brought into memory.
    if (!Paths::OpenRegularFile(f, fileName) || f.size() > 2 * CMovieFile::MaxFrameBytes) return false;
    bytes = f.readAll();
    return true;
}
}

bool CMovieFile::Load(const QString &fileName)
{
    Clear();
    QByteArray bytes;
    if (!ReadWhole(fileName, bytes)) return false;
    MovieFile::TClip clip;
    const bool ok = MovieFile::ReadClip(bytes, clip, RawMode);
    // A read that fails before the stream is accepted leaves the rate as it was.
    if (clip.Rate > 0) FrameRate = clip.Rate;
    FFrames = std::move(clip.Frames);
    return ok;
}

bool CMovieFile::ReadFrameAt(const QString &fileName, double seconds, QImage &frame)
{
    QByteArray bytes;
    if (!ReadWhole(fileName, bytes)) return false;
    MovieFile::TClip header;
    // The rate and length first (frame 0 read to check the kind), then the frame wanted.
    if (!MovieFile::ReadClip(bytes, header, false, 0)) return false;
    FrameRate = header.Rate;
    const double at = header.Rate * seconds;
    // Written as a negated test so that NaN fails as well; the upper bound keeps the conversion to
    // qint64 in range.
    if (!(at >= 0 && at < 9.0e18)) return false;
    qint64 k = qint64(at);
    // At 25 frames a second, 10.5 s gives frame 262, which wraps to 62 in a clip of 100. With no
    // stated length there is no wrap, and a number past the end finds no frame.
    if (header.Length > 0) k %= header.Length;
    MovieFile::TClip one;
    if (!MovieFile::ReadClip(bytes, one, false, k) || one.Frames.empty()) return false;
    frame = one.Frames.front();
    return true;
}

QByteArray CMovieFile::GetFrameDib(int n) const
{
    if (!RawMode || n < 0 || n >= FrameCount())
        return {};
    const QImage frame = FFrames[size_t(n)].convertToFormat(QImage::Format_RGB888);
    const int w = frame.width(), h = frame.height();
    // Rounds up to a multiple of 4: a width of 5 gives 15 + 3 = 18, cut to 16.
    const qint64 stride = (3 * qint64(w) + 3) & ~qint64(3);
    QByteArray dib(int(40 + stride * h), '\0');
    auto put32 = [&dib](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            dib[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    // Header fields not set here stay 0 from the fill; the two 16-bit ones need only their low
    // byte.
    put32(0, 40);
    put32(4, uint32_t(w));
    put32(8, uint32_t(h));
    dib[12] = 1;   // planes
    dib[14] = 24;  // bits per pixel
    for (int y = 0; y < h; ++y) {
        const uchar *line = frame.constScanLine(h - 1 - y);
        char *row = dib.data() + 40 + stride * y;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(line[3 * x + 2]);
            row[3 * x + 1] = char(line[3 * x + 1]);
            row[3 * x + 2] = char(line[3 * x]);
        }
    }
    return dib;
}

// The answer has to equal one of the choices exactly; anything else, such as an empty string,
// leaves Compressor empty.
bool CMovieFile::ChooseCompressor(const std::function<QString(const QString &, const QStringList &)> &ask)
{
    Compressor.clear();
    if (!ask)
        return false;
    const QStringList choices = Compressors();
    const QString chosen = ask(TranslateText(QStringLiteral("Выберите тип сжатия")), choices);
    if (!choices.contains(chosen))
        return false;
    Compressor = chosen;
    return true;
}

QStringList CMovieFile::Compressors()
{
    return {QStringLiteral("Full Frames (Uncompressed)"), QStringLiteral("Motion JPEG")};
}
