// The dimension toolbar's handlers, one per control or menu item.
#include "dimensions/ui/FrameMechanic.h"

#include "dimensions/SizeNote.h"
#include "dimensions/SizeRadial.h"
#include "dimensions/SizeShading.h"
#include "dimensions/ui/DimClipboard.h"
#include "dimensions/ui/ProvTextDialog.h"
#include "dimensions/ui/SettingsDialog.h"
#include "engine/MyD3DApp.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace Dimensions {

namespace {
// The colour box's entry that asks for a colour of the user's own.
constexpr int32_t FrameHandlersCustomColour = -1;
}

// The linear style refreshes the bar both ways; the others only when they start.
void TFrameMechanic::StyleButtonClick(int style, bool down)
{
    if (!FBaze) return;
    if (down) {
        // The button's style number goes straight to the base, so a press while another style is
        // active is left to StartCreate to sort out.
        FBaze->StartCreate(style, 0, 0);
        Refresh();
        return;
    }
    // StopCreate takes no style: a button coming up ends whatever the base is creating, not just
    // items of its own style.
    FBaze->StopCreate();
    if (style == 1) Refresh();
}

// The numbers are the base's item styles, the same ones that Text3DPopupPopup tests in an item's
// Style. They skip 5, so they can't be taken from the order of the buttons.
void TFrameMechanic::AddLinRazmerClick(bool down) { StyleButtonClick(1, down); }
void TFrameMechanic::AddNoteClick(bool down) { StyleButtonClick(2, down); }
void TFrameMechanic::AddTextClick(bool down) { StyleButtonClick(3, down); }
void TFrameMechanic::AddRadialSizeClick(bool down) { StyleButtonClick(4, down); }
void TFrameMechanic::AddAngleSizeClick(bool down) { StyleButtonClick(6, down); }
void TFrameMechanic::AddShadingSizeClick(bool down) { StyleButtonClick(7, down); }
void TFrameMechanic::AddLineClick(bool down) { StyleButtonClick(8, down); }

void TFrameMechanic::RedaktRazmerClick(bool down)
{
    if (!FBaze) return;
    if (down) {
        // Checking the button here keeps it down also when the handler is called without a click.
        Button(QStringLiteral("RedaktRazmer"))->setChecked(true);
        FBaze->BeginEdit();
    } else {
        FBaze->EndEdit();
    }
    Refresh();
}

void TFrameMechanic::SpeedButton3Click(bool) { StartVariant(1); }
void TFrameMechanic::SpeedButton5Click(bool) { StartVariant(2); }
void TFrameMechanic::SpeedButton18Click(bool) { StartVariant(3); }
void TFrameMechanic::SpeedButton17Click(bool) { StartVariant(4); }
// Orientation 0 follows the clicks, and 2, 3 and 4 are X, Y and Z. There is no button for 1, and
// the name table in RefreshMenus has a null in that place, so both must change together.
void TFrameMechanic::SpeedButton6Click(bool) { SetOrientation(0); }
void TFrameMechanic::SpeedButton8Click(bool) { SetOrientation(2); }
void TFrameMechanic::SpeedButton9Click(bool) { SetOrientation(3); }
void TFrameMechanic::SpeedButton10Click(bool) { SetOrientation(4); }

void TFrameMechanic::ToggleSnapClick(uint16_t bit)
{
    // The bit is a mask with one bit set, not an index. The refresh that follows lets the menu
    // checks show what the base now holds.
    if (FBaze) FBaze->ToggleSnap(bit);
    Refresh();
}

// Each bit must equal the one paired with the same handler in FrameMenuSnaps. Otherwise a click
// would switch one snap while the menu shows the check of another.
void TFrameMechanic::Snap1Click() { ToggleSnapClick(2); }
void TFrameMechanic::Snap3Click() { ToggleSnapClick(4); }
void TFrameMechanic::Snap2Click() { ToggleSnapClick(16); }
void TFrameMechanic::SnapLineClick() { ToggleSnapClick(64); }
void TFrameMechanic::SnapCenterClick() { ToggleSnapClick(128); }
void TFrameMechanic::SnapMiddleClick() { ToggleSnapClick(32); }
void TFrameMechanic::SnapCrossingClick() { ToggleSnapClick(256); }
void TFrameMechanic::N21Click() { ToggleSnapClick(512); }
void TFrameMechanic::N27Click() { ToggleSnapClick(1024); }
void TFrameMechanic::N30Click() { ToggleSnapClick(2048); }
// Bit 1 overrides the other switches without clearing them: RefreshMenus greys them while it is
// set, and their own bits keep their values.
void TFrameMechanic::SnapNoClick() { ToggleSnapClick(1); }

// Every switch on but "Запретить все привязи" and the fittings' holes, which keep theirs.
void TFrameMechanic::N23Click()
{
    // SetSnap is used and not ToggleSnap, so switches already on stay on. The bits add up to 3070,
    // which leaves out 1 and 1024; bit 8 is included although no handler here toggles it.
    if (FBaze)
        for (uint16_t bit : {2, 4, 8, 16, 32, 64, 128, 256, 512, 2048}) FBaze->SetSnap(bit);
    Refresh();
}

void TFrameMechanic::N17Click()
{
    if (FBaze) FBaze->Cancel();
    Refresh();
    RenderViews();
}

void TFrameMechanic::N28Click() { Copy(); }
void TFrameMechanic::N29Click() { Paste(); }

// The number is an index into the callout's Texts: 0 above the shelf, 1 below it.
void TFrameMechanic::UpNoteTextClick() { NoteProvText(0); }
void TFrameMechanic::DownNoteTextClick() { NoteProvText(1); }

// The callout being made, or the one picked, shows its texts as the boxes say; the next
// callouts take them too.
void TFrameMechanic::NoteTextsShown()
{
    if (!FBaze) return;
    // One routine serves both boxes, so both are read whichever was clicked. Both must exist by
    // then, as the lookups are not checked for null.
    const bool above = findChild<QCheckBox *>(QStringLiteral("cbTextAbove"))->isChecked();
    const bool below = findChild<QCheckBox *>(QStringLiteral("cbTextBelow"))->isChecked();
    // The base takes the values before the current item is looked at, so they are kept even when
    // no callout is selected.
    FBaze->NoteAbove = above;
    FBaze->NoteBelow = below;
    if (auto *callout = dynamic_cast<TSizeNote *>(FBaze->CurrentItem)) {
        callout->Texts[0]->Visible = above;
        callout->Texts[1]->Visible = below;
        FBaze->Changed();
        RenderViews();
    }
}

void TFrameMechanic::CheckBox2Click() { NoteTextsShown(); }
void TFrameMechanic::CheckBox3Click() { NoteTextsShown(); }

void TFrameMechanic::CheckBox1Click(bool on) { TSizeShading::PickInnerObjects = on; }

void TFrameMechanic::StyleShadingChange(int position)
{
    auto *hatch = FBaze ? dynamic_cast<TSizeShading *>(FBaze->CurrentItem) : nullptr;
    // A combo box with nothing chosen reports a negative position, which has no style.
    if (!hatch || position < 0) return;
    // The position in the list is not the style number, so the table translates it. The base gets
    // the translated style as well.
    hatch->HatchStyle = THatchTable::StyleOfPosition(position);
    FBaze->ShadingStyle = hatch->HatchStyle;
    // Only style 0 uses the colour box; with another style it is hidden.
    findChild<QComboBox *>(QStringLiteral("ColorBoxShading"))->setVisible(hatch->HatchStyle == 0);
    RenderViews();
}

void TFrameMechanic::ColorBoxShadingChange(int index)
{
    auto *hatch = FBaze ? dynamic_cast<TSizeShading *>(FBaze->CurrentItem) : nullptr;
    auto *colours = findChild<QComboBox *>(QStringLiteral("ColorBoxShading"));
    if (!hatch || index < 0) return;
    int32_t colour = colours->itemData(index).toInt();
    if (colour == FrameHandlersCustomColour) {
        // The colour is packed with red in the low byte, then green, then blue, the reverse of the
        // usual RGB hex order: 0x0000FF is pure red.
        const QColor now(hatch->Colour & 0xFF, (hatch->Colour >> 8) & 0xFF, (hatch->Colour >> 16) & 0xFF);
        const QColor chosen = PickCustomColour ? PickCustomColour(now) : QColorDialog::getColor(now, this);
        // A cancelled dialog returns an invalid colour. The hatch then keeps its own, and the
        // refresh brings the bar back into line with it.
        if (!chosen.isValid()) {
            Refresh();
            return;
        }
        // Packs in the same order: red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023, or
        // 0x0080FF.
        colour = int32_t(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    }
    hatch->Colour = colour;
    FBaze->ShadingColour = hatch->Colour;
    Refresh();
    RenderViews();
}

void TFrameMechanic::N3Click() { TypeSymbol("Symbol", 198); }

void TFrameMechanic::N4Click()
{
    // Character 82 is a plain capital R, typed in the current input format, so there is no change
    // of face as in TypeSymbol.
    if (FBaze && FBaze->EditedText()) FBaze->EditedText()->KeyPress(QChar(82));
    RenderViews();
}

void TFrameMechanic::N5Click() { TypeSymbol("Wingdings", 111); }

// "Другой ..." only paints the view again.
void TFrameMechanic::N6Click() { RenderViews(); }

void TFrameMechanic::N7Click()
{
    if (TText3D *text = FBaze ? FBaze->EditedText() : nullptr) {
        // A negative caret is raised to 0, so the field then goes in at the start of the text.
        text->InsertField(QStringLiteral("0"), std::max(0, text->Caret), AutoSizeField());
        FBaze->Changed();
    }
    RenderViews();
}

void TFrameMechanic::N20Click()
{
    TText3D *text = FBaze ? FBaze->EditedText() : nullptr;
    // The text is tested first, so the dialog opens only while a text is being edited. If Execute
    // returns false, the text stays as it was.
    if (text && ProvText()->Execute()) text->InsertText(ProvText()->ChosenText, std::max(0, text->Caret), &text->InputFormat);
    RenderViews();
}

void TFrameMechanic::N25Click()
{
    if (TText3D *text = FBaze ? FBaze->EditedText() : nullptr) CopyToClipboard(*text);
    RenderViews();
}

void TFrameMechanic::N26Click()
{
    if (TText3D *text = FBaze ? FBaze->EditedText() : nullptr) PasteFromClipboard(*text);
    RenderViews();
}

void TFrameMechanic::SpeedButton16Click() { ShowSettings(); }

void TFrameMechanic::KeyInsKeyDown(int &key, int shift)
{
    // The base gets the real key first, because the code is overwritten below and the caller sees
    // the replacement through the reference. The press and release handlers keep the same order.
    KeyDown(key, shift);
    if (KeyIns) KeyIns->clear();
    key = 0x61;
}

void TFrameMechanic::KeyInsKeyPress(QChar &ch)
{
    KeyPress(ch);
    if (KeyIns) KeyIns->clear();
    ch = QChar(0x61);
}

void TFrameMechanic::KeyInsKeyUp(int &key, int shift)
{
    KeyUp(key, shift);
    if (KeyIns) KeyIns->clear();
    key = 0x61;
}

}
