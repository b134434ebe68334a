// The toolbar's fitting group: the selected fitting item's turn and shift typed in degrees and
// millimetres, and the buttons of the move, mirror and copy instruments.
#include "dimensions/ui/FrameMechanic.h"

#include "controls/ui/FloatEdit.h"
#include "dimensions/SizeFurniture.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <numbers>

namespace Dimensions {

namespace {
// Builds the group of edits and buttons that turns, shifts, moves, mirrors and copies the selected
// item of style 9, and carries values between the edits and that item. A typed turn goes through
// TurnFitting into the item at once, while a typed shift waits for Enter or the shift button and
// is then added to the item's Offset. RefreshFittingBox goes the other way, from the base to the
// buttons and the turn edits, and a nonzero FRefreshDepth stops TurnFitting from taking that for
// typing. The edits are found by object name, so MakeFittingBox must have run before a turn or
// shift is applied.
struct TFrameFittingButton {
    const char *Name, *Hint, *Text;
    // Zero or more is an instrument number: the button is then checkable, and RefreshFittingBox
    // holds it down while InstrumentIndex returns that number. The handler passes its own number
    // to SelectInstrument, so the two must agree.
    int Mode;  // -1: the typed shift
    void (TFrameMechanic::*Handler)(bool);
} const FrameFittingButtons[] = {{"SetMoveFurniture", "Перемещение фурнитуры", "⇥", -1, &TFrameMechanic::SetMoveFurnitureClick},
                                 {"MoveFurniture", "Перемещение фурнитуры относительно базовой точки", "✥", 1, &TFrameMechanic::MoveFurnitureClick},
                                 {"RepulseFurniture", "Отражение фурнитуры относительно плоскости", "⇋", 3, &TFrameMechanic::RepulseFurnitureClick},
                                 {"CopyFurniture", "Копирование фурнитуры ", "⧉", 2, &TFrameMechanic::CopyFurnitureClick}};
// Indexed by axis in the order X, Y, Z, in step with the two name tables below: one loop index
// picks the handler, the turn edit and the shift edit.
void (TFrameMechanic::*const TurnHandlers[3])() = {&TFrameMechanic::FurnRotXChange, &TFrameMechanic::FurnRotYChange, &TFrameMechanic::FurnRotZChange};
const char *const FrameFittingTurns[3] = {"FurnRotX", "FurnRotY", "FurnRotZ"};
const char *const FrameFittingShifts[3] = {"FurnMoveX", "FurnMoveY", "FurnMoveZ"};

TSizeFurniture *FrameFittingSelected(TSizeBaze *base)
{
    // The style number alone justifies the static_cast, so style 9 must belong to TSizeFurniture
    // items only. A null base, no current item or another style gives null, which callers take as
    // nothing to do.
    return base && base->CurrentItem && base->CurrentItem->Style == 9 ? static_cast<TSizeFurniture *>(base->CurrentItem) : nullptr;
}
}

void TFrameMechanic::MakeFittingBox(QVBoxLayout *layout)
{
    auto *box = new QGroupBox(TranslateText(QStringLiteral("Фурнитура")), this);
    box->setObjectName(QStringLiteral("FurnitureBox"));
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("Поворот")), box), 0, 1);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("Сдвиг")), box), 0, 2);
    const char *axes[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        grid->addWidget(new QLabel(QString::fromLatin1(axes[a]), box), a + 1, 0);
        auto *turn = new TFloatEdit(box);
        turn->setObjectName(QString::fromLatin1(FrameFittingTurns[a]));
        turn->WriteMin(-360);
        turn->WriteMax(360);
        turn->SetIncrement(90);
        grid->addWidget(turn, a + 1, 1);
        connect(turn, &TFloatEdit::OnChange, this, TurnHandlers[a]);
        auto *shift = new TFloatEdit(box);
        shift->setObjectName(QString::fromLatin1(FrameFittingShifts[a]));
        shift->WriteMin(-9999.99984);
        shift->WriteMax(9999.99984);
        shift->SetIncrement(1);
        grid->addWidget(shift, a + 1, 2);
        // Enter in a shift edit shifts the fitting, once the edit has taken what was typed.
        shift->installEventFilter(this);
    }
    auto *buttons = new QHBoxLayout;
    for (const TFrameFittingButton &b : FrameFittingButtons) {
        QToolButton *button = AddButton(b.Name, b.Hint, b.Text);
        // With the box as parent, the button is hidden and shown together with the whole group.
        button->setParent(box);
        button->setCheckable(b.Mode >= 0);
        buttons->addWidget(button);
        // The signal clicked carries the new checked state, which the instrument handlers receive
        // as down. It is not sent by setChecked, so RefreshFittingBox can set the buttons without
        // starting an instrument.
        connect(button, &QToolButton::clicked, this, b.Handler);
    }
    // Row 4 lies under the headings in row 0 and the axes in rows 1 to 3, across all three
    // columns.
    grid->addLayout(buttons, 4, 0, 1, 3);
    // The group stays hidden until RefreshFittingBox finds a fitting selected.
    box->hide();
    layout->addWidget(box);
}

void TFrameMechanic::TurnFitting()
{
    // Showing the item's turn sets the edits: nothing to do then.
    if (FRefreshDepth) return;
    TSizeFurniture *fitting = FrameFittingSelected(FBaze);
    if (!fitting) return;
    D3DVECTOR angles{};
    float *component[3] = {&angles.x, &angles.y, &angles.z};
    // All three edits are read whichever one changed, since SetRotation takes the whole turn.
    // Degrees become radians: 90 typed gives 90 * pi / 180, about 1.571.
    for (int a = 0; a < 3; ++a)
        *component[a] = float(findChild<TFloatEdit *>(QString::fromLatin1(FrameFittingTurns[a]))->Value() * std::numbers::pi / 180);
    fitting->SetRotation(angles);
    if (FApp) FApp->Render();
}

void TFrameMechanic::FurnRotXChange() { TurnFitting(); }
void TFrameMechanic::FurnRotYChange() { TurnFitting(); }
void TFrameMechanic::FurnRotZChange() { TurnFitting(); }

void TFrameMechanic::FurnMoveXKeyDown(int key) { if (key == 13) SetMoveFurnitureClick(); }
void TFrameMechanic::FurnMoveYKeyDown(int key) { if (key == 13) SetMoveFurnitureClick(); }
void TFrameMechanic::FurnMoveZKeyDown(int key) { if (key == 13) SetMoveFurnitureClick(); }

// The instrument of the button while it is down, the plain one when it comes up.
void TFrameMechanic::SelectInstrumentClick(int mode, bool down)
{
    if (FBaze) FBaze->SelectInstrument(down ? mode : 0);
    Refresh();
}

void TFrameMechanic::MoveFurnitureClick(bool down) { SelectInstrumentClick(1, down); }
void TFrameMechanic::RepulseFurnitureClick(bool down) { SelectInstrumentClick(3, down); }
void TFrameMechanic::CopyFurnitureClick(bool down) { SelectInstrumentClick(2, down); }

// A shift edit's keys: Enter, let go once the edit has taken the value, shifts the fitting.
bool TFrameMechanic::FittingEditKey(QObject *watched, QEvent *event)
{
    // Only releases are handled here; a press returns false and goes on to the edit, which needs
    // it to take the value.
    if (event->type() != QEvent::KeyRelease) return false;
    // The handlers compare with the Windows code of Enter, 13, so the Qt key is translated first.
    const int key = WindowsKey(static_cast<QKeyEvent *>(event)->key());
    void (TFrameMechanic::*const handlers[3])(int) = {&TFrameMechanic::FurnMoveXKeyDown, &TFrameMechanic::FurnMoveYKeyDown,
                                                      &TFrameMechanic::FurnMoveZKeyDown};
    for (int a = 0; a < 3; ++a)
        if (watched->objectName() == QLatin1String(FrameFittingShifts[a])) {
            (this->*handlers[a])(key);
            // A release in a shift edit is consumed whatever the key was, even if the handler
            // ignored it.
            return true;
        }
    return false;
}

void TFrameMechanic::SetMoveFurnitureClick(bool)
{
    if (!FBaze) return;
    // The plain instrument comes back even when no fitting is selected, so this button also ends a
    // move, mirror or copy.
    FBaze->SelectInstrument(0);
    if (TSizeFurniture *fitting = FrameFittingSelected(FBaze)) {
        D3DVECTOR shift{};
        float *component[3] = {&shift.x, &shift.y, &shift.z};
        // Millimetres are scaled by 0.001: 250 typed gives a shift of 0.25.
        for (int a = 0; a < 3; ++a)
            *component[a] = float(findChild<TFloatEdit *>(QString::fromLatin1(FrameFittingShifts[a]))->Value() * 0.001);
        // The shift is added to the present offset, so pressing Enter twice with 100 in an edit
        // moves the item by 0.2 in all. The new offset is stored before ApplyPlacement is called.
        fitting->Offset = {fitting->Offset.x + shift.x, fitting->Offset.y + shift.y, fitting->Offset.z + shift.z};
        fitting->ApplyPlacement();
        fitting->Dirty = true;
    }
    Refresh();
    if (FApp) FApp->Render();
}

void TFrameMechanic::RefreshFittingBox()
{
    auto *box = findChild<QGroupBox *>(QStringLiteral("FurnitureBox"));
    if (!box || !FBaze) return;
    // The instrument buttons are set before the selection is looked at, so they follow the base
    // even when the group is about to be hidden.
    for (const TFrameFittingButton &b : FrameFittingButtons)
        if (b.Mode >= 0) Button(QString::fromLatin1(b.Name))->setChecked(FBaze->InstrumentIndex() == b.Mode);
    TSizeFurniture *fitting = FrameFittingSelected(FBaze);
    box->setVisible(fitting != nullptr);
    if (!fitting) return;
    const float turn[3] = {fitting->RotationB.x, fitting->RotationB.y, fitting->RotationB.z};
    // Radians go back to degrees, so pi / 2 shows as 90. The shift edits are left alone: they hold
    // a step to add, not the item's offset.
    for (int a = 0; a < 3; ++a)
        findChild<TFloatEdit *>(QString::fromLatin1(FrameFittingTurns[a]))->WriteValue(turn[a] * 180 / std::numbers::pi);
}

}
