// The facial fitting frame over real handles on a cabinet side.
#include "FittingsFixture.h"

#include "fittings/ui/FacialFittingFrame.h"
#include "fittings/ui/BuckleFittingFrame.h"
#include "fittings/ui/FittingChooser.h"
#include "fittings/ui/FittingUnits.h"

#include <QComboBox>
#include <functional>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace test_facial_frame {

class FacialFrame : public FittingsFixture {
protected:
    // Puts n fittings of type 1 on the same figure of the left side. Each call builds another
    // cabinet and points Left, Right and Bottom at it, so a test calls this once. The at() calls
    // throw if the side has no plane or figure, instead of reading past the end.
    std::vector<TMasterFurniture *> Handles(int n)
    {
        BuildCabinet();
        auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
        std::vector<TInfoPlane *> faces;
        Info(Left)->CollectPlanes(faces, 0x1, true);
        std::vector<TMasterFurniture *> out;
        for (int i = 0; i < n; ++i) out.push_back(new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get()));
        return out;
    }
    Fittings::TFrameMatFurnitureFacial Frame;
};

TEST_F(FacialFrame, OffsetsReadAndShowInMillimetresOrPercent)
{
    // The sign of the result carries the unit: 25 mm reads as 0.025 metres, 25 percent as -0.25.
    struct TRead {
        double Value;
        int Unit;
        double Offset;
    } reads[] = {{25, 0, 0.025}, {25, 1, -0.25}, {100, 0, 0.1}};
    for (const TRead &r : reads) {
        Frame.cbMoveDimX->setCurrentIndex(r.Unit);
        // Qt emits activated only when a user chooses an entry, not on setCurrentIndex, so the
        // test sends it by hand.
        Frame.cbMoveDimX->activated(r.Unit);
        Frame.feMoveX->setValue(r.Value);
        EXPECT_DOUBLE_EQ(Frame.GetOffsetX(), r.Offset) << r.Value;
    }
    TMasterFurniture *m = Handles(1).front();
    // Millimetres show as whole numbers: 12.6 becomes 13, but 62.5 becomes 62, so an exact half
    // does not go up here. A negative offset shows as a positive percentage, and 0 opens in
    // percent.
    struct TShow {
        double Offset;
        double Shown;
        int Unit;
    } shows[] = {{0.0126, 13, 0}, {0.0625, 62, 0}, {-0.3, 30, 1}, {0, 0, 1}};
    for (const TShow &s : shows) {
        m->FOffsetX = s.Offset;
        m->FOffsetY = s.Offset;
        Frame.SetFitting(Info(Left), m);
        EXPECT_DOUBLE_EQ(Frame.feMoveX->value(), s.Shown) << s.Offset;
        EXPECT_EQ(Frame.cbMoveDimX->currentIndex(), s.Unit) << s.Offset;
        EXPECT_DOUBLE_EQ(Frame.feMoveY->value(), s.Shown) << s.Offset;
    }
    // The turn goes in as radians, shows as degrees and must come back from the frame as radians.
    m->SetRotation(std::numbers::pi / 2);
    Frame.SetFitting(Info(Left), m);
    EXPECT_NEAR(Frame.feRotate->value(), 90, 1e-9);
    EXPECT_NEAR(Frame.GetRotation(), std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(Frame.GetTypePlace(), 3);
}

TEST_F(FacialFrame, FieldsThatDifferAreLeftAloneWhenAnotherIsApplied)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    // X offsets and turns are made different while the Y offsets stay alike, so only the Y field
    // has one value to show and stays enabled.
    two[0]->SetOffsetX(0.1);
    two[1]->SetOffsetX(0.2);
    two[0]->SetRotation(0.5);
    two[1]->SetRotation(0.7);
    Frame.SetFittings(Info(Left), two);
    EXPECT_FALSE(Frame.feMoveX->isEnabled());
    EXPECT_FALSE(Frame.feRotate->isEnabled());
    EXPECT_TRUE(Frame.feMoveY->isEnabled());
    // The unit is set explicitly because an offset of 0 opens in percent, where 50 would be read
    // as -0.5 instead of 0.05.
    Frame.cbMoveDimY->setCurrentIndex(0);
    Frame.feMoveY->setValue(50);
    Frame.ApplyChanges();
    for (TMasterFurniture *m : two) EXPECT_NEAR(m->FOffsetY, 0.05, 1e-9);
    // A disabled field must not be written back: one value applied to both fittings would
    // overwrite the offset or turn of at least one of them.
    EXPECT_DOUBLE_EQ(two[0]->FOffsetX, 0.1);
    EXPECT_DOUBLE_EQ(two[1]->FOffsetX, 0.2);
    EXPECT_DOUBLE_EQ(two[0]->FRotation, 0.5);
    EXPECT_DOUBLE_EQ(two[1]->FRotation, 0.7);
    // One undo step takes the Y offsets back.
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Изменение параметров фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    for (TMasterFurniture *m : two) EXPECT_NE(m->FOffsetY, 0.05);
}

TEST_F(FacialFrame, APlacementWithoutAnEntryIsKept)
{
    TMasterFurniture *m = Handles(1).front();
    // The placement box has no entry for this value, so the frame reports 0 and disables the box.
    m->FPlacement = 2;
    Frame.SetFitting(Info(Left), m);
    EXPECT_EQ(Frame.GetTypePlace(), 0);
    EXPECT_FALSE(Frame.cbTypePlace->isEnabled());
    Frame.feMoveX->setValue(40);
    Frame.ApplyChanges();
    // Applying another field must not store that reported 0 over the placement the fitting had.
    EXPECT_EQ(m->FPlacement, 2);
}

TEST_F(FacialFrame, DeletingTwoIsOneUndoStep)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    // The checks below are relative to this count, so they hold however many fittings are attached
    // at the start.
    const std::size_t before = TMasterFurniture::AttachedMasters().size();
    int deleted = 0;
    Frame.OnDeleted = [&] { ++deleted; };
    Frame.SetFittings(Info(Left), two);
    Frame.btnDeleteClick();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(Frame.FFittings.empty());
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), before - 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), before);
    // Nothing is left after a single undo, so both deletions shared one step and creating the
    // handles had recorded none.
    EXPECT_FALSE(UndoRedo::CanUndo());
}

}

namespace test_facial_frame {

// Corners of the face rectangle as pixels: a press on one flips the reverse flags it stands for.
TEST_F(FacialFrame, APressOnACornerFlipsTheReverseItStandsFor)
{
    TMasterFurniture *m = Handles(1).front();
    Frame.SetFitting(Info(Left), m);
    D3DVECTOR corners[4];
    ASSERT_TRUE(Frame.MarkerCorners(corners));
    // A view looking along x: pixels from y and z, 1000 to the metre.
    Frame.Project = [](const D3DVECTOR &p, float &sx, float &sy) {
        // The side's large faces are perpendicular to x, so y and z alone place a corner: 0.016
        // metres is 16 pixels.
        sx = p.z * 1000;
        sy = p.y * 1000;
        return true;
    };
    // Reads the corners by reference, so each press aims at their latest positions. The rounding
    // matches the whole pixels a mouse reports.
    const auto press = [&](int corner, int dx = 0) {
        return Frame.ClickMarkers(0, int(std::lround(corners[corner].z * 1000)) + dx, int(std::lround(corners[corner].y * 1000)));
    };
    // The presses act in sequence on one fitting, starting from no reverse. Corner 1 flips X on
    // and then off, corner 2 flips Y on, corner 3 flips both (X on, Y off), and corner 0 flips
    // neither but still counts as a hit. Reordering the rows changes the expected flags.
    struct TCase {
        int Corner;
        bool X, Y;
    } cases[] = {{1, true, false}, {1, false, false}, {2, false, true}, {3, true, false}, {0, true, false}};
    for (const TCase &c : cases) {
        EXPECT_TRUE(press(c.Corner)) << c.Corner;
        EXPECT_EQ(m->FReverseX, c.X) << c.Corner;
        EXPECT_EQ(m->FReverseY, c.Y) << c.Corner;
        // The corners are read again after each press, so the next one does not aim at positions
        // from before the flip.
        ASSERT_TRUE(Frame.MarkerCorners(corners));
    }
    // At 1000 pixels to the metre, 40 pixels is 0.04 metres away from corner 0.
    EXPECT_FALSE(press(0, 40)); // beside every corner
    EXPECT_FALSE(Frame.ClickMarkers(1, 0, 0));
}

}

namespace test_facial_frame {

TEST_F(FacialFrame, MovingToTheOtherSideIsOneUndoStepForEveryShownFitting)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    Frame.SetFittings(Info(Left), two);
    TInfoFigure *face = two[0]->FFigures.at(0);
    // The side's thickness lies along x, so x alone tells on which of its two faces a fitting
    // stands.
    const float before = HoleInWorld(two[0]).x;
    Frame.sbChangeCourseClick();
    // Both stand on the other face of the side now, 0.016 away.
    for (TMasterFurniture *m : two) {
        EXPECT_NE(m->FFigures.at(0), face);
        // The absolute value is taken because the direction of the move depends on which face the
        // fittings started on.
        EXPECT_NEAR(std::fabs(HoleInWorld(m).x - before), 0.016f, 1e-4);
    }
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Изменение положения фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    for (TMasterFurniture *m : two) {
        // The position is read only after Rebind, here and after the redo, so that it is taken
        // from the binding the restored tree gives.
        m->Rebind(false);
        EXPECT_NEAR(HoleInWorld(m).x, before, 1e-4);
    }
    // One undo has emptied the stack, so moving two fittings made one step.
    EXPECT_FALSE(UndoRedo::CanUndo());
    ASSERT_TRUE(UndoRedo::Redo());
    for (TMasterFurniture *m : two) {
        m->Rebind(false);
        EXPECT_NEAR(std::fabs(HoleInWorld(m).x - before), 0.016f, 1e-4);
    }
}

TEST_F(FacialFrame, BothFittingFramesStandTheirPicture110SquareCentredBesideTheValues)
{
    Fittings::TFrameMatFurnitureBuckle buckle;
    struct TFrameParts {
        QWidget *Frame, *Panel, *Picture, *Button;
        // The two frames are different classes, so each one's FrameResize is called through a
        // stored function.
        std::function<void()> Resize;
    };
    const TFrameParts frames[] = {
        {&Frame, Frame.plPreview, Frame.imPreview, Frame.plChange, [&] { Frame.FrameResize(); }},
        {&buckle, buckle.plPreview, buckle.imPreview, buckle.plChange, [&] { buckle.FrameResize(); }}};
    for (const TFrameParts &f : frames) {
        f.Frame->show();
        f.Frame->resize(400, 10);
        // Qt raises a requested height of 10 to the smallest the frame allows, which is what
        // height() then returns.
        const int lowest = f.Frame->height(); // the values need more than the picture
        // Neighbouring values give both an even and an odd amount of free height, which is where
        // the centring has to round.
        for (const int extra : {0, 1, 51, 52}) {
            f.Frame->resize(400, std::max(lowest, 150) + extra);
            f.Resize();
            // The picture is centred in the height above the button. With 161 free, the top is
            // (161 - 110) / 2 = 25 and the spare pixel goes below, leaving 26.
            const int free = f.Frame->height() - f.Button->height();
            ASSERT_GT(free, 110);
            EXPECT_EQ(f.Panel->width(), 114) << extra;
            // Halves go toward the top.
            EXPECT_EQ(f.Picture->geometry(), QRect(0, (free - 110) / 2, 110, 110)) << extra;
            // Qt's bottom() is top + height - 1, the last row inside the rectangle, hence the 1.
            EXPECT_EQ(f.Button->geometry().bottom(), f.Frame->height() - 1) << extra;
        }
    }
    // Low enough, the picture is a square as high as the room above the button.
    QWidget panel, picture(&panel), button(&panel);
    button.setFixedHeight(20);
    Fittings::LayOutPicturePanel(100, &panel, &picture, &button);
    // 100 less the button's 20 leaves 80, below the full 110, so the panel and picture both shrink
    // to 80 with no margin.
    EXPECT_EQ(panel.width(), 80);
    EXPECT_EQ(picture.geometry(), QRect(0, 0, 80, 80));
    Fittings::LayOutPicturePanel(130, &panel, &picture, &button);
    // 130 - 20 is exactly 110: the picture has its full size and the panel is still no wider than
    // it.
    EXPECT_EQ(panel.width(), 110);
    Fittings::LayOutPicturePanel(131, &panel, &picture, &button);
    // One pixel more, 111, and the panel takes its full width of 114, 4 wider than the picture.
    EXPECT_EQ(panel.width(), 114);
}

TEST_F(FacialFrame, ItsOwnReplaceOffersFacialFittingsAndTheShownOnesTakeThePick)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    auto *knob = AddFitting(QStringLiteral("Кнопка"), 1, 0);
    Frame.SetFittings(Info(Left), two);
    int changed = 0;
    Frame.OnChanged = [&] { ++changed; };
    EXPECT_EQ(Frame.btnChange->text(), QStringLiteral("Заменить на...."));
    Frame.btnChange->click();
    // An assertion, not an expectation, because the lines below use the pointer.
    ASSERT_NE(Frame.Chooser, nullptr);
    EXPECT_TRUE(Frame.Chooser->isVisible());
    // Stands in for the user's choice in the chooser; the frame has to pass it on to every fitting
    // it shows.
    Frame.Chooser->FittingPicked(knob);
    EXPECT_EQ(Frame.GetFurnitureName(), QStringLiteral("Кнопка"));
    for (TMasterFurniture *m : two) EXPECT_EQ(m->FName, QStringLiteral("Кнопка"));
    EXPECT_GE(changed, 1);
    Frame.OnFittingChosen(nullptr); // nothing chosen: nothing changes
    EXPECT_EQ(Frame.GetFurnitureName(), QStringLiteral("Кнопка"));
    // The chooser goes before the catalogue the fixture closes.
    delete Frame.Chooser;
    Frame.Chooser = nullptr;
}

}

namespace test_facial_frame {

// Both fitting frames replace the shown fittings as one undo step: undo gives the tree's image
// from before it (the old fittings' names and objects), redo the one after.
TEST_F(FacialFrame, ReplacingInEitherFrameIsOneUndoStepBackAndForth)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    auto *knob = AddFitting(QStringLiteral("Кнопка"), 1, 0);
    auto *dowel = AddFitting(QStringLiteral("Шкант"), 0, 0);
    auto *confirmat = AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    std::vector<TMasterFurniture *> dowels;
    // The dowels stand on a joint and the handles on a face, so both kinds of fitting go through
    // the same undo checks.
    for (int i = 0; i < 2; ++i) dowels.push_back(new TMasterFurniture(tree, dowel, BottomJoint()));
    Fittings::TFrameMatFurnitureBuckle buckle;
    buckle.FillCatalogue();
    // Joins each name with its node key, so the undo has to bring back the tree object as well as
    // the name.
    const auto names = [](const std::vector<TMasterFurniture *> &list) {
        QStringList out;
        for (TMasterFurniture *m : list) out << m->FName + QLatin1Char('/') + QString::number(m->FNodeKey);
        return out;
    };
    // The rows depend on their order. The first ends, after its redo, with both handles named
    // "Кнопка", which is what makes the second row's pick of "Ручка" a real change. Each Replace
    // shows the fittings again first, so the frame works from their present state.
    struct TCase {
        const char *What;
        std::vector<TMasterFurniture *> *Fittings;
        std::function<void()> Replace;
        QString Name;
    } cases[] = {
        {"facial chooser", &two, [&] { Frame.SetFittings(Info(Left), two); Frame.OnFittingChosen(knob); }, QStringLiteral("Кнопка")},
        {"facial list", &two,
         [&] {
             Frame.SetFittings(Info(Left), two);
             // Choosing from the list is imitated by sending activated with the entry's index,
             // since Qt does not emit it for changes made by code.
             Frame.cbFurnitures->activated(Frame.cbFurnitures->findText(QStringLiteral("Ручка")));
         },
         QStringLiteral("Ручка")},
        {"fastening", &dowels, [&] { buckle.SetFittings(dowels); buckle.OnFittingChosen(confirmat); }, QStringLiteral("Конфирмат")},
    };
    for (TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const QByteArray before = Image();
        const QStringList old = names(*c.Fittings);
        const uint64_t mark = UndoRedo::GetUndoStack()->StateMark();
        c.Replace();
        // Asserted before any undo: if the replacement had recorded no step, Undo would act on
        // whatever lay on the stack before it.
        ASSERT_NE(UndoRedo::GetUndoStack()->StateMark(), mark);
        for (TMasterFurniture *m : *c.Fittings) EXPECT_EQ(m->FName, c.Name);
        EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Замена фурнитуры"));
        const QByteArray after = Image();
        const QStringList changed = names(*c.Fittings);
        ASSERT_NE(after, before);
        ASSERT_TRUE(UndoRedo::Undo());
        // Compared as a bool, so a failure does not print both whole images.
        EXPECT_TRUE(Image() == before);
        EXPECT_EQ(names(*c.Fittings), old);
        ASSERT_TRUE(UndoRedo::Redo());
        EXPECT_TRUE(Image() == after);
        EXPECT_EQ(names(*c.Fittings), changed);
    }
    delete Frame.Chooser;
    Frame.Chooser = nullptr;
}

}

namespace test_facial_frame {

// The rows the frame keeps hidden and their captions; the segments box takes its caption on the
// first refresh, and a negative count is never applied.
TEST_F(FacialFrame, HiddenRowsCarryTheirCaptionsAndANegativeCountIsNotApplied)
{
    // Collects the captions in the order the labels are found in the panel, so the expected lists
    // depend on that order too.
    const auto labels = [](QWidget *panel) {
        QStringList out;
        for (QLabel *l : panel->findChildren<QLabel *>()) out << l->text();
        return out;
    };
    const struct {
        QWidget *Panel;
        QStringList Texts;
    } hidden[] = {
        {Frame.plName, {QStringLiteral("Наименование")}},
        {Frame.plMoveZ, {QStringLiteral("Смещение Z"), QStringLiteral("мм")}},
    };
    for (const auto &h : hidden) {
        // isHidden tells whether the row itself was hidden. isVisible would be false for every row
        // as long as the frame is not shown.
        EXPECT_TRUE(h.Panel->isHidden()) << h.Panel->objectName().toStdString();
        EXPECT_EQ(labels(h.Panel), h.Texts);
    }
    EXPECT_TRUE(Frame.plCount->isHidden());
    EXPECT_EQ(Frame.feCount->suffix(), QStringLiteral(" штук"));
    EXPECT_TRUE(Frame.gbPlace->isHidden());
    EXPECT_EQ(Frame.gbPlace->title(), QStringLiteral("Размещение на сегменте"));
    EXPECT_NE(Frame.lbPlace, nullptr);

    std::vector<TMasterFurniture *> one = Handles(1);
    Frame.SetFittings(Info(Left), one);
    // Saves a picture of the frame only when the variable names a folder; otherwise the test
    // writes nothing.
    if (const QString folder = qEnvironmentVariable("NK3D_FITTINGS_PICTURES"); !folder.isEmpty()) {
        Frame.resize(420, 240);
        Frame.grab().save(folder + QStringLiteral("/8-facial-frame.png"));
    }
    EXPECT_EQ(Frame.gbPlace->title(), QStringLiteral("Сегменты"));
    EXPECT_TRUE(Frame.gbPlace->isHidden());
    EXPECT_FALSE(Frame.Panel7->isHidden());
    int changed = 0;
    Frame.OnChanged = [&] { ++changed; };
    Frame.feCount->setValue(-2);
    // Qt emits editingFinished when the user presses Enter or leaves the field, not on setValue,
    // so it is sent by hand.
    Frame.feCount->editingFinished();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(one[0]->FParameter, 1.0);
    Frame.feCount->setValue(3);
    Frame.feCount->editingFinished();
    // Unlike -2, a count of 3 is accepted and reported, even though the fitting's parameter stays
    // at 1.
    EXPECT_EQ(changed, 1);
    // The count is a virtual placement's: with the count row hidden it is not stored.
    EXPECT_EQ(one[0]->FParameter, 1.0);
}

}

namespace test_facial_frame {

// No entry offers the virtual placement; a host that adds one gets the object's own rows: the
// panel's nodes under "Размещение на объекте", the count, and one fitting kept for the count.
TEST_F(FacialFrame, AVirtualPlacementListsThePanelsNodesAndKeepsOneFittingForItsCount)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    for (TMasterFurniture *m : two) m->FPlacement = TMasterFurniture::PlaceVirtual;
    const std::size_t before = TMasterFurniture::AttachedMasters().size();
    // The entry carries the placement's number as its data and is added before SetFittings, so it
    // is already in the box when the fittings are shown.
    Frame.cbTypePlace->addItem(QStringLiteral("virtual"), int(TMasterFurniture::PlaceVirtual));
    Frame.SetFittings(Info(Left), two);
    EXPECT_FALSE(Frame.gbPlace->isHidden());
    EXPECT_FALSE(Frame.plCount->isHidden());
    EXPECT_TRUE(Frame.Panel7->isHidden());
    // The offsets (each with its unit) and the turn give way to the count.
    for (QWidget *w : std::initializer_list<QWidget *>{Frame.feMoveX, Frame.cbMoveDimX, Frame.feMoveY, Frame.feRotate})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(Frame.cbTypePlace->isEnabled());
    EXPECT_EQ(Frame.gbPlace->title(), QStringLiteral("Размещение на объекте"));
    // Two fittings are shown, yet there is one item: the list names the panel, not the fittings.
    ASSERT_EQ(Frame.lbPlace->count(), 1);
    EXPECT_EQ(Frame.lbPlace->item(0)->text(), Info(Left)->GetName());

    Frame.feCount->setValue(3);
    Frame.ApplyChanges();
    // A virtual placement is one fitting with a count, so applying keeps the first of the two,
    // stores 3 as its parameter and removes the other from the attached fittings.
    ASSERT_EQ(Frame.FFittings.size(), 1u);
    EXPECT_EQ(Frame.FFittings.front(), two.front());
    EXPECT_EQ(two.front()->FParameter, 3.0);
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), before - 1);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Изменение параметров фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    // Undoing the one step brings the removed fitting back as well.
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), before);

    // Back on a segment the list goes and the caption is the segments' again.
    TMasterFurniture *kept = two.front();
    // The placement is changed on the fitting directly, so the frame learns of it only through the
    // SetFitting call that follows.
    kept->FPlacement = TMasterFurniture::PlaceSegment;
    Frame.SetFitting(Info(Left), kept);
    EXPECT_EQ(Frame.gbPlace->title(), QStringLiteral("Сегменты"));
    EXPECT_EQ(Frame.lbPlace->count(), 0);
    EXPECT_FALSE(Frame.feMoveX->isHidden());
    EXPECT_FALSE(Frame.cbMoveDimY->isHidden());
}

}
