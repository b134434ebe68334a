/*
 * Runs the grid and bind commands around one three-state mode, FMode, which the menu items, the
 * tool buttons and the "Режим" items display together. A click reaches BindActionClick or
 * ShowGridClick, which work out the new state; SetMode then stores it, sets the bind marks and
 * passes it to the tree. Those marks are set with signals blocked, so one command's change does
 * not start another. The constructor makes the actions, and Bind must supply the application and
 * the tree before a click can reach the scene.
 */
#include "mainwindow/ui/GridBindCommands.h"

#include "editing/SceneEdit.h"
#include "engine/Grid.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

namespace {
QAction *MakeAction(QObject *owner, const char *name, const char *caption, bool checkable)
{
    auto *a = new QAction(TranslateText(QString::fromUtf8(caption)), owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}

void SetQuietly(QAction *a, bool on)
{
    const QSignalBlocker quiet(a);
    a->setChecked(on);
}
}

TGridBindCommands::TGridBindCommands(TSDIAppForm &form, TMainToolBar *bar) : QObject(&form), FForm(form)
{
    mmaShowGrid = MakeAction(&form, "mmaShowGrid", "&Сетку", true);
    ShowGridBtn = MakeAction(&form, "ShowGridBtn", "Показать сетку", true);
    ShowGridBtn->setVisible(false);  // the menu item is the grid's command
    mmaBindLines = MakeAction(&form, "mmaBindLines", "Привязка к о&бъектам", true);
    mmaBindPlanes = MakeAction(&form, "mmaBindPlanes", "Выравнивание к стенам", true);
    BindLinesBtn = MakeAction(&form, "BindLinesBtn", "Привязка к объектам", true);
    BindPlanesBtn = MakeAction(&form, "BindPlanesBtn", "Выравнивание к стенам", true);
    for (QAction *a : {ShowGridBtn, BindLinesBtn, BindPlanesBtn}) a->setToolTip(a->text());
    if (auto *view = form.findChild<QMenu *>(QStringLiteral("mmaView"))) {
        view->addSeparator();
        view->addActions({mmaShowGrid, mmaBindLines, mmaBindPlanes});
    }
    if (bar) {
        bar->AddButton(BindLinesBtn->objectName(), BindLinesBtn, QStringLiteral("nk-bind-lines"));
        bar->AddButton(BindPlanesBtn->objectName(), BindPlanesBtn, QStringLiteral("nk-bind-planes"));
    }
    for (QAction *a : {mmaShowGrid, ShowGridBtn})
        connect(a, &QAction::triggered, this, [this, a](bool) {
            // Both carry their own state: the item's mark is the one that counts.
            if (a == ShowGridBtn) SetQuietly(mmaShowGrid, ShowGridBtn->isChecked());
            ShowGridClick(false);
        });
    // The click has already flipped the sender's own mark, but the mode is worked out from FMode
    // and SetMode rewrites the marks, so the two cannot drift apart.
    for (QAction *a : {mmaBindLines, mmaBindPlanes, BindLinesBtn, BindPlanesBtn})
        connect(a, &QAction::triggered, this, [this, a] { BindActionClick(a); });
}

void TGridBindCommands::Bind(CMyD3DApp *app, CFurnitureTree *tree)
{
    FApp = app;
    FTree = tree;
    CreateGrids(app);
    GridVisible = mmaShowGrid->isChecked();
    // Rulers shown snap as the grid does.
    if (QAction *ruler = Ruler())
        connect(ruler, &QAction::toggled, this, [this](bool on) {
            if (on) SetMode(1);
        });
    // The "Режим" menu's two binds are the same commands: one state, shown in both menus.
    for (auto [name, same] : {std::pair{"BtnBindObjects", mmaBindLines}, std::pair{"BtnBindWalls", mmaBindPlanes}})
        if (auto *a = FForm.findChild<QAction *>(QString::fromLatin1(name))) {
            // Whatever the menu item's click was connected to before is dropped, or one click
            // would run two commands.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this, same = same] { BindActionClick(same); });
            (same == mmaBindLines ? FModeLines : FModePlanes) = a;
        }
    // The views start aligning to the walls, without grid and rulers.
    FMode = 0;
    // BindActionClick toggles, so it gives 2 here only because FMode was just set to 0; from 2 it
    // would switch the alignment off.
    BindActionClick(BindPlanesBtn);
}

// The actions stay connected: with both pointers null, clicks still change the marks and the mode
// but skip Render and SetBindMode.
void TGridBindCommands::Unbind()
{
    Grids().clear();
    FApp = nullptr;
    FTree = nullptr;
}

QAction *TGridBindCommands::Ruler() const { return FForm.findChild<QAction *>(QStringLiteral("mmaShowRuler")); }

void TGridBindCommands::ShowGridClick(bool toggle)
{
    if (toggle) SetQuietly(mmaShowGrid, !mmaShowGrid->isChecked());
    const bool on = mmaShowGrid->isChecked();
    GridVisible = on;
    // Hiding the grid leaves the mode alone, so snapping can go on without a grid.
    if (on) SetMode(1);
    SetQuietly(ShowGridBtn, on);
    if (FApp) FApp->Render();
}

void TGridBindCommands::BindActionClick(QAction *sender)
{
    int mode = FMode;
    if (sender == BindLinesBtn || sender == mmaBindLines) {
        // Pressing the bind in force switches it off: the lines command gives 0 in mode 1, and 1
        // in mode 0 or 2.
        mode = FMode == 1 ? 0 : 1;
    } else if (sender == BindPlanesBtn || sender == mmaBindPlanes) {
        mode = FMode == 2 ? 0 : 2;
    } else {
        QAction *ruler = Ruler();
        if ((ruler && ruler->isChecked()) || mmaShowGrid->isChecked()) mode = 1;
    }
    SetMode(mode);
    if (mode == 1) return;
    // No snapping: the rulers and the grid go too.
    if (QAction *ruler = Ruler(); ruler && ruler->isChecked()) ruler->setChecked(false);
    // With the mark cleared first, ShowGridClick takes its off path and does not set the mode back
    // to 1.
    SetQuietly(mmaShowGrid, false);
    ShowGridClick(false);
}

void TGridBindCommands::PressBindButton(bool perspective)
{
    QAction *button = perspective ? BindPlanesBtn : BindLinesBtn;
    // BindActionClick toggles, so without this return a second press in the same kind of view
    // would switch the bind off.
    if (FMode == (perspective ? 2 : 1)) return;
    SetQuietly(button, true);
    BindActionClick(button);
}

void TGridBindCommands::SetMode(int mode)
{
    FMode = mode;
    SetQuietly(BindLinesBtn, mode == 1);
    SetQuietly(mmaBindLines, mode == 1);
    SetQuietly(BindPlanesBtn, mode == 2);
    SetQuietly(mmaBindPlanes, mode == 2);
    if (FModeLines) SetQuietly(FModeLines, mode == 1);
    if (FModePlanes) SetQuietly(FModePlanes, mode == 2);
    if (FTree) SetBindMode(FTree, uint32_t(mode));
}
