// The plinth, the side bar, the slats, the legs with their assign panels, and the borders.
#include "cupboard/PartHelpers.h"
#include "cupboard/PartDefaults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace InfoFurniture;
using namespace PartHelpers;

namespace {
// Raises a value below its bound, then lowers one above; an undefined bound clamps nothing.
void Clamp(TDimension *d, double lo, double hi, double tolerance)
{
    // A value outside a bound by no more than the tolerance stays as it is, so rounding noise does
    // not set off the dimension's change handlers. With lo 0.1 and tolerance 0.0001, 0.09995 is
    // kept and 0.09 becomes 0.1. The second test reads the value again, so hi wins when the bounds
    // cross.
    if (std::isfinite(lo) && d->Value() < lo && std::fabs(d->Value() - lo) > tolerance) d->SetValue(lo);
    if (std::isfinite(hi) && d->Value() > hi && std::fabs(d->Value() - hi) > tolerance) d->SetValue(hi);
}
}

// ---------------------------------------------------------------- assign panel

TAssignPanel::TAssignPanel(TCupboard *cupboard, TGDimension3D *sizes, int8_t type, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    // The type goes first: SetType can make FThickness point at another dimension, and the
    // thickness must land on the one finally chosen.
    SetType(type);
    FThickness->SetAbsValue(0.016);
}

// Swaps the outline for that of another plane and carries the thickness over to whichever
// dimension takes that role. The low four bits choose the plane; AP_TURNED exchanges the 1 and the
// 2 in the outline, so the two sides change places. Asking for the current type does nothing.
void TAssignPanel::SetType(int8_t type)
{
    if (type == FType) return;
    FType = type;
    FContour.clear();
    FSourceContour.clear();
    TDimension copy;
    // Copied by value, because the rebuild below may repoint FThickness.
    copy.Assign(*FThickness);
    const bool turned = (type & AP_TURNED) != 0;
    switch (type & 0x0F) {
    case AP_XY:
        FSourceContour = turned ? std::vector<D3DVECTOR>{{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}}
                                : std::vector<D3DVECTOR>{{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}};
        break;
    case AP_YZ:
        FSourceContour = turned ? std::vector<D3DVECTOR>{{0, 0, 0}, {0, 0, 2}, {0, 1, 2}, {0, 1, 0}}
                                : std::vector<D3DVECTOR>{{0, 0, 0}, {0, 0, 1}, {0, 2, 1}, {0, 2, 0}};
        break;
    case AP_XZ:
        FSourceContour = turned ? std::vector<D3DVECTOR>{{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {0, 0, 2}}
                                : std::vector<D3DVECTOR>{{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}};
        break;
    default:
        // AP_NONE or an unknown plane leaves the source outline empty, and the steps below still
        // run on it.
        break;
    }
    TDimension *previous = FThickness;
    NormalizeContour(true);
    CreateNode(false);
    // When the thickness moved to another axis, the old thickness dimension takes that axis's size
    // before the saved thickness overwrites it. With Y 0.016 as thickness and Z 0.6, a move to Z
    // ends with Y 0.6 and Z 0.016.
    if (previous != FThickness) previous->Assign(*FThickness);
    FThickness->Assign(copy);
    // Set after Assign, so the thickness ends up fixed whatever the copy brought with it.
    FThickness->FFixed = true;
}

// One routine serves reading and writing, so the order of the fields inside the block is the
// storage format.
int32_t TAssignPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TAssignPanel", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        // The real type is stored and kept; a stored 0 (older files) changes nothing.
        int8_t type = FType;
        // Read into a local: if FType were filled directly, SetType would see no difference,
        // return at once and leave the outline of the earlier type in place.
        m.Field(type);
        if (m.Reading() && type != AP_NONE) SetType(type);
    }));
}

// ---------------------------------------------------------------- plinth

TSoclePanel::TSettings &TSoclePanel::ClassSettings() const { return Defaults().Plinth; }

// Base settings come first, then this class's own fields; changing the order breaks stored data.
int32_t TSoclePanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSoclePanel::TSettings", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        m.Field(Recess);
        m.Field(Height);
    }));
}

// FRecess is the wanted setback behind the front border; the real Z offset is derived from it in
// BuildDependences.
TSoclePanel::TSoclePanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    FPanelKind = 8;
    MakeOutline(*this, {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}, 2, "WidthDim==SizeDim->z");
    FSize.X->SetRelative(1.0);
    FRecess = Member(sizes->Z);
    FName = TranslateText(QStringLiteral("Цоколь"));
    // The starting height is set before the handlers below are attached, so building a plinth does
    // not pass 0.03 through OnPlinthChanged into the class defaults.
    FSize.Y->SetAbsValue(0.03);
    for (TDimension *d : {FRecess.get(), FSize.Y}) {
        d->OnBeforeChange = [this](TDimension *d) { OnPlinthChanging(d); };
        d->OnAfterChange = [this](TDimension *d) { OnPlinthChanged(d); };
    }
}

// Runs before the value changes, so the undo record holds the old state. The mask passed here is
// the one SerializeUndoState tests.
void TSoclePanel::OnPlinthChanging(TDimension *d)
{
    if (d == FRecess.get() || d == FSize.Y) RecordPartChange(UndoKind, this, StateMask);
}

// The last recess or height given to a plinth becomes the class default, which ApplySettings hands
// to other plinths.
void TSoclePanel::OnPlinthChanged(TDimension *d)
{
    // A switched-off height keeps its value as the default: it reads 0 only while off.
    if (d == FSize.Y) ClassSettings().Height = d->HeldValue();
    else if (d == FRecess.get()) ClassSettings().Recess = d->HeldValue();
}

// Switching the height off along with the panel makes it read 0, so sizes computed from it close
// the gap, while the held value waits for the plinth to return.
void TSoclePanel::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    FSize.Y->SetEnabled(present);
}

void TSoclePanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    // A copy, not a reference: the assignments below run OnPlinthChanged, which writes into these
    // same class settings.
    const TSettings s = ClassSettings();
    FRecess->SetAbsValue(s.Recess);
    FSize.Y->SetAbsValue(s.Height);
}

// The expression for the Z offset limits the recess without changing FRecess. Here the limited
// value is written back, so the dimension shows what is really built. The bounds come from the
// last evaluation of the dependences, and a bound that is not finite is skipped.
void TSoclePanel::Update3D(TInfoFurnitureNode *parent)
{
    if (std::isfinite(FRecessMin) && FRecess->Value() < FRecessMin) FRecess->SetAbsValue(FRecessMin);
    // Tested last, so a cabinet too shallow for the plinth, where the maximum falls below 0, ends
    // at the maximum. The expression in BuildDependences resolves that case the same way.
    if (std::isfinite(FRecessMax) && FRecess->Value() > FRecessMax) FRecess->SetAbsValue(FRecessMax);
    TDependPanel::Update3D(parent);
}

// Ties length and position to the sides, the bottom and the front and back borders. Expressions
// are evaluated later, but the test of FBetweenSides is made now, so changing that flag needs a
// new build.
void TSoclePanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    Unfix({FSize.X, FOffset.X, FOffset.Z});
    FRecessMin = 0.0;
    TDependPanel *front = FCupboard->FPanels[TCupboard::BorderFront], *back = FCupboard->FPanels[TCupboard::BorderBack];
    TDependPanel *left = FCupboard->FPanels[TCupboard::SideLeft], *right = FCupboard->FPanels[TCupboard::SideRight];
    TBottomPanel *bottom = FCupboard->BottomPanel();
    // The plinth may go back until its rear face meets the back border: with the back at 0.55, the
    // front at 0 and a plinth 0.016 deep, the largest recess is 0.534.
    deps.AddValue(FRecessMax)->SetExpression(Diff(Diff(S(back->FOffset.Z), S(FSize.Z)), S(front->FOffset.Z)));
    deps.Add(*FSize.X)->SetExpression(Diff(Sum(S(right->FOffset.X), S(right->FSize.X)), S(left->FOffset.X)));
    // A bottom set between the sides puts the plinth there too. Sides 0.016 thick in a cabinet 0.8
    // wide leave 0.768, and the offset below starts 0.016 further right. The subtraction extends
    // the expression added just before it, so the two lines must stay together.
    if (bottom->FBetweenSides) deps.SubtractExpression(Sum(S(right->FSize.X), S(left->FSize.X)));
    deps.Add(*FOffset.X)->SetExpression(S(left->FOffset.X));
    if (bottom->FBetweenSides) deps.AddExpression(S(left->FSize.X));
    // The recess is limited inside the expression as well, so the position is right even before
    // Update3D corrects FRecess.
    deps.Add(*FOffset.Z)->SetExpression(
        Sum(Dependences::MakeMin(V(FRecessMax), Dependences::MakeMax(V(FRecessMin), S(FRecess))), S(front->FOffset.Z)));
}

int32_t TSoclePanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    // Without StateMask just the base state is handled. Both fields follow in the same order for
    // reading and writing.
    if (!(options & StateMask)) return n;
    n += FRecess->Serialize(cursor, mode);
    n += FSize.Y->Serialize(cursor, mode);
    return n;
}

int32_t TSoclePanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSoclePanel", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Dimension(m, FRecess.get(), DimensionsMask);
    }));
}

// ---------------------------------------------------------------- side bar

TSideBarPanel::TSettings &TSideBarPanel::ClassSettings() const { return Defaults().SideBar; }

int32_t TSideBarPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSideBarPanel::TSettings", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        m.Field(SizeY);
        m.Field(MoveY);
    }));
}

// FMoveY and FSizeY hold what was asked for; FOffset.Y and FSize.Y hold the limited results.
// Keeping the pairs apart lets the limits depend on the wishes without a circular expression.
TSideBarPanel::TSideBarPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    FPanelKind = 7;
    MakeOutline(*this, {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}, 2, "WidthDim==SizeDim->z");
    FThickness->SetAbsValue(0.016);
    FName = TranslateText(QStringLiteral("Царга"));
    FMoveY = Member(sizes->Y);
    FSizeY = Member(sizes->Y);
    for (TDimension *d : {FMoveY.get(), FSizeY.get()}) {
        // The undo record is taken before the change and the class default is updated after it,
        // from the new value.
        d->OnBeforeChange = [this](TDimension *) { RecordPartChange(UndoKind, this, StateMask); };
        d->OnAfterChange = [this](TDimension *d) {
            (d == FSizeY.get() ? ClassSettings().SizeY : ClassSettings().MoveY) = d->Value();
        };
    }
    CreateNode(false);
}

void TSideBarPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    // Copied because each assignment below writes its value back to the class settings through the
    // handler.
    const TSettings s = ClassSettings();
    FSizeY->SetAbsValue(s.SizeY);
    FMoveY->SetAbsValue(s.MoveY);
}

// Brings the wanted position and height within the limits last computed, so they agree with the
// bar as drawn. Corner cabinets, marked by FIsAngle, skip this step.
void TSideBarPanel::Update3D(TInfoFurnitureNode *parent)
{
    if (!FCupboard->FIsAngle) {
        Clamp(FMoveY.get(), FMinMoveY, FMaxMoveY, 0.0001);
        Clamp(FSizeY.get(), FMinSizeY, FMaxSizeY, 0.0001);
    }
    // Any earlier placement is dropped, so the bar is placed by its offsets alone when the base
    // class updates it.
    FPlacement = IdentityMatrix();
    TDependPanel::Update3D(parent);
}

// Position is limited first, from the wanted height, then the height from the resulting position.
// With borders at 0.1 and 0.7, a wanted height of 0.65 and move 0, the offset becomes 0.1 and the
// height 0.6.
void TSideBarPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    Unfix({FSize.X, FOffset.X, FOffset.Z});
    const auto border = [&](int slot) { return FCupboard->FPanels[slot]; };
    using Dependences::MakeMax;
    using Dependences::MakeMin;
    deps.AddValue(FMinMoveY)->SetExpression(S(border(TCupboard::BorderBottom)->FOffset.Y));
    // A bar taller than the opening would get a maximum below the minimum, so the maximum is
    // raised to the bottom border.
    deps.AddValue(FMaxMoveY)->SetExpression(MakeMax(Diff(S(border(TCupboard::BorderTop)->FOffset.Y), S(FSizeY)), V(FMinMoveY)));
    deps.AddValue(FMinSizeY)->SetExpression(C(0.01));
    // Uses the real offset, which itself rests on FSizeY and not on FSize.Y; that is what keeps
    // these expressions free of a loop.
    deps.AddValue(FMaxSizeY)->SetExpression(MakeMax(Diff(S(border(TCupboard::BorderTop)->FOffset.Y), S(FOffset.Y)), V(FMinSizeY)));
    // The lower limit is applied inside and the upper one outside, so the upper limit has the last
    // word.
    deps.Add(*FSize.Y)->SetExpression(MakeMin(V(FMaxSizeY), MakeMax(V(FMinSizeY), S(FSizeY))));
    deps.Add(*FOffset.Y)->SetExpression(MakeMin(V(FMaxMoveY), MakeMax(V(FMinMoveY), S(FMoveY))));
    deps.Add(*FSize.X)->SetExpression(Diff(S(border(TCupboard::BorderRight)->FOffset.X), S(border(TCupboard::BorderLeft)->FOffset.X)));
    deps.Add(*FOffset.X)->SetExpression(S(border(TCupboard::BorderLeft)->FOffset.X));
    // The bar's rear face lies against the back border, whatever its thickness.
    deps.Add(*FOffset.Z)->SetExpression(Diff(S(border(TCupboard::BorderBack)->FOffset.Z), S(FSize.Z)));
}

int32_t TSideBarPanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    // The wanted values are recorded, not the computed size and offset, since the latter follow
    // from them.
    if (!(options & StateMask)) return n;
    n += FSizeY->Serialize(cursor, mode);
    n += FMoveY->Serialize(cursor, mode);
    return n;
}

int32_t TSideBarPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSideBarPanel", 2, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        // Version 0 has no wanted values. They are then taken from the size and offset the base
        // class has just read, so an old bar keeps its place.
        if (m.Version() >= 1) {
            PartMemory::Dimension(m, FSizeY.get());
            PartMemory::Dimension(m, FMoveY.get());
        } else if (m.Reading()) {
            FSizeY->SetAbsValue(FSize.Y->Value());
            FMoveY->SetAbsValue(FOffset.Y->Value());
        }
        // Data older than version 2 leaves FBarType at its present value.
        if (m.Version() >= 2) m.Field(FBarType);
    }));
}

// ---------------------------------------------------------------- slats

int32_t TSlatPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Shared by the front and back slats, each of which keeps its own instance in the defaults.
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSlatPanel::TSettings", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Flag(m, Standing);
        m.Field(SlatWidth);
        m.Field(MoveZ);
    }));
}

TSlatBackPanel::TSettings &TSlatBackPanel::ClassSettings() const { return Defaults().SlatBack; }

TSlatFrontPanel::TSettings &TSlatFrontPanel::ClassSettings() const { return Defaults().SlatFront; }

TSlatPanel::TSettings *TSlatPanel::SlatSettings()
{
    // Null until the constructor body of the front or back class has run. While TSlatPanel is
    // being constructed, virtual calls cannot reach the derived class that supplies the settings,
    // so code used that early must accept null.
    return FConstructed ? static_cast<TSettings *>(GetClassSettings()) : nullptr;
}

TSlatPanel::TSlatPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    // Starting from the opposite state gets SetStanding past its early return, so the lying
    // outline and the thickness axis are set up.
    FStanding = true;
    SetStanding(false);
    FThickness->FFixed = true;
    FMoveZ = Member(sizes->Z);
    FSlatWidth = Member(sizes->Z);
    FSlatHeight = Member(sizes->Y);
    // Width and Z move are remembered as class defaults; a change of FSlatHeight is not, as it is
    // filled from the width.
    for (TDimension *d : {FMoveZ.get(), FSlatWidth.get(), FSlatHeight.get()})
        d->OnAfterChange = [this](TDimension *d) {
            TSettings *s = SlatSettings();
            if (!s) return;
            if (d == FSlatWidth.get()) s->SlatWidth = d->Value();
            else if (d == FMoveZ.get()) s->MoveZ = d->Value();
        };
    FName = TranslateText(QStringLiteral("Планка"));
    // FConstructed is still false here, so this starting width does not replace the remembered
    // default.
    FSlatWidth->SetAbsValue(0.05);
}

// Changes between a slat on edge, thin along Z, and one lying flat, thin along Y. The thickness
// value moves to the new axis, and the choice becomes the class default once the object is
// constructed.
void TSlatPanel::SetStanding(bool standing)
{
    if (standing == FStanding) return;
    FStanding = standing;
    if (GetNode()) {
        // A quarter turn about X, negative for standing and positive for lying, so changing over
        // and back cancels out.
        const float angle = static_cast<float>(standing ? -std::numbers::pi / 2 : std::numbers::pi / 2);
        D3DMATRIX turn = IdentityMatrix();
        turn._22 = std::cos(angle);
        turn._23 = std::sin(angle);
        turn._32 = -std::sin(angle);
        turn._33 = std::cos(angle);
        D3DMATRIX turned;
        // The product goes to a separate matrix because FOrientation is also one of the factors.
        MultiplyMatrix(turned, FOrientation, turn);
        FOrientation = turned;
    }
    FSourceContour.clear();
    TDimension saved;
    // Saved before FThickness is repointed. The axis that gives up the role gets its size later,
    // from the slat width or height in BuildDependences.
    saved.Assign(*FThickness);
    if (standing) {
        FThickness = FSize.Z;
        FSourceContour = {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    } else {
        FThickness = FSize.Y;
        FSourceContour = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {0, 0, 2}};
    }
    NormalizeContour(true);
    CreateNode(false);
    FThickness->Assign(saved);
    FThickness->FFixed = true;
    if (TSettings *s = SlatSettings()) s->Standing = FStanding;
}

void TSlatPanel::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    // Asks IsPresent() instead of trusting the argument, so the sizes follow the state the base
    // class really ended up with.
    FSize.Y->SetEnabled(IsPresent());
    FSize.Z->SetEnabled(IsPresent());
}

void TSlatPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    // Needs a fully constructed front or back slat, as SlatSettings() is null before that. The
    // copy keeps the values steady while the calls below write to the same settings.
    const TSettings s = *SlatSettings();
    FSlatWidth->SetAbsValue(s.SlatWidth);
    FMoveZ->SetAbsValue(s.MoveZ);
    // Set to the opposite on purpose, so SetStanding rebuilds the outline even when the slat
    // already stands as the settings ask.
    FStanding = !s.Standing;
    SetStanding(s.Standing);
}

// Common to both slats: length, height and the place under the cover. FOffset.Z is freed here but
// gets its expression in the derived classes.
void TSlatPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    // Both orientations use one width: a standing slat takes it as its height, copied each time
    // the dependences are built.
    FSlatHeight->SetAbsValue(FSlatWidth->Value());
    // Just the axis that is not the thickness is freed; the thickness stays fixed.
    Unfix({FSize.X, FStanding ? FSize.Y : FSize.Z, FOffset.X, FOffset.Y, FOffset.Z});
    TDependPanel *left = FCupboard->FPanels[TCupboard::BorderLeft], *right = FCupboard->FPanels[TCupboard::BorderRight];
    deps.Add(*FSize.X)->SetExpression(Diff(S(right->FOffset.X), S(left->FOffset.X)));
    if (FStanding) deps.Add(*FSize.Y)->SetExpression(S(FSlatHeight));
    else deps.Add(*FSize.Z)->SetExpression(S(FSlatWidth));
    deps.Add(*FOffset.X)->SetExpression(S(left->FOffset.X));
    // The top of the slat touches the underside of the cover. With the cover at 0.7, a lying slat
    // 0.016 thick starts at 0.684 and a standing one 0.05 high at 0.65.
    deps.Add(*FOffset.Y)->SetExpression(Diff(S(FCupboard->FPanels[TCupboard::Cover]->FOffset.Y), S(FSize.Y)));
}

int32_t TSlatPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSlatPanel", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Flag(m, FStanding);
        // The pointer cannot be stored, so it is chosen again from the flag just read, without the
        // turn and outline rebuild that SetStanding would bring.
        if (m.Reading()) FThickness = FStanding ? FSize.Z : FSize.Y;
        PartMemory::Dimension(m, FMoveZ.get(), DimensionsMask);
        PartMemory::Dimension(m, FSlatWidth.get(), DimensionsMask);
    }));
}

// Wraps the common slat data in a block with the caller's own name. The qualified call inside
// keeps to the base version, whatever override the object has.
int32_t TSlatPanel::SerializeAs(const char *block, TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, std::string_view(block), 0, [&](TInfoMemory &m) {
        m.Add(TSlatPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
}

TSlatBackPanel::TSlatBackPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TSlatPanel(cupboard, sizes, tree)
{
    // From here on SlatSettings() can reach this class's own defaults.
    FConstructed = true;
    FPanelKind = 5;
    FName = TranslateText(QStringLiteral("Планка задняя"));
}

// A corner cabinet is drawn without the back slat, but the choice itself is put back afterwards,
// so the stored state still says whether the slat was wanted.
void TSlatBackPanel::Update3D(TInfoFurnitureNode *parent)
{
    const bool present = IsPresent();
    if (FCupboard->FIsAngle) SetPresent(false);
    TDependPanel::Update3D(parent);
    FPresent = present;
}

void TSlatBackPanel::BuildDependences()
{
    TSlatPanel::BuildDependences();
    // FMoveZ counts from the back panel forwards: back 0.55, slat 0.05 deep and move 0.1 give an
    // offset of 0.4.
    FCupboard->FDependences.Add(*FOffset.Z)->SetExpression(
        Diff(Diff(S(FCupboard->FPanels[TCupboard::Back]->FOffset.Z), S(FSize.Z)), S(FMoveZ)));
}

TSlatFrontPanel::TSlatFrontPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TSlatPanel(cupboard, sizes, tree)
{
    FConstructed = true;
    FPanelKind = 4;
    FName = TranslateText(QStringLiteral("Планка передняя"));
}

void TSlatFrontPanel::Update3D(TInfoFurnitureNode *parent)
{
    // Writes the limited move back, so FMoveZ shows where the slat really is. The finite test
    // skips a result not yet computed.
    if (std::isfinite(FEffectiveMoveZ) && FMoveZ->Value() != FEffectiveMoveZ) FMoveZ->SetAbsValue(FEffectiveMoveZ);
    TDependPanel::Update3D(parent);
}

// Places the slat behind the left side's front edge, but far enough back to clear the fronts that
// cover it. The list of fronts is read while building, so adding or removing one needs a new
// build.
void TSlatFrontPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    TDependPanel *cover = FCupboard->FPanels[TCupboard::Cover];
    if (FCupboard->FIsAngle) {
        deps.Add(*FOffset.X)->SetExpression(Dependences::Const<double, float>(0.0f));
        deps.Add(*FOffset.Y)->SetExpression(Diff(S(cover->FOffset.Y), S(FSize.Y)));
        deps.Add(*FOffset.Z)->SetExpression(Dependences::Const<double, float>(0.0f));
        // FSizeAngle goes in as a constant, so changing it takes effect when the dependences are
        // built again.
        deps.Add(*FSize.X)->SetExpression(C(FCupboard->FSizeAngle));
        deps.Add(FStanding ? *FSize.Y : *FSize.Z)->SetExpression(S(FSlatWidth));
        return;
    }
    TSlatPanel::BuildDependences();
    TDependPanel *left = FCupboard->FPanels[TCupboard::SideLeft];
    // These values are held by the dependences object, because the expressions refer to them after
    // this function has returned; locals would be gone by then.
    double &base = deps.NewValue();
    deps.AddValue(base)->SetExpression(S(left->FOffset.Z));
    double *running = &deps.NewValue();
    deps.AddValue(*running)->SetExpression(V(base));
    // How far the fronts overlapping the slat (by more than 0.001 across) reach back.
    const auto &fronts = FCupboard->Interior().Fronts;
    for (const TCupboard::TInterior::TFront &front : fronts ? fronts(FCupboard) : std::vector<TCupboard::TInterior::TFront>{}) {
        TDependPanel *f = front.Part;
        // Entries without a part are passed over, and so is a front that lists this slat among its
        // bounds, so it is not measured against its own boundary.
        if (!f || std::find(front.Bounds.begin(), front.Bounds.end(), this) != front.Bounds.end()) continue;
        constexpr double e = 0.0005;
        double &overlaps = deps.NewValue();
        // Four comparisons test overlap in X and Y, with each edge drawn in by 0.0005. A slat
        // starting at 0.016 and a front ending at 0.0168 compare as 0.0165 against 0.0163 and do
        // not overlap.
        deps.AddValue(overlaps)->SetExpression(Dependences::MakeAnd(
            Dependences::MakeAnd(Dependences::MakeLess(Sum(S(FOffset.X), C(e)), Diff(Sum(S(f->FOffset.X), S(f->FSize.X)), C(e))),
                                 Dependences::MakeLess(Sum(S(FOffset.Y), C(e)), Diff(Sum(S(f->FOffset.Y), S(f->FSize.Y)), C(e)))),
            Dependences::MakeAnd(Dependences::MakeBigger(Diff(Sum(S(FOffset.X), S(FSize.X)), C(e)), Sum(S(f->FOffset.X), C(e))),
                                 Dependences::MakeBigger(Diff(Sum(S(FOffset.Y), S(FSize.Y)), C(e)), Sum(S(f->FOffset.Y), C(e))))));
        double &reach = deps.NewValue();
        // A front that does not overlap contributes the lowest float, which the maximum ignores,
        // leaving the reach found so far.
        deps.AddValue(reach)->SetExpression(Dependences::MakeMax(
            V(*running), Dependences::MakeIf(V(overlaps), Sum(S(f->FOffset.Z), S(f->FSize.Z)),
                                             Dependences::Const<double, float>(-3.4028235e+38f))));
        // The next front builds on this maximum, so the last link of the chain holds the result
        // for all of them.
        running = &reach;
    }
    // Turned into a distance from the left side's front edge. The chain starts at that edge, so
    // the result is 0 with no overlapping front and cannot be negative.
    deps.AddValue(FFrontReach)->SetExpression(Diff(V(*running), V(base)));
    deps.AddValue(FFreeDepth)->SetExpression(Diff(S(FCupboard->FPanels[TCupboard::Back]->FOffset.Z), S(left->FOffset.Z)));
    // Fronts reaching 0.018 turn a wanted move of 0.01 into 0.018. The free depth is applied last
    // and so wins over the fronts.
    deps.AddValue(FEffectiveMoveZ)->SetExpression(
        Dependences::MakeMin(V(FFreeDepth), Dependences::MakeMax(S(FMoveZ), V(FFrontReach))));
    deps.Add(*FOffset.Z)->SetExpression(Sum(S(left->FOffset.Z), V(FEffectiveMoveZ)));
}

// ---------------------------------------------------------------- legs

TLegsPanel::TSettings &TLegsPanel::ClassSettings() const { return Defaults().Legs; }

int32_t TLegsPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TLegsPanel::TSettings", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        m.Field(Height);
        m.Field(LegWidth);
        m.Field(LegDepth);
        m.Field(InsetZ);
        m.Field(InsetX);
    }));
}

// The panel stands for the whole leg area, while four assign panels, owned here and deleted in the
// destructor, are the legs themselves.
TLegsPanel::TLegsPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    for (TAssignPanel *&leg : FLegs) leg = new TAssignPanel(cupboard, sizes, TAssignPanel::AP_XZ, tree);
    FName = TranslateText(QStringLiteral("Ножки"));
    FPresent = true;
    FHeight = Member(sizes->Y);
}

TLegsPanel::~TLegsPanel()
{
    for (TAssignPanel *leg : FLegs) delete leg;
}

void TLegsPanel::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    for (TAssignPanel *leg : FLegs) leg->SetPresent(present);
}

void TLegsPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    // Copied, because the four setters below write back to the class settings.
    const TSettings s = ClassSettings();
    FHeight->SetAbsValue(s.Height);
    SetLegWidth(s.LegWidth);
    SetLegDepth(s.LegDepth);
    SetInsetZ(s.InsetZ);
    SetInsetX(s.InsetX);
}

void TLegsPanel::SetPlateMaterial(const QString &name)
{
    TDependPanel::SetPlateMaterial(name);
    for (TAssignPanel *leg : FLegs) leg->SetPlateMaterial(name);
}

// Equal values return early; otherwise all four legs and the class default change together, which
// lets Update3D measure any leg by the first one.
void TLegsPanel::SetLegWidth(double v)
{
    if (v == FLegWidth) return;
    FLegWidth = v;
    for (TAssignPanel *leg : FLegs) leg->FSize.X->SetAbsValue(v);
    ClassSettings().LegWidth = v;
}

void TLegsPanel::SetLegDepth(double v)
{
    if (v == FLegDepth) return;
    FLegDepth = v;
    for (TAssignPanel *leg : FLegs) leg->FSize.Z->SetAbsValue(v);
    ClassSettings().LegDepth = v;
}

// Just stores the inset; the legs move at the next Update3D.
void TLegsPanel::SetInsetZ(double v)
{
    if (v == FInsetZ) return;
    FInsetZ = v;
    ClassSettings().InsetZ = v;
}

void TLegsPanel::SetInsetX(double v)
{
    if (v == FInsetX) return;
    FInsetX = v;
    ClassSettings().InsetX = v;
}

// Hands the computed area on to the legs and updates those instead of a node of its own. A height
// of 0 switches the legs off, and nothing here switches them on again.
void TLegsPanel::Update3D(TInfoFurnitureNode *parent)
{
    if (FSize.Y->Value() == 0.0) SetPresent(false);
    for (TAssignPanel *leg : FLegs) leg->FSize.Y->SetAbsValue(FSize.Y->Value());
    for (TAssignPanel *leg : FLegs) leg->FOffset.Y->SetAbsValue(FOffset.Y->Value());
    // Legs 0 and 3 take opposite corners and are placed first, since legs 1 and 2 borrow their
    // coordinates from them. For an area 0.8 wide, inset 0.05 and legs 0.04 wide, leg 0 starts at
    // 0.05 and leg 3 at 0.71 from the left edge.
    TAssignPanel *l0 = FLegs[0], *l1 = FLegs[1], *l2 = FLegs[2], *l3 = FLegs[3];
    l0->FOffset.X->SetAbsValue(FOffset.X->Value() + FInsetX);
    l0->FOffset.Z->SetAbsValue(FOffset.Z->Value() + FInsetZ);
    l3->FOffset.X->SetAbsValue(FOffset.X->Value() + FSize.X->Value() - FInsetX - l0->FSize.X->Value());
    l3->FOffset.Z->SetAbsValue(FOffset.Z->Value() + FSize.Z->Value() - FInsetZ - l0->FSize.Z->Value());
    l1->FOffset.X->SetAbsValue(l3->FOffset.X->Value());
    l1->FOffset.Z->SetAbsValue(l0->FOffset.Z->Value());
    l2->FOffset.X->SetAbsValue(l0->FOffset.X->Value());
    l2->FOffset.Z->SetAbsValue(l3->FOffset.Z->Value());
    for (TAssignPanel *leg : FLegs) leg->Update3D(parent);
}

void TLegsPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    Unfix({FSize.X, FSize.Y, FSize.Z, FOffset.X, FOffset.Y, FOffset.Z});
    TDependPanel *bottom = FCupboard->FPanels[TCupboard::Bottom], *plinth = FCupboard->FPanels[TCupboard::Plinth];
    deps.Add(*FSize.X)->SetExpression(S(bottom->FSize.X));
    deps.Add(*FOffset.X)->SetExpression(S(bottom->FOffset.X));
    // The leg area begins behind the plinth, so the two do not share space.
    deps.Add(*FOffset.Z)->SetExpression(Sum(S(plinth->FOffset.Z), S(plinth->FSize.Z)));
    // Reaches from that start to the rear edge of the bottom; moving the plinth back therefore
    // shortens the area.
    deps.Add(*FSize.Z)->SetExpression(Diff(Sum(S(bottom->FOffset.Z), S(bottom->FSize.Z)), S(FOffset.Z)));
    // The height is the bottom's own distance from Y 0; FHeight plays no part in this expression.
    deps.Add(*FSize.Y)->SetExpression(S(bottom->FOffset.Y));
    deps.Add(*FOffset.Y);
}

void TLegsPanel::SelectNode()
{
    for (TAssignPanel *leg : FLegs) leg->SelectNode();
}

// Bounds of the whole leg area, not of the single legs: the insets are not taken off.
void TLegsPanel::GetUpperCorner(D3DVECTOR &out)
{
    out = {static_cast<float>(FOffset.X->Value() + FSize.X->Value()), static_cast<float>(FOffset.Y->Value() + FSize.Y->Value()),
           static_cast<float>(FOffset.Z->Value() + FSize.Z->Value())};
}

void TLegsPanel::GetLowerCorner(D3DVECTOR &out)
{
    out = {static_cast<float>(FOffset.X->Value()), static_cast<float>(FOffset.Y->Value()), static_cast<float>(FOffset.Z->Value())};
}

int32_t TLegsPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TLegsPanel", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        for (TAssignPanel *leg : FLegs) m.Add(leg->Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Dimension(m, FHeight.get(), DimensionsMask);
        // The values pass through locals so that the setters can spot a difference after reading
        // and pass it to the legs. When writing, nothing differs and the setters return at once.
        double values[4] = {FLegWidth, FLegDepth, FInsetZ, FInsetX};
        for (double &v : values) m.Field(v, DimensionsMask);
        SetLegWidth(values[0]);
        SetLegDepth(values[1]);
        SetInsetZ(values[2]);
        SetInsetX(values[3]);
    }));
}

// ---------------------------------------------------------------- borders

void TBorderPanel::BuildDependences()
{
    // Sides 0 and 1 lie across X, 2 and 3 across Y, 4 and 5 across Z.
    static const int axes[6] = {0, 0, 1, 1, 2, 2};
    const int axis = axes[FSide];
    // A border is a plane without thickness, so its offset alone marks the limit of the inner
    // space that other parts refer to.
    FSize.Axis(axis)->SetAbsValue(0);
    FOffset.Axis(axis)->FFixed = false;
    TDeps &deps = FCupboard->FDependences;
    auto *dep = deps.Add(*FOffset.Axis(axis));
    TDependPanel *left = FCupboard->FPanels[TCupboard::SideLeft], *right = FCupboard->FPanels[TCupboard::SideRight];
    switch (FSide) {
    case 0:
        dep->SetExpression(Sum(S(left->FOffset.X), S(left->FSize.X)));
        break;
    case 1:
        // The width cancels out, leaving the inner face of the right side.
        dep->SetExpression(Diff(Sum(S(right->FOffset.X), S(right->FSize.X)), S(right->FSize.X)));
        break;
    case 2:
        dep->SetExpression(S(FCupboard->FPanels[TCupboard::Cover]->FOffset.Y));
        break;
    case 3: {
        TDependPanel *bottom = FCupboard->FPanels[TCupboard::Bottom];
        // The upper face of the bottom; the cover, back and left-side cases likewise use the face
        // that looks into the cabinet.
        dep->SetExpression(Sum(S(bottom->FOffset.Y), S(bottom->FSize.Y)));
        break;
    }
    case 4:
        dep->SetExpression(S(FCupboard->FPanels[TCupboard::Back]->FOffset.Z));
        break;
    default:
        dep->SetExpression(S(FCupboard->CoverPanel()->FOverhangFront));
        // Outside corner cabinets the front border lies further in by the depth of the fronts.
        // This extends the expression set one line above.
        if (!FCupboard->FIsAngle) deps.AddExpression(S(FCupboard->FPanels[TCupboard::Fronts]->FSize.Z));
        break;
    }
}
