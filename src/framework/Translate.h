#pragma once
// Every user-visible text passes through TranslateText before it is shown. It returns the text
// itself until a translator (the dictionary of the active language) is installed.
#include <QString>

using TTranslateFunction = QString (*)(const QString &);

QString TranslateText(const QString &text);
// A UTF-8 literal of the program's own, translated.
inline QString Tr(const char *text) { return TranslateText(QString::fromUtf8(text)); }
// Installs the translator; nullptr removes it.
void SetTranslateFunction(TTranslateFunction function);
