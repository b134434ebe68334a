#pragma once
// The draft window's tool buttons and the state icons of its objects tree.
#include "framework/Translate.h"

#include <QImage>
#include <QToolButton>

class QPainter;
class QPointF;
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
void UpdateDocumentIcon(QTreeWidgetItem *item, int state);
int DraftStateIcon(const QTreeWidgetItem *item);

// The symbol of a drill hole from `start` to `end` (pane pixels) of `radius` pixels, by the
// cosine between the hole and the viewing direction: seen along its axis a dashed circle with a
// dash-dot cross reaching 10 pixels beyond it, seen obliquely its dash-dot axis 10 pixels longer
// at both ends, seen from the side its dashed outline.
void PaintHole3D(QPainter &painter, const QPointF &start, const QPointF &end, double cosine, double radius);
QImage DraftStateIconImage(int state);

}
