#pragma once
// TTr: the translation form "Tr", a memo filling the window. Created at start; nothing else uses it.
#include "startup/ui/NkForm.h"

class QPlainTextEdit;

class TTr : public TNkForm {
    Q_OBJECT
public:
    explicit TTr(QWidget *parent = nullptr);
    QPlainTextEdit *Memo1 = nullptr;
};
