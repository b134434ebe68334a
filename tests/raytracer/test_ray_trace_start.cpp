// The render dialog's ray-trace type on a scene application without a display: the scene
// converted from the application, the passes traced on workers while the dialog paints, the
// statistics, the stop by closing, the post effects and saving the traced picture.
#include "controls/ui/FloatEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "raytracer/ui/RayDlg.h"
#include "raytracer/ui/RayStatisticDlg.h"
#include "raytracer/ui/RenderWindow.h"

#include "AviWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace ray_trace_start_test {

// Runs the render dialog as a user would: the tests set its controls, call StartButtonClick and
// compare the picture with the render window and the statistics. That call returns once the render
// has ended or been stopped, and it processes events meanwhile, so timers set beforehand act in
// the middle of a render. Effects changed afterwards are checked through the picture the dialog
// rebuilds. RenderSettings is shared by the dialog and the tests and outlives each fixture, so it
// is put back after every test.
class RayTraceStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Paths under the program folder then lead into the temporary directory, which
        // QTemporaryDir deletes with the fixture.
        Paths::SetProgramFolder(dir.path());
        // The services are filled in before the three forms below are constructed from them.
        services.Environment = &environment;
        services.App = &app;
        camera = std::make_unique<CCamera>(&app);
        app.SetViewCamera(0, camera.get());
        app.ActiveView = 0;
        camera->m_fFOV = 0.8f;
        camera->SetViewAndProjection(0, {0, -4, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 100);
        // A white wall of 4 x 4 at y = 0 facing the eye, lit from the eye.
        auto entry = std::make_unique<_COMPLEXMESH>();
        auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("wall"));
        // Each vertex is a position followed by a normal; (0, -1, 0) points at the eye at y = -4.
        // The two triangles 0 1 2 and 0 2 3 share a diagonal, which gives the 4 vertices and 2
        // faces the statistics are checked for.
        std::vector<D3DVERTEX> v = {{-2, 0, -2, 0, -1, 0}, {2, 0, -2, 0, -1, 0}, {2, 0, 2, 0, -1, 0}, {-2, 0, 2, 0, -1, 0}};
        mesh->SetGeometry(std::move(v), {0, 1, 2, 0, 2, 3});
        mesh->SetMaterialFaces(0, nullptr);
        mesh->GetMaterial(0).Material.diffuse = {1, 1, 1, 1};
        entry->SetMesh(std::move(mesh));
        app.AddSceneMesh(std::move(entry));
        D3DLIGHT7 lamp;
        // The lamp stands at the eye's own position, so its light meets the middle of the wall
        // along the normal.
        InitLight(lamp, D3DLIGHT_POINT, 0, -4, 0);
        lamp.dcvAmbient = {1, 1, 1, 1};
        app.SetLight(0, lamp);
        background = std::make_unique<TBackPropForm>(services);
        window = std::make_unique<TRenderDlg>(services);
        dialog = std::make_unique<TRayDlg>(services, *background, *window);
        // Index 1 is the ray-trace type. A frame of 64 x 48 has only 3072 pixels, which keeps a
        // complete render short; tests that must interrupt one enlarge it.
        dialog->RenderingType->setCurrentIndex(1);
        dialog->WidthEdit->WriteValue(64);
        dialog->HeightEdit->WriteValue(48);
        // Tests that need the window on screen call show themselves.
        RenderSettings().SuppressRenderWindow = true;
    }
    void TearDown() override
    {
        // Without this a grey picture or a stop left by one test would carry over into the next.
        RenderSettings() = TRenderContext();
        // Reverse order of construction: the dialog was given references to the other two forms,
        // so it goes first.
        dialog.reset();
        window.reset();
        background.reset();
        // Takes the front mesh until none is left, because removing one changes the list being
        // walked.
        while (!app.SceneMeshes.empty())
            app.RemoveSceneMesh(app.SceneMeshes.front());
    }

    QTemporaryDir dir;
    TRenderEnvironment environment;
    // Keeps plain addresses of environment and app, which the fixture owns; a test may add
    // callbacks, as the clip test does with TexturePath.
    TRenderServices services;
    CMyD3DApp app;
    // Owned here, while the application gets only a raw pointer for view 0. Being declared after
    // app, it is destroyed while the application it was built with still exists.
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<TBackPropForm> background;
    std::unique_ptr<TRenderDlg> window;
    std::unique_ptr<TRayDlg> dialog;
};

TEST_F(RayTraceStart, TracesTheApplicationsSceneAndCountsIt)
{
    ASSERT_TRUE(dialog->StartButtonClick());
    const QImage &picture = dialog->Picture();
    ASSERT_EQ(picture.size(), QSize(64, 48));
    // The wall fills the middle, lit straight on; the corners see the white background.
    const QRgb centre = picture.pixel(32, 24), corner = picture.pixel(0, 0);
    EXPECT_NE(centre, corner);
    EXPECT_GT(qGreen(centre), 100);
    EXPECT_EQ(window->RayPicture(), picture);
    TRayStatisticDlg &stats = *dialog->Statistics;
    EXPECT_EQ(stats.LightNum->text(), QStringLiteral("1"));
    EXPECT_EQ(stats.ObjNum->text(), QStringLiteral("1"));
    EXPECT_EQ(stats.VertNum->text(), QStringLiteral("4"));
    EXPECT_EQ(stats.FaceNum->text(), QStringLiteral("2"));
    EXPECT_EQ(stats.ResolutionEdit->text(), QStringLiteral("64x48"));
    // The label is Russian for "Remaining:".
    EXPECT_EQ(stats.RemainTimeStat->text(), QStringLiteral("Осталось:"));
    EXPECT_EQ(stats.ProgressBar->value(), 100);
    EXPECT_FALSE(stats.isVisible());
    // Russian for "Drawing time: "; only the start is compared because the time after it varies
    // from run to run.
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Время отрисовки: ")));
    EXPECT_TRUE(dialog->SaveButton->isEnabled());
    // The flag is 1 after a complete render too, so it cannot tell a finished render from a
    // stopped one; the closing test looks at Done for that.
    EXPECT_EQ(RenderSettings().StopRequested, 1);

    // Saving: ".jpg" added to a bare name, the traced picture written.
    dialog->ChooseSaveName = [&](QString &name, int &filter) {
        name = dir.filePath(QStringLiteral("traced"));
        filter = 2;
        return true;
    };
    ASSERT_TRUE(dialog->SaveButtonClick());
    // JPEG loses detail, so the file read back is compared by size and not pixel by pixel.
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("traced.jpg"))).size(), QSize(64, 48));

    // At a lower quality the picture is traced at half the size and stretched.
    dialog->QualifyScroll->setCurrentIndex(1);
    // Index 1 halves both sides: 64 x 48 becomes buffers of 32 x 24, so Total is 768 samples
    // instead of 3072, while the finished picture still has the size asked for.
    ASSERT_TRUE(dialog->StartButtonClick());
    EXPECT_EQ(dialog->Picture().size(), QSize(64, 48));
    EXPECT_EQ(RenderSettings().BufferWidth, 32);
    EXPECT_EQ(dialog->Statistics->Total, 32 * 24);
}

TEST_F(RayTraceStart, TheRasterFilterIsRebuiltFromTheBuffers)
{
    // The filter is chosen before the start, so the first picture taken already includes it.
    dialog->SmoothCombo->setCurrentIndex(1);
    ASSERT_TRUE(dialog->StartButtonClick());
    const QImage filtered = dialog->Picture();
    // Grey and back: the picture rebuilt from the buffers, the filter never applied twice.
    dialog->GrayScaleCheck->click();
    const QImage grey = dialog->Picture();
    // A grey pixel has equal channels; the wall's centre is used as the sample.
    EXPECT_EQ(qRed(grey.pixel(32, 24)), qGreen(grey.pixel(32, 24)));
    EXPECT_NE(grey, filtered);
    dialog->GrayScaleCheck->click();
    EXPECT_EQ(dialog->Picture(), filtered);
    EXPECT_EQ(window->RayPicture(), filtered);
}

TEST_F(RayTraceStart, ClosingTheDialogStopsTheRenderKeepingTheBlocksDone)
{
    // 1200 x 900 makes 1,080,000 pixels, enough for the render to be still running when the close
    // arrives.
    dialog->WidthEdit->WriteValue(1200);
    dialog->HeightEdit->WriteValue(900);
    // A timer of zero waits for the next event processing, which happens inside StartButtonClick,
    // so the close falls within the render.
    QTimer::singleShot(0, dialog.get(), [this] { dialog->close(); });
    // A render that was stopped still counts as started and returns true.
    ASSERT_TRUE(dialog->StartButtonClick());
    EXPECT_EQ(RenderSettings().StopRequested, 1);
    EXPECT_TRUE(dialog->SaveButton->isEnabled());
    EXPECT_LT(dialog->Statistics->Done, int64_t(1200) * 900);
    EXPECT_EQ(dialog->Picture().size(), QSize(1200, 900));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Время отрисовки: ")));
    // A second start while one runs is refused; after the stop one starts again.
    dialog->WidthEdit->WriteValue(32);
    dialog->HeightEdit->WriteValue(24);
    // Closing stops the render without destroying the dialog, so the same object can start again.
    EXPECT_TRUE(dialog->StartButtonClick());
}

// Every sx x sy block of the turned picture grid holds one colour.
bool BlockUniform(const QImage &picture, QSize steps)
{
    const int w = picture.width(), h = picture.height();
    // Blocks are counted from the bottom right corner: with a width of 10 and steps of 4, x = 0
    // covers columns 9 to 6, and x = 8 covers only 1 and 0, cut off by std::min. Both steps must
    // be above zero or the loops would not advance; the caller rules out an empty size first.
    for (int y = 0; y < h; y += steps.height())
        for (int x = 0; x < w; x += steps.width()) {
            const QRgb c = picture.pixel(w - 1 - x, h - 1 - y);
            for (int j = y; j < std::min(h, y + steps.height()); ++j)
                for (int i = x; i < std::min(w, x + steps.width()); ++i)
                    if (picture.pixel(w - 1 - i, h - 1 - j) != c) return false;
        }
    return true;
}

TEST_F(RayTraceStart, APostEffectDuringTheRenderRedrawsTheLastFinishedPassesBlocks)
{
    dialog->WidthEdit->WriteValue(1024);
    dialog->HeightEdit->WriteValue(768);
    // tried tells a render too quick to be caught, which skips the test, from a redraw that went
    // wrong, which fails it.
    bool redrawn = false, tried = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, dialog.get(), [&] {
        const QSize before = dialog->LastPassSteps();
        // An empty size means there are no blocks to compare yet. Steps of at most 2 x 2 are
        // passed over too, since the finer the blocks the less their uniformity proves: at 1 x 1
        // any picture passes.
        if (before.isEmpty() || (before.width() <= 2 && before.height() <= 2)) return;
        tried = true;
        // The window forgets its picture: only a redraw shows one again before the next rows.
        window->ShowRayPicture(QImage());
        dialog->GrayScaleCheck->click();
        // The steps are read again after the click, so the picture is measured by the pass current
        // at that moment and not by the earlier value.
        const QSize after = dialog->LastPassSteps();
        redrawn = !after.isEmpty() && BlockUniform(dialog->Picture(), after) && window->RayPicture() == dialog->Picture();
        // Stopped before the close, so the check is made only once.
        poll.stop();
        dialog->close();
    });
    poll.start();
    ASSERT_TRUE(dialog->StartButtonClick());
    // Needed when the render ended without a usable pass, as the timer would otherwise still be
    // running.
    poll.stop();
    if (!tried) GTEST_SKIP() << "the render finished before its second pass";
    EXPECT_TRUE(redrawn);
    EXPECT_TRUE(RenderSettings().GreyPicture);
}

TEST_F(RayTraceStart, ALowerQualityShowsItsSamplesAtTheSizeAskedFor)
{
    dialog->WidthEdit->WriteValue(1024);
    dialog->HeightEdit->WriteValue(768);
    dialog->QualifyScroll->setCurrentIndex(1);
    QSize traced, shown;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, dialog.get(), [&] {
        // Waits for a pass to show and for the picture widget to be visible. In Qt a child is
        // visible only when its window is, hence the show call before the start.
        if (dialog->LastPassSteps().isEmpty() || !window->RenderBoxRay->isVisible()) return;
        // Taken during the render, when the picture still has the size of the buffers, 512 x 384;
        // it is the widget that has the full 1024 x 768.
        traced = dialog->Picture().size();
        shown = window->RenderBoxRay->size();
        poll.stop();
        dialog->close();
    });
    window->show();
    poll.start();
    ASSERT_TRUE(dialog->StartButtonClick());
    poll.stop();
    // A default QSize counts as empty, so this means the timer never got as far as its readings.
    if (traced.isEmpty()) GTEST_SKIP() << "the render finished before its first pass was shown";
    EXPECT_EQ(traced, QSize(512, 384));
    EXPECT_EQ(shown, QSize(1024, 768));
}

TEST_F(RayTraceStart, TheTrilinearSmoothingIsTimedAndCountedByItsEdgePixels)
{
    dialog->SmoothCombo->setCurrentIndex(3);
    ASSERT_TRUE(dialog->StartButtonClick());
    TRayStatisticDlg &stats = *dialog->Statistics;
    // Russian for "Smoothing": the statistics are left describing this last stage, so Total and
    // Done count its pixels and not the 3072 traced ones.
    EXPECT_EQ(stats.TekDeistvEdit->text(), QStringLiteral("Сглаживание"));
    // The wall's outline: some pixels, far fewer than the picture's.
    EXPECT_GT(stats.Total, 0);
    EXPECT_LT(stats.Total, int64_t(64) * 48 / 2);
    EXPECT_EQ(stats.Done, stats.Total);
}

TEST_F(RayTraceStart, EveryPostEffectControlRebuildsThePicture)
{
    dialog->SmoothCombo->setCurrentIndex(1);
    ASSERT_TRUE(dialog->StartButtonClick());
    const QImage plain = dialog->Picture();
    // Each control moved to a new value (k) at every call.
    const std::function<void(int k)> changes[] = {
        [this](int k) { dialog->KontrastSlide->setValue(50 + k); },
        [this](int k) { dialog->GammaSlide->setValue(10 + k); },
        [this](int k) {
            dialog->WidthBorder->WriteValue(12 + k);
            emit dialog->WidthBorder->OnChange(dialog->WidthBorder);  // as Enter raises it
        },
        [this](int) { dialog->BorderOnlyCheck->click(); }};
    int k = 0;
    for (const auto &change : changes) {
        // The setting changed behind the controls' back shows only when a control re-applies it.
        RenderSettings().GreyPicture = true;
        change(++k);
        const QImage grey = dialog->Picture();
        EXPECT_EQ(qRed(grey.pixel(32, 24)), qGreen(grey.pixel(32, 24)));
        EXPECT_NE(grey, plain);
        RenderSettings().GreyPicture = false;
        change(++k);
        // Equality also shows that the moved values do not alter this picture themselves; only the
        // grey setting did.
        EXPECT_EQ(dialog->Picture(), plain);
    }
}

TEST_F(RayTraceStart, TheAnimationGroupTakesAClipNameAndItsCompression)
{
    QString offered;
    QString answer = QStringLiteral("/tmp/film.avi");
    // Stands in for the file dialog: name comes in with the proposal and leaves with the choice,
    // and false means cancelled. answer and compression are captured by reference, so the test
    // changes the replies between calls.
    dialog->ChooseMovieName = [&](QString &name) {
        offered = name;
        if (answer.isEmpty()) return false;
        name = answer;
        return true;
    };
    QString compression = QStringLiteral("Motion JPEG");
    QStringList listed;
    dialog->ChooseCompression = [&](const QStringList &list) {
        listed = list;
        return compression;
    };
    dialog->SelectAVIBtnClick();
    EXPECT_EQ(dialog->MovieFileEdit->text(), QStringLiteral("/tmp/film.avi"));
    EXPECT_EQ(dialog->OutputClip.Compressor, QStringLiteral("Motion JPEG"));
    EXPECT_EQ(listed.size(), 2);
    // The dialog starts from the name shown; no compression chosen empties it; a cancelled
    // name changes nothing.
    compression.clear();
    dialog->SelectAVIBtnClick();
    EXPECT_EQ(offered, QStringLiteral("/tmp/film.avi"));
    EXPECT_TRUE(dialog->MovieFileEdit->text().isEmpty());
    dialog->MovieFileEdit->setText(QStringLiteral("kept.avi"));
    answer.clear();
    dialog->SelectAVIBtnClick();
    EXPECT_EQ(dialog->MovieFileEdit->text(), QStringLiteral("kept.avi"));
    // Qt ignores click on a disabled button, which is why the handler is called directly above.
    EXPECT_FALSE(dialog->SelectAVIBtn->isEnabled());
    EXPECT_TRUE(dialog->MovieFileEdit->isReadOnly());
}

TEST_F(RayTraceStart, AClipServesAsBackgroundWithItsFrameAtTheRendersTime)
{
    // QFile does not create missing folders, so the open below would fail without this.
    QDir(dir.path()).mkpath(QStringLiteral("Textures"));
    QImage red(8, 6, QImage::Format_RGB32), green(8, 6, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    green.fill(qRgb(0, 255, 0));
    const QString path = dir.filePath(QStringLiteral("Textures/sky.avi"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(AviWriterTest::WriteAvi({red, green}, AviWriterTest::TAviOptions()));
    // Closing flushes the clip to disk before the frame reads it.
    out.close();
    services.TexturePath = [this](const QString &name) { return dir.filePath(QStringLiteral("Textures/") + name); };
    TRayTraceBackFrm *frame = background->RayTraceBackFrm1;
    ASSERT_NE(frame, nullptr);
    frame->ChoosePicture = [path] { return path; };
    frame->findChild<QToolButton *>(QStringLiteral("BackPicButton"))->click();
    EXPECT_EQ(frame->PicturePath(), path);
    ASSERT_FALSE(frame->Picture().isNull());
    // No wall: every pixel is the background, frame 0 at time 0.
    while (!app.SceneMeshes.empty())
        app.RemoveSceneMesh(app.SceneMeshes.front());
    ASSERT_TRUE(dialog->StartButtonClick());
    const QRgb centre = dialog->Picture().pixel(32, 24);
    // Frame 0 is red and frame 1 green, so loose bounds are enough to tell which one was used.
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 60);
    EXPECT_EQ(dialog->BackgroundClip.FrameRate, 15);
}

TEST_F(RayTraceStart, LosingActivationBringsTheShownRenderWindowBackModal)
{
    // Hidden window: nothing happens.
    dialog->FormDeactivate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    window->show();
    bool modal = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        dialog->FormDeactivate();
        // The window is looked at 20 ms later, once the events following the deactivation have had
        // a chance to run, and is then closed so that no modal window outlasts the test.
        QTimer::singleShot(20, window.get(), [&] {
            modal = window->isModal() && window->isVisible();
            window->close();
        });
    });
    QTimer::singleShot(500, dialog.get(), [] {});
    // Gives up after 50 rounds, so a window that never turns modal fails the test instead of
    // hanging it.
    for (int i = 0; i < 50 && !modal; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(modal);
}

}
