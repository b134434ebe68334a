#pragma once
// What the main window's source files share: its log category and the files beside the program.
#include "framework/Paths.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

inline QString ProgramFolderFile(const char *relative) { return Paths::Join(QString::fromLatin1(relative)); }
