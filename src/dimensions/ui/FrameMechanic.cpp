/*
 * Builds the dimension toolbar and steers one dimension base with it: clicks, mouse moves and keys
 * go to the bound base, and Refresh then brings the buttons, groups and menus in line with the
 * base's state. SetSizeBaze has to bind a base first, a given one or an own one, and that base
 * works through views which this toolbar owns. UpdateControls can itself turn the current item,
 * and the base's OnChange is bound to Refresh, so a depth counter stops the circle. Alt's turn of
 * the snaps is shared state that has to be undone before a base is let go.
 */
#include "dimensions/ui/FrameMechanic.h"

#include "dimensions/DimMath.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeShading.h"
#include "dimensions/SizeStyle.h"
#include "dimensions/ui/DimClipboard.h"
#include "dimensions/ui/ProvTextDialog.h"
#include "dimensions/ui/SettingsDialog.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QGridLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Dimensions {

namespace {
// A row of a button table. Name becomes the object name by which Button finds the widget later,
// and Variant is the number UpdateControls compares with the base or its item to check the button:
// a variant, an orientation or an item style, depending on the table.
struct TVariantButton {
    const char *Name, *Hint, *Text;
    int Variant;
    void (TFrameMechanic::*Handler)(bool);
};
const TVariantButton VariantButtons[] = {{"btnSingleDimension", "Одиночный размер", "1", 1, &TFrameMechanic::SpeedButton3Click},
                                         {"btnDimensionFromLine", "Размер от линии", "2", 2, &TFrameMechanic::SpeedButton5Click},
                                         {"btnCommonBaseDimension", "Линейный от общей базы", "3", 3, &TFrameMechanic::SpeedButton18Click},
                                         {"btnChainDimension", "Цепной размер", "4", 4, &TFrameMechanic::SpeedButton17Click}};
// The numbers are orientation values, not positions in the row: 0 follows the clicked points, and
// 2, 3 and 4 stand for the X, Y and Z axes. UpdateControls uses the same values when it turns an
// item off a blocked axis.
const TVariantButton OrientationButtons[] = {
    {"btnLineAlongPoints", "Размерная линия всегда параллельна вектору из первой и второй точки клика", "↗", 0, &TFrameMechanic::SpeedButton6Click},
    {"btnLineAlongX", "Размерная линия всегда параллельна оси OX", "X", 2, &TFrameMechanic::SpeedButton8Click},
    {"btnLineAlongY", "Размерная линия всегда параллельна оси OY", "Y", 3, &TFrameMechanic::SpeedButton9Click},
    {"btnLineAlongZ", "Размерная линия всегда параллельна оси OZ", "Z", 4, &TFrameMechanic::SpeedButton10Click}};
// The style buttons and the item style each starts making.
const TVariantButton StyleButtons[] = {{"AddLinRazmer", "Режим ввод линейного размера", "↔", 1, &TFrameMechanic::AddLinRazmerClick},
                                       {"AddNote", "Режим ввода выноски", "↗T", 2, &TFrameMechanic::AddNoteClick},
                                       {"AddText", "Режим ввода текста", "T", 3, &TFrameMechanic::AddTextClick},
                                       {"AddRadialSize", "Режим ввода радиального размера", "R", 4, &TFrameMechanic::AddRadialSizeClick},
                                       {"AddAngleSize", "Режим ввода углового размера", "∠", 6, &TFrameMechanic::AddAngleSizeClick},
                                       {"AddShadingSize", "Режим ввода штриховки", "▨", 7, &TFrameMechanic::AddShadingSizeClick},
                                       {"AddLine", "Кромка", "▬", 8, &TFrameMechanic::AddLineClick}};
// The colour box's standard colours, as 0x00BBGGRR.
const int32_t ShadingColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                  0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// The listed colours lie between 0 and 0xFFFFFF, so -1 as item data cannot be mistaken for one of
// them.
constexpr int32_t FrameMechanicCustomColour = -1;

// The lowest byte is red: 0x0000FF gives a red swatch and 0xFF0000 a blue one. The number is kept
// as the item's data, because the rows have no text and UpdateControls finds them by that number.
void FrameMechanicColourItem(QComboBox &box, int32_t c)
{
    QPixmap swatch(16, 16);
    swatch.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    box.addItem(QIcon(swatch), QString(), c);
}
}

namespace {
// The main window's style file, beside the program's data.
QString StyleFile(const QString &name)
{
    // An absolute name is taken as it is. A relative one needs the program's folder, and without
    // that the result is empty, which SetSizeBaze takes as no file to load.
    if (QDir::isAbsolutePath(name)) return name;
    return Paths::ProgramFolder().isEmpty() ? QString() : Paths::Join(name);
}
}

// The groups and boxes get object names here, and UpdateControls and ShowPropertyGroup look them
// up by these names, so a name changed here must change there too. The groups for item kinds start
// hidden and wait for a current item.
TFrameMechanic::TFrameMechanic(QWidget *parent) : QWidget(parent), FSettingsDialog(new TFormSettingsSizeBaze(this))
{
    setObjectName(QStringLiteral("FrameMechanic1"));
    // ProvText makes its dialog when first called, so nothing is read for it until the user asks
    // for the prepared texts.
    FSettingsDialog->EditPreparedTexts = [this] { ProvText()->exec(); };
    auto *layout = new QVBoxLayout(this);
    auto *styles = new QWidget(this);
    styles->setObjectName(QStringLiteral("Panel1"));
    auto *styleRow = new QHBoxLayout(styles);
    styleRow->setContentsMargins(0, 0, 0, 0);
    for (const TVariantButton &b : StyleButtons) styleRow->addWidget(AddButton(b.Name, b.Hint, b.Text));
    styleRow->addWidget(AddButton("RedaktRazmer", "Режим редактирования", "✎"));
    styleRow->addStretch();
    layout->addWidget(styles);
    auto *variants = new QWidget(this);
    variants->setObjectName(QStringLiteral("PanelLinSize"));
    auto *variantRow = new QHBoxLayout(variants);
    variantRow->setContentsMargins(0, 0, 0, 0);
    for (const TVariantButton &b : VariantButtons) {
        QToolButton *button = AddButton(b.Name, b.Hint, b.Text);
        variantRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, b.Handler);
    }
    // "Линейный с общей размерной линией" stays hidden: it has no command.
    QToolButton *common = AddButton("btnCommonLineDimension", "Линейный с общей размерной линией", "5");
    common->hide();
    variantRow->addWidget(common);
    variantRow->addStretch();
    variants->hide();
    layout->addWidget(variants);
    auto *line = new QGroupBox(TranslateText(QStringLiteral("Размерная линия")), this);
    line->setObjectName(QStringLiteral("GabariteRazmer"));
    auto *lineRow = new QHBoxLayout(line);
    for (const TVariantButton &b : OrientationButtons) {
        QToolButton *button = AddButton(b.Name, b.Hint, b.Text);
        lineRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, b.Handler);
    }
    line->hide();
    layout->addWidget(line);
    // The callout's texts: above and below the shelf, kept for the next callouts.
    auto *note = new QGroupBox(TranslateText(QStringLiteral("Текст")), this);
    note->setObjectName(QStringLiteral("NoteSize"));
    auto *noteRow = new QHBoxLayout(note);
    auto *above = new QCheckBox(TranslateText(QStringLiteral("Над полкой")), note);
    above->setObjectName(QStringLiteral("cbTextAbove"));
    above->setChecked(true);
    auto *below = new QCheckBox(TranslateText(QStringLiteral("Под полкой")), note);
    below->setObjectName(QStringLiteral("cbTextBelow"));
    noteRow->addWidget(above);
    noteRow->addWidget(below);
    note->hide();
    layout->addWidget(note);
    // These handlers hang on clicked, which setChecked does not emit, so UpdateControls can set
    // the boxes from the item without the handlers writing back to it.
    connect(above, &QCheckBox::clicked, this, &TFrameMechanic::CheckBox2Click);
    connect(below, &QCheckBox::clicked, this, &TFrameMechanic::CheckBox3Click);
    // The hatch: its style and, for the colour fill, its colour.
    auto *shading = new QGroupBox(TranslateText(QStringLiteral("Штриховка")), this);
    shading->setObjectName(QStringLiteral("ShadingSize"));
    auto *shadingRow = new QHBoxLayout(shading);
    auto *styleList = new QComboBox(shading);
    styleList->setObjectName(QStringLiteral("StyleShading"));
    auto *colours = new QComboBox(shading);
    colours->setObjectName(QStringLiteral("ColorBoxShading"));
    // The custom colour first, as the colour box shows it; then the standard ones.
    colours->addItem(TranslateText(QStringLiteral("Другой...")), FrameMechanicCustomColour);
    for (int32_t c : ShadingColours) FrameMechanicColourItem(*colours, c);
    shadingRow->addWidget(styleList);
    shadingRow->addWidget(colours);
    // Whether picking a face for a hatch also takes inner objects, for the whole program.
    auto *inner = new QCheckBox(TranslateText(QStringLiteral("Внутренние объекты")), shading);
    inner->setObjectName(QStringLiteral("cbInnerObjects"));
    shadingRow->addWidget(inner);
    connect(inner, &QCheckBox::clicked, this, &TFrameMechanic::CheckBox1Click);
    shading->hide();
    layout->addWidget(shading);
    MakeFittingBox(layout);
    // activated comes from the user's choice and not from setCurrentIndex, so showing the current
    // hatch in the boxes does not run the handlers.
    connect(styleList, &QComboBox::activated, this, &TFrameMechanic::StyleShadingChange);
    connect(colours, &QComboBox::activated, this, &TFrameMechanic::ColorBoxShadingChange);
    // The hidden settings shortcuts of the bar, and the edit that takes the keys in the mode.
    QToolButton *settings = AddButton("btnShowSettings", "PPP", "PPP");
    // AddButton makes its buttons checkable. This one is a plain command and has no state to show.
    settings->setCheckable(false);
    settings->hide();
    connect(settings, &QToolButton::clicked, this, &TFrameMechanic::SpeedButton16Click);
    auto *settingsButton = new QPushButton(QStringLiteral("Settings"), this);
    settingsButton->setObjectName(QStringLiteral("btnSettings"));
    settingsButton->hide();
    KeyIns = new QLineEdit(this);
    KeyIns->setObjectName(QStringLiteral("KeyIns"));
    // A hidden widget cannot take the keyboard focus, so the edit stays visible at one pixel. Its
    // event filter sees the keys before the edit does.
    KeyIns->setFixedSize(1, 1);
    KeyIns->installEventFilter(this);
    layout->addWidget(KeyIns);
    layout->addStretch();
    MakeMenus();
    for (const TVariantButton &b : StyleButtons) connect(Button(QString::fromLatin1(b.Name)), &QToolButton::clicked, this, b.Handler);
    connect(Button(QStringLiteral("RedaktRazmer")), &QToolButton::clicked, this, &TFrameMechanic::RedaktRazmerClick);
}

// The application may be gone already (the window frees it before its child widgets).
TFrameMechanic::~TFrameMechanic()
{
    // Runs while the base is still bound, so that a snap switch turned by Alt goes back before
    // anything else is taken apart.
    LetGoOfAlt();
    // A base of another owner outlives the views made here.
    if (FBaze && !FOwnBaze) FBaze->SetViews(nullptr);
    // The draft mark belongs to the class and not to this toolbar, so it is taken off when this
    // toolbar's base carries it.
    if (FBaze && FBaze->IsDraftBase()) TSizeBaze::SetDraftBase(nullptr);
}

// The button starts as a child of the frame, and adding it to a row's layout moves it under that
// row's widget. findChild searches all levels, so it is still found by name. The hint is
// translated, while the caption, a sign or a short mark, is not.
QToolButton *TFrameMechanic::AddButton(const char *name, const char *hint, const char *text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(TranslateText(QString::fromUtf8(hint)));
    button->setText(QString::fromUtf8(text));
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

const QString TFrameMechanic::ClipboardFormat = QStringLiteral("application/x-nk3d-TSizeMinimum");
const QString TFrameMechanic::ClipboardSizeFormat = QStringLiteral("application/x-nk3d-Size_TSizeMinimum");

// When there is no base, or nothing in it to copy, the clipboard keeps what it holds.
void TFrameMechanic::Copy()
{
    if (FBaze && FBaze->CanCopy()) PutOnClipboard(ClipboardFormat, ClipboardSizeFormat, FBaze->CopyRecord());
}

// Gives false without a base, without the record's format on the clipboard or when the base
// refuses the record. Only a record taken in leads to a refresh and a new picture.
bool TFrameMechanic::Paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!FBaze || !data || !data->hasFormat(ClipboardFormat)) return false;
    if (!FBaze->PasteRecord(data->data(ClipboardFormat), data->data(ClipboardSizeFormat))) return false;
    Refresh();
    if (FApp) FApp->Render();
    return true;
}

// Made at the first call and kept for the later ones. The toolbar is its parent and frees it.
TProvText *TFrameMechanic::ProvText()
{
    if (!FProvText) FProvText = new TProvText(StyleFile(ProvTextFileName), this);
    return FProvText;
}

// Each refresh asks for many buttons, so found ones are remembered to spare the search through the
// children. A miss is stored as null, which fails the test below, so the search is repeated and a
// button added later is still found.
QToolButton *TFrameMechanic::Button(const QString &name) const
{
    // A button found before answers while it lives under the frame with its name.
    if (QToolButton *known = FButtonsByName.value(name); known && known->objectName() == name && isAncestorOf(known))
        return known;
    QToolButton *found = findChild<QToolButton *>(name);
    FButtonsByName.insert(name, found);
    return found;
}

// Binds the toolbar to the given base, or to a new one of its own when base is null. The steps
// depend on their order: the old base is released first, then the new one gets its views, and only
// after that the old views are freed.
void TFrameMechanic::SetSizeBaze(CMyD3DApp *app, TSizeBaze *base)
{
    // FBaze is still the old base here, so Alt's turn is undone on the base that received it.
    LetGoOfAlt();
    FApp = app;
    // A base of another owner left behind keeps none of the views made here, and an own base
    // goes while its views are still there.
    auto views = std::make_unique<TEngineViews>(app);
    if (FBaze && !FOwnBaze && FBaze != base) FBaze->SetViews(nullptr);
    if (base) {
        FOwnBaze.reset();
        FBaze = base;
    } else {
        FOwnBaze = std::make_unique<TSizeBaze>(views.get());
        FBaze = FOwnBaze.get();
    }
    FBaze->SetViews(views.get());
    // Moving into FViews frees the former views, so the base must already hold the new ones. The
    // move hands over ownership without moving the object, and the pointer given to the base stays
    // good.
    FViews = std::move(views);
    FBaze->OnChange = [this] { Refresh(); };
    FBaze->OnTextMenu = [this](TText3D *) { TextMenu->popup(QCursor::pos()); };
    if (const QString file = StyleFile(StyleFileName); !file.isEmpty()) LoadSettings(*FBaze, file);
    // The draft window's toolbar is the one with the draft style file: its base is told apart.
    if (StyleFileName == DraftStyleFileName) TSizeBaze::SetDraftBase(FBaze);
    // The base paints itself through the application's paint handlers.
    FBaze->SetApplication(app);
    Refresh();
}

void TFrameMechanic::ShowSettings()
{
    if (!FBaze) return;
    FSettingsDialog->SetBaze(FBaze, StyleFile(StyleFileName));
    FSettingsDialog->ShowModal();
}

// Starts creation again with the style and orientation already chosen and changes just the
// variant.
void TFrameMechanic::StartVariant(int variant)
{
    if (!FBaze) return;
    FBaze->StartCreate(FBaze->CreateStyle, FBaze->CreateOrientation, variant);
    Refresh();
}

// The choice is kept for the next items even when there is no current one. An item still being
// created, state 1, turns at once, while in other states the current item keeps its direction.
void TFrameMechanic::SetOrientation(int orientation)
{
    if (!FBaze) return;
    FBaze->CreateOrientation = orientation;
    if (FBaze->CurrentItem && GetSizeState() == 1)
        FBaze->SetStyleSetup(orientation);
    Refresh();
}

// Button 1 cancels the current item instead of reaching the base. Items of style 3, the texts, are
// the exception: their click goes on to the base like that of the other buttons.
void TFrameMechanic::MouseDown(int button, int shift, int x, int y)
{
    if (!FBaze) return;
    if (button == 1 && FBaze->CurrentItem && FBaze->CurrentItem->Style != 3) {
        FBaze->Cancel();
        if (FApp) FApp->Render();
    } else {
        FBaze->MouseDown(button, shift, x, y);
    }
    Refresh();
}

// Unlike the other mouse calls this one does not refresh the controls itself. A change the base
// reports still arrives through OnChange.
void TFrameMechanic::MouseMove(int shift, int x, int y)
{
    TakeKeyFocus();
    if (FBaze) FBaze->MouseMove(shift, x, y);
}

// The keys of the mode go to the toolbar's own edit (a view keeps its focus while typed in).
void TFrameMechanic::TakeKeyFocus()
{
    if (KeyIns && KeyIns->isVisible() && !Typing()) KeyIns->setFocus();
}

// The edit only passes its keys on: it keeps no text.
bool TFrameMechanic::eventFilter(QObject *watched, QEvent *event)
{
    // Other watched widgets have their events shown to FittingEditKey, and the events then go on
    // as usual whatever it does with them.
    if (watched != KeyIns) {
        FittingEditKey(watched, event);
        return QWidget::eventFilter(watched, event);
    }
    // The answer decides who gets the key: true keeps it from the edit, false lets it through. F5
    // outside typing has no number in WindowsKey, so it gives false.
    if (event->type() == QEvent::KeyPress) return KeyEvent(*static_cast<QKeyEvent *>(event));
    // Alt is the only key whose release counts, because KeyDown follows the others with a KeyUp of
    // its own.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt) {
        int key = 18;
        KeyInsKeyUp(key, 0);
    }
    return false;
}

void TFrameMechanic::MouseUp(int button, int shift, int x, int y)
{
    if (!FBaze) return;
    FBaze->MouseUp(button, shift, x, y);
    // Comes after the base has had the release: should that open a text for typing, Typing() is
    // already true and the focus stays where it is.
    TakeKeyFocus();
    Refresh();
}

void TFrameMechanic::DblClick(int x, int y)
{
    if (!FBaze) return;
    FBaze->DblClick(x, y);
    Refresh();
}

bool TFrameMechanic::Typing() const { return FBaze && FBaze->EditedText(); }

// Gives the Windows number of a key, or 0 for one the mode does not know. Digits and Latin letters
// have the same numbers in Qt, so Key_A passes through as 65, while the named keys need the table.
int TFrameMechanic::WindowsKey(int key)
{
    switch (key) {
    case Qt::Key_Delete: return 46;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Home: return 36;
    case Qt::Key_End: return 35;
    default: return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ? key : 0;
    }
}

// Handles a key in one of two ways. While a text is typed without Ctrl, the key goes out as a
// key-down and then as characters: Shift+A gives key 65 with shift 1, then the character "A".
// Otherwise it goes out as a key-down alone, so Ctrl with a letter remains a command even during
// typing.
bool TFrameMechanic::KeyEvent(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    const int key = WindowsKey(event.key());
    int handed = key;
    if (Typing() && !(m & Qt::ControlModifier)) {
        if (key) KeyInsKeyDown(handed, m & Qt::ShiftModifier ? 1 : 0);
        // Typing is asked again for each character, because the key-down or an earlier character
        // may have ended the text, and the rest must not reach the base as typed input. The key
        // counts as used either way.
        for (QChar ch : event.text())
            if (Typing()) KeyInsKeyPress(ch);
        return true;
    }
    if (!key) return false;
    // Shift counts 1, Alt 2 and Ctrl 4, so Ctrl+Shift+C arrives as key 67 with 5.
    KeyInsKeyDown(handed, (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::AltModifier ? 2 : 0) | (m & Qt::ControlModifier ? 4 : 0));
    return true;
}

void TFrameMechanic::KeyPress(QChar ch)
{
    if (FBaze) FBaze->KeyPress(ch);
}

void TFrameMechanic::KeyDown(int key, int shift)
{
    if (!FBaze) return;
    // The keys of the text being typed are its own.
    if (FBaze->EditedText()) {
        FBaze->TextKeyDown(key, shift);
        Refresh();
        return;
    }
    // The base gets its own copy of the key, and the tests below go by the key as it was pressed.
    int pressed = key;
    FBaze->KeyDown(pressed, shift);
    // Alt held turns "Запретить все привязи" over until it is let go.
    if (!FAltHeld && key == 18) {
        // A held key repeats its press, and a second toggle would undo the first, so FAltHeld lets
        // just the first one through. Alt is also left out of the KeyUp below, which would turn
        // the snaps back at once.
        FBaze->ToggleSnap(1);
        FAltHeld = true;
    }
    // The views give no releases of their own: a key press is a stroke.
    if (key != 18) KeyUp(key, shift);
    if (FApp) FApp->Render();
    Refresh();
}

void TFrameMechanic::KeyUp(int key, int shift)
{
    if (!FBaze) return;
    FBaze->KeyUp(key, shift);
    if (key == 18) LetGoOfAlt();
    Refresh();
}

// Alt's turn of the snaps lasts while it is held: a base let go meanwhile (the window closed
// with Alt+F4, another base bound) gets its own switch back before it keeps its style.
void TFrameMechanic::LetGoOfAlt()
{
    // The same toggle serves as its own reverse. Clearing the flag makes further calls harmless:
    // after Alt's release has come through KeyUp, the destructor's call toggles nothing.
    if (FAltHeld && FBaze) FBaze->ToggleSnap(1);
    FAltHeld = false;
}

// In state 0 neither the style buttons, checked in state 1, nor the edit button, checked in states
// 2 to 4, stay pressed. The refresh runs without a base too, so that OnRefresh is still told.
void TFrameMechanic::ResetMode()
{
    if (FBaze) {
        FBaze->StopCreate();
        FBaze->EndEdit();
        FBaze->SetSizeState(0);
    }
    Refresh();
}

// Does what ResetMode does and also draws the scene again, so that the picture follows the ended
// mode.
void TFrameMechanic::LeaveMode()
{
    if (!FBaze) return;
    FBaze->StopCreate();
    FBaze->EndEdit();
    ResetMode();
    if (FApp) FApp->Render();
}

void TFrameMechanic::ClearAll()
{
    if (FBaze) FBaze->ClearSizes();
    ResetMode();
}

// A call made while another is running is dropped, not queued. This covers changes that
// UpdateControls makes to the base, and OnRefresh runs inside the same guard, so a listener may
// call Refresh without starting a loop.
void TFrameMechanic::Refresh()
{
    if (FRefreshDepth) return;
    ++FRefreshDepth;
    UpdateControls();
    if (OnRefresh) OnRefresh();
    --FRefreshDepth;
}

// Sets the mode buttons first, then picks the group by the kind of the current item: a linear
// dimension, a callout or a hatch, each branch returning when done. It is more than display, as a
// linear dimension is turned here when its direction no longer fits the view or the variant.
void TFrameMechanic::UpdateControls()
{
    if (!FBaze) return;
    const uint8_t state = GetSizeState();
    const bool creating = state == 1;
    TSizeMinimum *item = FBaze->CurrentItem;
    RefreshFittingBox();
    // The edge line's button keeps its state.
    for (const TVariantButton &b : StyleButtons)
        if (b.Variant != 8) Button(QString::fromLatin1(b.Name))->setChecked(creating && FBaze->CreateStyle == b.Variant);
    Button(QStringLiteral("RedaktRazmer"))->setChecked(state >= 2 && state <= 4);
    RefreshMenus();
    if (!item) {
        ShowPropertyGroup(nullptr);
        return;
    }
    TDimViews *views = FBaze->Views();
    // An item of another view leaves the groups as they are.
    if (views && item->View != views->CurrentView()) return;
    // One mark for each of X, Y and Z, set when the view looks along that axis and a dimension
    // line along it would shrink to a point.
    bool blocked[3] = {false, false, false};
    if (views) {
        const D3DVECTOR d = Unit(views->ViewDirection(views->CurrentView()));
        const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
        // The length test leaves all three axes free when the view gives no usable direction. For
        // unit vectors a difference below 0.01 means an angle under about 0.6 degrees, and the sum
        // catches the same axis seen from its other end.
        if (Dimensions::Length(d) > 0.9)
            for (int a = 0; a < 3; ++a) blocked[a] = Dimensions::Length(Sub(d, axes[a])) < 0.01 || Dimensions::Length(Add(d, axes[a])) < 0.01;
    }
    // The cast goes by the style number alone, so an item of style 1 must be a TSizeGabarite.
    if (auto *overall = item->Style == 1 ? static_cast<TSizeGabarite *>(item) : nullptr) {
        auto *group = findChild<QGroupBox *>(QStringLiteral("GabariteRazmer"));
        ShowPropertyGroup(group);
        group->show();
        if (QMenu *input = SizeMenu->findChild<QMenu *>(QStringLiteral("GabariteSizeMenu"))) input->menuAction()->setVisible(true);
        // Keeps the orientation from before the loop, which may turn the item. The test for 0
        // further down asks about this earlier value.
        const int o = overall->Orientation;
        // A direction along the view's axis is no direction: the item turns to the next axis.
        struct TBlock {
            const char *Name;
            int Axis, From, To;
        } const blocks[] = {{"btnLineAlongX", 0, 2, 3}, {"btnLineAlongY", 1, 3, 4}, {"btnLineAlongZ", 2, 4, 2}};
        // The item turns only at the moment its button goes from enabled to disabled, so later
        // refreshes in the same view leave it alone. With the view along X and orientation 2, the
        // first row sets 3 and disables the X button; Y is not blocked, so the item stays at 3.
        for (const TBlock &b : blocks) {
            QToolButton *button = Button(QString::fromLatin1(b.Name));
            if (!blocked[b.Axis]) {
                button->setEnabled(true);
            } else if (button->isEnabled()) {
                if (overall->Orientation == b.From) FBaze->SetStyleSetup(b.To);
                button->setEnabled(false);
            }
        }
        // Chains and dimensions from a common base keep an axis.
        const bool free = FBaze->CreateVariant != 4 && FBaze->CreateVariant != 3;
        QToolButton *along = Button(QStringLiteral("btnLineAlongPoints"));
        // Acts only when the button's state has to change, so an item is not turned again at each
        // refresh.
        if (along->isEnabled() != free) {
            along->setEnabled(free);
            // Applies to an item that followed the clicked points. With X and Y both open the two
            // calls run in turn and the later one, 3, stands; with Y blocked the result is 2, with
            // X blocked it is 3.
            if (!free && o == 0) {
                if (!blocked[0]) FBaze->SetStyleSetup(2);
                if (!blocked[1]) FBaze->SetStyleSetup(3);
            }
        }
        // Variant 0 has no button of its own and is shown as 2, the dimension from a line.
        const int variant = FBaze->CreateVariant == 0 ? 2 : FBaze->CreateVariant;
        for (const TVariantButton &b : VariantButtons) Button(QString::fromLatin1(b.Name))->setChecked(variant == b.Variant);
        findChild<QWidget *>(QStringLiteral("PanelLinSize"))->setVisible(creating);
        for (const TVariantButton &b : OrientationButtons) Button(QString::fromLatin1(b.Name))->setChecked(overall->Orientation == b.Variant);
        return;
    }
    if (auto *callout = dynamic_cast<TSizeNote *>(item)) {
        auto *note = findChild<QGroupBox *>(QStringLiteral("NoteSize"));
        ShowPropertyGroup(note);
        note->show();
        // Texts[0] is the text above the shelf and Texts[1] the one below it; the boxes show which
        // of them are visible.
        findChild<QCheckBox *>(QStringLiteral("cbTextAbove"))->setChecked(callout->Texts[0]->Visible);
        findChild<QCheckBox *>(QStringLiteral("cbTextBelow"))->setChecked(callout->Texts[1]->Visible);
        if (QMenu *prepared = SizeMenu->findChild<QMenu *>(QStringLiteral("Note_InsertProvText"))) {
            // Prepared texts are offered just for the texts that are visible. When both are hidden
            // the whole submenu goes too.
            prepared->menuAction()->setVisible(callout->Texts[0]->Visible || callout->Texts[1]->Visible);
            prepared->findChild<QAction *>(QStringLiteral("UpNoteText"))->setVisible(callout->Texts[0]->Visible);
            prepared->findChild<QAction *>(QStringLiteral("DownNoteText"))->setVisible(callout->Texts[1]->Visible);
        }
        return;
    }
    if (auto *hatch = dynamic_cast<const TSizeShading *>(item)) {
        auto *shading = findChild<QGroupBox *>(QStringLiteral("ShadingSize"));
        ShowPropertyGroup(shading);
        auto *styleList = findChild<QComboBox *>(QStringLiteral("StyleShading"));
        // A base with a hatch table of its own uses that, and the others share the common one.
        const THatchTable &table = FBaze->Hatches ? *FBaze->Hatches : THatchTable::Get();
        // Refilled only when the number of names differs, so the list is not built anew at each
        // refresh.
        if (styleList->count() != table.Names.size()) {
            styleList->clear();
            styleList->addItems(table.Names);
        }
        // A style's number is not its row in the list, so the table turns one into the other.
        styleList->setCurrentIndex(THatchTable::PositionOfStyle(hatch->HatchStyle));
        auto *colours = findChild<QComboBox *>(QStringLiteral("ColorBoxShading"));
        // A colour of its own (chosen or read) gets a place in the box.
        if (colours->findData(hatch->Colour) < 0) FrameMechanicColourItem(*colours, hatch->Colour);
        colours->setCurrentIndex(colours->findData(hatch->Colour));
        // Style 0 is the colour fill, the one style for which the colour is offered.
        colours->setVisible(hatch->HatchStyle == 0);
        shading->show();
        return;
    }
    // Items of other kinds have no group here, so those left from the item before are hidden.
    ShowPropertyGroup(nullptr);
}

// Hides the property groups other than the given one, together with their menu entries, and shows
// nothing itself: the caller shows its own group. With null all three go, the linear dimension's
// group through the comparison further down.
void TFrameMechanic::ShowPropertyGroup(QWidget *group)
{
    auto *overall = findChild<QWidget *>(QStringLiteral("GabariteRazmer"));
    auto *note = findChild<QWidget *>(QStringLiteral("NoteSize"));
    auto *shading = findChild<QWidget *>(QStringLiteral("ShadingSize"));
    // The menus are looked up with care for a missing one, in which case just the panels are
    // hidden.
    QMenu *input = SizeMenu ? SizeMenu->findChild<QMenu *>(QStringLiteral("GabariteSizeMenu")) : nullptr;
    QMenu *prepared = SizeMenu ? SizeMenu->findChild<QMenu *>(QStringLiteral("Note_InsertProvText")) : nullptr;
    if (!group) {
        shading->hide();
        findChild<QWidget *>(QStringLiteral("PanelLinSize"))->hide();
        note->hide();
        if (input) input->menuAction()->setVisible(false);
        if (prepared) prepared->menuAction()->setVisible(false);
    }
    // isHidden is asked because isVisible is also false while the whole toolbar is off the screen.
    // A group skipped for that reason would turn up again with the toolbar.
    if (overall != group && !overall->isHidden()) {
        overall->hide();
        findChild<QWidget *>(QStringLiteral("PanelLinSize"))->hide();
        if (input) input->menuAction()->setVisible(false);
    }
    if (note != group && !note->isHidden()) {
        note->hide();
        if (prepared) prepared->menuAction()->setVisible(false);
    }
    if (shading != group && !shading->isHidden()) shading->hide();
}

void TFrameMechanic::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once, and the chosen action arrives later through its own signal.
    SizeMenu->popup(event->globalPos());
}

}
