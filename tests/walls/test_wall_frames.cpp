// The wall, opening and covering pages and the texture placement dialog, driven through their
// controls on a fake top view (offscreen).
#include "WallFixture.h"
#include "controls/ui/FloatEdit.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/WallFrames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {
QApplication &App()
{
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: Qt's input devices go with the process, after static objects.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

struct Frames : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void SetUp() override
    {
        App();
        list.newWallSide = 0;
        list.newWallsOnAllLevels = false;
        AddLoop(list, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
        Rebuild(list);
    }

    // An opening from the frame, dropped into wall 0 one metre from its start and selected.
    CHole2D *PlaceFromFrame(TOpeningFrame &frame, int kind)
    {
        std::unique_ptr<CHole2D> o = frame.MakeOpening(kind);
        if (!o) return nullptr;
        o->WallIndex = 0;
        o->Offset = 1;
        o->Pending = o->Placing = false;
        if (!o->Place(-1)) return nullptr;
        EXPECT_EQ(view.messages, 0) << view.lastMessage.toStdString();
        CHole2D *raw = o.get();
        list.openings.push_back(std::move(o));
        list.RebuildAll();
        raw->Color = 255;
        frame.SetInsertMode(false);
        return raw;
    }
};

TEST_F(Frames, PlacementDialogHalvesBothSizesBeforeOneReport)
{
    TWallTexturesParamsDlg dialog;
    dialog.Fill({1000, 500, 0, 0, 0, false});
    std::vector<std::pair<int, int>> seen;  // sizes at each report
    std::vector<QObject *> senders;
    dialog.OnParamsChanged = [&](QObject *sender) {
        seen.emplace_back(int(dialog.feSizeU->Value()), int(dialog.feSizeV->Value()));
        senders.push_back(sender);
    };
    dialog.Div2Btn->click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(500, 250));
    EXPECT_EQ(senders[0], nullptr);
    dialog.Mul2Btn->click();
    dialog.Mul2Btn->click();
    EXPECT_EQ(seen.back(), std::make_pair(2000, 1000));

    // Filling reports nothing; typing reports the edit.
    seen.clear();
    dialog.Fill({10, 10, 0, 0, 0, false});
    EXPECT_TRUE(seen.empty());
    dialog.feAngle->setText(QStringLiteral("45"));
    ASSERT_FALSE(senders.empty());
    EXPECT_EQ(senders.back(), dialog.feAngle);

    // Stretching disables sizes and offsets, not the angle.
    dialog.IsStretch->click();
    EXPECT_EQ(senders.back(), dialog.IsStretch);
    for (TFloatEdit *e : {dialog.feSizeU, dialog.feSizeV, dialog.feMoveU, dialog.feMoveV}) EXPECT_FALSE(e->isEnabled());
    EXPECT_TRUE(dialog.feAngle->isEnabled());
    EXPECT_TRUE(dialog.Values().Stretch);
}

TEST_F(Frames, RoomPagesShowAndPlaceCoverings)
{
    ASSERT_EQ(list.rooms.size(), 1u);
    TWallTexturesParamsDlg dialog;
    TRoomPropFrm whole(list, dialog);
    TFloorCeilPropFrm room(list, dialog);
    list.rooms[0]->floorMaterial.Name = QStringLiteral("Oak");
    list.rooms[0]->floorMaterial.SizeU = 0.6L;
    whole.LoadCoverings();
    EXPECT_EQ(whole.UseWallMaterialFrm1->ShownName(), QStringLiteral("Oak"));
    EXPECT_FALSE(whole.UseWallMaterialFrm1->Image1->pixmap().isNull());  // the placeholder
    EXPECT_FALSE(whole.UseWallMaterialFrm1->MaterialCatBtn->isEnabled());

    // No room selected: the room page hides; a selected one shows its name and floor.
    room.ShowSelectedRoom();
    EXPECT_TRUE(room.isHidden());
    list.rooms[0]->selected = true;
    room.ShowSelectedRoom();
    EXPECT_FALSE(room.isHidden());
    EXPECT_EQ(room.UseWallMaterialFrm1->ShownName(), QStringLiteral("Oak"));
    room.RoomName->setCurrentIndex(2);
    room.RoomNameSelect();
    EXPECT_EQ(list.rooms[0]->name, room.RoomName->itemText(2));
    room.explicationCombo->setCurrentIndex(3);
    room.explicationComboSelect();
    EXPECT_EQ(list.roomLabels, 3);

    // The dialog opened on the floor shows 600 and stores 450 as 0.45 m at once.
    QMetaObject::invokeMethod(&dialog, [&] {
        EXPECT_EQ(int(dialog.feSizeU->Value()), 600);
        dialog.feSizeU->WriteValue(450);
        dialog.Button1->click();
    }, Qt::QueuedConnection);
    room.EditPlacement(CoveringKind::Floor);
    EXPECT_NEAR(double(list.rooms[0]->floorMaterial.SizeU), 0.45, 1e-9);
    EXPECT_FALSE(dialog.OnParamsChanged);  // cleared when it closed
}

struct NicheCase {
    bool through, turned;
    float depth;
};

TEST_F(Frames, NicheDepthTakesOneSignRuleWhenInsertedAndEdited)
{
    const NicheCase cases[] = {{true, false, FLT_MAX}, {false, false, 0.1f}, {false, true, -0.1f}};
    for (const NicheCase &c : cases) {
        TOpeningFrame frame(list);
        list.openings.clear();
        frame.HoleCheckBox->setChecked(c.through);
        frame.HoleRotate->setChecked(c.turned);
        CHole2D *o = PlaceFromFrame(frame, 0);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Depth, c.depth) << "inserted, through " << c.through << " turned " << c.turned;
        o->Depth = 0;
        frame.HoleCheckBoxClick();
        EXPECT_EQ(o->Depth, c.depth) << "edited, through " << c.through << " turned " << c.turned;
    }
}

TEST_F(Frames, RefusedHeightReturnsToTheLastAcceptedSizes)
{
    TOpeningFrame frame(list);
    CHole2D *o = PlaceFromFrame(frame, 0);
    ASSERT_TRUE(o);
    // Reaching the 2.8 m wall's top before any change: back to the edits' own 1500 and 0.
    frame.HeightEdit->WriteValue(2900);
    frame.ApplySizes();
    EXPECT_EQ(frame.HeightEdit->Value(), 1500);
    EXPECT_EQ(frame.SillEdit->Value(), 0);
    EXPECT_NEAR(o->ModelHeight, 1.5f, 1e-4);
    EXPECT_EQ(view.messages, 0);

    frame.HeightEdit->WriteValue(2000);
    frame.SillEdit->WriteValue(300);
    frame.ApplySizes();
    EXPECT_NEAR(o->ModelHeight, 2.0f, 1e-4);
    EXPECT_NEAR(o->FloorHeight, 0.3f, 1e-4);
    frame.SillEdit->WriteValue(900);
    frame.ApplySizes();
    EXPECT_EQ(frame.HeightEdit->Value(), 2000);
    EXPECT_EQ(frame.SillEdit->Value(), 300);
    EXPECT_NEAR(o->FloorHeight, 0.3f, 1e-4);
}

TEST_F(Frames, TooWideOpeningIsTakenBackWithAMessage)
{
    TOpeningFrame frame(list);
    CHole2D *o = PlaceFromFrame(frame, 2);
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->Width, 0.9f, 1e-4);
    frame.WidthEdit->WriteValue(5000);
    frame.ApplySizes();
    EXPECT_EQ(view.messages, 1) << view.lastMessage.toStdString();
    EXPECT_EQ(view.lastMessage, QStringLiteral("Превышен максимально допустимый размер"));
    EXPECT_NEAR(o->Width, 0.9f, 1e-4);
    EXPECT_EQ(frame.WidthEdit->Value(), 900);
    EXPECT_GE(o->WallIndex, 0);

    frame.DoorLeftCheck->click();
    EXPECT_TRUE(o->MirrorAlong);
    EXPECT_FALSE(o->MirrorAcross);
}

TEST_F(Frames, InsertModeLeavesPlacedOpeningsAlone)
{
    TOpeningFrame frame(list);
    CHole2D *o = PlaceFromFrame(frame, 1);
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->FloorHeight, 0.8f, 1e-4);
    frame.SetInsertMode(true);
    frame.WidthEdit->WriteValue(600);
    frame.ApplySizes();
    frame.DoorOpenCheck->click();
    EXPECT_NEAR(o->Width, 1.2f, 1e-4);
    EXPECT_FALSE(o->MirrorAcross);
    // A door stands on the floor whatever the sill edit shows.
    frame.SillEdit->WriteValue(700);
    std::unique_ptr<CHole2D> door = frame.MakeOpening(2);
    ASSERT_TRUE(door);
    EXPECT_EQ(door->FloorHeight, 0);
    EXPECT_FALSE(frame.MakeOpening(7));
}

TEST_F(Frames, WallPageEdgeCases)
{
    TWallPropertiesFrame page(list);
    list.SelectWall(0, true);
    list.GetWall(0)->angle = float(-M_PI / 2);
    page.UpdateFromSelection();
    EXPECT_NEAR(page.wallAngle->Value(), 270, 1e-3);
    list.GetWall(0)->angle = 0;
    page.wallWidth->WriteValue(5);
    page.wallWidthExit();
    EXPECT_NEAR(list.GetWallThickness(0), 0.02f, 1e-5);  // 20 mm at least

    TWallsCreateFrame create(list);
    create.startWallWidth->setEditText(QStringLiteral("12000"));
    EXPECT_EQ(create.startWallWidth->currentText(), QStringLiteral("1000"));
    EXPECT_NEAR(list.GetThickness(), 1.0f, 1e-5);

    // "ДЛИНАУГОЛ 1000 90" from a first point: a metre straight up.
    CWallList drawn{&view.services, 0.24f, 2.8f, false, 0};
    drawn.newWallSide = 0;
    drawn.newWallsOnAllLevels = false;
    TWallsCreateFrame console(drawn);
    drawn.SetDrawingMode(true);
    drawn.MouseDown(0, 0, 0, 0);
    drawn.MouseUp(0, 0, 0, 0);
    EXPECT_TRUE(console.RunCommand(QStringLiteral("ДЛИНАУГОЛ 1000 90")));
    ASSERT_EQ(drawn.GetWallCount(), 1);
    EXPECT_NEAR(drawn.GetWall(0)->end.x - drawn.GetWall(0)->start.x, 0, 1e-3);
    EXPECT_NEAR(drawn.GetWall(0)->end.y - drawn.GetWall(0)->start.y, 1, 2e-3);
}
}
