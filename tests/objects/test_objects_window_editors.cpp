// The objects catalogue's own windows in the running main window: the 3D preview with its own
// camera and picture, and the catalogue editor that shows, edits and exports a product.
#include "ObjectsWindowFixture.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"

using namespace Objects;

namespace {

TEST_F(ObjectsWindow, ThePreviewMovesItsOwnCameraAndGrabsItsPicture)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    // An upload to the online catalogue reports to the document's progress window.
    EXPECT_NE(editor->FrameABaseTree1->Progress, nullptr);
    EXPECT_EQ(editor->FrameABaseTree1->Progress, InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(form->FurnitureTree())));
    // Only the objects page can be reached.
    ASSERT_EQ(editor->pcPages->count(), 3);
    EXPECT_TRUE(editor->pcPages->isTabVisible(0));
    EXPECT_FALSE(editor->pcPages->isTabVisible(1));
    EXPECT_FALSE(editor->pcPages->isTabVisible(2));
    EXPECT_EQ(editor->pcPages->currentIndex(), 0);

    for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол обеденный 1200")) editor->FrameABaseTree1->SelectRow(r);
    QApplication::processEvents();
    TD3DPreviewFrame *preview = editor->FrameDBRowObjectProduct1->D3DPreviewFrame1;
    ASSERT_TRUE(preview->Tree() && preview->Tree()->GetFirst());
    CCamera *camera = preview->Camera();
    ASSERT_TRUE(camera);
    CCamera *documentCamera = CCamera::ActiveCamera();

    // The wheel in whole notches: 119 nothing, 240 twice nearer, -360 three times farther.
    preview->SetCameraPlace(6);
    struct {
        int Delta;
        double Factor;
    } wheel[] = {{119, 1}, {240, 1 / (1.05 * 1.05)}, {-360, 1 / (0.95 * 0.95 * 0.95)}};
    for (const auto &w : wheel) {
        const double before = camera->Distance();
        preview->FrameMouseWheel(w.Delta);
        EXPECT_NEAR(camera->Distance(), before * w.Factor, before * 1e-4) << w.Delta;
    }
    EXPECT_EQ(CCamera::ActiveCamera(), documentCamera);

    // A right drag turns the view around the model; the top view then keeps target and distance.
    preview->SetCameraPlace(5);
    const D3DVECTOR eye = camera->m_vEye;
    preview->FrameMouseDown(1, SS_RIGHT, 80, 80);
    preview->FrameMouseMove(SS_RIGHT, 120, 90);
    preview->FrameMouseUp(1, 0, 120, 90);
    EXPECT_GT(Length(camera->m_vEye - eye), 1e-3);
    // The top view looks straight down again.
    preview->SetCameraPlace(0);
    EXPECT_NEAR(camera->m_vEye.x, camera->m_vTarget.x, 1e-4);
    EXPECT_NEAR(camera->m_vEye.z, camera->m_vTarget.z, 1e-4);
    EXPECT_GT(camera->m_vEye.y, camera->m_vTarget.y);
    EXPECT_EQ(preview->CameraType->text(), QStringLiteral("Сверху"));

    // An empty scene: presses and drags leave the camera where it is.
    preview->ClearScene();
    const D3DVECTOR still = camera->m_vEye;
    preview->FrameMouseDown(1, SS_RIGHT, 80, 80);
    preview->FrameMouseMove(SS_RIGHT, 140, 100);
    preview->FrameMouseUp(1, 0, 140, 100);
    EXPECT_EQ(Length(camera->m_vEye - still), 0);

    const QImage picture = preview->GrabPicture();
    EXPECT_EQ(picture.size(), preview->size());
    editor->close();
}

TEST_F(ObjectsWindow, CatalogueEditorShowsEditsAndExportsAProduct)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    QStringList shown;
    editor->ShowMessage = [&](const QString &text) { shown << text; };
    const auto product = [](const char *name) -> TDBRowObjectProduct * {
        for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
            if (r->GetName() == QString::fromUtf8(name)) return r;
        return nullptr;
    };
    TDBRowObjectProduct *unit = product("Стол-тумба 600"), *other = product("Стол-тумба 800");
    ASSERT_TRUE(unit && other);

    // The tree's selection shows the product: its fields and its model in the preview.
    editor->FrameABaseTree1->SelectRow(unit);
    QApplication::processEvents();
    TFrameDBRowObjectProduct *p = editor->FrameDBRowObjectProduct1;
    ASSERT_EQ(p->Row(), unit);
    EXPECT_EQ(p->ProductArt->text(), QStringLiteral("НМ600"));
    EXPECT_FALSE(p->ProductArt->isEnabled());
    int32_t h = 0, w = 0, b = 0;
    unit->GetSizes(h, w, b);
    EXPECT_EQ(p->ProductWidth->value(), h);
    EXPECT_EQ(p->ProductHeight->value(), w);
    EXPECT_EQ(p->ProductDepth->value(), b);
    ASSERT_TRUE(p->D3DPreviewFrame1->Tree());
    EXPECT_TRUE(p->D3DPreviewFrame1->Tree()->GetFirst());
    EXPECT_TRUE(p->Is_loot->isChecked());
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
        editor->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-editor.png"));

    // The name goes to the product on Enter.
    p->ProductName->setText(QStringLiteral("Стол-тумба 600 Н"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    p->ProductName->setFocus();
    QApplication::sendEvent(p->ProductName, &enter);
    EXPECT_EQ(unit->GetName(), QStringLiteral("Стол-тумба 600 Н"));

    // A picked variant reaches the product with its price, or not at all.
    const QString colour = unit->Color;
    const double price = unit->Price;
    EXPECT_FALSE(p->ApplyVariant(QStringLiteral("Модерн/Бук/Серый"), QStringLiteral("по запросу")));
    EXPECT_EQ(unit->Color, colour);
    EXPECT_EQ(unit->Price, price);
    EXPECT_TRUE(p->ApplyVariant(QStringLiteral("Модерн/Бук/Серый"), QStringLiteral("1234,5")));
    EXPECT_EQ(unit->Color, QStringLiteral("Модерн/Бук/Серый"));
    EXPECT_EQ(unit->Price, 1234.5);

    // A fixed height is stored when another product is shown.
    p->Is_Fixed->click();
    p->Fixed->setValue(700);
    editor->FrameABaseTree1->SelectRow(other);
    QApplication::processEvents();
    EXPECT_EQ(unit->HeightAboveFloor, 700);
    EXPECT_EQ(p->Row(), other);

    // The export writes the shown product's model below the chosen folder.
    QTemporaryDir out;
    editor->ChooseFolder = [&] { return out.path(); };
    editor->btnExport->click();
    int models = 0;
    for (QDirIterator it(out.path(), {QStringLiteral("*.3ds")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++models;
    EXPECT_EQ(models, 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("1"))) << shown.last().toStdString();
    editor->close();
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
}

}
