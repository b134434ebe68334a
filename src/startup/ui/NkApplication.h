#pragma once
// The application object: every exception that reaches the event loop is caught here and handed
// to the installed exception handler (the window for unexpected errors), so that the program goes
// on running.
#include <QApplication>
#include <QString>
#include <functional>

struct TCaughtError {
    QString Message;   // the exception's own text
    QString Type;      // its class
};

using TExceptionHandler = std::function<void(const TCaughtError &error)>;

class TNkApplication : public QApplication {
    Q_OBJECT
public:
    TNkApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Installs a handler and returns the one it replaces; an empty handler falls back to a plain
    // message box with the exception's text.
    TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
    const TExceptionHandler &ExceptionHandler() const { return FHandler; }
    // Hands a caught error to the handler (also used by the start-up for errors it catches).
    void HandleError(const TCaughtError &error);

    static TNkApplication *Instance();

private:
    TExceptionHandler FHandler;
};

// The caught exception currently being handled, as a TCaughtError (call inside a catch block).
TCaughtError CurrentError();
