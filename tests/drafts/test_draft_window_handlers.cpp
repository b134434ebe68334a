// The draft window's handlers by their controls: the pane menu's commands, the layout dialog
// over the document's buttons, the objects tree's click, the pane boxes at their views, and the
// hole symbol by the angle of the view.
#include "DraftWindowFixture.h"

#include "drafts/ui/DraftButtons.h"
#include "viewtools/ui/CameraSetups.h"

#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace test_draft_window_handlers {

using namespace DraftWindowFixture;

// The pane menu's items in their order, each with what it sets on the current view.
TEST(DraftHandlers, ThePaneMenuSetsTheViewKindOrTheRenderModeOfTheCurrentPane)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    w.SetLayoutType(4);
    w.SetCurrentView(2);
    struct {
        const char *Caption;
        int Kind, Mode;
    } const items[] = {{"Сверху", ViewTop, -1},     {"Снизу", ViewBottom, -1},          {"Спереди", ViewFront, -1},
                       {"Сзади", ViewBack, -1},     {"Справа", ViewRight, -1},          {"Слева", ViewLeft, -1},
                       {"Аксонометрия", ViewAxonometric, -1}, {"Каркас", -1, 5},       {"Удаление невидимых линий", -1, 3},
                       {"Пунктирные невидимые линии", -1, 4}};
    QList<QAction *> actions;
    for (QAction *a : w.ViewMenu->actions())
        if (!a->isSeparator()) actions << a;
    ASSERT_EQ(actions.size(), 10);
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].Caption);
        EXPECT_EQ(actions[int(i)]->text(), QString::fromUtf8(items[i].Caption));
        actions[int(i)]->trigger();
        const TViewPanel &d = w.State().FDocuments[size_t(w.State().FCurrentDocument)];
        EXPECT_EQ(w.CurrentView(), 2);
        if (items[i].Kind >= 0) { EXPECT_EQ(d.FViewKind[size_t(Cell(2, d.FLayout))], items[i].Kind); }
        if (items[i].Mode >= 0) { EXPECT_EQ(w.App()->GetViewRenderMode(2), items[i].Mode); }
    }
}

// The dialog opens on the document's first down layout button; OK lays the panes out by its
// choice and stores it in the document, a cancel leaves both.
TEST(DraftHandlers, TheLayoutDialogStartsFromTheDocumentsButtonsAndOkAppliesItsChoice)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    w.SetLayoutType(2);
    TViewPanel &d = w.State().FDocuments[size_t(w.State().FCurrentDocument)];
    // Another layout marked in the document than the one shown: the dialog follows the document.
    d.FLayoutButtons = {};
    d.FLayoutButtons[6] = 1;
    int opened = 0;
    bool answer = false;
    w.ChooseLayout = [&](TformCameraSetups &dialog) {
        opened = dialog.Layout();
        dialog.SetLayout(11);
        return answer;
    };
    auto *button = w.findChild<QToolButton *>(QStringLiteral("pmPropertiesBtn"));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(opened, 7);
    EXPECT_EQ(w.LayoutType(), 2);
    answer = true;
    button->click();
    EXPECT_EQ(w.LayoutType(), 11);
    const TViewPanel &after = w.State().FDocuments[size_t(w.State().FCurrentDocument)];
    EXPECT_EQ(after.FLayout, 10);
    EXPECT_EQ(after.FLayoutButtons[10], 1);
    EXPECT_EQ(w.CurrentView(), 0);
}

TEST(DraftHandlers, TheObjectsTreesClickChoosesTheCurrentItemsEntryAndNothingWithoutOne)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    const int tall = EntryOf(w, shown.Scene.Tall);
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItemIterator it(w.ObjectsTreeView); *it; ++it)
        if ((*it)->text(0) == w.Listing().Entries[size_t(tall)].Caption && (*it)->parent() &&
            (*it)->parent()->text(0) == w.Listing().Entries[0].Caption)
            item = *it;
    ASSERT_TRUE(item);
    w.ObjectsTreeView->setCurrentItem(item);
    w.ObjectsTreeViewClick();
    ASSERT_GE(w.State().FCurrentDocument, 0);
    EXPECT_EQ(w.State().FDocuments[size_t(w.State().FCurrentDocument)].FNode, shown.Scene.Tall);
    EXPECT_EQ(w.DraftTree()->Count(), 1);
    const int chosen = w.State().FCurrentDocument;
    w.ObjectsTreeView->setCurrentItem(nullptr);
    w.ObjectsTreeViewClick();
    EXPECT_EQ(w.State().FCurrentDocument, chosen);
}

// The engine's view widgets are the pane boxes, each at its view's rectangle for every layout.
TEST(DraftHandlers, ThePaneBoxesStandAtTheirViewsRectangles)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    ASSERT_TRUE(w.ListPanel && w.ListPanel->isHidden());
    ASSERT_TRUE(w.MainPaintBox);
    for (const int layout : {4, 1, 10}) {
        SCOPED_TRACE(layout);
        w.SetLayoutType(layout);
        for (int i = 0; i < 4; ++i) {
            QWidget *box = w.FPaneBoxes[size_t(i)];
            ASSERT_TRUE(box);
            EXPECT_EQ(box->objectName(), QStringLiteral("PaintBox%1").arg(i + 1));
            EXPECT_EQ(box->parentWidget(), w.MainPaintBox);
            const RECT r = w.App()->Views[size_t(i)].Rect;
            EXPECT_EQ(box->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
    }
}

// Dark pixels of a row or column stretch of a picture, ends included.
int DarkRun(const QImage &image, QPoint from, QPoint to)
{
    int n = 0;
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int k = 0; k <= steps; ++k) {
        const QPoint p = from + (to - from) * k / std::max(steps, 1);
        if (qGray(image.pixel(p)) < 128) ++n;
    }
    return n;
}

TEST(DraftHandlers, TheHoleSymbolFollowsTheAngleBetweenTheHoleAndTheView)
{
    struct {
        const char *Case;
        double Cosine;
        bool CrossBeyondCircle, AxisBeyondEnd, Outline, Axis;
    } const cases[] = {{"along its axis", 1.0, true, false, false, false},
                       {"obliquely", 0.5, false, true, false, true},
                       {"from the side", 0.0, false, false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            // Seen along its axis the hole's ends are one point.
            const QPointF start(60, 50), end = c.Cosine > 0.99 ? start : QPointF(140, 50);
            PaintHole3D(p, start, end, c.Cosine, 10);
        }
        // The cross runs 10 pixels past the circle of radius 10, and no further.
        EXPECT_EQ(DarkRun(image, {60, 62}, {60, 69}) > 0, c.CrossBeyondCircle);
        EXPECT_EQ(DarkRun(image, {60, 72}, {60, 95}), 0);
        // The axis reaches 10 pixels past each end.
        EXPECT_EQ(DarkRun(image, {142, 50}, {149, 50}) > 0, c.AxisBeyondEnd);
        EXPECT_EQ(DarkRun(image, {52, 50}, {58, 50}) > 0, c.AxisBeyondEnd || c.CrossBeyondCircle);
        EXPECT_EQ(DarkRun(image, {153, 50}, {190, 50}), 0);
        // The axis between the ends, and the two sides at the radius.
        EXPECT_EQ(DarkRun(image, {85, 50}, {135, 50}) > 0, c.Axis);
        EXPECT_EQ(DarkRun(image, {85, 40}, {135, 40}) > 0, c.Outline);
        EXPECT_EQ(DarkRun(image, {85, 60}, {135, 60}) > 0, c.Outline);
    }
}

}
