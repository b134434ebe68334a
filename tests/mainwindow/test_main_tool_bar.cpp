#include "mainwindow/ui/MainToolBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDirIterator>
#include <QIcon>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {
int Left(const TMainToolBar &bar, const char *name)
{
    const QToolButton *b = bar.Button(QString::fromLatin1(name));
    return b ? b->x() : -1;
}
}

TEST(MainToolBar, ButtonsTakeTheirPlacesOfTheOrderWhateverOrderTheyComeIn)
{
    TMainToolBar bar;
    // Added out of order, with one name the order does not know.
    for (const char *name : {"btnSave", "Outsider", "NewBtn", "OpenBtn"})
        bar.AddCommand(QString::fromLatin1(name), QStringLiteral("document-new-symbolic"), QString::fromLatin1(name), {});
    // "btnNk3D" is missing: it takes no room, its hidden separator leaves the 8-pixel gap.
    EXPECT_EQ(Left(bar, "NewBtn"), 9);
    EXPECT_EQ(Left(bar, "OpenBtn"), 38);
    EXPECT_EQ(Left(bar, "btnSave"), 67);
    // After the order's eleven separators and one more before the outsiders.
    EXPECT_EQ(Left(bar, "Outsider"), 96 + 12 * 8);
    for (const char *name : {"NewBtn", "Outsider"}) {
        const QToolButton *b = bar.Button(QString::fromLatin1(name));
        EXPECT_EQ(b->y(), 6);
        EXPECT_EQ(b->width(), 29);
    }
    EXPECT_EQ(bar.height(), 38);
}

TEST(MainToolBar, HidingOrDestroyingACommandClosesItsGapAndTheWidthRulesHold)
{
    TMainToolBar bar;
    auto *order = new QAction(QStringLiteral("order"), &bar);
    bar.AddButton(QStringLiteral("btnNk3D"), order, QStringLiteral("nk-order"));
    QAction *open = bar.AddCommand(QStringLiteral("OpenBtn"), QString(), QStringLiteral("open"), {});
    bar.AddCommand(QStringLiteral("btnSave"), QString(), QStringLiteral("save"), {});
    EXPECT_EQ(bar.Button(QStringLiteral("btnNk3D"))->width(), 72);
    // The wide button pushes the next on by a unit and a half, then the separator's gap.
    EXPECT_EQ(Left(bar, "OpenBtn"), 1 + 29 + 43 + 8);
    EXPECT_EQ(Left(bar, "btnSave"), 81 + 29);

    open->setVisible(false);
    EXPECT_TRUE(bar.Button(QStringLiteral("OpenBtn"))->isHidden());
    EXPECT_EQ(Left(bar, "btnSave"), 81);
    open->setVisible(true);
    EXPECT_EQ(Left(bar, "btnSave"), 110);

    delete open;
    EXPECT_EQ(bar.Button(QStringLiteral("OpenBtn")), nullptr);
    EXPECT_EQ(Left(bar, "btnSave"), 81);
}

TEST(MainToolBar, AClickRunsTheCommandOfTheLastActionGivenToAPlace)
{
    TMainToolBar bar;
    bar.resize(800, 38);
    bar.show();
    int first = 0, second = 0;
    QAction *old = bar.AddCommand(QStringLiteral("BtnCopy"), QStringLiteral("edit-copy-symbolic"),
                                  QStringLiteral("Копировать Ctrl+C"), [&] { ++first; });
    QToolButton *button = bar.Button(QStringLiteral("BtnCopy"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Копировать Ctrl+C"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(first, 1);

    auto *replacement = new QAction(QStringLiteral("copy"), &bar);
    QObject::connect(replacement, &QAction::triggered, [&] { ++second; });
    EXPECT_EQ(bar.AddButton(QStringLiteral("BtnCopy"), replacement), button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The old action no longer moves or removes the button.
    old->setVisible(false);
    delete old;
    EXPECT_EQ(bar.Button(QStringLiteral("BtnCopy")), button);
    EXPECT_FALSE(button->isHidden());
    // A disabled command's button takes no click.
    replacement->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(second, 1);
}

TEST(MainToolBar, EveryCompiledIconDrawsAndAMissingOneLeavesTheText)
{
    int count = 0;
    for (QDirIterator it(QStringLiteral(":/icons")); it.hasNext();) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        const QPixmap picture = QIcon(path).pixmap(20, 20);
        ASSERT_FALSE(picture.isNull());
        // Not blank: some pixel is drawn.
        const QImage image = picture.toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn);
        ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_TRUE(TMainToolBar::Icon(QStringLiteral("no-such-icon")).isNull());
    TMainToolBar bar;
    QAction *a = bar.AddCommand(QStringLiteral("NewBtn"), QStringLiteral("no-such-icon"), QStringLiteral("Новый"), {});
    EXPECT_TRUE(a->icon().isNull());
    EXPECT_EQ(bar.Button(QStringLiteral("NewBtn"))->text(), QStringLiteral("Новый"));
}

// A bar narrower than its buttons (a dock page open beside the views) cuts none off: the
// buttons that do not fit go to the arrow's menu, whose items run their commands, and widening
// the bar brings them back.
TEST(MainToolBar, ButtonsThatDoNotFitAreReachedThroughTheArrowsMenu)
{
    TMainToolBar bar;
    bar.resize(800, 38);
    bar.show();
    int runs = 0;
    for (const char *name : {"NewBtn", "OpenBtn", "btnSave", "BtnUndo", "BtnRedo", "BtnCopy", "BtnPaste", "Outsider"})
        bar.AddCommand(QString::fromLatin1(name), QString(), QString::fromLatin1(name), [&] { ++runs; });
    EXPECT_TRUE(bar.Overflow().empty());
    EXPECT_FALSE(bar.MoreButton()->isVisible());

    bar.resize(150, 38);
    QApplication::processEvents();
    ASSERT_FALSE(bar.Overflow().empty());
    QToolButton *more = bar.MoreButton();
    EXPECT_TRUE(more->isVisible());
    EXPECT_LE(more->geometry().right(), bar.width() - 1);
    // Each shown button lies wholly on the bar left of the arrow, or is on its menu.
    more->menu()->popup(more->mapToGlobal(QPoint(0, more->height())));
    const QList<QAction *> offered = more->menu()->actions();
    for (const QString &name : {QStringLiteral("NewBtn"), QStringLiteral("BtnRedo"), QStringLiteral("Outsider")}) {
        QToolButton *b = bar.Button(name);
        SCOPED_TRACE(name.toStdString());
        const bool onBar = b->geometry().left() >= 0 && b->geometry().right() < more->geometry().left();
        EXPECT_NE(onBar, offered.contains(b->defaultAction()));
    }
    EXPECT_TRUE(offered.contains(bar.Button(QStringLiteral("Outsider"))->defaultAction()));
    EXPECT_FALSE(offered.contains(bar.Button(QStringLiteral("NewBtn"))->defaultAction()));
    offered.back()->trigger();
    EXPECT_EQ(runs, 1);
    more->menu()->hide();

    bar.resize(800, 38);
    QApplication::processEvents();
    EXPECT_TRUE(bar.Overflow().empty());
    EXPECT_FALSE(more->isVisible());
    EXPECT_LT(bar.Button(QStringLiteral("Outsider"))->geometry().right(), 800);
}
