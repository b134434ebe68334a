/*
 * Checks small Qt widgets through their public calls, properties and signals: stacked pages that
 * show one at a time, skin names held as properties, and a combo box that shows a tip for cut-off
 * items.
 */
#include "controls/ui/SmallControls.h"

#include <QAbstractItemView>
#include <QVariant>
#include <gtest/gtest.h>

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
        // The page fills the whole 212 x 156, so no tab bar or frame takes a part of it.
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
    // Qt's setProperty returns true only for a property the class declares; an undeclared name
    // would be stored as a dynamic property and give false.
    EXPECT_TRUE(image.setProperty("Skin", QStringLiteral("IMG_IMAGEBAR")));
    EXPECT_TRUE(button.setProperty("Skin", QStringLiteral("IMG_IMAGEPANEL_LEFT")));
    EXPECT_EQ(image.Skin(), QStringLiteral("IMG_IMAGEBAR"));
    EXPECT_EQ(button.property("Skin").toString(), QStringLiteral("IMG_IMAGEPANEL_LEFT"));
}

TEST(SmallControls, ComboTipOnlyForItemsWiderThanTheList)
{
    TNkComboBox combo;
    combo.addItems({QStringLiteral("short"), QStringLiteral("a very long item text that cannot fit into the narrow list at all")});
    combo.setFixedWidth(80);
    combo.show();
    combo.showPopup();
    combo.view()->setFixedWidth(80);
    // The signal is emitted by hand, so no mouse is needed.
    emit combo.highlighted(0);
    EXPECT_EQ(combo.ShownTip(), QString());
    emit combo.highlighted(1);
    EXPECT_EQ(combo.ShownTip(), combo.itemText(1));
    combo.hidePopup();
    EXPECT_EQ(combo.ShownTip(), QString());
}
