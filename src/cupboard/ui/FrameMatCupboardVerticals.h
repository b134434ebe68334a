#pragma once
// The small frame of the cabinet page for a corner cabinet's two fillers: whether each is there
// and its size. It holds no part: the page gives it a change handler, called on Enter in either
// size, on leaving it and on a click of either check box.
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class TFloatEdit;

class TFrameMatCupboardVerticals : public QWidget {
public:
    explicit TFrameMatCupboardVerticals(QWidget *parent = nullptr);
    void SetOnChange(std::function<void(QObject *sender)> handler);
    // Enter calls the change handler with the edit as sender.
    void feSizeLeftKeyPress(QObject *sender, int key);

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QCheckBox *cbIsLeft = nullptr, *cbIsRight = nullptr;
    TFloatEdit *feSizeLeft = nullptr, *feSizeRight = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QObject *)> FOnChange;
};
