#include "mainwindow/ui/TipWindow.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TipWindow, ShowsRightAlignedUnderTheBarsAndAClickUsesTheTipUp)
{
    QWidget main;
    main.setGeometry(100, 80, 900, 600);
    main.show();
    TBackgroundForm tip(&main);
    tip.TopPanelHeight = 50;
    tip.ShowTip(QStringLiteral("rotate_camera"));
    ASSERT_TRUE(tip.isVisible());
    EXPECT_TRUE(tip.Hint()->text().startsWith(QStringLiteral("Правой кнопкой")));
    EXPECT_EQ(tip.width(), tip.Hint()->width() + 25);
    EXPECT_EQ(tip.height(), tip.Hint()->height() + 25);
    const QRect frame = main.frameGeometry();
    EXPECT_EQ(tip.x() + tip.width(), frame.left() + frame.width());
    EXPECT_EQ(tip.y(), frame.top() + 50 + 38);
    EXPECT_TRUE(tip.Timer1()->isActive());
    EXPECT_EQ(tip.Timer1()->interval(), 10000);
    EXPECT_NEAR(tip.windowOpacity(), 180.0 / 255.0, 0.01);

    // A click on the label uses the tip up and closes the window, stopping its timer.
    QTest::mouseClick(tip.Hint(), Qt::LeftButton);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_FALSE(tip.Timer1()->isActive());
    EXPECT_EQ(tip.Tips().Tips()[4].ShownCount, TTipList::UsedUp);
    tip.ShowTip(QStringLiteral("rotate_camera"));
    EXPECT_FALSE(tip.isVisible());

    // Not clicked, a tip closes itself when its time is up; switched off, none shows.
    tip.ShowTip(QStringLiteral("wall_mode"));
    ASSERT_TRUE(tip.isVisible());
    QMetaObject::invokeMethod(tip.Timer1(), "timeout");
    EXPECT_FALSE(tip.isVisible());
    tip.SetTipsEnabled(false);
    tip.ShowTip(QStringLiteral("wall_mode"));
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(tip.Tips().Tips()[0].ShownCount, 1);
}
