#pragma once
// Schematic pictures of the carcass part pages: the part in a small front or side view of a
// cabinet, drawn in its own colour, with a measure line for each parameter of its page,
// captioned as the page's edit.
#include <QStringList>
#include <QWidget>

class TPartPicture : public QWidget {
public:
    enum TKind { Cover, Back, Bottom, Side, Socle, Sidebar, SlatBack, SlatFront, Legs };
    // The part's colour in the picture; the rest of the carcass is drawn in grey outlines.
    static constexpr QRgb PartColour = 0xFF5B9BD5;

    explicit TPartPicture(TKind kind, QWidget *parent = nullptr);
    TKind Kind() const { return FKind; }
    // The captions of the measures the picture draws, in drawing order.
    static QStringList Captions(TKind kind);
    QSize sizeHint() const override { return {220, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TKind FKind;
};
