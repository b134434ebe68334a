// The cover and the back panels.
#include "cupboard/PartHelpers.h"
#include "cupboard/PartDefaults.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <cmath>

using namespace InfoFurniture;
using namespace PartHelpers;

// ---------------------------------------------------------------- cover

TCoverPanel::TSettings &TCoverPanel::ClassSettings() const { return Defaults().Cover; }

// The order of the calls in the lambda is the stored layout, and it serves both reading and
// writing. A new setting therefore goes at the end, under a higher block version, or settings
// already stored would be read shifted.
int32_t TCoverPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TCoverPanel::TSettings", 1, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Flag(m, Inset);
        m.Field(OverhangLeft);
        m.Field(OverhangRight);
        m.Field(OverhangBack);
        m.Field(OverhangFront);
        // Version 0 ends before this field; reading such a block leaves FrontOffset as it was.
        if (m.Version() >= 1) m.Field(FrontOffset);
    }));
}

TCoverPanel::TCoverPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    FPanelKind = 1;
    // Each corner has y 0, so the board lies flat in x and z and its thickness runs along y.
    MakeOutline(*this, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}}, 1, "WidthDim==SizeDim->y");
    // Starting values only: BuildDependences later unfixes these three dimensions and ties them to
    // the cabinet by expressions.
    FSize.X->SetRelative(1.0);
    FSize.Z->SetRelative(1.0);
    FOffset.Y->SetRelative(1.0);
    FOverhangLeft = Member(sizes->X);
    FOverhangRight = Member(sizes->X);
    FOverhangBack = Member(sizes->Z);
    FOverhangFront = Member(sizes->Z);
    FExtraOverhang1 = Member(sizes->Z);
    FExtraOverhang2 = Member(sizes->Z);
    FFrontOffset = Member(sizes->Z);
    FExtraOffset = Member(sizes->Z);
    // The two extra overhangs are left out here, so a change of theirs runs neither callback
    // below.
    TDimension *recorded[] = {FOverhangLeft.get(), FOverhangRight.get(), FOverhangBack.get(),
                              FOverhangFront.get(), FFrontOffset.get(), FExtraOffset.get()};
    for (TDimension *d : recorded) {
        d->OnBeforeChange = [this](TDimension *) { Changing(this, UndoKind, true); };
        // Switched-off values stay the defaults: they read 0 only while off.
        d->OnAfterChange = [this](TDimension *d) {
            TSettings &s = ClassSettings();
            // The changed dimension is told by its address. FExtraOffset matches no branch: it has
            // no default to keep and only fires the change event.
            if (d == FOverhangLeft.get()) s.OverhangLeft = d->HeldValue();
            else if (d == FOverhangRight.get()) s.OverhangRight = d->HeldValue();
            else if (d == FOverhangBack.get()) s.OverhangBack = d->HeldValue();
            else if (d == FOverhangFront.get()) s.OverhangFront = d->HeldValue();
            else if (d == FFrontOffset.get()) s.FrontOffset = d->HeldValue();
            FireAfterChange(this, ChangeState);
        };
    }
    PrefixNames(*this, TranslateText(QStringLiteral("Крышка")) + QLatin1Char(' '));
    FName = TranslateText(QStringLiteral("Крышка"));
}

// Overhangs belong to an overlaid cover and front offsets to an inset one, so at most one group is
// on; without a cover both are off. Since a switched-off dimension reads 0, BuildDependences can
// put both FOverhangFront and FFrontOffset into one expression without asking which kind of cover
// it is.
void TCoverPanel::Enable()
{
    const bool overlay = !FInset && IsPresent(), inset = FInset && IsPresent();
    for (TDimension *d : {FOverhangLeft.get(), FOverhangRight.get(), FOverhangBack.get(), FOverhangFront.get()})
        d->SetEnabled(overlay);
    FFrontOffset->SetEnabled(inset);
    FExtraOffset->SetEnabled(inset);
}

void TCoverPanel::SetPresent(bool present)
{
    // The base goes first because Enable and the lines after it ask IsPresent() for the new state.
    TDependPanel::SetPresent(present);
    Enable();
    FExtraOverhang1->SetEnabled(!FInset && IsPresent());
    FExtraOverhang2->SetEnabled(!FInset && IsPresent());
}

void TCoverPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    const TSettings s = ClassSettings(); // the setters below write back into it
    // Set to the opposite on purpose: SetInset returns at once when nothing changes, and the
    // dimensions would then keep whatever enabling they had. With s.Inset false, FInset becomes
    // true here and SetInset(false) runs in full.
    FInset = !s.Inset;
    SetInset(s.Inset);
    FOverhangLeft->SetAbsValue(s.OverhangLeft);
    FOverhangRight->SetAbsValue(s.OverhangRight);
    FOverhangBack->SetAbsValue(s.OverhangBack);
    FOverhangFront->SetAbsValue(s.OverhangFront);
    FFrontOffset->SetAbsValue(s.FrontOffset);
}

void TCoverPanel::SetInset(bool inset)
{
    if (inset == FInset) return;
    // The undo record must come before FInset changes, so that it holds the old state. Enable and
    // the new class default follow, and only then are the listeners told, so they find the
    // dimensions already switched.
    RecordPartChange(UndoKind, this, StateMask);
    FireBeforeChange(this, ChangeState);
    FInset = inset;
    Enable();
    ClassSettings().Inset = FInset;
    FireAfterChange(this, ChangeState);
}

// SubtractExpression and AddExpression name no dimension: they extend the dependency added last.
// Each must stay right behind the Add it belongs to, or its term lands in another dimension's
// rule.
void TCoverPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    Unfix({FOffset.X, FOffset.Y, FOffset.Z, FSize.X, FSize.Z});
    TDependPanel *front = FCupboard->FPanels[TCupboard::BorderFront];
    TDependPanel *fronts = FCupboard->FPanels[TCupboard::Fronts];
    TDependPanel *left = FCupboard->FPanels[TCupboard::SideLeft], *right = FCupboard->FPanels[TCupboard::SideRight];
    TBackPanel *back = FCupboard->BackPanel();
    // The cover's upper face is level with the cabinet's height: 2.0 high with a board of 0.016
    // puts the offset at 1.984.
    deps.Add(*FOffset.Y)->SetExpression(Diff(S(FSizes->Y.Main()), S(FSize.Y)));
    // An overhang moves the front edge out and a front offset moves it in. With the front border
    // at 0, an overhang of 0.02 gives -0.02, and an inset cover with an offset of 0.02 gives 0.02.
    deps.Add(*FOffset.Z)->SetExpression(Sum(Diff(S(front->FOffset.Z), S(FOverhangFront)), S(FFrontOffset)));
    deps.Add(*FSize.Z)->SetExpression(Diff(Diff(S(FSizes->Z.Main()), S(fronts->FSize.Z)), S(FFrontOffset)));
    // With no back overhang the cover stops short of an overlaid back, which then rises to full
    // height; TBackPanel::BuildDependences holds the other half of this rule. The overhang is
    // tested while the rules are built, not inside the expression, so going from 0 to another
    // value takes effect only when they are built again.
    if (!back->FInset && FOverhangBack->Value() == 0) deps.SubtractExpression(S(back->FSize.Z));
    deps.Add(*FSize.X)->SetExpression(S(FSizes->X.Main()));
    // An inset cover fits between the sides: a width of 0.8 with sides of 0.016 leaves 0.768,
    // starting at X 0.016 by the last rule below.
    if (FInset) deps.SubtractExpression(Sum(S(right->FSize.X), S(left->FSize.X)));
    deps.Add(*FOffset.X);
    if (FInset) deps.AddExpression(S(left->FSize.X));
}

int32_t TCoverPanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    const bool reading = (mode & MEMORY_READ) != 0;
    if (reading) FireBeforeChange(this, ChangeState);
    if (options & StateMask) {
        // Read into a local and passed through SetInset, because writing FInset directly would
        // leave the dimensions enabled for the old kind of cover. When writing, the local just
        // carries the current value.
        bool inset = FInset;
        n += PartMemory::Flag(cursor, mode, inset);
        if (reading) SetInset(inset);
        // This order is the layout of the undo record and has to be the same for writing and
        // reading.
        for (TDimension *d : {FOverhangLeft.get(), FOverhangRight.get(), FOverhangBack.get(), FOverhangFront.get(),
                              FFrontOffset.get(), FExtraOffset.get()})
            n += d->Serialize(cursor, mode);
    }
    if (reading) FireAfterChange(this, ChangeState);
    return n;
}

int32_t TCoverPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TCoverPanel", 2, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        bool inset = FInset;
        PartMemory::Flag(m, inset, 0x2);
        if (m.Reading()) SetInset(inset);
        for (TDimension *d : {FOverhangLeft.get(), FOverhangRight.get(), FOverhangBack.get(), FOverhangFront.get()})
            PartMemory::Dimension(m, d, DimensionsMask);
        // Version 0 blocks end after the four overhangs, version 1 adds the two front offsets and
        // version 2 the extra overhangs. Dimensions an older block lacks are not touched by
        // reading it.
        if (m.Version() >= 1) {
            PartMemory::Dimension(m, FFrontOffset.get(), DimensionsMask);
            PartMemory::Dimension(m, FExtraOffset.get(), DimensionsMask);
        }
        if (m.Version() >= 2) {
            PartMemory::Dimension(m, FExtraOverhang1.get(), DimensionsMask);
            PartMemory::Dimension(m, FExtraOverhang2.get(), DimensionsMask);
        }
    }));
}

// ---------------------------------------------------------------- back panels

TBackPanel::TSettings &TBackPanel::ClassSettings() const { return Defaults().Back; }

int32_t TBackPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBackPanel::TSettings", 2, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Flag(m, Inset);
        m.Field(BackOffset);
        // Version 0 holds only the inset flag and the back offset, version 1 adds the groove and
        // version 2 the gaps. Reading an older block leaves the later settings at their present
        // values.
        if (m.Version() >= 1) {
            PartMemory::Flag(m, Groove);
            m.Field(GrooveWidth);
            m.Field(GrooveDepth);
            PartMemory::Flag(m, Rabbet);
        }
        if (m.Version() >= 2) {
            m.Field(GapLeft);
            m.Field(GapRight);
            m.Field(GapBottom);
            m.Field(GapTop);
        }
    }));
}

TBackPanel::TBackPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    FPanelKind = 12;
    // Each corner has z 0, so the board stands upright in x and y with its thickness along z.
    MakeOutline(*this, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}}, 2, "WidthDim==SizeDim->z");
    FSize.X->SetRelative(1.0);
    FSize.Y->SetRelative(1.0);
    FBackOffset = Member(sizes->Z);
    FGapRight = Member(sizes->X);
    FGapLeft = Member(sizes->X);
    FGapTop = Member(sizes->Y);
    FGapBottom = Member(sizes->Y);
    // Zeroed before the callbacks below are attached; afterwards the same calls could record an
    // undo step and overwrite the class defaults with zeros.
    for (TDimension *d : {FGapRight.get(), FGapLeft.get(), FGapTop.get(), FGapBottom.get()}) d->SetAbsValue(0);
    for (TDimension *d : {FBackOffset.get(), FGapRight.get(), FGapLeft.get(), FGapTop.get(), FGapBottom.get()}) {
        d->OnBeforeChange = [this](TDimension *) { RecordPartChange(UndoKind, this, StateMask); };
        d->OnAfterChange = [this](TDimension *) {
            // A change of one dimension stores all five. HeldValue keeps the chosen back offset as
            // the default even while an overlaid back has it switched off.
            TSettings &s = ClassSettings();
            s.BackOffset = FBackOffset->HeldValue();
            s.GapRight = FGapRight->HeldValue();
            s.GapLeft = FGapLeft->HeldValue();
            s.GapTop = FGapTop->HeldValue();
            s.GapBottom = FGapBottom->HeldValue();
        };
    }
    FName = TranslateText(QStringLiteral("Стенка задняя"));
}

void TBackPanel::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    // Only the back offset depends on the inset state here. The gaps need no switching, as
    // BuildDependences uses them for an overlaid back alone.
    FBackOffset->SetEnabled(FInset && IsPresent());
}

void TBackPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    // This has to be a copy. The callback of FBackOffset writes all five held values to the class
    // settings, so through a reference a default GapRight of 0.003 would be replaced by the part's
    // own old gap before its line is reached.
    const TSettings s = ClassSettings();
    FInset = !s.Inset;
    SetInset(s.Inset);
    FBackOffset->SetAbsValue(s.BackOffset);
    FGapRight->SetAbsValue(s.GapRight);
    FGapLeft->SetAbsValue(s.GapLeft);
    FGapTop->SetAbsValue(s.GapTop);
    FGapBottom->SetAbsValue(s.GapBottom);
    FGroove = s.Groove;
    FGrooveWidth = s.GrooveWidth;
    FGrooveDepth = s.GrooveDepth;
    FRabbet = s.Rabbet;
}

void TBackPanel::SetInset(bool inset)
{
    if (inset == FInset) return;
    RecordPartChange(UndoKind, this, StateMask);
    FInset = inset;
    FBackOffset->SetEnabled(FInset && IsPresent());
    ClassSettings().Inset = FInset;
}

void TBackPanel::Update3D(TInfoFurnitureNode *parent)
{
    const D3DMATRIX placement = FPlacement;
    // Only an inset back of a cabinet without a corner is widened, as an overlaid one lies behind
    // the carcass and enters no groove.
    if (FGroove && FInset && !FCupboard->FIsAngle && FGrooveDepth != 0) {
        // The box o .. o + s grows by d into every groove it sits in: x on both sides, y at the
        // top under a cover and at the foot over a bottom.
        const double d = FGrooveDepth;
        const double below = FCupboard->FPanels[TCupboard::Bottom]->IsPresent() ? d : 0;
        const double above = FCupboard->FPanels[TCupboard::Cover]->IsPresent() ? d : 0;
        const double ox = FOffset.X->Value(), sx = FSize.X->Value(), oy = FOffset.Y->Value(), sy = FSize.Y->Value();
        D3DMATRIX widen = IdentityMatrix();
        // A zero size would divide by zero below; the matrix then stays the identity and the
        // placement is unchanged.
        if (sx != 0 && sy != 0) {
            // Scaling works from the origin, not from the board's edge, so the shift in _41 brings
            // the edge back to ox - d. With ox 0.016, sx 0.768 and d 0.008 the factor is 0.784 /
            // 0.768 and the board runs from 0.008 to 0.792, which is 0.008 into each side.
            widen._11 = static_cast<float>((sx + 2 * d) / sx);
            // The height grows at both ends, but only the part below moves the lower edge, so _42
            // uses below alone.
            widen._22 = static_cast<float>((sy + below + above) / sy);
            widen._41 = static_cast<float>(ox - d - ox * widen._11);
            widen._42 = static_cast<float>(oy - below - oy * widen._22);
        }
        MultiplyMatrix(FPlacement, widen, placement);
    }
    // The second back of a cabinet without a corner is hidden for the update only: neither its
    // own choice nor the class's default (which the main back shares) follows the hiding.
    const bool present = IsPresent(), defaultPresence = ClassSettings().Presence;
    // FPresent and the default are put back directly, since SetPresent would run its side effects
    // once more.
    const auto restore = [&] {
        FPlacement = placement;
        FPresent = present;
        ClassSettings().Presence = defaultPresence;
    };
    if (!FCupboard->FIsAngle && this != FCupboard->FPanels[TCupboard::Back]) SetPresent(false);
    // The restore must also happen when the update throws: a placement left widened would be the
    // starting point of the next call and be widened again.
    try {
        TDependPanel::Update3D(parent);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TBackPanel::UpdateFittings()
{
    TDependPanel::UpdateFittings();
    // Without a node there are no faces to pair, and the calls below work on FNode.
    if (!GetNode()) return;
    RefreshAnalysis(FNode);
    // These are the four parts the back's edges can meet. Both analyses of a pair are refreshed
    // before its joints are looked for, and a slot that is empty or has no node is passed over.
    for (int slot : {TCupboard::Cover, TCupboard::SideLeft, TCupboard::SideRight, TCupboard::Bottom})
        if (TDependPanel *face = FCupboard->FPanels[slot]; face && face->GetNode()) {
            RefreshAnalysis(face->FNode);
            InfoJoints::AnalysePairJoints(face->FNode, FNode);
        }
    // The call is made without a groove too, with the flag false; an overlaid back counts as
    // having none.
    MarkGrooves(FNode, FGroove && FInset, FGrooveWidth, FGrooveDepth, FRabbet);
}

void TBackPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    Unfix({FSize.X, FSize.Y, FSize.Z, FOffset.X, FOffset.Y, FOffset.Z});
    TDependPanel *left = FCupboard->FPanels[TCupboard::SideLeft], *right = FCupboard->FPanels[TCupboard::SideRight];
    TDependPanel *bottom = FCupboard->FPanels[TCupboard::Bottom];
    TCoverPanel *cover = FCupboard->CoverPanel();
    // Measured over the outer faces of the sides. For 0.8 with sides of 0.016, an inset back gets
    // 0.768, while an overlaid one with gaps of 0.002 gets 0.796.
    deps.Add(*FSize.X)->SetExpression(Diff(Sum(S(right->FOffset.X), S(right->FSize.X)), S(left->FOffset.X)));
    if (FInset) deps.SubtractExpression(Sum(S(right->FSize.X), S(left->FSize.X)));
    else deps.SubtractExpression(Sum(S(FGapRight), S(FGapLeft)));
    // The height counts from the underside of the bottom. With a cabinet of 2.0, a bottom at 0.1
    // and boards of 0.016, an overlaid back without gaps takes 1.9 and an inset one 1.868.
    deps.Add(*FSize.Y)->SetExpression(Diff(S(FSizes->Y.Main()), S(bottom->FOffset.Y)));
    if (FInset) {
        deps.SubtractExpression(Sum(S(bottom->FSize.Y), S(cover->FSize.Y)));
    } else {
        // A cover that overhangs at the back lies over the back's upper edge, so the back ends
        // below it. At 0 the cover gives way instead and the back keeps the full height.
        if (cover->FOverhangBack->Value() != 0) deps.SubtractExpression(S(cover->FSize.Y));
        deps.SubtractExpression(Sum(S(FGapTop), S(FGapBottom)));
    }
    deps.Add(*FOffset.X)->SetExpression(S(left->FOffset.X));
    deps.AddExpression(FInset ? S(left->FSize.X) : S(FGapLeft));
    deps.Add(*FOffset.Y)->SetExpression(S(bottom->FOffset.Y));
    deps.AddExpression(FInset ? S(bottom->FSize.Y) : S(FGapBottom));
    // The inset back lies in front of the bottom's rear edge. With that edge at 0.5, a back offset
    // of 0.01 and a board of 0.004, it starts at 0.486. For an overlaid back the offset is off and
    // reads 0, and the thickness added below cancels the one subtracted here, so it starts at 0.5.
    deps.Add(*FOffset.Z)->SetExpression(
        Diff(Diff(Sum(S(bottom->FOffset.Z), S(bottom->FSize.Z)), S(FBackOffset)), S(FSize.Z)));
    if (!FInset) deps.AddExpression(S(FSize.Z));
}

int32_t TBackPanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    if (!(options & StateMask)) return n;
    bool inset = FInset;
    n += PartMemory::Flag(cursor, mode, inset);
    // Switches FBackOffset on or off for the restored kind of back before its own value is read in
    // the loop.
    if (mode & MEMORY_READ) SetInset(inset);
    for (TDimension *d : {FBackOffset.get(), FGapRight.get(), FGapLeft.get(), FGapTop.get(), FGapBottom.get()})
        n += d->Serialize(cursor, mode);
    n += PartMemory::Flag(cursor, mode, FGroove);
    n += PartMemory::Value(cursor, mode, FGrooveWidth);
    n += PartMemory::Value(cursor, mode, FGrooveDepth);
    n += PartMemory::Flag(cursor, mode, FRabbet);
    return n;
}

int32_t TBackPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBackPanel", 2, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        // Starts from the present state, so if the flag is not read SetInset sees no change and
        // returns.
        bool inset = FInset;
        PartMemory::Flag(m, inset, 0x2);
        if (m.Reading()) SetInset(inset);
        PartMemory::Dimension(m, FBackOffset.get(), DimensionsMask);
        // Gaps came with version 1 and the groove with version 2; what an older block lacks keeps
        // its present value in the part.
        if (m.Version() >= 1)
            for (TDimension *d : {FGapRight.get(), FGapLeft.get(), FGapTop.get(), FGapBottom.get()})
                PartMemory::Dimension(m, d, DimensionsMask);
        if (m.Version() >= 2) {
            PartMemory::Flag(m, FGroove);
            m.Field(FGrooveWidth);
            m.Field(FGrooveDepth);
            PartMemory::Flag(m, FRabbet);
        }
    }));
}
