#pragma once
// A tool button of the draft window: its name, translated hint and symbol.
#include "framework/Translate.h"

#include <QToolButton>

namespace Drafts {

inline QToolButton *DraftToolButton(QWidget *parent, const char *name, const char *hint, const char *text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(TranslateText(QString::fromUtf8(hint)));
    b->setText(QString::fromUtf8(text));
    return b;
}

}
