// The creation page's other tools in the real main window: the floor button, the console and the
// four wall tools.
#include "RoomsWindowFixture.h"

// "Пол" of the creation page: a rectangle clicked in the top view becomes a room floor in one
// undo step and is kept by saving; without a top view the message, and the button comes up.
TEST_F(RoomsWindow, FloorButtonTurnsATopViewRectangleIntoARoom)
{
    TWallsCreateFrame *page = form->Rooms()->CreateFrame();
    QToolButton *floor = page->CreateFloorBtn;
    Regime::SetRegime(&App(), Regime::Regime2DPlanner);
    EXPECT_TRUE(floor->isHidden());
    Regime::SetRegime(&App(), Regime::Regime3DPlanner);
    EXPECT_FALSE(floor->isHidden());

    Command("BtnRoom")->setChecked(true);
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(floor->isVisible());
    auto press = [&] { QTest::mouseClick(floor, Qt::LeftButton, {}, floor->rect().center()); };

    App().SetViewName(0, TranslateText(QStringLiteral("Перспектива")));
    press();
    EXPECT_EQ(messages, QStringList{TranslateText(QStringLiteral("Вид сверху не активен!"))});
    EXPECT_FALSE(floor->isChecked());
    EXPECT_FALSE(form->Sketcher()->HasActiveSketch());
    messages.clear();

    App().SetViewName(0, TranslateText(QStringLiteral("Сверху")));
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    press();
    EXPECT_TRUE(floor->isChecked());
    ASSERT_TRUE(form->Sketcher()->HasActiveSketch());
    Click(0, 0);
    EXPECT_TRUE(List().rooms.empty());  // the rectangle's first corner only
    Click(4, 3);
    ASSERT_EQ(List().rooms.size(), 1u);
    EXPECT_NEAR(double(List().rooms[0]->GetArea()), 12.0, 0.1);  // clicked to the pixel
    EXPECT_FALSE(floor->isChecked());
    EXPECT_FALSE(form->Sketcher()->HasActiveSketch());
    EXPECT_TRUE(form->Rooms()->RoomMode());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_ROOMS);
    EXPECT_NE(List().rooms[0]->nodeKey, 0u);  // its floor is in the scene
    Shot(QStringLiteral("walls6-floor.png"));

    const QByteArray room = Plan();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(List().rooms.empty());
    EXPECT_FALSE(UndoRedo::CanUndo());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Plan(), room);

    const QString file = dir.filePath(QStringLiteral("floor.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Plan(), room);
    EXPECT_NE(List().rooms[0]->nodeKey, 0u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The console as the user types into it: the keys reach the combo box (its line edit gets them
// from there). Each of the README's commands builds its wall from the clicked start; without a
// start, and for what it cannot read, it says so; Escape on its open list leaves the tool on.
TEST_F(RoomsWindow, TheConsoleBuildsWhatIsTypedAndSaysWhatItCannot)
{
    Command("BtnRoom")->setChecked(true);
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(List().drawing);
    QComboBox *console = form->Rooms()->CreateFrame()->CommandsBox;
    const auto type = [&](const char *text) {
        console->setFocus();
        console->setEditText(QString());
        // Key by key to the combo box, as the window's focus gives them (Cyrillic letters carry
        // their text, not an ASCII key).
        for (const QChar ch : QString::fromUtf8(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(console, &press);
            QApplication::sendEvent(console, &release);
        }
        QTest::keyClick(console, Qt::Key_Return);
        QApplication::processEvents();
    };
    // No start point yet: nothing is built, and the user is told what to do first.
    type("вправо 4000");
    EXPECT_EQ(List().GetWallCount(), 0);
    EXPECT_EQ(messages, QStringList{TranslateText(QStringLiteral("Сначала укажите мышью начальную точку стены в виде сверху"))});
    EXPECT_TRUE(console->currentText().isEmpty());
    messages.clear();

    Click(0, 0);
    Hover(1, 0.2f);
    struct Step {
        const char *command;
        FPOINT end;
    } steps[] = {{"вправо 4000", {4, 0}}, {"вверх 1500", {4, 1.5f}}, {"длинаугол 1000 90", {4, 2.5f}}};
    for (const Step &s : steps) {
        const int before = List().GetWallCount();
        type(s.command);
        ASSERT_EQ(List().GetWallCount(), before + 1) << s.command;
        const SWall &w = *List().GetWall(before);
        EXPECT_NEAR(w.end.x - w.start.x, s.end.x - (before ? List().GetWall(before - 1)->end.x : 0), 0.01) << s.command;
        EXPECT_TRUE(console->currentText().isEmpty()) << s.command;
    }
    // "длина" goes towards the cursor.
    Hover(1, 2.5f);
    type("длина 3000");
    ASSERT_EQ(List().GetWallCount(), 4);
    EXPECT_LT(List().GetWall(3)->end.x, List().GetWall(3)->start.x);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    type("налево 100");
    EXPECT_EQ(List().GetWallCount(), 4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("налево 100")));
    Shot(QStringLiteral("walls7-console.png"));

    // Escape closes the console's open list, and only that.
    console->showPopup();
    QApplication::processEvents();
    QWidget *popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : console, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(List().drawing);
    EXPECT_TRUE(Command("BtnRoomWalls")->isChecked());
}

// The creation page's four other tools draw their walls in the real window: a parallel and a
// perpendicular wall along the picked face of a wall, a partition and a beam of their own heights.
TEST_F(RoomsWindow, TheFourWallToolsDrawTheirWalls)
{
    Command("BtnRoom")->setChecked(true);
    TWallsCreateFrame *page = form->Rooms()->CreateFrame();
    // A wall to build from, by the tool bar's wall button (which shows the page).
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    for (QToolButton *b : {page->btnParallelWall, page->btnPerpendikWall, page->btnPartition, page->btnBeam})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    const auto press = [](QToolButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); };
    ASSERT_TRUE(List().drawing);
    Click(0, 0);
    Click(5, 0);
    Click(5, 0, Qt::RightButton);
    ASSERT_EQ(List().GetWallCount(), 1);
    EXPECT_FALSE(page->btnManyWalls->isChecked());

    // Parallel: the face picked, the wall drawn a metre off it along its whole guide.
    press(page->btnParallelWall);
    EXPECT_TRUE(page->btnParallelWall->isChecked());
    EXPECT_EQ(List().createMode, 1);
    // The wall lies to one side of its axis: its outer face is the one away from y = 0.
    FPOINT corners[4];
    List().GetWall(0)->rect.GetCorners(corners);
    float face = 0;
    for (const FPOINT &c : corners)
        if (std::fabs(c.y) > std::fabs(face)) face = c.y;
    ASSERT_NEAR(std::fabs(face), 0.24f, 0.01f);  // clicked to the pixel
    Click(2, face * 0.75f);  // nearer the outer face
    ASSERT_TRUE(List().busy);
    Click(1, face + std::copysign(1.0f, face));
    Hover(3, face + std::copysign(1.0f, face));
    Click(4, face + std::copysign(1.0f, face));
    ASSERT_EQ(List().GetWallCount(), 2);
    const SWall &parallel = *List().GetWall(1);
    EXPECT_NEAR(parallel.start.y, parallel.end.y, 1e-3);
    EXPECT_GT(std::fabs(parallel.start.y), 0.9f);
    EXPECT_FALSE(page->btnParallelWall->isChecked());

    // Perpendicular to the first wall's face.
    press(page->btnPerpendikWall);
    EXPECT_EQ(List().createMode, 2);
    Click(4.5f, face * 0.25f);  // nearer the inner face
    ASSERT_TRUE(List().busy);
    Click(4.5f, -face);
    Hover(4.5f, -face * 4);
    Click(4.5f, -face * 8);
    ASSERT_EQ(List().GetWallCount(), 3);
    const SWall &perpendicular = *List().GetWall(2);
    EXPECT_NEAR(perpendicular.start.x, perpendicular.end.x, 1e-3);

    // A partition and a beam: linked walls of their own heights.
    for (auto [button, kind, height, y] : {std::tuple{page->btnPartition, 1, 1.2f, 3.0f}, std::tuple{page->btnBeam, 2, 0.3f, 4.0f}}) {
        press(button);
        ASSERT_TRUE(List().drawing);
        EXPECT_TRUE(button->isChecked());
        page->startWallHeight->setText(QString::number(int(height * 1000)));
        page->startWallHeightChange();
        const int before = List().GetWallCount();
        Click(0, y);
        Click(3, y);
        Click(3, y, Qt::RightButton);
        ASSERT_EQ(List().GetWallCount(), before + 1);
        EXPECT_EQ(List().GetWall(before)->kind, kind);
        EXPECT_NEAR(List().GetWall(before)->height, height, 1e-4);
        EXPECT_FALSE(button->isChecked());
    }
    EXPECT_NEAR(List().GetHeight(), 2.8f, 1e-4);  // ordinary walls keep theirs
    Shot(QStringLiteral("walls8-tools.png"));
    Perspective({-4, 6, -6}, QStringLiteral("walls8-tools-3d.png"));
    // Each tool's wall is one undo step.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(List().GetWallCount(), 1);
}
