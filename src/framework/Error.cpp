#include "framework/Error.h"

QString NkBrokenCondition::Text(const char *condition, const char *file, int line)
{
    // __FILE__ is relative to the source root (see -fmacro-prefix-map); shown with '\' as users know it.
    QString path = QString::fromUtf8(file);
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Ошибка. \n   Условие : ") + QString::fromUtf8(condition) +
           QStringLiteral("\n   Файл : ") + path + QStringLiteral("\n   Строка : ") +
           QString::number(line) + QStringLiteral("\n   Дата : ") + QString::fromLatin1(__DATE__);
}

NkBrokenCondition::NkBrokenCondition(const char *condition, const char *file, int line)
    : NkError(Text(condition, file, line))
{
}
