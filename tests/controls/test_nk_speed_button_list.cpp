/*
 * Checks a button that drops a grid of cells and lets one press, move and release choose among
 * them. Mouse events are sent straight to the button and the delay timer is fired by hand, so the
 * choosing cases need neither a real mouse nor a wait. Both callbacks write into one log string,
 * so their order is compared along with their numbers. The other tests cover the grid's geometry,
 * the glyph, and a drop-down still pending when the button is released or destroyed.
 */
#include "controls/ui/NkSpeedButtonList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace test_nk_speed_button_list {
class GlyphButton : public ::testing::Test {
protected:
    // Also called again for each case of the choosing test, so it must clear the log and replace
    // the button.
    void SetUp() override
    {
        log.clear();
        button = std::make_unique<TNkSpeedButtonList>();
        // The cells take the button's size, so the expected grid sizes and positions follow from
        // 31 by 30.
        button->setGeometry(100, 100, 31, 30);
        button->SetRowCount(5);
        button->SetColCount(1);
        button->show();
        button->OnSelect = [this](int n) { log += "select " + std::to_string(n) + ";"; };
        button->OnClick = [this](int n) { log += "click " + std::to_string(n) + ";"; };
    }
    // Events over the grid go to the button too, as Qt keeps sending the mouse to the widget that
    // was pressed until the release.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent e(type, QPointF(at), QPointF(button->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(button.get(), &e);
    }
    void Press() { Send(QEvent::MouseButtonPress, {10, 10}); }
    // The drop-down's wait, run at once in place of the clock.
    void Wait() { QMetaObject::invokeMethod(button->DelayTimer(), "timeout"); }
    // Over cell n of a one-column grid, from the button's own coordinates.
    void MoveToCell(int n) { Send(QEvent::MouseMove, {10, 30 + 30 * n + 10}); }
    // No button is held any more at a release, hence NoButton.
    void Release(QPoint at = {10, 10}) { Send(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    std::unique_ptr<TNkSpeedButtonList> button;
    std::string log;
};

TEST_F(GlyphButton, TheGridDropsUnderTheButtonWithItsCellsNumberedRowByRow)
{
    button->ShowList();
    ASSERT_TRUE(button->IsShowList());
    EXPECT_EQ(button->List()->size(), QSize(31, 150));
    EXPECT_EQ(button->List()->pos(), button->mapToGlobal(QPoint(0, 30)));
    for (int n = 0; n < 5; ++n) EXPECT_EQ(button->Cell(n)->geometry(), QRect(0, 30 * n, 31, 30)) << n;
    EXPECT_EQ(button->Cell(5), nullptr);
    // A change of the counts drops the grid; the next one is built anew.
    button->SetColCount(2);
    EXPECT_EQ(button->List(), nullptr);
    button->ShowList();
    EXPECT_EQ(button->List()->size(), QSize(62, 150));
    // With two columns, cell n stands in column n % 2 and row n / 2: cell 3 is at (31, 30).
    EXPECT_EQ(button->Cell(1)->geometry().topLeft(), QPoint(31, 0));
    EXPECT_EQ(button->Cell(2)->geometry().topLeft(), QPoint(0, 30));
    EXPECT_EQ(button->Cell(3)->geometry().topLeft(), QPoint(31, 30));
}

TEST_F(GlyphButton, TheGlyphCentresTheImageAndCarriesTheMarker)
{
    // Halves go to the even neighbour; plain rounding up would give 7 in the second case.
    EXPECT_EQ(TNkSpeedButtonList::ImageOffset({27, 26}, {16, 16}), QPoint(6, 5)); // 5.5 goes to 6, 5 stays
    EXPECT_EQ(TNkSpeedButtonList::ImageOffset({27, 26}, {14, 16}), QPoint(6, 5)); // 6.5 goes to 6
    QPixmap image(16, 16);
    image.fill(Qt::blue);
    button->SetImages({image, image}, Qt::white);
    button->SetItemIndex(-5);
    // A negative index is stored as -1, no item.
    EXPECT_EQ(button->ItemIndex(), -1);
    EXPECT_TRUE(button->Glyph().isNull());
    button->SetItemIndex(1);
    const QImage glyph = button->Glyph().toImage();
    // The button's 31 by 30 less 4 each way.
    ASSERT_EQ(glyph.size(), QSize(27, 26));
    EXPECT_EQ(glyph.pixelColor(6, 5), QColor(Qt::blue));
    // One pixel left of the image, and below one above it: still background, so the offset is
    // exact.
    EXPECT_EQ(glyph.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(glyph.pixelColor(6, 4), QColor(Qt::white));
    EXPECT_EQ(glyph.pixelColor(26, 25), QColor(Qt::red));  // the marker's corner
    // Beyond the images: an empty glyph, no marker, no message.
    button->SetItemIndex(7);
    EXPECT_TRUE(button->Glyph().isNull());
    // Hints: a line of Hints, or the cell's number.
    button->SetHints({QStringLiteral("Параллелепипед"), QStringLiteral("Сфера")});
    button->ShowList();
    EXPECT_EQ(button->Cell(1)->toolTip(), QStringLiteral("Сфера"));
    EXPECT_EQ(button->Cell(2)->toolTip(), QStringLiteral("Номер: 2"));
}

TEST_F(GlyphButton, PressWaitMoveAndReleaseChooseACell)
{
    // OnSelect comes first, and only if the grid was open and there is an item to report; OnClick
    // comes in each case, even with -1.
    const struct {
        const char *name;
        int start;
        bool wait;
        int cell;  // -1: released off the grid
        const char *log;
        int item;
    } cases[] = {
        {"over cell 3", 0, true, 3, "select 3;click 3;", 3},
        {"off the grid keeps the item", 2, true, -1, "select 2;click 2;", 2},
        {"off the grid with no item", -1, true, -1, "click -1;", -1},
        {"released before the wait", 1, false, -1, "click 1;", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        button->SetItemIndex(c.start);
        Press();
        if (c.wait) {
            Wait();
            ASSERT_TRUE(button->IsShowList());
        }
        if (c.cell >= 0) {
            MoveToCell(c.cell);
            EXPECT_TRUE(button->Cell(c.cell)->isChecked());
        } else {
            // Beyond the 31 pixels of both the button and the grid.
            Send(QEvent::MouseMove, {200, 10});
        }
        Release(c.cell >= 0 ? QPoint(10, 30 + 30 * c.cell + 10) : QPoint(200, 10));
        EXPECT_FALSE(button->IsShowList());
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(button->ItemIndex(), c.item);
    }
}

TEST_F(GlyphButton, APendingDropDownNeverShowsAfterTheReleaseOrTheButton)
{
    // The wait of 60 ms is well past this delay, so a timer left running would have fired.
    button->SetDelay(20);
    Press();
    Release();
    QTest::qWait(60);
    EXPECT_FALSE(button->IsShowList());
    EXPECT_EQ(button->List(), nullptr);
    // Destroyed while its drop-down is pending: nothing shows, nothing is reached.
    Press();
    // QPointer turns null when the button is destroyed, and the wait after it lets a leftover
    // timer show itself.
    QPointer<TNkSpeedButtonList> gone = button.get();
    button.reset();
    QTest::qWait(60);
    EXPECT_TRUE(gone.isNull());
}

} // namespace test_nk_speed_button_list
