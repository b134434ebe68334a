/*
 * Builds the numeric edits from one set of options, alone or as a translated row of a form. Both
 * ways go through the same setup.
 */
#include "walls/ui/NumberEdits.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QFormLayout>

TFloatEdit *MakeNumberEdit(QWidget *parent, const char *name, double value, const TNumberEditOptions &options)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetInteger(options.integer);
    e->WriteMin(options.min);
    e->WriteMax(options.max);
    e->SetIncrement(options.increment);
    e->SetWrap(options.wrap);
    // Written after the integer mode and both limits, so the value meets a field already set up
    // for it.
    e->WriteValue(value);
    e->SetDisable(options.changeOnEnter);
    return e;
}

TFloatEdit *AddNumberRow(QFormLayout *form, QWidget *parent, const char *name, const char *label, double value,
                         const TNumberEditOptions &options)
{
    TFloatEdit *e = MakeNumberEdit(parent, name, value, options);
    form->addRow(TranslateText(QString::fromUtf8(label)), e);
    return e;
}
