// The order's road in the real main window: the reports' menu, the pop-up order menu's items
// with their captions, and the commands they run.
#include "PricingWindowTest.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/ui/FrameMechanic.h"
#include "mainwindow/ui/TipWindow.h"
#include "walls/WallList.h"
#include "walls/ui/RoomsMode.h"

#include <QLabel>

#include <QDockWidget>
#include <QMenu>

using namespace pricing_window_test;

TEST_F(PricingWindow, TheOrderMenusLeadToTheirCommands)
{
    QMenu *reports = form->findChild<QMenu *>(QStringLiteral("mmaMorvaReports"));
    ASSERT_TRUE(reports);
    EXPECT_EQ(reports->title(), QStringLiteral("Отчеты"));
    QStringList inReports;
    for (QAction *a : reports->actions()) inReports << a->objectName();
    EXPECT_EQ(inReports, (QStringList{QStringLiteral("mmaOrderTitle"), QStringLiteral("OrderSpc"), QStringLiteral("mmaAdditions")}));
    const struct {
        const char *name, *caption;
    } items[] = {{"OrderSpc", "Спецификация"},
                 {"mmaMorvaSizing", "Нанесение размеров"},
                 {"mmaMorvaAddShkaf", "Добавление мебели"},
                 {"mmaMorvaAddAcces", "Добавление аксессуаров"},
                 {"mmaOptionsAdditions", "Надбавки..."},
                 {"menuInfoZakaz", "Информация о заказе..."},
                 {"menuCrWall", "Создание стен"},
                 {"menuCrDoor", "Создание дверей"},
                 {"menuCrWind", "Создание окон"},
                 {"menuCrHole", "Создание проемов"},
                 {"menuCrPointLight", "Точечный"},
                 {"menuCrSpotLight", "Прожектор"},
                 {"menuCrDirectLight", "Направленный"},
                 {"menuAddSizes", "Нанесение размеров"},
                 {"menuAddObject", "Вставка объектов в проект"},
                 {"menuReportSpec", "Спецификация"},
                 {"menuReportNadbavki", "Надбавки"},
                 {"menuReportTitle", "План"},
                 {"menuPrintActiveWind", "Активное окно"},
                 {"menuPrintAll", "Все окна"},
                 {"btnPrint", "Печать активного окна"},
                 {"btnAnchors", "Привязки"},
                 {"btnSpecification", "Спецификация..."}};
    for (const auto &item : items) {
        QAction *a = Command(item.name);
        ASSERT_TRUE(a) << item.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(item.caption)) << item.name;
    }
    // The pop-up keeps its own items after it refills the repeated ones.
    QMenu *popup = form->findChild<QMenu *>(QStringLiteral("menuZakaz"));
    ASSERT_TRUE(popup);
    QMetaObject::invokeMethod(popup, "aboutToShow");
    EXPECT_TRUE(popup->actions().contains(Command("menuPrintAll")));
    EXPECT_TRUE(popup->actions().contains(Command("mmaPrintReports")));

    // "План" and the print button picture the active view.
    form->RoomPrintPdf = root.filePath(QStringLiteral("plan.pdf"));
    for (const char *name : {"menuReportTitle", "btnPrint"}) {
        QFile::remove(form->RoomPrintPdf);
        QFile::remove(root.filePath(QStringLiteral("PrintFile/prnt.jpg")));
        Command(name)->trigger();
        EXPECT_TRUE(QFile::exists(form->RoomPrintPdf)) << name;
        EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("PrintFile/prnt.jpg")))) << name;
    }
    // "Все окна" of the pop-up.
    form->RoomPrintPdf = root.filePath(QStringLiteral("sheet.pdf"));
    Command("menuPrintAll")->trigger();
    EXPECT_TRUE(QFile::exists(form->RoomPrintPdf));

    // The accessories always show the catalogue; the series only with its button down.
    auto *dock = form->findChild<QDockWidget *>(QStringLiteral("ObjectsCatalogueDock"));
    ASSERT_TRUE(dock);
    Command("mmaMorvaAddAcces")->trigger();
    EXPECT_TRUE(dock->isVisible());
    Command("BtnRoomCatalogue")->setChecked(false);
    Command("mmaMorvaAddShkaf")->trigger();
    EXPECT_FALSE(dock->isVisible());
    // The dimensions button ends pressed, however often, and its mode is entered each time,
    // also when the button was down already and another mode had taken the mouse.
    for (int i = 0; i < 2; ++i) {
        SetMouseMode(MOUSE_MODE_CAMERA, 0);
        Command("menuAddSizes")->trigger();
        EXPECT_TRUE(Command("BtnRoomSizes")->isChecked());
        EXPECT_EQ(GetMouseMode(), MOUSE_MODE_DIMENSIONS) << i;
    }
    // "Надбавки..." shows the surcharges and totals again.
    WhileModal<TFormDBAddition>([](TFormDBAddition *f) { f->close(); }, [&] { Command("mmaOptionsAdditions")->trigger(); });
}

// "Проставить размеры на помещение": the tip first, then the base's own instrument of overall
// sizes places the room's dimensions and gives way to the plain one; a base that takes no
// instrument places nothing.
TEST_F(PricingWindow, TheRoomDimensionsShowTheirTipAndUseTheBasesInstrument)
{
    CWallList &walls = form->Rooms()->List();
    const FPOINT corners[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) walls.AddWallSegment(corners[i], corners[(i + 1) % 4]);
    walls.RebuildAll();
    form->FurnitureTree()->ApplyAllMatrices();
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(1, {1.5f, 1, -8}, {1.5f, 1, 0}, {0, 1, 0}, 0.1f, 100);
    form->D3DApp()->SelectView(0);
    form->D3DApp()->Render();
    Dimensions::TSizeBaze &base = *form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"))->Baze();
    ASSERT_TRUE(Command("btnAutoSizeWall"));

    base.Enabled = false;
    Command("btnAutoSizeWall")->trigger();
    EXPECT_TRUE(base.Items().empty());
    ASSERT_TRUE(form->TipWindow());
    EXPECT_TRUE(form->TipWindow()->isVisible());
    EXPECT_TRUE(form->TipWindow()->Hint()->text().startsWith(QStringLiteral("Размерные линии"))) << form->TipWindow()->Hint()->text().toStdString();

    base.Enabled = true;
    Command("btnAutoSizeWall")->trigger();
    EXPECT_FALSE(base.Items().empty());
    EXPECT_EQ(base.InstrumentIndex(), 0);
}
