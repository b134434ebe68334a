// The order's road through a project: "Отчеты" in the order menu, the pop-up order menu's room,
// lamp, dimension, catalogue and print items, the tool bar's print button and anchors button,
// and the catalogue opened at its furniture series or its accessories.
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ui/ObjectsBrowser.h"
#include "startup/Translation.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

namespace {

// An item running another command of the window (looked up when it is chosen).
QAction *OrderCommandsAlias(TSDIAppForm *form, QMenu *menu, QAction *before, const char *name, const QString &caption,
                            std::function<void()> run)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, form, std::move(run));
    menu->insertAction(before, a);
    return a;
}

}

void TSDIAppForm::WireOrderCommands()
{
    const auto trigger = [this](const char *name) {
        return [this, name] {
            if (QAction *a = findChild<QAction *>(QString::fromLatin1(name))) a->trigger();
        };
    };
    if (QMenu *order = findChild<QMenu *>(QStringLiteral("mmaOrder"))) {
        // The reports of the order in a menu of their own.
        QMenu *reports = new QMenu(NkText("Отчеты"), order);
        reports->setObjectName(QStringLiteral("mmaMorvaReports"));
        for (const char *name : {"mmaOrderTitle", "mmaAdditions"})
            if (QAction *a = findChild<QAction *>(QString::fromLatin1(name))) {
                order->removeAction(a);
                reports->addAction(a);
            }
        OrderCommandsAlias(this, reports, reports->actions().value(1), "OrderSpc", NkText("Спецификация"),
                           [this] { mmaPrintReportsClick(); });
        order->addMenu(reports);
        order->addSeparator();
        OrderCommandsAlias(this, order, nullptr, "mmaMorvaSizing", NkText("Нанесение размеров"), [this] { mmaMorvaSizingClick(); });
        OrderCommandsAlias(this, order, nullptr, "mmaMorvaAddShkaf", NkText("Добавление мебели"), [this] { mmaMorvaAddShkafClick(); });
        OrderCommandsAlias(this, order, nullptr, "mmaMorvaAddAcces", NkText("Добавление аксессуаров"),
                           [this] { mmaMorvaAddAccesClick(); });
    }
    if (QMenu *options = findChild<QMenu *>(QStringLiteral("mmaOptions")))
        OrderCommandsAlias(this, options, nullptr, "mmaOptionsAdditions", NkText("Надбавки..."), [this] { mmaAdditionsClick(); });
    // The pop-up order menu: its own items above the ones it repeats from the order menu. The
    // room and lamp items run the commands they repeat; the others have handlers of their own.
    if (QMenu *popup = findChild<QMenu *>(QStringLiteral("menuZakaz"))) {
        QAction *before = popup->actions().value(4);  // the separator after the file commands
        const struct {
            const char *name, *caption, *target;
        } items[] = {{"menuInfoZakaz", "Информация о заказе...", "mmaInfoOrder"},
                     {"menuCrWall", "Создание стен", "mmaWallInsert"},
                     {"menuCrDoor", "Создание дверей", "mmaDoorInsert"},
                     {"menuCrWind", "Создание окон", "mmaWindowInsert"},
                     {"menuCrHole", "Создание проемов", "mmaHoleInsert"},
                     {"menuCrPointLight", "Точечный", "mmaLight1"},
                     {"menuCrSpotLight", "Прожектор", "mmaLight2"},
                     {"menuCrDirectLight", "Направленный", "mmaLight3"}};
        const struct {
            const char *name, *caption;
            void (TSDIAppForm::*handler)();
        } own[] = {{"menuAddSizes", "Нанесение размеров", &TSDIAppForm::menuAddSizesClick},
                   {"menuAddObject", "Вставка объектов в проект", &TSDIAppForm::menuAddObjectClick},
                   {"menuReportSpec", "Спецификация", &TSDIAppForm::menuReportSpecClick},
                   {"menuReportNadbavki", "Надбавки", &TSDIAppForm::menuReportNadbavkiClick},
                   {"menuReportTitle", "План", &TSDIAppForm::menuReportTitleClick},
                   {"menuPrintActiveWind", "Активное окно", &TSDIAppForm::menuPrintActiveWindClick},
                   {"menuPrintAll", "Все окна", &TSDIAppForm::menuPrintAllClick}};
        QMenu *menu = new QMenu(popup);
        for (const auto &item : items) OrderCommandsAlias(this, menu, nullptr, item.name, NkText(item.caption), trigger(item.target));
        for (const auto &item : own)
            OrderCommandsAlias(this, menu, nullptr, item.name, NkText(item.caption), [this, h = item.handler] { (this->*h)(); });
        for (QAction *a : menu->actions()) popup->insertAction(before, a);
        popup->insertSeparator(before);
    }
    if (FMainToolBar) {
        FMainToolBar->AddCommand(QStringLiteral("btnPrint"), QStringLiteral("document-print-symbolic"), NkText("Печать активного окна"),
                                 [this] { btnPrintClick(); });
        FMainToolBar->AddCommand(QStringLiteral("btnAnchors"), QStringLiteral("nk-anchors"), NkText("Привязки"), [this] { btnAnchorsClick(); });
    }
}

void TSDIAppForm::btnAnchorsClick()
{
    if (QAction *anchors = findChild<QAction *>(QStringLiteral("mmaAnchors"))) anchors->trigger();
}

void TSDIAppForm::mmaMorvaAddShkafClick() { OpenCatalogueAt(QStringLiteral("Серии")); }

void TSDIAppForm::mmaMorvaAddAccesClick() { OpenCatalogueAt(QStringLiteral("Аксессуары")); }

void TSDIAppForm::mmaMorvaSizingClick()
{
    // Pressed, and its click run as a press: the dimension mode is entered even when the button
    // was down already.
    if (QAction *sizes = findChild<QAction *>(QStringLiteral("BtnRoomSizes"))) {
        sizes->setChecked(true);
        emit sizes->triggered(true);
    }
}

void TSDIAppForm::OpenCatalogueAt(const QString &section)
{
    if (!FObjectsBrowser || !FObjectsDock) return;
    FObjectsBrowser->RestoreBookmark(section);
    // The series show only with the catalogue's button down; the accessories always.
    const bool shown = section != QStringLiteral("Серии") || (BtnRoomCatalogue && BtnRoomCatalogue->isChecked());
    FObjectsDock->setVisible(shown);
}
