// Closing the price dialog, each way it closes ("Закрыть", Esc, the window's close button), from
// "Заказ" > "Спецификация" in the real main window: the accompanying items chosen with
// "Добавить" become the project's saved price lines, come back with the project after
// File > Save and File > Open with the same total, and saved lines nobody edited are written
// back byte for byte.
#include "tests/pricing/PricingWindowTest.h"

#include "project/ProjectFile.h"

using namespace Pricing;
using namespace pricing_window_test;

namespace pricing_closing_window_test {

// Name labels the pass in a failure's trace. Close runs inside the dialog's own modal loop, so it
// has to end that loop for the command that opened the dialog to return.
struct TCloseWay {
    const char *Name;
    std::function<void(TSimplePriceMakingDlg *)> Close;
};

const TCloseWay CloseWays[] = {
    {"Закрыть", [](TSimplePriceMakingDlg *dlg) { QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton); }},
    {"Esc", [](TSimplePriceMakingDlg *dlg) { QTest::keyClick(dlg->MorvaAttsDBGrid, Qt::Key_Escape); }},
    {"close button", [](TSimplePriceMakingDlg *dlg) { dlg->close(); }},
};

// Two saved lines by hand: "Конфирмат" (cp1251 CA EE ED F4 E8 F0 EC E0 F2), 40 pieces ("шт",
// F8 F2) at 0.05; "Петля" (CF E5 F2 EB FF), 3 "шт" at 1.5.
const QByteArray HandLines = QByteArray::fromHex(
    "02000000"
    "09000000" "caeeedf4e8f0ece0f2" "28000000" "02000000" "f8f2" "9a9999999999a93f"
    "05000000" "cfe5f2ebff" "03000000" "02000000" "f8f2" "000000000000f83f");

class PricingClosing : public PricingWindow {
protected:
    void SetUp() override
    {
        // The base opens the catalogue databases and creates the form, both of which the lines
        // below use.
        PricingWindow::SetUp();
        // No surcharge: the totals below are the lines' alone.
        Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
        for (unsigned i = 0; i < tables->TableAdditions->Count(); ++i) tables->TableAdditions->At(int(i))->SetIsUse(false);
        // The hook reads `chosen` at the moment of the call, so a test sets it before it triggers
        // Save As or Open.
        form->ChooseFileHook = [this](bool) { return chosen; };
    }
    // Gives the first chunk with that tag. A file that cannot be opened and a tag that is not
    // found both give an empty array, which fails the comparison with the expected bytes.
    QByteArray SavedChunk(const QString &file, const Project::TChunkTag &tag)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const Project::TChunk &c : Project::SplitChunks(f.readAll()))
            if (c.Tag == tag) return c.Payload;
        return {};
    }
    // The file with the payload of `tag` replaced.
    static void ReplaceChunk(const QString &file, const Project::TChunkTag &tag, const QByteArray &payload)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray out("Nk2.", 4);
        // Each chunk is copied, so its payload can be swapped before it is written. If no chunk
        // has the tag, nothing is replaced and no check here fails.
        for (Project::TChunk c : Project::SplitChunks(f.readAll())) {
            if (c.Tag == tag) c.Payload = payload;
            out.append(c.Tag.data(), 8);
            // Taken after the swap, so the length written matches the new payload: 62 bytes for
            // HandLines, which are 4 for the count, 31 for the first line and 27 for the second.
            const int32_t length = int32_t(c.Payload.size());
            out.append(reinterpret_cast<const char *>(&length), 4);
            out.append(c.Payload);
        }
        out.append("FILEEND.", 8);
        // Everything has been read by now; a QFile that is still open cannot be opened again for
        // writing.
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes are flushed when `f` goes out of scope, before the caller opens the project.
        f.write(out);
    }
    // "Добавить", the item of that name ticked in the chooser, "Закрыть".
    void TickAccompanying(TSimplePriceMakingDlg *dlg, const QString &name)
    {
        // The click on Button2 does not return while the chooser is modal, so the work is queued
        // first and runs from a timer inside the chooser's loop.
        WhileModal<TFormDBAtts>(
            [&](TFormDBAtts *f) {
                int row = -1;
                for (int r = 0; r < f->sgAtts->rowCount(); ++r)
                    if (f->sgAtts->item(r, 1) && f->sgAtts->item(r, 1)->text() == name) row = r;
                // An EXPECT, not an ASSERT: leaving here would skip the click on CloseButton and
                // the chooser would stay open with the test waiting on it.
                EXPECT_GE(row, 0) << name.toStdString();
                if (row >= 0) {
                    // The item's rectangle is in viewport coordinates, so the click goes to the
                    // viewport and not to the table itself.
                    const QRect mark = f->sgAtts->visualItemRect(f->sgAtts->item(row, 4));
                    QTest::mouseClick(f->sgAtts->viewport(), Qt::LeftButton, {}, mark.center());
                    EXPECT_EQ(f->sgAtts->item(row, 4)->text(), QStringLiteral(" V"));
                }
                QTest::mouseClick(f->CloseButton, Qt::LeftButton);
            },
            [&] { QTest::mouseClick(dlg->Button2, Qt::LeftButton); });
    }
    // "Заказ" > "Спецификация"; a failed step closes the dialog all the same.
    void InPriceDialog(const std::function<void(TSimplePriceMakingDlg *)> &work)
    {
        WhileModal<TSimplePriceMakingDlg>(
            [&](TSimplePriceMakingDlg *dlg) {
                // An ASSERT that fails inside `work` returns from that lambda only, so control
                // still reaches the next line. After a normal close the dialog is already hidden
                // and reject is skipped.
                work(dlg);
                if (dlg->isVisible()) dlg->reject();
            },
            [&] { Command("mmaPrintReports")->trigger(); });
    }
    // The row whose column 1 holds the name, or -1. Rows are looked up again in each dialog
    // instead of being assumed.
    int AttRow(TSimplePriceMakingDlg *dlg, const QString &name)
    {
        for (int r = 0; r < dlg->MorvaAttsDBGrid->model()->rowCount(); ++r)
            if (Cell(dlg->MorvaAttsDBGrid, r, 1) == name) return r;
        return -1;
    }
    QString chosen;
};

}
using namespace pricing_closing_window_test;

TEST_F(PricingClosing, AccompanyingItemsComeBackWithTheProjectAndItsTotal)
{
    for (const TCloseWay &way : CloseWays) {
        SCOPED_TRACE(way.Name);
        // All passes share one window, so each starts from an empty project; otherwise the
        // previous pass's product and items would add to the total.
        Command("mmaNew")->trigger();
        Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100.05, 0, 600);
        InPriceDialog([&](TSimplePriceMakingDlg *dlg) {
                EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 0) << "a new project has no items";
                TickAccompanying(dlg, QStringLiteral("Конфирмат"));
                const int row = AttRow(dlg, QStringLiteral("Конфирмат"));
                ASSERT_GE(row, 0);
                TypeInto(dlg->MorvaAttsDBGrid, row, 2, QStringLiteral("40"));
                EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 102.05);  // 100,05 + 40 x 0,05
                way.Close(dlg);
            });
        EXPECT_FALSE(form->PriceDialog()->isVisible());
        const std::vector<InfoFurn> &lines = form->Document()->PriceInfoLines.Lines;
        // Stops the test before lines[0] is read from an empty list.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Name, QStringLiteral("Конфирмат"));
        EXPECT_EQ(lines[0].Count, 40);
        EXPECT_EQ(lines[0].Unit, QStringLiteral("шт"));
        EXPECT_DOUBLE_EQ(lines[0].Cost, 0.05);

        chosen = root.filePath(QStringLiteral("items.3di"));
        Command("mmaSaveAs")->trigger();
        // Clearing the project between the save and the open makes sure that what is found
        // afterwards was read from the file and not left over in the dialog.
        Command("mmaNew")->trigger();
        EXPECT_TRUE(form->PriceDialog()->Lists.Atts.empty()) << "a new project forgets the items";
        Command("mmaOpen")->trigger();
        ASSERT_EQ(form->FurnitureTree()->Count(), 1);
        InPriceDialog([&](TSimplePriceMakingDlg *dlg) {
                const int row = AttRow(dlg, QStringLiteral("Конфирмат"));
                ASSERT_GE(row, 0) << "the item came back with the project";
                EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, row, 2), QStringLiteral("40"));
                EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, row, 3), QStringLiteral("шт"));
                // The grid shows the price as text with a decimal comma, while the stored Cost
                // above is compared as a number.
                EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, row, 4), QStringLiteral("0,05"));
                EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 102.05);
                way.Close(dlg);
            });
    }
}

TEST_F(PricingClosing, SavedLinesNobodyEditedAreWrittenBackByteForByte)
{
    Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100.05, 0, 600);
    const QString file = root.filePath(QStringLiteral("lines.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    // The project is saved first to get a complete file around the chunk; only the price lines are
    // then exchanged for the handmade bytes.
    ReplaceChunk(file, Project::TAG_PRIINFO, HandLines);
    chosen = file;
    for (const TCloseWay &way : CloseWays) {
        SCOPED_TRACE(way.Name);
        Command("mmaOpen")->trigger();
        ASSERT_EQ(form->Document()->PriceInfoLines.Lines.size(), 2u);
        InPriceDialog([&](TSimplePriceMakingDlg *dlg) {
                EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 2);
                EXPECT_GE(AttRow(dlg, QStringLiteral("Петля")), 0);
                EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 106.55);  // 100,05 + 40 x 0,05 + 3 x 1,5
                way.Close(dlg);
            });
        // Each pass opens the file the previous one saved, so a change made by one way of closing
        // would also carry into the next pass.
        Command("mmaSave")->trigger();
        // Compared as hex so that a failure prints readable bytes. Even the price 0.05 has to keep
        // its exact eight bytes.
        EXPECT_EQ(SavedChunk(file, Project::TAG_PRIINFO).toHex(), HandLines.toHex());
    }
}
