/*
 * Shows unexpected errors in a window that stays on top and blocks the program's other windows. On
 * creation the form installs itself as the application's exception handler; each error then goes
 * to the previous handler, to the log and to the window. There are two modes: while the program
 * runs, the window is shown without a nested event loop and other windows are disabled until OK. A
 * start-up failure instead runs it as a modal dialog and returns 1. FStartupFailure decides which
 * path errors and the OK button take.
 */
#include "startup/ui/FormException.h"

#include "controls/ui/MessageBox.h"
#include "controls/ui/NkAnimation.h"
#include "framework/Paths.h"
#include "startup/ErrorLog.h"
#include "startup/Translation.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Points to the form created last; the destructor resets it only if it still names the form being
// destroyed.
TFormException *FormException = nullptr;

TFormException::TFormException(QWidget *parent)
    : TNkForm(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormException"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);   // sized to its content

    auto *headerPanel = new QFrame(this);
    headerPanel->setAutoFillBackground(true);
    headerPanel->setStyleSheet(QStringLiteral("background: #c0c0c0;"));
    auto *headerLayout = new QVBoxLayout(headerPanel);
    lbHeader = new QLabel(NkText("Произошла непредвиденная ошибка:"), headerPanel);
    lbHeader->setAlignment(Qt::AlignCenter);
    lbHeader->setWordWrap(true);
    lbHeader->setMinimumWidth(320);
    headerLayout->addWidget(lbHeader);
    layout->addWidget(headerPanel);

    auto *messagePanel = new QWidget(this);
    auto *messageLayout = new QHBoxLayout(messagePanel);
    Animation = new TNkAnimation(messagePanel);
    Animation->setFixedSize(48, 48);
    messageLayout->addWidget(Animation);
    lbMessage = new QLabel(NkText("Перезапустите приложение без сохранения текущего проекта. "), messagePanel);
    lbMessage->setAlignment(Qt::AlignCenter);
    lbMessage->setWordWrap(true);
    // The stretch gives the text all the width the fixed 48-pixel animation leaves.
    messageLayout->addWidget(lbMessage, 1);
    layout->addWidget(messagePanel);

    // The comment panel (a note of the user and a criticality) is kept hidden.
    auto *commentPanel = new QWidget(this);
    auto *commentLayout = new QVBoxLayout(commentPanel);
    commentLayout->addWidget(new QPlainTextEdit(commentPanel));
    auto *criticality = new QComboBox(commentPanel);
    commentLayout->addWidget(criticality);
    commentLayout->addWidget(new QPushButton(NkText("Записать"), commentPanel));
    // A hidden widget takes no room in the layout, so the window's size does not include the
    // panel.
    commentPanel->hide();
    layout->addWidget(commentPanel);

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TFormException::btnOKClick);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    layout->addLayout(buttons);
    FinishCreate();

    FormException = this;
    // The handler captures this form, so it must not outlive it; the destructor clears it. The
    // previous handler is kept so that HandleException can still call it.
    if (TNkApplication *app = TNkApplication::Instance())
        FPrevOnException = app->SetExceptionHandler([this](const TCaughtError &e) { HandleException(e); });
    // Removes a log left from before this form existed. With no data root there is no path to
    // build.
    if (!Paths::ProgramFolder().isEmpty()) QFile::remove(Paths::Join(QStringLiteral("\\Errors\\_Exception.log")));
}

TFormException::~TFormException()
{
    if (FormException == this) FormException = nullptr;
    // An empty handler replaces the one that holds a pointer to this form.
    if (TNkApplication *app = TNkApplication::Instance()) app->SetExceptionHandler({});
}

void TFormException::HandleException(const TCaughtError &error)
{
    // The earlier handler runs first, before this window disables the others.
    if (FPrevOnException) FPrevOnException(error);
    ShowError(error);
}

void TFormException::ShowError(const TCaughtError &error)
{
    // Logging comes first, so the error is recorded even when no window follows. The result is
    // empty on success and otherwise a text to show the user.
    const QString unlogged = ErrorLog::WriteException(error.Message, error.Type);
    // The start-up dialog already shows its own message, so further errors are only logged.
    if (FStartupFailure) return;
    // The window sends the user to the log: a log that could not be written is said here.
    if (!unlogged.isEmpty())
        lbMessage->setText(TranslateText("Перезапустите приложение без сохранения текущего проекта. ") + QStringLiteral("\n\n") +
                           error.Message + QStringLiteral("\n\n") + unlogged);
    // Only the first error records the windows. A second one while the form is visible would find
    // them disabled and store that as their state to restore.
    if (!isVisible()) {
        FDisabledForms.clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == this) continue;
            // The state is noted before the window is disabled, so one that was disabled already
            // stays so after OK.
            FDisabledForms.emplace_back(w, w->isEnabled());
            w->setEnabled(false);
        }
    }
    show();
    raise();
    activateWindow();
}

void TFormException::btnOKClick()
{
    if (FStartupFailure) {
        // Ends the exec() loop in StartupFailure; no windows were disabled on that path.
        accept();
        return;
    }
    // Other windows are enabled again before this one hides, so that one of them can take the
    // focus.
    for (auto &[form, enabled] : FDisabledForms)
        if (form) form->setEnabled(enabled);
    FDisabledForms.clear();
    hide();
}

int TFormException::StartupFailure(const QString &message)
{
    // Set before anything else, because an error arriving while the dialog runs must go to the log
    // only, and OK must close the dialog.
    FStartupFailure = true;
    const QString unlogged = ErrorLog::WriteException(message, QStringLiteral("start-up failure"));
    lbHeader->setText(TranslateText("Ошибка запуска программы"));
    // When logging failed, the reason follows the message, since the user would look in the log in
    // vain.
    lbMessage->setText(unlogged.isEmpty() ? message : message + QStringLiteral("\n\n") + unlogged);
    try {
        exec();
    } catch (...) {
        // If running this form throws, a plain message box still delivers the text.
        ShowMessage(nullptr, QMessageBox::Critical, QApplication::applicationName(), message);
    }
    return 1;
}

void TFormException::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    // Tied to showing and hiding, so the animation runs only while the window can be seen.
    Animation->Start();
}

void TFormException::hideEvent(QHideEvent *event)
{
    // Stopped before the base class handles the event, in reverse of the order in showEvent.
    Animation->Stop();
    TNkForm::hideEvent(event);
}
