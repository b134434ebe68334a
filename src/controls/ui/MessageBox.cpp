/*
 * Message boxes and questions go to the installed hook if there is one, otherwise to a modal
 * QMessageBox.
 */
#include "controls/ui/MessageBox.h"

namespace {
TMessageHook &Hook()
{
    // Built on first use, so a hook can be set even during static initialisation.
    static TMessageHook hook;
    return hook;
}
}

int ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    if (Hook()) return Hook()(icon, caption, text);
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    return box.exec();
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    // Any answer of the hook other than Yes counts as no.
    if (Hook()) return Hook()(QMessageBox::Question, caption, text) == QMessageBox::Yes;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

TMessageHook SetMessageHook(TMessageHook hook)
{
    TMessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}
