/*
 * Edits the limits of the scene simplification, by hand or from a preset. The constructor loads
 * the stored settings into both the shared ReduceSettings and the fields. Choosing a preset
 * changes the fields alone; accepting turns them into settings, applies these and writes them to
 * the ini file. Cancelling therefore leaves the settings as they were loaded on opening.
 */
#include "regimes/ui/ReduceSettingsForm.h"

#include "controls/ui/FloatEdit.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "regimes/ReduceSettingsIni.h"
#include "startup/Translation.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Regime {

// Creates the fields from a table, then loads the values, and connects the signals last. The
// fields must exist before ShowFields and ComboBox1Change touch them.
TReduceSettingsForm::TReduceSettingsForm(QString iniPath, QWidget *parent) : TNkForm(parent), FIniPath(std::move(iniPath))
{
    setObjectName(QStringLiteral("ReduceSettingsForm"));
    setWindowTitle(NkText("Параметры упрощения сцены"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("cbPreset"));
    // The position of an entry is its preset number, with 0 for manual values, so the order must
    // match PresetFields and the stored Preset.
    for (const char *item : {"Настроить параметры вручную", "Большее быстродействие", "Стандартные параметры",
                             "Большее качество"})
        ComboBox1->addItem(NkText(item));
    layout->addWidget(ComboBox1);

    auto *grid = new QGridLayout;
    // Each row holds the address of a member pointer, so the loop below can create the editor and
    // store it in its member. The last two numbers are the limits the editor accepts.
    const struct {
        TFloatEdit **edit;
        const char *name, *label;
        double min, max;
    } rows[] = {{&edFPS, "edFPS", "Критическое число кадров в секунду:", 1, 100},
                {&edVertex, "edVertex", "Число вершин упрощённого объекта:", 4, 1000},
                {&edSmallSize, "edSmallSize", "Размер объектов для максимального упрощения (мм.):", 1, 10000},
                {&edVertexSmall, "edVertexSmall", "Число вершин для максимального упрощения", 4, 1000},
                {&edDecorPerc, "edDecorPerc", "Упрощение объектов декора (%%):", 0, 100},
                {&edFactor, "edFactor", "Разброс критериев упрощения:", 4, 256}};
    int row = 0;
    for (const auto &r : rows) {
        auto *edit = new TFloatEdit(this);
        edit->setObjectName(QString::fromLatin1(r.name));
        edit->SetInteger(true);
        edit->WriteMin(r.min);
        edit->WriteMax(r.max);
        edit->SetIncrement(1);
        *r.edit = edit;
        grid->addWidget(new QLabel(NkText(r.label), this), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(NkText("Принять"), this);
    Button1->setObjectName(QStringLiteral("btnAccept"));
    Button1->setDefault(true);
    Button2 = new QPushButton(NkText("Отмена"), this);
    Button2->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    // FormCreate: the stored values, the current ones where none are stored.
    TIniFile ini(FIniPath);
    // The current settings serve as defaults, so a key the file lacks keeps its present value.
    const TReduceSettings stored = ReadReduceSettings(ini, ReduceSettings());
    ReduceSettings() = stored;
    ShowFields(FieldsOf(stored));
    // The box has four entries, so a stored 7 becomes 3 and a negative number becomes 0, the
    // manual entry.
    ComboBox1->setCurrentIndex(std::clamp(stored.Preset, 0, 3));
    // Called by hand because the signal is not connected yet. For a stored preset it replaces the
    // loaded field values with those of the preset.
    ComboBox1Change();

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    // The values are stored before the dialog closes.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Button1Click();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    FinishCreate();
}

// The fields can be edited under entry 0 alone. Switching back to it keeps the numbers of the last
// preset as a starting point, since nothing is written to the fields then. With no entry chosen
// the index is -1: the fields are locked and keep their numbers.
void TReduceSettingsForm::ComboBox1Change()
{
    const int item = ComboBox1->currentIndex();
    for (TFloatEdit *e : {edFPS, edVertex, edSmallSize, edVertexSmall, edDecorPerc, edFactor})
        e->setEnabled(item == 0);
    if (item < 1)
        return;
    ShowFields(PresetFields(item));
}

void TReduceSettingsForm::ShowFields(const TReduceFields &f)
{
    edFPS->WriteValue(f.FrameRate);
    edVertex->WriteValue(f.VertexCount);
    edSmallSize->WriteValue(f.SmallSizeMm);
    edVertexSmall->WriteValue(f.SmallVertexCount);
    edDecorPerc->WriteValue(f.DecorPercent);
    edFactor->WriteValue(f.Spread);
}

// Collects the fields by position, so the list must follow the order of TReduceFields. The
// conversion to int32_t cuts off any fraction.
void TReduceSettingsForm::Button1Click()
{
    const auto whole = [](const TFloatEdit *e) { return int32_t(e->Value()); };
    const TReduceFields f{whole(edFPS),         whole(edVertex),    whole(edSmallSize),
                          whole(edVertexSmall), whole(edDecorPerc), whole(edFactor)};
    // The preset number is kept with the values, so the next opening shows the same entry. The
    // shared settings change first and are then written out.
    ReduceSettings() = SettingsOf(f, ComboBox1->currentIndex());
    TIniFile ini(FIniPath);
    WriteReduceSettings(ini, ReduceSettings());
}

// The result of ShowModal is not needed, because accepting has already stored the values.
void ShowReduceSettings(QWidget *owner)
{
    TReduceSettingsForm form(Paths::Join(QStringLiteral("\\settings.ini")), owner);
    form.ShowModal();
}

}
