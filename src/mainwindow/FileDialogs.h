#pragma once
// What the file dialogs of the project commands offer: the filters, the name a save proposes,
// the folder they start in, and the message for a file that is not a project.
#include <QString>
#include <QStringList>

// Open: projects ("*.3di"), the old text projects, every file; save: projects only.
QStringList ProjectFileFilters(bool save, const QString &programTitle);
// The name a save dialog proposes: the project's own name, else the imported old project's
// name with ".3di" in place of its extension, else none.
QString ProposedSaveName(const QString &projectFileName, const QString &importedFrom);
// "This file is not a project ..." (translated), naming the file.
QString NotAProjectMessage(const QString &fileName);
// The folder a project dialog starts in: that of `shownName` (the project's file, or the name a
// save proposes) when it is not the new project's `defaultName`, else `lastFolder` (the folder
// of the last project opened or saved), else the data folder; a folder that no longer exists
// is passed over.
QString DialogStartFolder(const QString &shownName, const QString &defaultName, const QString &lastFolder,
                          const QString &dataFolder);
