#pragma once
// The small panels of tool variants that open under the cursor when a palette button with
// variants is held down: the user slides onto a variant and releases the mouse there. A short
// click starts the tool with the variant chosen last.
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class QToolButton;

class TSpeedPanels : public QWidget {
public:
    enum Group { Circle = 0, Ellipse, Polygon, Arc, Bezier, Segment, Point, GroupCount };

    explicit TSpeedPanels(QWidget *parent = nullptr);

    // A left press on a group's palette button: the group's panel opens after the delay.
    void RequestPanel(QToolButton *paletteButton, int group);
    // The left release: before the delay has run out the tool starts with its current variant.
    void ReleaseRequest();
    // Presses the palette button and hands (palette command, variant) to OnVariant.
    void ApplyGroup(int group);
    int GroupCommand(int group) const;
    int GroupVariant(int group) const;
    // The blue corner triangle telling that a button has variants.
    static void DrawVariantMark(QToolButton *button);

    QToolButton *VariantButton(const QString &name) const;
    int Group() const { return FGroup; }
    bool Pending() const { return FDelay.isActive(); }

    std::function<void(int command, int variant)> OnVariant;
    int FDelayMs = 300;

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void ShowGroupPanel();
    QToolButton *ButtonAt(const QPoint &pos) const;
    void Choose(QToolButton *button);

    std::array<QWidget *, GroupCount> FPanels{};
    std::array<QList<QToolButton *>, GroupCount> FButtons;
    QTimer FDelay;
    bool FFired = false;
    bool FOpen = false;
    int FGroup = 0;
    QToolButton *FPaletteButton = nullptr;
    QToolButton *FChosenButton = nullptr;
};
