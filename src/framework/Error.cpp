#include "framework/Error.h"

QString NkBrokenCondition::Text(const char *condition, const char *file, int line)
{
    // __FILE__ is relative to the source root (see -fmacro-prefix-map); a compiler launcher such as
    // ccache with base_dir may hand the compiler "../src/..." instead, so leading "../" and "./"
    // go. Shown with '\' as users know it.
    QString path = QString::fromUtf8(file);
    while (path.startsWith(QLatin1String("../")) || path.startsWith(QLatin1String("./")))
        path.remove(0, path.indexOf(QLatin1Char('/')) + 1);
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Ошибка. \n   Условие : ") + QString::fromUtf8(condition) +
           QStringLiteral("\n   Файл : ") + path + QStringLiteral("\n   Строка : ") +
           QString::number(line) + QStringLiteral("\n   Дата : ") + QString::fromLatin1(__DATE__);
}

NkBrokenCondition::NkBrokenCondition(const char *condition, const char *file, int line)
    : NkError(Text(condition, file, line))
{
}
