// The object preview on a linked preview's application without a display: its tree's objects
// lit from the eye over its background colour, the passes and the progress bar, a tree without
// objects, a frame of one pixel, the refusal without a link.
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "raytracer/RtPicture.h"
#include "raytracer/ui/ObjectPreviewDlg.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include "../engine/RecordingDevice.h"

#include <QCheckBox>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace object_preview_test {

class ObjectPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera = std::make_unique<CCamera>(&app);
        camera->m_fFOV = 0.8f;
        camera->SetViewAndProjection(0, {0, -4, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 100);
        auto entry = std::make_unique<_COMPLEXMESH>();
        auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("box"));
        std::vector<D3DVERTEX> v = {{-1, 0, -1, 0, -1, 0}, {1, 0, -1, 0, -1, 0}, {1, 0, 1, 0, -1, 0}, {-1, 0, 1, 0, -1, 0}};
        mesh->SetGeometry(std::move(v), {0, 1, 2, 0, 2, 3});
        mesh->SetMaterialFaces(0, nullptr);
        mesh->GetMaterial(0).Material.diffuse = {1, 1, 1, 1};
        entry->SetMesh(std::move(mesh));
        auto *brush = new CFurnitureBrush;
        brush->m_pMesh = app.AddSceneMesh(std::move(entry));
        leaf = std::make_unique<CDataNode>(brush);
        dialog.PreviewFrame.Size = [this] { return size; };
        dialog.PreviewFrame.BackColour = [] { return 0x00FF0000u; };  // blue
        dialog.PreviewFrame.App = [this] { return &app; };
        dialog.PreviewFrame.Camera = [this] { return camera.get(); };
        dialog.PreviewFrame.FirstNode = [this] { return first; };
        dialog.RenderCanvas = [this](const QImage &p) { shown = p; };
        first = leaf.get();
    }
    void TearDown() override
    {
        leaf.reset();
        while (!app.SceneMeshes.empty())
            app.RemoveSceneMesh(app.SceneMeshes.front());
    }

    CMyD3DApp app;
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<CDataNode> leaf;
    CFurnitureNode *first = nullptr;
    QSize size{200, 100};
    QImage shown;
    TObjRayPropertPreviewDlg dialog;
};

TEST_F(ObjectPreview, TracesTheLinkedObjectsOverTheBackgroundColour)
{
    EXPECT_EQ(dialog.ProgressBar->maximum(), 100);
    EXPECT_EQ(dialog.ProgressBar->value(), 0);
    ASSERT_TRUE(dialog.RenderBtnClick());
    EXPECT_EQ(dialog.Passes(), 7);
    EXPECT_EQ(dialog.ProgressBar->maximum(), 20000);
    EXPECT_EQ(dialog.ProgressBar->value(), 20000);
    const QImage &p = dialog.Picture();
    ASSERT_EQ(p.size(), QSize(200, 100));
    EXPECT_EQ(shown, p);
    // The square in the middle is lit from the eye; the corners are the blue background.
    EXPECT_GT(qGreen(p.pixel(100, 50)), 60);
    EXPECT_EQ(p.pixel(2, 2), PictureColour({0, 0, 1}));
}

TEST_F(ObjectPreview, SmoothingBlendsTheSquaresBorder)
{
    ASSERT_TRUE(dialog.RenderBtnClick());
    const QImage plain = dialog.Picture();
    dialog.Smooth->setChecked(true);
    ASSERT_TRUE(dialog.RenderBtnClick());
    const QImage smooth = dialog.Picture();
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            differing += plain.pixel(x, y) != smooth.pixel(x, y);
    EXPECT_GT(differing, 0);  // on the square's upright borders, where a row's neighbours differ
    EXPECT_EQ(smooth.pixel(100, 50), plain.pixel(100, 50));    // inside it nothing changes
    EXPECT_EQ(smooth.pixel(2, 2), plain.pixel(2, 2));
    // The bar ends counting the edge pixels, which are fewer than the frame's.
    EXPECT_GT(dialog.ProgressBar->maximum(), 0);
    EXPECT_LT(dialog.ProgressBar->maximum(), 200 * 100);
    EXPECT_EQ(dialog.ProgressBar->value(), dialog.ProgressBar->maximum());
}

TEST_F(ObjectPreview, NoObjectsOnePixelAndNoLink)
{
    first = nullptr;
    ASSERT_TRUE(dialog.RenderBtnClick());
    EXPECT_EQ(dialog.Picture().pixel(100, 50), PictureColour({0, 0, 1}));
    // One pixel: no pass runs; the marker of an untraced pixel saturates to white.
    size = QSize(1, 1);
    ASSERT_TRUE(dialog.RenderBtnClick());
    EXPECT_EQ(dialog.Passes(), 0);
    EXPECT_EQ(dialog.Picture().pixel(0, 0), qRgb(255, 255, 255));
    dialog.PreviewFrame.Camera = [] { return static_cast<CCamera *>(nullptr); };
    EXPECT_FALSE(dialog.RenderBtnClick());
}

TEST_F(ObjectPreview, AStopKeepsTheBlocksDrawnSoFar)
{
    size = QSize(1200, 900);
    int calls = 0;
    dialog.RenderCanvas = [this, &calls](const QImage &p) {
        shown = p;
        if (++calls == 1) dialog.close();
    };
    QImage copied;
    dialog.CopyToTarget = [&copied](const QImage &p) { copied = p; };
    ASSERT_TRUE(dialog.RenderBtnClick());
    const QImage &p = dialog.Picture();
    EXPECT_EQ(copied, p);
    EXPECT_EQ(shown, p);
    // The first rows may be painted only when the whole render is done: then nothing was stopped.
    if (dialog.ProgressBar->value() >= 1200 * 900)
        GTEST_SKIP() << "the render ended before the stop";
    // A loaded machine may let the stop land in the last pass (10 passes for 1200 x 900), where
    // the whole picture is made from the buffers; before it only traced rows were drawn: no pixel
    // shows the white of a sample not traced yet.
    if (dialog.Passes() >= 10)
        GTEST_SKIP() << "the stop came in the last pass";
    int white = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            white += p.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(white, 0);
    // The corner's block was drawn: the picture starts black. Its colour is the background's, or
    // the object's when the stop came within the first passes (whose blocks reach the corner from
    // the centre's sample): a faster render stops earlier.
    const QRgb corner = p.pixel(2, 2);
    EXPECT_NE(corner, qRgb(0, 0, 0));
    if (dialog.Passes() >= 4) {
        EXPECT_EQ(corner, PictureColour({0, 0, 1}));
    }
}

TEST_F(ObjectPreview, TheFinishedPictureGoesOntoTheCurrentApplicationsTarget)
{
    // A device that keeps what is painted over its views.
    struct PaintingDevice : RecordingDevice {
        QImage target{300, 200, QImage::Format_RGB32};
        void Paint(const std::function<void(QPainter &)> &paint, const QRegion &) override
        {
            QPainter p(&target);
            paint(p);
        }
    } device;
    device.target.fill(Qt::black);
    CMyD3DApp current;
    dialog.CurrentApp = [&current] { return &current; };
    // Without an open device nothing is copied and the render goes on.
    ASSERT_TRUE(dialog.RenderBtnClick());
    current.SetDevice(&device);
    device.Opened = true;
    current.ActiveView = 2;
    ASSERT_TRUE(dialog.RenderBtnClick());
    EXPECT_EQ(device.Selected, 2);
    EXPECT_EQ(device.Matching(QStringLiteral("present")), QStringList{QStringLiteral("present 2")});
    EXPECT_EQ(device.target.copy(0, 0, 200, 100), dialog.Picture());
    EXPECT_EQ(device.target.pixel(250, 150), qRgb(0, 0, 0));  // beyond the picture
    current.SetDevice(nullptr);
}

}
