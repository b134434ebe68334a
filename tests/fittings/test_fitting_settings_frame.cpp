// The fitting settings beside the preview of "Каталоги" > "Фурнитура" in the real main window:
// holes made from the model's cutting cylinders by mouse, segments picked on its faces, the
// fastening, parameters and the fitting's picture, all written into the catalogue at once.
#include "BoardMeshes.h"
#include "FittingRows.h"
#include "MainWindowTest.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FurnitureData.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/PreviewFrame.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "fittings/FittingCatalogue.h"
#include "controls/ui/FloatEdit.h"
#include "fittings/ui/FittingRecordPage.h"
#include "fittings/ui/FittingSettingsFrame.h"
#include "fittings/ui/FittingsDBForm.h"
#include "fittings/ui/FittingChooser.h"
#include "objects/ui/FrameABaseFolder.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QPushButton>
#include <QTimer>

namespace test_fitting_settings_frame {

using Catalogue::TDBRowFurniture;
using Catalogue::TDBRowHoleFurniture;

// Every test drives the real main window over a throwaway catalogue of three rows. Show picks a
// row in the editor's tree, At turns a model point into a view pixel, Move and Press play the
// mouse there. Results are then read twice: from the frame's controls, and from Db's rows or a
// reloaded data block, so a value that only reached the screen fails.
class FittingSettings : public TMainWindowTest {
protected:
    void SetUp() override
    {
        // Fixtures of other sources of this program take the shared undo stack down with them.
        if (!UndoRedo::GetUndoStack()) UndoRedo::CreateUndoStack(100);
        CatchMessages();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Catalogue.path());
        Db->Open();
        // A box with a pin of 5 mm by 12 mm standing on it.
        Pin = Db->TableFurnitures->NewRow(nullptr);
        Pin->SetName(QStringLiteral("Стяжка"));
        Pin->Type = 0;
        Pin->TypeFurn = 0;
        // Type and TypeFurn are assigned directly, so the row is marked modified by hand before it
        // is posted.
        Pin->IsModified = true;
        Pin->Post();
        // A scratch scene, needed only until StoreModel has put its two brushes into the row; it
        // goes when SetUp returns.
        CFurnitureTree scene(nullptr);
        // The box comes first among the model's objects: its faces are the segments' figures.
        scene.AddData(new CFurnitureBrush(Extrude(PolygonCap(32, 0.0025f), 0.012f, false, 0.03f, 0.02f, 0.02f)));
        scene.AddData(new CFurnitureBrush(BoxBoard(0, 0, 0, 0.06f, 0.04f, 0.02f, 2)));
        Fittings::StoreModel(*Pin, &scene);
        // Later tests count on this row having exactly one hole, a base one of 5 mm by 10 mm.
        Handle = AddFittingRow(*Db, QStringLiteral("Ручка"), 1, 0, BoxBoard(0, 0, 0, 0.12f, 0.02f, 0.03f, 2));
        // Neither a model nor a data block is stored here, so whatever the frame shows for this
        // row beyond its defaults was left over from the row before.
        Bare = Db->TableFurnitures->NewRow(nullptr);
        Bare->SetName(QStringLiteral("Без модели"));
        Bare->Post();
        OpenWindow(QSize(1400, 1000));
        FittingTablesLink = Fittings::ProvideFittingTables(*form->FurnitureTree(), *Db);
        QAction *command = form->findChild<QAction *>(QStringLiteral("mmaFurnitures"));
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with a
        // null Editor; TearDown still runs.
        ASSERT_NE(command, nullptr);
        command->trigger();
        QApplication::processEvents();
        Editor = form->findChild<Fittings::TFormDBFurniture *>();
        ASSERT_NE(Editor, nullptr);
        Record = Editor->FrameDBFurniture1->FrameDBRowFurniture1;
        Settings = Record->FrameDBRowFurnitureSettings1;
        Tree = Editor->FrameDBFurniture1->FrameABaseTree1;
    }
    void TearDown() override
    {
        // The order matters: the link hands Db's tables to the window's scene, and the settings
        // frame keeps a raw pointer to the shown row. So the link goes first, then the window, and
        // Db last.
        FittingTablesLink = {};
        TMainWindowTest::TearDown();
        Db.reset();
    }
    void Show(TDBRowFurniture *row)
    {
        Tree->SelectRow(row);
        QApplication::processEvents();
    }
    C3DViewWidget *View() const { return Record->D3DPreviewFrame1->findChild<C3DViewWidget *>(); }
    QImage Shot()
    {
        // Pending events run first, so that a change made just before is in the picture.
        QApplication::processEvents();
        return View()->grabFramebuffer();
    }
    // The view point of a scene point.
    QPoint At(float x, float y, float z)
    {
        // Projected through the preview's present camera, so a point is good only for the view it
        // was taken in: call this after Show.
        int32_t sx = 0, sy = 0;
        Record->D3DPreviewFrame1->App()->ProjectToScreenPoint(D3DVECTOR{x, y, z}, sx, sy);
        return QPoint(sx, sy);
    }
    void Move(QPoint p)
    {
        // No button is held, so the view sees hovering and not a drag. The event goes straight to
        // the widget and is handled before sendEvent returns.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), View()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
        QApplication::processEvents();
    }
    void Press(QPoint p)
    {
        // No move is sent before the press, so a test that needs something picked under the mouse
        // calls Move first.
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    // Pixels of the colour's hue: red where the red channel leads, blue where blue does.
    static int Coloured(const QImage &picture, bool red)
    {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // The lead over the stronger of the other two channels: (200, 40, 60) leads in red
                // by 200 - 60 = 140 and counts, while a grey such as (180, 180, 180) leads by 0.
                // Shades of grey therefore never count, however bright.
                const int lead = red ? c.red() - std::max(c.green(), c.blue()) : c.blue() - std::max(c.red(), c.green());
                if (lead > 120) ++n;
            }
        return n;
    }
    std::vector<TDBRowHoleFurniture *> StoredHoles(TDBRowFurniture *row)
    {
        // Reads the table and not the frame's own list; the holes come in table order, so front()
        // is the first one stored.
        std::vector<TDBRowHoleFurniture *> out;
        for (unsigned i = 0; i < Db->TableHolesFurniture->Count(); ++i)
            if (TDBRowHoleFurniture *h = Db->TableHolesFurniture->At(int(i)); h->ParentIndex == row->Index) out.push_back(h);
        return out;
    }
    QStringList Items(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // Declared before Db because members are destroyed in reverse order: the folder is removed
    // only after the connection to the files in it is gone.
    QTemporaryDir Catalogue;
    // The member Catalogue hides the namespace of that name in expressions, as in
    // Catalogue.path(). Before "::" only namespaces and types are looked up, so the qualified
    // names still compile inside the class.
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    // The window's scene finds its fittings in Db.
    Events::TLink FittingTablesLink;
    // Borrowed pointers, never deleted here: the rows come from Db's table, and the frames below
    // are found inside the window.
    TDBRowFurniture *Pin = nullptr, *Handle = nullptr, *Bare = nullptr;
    Fittings::TFormDBFurniture *Editor = nullptr;
    Fittings::TFrameDBRowFurniture *Record = nullptr;
    Fittings::TFrameDBRowFurnitureSettings *Settings = nullptr;
    Catalogue::TFrameABaseTree *Tree = nullptr;
};

// The whole life of the new-hole mode: the button arms it, a press without a pick is refused and
// leaves it armed, hovering picks the cylinder, and a press on it makes the hole and ends the
// mode.
TEST_F(FittingSettings, AHoleIsMadeFromTheCylinderUnderTheMouseAndDrawn)
{
    Show(Pin);
    ASSERT_EQ(Settings->Row(), Pin);
    // Only the pin counts; the box adds no cylinder.
    ASSERT_EQ(Settings->Cylinders().size(), 1u);
    EXPECT_TRUE(Settings->Holes().empty());
    Settings->Pages->setCurrentWidget(Settings->tsHoles);
    QTest::mouseClick(Settings->btnNewHole, Qt::LeftButton);
    ASSERT_TRUE(Settings->btnNewHole->isChecked());
    // The pin stands on the box's top at 0.02 and is 0.012 high, so z = 0.026 is halfway up it.
    // The point (3, 3) lies in the view's corner, clear of the model.
    const QPoint pin = At(0.03f, 0.02f, 0.026f), box = At(0.01f, 0.01f, 0.01f), off(3, 3);

    // A press with no cylinder picked only says so.
    messages.clear();
    Press(off);
    EXPECT_TRUE(messages.contains(QStringLiteral("Выберите режущий цилинд для создания отверстия"))) << messages.join('|').toStdString();
    EXPECT_TRUE(Settings->Holes().empty());

    // Counted with the mode on and nothing picked, so the increase measured below comes from the
    // pick alone.
    const int redBefore = Coloured(Shot(), true);
    Move(pin);
    ASSERT_NE(Settings->PickedCylinder(), nullptr);
    const QImage picked = Shot();
    TestShots::Save(picked, QStringLiteral("fitting_settings_cylinder.png"));
    EXPECT_GT(Coloured(picked, true), redBefore + 5); // the axis in red
    Move(box); // a part that is no cylinder lets it go
    EXPECT_EQ(Settings->PickedCylinder(), nullptr);
    Move(pin);
    Move(off); // off the model the pick stays
    ASSERT_NE(Settings->PickedCylinder(), nullptr);

    const int blueBefore = Coloured(Shot(), false);
    Press(pin);
    ASSERT_EQ(Settings->Holes().size(), 1u);
    const TDBRowHoleFurniture *hole = Settings->Holes().back();
    // The pin is a 32-sided prism: 5 mm across its corners but 5 * cos(180/32 degrees), about
    // 4.976 mm, across its flats. The tolerance of 0.1 mm accepts either measure.
    EXPECT_NEAR(hole->Diameter, 0.005, 1e-4);
    EXPECT_NEAR(hole->Length, 0.012, 1e-5);
    EXPECT_EQ(hole->Removal, 0.0);
    EXPECT_FALSE(hole->IsBase);
    EXPECT_EQ(hole->ParentIndex, Pin->Index);
    EXPECT_FALSE(Settings->btnNewHole->isChecked());
    EXPECT_EQ(Settings->PickedCylinder(), nullptr);
    EXPECT_EQ(Settings->lbHoles->currentRow(), 0);
    EXPECT_EQ(Settings->lbHoles->item(0)->text(), QStringLiteral("Отверстие 1"));
    const QImage drawn = Shot();
    TestShots::Save(drawn, QStringLiteral("fitting_settings_hole.png"));
    TestShots::Save(Editor->grab().toImage(), QStringLiteral("fitting_settings_editor.png"));
    EXPECT_GT(Coloured(drawn, false), blueBefore + 5); // the hole in blue

    // Kept on reopening: another connection finds it.
    Editor->close();
    QApplication::processEvents();
    // A second connection reads what reached the files; a hole held only in Db's memory would
    // leave the count at 0.
    Catalogue::TCatalogueDatabases reopened(Catalogue.path());
    reopened.Open();
    int found = 0;
    for (unsigned i = 0; i < reopened.TableHolesFurniture->Count(); ++i)
        if (reopened.TableHolesFurniture->At(int(i))->ParentIndex == Pin->Index) ++found;
    EXPECT_EQ(found, 1);
}

TEST_F(FittingSettings, LookingAtFittingsWritesNothingAndABareBlockStartsEmpty)
{
    TDBRowFurniture::TData data;
    data.AddSegment()->Figure = 0;
    data.AddSegment()->Figure = 1;
    Handle->SaveData(data);
    Show(Handle);
    ASSERT_EQ(Settings->Data().Segments.size(), 2u);
    EXPECT_EQ(Items(Settings->lbHoles), QStringList{QStringLiteral("Отверстие 1")});
    EXPECT_FALSE(Db->TableHolesFurniture->IsModified()); // the hole's shown name is not written
    // The flag covers the whole table, so this also needs SaveData above to leave nothing pending.
    EXPECT_FALSE(Db->TableFurnitures->IsModified());
    Show(Bare);
    EXPECT_EQ(Settings->Row(), Bare);
    EXPECT_TRUE(Settings->Data().Segments.empty()); // not the handle's
    EXPECT_EQ(Settings->lbSegments->count(), 0);
    EXPECT_FALSE(Db->TableFurnitures->IsModified());

    // An apply names the holes in the rows.
    Show(Handle);
    Settings->ApplyToRow();
    EXPECT_EQ(StoredHoles(Handle).front()->GetName(), QStringLiteral("Отверстие 1"));
}

// A segment's caption is its Number plus one, and numbers are not closed up. Deleting the middle
// of 0, 1, 2 leaves 0 and 2, and the next one gets 3, "Сегмент 4"; numbering by count would give a
// second "Сегмент 3".
TEST_F(FittingSettings, SegmentsKeepTheirNumbersAndAFaceUnderTheMouseMakesTheNextOne)
{
    TDBRowFurniture::TData data;
    for (int i = 0; i < 3; ++i) data.AddSegment()->Figure = i;
    Pin->SaveData(data);
    Show(Pin);
    EXPECT_EQ(Items(Settings->lbSegments),
              (QStringList{QStringLiteral("Сегмент 1"), QStringLiteral("Сегмент 2"), QStringLiteral("Сегмент 3")}));
    Settings->Pages->setCurrentWidget(Settings->tsSegments);
    Settings->lbSegments->setCurrentRow(1);
    QTest::mouseClick(Settings->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(Items(Settings->lbSegments), (QStringList{QStringLiteral("Сегмент 1"), QStringLiteral("Сегмент 3")}));

    QTest::mouseClick(Settings->sbNewSegment, Qt::LeftButton);
    ASSERT_TRUE(Settings->sbNewSegment->isChecked());
    // The point lies inside the box, so the face hit is whichever one looks towards the camera.
    // That is why only a figure of 0 or more is expected, not a certain one.
    const QPoint top = At(0.01f, 0.01f, 0.01f), off(3, 3);
    Move(off);
    EXPECT_EQ(Settings->NewSegmentFigure(), -1);
    Press(off); // nothing under the mouse: nothing made, the mode stays
    EXPECT_EQ(Settings->lbSegments->count(), 2);
    EXPECT_TRUE(Settings->sbNewSegment->isChecked());
    Move(top);
    EXPECT_GE(Settings->NewSegmentFigure(), 0);
    TestShots::Save(Shot(), QStringLiteral("fitting_settings_segment.png"));
    Press(top);
    EXPECT_EQ(Items(Settings->lbSegments),
              (QStringList{QStringLiteral("Сегмент 1"), QStringLiteral("Сегмент 3"), QStringLiteral("Сегмент 4")}));
    EXPECT_FALSE(Settings->sbNewSegment->isChecked());
    Press(top); // the button is up again: a second press makes nothing
    EXPECT_EQ(Settings->lbSegments->count(), 3);

    TDBRowFurniture::TData stored;
    Pin->LoadData(stored);
    ASSERT_EQ(stored.Segments.size(), 3u);
    EXPECT_EQ(stored.Segments.back().Number, 3);
    EXPECT_GE(stored.Segments.back().Figure, 0);
}

TEST_F(FittingSettings, TheFacialFittingShowsItsBaseHoleAndAComboWithoutChoiceKeepsIt)
{
    Show(Handle);
    EXPECT_EQ(Settings->cbTypes->currentText(), QStringLiteral("Лицевая"));
    EXPECT_EQ(Settings->ppPagesTimber->currentWidget(), Settings->tsFacial);
    ASSERT_EQ(Settings->cbFacial->count(), 1);
    EXPECT_EQ(Settings->cbFacial->currentIndex(), 0);

    // An index of -1 means that nothing is chosen, not that the fitting has no base hole: the
    // apply has to leave IsBase as it was.
    Settings->cbFacial->setCurrentIndex(-1);
    Settings->ApplyToRow();
    EXPECT_TRUE(StoredHoles(Handle).front()->IsBase);

    // A fastening fitting offers no code of its own: its type stays through an apply.
    Show(Pin);
    // The type list has no entry for the codes 0 and 0, yet the page is still chosen from the row.
    // Writing the empty choice back would spoil both codes.
    EXPECT_EQ(Settings->cbTypes->currentIndex(), -1);
    EXPECT_EQ(Settings->ppPagesTimber->currentWidget(), Settings->tsBuckle);
    Settings->ApplyToRow();
    EXPECT_EQ(Pin->Type, 0);
    EXPECT_EQ(Pin->TypeFurn, 0);
}

TEST_F(FittingSettings, ACornerFittingMeasuresItsAngleAndKeepsTheRolesOfItsHoles)
{
    Pin->TypeFurn = 1; // "Крепежная : угловой"
    Pin->IsModified = true;
    Pin->Post();
    const auto add = [&](std::array<double, 3> p, std::array<double, 3> v) {
        TDBRowHoleFurniture *h = Db->TableHolesFurniture->NewRow(Pin);
        for (int i = 0; i < 3; ++i) {
            h->Point[i] = p[std::size_t(i)];
            h->Vector[i] = v[std::size_t(i)];
        }
        h->Length = 0.01;
        h->IsBase = true;
        h->IsModified = true;
        h->Post();
        return h;
    };
    // The two directions are perpendicular, their dot product being 0, which gives the 90 degrees
    // expected below. This hole is also made first and so gets the smaller key, on which TypeBase
    // depends.
    TDBRowHoleFurniture *edge = add({0.05, 0, 0.02}, {1, 0, 0});
    TDBRowHoleFurniture *face = add({0, 0, 0}, {0, 0, -1});
    Pin->TypeBase = 2; // the first base hole is the edge's
    Show(Pin);
    EXPECT_EQ(Settings->ppPagesTimber->currentWidget(), Settings->tsCorner);
    EXPECT_EQ(Settings->cbCorner1->currentData().toInt(), face->Index);
    EXPECT_EQ(Settings->cbCorner2->currentData().toInt(), edge->Index);
    EXPECT_EQ(Settings->eCornerAngle->text(), QStringLiteral("90"));
    // The row keeps radians while the edit shows degrees, and the angle is there as soon as the
    // fitting is shown, before any apply.
    EXPECT_NEAR(Pin->CornerAngle, 3.14159265 / 2, 1e-5);

    Settings->ApplyToRow();
    EXPECT_EQ(Pin->TypeBase, 2); // the edge hole's key is the smaller
    // Filled again from the row alone: had the apply lost TypeBase, the two holes could change
    // places here.
    Settings->RefreshFromRow();
    EXPECT_EQ(Settings->cbCorner1->currentData().toInt(), face->Index);
    EXPECT_EQ(Settings->cbCorner2->currentData().toInt(), edge->Index);
}

TEST_F(FittingSettings, ParametersShowWithACaptionAndTypedTextStoresItsDigits)
{
    TDBRowFurniture::TData data;
    data.FindParameter(QStringLiteral("W")).Value = 5;
    data.SetParameterCaption(QStringLiteral("W"), QStringLiteral("Ширина"));
    // Without a caption this parameter gets no line, so the grid has two rows: the header and W.
    data.FindParameter(QStringLiteral("hidden")).Value = 7;
    Handle->SaveData(data);
    Show(Handle);
    EXPECT_TRUE(Settings->Pages->isTabVisible(Settings->Pages->indexOf(Settings->tsParameters)));
    ASSERT_EQ(Settings->sgParameters->rowCount(), 2);
    EXPECT_EQ(Settings->sgParameters->item(1, 0)->text(), QStringLiteral("Ширина"));
    EXPECT_EQ(Settings->sgParameters->item(1, 1)->text(), QStringLiteral("5"));
    // Changing the cell is enough, with no apply. "abc" has no digits and so stores 0, and the
    // parameter that is not shown must survive the rewriting of the block.
    Settings->sgParameters->item(1, 1)->setText(QStringLiteral("abc"));
    TDBRowFurniture::TData stored;
    Handle->LoadData(stored);
    EXPECT_EQ(stored.FindParameter(QStringLiteral("W")).Value, 0);
    EXPECT_EQ(stored.FindParameter(QStringLiteral("hidden")).Value, 7);

    // The fitting's own line of extra fittings can be neither replaced nor deleted.
    Settings->Pages->setCurrentWidget(Settings->tsExtra);
    Settings->sgCalculation->setCurrentCell(1, 0);
    EXPECT_EQ(Settings->sgCalculation->item(1, 0)->text(), QStringLiteral("Ручка"));
    EXPECT_FALSE(Settings->sbDelCalc->isEnabled());
    EXPECT_FALSE(Settings->sbSelCalc->isEnabled());

    Show(Bare);
    EXPECT_FALSE(Settings->Pages->isTabVisible(Settings->Pages->indexOf(Settings->tsParameters)));
}

TEST_F(FittingSettings, TheRenderedPreviewBecomesTheFittingsPicture)
{
    Show(Pin);
    QImage before;
    EXPECT_EQ(Pin->GetPreview(before), 0);
    QTest::mouseClick(Record->TraceObject, Qt::LeftButton);
    EXPECT_FALSE(Settings->PreviewPicture->pixmap().isNull());
    QTest::mouseClick(Record->BitBtn4, Qt::LeftButton);
    QImage stored;
    ASSERT_EQ(Pin->GetPreview(stored), 1);
    // The limit is on the longer side, so the other one may be anything up to it.
    EXPECT_LE(std::max(stored.width(), stored.height()), 110);
}

TEST_F(FittingSettings, TheHiddenRecordPageRenamesOnlyToAFreeNameAndEditsTheChosenHole)
{
    Show(Handle);
    Fittings::TFittingRecordPage *page = Record->Pages;
    EXPECT_FALSE(page->isVisible());
    ASSERT_EQ(page->Holes().size(), 1u);
    TDBRowHoleFurniture *hole = page->Holes().front();

    messages.clear();
    // This name belongs to Pin, so the rename is refused and the edit goes back to the row's name.
    page->edName->setText(QStringLiteral("Стяжка"));
    page->Rename();
    EXPECT_TRUE(messages.contains(QStringLiteral("Объект с таким именем уже существует в базе данных")));
    EXPECT_EQ(page->edName->text(), QStringLiteral("Ручка"));
    EXPECT_EQ(Handle->GetName(), QStringLiteral("Ручка"));
    page->edName->setText(QStringLiteral("Кнопка"));
    page->Rename();
    EXPECT_EQ(Handle->GetName(), QStringLiteral("Кнопка"));
    EXPECT_FALSE(Handle->IsModified); // posted
    ASSERT_NE(Tree->NodeOf(Handle), nullptr);

    page->lbHoles->setCurrentRow(0);
    // The page is hidden, so its handlers are called directly instead of through clicks. Selecting
    // the row alone is not relied on to fill the edits.
    page->lbHolesClick();
    // The edits show millimetres and the row keeps metres: 5.0 here is 0.005 there, and the 2
    // typed below is stored as 0.002.
    EXPECT_EQ(page->feDiameter->Value(), 5.0);
    EXPECT_EQ(page->feLength->Value(), 10.0);
    page->lbHoles->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(hole->IsBase);
    page->feRemoval->WriteValue(2);
    page->HoleEditExit(page->feRemoval);
    EXPECT_DOUBLE_EQ(hole->Removal, 0.002);
    // Reversing the direction also moves the start point, by twice Removal plus Length. With
    // Removal as a gap before the hole, the run from -0.002 to -0.012 is then covered again,
    // entered from -0.014.
    page->btnHoleRotateClick();
    EXPECT_EQ(hole->Vector[2], 1.0);
    EXPECT_NEAR(hole->Point[2], -0.014, 1e-12); // 0 - (2 * 0.002 + 0.01)
    // The row behind the pointer hole is deleted here, so hole must not be used after this.
    page->btnDelHoleClick();
    EXPECT_TRUE(page->Holes().empty());
    EXPECT_EQ(page->lbHoles->count(), 0);
    EXPECT_TRUE(StoredHoles(Handle).empty());
}


// "+" and "..." of the extra fittings run the chooser modally: OK after a press adds or
// replaces that fitting in the stored block, Cancel changes nothing; the fitting's own line
// cannot be replaced.
TEST_F(FittingSettings, ExtraFittingsAreAddedAndReplacedThroughTheModalChooser)
{
    Show(Pin);
    const auto pickAndClose = [&](TDBRowFurniture *row, bool ok) {
        // The chooser runs its own event loop and blocks the caller, so the answer is queued
        // before it opens and runs inside that loop. row and ok are captured by value because
        // pickAndClose has returned by then.
        QTimer::singleShot(0, [this, row, ok] {
            ASSERT_NE(Settings->Chooser, nullptr);
            ASSERT_TRUE(Settings->Chooser->isVisible());
            if (row) Settings->Chooser->FrameABaseFolderTree1->List->OnItemClick(row);
            (ok ? Settings->Chooser->BitBtn2 : Settings->Chooser->BitBtn1)->click();
        });
    };
    const auto stored = [&] {
        TDBRowFurniture::TData data;
        Pin->LoadData(data);
        QStringList names;
        for (const auto &c : data.Calculations) names << c.Name;
        return names;
    };
    const QStringList before = stored();
    ASSERT_FALSE(before.isEmpty()); // the fitting's own line

    // A fitting is pressed and then cancelled, which shows that the press alone stores nothing.
    pickAndClose(Handle, false);
    Settings->SpeedButton4Click();
    EXPECT_EQ(stored(), before);
    pickAndClose(Handle, true);
    Settings->SpeedButton4Click();
    EXPECT_EQ(stored(), before + QStringList{QStringLiteral("Ручка")});
    // With one line before, the new one has index 1 in the block and stands in grid row 2, since
    // row 0 is the header.
    const int line = int(before.size()); // the new line, below the header row
    ASSERT_NE(Settings->sgCalculation->item(line + 1, 0), nullptr);
    EXPECT_EQ(Settings->sgCalculation->item(line + 1, 0)->text(), QStringLiteral("Ручка"));

    Settings->sgCalculation->setCurrentCell(line + 1, 0);
    Settings->sgCalculationClick();
    ASSERT_TRUE(Settings->sbSelCalc->isEnabled());
    pickAndClose(Bare, false);
    Settings->sbSelCalcClick();
    EXPECT_EQ(stored(), before + QStringList{QStringLiteral("Ручка")});
    Settings->sgCalculation->setCurrentCell(line + 1, 0);
    pickAndClose(Bare, true);
    Settings->sbSelCalcClick();
    EXPECT_EQ(stored(), before + QStringList{QStringLiteral("Без модели")});

    // The fitting's own line offers no replacement.
    Settings->sgCalculation->setCurrentCell(1, 0);
    Settings->sgCalculationClick();
    EXPECT_FALSE(Settings->sbSelCalc->isEnabled());
    EXPECT_FALSE(Settings->sbDelCalc->isEnabled());
}


// The runner page offers for its guide only segments standing on rectangles: the box's six
// faces, not the pin's round faces nor a figure the model does not have; without a guide
// segment among them none is shown chosen.
TEST_F(FittingSettings, TheRunnersGuideListOffersOnlyRectangularSegments)
{
    Pin->TypeFurn = 3; // "Крепежная : направляющая"
    Pin->IsModified = true;
    Pin->Post();
    TDBRowFurniture::TData data;
    // Sixty figures are more than the model has, so the list must drop the numbers beyond it as
    // well as the pin's faces.
    for (int i = 0; i < 60; ++i) data.AddSegment()->Figure = i;
    data.Segments.back().Role = 2; // the guide's own segment: outside the model, so not shown
    Pin->SaveData(data);
    Show(Pin);
    ASSERT_EQ(Settings->ppPagesTimber->currentWidget(), Settings->tsGuide);
    EXPECT_EQ(Settings->cbGuide2->count(), 6);
    EXPECT_EQ(Settings->cbGuide2->findText(QStringLiteral("Сегмент 60")), -1);
    EXPECT_EQ(Settings->cbGuide2->currentIndex(), -1);
    // The guide's segment on a face is the chosen one.
    data.Segments.back().Role = 0;
    // An item's data is the segment's place in the block, not its place in the list, so it can
    // index Segments directly. The old role was cleared first to leave a single guide.
    data.Segments[std::size_t(Settings->cbGuide2->itemData(3).toInt())].Role = 2;
    Pin->SaveData(data);
    // Going through another row makes the frame load Pin's changed block anew, rather than
    // selecting the row already shown.
    Show(Bare);
    Show(Pin);
    EXPECT_EQ(Settings->cbGuide2->currentIndex(), 3);
}

}
