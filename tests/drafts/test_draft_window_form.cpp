// The draft window's form: the tool bar across the top and the left column in their order, the
// objects tree's state icons, a shown document starting on view 0, the slide tool dragging the
// drawing with the mouse, and the drawing panel hidden while the pages are taken.
#include "DraftWindowFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/ui/FrameMechanic.h"
#include "drafts/DraftPrintRoad.h"
#include "drafts/ui/DraftButtons.h"
#include "scene/FurnitureAbout.h"
#include "scene/NodeGeometry.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace test_draft_window_form {

using namespace DraftWindowFixture;

QRect GeometryIn(const TDraftWindowDlg &w, const char *name)
{
    const QWidget *child = w.findChild<QWidget *>(QString::fromLatin1(name));
    if (!child) return {};
    return QRect(child->mapTo(&w, QPoint(0, 0)), child->size());
}

// The window lives hidden from the program's start: making it asks nothing of the display
// server (its maximised state once made its native window and waited for the server), and it
// still opens over the whole screen at its first show, and again after it was restored.
TEST(DraftForm, TheWindowMadeAtStartOpensMaximisedAtItsFirstShow)
{
    QTemporaryDir dir;
    TDraftState state;
    TDraftWindowDlg w(state, dir.path());
    EXPECT_FALSE(w.testAttribute(Qt::WA_WState_Created));
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.isMaximized());
    w.showNormal();
    w.hide();
    w.show();
    EXPECT_FALSE(w.isMaximized());   // the user's restored window stays restored
}

TEST(DraftForm, TheToolBarRunsAcrossTheTopAndTheLeftColumnStacksItsGroups)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.resize(1400, 900);
    QApplication::processEvents();
    const QRect bar = GeometryIn(w, "ToolBarTop"), column = GeometryIn(w, "LeftColumn"), scroll = GeometryIn(w, "ScrollDraw");
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(bar.height(), 38);
    EXPECT_EQ(column.width(), 177);
    EXPECT_GE(column.top(), bar.bottom());
    EXPECT_GE(scroll.top(), bar.bottom());
    EXPECT_GE(scroll.left(), column.right());
    // The bar's commands from left to right, each inside the bar.
    const char *const onBar[] = {"CanselOp", "btnClearAll", "btnRenderWireframe", "btnRenderHiddenRemoved", "btnRenderHiddenDashed",
                                 "pmPropertiesBtn", "btnAlignPanes", "AutoSizeButton", "btnSheetLandscape", "btnSheetPortrait",
                                 "btnFittingsMode", "PrintButton", "SelectScaleSheet"};
    int x = -1;
    for (const char *name : onBar) {
        SCOPED_TRACE(name);
        const QRect r = GeometryIn(w, name);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_TRUE(bar.contains(r.center()));
        EXPECT_GT(r.left(), x);
        x = r.left();
    }
    // The column from the top: dimensions, scale, document buttons, objects, camera tools.
    int y = -1;
    for (const char *name : {"FrameMechanic", "ScaleGroup", "IsPrint", "ObjectsTreeView", "BtnZoomWindow"}) {
        SCOPED_TRACE(name);
        const QRect r = std::string(name) == "FrameMechanic" ? QRect(w.FrameMechanic1->mapTo(&w, QPoint(0, 0)), w.FrameMechanic1->size())
                                                              : GeometryIn(w, name);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_TRUE(column.contains(r.center()));
        EXPECT_GT(r.top(), y);
        y = r.top();
    }
    EXPECT_TRUE(column.contains(GeometryIn(w, "Mtb1").center()));
    // The camera tools in one row at the bottom, the maximise toggle first.
    x = -1;
    for (const char *name : {"BtnZoomWindow", "BtnZoomArea", "BtnRotate", "BtnZoom", "BtnSlide", "BtnUnknown"}) {
        SCOPED_TRACE(name);
        const QRect r = GeometryIn(w, name);
        EXPECT_GT(r.left(), x);
        EXPECT_GT(r.top(), GeometryIn(w, "ObjectsTreeView").bottom());
        x = r.left();
    }
    // The document buttons' hints.
    EXPECT_EQ(w.IsPrint->toolTip(), QStringLiteral("Вывести на печать"));
    EXPECT_EQ(w.IsAllPrint->toolTip(), QStringLiteral("Поставить/Снять все документы на печать"));
    EXPECT_EQ(w.IsInclude->toolTip(), QStringLiteral("отображать/не отображать в сборке"));
    EXPECT_EQ(w.IsAllInclude->toolTip(), QStringLiteral("отображать/не отображать все детали в сборке"));
}

// Printed and included 3, printed 1, included 2, neither none; a root shows only printing.
TEST(DraftForm, TheEntriesStateIconsShowPrintingAndTheAssembly)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    const int wide = EntryOf(w, shown.Scene.Wide), tall = EntryOf(w, shown.Scene.Tall);
    struct TCase {
        int Entry;
        uint8_t Print, Include;
        int Icon;
    } const cases[] = {{0, 1, 1, 1}, {wide, 1, 1, 3}, {tall, 0, 1, 2}};
    for (TViewPanel &d : w.State().FDocuments) d.FIsPrint = d.FIsInclude = 0;
    for (const TCase &c : cases)
        for (TViewPanel &d : w.State().FDocuments)
            if (d.FTreeItem == c.Entry) {
                d.FIsPrint = c.Print;
                d.FIsInclude = c.Include;
            }
    w.FrameMechanic1->Refresh();
    std::vector<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(w.ObjectsTreeView); *it; ++it) items.push_back(*it);
    ASSERT_EQ(items.size(), w.Listing().Entries.size());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Entry);
        EXPECT_EQ(DraftStateIcon(items[size_t(c.Entry)]), c.Icon);
        EXPECT_FALSE(items[size_t(c.Entry)]->icon(0).isNull());
    }
    // The exploded root and its entries are neither printed nor included: no icon.
    for (size_t i = 0; i < items.size(); ++i)
        if (w.Listing().Entries[i].Exploded) {
            EXPECT_EQ(DraftStateIcon(items[i]), -1);
            EXPECT_TRUE(items[i]->icon(0).isNull());
        }
    // Three pictures, each painted and each its own.
    std::vector<QImage> pictures;
    for (int state = 1; state <= 3; ++state) {
        const QImage image = DraftStateIconImage(state).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        int painted = 0;
        for (int yy = 0; yy < image.height(); ++yy)
            for (int xx = 0; xx < image.width(); ++xx) painted += qAlpha(image.pixel(xx, yy)) > 0;
        EXPECT_GT(painted, 20) << state;
        for (const QImage &other : pictures) EXPECT_NE(image, other) << state;
        pictures.push_back(image);
    }
    EXPECT_TRUE(DraftStateIconImage(-1).isNull());
}

TEST(DraftForm, AShownDocumentStartsOnViewZeroForTheWindowAndItsDimensions)
{
    for (const bool autoSize : {false, true}) {
        SCOPED_TRACE(autoSize);
        TShownTwoBoxes shown;
        TDraftWindowDlg &w = shown.W;
        Dimensions::TSizeBaze &base = shown.State.Baze();
        base.AutoSize = autoSize;
        for (CFurnitureNode *node : {static_cast<CFurnitureNode *>(shown.Scene.Wide), static_cast<CFurnitureNode *>(shown.Scene.Tall)}) {
            w.SetLayoutType(4);
            w.SetCurrentView(2);
            base.View = 2;
            w.ChooseEntry(EntryOf(w, node));
            EXPECT_EQ(w.CurrentView(), 0);
            EXPECT_EQ(base.View, 0);
        }
    }
}

// The drawing follows the mouse: the point under the press stays under the pointer.
TEST(DraftForm, TheSlideToolDragsTheDrawingWithTheMouse)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    w.SetCurrentView(0);
    w.SetCameraTool(4);
    D3DVECTOR max, min;
    GetTreeBounds(w.DraftTree(), max, min);
    const D3DVECTOR centre{(max.x + min.x) / 2, (max.y + min.y) / 2, (max.z + min.z) / 2};
    struct TDrag {
        int Dx, Dy;
    } const drags[] = {{100, 0}, {0, 60}, {-40, -25}};
    for (const TDrag &drag : drags) {
        SCOPED_TRACE(drag.Dx * 1000 + drag.Dy);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        w.App()->ProjectToScreen(centre, x0, y0);
        w.CameraDrag(drag.Dx, drag.Dy);
        w.App()->ProjectToScreen(centre, x1, y1);
        EXPECT_NEAR(x1 - x0, drag.Dx, 1.0);
        EXPECT_NEAR(y1 - y0, drag.Dy, 1.0);
    }
}

struct TPanelWatch : TDraftPrintSink {
    QWidget *Panel = nullptr;
    std::vector<std::pair<bool, int>> Seen;
    void Initialize(const QString &) override {}
    void Clear() override {}
    void AddObject(int, const QString &) override {}
    void AddMaterialPanel(const QString &, double, const QString &, double, const QString &, const QString &, const QString &) override {}
    void AddPanel(int, double, double, const QString &) override {}
    int AddPage(bool, const QString &) override { return 1; }
    void AddPicture(const QString &, int, int, double, double, double, double, double, const QString &) override
    {
        Seen.push_back({Panel->isVisible(), Panel->width()});
    }
    void ShowModal() override {}
};

TEST(DraftForm, TheDrawingPanelIsHiddenWhileThePagesAreTakenAndKeepsThePrintSize)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    TPanelWatch sink;
    sink.Panel = w.findChild<QWidget *>(QStringLiteral("DrawPanel"));
    ASSERT_TRUE(sink.Panel && sink.Panel->isVisible());
    const int screenWidth = sink.Panel->width();
    ASSERT_TRUE(w.PrintDocuments(sink));
    ASSERT_FALSE(sink.Seen.empty());
    for (const auto &[visible, width] : sink.Seen) {
        EXPECT_FALSE(visible);
        EXPECT_EQ(width, 1300);
    }
    EXPECT_TRUE(sink.Panel->isVisible());
    EXPECT_EQ(sink.Panel->width(), screenWidth);
}

// Each layout marks the panes the base fits and prints; laying the panes out makes view 0 current.
TEST(DraftForm, TheLayoutMarksThePanesItShowsAndStartsOnViewZero)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    Dimensions::TSizeBaze &base = shown.State.Baze();
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    struct TCase {
        int Type;
        std::array<bool, 4> Marks;
    } const cases[] = {{1, {true, false, false, false}}, {2, {true, true, false, false}}, {4, {true, true, true, true}},
                       {6, {true, true, true, false}},   {9, {true, true, true, true}}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Type);
        w.SetLayoutType(c.Type);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(base.FitViewMarks[i], c.Marks[size_t(i)]) << i;
    }
    // The maximised pane alone.
    w.SetLayoutType(4);
    w.SetCurrentView(2);
    w.SetMaximized(true);
    EXPECT_EQ(w.CurrentView(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(base.FitViewMarks[i], i == 2) << i;
    w.SetMaximized(false);
    // A resize lays the panes out again and starts on view 0.
    w.SetCurrentView(3);
    w.resize(w.width() - 40, w.height() - 30);
    QApplication::processEvents();
    EXPECT_EQ(w.CurrentView(), 0);
}

}

namespace test_draft_window_form {

// Commands ask for the panes to be drawn; they are drawn once, when the event loop turns.
TEST(DraftForm, CommandsInARowDrawThePanesOnceWhenTheWindowPaints)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    QApplication::processEvents();
    const auto before = w.App()->RendersDone;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    w.SetCurrentView(0);
    w.SetViewKind(ViewTop);
    w.SetRenderMode(3);
    w.ChooseEntry(EntryOf(w, shown.Scene.Tall));
    EXPECT_EQ(w.App()->RendersDone, before);
    QApplication::processEvents();
    EXPECT_EQ(w.App()->RendersDone, before + 1);
    // A picture taken meanwhile is drawn first.
    w.SetViewKind(ViewFront);
    EXPECT_GT(DarkPixels(w.GrabSheet()), 10);
    EXPECT_EQ(w.App()->RendersDone, before + 2);
    QApplication::processEvents();
    EXPECT_EQ(w.App()->RendersDone, before + 2);
}

}

namespace test_draft_window_form {

// A release with a camera tool down ends like any other: the render-mode buttons follow the
// active pane afterwards.
TEST(DraftForm, AReleaseWithACameraToolRefreshesTheRenderButtons)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    w.SetCurrentView(0);
    w.SetRenderMode(4);
    ASSERT_TRUE(w.RenderButtons[2]->isChecked());
    // The mode changed behind the buttons' back.
    w.App()->SetViewRenderMode(0, 5);
    ASSERT_FALSE(w.RenderButtons[0]->isChecked());
    w.SetCameraTool(6);
    const RECT r = w.App()->Views[0].Rect;
    ClickAt(w, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(w.CurrentView(), 0);
    EXPECT_TRUE(w.RenderButtons[0]->isChecked());
    EXPECT_FALSE(w.RenderButtons[2]->isChecked());
}


TEST(DraftForm, AMovedWindowTellsItsViewsWhereTheyStand)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.move(100, 100);
    QApplication::processEvents();
    const QWidget *scroll = w.findChild<QWidget *>(QStringLiteral("ScrollDraw"));
    ASSERT_TRUE(scroll);
    const int x0 = w.App()->Views[0].ScreenX, y0 = w.App()->Views[0].ScreenY;
    // The views stand inside the window: past its own position and the scroll box's.
    EXPECT_GE(x0, w.pos().x() + scroll->x());
    EXPECT_GE(y0, w.pos().y() + scroll->y());
    w.move(150, 130);
    QApplication::processEvents();
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(w.App()->Views[size_t(v)].ScreenX - x0, w.pos().x() - 100) << v;
        EXPECT_EQ(w.App()->Views[size_t(v)].ScreenY - y0, w.pos().y() - 100) << v;
    }
    EXPECT_NE(w.pos(), QPoint(100, 100));
}

}
