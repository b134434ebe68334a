/*
 * Works out the texts and paths that the project dialogs show. Nothing here opens a dialog or
 * reads a file; only DialogStartFolder asks the disk whether a folder exists.
 */
#include "mainwindow/FileDialogs.h"

#include "framework/Translate.h"

#include <QDir>
#include <QFileInfo>

QStringList ProjectFileFilters(bool save, const QString &programTitle)
{
    QStringList filters{TranslateText(QStringLiteral("Файлы")) + QLatin1Char(' ') + programTitle + QStringLiteral(" (*.3di)")};
    if (save) return filters;
    filters << TranslateText(QStringLiteral("Проекты прежних версий")) + QStringLiteral(" (*.prj *.PRJ)")
            << TranslateText(QStringLiteral("Все файлы")) + QStringLiteral(" (*)");
    return filters;
}

QString ProposedSaveName(const QString &projectFileName, const QString &importedFrom)
{
    if (!projectFileName.isEmpty()) return projectFileName;
    if (importedFrom.isEmpty()) return {};
    const QFileInfo old(importedFrom);
    // Only the last extension is replaced: /work/kitchen.v2.prj proposes /work/kitchen.v2.3di.
    return old.absolutePath() + QLatin1Char('/') + old.completeBaseName() + QStringLiteral(".3di");
}

QString NotAProjectMessage(const QString &fileName)
{
    return TranslateText(QStringLiteral("Файл «%1» не является проектом. Открытый проект не изменен."))
        .arg(QFileInfo(fileName).fileName());
}

QString DialogStartFolder(const QString &shownName, const QString &defaultName, const QString &lastFolder,
                          const QString &dataFolder)
{
    const QFileInfo shown(shownName);
    // Both names are compared as absolute paths, so a relative and a full spelling of the default
    // name count as the same.
    const bool own = !shownName.isEmpty() && shown.absoluteFilePath() != QFileInfo(defaultName).absoluteFilePath();
    if (own && shown.absoluteDir().exists()) return shown.absolutePath();
    // isDir is false for a missing path and for a plain file alike; the data folder below is
    // returned unchecked.
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return QFileInfo(lastFolder).absoluteFilePath();
    return dataFolder;
}
