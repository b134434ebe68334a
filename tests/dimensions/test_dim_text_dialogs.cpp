// The dimension texts' small forms: the empty "Текст размера" and the symbol picker, whose
// table holds every code from 32 to 255 once and whose buttons set flags that stay set.
#include "dimensions/ui/SizeTextDialogs.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_text_dialogs {

TEST(DimTextDialogs, TheSizeTextFormIsEmptyWithItsCaption)
{
    TDialogTextRazmer form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Текст размера"));
    EXPECT_EQ(form.size(), QSize(276, 429));
    // findChildren searches at every depth by default, so an empty list means the form holds no
    // widget at all, nested ones included.
    EXPECT_TRUE(form.findChildren<QWidget *>().isEmpty());
}

// The table is filled row by row, 25 codes to a row, so a cell's code is 32 + row * 25 + column.
// The test checks that rule at chosen cells, then over the whole table, then through the two
// buttons.
TEST(DimTextDialogs, TheSymbolTableHoldsEachCodeOnceAndOkTakesTheCurrentCell)
{
    TGetSymbols form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GetSymbols"));
    ASSERT_EQ(form.SymbolsTable->columnCount(), 25);
    ASSERT_EQ(form.SymbolsTable->rowCount(), 10);
    EXPECT_EQ(form.SymbolsTable->font().family(), QStringLiteral("Symbol"));
    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.BitBtn2->text(), QStringLiteral("Отмена"));
    // The cells sit at the edges of the filling rule: row 0 ends at 32 + 24 = 56 and row 1 starts
    // at 57; row 7, column 19 gives 32 + 175 + 19 = 226 (0xE2). The last code, 255, falls at row
    // 8, column 23, so the next cell and the whole of row 9 stay empty.
    struct TCell {
        int Row, Column, Code;  // 0: empty
    } const cells[] = {{0, 0, 32}, {0, 24, 56}, {1, 0, 57}, {7, 19, 0xE2}, {8, 23, 255}, {8, 24, 0}, {9, 0, 0}};
    for (const TCell &c : cells) {
        const QTableWidgetItem *item = form.SymbolsTable->item(c.Row, c.Column);
        // An empty cell may have no item or an item without text; both count as empty.
        if (c.Code == 0) {
            EXPECT_TRUE(!item || item->text().isEmpty()) << c.Row << "," << c.Column;
        } else {
            ASSERT_TRUE(item) << c.Row << "," << c.Column;
            EXPECT_EQ(item->text(), QString(QChar(char16_t(c.Code)))) << c.Row << "," << c.Column;
        }
    }
    QList<int> codes;
    for (int r = 0; r < 10; ++r)
        for (int col = 0; col < 25; ++col)
            if (const QTableWidgetItem *item = form.SymbolsTable->item(r, col); item && !item->text().isEmpty())
                codes << item->text().at(0).unicode();
    // There are 255 - 32 + 1 = 224 codes. With that count and each code equal to 32 plus its place
    // in reading order, gaps, repeats and swapped cells are all ruled out.
    EXPECT_EQ(codes.size(), 224);
    for (int i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 32 + i);

    // "OK" on the diameter sign's code; then on an empty cell: no character.
    form.SymbolsTable->setCurrentCell((0xC6 - 32) / 25, (0xC6 - 32) % 25);
    // 0xC6 is 198, and 198 - 32 = 166, so the current cell is row 6, column 16.
    form.BitBtn1->click();
    EXPECT_TRUE(form.Accepted);
    EXPECT_FALSE(form.Cancelled);
    EXPECT_EQ(form.Chosen.unicode(), 0xC6);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Cell (9, 3) lies past the last code. The second "OK" has to clear Chosen instead of leaving
    // 0xC6 from the first one.
    form.SymbolsTable->setCurrentCell(9, 3);
    form.BitBtn1->click();
    EXPECT_TRUE(form.Chosen.isNull());
    // "Отмена" sets its own flag; the earlier "OK" stays set.
    form.BitBtn2->click();
    EXPECT_TRUE(form.Cancelled);
    EXPECT_TRUE(form.Accepted);
    // With both flags now set, they no longer tell which button came last; result() does, because
    // each click replaces it.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

}

#include "dimensions/SizeShading.h"
#include "dimensions/ui/FrameMechanic.h"

#include <QComboBox>

namespace test_dim_text_dialogs {

TEST(DimHatchColour, ACustomColourIsChosenKeptInTheBoxAndACancelChangesNothing)
{
    TFrameMechanic frame;
    frame.Bind(nullptr);
    TSizeBaze &base = *frame.Baze();
    // The cast is unchecked, so it relies on kind 7 being created as a TSizeShading.
    auto *hatch = static_cast<TSizeShading *>(base.CreateSize(7, nullptr));
    hatch->HatchStyle = 0;
    // Colours keep red in the lowest byte, so 0x0000FF is red, and the picker must be offered
    // QColor(255, 0, 0).
    hatch->Colour = 0x0000FF;
    base.BeginEdit();
    base.CurrentItem = hatch;
    frame.Refresh();
    auto *colours = frame.findChild<QComboBox *>(QStringLiteral("ColorBoxShading"));
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->count(), 17);
    EXPECT_EQ(colours->itemText(0), QStringLiteral("Другой..."));
    EXPECT_EQ(colours->currentData().toInt(), 0x0000FF);
    QColor offered;
    // This callback takes the place of the colour dialog: it receives the current colour and
    // returns the chosen one, so no modal window holds up the test.
    frame.PickCustomColour = [&](const QColor &now) {
        offered = now;
        return QColor(10, 20, 30);
    };
    // Qt sends activated for a user's choice, not for an index set from code, so the signal is
    // emitted by hand. Index 0 is the "Другой..." entry, which asks for a custom colour.
    emit colours->activated(0);
    EXPECT_EQ(offered, QColor(255, 0, 0));
    // 10, 20, 30 are 0x0A, 0x14, 0x1E; with red lowest and blue highest they make 0x1E140A. The
    // base's ShadingColour takes the same value as the item.
    EXPECT_EQ(hatch->Colour, 0x1E140A);
    EXPECT_EQ(base.ShadingColour, 0x1E140A);
    // The custom colour was not among the 17 entries, so it gets one of its own and the box can
    // show it as current.
    EXPECT_EQ(colours->count(), 18);
    EXPECT_EQ(colours->currentData().toInt(), 0x1E140A);
    // A cancelled dialog: the colour stays and the box shows it.
    frame.PickCustomColour = [](const QColor &) { return QColor(); };
    emit colours->activated(0);
    EXPECT_EQ(hatch->Colour, 0x1E140A);
    EXPECT_EQ(colours->currentData().toInt(), 0x1E140A);
    // A standard colour again.
    emit colours->activated(colours->findData(0x00FF00));
    EXPECT_EQ(hatch->Colour, 0x00FF00);
    base.EndEdit();
}

}

#include "dimensions/ui/ProvTextDialog.h"

#include <QMenu>
#include <QTemporaryDir>

namespace test_dim_text_dialogs {

// A toolbar whose prepared texts library holds "Ø8 сквозное" chosen with OK.
struct TMenuFrame {
    // Members are destroyed in reverse order, so declaring the folder before the frame keeps it on
    // disk until the frame is gone.
    QTemporaryDir Dir;
    TFrameMechanic Frame;
    TMenuFrame()
    {
        Frame.ProvTextFileName = Dir.filePath(QStringLiteral("bazetext.dat"));
        // The snaps switched here go with the base's style into this folder, not the program's.
        Frame.StyleFileName = Dir.filePath(QStringLiteral("SizeBaze.dat"));
        Frame.Bind(nullptr);
        TProvText &library = *Frame.ProvText();
        // item() returns null for a cell without an item, so these two clicks must have left one
        // at row 1, column 0 before its text is set.
        library.N7Click();
        library.N8Click();
        library.NameTextList->item(1, 0)->setText(QStringLiteral("Ø8 сквозное"));
        // RunModal replaces the modal loop: it picks row 1, presses OK and returns the result. The
        // capture refers to the dialog itself, not to the local name, so it still holds after the
        // constructor returns.
        library.RunModal = [&library] {
            library.NameTextList->setCurrentCell(1, 0);
            library.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return library.result();
        };
    }
    // The search goes by object name, not caption, and gives null when no action has that name.
    QAction *Action(QMenu *menu, const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); }
};

TEST(DimToolbarMenus, TheSizeMenuTogglesTheSnapSwitchesAndPutsPreparedTextsOnTheShelf)
{
    TMenuFrame f;
    QMenu *menu = f.Frame.SizeMenu;
    ASSERT_TRUE(menu);
    struct TItem {
        const char *Name, *Caption;
        bool Visible;
    } const items[] = {{"mnuDirectionAxial", "Осевой", true},           {"UpNoteText", "Над полкой...", true},
                       {"DownNoteText", "Под полкой...", true}, {"mnuSnapAll", "Проставить все привязки", true},
                       {"mnuSnapPerpendicular", "Перпендикулярность", false}, {"mnuSnapFittingHoles", "Отверстия фурнитуры", false},
                       {"mnuSnapNone", "Запретить все привязи", true}, {"mnuCopySize", "Копировать", false},
                       {"mnuCancel", "Отмена", true}};
    for (const TItem &i : items) {
        QAction *a = f.Action(menu, i.Name);
        ASSERT_TRUE(a) << i.Name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.Caption)) << i.Name;
        EXPECT_EQ(a->isVisible(), i.Visible) << i.Name;
    }
    TSizeBaze &base = *f.Frame.Baze();
    // 22 is 2 + 4 + 16, so bit 128 starts clear and bit 2 starts set: the first trigger below has
    // to switch a snap on, the second has to switch one off.
    base.SetSnapFlags(22);
    f.Action(menu, "mnuSnapObjectCenter")->trigger();
    EXPECT_TRUE(base.IsSnap(128));
    EXPECT_TRUE(f.Action(menu, "mnuSnapObjectCenter")->isChecked());
    f.Action(menu, "mnuSnapObjectPoint")->trigger();
    EXPECT_FALSE(base.IsSnap(2));
    EXPECT_EQ(base.SnapMask, 16u);
    f.Action(menu, "mnuSnapAll")->trigger();
    // The sum is 3070. Bits 1 and 1024 are not part of it, and bit 1 is the one found set after
    // "mnuSnapNone".
    EXPECT_EQ(base.SnapFlags, 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256 | 512 | 2048);
    f.Action(menu, "mnuSnapNone")->trigger();
    EXPECT_TRUE(base.IsSnap(1));
    f.Action(menu, "X1")->trigger();
    EXPECT_EQ(base.CreateOrientation, 2);

    // The prepared text in place of the whole text above the shelf, then below it.
    auto *note = static_cast<TSizeNote *>(base.CreateSize(2, nullptr));
    // The old text is there to tell replacing from inserting: an insertion would leave "old"
    // beside the prepared text.
    note->Texts[0]->InsertText(QStringLiteral("old"), 0, nullptr);
    base.BeginEdit();
    base.CurrentItem = note;
    f.Action(menu, "UpNoteText")->trigger();
    EXPECT_EQ(note->Texts[0]->Text(), QStringLiteral("Ø8 сквозное"));
    f.Action(menu, "DownNoteText")->trigger();
    EXPECT_EQ(note->Texts[1]->Text(), QStringLiteral("Ø8 сквозное"));
    // Cancelled: the text stays.
    f.Frame.ProvText()->RunModal = [&] {
        f.Frame.ProvText()->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        return f.Frame.ProvText()->result();
    };
    // The shelf text already equals the prepared one, so it is emptied first; otherwise a cancel
    // that still inserted it would go unnoticed.
    note->Texts[0]->DeleteText(0, note->Texts[0]->GetLength());
    f.Action(menu, "UpNoteText")->trigger();
    EXPECT_TRUE(note->Texts[0]->Text().isEmpty());
    base.EndEdit();
}

TEST(DimToolbarMenus, TheTextMenuTypesSymbolsTheSizeFieldAndAPreparedText)
{
    TMenuFrame f;
    QMenu *menu = f.Frame.TextMenu;
    ASSERT_TRUE(menu);
    EXPECT_FALSE(f.Action(menu, "mnuInsertText")->isVisible());
    EXPECT_FALSE(f.Action(menu, "mnuSymbolOther")->isVisible());
    TSizeBaze &base = *f.Frame.Baze();
    auto *free = base.CreateSize(3, nullptr);
    TText3D &text = *free->Texts[0];
    // Whatever text the new item starts with is removed, so the three symbols typed below stand at
    // indexes 0 to 2.
    text.DeleteText(0, text.GetLength());
    text.BeginEdit(0);
    ASSERT_EQ(base.EditedText(), &text);
    // Symbols arrive in faces of their own, and the face used for ordinary typing must be the same
    // afterwards.
    const QString face = text.InputFormat.FaceName();
    f.Action(menu, "mnuSymbolDiameter")->trigger();
    f.Action(menu, "mnuSymbolRadius")->trigger();
    f.Action(menu, "mnuSymbolSquare")->trigger();
    ASSERT_EQ(text.Text().size(), 3);
    // The faces' bytes 198 and 111 as the code page's characters.
    EXPECT_EQ(text.Text().at(0), QChar(0x0416));
    EXPECT_EQ(text.Text().at(1), QLatin1Char('R'));
    // 111 is below 128, where the code page agrees with ASCII, so it stays 111, while 198 becomes
    // U+0416.
    EXPECT_EQ(text.Text().at(2).unicode(), 111);
    TLogFontPlus at;
    // FormatAt counts from 1 here: position 1 is the first character and 3 the third, one more
    // than the index used with Text().at().
    ASSERT_TRUE(text.FormatAt(1, at));
    EXPECT_EQ(at.FaceName(), QStringLiteral("Symbol"));
    ASSERT_TRUE(text.FormatAt(3, at));
    EXPECT_EQ(at.FaceName(), QStringLiteral("Wingdings"));
    EXPECT_EQ(text.InputFormat.FaceName(), face);
    // The size field only for overall sizes, radii and angles.
    f.Frame.Text3DPopupPopup();
    EXPECT_FALSE(f.Action(menu, "mnuInsertAutoSize")->isVisible());
    f.Action(menu, "mnuInsertText")->trigger();
    EXPECT_TRUE(text.Text().endsWith(QStringLiteral("Ø8 сквозное")));
    f.Frame.PickFont = [](const QFont &, bool &ok) {
        ok = true;
        QFont chosen(QStringLiteral("Arial"));
        // A font sized in pixels reports a point size of -1, so the height of 22 has to come from
        // the pixel size.
        chosen.setPixelSize(22);
        chosen.setBold(true);
        return chosen;
    };
    f.Action(menu, "mnuFont")->trigger();
    EXPECT_EQ(text.InputFormat.FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(text.InputFormat.lfHeight, 22);
    // Bold in the style set, which the painting reads.
    EXPECT_EQ(text.InputFormat.Style, TLogFontPlus::Bold);
    text.EndEdit();
}

}

#include "controls/ui/FloatEdit.h"
#include "dimensions/SizeFurniture.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QGroupBox>
#include <QToolButton>

namespace test_dim_text_dialogs {

TEST(DimToolbarFittings, TheGroupTurnsShiftsAndStartsTheInstrumentsOfTheSelectedFitting)
{
    CFurnitureTree scene;
    scene.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    scene.ApplyAllMatrices();
    TFrameMechanic frame;
    frame.Bind(nullptr);
    TSizeBaze &base = *frame.Baze();
    base.SetTree(&scene);
    auto *fitting = static_cast<TSizeFurniture *>(base.CreateSize(9, nullptr));
    fitting->PrivateTree().AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.02f, 0, 0, 0))));
    fitting->Visible = true;
    fitting->RotationB = {0, float(std::numbers::pi / 2), 0};
    fitting->Rebuild(&scene);
    ASSERT_TRUE(fitting->CopyNode());
    auto *box = frame.findChild<QGroupBox *>(QStringLiteral("FurnitureBox"));
    ASSERT_TRUE(box);
    frame.Refresh();
    // The frame is never shown, so isVisible() would be false in either case; isHidden() tells
    // whether the group itself was hidden.
    EXPECT_TRUE(box->isHidden());
    base.BeginEdit();
    base.CurrentItem = fitting;
    frame.Refresh();
    EXPECT_FALSE(box->isHidden());
    auto edit = [&](const char *name) { return frame.findChild<TFloatEdit *>(QString::fromLatin1(name)); };
    // The fitting keeps radians and the fields show degrees: pi / 2 about Y reads as 90.
    EXPECT_NEAR(edit("FurnRotY")->Value(), 90, 1e-4);
    // A typed turn about Z; a typed shift of 10 mm along X and 5 along Z.
    edit("FurnRotZ")->WriteValue(45);
    emit edit("FurnRotZ")->OnChange(edit("FurnRotZ"));
    EXPECT_NEAR(fitting->RotationB.z, std::numbers::pi / 4, 1e-6);
    EXPECT_NEAR(fitting->CopyNode()->GetAbout()->m_vAngles.z, std::numbers::pi / 4, 1e-6);
    edit("FurnMoveX")->WriteValue(10);
    edit("FurnMoveZ")->WriteValue(5);
    // Unlike the turn, the shift is typed without a change signal; this click applies both fields.
    // They are in millimetres and the fitting in metres, so 10 becomes 0.01 and 5 becomes 0.005.
    frame.Button(QStringLiteral("SetMoveFurniture"))->click();
    EXPECT_NEAR(fitting->Offset.x, 0.01, 1e-6);
    EXPECT_NEAR(fitting->Offset.z, 0.005, 1e-6);
    EXPECT_NEAR(fitting->CopyNode()->GetAbout()->m_vPosition.x, 0.01, 1e-6);
    // The instrument buttons follow the base.
    struct TCase {
        const char *Button;
        int Mode;
    } const cases[] = {{"MoveFurniture", 1}, {"RepulseFurniture", 3}, {"CopyFurniture", 2}};
    for (const TCase &c : cases) {
        frame.Button(QString::fromLatin1(c.Button))->click();
        EXPECT_EQ(base.InstrumentIndex(), c.Mode) << c.Button;
        EXPECT_TRUE(frame.Button(QString::fromLatin1(c.Button))->isChecked());
        // A second click on the same button puts the instrument back to 0, so each case starts
        // with none active.
        frame.Button(QString::fromLatin1(c.Button))->click();
        EXPECT_EQ(base.InstrumentIndex(), 0) << c.Button;
    }
    base.EndEdit();
}

}
