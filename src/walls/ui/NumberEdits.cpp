#include "walls/ui/NumberEdits.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QFormLayout>

TFloatEdit *MakeNumberEdit(QWidget *parent, const char *name, double value, const TNumberEditSpec &spec)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetInteger(spec.integer);
    e->WriteMin(spec.min);
    e->WriteMax(spec.max);
    e->SetIncrement(spec.increment);
    e->SetWrap(spec.wrap);
    e->WriteValue(value);
    e->SetDisable(spec.changeOnEnter);
    return e;
}

TFloatEdit *AddNumberRow(QFormLayout *form, QWidget *parent, const char *name, const char *label, double value,
                         const TNumberEditSpec &spec)
{
    TFloatEdit *e = MakeNumberEdit(parent, name, value, spec);
    form->addRow(TranslateText(QString::fromUtf8(label)), e);
    return e;
}
