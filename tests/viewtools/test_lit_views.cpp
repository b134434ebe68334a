// The light of the main window's views as the user meets it: a box of a known colour under the
// room's light shows that colour on its top, not a washed-out one, and keeps the ambient share
// on the face turned away; the virtual light adds only its own share; a point lamp placed with
// the mouse leaves no face black, and once it is gone (undone, or a new project) the views are
// lit as before.
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "framework/Serialization/InfoMemory.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The walnut of the floor decors' swatch.
const QColor Walnut(142, 98, 64);

class LitViews : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        OpenWindow(QSize(1000, 760));
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->D3DApp()->CameraLightOn = false;
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // A 0.6 m box standing on the floor at the origin, all of one colour, seen from above,
    // in front and to the right: its top, front (-z) and right (+x) faces show.
    // `ambient` false: a material without an ambient colour, as render materials give.
    CFurnitureNode *AddBox(const QColor &colour, bool ambient = true)
    {
        const auto box = MakeBoxObject(0.6f, 0, 0.3f, 0);
        _COMPLEXMESH *mesh = InsertObject(form->FurnitureTree(), box.get(), 0);
        EXPECT_TRUE(mesh && mesh->GetMesh() && mesh->MaterialCount() > 0);
        if (!mesh || !mesh->GetMesh()) return nullptr;
        for (int g = 0; g < mesh->MaterialCount(); ++g) {
            MeshMaterialData &m = mesh->GetMesh()->GetMaterial(uint32_t(g));
            const D3DCOLORVALUE c{float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1};
            m.Material.diffuse = c;
            m.Material.ambient = ambient ? c : D3DCOLORVALUE{0, 0, 0, 1};
            m.Material.specular = m.Material.emissive = {0, 0, 0, 1};
            m.Material.power = 0;
            m.TextureName.clear();
        }
        form->FurnitureTree()->DeselectAll();
        form->ViewCamera(0)->SetViewAndProjection(0, {1.4f, 1.9f, -2.2f}, {0, 0.3f, 0}, {0, 1, 0}, 0.1f, 100);
        form->D3DApp()->SelectView(0);
        return form->FurnitureTree()->GetFirst();
    }
    // The mean colour of a small square around where the world point shows in view 0.
    std::array<double, 3> At(const D3DVECTOR &p)
    {
        form->D3DApp()->Render();
        QApplication::processEvents();
        C3DViewWidget *view = ViewWidget();
        const QImage shot = view->grabFramebuffer();
        int32_t x = 0, y = 0;
        form->D3DApp()->ProjectToScreenPoint(p, x, y);
        const QPoint at = QPoint(x, y) - view->pos();
        EXPECT_TRUE(shot.rect().adjusted(4, 4, -4, -4).contains(at)) << at.x() << ", " << at.y();
        std::array<double, 3> sum{0, 0, 0};
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx, ++n) {
                const QColor c = shot.pixelColor(at + QPoint(dx, dy));
                sum[0] += c.red(), sum[1] += c.green(), sum[2] += c.blue();
            }
        for (double &v : sum) v /= n;
        return sum;
    }
    static std::array<double, 3> Rgb(const QColor &c) { return {double(c.red()), double(c.green()), double(c.blue())}; }
    // Every channel of `shown` between `low` and `high` times the colour's (cut at 255).
    static void ExpectShare(const std::array<double, 3> &shown, const QColor &colour, double low, double high, const char *face)
    {
        const std::array<double, 3> c = Rgb(colour);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(shown[size_t(i)], c[size_t(i)] * low - 3) << face << " channel " << i << ": " << shown[0] << ", " << shown[1] << ", " << shown[2];
            EXPECT_LE(shown[size_t(i)], std::min(255.0, c[size_t(i)] * high) + 3) << face << " channel " << i << ": " << shown[0] << ", " << shown[1] << ", " << shown[2];
        }
    }
    static constexpr D3DVECTOR Top{0, 0.6f, 0}, Front{0, 0.3f, -0.3f}, Right{0.3f, 0.3f, 0};
    // "Точечный" from the lamps' menu, then a click on the floor low on the left of view 0.
    void PlacePointLampWithTheMouse()
    {
        Command("mmaLight1")->trigger();
        QApplication::processEvents();
        const QPoint floor = ViewWidget()->pos() + QPoint(ViewWidget()->width() / 5, ViewWidget()->height() * 4 / 5);
        Send(QEvent::MouseMove, floor, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, floor, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, floor, Qt::LeftButton, Qt::NoButton);
    }
};

// The room's light alone: the top (turned most to it) shows about its colour and never more,
// the face turned away keeps the ambient share; the virtual light adds at most its own 0.2
// ambient and 0.2 diffuse (so a face lit by both reaches 1.4 times its colour).
TEST_F(LitViews, ASurfaceFacingTheLightShowsItsColourAndOneTurnedAwayIsNotBlack)
{
    ASSERT_TRUE(AddBox(Walnut));
    const auto top = At(Top), front = At(Front), right = At(Right);
    ExpectShare(top, Walnut, 0.85, 1.0, "top");
    ExpectShare(front, Walnut, 0.3, 1.0, "front");
    ExpectShare(right, Walnut, 0.3, 0.6, "right");
    EXPECT_LT(right[0], top[0]);

    // A material without an ambient colour (a catalogue render material) looks the same.
    form->FurnitureTree()->DeleteAll();
    ASSERT_TRUE(AddBox(Walnut, false));
    ExpectShare(At(Top), Walnut, 0.85, 1.0, "top, no ambient colour");
    ExpectShare(At(Right), Walnut, 0.3, 0.6, "right, no ambient colour");

    // A blue wall's colour stays blue, not near white.
    const QColor blue(60, 90, 200);
    form->FurnitureTree()->DeleteAll();
    ASSERT_TRUE(AddBox(blue));
    ExpectShare(At(Top), blue, 0.85, 1.0, "blue top");

    form->D3DApp()->CameraLightOn = true;
    ExpectShare(At(Top), blue, 0.85, 1.4, "blue top, virtual light");
    ExpectShare(At(Right), blue, 0.3, 1.0, "blue right, virtual light");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A point lamp placed with the mouse (it takes the first lamp slot) lights without putting out
// the room's light: no face goes black. Its marker stays in sight in the lamps mode when the
// lamp comes back from its marker's image. A new project after it shows the box as before.
TEST_F(LitViews, APlacedLampLeavesNoFaceBlackAndTheViewsStayLitWhenItGoes)
{
    ASSERT_TRUE(AddBox(Walnut));
    const auto before = At(Top);

    PlacePointLampWithTheMouse();
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    const auto markerShown = [&] {
        if (form->Document()->Lamps.size() != 1) return false;
        CFurnitureNode *body = form->FurnitureTree()->FindNodeByKey(form->Document()->Lamps[0]->GetBodyKey());
        while (body && !body->IsChild()) body = body->GetChild();
        CFurnitureBrush *brush = body ? body->GetData() : nullptr;
        _COMPLEXMESH *mesh = brush ? AsComplexMesh(brush->m_pMesh) : nullptr;
        return mesh && !mesh->Hidden();
    };
    EXPECT_TRUE(markerShown());
    // Up and to the left of the box: the right face turns away from the lamp and the room's light.
    form->Document()->Lamps[0]->SetPosition(-1.2f, 1.0f, 0, true);
    form->D3DApp()->Render();

    // In the lamps mode the lamp goes and comes back through its marker's node image, as undo
    // and redo of a step that holds the marker bring it: its marker shows when it is back.
    CFurnitureTree *tree = form->FurnitureTree();
    {
        LightShkaf *stored = form->Document()->Lamps[0];
        CFurnitureNode *body = tree->FindNodeByKey(stored->GetBodyKey());
        ASSERT_NE(body, nullptr);
        QByteArray image(qsizetype(tree->MemoryNode(body, nullptr, InfoFurniture::MEMORY_COUNT, 0, 0)), '\0');
        auto writer = InfoFurniture::TMemoryCursor::ForWrite(image);
        tree->MemoryNode(body, &writer, InfoFurniture::MEMORY_WRITE, 0, 0);
        stored->DeleteNodes();
        form->Document()->Lamps.Clear();
        auto reader = InfoFurniture::TMemoryCursor::ForRead(image);
        CFurnitureNode *read = nullptr;
        tree->MemoryNode(read, &reader, InfoFurniture::MEMORY_READ, 0, 0);
    }
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    EXPECT_TRUE(markerShown()) << "read back";
    form->Document()->Lamps[0]->SetPosition(-1.2f, 1.0f, 0, true);

    Command("BtnRoomLight")->trigger();
    QApplication::processEvents();
    for (const auto &[p, face] : {std::pair{Top, "top"}, std::pair{Front, "front"}, std::pair{Right, "right"}}) {
        const auto c = At(p);
        EXPECT_GT(*std::max_element(c.begin(), c.end()), Walnut.red() * 0.3) << face << ": " << c[0] << ", " << c[1] << ", " << c[2];
    }

    form->NewItemClick();
    QApplication::processEvents();
    EXPECT_TRUE(form->Document()->Lamps.empty());
    form->D3DApp()->CameraLightOn = false;
    ASSERT_TRUE(AddBox(Walnut));
    const auto fresh = At(Top);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(fresh[size_t(i)], before[size_t(i)], 3) << "new project, channel " << i;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}


// A lamp whose marker is selected goes with the Delete key: its light, its markers and its entry
// in the lamps' list, while the box stays; the step is undone like any deletion.
TEST_F(LitViews, DeleteTakesASelectedLampAwayAndUndoBringsItBack)
{
    ASSERT_TRUE(AddBox(Walnut));
    CFurnitureTree *tree = form->FurnitureTree();
    const int objects = tree->Count();
    PlacePointLampWithTheMouse();
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    ASSERT_GT(tree->Count(), objects);
    form->Document()->Lamps[0]->SelectPart(1);
    ASSERT_EQ(form->Document()->Lamps[0]->IsSelected(), 1);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->DrawPanel(), &press);
    QApplication::processEvents();
    EXPECT_TRUE(form->Document()->Lamps.empty());
    EXPECT_EQ(tree->Count(), objects) << "the lamp's markers are gone, the box stays";

    Command("mmaUndo")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->Document()->Lamps.size(), 1u) << "undo brings the lamp back";
    const int withLamp = tree->Count();
    EXPECT_GT(withLamp, objects);
    Command("mmaRedo")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->Document()->Lamps.empty()) << "redo takes it away again";
    EXPECT_EQ(tree->Count(), objects);
    Command("mmaUndo")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->Document()->Lamps.size(), 1u);
    EXPECT_EQ(tree->Count(), withLamp);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
