/*
 * Routes text through one replaceable function pointer, returning it unchanged while none is set.
 */
#include "framework/Translate.h"

namespace {
TTranslateFunction gTranslate = nullptr;
}

QString TranslateText(const QString &text) { return gTranslate ? gTranslate(text) : text; }

void SetTranslateFunction(TTranslateFunction function) { gTranslate = function; }
