// The render windows without a scene: background and fog in their frame, the render dialog's
// limits, presets and confirmation, the render window's refusals.
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Settings.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "raytracer/ui/RayDlg.h"
#include "raytracer/ui/JpegReadBack.h"
#include "raytracer/ui/RenderWindow.h"
#include "startup/ui/PictureLoading.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace render_frames_test {

using InfoFurniture::TMemoryCursor;

class RenderFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Paths::SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Textures"));
        services.Environment = &environment;
        services.TexturePath = [this](const QString &name) {
            const QString path = dir.filePath(QStringLiteral("Textures/") + name);
            return QFile::exists(path) ? path : QStringLiteral("-1");
        };
    }
    QByteArray Written(const TRayTraceBackFrm &frame)
    {
        QByteArray out(frame.AmbientSize(), '\0');
        TMemoryCursor c = TMemoryCursor::ForWrite(out);
        frame.WriteAmbient(c);
        return out;
    }
    QTemporaryDir dir;
    TRenderEnvironment environment;
    TRenderServices services;
};

// The print picture's JPEG decoded while it is written is the written file's picture: the bytes
// are those the plain save writes, the picture is what reading that file gives. Pictures of many
// of the writer's pieces and of less than one, of odd sizes, with and without alpha.
TEST_F(RenderFrames, AJpegReadBackWhileItIsWrittenIsTheWrittenFilesPicture)
{
    std::mt19937 random(7);
    auto noise = [&](QSize size, QImage::Format format) {
        QImage picture(size, format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, (x * 7 + y * 3) % 64 == 0 ? random() : qRgba(x % 256, y % 256, (x + y) % 256, 255 - x % 97));
        return picture;
    };
    QImage flat(7, 5, QImage::Format_RGB32);
    flat.fill(qRgb(40, 200, 90));
    // Resolutions the writer gives in dots per inch (100 dpi) and per centimetre (40).
    QImage inches = noise({96, 64}, QImage::Format_RGB32), centimetres = noise({64, 96}, QImage::Format_RGB32);
    inches.setDotsPerMeterX(3937);
    inches.setDotsPerMeterY(3937);
    centimetres.setDotsPerMeterX(4000);
    centimetres.setDotsPerMeterY(2000);
    QImage described = noise({40, 30}, QImage::Format_RGB32);
    described.setText(QStringLiteral("Description"), QStringLiteral("kitchen"));
    const struct {
        const char *name;
        QImage picture;
    } cases[] = {
        {"noise 1501 x 1103", noise({1501, 1103}, QImage::Format_RGB32)},
        {"with alpha 333 x 211", noise({333, 211}, QImage::Format_ARGB32)},
        {"flat 7 x 5", flat},
        {"noise 1024 x 768", noise({1024, 768}, QImage::Format_RGB32)},
        {"premultiplied 222 x 130", noise({222, 130}, QImage::Format_ARGB32_Premultiplied)},
        {"24-bit 50 x 36", noise({50, 36}, QImage::Format_RGB888)},
        {"100 dpi", inches},
        {"40 per cm", centimetres},
        {"with a text", described},
    };
    const QString file = dir.filePath(QStringLiteral("plain.jpg"));
    for (const auto &c : cases) {
        ASSERT_TRUE(SaveRenderPicture(c.picture, file, "JPG")) << c.name;
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray expected = saved.readAll();
        const QImage read(file);
        QByteArray bytes;
        QImage decoded;
        ASSERT_TRUE(EncodeJpegReadingItBack(c.picture, bytes, decoded)) << c.name;
        EXPECT_EQ(bytes, expected) << c.name;
        ASSERT_FALSE(decoded.isNull()) << c.name;
        EXPECT_EQ(decoded.format(), read.format()) << c.name;
        EXPECT_EQ(decoded, read) << c.name;
        // Halved as the file's picture is halved for showing, row by row where the sides are even.
        QImage halved;
        ASSERT_TRUE(EncodeJpegReadingItBack(c.picture, bytes, halved, TJpegReadBack::Halved)) << c.name;
        EXPECT_EQ(bytes, expected) << c.name;
        ASSERT_FALSE(halved.isNull()) << c.name;
        EXPECT_EQ(halved.format(), QImage::Format_RGB32) << c.name;
        EXPECT_EQ(halved, HalfSizePicture(read)) << c.name;
    }
    // Nothing to encode: false at once, nothing made.
    QByteArray bytes = "left";
    QImage decoded = flat;
    EXPECT_FALSE(EncodeJpegReadingItBack(QImage(), bytes, decoded));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(decoded.isNull());
}

// The print picture's JPEG opens as Qt's writer at quality 100 opens it, checked by hand: JFIF
// with the picture's resolution, two tables of quantisation steps of 1, a baseline frame with
// the colour halved both ways.
TEST_F(RenderFrames, ThePrintPicturesJpegStartsWithTheWritersHeadAtQuality100)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 240));
    picture.setDotsPerMeterX(4000); // 40 per centimetre
    picture.setDotsPerMeterY(4000);
    QByteArray bytes;
    QImage decoded;
    ASSERT_TRUE(EncodeJpegReadingItBack(picture, bytes, decoded));
    const auto hex = [&](int at, int count) { return bytes.mid(at, count).toHex(); };
    EXPECT_EQ(hex(0, 2), "ffd8");
    EXPECT_EQ(hex(2, 18), "ffe000104a46494600010102002800280000"); // JFIF 1.1, 40 x 40 per cm
    const QByteArray ones = QByteArray(64, '\x01').toHex();
    EXPECT_EQ(hex(20, 5), "ffdb004300");
    EXPECT_EQ(hex(25, 64), ones);
    EXPECT_EQ(hex(89, 5), "ffdb004301");
    EXPECT_EQ(hex(94, 64), ones);
    // 8 bits, 8 rows of 16, three components: Y 2 x 2 with table 0, Cb and Cr 1 x 1 with table 1.
    EXPECT_EQ(hex(158, 19), "ffc00011080008001003012200021101031101");
    EXPECT_EQ(hex(bytes.size() - 2, 2), "ffd9");
}

// A picture of even sides is halved as the smoothing scaler halves it (the truncated mean of each
// 2 x 2); odd sides and other formats are left to the scaler.
TEST_F(RenderFrames, AHalfSizePictureIsTheSmoothScalersHalf)
{
    std::mt19937 random(11);
    auto noise = [&](QSize size, QImage::Format format) {
        QImage picture(size, format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, random());
        return picture;
    };
    QImage white(10, 4, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    QImage described = noise({12, 6}, QImage::Format_RGB32);
    described.setDotsPerMeterX(2000);
    described.setDotsPerMeterY(5000);
    described.setText(QStringLiteral("Description"), QStringLiteral("kitchen"));
    const struct {
        const char *name;
        QImage picture;
    } cases[] = {
        {"2 x 2", noise({2, 2}, QImage::Format_RGB32)},
        {"34 x 18 (four pixels a step and one over)", noise({34, 18}, QImage::Format_RGB32)},
        {"1026 x 770", noise({1026, 770}, QImage::Format_RGB32)},
        {"white", white},
        {"described", described},
        {"odd 35 x 17", noise({35, 17}, QImage::Format_RGB32)},
        {"1 x 1", noise({1, 1}, QImage::Format_RGB32)},
        {"alpha 20 x 10", noise({20, 10}, QImage::Format_ARGB32)},
    };
    for (const auto &c : cases) {
        const QImage scaled = c.picture.scaled(std::max(1, c.picture.width() / 2), std::max(1, c.picture.height() / 2),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage half = HalfSizePicture(c.picture);
        ASSERT_EQ(half.size(), scaled.size()) << c.name;
        ASSERT_EQ(half.format(), scaled.format()) << c.name;
        for (int y = 0; y < half.height(); ++y)
            ASSERT_EQ(0, std::memcmp(half.constScanLine(y), scaled.constScanLine(y), size_t(half.bytesPerLine())))
                << c.name << " row " << y;
        EXPECT_EQ(half.dotsPerMeterX(), scaled.dotsPerMeterX()) << c.name;
        EXPECT_EQ(half.dotsPerMeterY(), scaled.dotsPerMeterY()) << c.name;
        EXPECT_EQ(half.textKeys(), scaled.textKeys()) << c.name;
    }
    EXPECT_TRUE(HalfSizePicture(QImage()).isNull());
}

TEST_F(RenderFrames, FogEditsAndColoursReachThePayload)
{
    TRayTraceBackFrm frame(services);
    frame.SetNewProjectDefaults();
    frame.ChooseColour = [](const QColor &) { return QColor(0x10, 0x20, 0x30); };
    frame.findChild<QToolButton *>(QStringLiteral("FogColor"))->click();
    frame.findChild<QCheckBox *>(QStringLiteral("IsFogCheck"))->click();
    auto *start = frame.findChild<TFloatEdit *>(QStringLiteral("FogStart"));
    start->WriteValue(12);
    emit start->OnChange(start);
    auto *farEdit = frame.findChild<TFloatEdit *>(QStringLiteral("FogFar"));
    farEdit->WriteValue(80);
    emit farEdit->OnChange(farEdit);
    const QByteArray bytes = Written(frame);
    ASSERT_EQ(bytes.size(), 40);
    EXPECT_EQ(bytes.mid(12, 4).toHex(), QByteArray("01000000"));
    EXPECT_EQ(bytes.mid(16, 4).toHex(), QByteArray("10203000"));
    EXPECT_EQ(bytes.mid(20, 4).toHex(), QByteArray("00004041")); // 12.0
    EXPECT_EQ(bytes.mid(32, 4).toHex(), QByteArray("0000a042")); // 80.0
    EXPECT_FLOAT_EQ(environment.FogFarValue(), 0.8f);
    // The background colour drops the picture and is kept for new projects.
    frame.ChooseColour = [](const QColor &) { return QColor(1, 2, 3); };
    frame.findChild<QToolButton *>(QStringLiteral("BackColor"))->click();
    EXPECT_EQ(environment.BackColour, 0x030201u);
    EXPECT_EQ(TIniFile(Settings::SettingsFileName()).ReadInteger(QStringLiteral("NewProject"), QStringLiteral("BackColor"), 0), 0x030201);
    TRayTraceBackFrm next(services);
    next.SetNewProjectDefaults();
    EXPECT_EQ(environment.BackColour, 0x030201u);
    EXPECT_FALSE(environment.FogOn());
}

TEST_F(RenderFrames, APictureIsToldByItsContentStoredByNameAndKeptWhenMissing)
{
    // A JPEG whatever its name says.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(250, 10, 10));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("Textures/sky.bmp")), "JPG"));
    TRayTraceBackFrm frame(services);
    frame.SetNewProjectDefaults();
    frame.ChoosePicture = [this] { return dir.filePath(QStringLiteral("Textures/sky.bmp")); };
    frame.findChild<QToolButton *>(QStringLiteral("BackPicButton"))->click();
    ASSERT_FALSE(frame.Picture().isNull());
    EXPECT_EQ(CMyD3DApp::BackgroundPicture, &frame.Picture());
    EXPECT_EQ(environment.PictureName, QStringLiteral("\\Textures\\sky.bmp"));
    EXPECT_TRUE(frame.findChild<QCheckBox *>(QStringLiteral("IsPictureBox"))->isChecked());
    const QByteArray bytes = Written(frame);

    // Reopened: the picture loads again; with its file gone the name stays and is written back.
    TRayTraceBackFrm again(services);
    TMemoryCursor c = TMemoryCursor::ForRead(bytes);
    again.ReadAmbient(c, uint32_t(bytes.size()));
    EXPECT_FALSE(again.Picture().isNull());
    EXPECT_EQ(again.findChild<QToolButton *>(QStringLiteral("BackPicButton"))->text(), QStringLiteral("sky.bmp"));
    QFile::remove(dir.filePath(QStringLiteral("Textures/sky.bmp")));
    TMemoryCursor c2 = TMemoryCursor::ForRead(bytes);
    again.ReadAmbient(c2, uint32_t(bytes.size()));
    EXPECT_TRUE(again.Picture().isNull());
    EXPECT_EQ(CMyD3DApp::BackgroundPicture, nullptr);
    EXPECT_EQ(Written(again).toHex(), bytes.toHex());
    // Ticking the box for a missing picture says where it belongs.
    QStringList said;
    again.ShowMessage = [&](const QString &m) { said << m; };
    auto *box = again.findChild<QCheckBox *>(QStringLiteral("IsPictureBox"));
    box->click(); // off
    box->click(); // on again: the stored name is looked for
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.first(), QStringLiteral("Поместите файл в папку Textures!"));
}

TEST_F(RenderFrames, DamagedBackgroundBytesChangeNothing)
{
    TRayTraceBackFrm frame(services);
    frame.SetNewProjectDefaults();
    const QByteArray before = Written(frame);
    QByteArray bad = before;
    bad.replace(8, 4, QByteArray::fromHex("ffffffff"));
    TMemoryCursor c = TMemoryCursor::ForRead(bad);
    EXPECT_THROW(frame.ReadAmbient(c, uint32_t(bad.size())), NkDamagedData);
    EXPECT_EQ(Written(frame).toHex(), before.toHex());
}

// Each track bar of the standard page stands between the words of its ends; the ray page's
// hidden number controls keep their captions.
TEST_F(RenderFrames, RenderDialogTrackBarsShowTheirEndsAndHiddenEditsTheirCaptions)
{
    TBackPropForm background(services);
    TRenderDlg window(services);
    TRayDlg dialog(services, background, window);
    const struct {
        QSlider *bar;
        const char *low, *high;
    } bars[] = {{dialog.ShadowBrightness, "тусклые", "яркие"},
                {dialog.ShadowSmoothness, "чёткие", "размытые"},
                {dialog.MirrorLevel, "общие", "детальные"}};
    for (const auto &b : bars) {
        QStringList words;
        for (const QLabel *l : b.bar->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            words << l->text();
        EXPECT_EQ(words, (QStringList{QString::fromUtf8(b.low), QString::fromUtf8(b.high)})) << b.low;
    }
    QStringList captions;
    for (const QLabel *l : dialog.findChildren<QLabel *>())
        captions << l->text();
    for (const char *caption : {"Яркость света:", "Контраст:", "Гамма:", "Ширина:"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
}

TEST_F(RenderFrames, RenderDialogLimitsPresetsAndTheBlurQuestion)
{
    TBackPropForm background(services);
    TRenderDlg window(services);
    EXPECT_TRUE(services.TrigTables.Sine.empty());
    TRayDlg dialog(services, background, window);
    // The shared angle tables are built once the dialog exists: a degree's steps round the turn.
    EXPECT_EQ(services.TrigTables.Cosine.size(), 361u);
    dialog.InitSizeLimits();
    // The largest screen, at least 1024 each way; no device here.
    EXPECT_GE(dialog.Limits.SizeLimitX, 1024);
    EXPECT_GE(dialog.Limits.SizeLimitY, 1024);
    EXPECT_EQ(dialog.Preset1->text(), QStringLiteral("1024x768"));
    EXPECT_EQ(int(dialog.WidthEdit->Value()), 1024);
    EXPECT_EQ(window.MaxSurfaceWidth, uint32_t(2 * dialog.Limits.SizeLimitX));
    dialog.findChild<QPushButton *>(QStringLiteral("_640x480"))->click();
    EXPECT_EQ(int(dialog.HeightEdit->Value()), 480);
    // A later call keeps the limits and only bounds the edits.
    dialog.Limits.SizeLimitX = 700;
    dialog.InitSizeLimits();
    EXPECT_EQ(int(dialog.WidthEdit->Value()), 640);
    dialog.WidthEdit->WriteValue(900);
    dialog.InitSizeLimits();
    EXPECT_EQ(int(dialog.WidthEdit->Value()), 700);

    int asked = 0;
    dialog.Confirm = [&](const QString &) {
        ++asked;
        return false;
    };
    dialog.CheckBox3->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialog.CheckBox3->isChecked()) << "No keeps the box checked";
    dialog.Confirm = [](const QString &) { return true; };
    dialog.CheckBox3->click();
    EXPECT_FALSE(dialog.CheckBox3->isChecked());

    // Without a scene the start renders nothing and says so, after copying the options.
    dialog.MirrorLevel->setValue(10);
    dialog.ShowRenderModal = false;
    QStringList said;
    SetMessageHook([&](QMessageBox::Icon, const QString &, const QString &text) {
        said << text;
        return int(QMessageBox::Ok);
    });
    EXPECT_FALSE(dialog.StartButtonClick());
    SetMessageHook({});
    EXPECT_EQ(said.size(), 1);
    EXPECT_FLOAT_EQ(RenderSettings().ReflectionThreshold, 0.01f);
    EXPECT_TRUE(RenderSettings().BlurShadowsInReflections);
    EXPECT_FALSE(window.isVisible());
}

}
