// The groove of a milled joint seen in the draft window: a shelf with an upright standing on
// it, their joint milled 4 mm wide and 8 mm deep; the assembly chosen, the view from the top
// shows the groove's channel cut into the shelf's edge under the upright; the exploded view
// draws the panels without it.
#include "DraftWindowFixture.h"
#include "MilledJointFixture.h"

#include "engine/MyD3DApp.h"
#include "scene/FurnitureAbout.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_draft_window_milling {

using namespace DraftWindowFixture;

class DraftMillingWindow : public MilledJointFixture {};

int CountNamed(CFurnitureNode *n, const QString &name)
{
    int count = 0;
    for (; n; n = n->GetNext()) {
        if (n->GetAbout()->m_Product.name == name) ++count;
        if (!n->IsChild()) count += CountNamed(n->GetChild(), name);
    }
    return count;
}

TEST_F(DraftMillingWindow, TheGrooveOfAMilledJointIsDrawnIntoTheShelfsEdge)
{
    ASSERT_TRUE(BuildJoint());
    MillJoint();
    CDataNode *shelf = Shelf, *up = Upright;
    CRootNode *group = Joined;
    group->GetAbout()->m_Product.name = QStringLiteral("Узел");

    QTemporaryDir dir;
    TDraftState state;
    TDraftWindowDlg w(state, dir.path());
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.FillObjectsTree(scene.get()));
    int entry = -1, exploded = -1;
    for (size_t i = 0; i < w.Listing().Entries.size(); ++i)
        if (w.Listing().Entries[i].Node == group) (w.Listing().Entries[i].Exploded ? exploded : entry) = int(i);
    ASSERT_GE(entry, 0);
    w.ChooseEntry(entry);
    EXPECT_EQ(CountNamed(w.DraftTree()->GetFirst(), QStringLiteral("Фрезеровка")), 1);
    for (CFurnitureNode *n = w.DraftTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout()->m_Product.name == QStringLiteral("Фрезеровка")) {
            EXPECT_EQ(n->GetAbout()->Item().values, (std::array<int32_t, 9>{48, 0, 48, 0, 48, 0, 0, 0, 0}));
        }
    // One pane from the top at 1 : 2: the shelf's edge with the groove's cross-section
    // under the upright.
    w.SetLayoutType(1);
    w.SetCurrentView(0);
    w.SetViewKind(ViewTop);
    w.SetRenderMode(3);
    w.SetDrawingScale(0.5);
    QApplication::processEvents();
    const QImage sheet = w.GrabSheet();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) sheet.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-groove.png"));
    auto *panel = w.findChild<QWidget *>(QStringLiteral("DrawPanel"));
    const QPoint origin = panel->mapTo(w.findChild<QWidget *>(QStringLiteral("PanelSheet")), QPoint(0, 0));
    // Hidden lines removed: the groove's walls drawn down into the shelf's edge, where the
    // plain edge beside it has no line.
    const auto darkRows = [&](float x0, float x1) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        w.App()->ProjectToScreen({x0, 0.4f, T - 0.002f}, ax, ay);
        w.App()->ProjectToScreen({x1, 0.4f, T - 0.006f}, bx, by);
        int dark = 0;
        for (int y = int(std::min(ay, by)); y <= int(std::max(ay, by)); ++y)
            for (int x = int(std::min(ax, bx)) - 1; x <= int(std::max(ax, bx)) + 1; ++x)
                if (qGray(sheet.pixel(origin.x() + x, origin.y() + y)) < 80) ++dark;
        return dark;
    };
    const float g0 = 0.2f + T / 2 - 0.002f, g1 = 0.2f + T / 2 + 0.002f;
    EXPECT_GT(darkRows(g0, g1), 4) << "the groove's walls";
    EXPECT_EQ(darkRows(g0 + 0.03f, g1 + 0.03f), 0) << "the plain edge";
    // The exploded view: the two panels drawn apart, numbered; no groove there.
    ASSERT_GE(exploded, 0);
    w.ChooseEntry(exploded);
    EXPECT_EQ(CountNamed(w.DraftTree()->GetFirst(), QStringLiteral("Фрезеровка")), 0);
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) w.GrabSheet().save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-numbers.png"));

    // A hidden part is not listed under the assembly.
    const auto listed = [&](CFurnitureNode *node) {
        return std::any_of(w.Listing().Entries.begin(), w.Listing().Entries.end(), [&](const FurnNode &e) { return e.Node == node; });
    };
    EXPECT_TRUE(listed(up));
    Info(up)->SetVisible(false);
    ASSERT_TRUE(w.FillObjectsTree(scene.get()));
    EXPECT_FALSE(listed(up));
    EXPECT_TRUE(listed(shelf));
}

}
