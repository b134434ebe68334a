/*
 * Turns an exception thrown while an event is delivered into a TCaughtError and passes it on.
 * notify catches it, CurrentError reads its text and type, and HandleError gives it to the
 * installed handler or, without one, to the error log and a message box.
 */
#include "startup/ui/NkApplication.h"

#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "startup/ErrorLog.h"
#include "startup/ui/StartupSequence.h"

#include <exception>
#include <typeinfo>

TNkApplication::TNkApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TNkApplication *TNkApplication::Instance() { return qobject_cast<TNkApplication *>(QCoreApplication::instance()); }

// The bare throw rethrows the active exception to find its type; with none active it ends the
// program through std::terminate.
TCaughtError CurrentError()
{
    try {
        throw;
    } catch (const NkError &e) {
        return {e.Message(), ErrorLog::TypeName(typeid(e))};
    } catch (const std::exception &e) {
        return {QString::fromLocal8Bit(e.what()), ErrorLog::TypeName(typeid(e))};
    } catch (...) {
        return {QString(), QStringLiteral("unknown")};
    }
}

bool TNkApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleError(CurrentError());
    }
    // An event whose delivery failed is reported as not handled.
    return false;
}

TExceptionHandler TNkApplication::SetExceptionHandler(TExceptionHandler handler)
{
    TExceptionHandler previous = std::move(FHandler);
    FHandler = std::move(handler);
    return previous;
}

void TNkApplication::HandleError(const TCaughtError &error)
{
    if (FHandler) {
        // A failure inside the handler must not take the event loop down with it.
        try {
            const TExceptionHandler handler = FHandler; // a handler may replace itself while it runs
            handler(error);
        } catch (...) {
        }
        return;
    }
    // A non-empty result goes under the message after a blank line.
    const QString unlogged = ErrorLog::WriteException(error.Message, error.Type);
    ShowMessage(nullptr, QMessageBox::Critical, ApplicationTitle(),
                unlogged.isEmpty() ? error.Message : error.Message + QStringLiteral("\n\n") + unlogged);
}
