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
    EXPECT_TRUE(form.findChildren<QWidget *>().isEmpty());
}

TEST(DimTextDialogs, TheSymbolTableHoldsEachCodeOnceAndOkTakesTheCurrentCell)
{
    TGetSymbols form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GetSymbols"));
    ASSERT_EQ(form.SymbolsTable->columnCount(), 25);
    ASSERT_EQ(form.SymbolsTable->rowCount(), 10);
    EXPECT_EQ(form.SymbolsTable->font().family(), QStringLiteral("Symbol"));
    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.BitBtn2->text(), QStringLiteral("Отмена"));
    struct TCell {
        int Row, Column, Code;  // 0: empty
    } const cells[] = {{0, 0, 32}, {0, 24, 56}, {1, 0, 57}, {7, 19, 0xE2}, {8, 23, 255}, {8, 24, 0}, {9, 0, 0}};
    for (const TCell &c : cells) {
        const QTableWidgetItem *item = form.SymbolsTable->item(c.Row, c.Column);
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
    EXPECT_EQ(codes.size(), 224);
    for (int i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 32 + i);

    // "OK" on the diameter sign's code; then on an empty cell: no character.
    form.SymbolsTable->setCurrentCell((0xC6 - 32) / 25, (0xC6 - 32) % 25);
    form.BitBtn1->click();
    EXPECT_TRUE(form.Accepted);
    EXPECT_FALSE(form.Cancelled);
    EXPECT_EQ(form.Chosen.unicode(), 0xC6);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.SymbolsTable->setCurrentCell(9, 3);
    form.BitBtn1->click();
    EXPECT_TRUE(form.Chosen.isNull());
    // "Отмена" sets its own flag; the earlier "OK" stays set.
    form.BitBtn2->click();
    EXPECT_TRUE(form.Cancelled);
    EXPECT_TRUE(form.Accepted);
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
    auto *hatch = static_cast<TSizeShading *>(base.CreateSize(7, nullptr));
    hatch->HatchStyle = 0;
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
    frame.PickCustomColour = [&](const QColor &now) {
        offered = now;
        return QColor(10, 20, 30);
    };
    emit colours->activated(0);
    EXPECT_EQ(offered, QColor(255, 0, 0));
    EXPECT_EQ(hatch->Colour, 0x1E140A);
    EXPECT_EQ(base.ShadingColour, 0x1E140A);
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
