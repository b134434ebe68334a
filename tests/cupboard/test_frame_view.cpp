// The base-panel frame over a view of the real main window: the box and its basing face in
// the view's own pixels, on either side as the side button says.
#include "CupboardTestUtil.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"

#include "cupboard/ui/FrameBasePanel.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "engine/ui/ViewHost.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureTree.h"

#include <QTest>
#include <QToolButton>

namespace test_frame_view {

class FrameOverView : public TMainWindowTest {
protected:
    // The colour found within two pixels of the point's place in view 0: lime, green or white.
    QColor ColourAt(const QImage &shot, const D3DVECTOR &p)
    {
        float x = 0, y = 0;
        ProjectToView(*form->D3DApp(), p, x, y);
        for (const QColor &c : {QColor(0, 255, 0), QColor(0, 128, 0)})
            for (int dx = -2; dx <= 2; ++dx)
                if (shot.pixelColor(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y))) == c) return c;
        return Qt::white;
    }
};

TEST_F(FrameOverView, TheBasingFaceFollowsTheSideButton)
{
    form->ApplyLayout(1);
    QApplication::processEvents();
    CMyD3DApp &app = *form->D3DApp();
    form->ViewCamera(0)->SetViewAndProjection(1, {0.41f, 0.5f, -0.6f}, {0.41f, 0.5f, 0}, {0, 1, 0}, 0.1f, 100);
    app.SelectView(0);
    TInfoFurnitureTree *tree = InfoFurniture::FindInfoTree(form->FurnitureTree());
    ASSERT_NE(tree, nullptr);
    // A base panel without a board from x 0.4 to 0.418.
    TGDimension3D sizes;
    TTestPart part(nullptr, &sizes, tree);
    const double box[6] = {0.4, 0.2, 0, 0.018, 0.6, 0.3};
    for (int i = 0; i < 3; ++i) {
        part.FOffset.Axis(i)->SetAbsValue(box[i]);
        part.FSize.Axis(i)->SetAbsValue(box[3 + i]);
    }
    int data = 0;
    TFrameBasePanel frame;
    frame.show();
    frame.SetTree(tree, &data);
    TBasePanel reference;
    reference.Panel = &part;
    frame.SetBasePanel(reference);
    frame.FShowBox = true;
    frame.IsPageActive = [] { return true; };

    app.RenderNow();
    QImage shot = ViewWidget()->grabFramebuffer();
    EXPECT_EQ(ColourAt(shot, {0.4f, 0.5f, 0}), QColor(0, 255, 0));
    EXPECT_EQ(ColourAt(shot, {0.418f, 0.5f, 0}), QColor(0, 128, 0));
    // The side button, by mouse: the view is drawn again with the far face.
    QTest::mouseClick(frame.sbIsSumSize, Qt::LeftButton);
    app.RenderNow();
    shot = ViewWidget()->grabFramebuffer();
    EXPECT_EQ(ColourAt(shot, {0.4f, 0.5f, 0}), QColor(0, 128, 0));
    EXPECT_EQ(ColourAt(shot, {0.418f, 0.5f, 0}), QColor(0, 255, 0));
    if (const QByteArray out = qgetenv("NK3D_FRAME_SHOT"); !out.isEmpty()) shot.save(QString::fromLocal8Bit(out));
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
