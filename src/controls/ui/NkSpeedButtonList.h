#pragma once
// TNkSpeedButtonList: a speed button with a palette of choices. Held pressed for `Delay`
// milliseconds it drops a grid of glyph buttons under itself; moving over the grid previews a
// cell on the button's glyph, releasing over it chooses it (OnSelect), and every release reports
// the current choice (OnClick). `Delay` 0 drops the grid as soon as the mouse is over the button.
// The button's glyph shows the current choice with a small drop-down marker in its lower right
// corner. The wait runs on the button's own timer: a released or destroyed button never shows
// its grid afterwards.
#include "controls/ui/SmallControls.h"

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <vector>

class QTimer;

class TNkSpeedButtonList : public TNkSpeedButton {
    Q_OBJECT
public:
    explicit TNkSpeedButtonList(QWidget *parent = nullptr);
    ~TNkSpeedButtonList() override;

    unsigned RowCount() const { return FRowCount; }
    unsigned ColCount() const { return FColCount; }
    void SetRowCount(unsigned rows);
    void SetColCount(unsigned cols);
    unsigned Delay() const { return FDelay; }
    void SetDelay(unsigned ms) { FDelay = ms; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    // The cells' glyphs by cell number, drawn on `background`.
    void SetImages(std::vector<QPixmap> images, QColor background = Qt::white);
    const QStringList &Hints() const { return FHints; }
    void SetHints(const QStringList &hints) { FHints = hints; }

    std::function<void(int item)> OnSelect;
    std::function<void(int item)> OnClick;

    // The drop-down grid (built on its first showing, dropped when the counts change) and its cell
    // of number `n`.
    QWidget *List() const { return FList; }
    class QToolButton *Cell(int n) const;
    bool IsShowList() const;
    void ShowList();
    void HideList();
    // The pending drop-down of the current press.
    QTimer *DelayTimer() const { return FDelayTimer; }
    // The glyph shown (its marker included): empty when there is nothing to show.
    const QPixmap &Glyph() const { return FGlyph; }
    // Where the image of a glyph goes: half the free room each way, halves to the even neighbour.
    static QPoint ImageOffset(QSize work, QSize image);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ClearList();
    void UpdateList();
    void SelectOnList(int n);
    void UpdateGlyph(int n);
    int DownCell() const;

    unsigned FRowCount = 4, FColCount = 1, FDelay = 500;
    int FItemIndex = -1;
    int FPreview = 0;
    std::vector<QPixmap> FImages;
    bool FHasImages = false;
    QColor FBackground = Qt::white;
    QStringList FHints;
    QWidget *FList = nullptr;
    std::vector<QToolButton *> FCells;
    QTimer *FDelayTimer;
    QPixmap FGlyph;
};
