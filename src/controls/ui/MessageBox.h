#pragma once
// The program's message boxes go through one function, so that tests (and later a log) can take
// them instead of a modal box.
#include <QMessageBox>
#include <QString>
#include <functional>

using TMessageHook = std::function<int(QMessageBox::Icon icon, const QString &caption, const QString &text)>;

// Shows a modal box with an OK button; returns QMessageBox::Ok (or what the hook returns).
int ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text);
// A question with "Yes" and "No" (No the default), through the same hook (icon Question): true
// for Yes.
bool AskYesNo(QWidget *parent, const QString &caption, const QString &text);
// Replaces the box by `hook` (an empty hook restores the box); returns the previous hook.
TMessageHook SetMessageHook(TMessageHook hook);
