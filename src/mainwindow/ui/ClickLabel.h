#pragma once
// A picture or text that runs `OnClick` on a left click (material previews of the main
// window's pages and dialogs).
#include <QLabel>
#include <QMouseEvent>

#include <functional>

class TClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && OnClick) OnClick();
    }
};
