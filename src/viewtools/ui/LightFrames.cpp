/*
 * Two panels edit the lamps of a scene: one sets up and places a new lamp and keeps the named
 * lighting schemes, the other shows the single selected lamp and writes edits back to the
 * selection. Both build the same set of controls and fetch the lamp list afresh through callbacks,
 * so neither holds a list that could go stale. A type button arms the creating panel; the next
 * press in the view adds a lamp with its settings, places it, raises the buttons again and hands
 * over to the properties panel. The edits hold 0 to 255, degrees and percent; the lamps take 0 to
 * 1 and radians.
 */
#include "viewtools/ui/LightFrames.h"

#include "controls/ui/FloatEdit.h"
#include "editing/LightShkaf.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "scene/FurnitureTree.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Single precision on purpose of the lamp's float angles: 90 * Pi / 180 gives about 1.5708 without
// leaving float.
constexpr float Pi = 3.14159274f;

// Fills one grid row: label in column 0, edit in column 1, optional unit in column 2. The parent
// owns the widgets, so callers may keep the returned pointer as long as the parent lives. No
// handler is connected yet, so the starting value written here changes no lamp.
TFloatEdit *Edit(QWidget *parent, QGridLayout *grid, int row, const char *name, const char *label, double min,
                 double max, double step, double value, const char *unit = nullptr)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMin(min);
    e->WriteMax(max);
    e->SetIncrement(step);
    e->WriteValue(value);
    e->SetDisable(true);
    grid->addWidget(new QLabel(TranslateText(QString::fromUtf8(label)), parent), row, 0);
    grid->addWidget(e, row, 1);
    if (unit) grid->addWidget(new QLabel(QString::fromUtf8(unit), parent), row, 2);
    return e;
}

QCheckBox *Check(QWidget *parent, const char *name, const char *text, bool checked)
{
    auto *c = new QCheckBox(TranslateText(QString::fromUtf8(text)), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

// The button is checkable, so by the time its clicked signal arrives the down state has already
// been toggled; ChooseType depends on that order.
QToolButton *TypeButton(QWidget *parent, QHBoxLayout *row, const char *name, const char *text, const char *hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(TranslateText(QString::fromUtf8(text)));
    b->setToolTip(TranslateText(QString::fromUtf8(hint)));
    b->setCheckable(true);
    row->addWidget(b);
    return b;
}

// Type 1 (point) shows attenuation, type 2 (spot) attenuation and the cone, type 3 (directional)
// neither. Colour and shadows apply to the three types and are only ever shown here; hiding them
// is left to the callers.
void ShowBoxes(TLampControls &c, int type)
{
    c.ColorBox->show();
    c.isShadowDrop->show();
    c.AttenuationBox->setVisible(type == 1 || type == 2);
    c.AngleBox->setVisible(type == 2);
}
}

// With property set, the ranges and starting values suit showing an existing lamp; without it they
// are the defaults a new lamp gets. Only the widgets are made here, and each panel connects its
// own handlers afterwards.
void TLampControls::Build(QWidget *owner, QVBoxLayout *layout, bool property)
{
    isShadowDrop = Check(owner, "isShadowDrop", "Отбрасывать тени", !property);
    layout->addWidget(isShadowDrop);
    ColorBox = new QGroupBox(TranslateText(QStringLiteral("Цвет")), owner);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    auto *grid = new QGridLayout(ColorBox);
    Image1 = new QToolButton(ColorBox);
    Image1->setObjectName(QStringLiteral("btnLightColour"));
    Image1->setIconSize(QSize(32, 32));
    // The swatch spans the three colour rows in column 3, clear of the label, edit and unit
    // columns.
    grid->addWidget(Image1, 0, 3, 3, 1);
    RValue = Edit(ColorBox, grid, 0, "RValue", "R:", 0, 255, 1, 255);
    GValue = Edit(ColorBox, grid, 1, "GValue", "G:", 0, 255, 1, 255);
    BValue = Edit(ColorBox, grid, 2, "BValue", "B:", 0, 255, 1, 255);
    layout->addWidget(ColorBox);
    AttenuationBox = new QGroupBox(TranslateText(QStringLiteral("Затухание")), owner);
    AttenuationBox->setObjectName(QStringLiteral("AttenuationBox"));
    grid = new QGridLayout(AttenuationBox);
    // Direct3D divides the light by a0 + a1*d + a2*d*d, so the minimum of the constant term is
    // above zero: with the other two at 0 the divisor would otherwise vanish. With the creation
    // defaults 1, 0.1 and 0.01, a lamp at distance 10 gives 1 + 1 + 1 = 3, a third of its light.
    Attenuation0 = Edit(AttenuationBox, grid, 0, "Attenuation0", "Ближнее:", property ? 0.001 : 0.0001, 100, 0.1,
                        property ? 0.001 : 1);
    Attenuation1 = Edit(AttenuationBox, grid, 1, "Attenuation1", "Среднее:", 0, 100, 0.1, property ? 0 : 0.1);
    Attenuation2 = Edit(AttenuationBox, grid, 2, "Attenuation2", "Дальнее:", 0, 100, property ? 0.001 : 0.0001,
                        property ? 0 : 0.01);
    layout->addWidget(AttenuationBox);
    AngleBox = new QGroupBox(TranslateText(QStringLiteral("Конус луча")), owner);
    AngleBox->setObjectName(QStringLiteral("AngleBox"));
    grid = new QGridLayout(AngleBox);
    ThetaAngle = Edit(AngleBox, grid, 0, "ThetaAngle", "Пятно:", 0, 180, 1, property ? 29 : 30, "o");
    PhiAngle = Edit(AngleBox, grid, 1, "PhiAngle", "Спад:", 0, 180, 1, property ? 45 : 90, "o");
    FallOff = Edit(AngleBox, grid, 2, "FallOff", "Коэф.спада:", 0, property ? 99 : 100, 1, property ? 0 : 50, "%");
    if (property)
        for (TFloatEdit *e : {ThetaAngle, PhiAngle, FallOff}) e->SetInteger(true);
    ThetaPut = Check(AngleBox, "ThetaPut", "Отображать пятно", !property);
    PhiPut = Check(AngleBox, "PhiPut", "Отображать спад", true);
    grid->addWidget(ThetaPut, 3, 0, 1, 3);
    grid->addWidget(PhiPut, 4, 0, 1, 3);
    layout->addWidget(AngleBox);
    // Has to come after the three colour edits and the swatch button exist, as it reads and writes
    // them.
    FillSwatch();
}

void TLampControls::FillSwatch()
{
    QPixmap swatch(32, 32);
    swatch.fill(QColor(int(RValue->Value()), int(GValue->Value()), int(BValue->Value())));
    Image1->setIcon(QIcon(swatch));
}

// Direct3D wants the inner cone no wider than the outer one. The inner angle always gives way,
// whichever edit was changed: with 30 and 90, lowering the outer to 20 pulls the inner down to 20.
// After the write the two are equal, so a nested change event would stop at the test.
void TLampControls::ClampTheta()
{
    if (ThetaAngle->Value() > PhiAngle->Value()) ThetaAngle->WriteValue(PhiAngle->Value());
}

// ---------------------------------------------------------------- creation

TLightCreate::TLightCreate(TContext context, TLightProp *properties, QWidget *parent)
    : QWidget(parent), FContext(std::move(context)), FProperties(properties)
{
    setObjectName(QStringLiteral("LightCreate1"));
    auto *layout = new QVBoxLayout(this);
    auto *schemes = new QHBoxLayout;
    LightSchemes = new QComboBox(this);
    LightSchemes->setObjectName(QStringLiteral("LightSchemes"));
    LightSchemes->setEditable(true);
    // Text typed into the box must not become an item by pressing Enter; names enter the list only
    // from the stored schemes, through FillSchemeBox.
    LightSchemes->setInsertPolicy(QComboBox::NoInsert);
    schemes->addWidget(LightSchemes, 1);
    auto *add = new QToolButton(this);
    add->setObjectName(QStringLiteral("AddLightScheme"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(TranslateText(QStringLiteral("добавить схему освещения")));
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("RemoveLightScheme"));
    remove->setText(QStringLiteral("-"));
    schemes->addWidget(add);
    schemes->addWidget(remove);
    layout->addLayout(schemes);
    // This signal comes only from a choice by the user, so refilling the box or setting its text
    // from code does not apply a scheme to the scene.
    connect(LightSchemes, &QComboBox::activated, this, [this] { LightSchemesSelect(); });
    connect(add, &QToolButton::clicked, this, [this] { AddLightSchemeClick(); });
    connect(remove, &QToolButton::clicked, this, [this] { RemoveLightSchemeClick(); });

    auto *types = new QHBoxLayout;
    PointLight = TypeButton(this, types, "PointLight", "Точечный", "Создание точечного источника света");
    SpotLight = TypeButton(this, types, "SpotLight", "Прожектор", "Создание прожектора");
    DirectLight = TypeButton(this, types, "DirectLight", "Направленный", "Создание направленного источника света");
    layout->addLayout(types);
    connect(PointLight, &QToolButton::clicked, this, [this] { ChooseType(1); });
    connect(SpotLight, &QToolButton::clicked, this, [this] { ChooseType(2); });
    connect(DirectLight, &QToolButton::clicked, this, [this] { ChooseType(3); });
    Controls.Build(this, layout, false);
    // Nothing is shown until a type is chosen; ChooseType then brings up the boxes that fit it.
    for (QWidget *w : {static_cast<QWidget *>(Controls.ColorBox), static_cast<QWidget *>(Controls.isShadowDrop),
                       static_cast<QWidget *>(Controls.AttenuationBox), static_cast<QWidget *>(Controls.AngleBox)})
        w->hide();
    layout->addStretch();
    for (TFloatEdit *e : {Controls.RValue, Controls.GValue, Controls.BValue})
        connect(e, &TFloatEdit::OnChange, this, [this] { Controls.FillSwatch(); });
    for (TFloatEdit *e : {Controls.ThetaAngle, Controls.PhiAngle})
        connect(e, &TFloatEdit::OnChange, this, [this] { Controls.ClampTheta(); });
    connect(Controls.Image1, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(
            QColor(int(Controls.RValue->Value()), int(Controls.GValue->Value()), int(Controls.BValue->Value())), this);
        // A cancelled colour dialog returns an invalid colour; the edits then keep their values.
        if (!c.isValid()) return;
        Controls.RValue->WriteValue(c.red());
        Controls.GValue->WriteValue(c.green());
        Controls.BValue->WriteValue(c.blue());
        Controls.FillSwatch();
    });
}

// Takes type 1 to 3, which indexes the buttons as type - 1. The buttons exclude each other by hand
// rather than through a group, because a second click on the pressed one has to release it: that
// leaves Type at 0, while the boxes stay visible.
void TLightCreate::ChooseType(int type)
{
    QToolButton *buttons[3] = {PointLight, SpotLight, DirectLight};
    QToolButton *b = buttons[type - 1];
    for (QToolButton *other : buttons)
        if (other != b) other->setChecked(false);
    ShowBoxes(Controls, type);
    Type = b->isChecked() ? type : 0;
}

// Colours are cut to whole steps before scaling, so 127.9 counts as 127 and gives 127 / 255, about
// 0.498. Ambient and diffuse get the same colour. The falloff edit is in percent, 50 becoming 0.5.
void TLightCreate::ApplySettingsToLamp(LightShkaf &lamp) const
{
    const float r = float(int(Controls.RValue->Value())) / 255, g = float(int(Controls.GValue->Value())) / 255,
                b = float(int(Controls.BValue->Value())) / 255;
    lamp.SetAmbient(r, g, b, 0);
    lamp.SetDiffuse(r, g, b, 0);
    lamp.SetAttenuation(float(Controls.Attenuation0->Value()), float(Controls.Attenuation1->Value()),
                        float(Controls.Attenuation2->Value()));
    lamp.SetFalloff(float(Controls.FallOff->Value() * 0.01));
    lamp.SetConeAngles(float(Controls.ThetaAngle->Value()) * Pi / 180, float(Controls.PhiAngle->Value()) * Pi / 180);
    lamp.SetConeDisplay(Controls.PhiPut->isChecked(), Controls.ThetaPut->isChecked());
    lamp.SetCastShadows(Controls.isShadowDrop->isChecked());
}

// Only the buttons come up; Type keeps its value, which is why MouseDown tests the buttons before
// it looks at Type.
void TLightCreate::ReleaseTools()
{
    for (QToolButton *b : {PointLight, SpotLight, DirectLight}) b->setChecked(false);
}

// Returns true only when a lamp was created. A press with another button, or without an
// application or tree, creates nothing but still releases the tool. App and Tree must be set
// before a type button can be used, since they are called here without a test.
bool TLightCreate::MouseDown(int x, int y, int button, int)
{
    if (!PointLight->isChecked() && !SpotLight->isChecked() && !DirectLight->isChecked()) return false;
    PlacementSteps = 0;
    CMyD3DApp *app = FContext.App();
    CFurnitureTree *tree = FContext.Tree();
    if (button == 0 && app && tree && Type >= 1 && Type <= 3) {
        TLamps *lamps = LampsOf(tree);
        if (!lamps) return false;
        // The list owns the lamp from here on; the pointer is only borrowed for the setup.
        auto *lamp = lamps->Add(std::make_unique<LightShkaf>(*lamps));
        lamp->SetEngine(app, tree);
        ApplySettingsToLamp(*lamp);
        lamp->SetType(Type);
        // A point lamp needs a position only, the other types a second click. MouseUp counts the
        // same number down, so the two have to agree with what the lamp is told.
        PlacementSteps = Type == 1 ? 1 : 2;
        lamp->SetPlacementClicks(PlacementSteps);
        if (FProperties) FProperties->ShowSelectedLamp();
        lamp->Apply();
    }
    // The step count guards the access to the last lamp: without a new one, the last entry would
    // be an older lamp and would be moved.
    if (TLamps *lamps = Lamps(); PlacementSteps > 0 && lamps && !lamps->empty()) lamps->back()->PlaceAt(x, y);
    ReleaseTools();
    if (PlacementSteps == 0) return false;
    if (FProperties) FProperties->ShowSelectedLamp();
    if (FContext.ShowToolTab) FContext.ShowToolTab(QStringLiteral("tcLightProperties"));
    return true;
}

// True while more clicks are due. A spot starts at 2: the first release leaves 1 and returns true,
// the second leaves 0 and returns false; a point lamp is finished at its first release. The lamp
// being placed is taken to be the last in the list, so nothing may be appended in between.
bool TLightCreate::MouseUp(int, int, int, int)
{
    if (PlacementSteps > 0) {
        --PlacementSteps;
        if (TLamps *lamps = Lamps(); lamps && !lamps->empty()) lamps->back()->ReleasePlacementClick();
    }
    return PlacementSteps > 0;
}

// The scene nodes are removed first, while the lamps that know them are still in the list.
void TLightCreate::ClearLamps()
{
    if (TLamps *lamps = Lamps()) {
        for (LightShkaf *lamp : *lamps) lamp->DeleteNodes();
        lamps->Clear();
    }
    ReleaseTools();
}

// Null when there is no tree callback or no list, which callers have to test.
TLamps *TLightCreate::Lamps() const { return LampsOf(FContext.Tree ? FContext.Tree() : nullptr); }

// Clearing an editable box wipes its text and adding items puts the first name there, so the text
// is saved before and restored last.
void TLightCreate::FillSchemeBox()
{
    const QString text = LightSchemes->currentText();
    LightSchemes->clear();
    QStringList names;
    for (const auto &s : Schemes.Schemes) names << s.Name;
    names.sort();
    LightSchemes->addItems(names);
    LightSchemes->setEditText(text);
}

// A failed load is reported, and the box is still filled with whatever the scheme list then holds.
void TLightCreate::LoadSchemes()
{
    QString error;
    if (!Schemes.Load(FContext.SchemesFile, &error) && FContext.ShowMessage) FContext.ShowMessage(error);
    FillSchemeBox();
    LightSchemes->setEditText(QString());
}

bool TLightCreate::SaveSchemes()
{
    QString error;
    if (Schemes.Save(FContext.SchemesFile, &error)) return true;
    if (FContext.ShowMessage) FContext.ShowMessage(error);
    return false;
}

// A typed name that matches no scheme changes nothing. Without a room callback the scheme is
// applied to a default-constructed room size.
void TLightCreate::LightSchemesSelect()
{
    const ViewTools::TLightScheme *scheme = Schemes.Find(LightSchemes->currentText());
    if (!scheme) return;
    TLamps *lamps = Lamps();
    if (!lamps) return;
    ViewTools::ApplyScheme(*scheme, FContext.Room ? FContext.Room() : ViewTools::TRoomSize{}, *lamps, FContext.App(),
                           FContext.Tree());
    if (CMyD3DApp *app = FContext.App()) app->Render();
}

void TLightCreate::SelectDefaultScheme()
{
    LightSchemes->setEditText(TranslateText(TranslateText(QStringLiteral("равномерно освещённая"))));
    // Setting the text raises no activated signal, so the choice is carried out by hand.
    LightSchemesSelect();
    if (TLamps *lamps = Lamps()) lamps->ShowAll(false);
    // The scheme's render above still showed the new lamps' markers.
    if (CMyD3DApp *app = FContext.App()) app->Render();
}

// Without an Ask callback the scheme is stored unasked. The callback's second argument is false
// for a question whose answer counts and true for a plain notice, as in the removal of a default
// scheme. A missing lamp list is stored as a scheme with no lamps.
void TLightCreate::AddLightSchemeClick()
{
    const QString name = LightSchemes->currentText();
    const QString question = TranslateText(QStringLiteral("Сохранить текущую схему освещения")) + QLatin1Char('\n') +
                             TranslateText(QStringLiteral("под именем \"")) + name + QStringLiteral("\"?");
    if (FContext.Ask && !FContext.Ask(question, false)) return;
    const TLamps *lamps = Lamps();
    if (!Schemes.Store(name, lamps ? lamps->All() : std::vector<LightShkaf *>{}, FContext.Room ? FContext.Room() : ViewTools::TRoomSize{})) {
        if (FContext.ShowMessage)
            FContext.ShowMessage(TranslateText(QStringLiteral("Имя схемы освещения должно содержать от 1 до 127 знаков")));
        return;
    }
    // The box is refilled even when saving fails, because the scheme is already in the list in
    // memory.
    SaveSchemes();
    FillSchemeBox();
}

void TLightCreate::RemoveLightSchemeClick()
{
    const QString name = LightSchemes->currentText();
    if (Schemes.IsDefault(name)) {
        if (FContext.Ask)
            FContext.Ask(TranslateText(QStringLiteral("Схему освещения")) + QStringLiteral(" \"") + name +
                             QStringLiteral("\" ") + TranslateText(QStringLiteral("удалять нельзя!")),
                         true);
        return;
    }
    const QString question = TranslateText(QStringLiteral("Удалить схему освещения")) + QStringLiteral(" \"") + name +
                             QStringLiteral("\"?");
    if (FContext.Ask && !FContext.Ask(question, false)) return;
    Schemes.Remove(name);
    SaveSchemes();
    FillSchemeBox();
    // FillSchemeBox puts the old text back, so the removed name has to be cleared after it.
    LightSchemes->setEditText(QString());
}

// ---------------------------------------------------------------- properties

TLightProp::TLightProp(std::function<CMyD3DApp *()> app, std::function<TLamps *()> lamps, QWidget *parent)
    : QWidget(parent), FApp(std::move(app)), FLamps(std::move(lamps))
{
    setObjectName(QStringLiteral("LightProp1"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Label10 = new QLabel(TranslateText(QStringLiteral("Тип источника:")), this);
    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("typeBox"));
    for (const char *item : {"Точечный", "Прожектор", "Направленный"}) typeBox->addItem(TranslateText(QString::fromUtf8(item)));
    row->addWidget(Label10);
    row->addWidget(typeBox, 1);
    layout->addLayout(row);
    Controls.Build(this, layout, true);
    layout->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(Label10), static_cast<QWidget *>(typeBox),
                       static_cast<QWidget *>(Controls.ColorBox), static_cast<QWidget *>(Controls.isShadowDrop)})
        w->hide();

    // Shared by the three edits and the colour dialog. The swatch follows the edits even while the
    // panel is being filled; the lamps are protected from that by the test in ForSelected.
    auto colour = [this] {
        Controls.FillSwatch();
        const float r = float(int(Controls.RValue->Value())) / 255, g = float(int(Controls.GValue->Value())) / 255,
                    b = float(int(Controls.BValue->Value())) / 255;
        ForSelected([&](LightShkaf &l) {
            l.SetDiffuse(r, g, b, 0);
            l.SetAmbient(r, g, b, 0);
        });
    };
    for (TFloatEdit *e : {Controls.RValue, Controls.GValue, Controls.BValue}) connect(e, &TFloatEdit::OnChange, this, colour);
    connect(Controls.Image1, &QToolButton::clicked, this, [this, colour] {
        const QColor c = QColorDialog::getColor(
            QColor(int(Controls.RValue->Value()), int(Controls.GValue->Value()), int(Controls.BValue->Value())), this);
        if (!c.isValid()) return;
        Controls.RValue->WriteValue(c.red());
        Controls.GValue->WriteValue(c.green());
        Controls.BValue->WriteValue(c.blue());
        colour();
    });
    for (TFloatEdit *e : {Controls.Attenuation0, Controls.Attenuation1, Controls.Attenuation2})
        connect(e, &TFloatEdit::OnChange, this, [this] {
            ForSelected([&](LightShkaf &l) {
                l.SetAttenuation(float(Controls.Attenuation0->Value()), float(Controls.Attenuation1->Value()),
                                 float(Controls.Attenuation2->Value()));
            });
        });
    for (TFloatEdit *e : {Controls.ThetaAngle, Controls.PhiAngle})
        connect(e, &TFloatEdit::OnChange, this, [this] {
            Controls.ClampTheta();
            ForSelected([&](LightShkaf &l) {
                // Whole degrees only: the half degree that ShowSelectedLamp adds for rounding is
                // cut off again here, so a lamp shown as 30.5 gets 30.
                l.SetConeAngles(float(int(Controls.ThetaAngle->Value())) * Pi / 180,
                                float(int(Controls.PhiAngle->Value())) * Pi / 180);
            });
        });
    connect(Controls.FallOff, &TFloatEdit::OnChange, this,
            [this] { ForSelected([&](LightShkaf &l) { l.SetFalloff(float(Controls.FallOff->Value() * 0.01)); }); });
    // The clicked signal is not raised by setChecked, so filling the panel from a lamp does not
    // write back through these boxes.
    for (QCheckBox *c : {Controls.ThetaPut, Controls.PhiPut})
        connect(c, &QCheckBox::clicked, this, [this] {
            ForSelected([&](LightShkaf &l) { l.SetConeDisplay(Controls.PhiPut->isChecked(), Controls.ThetaPut->isChecked()); });
        });
    connect(Controls.isShadowDrop, &QCheckBox::clicked, this, [this] {
        for (LightShkaf *l : SelectedLamps()) l->SetCastShadows(Controls.isShadowDrop->isChecked());
    });
    connect(typeBox, &QComboBox::activated, this, [this](int item) {
        // The type is changed only when exactly one lamp is selected. Items count from 0 and types
        // from 1, so the second item gives type 2, the spot.
        const auto lamps = SelectedLamps();
        if (lamps.size() == 1) {
            lamps[0]->SetType(item + 1);
            ShowBoxes(Controls, item + 1);
        }
        if (CMyD3DApp *app = FApp()) app->Render();
    });
}

// Collects borrowed pointers in list order; they hold only until the list drops a lamp, so the
// result is not to be kept. Without a list it is empty.
std::vector<LightShkaf *> TLightProp::SelectedLamps() const
{
    std::vector<LightShkaf *> out;
    if (const TLamps *lamps = FLamps ? FLamps() : nullptr)
        for (LightShkaf *l : *lamps)
            if (l->IsSelected() != 0) out.push_back(l);
    return out;
}

// Applies a change to each selected lamp and renders once at the end. The early return keeps
// values being shown from one lamp from being written back half filled. Being a template defined
// here, it can be used only within this source file.
template <class F> void TLightProp::ForSelected(F change)
{
    if (FFilling) return;
    for (LightShkaf *l : SelectedLamps()) change(*l);
    if (CMyD3DApp *app = FApp()) app->Render();
}

void TLightProp::ShowSelectedLamp()
{
    const auto lamps = SelectedLamps();
    // The panel describes one lamp; with none or several selected it goes blank. Returning here
    // also leaves the filling flag untouched.
    if (lamps.size() != 1) {
        for (QWidget *w : {static_cast<QWidget *>(Label10), static_cast<QWidget *>(typeBox),
                           static_cast<QWidget *>(Controls.ColorBox), static_cast<QWidget *>(Controls.AttenuationBox),
                           static_cast<QWidget *>(Controls.AngleBox), static_cast<QWidget *>(Controls.isShadowDrop)})
            w->hide();
        return;
    }
    // Held until the last edit is written, because writing an edit may raise its change event. A
    // return added below this point must clear it first, or the panel would stop changing lamps.
    FFilling = true;
    const LightShkaf &l = *lamps[0];
    Label10->show();
    typeBox->show();
    ShowBoxes(Controls, l.GetType());
    // Types 1 to 3 map to items 0 to 2; a type outside that range shows the nearest item.
    typeBox->setCurrentIndex(std::clamp(l.GetType() - 1, 0, 2));
    Controls.RValue->WriteValue(int(l.Light.dcvDiffuse.r * 255));
    Controls.GValue->WriteValue(int(l.Light.dcvDiffuse.g * 255));
    Controls.BValue->WriteValue(int(l.Light.dcvDiffuse.b * 255));
    Controls.FillSwatch();
    Controls.Attenuation0->WriteValue(l.Light.dvAttenuation0);
    Controls.Attenuation1->WriteValue(l.Light.dvAttenuation1);
    Controls.Attenuation2->WriteValue(l.Light.dvAttenuation2);
    Controls.isShadowDrop->setChecked(l.CastShadows);
    // Radians to degrees, with a half added so that cutting to whole degrees rounds: a stored 30
    // that comes back as 29.99999 becomes 30.49999 and still counts as 30.
    Controls.ThetaAngle->WriteValue(l.Light.dvTheta * 180 / M_PI + 0.5);
    Controls.PhiAngle->WriteValue(l.Light.dvPhi * 180 / M_PI + 0.5);
    Controls.FallOff->WriteValue(l.Light.dvFalloff * 100);
    Controls.ThetaPut->setChecked(l.ShowSpotCone);
    Controls.PhiPut->setChecked(l.ShowFalloffCone);
    FFilling = false;
}

// Acts on a left press in the lights mode. The first lamp in list order that is hit ends the
// search, and the panel is then filled from the selection as it stands after the hit test, not
// from the hit lamp itself.
bool TLightProp::MouseDown(int x, int y, int button, int)
{
    const TLamps *lamps = FLamps ? FLamps() : nullptr;
    if (GetMouseMode() != MOUSE_MODE_LIGHTS || button != 0 || !lamps) return false;
    for (LightShkaf *l : *lamps)
        if (l->HitTest(x, y, false)) {
            ShowSelectedLamp();
            if (ShowToolTab) ShowToolTab(QStringLiteral("tcLightProperties"));
            return true;
        }
    return false;
}

// Ends a pending placement click on each lamp in the list, and returns false so that the release
// is not claimed.
bool TLightProp::MouseUp(int, int, int, int)
{
    if (const TLamps *lamps = FLamps ? FLamps() : nullptr)
        for (LightShkaf *l : *lamps) l->ReleasePlacementClick();
    return false;
}

void TLightProp::DragLamps(int x, int y, int shift)
{
    // Only the low eight bits of the shift state are passed on.
    if (TLamps *lamps = FLamps ? FLamps() : nullptr) lamps->Drag(x, y, uint8_t(shift));
}

// Ignores key codes other than 46. A selected lamp removes its scene nodes inside the test, before
// the list lets go of it. The result, which also decides whether to render, tells whether any lamp
// was dropped; with no list it is false.
bool TLightProp::DeleteSelectedLamps(int key)
{
    if (key != 46) return false;
    TLamps *lamps = FLamps ? FLamps() : nullptr;
    const bool any = lamps && lamps->DropIf([](LightShkaf &lamp) {
        if (lamp.IsSelected() == 0) return false;
        lamp.DeleteNodes();
        return true;
    });
    if (any)
        if (CMyD3DApp *app = FApp()) app->Render();
    return any;
}
