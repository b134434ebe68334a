// AVI clips: files our test writer lays out by hand (checked by ffprobe and ffmpeg's decoder)
// and files ffmpeg wrote are read frame by frame.
#include "AviWriter.h"
#include "raytracer/MovieFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace movie_file_test {

using namespace AviWriterTest;

// One colour per frame lets a test tell which frame it got from a single pixel.
QImage Solid(int w, int h, QRgb c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}
// A frame of its own: the frame number in red, a gradient in green and blue.
QImage Numbered(int w, int h, int k)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(k * 7 % 256, x * 255 / w, y * 255 / h));
    // With the gradients running along different axes, a mirrored, upside-down or channel-swapped
    // frame no longer equals its source. Red steps by 7 per frame, so frames 0 to 3 carry 0, 7, 14
    // and 21.
    return image;
}

// Opening for writing truncates, so a test may reuse one name for several files. The check is an
// EXPECT because gtest's ASSERT macros need a function that returns void.
QString Write(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

bool HaveFfmpeg() { return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(); }

// Returns standard output only and does not report failure: a tool that cannot start gives empty
// bytes, which the caller's comparison then rejects. The wait is limited to 60 seconds.
QByteArray RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// ffmpeg's own decode of the first video stream as BGR24 rows, top-down.
QByteArray FfmpegBgr(const QString &path)
{
    // The stream is picked as the first video one, not as stream 0, because a clip may carry its
    // audio first. Raw video has neither headers nor row padding, so the output is exactly width x
    // height x 3 bytes per frame.
    return RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-f"),
                                          QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"),
                                          QStringLiteral("-")});
}
// Lays our frames out in the byte order FfmpegBgr returns, so the two can be compared directly.
// Reading through pixel() makes it independent of the image format GetFrame gives.
QByteArray OurBgr(const CMovieFile &clip)
{
    QByteArray out;
    for (int i = 0; i < clip.FrameCount(); ++i) {
        const QImage f = clip.GetFrame(i);
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                const QRgb c = f.pixel(x, y);
                out += char(qBlue(c));
                out += char(qGreen(c));
                out += char(qRed(c));
            }
    }
    return out;
}

TEST(MovieFile, HandWrittenClipsReadAndAgreeWithFfmpeg)
{
    QTemporaryDir dir;
    QVector<QImage> frames;
    // A width of 13 makes 39-byte rows, which a bitmap pads to 40, so a reader that forgets the
    // padding shears the picture.
    for (int k = 0; k < 4; ++k) frames << Numbered(13, 7, k);
    TAviOptions twentyFour;
    twentyFour.Rate = 30000;
    twentyFour.Scale = 1001;
    // Moves the video away from stream 0; ffprobe confirms it below with index=1.
    twentyFour.AudioFirst = true;
    QVector<QRgb> palette;
    // Red equals the index, so no two palette entries are alike and a wrong index always gives a
    // wrong colour.
    for (int i = 0; i < 256; ++i) palette << qRgb(i, 255 - i, (i * 3) % 256);
    QVector<QImage> indexed;
    for (int k = 0; k < 3; ++k) {
        // At one byte per pixel the 9-byte rows are padded as well, here to 12.
        QImage f(9, 5, QImage::Format_Indexed8);
        f.setColorTable(palette);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) f.setPixel(x, y, uint((x + 9 * y + 40 * k) % 256));
        indexed << f;
    }
    TAviOptions eight;
    eight.Bits = 8;
    eight.Palette = palette;
    const QString first = Write(dir, "audio-first.avi", WriteAvi(frames, twentyFour));
    const QString pal = Write(dir, "palette.avi", WriteAvi(indexed, eight));

    CMovieFile clip;
    ASSERT_TRUE(clip.Load(first));
    EXPECT_EQ(clip.FrameCount(), 4);
    EXPECT_DOUBLE_EQ(clip.FrameRate, 30000.0 / 1001.0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(clip.GetFrame(k), frames[k]) << k;
    CMovieFile palClip;
    // Set before Load. GetFrame still returns pictures in this mode, but as RGB888.
    palClip.RawMode = true;
    ASSERT_TRUE(palClip.Load(pal));
    ASSERT_EQ(palClip.FrameCount(), 3);
    EXPECT_EQ(palClip.GetFrame(1).format(), QImage::Format_RGB888);
    // Index 4 + 9 x 3 + 40 x 2 = 111, whose palette colour is (111, 144, 77), as 333 mod 256 = 77.
    EXPECT_EQ(palClip.GetFrame(2).pixel(4, 3), palette[(4 + 27 + 80) % 256]);

    // The skip returns from the test here, after the checks of our own reader have run, so those
    // count even without ffmpeg.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed: the files are not checked by it";
    const QString probe = QString::fromUtf8(RunTool(QStringLiteral("ffprobe"),
                                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                                 QStringLiteral("v:0"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                                                 QStringLiteral("stream=index,codec_name,width,height,nb_read_frames,r_frame_rate"),
                                                 QStringLiteral("-of"), QStringLiteral("default=nw=1"), first}));
    EXPECT_TRUE(probe.contains(QStringLiteral("index=1"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("width=13"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("height=7")));
    EXPECT_TRUE(probe.contains(QStringLiteral("nb_read_frames=4")));
    EXPECT_TRUE(probe.contains(QStringLiteral("r_frame_rate=30000/1001")));
    // Hex text keeps a mismatch readable in the failure message.
    EXPECT_EQ(FfmpegBgr(first).toHex(), OurBgr(clip).toHex());
    // Loaded afresh in picture mode, since the clip above was read in raw mode.
    CMovieFile palPictures;
    ASSERT_TRUE(palPictures.Load(pal));
    EXPECT_EQ(FfmpegBgr(pal).toHex(), OurBgr(palPictures).toHex());
}

TEST(MovieFile, ClipsFfmpegWroteRead)
{
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const struct {
        const char *name, *codec, *format, *source;
        // Zero asks for identical bytes; any other value is the largest mean difference allowed
        // per channel byte.
        int tolerance;
    } kinds[] = {{"raw.avi", "rawvideo", "bgr24", "testsrc=size=32x24:rate=10", 0},
                 {"pal8.avi", "rawvideo", "pal8", "testsrc=size=32x24:rate=10", 0},
                 {"mjpeg.avi", "mjpeg", "yuvj420p", "gradients=size=32x24:rate=10", 4}};
    for (const auto &k : kinds) {
        const QString path = dir.filePath(QString::fromLatin1(k.name));
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                           QStringLiteral("-i"), QString::fromLatin1(k.source), QStringLiteral("-frames:v"),
                                           QStringLiteral("5"), QStringLiteral("-c:v"), QString::fromLatin1(k.codec),
                                           QStringLiteral("-pix_fmt"), QString::fromLatin1(k.format), path});
        ASSERT_TRUE(p.waitForFinished(60000));
        // Checked apart from the wait, which only says that ffmpeg ended, not that it wrote the
        // clip.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        CMovieFile clip;
        ASSERT_TRUE(clip.Load(path)) << k.name;
        EXPECT_EQ(clip.FrameCount(), 5) << k.name;
        EXPECT_DOUBLE_EQ(clip.FrameRate, 10.0) << k.name;
        const QByteArray theirs = FfmpegBgr(path), ours = OurBgr(clip);
        // Must stop the test on a mismatch, because the loop below indexes both arrays by the
        // length of ours. Here both should be 32 x 24 x 3 x 5 = 11520 bytes.
        ASSERT_EQ(theirs.size(), ours.size()) << k.name;
        // Uncompressed frames agree byte for byte; JPEG decoders differ by their chroma upsampling
        // at sharp edges, so there the mean difference is checked.
        int worst = 0;
        double sum = 0;
        for (qsizetype i = 0; i < ours.size(); ++i) {
            // The bytes go through uint8_t because char may be signed: 0xFF against 0x00 would
            // otherwise differ by 1 and not by 255.
            const int d = std::abs(int(uint8_t(ours[i])) - int(uint8_t(theirs[i])));
            worst = std::max(worst, d);
            sum += d;
        }
        if (k.tolerance == 0)
            EXPECT_EQ(worst, 0) << k.name;
        else
            EXPECT_LE(sum / double(ours.size()), double(k.tolerance)) << k.name;
    }
}

TEST(MovieFile, OneFrameAtATimeWrapsAtTheClipsLength)
{
    QTemporaryDir dir;
    QVector<QImage> frames;
    // Red is the frame number, so the pixel read back names the frame that was returned.
    for (int k = 0; k < 30; ++k) frames << Solid(4, 2, qRgb(k, 0, 0));
    const QString path = Write(dir, "thirty.avi", WriteAvi(frames, TAviOptions{}));
    CMovieFile clip;
    QImage frame;
    ASSERT_TRUE(clip.ReadFrameAt(path, 2.5, frame));
    EXPECT_EQ(qRed(frame.pixel(0, 0)), 7); // trunc(15 x 2.5) = 37, 37 mod 30
    EXPECT_EQ(clip.FrameCount(), 0) << "nothing is kept but the rate";
    EXPECT_DOUBLE_EQ(clip.FrameRate, 15.0);
    // The same object is used again, and time 0 gives the first frame.
    ASSERT_TRUE(clip.ReadFrameAt(path, 0, frame));
    EXPECT_EQ(qRed(frame.pixel(0, 0)), 0);
}

TEST(MovieFile, BadClipsGiveFalse)
{
    QTemporaryDir dir;
    QVector<QImage> frames{Solid(4, 2, qRgb(1, 2, 3)), Solid(4, 2, qRgb(4, 5, 6))};
    // Every bad file below is made from this one, so each differs from a readable clip in one
    // respect only.
    const QByteArray good = WriteAvi(frames, TAviOptions{});
    // No video stream: the strh type says audio.
    QByteArray audioOnly = good;
    // The replacement has the same length, so all chunk sizes and offsets stay valid and only the
    // stream type is wrong.
    audioOnly.replace(audioOnly.indexOf("vids"), 4, "auds");
    // A compression we do not read.
    QByteArray compressed = good;
    const qsizetype strf = compressed.indexOf("strf");
    // Skips the chunk's 8-byte tag and size, then 16 bytes into the bitmap header to its
    // compression field.
    compressed.replace(strf + 8 + 16, 4, "XVID");
    // A zero scale (no rate).
    QByteArray noScale = good;
    // The scale lies 20 bytes into the stream header, after the 8 bytes of tag and size. The rate
    // is a quotient with this as divisor.
    noScale.replace(noScale.indexOf("strh") + 8 + 20, 4, Le32(0));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"empty", QByteArray()},        {"not riff", QByteArray("RIFX....AVI ")},
                 {"audio only", audioOnly},      {"xvid", compressed},
                 {"no scale", noScale},          {"cut in the frames", good.left(good.indexOf("idx1") - 10)},
                 {"cut in the header", good.left(60)}};
    for (const auto &c : cases) {
        CMovieFile clip;
        QImage frame;
        // What must not happen is a load that succeeds with both frames; a cut file may still
        // yield the frame that is whole.
        EXPECT_FALSE(clip.Load(Write(dir, "bad.avi", c.bytes)) && clip.FrameCount() == 2) << c.name;
        // At 15 frames a second, 0.1 s is trunc(1.5) = frame 1, the last one, which the cut in the
        // frames damages. The size condition limits this check to the shortened files; the
        // variants of full length are judged by Load above.
        EXPECT_FALSE(clip.ReadFrameAt(Write(dir, "bad.avi", c.bytes), 0.1, frame) && c.bytes.size() < good.size() - 20) << c.name;
    }
    // Every cut of a good file is read or refused without reading past it.
    for (qsizetype cut = 0; cut < good.size(); cut += 3) {
        MovieFile::TClip clip;
        // The result is ignored because either answer is allowed for a cut file. Whatever comes
        // back cannot hold more than the two frames written.
        MovieFile::ReadClip(good.left(cut), clip, false);
        EXPECT_LE(clip.Frames.size(), 2u);
    }
}


TEST(MovieFile, RawFramesComeAsPackedBottomUpBitmaps)
{
    // A 3 x 2 frame: its 9-byte rows pad to 12, the bottom row first, blue before red.
    QImage f(3, 2, QImage::Format_RGB32);
    // All eighteen channel values differ, so any swap of channels, columns or rows shows in the
    // bytes.
    f.setPixel(0, 0, qRgb(0x10, 0x20, 0x30));
    f.setPixel(1, 0, qRgb(0x40, 0x50, 0x60));
    f.setPixel(2, 0, qRgb(0x70, 0x80, 0x90));
    f.setPixel(0, 1, qRgb(0xA0, 0xB0, 0xC0));
    f.setPixel(1, 1, qRgb(0xD0, 0xE0, 0xF0));
    f.setPixel(2, 1, qRgb(0x01, 0x02, 0x03));
    // The 40 header bytes are followed by two rows of 12, 64 bytes in all. The first pixel stored,
    // C0 B0 A0, is (0, 1) of the picture, the left end of its bottom row.
    const unsigned char expected[] = {
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01, 0, 0, 0,
        0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0};
    QTemporaryDir dir;
    const QString path = Write(dir, "three.avi", WriteAvi({f, f}, TAviOptions{}));
    CMovieFile raw;
    // The mode decides what Load keeps, so it has to be set first; the picture-mode clip below has
    // no packed frames to give.
    raw.RawMode = true;
    ASSERT_TRUE(raw.Load(path));
    EXPECT_EQ(raw.GetFrameDib(1), QByteArray(reinterpret_cast<const char *>(expected), int(sizeof expected)));
    // The clip has two frames, so 2 is the first index out of range and gives an empty array.
    EXPECT_TRUE(raw.GetFrameDib(2).isEmpty()) << "past the last frame";
    CMovieFile pictures;
    ASSERT_TRUE(pictures.Load(path));
    EXPECT_TRUE(pictures.GetFrameDib(0).isEmpty()) << "picture mode keeps no packed frames";
}

TEST(MovieFile, TheCompressorIsChosenAmongTheOnesWeRead)
{
    CMovieFile clip;
    QString title;
    QStringList offered;
    EXPECT_TRUE(clip.ChooseCompressor([&](const QString &t, const QStringList &choices) {
        title = t;
        offered = choices;
        // Picks the last name offered, which the check of Compressor below expects to be Motion
        // JPEG.
        return choices.back();
    }));
    EXPECT_EQ(title, QStringLiteral("Выберите тип сжатия"));
    EXPECT_EQ(offered, CMovieFile::Compressors());
    EXPECT_EQ(clip.Compressor, QStringLiteral("Motion JPEG"));
    // A cancel (or a name we do not write) drops the earlier choice.
    for (const QString &answer : {QString(), QStringLiteral("XviD")}) {
        // Set again in each round because the refusal before it has emptied the field, and an
        // empty field could not show that the choice was dropped.
        clip.Compressor = QStringLiteral("Motion JPEG");
        EXPECT_FALSE(clip.ChooseCompressor([&](const QString &, const QStringList &) { return answer; })) << answer.toStdString();
        EXPECT_TRUE(clip.Compressor.isEmpty());
    }
}

}
