// The catalogue's cabinets priced in the running main window: "Заказ" > "Спецификация" lists
// the fittings placed on them, and a project saved and opened again lists the same.
#include "CabinetsWindowFixture.h"

#include "controls/ui/FloatEdit.h"
#include "mainwindow/ProjectDocument.h"
#include "pricing/ui/SimplePriceMakingDlg.h"

#include <QTableView>
#include <QTimer>

namespace test_objects_window_cabinet_prices {
// A fitting line of the price dialog's "Фурнитура": article, count, unit and price by name.
struct TShownFitting {
    QString Article, Count, Unit, Cost;
    bool operator==(const TShownFitting &) const = default;
};
void PrintTo(const TShownFitting &f, std::ostream *out)
{
    *out << (f.Article + QLatin1Char('/') + f.Count + QLatin1Char('/') + f.Unit + QLatin1Char('/') + f.Cost).toStdString();
}
std::map<QString, TShownFitting> ShownFittings(QTableView *grid)
{
    std::map<QString, TShownFitting> shown;
    const auto cell = [grid](int r, int c) { return grid->model()->index(r, c).data().toString(); };
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        EXPECT_EQ(shown.count(cell(r, 1)), 0u) << "one line a fitting over the project: " << cell(r, 1).toStdString();
        shown[cell(r, 1)] = {cell(r, 0), cell(r, 2), cell(r, 3), cell(r, 4)};
    }
    return shown;
}

}

using test_objects_window_cabinets::CabinetsWithMaterials;

// "Заказ" > "Спецификация" over two catalogue cabinets lists the fittings placed on them, with
// the catalogue's article and price and as many as the project holds; the total stays the
// objects' (and the items') own. Saved, opened again, with an accompanying item beside them:
// the same fittings, the item alone among the accompanying items, the same total. A cabinet
// deleted after the dialog was closed takes its fittings out of the next saved project too.
TEST_F(CabinetsWithMaterials, ThePriceDialogListsTheCabinetsFittingsThroughSaveAndReopen)
{
    using test_objects_window_cabinet_prices::TShownFitting;
    Drop("Тумба с ящиками 400");
    Drop("Шкаф навесной 800");
    ASSERT_EQ(TopCount(), 2);
    const std::map<QString, int> placed = Fittings();
    const auto count = [&](const char *name) {
        const auto it = placed.find(QString::fromUtf8(name));
        return it == placed.end() ? 0 : it->second;
    };
    ASSERT_EQ(count("Ручка скоба 128"), 5);
    ASSERT_EQ(count("Направляющая 400"), 6);
    ASSERT_GE(count("Петля накладная"), 4);
    const std::map<QString, TShownFitting> expected{
        {QStringLiteral("Ручка скоба 128"), {QStringLiteral("Р-128"), QStringLiteral("5"), QStringLiteral("шт"), QStringLiteral("120")}},
        {QStringLiteral("Направляющая 400"), {QStringLiteral("Н-400"), QStringLiteral("6"), QStringLiteral("шт"), QStringLiteral("170")}},
        {QStringLiteral("Петля накладная"),
         {QStringLiteral("П-110"), QString::number(count("Петля накладная")), QStringLiteral("шт"), QStringLiteral("45")}}};

    // The dialog, its "Закрыть" pressed once `work` is done.
    const auto inPriceDialog = [&](const std::function<void(Pricing::TSimplePriceMakingDlg *)> &work) {
        bool ran = false;
        std::function<void()> poll = [&] {
            if (auto *dlg = qobject_cast<Pricing::TSimplePriceMakingDlg *>(QApplication::activeModalWidget())) {
                ran = true;
                work(dlg);
                dlg->CloseBtn->click();
                return;
            }
            QTimer::singleShot(20, poll);
        };
        QTimer::singleShot(0, poll);
        Command("mmaPrintReports")->trigger();
        EXPECT_TRUE(ran);
    };
    inPriceDialog([&](Pricing::TSimplePriceMakingDlg *dlg) {
        EXPECT_TRUE(dlg->FurnitureDBGrid->isVisible());
        EXPECT_EQ(test_objects_window_cabinet_prices::ShownFittings(dlg->FurnitureDBGrid), expected);
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 7400 + 6100) << "the objects' prices alone";
        // An accompanying item beside them: "Добавить", the item ticked, 40 of it.
        dlg->ChooseAtts = [](std::vector<Pricing::TChosenAtt> &rows) {
            for (Pricing::TChosenAtt &r : rows) r.Ticked = r.Name == QStringLiteral("Конфирмат");
            return true;
        };
        dlg->Button2->click();
        ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
        dlg->MorvaAttsDBGrid->model()->setData(dlg->MorvaAttsDBGrid->model()->index(0, 2), QStringLiteral("40"));
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 13502);
    });
    const QString file = root.filePath(QStringLiteral("priced.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 2);
    inPriceDialog([&](Pricing::TSimplePriceMakingDlg *dlg) {
        EXPECT_EQ(test_objects_window_cabinet_prices::ShownFittings(dlg->FurnitureDBGrid), expected);
        ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1) << "the fittings' saved lines are no items";
        EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->index(0, 1).data().toString(), QStringLiteral("Конфирмат"));
        EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->index(0, 2).data().toString(), QStringLiteral("40"));
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 13502);
    });

    // The wall cabinet deleted after the dialog closed: saved and opened again, the dialog lists
    // the drawer unit's fittings alone and the item still once.
    form->FurnitureTree()->DeselectAll();
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout() && n->GetAbout()->m_Product.article == QStringLiteral("КН800")) form->FurnitureTree()->Select(n);
    form->DeleteMenuClick();
    ASSERT_EQ(TopCount(), 1);
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_TRUE(form->OpenProject(file));
    inPriceDialog([&](Pricing::TSimplePriceMakingDlg *dlg) {
        const std::map<QString, TShownFitting> drawers{
            {QStringLiteral("Ручка скоба 128"), {QStringLiteral("Р-128"), QStringLiteral("3"), QStringLiteral("шт"), QStringLiteral("120")}},
            {QStringLiteral("Направляющая 400"), {QStringLiteral("Н-400"), QStringLiteral("6"), QStringLiteral("шт"), QStringLiteral("170")}}};
        EXPECT_EQ(test_objects_window_cabinet_prices::ShownFittings(dlg->FurnitureDBGrid), drawers);
        ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 7402);
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
