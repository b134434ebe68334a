/*
 * Shows one tip at a time in a frameless window that takes no focus. ShowTip fetches the text by
 * key, sizes and places the window, and starts the countdown. The timeout merely closes it,
 * whereas a click also dismisses the current tip in FTips.
 */
#include "mainwindow/ui/TipWindow.h"

#include "framework/Translate.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

TBackgroundForm::TBackgroundForm(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("BackgroundForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(180.0 / 255.0);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 128));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    FHint = new QLabel(this);
    FHint->setObjectName(QStringLiteral("Hint"));
    QFont font = FHint->font();
    font.setBold(true);
    font.setPixelSize(13);
    FHint->setFont(font);
    FHint->move(8, 8);
    FHint->installEventFilter(this);
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("Timer1"));
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &QWidget::close);
}

TBackgroundForm::~TBackgroundForm() = default;

void TBackgroundForm::ShowTip(const QString &key)
{
    const QString text = FTips.Take(key);
    // With no text for the key, a tip already on screen and its countdown stay as they are.
    if (text.isEmpty()) return;
    FHint->setText(TranslateText(text));
    FHint->adjustSize();
    // Starting a running timer restarts it, so a replacing tip gets its full time.
    FTimer->start(10000);
    resize(FHint->width() + 25, FHint->height() + 25);
    if (FMainWindow) {
        const QRect frame = FMainWindow->frameGeometry();
        // Needs the new width from the resize above: a frame at 100, 1200 wide, puts a 225-wide
        // tip at 1075.
        move(frame.left() + frame.width() - width(), frame.top() + TopPanelHeight + 38);
    }
    show();
}

void TBackgroundForm::Dismiss()
{
    FTips.DismissCurrent();
    close();
}

void TBackgroundForm::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    Dismiss();
}

bool TBackgroundForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FHint && event->type() == QEvent::MouseButtonPress) {
        Dismiss();
        // Consumed here, or the press could pass on to the window and dismiss twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TBackgroundForm::hideEvent(QHideEvent *event)
{
    // A tip closed by a click leaves no countdown running.
    FTimer->stop();
    QWidget::hideEvent(event);
}
