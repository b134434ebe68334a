// The pattern editor's shell: its grids take the chosen fitting and distance, ">>" stores the
// edited pattern into its row only when both are set.
#include "catalogue/CatalogueDatabases.h"
#include "fittings/PatternFurniture.h"
#include "fittings/ui/PatternFrames.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_pattern_frames {

// Drives the pattern editor through its handlers. One test checks that picking a fitting or
// leaving a distance box updates row 0 of that side's grid, with the fitting in column 0 and the
// distance, cut to a whole number, in column 1. The other stores a pattern into a catalogue row in
// a temporary directory and builds a new pattern from that row to compare.
TEST(PatternEditor, GridsTakeTheTruncatedDistanceAndTheChosenFitting)
{
    Fittings::TFrameDBRowPatternFurniture editor;
    EXPECT_FALSE(editor.Image1->pixmap().isNull()); // "InfoPatternFurniture.emf"
    // Member pointers tie each side's widgets to its own handlers, so both sides run through the
    // same checks.
    struct TCase {
        QTableWidget *Grid;
        QDoubleSpinBox *Edit;
        QComboBox *Combo;
        void (Fittings::TFrameDBRowPatternFurniture::*Select)();
        void (Fittings::TFrameDBRowPatternFurniture::*Exit)();
    } sides[] = {
        {editor.sgLeftFurns, editor.feLeftFurns, editor.cbLeftFurns, &Fittings::TFrameDBRowPatternFurniture::cbLeftFurnsSelect,
         &Fittings::TFrameDBRowPatternFurniture::feLeftFurnsExit},
        {editor.sgRightFurns, editor.feRightFurns, editor.cbRightFurns, &Fittings::TFrameDBRowPatternFurniture::cbRightFurnsSelect,
         &Fittings::TFrameDBRowPatternFurniture::feRightFurnsExit},
    };
    for (const TCase &side : sides) {
        side.Edit->setValue(32.7);
        side.Combo->setCurrentIndex(2);
        (editor.*side.Select)();
        // item() returns null for a cell that was never filled, so this stops the test before the
        // dereferences below.
        ASSERT_NE(side.Grid->item(0, 1), nullptr);
        EXPECT_EQ(side.Grid->item(0, 1)->text(), QStringLiteral("32"));
        EXPECT_EQ(side.Grid->item(0, 0)->text(), QStringLiteral("56757"));
        // The cut goes towards zero: -4.9 gives -4, where rounding down would give -5. The
        // fitting's cell must keep its text.
        side.Edit->setValue(-4.9);
        (editor.*side.Exit)();
        EXPECT_EQ(side.Grid->item(0, 1)->text(), QStringLiteral("-4"));
        EXPECT_EQ(side.Grid->item(0, 0)->text(), QStringLiteral("56757"));
    }
}

TEST(PatternEditor, StoringNeedsBothTheRowAndThePattern)
{
    QTemporaryDir dir;
    Catalogue::TCatalogueDatabases db(dir.path());
    db.Open();
    auto *row = db.TablePatterns->NewRow(nullptr);
    row->SetName(QStringLiteral("Петли 2"));
    row->Post();
    // Find() comes before each read because the field is taken from the row's table, not from the
    // row object.
    const auto blob = [&] {
        EXPECT_TRUE(row->Find());
        return row->FTable->FieldByName(QStringLiteral("Pattern")).toByteArray();
    };
    Fittings::TFrameDBRowPatternFurniture editor;
    editor.sbLeftToRightClick(); // a fresh editor: nothing to store, nothing happens
    TPatternFurnitureBinding2 pattern(nullptr);
    pattern.FMaxDistance = 0.45;
    editor.Pattern = &pattern;
    editor.sbLeftToRightClick();
    EXPECT_TRUE(blob().isEmpty());
    editor.Row = row;
    editor.sbLeftToRightClick();
    EXPECT_FALSE(blob().isEmpty());
    std::unique_ptr<TPatternFurnitureBinding> back(row->CreatePattern(nullptr));
    // CreatePattern returns the base type, so the cast shows that the stored data also kept which
    // kind of pattern it was.
    auto *fixed = dynamic_cast<TPatternFurnitureBinding2 *>(back.get());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->FMaxDistance, 0.45);
}

}
