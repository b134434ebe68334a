/*
 * A button drops a grid of pictures below itself and lets the user pick one in a single mouse
 * gesture. With FDelay 0 the grid opens as the pointer enters; otherwise it opens when the button
 * has been held for that time. The grid's cells take no mouse events: this button tracks the
 * pointer, checks the cell under it and previews its picture, and the release turns the checked
 * cell into FItemIndex. FPreview holds the item whose picture is showing meanwhile.
 */
#include "controls/ui/NkSpeedButtonList.h"

#include "framework/Translate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <cmath>

TNkSpeedButtonList::TNkSpeedButtonList(QWidget *parent) : TNkSpeedButton(parent)
{
    FDelayTimer = new QTimer(this);
    FDelayTimer->setSingleShot(true);
    connect(FDelayTimer, &QTimer::timeout, this, &TNkSpeedButtonList::ShowList);
    setMouseTracking(true); // the hover mode
}

TNkSpeedButtonList::~TNkSpeedButtonList() { ClearList(); }

void TNkSpeedButtonList::SetRowCount(unsigned rows)
{
    FRowCount = rows;
    // Throwing the grid away makes the next ShowList build it with the new size.
    ClearList();
}

void TNkSpeedButtonList::SetColCount(unsigned cols)
{
    FColCount = cols;
    ClearList();
}

void TNkSpeedButtonList::SetItemIndex(int index)
{
    // Negative indexes all become -1, no selection, which also clears the icon.
    FItemIndex = index < 0 ? -1 : index;
    UpdateGlyph(FItemIndex);
}

void TNkSpeedButtonList::SetImages(std::vector<QPixmap> images, QColor background)
{
    FImages = std::move(images);
    FHasImages = true;
    FBackground = background;
    UpdateGlyph(FItemIndex);
}

QToolButton *TNkSpeedButtonList::Cell(int n) const
{
    return n >= 0 && size_t(n) < FCells.size() ? FCells[size_t(n)] : nullptr;
}

void TNkSpeedButtonList::ClearList()
{
    // The cells are children of the list window and go with it, so the pointers in FCells must be
    // dropped too.
    delete FList;
    FList = nullptr;
    FCells.clear();
}

void TNkSpeedButtonList::UpdateList()
{
    ClearList();
    // A window of its own over the others; the button owns it, so it goes with the button.
    FList = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    FList->setAttribute(Qt::WA_ShowWithoutActivating);
    FList->setObjectName(QStringLiteral("NkSpeedButtonListGrid"));
    const int w = width(), h = height();
    FList->resize(w * int(FColCount), h * int(FRowCount));
    for (unsigned r = 0; r < FRowCount; ++r)
        for (unsigned c = 0; c < FColCount; ++c) {
            // Numbered row by row: with 4 columns, row 1, column 2 is cell 6.
            const int n = int(r * FColCount + c);
            auto *cell = new TNkSpeedButton(FList);
            cell->setCheckable(true);
            cell->setAutoRaise(true);
            cell->setGeometry(w * int(c), h * int(r), w, h);
            cell->setProperty("Tag", n);
            // The cells are shown, never pressed: the button keeps the mouse while it is held.
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            cell->setToolTip(TranslateText(QStringLiteral("Номер: ")) + QString::number(n));
            if (FHasImages) {
                if (size_t(n) < FImages.size()) {
                    cell->setIcon(QIcon(FImages[size_t(n)]));
                    cell->setIconSize(FImages[size_t(n)].size());
                }
                // A cell without a hint of its own keeps the number as its tip.
                if (n < FHints.size()) cell->setToolTip(FHints[n]);
            }
            FCells.push_back(cell);
        }
}

void TNkSpeedButtonList::SelectOnList(int n)
{
    // The checked state carries the choice from the mouse moves to the release, where DownCell
    // reads it; -1 leaves no cell checked.
    for (QToolButton *cell : FCells) cell->setChecked(cell->property("Tag").toInt() == n);
}

bool TNkSpeedButtonList::IsShowList() const { return FList && FList->isVisible(); }

void TNkSpeedButtonList::ShowList()
{
    if (!FList) UpdateList();
    SelectOnList(FItemIndex);
    FList->move(mapToGlobal(QPoint(0, height())));
    FList->show();
}

void TNkSpeedButtonList::HideList()
{
    if (FList) FList->hide();
}

// Centres the image: 20 against 15 gives 2.5, so 2; 21 against 14 gives 3.5, so 4. A larger image
// gets a negative offset and is cropped on both sides.
QPoint TNkSpeedButtonList::ImageOffset(QSize work, QSize image)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return {int(std::nearbyint((work.width() - image.width()) / 2.0)),
            int(std::nearbyint((work.height() - image.height()) / 2.0))};
}

void TNkSpeedButtonList::UpdateGlyph(int n)
{
    FGlyph = QPixmap();
    // The glyph is 4 pixels smaller than the button each way, so a button of 4 pixels or less gets
    // none.
    if (n >= 0 && size_t(n) < FImages.size() && width() > 4 && height() > 4) {
        const QPixmap &image = FImages[size_t(n)];
        QPixmap work(width() - 4, height() - 4);
        work.fill(Qt::transparent);
        // A null image leaves the glyph transparent, with just the marker on it.
        if (!image.isNull()) {
            work.fill(FBackground);
            QPainter p(&work);
            p.drawPixmap(ImageOffset(work.size(), image.size()), image);
        }
        FGlyph = work;
    }
    if (!FGlyph.isNull()) {
        // The drop-down marker: a small red-edged yellow triangle in the lower right corner.
        QPainter p(&FGlyph);
        const int W = FGlyph.width(), H = FGlyph.height();
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::yellow);
        const QPoint marker[] = {{W - 1, H - 1}, {W - 5, H - 1}, {W - 1, H - 5}};
        p.drawPolygon(marker, 3);
    }
    setIcon(FGlyph.isNull() ? QIcon() : QIcon(FGlyph));
    if (!FGlyph.isNull()) setIconSize(FGlyph.size());
}

int TNkSpeedButtonList::DownCell() const
{
    for (QToolButton *cell : FCells)
        if (cell->isChecked()) return cell->property("Tag").toInt();
    return -1;
}

void TNkSpeedButtonList::mousePressEvent(QMouseEvent *event)
{
    // The preview starts at the chosen item, so the first move redraws the glyph only if it
    // reaches another one.
    if (FDelay != 0) FPreview = FItemIndex;
    TNkSpeedButton::mousePressEvent(event);
    // A release before the timeout stops the timer, so a short click does not open the list.
    if (FDelay != 0) FDelayTimer->start(int(FDelay));
}

void TNkSpeedButtonList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool inside = at.x() > 0 && at.y() > 0 && at.x() < width() && at.y() < height();
    if (inside && FDelay == 0 && !IsShowList()) {
        ShowList();
        // Without a held button Qt would stop sending moves once the pointer leaves this widget,
        // and the grid lies outside it.
        grabMouse();
    }
    if (IsShowList()) {
        const QPoint onList = FList->mapFromGlobal(mapToGlobal(at));
        QToolButton *hit = nullptr;
        for (QToolButton *cell : FCells) {
            const QRect r = cell->geometry();
            // Edges included.
            if (onList.x() >= r.left() && onList.x() <= r.left() + r.width() && onList.y() >= r.top() &&
                onList.y() <= r.top() + r.height()) {
                // Neighbours share an edge, and the first match wins: with cells 20 wide, x 20
                // belongs to cell 0, not cell 1.
                hit = cell;
                break;
            }
        }
        if (hit) {
            const int n = hit->property("Tag").toInt();
            SelectOnList(n);
            if (n != FPreview) UpdateGlyph(n);
            FPreview = n;
        } else {
            // Off the cells, the glyph and the check return to the chosen item. In hover mode,
            // leaving the button as well closes the list and gives up the mouse; in delayed mode
            // it stays until the release.
            if (FItemIndex != FPreview) {
                UpdateGlyph(FItemIndex);
                SelectOnList(FItemIndex);
            }
            FPreview = FItemIndex;
            if (FDelay == 0 && !inside) {
                HideList();
                releaseMouse();
            }
        }
    }
    TNkSpeedButton::mouseMoveEvent(event);
}

void TNkSpeedButtonList::mouseReleaseEvent(QMouseEvent *event)
{
    TNkSpeedButton::mouseReleaseEvent(event);
    // The press's drop-down ends with the release, shown or not.
    FDelayTimer->stop();
    if (IsShowList()) {
        HideList();
        const int down = DownCell();
        if (down >= 0) {
            // Stored before OnSelect runs, so the callback already finds the new index. A release
            // off the cells picks the old item again and calls OnSelect for it too.
            FItemIndex = down;
            if (OnSelect) OnSelect(FItemIndex);
            if (isCheckable() && !isChecked()) setChecked(true);
            UpdateGlyph(FItemIndex);
        }
    }
    if (FDelay == 0) releaseMouse();
    // Runs on every release, with or without a list, after any new choice is in place.
    if (OnClick) OnClick(FItemIndex);
}

void TNkSpeedButtonList::resizeEvent(QResizeEvent *event)
{
    TNkSpeedButton::resizeEvent(event);
    // The glyph is painted for one button size, so a resize has to redraw it.
    UpdateGlyph(FItemIndex);
}
