/*
 * Joins five number fields and three fit buttons to FEdit, which does the texture editing. A
 * changed field goes through Changed to FEdit.SetField, and a button goes through FitTexture. In
 * the other direction the Show hook given to FEdit puts a texture state into the fields, with
 * FFilling set so that this filling is not sent back as an edit. The dialog at the end just hosts
 * one such frame.
 */
#include "viewtools/ui/TexStateFrame.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TTexStateFrame::TTexStateFrame(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *text) { return new QLabel(TranslateText(QString::fromUtf8(text)), this); };
    // Makes one field with a lower limit of 0. The field id and the pointer are captured by value
    // because the connected slot runs long after this lambda has returned.
    auto edit = [this](const char *name, double max, bool wrap, ViewTools::TTexField field) {
        auto *e = new TFloatEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->WriteMin(0);
        e->WriteMax(max);
        e->SetIncrement(1);
        e->SetWrap(wrap);
        connect(e, &TFloatEdit::OnChange, this, [this, e, field] { Changed(field, e); });
        return e;
    };
    feSizeU = edit("feSizeU", 1000000, false, ViewTools::TTexField::SizeU);
    feSizeV = edit("feSizeV", 1000000, false, ViewTools::TTexField::SizeV);
    // Offsets are percentages and the angle is in degrees, so both are cyclic and wrap at 100 and
    // 360. The sizes above have no such period and stop at their limits.
    feMoveU = edit("feMoveU", 100, true, ViewTools::TTexField::MoveU);
    feMoveV = edit("feMoveV", 100, true, ViewTools::TTexField::MoveV);
    feAngle = edit("feAngle", 360, true, ViewTools::TTexField::Angle);
    grid->addWidget(label("размеры:"), 0, 0);
    grid->addWidget(feSizeU, 0, 1);
    grid->addWidget(label("x"), 0, 2);
    grid->addWidget(feSizeV, 0, 3);
    grid->addWidget(label("мм"), 0, 4);
    grid->addWidget(label("смещение:"), 1, 0);
    grid->addWidget(feMoveU, 1, 1);
    grid->addWidget(label("%"), 1, 2);
    grid->addWidget(feMoveV, 1, 3);
    grid->addWidget(label("%"), 1, 4);
    grid->addWidget(label("поворот:"), 2, 0);
    grid->addWidget(feAngle, 2, 1);
    grid->addWidget(label("град."), 2, 2);
    auto *buttons = new QHBoxLayout;
    // Capturing by reference is fine here because the helper is used within the constructor only;
    // the slot it connects outlives it and therefore copies the factor.
    auto button = [&](const char *name, const char *text, double factor) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, factor] { FitTexture(factor, factor); });
        buttons->addWidget(b);
        return b;
    };
    // The factor is used for both directions. ":2" and "x2" pass negative numbers and "1x1" a
    // positive one; the sign reaches FEdit.FitTexture unchanged, so it is part of the argument.
    BtnDiv2 = button("BtnDiv2", ":2", -0.5);
    BtnOriginal = button("BtnOriginal", "1x1", 1);
    BtnMul2 = button("BtnMul2", "x2", -2);
    grid->addLayout(buttons, 3, 0, 1, 5);
    FEdit.Show = [this](const TEXTURESTATE &s) { Show(s); };
}

void TTexStateFrame::Show(const TEXTURESTATE &s)
{
    // Covers the five writes as a whole. Without it, a signal from the first field could write
    // into the selected pairs while the other fields still show the previous state.
    FFilling = true;
    feAngle->WriteValue(s.Angle);
    feMoveU->WriteValue(s.OffsetU);
    feMoveV->WriteValue(s.OffsetV);
    feSizeU->WriteValue(s.TileSizeU);
    feSizeV->WriteValue(s.TileSizeV);
    FFilling = false;
}

void TTexStateFrame::Changed(ViewTools::TTexField field, TFloatEdit *edit)
{
    if (!FFilling) FEdit.SetField(field, edit->Value());
}

void TTexStateFrame::FitTexture(double factorU, double factorV) { FEdit.FitTexture(factorU, factorV); }

// A tool window with a close button alone.
TTexStateForm::TTexStateForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TexStateForm"));
    setWindowTitle(TranslateText(QStringLiteral("Параметры покрытия")));
    auto *layout = new QVBoxLayout(this);
    // The dialog is the frame's Qt parent and deletes it, so the public pointer is valid as long
    // as the dialog lives.
    TexStateFrame1 = new TTexStateFrame(this);
    layout->addWidget(TexStateFrame1);
}
