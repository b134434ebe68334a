#pragma once
// TFormException: the window for unexpected errors. Every exception that reaches the event loop
// shows it with fixed texts that ask the user to restart without saving; every other window is
// disabled until "OK", then the program goes on. The exception's own message, type and time go
// to the error log. At start-up the same window shows a failure the program cannot go on from,
// and the program then ends with exit code 1 (returned through main).
#include "startup/ui/NkApplication.h"
#include "startup/ui/NkForm.h"

#include <QPointer>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;
class TNkAnimation;

class TFormException : public TNkForm {
    Q_OBJECT
public:
    explicit TFormException(QWidget *parent = nullptr);
    ~TFormException() override;

    // The installed exception handler: the handler it replaced first, then ShowError.
    void HandleException(const TCaughtError &error);
    // Logs the error and shows the window (unless a start-up failure is being shown).
    void ShowError(const TCaughtError &error);
    // Shows `message` (already translated) under "Ошибка запуска программы", waits for "OK" and
    // gives the program's exit code, 1.
    int StartupFailure(const QString &message);
    void btnOKClick();

    QLabel *lbHeader = nullptr;
    QLabel *lbMessage = nullptr;
    QPushButton *btnOK = nullptr;
    TNkAnimation *Animation = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TExceptionHandler FPrevOnException;
    std::vector<std::pair<QPointer<QWidget>, bool>> FDisabledForms;
    bool FStartupFailure = false;
};

// The process-wide window; null before it is created and after it is destroyed.
extern TFormException *FormException;
