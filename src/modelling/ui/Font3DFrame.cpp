/*
 * Builds the 3D text page and turns the typed line into letters and then into one extruded object.
 * The constructor fills the controls from a table and selects a starting face; after that the font
 * list drives the preview. PlaceText does the work on a press: it reads the controls, builds the
 * outlines into FLetters with BuildLetter, gathers scale, camera and click into a TextLayout, and
 * passes the object from BuildTextMesh to Insert. The down state of CreateButton is what arms it.
 */
#include "modelling/ui/Font3DFrame.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Cp1251.h"
#include "framework/Translate.h"
#include "scene/Shkaf.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>
#include <cmath>

namespace {
// The letters are read one cp1251 byte each: the preview takes nothing else.
class TCp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    // FromChar answers '?' for a character that cp1251 lacks, so a typed question mark has to be
    // let through before that answer is taken as a failure. One bad character refuses the whole
    // edit, and an empty line is accepted.
    State validate(QString &text, int &) const override
    {
        for (const QChar c : text)
            if (c != QLatin1Char('?') && Cp1251::FromChar(char32_t(c.unicode())) == '?') return Invalid;
        return Acceptable;
    }
};
}

TFont3DFrm::TFont3DFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Font3DFrm1"));
    auto *grid = new QGridLayout(this);
    TextPreview = new QLineEdit(QStringLiteral("Text"), this);
    TextPreview->setObjectName(QStringLiteral("TextPreview"));
    TextPreview->setValidator(new TCp1251Validator(TextPreview));
    grid->addWidget(TextPreview, 0, 0, 1, 2);
    FontNameCombo = new QComboBox(this);
    FontNameCombo->setObjectName(QStringLiteral("FontNameCombo"));
    grid->addWidget(FontNameCombo, 1, 0, 1, 2);
    // With hint set the translated text becomes the tool tip and the caller gives the button a
    // short caption; otherwise the text is the caption itself.
    const auto toggle = [this](const char *name, const char *text, bool hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        const QString t = TranslateText(QString::fromUtf8(text));
        if (hint) b->setToolTip(t);
        else b->setText(t);
        return b;
    };
    InclineBtn = toggle("InclineBtn", "Наклонный текст", true);
    BoldBtn = toggle("BoldBtn", "Жирный текст", true);
    // Letters every language reads: the hints say the rest.
    InclineBtn->setText(QStringLiteral("I"));
    BoldBtn->setText(QStringLiteral("B"));
    auto *styles = new QHBoxLayout;
    styles->addWidget(InclineBtn);
    styles->addWidget(BoldBtn);
    styles->addStretch(1);
    grid->addLayout(styles, 2, 0, 1, 2);
    // One table line describes a caption with its number field. The last two members point at the
    // frame's own pointers, so the loop below both builds the controls and stores them.
    struct Row {
        const char *caption, *label, *edit;
        double value, min, max, step;
        bool integer;
        QLabel **labelOut;
        TFloatEdit **editOut;
    };
    const Row rows[] = {{"Толщина:", "Label1", "WidthEdit", 0.1, 0, 100, 0.01, false, &Label1, &WidthEdit},
                        {"Оптимизация:", "Label2", "OptimizationEdit", 1, 0, 99, 1, true, &Label2, &OptimizationEdit},
                        {"Кернинг:", "Label3", "KerningEdit", 0.1, -100, 100, 0.01, false, &Label3, &KerningEdit},
                        {"Размер:", "Label4", "FontSizeEdit", 1, 0, 100, 0.01, false, &Label4, &FontSizeEdit}};
    // Grid rows 0 to 2 hold the preview, the font list and the style buttons. The four fields take
    // rows 3 to 6, CreateButton row 7, and row 8 takes the spare height.
    int line = 3;
    for (const Row &r : rows) {
        auto *label = new QLabel(TranslateText(QString::fromUtf8(r.caption)), this);
        label->setObjectName(QString::fromLatin1(r.label));
        auto *edit = new TFloatEdit(this);
        edit->setObjectName(QString::fromLatin1(r.edit));
        edit->SetInteger(r.integer);
        // The limits are in place before the starting value is written.
        edit->WriteMin(r.min);
        edit->WriteMax(r.max);
        edit->SetIncrement(r.step);
        edit->WriteValue(r.value);
        grid->addWidget(label, line, 0);
        grid->addWidget(edit, line++, 1);
        *r.labelOut = label;
        *r.editOut = edit;
    }
    CreateButton = toggle("CreateButton", "Создать", false);
    CreateButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    grid->addWidget(CreateButton, line++, 0, 1, 2);
    grid->setRowStretch(line, 1);

    // This needs CreateButton to exist already, because filling the list also enables or disables
    // it.
    FillFontList();
    // The preview's face, or the closest listed one when "Arial" is missing.
    const QString face = BestTrueTypeFamily(QStringLiteral("Arial"));
    FontNameCombo->setCurrentIndex(FontNameCombo->findText(face));
    // Setting the index in code does not send activated, so the preview is brought to the chosen
    // face by hand.
    FontNameComboSelect();
    connect(FontNameCombo, &QComboBox::activated, this, [this](int) { FontNameComboSelect(); });
}

TFont3DFrm::~TFont3DFrm() = default;

// The list is rebuilt from nothing, so an earlier choice is not kept. The preview is left as it is
// until FontNameComboSelect runs.
void TFont3DFrm::FillFontList()
{
    FontNameCombo->clear();
    FontNameCombo->addItems(TrueTypeFamilies());
    // Without a TrueType face no letter can be read.
    CreateButton->setEnabled(FontNameCombo->count() > 0);
}

void TFont3DFrm::FontNameComboSelect()
{
    // Working on a copy of the present font changes the family alone; the preview keeps its size
    // and style.
    QFont font = TextPreview->font();
    font.setFamily(FontNameCombo->currentText());
    TextPreview->setFont(font);
}

// The button and shift arguments are not looked at. False means that CreateButton was up or that a
// letter could not be built; in the second case nothing is inserted and CreateButton stays down.
bool TFont3DFrm::PlaceText(int, int, int x, int y)
{
    if (!CreateButton->isChecked()) return false;
    FDesignSize = 48;
    // A size of 24 gives 24 / 48 = 0.5, and the starting size of 1 gives about 0.021.
    FScale = float(FontSizeEdit->Value()) / FDesignSize;
    // One byte stands for one character here, which lets the loop below build letter by letter.
    const QByteArray text = Cp1251::FromString(TextPreview->text());
    // The field goes down to 0, but at least one segment is passed on: 0 and 1 both give 1.
    FSegments = std::max(1, int(std::lround(OptimizationEdit->Value())));
    // Without a ScenePoint callback the previous click is used again, at first the origin with no
    // surface.
    if (ScenePoint) FClicked = ScenePoint(x, y);
    FLetters.clear();
    const GlyphFont font{FontNameCombo->currentText(), BoldBtn->isChecked(), InclineBtn->isChecked()};
    for (const char c : text) {
        // Plain char may be signed, and the Cyrillic letters lie above 127: byte 0xC0 would become
        // -64 instead of 192.
        const auto code = static_cast<unsigned char>(c);
        if (code == 32) {
            // A space still adds an empty letter, so that it keeps its place in the row.
            FLetters.emplace_back();
            continue;
        }
        if (!BuildLetter(font, code, FSegments, FLetters)) return false;
    }
    TextLayout layout;
    layout.scale = FScale;
    layout.thickness = float(WidthEdit->Value());
    layout.kerning = float(KerningEdit->Value());
    // Without a camera callback the layout's default view and up directions stay.
    if (CameraAxes) std::tie(layout.view, layout.up) = CameraAxes();
    layout.click = FClicked.point;
    layout.surface = FClicked.surface;
    // When no mesh comes out nothing is inserted, yet the press counts as handled: the button is
    // released and the method returns true.
    if (const std::optional<shkaf> object = BuildTextMesh(FLetters, layout); object && Insert) Insert(*object);
    CreateButton->setChecked(false);
    if (Render) Render();
    return true;
}
