#include "mainwindow/FileDialogs.h"

#include "framework/Translate.h"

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
    return old.absolutePath() + QLatin1Char('/') + old.completeBaseName() + QStringLiteral(".3di");
}

QString NotAProjectMessage(const QString &fileName)
{
    return TranslateText(QStringLiteral("Файл «%1» не является проектом. Открытый проект не изменен."))
        .arg(QFileInfo(fileName).fileName());
}
