#pragma once
// "Параметры упрощения сцены": the limits of the scene simplification with three presets,
// read from settings.ini when the dialog is made and written back on "Принять".
#include "engine/ReduceSettings.h"
#include "startup/ui/NkForm.h"

class QComboBox;
class QPushButton;
class TFloatEdit;

namespace Regime {

struct TReduceFields;

class TReduceSettingsForm : public TNkForm {
    Q_OBJECT
public:
    // `iniPath`: the settings.ini the values are read from and written to.
    explicit TReduceSettingsForm(QString iniPath, QWidget *parent = nullptr);

    TFloatEdit *edFPS, *edVertex, *edSmallSize, *edVertexSmall, *edDecorPerc, *edFactor;
    QComboBox *ComboBox1;
    QPushButton *Button1, *Button2;

    void ComboBox1Change();
    void Button1Click();

private:
    void ShowFields(const TReduceFields &fields);
    QString FIniPath;
};

// Opens the dialog modally and destroys it after it closes.
void ShowReduceSettings(QWidget *owner);

}
