// The object preview linked to the objects catalogue's 3D preview in the running main window:
// the product the preview shows, traced through its camera over its background colour.
#include "ObjectsWindowFixture.h"
#include "raytracer/RenderEnvironment.h"
#include "raytracer/ui/ObjectPreviewDlg.h"
#include "TestShots.h"

#include <QProgressBar>

using namespace Objects;

namespace objects_window_preview_trace {

TEST_F(ObjectsWindow, TheObjectPreviewTracesWhatTheCataloguePreviewShows)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor);
    for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол обеденный 1200")) editor->FrameABaseTree1->SelectRow(r);
    QApplication::processEvents();
    TD3DPreviewFrame *preview = editor->FrameDBRowObjectProduct1->D3DPreviewFrame1;
    ASSERT_TRUE(preview->Tree() && preview->Tree()->GetFirst());
    preview->SetCameraPlace(6);

    TObjRayPropertPreviewDlg dialog(form.get());
    dialog.PreviewFrame.Size = [] { return QSize(240, 180); };
    dialog.PreviewFrame.BackColour = [preview] { return RgbToColorRef(preview->App()->BackColor); };
    dialog.PreviewFrame.App = [preview] { return preview->App(); };
    dialog.PreviewFrame.Camera = [preview] { return preview->Camera(); };
    dialog.PreviewFrame.FirstNode = [preview] { return preview->Tree()->GetFirst(); };
    QImage canvas;
    dialog.RenderCanvas = [&](const QImage &p) { canvas = p; };
    dialog.DropShadow->setChecked(true);
    ASSERT_TRUE(dialog.RenderBtnClick());
    ASSERT_EQ(canvas.size(), QSize(240, 180));
    EXPECT_EQ(dialog.ProgressBar->value(), 240 * 180);
    // The table stands in front of the background: many pixels differ from the corner's.
    const QRgb corner = canvas.pixel(1, 1);
    int differing = 0;
    for (int y = 0; y < 180; y += 6)
        for (int x = 0; x < 240; x += 6) differing += canvas.pixel(x, y) != corner;
    EXPECT_GT(differing, 60);
    {
        TestShots::Save(canvas, QStringLiteral("nk3d-object-preview.png"));
        TestShots::Save(preview->GrabPicture(), QStringLiteral("nk3d-object-preview-frame.png"));
    }
}

}
