/*
 * Lays a tooltip with the whole text over a highlighted combo box item too wide for the open list,
 * and defines three hooks that do nothing. The kept tip text doubles as the flag that a tooltip is
 * up, so hiding is skipped when this box has shown none.
 */
#include "controls/ui/SmallControls.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QToolTip>

TNkComboBox::TNkComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::highlighted), this, &TNkComboBox::ItemHighlighted);
}

TNkComboBox::~TNkComboBox()
{
    if (!FShownTip.isEmpty()) QToolTip::hideText();
}

void TNkComboBox::hidePopup()
{
    if (!FShownTip.isEmpty()) QToolTip::hideText();
    FShownTip.clear();
    QComboBox::hidePopup();
}

void TNkComboBox::ItemHighlighted(int index)
{
    QAbstractItemView *list = view();
    const QModelIndex item = model()->index(index, modelColumn(), rootModelIndex());
    const QRect rect = list->visualRect(item);
    const QString text = itemText(index);
    // With the 8 added, a text 120 pixels wide needs 128: a list 128 wide shows no tooltip, one
    // 127 wide does.
    const int needed = QFontMetrics(list->font()).horizontalAdvance(text) + 8;
    // Only an item whose text does not fit gets the tooltip, laid over the item itself.
    if (index < 0 || !rect.isValid() || needed <= list->viewport()->width()) {
        if (!FShownTip.isEmpty()) QToolTip::hideText();
        FShownTip.clear();
        return;
    }
    FShownTip = text;
    QToolTip::showText(list->viewport()->mapToGlobal(rect.topLeft()), text, list->viewport());
}

void SkinHookSplashCreated(QWidget *) {}
void SkinHookFormsCreated() {}
void LogHook() {}
