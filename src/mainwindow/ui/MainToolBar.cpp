/*
 * Keeps named tool buttons in a fixed order and moves those that do not fit into a menu. Adding a
 * button, losing its action or a change of visibility leads to Relayout, which rebuilds FItems
 * from the names, lets LayoutToolBar give them positions and has PlaceButtons move the widgets; a
 * resize repeats only that last step. FButtons and FActions share their keys, and a button's
 * hidden flag carries its command's visibility from AddButton and Follow to the layout.
 */
#include "mainwindow/ui/MainToolBar.h"

#include "framework/Translate.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {
// Stands between the order's last control and the buttons added from outside it.
const QString ExtraSeparator = QStringLiteral("BevelExtra");
}

TMainToolBar::TMainToolBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelBar"));
    setFixedHeight(int(ToolBarUnit + 9));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FMore = new QToolButton(this);
    FMore->setObjectName(QStringLiteral("PanelBarMore"));
    FMore->setAutoRaise(true);
    FMore->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    FMore->setToolTip(TranslateText(QStringLiteral("Другие команды")));
    FMore->setPopupMode(QToolButton::InstantPopup);
    FMoreMenu = new QMenu(FMore);
    FMore->setMenu(FMoreMenu);
    connect(FMoreMenu, &QMenu::aboutToShow, this, &TMainToolBar::FillMoreMenu);
    FMore->hide();
    Relayout();
}

TMainToolBar::~TMainToolBar()
{
    // Actions the bar owns are destroyed after its members: they must not reach them.
    for (QAction *action : std::as_const(FActions)) disconnect(action, nullptr, this, nullptr);
}

QIcon TMainToolBar::Icon(const QString &name)
{
    if (name.isEmpty()) return {};
    const QString path = name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('/'))
                             ? name
                             : QStringLiteral(":/icons/%1.svg").arg(name);
    // A missing file gives a null icon, on which AddButton leaves the action's own icon in place.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QAction *TMainToolBar::AddCommand(const QString &name, const QString &icon, const QString &tip,
                                  std::function<void()> slot)
{
    auto *action = new QAction(tip, this);
    action->setObjectName(name);
    action->setToolTip(tip);
    if (slot) connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    AddButton(name, action, icon);
    return action;
}

QToolButton *TMainToolBar::AddButton(const QString &name, QAction *action, const QString &icon)
{
    if (!action) return nullptr;
    if (!icon.isEmpty()) {
        const QIcon picture = Icon(icon);
        if (!picture.isNull()) action->setIcon(picture);
    }
    QToolButton *button = FButtons.value(name);
    if (!button) {
        button = new QToolButton(this);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        FButtons.insert(name, button);
        // Reached only for a new button, so a name given a second action is not listed twice.
        if (!ToolBarOrder().contains(name)) FExtraNames.append(name);
    } else if (QAction *old = FActions.value(name)) {
        // This drops every connection from the old action to the bar, the slot given to AddCommand
        // included.
        disconnect(old, nullptr, this, nullptr);
        button->removeAction(old);
    }
    button->setDefaultAction(action);
    // A button with a menu of its own drops it at once ("Заказ").
    if (action->menu()) button->setPopupMode(QToolButton::InstantPopup);
    // The wide buttons show their caption beside the icon.
    if (name == QLatin1String("btnNk3D")) button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setVisible(action->isVisible());
    connect(action, &QAction::changed, this, [this, action] { Follow(action); });
    FActions.insert(name, action);
    // The action is already being destroyed here, so its address is only compared, never followed.
    // The button leaves the tables before Relayout, which then closes its place.
    connect(action, &QObject::destroyed, this, [this, name, action] {
        if (FActions.value(name) != action) return;
        FActions.remove(name);
        if (QToolButton *b = FButtons.take(name)) b->deleteLater();
        FExtraNames.removeAll(name);
        Relayout();
    });
    Relayout();
    return button;
}

// QAction::changed also fires for text, icon and check changes; a new layout is made only when the
// button's hidden flag and the action disagree on visibility.
void TMainToolBar::Follow(QAction *action)
{
    for (QToolButton *button : std::as_const(FButtons))
        if (button->defaultAction() == action && button->isHidden() == action->isVisible()) {
            button->setVisible(action->isVisible());
            Relayout();
            return;
        }
}

void TMainToolBar::Rebuild()
{
    QStringList names = ToolBarOrder();
    if (!FExtraNames.isEmpty()) names << ExtraSeparator << FExtraNames;
    std::vector<TToolBarItem> items;
    items.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        TToolBarItem item;
        item.Name = names[i];
        item.Separator = IsToolBarSeparator(item.Name);
        // The old state is looked up by index and name together, so a separator that was not at
        // this index last time starts visible.
        if (item.Separator) {
            // A separator keeps what the last layout made of it.
            item.Visible = size_t(i) < FItems.size() && FItems[size_t(i)].Name == item.Name ? FItems[size_t(i)].Visible : true;
        } else {
            const QToolButton *button = FButtons.value(item.Name);
            // Tested with isHidden because in a bar not yet on screen no button is visible, though
            // those meant to be shown are not hidden.
            item.Visible = button && !button->isHidden();
        }
        items.push_back(item);
    }
    FItems = std::move(items);
}

void TMainToolBar::Relayout()
{
    Rebuild();
    LayoutToolBar(FItems);
    FRight = 0;
    for (const TToolBarItem &item : FItems) {
        const QToolButton *button = item.Separator ? nullptr : FButtons.value(item.Name);
        if (button && !button->isHidden()) FRight = std::max(FRight, item.Left + item.Width);
    }
    PlaceButtons();
    updateGeometry();
}

// LayoutToolBar is not given the bar's width, so the positions stay valid and only the choice of
// what fits is made again.
void TMainToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceButtons();
}

void TMainToolBar::PlaceButtons()
{
    // A bar narrower than its buttons (a dock page open beside the views) keeps every command
    // reachable: what does not fit goes to the arrow's menu.
    const bool narrow = FRight > width();
    // With a width of 300 and buttons ending at 320, the limit is 284: a button from 270 to 294
    // goes to the menu, since the arrow needs that room, and is put at x 570, past the edge.
    const int moreWidth = 16, limit = narrow ? width() - moreWidth : width();
    FOverflow.clear();
    for (const TToolBarItem &item : FItems) {
        QToolButton *button = item.Separator ? nullptr : FButtons.value(item.Name);
        if (!button) continue;
        const bool out = narrow && !button->isHidden() && item.Left + item.Width > limit;
        // Left out of sight, not hidden: hiding stands for the command's own visibility.
        button->setGeometry(out ? width() + item.Left : item.Left, item.Top, item.Width, int(ToolBarUnit));
        if (out) FOverflow.push_back(button);
    }
    FMore->setGeometry(limit, ToolBarTop, moreWidth, int(ToolBarUnit));
    FMore->setVisible(narrow && !FOverflow.empty());
    FMore->raise();
}

// Filled at each opening from the latest FOverflow. The menu holds the commands' own actions, so
// marks and disabled states match, and clear() does not delete them because the menu is not their
// owner.
void TMainToolBar::FillMoreMenu()
{
    FMoreMenu->clear();
    for (QToolButton *button : FOverflow)
        if (QAction *action = button->defaultAction()) FMoreMenu->addAction(action);
}

QSize TMainToolBar::sizeHint() const { return {FRight + 1, int(ToolBarUnit + 9)}; }
