#pragma once
// The texture-mapping frame and its tool window "Параметры покрытия": size, offset and
// rotation of the texture of the listed node and material pairs, written into every selected
// pair as soon as a value is confirmed.
#include "viewtools/TexState.h"

#include <QDialog>
#include <QWidget>

class QPushButton;
class TFloatEdit;

class TTexStateFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTexStateFrame(QWidget *parent = nullptr);

    ViewTools::TTexStateEdit &Edit() { return FEdit; }
    void FitTexture(double factorU, double factorV);

    TFloatEdit *feSizeU = nullptr, *feSizeV = nullptr, *feMoveU = nullptr, *feMoveV = nullptr, *feAngle = nullptr;
    QPushButton *BtnDiv2 = nullptr, *BtnOriginal = nullptr, *BtnMul2 = nullptr;

private:
    void Show(const TEXTURESTATE &state);
    void Changed(ViewTools::TTexField field, TFloatEdit *edit);
    ViewTools::TTexStateEdit FEdit;
    bool FFilling = false;
};

class TTexStateForm : public QDialog {
    Q_OBJECT
public:
    explicit TTexStateForm(QWidget *parent = nullptr);
    TTexStateFrame *TexStateFrame1 = nullptr;
};
