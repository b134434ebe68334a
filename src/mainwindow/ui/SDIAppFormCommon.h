#pragma once
// What the main window's source files share: its log category and the files beside the program.
#include "framework/Paths.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

class QWidget;
// An edit that takes typed text (line, text, spin box, editable combo box): the window's
// Delete, copy, paste, cut, undo and redo keys are its own while it has the focus.
bool IsTextEditWidget(const QWidget *w);

inline QString ProgramFolderFile(const char *relative) { return Paths::Join(QString::fromLatin1(relative)); }
