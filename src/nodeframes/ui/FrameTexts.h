#pragma once
// The texts of the material frames: UTF-8 literals passed through the translator.
#include "framework/Translate.h"

#include <QString>

inline QString Tr(const char *text) { return TranslateText(QString::fromUtf8(text)); }
