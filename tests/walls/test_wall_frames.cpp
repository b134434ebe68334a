// The wall, opening and covering pages and the texture placement dialog, driven through their
// controls on a fake top view (offscreen).
#include "WidgetTestApplication.h"
#include "TestPaths.h"
#include "WallFixture.h"
#include "catalogue/CatalogueDatabases.h"
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "startup/TextureIndex.h"
#include "walls/DecorCoverings.h"
#include "walls/WallMaterial.h"
#include "walls/ui/DecorChooser.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/WallFrames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cfloat>
#include <functional>
#include <cmath>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace test_wall_frames {
QApplication &App()
{
    return WidgetTestApplication();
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
    EXPECT_TRUE(whole.UseWallMaterialFrm1->MaterialCatBtn->isEnabled());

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

// The offset edit moves the selected openings along their wall, in either mode, never out of the
// wall: a shift past the wall's end is pulled inside, one at which the opening overlaps another
// leaves it where it was. Each change is one undo step.
TEST_F(Frames, OffsetEditKeepsOpeningsInTheirWall)
{
    UndoRedo::CreateUndoStack(100);
    TOpeningFrame frame(list);
    CHole2D *door = PlaceFromFrame(frame, 2);
    ASSERT_TRUE(door);
    EXPECT_EQ(frame.offsetHole->Value(), 1000);
    const float wallLength = list.GetWallLength(0);
    struct Case {
        double typed;
        bool insertMode;
        float low, high;  // where the door may end up
    } cases[] = {
        {2000, false, 2.0f, 2.0f},
        {2500, true, 2.5f, 2.5f},
        {99999, false, 0.001f, wallLength - 0.9f},
        {-500, false, 0.001f, 1.0f},
    };
    std::vector<float> offsets;
    for (const Case &c : cases) {
        frame.SetInsertMode(c.insertMode);
        list.openings[0]->Color = 255;
        door = list.openings[0].get();
        frame.offsetHole->WriteValue(c.typed);
        frame.offsetHoleChange();
        door = list.openings[0].get();
        EXPECT_GE(door->WallIndex, 0) << c.typed;
        EXPECT_GE(door->Offset, c.low - 1e-4f) << c.typed;
        EXPECT_LE(door->Offset, c.high + 1e-4f) << c.typed;
        offsets.push_back(door->Offset);
    }
    // Another opening in the way: the door stays put.
    std::unique_ptr<CHole2D> window = frame.MakeOpening(1);
    ASSERT_TRUE(window);
    window->WallIndex = 0;
    window->Offset = 2.5f;
    window->Pending = window->Placing = false;
    ASSERT_TRUE(window->Place(-1));
    list.openings.push_back(std::move(window));
    list.RebuildAll();
    frame.SetInsertMode(false);
    list.openings[0]->Color = 255;
    const float before = list.openings[0]->Offset;
    frame.offsetHole->WriteValue(2600);
    frame.offsetHoleChange();
    EXPECT_EQ(list.openings[0]->Offset, before);
    // Undo: the refused shift made no step; the last one taken comes back first.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NEAR(list.openings[0]->Offset, offsets[2], 1e-4);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NEAR(list.openings[0]->Offset, offsets[1], 1e-4);
    UndoRedo::DestroyUndoStack();
}

// A wall size over thirty metres (a digit too many) is refused with a message naming the field,
// the walls stay as they were and the page shows them again; thirty metres itself is taken.
TEST_F(Frames, WallPageRefusesSizesOverThirtyMetres)
{
    TWallPropertiesFrame page(list);
    QStringList said;
    SetMessageHook([&](QMessageBox::Icon, const QString &, const QString &text) {
        said << text;
        return int(QMessageBox::Ok);
    });
    list.SelectWall(0, true);
    list.GetWall(0)->rect.SelectPart(1, 0);
    page.UpdateFromSelection();
    ASSERT_TRUE(page.wallLength->isVisibleTo(&page));
    struct TCase {
        const char *label;
        TFloatEdit *TWallPropertiesFrame::*edit;
        void (TWallPropertiesFrame::*exit)();
        std::function<float()> value;
    } const cases[] = {
        {"Толщина:", &TWallPropertiesFrame::wallWidth, &TWallPropertiesFrame::wallWidthExit, [&] { return list.GetWallThickness(0); }},
        {"Длина:", &TWallPropertiesFrame::wallLength, &TWallPropertiesFrame::wallLengthExit, [&] { return list.GetWallLength(0); }},
        {"Высота:", &TWallPropertiesFrame::HeightEdit, &TWallPropertiesFrame::HeightEditExit, [&] { return list.GetWallHeight(0); }}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.label);
        const float before = c.value();
        const double shown = (page.*c.edit)->Value();
        said.clear();
        (page.*c.edit)->WriteValue(99999);
        (page.*(c.exit))();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().contains(QString::fromUtf8("30000 мм"))) << said.first().toStdString();
        EXPECT_TRUE(said.first().contains(QString::fromUtf8(c.label))) << said.first().toStdString();
        EXPECT_FLOAT_EQ(c.value(), before);
        EXPECT_DOUBLE_EQ((page.*c.edit)->Value(), shown);
    }
    said.clear();
    page.HeightEdit->WriteValue(30000);
    page.HeightEditExit();
    EXPECT_TRUE(said.isEmpty());
    EXPECT_NEAR(list.GetWallHeight(0), 30, 1e-4);
    SetMessageHook({});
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

// The default catalogue built with the program, as the program's own, in a data root of its own.
struct DecorFrames : Frames {
    QTemporaryDir root;
    void SetUp() override
    {
        Frames::SetUp();
        UndoRedo::CreateUndoStack(100);
        Paths::SetProgramFolder(root.path());
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), root.path());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        TextureIndex().ScanTextures();
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
        // A window of its own, as the main window's would be: it outlives the frames.
        new TFormDBSelWallMaterial(nullptr);
    }
    void TearDown() override
    {
        delete TFormDBSelWallMaterial::Existing();
        Catalogue::CloseCatalogueDatabases();
        UndoRedo::DestroyUndoStack();
    }
    // The chooser as the frame's catalogue button opens it, on the named decor's row.
    static TFormDBSelWallMaterial &Open(TUseWallMaterialFrm &frame)
    {
        frame.MaterialCatBtn->click();
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        EXPECT_TRUE(chooser && chooser->isVisible());
        return *chooser;
    }
    static void Pick(TFormDBSelWallMaterial &chooser, const QString &name)
    {
        chooser.SelectMaterial(name);
        ASSERT_TRUE(chooser.CurrentRow());
        ASSERT_EQ(chooser.CurrentRow()->GetName(), name);
        chooser.SelectButton->click();
    }
    static QImage Picture(const TUseWallMaterialFrm &frame) { return frame.Image1->pixmap().toImage(); }
};

// The whole-plan page: the chooser lists the decors folder by folder with their pictures, and a
// pick dresses every room or wall part in one undo step, its picture and name in the frame.
TEST_F(DecorFrames, ChooserDressesThePlanInOneStep)
{
    TWallTexturesParamsDlg dialog;
    TRoomPropFrm page(list, dialog);
    page.LoadCoverings();
    const QImage placeholder = Picture(*page.UseWallMaterialFrm1);
    TFormDBSelWallMaterial &chooser = Open(*page.UseWallMaterialFrm1);
    ASSERT_EQ(chooser.FolderTree->topLevelItemCount(), 3);
    chooser.FolderTree->setCurrentItem(chooser.FolderTree->topLevelItem(1));
    ASSERT_EQ(chooser.MaterialList->count(), 10);  // the floors
    EXPECT_EQ(chooser.MaterialList->item(0)->text(), QStringLiteral("Паркет дуб"));
    EXPECT_FALSE(chooser.MaterialList->item(0)->icon().isNull());

    const QByteArray before = list.Image();
    Pick(chooser, QStringLiteral("Паркет дуб"));
    for (const auto &room : list.rooms) {
        EXPECT_EQ(room->floorMaterial.Name, QStringLiteral("Паркет дуб"));
        EXPECT_EQ(room->floorElem.name, QStringLiteral("Паркет дуб"));
        EXPECT_EQ(room->floorElem.texture, QStringLiteral("floor01.jpg"));
    }
    EXPECT_EQ(page.UseWallMaterialFrm1->ShownName(), QStringLiteral("Паркет дуб"));
    const QImage parquet = Picture(*page.UseWallMaterialFrm1);
    EXPECT_NE(parquet, placeholder);
    // A textured decor shows its texture, a plain one its colour.
    EXPECT_NE(parquet.pixel(5, 5), parquet.pixel(40, 30));

    // The same chooser now serves the walls' frame.
    Open(*page.UseWallMaterialFrm3);
    EXPECT_EQ(chooser.CallbackOwner(), page.UseWallMaterialFrm3);
    Pick(chooser, QStringLiteral("Стена кирпич"));
    ForEachWallPart(list, [&](int w, int e, int k) {
        WallMaterial m;
        list.GetWallPartMaterial(w, e, k, m);
        EXPECT_EQ(m.Name, QStringLiteral("Стена кирпич"));
        EXPECT_EQ(list.GetWall(w)->rect.GetEdge(e).GetPartElemMat(k).name, QStringLiteral("Стена кирпич"));
    });
    EXPECT_EQ(list.rooms[0]->floorMaterial.Name, QStringLiteral("Паркет дуб"));
    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(list.Image(), before);
    EXPECT_FALSE(UndoRedo::CanUndo());
}

// A frame that has gone is never called by the chooser it opened.
TEST_F(DecorFrames, ChooserForgetsAFrameThatWent)
{
    auto frame = std::make_unique<TUseWallMaterialFrm>();
    int calls = 0;
    frame->OnMaterialSelected = [&](Catalogue::TDBRowWallMaterial *) { ++calls; };
    TFormDBSelWallMaterial &chooser = Open(*frame);
    Pick(chooser, QStringLiteral("Потолок серый"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame->ShownName(), QStringLiteral("Потолок серый"));
    frame.reset();
    EXPECT_EQ(chooser.CallbackOwner(), nullptr);
    chooser.SelectButton->click();
    EXPECT_EQ(calls, 1);

    // A name the catalogue lacks keeps its text and shows the placeholder.
    TUseWallMaterialFrm other;
    other.ShowMaterial(QStringLiteral("Нет такого"));
    EXPECT_EQ(other.MaterialName->text(), QStringLiteral("Нет такого"));
    EXPECT_EQ(Picture(other), DecorPicture(Catalogue::CatalogueDatabases(), QString()));
}

// Dressing a cabinet's faces, the chooser offers the board decors (the plate catalogue's folders
// and plates); a plate reaches the receiver as its face's render material with the plate's
// texture placement. The next opener of the walls' kind gets the decors of walls again.
TEST_F(DecorFrames, ChooserOffersBoardDecorsForCabinetFaces)
{
    TFormDBSelWallMaterial &chooser = *TFormDBSelWallMaterial::Existing();
    Catalogue::TDBRowWallMaterial *chosen = nullptr;
    chooser.SetCallback([&](Catalogue::TDBRowWallMaterial *row) { chosen = row; }, this);
    chooser.Boards = true;
    chooser.SelectMaterial(QStringLiteral("Дуб сонома"));
    QStringList folders;
    for (QTreeWidgetItemIterator it(chooser.FolderTree); *it; ++it) folders << (*it)->text(0);
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.mid(0, 2), (QStringList{QStringLiteral("ЛДСП"), QStringLiteral("Древесные декоры")}));
    EXPECT_FALSE(folders.contains(QStringLiteral("Стены")));
    ASSERT_TRUE(chooser.FolderTree->currentItem());
    EXPECT_EQ(chooser.FolderTree->currentItem()->text(0), QStringLiteral("Древесные декоры"));
    ASSERT_TRUE(chooser.MaterialList->currentItem());
    EXPECT_EQ(chooser.MaterialList->currentItem()->text(), QStringLiteral("Дуб сонома 16 мм"));
    EXPECT_FALSE(chooser.MaterialList->currentItem()->icon().isNull());
    chooser.SelectButton->click();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), QStringLiteral("Дуб сонома"));
    EXPECT_EQ(chosen->Color, QStringLiteral("Дуб сонома"));
    EXPECT_DOUBLE_EQ(chosen->Width, 0.8);
    EXPECT_DOUBLE_EQ(chosen->Height, 0.8);

    TUseWallMaterialFrm walls;
    Open(walls);
    EXPECT_FALSE(chooser.Boards);
    ASSERT_EQ(chooser.FolderTree->topLevelItemCount(), 3);
    EXPECT_EQ(chooser.FolderTree->topLevelItem(0)->text(0), QStringLiteral("Стены"));
}

// The room page dresses the selected rooms only; without the regime's covering feature its
// covering controls and the ceiling group hide. The render material editor, when the program
// has one, gives the selected rooms its colours.
TEST_F(DecorFrames, RoomPageDressesSelectedRoomsAndFollowsTheRegime)
{
    AddLoop(list, {{4, 0}, {7, 0}, {7, 3}, {4, 3}});
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 2u);
    TWallTexturesParamsDlg dialog;
    TFloorCeilPropFrm page(list, dialog);
    list.rooms[1]->selected = true;
    page.ShowSelectedRoom();
    Pick(Open(*page.UseWallMaterialFrm2), QStringLiteral("Потолок голубой"));
    EXPECT_EQ(list.rooms[1]->ceilMaterial.Name, QStringLiteral("Потолок голубой"));
    EXPECT_TRUE(list.rooms[0]->ceilMaterial.Name.isEmpty());

    // No editor: the picture does nothing. An editor that answers OK recolours the element.
    const ElemMat blue = list.rooms[1]->ceilElem;
    page.EditElement(CoveringKind::Ceiling);
    EXPECT_EQ(list.rooms[1]->ceilElem, blue);
    page.EditRenderMaterial = [](ElemMat &e) {
        e.diffuse_r = 1;
        e.name = QStringLiteral("Другое имя");
        return true;
    };
    page.EditElement(CoveringKind::Ceiling);
    EXPECT_EQ(list.rooms[1]->ceilElem.diffuse_r, 1);
    EXPECT_EQ(list.rooms[1]->ceilElem.name, blue.name);
    EXPECT_NE(list.rooms[0]->ceilElem.diffuse_r, 1);
    page.EditRenderMaterial = [](ElemMat &e) {
        e.diffuse_r = 0;
        return false;
    };
    page.EditElement(CoveringKind::Ceiling);
    EXPECT_EQ(list.rooms[1]->ceilElem.diffuse_r, 1);

    page.show();
    page.ShowCoverings(false);
    EXPECT_FALSE(page.UseWallMaterialFrm1->isVisible());
    EXPECT_FALSE(page.UseWallMaterialFrm2->isVisible());
    EXPECT_FALSE(page.GroupBox2->isVisible());
    EXPECT_TRUE(page.GroupBox1->isVisible());
    EXPECT_TRUE(page.RoomName->isVisible());
    page.ShowCoverings(true);
    EXPECT_TRUE(page.UseWallMaterialFrm2->isVisible());
}

// The opening page: its kind list follows the kind shown, the reveal covering comes from the
// chooser for the selected openings, Cancel puts back what the opening was when it was shown.
TEST_F(DecorFrames, OpeningPageKindListCoveringAndCancel)
{
    TOpeningFrame frame(list);
    EXPECT_EQ(frame.HoleType->count(), 4);
    EXPECT_TRUE(frame.HoleType->isHidden());
    for (QWidget *w : std::initializer_list<QWidget *>{frame.ApplyButton, frame.CancelButton, frame.UseWallMaterialFrm1})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(frame.materialBtn->isHidden());
    const std::pair<int, int> kinds[] = {{0, 0}, {1, 2}, {2, 1}, {3, 1}};
    for (const auto &[kind, item] : kinds) {
        frame.SetHoleKind(kind);
        EXPECT_EQ(frame.HoleType->currentIndex(), item) << kind;
    }

    CHole2D *door = PlaceFromFrame(frame, 2);
    ASSERT_TRUE(door);
    // While inserting, a chosen covering touches no placed opening.
    frame.SetInsertMode(true);
    Pick(Open(*frame.UseWallMaterialFrm1), QStringLiteral("Стена камень"));
    EXPECT_TRUE(door->Material.Name.isEmpty());
    frame.SetInsertMode(false);
    Pick(Open(*frame.UseWallMaterialFrm1), QStringLiteral("Стена камень"));
    EXPECT_EQ(door->Material.Name, QStringLiteral("Стена камень"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(list.openings[0]->Material.Name.isEmpty());
    door = list.openings[0].get();
    door->Color = 255;
    frame.SetInsertMode(false);

    frame.WidthEdit->WriteValue(800);
    frame.HeightEdit->WriteValue(2000);
    frame.ApplySizes();
    EXPECT_NEAR(door->Width, 0.8f, 1e-4);
    frame.CancelButton->click();
    EXPECT_NEAR(door->Width, 0.9f, 1e-4);
    EXPECT_NEAR(door->ModelHeight, 2.1f, 1e-4);
    EXPECT_EQ(frame.WidthEdit->Value(), 900);
    EXPECT_GE(door->WallIndex, 0);

    // The material button hands over the selected opening's model, only one with a scene node.
    std::vector<CHole2D *> handed;
    frame.OnModelMaterials = [&](CHole2D &o) { handed.push_back(&o); };
    frame.materialBtn->click();
    EXPECT_TRUE(handed.empty());
    door->NodeKey = 7;
    frame.materialBtn->click();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], door);
}

// The wall page's covering is the selected part's: off without one; a catalogue pick covers
// that part alone in one undo step, the placement dialog sets its texture as typed.
TEST_F(DecorFrames, WallPageCoversTheSelectedPart)
{
    TWallTexturesParamsDlg dialog;
    TWallPropertiesFrame page(list);
    page.PlacementDialog = &dialog;
    page.UpdateFromSelection();
    EXPECT_FALSE(page.UseWallMaterialFrm1->isEnabled());
    list.SelectWall(2, true);
    list.GetWall(2)->rect.SelectPart(1, 0);
    page.UpdateFromSelection();
    ASSERT_TRUE(page.UseWallMaterialFrm1->isEnabled());

    Pick(Open(*page.UseWallMaterialFrm1), QStringLiteral("Стена кирпич"));
    int covered = 0;
    ForEachWallPart(list, [&](int w, int e, int k) {
        WallMaterial m;
        list.GetWallPartMaterial(w, e, k, m);
        covered += m.Name == QStringLiteral("Стена кирпич");
        EXPECT_EQ(m.Name == QStringLiteral("Стена кирпич"), w == 2 && e == 1 && k == 0) << w << ' ' << e << ' ' << k;
    });
    EXPECT_EQ(covered, 1);

    QMetaObject::invokeMethod(&dialog, [&] {
        dialog.feSizeU->WriteValue(450);
        dialog.Button1->click();
    }, Qt::QueuedConnection);
    page.EditPlacement();
    WallMaterial placed;
    list.GetWallPartMaterial(2, 1, 0, placed);
    EXPECT_NEAR(double(placed.SizeU), 0.45, 1e-9);
    EXPECT_EQ(placed.Name, QStringLiteral("Стена кирпич"));
    EXPECT_EQ(list.GetWall(2)->rect.GetEdge(1).GetPartElemMat(0).name, QStringLiteral("Стена кирпич"));

    ASSERT_TRUE(UndoRedo::Undo());
    list.GetWallPartMaterial(2, 1, 0, placed);
    EXPECT_TRUE(placed.Name.isEmpty());
}

// Each drawing button takes the new-wall element afresh from the render material that the
// new-wall covering names; a name the catalogue lacks keeps the element as it was.
TEST_F(DecorFrames, DrawingButtonsLoadTheNewWallElementByName)
{
    const WallMaterial keptMaterial = DefaultWallMaterial();
    const ElemMat keptElem = DefaultWallElem();
    const Catalogue::TDBRowMaterial *render = nullptr;
    for (const Catalogue::TDBRowMaterial *r : Catalogue::CatalogueDatabases()->TableMaterials->Rows)
        if (!render && !r->GetName().isEmpty()) render = r;
    ASSERT_TRUE(render);
    TWallsCreateFrame create(list);
    ElemMat stale;
    stale.name = QStringLiteral("stale");
    stale.diffuse_r = 0.25f;
    for (QToolButton *b : {create.btnManyWalls, create.btnParallelWall, create.btnPerpendikWall, create.btnPartition, create.btnBeam}) {
        DefaultWallMaterial().Color = render->GetName();
        DefaultWallElem() = stale;
        b->click();
        EXPECT_EQ(DefaultWallElem(), ToElemMat(*render)) << b->objectName().toStdString();
        DefaultWallMaterial().Color = QStringLiteral("no such render material");
        DefaultWallElem() = stale;
        b->click();
        EXPECT_EQ(DefaultWallElem(), stale) << b->objectName().toStdString();
    }
    create.ReleaseButtons();
    DefaultWallMaterial() = keptMaterial;
    DefaultWallElem() = keptElem;
}

// "Создать на основе файла": the picture becomes a textured decor that dresses what the frame
// dresses, in one undo step; a picture that does not read is said and makes nothing. A press in
// the list picks, as the button does.
TEST_F(DecorFrames, ADecorMadeFromAPictureDressesThePlanAndABadPictureIsSaid)
{
    TWallTexturesParamsDlg dialog;
    TRoomPropFrm page(list, dialog);
    page.LoadCoverings();
    TFormDBSelWallMaterial &chooser = Open(*page.UseWallMaterialFrm1);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(250, 10, 10));
    const QString file = root.path() + QStringLiteral("/Красный пол.bmp");
    ASSERT_TRUE(image.save(file, "BMP"));
    QStringList said;
    const TMessageHook previous = SetMessageHook([&](QMessageBox::Icon, const QString &, const QString &text) {
        said << text;
        return int(QMessageBox::Ok);
    });
    QString asked = file;
    chooser.AskPictureFile = [&](QWidget *) { return asked; };
    const unsigned decors = Catalogue::CatalogueDatabases()->TableWallMaterials->Count();
    chooser.Panel2->click();
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
    for (const auto &room : list.rooms) EXPECT_EQ(room->floorMaterial.Name, QStringLiteral("Красный пол"));
    EXPECT_EQ(page.UseWallMaterialFrm1->ShownName(), QStringLiteral("Красный пол"));
    EXPECT_EQ(Picture(*page.UseWallMaterialFrm1).pixel(4, 4), qRgb(250, 10, 10));
    ASSERT_TRUE(chooser.MaterialList->currentItem());
    EXPECT_EQ(chooser.MaterialList->currentItem()->text(), QStringLiteral("Красный пол"));
    EXPECT_TRUE(QFileInfo::exists(TTextureIndex::TextureFolder() + QStringLiteral("/Красный пол.bmp")));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NE(list.rooms[0]->floorMaterial.Name, QStringLiteral("Красный пол"));

    // A press on a decor of the list picks it.
    chooser.SelectMaterial(QStringLiteral("Паркет дуб"));
    QListWidgetItem *parquet = chooser.MaterialList->currentItem();
    ASSERT_TRUE(parquet);
    QTest::mouseClick(chooser.MaterialList->viewport(), Qt::LeftButton, {}, chooser.MaterialList->visualItemRect(parquet).center());
    EXPECT_EQ(list.rooms[0]->floorMaterial.Name, QStringLiteral("Паркет дуб"));

    asked = root.path() + QStringLiteral("/нет такого.bmp");
    chooser.Panel2->click();
    EXPECT_EQ(said, QStringList({QStringLiteral("Не удалось прочитать картинку")}));
    EXPECT_EQ(Catalogue::CatalogueDatabases()->TableWallMaterials->Count(), decors + 1);
    EXPECT_EQ(list.rooms[0]->floorMaterial.Name, QStringLiteral("Паркет дуб"));
    // Cancelled: nothing.
    asked.clear();
    chooser.Panel2->click();
    EXPECT_EQ(said.size(), 1);
    SetMessageHook(previous);
}

} // namespace test_wall_frames
