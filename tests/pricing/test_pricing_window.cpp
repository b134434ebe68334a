// The price dialog in the real main window: "Заказ" > "Спецификация" over two alike boxes and a
// worktop, a price typed with Enter, an accompanying item ticked and counted, the price written
// back on closing (undone and kept by save and open), the specification to PDF, "Надбавки".
#include "tests/pricing/PricingWindowTest.h"
#include "TestShots.h"

#include <QDir>
#include <QFile>

using namespace Pricing;

using namespace pricing_window_test;

TEST_F(PricingWindow, PricesEditedInTheDialogGoBackIntoTheSceneWithUndo)
{
    CFurnitureNode *box1 = Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    CFurnitureNode *box2 = Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    Add(QStringLiteral("T-38"), QStringLiteral("Столешница"), 50, 4, 2000);
    ASSERT_TRUE(Command("mmaPrintReports"));

    WhileModal<TSimplePriceMakingDlg>(
        [&](TSimplePriceMakingDlg *dlg) {
            dlg->ChooseAtts = [](std::vector<TChosenAtt> &rows) {
                for (TChosenAtt &r : rows) r.Ticked = r.Name == QStringLiteral("Шкант");
                return true;
            };
            ASSERT_EQ(dlg->ObjectDBGrid->model()->rowCount(), 1);
            EXPECT_EQ(Cell(dlg->ObjectDBGrid, 0, 3), QStringLiteral("2"));
            EXPECT_EQ(Cell(dlg->ObjectDBGrid, 0, 5), QStringLiteral("200"));
            ASSERT_EQ(dlg->VarLengthDBGrid->model()->rowCount(), 1);
            EXPECT_EQ(Cell(dlg->VarLengthDBGrid, 0, 2), QStringLiteral("2"));  // metres
            EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 300);

            TypeInto(dlg->ObjectDBGrid, 0, 4, QStringLiteral("120,5"));
            EXPECT_EQ(Cell(dlg->ObjectDBGrid, 0, 5), QStringLiteral("241"));
            EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 341);

            QTest::mouseClick(dlg->Button2, Qt::LeftButton);
            ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
            EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, 0, 1), QStringLiteral("Шкант"));
            TypeInto(dlg->MorvaAttsDBGrid, 0, 2, QStringLiteral("50"));
            EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 342);  // 50 x 0,02

            TestShots::Save(dlg->grab().toImage(), QStringLiteral("pricing_dialog.png"));
            // A fitting of the composition becomes the project's saved price line on closing.
            AddFittingRow(dlg->Composition.Furniture, 0, QStringLiteral("F1"), QStringLiteral("Петля"), 2.5,
                          QStringLiteral("шт"), 10);
            QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
        },
        [&] { Command("mmaPrintReports")->trigger(); });
    // The fitting, then the accompanying item.
    ASSERT_EQ(form->Document()->PriceInfoLines.Lines.size(), 2u);
    EXPECT_EQ(form->Document()->PriceInfoLines.Lines[0].Count, 2);
    EXPECT_EQ(form->Document()->PriceInfoLines.Lines[1].Name, QStringLiteral("Шкант"));
    EXPECT_EQ(form->Document()->PriceInfoLines.Lines[1].Count, 50);

    EXPECT_DOUBLE_EQ(double(box1->GetAbout()->m_Product.price), 120.5);
    EXPECT_DOUBLE_EQ(double(box2->GetAbout()->m_Product.price), 120.5);
    ASSERT_TRUE(UndoRedo::CanUndo());
    UndoRedo::Undo();
    EXPECT_DOUBLE_EQ(double(box1->GetAbout()->m_Product.price), 100);
    UndoRedo::Redo();
    EXPECT_DOUBLE_EQ(double(box2->GetAbout()->m_Product.price), 120.5);

    // Reopened: the price read from the scene, the accompanying item still chosen.
    WhileModal<TSimplePriceMakingDlg>(
        [&](TSimplePriceMakingDlg *dlg) {
            EXPECT_EQ(Cell(dlg->ObjectDBGrid, 0, 4), QStringLiteral("120,5"));
            EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
            QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
        },
        [&] { Command("mmaPrintReports")->trigger(); });

    // Saved and opened again: the prices stay; the saved lines are the fittings the project has
    // as it is saved (none here: the line put into the composition above goes) and the item,
    // which comes back as an accompanying item; a new project forgets it.
    const QString file = root.filePath(QStringLiteral("priced.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(form->FurnitureTree()->Count(), 3);
    int boxes = 0;
    for (int i = 0; i < 3; ++i) {
        const PRODUCTDESCRIPTION &p = form->FurnitureTree()->GetNodeAt(i)->GetAbout()->m_Product;
        if (p.article != QStringLiteral("Ш-600")) continue;
        EXPECT_DOUBLE_EQ(double(p.price), 120.5);
        ++boxes;
    }
    EXPECT_EQ(boxes, 2);
    ASSERT_EQ(form->Document()->PriceInfoLines.Lines.size(), 1u);
    EXPECT_EQ(form->Document()->PriceInfoLines.Lines[0].Name, QStringLiteral("Шкант"));
    const std::vector<TAttLine> &atts = form->PriceDialog()->Lists.Atts;
    ASSERT_EQ(atts.size(), 1u);
    EXPECT_EQ(atts[0].Name, QStringLiteral("Шкант"));
    EXPECT_EQ(atts[0].Count, std::optional<double>(50));
    Command("mmaNew")->trigger();
    EXPECT_TRUE(form->PriceDialog()->Lists.Atts.empty());
}

TEST_F(PricingWindow, SpecificationGoesToAPdfFromThePreview)
{
    for (int i = 0; i < 90; ++i)
        Add(QStringLiteral("A-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Шкаф"), 1000 + i, 0, 600);
    Add(QStringLiteral("413"), QStringLiteral("Плинтус"), 10, 4, 2100);
    const QString pdf = root.filePath(QStringLiteral("spec.pdf"));
    form->PriceDialog()->AskPdfFile = [&] { return pdf; };
    WhileModal<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *preview) {
            QAction *save = preview->findChild<QAction *>(QStringLiteral("SavePdf"));
            ASSERT_TRUE(save);
            save->trigger();
            TestShots::Save(preview->grab().toImage(), QStringLiteral("pricing_preview.png"));
            preview->reject();
        },
        [&] { Command("mmaItemsList")->trigger(); });
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000) || text.exitCode() != 0) GTEST_SKIP() << "pdftotext is not installed";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Спецификация")));
    EXPECT_TRUE(out.contains(QStringLiteral("A-000")));
    EXPECT_TRUE(out.contains(QStringLiteral("A-089")));
    EXPECT_TRUE(out.contains(QStringLiteral("Плинтус")));
    // 90 objects of 1000 + i and one 413 piece of 10: 94005 + 10.
    EXPECT_TRUE(out.contains(QStringLiteral("94015"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Страница 3 из 3"))) << out.toStdString();
}

// A name typed without an extension is saved as a ".pdf" file (not as a file no viewer takes
// for a PDF); a full stop in a folder's name is no extension.
TEST_F(PricingWindow, APdfNamedWithoutAnExtensionGetsOne)
{
    Add(QStringLiteral("A"), QStringLiteral("Шкаф"), 1000, 0, 600);
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("v1.2")));
    const QString bare = root.filePath(QStringLiteral("v1.2/spec"));
    form->PriceDialog()->AskPdfFile = [&] { return bare; };
    WhileModal<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *preview) {
            preview->findChild<QAction *>(QStringLiteral("SavePdf"))->trigger();
            preview->reject();
        },
        [&] { Command("mmaItemsList")->trigger(); });
    EXPECT_FALSE(QFile::exists(bare));
    QFile pdf(bare + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(PricingWindow, SurchargesSwitchAndTheCurrencyRefusesABadRate)
{
    Add(QStringLiteral("A"), QStringLiteral("Шкаф"), 1000, 0, 600);
    Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
    ASSERT_GE(tables->TableAdditions->Count(), 1u);
    const bool before = tables->TableAdditions->At(0)->IsUse;
    WhileModal<TFormDBAddition>(
        [&](TFormDBAddition *f) {
            EXPECT_EQ(f->sgAdditions->item(0, 2)->text(), before ? QStringLiteral(" V") : QStringLiteral(" X"));
            const QRect cell = f->sgAdditions->visualItemRect(f->sgAdditions->item(0, 2));
            QTest::mouseClick(f->sgAdditions->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(f->sgAdditions->item(0, 2)->text(), before ? QStringLiteral(" X") : QStringLiteral(" V"));
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        },
        [&] { Command("mmaAdditions")->trigger(); });
    EXPECT_NE(tables->TableAdditions->At(0)->IsUse, before);
    const double percent = tables->TableAdditions->At(0)->Addition;
    form->PriceDialog()->RecalcTotal();
    double expected = 1000;
    for (unsigned i = 0; i < tables->TableAdditions->Count(); ++i)
        if (tables->TableAdditions->At(int(i))->IsUse) expected += tables->TableAdditions->At(int(i))->Addition * 10;
    EXPECT_DOUBLE_EQ(form->PriceDialog()->Lists.Total, expected);
    (void)percent;

    // "Валюта...": a bad rate keeps the form open and changes nothing; 2 halves nothing in the
    // scene but doubles the shown prices.
    WhileModal<TPriceUEForm>(
        [&](TPriceUEForm *f) {
            f->Edit1->setText(QStringLiteral("1.000.5"));
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            EXPECT_TRUE(f->isVisible());
            EXPECT_FALSE(messages.isEmpty());
            f->Edit1->setText(QStringLiteral("2"));
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        },
        [&] { Command("mmaUE")->trigger(); });
    WhileModal<TSimplePriceMakingDlg>(
        [&](TSimplePriceMakingDlg *dlg) {
            EXPECT_EQ(Cell(dlg->ObjectDBGrid, 0, 4), QStringLiteral("2000"));
            // Enter in the empty long-items grid posts no empty row.
            dlg->VarLengthDBGrid->setFocus();
            QTest::keyClick(dlg->VarLengthDBGrid, Qt::Key_Return);
            EXPECT_EQ(dlg->VarLengthDBGrid->model()->rowCount(), 0);
            QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
        },
        [&] { Command("mmaPrintReports")->trigger(); });
    EXPECT_DOUBLE_EQ(double(form->FurnitureTree()->GetNodeAt(0)->GetAbout()->m_Product.price), 1000);
}

// The two catalogue forms: an empty table shows one blank row, new rows get unique names and are
// written at once, so is every edited cell, a deletion is saved at once and clears the items'
// marks.
TEST_F(PricingWindow, CatalogueFormsWriteEachEditAndKeepABlankRow)
{
    Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
    {
        TFormDBAddition f(*tables);
        f.show();
        ASSERT_TRUE(Activate(f));
        auto *table = tables->TableAdditions;
        while (table->Count() > 0) {
            f.sgAdditions->setCurrentCell(0, 0);
            QTest::mouseClick(f.DelButton, Qt::LeftButton);
        }
        EXPECT_FALSE(table->IsModified());
        ASSERT_EQ(f.sgAdditions->rowCount(), 1);
        EXPECT_EQ(f.sgAdditions->item(0, 0)->text(), QString());
        // Typing into the blank row of an empty table changes nothing.
        QTest::keyPress(TypeKeys(f.sgAdditions, 0, 1, QStringLiteral("7")), Qt::Key_Return);
        EXPECT_EQ(table->Count(), 0u);

        QTest::mouseClick(f.AddButton, Qt::LeftButton);
        EXPECT_EQ(f.sgAdditions->rowCount(), 1);
        QTest::mouseClick(f.AddButton, Qt::LeftButton);
        ASSERT_EQ(table->Count(), 2u);
        EXPECT_EQ(table->At(0)->GetName(), QStringLiteral("Новая запись"));
        EXPECT_EQ(table->At(1)->GetName(), QStringLiteral("Новая запись_1"));
        EXPECT_EQ(f.sgAdditions->item(1, 1)->text(), QStringLiteral("0%"));
        EXPECT_EQ(f.sgAdditions->item(1, 2)->text(), QStringLiteral(" X"));
        EXPECT_FALSE(table->IsModified());

        // "15%": the leading number, written to its record when the edit ends.
        TypeInto(f.sgAdditions, 1, 1, QStringLiteral("15%"));
        EXPECT_DOUBLE_EQ(table->At(1)->Addition, 15);
        EXPECT_FALSE(table->At(1)->IsModified);
        TypeInto(f.sgAdditions, 0, 1, QStringLiteral("ab"));
        EXPECT_DOUBLE_EQ(table->At(0)->Addition, 0);
        // Leaving the cell by a click elsewhere ends the edit as Enter does; until then the
        // record keeps its value.
        TypeKeys(f.sgAdditions, 0, 1, QStringLiteral("7,5"));
        EXPECT_DOUBLE_EQ(table->At(0)->Addition, 0);
        QTest::mouseClick(f.sgAdditions->viewport(), Qt::LeftButton, {},
                          f.sgAdditions->visualItemRect(f.sgAdditions->item(1, 0)).center());
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(table->At(0)->Addition, 7.5);
        EXPECT_EQ(f.sgAdditions->item(0, 1)->text(), QStringLiteral("7,5"));
        EXPECT_FALSE(table->At(0)->IsModified);
        const QRect cell = f.sgAdditions->visualItemRect(f.sgAdditions->item(1, 2));
        QTest::mouseClick(f.sgAdditions->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(table->At(1)->IsUse);
        EXPECT_FALSE(table->IsModified());

        // Deleting the only surcharge leaves one empty row and an empty, saved table.
        f.sgAdditions->setCurrentCell(0, 0);
        QTest::mouseClick(f.DelButton, Qt::LeftButton);
        f.sgAdditions->setCurrentCell(0, 0);
        QTest::mouseClick(f.DelButton, Qt::LeftButton);
        EXPECT_EQ(table->Count(), 0u);
        EXPECT_FALSE(table->IsModified());
        EXPECT_EQ(f.sgAdditions->rowCount(), 1);
        EXPECT_EQ(f.sgAdditions->item(0, 2)->text(), QString());
    }
    {
        auto *table = tables->TableAtts;
        while (table->Count() > 0) table->DeleteRow(table->At(0));
        table->Save();
        TFormDBAtts f(*tables, {});
        f.show();
        ASSERT_TRUE(Activate(f));
        ASSERT_EQ(f.sgAtts->rowCount(), 1);
        QTest::mouseClick(f.AddButton, Qt::LeftButton);
        QTest::mouseClick(f.AddButton, Qt::LeftButton);
        QTest::mouseClick(f.AddButton, Qt::LeftButton);
        ASSERT_EQ(table->Count(), 3u);
        EXPECT_EQ(f.sgAtts->item(2, 0)->text(), QStringLiteral("3"));
        // Renaming by typing to another item's name stores it with "_1"; the grid shows the text.
        TypeInto(f.sgAtts, 0, 1, QStringLiteral("Новая запись_1"));
        EXPECT_EQ(f.sgAtts->item(0, 1)->text(), QStringLiteral("Новая запись_1"));
        EXPECT_EQ(table->At(0)->GetName(), QStringLiteral("Новая запись_1_1"));
        TypeInto(f.sgAtts, 1, 3, QStringLiteral("2,5"));
        EXPECT_DOUBLE_EQ(table->At(1)->Cost, 2.5);
        // Tab to the next cell ends the edit too.
        QTest::keyPress(TypeKeys(f.sgAtts, 1, 2, QStringLiteral("кг")), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(table->At(1)->Unit, QStringLiteral("кг"));
        EXPECT_FALSE(table->IsModified());
        EXPECT_FALSE(table->IsModified());

        for (int row : {1, 2}) f.ToggleMark(row);
        EXPECT_EQ(f.Chosen()[1].Ticked, true);
        f.sgAtts->setCurrentCell(0, 1);
        QTest::mouseClick(f.DelButton, Qt::LeftButton);
        EXPECT_FALSE(table->IsModified());
        ASSERT_EQ(f.sgAtts->rowCount(), 2);
        EXPECT_EQ(f.sgAtts->item(0, 3)->text(), QStringLiteral("2,5"));
        for (const TChosenAtt &a : f.Chosen()) EXPECT_FALSE(a.Ticked);
        f.sgAtts->setCurrentCell(0, 1);
        QTest::mouseClick(f.DelButton, Qt::LeftButton);
        f.sgAtts->setCurrentCell(0, 1);
        QTest::mouseClick(f.DelButton, Qt::LeftButton);
        EXPECT_EQ(table->Count(), 0u);
        ASSERT_EQ(f.sgAtts->rowCount(), 1);
        EXPECT_EQ(f.sgAtts->item(0, 1)->text(), QString());
    }
}

// "Состав" is built but not offered; driven here: the whole project merges the objects'
// materials and is read-only, one object shows its own rows, editable, and the panels of the
// clicked material.
TEST_F(PricingWindow, CompositionTabIsHiddenAndFiltersByObject)
{
    TSimplePriceMakingDlg *dlg = form->PriceDialog();
    EXPECT_FALSE(dlg->MainPages->isTabVisible(dlg->MainPages->indexOf(dlg->DetailTab)));
    TComposition &c = dlg->Composition;
    AddMaterialRow(c.Materials, 11, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1.5, QStringLiteral("м2"), 5, 16);
    AddMaterialRow(c.Materials, 12, QStringLiteral("M"), QStringLiteral("ЛДСП"), 1.25, QStringLiteral("м2"), 5, 16);
    AddMaterialRow(c.Materials, 12, QStringLiteral("D"), QStringLiteral("МДФ"), 0.5, QStringLiteral("м2"), 9, 19);
    AddFittingRow(c.Furniture, 11, QStringLiteral("F"), QStringLiteral("Петля"), 2, QStringLiteral("шт"), 10);
    AddFittingRow(c.Furniture, 12, QStringLiteral("F"), QStringLiteral("Петля"), 3, QStringLiteral("шт"), 10);
    c.Panels.push_back({QStringLiteral("Бок"), 720, 560, 2, 0.81, QStringLiteral("м2"), 12, QStringLiteral("ЛДСП"), QStringLiteral("M")});
    c.Panels.push_back({QStringLiteral("Фасад"), 716, 396, 1, 0.28, QStringLiteral("м2"), 12, QStringLiteral("МДФ"), QStringLiteral("D")});
    c.Filters.push_back({QStringLiteral("Шкаф"), 12});
    TCompositionTab *tab = dlg->DetailTab;
    tab->FilterBox->addItem(QStringLiteral("Шкаф"));

    // At opening the materials and panels are filtered: every material, the first one's panels.
    tab->Reload();
    const auto panelNames = [&] {
        QStringList names;
        for (int r = 0; r < tab->PanelsDBGrid->model()->rowCount(); ++r) names << tab->PanelsDBGrid->model()->index(r, 0).data().toString();
        return names;
    };
    EXPECT_EQ(tab->MaterialsDBGrid->model(), tab->MaterialData);
    EXPECT_EQ(tab->MaterialData->rowCount(), 3);
    EXPECT_EQ(panelNames(), QStringList{QStringLiteral("Бок")});
    tab->MaterialsDBGridCellClick(2);
    EXPECT_EQ(panelNames(), QStringList{QStringLiteral("Фасад")});

    tab->FilterBoxSelect(0);
    // The whole project lists every panel until a merged material is clicked.
    EXPECT_EQ(panelNames(), (QStringList{QStringLiteral("Бок"), QStringLiteral("Фасад")}));
    tab->MaterialsDBGridCellClick(1);
    EXPECT_EQ(panelNames(), QStringList{QStringLiteral("Фасад")});
    tab->FilterBoxSelect(0);
    // The grids' sources point at the merged lists, then back at the object's.
    QAbstractItemModel *materials = tab->MaterialsDBGrid->model();
    EXPECT_EQ(materials, tab->MaterialAllDb);
    EXPECT_EQ(tab->FurnitureDBGrid->model(), tab->AllFurnData);
    EXPECT_EQ(tab->AttsDBGrid->model(), tab->AllAttsData);
    EXPECT_EQ(dlg->MorvaAttsDBGrid->model(), tab->AllAttsData);
    ASSERT_EQ(materials->rowCount(), 2);
    EXPECT_EQ(materials->index(0, 2).data().toString(), QStringLiteral("2,75"));
    EXPECT_FALSE(materials->flags(materials->index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_EQ(tab->FurnitureDBGrid->model()->rowCount(), 2);
    EXPECT_FALSE(tab->DelFurnitureBtn->isEnabled());

    tab->FilterBoxSelect(1);
    materials = tab->MaterialsDBGrid->model();
    EXPECT_EQ(materials, tab->MaterialData);
    EXPECT_EQ(tab->FurnitureDBGrid->model(), tab->FurnitureData);
    EXPECT_EQ(dlg->MorvaAttsDBGrid->model(), dlg->AttsData);
    EXPECT_EQ(tab->AttsDBGrid->model(), dlg->AttsData);
    // The grid keeps its column widths through the switches.
    EXPECT_EQ(tab->MaterialsDBGrid->columnWidth(1), 212);
    ASSERT_EQ(materials->rowCount(), 2);
    EXPECT_EQ(materials->index(0, 2).data().toString(), QStringLiteral("1,25"));
    EXPECT_TRUE(materials->flags(materials->index(0, 4)) & Qt::ItemIsEditable);
    ASSERT_EQ(tab->PanelsDBGrid->model()->rowCount(), 1);
    EXPECT_EQ(tab->PanelsDBGrid->model()->index(0, 0).data().toString(), QStringLiteral("Бок"));
    tab->MaterialsDBGridCellClick(1);
    ASSERT_EQ(tab->PanelsDBGrid->model()->rowCount(), 1);
    EXPECT_EQ(tab->PanelsDBGrid->model()->index(0, 0).data().toString(), QStringLiteral("Фасад"));
    ASSERT_EQ(tab->FurnitureDBGrid->model()->rowCount(), 1);
    EXPECT_TRUE(tab->DelFurnitureBtn->isEnabled());
    tab->FurnitureDBGrid->setCurrentIndex(tab->FurnitureDBGrid->model()->index(0, 0));
    tab->DelFurnitureBtn->click();
    ASSERT_EQ(c.Furniture.size(), 1u);
    EXPECT_EQ(c.Furniture[0].ObjectID, 11);

    // The hidden "Сокращенная спецификация" and the disabled number beside the total.
    EXPECT_TRUE(dlg->cbSmallSpec->isHidden());
    EXPECT_FALSE(tab->feSummary->isEnabled());
}

// The filter of "Состав" also decides what "Проект" lists as accompanying items: the whole
// project's merged, read-only list, or one object's items, where "Удалить" takes the row shown.
TEST_F(PricingWindow, CompositionFilterSwitchesTheProjectsAccompanyingItems)
{
    TSimplePriceMakingDlg *dlg = form->PriceDialog();
    TCompositionTab *tab = dlg->DetailTab;
    dlg->Composition.Filters.push_back({QStringLiteral("Шкаф"), 12});
    tab->FilterBox->addItem(QStringLiteral("Шкаф"));
    TAttLine dowel;
    dowel.Name = QStringLiteral("Шкант");
    dowel.Count = 1.4;
    dowel.Cost = 2;
    dowel.Unit = QStringLiteral("шт");
    dowel.ObjectID = 11;
    TAttLine other = dowel;
    other.ObjectID = 12;
    dlg->Lists.Atts = {dowel, other};

    tab->FilterBoxSelect(0);
    QAbstractItemModel *atts = dlg->MorvaAttsDBGrid->model();
    ASSERT_EQ(atts->rowCount(), 1);
    // Whole counts, rounded as each item is added: 1, then 1 + 1,4.
    EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, 0, 2), QStringLiteral("2"));
    EXPECT_FALSE(atts->flags(atts->index(0, 2)) & Qt::ItemIsEditable);
    for (QPushButton *b : {dlg->Button2, dlg->Button3, tab->AddAttsBtn, tab->DelAttsBtn}) EXPECT_FALSE(b->isEnabled());
    EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 5.6);

    // Enter in a grid totals again: a surcharge switched on meanwhile counts.
    Catalogue::TDBRowAddition *extra = Catalogue::CatalogueDatabases()->TableAdditions->NewRow(nullptr);
    extra->SetAddition(10);
    extra->SetIsUse(true);
    extra->Post();
    const double base = dlg->Lists.BaseSum;
    double expected = base;
    for (const TSurcharge &s : CatalogueSurcharges(*Catalogue::CatalogueDatabases()))
        if (s.Used) expected += s.Percent * base * 0.01;
    dlg->ObjectDBGrid->setFocus();
    QTest::keyClick(dlg->ObjectDBGrid, Qt::Key_Return);
    EXPECT_NEAR(dlg->FloatEdit1->Value(), expected, 0.005);
    EXPECT_GT(dlg->FloatEdit1->Value(), 5.6);

    tab->FilterBoxSelect(1);
    ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
    EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, 0, 2), QStringLiteral("1,4"));
    ASSERT_TRUE(dlg->Button3->isEnabled());
    dlg->MorvaAttsDBGrid->setCurrentIndex(dlg->MorvaAttsDBGrid->model()->index(0, 0));
    QTest::mouseClick(dlg->Button3, Qt::LeftButton);
    ASSERT_EQ(dlg->Lists.Atts.size(), 1u);
    EXPECT_EQ(dlg->Lists.Atts[0].ObjectID, 11);
    EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 0);

    // An item added while one object is chosen is that object's, and shows at once.
    Catalogue::TDBRowAtts *handle = Catalogue::CatalogueDatabases()->TableAtts->NewRow(nullptr);
    handle->SetName(QStringLiteral("Ручка"));
    handle->SetUnit(QStringLiteral("шт"));
    handle->SetCost(3);
    handle->Post();
    dlg->ChooseAtts = [](std::vector<TChosenAtt> &rows) {
        for (TChosenAtt &r : rows) r.Ticked = r.Ticked || r.Name == QStringLiteral("Ручка");
        return true;
    };
    QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    ASSERT_EQ(dlg->Lists.Atts.size(), 2u);
    EXPECT_EQ(dlg->Lists.Atts[1].ObjectID, 12);
    ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
    EXPECT_EQ(Cell(dlg->MorvaAttsDBGrid, 0, 1), QStringLiteral("Ручка"));
}

// Enter in the objects or long-items grid posts the current row (its sum follows its count and
// price, whatever was there) and totals again; in an empty grid it posts nothing.
TEST_F(PricingWindow, EnterPostsTheCurrentRowAndNothingInAnEmptyGrid)
{
    TSimplePriceMakingDlg *dlg = form->PriceDialog();
    dlg->Lists.Objects.clear();
    dlg->Lists.LongItems.clear();
    dlg->Lists.Atts.clear();
    dlg->ObjectsData->Reload();
    dlg->VarLengthData->Reload();
    for (QTableView *grid : {dlg->ObjectDBGrid, dlg->VarLengthDBGrid}) {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    }
    EXPECT_TRUE(dlg->Lists.Objects.empty());
    EXPECT_TRUE(dlg->Lists.LongItems.empty());

    TObjectLine box;
    box.Article = QStringLiteral("Ш-1");
    box.Count = 2;
    box.Cost = 1.5;
    box.Summa = 999;
    dlg->Lists.Objects.push_back(box);
    TLongLine top;
    top.Article = QStringLiteral("T-1");
    top.Count = 2.5;
    top.Cost = 10;
    top.Summa = 999;
    dlg->Lists.LongItems.push_back(top);
    dlg->ObjectsData->Reload();
    dlg->VarLengthData->Reload();
    const struct {
        QTableView *grid;
        const double *sum;
        double expected;
    } cases[] = {{dlg->ObjectDBGrid, &dlg->Lists.Objects[0].Summa, 3}, {dlg->VarLengthDBGrid, &dlg->Lists.LongItems[0].Summa, 25}};
    for (const auto &c : cases) {
        c.grid->setFocus();
        c.grid->setCurrentIndex(c.grid->model()->index(0, 0));
        QTest::keyClick(c.grid, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(*c.sum, c.expected) << c.grid->objectName().toStdString();
    }
    EXPECT_DOUBLE_EQ(dlg->Lists.BaseSum, 28);
}

// "На склад": the composition with the order's heading in a ".sklad" file; a failed write is
// named; the exports' folder dialog opens at the program folder.
TEST_F(PricingWindow, WarehouseExportWritesTheFileAndNamesAFailure)
{
    TSimplePriceMakingDlg *dlg = form->PriceDialog();
    TComposition &c = dlg->Composition;
    c.Materials.push_back({11, QStringLiteral("M"), QStringLiteral("ЛДСП"), 2.5, QStringLiteral("м2"), 5, 16});
    const QString file = root.filePath(QStringLiteral("order.sklad"));
    dlg->AskSkladFile = [&] { return file; };
    QTest::mouseClick(dlg->DetailTab->ExportSkladBtn, Qt::LeftButton);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_EQ(bytes.size(), 312 + 308);
    EXPECT_EQ(bytes.mid(312, 2), QByteArray("M\0", 2));
    EXPECT_TRUE(messages.isEmpty());

    dlg->AskSkladFile = [&] { return root.filePath(QStringLiteral("no/such/folder/x.sklad")); };
    QTest::mouseClick(dlg->DetailTab->ExportSkladBtn, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.constFirst().contains(QStringLiteral("no/such/folder/x.sklad")));

    EXPECT_EQ(dlg->ExportFolder, Paths::ProgramFolder());
    QString shownFolder;
    QTimer::singleShot(0, [&] {
        auto *d = dlg->findChild<QFileDialog *>(QStringLiteral("ExportFolderDialog"));
        if (!d) return;
        shownFolder = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(dlg->BrowseExportFolder(), QString());
    EXPECT_EQ(shownFolder, QDir(Paths::ProgramFolder()).absolutePath());
}

// The composition prints (not offered) to PDF: the object's title from the scene, the merged
// panels under their material, the fittings and the computed total of the materials report.
TEST_F(PricingWindow, CompositionPrintsGoToPdf)
{
    CFurnitureNode *box = Add(QStringLiteral("ST-600"), QStringLiteral("Стол-тумба"), 100, 0, 600);
    TSimplePriceMakingDlg *dlg = form->PriceDialog();
    TComposition &c = dlg->Composition;
    const int32_t key = box->GetKey();
    AddMaterialRow(c.Materials, key, QStringLiteral("L16"), QStringLiteral("ЛДСП Бук"), 1.5, QStringLiteral("м2"), 5, 16);
    TPanelLine side;
    side.ObjectID = key;
    side.MaterialName = QStringLiteral("ЛДСП Бук");
    side.Name = QStringLiteral("Боковина");
    side.Length = 720;
    side.Width = 560;
    side.Count = 2;
    side.Area = 0.81;
    c.Panels.push_back(side);
    AddFittingRow(c.Furniture, key, QStringLiteral("F1"), QStringLiteral("Петля"), 4, QStringLiteral("шт"), 10);
    c.Filters.push_back({QStringLiteral("Стол-тумба"), key});
    dlg->DetailTab->FilterBox->addItem(QStringLiteral("Стол-тумба"));
    dlg->DetailTab->FilterBoxSelect(1);
    for (QPushButton *b : {dlg->PrintReport, dlg->MaterialsPrint, dlg->DetailPrint, dlg->Button1}) EXPECT_TRUE(b->isHidden());

    const auto pdfText = [&](QPushButton *button, const QString &name) {
        dlg->ReportPdfFile = root.filePath(name);
        button->click();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dlg->ReportPdfFile, QStringLiteral("-")});
        if (!text.waitForFinished(20000) || text.exitCode() != 0) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    const QString detail = pdfText(dlg->Button1, QStringLiteral("detail.pdf"));
    if (detail.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char *s : {"ST-600", "Стол-тумба", "ЛДСП Бук", "Боковина", "720", "Петля", "Страница 1 из 1"})
        EXPECT_TRUE(detail.contains(QString::fromUtf8(s))) << s << detail.toStdString();
    const QString materials = pdfText(dlg->MaterialsPrint, QStringLiteral("materials.pdf"));
    EXPECT_TRUE(materials.contains(QStringLiteral("Итого: ") + CellText(dlg->Lists.Total) + QStringLiteral(" руб.")))
        << materials.toStdString();
    const QString composition = pdfText(dlg->PrintReport, QStringLiteral("composition.pdf"));
    EXPECT_TRUE(composition.contains(QStringLiteral("Боковина"))) << composition.toStdString();
    EXPECT_TRUE(composition.contains(QStringLiteral("Петля")));
    // "Карта кромления" does nothing.
    dlg->ReportPdfFile = root.filePath(QStringLiteral("none.pdf"));
    dlg->DetailPrint->click();
    EXPECT_FALSE(QFile::exists(dlg->ReportPdfFile));
}

// "Цены" > "Экспорт" and "Импорт" in the main window: the catalogue's variants to a ".cvp"
// file and back; a damaged file is named and changes nothing.
TEST_F(PricingWindow, VariantPricesExportAndImportFromTheMenu)
{
    Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), root.path());
    Objects::OpenObjectDatabases({}, {}, {});
    Objects::TObjectDatabases *db = Objects::ObjectDatabases();
    ASSERT_TRUE(db);
    struct TCloseObjects {
        ~TCloseObjects() { Objects::CloseObjectDatabases(); }
    } closeObjects;
    const int32_t t = db->DBTableType->FindOrAdd(QStringLiteral("W1"), QStringLiteral("T"));
    const int32_t c = db->DBTableColor->FindOrAdd(QStringLiteral("W1"), QStringLiteral("B"), QStringLiteral("F"));
    db->DBTableFurn->FindOrAdd(t, c, 12.5f, true);
    const QString file = root.filePath(QStringLiteral("prices.cvp"));
    form->PriceFileHook = [&](bool) { return file; };
    form->PriceImportWithPricesHook = [] { return true; };
    Command("mmaPriceExport")->trigger();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    const auto records = Objects::ReadVariantPrices(bytes, nullptr);
    ASSERT_TRUE(records);
    EXPECT_EQ(bytes, Objects::VariantPriceImage(Objects::CollectVariantPrices(*db)));

    // The same file back changes no cost; a damaged one is refused with its name.
    Command("mmaPriceImport")->trigger();
    EXPECT_DOUBLE_EQ(db->DBTableFurn->FindVariant(t, c)->Cost, 12.5);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(bytes.left(bytes.size() - 1));
    written.close();
    const unsigned rows = db->DBTableFurn->Count();
    Command("mmaPriceImport")->trigger();
    EXPECT_EQ(db->DBTableFurn->Count(), rows);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.constFirst().contains(QStringLiteral("prices.cvp")));
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

TEST_F(PricingWindow, TheSurchargesFormIsOneForTheRunAndKeepsItsGridRows)
{
    Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
    const int count = int(tables->TableAdditions->Count());
    TFormDBAddition *first = nullptr;
    WhileModal<TFormDBAddition>(
        [&](TFormDBAddition *f) {
            first = f;
            QTest::mouseClick(f->AddButton, Qt::LeftButton);
            EXPECT_EQ(f->sgAdditions->rowCount(), count + 1);
            EXPECT_EQ(f->sgAdditions->item(count, 0)->text(), QStringLiteral("Новая запись"));
            // A row of the grid the table has not got: the next showing keeps it as it stands.
            f->sgAdditions->setRowCount(count + 2);
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        },
        [&] { Command("mmaAdditions")->trigger(); });
    ASSERT_TRUE(first);
    EXPECT_EQ(form->PriceDialog()->AdditionForm(), first);
    WhileModal<TFormDBAddition>(
        [&](TFormDBAddition *f) {
            EXPECT_EQ(f, first);
            EXPECT_EQ(f->sgAdditions->rowCount(), count + 2);
            EXPECT_EQ(f->sgAdditions->item(count, 0)->text(), QStringLiteral("Новая запись"));
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        },
        [&] { form->PriceDialog()->AddSumButtonClick(); });
    EXPECT_EQ(int(tables->TableAdditions->Count()), count + 1);
}
