#pragma once
// "Настройки размеров": the style of a dimension base (font and colour of the size texts, arrow
// width and height, decimals of the values), applied to the base and kept in its style file.
#include "dimensions/SizeStyle.h"
#include "startup/ui/NkForm.h"

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace Dimensions {

class TFormSettingsSizeBaze : public TNkForm {
public:
    explicit TFormSettingsSizeBaze(QWidget *parent = nullptr);
    // The base edited and the file its style is saved in (none: not saved).
    void SetBaze(TSizeBaze *base, const QString &fileName);
    // The working record shown in the controls.
    const TSettingsSizeBaze &Settings() const { return FSettings; }
    void Apply();

    // Replaceable choosers (tests answer them without a modal dialog).
    std::function<bool(TLogFontPlus &)> ChooseFont;
    std::function<bool(uint32_t &)> ChooseColour;
    // "Предопределенный текст": the prepared texts library opened for editing.
    std::function<void()> EditPreparedTexts;

private:
    void ShowSettings();
    void TakeControls();

    TSizeBaze *FBaze = nullptr;
    QString FFileName;
    TSettingsSizeBaze FSettings;
    QLabel *FFontLabel;
    QDoubleSpinBox *FArrowWidth, *FArrowHeight;
    QSpinBox *FPrecision;
};

}
