#include "raytracer/ui/JpegReadBack.h"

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
    std::vector<JOCTET> Bytes;
    bool Closed = false;

    void Add(const char *data, size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock(Lock);
            Bytes.insert(Bytes.end(), data, data + size);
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
        More.wait(lock, [&] { return Bytes.size() > from || Closed; });
        if (Bytes.size() <= from)
            return false;
        to.assign(Bytes.begin() + std::ptrdiff_t(from), Bytes.end());
        return true;
    }
};

// The writer's device: each piece the writer hands over goes to the stream.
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

// libjpeg's source, reading the stream as it grows; its errors end the decoding.
struct TStreamSource {
    jpeg_source_mgr Manager;
    TJpegStream *Stream;
    std::vector<JOCTET> Piece;
    size_t Taken; // bytes of the stream handed to libjpeg so far
};

struct TDecodeError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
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

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TDecodeError *>(info->err)->Jump, 1); }
void NoMessage(j_common_ptr) {}

// Decodes the stream into `picture` as Qt's reader does (default decompression, RGB rows
// widened to RGB32); false on any error. Nothing with a destructor lives across the jump.
bool DecodeStream(TStreamSource &source, jpeg_decompress_struct &info, TDecodeError &error, QImage &picture)
{
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.output_message = NoMessage;
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.src = &source.Manager;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != 3)
        ERREXIT(&info, JERR_BAD_IN_COLORSPACE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || picture.width() != int(info.output_width) ||
        picture.height() != int(info.output_height))
        ERREXIT(&info, JERR_BAD_IN_COLORSPACE);
    JSAMPLE *row = reinterpret_cast<JSAMPLE *>(picture.bits()); // decoded in place, widened from its end
    while (info.output_scanline < info.output_height) {
        JSAMPLE *line = row + size_t(info.output_scanline) * size_t(picture.bytesPerLine());
        jpeg_read_scanlines(&info, &line, 1);
        auto *pixels = reinterpret_cast<uint32_t *>(line);
        for (int x = int(info.output_width) - 1; x >= 0; --x)
            pixels[x] = 0xFF000000u | uint32_t(line[3 * x]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool EncodeJpegReadingItBack(const QImage &picture, QByteArray &bytes, QImage &decoded)
{
    bytes.clear();
    decoded = QImage();
    if (picture.isNull())
        return false;
    TJpegStream stream;
    QImage read(picture.size(), QImage::Format_RGB32);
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
            jpeg_decompress_struct info{};
            TDecodeError error{};
            readOk = DecodeStream(source, info, error, read);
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
        TJpegStreamDevice device(stream);
        device.open(QIODevice::WriteOnly);
        written = picture.save(&device, "JPG", 100);
    }
    if (!written)
        return false;
    bytes = QByteArray(reinterpret_cast<const char *>(stream.Bytes.data()), qsizetype(stream.Bytes.size()));
    if (readOk)
        decoded = std::move(read);
    return true;
}
