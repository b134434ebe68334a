// A catalogue cabinet's fittings as the user meets them: drawn with the cabinet in the views
// (not only priced), lying where they belong, and the object panel's "Общее" page giving the
// cabinet's own size.
#include "CabinetsWindowFixture.h"

#include "nodeframes/ui/FrameMatSummary.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/EngineLink.h"

using namespace Objects;

namespace test_objects_window_cabinets {

class CabinetFittingsShown : public CabinetProducts {
protected:
    std::vector<TMasterFurniture *> Masters()
    {
        std::vector<TMasterFurniture *> out;
        for (TMasterFurniture *m : TMasterFurniture::Masters())
            if (m->FTree == Info()) out.push_back(m);
        return out;
    }
    // Every fitting of the project has its object shown, drawn by its engine mesh, and lies on
    // the boards (measured whole, so that a hidden one is measured too).
    void ExpectEveryFittingShownOnTheBoards(const char *when)
    {
        SCOPED_TRACE(when);
        const auto [lo, hi] = BoardsBox();
        const std::vector<TMasterFurniture *> masters = Masters();
        EXPECT_FALSE(masters.empty());
        for (TMasterFurniture *m : masters) {
            TInfoFurnitureNode *object = Info()->FindNode(m->FNodeKey);
            ASSERT_NE(object, nullptr) << m->FName.toStdString();
            EXPECT_TRUE(object->IsVisible()) << m->FName.toStdString();
            CFurnitureNode *engine = object->GetEngineNode();
            ASSERT_TRUE(engine && engine->IsChild() && engine->GetData()) << m->FName.toStdString();
            const ISceneMesh *mesh = engine->GetData()->m_pMesh;
            ASSERT_NE(mesh, nullptr) << m->FName.toStdString();
            EXPECT_FALSE(mesh->Hidden()) << m->FName.toStdString();
            D3DVECTOR a, b;
            object->GetBounds(a, b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, nullptr, true);
            // A handle stands before its front, by its own depth at most.
            const float margin = 0.002f, handle = 0.031f;
            EXPECT_TRUE(a.x >= lo.x - margin && b.x <= hi.x + margin && a.y >= lo.y - margin && b.y <= hi.y + margin &&
                        a.z >= lo.z - handle && b.z <= hi.z + margin)
                << m->FName.toStdString() << " at " << a.x << " " << a.y << " " << a.z << " .. " << b.x << " " << b.y << " "
                << b.z << ", the boards " << lo.x << " " << lo.y << " " << lo.z << " .. " << hi.x << " " << hi.y << " " << hi.z;
        }
    }
    // The views' pictures, drawn now.
    std::vector<QImage> ViewPictures()
    {
        QApplication::processEvents();
        form->D3DApp()->RenderNow();
        QApplication::processEvents();
        std::vector<QImage> pictures;
        for (C3DViewWidget *view : form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (view->isVisible()) pictures.push_back(view->grabFramebuffer().convertToFormat(QImage::Format_RGB32));
        return pictures;
    }
};

// The drawer unit's handles and runners and the doors' handles and hinges are drawn with the
// cabinet: every fitting's mesh is shown when the product arrives, after a click in a view (which
// hides the fittings while the button is down), after undo and redo, and after a save and a
// reopen; each lies on the boards, and the cabinet stands on the floor.
TEST_F(CabinetFittingsShown, ACabinetsFittingsAreDrawnWithItThroughClicksUndoAndReopening)
{
    const struct {
        const char *product;
        float aboveFloor;
    } cases[] = {{"Тумба с полкой 600", 0}, {"Тумба с ящиками 400", 0}, {"Шкаф навесной 800", 1.4f}, {"Шкаф платяной 1000", 0}};
    for (const auto &[product, aboveFloor] : cases) {
        SCOPED_TRACE(product);
        form->ClearProject();
        Drop(product);
        ASSERT_EQ(TopCount(), 1);
        ExpectEveryFittingShownOnTheBoards("dropped");
        EXPECT_NEAR(BoardsBox().first.y, aboveFloor, 0.0005f) << "the cabinet does not stand at its height";

        const QPoint at = View()->geometry().center() + QPoint(10, 5);
        ViewMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        ExpectEveryFittingShownOnTheBoards("clicked");

        form->UndoMenuClick();
        ASSERT_EQ(TopCount(), 0);
        form->RedoMenuClick();
        ASSERT_EQ(TopCount(), 1);
        ExpectEveryFittingShownOnTheBoards("undone and redone");

        const QString file = root.filePath(QStringLiteral("fittings-shown.3di"));
        ASSERT_TRUE(form->SaveProjectFile(file));
        form->ClearProject();
        ASSERT_TRUE(form->OpenProject(file));
        ASSERT_EQ(TopCount(), 1);
        ExpectEveryFittingShownOnTheBoards("reopened");
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A door's handle is where a hand opens it: on the door's half away from its hinges and wholly
// on the door, the hinges by the other edge; on the door of one opening and on each of two.
TEST_F(CabinetFittingsShown, ADoorsHandleStandsByTheEdgeAwayFromItsHinges)
{
    for (const char *product : {"Тумба с полкой 600", "Шкаф навесной 800", "Шкаф платяной 1000"}) {
        SCOPED_TRACE(product);
        form->ClearProject();
        Drop(product);
        ASSERT_EQ(TopCount(), 1);
        std::vector<std::array<D3DVECTOR, 2>> doors;
        for (const auto &[name, box] : Boards())
            if (name == QStringLiteral("Фасад")) doors.push_back(box);
        ASSERT_FALSE(doors.empty());
        int handles = 0;
        for (const auto &door : doors) {
            const float left = door[0].x, right = door[1].x, middle = (left + right) / 2;
            float handleX = 0, hingeX = 0, handleLeft = 0, handleRight = 0;
            int hinges = 0, handlesHere = 0;
            for (TMasterFurniture *m : Masters()) {
                D3DVECTOR a, b;
                Info()->FindNode(m->FNodeKey)->GetBounds(a, b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, nullptr, true);
                const float x = (a.x + b.x) / 2;
                if (x < left || x > right) continue;
                if (m->FName == QStringLiteral("Ручка скоба 128")) handleX = x, handleLeft = a.x, handleRight = b.x, ++handlesHere;
                else if (m->FName == QStringLiteral("Петля накладная")) hingeX = x, ++hinges;
            }
            ASSERT_EQ(handlesHere, 1);
            ASSERT_GE(hinges, 2);
            ++handles;
            // Opposite halves, the whole handle on the door.
            EXPECT_LT((handleX - middle) * (hingeX - middle), 0) << "the handle is on the hinges' side";
            EXPECT_GE(handleLeft, left);
            EXPECT_LE(handleRight, right);
        }
        EXPECT_EQ(handles, int(doors.size()));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// What the views draw of the drawer unit changes when its fittings are put away: the handles
// are seen in every view that shows the cabinet.
TEST_F(CabinetFittingsShown, TheDrawerUnitsHandlesAreSeenInTheViews)
{
    Drop("Тумба с ящиками 400");
    ASSERT_EQ(TopCount(), 1);
    form->FurnitureTree()->DeselectAll();
    form->FitAllViews(false);
    const std::vector<QImage> shown = ViewPictures();
    Screenshot("drawer-unit-fittings-shown.png");
    for (TMasterFurniture *m : Masters()) m->SetVisible(false);
    const std::vector<QImage> hidden = ViewPictures();
    ASSERT_EQ(shown.size(), hidden.size());
    ASSERT_GE(shown.size(), 4u);
    for (std::size_t v = 0; v < shown.size(); ++v) {
        int differing = 0;
        for (int y = 0; y < shown[v].height(); ++y)
            for (int x = 0; x < shown[v].width(); ++x) differing += shown[v].pixel(x, y) != hidden[v].pixel(x, y);
        EXPECT_GT(differing, 0) << "view " << v << " draws no fitting";
    }
}

// The "Общее" page of the object panel gives the drawer unit as it stands: 400 wide, 720 high and
// 500 deep with its handles' 30 mm before the fronts; the runners lie inside it.
TEST_F(CabinetFittingsShown, TheGeneralPageGivesTheDrawerUnitsOwnSize)
{
    Drop("Тумба с ящиками 400");
    ASSERT_EQ(TopCount(), 1);
    CFurnitureNode *cabinet = form->FurnitureTree()->GetFirst();
    // Out of the catalogue, a click on the middle of its front in view 0 selects the cabinet;
    // "Панель объекта" shows its pages.
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    form->FitAllViews(false);
    form->D3DApp()->SelectView(0);
    const auto [lo, hi] = BoardsBox();
    int32_t x = 0, y = 0;
    form->D3DApp()->ProjectToScreenPoint({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z}, x, y);
    ViewMouse(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_TRUE(form->FurnitureTree()->IsSelected(cabinet));
    Command("miSettingsMaterial")->trigger();
    QApplication::processEvents();
    TFrameNodeMaterials *panel = form->NodeMaterials();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsActive());
    ASSERT_EQ(panel->Node(), cabinet->GetInfoNode());
    EXPECT_EQ(panel->FrameMatSummary1->gbGlobal->title(), QStringLiteral("Объект (400x720x530)"));
    Screenshot("drawer-unit-general-page.png");
}

}
