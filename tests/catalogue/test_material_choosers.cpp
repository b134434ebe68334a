// The plate, edge-band and panel-material choosers in a test window, driven as a user would.
#include "WidgetTestApplication.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/FrameMoldFrames.h"
#include "catalogue/ui/FrontChooser.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "catalogue/ui/SystemCoupeChooser.h"
#include "controls/ui/MessageBox.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Catalogue;

namespace choosers_test {

// Checks the material choosers against a temporary catalogue: what each list offers, what stays
// selected and which callbacks are raised. The fixture opens a new catalogue and posts two classes
// before each test, so plates and bands can refer to real class indexes. Tests hand candidate rows
// to a chooser frame, operate its combo boxes and picture list, then compare the texts gathered by
// TChoiceLog or the frame's own fields. Forms that block in Execute are driven by a zero timer
// queued just before the call.
QApplication &ChoosersApp()
{
    return WidgetTestApplication("test_material_choosers");
}

class Choosers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application object before any widget is built, and the choosers are created
        // in the test bodies that follow.
        ChoosersApp();
        Set = std::make_unique<TCatalogueDatabases>(Dir.path() + QStringLiteral("/c"));
        Set->Open();
        // Several tests address the class list by position and rely on this order: 0 is ЛДСП, 1 is
        // МДФ.
        Boards = Class(QStringLiteral("ЛДСП"));
        Mdf = Class(QStringLiteral("МДФ"));
    }
    // Posts a class row and returns its index, which is the value plates and bands carry in their
    // Class field.
    int32_t Class(const QString &name)
    {
        TDBRowClass *c = Set->TableClasses->NewRow(nullptr);
        c->SetName(name);
        c->Post();
        return c->Index;
    }
    // A posted row of the table with its name, class and thickness.
    template <class Table> static auto *Made(Table *table, const QString &name, int32_t cls, double sizeZ)
    {
        auto *row = table->NewRow(nullptr);
        row->SetName(name);
        row->Class = cls;
        // Thickness is in metres, while the choosers list it in millimetres: 0.016 appears as
        // "16".
        row->SizeZ = sizeZ;
        // Class and SizeZ are assigned directly, so the row is marked as modified by hand before
        // it is posted.
        row->IsModified = true;
        row->Post();
        return row;
    }
    TDBRowPlateMaterial *Plate(const QString &name, int32_t cls, double sizeZ) { return Made(Set->TablePlateMaterials, name, cls, sizeZ); }
    TDBRowEdgeMaterial *Band(const QString &name, int32_t cls, double sizeZ) { return Made(Set->TableEdgeMaterials, name, cls, sizeZ); }
    // More plates of one class and thickness than a picture list shows at once.
    std::vector<TDBRowPlateMaterial *> ManyPlates()
    {
        std::vector<TDBRowPlateMaterial *> rows;
        // The zero padding gives names from "Плита 000" to "Плита 399", so sorting by text and by
        // number agree. One class and one thickness let a single filter show all 400.
        for (int i = 0; i < 400; ++i) rows.push_back(Plate(QStringLiteral("Плита %1").arg(i, 3, 10, QLatin1Char('0')), Boards, 0.016));
        return rows;
    }
    // Returns the texts in list order, so a comparison with an expected list checks the order as
    // well as the content.
    static QStringList Items(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        return texts;
    }
    // Clicks the centre of a picture. The scroll comes first because the rectangle of an item out
    // of sight lies outside the viewport and the click would miss it. The viewport, not the view,
    // is the widget that takes mouse events.
    static void ClickPicture(QListView *view, int row)
    {
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    // Declared before Set and therefore destroyed after it, so the catalogue object is gone before
    // its folder is removed.
    QTemporaryDir Dir;
    std::unique_ptr<TCatalogueDatabases> Set;
    int32_t Boards = 0, Mdf = 0;
};

// What each choice raises, in order.
struct TChoiceLog {
    QStringList events;
    // A template because the plate and edge frames offer the same callback names with different
    // row types. The callbacks keep a pointer to this log, so it must not move or go away while
    // the frame can still raise a choice.
    template <class Frame> void Listen(Frame &f)
    {
        // A null row is logged as "row:null", which keeps "raised with no row" distinct from "not
        // raised at all".
        f.OnMaterialSelect = [this](auto *row) { events << QStringLiteral("row:") + (row ? row->GetName() : QStringLiteral("null")); };
        f.OnNameSelect = [this](const QString &name) { events << QStringLiteral("name:") + name; };
        f.OnThicknessSelect = [this](double t) { events << QStringLiteral("thickness:") + QString::number(t); };
        // Only the fact of the choice is logged; tests that care which class was chosen read
        // SelectedClass.
        f.OnClassSelect = [this](int32_t) { events << QStringLiteral("class"); };
    }
    // Empties the log as it returns it, so each check sees just the events since the previous one.
    QStringList Take() { return std::exchange(events, {}); }
};

TEST_F(Choosers, PlateChooserNarrowsClassThicknessAndNameAndRaisesEachChoiceOnce)
{
    std::vector<TDBRowPlateMaterial *> rows = {Plate(QStringLiteral("Дуб"), Boards, 0.016), Plate(QStringLiteral("Бук"), Boards, 0.018),
                                               Plate(QStringLiteral("Белый"), Mdf, 0.016)};
    // A candidate the table does not hold: its name is raised, no row.
    TDBRowPlateMaterial loose{TSchemaOnly{}};
    // This row lives on the stack and is never posted. It is declared before the frame, so it
    // outlives the frame that is given its address.
    loose.SetName(QStringLiteral("Ясень"));
    loose.Class = Boards;
    loose.SizeZ = 0.018;
    rows.push_back(&loose);
    TFrameDBSelPlateMaterial frame(nullptr, Set.get());
    frame.resize(300, 500);
    frame.show();
    TChoiceLog log;
    // Attached before the fill, so that a callback raised by SetMaterials itself would show up in
    // the log.
    log.Listen(frame);
    frame.SetMaterials(rows);
    // No class chosen: nothing below the class list.
    EXPECT_EQ(Items(frame.ClassList), QStringList({QStringLiteral("ЛДСП"), QStringLiteral("МДФ")}));
    EXPECT_EQ(frame.ClassList->currentIndex(), -1);
    EXPECT_EQ(frame.WidthList->count(), 0);
    EXPECT_EQ(frame.MaterialList->count(), 0);
    EXPECT_TRUE(log.Take().isEmpty()) << "a fill raises nothing";

    frame.ClassList->setCurrentIndex(0);
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("class")}));
    EXPECT_EQ(Items(frame.WidthList), QStringList({QStringLiteral("16"), QStringLiteral("18")}));
    EXPECT_EQ(frame.MaterialList->count(), 0) << "no thickness chosen yet";
    frame.WidthList->setCurrentIndex(1);
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("thickness:0.018")}));
    // Of the four candidates, Дуб drops out at 16 mm and Белый by its class, which leaves the two
    // 18 mm boards.
    EXPECT_EQ(Items(frame.MaterialList), QStringList({QStringLiteral("Бук"), QStringLiteral("Ясень")}));

    // By name: the row of that name, then the name; the picture follows the name list.
    frame.MaterialList->setCurrentIndex(0);
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("row:Бук"), QStringLiteral("name:Бук")}));
    EXPECT_EQ(frame.PreviewTreeView->currentIndex().row(), 0);
    // By picture; the name list follows. A name without a row raises only the name.
    ClickPicture(frame.PreviewTreeView, 1);
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("name:Ясень")}));
    EXPECT_EQ(frame.MaterialList->currentIndex(), 1);
    ClickPicture(frame.PreviewTreeView, 1);
    EXPECT_TRUE(log.Take().isEmpty()) << "the chosen name again raises nothing";

    // Another thickness keeps the name; another class clears thickness and name.
    frame.WidthList->setCurrentIndex(0);
    EXPECT_EQ(frame.SelectedName, QStringLiteral("Ясень"));
    EXPECT_EQ(frame.MaterialList->currentIndex(), -1) << "Ясень has no 16 mm row";
    // The events of the thickness change are not checked here; they are dropped so they cannot mix
    // with later ones.
    log.Take();
    frame.ClassList->setCurrentIndex(1);
    // -1.0 stands for no thickness chosen.
    EXPECT_EQ(frame.SelectedThickness, -1.0);
    EXPECT_TRUE(frame.SelectedName.isEmpty());
    EXPECT_EQ(frame.SelectedClass, Mdf);
}

TEST_F(Choosers, EdgeChooserGivesNoBandAsANullRowOnlyFromThePictures)
{
    TDBRowEdgeMaterial *white = Band(QStringLiteral("Белая"), Boards, 0.016);
    TFrameDBSelEdgeMaterial frame(nullptr, Set.get());
    frame.resize(300, 500);
    frame.show();
    TChoiceLog log;
    log.Listen(frame);
    // Set before the fill, so SetMaterials finds a name to select: the name list then opens on
    // entry 0 instead of on none.
    frame.SelectedName = QStringLiteral("Белая");
    // The null candidate is what puts the "no band" entry into the lists, here after the one real
    // band.
    frame.SetMaterials({white, nullptr});
    // The first class and thickness stand in for none chosen.
    EXPECT_EQ(frame.SelectedClass, Boards);
    EXPECT_DOUBLE_EQ(frame.SelectedThickness, 0.016);
    EXPECT_EQ(Items(frame.MaterialList), QStringList({QStringLiteral("Белая"), QStringLiteral("Нет кромки")}));
    EXPECT_EQ(frame.MaterialList->currentIndex(), 0);
    frame.MaterialList->setCurrentIndex(1);
    // "No band" is raised as an empty name. The name list stops there, while a click on the same
    // entry's picture also raises a null row.
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("name:")})) << "no band by name raises no row";
    ClickPicture(frame.PreviewTreeView, 0);
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("row:Белая"), QStringLiteral("name:Белая")}));
    ClickPicture(frame.PreviewTreeView, 1);
    EXPECT_EQ(log.Take(), QStringList({QStringLiteral("row:null"), QStringLiteral("name:")}));
    // The picture's caption is a separate string from the name list's entry: it begins with a
    // Latin H, the other with a Cyrillic Н, so the two do not compare equal.
    EXPECT_EQ(frame.PreviewTreeView->model()->index(1, 0).data().toString(), QStringLiteral("Hет кромки"));
}

TEST_F(Choosers, PanelChooserBandsFollowThePlateThickness)
{
    TDBRowPlateMaterial *oak16 = Plate(QStringLiteral("Дуб 16"), Boards, 0.016);
    TDBRowPlateMaterial *oak18 = Plate(QStringLiteral("Дуб 18"), Boards, 0.018);
    Band(QStringLiteral("Кромка 16"), Boards, 0.016);
    // Differs from 0.016 by 0.0002, twice the 0.0001 tolerance, so it must not be offered for a 16
    // mm plate.
    Band(QStringLiteral("Кромка 16 б"), Boards, 0.0162);
    TDBRowEdgeMaterial *band18 = Band(QStringLiteral("Кромка 18"), Boards, 0.018);
    TDBRowEdgeMaterial *band16 = Set->TableEdgeMaterials->FindByName(QStringLiteral("Кромка 16"));
    TFrameDBSelPanelMaterial frame(nullptr, Set.get());
    frame.resize(320, 700);
    frame.show();
    frame.cbIsEdge->setChecked(true);

    // An 18 mm plate with a 16 mm band: the band is ignored, 18 mm bands are offered.
    frame.FPlateRow = oak18;
    // The fields are set directly, and the nested choosers follow only at the Refresh below. Both
    // rows must be in place first, because the check is about how the pair is reconciled.
    frame.FEdgeRow = band16;
    frame.Refresh();
    EXPECT_EQ(frame.FrameDBSelPlateMaterial1->MaterialList->currentText(), QStringLiteral("Дуб 18"));
    // In Lists().Names the empty string is the "no band" entry.
    EXPECT_EQ(frame.FrameDBSelEdgeMaterial1->Lists().Names, QStringList({QStringLiteral("Кромка 18"), QString()}));
    // isVisibleTo asks whether the widget would show if the frame did, so the answer does not
    // depend on the window's own state.
    EXPECT_FALSE(frame.FrameDBSelEdgeMaterial1->plWidths->isVisibleTo(&frame)) << "the band's thickness follows the plate";

    // Choosing 16 offers the bands within 0.0001 of it and forgets plate and band.
    frame.FrameDBSelEdgeMaterial1->MaterialList->setCurrentIndex(0);
    // Establishes that a band is really chosen; otherwise the null check after the thickness
    // change would prove nothing.
    ASSERT_EQ(frame.FEdgeRow, band18);
    TFrameDBSelPlateMaterial *plates = frame.FrameDBSelPlateMaterial1;
    plates->WidthList->setCurrentIndex(plates->WidthList->findText(QStringLiteral("16")));
    EXPECT_EQ(frame.FPlateRow, nullptr);
    EXPECT_EQ(frame.FEdgeRow, nullptr);
    EXPECT_EQ(frame.FrameDBSelEdgeMaterial1->Lists().Names, QStringList({QStringLiteral("Кромка 16"), QString()}))
        << "0.0162 lies outside 0.0001";
    // Only oak16 passes the 16 mm filter, so it is picture 0.
    ClickPicture(plates->PreviewTreeView, 0);
    EXPECT_EQ(frame.FPlateRow, oak16);
    EXPECT_EQ(frame.FrameDBSelEdgeMaterial1->Lists().Names.size(), 2) << "a plate by name changes no band filter";

    // Without "Использовать кромку" the band chooser is off; the band stays.
    ClickPicture(frame.FrameDBSelEdgeMaterial1->PreviewTreeView, 0);
    ASSERT_EQ(frame.FEdgeRow, band16);
    frame.cbIsEdge->setChecked(false);
    EXPECT_FALSE(frame.FrameDBSelEdgeMaterial1->isEnabled());
    EXPECT_EQ(frame.FEdgeRow, band16);
}

TEST_F(Choosers, ADeletedCandidateLeavesTheChooserAndTheChoice)
{
    TDBRowPlateMaterial *oak = Plate(QStringLiteral("Дуб"), Boards, 0.016);
    Plate(QStringLiteral("Бук"), Boards, 0.016);
    TFrameDBSelPanelMaterial frame(nullptr, Set.get());
    frame.FPlateRow = oak;
    frame.Refresh();
    ASSERT_EQ(frame.FrameDBSelPlateMaterial1->Lists().Names, QStringList({QStringLiteral("Бук"), QStringLiteral("Дуб")}));
    // No Refresh follows: the frame has to learn of the deletion from the table itself. The row is
    // gone afterwards, so a choice still pointing to it would dangle.
    ASSERT_TRUE(Set->TablePlateMaterials->Delete(oak));
    EXPECT_EQ(frame.FrameDBSelPlateMaterial1->Lists().Names, QStringList({QStringLiteral("Бук")}));
    EXPECT_EQ(frame.FrameDBSelPlateMaterial1->Candidates.size(), 1u);
    EXPECT_EQ(frame.FPlateRow, nullptr);
}

TEST_F(Choosers, PicturesAreMadeForPaintedItemsOnly)
{
    const std::vector<TDBRowPlateMaterial *> rows = ManyPlates();
    TFrameDBSelPlateMaterial frame(nullptr, Set.get());
    // Class and thickness are preset so that the fill lists all 400 plates without any choice
    // being made.
    frame.SelectedClass = Boards;
    frame.SelectedThickness = 0.016;
    frame.SetMaterials(rows);
    // Filling alone makes no picture; the frame has not been shown yet.
    EXPECT_EQ(frame.DecodedPictures(), 0);
    frame.resize(300, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    // Renders the frame at once, so painting does not depend on when the window system asks for
    // it.
    frame.grab();
    EXPECT_GT(frame.DecodedPictures(), 0);
    // A loose bound, far below the 400 items; the next test compares the exact number.
    EXPECT_LT(frame.DecodedPictures(), 100);
}

// The picture list's items are all one size, which the view measures on the last item before it
// paints any: the measure makes no picture, and the items keep the size a plain delegate gives.
TEST_F(Choosers, MeasuringThePictureListMakesNoPictureBeyondThePaintedItems)
{
    const std::vector<TDBRowPlateMaterial *> rows = ManyPlates();
    TFrameDBSelPlateMaterial frame(nullptr, Set.get());
    frame.SelectedClass = Boards;
    frame.SelectedThickness = 0.016;
    frame.resize(300, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.SetMaterials(rows);
    frame.grab();
    QListView *list = frame.PreviewTreeView;
    const QRect shown = list->viewport()->rect();
    int painted = 0;
    // Adds one for each item that touches the viewport, so a partly visible item counts as
    // painted.
    for (int r = 0; r < list->model()->rowCount(); ++r) painted += list->visualRect(list->model()->index(r, 0)).intersects(shown);
    ASSERT_GT(painted, 0);
    // Rows run from 0 to 399. The list stands at its top, so fewer than 399 visible items means
    // row 399 is not among them, and a picture made while measuring it would push the count above
    // painted.
    ASSERT_LT(painted, 399) << "the last item must lie out of sight";
    EXPECT_EQ(frame.DecodedPictures(), painted);

    const QSize measured = list->visualRect(list->model()->index(0, 0)).size();
    // The view does not take ownership of a delegate; the list is passed as parent so that it
    // deletes this one.
    list->setItemDelegate(new QStyledItemDelegate(list));
    // Forces a new layout now, so the rectangle read next comes from the plain delegate and not
    // from the earlier layout.
    list->doItemsLayout();
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).size(), measured);
}

// The stay-open choosers stand against the screen's right edge and keep the size the user gave
// them in the placement they share.
TEST_F(Choosers, StayOpenChoosersStandAgainstTheRightEdgeAndKeepTheirSize)
{
    // Sends settings.ini to the temporary folder, where the test reads the stored width back.
    Paths::SetProgramFolder(Dir.path());
    TFormDBSelEdgeMaterial edge(nullptr, Set.get());
    TFormDBSelPlateMaterial plate(nullptr, Set.get());
    TFormDBSelSystemCoupe coupe;
    TFormDBSelFrameMold mould;
    const struct {
        QWidget *form;
        QString title;
    } cases[] = {{&edge, QStringLiteral("Смена материала")}, {&plate, QStringLiteral("Замена материала")},
                 {&coupe, QStringLiteral("Выбор системы купе")}, {&mould, QStringLiteral("Выбор профиля")}};
    // Grows by one per chooser, giving 331 to 334, so a width left over from the previous chooser
    // cannot pass for the new one.
    int width = 330;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(c.form->windowTitle(), c.title);
        EXPECT_TRUE(c.form->windowFlags() & Qt::WindowStaysOnTopHint);
        c.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.form));
        EXPECT_EQ(c.form->geometry().right(), c.form->screen()->availableGeometry().right());
        // Resized and hidden: the next showing, of this chooser or another, keeps the size.
        c.form->resize(++width, 444);
        c.form->hide();
        // Opened anew in each round to read what hiding has just stored. The default of 0 cannot
        // match a real width, so a missing key fails the check.
        const TIniFile ini(Dir.path() + QStringLiteral("/settings.ini"));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Materials"), QStringLiteral("FormSelLoc_Width"), 0), width);
        c.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.form));
        EXPECT_EQ(c.form->width(), width);
        EXPECT_EQ(c.form->geometry().right(), c.form->screen()->availableGeometry().right());
        c.form->hide();
    }
    QTest::mouseClick(edge.bClose, Qt::LeftButton);
}

// "Выбор фасада": OK without a plate stays open with "Выберите материал"; a record without a
// plate keeps the last run's choice.
TEST_F(Choosers, FrontChooserWantsAPlateAndKeepsTheLastChoice)
{
    TDBRowPlateMaterial *oak = Plate(QStringLiteral("Дуб"), Boards, 0.018);
    TDBRowEdgeMaterial *band = Band(QStringLiteral("Кромка"), Boards, 0.018);
    TFormDBSelFront front(nullptr, Set.get());
    QStringList said;
    // Answers OK in place of a real message box, which would otherwise block the test, and keeps
    // the text. The hook refers to the local list, so the previous one is put back at the end.
    const TMessageHook previous = SetMessageHook([&](QMessageBox::Icon, const QString &, const QString &text) {
        said << text;
        return int(QMessageBox::Ok);
    });
    bool stayedOpen = false;
    // Execute does not return until the form closes, so the steps are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(front.SpeedButton2, Qt::LeftButton);
        // Read here, between the two OK clicks, because the form is closed by the time Execute
        // returns.
        stayedOpen = front.isVisible();
        TFrameDBSelPlateMaterial *plates = front.FrameDBSelPanelMaterial1->FrameDBSelPlateMaterial1;
        // Class, then thickness, then picture: each list is filled only by the choice before it.
        plates->ClassList->setCurrentIndex(0);
        plates->WidthList->setCurrentIndex(0);
        ClickPicture(plates->PreviewTreeView, 0);
        QTest::mouseClick(front.SpeedButton2, Qt::LeftButton);
    });
    ASSERT_TRUE(front.Execute());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(said, QStringList({QStringLiteral("Выберите материал")}));
    EXPECT_EQ(front.GetSelection().Plate, oak);
    EXPECT_FALSE(front.tsFrameMold->isVisible() || front.tsSystemCoupe->isVisible());

    TFrontSelection chosen;
    chosen.Plate = oak;
    chosen.Edge = band;
    front.SetSelection(chosen);
    // The empty record must leave the plate and band set just above untouched; the OK click below
    // then succeeds with no new choice made.
    front.SetSelection(TFrontSelection{});
    QTimer::singleShot(0, [&] { QTest::mouseClick(front.SpeedButton2, Qt::LeftButton); });
    ASSERT_TRUE(front.Execute());
    EXPECT_EQ(front.GetSelection().Plate, oak);
    EXPECT_EQ(front.GetSelection().Edge, band);
    QTimer::singleShot(0, [&] { QTest::mouseClick(front.SpeedButton1, Qt::LeftButton); });
    // SpeedButton1 ends the form without accepting, which Execute reports as false.
    EXPECT_FALSE(front.Execute());
    // Still the single message from the first OK, so the later runs raised none.
    EXPECT_EQ(said.size(), 1);
    SetMessageHook(previous);
}

// The frame-mould row editor: "Скриншот" takes the preview's picture; "Сохранить в базе" without
// a row stores nothing and keeps the picture.
TEST_F(Choosers, FrameMouldEditorTakesThePreviewsPictureAndWithoutARowStoresNothing)
{
    TFrameDBRowFrameMold frame;
    frame.resize(400, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(frame.imgPreview->pixmap().isNull());
    // Saving comes first while there is neither a row nor a picture; the picture found after the
    // next click must therefore come from btnTraceImage.
    QTest::mouseClick(frame.btnSaveImage, Qt::LeftButton);
    QTest::mouseClick(frame.btnTraceImage, Qt::LeftButton);
    EXPECT_FALSE(frame.imgPreview->pixmap().isNull());
    EXPECT_EQ(frame.Row, nullptr);
    QTest::mouseClick(frame.btnSaveImage, Qt::LeftButton);
    EXPECT_FALSE(frame.imgPreview->pixmap().isNull());
}

} // namespace choosers_test
