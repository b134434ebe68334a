#include "controls/ui/SmallControls.h"

#include <QMouseEvent>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QToolTip>

TNkComboBox::TNkComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::highlighted), this, &TNkComboBox::ItemHighlighted);
    view()->viewport()->installEventFilter(this);
}

TNkComboBox::~TNkComboBox()
{
    if (!FShownTip.isEmpty()) QToolTip::hideText();
}

void TNkComboBox::HideTip()
{
    if (!FShownTip.isEmpty()) QToolTip::hideText();
    FShownTip.clear();
}

void TNkComboBox::hidePopup()
{
    HideTip();
    QComboBox::hidePopup();
}

bool TNkComboBox::eventFilter(QObject *watched, QEvent *event)
{
    QAbstractItemView *list = view();
    if (!FShownTip.isEmpty() && list && watched == list->viewport()) {
        const bool left = event->type() == QEvent::Leave;
        const bool offItems = event->type() == QEvent::MouseMove &&
                              !list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid();
        if (left || offItems) HideTip();
    }
    return QComboBox::eventFilter(watched, event);
}

void TNkComboBox::ItemHighlighted(int index)
{
    QAbstractItemView *list = view();
    const QModelIndex item = model()->index(index, modelColumn(), rootModelIndex());
    const QRect rect = list->visualRect(item);
    const QString text = itemText(index);
    const int needed = QFontMetrics(list->font()).horizontalAdvance(text) + 8;
    // Only an item whose text does not fit gets the tooltip, laid over the item itself.
    if (index < 0 || !rect.isValid() || needed <= list->viewport()->width()) {
        HideTip();
        return;
    }
    FShownTip = text;
    QToolTip::showText(list->viewport()->mapToGlobal(rect.topLeft()), text, list->viewport());
}

void SkinHookSplashCreated(QWidget *) {}
void SkinHookFormsCreated() {}
void LogHook() {}
