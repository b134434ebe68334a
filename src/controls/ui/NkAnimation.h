#pragma once
// The program's own small animation (a turning cabinet frame), shown by the splash and by the
// window for unexpected errors.
#include <QTimer>
#include <QWidget>

class TNkAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TNkAnimation(QWidget *parent = nullptr);
    void Start();
    void Stop();
    bool Animating() const { return FTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer FTimer;
    int FFrame = 0;
};
