// The roads a designer takes on the first day, walked in the real main window with the shipped
// catalogues: a new room, a door and a window, a kitchen from the objects catalogue, the
// floor and walls dressed, a contour in the curve editor, a lamp, the project saved and opened
// again. Each road ends in a picture of the window. The pictures go to the folder that
// NK3D_TOUR_IMAGES names (`make docs-images` points it at docs/images, the user guide's
// pictures); every run checks that each picture shows something.
#include "engine/ui/ViewHost.h"
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "ShippedCatalogues.h"
#include "MainWindowTest.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Tables.h"
#include "catalogue/FolderBase.h"
#include "editing/LightShkaf.h"
#include "controls/ui/FloatEdit.h"
#include "engine/Camera.h"
#include "engine/EngineMath.h"
#include "engine/MouseModes.h"
#include "SceneState.h"
#include "editing/SceneEdit.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "engine/SceneDrawing.h"
#include "framework/Paths.h"
#include "geometry/D3DMath.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "mainwindow/ui/ToolPages.h"
#include "mainwindow/ui/ObjectMaterialFrame.h"
#include "engine/D3DMesh.h"
#include "scene/FurnitureBrush.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "objects/Anchors.h"
#include "objects/LongItems.h"
#include "objects/ObjectDatabases.h"
#include "objects/ui/FormInsertVarLength.h"
#include "objects/ui/FrameABaseFolder.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "sketcher/ui/PanelDialog.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "sketcher/ui/ViewSketcher.h"
#include "startup/TextureIndex.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/DecorChooser.h"
#include "walls/ui/RoomsMode.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QComboBox>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <functional>
#include <set>
#include <tuple>

using namespace Objects;
using namespace tour_scene_state;

namespace {

class UserTour : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        Paths::SetProgramFolder(dir.path());
        ASSERT_NO_FATAL_FAILURE(OpenShippedCatalogues(dir.path()));
        OpenWindow(QSize(1280, 800));
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        CloseShippedCatalogues();
    }

    CMyD3DApp &App() { return *form->D3DApp(); }
    CWallList &Walls() { return form->Rooms()->List(); }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }

    // Taken with nothing selected: a selected object's placement is held by the selection.
    TSceneState State()
    {
        TSceneState state;
        // The selection's common placement goes back into its objects.
        if (CControler *controller = TreeControler(&Tree())) controller->Select(nullptr);
        Tree().DeselectAll();
        Tree().ApplyAllMatrices();
        const std::function<void(CFurnitureNode *)> add = [&](CFurnitureNode *first) {
            for (CFurnitureNode *n = first; n; n = n->GetNext()) {
                if (n->GetKey() == int32_t(Walls().wallsNodeKey)) continue;
                TSceneState::TNode node;
                node.Key = n->GetKey();
                node.Name = n->GetAbout()->m_Product.name;
                std::memcpy(node.Matrix.data(), &n->GetAbout()->m_mLocal, sizeof node.Matrix);
                StartEmptyBox(node.Low, node.High);
                n->GetAbout()->AddCarriedBox(node.Low, node.High);
                if (n->IsChild()) {
                    if (n->GetData() && n->GetData()->m_pMesh)
                        for (const MeshMaterialData &m : AsComplexMesh(n->GetData()->m_pMesh)->GetMesh()->Materials)
                            // Groups without a name are numbered anew whenever their mesh is made.
                            node.Materials << (QRegularExpression(QStringLiteral("^Unknown\\d+$")).match(m.Name).hasMatch() ? QStringLiteral("Unknown") : m.Name);
                    state.Nodes.push_back(node);
                } else {
                    state.Nodes.push_back(node);
                    add(n->GetChild());
                }
            }
        };
        add(Tree().GetFirst());
        return state;
    }
    // A new room of 3.6 x 2.8 m from File > New (the dialog may be modal or not).
    void NewRoom(const char *picture)
    {
        form->ShowNewProjectDialog = true;
        TNewProjectDlg *dialog = form->NewProjectDlg();
        ASSERT_TRUE(dialog);
        bool filled = false;
        auto fill = [&] {
            if (filled || !dialog->isVisible()) return;
            filled = true;
            QTest::mouseClick(dialog->Templ1, Qt::LeftButton);
            dialog->RoomLength->WriteValue(3600);
            dialog->RoomWidth->WriteValue(2800);
            if (picture) Picture(dialog, picture);
            QTest::mouseClick(dialog->CreateBtn, Qt::LeftButton);
        };
        QTimer::singleShot(0, dialog, fill);
        form->NewItemClick();
        fill();
        QApplication::processEvents();
        ASSERT_TRUE(filled);
        ASSERT_EQ(Walls().GetWallCount(), 4);
        ASSERT_EQ(Walls().rooms.size(), 1u);
    }
    // A picture of a widget for the guide; it must show more than a few flat colours.
    void Picture(QWidget *w, const char *name)
    {
        App().Render();
        QApplication::processEvents();
        const QImage image = GrabWithViews(w);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 50) << name << " shows almost nothing";
        const QString folder = qEnvironmentVariable("NK3D_TOUR_IMAGES");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // Small files for the repository: at most 1000 pixels wide, 256 colours.
            const QImage small = (image.width() > 1000 ? image.scaledToWidth(1000, Qt::SmoothTransformation) : image)
                                     .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
            EXPECT_TRUE(small.save(folder + QLatin1Char('/') + QString::fromLatin1(name), "PNG", 9)) << name;
        }
    }
    void Picture(const char *name) { Picture(form.get(), name); }

    // One view over the panel looking straight down at the room, drawn as the plan.
    void LookFromAbove()
    {
        form->ApplyLayout(1);
        QApplication::processEvents();
        App().SelectView(0);
        form->ViewCamera(0)->SetViewAndProjection(1, {0, 20, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 1000);
        App().SetViewRenderMode(0, 1);
        form->FitAllViews(false);
        App().Render();
    }
    void LookIntoTheRoom(int view)
    {
        // Over the front wall, looking down at the kitchen along the back wall.
        form->ViewCamera(view)->SetViewAndProjection(0, {1.6f, 5.0f, -3.0f}, {-0.4f, 0.6f, 0.6f}, {0, 1, 0}, 0.1f, 1000);
        App().SetViewRenderMode(view, 0);
    }
    // The panel pixel of a plan point in view 0.
    QPoint Pixel(float x, float y)
    {
        App().SelectView(0);
        float sx = 0, sy = 0;
        App().ProjectPlanPointF(x, y, sx, sy);
        const RECT r = App().Views[0].Rect;
        return QPoint(int(std::lround(sx)) + r.left, int(std::lround(sy)) + r.top);
    }
    void PlanClick(float x, float y)
    {
        const QPoint p = Pixel(x, y);
        Send(QEvent::MouseMove, Pixel(x - 0.05f, y), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }

    // The objects catalogue's browser.
    TFrameObjectsFolderTree *Browser() { return form->findChild<TFrameObjectsFolderTree *>(); }
    QListWidget *List() { return Browser()->FrameABaseFolderTree1->List->ListView; }
    QListWidgetItem *ItemNamed(const QString &name)
    {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) return List()->item(i);
        return nullptr;
    }
    void ListMouse(QEvent::Type type, QPoint p)
    {
        QMouseEvent e(type, p, List()->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
    }
    void OpenFolder(const QString &name)
    {
        // Back to the top of the catalogue first: each road opens its folder from there.
        for (int i = 0; i < 8 && !ItemNamed(name) && Browser()->FrameABaseFolderTree1->List->CurrentFolder(); ++i)
            Browser()->FrameABaseFolderTree1->List->GoUp();
        QListWidgetItem *folder = ItemNamed(name);
        ASSERT_TRUE(folder) << name.toStdString();
        List()->scrollToItem(folder);
        const QPoint at = List()->visualItemRect(folder).center();
        // A double click as Qt delivers it: the second press comes before the double click.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            ListMouse(type, at);
    }
    // A product pressed in the browser and dropped in the middle of view 0, then set at a place
    // of the room: its box's left end at x, its back at z, turned by `turn` degrees about Y.
    CFurnitureNode *Furnish(const char *name, float x, float z, float turn = 0)
    {
        QListWidgetItem *item = ItemNamed(QString::fromUtf8(name));
        EXPECT_TRUE(item) << name;
        if (!item) return nullptr;
        List()->scrollToItem(item);
        const QPoint at = List()->visualItemRect(item).center();
        ListMouse(QEvent::MouseButtonPress, at);
        ListMouse(QEvent::MouseButtonRelease, at);
        const QPoint centre = ViewWidget()->geometry().center();
        const int before = Tree().Count();
        std::set<CFurnitureNode *> old;
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) old.insert(n);
        Send(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseMove, centre + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, centre + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, centre + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(Tree().Count(), before + 1) << name;
        CFurnitureNode *node = Tree().GetFirst();
        while (node && old.count(node)) node = node->GetNext();
        if (!node) return nullptr;
        D3DMATRIX m = node->GetAbout()->m_mLocal;
        if (turn != 0) {
            D3DMATRIX r, turned;
            SetRotateYMatrix(r, turn * float(M_PI) / 180);
            MultiplyMatrix(turned, m, r);
            m = turned;
        }
        Tree().SetNodeMatrix(node, m);
        Tree().ApplyMatrix(node, nullptr);
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        node->GetAbout()->AddCarriedBox(lo, hi);
        m = node->GetAbout()->m_mLocal;
        m(3, 0) += x - lo.x;
        m(3, 2) += z - lo.z;
        Tree().SetNodeMatrix(node, m);
        Tree().ApplyMatrix(node, nullptr);
        return node;
    }

    // The name of an element's first drawn group (its face's material).
    static QString FaceOf(CFurnitureNode *leaf)
    {
        if (!leaf || !leaf->GetData()) return {};
        const CD3DMesh &mesh = *AsComplexMesh(leaf->GetData()->m_pMesh)->GetMesh();
        for (const MeshMaterialData &m : mesh.Materials)
            if (m.IndexCount > 0) return m.Name;
        return {};
    }
    // The material page of `unit` by elements, turned with ">" to the unit's door: the thin
    // element at the front (the side facing -z).
    TObjectMaterialFrm *OpenElementsPage(CFurnitureNode *unit)
    {
        Tree().DeselectAll();
        Tree().Select(unit);
        form->UpdateEditCommands();
        Command("BtnObjMat")->trigger();
        QApplication::processEvents();
        TObjectMaterialFrm *page = form->ObjectMaterialFrame();
        EXPECT_TRUE(page->isVisible());
        QTest::mouseClick(page->RadioButton2, Qt::LeftButton, {}, QPoint(6, page->RadioButton2->height() / 2));
        ObjectMaterials::TMaterialElements &elements = page->Elements();
        int door = 0;
        float front = 1e9f;
        for (int i = 0; i < elements.Count(); ++i) {
            D3DVECTOR lo, hi;
            StartEmptyBox(lo, hi);
            elements.At(i)->GetAbout()->AddCarriedBox(lo, hi);
            if (hi.z - lo.z < 0.03f && hi.x - lo.x > 0.3f && lo.z < front) front = lo.z, door = i;
        }
        for (int i = 0; i < elements.Count() && elements.CurrentElement < door; ++i) QTest::mouseClick(page->Button9, Qt::LeftButton);
        EXPECT_EQ(elements.CurrentElement, door);
        return page;
    }
    // "Изменить материал" on the door's face, a board decor of another colour chosen with
    // "Выбрать". Returns the door's face material.
    QString DressAFace(CFurnitureNode *unit)
    {
        TObjectMaterialFrm *page = OpenElementsPage(unit);
        if (page->Elements().Count() == 0 || page->ListBox1->count() == 0) {
            ADD_FAILURE() << "no elements on the material page";
            return {};
        }
        CFurnitureNode *door = page->Elements().At(page->Elements().CurrentElement);
        const QString before = FaceOf(door);
        QListWidgetItem *face = page->ListBox1->item(0);
        for (int i = 0; i < page->ListBox1->count(); ++i)
            if (page->ListBox1->item(i)->text() == before) face = page->ListBox1->item(i);
        QTest::mouseClick(page->ListBox1->viewport(), Qt::LeftButton, {}, page->ListBox1->visualItemRect(face).center());
        QTest::mouseClick(page->Button1, Qt::LeftButton);
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        if (!chooser || !chooser->isVisible()) {
            ADD_FAILURE() << "no decor chooser";
            return {};
        }
        // A dark board (wenge), or any of another face colour, found in its folder.
        QString chosen;
        if (Catalogue::TDBRowPlateMaterial *wenge = Catalogue::CatalogueDatabases()->TablePlateMaterials->FindByName(QStringLiteral("Венге 18 мм"));
            wenge && wenge->FrontColor != before)
            chosen = wenge->GetName();
        for (Catalogue::TDBRowPlateMaterial *plate : Catalogue::CatalogueDatabases()->TablePlateMaterials->Rows)
            if (chosen.isEmpty() && !plate->FrontColor.isEmpty() && plate->FrontColor != before) chosen = plate->GetName();
        if (chosen.isEmpty()) {
            ADD_FAILURE() << "the chooser offers no other decor";
            return {};
        }
        chooser->SelectMaterial(chosen);
        Picture(chooser, "face-decor.png");
        const int steps = int(UndoRedo::GetUndoStack()->CountUndo());
        chooser->SelectButton->click();
        QApplication::processEvents();
        EXPECT_EQ(int(UndoRedo::GetUndoStack()->CountUndo()), steps + 1);
        chooser->CloseButton->click();
        // The face takes the decor's render material at once.
        const QString dressed = FaceOf(door);
        EXPECT_NE(dressed, before) << chosen.toStdString();
        // The page shows the board's picture, not the unknown one.
        EXPECT_NE(page->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                  Catalogue::UnknownPicture(page->Image1->size()).convertToFormat(QImage::Format_RGB32));
        Tree().DeselectAll();
        Picture("face.png");
        return dressed;
    }

    // Where a point of a node's box shows in view 0 (panel pixels); `fraction` runs 0..1 over
    // the box's sides.
    QPoint OnScreen(CFurnitureNode *node, const D3DVECTOR &fraction)
    {
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        node->GetAbout()->AddCarriedBox(lo, hi);
        const D3DVECTOR w{lo.x + (hi.x - lo.x) * fraction.x, lo.y + (hi.y - lo.y) * fraction.y, lo.z + (hi.z - lo.z) * fraction.z};
        App().SelectView(0);
        int32_t x = 0, y = 0;
        App().ProjectToScreenPoint(w, x, y);
        return QPoint(x, y);
    }
    // The first point near `around` (spiralling out) that `takes`: a slot shows as a thin band.
    QPoint NearPoint(const std::function<bool(QPoint)> &takes, QPoint around)
    {
        for (int r = 0; r < 20; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if ((std::abs(dx) == r || std::abs(dy) == r) && takes(around + QPoint(dx, dy))) return around + QPoint(dx, dy);
        ADD_FAILURE() << "no such point near " << around.x() << ", " << around.y();
        return around;
    }
    void ClickView(QPoint at)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The top-level node that is not among `old`.
    CFurnitureNode *NewNode(const std::set<CFurnitureNode *> &old)
    {
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext())
            if (!old.count(n)) return n;
        return nullptr;
    }
    std::set<CFurnitureNode *> Nodes()
    {
        std::set<CFurnitureNode *> nodes;
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) nodes.insert(n);
        return nodes;
    }
    void PressProduct(const char *name)
    {
        QListWidgetItem *item = ItemNamed(QString::fromUtf8(name));
        ASSERT_TRUE(item) << name;
        List()->scrollToItem(item);
        const QPoint at = List()->visualItemRect(item).center();
        ListMouse(QEvent::MouseButtonPress, at);
        ListMouse(QEvent::MouseButtonRelease, at);
    }
    // A sink or a hob pressed in its folder and dropped on the top slot of `base`.
    CFurnitureNode *Seat(const char *folder, const char *name, CFurnitureNode *base)
    {
        OpenFolder(QString::fromUtf8(folder));
        PressProduct(name);
        Send(QEvent::MouseMove, ViewWidget()->geometry().center() + QPoint(200, 150), Qt::NoButton, Qt::NoButton);
        EXPECT_TRUE(form->Anchors()->Armed()) << name;
        App().Render();
        const QPoint slot = NearPoint([&](QPoint p) { return form->Anchors()->FindSlot(&App(), p.x(), p.y()).Base == base; },
                                      OnScreen(base, {0.5f, 0.98f, 0.5f}));
        const auto old = Nodes();
        ClickView(slot);
        CFurnitureNode *seated = NewNode(old);
        EXPECT_TRUE(seated) << name;
        if (seated) { EXPECT_EQ(form->Anchors()->GetAnchorOf(seated->GetKey()), base->GetKey()) << name; }
        Tree().DeselectAll();
        return seated;
    }
    // A worktop of the long items picked from the unit under the hob to `first`; it runs over
    // both units' whole width.
    CFurnitureNode *RunWorktop(CFurnitureNode *first, CFurnitureNode *hob, CFurnitureNode *hobBase)
    {
        OpenFolder(QStringLiteral("Столешницы"));
        PressProduct("Столешница 1200");
        Send(QEvent::MouseMove, ViewWidget()->geometry().center() + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(form->LongItems()->State(), 1);
        App().Render();
        // The hob covers its unit's top: a press on the hob picks the unit it sits in.
        const QPoint onHob = NearPoint(
            [&](QPoint p) {
                Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
                return form->LongItems()->Hovered() != nullptr;
            },
            OnScreen(hob, {0.5f, 0.9f, 0.5f}));
        ClickView(onHob);
        EXPECT_EQ(form->LongItems()->State(), 2);
        ClickView(OnScreen(first, {0.5f, 0.5f, 0}));
        EXPECT_EQ(form->LongItems()->State(), 0);
        auto *dialog = form->findChild<TFormInsertVarLength *>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        if (!dialog || !dialog->isVisible()) return nullptr;
        Picture(dialog, "long-items.png");
        const auto old = Nodes();
        dialog->btnInsert->click();
        QApplication::processEvents();
        CFurnitureNode *worktop = NewNode(old);
        EXPECT_TRUE(worktop);
        if (!worktop) return nullptr;
        D3DVECTOR lo, hi, firstLo, firstHi, baseLo, baseHi;
        for (auto [n, l, h] : {std::tuple{worktop, &lo, &hi}, std::tuple{first, &firstLo, &firstHi}, std::tuple{hobBase, &baseLo, &baseHi}}) {
            StartEmptyBox(*l, *h);
            n->GetAbout()->AddCarriedBox(*l, *h);
        }
        EXPECT_NEAR(lo.x, firstLo.x, 1e-3);
        EXPECT_NEAR(hi.x, baseHi.x, 1e-3);
        EXPECT_NEAR(lo.y, firstHi.y, 0.05);
        Tree().DeselectAll();
        return worktop;
    }
};

TEST_F(UserTour, ADesignersFirstDay)
{
    NewRoom("new-project.png");
    if (HasFatalFailure()) return;
    TNewProjectDlg *dialog = form->NewProjectDlg();
    Picture("new-room.png");

    // The rooms mode over the plan: a door and a window dropped into the walls.
    LookFromAbove();
    Command("BtnRoom")->setChecked(true);
    QApplication::processEvents();
    ASSERT_TRUE(form->Rooms()->RoomMode());
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < Walls().GetWallCount(); ++i)
        for (FPOINT p : {Walls().GetWall(i)->start, Walls().GetWall(i)->end})
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    Command("BtnRoomDoors")->trigger();
    PlanClick(x0 + 0.6f * (x1 - x0), y0);
    Command("BtnRoomWindows")->trigger();
    PlanClick(x0 + 0.5f * (x1 - x0), y1);
    EXPECT_EQ(Walls().openings.size(), 2u);
    Command("BtnRoomWalls")->trigger();
    Picture("walls.png");
    Command("BtnRoomWalls")->trigger();

    // The floor and the walls dressed from the coverings page's catalogue buttons.
    Command("BtnRoom")->setChecked(false);
    Command("BtnRoom")->setChecked(true);
    QApplication::processEvents();
    TRoomPropFrm *coverings = form->Rooms()->CoveringsFrame();
    ASSERT_TRUE(coverings->isVisible());
    auto dress = [&](TUseWallMaterialFrm *frame, const QString &name, const char *picture) {
        frame->MaterialCatBtn->click();
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        ASSERT_TRUE(chooser && chooser->isVisible());
        chooser->SelectMaterial(name);
        if (picture) Picture(chooser, picture);
        chooser->SelectButton->click();
    };
    dress(coverings->UseWallMaterialFrm1, QStringLiteral("Паркет дуб"), "decor-chooser.png");
    dress(coverings->UseWallMaterialFrm3, QStringLiteral("Стена кирпич"), nullptr);
    TFormDBSelWallMaterial::Existing()->CloseButton->click();
    EXPECT_EQ(Walls().rooms[0]->floorMaterial.Name, QStringLiteral("Паркет дуб"));
    LookIntoTheRoom(0);
    Picture("coverings.png");
    Command("BtnRoom")->setChecked(false);

    // A kitchen from the objects catalogue along the back wall, a table and two chairs.
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Browser()->isVisible());
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const float zBack = 1.4f - 0.1f - 0.56f;
    CFurnitureNode *first = Furnish("Стол-тумба 600", -1.7f, zBack);
    CFurnitureNode *sinkBase = Furnish("Стол-тумба под мойку 800", -1.1f, zBack);
    CFurnitureNode *third = Furnish("Стол-тумба 600", -0.3f, zBack);
    ASSERT_TRUE(first && sinkBase && third);
    OpenFolder(QStringLiteral("Кухня - верхние модули"));
    Furnish("Шкаф навесной 600", -1.7f, 1.3f - 0.32f);
    Furnish("Шкаф навесной 600", -0.3f, 1.3f - 0.32f);
    Tree().DeselectAll();
    LookIntoTheRoom(0);

    // A sink and a hob seated in their units' top slots, then a worktop run from the first
    // unit to the hob's.
    CFurnitureNode *sink = Seat("Мойки", "Мойка 500", sinkBase);
    CFurnitureNode *hob = Seat("Варочные панели", "Варочная панель 450", third);
    ASSERT_TRUE(sink && hob);
    CFurnitureNode *worktop = RunWorktop(first, hob, third);
    ASSERT_TRUE(worktop);
    Picture("worktop.png");
    OpenFolder(QStringLiteral("Столы"));
    Furnish("Стол обеденный 1200", 0.3f, -0.6f);
    OpenFolder(QStringLiteral("Стулья"));
    Furnish("Стул", 0.7f, -1.1f);
    Furnish("Стул", 0.7f, 0.3f, 180);
    Tree().DeselectAll();
    LookIntoTheRoom(0);
    Picture("catalogue.png");
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();

    // A face of the first base unit dressed with a board decor on its material page: seen at
    // once, one undo step.
    const QString decor = DressAFace(first);
    ASSERT_FALSE(decor.isEmpty());
    const auto doorFace = [&](CFurnitureNode *unit) {
        TObjectMaterialFrm *page = OpenElementsPage(unit);
        return page->Elements().Count() ? FaceOf(page->Elements().At(page->Elements().CurrentElement)) : QString();
    };
    form->UndoMenuClick();
    EXPECT_NE(doorFace(first), decor);
    form->RedoMenuClick();
    EXPECT_EQ(doorFace(first), decor);
    Command("BtnObjects")->trigger();
    QApplication::processEvents();

    // A lamp: press where it goes, drag to where it points; it joins the lamps the new room
    // took from its light scheme.
    const size_t roomLamps = form->Document()->Lamps.size();
    Command("mmaLight2")->trigger();
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_LIGHTS);
    App().SelectView(0);
    const QPoint centre = ViewWidget()->geometry().center();
    Send(QEvent::MouseMove, centre + QPoint(-40, -120), Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, centre + QPoint(-40, -120), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, centre + QPoint(0, 40), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, centre + QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->Document()->Lamps.size(), roomLamps + 1);
    Picture("lamps.png");
    Command("BtnRoomLight")->trigger();

    // The curve editor over a top view: a rectangle with a round hole.
    LookFromAbove();
    form->ViewCamera(0)->SetViewAndProjection(1, {0, 20, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 1000);
    Command("mmaSketcher")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(form->Sketcher()->FindSketch(0));
    auto press = [&](const char *name) {
        auto *b = form->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    auto click = [&](QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, button, button);
        Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    };
    const QPoint c = ViewWidget()->geometry().center();
    press("sbPolygonCreation");
    click(c + QPoint(-150, -100));
    click(c + QPoint(150, 100));
    press("sbCircleCreation");
    click(c);
    click(c + QPoint(50, 0));
    click(c, Qt::RightButton);
    Picture("curve-editor.png");
    // The contour made a panel from a plate of the catalogue, one undo step.
    {
        const auto old = Nodes();
        QString plate;
        QTimer::singleShot(0, [&] {
            auto *panelDialog = dynamic_cast<TFMake3DPanel *>(QApplication::activeModalWidget());
            if (!panelDialog) return;
            // The plate by its class, thickness and picture, as a user picks it.
            auto *frame = dynamic_cast<Catalogue::TFrameDBSelPanelMaterial *>(panelDialog->MaterialChooser());
            Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
            Catalogue::TDBRowPlateMaterial *oak = db->TablePlateMaterials->FindByName(QStringLiteral("Дуб сонома 18 мм"));
            if (frame && oak) {
                Catalogue::TFrameDBSelPlateMaterial *chooser = frame->FrameDBSelPlateMaterial1;
                chooser->ClassList->setCurrentIndex(chooser->ClassList->findText(db->TableClasses->FindByKey(oak->Class)->GetName()));
                chooser->WidthList->setCurrentIndex(chooser->WidthList->findText(QStringLiteral("18")));
                const QModelIndex picture =
                    chooser->PreviewTreeView->model()->index(int(chooser->Lists().Names.indexOf(oak->GetName())), 0);
                chooser->PreviewTreeView->scrollTo(picture);
                QTest::mouseClick(chooser->PreviewTreeView->viewport(), Qt::LeftButton, {},
                                  chooser->PreviewTreeView->visualRect(picture).center());
                plate = chooser->MaterialList->currentText();
                Picture(panelDialog, "panel-dialog.png");
            }
            QTest::mouseClick(panelDialog->Button(QStringLiteral("bnOK")), Qt::LeftButton);
        });
        press("sbObjectMode");
        press("sbMaking3DPanel");
        CFurnitureNode *panel = NewNode(old);
        ASSERT_TRUE(panel);
        EXPECT_EQ(plate, QStringLiteral("Дуб сонома 18 мм"));
        EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание панели"));
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        panel->GetAbout()->AddCarriedBox(lo, hi);
        // As thick as a board, as wide as the drawn rectangle.
        EXPECT_NEAR(std::min({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 0.018f, 1e-4);
        EXPECT_GT(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 0.3f);
        Picture("panel.png");
    }
    Command("mmaSketcher")->trigger();
    Command("BtnObjects")->trigger();
    QApplication::processEvents();

    // Saved and opened again: the kitchen in the four views.
    const QString file = dir.filePath(QStringLiteral("kitchen.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    const int objects = Tree().Count();
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Tree().Count(), objects);
    EXPECT_EQ(Walls().openings.size(), 2u);
    // The dressed face came back with the unit (the leftmost base unit).
    {
        CFurnitureNode *unit = nullptr;
        float left = 1e9f;
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext())
            if (n->GetAbout()->m_Product.name == QStringLiteral("Стол-тумба 600")) {
                D3DVECTOR lo, hi;
                StartEmptyBox(lo, hi);
                n->GetAbout()->AddCarriedBox(lo, hi);
                if (lo.x < left) left = lo.x, unit = n;
            }
        ASSERT_TRUE(unit);
        EXPECT_EQ(doorFace(unit), decor);
        Command("BtnObjects")->trigger();
    }

    // Wrong input on purpose: a negative width in File > New is refused by the field with its
    // message, and Esc leaves the kitchen as it was.
    messages.clear();
    form->NewItemClick();
    ASSERT_TRUE(dialog->isVisible());
    dialog->RoomWidth->setFocus();
    dialog->RoomWidth->selectAll();
    QTest::keyClick(dialog->RoomWidth, Qt::Key_Minus);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QString::fromUtf8("Результат выходит за рамки допустимого значения (")));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Tree().Count(), objects);
    EXPECT_EQ(Walls().GetWallCount(), 4);

    // The reopened kitchen edits, undoes and redoes: a chair deleted, back, gone, back.
    Tree().DeselectAll();
    CFurnitureNode *chair = nullptr;
    for (int i = 0; i < Tree().Count() && !chair; ++i)
        if (Tree().GetNodeAt(i)->GetAbout()->m_Product.name == QStringLiteral("Стул")) chair = Tree().GetNodeAt(i);
    ASSERT_TRUE(chair);
    Tree().Select(chair);
    form->DeleteMenuClick();
    EXPECT_EQ(Tree().Count(), objects - 1);
    form->UndoMenuClick();
    EXPECT_EQ(Tree().Count(), objects);
    form->RedoMenuClick();
    EXPECT_EQ(Tree().Count(), objects - 1);
    form->UndoMenuClick();
    EXPECT_EQ(Tree().Count(), objects);
    Tree().DeselectAll();
    form->ApplyLayoutWithViews(4);
    QApplication::processEvents();
    for (int v = 0; v < 4; ++v)
        if (form->ViewCamera(v)->m_iProjection == 0) LookIntoTheRoom(v);
    Picture("kitchen.png");

    // A click on a wall in the objects mode takes nothing: the walls' own node is the plan's,
    // not furniture. Delete, undo, redo and undo after it leave the walls in every view as
    // they were.
    Command("BtnObjects")->trigger();
    QApplication::processEvents();
    C3DViewWidget *perspective = nullptr;
    for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
        if (w->isVisible() && form->ViewCamera(w->View())->m_iProjection == 0) perspective = w;
    ASSERT_TRUE(perspective);
    const auto clickPerspective = [&](QPoint p) {
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), perspective->mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(perspective, &e);
        }
    };
    // The view active first, as the clicks leave it.
    clickPerspective(QPoint(perspective->width() / 2, perspective->height() - 5));
    Tree().DeselectAll();
    App().Render();
    QApplication::processEvents();
    const auto views = [&] {
        std::vector<QImage> images;
        for (int v = 0; v < 4; ++v) images.push_back(form->DrawPanel()->Device().ViewImage(v));
        return images;
    };
    const std::vector<QImage> before = views();
    // Down the middle of the view from its top to the first wall under the cursor.
    QPoint onWall;
    for (int y = 20; y < perspective->height() / 2 && onWall.isNull(); y += 4) {
        const QPoint at = perspective->pos() + QPoint(perspective->width() / 2, y);
        CFurnitureNode *hit = FindNodeByMesh(Tree(), App().PickMesh(at.x(), at.y()));
        if (hit && Tree().GetTopLevelNode(hit)->GetKey() == Walls().wallsNodeKey) onWall = at - perspective->pos();
    }
    ASSERT_FALSE(onWall.isNull()) << "no wall under the cursor";
    const int objectsNow = Tree().Count();
    clickPerspective(onWall);
    EXPECT_TRUE(Tree().Selection().empty());
    form->DeleteMenuClick();
    EXPECT_EQ(Tree().Count(), objectsNow);
    form->UndoMenuClick();
    form->RedoMenuClick();
    form->UndoMenuClick();
    EXPECT_EQ(Tree().Count(), objectsNow);
    EXPECT_TRUE(Tree().FindNodeByKey(Walls().wallsNodeKey));
    Tree().DeselectAll();
    App().Render();
    QApplication::processEvents();
    const std::vector<QImage> after = views();
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(after[size_t(v)] == before[size_t(v)]) << "view " << v;
    Picture("walls-kept.png");
}

// A long chain of mixed edits in a room, undone whole and redone whole: two units against the
// back wall and a table, the table made taller on "Трансформация", a unit dressed, the drawer unit dragged along
// the wall in the perspective view and turned, a copy pasted, moved and deleted, more drags.
// Every undo gives back the scene as it was before that step, and every redo as it was after it:
// each node's matrix, box and materials.
TEST_F(UserTour, ALongChainOfEditsUndoneAndRedoneGivesTheSceneBack)
{
    NewRoom(nullptr);
    if (HasFatalFailure()) return;
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    CFurnitureNode *base = Furnish("Стол-тумба 600", -1.7f, 1.3f - 0.56f);
    OpenFolder(QStringLiteral("Корпусная мебель"));
    CFurnitureNode *drawers = Furnish("Тумба с ящиками 400", -0.9f, 1.3f - 0.5f);
    // A plain object, not a cabinet, for "Трансформация".
    OpenFolder(QStringLiteral("Столы"));
    CFurnitureNode *table = Furnish("Стол обеденный 1200", 0.3f, -0.6f);
    ASSERT_TRUE(base && drawers && table);
    Command("BtnRoomCatalogue")->trigger();
    Command("BtnObjects")->trigger();
    form->ApplyLayout(1);
    QApplication::processEvents();
    Tree().DeselectAll();
    LookIntoTheRoom(0);
    App().Render();

    std::vector<std::string> names{"start"};
    std::vector<TSceneState> states{State()};
    const auto stack = [] { return int(UndoRedo::GetUndoStack()->CountUndo()); };
    // A drag that the walls stop moves nothing and leaves no step.
    const auto step = [&](const std::string &name, const std::function<void()> &edit) {
        const int before = stack();
        edit();
        QApplication::processEvents();
        EXPECT_LE(stack(), before + 1) << name << ": one undo step";
        if (stack() == before) return;
        names.push_back(name);
        states.push_back(State());
    };
    // Selected first: a click right before the press would make a double click.
    const auto drag = [&](CFurnitureNode *node, QPoint by) {
        const QPoint from = OnScreen(node, {0.5f, 0.6f, 0});
        Tree().DeselectAll();
        Tree().Select(node);
        form->UpdateEditCommands();
        Send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i) Send(QEvent::MouseMove, from + by * i / 4, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
        Tree().DeselectAll();
    };
    step("taller", [&] {
        // What "Трансформация" runs for the selected object.
        Tree().Select(table);
        auto *scaling = form->findChild<TFrameInfoScaling *>();
        ASSERT_TRUE(scaling);
        scaling->OpenScaling();
        ASSERT_TRUE(scaling->Node());
        scaling->ApplySize(1, scaling->SizeEdit(1)->Value() + 100);
        form->findChild<TToolPages *>()->ShowToolTab(QString());
        Tree().DeselectAll();
    });
    step("dressed", [&] { DressAFace(base); });
    // Back to moving objects with the mouse.
    for (int i = 0; i < 2 && GetMouseMode() != 5; ++i) Command("BtnObjects")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(GetMouseMode(), 5);
    for (int i = 0; i < 3; ++i) step("along the wall " + std::to_string(i), [&] { drag(drawers, QPoint(40, 0)); });
    step("turned", [&] {
        Command("BtnObjRotate")->trigger();
        drag(drawers, QPoint(0, -40));
        Command("BtnObjRotate")->trigger();
    });
    const std::set<CFurnitureNode *> before = Nodes();
    step("pasted", [&] {
        Tree().Select(base);
        form->UpdateEditCommands();
        Command("mmaCopy")->trigger();
        Command("mmaInsert")->trigger();
    });
    CFurnitureNode *copy = NewNode(before);
    ASSERT_TRUE(copy);
    Tree().DeselectAll();
    step("copy moved", [&] { drag(copy, QPoint(-30, 20)); });
    step("copy deleted", [&] {
        Tree().Select(copy);
        form->DeleteMenuClick();
    });
    for (int i = 0; i < 6; ++i) step("back and forth " + std::to_string(i), [&] { drag(drawers, QPoint(i % 2 ? 30 : -30, 0)); });

    if (!qEnvironmentVariableIsEmpty("NK3D_SHOTS")) RenderedViews().save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/undo-chain.png"));
    EXPECT_GE(states.size(), 10u) << "the chain is long enough";
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        form->UndoMenuClick();
        EXPECT_EQ(Difference(State(), states[i - 1]), "") << "undo of " << names[i];
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        form->RedoMenuClick();
        EXPECT_EQ(Difference(State(), states[i]), "") << "redo of " << names[i];
    }
}

}  // namespace

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
