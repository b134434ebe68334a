#include "raytracer/ui/JpegReadBack.h"

#include "startup/ui/PictureLoading.h"

#include <QColorSpace>
#include <QIODevice>
#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The bytes made so far, and whether the writer is done (they are then all there is).
struct TJpegStream {
    std::mutex Lock;
    std::condition_variable More;
    QByteArray Bytes;
    bool Closed = false;

    void Add(const char *data, size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock(Lock);
            Bytes.append(data, qsizetype(size));
        }
        More.notify_one();
    }
    void Close()
    {
        {
            const std::lock_guard<std::mutex> lock(Lock);
            Closed = true;
        }
        More.notify_one();
    }
    // Copies the bytes after the first `from` into `to`, waiting for some until the writer is
    // done; false at the end.
    bool Take(size_t from, std::vector<JOCTET> &to)
    {
        std::unique_lock<std::mutex> lock(Lock);
        More.wait(lock, [&] { return size_t(Bytes.size()) > from || Closed; });
        if (size_t(Bytes.size()) <= from)
            return false;
        to.assign(Bytes.cbegin() + qsizetype(from), Bytes.cend());
        return true;
    }
};

// Qt's writer's device: each piece the writer hands over goes to the stream.
class TJpegStreamDevice : public QIODevice {
public:
    explicit TJpegStreamDevice(TJpegStream &stream) : stream_(stream) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        stream_.Add(data, size_t(size));
        return size;
    }

private:
    TJpegStream &stream_;
};

// libjpeg's errors end the coding at the jump.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError *>(info->err)->Jump, 1); }
void NoMessage(j_common_ptr) {}

void UseJumpingErrors(TJpegError &error)
{
    jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.output_message = NoMessage;
}

// libjpeg's destination, handing the stream a piece whenever it is full.
struct TStreamDestination {
    jpeg_destination_mgr Manager;
    TJpegStream *Stream;
    std::vector<JOCTET> Piece;
};

void InitDestination(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<TStreamDestination *>(info->dest);
    destination->Manager.next_output_byte = destination->Piece.data();
    destination->Manager.free_in_buffer = destination->Piece.size();
}

boolean EmptyOutput(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<TStreamDestination *>(info->dest);
    destination->Stream->Add(reinterpret_cast<const char *>(destination->Piece.data()), destination->Piece.size());
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<TStreamDestination *>(info->dest);
    destination->Stream->Add(reinterpret_cast<const char *>(destination->Piece.data()),
                             destination->Piece.size() - destination->Manager.free_in_buffer);
}

// Whether the picture's rows go to libjpeg as they are, giving the bytes Qt's writer makes: 32-bit
// pixels whose three colours it takes as they stand (blue, green, red, then a byte libjpeg
// skips), and nothing beside the pixels that Qt's writer would add as markers.
bool EncodesDirectly(const QImage &picture)
{
#if defined(JCS_EXTENSIONS) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const QImage::Format format = picture.format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
            format == QImage::Format_ARGB32_Premultiplied) &&
           picture.textKeys().isEmpty() && !picture.colorSpace().isValid();
#else
    Q_UNUSED(picture);
    return false;
#endif
}

// Qt's writer's density: dots per inch when the resolution is closer to whole inches, else
// dots per centimetre.
void SetDensity(jpeg_compress_struct &info, const QImage &picture)
{
    const int x = picture.dotsPerMeterX(), y = picture.dotsPerMeterY();
    const qreal diffInch = qAbs(x * 2.54 / 100. - qRound(x * 2.54 / 100.)) + qAbs(y * 2.54 / 100. - qRound(y * 2.54 / 100.));
    const qreal diffCm = (qAbs(x / 100. - qRound(x / 100.)) + qAbs(y / 100. - qRound(y / 100.))) * 2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(x * 2.54 / 100.));
        info.Y_density = UINT16(qRound(y * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((x + 50) / 100);
        info.Y_density = UINT16((y + 50) / 100);
    }
}

// Encodes an EncodesDirectly picture with Qt's writer's settings at quality 100, its rows read in
// place; false on any error. Nothing with a destructor lives across the jump.
bool EncodeDirectly(const QImage &picture, TStreamDestination &destination, jpeg_compress_struct &info,
                    TJpegError &error)
{
#ifdef JCS_EXTENSIONS
    info.err = &error.Manager;
    UseJumpingErrors(error);
    if (setjmp(error.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.Manager.init_destination = InitDestination;
    destination.Manager.empty_output_buffer = EmptyOutput;
    destination.Manager.term_destination = TermDestination;
    info.dest = &destination.Manager;
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    SetDensity(info, picture);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<JSAMPLE *>(reinterpret_cast<const JSAMPLE *>(picture.constScanLine(int(info.next_scanline))));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
#else
    Q_UNUSED(picture);
    Q_UNUSED(destination);
    Q_UNUSED(info);
    Q_UNUSED(error);
    return false;
#endif
}

// libjpeg's source, reading the stream as it grows.
struct TStreamSource {
    jpeg_source_mgr Manager;
    TJpegStream *Stream;
    std::vector<JOCTET> Piece;
    size_t Taken; // bytes of the stream handed to libjpeg so far
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<TStreamSource *>(info->src);
    if (!source->Stream->Take(source->Taken, source->Piece))
        ERREXIT(info, JERR_INPUT_EOF); // cut short: the file would be too
    source->Taken += source->Piece.size();
    source->Manager.next_input_byte = source->Piece.data();
    source->Manager.bytes_in_buffer = source->Piece.size();
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<TStreamSource *>(info->src);
    while (count > 0) {
        if (source->Manager.bytes_in_buffer == 0)
            FillInput(info);
        const size_t step = std::min(size_t(count), source->Manager.bytes_in_buffer);
        source->Manager.next_input_byte += step;
        source->Manager.bytes_in_buffer -= step;
        count -= long(step);
    }
}

// Reads the next decoded rows (as many as `rows` holds) as RGB32 pixels.
void ReadRows(jpeg_decompress_struct &info, JSAMPROW *rows, int count)
{
    int done = 0;
    while (done < count)
        done += int(jpeg_read_scanlines(&info, rows + done, JDIMENSION(count - done)));
#ifndef JCS_ALPHA_EXTENSIONS
    // Rows of three bytes a pixel, widened in place from their ends.
    for (int k = 0; k < count; ++k) {
        JSAMPLE *line = rows[k];
        auto *pixels = reinterpret_cast<uint32_t *>(line);
        for (int x = int(info.output_width) - 1; x >= 0; --x)
            pixels[x] = 0xFF000000u | uint32_t(line[3 * x]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x + 2];
    }
#endif
}

// Decodes the stream as Qt's reader does (default decompression, RGB32) into `picture`, which is
// the decoded picture's size, or half of it with `halves` (two rows of `pair` at a time); false
// on any error. Nothing with a destructor lives across the jump.
bool DecodeStream(TStreamSource &source, jpeg_decompress_struct &info, TJpegError &error, QImage &picture,
                  uint32_t *pair)
{
    info.err = &error.Manager;
    UseJumpingErrors(error);
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.src = &source.Manager;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != 3)
        ERREXIT(&info, JERR_BAD_IN_COLORSPACE);
#ifdef JCS_ALPHA_EXTENSIONS
    // Opaque RGB32 pixels straight from libjpeg (an alpha byte of 0xFF).
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    const int components = 4;
#else
    info.out_color_space = JCS_RGB;
    const int components = 3;
#endif
    jpeg_start_decompress(&info);
    const int factor = pair ? 2 : 1;
    if (info.output_components != components || factor * picture.width() != int(info.output_width) ||
        factor * picture.height() != int(info.output_height))
        ERREXIT(&info, JERR_BAD_IN_COLORSPACE);
    uchar *bits = picture.bits();
    const size_t stride = size_t(picture.bytesPerLine());
    for (int y = 0; info.output_scanline < info.output_height; ++y) {
        auto *out = reinterpret_cast<uint32_t *>(bits + size_t(y) * stride);
        if (!pair) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
            ReadRows(info, &row, 1);
            continue;
        }
        JSAMPROW rows[2] = {reinterpret_cast<JSAMPROW>(pair), reinterpret_cast<JSAMPROW>(pair + info.output_width)};
        ReadRows(info, rows, 2);
        HalveRows(pair, pair + info.output_width, out, picture.width());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool EncodeJpegReadingItBack(const QImage &picture, QByteArray &bytes, QImage &decoded, TJpegReadBack readBack)
{
    bytes.clear();
    decoded = QImage();
    if (picture.isNull())
        return false;
    // Halved as the rows come when the sides are even; otherwise the whole picture is halved after.
    const bool halveAfter = readBack == TJpegReadBack::Halved && (picture.width() % 2 || picture.height() % 2);
    const bool halveRows = readBack == TJpegReadBack::Halved && !halveAfter;
    TJpegStream stream;
    QImage read(halveRows ? picture.size() / 2 : picture.size(), QImage::Format_RGB32);
    bool readOk = false;
    std::thread reader;
    if (!read.isNull())
        reader = std::thread([&] {
            TStreamSource source{};
            source.Manager.init_source = InitSource;
            source.Manager.fill_input_buffer = FillInput;
            source.Manager.skip_input_data = SkipInput;
            source.Manager.resync_to_restart = jpeg_resync_to_restart;
            source.Manager.term_source = TermSource;
            source.Stream = &stream;
            // Two decoded rows (wide enough for three bytes a pixel widened in place).
            std::vector<uint32_t> pair(halveRows ? 2 * size_t(picture.width()) : 0);
            jpeg_decompress_struct info{};
            TJpegError error{};
            readOk = DecodeStream(source, info, error, read, halveRows ? pair.data() : nullptr);
        });
    bool written = false;
    {
        // The reader waits only until the writer is done, which this guard tells it on every
        // way out before joining it.
        const auto join = qScopeGuard([&] {
            stream.Close();
            if (reader.joinable())
                reader.join();
        });
        if (EncodesDirectly(picture)) {
            TStreamDestination destination{};
            destination.Stream = &stream;
            destination.Piece.resize(16384);
            jpeg_compress_struct info{};
            TJpegError error{};
            written = EncodeDirectly(picture, destination, info, error);
        } else {
            TJpegStreamDevice device(stream);
            device.open(QIODevice::WriteOnly);
            written = picture.save(&device, "JPG", 100);
        }
    }
    if (!written)
        return false;
    bytes = std::move(stream.Bytes);
    if (readOk)
        decoded = halveAfter ? HalfSizePicture(read) : std::move(read);
    return true;
}
