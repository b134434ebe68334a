#pragma once
// "Настройки размеров": the style of a dimension base (font and colour of the size texts, arrow
// length and width, decimals of the values, the automatic sizes), edited in a frame of three
// pages chosen from a tree, applied to the base and kept in its style file.
#include "dimensions/SizeStyle.h"
#include "startup/ui/NkForm.h"

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace Dimensions {

class TFrameSizeBazeOptions : public QWidget {
public:
    explicit TFrameSizeBazeOptions(QWidget *parent = nullptr);
    // The base edited and the file its style is saved in (none: not saved); the working
    // record is the base's style.
    void SetBaze(TSizeBaze *base, const QString &fileName = QString());
    const TSettingsSizeBaze &Settings() const { return FSettings; }
    void ShowSettings();

    // The handlers of the controls.
    void TreeViewClick();
    void bsApplyClick();
    void bsOkClick() { bsApplyClick(); }
    void bsCanselClick();
    void WigthPointerChange();
    void HeightPointerChange();
    void CSpinEdit1Change();
    void ChangeFontClick();
    void BitBtn1Click();
    void cbIsAutoSizeClick();

    // The font dialog (face, size, style and colour) unless a test answers.
    std::function<bool(TLogFontPlus &)> ChooseFont;
    // "Предопределенный текст": the prepared texts library opened for editing.
    std::function<void()> EditPreparedTexts;
    QStackedWidget *PageControl;

private:
    TSizeBaze *FBaze = nullptr;
    QString FFileName;
    TSettingsSizeBaze FSettings;
    QTreeWidget *TreeView;
    QLabel *lNameFont, *lSizeFont;
    QDoubleSpinBox *WigthPointer, *HeightPointer;
    QSpinBox *CSpinEdit1;
    QCheckBox *cbIsAutoSize;
    bool FShowing = false;
};

class TFormSettingsSizeBaze : public TNkForm {
public:
    explicit TFormSettingsSizeBaze(QWidget *parent = nullptr);
    void SetBaze(TSizeBaze *base, const QString &fileName) { Frame->SetBaze(base, fileName); }
    const TSettingsSizeBaze &Settings() const { return Frame->Settings(); }
    void Apply() { Frame->bsApplyClick(); }
    void FramebsOkClick();
    void FramebsCanselClick();
    void FramebsApplyClick() { Frame->bsApplyClick(); }

    TFrameSizeBazeOptions *Frame;
    std::function<bool(TLogFontPlus &)> &ChooseFont;
    std::function<void()> &EditPreparedTexts;

protected:
    // The pages are made active 2, 3, then 1: the font page shows.
    void showEvent(QShowEvent *event) override;
};

}
