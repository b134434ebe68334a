/*
 * Builds the "Tr" window: a memo without line wrapping and without margins, with FinishCreate
 * called once it is laid out.
 */
#include "startup/ui/TrForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TTr::TTr(QWidget *parent) : TNkForm(parent)
{
    setWindowTitle(QStringLiteral("Tr"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1);
    FinishCreate();
}
