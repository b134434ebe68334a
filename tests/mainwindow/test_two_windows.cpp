// Two main windows in one process, each over a document of its own: a cabinet clicked in one
// brings up that window's cabinet page, cabinet frame and node panel only, and the window left
// after the other has closed still follows its cabinet and its information tree its scene.
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "ScenePoints.h"

#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/TCupboard.h"
#include "engine/Camera.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ProjectDocument.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameCupboard.h"
#include "nodeframes/ui/FrameNodeMaterials.h"

namespace test_two_windows {

class TwoWindows : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        first = std::move(form);
        OpenWindow();
    }
    void TearDown() override
    {
        first.reset();
        TMainWindowTest::TearDown();
    }
    // A cabinet of the one plate the window's document answers for, `width` wide, seen from
    // the front in view 0.
    static TCupboard *CabinetInView(TSDIAppForm &window, double width)
    {
        const QString plate = QStringLiteral("Дуб сонома 16 мм");
        window.Document()->CabinetServices.PlateThickness = [plate](const QString &name) -> std::optional<double> {
            if (name == plate) return 0.016;
            return std::nullopt;
        };
        TCupboard *c = TCupboardBuilder(InfoFurniture::FindInfoTree(window.FurnitureTree())).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(width);
            c->FSizes.Y.SetValue(0.72);
            c->FSizes.Z.SetValue(0.56);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->SetPlateMaterial(plate);
        });
        if (!c) return nullptr;
        window.ApplyLayout(1);
        QApplication::processEvents();
        const D3DVECTOR centre = Centre(window, c);
        window.ViewCamera(0)->SetViewAndProjection(0, {centre.x + 0.4f, centre.y + 0.5f, centre.z - 2.2f}, centre, {0, 1, 0}, 0.1f, 100);
        window.D3DApp()->SelectView(0);
        window.D3DApp()->Render();
        window.findChild<TToolPages *>()->ShowToolTab(QString());
        return c;
    }
    static CFurnitureNode *Group(TSDIAppForm &window, TCupboard *c) { return window.FurnitureTree()->FindNodeByKey(c->FGroupID); }
    static D3DVECTOR Centre(TSDIAppForm &window, TCupboard *c) { return NodeCentre(*window.FurnitureTree(), Group(window, c)); }
    // A left click at a pixel of the window's drawing panel, on its view 0.
    static void ClickAt(TSDIAppForm &window, QPoint at)
    {
        C3DViewWidget *view = nullptr;
        for (C3DViewWidget *w : window.DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == 0) view = w;
        ASSERT_NE(view, nullptr);
        const QPointF p(at - view->pos());
        for (const auto &[type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                            std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent event(type, p, view->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
        QApplication::processEvents();
    }
    static void ClickCabinet(TSDIAppForm &window, TCupboard *c) { ClickAt(window, ScreenPoint(*window.D3DApp(), Centre(window, c))); }
    static bool PageUp(TSDIAppForm &window) { return window.findChild<TToolPages *>()->IsToolTabActive(QStringLiteral("tcCupboard")); }
    // What the window shows of a cabinet: its page, its frame's cabinet (drawn over the views)
    // and the node panel's node; none: no page, no current cabinet, the frame draws nothing.
    static void ExpectShows(TSDIAppForm &window, TCupboard *c, const char *what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(PageUp(window), c != nullptr);
        EXPECT_EQ(TCupboard::CurrentOf(window.FurnitureTree()), c);
        EXPECT_EQ(window.CupboardFrame()->Paints(), c != nullptr);
        if (!c) return;
        EXPECT_EQ(window.CupboardFrame()->Current(), c);
        TInfoFurnitureNode *shown = window.NodeMaterials()->Node();
        EXPECT_TRUE(window.FurnitureTree()->IsSelected(Group(window, c)));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetTree(), InfoFurniture::FindInfoTree(window.FurnitureTree()));
    }

    std::unique_ptr<TSDIAppForm> first;
};

TEST_F(TwoWindows, ACabinetClickedInOneWindowIsShownThereOnly)
{
    ASSERT_NE(first->NodeMaterials(), form->NodeMaterials());
    ASSERT_NE(first->CupboardFrame(), form->CupboardFrame());
    TCupboard *a = CabinetInView(*first, 0.8);
    TCupboard *b = CabinetInView(*form, 0.6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    ClickCabinet(*first, a);
    ExpectShows(*first, a, "first window, its cabinet clicked");
    ExpectShows(*form, nullptr, "second window, nothing clicked there");
    EXPECT_EQ(form->CupboardFrame()->Current(), nullptr);

    ClickCabinet(*form, b);
    ExpectShows(*form, b, "second window, its cabinet clicked");
    ExpectShows(*first, a, "first window, still its cabinet");

    // A corner of the second window's view holds nothing: its page goes, the first keeps its own.
    ClickAt(*form, QPoint(4, 4));
    ExpectShows(*form, nullptr, "second window, a click on nothing");
    ExpectShows(*first, a, "first window, after the second's click on nothing");

    // The first window closed, the second still follows its cabinet.
    first->close();
    first.reset();
    ClickCabinet(*form, b);
    ExpectShows(*form, b, "second window alone, its cabinet clicked");
    ClickAt(*form, QPoint(4, 4));
    ExpectShows(*form, nullptr, "second window alone, a click on nothing");
    // Its information tree still mirrors its scene: a node the scene removes leaves the tree too.
    EXPECT_TRUE(InfoFurniture::InfoTreesEnabled());
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(form->FurnitureTree());
    ASSERT_NE(info, nullptr);
    const int32_t group = b->FGroupID;
    ASSERT_NE(info->FindNode(group), nullptr);
    form->FurnitureTree()->DeleteNode(Group(*form, b));
    EXPECT_EQ(info->FindNode(group), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}
