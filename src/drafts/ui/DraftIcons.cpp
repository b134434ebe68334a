// The state icons of the objects tree, painted here: a sheet for a printed document, a cabinet
// for one shown in the assembly, both side by side for the two.
#include "drafts/ui/DraftButtons.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <array>

namespace Drafts {

namespace DraftIcons {

constexpr int Side = 16;
constexpr int StateRole = Qt::UserRole + 41;

// A sheet with its corner turned and three lines of text.
void PaintSheet(QPainter &p, int left)
{
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    const QPolygon sheet({QPoint(left + 1, 1), QPoint(left + 5, 1), QPoint(left + 7, 3), QPoint(left + 7, 14), QPoint(left + 1, 14)});
    p.drawPolygon(sheet);
    p.setPen(QColor(30, 90, 200));
    for (int y : {5, 8, 11}) p.drawLine(left + 2, y, left + 6, y);
}

// A cabinet: its body, a door line and a handle.
void PaintCabinet(QPainter &p, int left)
{
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(205, 150, 80));
    p.drawRect(left + 1, 2, 6, 12);
    p.drawLine(left + 4, 2, left + 4, 14);
    p.setPen(QColor(40, 40, 40));
    p.drawPoint(left + 3, 8);
    p.drawPoint(left + 5, 8);
}

QIcon Make(int state)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (state == 1) PaintSheet(p, 4);
    if (state == 2) PaintCabinet(p, 4);
    if (state == 3) {
        PaintSheet(p, 0);
        PaintCabinet(p, 8);
    }
    p.end();
    return QIcon(pixmap);
}

const QIcon &IconOf(int state)
{
    static const std::array<QIcon, 3> icons{Make(1), Make(2), Make(3)};
    return icons[size_t(state - 1)];
}

}

void UpdateDocumentIcon(QTreeWidgetItem *item, int state)
{
    if (!item) return;
    const bool shown = state >= 1 && state <= 3;
    // An unchanged icon is left alone: every change makes the tree measure its rows again.
    const QVariant now = item->data(0, DraftIcons::StateRole);
    if (now.isValid() && now.toInt() == (shown ? state : -1)) return;
    item->setData(0, DraftIcons::StateRole, shown ? state : -1);
    item->setIcon(0, shown ? DraftIcons::IconOf(state) : QIcon());
}

int DraftStateIcon(const QTreeWidgetItem *item)
{
    const QVariant v = item ? item->data(0, DraftIcons::StateRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

QImage DraftStateIconImage(int state)
{
    return state >= 1 && state <= 3 ? DraftIcons::IconOf(state).pixmap(DraftIcons::Side, DraftIcons::Side).toImage() : QImage();
}

}
