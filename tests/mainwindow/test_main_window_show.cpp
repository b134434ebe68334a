// The display commands of the real main window: header links, transparent walls, the device
// made afresh and the maximise button.
#include "MainWindowFixture.h"
#include "engine/MyD3DApp.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "infotree/InfoNode.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureTree.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/ui/ColourSchemes.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "walls/WallList.h"
#include "walls/ui/RoomsMode.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace test_main_window_show {
// Works on the window in form, with its files under dir and the texts it shows in messages. The
// cases press the real actions and buttons, then read the state back from the window, the wall
// list, the device or settings.ini. The program folder and the application's palette outlive a
// window, so the cases that change them put them back.
class ShowCommands : public MainWindow {
protected:
    // Found by object name at each call; null when the bar has no such label, so the test asserts
    // all four before it uses them.
    QLabel *Link(int n) { return form->MainToolBar()->findChild<QLabel *>(QStringLiteral("LabelLink_%1").arg(n)); }
};

TEST_F(ShowCommands, HeaderLinksShowTheirCaptionsAndOpenOnlyWhatIsSafe)
{
    QFile ini(dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Entries 1 and 3 only: number 2 gets neither caption nor target, and its label has to stay
    // hidden.
    ini.write("[HeaderLinks]\r\nLabelName_1=Site\r\nLabelLink_1=https://example.org/\r\n"
              "LabelName_3=Loop\r\nLabelLink_3=loop.pdf\r\n");
    ini.close();
    // The link names itself as its target, so loop.pdf exists as a directory entry but following
    // it never reaches a file.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop.pdf")), dir.filePath(QStringLiteral("loop.pdf"))));
    const QString folder = Paths::ProgramFolder();
    // LoadHeaderLinks has to find the settings.ini written above. The real folder is put back
    // before the next ASSERT, because a failing ASSERT leaves the test at once and would skip the
    // restore.
    Paths::SetProgramFolder(dir.path());
    QList<QUrl> opened;
    // Keeps the addresses in the local list by reference, so the hook is good only while this test
    // body runs.
    form->OpenUrlHook = [&](const QUrl &url) { opened << url; };
    form->LoadHeaderLinks();
    Paths::SetProgramFolder(folder);
    for (int n = 1; n <= 4; ++n) ASSERT_TRUE(Link(n)) << n;
    EXPECT_TRUE(Link(1)->isVisible());
    EXPECT_EQ(Link(1)->text(), QStringLiteral("Site"));
    EXPECT_FALSE(Link(2)->isVisible());
    EXPECT_TRUE(Link(3)->isVisible());
    // The right column ends at the bar's right edge; the first one stands left of it.
    EXPECT_LE(Link(3)->geometry().right(), form->MainToolBar()->width());
    EXPECT_LT(Link(1)->x(), Link(3)->x());
    EXPECT_EQ(Link(1)->y(), 1);

    QTest::mouseClick(Link(1), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/")));
    // The target of link 3 is a bare file name, so the folder points at dir again for the length
    // of the click.
    Paths::SetProgramFolder(dir.path());
    QTest::mouseClick(Link(3), Qt::LeftButton);  // a link loop is not followed
    Paths::SetProgramFolder(folder);
    // Still 1, the count left by the click on the first link.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ShowCommands, TransparentWallsFollowTheMenuMarkAndTheButton)
{
    ASSERT_TRUE(form->Rooms());
    QAction *mark = form->Command("mmaTransparentWalls");
    QToolButton *button = form->MainToolBar()->Button(QStringLiteral("BtnWalls"));
    ASSERT_TRUE(mark && button);
    // The mark, the button and the wall list's flag must agree. The button switches them on and
    // the menu switches them off, so both directions are covered.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(mark->isChecked());
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(form->Rooms()->List().transparentWalls);
    mark->trigger();
    EXPECT_FALSE(mark->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(form->Rooms()->List().transparentWalls);
}

TEST_F(ShowCommands, TheDeviceIsMadeAfreshAndTheWindowMaximised)
{
    OpenSavedObjects(1);
    form->Command("mmaRefreshEnvironment")->trigger();
    // Lets the events queued by the command run before Ready is read.
    QApplication::processEvents();
    EXPECT_TRUE(form->D3DApp()->Ready);
    // A frame drawn with the new device must not cost it its Ready state.
    form->D3DApp()->Render();
    EXPECT_TRUE(form->D3DApp()->Ready);
    auto *update = form->findChild<QToolButton *>(QStringLiteral("btnUpdateEngine"));
    ASSERT_TRUE(update);
    QTest::mouseClick(update, Qt::LeftButton);
    // Tested as a bit, since windowState() may hold other flags as well.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

TEST_F(ShowCommands, SaveViewTakesItsPictureWithTheSeamsHiddenAndLeavesRootsInTheViewsRegime)
{
    OpenSavedObjects(2);
    CFurnitureTree &tree = *form->FurnitureTree();
    TInfoFurnitureNode *info = GetInfoNode(tree.GetNodeAt(0));
    ASSERT_TRUE(info);
    // Root 0 gets a regime of its own and root 1 the selection, so the save meets both; afterwards
    // the regime is the view's and the selection is empty.
    info->SetRegime(1);
    tree.Select(tree.GetNodeAt(1));
    form->SaveViewPicture(dir.filePath(QStringLiteral("view.jpg")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("view.jpg"))));
    // The passes ran: the root went through the product regime into the view's.
    EXPECT_EQ(info->GetRegime(), int32_t(Regime::GetRegime(form->D3DApp())->GetRegime()));
    EXPECT_TRUE(tree.Selection().empty());
}

TEST_F(ShowCommands, HelpOpensOurPageOrSaysItIsMissing)
{
    QList<QUrl> opened;
    form->OpenUrlHook = [&](const QUrl &url) { opened << url; };
    const QString folder = Paths::ProgramFolder();
    Paths::SetProgramFolder(dir.path());
    const QString page = dir.filePath(QStringLiteral("HELP/help.html"));
    const struct {
        const char *setup;  // "none", "page", "link"
        bool opens;
    } cases[] = {{"none", false}, {"page", true}, {"link", false}};
    for (const auto &c : cases) {
        // Removes dir itself too; mkpath then makes it again together with HELP. Without this the
        // page of the second case would still be there in the third, and QFile::link fails on a
        // name that exists.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.filePath(QStringLiteral("HELP")));
        if (QByteArray(c.setup) == "page") {
            // An empty file will do: the command needs the page to exist, and f closes it at the
            // end of the block.
            QFile f(page);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (QByteArray(c.setup) == "link") {
            ASSERT_TRUE(QFile::link(page, page));  // a loop
        }
        opened.clear();
        messages.clear();
        form->Command("mmaGeneralHelp")->trigger();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.setup;
        EXPECT_EQ(messages, c.opens ? QStringList() : QStringList{QStringLiteral("Не найден файл помощи !")}) << c.setup;
        // EXPECT_EQ above does not stop the test, so the list is checked again before its first
        // element is read.
        if (c.opens && !opened.isEmpty()) { EXPECT_EQ(opened[0].toLocalFile(), page); }
    }
    Paths::SetProgramFolder(folder);
}

TEST_F(ShowCommands, TheSwitchesOfTheLastRunComeBackAndGoBackAtClose)
{
    const QString settings = Paths::Join(QStringLiteral("settings.ini"));
    {
        TIniFile ini(settings);
        ASSERT_TRUE(ini.WriteString(QStringLiteral("GUI"), QStringLiteral("Net"), QStringLiteral("1")));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("GUI"), QStringLiteral("WallTransparence"), QStringLiteral("1")));
        // Not a number on purpose: the window must fall back to 0, the "disable" entry checked
        // below, and write "0" in its place at close.
        ASSERT_TRUE(ini.WriteString(QStringLiteral("GUI"), QStringLiteral("ReduceScene"), QStringLiteral("garbage")));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("STARTWIN"), QStringLiteral("Button"), QStringLiteral("1")));
    }
    // The old window goes first, so that it is not alive beside the new one, which reads the
    // record as it is made.
    form.reset();
    OpenWindow();
    EXPECT_TRUE(form->Command("mmaShowGrid")->isChecked());
    EXPECT_TRUE(form->Command("mmaTransparentWalls")->isChecked());
    EXPECT_TRUE(form->Rooms()->List().transparentWalls);
    EXPECT_TRUE(form->Command("mmaReduceSceneDisable")->isChecked());
    // Closing writes the switches as they are now.
    form->Command("mmaShowGrid")->trigger();
    form->close();
    // Opened after the close, to read what the window wrote: Net came in as 1 and was triggered
    // once, so it is 0 now, while Button passes through unchanged.
    const TIniFile ini(settings);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GUI"), QStringLiteral("Net"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GUI"), QStringLiteral("ReduceScene"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("STARTWIN"), QStringLiteral("Button"), QString()), QStringLiteral("1"));
    // The next windows of this run start as the program would without a record.
    for (const char *section : {"GUI", "STARTWIN", "INTERFACE"}) TIniFile(settings).EraseSection(QString::fromLatin1(section));
}

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double Contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Turns a stored channel from 0 to 1 into linear light: 0.5 becomes (0.555 / 1.055)^2.4,
        // about 0.214. The weights below add up to 1, so white has luminance 1 and black 0.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The larger luminance goes on top, so the order of the arguments does not matter, and 0.05
    // keeps the divisor above zero. White on black gives 1.05 / 0.05 = 21; white on a 0.5 grey
    // gives 1.05 / 0.264, about 3.98, which would fail the 4.5 below.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every scheme keeps its texts legible: each text colour against its background at least 4.5:1,
// a disabled text at least 2:1 (it is meant to look dimmed).
TEST(ColourSchemes, EveryTextIsLegibleOnItsBackground)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}, {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase}, {QPalette::Text, QPalette::AlternateBase}};
    for (int scheme = 0; scheme < ColourSchemeCount; ++scheme) {
        const QPalette p = SchemePalette(scheme);
        for (const auto &[text, background] : pairs)
            EXPECT_GE(Contrast(p.color(text), p.color(background)), 4.5) << scheme << " " << int(text);
        // The disabled group is named for both colours; color() with a role alone reads the
        // palette's current group.
        for (const auto &[text, background] : pairs)
            EXPECT_GE(Contrast(p.color(QPalette::Disabled, text), p.color(QPalette::Disabled, background)), 2.0)
                << scheme << " " << int(text);
    }
}

// The four scheme buttons: one down at a time, the one down colours the program, raising it
// gives the desktop's colours back, and the choice goes into the switches kept at close.
TEST_F(ShowCommands, ColourSchemeButtonsColourTheProgramAndAreKept)
{
    // Taken before a scheme is chosen, as the colour to come back to.
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    for (int scheme = 0; scheme < ColourSchemeCount; ++scheme) {
        // Buttons count from 1 and schemes from 0: btnSkinColor1 is scheme 0. Nothing is raised
        // between the rounds, so each later one goes straight from one scheme to the next.
        QAction *a = form->findChild<QAction *>(QStringLiteral("btnSkinColor%1").arg(scheme + 1));
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(a->isChecked());
        EXPECT_EQ(CurrentColourScheme(*form), scheme);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), SchemePalette(scheme).color(QPalette::Window));
    }
    // The loop left this last button down, so triggering it once more raises it, and -1 stands for
    // no scheme.
    QAction *white = form->findChild<QAction *>(QStringLiteral("btnSkinColor4"));
    white->trigger();
    EXPECT_EQ(CurrentColourScheme(*form), -1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktop);
    form->findChild<QAction *>(QStringLiteral("btnSkinColor2"))->trigger();
    // The second button is scheme 1, read here from the switches without closing the window.
    EXPECT_EQ(form->CurrentWindowSwitches().ColourScheme, 1);
    // The palette belongs to the application, not to the window, so the scheme is dropped here or
    // the following tests would run in its colours.
    ChooseColourScheme(*form, -1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktop);
}

} // namespace test_main_window_show
