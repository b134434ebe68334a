#pragma once
// The numeric edits of the wall, opening and covering pages, made in one place.
class QFormLayout;
class QWidget;
class TFloatEdit;

struct TNumberEditOptions {
    double max = 9999999;
    double min = 0;
    double increment = 1;
    bool integer = true;
    bool wrap = false;
    bool changeOnEnter = true;  // typing reports a change only on Enter
};

TFloatEdit *MakeNumberEdit(QWidget *parent, const char *name, double value, const TNumberEditOptions &options);
// The edit as a row of a form, its label translated.
TFloatEdit *AddNumberRow(QFormLayout *form, QWidget *parent, const char *name, const char *label, double value,
                         const TNumberEditOptions &options);
