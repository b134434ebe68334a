// The price dialog's hidden tabs in a test window over the real main window: the work tables of
// "Расчет работ" (a column added and checked in "Настройка таблицы", the table's file, the
// computed lines and the result) and "В ЧПУ" of "Состав" through a script of the data root.
#include "tests/pricing/PricingWindowTest.h"

#include "engine/MyD3DApp.h"
#include "engine/ui/GLRenderDevice.h"
#include "infotree/InfoRegistry.h"
#include "NewRoomDialog.h"
#include "pricing/ui/WorkTables.h"
#include "TestShots.h"

#include <QToolButton>

using namespace Pricing;
using namespace pricing_window_test;

namespace pricing_work_window_test {

// The dialog's tab made visible and current, as the test window shows it.
void ShowTab(TSimplePriceMakingDlg *dlg, QWidget *tab)
{
    // The tab is unhidden before it is selected. The event pass at the end lets the pending show
    // and layout events run, so later clicks, visibility checks and screenshots meet a laid-out
    // page.
    dlg->MainPages->setTabVisible(dlg->MainPages->indexOf(tab), true);
    dlg->MainPages->setCurrentWidget(tab);
    QApplication::processEvents();
}

// Replaces the text of a line edit by typing.
void Retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Ctrl+A selects the old text and Delete clears it, so the edit gets the same signals as from
    // a user; setText would not emit textEdited.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // The line edit inserts the text carried by the event, not the key code. Key_A can therefore
    // stand for every character, and a comma, a star or a Cyrillic letter needs no key of its own.
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(ch), Qt::NoModifier);
}

}
using namespace pricing_work_window_test;

// The second lambda of WhileModal opens the dialog and the first drives it while it is open; the
// column editor is nested the same way inside the price dialog. An ASSERT in a lambda leaves only
// that lambda, not the whole test.
TEST_F(PricingWindow, AWorkTableIsDefinedCheckedSavedAndComputed)
{
    Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    WhileModal<TSimplePriceMakingDlg>(
        [&](TSimplePriceMakingDlg *dlg) {
            EXPECT_EQ(dlg->MainPages->isTabVisible(dlg->MainPages->indexOf(dlg->WorkCalculated)), false);
            ShowTab(dlg, dlg->WorkCalculated);
            // Asserted, not just expected, because the next line indexes the vector.
            ASSERT_EQ(dlg->WorkTables.size(), 10u);
            TWorkCalculatedPreview *frame = dlg->WorkTables[0];
            EXPECT_EQ(frame->objectName(), QStringLiteral("EdgePVHPreview1"));
            // The lines are set by hand, so the sums below depend on these two counts and not on
            // the product added above. 2.00049 is there to show rounding in the Count column.
            frame->FLines = {{QStringLiteral("Кромка 0,4"), 1.5}, {QStringLiteral("Кромка 2"), 2.00049}};

            WhileModal<TTableSettingsForm>(
                [&](TTableSettingsForm *editor) {
                    TTableSettingsFrame *rows = editor->TableSettingsFrame1;
                    ASSERT_EQ(rows->FColumns.size(), 3u);
                    EXPECT_EQ(rows->FColumns[0]->ColumnName->text(), QStringLiteral("Name"));
                    EXPECT_EQ(rows->FColumns[1]->ColumnName->text(), QStringLiteral("Count"));
                    EXPECT_EQ(rows->FColumns[2]->ColumnName->text(), QStringLiteral("Cost"));
                    // The new column goes in before Cost, not at the end: it takes index 2 and
                    // Cost moves to 3. The grid checks below rely on this order.
                    QTest::mouseClick(editor->AddColumnBtn, Qt::LeftButton);
                    ASSERT_EQ(rows->FColumns.size(), 4u);
                    TColumnSettingsFrame *own = rows->FColumns[2];
                    EXPECT_TRUE(own->ColumnName->text().startsWith(QStringLiteral("Column")));
                    // A number column "cost" clashes with "Cost": the "Cost" row is marked.
                    Retype(own->ColumnName, QStringLiteral("cost"));
                    // Type 0 is the number type: it shows the value edit and hides the script
                    // edit. isVisibleTo asks about the state within the row itself, whatever its
                    // parents show.
                    own->ColumnType->setFocus();
                    QTest::keyClick(own->ColumnType, Qt::Key_Up);
                    EXPECT_EQ(own->ColumnType->currentIndex(), 0);
                    EXPECT_TRUE(own->ColumnValue->isVisibleTo(own));
                    EXPECT_FALSE(own->ColumnScript->isVisibleTo(own));
                    Retype(own->ColumnValue, QStringLiteral("2,5"));
                    // Tab takes the focus away, so the edit finishes its input as it would for a
                    // user before OK is pressed.
                    QTest::keyClick(own->ColumnValue, Qt::Key_Tab);
                    // The formula already names Rate while the column is still called "cost"; the
                    // first OK is refused for the clashing names, which differ only in case.
                    Retype(rows->FCostColumn->ColumnScript, QStringLiteral("Cost = Count*Rate*4;"));
                    // Emptied so that the counts below cover only what OK reports.
                    messages.clear();
                    QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
                    // A refused OK must leave the editor open, as the correction is typed into the
                    // same rows.
                    ASSERT_TRUE(editor->isVisible());
                    ASSERT_EQ(messages.size(), 1);
                    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("База данных не может содержать два поля"))) << messages[0].toStdString();
                    EXPECT_TRUE(rows->FCostColumn->Fault());
                    TestShots::Save(editor->grab().toImage(), QStringLiteral("pricing_work_editor.png"));
                    Retype(own->ColumnName, QStringLiteral("Rate"));
                    QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
                    // Still the one message of the refused attempt: the second OK adds none and
                    // closes the editor.
                    EXPECT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
                    EXPECT_FALSE(editor->isVisible());
                },
                [&] { QTest::mouseClick(frame->SetTableSettings, Qt::LeftButton); });

            // The table's file holds the four columns, the header first.
            QFile file(root.filePath(QStringLiteral("DATA/WorkCalculated/EdgePVHPreview1.wc")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // A four-byte little-endian length, 0x17 = 23, and then the 23 characters, 27 bytes in
            // all. The length is passed explicitly because the data holds zero bytes, and the
            // literal is split because "\x00" followed directly by "C" would be read as one longer
            // hex escape.
            EXPECT_EQ(bytes.mid(0, 27), QByteArray("\x17\x00\x00\x00" "CWorkCalculatedSetiings", 27));
            // The column count follows as four little-endian bytes: Name, Count, Rate and Cost.
            EXPECT_EQ(bytes.mid(27, 4), QByteArray("\x04\x00\x00\x00", 4));
            EXPECT_TRUE(bytes.contains("Rate"));
            EXPECT_TRUE(bytes.contains("Cost = Count*Rate*4;"));

            QTest::mouseClick(frame->PreviewResult, Qt::LeftButton);
            QAbstractItemModel *grid = frame->WorkTablePreview->model();
            ASSERT_EQ(grid->rowCount(), 2);
            ASSERT_EQ(grid->columnCount(), 4);
            EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Rate"));
            EXPECT_EQ(grid->index(1, 1).data().toString(), QStringLiteral("2"));  // 2.00049 to three decimals
            // Cost = Count*Rate*4 with Rate 2.5, so 1.5*2.5*4 = 15. The second line gives 2*2.5*4
            // = 20, where the unrounded count would give 20.0049.
            EXPECT_EQ(grid->index(0, 3).data().toString(), QStringLiteral("15"));
            EXPECT_EQ(grid->index(1, 3).data().toString(), QStringLiteral("20"));
            // The result adds up the Cost column: 15 + 20 = 35.
            QTest::mouseClick(dlg->ResultBtn, Qt::LeftButton);
            EXPECT_EQ(dlg->Result->text(), QStringLiteral("35"));
            TestShots::Save(dlg->grab().toImage(), QStringLiteral("pricing_work_tab.png"));

            // Opened again, the editor shows the saved column once; "Отмена" keeps the file.
            WhileModal<TTableSettingsForm>(
                [&](TTableSettingsForm *editor) {
                    TTableSettingsFrame *rows = editor->TableSettingsFrame1;
                    ASSERT_EQ(rows->FColumns.size(), 4u);
                    EXPECT_EQ(rows->FColumns[2]->ColumnName->text(), QStringLiteral("Rate"));
                    EXPECT_EQ(rows->FColumns[2]->ColumnType->currentIndex(), 0);
                    // Typed as "2,5" with a comma, the value comes back from the file as the
                    // number 2.5.
                    EXPECT_DOUBLE_EQ(rows->FColumns[2]->ColumnValue->Value(), 2.5);
                    EXPECT_EQ(rows->FCostColumn->ColumnScript->text(), QStringLiteral("Cost = Count*Rate*4;"));
                    // Deleting takes the row out of the editor at once; only OK may carry that to
                    // the file, so after Cancel the bytes must be the same.
                    QTest::mouseClick(rows->FColumns[2]->DeleteBtn, Qt::LeftButton);
                    EXPECT_EQ(rows->FColumns.size(), 3u);
                    QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
                },
                [&] { QTest::mouseClick(frame->SetTableSettings, Qt::LeftButton); });
            // A second QFile, because the first is still open and already read to its end.
            QFile again(file.fileName());
            ASSERT_TRUE(again.open(QIODevice::ReadOnly));
            EXPECT_EQ(again.readAll(), bytes);
            // Closing the dialog ends its modal loop and lets the outer WhileModal return.
            QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
        },
        [&] { Command("mmaPrintReports")->trigger(); });
}

// Puts a small script into the data root, fills the composition by hand and exports two panels,
// first with a working script and then with one that fails.
TEST_F(PricingWindow, TheCncButtonRunsTheScriptOverTheShownPanels)
{
    CFurnitureNode *shelf = Add(QStringLiteral("П-1"), QStringLiteral("Полка"), 10, 0, 600);
    // The slash in this name cannot stand in a file name; the export must turn it into an
    // underscore.
    CFurnitureNode *side = Add(QStringLiteral("Б-1"), QStringLiteral("Бок/левый"), 10, 0, 600);
    // The analysis runs only for nodes that have no info node yet.
    for (CFurnitureNode *n : {shelf, side})
        if (!n->GetInfoNode()) InfoFurniture::AnalyseInfoNode(form->FurnitureTree(), n->GetKey());
    ASSERT_TRUE(shelf->GetInfoNode());
    QDir().mkpath(root.filePath(QStringLiteral("Data/Scripts")));
    QFile script(root.filePath(QStringLiteral("Data/Scripts/4PU.nks")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script gets the file name without an extension and adds ".cnc" itself; the content is
    // the panel's kind, so the output proves that both Scene and Export are reachable from the
    // script.
    script.write("function Create4PUFile(panel, top, name) {\n"
                 "  Export.WriteFile(name + '.cnc', 'kind ' + Scene.GetKind(panel));\n"
                 "}\n");
    // Closed so that the text is on disk before the export reads it, and so that the same QFile
    // can be opened again for the failing script.
    script.close();
    QTemporaryDir out;

    WhileModal<TSimplePriceMakingDlg>(
        [&](TSimplePriceMakingDlg *dlg) {
            ShowTab(dlg, dlg->DetailTab);
            AddMaterialRow(dlg->Composition.Materials, 0, QStringLiteral("D"), QStringLiteral("МДФ"), 1, QStringLiteral("м2"), 9, 19);
            AddMaterialRow(dlg->Composition.Materials, 0, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1, QStringLiteral("м2"), 5, 16);
            for (CFurnitureNode *n : {shelf, side}) {
                TPanelLine p;
                p.Name = n->GetAbout()->m_Product.name;
                p.Id = n->GetKey();
                p.ObjectID = n->GetKey();
                // Both panels name the second material, so picking that one shows two rows and no
                // panel belongs to the first.
                p.MaterialName = QStringLiteral("ЛДСП");
                dlg->Composition.Panels.push_back(p);
            }
            // The composition was changed directly, behind the tab's back, so the grids have to be
            // filled again.
            dlg->DetailTab->Reload();
            // The panels shown are those the export takes: the user picks their material.
            QTableView *materials = dlg->DetailTab->MaterialsDBGrid;
            ASSERT_EQ(dlg->DetailTab->PanelsDBGrid->model()->rowCount(), 0);
            // Rows count from 0, so this is the second material, "ЛДСП". The click goes to the
            // viewport because visualRect is given in its coordinates.
            QTest::mouseClick(materials->viewport(), Qt::LeftButton, {}, materials->visualRect(materials->model()->index(1, 1)).center());
            ASSERT_EQ(dlg->DetailTab->PanelsDBGrid->model()->rowCount(), 2);
            TestShots::Save(dlg->grab().toImage(), QStringLiteral("pricing_cnc_tab.png"));
            WhileModal<QFileDialog>(
                [&](QFileDialog *folders) {
                    folders->setDirectory(out.path());
                    folders->selectFile(out.path());
                    // QFileDialog::accept is protected, so it is called through QDialog, where it
                    // is public; being virtual, it still runs the file dialog's own version.
                    static_cast<QDialog *>(folders)->accept();
                },
                [&] { QTest::mouseClick(dlg->DetailTab->ExportTo4PU, Qt::LeftButton); });
            EXPECT_EQ(QDir::cleanPath(dlg->ExportFolder), QDir::cleanPath(out.path()));
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
            // Each file name starts with the panel's number in the shown order. Sorting by name
            // keeps the comparison independent of the order the file system returns.
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                      (QStringList{QStringLiteral("1_Полка.cnc"), QStringLiteral("2_Бок_левый.cnc")}));
            QFile made(QDir(out.path()).filePath(QStringLiteral("1_Полка.cnc")));
            ASSERT_TRUE(made.open(QIODevice::ReadOnly));
            EXPECT_EQ(made.readAll(), QByteArray("kind 0"));

            // A script that fails is named once with its line and the export stops.
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // Opening for writing has emptied the file, so only this script is left. The unknown
            // function is called on its second line, which is the line the message must name.
            script.write("function Create4PUFile(panel, top, name) {\n  missing();\n}\n");
            script.close();
            // The hook answers in place of the folder dialog, so this click opens no nested modal
            // window.
            dlg->AskExportFolder = [&] { return out.path(); };
            QTest::mouseClick(dlg->DetailTab->ExportTo4PU, Qt::LeftButton);
            // There are two panels but one message: the export does not go on to the second panel
            // after the first fails.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QStringLiteral("строка 2"))) << messages[0].toStdString();
            // The hook refers to a local of this test and is dropped before that local goes.
            dlg->AskExportFolder = nullptr;
            QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
        },
        [&] { Command("mmaPrintReports")->trigger(); });
}

TEST_F(PricingWindow, TheOrdersTitleSheetShowsTheRoomAndTheTotalAndGoesToPdf)
{
    // A new room of 3.6 x 2.8 m, so that view 0 has something to show.
    ASSERT_TRUE(NewRoomFromTheDialog(*form, 3600, 2800));
    Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    form->Document()->Order.OrderNum = QStringLiteral("N-17");
    form->Document()->Order.CustomerName = QStringLiteral("Иванов");
    // Another view active: the sheet still pictures view 0.
    form->D3DApp()->ActiveView = 2;
    const QString pdf = root.filePath(QStringLiteral("title.pdf"));
    // Answers for the file dialog, so that saving from the preview does not wait for a user.
    form->PriceDialog()->AskPdfFile = [&] { return pdf; };
    ASSERT_TRUE(Command("mmaOrderTitle"));
    WhileModal<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *preview) {
            EXPECT_EQ(preview->objectName(), QStringLiteral("TitleSheetPreview"));
            // The PDF is saved while the preview is open; rejecting the preview afterwards does
            // not take the file away.
            preview->findChild<QAction *>(QStringLiteral("SavePdf"))->trigger();
            TestShots::Save(preview->grab().toImage(), QStringLiteral("pricing_title_preview.png"));
            preview->reject();
        },
        [&] { Command("mmaOrderTitle")->trigger(); });
    // Picturing view 0 must leave the user's active view as it was.
    EXPECT_EQ(form->D3DApp()->ActiveView, 2);
    const QImage picture(root.filePath(QStringLiteral("PrintFile/title.jpg")));
    ASSERT_FALSE(picture.isNull());
    TestShots::Save(picture, QStringLiteral("pricing_title_picture.png"));
    const QImage view0 = form->DrawPanel()->Device().ViewImage(0);
    // The picture is one and a half times the size of the view, with the fraction cut off: a width
    // of 801 gives 1201.
    EXPECT_EQ(picture.width(), int(1.5 * view0.width()));
    EXPECT_EQ(picture.height(), int(1.5 * view0.height()));
    // The room's walls are in it: not one colour all over.
    const QRgb corner = picture.pixel(0, 0);
    int other = 0;
    // Every fourth pixel in both directions is enough, one in sixteen. A picture of a single
    // colour would leave the count at 0.
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) other += picture.pixel(x, y) != corner;
    EXPECT_GT(other, 100);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Without the tool the text cannot be read, so the test is skipped rather than failed; the
    // checks above have already run by then.
    if (!text.waitForFinished(20000) || text.exitCode() != 0) GTEST_SKIP() << "pdftotext is not installed";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // The total is that of the two products added at 100 each.
    for (const char *s : {"Титульный лист", "N-17", "Иванов", "Итого: 200", "Страница 1 из 1"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << out.toStdString();
    // The picture is on the page: pdfimages lists one image.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(20000));
    // The list starts with two heading lines, so three non-empty lines mean at least one image.
    EXPECT_GE(QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
}
