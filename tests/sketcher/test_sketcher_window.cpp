// The curve editor in the real main window under a display: shapes drawn by the mouse over a
// top view, a corner chamfered and taken back, the contours made a decor object (Edit undo
// and redo), the project saved and opened again; pictures saved for a look.
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Tables.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "startup/TextureIndex.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"
#include "sketcher/ui/DecorDialog.h"
#include "sketcher/ui/PanelDialog.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "sketcher/ui/SpeedPanels.h"
#include "sketcher/ui/SketchEditor.h"
#include "sketcher/ui/ViewSketcher.h"
#include "walls/ui/DecorChooser.h"
#include "mainwindow/ui/ToolPages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <cmath>
#include <gtest/gtest.h>

namespace {
class SketcherWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        OpenWindow(QSize(1200, 800));
        // One view over the panel, looking straight down.
        form->ApplyLayout(1);
        QApplication::processEvents();
        App().SelectView(0);
        form->ViewCamera(0)->SetViewAndProjection(1, {1, 20, 1}, {1, 0, 1}, {0, 0, 1}, 0.1f, 1000);
        App().Render();
    }
    CMyD3DApp &App() { return *form->D3DApp(); }
    // Mouse events at pixels of view 0.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        C3DViewWidget *view = ViewWidget();
        const QPointF p(at);
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, {x, y}, button, button);
        Send(QEvent::MouseButtonRelease, {x, y}, button, Qt::NoButton);
    }
    void Press(const char *name)
    {
        QAbstractButton *b = form->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Chooses an enabled item of the open pop-up menu of that name.
    bool TriggerMenu(const char *name, const char *item)
    {
        for (QMenu *menu : form->findChildren<QMenu *>(QString::fromLatin1(name))) {
            if (!menu->isVisible())
                continue;
            for (QAction *a : menu->actions())
                if (a->text() == QString::fromUtf8(item) && a->isEnabled()) {
                    a->trigger();
                    menu->close();
                    QApplication::processEvents();
                    return true;
                }
        }
        return false;
    }
    // The default catalogue opened, the curve editor on the top view and a rectangle drawn.
    void OpenCatalogueAndDrawARectangle()
    {
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        // As the program does after seeding: the decors' textures are found, not their colours.
        TextureIndex().ScanTextures();
        form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
        QApplication::processEvents();
        Press("sbPolygonCreation");
        Click(200, 150);
        Click(500, 400);
    }
    int Curves() { return form->Sketcher()->GetSketch(0)->MainGraph()->FCurves->Count; }
    int TopNodes()
    {
        int n = 0;
        for (CFurnitureNode *node = form->FurnitureTree()->GetFirst(); node; node = node->GetNext()) ++n;
        return n;
    }
    void Shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("NK3D_SHOTS");
        App().Render();
        QApplication::processEvents();
        if (!folder.isEmpty()) {
            if (C3DViewWidget *view = ViewWidget()) view->grabFramebuffer().save(folder + u'/' + name);
            GrabWithViews(form.get()).save(folder + QStringLiteral("/window-") + name);
        }
    }
};

TEST_F(SketcherWindow, DrawOverTheTopViewMakeDecorUndoSaveAndOpen)
{
    QAction *open = form->findChild<QAction *>(QStringLiteral("mmaSketcher"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
    TSketcher *sketcher = form->Sketcher();
    ASSERT_TRUE(sketcher->FindSketch(0));
    ASSERT_EQ(sketcher->ActiveView(), 0);

    Press("sbPolygonCreation");
    Click(200, 150);
    Click(500, 400);
    Press("sbCircleCreation");
    Click(350, 275);
    Click(400, 275);
    Click(0, 0, Qt::RightButton);
    EXPECT_EQ(Curves(), 5);
    Press("sbFaskaCreation");
    form->findChild<QLineEdit *>(QStringLiteral("eFaskaParameter1"))->setText(QStringLiteral("400"));
    Click(500, 400);
    EXPECT_EQ(Curves(), 6);
    Shot(QStringLiteral("sketch-drawn.png"));
    Press("sbUndo");
    EXPECT_EQ(Curves(), 5);

    // The rectangle with its round hole becomes a decor object, one undo step.
    const int before = TopNodes();
    QTimer::singleShot(0, [] {
        if (auto *dialog = dynamic_cast<TMake3DParam *>(QApplication::activeModalWidget()))
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bnOK")), Qt::LeftButton);
    });
    Press("sbObjectMode");
    Press("sbMaking3D");
    ASSERT_EQ(TopNodes(), before + 1);
    CFurnitureNode *made = form->FurnitureTree()->GetFirst();
    while (made->GetNext()) made = made->GetNext();
    EXPECT_EQ(made->GetAbout()->m_Product.name, QStringLiteral("Декор"));
    // Over the drawn rectangle: the object's box spans the rectangle's width in metres.
    const D3DVECTOR size{made->GetAbout()->m_vMax.x - made->GetAbout()->m_vMin.x,
                         made->GetAbout()->m_vMax.y - made->GetAbout()->m_vMin.y,
                         made->GetAbout()->m_vMax.z - made->GetAbout()->m_vMin.z};
    EXPECT_NEAR(size.y, 0.016, 1e-3);
    EXPECT_GT(size.x, 0.1f);
    Shot(QStringLiteral("sketch-decor.png"));
    // The object seen at a slant; then the top camera again for the sketch.
    form->ViewCamera(0)->SetViewAndProjection(0, {-3, 6, -3}, {1, 0, 1}, {0, 1, 0}, 0.1f, 1000);
    Shot(QStringLiteral("sketch-decor-perspective.png"));
    form->ViewCamera(0)->SetViewAndProjection(1, {1, 20, 1}, {1, 0, 1}, {0, 0, 1}, 0.1f, 1000);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание декора"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(TopNodes(), before);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(TopNodes(), before + 1);

    // More shapes for the eye: a Bezier curve and an arc.
    Press("sbCloseSketch");
    Press("sbDrawMode");
    Press("sbBezierCurveCreation");
    Click(150, 500);
    Click(400, 500);
    Click(220, 430);
    Click(330, 580);
    Click(0, 0, Qt::RightButton);
    Press("sbArcCreation");
    Click(450, 550);
    Click(650, 550);
    Click(550, 480);
    Click(0, 0, Qt::RightButton);
    EXPECT_EQ(Curves(), 2);
    Shot(QStringLiteral("sketch-curves.png"));
    // In another mouse mode the views' clicks leave the sketch alone.
    SetMouseMode(MOUSE_MODE_SELECT, 0);
    Press("sbSegmentCreation");
    Click(100, 100);
    Click(300, 100);
    EXPECT_EQ(Curves(), 2);

    const QString file = dir.filePath(QStringLiteral("decor.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(TopNodes(), before + 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A held tool button opens its variants, a node menu joins two loose ends, and a panel is made
// through the panel dialog.
TEST_F(SketcherWindow, VariantPanelNodeMenuAndPanelDialog)
{
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    TSketcher *sketcher = form->Sketcher();
    ASSERT_TRUE(sketcher->FindSketch(0));
    TSketchManager *manager = sketcher->GetSketch(0)->Manager();

    // Holding the circle button past the delay opens the circle variants under the cursor;
    // releasing on "Окружность по 2 точкам" starts that variant.
    QToolButton *circle = form->findChild<QToolButton *>(QStringLiteral("sbCircleCreation"));
    TSpeedPanels *panels = sketcher->Palette()->SpeedPanels();
    QTest::mousePress(circle, Qt::LeftButton);
    QTest::qWait(panels->FDelayMs + 200);
    ASSERT_TRUE(panels->isVisible());
    QToolButton *variant = panels->VariantButton(QStringLiteral("sbCircleCreation1"));
    const QPoint at = variant->mapTo(panels, variant->rect().center());
    QTest::mouseMove(panels, at);
    QTest::mouseRelease(panels, Qt::LeftButton, {}, at);
    EXPECT_FALSE(panels->isVisible());
    EXPECT_EQ(manager->FType, TSketchManager::Circle);
    EXPECT_EQ(circle->toolTip(), QStringLiteral("Окружность по 2 точкам"));

    // Two separate segments end on one pixel ("Не соединять" when the second is drawn); the
    // node menu's "Соединить" joins them.
    Press("sbSegmentCreation");
    Click(200, 200);
    Click(400, 200);
    Click(0, 0, Qt::RightButton);
    Click(600, 300);
    Click(400, 200);
    ASSERT_TRUE(TriggerMenu("SketchCurvesJoiningPopup", "Не соединять"));
    Click(0, 0, Qt::RightButton);
    const int nodes = sketcher->GetSketch(0)->MainGraph()->FNodes->Count;
    Click(400, 200, Qt::RightButton);
    ASSERT_TRUE(TriggerMenu("SketchNodePopup", "Соединить"));
    EXPECT_EQ(sketcher->GetSketch(0)->MainGraph()->FNodes->Count, nodes - 1);

    // A closed rectangle made a panel: the dialog's OK, one undo step "Создание панели".
    Press("sbCloseSketch");
    Press("sbPolygonCreation");
    Click(200, 150);
    Click(500, 400);
    const int before = TopNodes();
    // A panel is cut from a plate: the one plate offered is chosen (no catalogue is open here:
    // the dialog's plain lists stand in for the catalogue's chooser).
    sketcher->PanelDialog()->SetMaterialChooser({});
    sketcher->PanelDialog()->Choices = [] {
        TPanelChoices c;
        c.plates = {{QStringLiteral("ЛДСП Бук 16"), 16}};
        return c;
    };
    QTimer::singleShot(0, [] {
        if (auto *dialog = dynamic_cast<TFMake3DPanel *>(QApplication::activeModalWidget())) {
            dialog->PlateList()->setCurrentRow(0);
            QTest::mouseClick(dialog->Button(QStringLiteral("bnOK")), Qt::LeftButton);
        }
    });
    Press("sbObjectMode");
    Press("sbMaking3DPanel");
    ASSERT_EQ(TopNodes(), before + 1);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание панели"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// With the catalogue open the panel dialog lists its panel types, plates and edges; the panel
// made is as thick as the chosen plate and named after the chosen type.
TEST_F(SketcherWindow, PanelDialogListsTheCataloguePlates)
{
    OpenCatalogueAndDrawARectangle();
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    // The shipped band as wide as the 18 mm plate is thick: the slots take only a band that fits.
    Catalogue::TDBRowEdgeMaterial *band = Catalogue::CatalogueDatabases()->TableEdgeMaterials->FindByName(QStringLiteral("Кромка Белый 18x2 мм"));
    ASSERT_NE(band, nullptr);
    EXPECT_NEAR(band->SizeZ, 0.018, 1e-6);
    const int before = TopNodes();
    Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
    const auto className = [db](int32_t key) { return db->TableClasses->FindByKey(key)->GetName(); };
    const QString plateClass = className(db->TablePlateMaterials->FindByName(QStringLiteral("Дуб сонома 18 мм"))->Class);
    QStringList types, plates, plates18, edges;
    QTimer::singleShot(0, [&] {
        auto *dialog = dynamic_cast<TFMake3DPanel *>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto *frame = dynamic_cast<Catalogue::TFrameDBSelPanelMaterial *>(dialog->MaterialChooser());
        if (!frame) return;
        for (int i = 0; i < dialog->TypesBox()->count(); ++i) types << dialog->TypesBox()->itemText(i);
        dialog->TypesBox()->setCurrentIndex(int(dialog->TypesBox()->findText(QStringLiteral("Боковина"))));
        // The plate by class, thickness and its picture, as a user picks it.
        Catalogue::TFrameDBSelPlateMaterial *plate = frame->FrameDBSelPlateMaterial1;
        plate->ClassList->setCurrentIndex(plate->ClassList->findText(plateClass));
        plate->WidthList->setCurrentIndex(plate->WidthList->findText(QStringLiteral("16")));
        plates = plate->Lists().Names;
        plate->WidthList->setCurrentIndex(plate->WidthList->findText(QStringLiteral("18")));
        plates18 = plate->Lists().Names;
        const QModelIndex picture = plate->PreviewTreeView->model()->index(int(plates18.indexOf(QStringLiteral("Дуб сонома 18 мм"))), 0);
        plate->PreviewTreeView->scrollTo(picture);
        QTest::mouseClick(plate->PreviewTreeView->viewport(), Qt::LeftButton, {}, plate->PreviewTreeView->visualRect(picture).center());
        frame->cbIsEdge->setChecked(true);
        Catalogue::TFrameDBSelEdgeMaterial *edge = frame->FrameDBSelEdgeMaterial1;
        edge->ClassList->setCurrentIndex(edge->ClassList->findText(className(band->Class)));
        edges = edge->Lists().Names;
        edge->MaterialList->setCurrentIndex(edge->MaterialList->findText(QStringLiteral("Кромка Белый 18x2 мм")));
        QTest::mouseClick(dialog->Button(QStringLiteral("btDefault")), Qt::LeftButton);
        QTest::mouseClick(dialog->Button(QStringLiteral("bnOK")), Qt::LeftButton);
    });
    Press("sbObjectMode");
    Press("sbMaking3DPanel");
    ASSERT_EQ(TopNodes(), before + 1);
    EXPECT_TRUE(types.contains(QStringLiteral("Крышка")) && types.contains(QStringLiteral("Боковина")));
    EXPECT_TRUE(plates.contains(QStringLiteral("Дуб сонома 16 мм")) && !plates.contains(QStringLiteral("Дуб сонома 18 мм")));
    EXPECT_TRUE(plates18.contains(QStringLiteral("Дуб сонома 18 мм")) && !plates18.contains(QStringLiteral("Дуб сонома 16 мм")));
    EXPECT_TRUE(edges.contains(QStringLiteral("Кромка Белый 18x2 мм")));
    CFurnitureNode *panel = form->FurnitureTree()->GetFirst();
    while (panel && panel->GetNext()) panel = panel->GetNext();
    ASSERT_TRUE(panel);
    D3DVECTOR lo{3e38f, 3e38f, 3e38f}, hi{-3e38f, -3e38f, -3e38f};
    panel->GetAbout()->AddCarriedBox(lo, hi);
    EXPECT_NEAR(std::min({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 0.018f, 1e-4);
    EXPECT_EQ(form->Sketcher()->NewPanelPlateName, QStringLiteral("Дуб сонома 18 мм"));
    // The panel carries the chosen plate on its plate slot and the chosen band on every edge.
    TInfoFurnitureNode *info = GetInfoNode(panel);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_GT(info->GetMaterialCount(), 1u);
    EXPECT_EQ(info->GetMaterialName(0), QStringLiteral("Дуб сонома 18 мм"));
    for (uint32_t slot = 1; slot < info->GetMaterialCount(); ++slot)
        EXPECT_EQ(info->GetMaterialName(int32_t(slot)), QStringLiteral("Кромка Белый 18x2 мм")) << slot;
    // The remembered plate and band are chosen again at the next run.
    QString plateShown, edgeShown;
    bool edgeUsed = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = dynamic_cast<TFMake3DPanel *>(QApplication::activeModalWidget());
        auto *frame = dialog ? dynamic_cast<Catalogue::TFrameDBSelPanelMaterial *>(dialog->MaterialChooser()) : nullptr;
        if (!frame) return;
        plateShown = frame->FrameDBSelPlateMaterial1->MaterialList->currentText();
        edgeShown = frame->FEdgeRow ? frame->FEdgeRow->GetName() : QString();
        edgeUsed = frame->cbIsEdge->isChecked();
        QTest::mouseClick(dialog->Button(QStringLiteral("bnCancel")), Qt::LeftButton);
    });
    Press("sbMaking3DPanel");
    EXPECT_EQ(plateShown, QStringLiteral("Дуб сонома 18 мм"));
    EXPECT_EQ(edgeShown, QStringLiteral("Кромка Белый 18x2 мм"));
    EXPECT_TRUE(edgeUsed);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    Catalogue::CloseCatalogueDatabases();
}

// The decor dialog's "Заменить" opens the catalogue's decor chooser over the dialog; a decor
// picked there names the side's material and shows its picture; closing the dialog hides the
// chooser, which answers the dialog no more.
TEST_F(SketcherWindow, DecorDialogTakesItsMaterialsFromTheDecorChooser)
{
    OpenCatalogueAndDrawARectangle();
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    const int before = TopNodes();
    TMake3DParam *dialog = form->Sketcher()->DecorDialog();
    QString face, back;
    bool overDialog = false, shown = false;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() != dialog) return;
        const QImage bare = dialog->Picture(1)->icon().pixmap(32, 32).toImage();
        QTest::mouseClick(dialog->ReplaceButton(1), Qt::LeftButton);
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        if (!chooser) return;
        shown = chooser->isVisible();
        overDialog = chooser->parentWidget() == dialog;
        chooser->SelectMaterial(QStringLiteral("Стена кирпич"));
        chooser->SelectButton->click();
        face = dialog->FaceMaterial();
        EXPECT_NE(dialog->Picture(1)->icon().pixmap(32, 32).toImage(), bare);
        // The picture of the back side opens it for that side.
        QTest::mouseClick(dialog->Picture(2), Qt::LeftButton);
        chooser->SelectMaterial(QStringLiteral("Паркет дуб"));
        chooser->SelectButton->click();
        back = dialog->BackMaterial();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bnOK")), Qt::LeftButton);
    });
    Press("sbObjectMode");
    Press("sbMaking3D");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(overDialog);
    EXPECT_EQ(face, QStringLiteral("Стена кирпич"));
    EXPECT_EQ(back, QStringLiteral("Паркет дуб"));
    ASSERT_EQ(TopNodes(), before + 1);
    TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(chooser->CallbackOwner(), nullptr);
    EXPECT_NE(chooser->parentWidget(), dialog);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    Catalogue::CloseCatalogueDatabases();
}

// The view's picture as the last render left it.
QImage ViewPicture(CMyD3DApp &app, QWidget *view)
{
    app.Render();
    QApplication::processEvents();
    auto *gl = qobject_cast<C3DViewWidget *>(view);
    return gl ? gl->grabFramebuffer() : QImage();
}

// The tool bar's "Режим работы с объектами" leaves the curve editor: its page closes, the
// sketch is no longer drawn, and a click selects the decor made from it. A sketch is drawn only
// while its view looks along an axis.
TEST_F(SketcherWindow, ObjectsModeLeavesTheCurveEditorAndSketchesKeepToAxisViews)
{
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    TSketcher *sketcher = form->Sketcher();
    auto *pages = form->findChild<TToolPages *>();
    ASSERT_TRUE(pages && sketcher->FindSketch(0));
    ASSERT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcSketcher"));
    Press("sbPolygonCreation");
    Click(200, 150);
    Click(500, 400);
    QTimer::singleShot(0, [] {
        if (auto *dialog = dynamic_cast<TMake3DParam *>(QApplication::activeModalWidget())) {
            auto *remove = dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteObjects"));
            if (remove && remove->isChecked()) remove->click(); // the drawing stays
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bnOK")), Qt::LeftButton);
        }
    });
    Press("sbObjectMode");
    Press("sbMaking3D");
    ASSERT_EQ(Curves(), 4);
    form->FurnitureTree()->DeselectAll();
    // The rectangle's middle from the view's, kept when the view widens as the page closes.
    const QPoint middle = QPoint(350, 275) - ViewWidget()->rect().center();

    // The tool bar's button, raised by the editor, comes back to the objects.
    QAction *objects = form->findChild<QAction *>(QStringLiteral("BtnObjects"));
    ASSERT_NE(objects, nullptr);
    EXPECT_FALSE(objects->isChecked());
    objects->trigger();
    QApplication::processEvents();
    EXPECT_EQ(pages->GetActiveToolTab(), QString());
    EXPECT_FALSE(sketcher->SketchMode());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    ASSERT_TRUE(sketcher->FindSketch(0)); // kept for the next visit
    // Not drawn any more: the picture is the one without the sketch.
    const QImage left = ViewPicture(App(), ViewWidget());
    sketcher->RemoveSketch(0);
    EXPECT_EQ(ViewPicture(App(), ViewWidget()), left);

    // The decor under the drawing is picked by a click.
    const QPoint at = ViewWidget()->rect().center() + middle;
    Click(at.x(), at.y());
    EXPECT_EQ(form->FurnitureTree()->Selection().size(), 1u);
    form->FurnitureTree()->DeselectAll();

    // The editor again, a rectangle, and the view turned to a perspective camera: the sketch is
    // not drawn there.
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(sketcher->FindSketch(0));
    Press("sbPolygonCreation");
    Click(200, 150);
    Click(500, 400);
    ASSERT_EQ(Curves(), 4);
    form->ViewCamera(0)->SetViewAndProjection(0, {-3, 6, -3}, {1, 0, 1}, {0, 1, 0}, 0.1f, 1000);
    const QImage slanted = ViewPicture(App(), ViewWidget());
    sketcher->RemoveSketch(0);
    EXPECT_EQ(ViewPicture(App(), ViewWidget()), slanted);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The curve editor wants a view along an axis.
// In the three-view layout: a contour drawn and selected in the top view shows the selection
// panel with its labels, is copied there and pasted in the front view; the crossings snap,
// turned on, catches the crossing of two segments.
TEST_F(SketcherWindow, SelectionPanelCopyIntoTheFrontViewAndTheCrossingsSnap)
{
    form->ApplyLayoutWithViews(6);  // 2 top, 1 front, 0 perspective
    QApplication::processEvents();
    auto at = [this](int view, int x, int y) {
        const RECT r = App().Views[size_t(view)].Rect;
        return QPoint(r.left + x, r.top + y);
    };
    auto click = [this](QPoint p, Qt::MouseButton button = Qt::LeftButton) { Click(p.x(), p.y(), button); };
    click(at(2, 20, 20));  // the top view becomes the active one
    ASSERT_EQ(App().ActiveView, 2);
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    TSketcher *sketcher = form->Sketcher();
    ASSERT_TRUE(sketcher->FindSketch(2));
    TSketch *top = sketcher->GetSketch(2);

    // Two segments crossing; the cursor near the crossing snaps to it once the toggle is down.
    Press("sbSegmentCreation");
    click(at(2, 60, 60));
    click(at(2, 220, 220));
    click(at(2, 0, 0), Qt::RightButton);
    click(at(2, 60, 180));
    click(at(2, 220, 20));
    click(at(2, 0, 0), Qt::RightButton);
    ASSERT_EQ(top->MainGraph()->FCurves->Count, 2);
    const QPoint crossing = at(2, 120, 120);
    Send(QEvent::MouseMove, crossing + QPoint(3, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(top->Cursor()->FCross);
    Press("BindCross");
    Send(QEvent::MouseMove, crossing + QPoint(3, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(top->Cursor()->FCross);
    // The snapped point lies on both segments.
    const TSketchVector q = top->Cursor()->GetPoint();
    top->MainGraph()->FCurves->ForEach([&](TSketchCurve *c) {
        const TSketchVector a = c->FStartNode->GetPoint(), b = c->FEndNode->GetPoint();
        const double side = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        EXPECT_NEAR(side / std::hypot(b.x - a.x, b.y - a.y), 0.0, 1e-6);
    });
    Shot(QStringLiteral("sketch-crossing.png"));
    Press("sbCloseSketch");

    // A rectangle selected in the object mode: the selection panel with its labels.
    Press("sbDrawMode");
    Press("sbPolygonCreation");
    click(at(2, 40, 40));
    click(at(2, 160, 120));
    ASSERT_EQ(top->MainGraph()->FCurves->Count, 4);
    Press("sbObjectMode");
    click(at(2, 100, 40));  // its top side
    auto *panel = form->findChild<QWidget *>(QStringLiteral("ipSelection"));
    ASSERT_TRUE(panel && panel->isVisible());
    for (const char *name : {"eSelWidth", "eSelHeight", "eSelAngle", "eSeldx", "eSeldy", "eSelCx", "eSelCy"}) {
        auto *label = form->findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("_label"));
        ASSERT_TRUE(label) << name;
        EXPECT_TRUE(label->isVisible()) << name;
        EXPECT_FALSE(label->text().isEmpty()) << name;
    }
    // The palette scrolls in a window of this size: the panel is brought into sight.
    for (QWidget *w = panel; w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) scroll->ensureWidgetVisible(form->findChild<QLabel *>(QStringLiteral("eSelCy_label")));
    Shot(QStringLiteral("sketch-selection-panel.png"));
    click(at(2, 100, 40), Qt::RightButton);
    ASSERT_TRUE(TriggerMenu("SketchObjectPopup", "Копировать"));

    // The front view gets a sketch of its own, and the copy goes there.
    click(at(1, 20, 20));
    ASSERT_EQ(App().ActiveView, 1);
    click(at(1, 20, 20));
    ASSERT_TRUE(sketcher->FindSketch(1));
    if (sketcher->ActiveView() != 1) click(at(1, 20, 20));
    ASSERT_EQ(sketcher->ActiveView(), 1);
    Press("sbObjectMode");
    click(at(1, 60, 60), Qt::RightButton);
    ASSERT_TRUE(TriggerMenu("SketchObjectPopup", "Вставить"));
    EXPECT_EQ(sketcher->GetSketch(1)->MainGraph()->FCurves->Count, 4);
    EXPECT_EQ(top->MainGraph()->FCurves->Count, 4);
    Shot(QStringLiteral("sketch-pasted-front.png"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SketcherWindow, PerspectiveViewRefusesTheCurveEditor)
{
    form->ViewCamera(0)->SetViewAndProjection(0, {5, 5, 5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 1000);
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(form->Sketcher()->FindSketch(0));
}
} // namespace

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
