#include "dimensions/ui/SettingsDialog.h"

#include "dimensions/SizeBaze.h"
#include "framework/Cp1251.h"
#include "framework/Translate.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Dimensions {

TFormSettingsSizeBaze::TFormSettingsSizeBaze(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("FormSettingsSizeBaze"));
    setWindowTitle(QStringLiteral("Настройки размеров"));
    auto *layout = new QVBoxLayout(this);
    auto *fontBox = new QGroupBox(QStringLiteral("Шрифт размера"), this);
    auto *fontRow = new QHBoxLayout(fontBox);
    FFontLabel = new QLabel(fontBox);
    FFontLabel->setProperty(KeepTextsProperty, true);
    auto *font = new QPushButton(QStringLiteral("Шрифт..."), fontBox);
    font->setObjectName(QStringLiteral("ChangeFont"));
    auto *colour = new QPushButton(QStringLiteral("Цвет..."), fontBox);
    colour->setObjectName(QStringLiteral("BitBtn1"));
    fontRow->addWidget(FFontLabel, 1);
    fontRow->addWidget(font);
    fontRow->addWidget(colour);
    layout->addWidget(fontBox);
    auto *arrowBox = new QGroupBox(QStringLiteral("Вид стрелки"), this);
    auto *arrowForm = new QFormLayout(arrowBox);
    FArrowWidth = new QDoubleSpinBox(arrowBox);
    FArrowWidth->setObjectName(QStringLiteral("WigthPointer"));
    FArrowWidth->setRange(1, 100);
    FArrowHeight = new QDoubleSpinBox(arrowBox);
    FArrowHeight->setObjectName(QStringLiteral("HeightPointer"));
    FArrowHeight->setRange(0.1, 50);
    FPrecision = new QSpinBox(arrowBox);
    FPrecision->setObjectName(QStringLiteral("CSpinEdit1"));
    FPrecision->setRange(0, 6);
    arrowForm->addRow(QStringLiteral("Длина"), FArrowWidth);
    arrowForm->addRow(QStringLiteral("Ширина"), FArrowHeight);
    arrowForm->addRow(QStringLiteral("Точность"), FPrecision);
    layout->addWidget(arrowBox);
    auto *prepared = new QPushButton(QStringLiteral("Предопределенный текст"), this);
    prepared->setObjectName(QStringLiteral("ProvTextButton"));
    connect(prepared, &QPushButton::clicked, this, [this] {
        if (EditPreparedTexts) EditPreparedTexts();
    });
    layout->addWidget(prepared);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("bsOk"));
    buttons->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("bsApply"));
    buttons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("Применить"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("bsCansel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });

    ChooseFont = [this](TLogFontPlus &f) {
        QFont current(f.FaceName());
        current.setPointSize(std::max(1, f.lfHeight));
        current.setBold(f.Style & TLogFontPlus::Bold);
        current.setItalic(f.Style & TLogFontPlus::Italic);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, current, this);
        if (!ok) return false;
        f.SetFaceName(chosen.family());
        f.lfHeight = chosen.pointSize() > 0 ? chosen.pointSize() : f.lfHeight;
        f.Style = uint8_t((chosen.bold() ? TLogFontPlus::Bold : 0) | (chosen.italic() ? TLogFontPlus::Italic : 0));
        return true;
    };
    ChooseColour = [this](uint32_t &c) {
        const QColor chosen = QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), this);
        if (!chosen.isValid()) return false;
        c = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        return true;
    };
    connect(font, &QPushButton::clicked, this, [this] {
        TakeControls();
        TLogFontPlus f = FSettings.Text;
        if (!ChooseFont || !ChooseFont(f)) return;
        FSettings.Text = f;
        ShowSettings();
    });
    connect(colour, &QPushButton::clicked, this, [this] {
        TakeControls();
        uint32_t c = FSettings.Text.Colour;
        if (!ChooseColour || !ChooseColour(c)) return;
        FSettings.Text.Colour = c;
        ShowSettings();
    });
    FinishCreate();
}

void TFormSettingsSizeBaze::SetBaze(TSizeBaze *base, const QString &fileName)
{
    FBaze = base;
    FFileName = fileName;
    FSettings = base ? StyleFromBase(*base) : TSettingsSizeBaze{};
    ShowSettings();
}

void TFormSettingsSizeBaze::ShowSettings()
{
    FFontLabel->setText(QStringLiteral("%1, %2").arg(FSettings.Text.FaceName()).arg(FSettings.Text.lfHeight));
    const uint32_t c = FSettings.Text.Colour;
    FFontLabel->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
    FArrowWidth->setValue(FSettings.ArrowWidth);
    FArrowHeight->setValue(FSettings.ArrowHeight);
    FPrecision->setValue(std::max(0, FSettings.Precision));
}

void TFormSettingsSizeBaze::TakeControls()
{
    FSettings.ArrowWidth = float(FArrowWidth->value());
    FSettings.ArrowHeight = float(FArrowHeight->value());
    FSettings.Precision = FPrecision->value();
}

void TFormSettingsSizeBaze::Apply()
{
    TakeControls();
    if (!FBaze) return;
    StyleToBase(FSettings, *FBaze);
    for (const auto &item : FBaze->Items()) {
        item->Update();
        item->Dirty = true;
    }
    if (!FFileName.isEmpty()) SaveSettings(*FBaze, FFileName);
    if (FBaze->Views()) FBaze->Views()->Render();
}

}
