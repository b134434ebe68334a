#pragma once
// TMainToolBar: the icon buttons under the menu bar ("PanelBar"). Each button has a place of
// its own in the bar's fixed order (ToolBarOrder); the buttons are placed by LayoutToolBar every
// time one is added, shown or hidden. Buttons whose name is not in the order follow its end, in
// the order they were added. The icons are compiled in (":/icons/<name>.svg").
//
// Other windows' commands join it with AddCommand (a new action) or AddButton (an action they
// already have), for example:
//     form->MainToolBar()->AddCommand("BtnWalls", "nk-walls", translatedTip, [this] { ... })
//         ->setCheckable(true);
#include "mainwindow/ToolBarLayout.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QIcon;
class QMenu;
class QResizeEvent;
class QToolButton;

class TMainToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TMainToolBar(QWidget *parent = nullptr);
    ~TMainToolBar() override;

    // A new command named `name` (its action's object name too, so the window's command lookup
    // finds it) with the icon `icon`, the tip `tip` (also the action's text) and `slot` run on a
    // click. Returns the action: make it checkable, hide or disable it there.
    QAction *AddCommand(const QString &name, const QString &icon, const QString &tip, std::function<void()> slot);
    // A button for an existing action at the place `name` of the order (the action keeps its own
    // object name). A name already on the bar gets the new action. An empty `icon` keeps the
    // action's own icon; an action without an icon shows its text.
    QToolButton *AddButton(const QString &name, QAction *action, const QString &icon = {});

    QToolButton *Button(const QString &name) const { return FButtons.value(name); }
    // The bar's controls with the positions of the last layout (separators included).
    const std::vector<TToolBarItem> &Items() const { return FItems; }
    // Places the buttons again (after a change of the shown ones).
    void Relayout();
    // The buttons that do not fit the bar's width: their commands are on the menu of the arrow
    // at the bar's right end ("PanelBarMore"), shown only while some do not fit.
    const std::vector<QToolButton *> &Overflow() const { return FOverflow; }
    QToolButton *MoreButton() const { return FMore; }

    // ":/icons/<name>.svg" for a bare name; a path is used as it is.
    static QIcon Icon(const QString &name);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Rebuild();
    void PlaceButtons();
    void FillMoreMenu();
    void Follow(QAction *action);

    QHash<QString, QToolButton *> FButtons;
    QHash<QString, QAction *> FActions;    // each button's action
    QStringList FExtraNames;               // names outside the order, in the order added
    std::vector<TToolBarItem> FItems;      // the layout's list; separators keep their state
    int FRight = 0;                        // the running position after the last control
    QToolButton *FMore = nullptr;
    QMenu *FMoreMenu = nullptr;
    std::vector<QToolButton *> FOverflow;  // left to right
};
