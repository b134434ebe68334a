#pragma once
// TBackgroundForm: the translucent light-yellow tip window, right-aligned under the main
// window's tool bar. A tip closes itself after 10 seconds; a click on it uses it up.
#include "mainwindow/TipList.h"

#include <QWidget>

class QLabel;
class QTimer;

class TBackgroundForm : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` places the tip and owns it; the tip is a window of its own over it.
    explicit TBackgroundForm(QWidget *mainWindow);
    ~TBackgroundForm() override;

    void ShowTip(const QString &key);
    void SetTipsEnabled(bool enabled) { FTips.SetEnabled(enabled); }
    // The height of the main window's bars over the tip (menu and tool bar).
    int TopPanelHeight = 0;

    const TTipList &Tips() const { return FTips; }
    QLabel *Hint() const { return FHint; }
    QTimer *Timer1() const { return FTimer; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Dismiss();

    QWidget *FMainWindow;
    QLabel *FHint;
    QTimer *FTimer;
    TTipList FTips;
};
