#pragma once
// The draft window's tool buttons and the state icons of its objects tree.
#include "framework/Translate.h"

#include <QImage>
#include <QToolButton>

class QTreeWidgetItem;

namespace Drafts {

inline QToolButton *DraftToolButton(QWidget *parent, const char *name, const char *hint, const char *text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(TranslateText(QString::fromUtf8(hint)));
    b->setText(QString::fromUtf8(text));
    return b;
}

// The state icon of an objects-tree entry: 1 printed, 2 shown in the assembly, 3 both, any
// other value none.
void SetDraftStateIcon(QTreeWidgetItem *item, int state);
int DraftStateIcon(const QTreeWidgetItem *item);
QImage DraftStateIconImage(int state);

}
