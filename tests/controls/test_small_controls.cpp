#include "controls/ui/SmallControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>

TEST(SmallControls, PanelPagesAreFullSizeWithoutTabs)
{
    TPanelPages pages;
    pages.resize(212, 156);
    QWidget *p[3];
    for (auto &page : p) pages.addWidget(page = new QWidget);
    pages.show();
    for (QWidget *page : p) {
        pages.SetActivePage(page);
        EXPECT_EQ(pages.ActivePage(), page);
        EXPECT_EQ(page->geometry(), QRect(0, 0, 212, 156));
        EXPECT_TRUE(page->isVisible());
        for (QWidget *other : p) {
            if (other != page) {
                EXPECT_FALSE(other->isVisible());
            }
        }
    }
}

TEST(SmallControls, SkinNameIsKeptThroughProperties)
{
    TNkImage image;
    TNkSpeedButton button;
    EXPECT_EQ(image.Skin(), QString());
    EXPECT_TRUE(image.setProperty("Skin", QStringLiteral("IMG_IMAGEBAR")));
    EXPECT_TRUE(button.setProperty("Skin", QStringLiteral("IMG_IMAGEPANEL_LEFT")));
    EXPECT_EQ(image.Skin(), QStringLiteral("IMG_IMAGEBAR"));
    EXPECT_EQ(button.property("Skin").toString(), QStringLiteral("IMG_IMAGEPANEL_LEFT"));
}

namespace {
// A short and a long item, the list open and too narrow for the long one.
void OpenNarrowList(TNkComboBox &combo)
{
    combo.addItems({QStringLiteral("short"), QStringLiteral("a very long item text that cannot fit into the narrow list at all")});
    combo.setFixedWidth(80);
    combo.show();
    combo.showPopup();
    combo.view()->setFixedWidth(80);
}
}

TEST(SmallControls, ComboTipOnlyForItemsWiderThanTheList)
{
    TNkComboBox combo;
    OpenNarrowList(combo);
    emit combo.highlighted(0);
    EXPECT_EQ(combo.ShownTip(), QString());
    emit combo.highlighted(1);
    EXPECT_EQ(combo.ShownTip(), combo.itemText(1));
    combo.hidePopup();
    EXPECT_EQ(combo.ShownTip(), QString());
}

TEST(SmallControls, ComboTipHidesWhenTheMouseLeavesTheItems)
{
    TNkComboBox combo;
    OpenNarrowList(combo);
    QWidget *items = combo.view()->viewport();
    const QRect second = combo.view()->visualRect(combo.model()->index(1, 0));
    struct Case {
        const char *what;
        std::function<void()> send;
    } cases[] = {
        {"the mouse leaves the list",
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(items, &leave);
         }},
        {"the mouse moves below the last item",
         [&] {
             items->resize(items->width(), second.bottom() + 40);
             const QPointF below(5, second.bottom() + 20);
             QMouseEvent move(QEvent::MouseMove, below, items->mapToGlobal(below), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
             QApplication::sendEvent(items, &move);
         }},
    };
    for (const Case &c : cases) {
        emit combo.highlighted(1);
        ASSERT_EQ(combo.ShownTip(), combo.itemText(1)) << c.what;
        c.send();
        EXPECT_EQ(combo.ShownTip(), QString()) << c.what;
    }
    // A move over the long item keeps its tip.
    emit combo.highlighted(1);
    const QPointF on = second.center();
    QMouseEvent move(QEvent::MouseMove, on, items->mapToGlobal(on), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(items, &move);
    EXPECT_EQ(combo.ShownTip(), combo.itemText(1));
}
