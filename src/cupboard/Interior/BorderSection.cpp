// Partitions and shelves of a section, and the section-level partition settings.
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/PartHelpers.h"

using namespace InfoFurniture;
using namespace PartHelpers;

namespace {
// Checks inside the base class initialiser, since the section is dereferenced there, before the
// constructor's body could test it.
TSectionCupboard *CheckedSection(TSectionCupboard *section)
{
    NK_CHECK_TEXT(section != nullptr, "Sect != NULL");
    return section;
}

// The three dimension values that make up a stored dimension record.
struct TDimValues {
    double Value;
    bool Relative, Enabled;
    explicit TDimValues(const TDimension *d) : Value(d->StoredValue()), Relative(d->Relative()), Enabled(d->Enabled()) {}
    // Goes through the setters, so the target's callbacks run. A relative value carries its
    // factor, not its length: 0.5 taken from a 2.0 axis to a 0.6 axis reads 0.3 there instead of
    // 1.0.
    void Into(TDimension *d) const
    {
        if (Relative) d->SetRelative(Value);
        else d->SetAbsValue(Value);
        d->SetEnabled(Enabled);
    }
};
}

// ---------------------------------------------------------------- settings

TSettinsBorders::TSettinsBorders(TGDimension3D *sizes) : FSubSizeX(&sizes->X), FSubSizeY(&sizes->Y), FSizes(sizes)
{
    FSubSizeX.FDimension->FName = TranslateText(QStringLiteral("Суб размер секции X"));
    FSubSizeY.FDimension->FName = TranslateText(QStringLiteral("Суб размер секции Y"));
}

int32_t TSettinsBorders::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSettinsBorders", BlockVersion, [&](TInfoMemory &m) {
        // A version 1 block has no such flag; reading one leaves FIsEven as it was.
        if (m.Version() != 1) PartMemory::Flag(m, FIsEven);
    }));
}

TBorderSection::TSettingsBorder &TBorderSection::ClassSettings() const { return Defaults().Border; }

int32_t TBorderSection::TSettingsBorder::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Adds no field of its own: the block wraps the base settings under this class's name.
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBorderSection::TSettingsBorder", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
}

TSheetSection::TSettings &TSheetSection::ClassSettings() const { return Defaults().Sheet; }

int32_t TSheetSection::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSheetSection::TSettings", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
}

// ---------------------------------------------------------------- partition

TBorderSection::TBorderSection(TGDimension3D *sizes, TInfoFurnitureTree *tree, double position, bool vertical,
                               TSectionCupboard *section)
    : TDependPanel(CheckedSection(section)->FCupboard, sizes, tree), FVertical(vertical), FSection(section)
{
    // Kind 11 is a vertical partition, 10 a horizontal one and 9 a shelf, which sets it after this
    // constructor has run.
    FPanelKind = vertical ? 11 : 10;
    MakeOrientation();
    FThickness->SetAbsValue(0.016); // until a plate brings its own
    // Only SetAbsValue and SetRelative fire OnAfterChange. TDimension::Serialize does not, so
    // restoring a stored position leaves the even spread to its own stored flag.
    FPosition->FDimension->OnAfterChange = [this](TDimension *d) {
        if (d == FPosition->FDimension) FSection->FSettingsBorders->FIsEven = false;
    };
    // A new member is relative, so this always fires: a new partition clears the even spread.
    FPosition->FDimension->SetAbsValue(position);
    FRubric = Member(sizes->Z);
    FRubric->SetAbsValue(0.0);
    CreateNode(false);
}

TBorderSection::~TBorderSection() = default;

// The outline, the position holders on the orientation's group, the name and the default base.
void TBorderSection::MakeOrientation()
{
    // A vertical partition is outlined in the Y-Z plane and is thick along X; a horizontal one is
    // outlined in X-Z and is thick along Y.
    if (FVertical) MakeOutline(*this, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, 0, "WidthDim==SizeDim->x");
    else MakeOutline(*this, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 1, "WidthDim==SizeDim->y");
    TGDimension *group = FVertical ? &FSizes->X : &FSizes->Y;
    // The holders sit on the axis the partition moves along. Assigning new ones destroys the
    // former, which leave their group; a new position is relative with factor 0 and so reads 0
    // until it is set.
    FMinPosition = std::make_unique<TCirDim>(group);
    FMaxPosition = std::make_unique<TCirDim>(group);
    FPosition = std::make_unique<TCirDim>(group);
    FPosition->FDimension->FName = TranslateText(QStringLiteral("Позиция"));
    FName = TranslateText(FVertical ? QStringLiteral("Вертикаль") : QStringLiteral("Горизонталь"));
    FBase.Panel = FVertical ? FSection->GetLeft() : FSection->GetBottom();
    // With Side true the position counts from the base's far face, its offset plus its size, and
    // with false from its offset.
    FBase.Side = true;
    FBase.Number = -1;
}

void TBorderSection::SetVertical(bool vertical)
{
    FSourceContour.clear();
    TDimension *oldThickness = FThickness;
    // Copied before anything moves, because the old thickness dimension is overwritten below. A
    // vertical partition with X 0.016 and Y 2.0 turns into a horizontal one with X 2.0 and Y
    // 0.016.
    const TDimValues kept(oldThickness);
    FVertical = vertical;
    // A shelf keeps its kind 9 whichever way it is turned.
    if (FPanelKind != 9) FPanelKind = vertical ? 11 : 10;
    MakeOrientation();
    FMinPosition->FDimension->FName = TranslateText(QStringLiteral("Min позиция"));
    FMaxPosition->FDimension->FName = TranslateText(QStringLiteral("Max позиция"));
    CreateNode(false);
    // The thickness moves to the new axis; the old axis takes the length the new one had.
    TDimValues(FThickness).Into(oldThickness);
    kept.Into(FThickness);
}

void TBorderSection::ApplySettings()
{
    TDependPanel::ApplySettings();
    SetPresent(true);
}

// The position as measured from the inner face of the section's left or bottom panel, whatever
// panel it is stored against. With that panel ending at 0.016 and a base at 0.5, 0.016 thick, a
// stored 0.3 from its far face gives 0.516 + 0.3 - 0.016 = 0.8. A missing base raises.
double TBorderSection::GetSectionPosition()
{
    TDependPanel *base = FBase.GetPanel();
    NK_CHECK_TEXT(base, "FPanel");
    const int axis = FVertical ? 0 : 1;
    TDependPanel *start = FVertical ? FSection->GetLeft() : FSection->GetBottom();
    return GetPosition()->Value() + base->FOffset.Axis(axis)->Value() + (FBase.Side ? base->FSize.Axis(axis)->Value() : 0.0) -
           start->FOffset.Axis(axis)->Value() - start->FSize.Axis(axis)->Value();
}

void TBorderSection::SetSectionPosition(double x)
{
    // Shifting by the difference spares converting between bases: to move from 0.8 to 1.0, a
    // stored 0.3 becomes 0.5. The position is absolute afterwards.
    GetPosition()->SetAbsValue(GetPosition()->Value() + x - GetSectionPosition());
}

void TBorderSection::GetMinMax(double &minPos, double &maxPos)
{
    // The call inside the check is what fills both limits, so it has to be evaluated. The check
    // also demands that the section answering is the partition's own.
    NK_CHECK_TEXT(FSection == FSection->GetMinMax(this, minPos, maxPos),
                  "FSection == FSection->GetMinMax( this , MinPos , MaxPos)");
}

void TBorderSection::Update3D(TInfoFurnitureNode *parent)
{
    if (FPosAbs < FPosMin) SetSectionPosition(FPosMin);
    if (FPosAbs > FPosMax) SetSectionPosition(FPosMax);
    // The rules already place the partition at the clamped depth; this writes the limit back into
    // the stored depth so that both agree.
    if (FRubric->Value() < FDepthMin) FRubric->SetAbsValue(FDepthMin);
    else if (FRubric->Value() > FDepthMax) FRubric->SetAbsValue(FDepthMax);
    TDependPanel::Update3D(parent);
    min = {static_cast<float>(FOffset.X->Value()), static_cast<float>(FOffset.Y->Value())};
    max = {static_cast<float>(FOffset.X->Value() + FSize.X->Value()), static_cast<float>(FOffset.Y->Value() + FSize.Y->Value())};
}

void TBorderSection::UpdateFittings()
{
    TDependPanel::UpdateFittings();
    TDependPanel *back = FCupboard->FPanels[TCupboard::Back];
    TDependPanel *bar = FCupboard->FPanels[TCupboard::SideBar];
    TDependPanel *sectionBack = FSection->GetBack();
    // The null tests come first because typeid on a dereferenced null pointer throws. The
    // comparison is by dynamic class: the section's back need not be the cabinet's own back panel,
    // only of the same class.
    if (!FCupboard->FIsAngle && bar && back && sectionBack && typeid(*sectionBack) == typeid(*back)) bar->ResolveOverlap(this);
}

void TBorderSection::BuildDependences() { BuildPartitionRules(); }

// Records expressions in the cabinet's dependences instead of computing sizes here. Z grows from
// the front to the back: the partition starts at the section's front plane plus its depth setting
// and ends at the back panel.
void TBorderSection::BuildPartitionRules()
{
    using Dependences::MakeAnd;
    using Dependences::MakeBigger;
    using Dependences::MakeIf;
    using Dependences::MakeLess;
    using Dependences::MakeMax;
    using Dependences::MakeMin;
    TDeps &deps = FCupboard->FDependences;
    TDependPanel *L = FSection->GetLeft(), *R = FSection->GetRight(), *T = FSection->GetTop();
    TDependPanel *B = FSection->GetBottom(), *K = FSection->GetBack(), *F = FSection->GetFront();
    // Lists only the dimensions the rules below compute. The size along the thickness axis is left
    // out, since no rule here sets it.
    Unfix({FVertical ? FSize.Y : FSize.X, FSize.Z, FOffset.X, FOffset.Y, FOffset.Z});
    if (FVertical) {
        TExpr *length = Diff(S(T->FOffset.Y), S(FOffset.Y));
        // Under the cabinet's cover the partition stops below the higher of the two slats: with
        // the cover at 2.0, the partition starting at 0.1 and slats of 0.08 and 0.06, the length
        // is 1.9 - 0.08 = 1.82.
        if (T == FCupboard->FPanels[TCupboard::Cover])
            length = Diff(length, MakeMax(S(FCupboard->FPanels[TCupboard::SlatBack]->FSize.Y),
                                          S(FCupboard->FPanels[TCupboard::SlatFront]->FSize.Y)));
        deps.Add(*FSize.Y)->SetExpression(length);
    } else {
        deps.Add(*FSize.X)->SetExpression(Diff(S(R->FOffset.X), S(FOffset.X)));
    }
    deps.Add(*FSize.Z)->SetExpression(Diff(S(K->FOffset.Z), S(FOffset.Z)));
    if (FVertical) {
        deps.AddValue(FPosMin)->SetExpression(S(L->FOffset.X));
        // The partition's own thickness is taken off, so that at the limit it touches the right
        // panel without entering it: 1.0 - 0.016 = 0.984.
        deps.AddValue(FPosMax)->SetExpression(Diff(S(R->FOffset.X), S(FSize.X)));
    } else {
        deps.AddValue(FPosMin)->SetExpression(S(B->FOffset.Y));
        deps.AddValue(FPosMax)->SetExpression(Diff(S(T->FOffset.Y), S(FSize.Y)));
    }
    const int axis = FVertical ? 0 : 1;
    TDimension *along = FOffset.Axis(axis);
    if (TDependPanel *base = FBase.GetPanel()) {
        // Multiplying by the Side flag adds the base's size only when the position counts from its
        // far face.
        deps.AddValue(FPosAbs)->SetExpression(Sum(Sum(S(base->FOffset.Axis(axis)), Dependences::MakeProduct<double, bool>(
                                                                                     S(base->FSize.Axis(axis)), FBase.Side)),
                                                  S(GetPosition())));
        // FPosAbs keeps the wanted place while the offset gets the clamped one: with FPosMax
        // 0.984, a wanted 1.2 is placed at 0.984. If the limits cross, FPosMax wins.
        deps.Add(*along)->SetExpression(MakeMin(V(FPosMax), MakeMax(V(FPosMin), V(FPosAbs))));
    } else {
        TDependPanel *start = FVertical ? L : B;
        // Without a base the position counts from the inner face of the section's left or bottom
        // panel, and no limits are applied.
        deps.Add(*along)->SetExpression(Sum(Sum(S(start->FOffset.Axis(axis)), S(start->FSize.Axis(axis))), S(GetPosition())));
    }
    if (FVertical) deps.Add(*FOffset.Y)->SetExpression(Sum(S(B->FOffset.Y), S(B->FSize.Y)));
    else deps.Add(*FOffset.X)->SetExpression(Sum(S(L->FOffset.X), S(L->FSize.X)));
    // The front plane of the section, pushed back to the back face of every front standing over
    // the partition that the partition does not bound (an inset front the partition runs behind).
    double *front = &deps.NewValue();
    deps.AddValue(*front)->SetExpression(Sum(S(F->FOffset.Z), S(F->FSize.Z)));
    if (auto *set = dynamic_cast<TFrontPanels *>(FCupboard->FPanels[TCupboard::Fronts]))
        for (TFrontPanel *f : set->FFronts) {
            if (f->HasBorder(this)) continue;
            constexpr double tolerance = 0.0005;
            const auto low = [](TDependPanel *p, int axis) { return S(p->FOffset.Axis(axis)); };
            const auto high = [](TDependPanel *p, int axis) { return Sum(S(p->FOffset.Axis(axis)), S(p->FSize.Axis(axis))); };
            TExpr *overlap = nullptr;
            for (int axis = 0; axis < 2; ++axis) {
                // Both edges are drawn in by the tolerance, so panels count as overlapping only
                // from more than 0.001. A partition starting at 0.5 misses a front ending at
                // 0.5005 and meets one ending at 0.502. Only X and Y are read, which keeps the Z
                // offset out of the rule it depends on.
                TExpr *below = MakeLess(Sum(low(this, axis), C(tolerance)), Diff(high(f, axis), C(tolerance)));
                TExpr *above = MakeBigger(Diff(high(this, axis), C(tolerance)), Sum(low(f, axis), C(tolerance)));
                TExpr *both = MakeAnd(below, above);
                overlap = overlap ? MakeAnd(overlap, both) : both;
            }
            // Each front gets a value of its own, built on the previous one, so no expression
            // refers to itself. A front that does not overlap yields a hugely negative number, and
            // the maximum then keeps the earlier plane.
            double *next = &deps.NewValue();
            deps.AddValue(*next)->SetExpression(
                MakeMax(V(*front), MakeIf(overlap, high(f, 2), C(double(-3.4028234663852886e38f)))));
            front = next;
        }
    deps.AddValue(FDepthMin)->SetExpression(Diff(V(*front), Sum(S(F->FOffset.Z), S(F->FSize.Z))));
    // At least 0.02 of depth is left in front of the back panel. With the section's front plane at
    // 0.018 and the back at 0.58, the limit is 0.542; the partition then starts at 0.56 and is
    // 0.02 deep.
    deps.AddValue(FDepthMax)->SetExpression(Diff(Diff(Diff(S(K->FOffset.Z), S(F->FOffset.Z)), S(F->FSize.Z)), C(0.02)));
    // Should the front planes push FDepthMin beyond FDepthMax, FDepthMax wins.
    deps.AddValue(FDepthUsed)->SetExpression(MakeMin(MakeMax(V(FDepthMin), S(FRubric)), V(FDepthMax)));
    deps.Add(*FOffset.Z)->SetExpression(Sum(Sum(S(F->FOffset.Z), S(F->FSize.Z)), V(FDepthUsed)));
}

int32_t TBorderSection::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    if (reading) FireBeforeChange(this, ChangeState);
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    if (options & StateMask) {
        n += FRubric->Serialize(cursor, mode);
        n += GetPosition()->Serialize(cursor, mode);
        n += FBase.Serialize(cursor, mode, 0);
        // The section's even flag belongs to the partition's undo state because moving the
        // partition clears it. The order of these records is the stored layout, shared by reading
        // and writing.
        n += FSection->FSettingsBorders->Serialize(cursor, mode, 0);
        if (reading) FBase.Resolve(true);
    }
    if (reading) FireAfterChange(this, ChangeState);
    return n;
}

// The body of the partition's block, also nested in a shelf's block. The order of the fields is
// the file format.
int32_t TBorderSection::SerializeBorder(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    uint32_t stored = options;
    const int32_t n = static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBorderSection", BlockVersion, [&](TInfoMemory &m) {
        // The block's own options are kept for the step after it, where they decide whether the
        // base is resolved.
        stored = m.Options();
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        bool vertical = FVertical;
        PartMemory::Flag(m, vertical);
        if (reading && vertical != FVertical) {
            // Stored sizes stand as stored: only the outline and the holders follow.
            const bool sized = (m.Options() & DimensionsMask) == DimensionsMask;
            std::vector<TDimValues> sizes;
            for (int i = 0; i < 3; ++i) sizes.emplace_back(FSize.Axis(i));
            for (int i = 0; i < 3; ++i) sizes.emplace_back(FOffset.Axis(i));
            // FVertical still holds the former orientation here, so SetVertical starts from the
            // matching thickness axis.
            FThickness = FVertical ? FSize.X : FSize.Y;
            SetVertical(vertical);
            if (sized) {
                for (int i = 0; i < 3; ++i) sizes[static_cast<std::size_t>(i)].Into(FSize.Axis(i));
                for (int i = 0; i < 3; ++i) sizes[static_cast<std::size_t>(i + 3)].Into(FOffset.Axis(i));
            }
        }
        PartMemory::Dimension(m, FRubric.get());
        // Read after the orientation, since turning the partition replaces the position holder and
        // would lose a value read earlier.
        PartMemory::Dimension(m, GetPosition());
        // Version 0 stores only a number for the base, ahead of the section's settings; from
        // version 1 on the whole base record follows them.
        if (m.Version() == 0) m.Add(static_cast<uint32_t>(FBase.SerializeNumber(m.Cursor(), m.Mode())));
        m.Add(FSection->FSettingsBorders->Serialize(m.Cursor(), m.Mode(), m.Options()));
        if (m.Version() >= 1) m.Add(FBase.Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
    if (reading && !(stored & KeepBaseNumber)) FBase.Resolve(false);
    return n;
}

int32_t TBorderSection::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return SerializeBorder(cursor, mode, options);
}

void TBorderSection::AfterSerialize(int mode)
{
    if (mode & MEMORY_READ) FBase.Resolve(false);
}

void TBorderSection::ResolveLinks()
{
    FSection->LinkChilds();
    FBase.Resolve(true);
}

// ---------------------------------------------------------------- shelf

TSheetSection::TSheetSection(TGDimension3D *sizes, TInfoFurnitureTree *tree, double position, TSectionCupboard *section)
    : TBorderSection(sizes, tree, position, false, section)
{
    // The base constructor ran as a horizontal partition and left kind 10 and that name; both are
    // replaced here.
    FPanelKind = 9;
    FName = TranslateText(QStringLiteral("Полка"));
    FRubricLeft = Member(sizes->Y);
    FRubricRight = Member(sizes->Y);
    FRubricLeft->SetAbsValue(0.0);
    FRubricRight->SetAbsValue(0.0);
}

void TSheetSection::ApplySettings()
{
    TBorderSection::ApplySettings();
    SetPresent(true);
}

void TSheetSection::BuildDependences()
{
    // TCirDim makes its dimension not fixed, and these three are inputs of the rules, not results.
    GetPosition()->FFixed = true;
    FRubricLeft->FFixed = true;
    FRubricRight->FFixed = true;
    // Has to come first: the lines below select rules made there and extend them.
    TBorderSection::BuildDependences();
    TDeps &deps = FCupboard->FDependences;
    deps.Select(FOffset.X);
    deps.AddExpression(S(FRubricLeft));
    if (FCupboard->FIsAngle) {
        deps.Select(FOffset.Z);
        deps.AddExpression(S(FRubricRight));
    } else {
        deps.Select(FSize.X);
        // The size already runs from the shifted offset, so only the right gap is still to be
        // taken off. With the left panel ending at 0.016, the right one at 0.984 and gaps of 0.002
        // and 0.003, the shelf starts at 0.018 and is 0.966 - 0.003 = 0.963 wide.
        deps.SubtractExpression(S(FRubricRight));
    }
}

int32_t TSheetSection::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSheetSection", BlockVersion, [&](TInfoMemory &m) {
        // The partition's whole block is nested first and the two gaps follow it, so the two
        // formats carry separate versions.
        m.Add(SerializeBorder(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Dimension(m, FRubricLeft.get());
        PartMemory::Dimension(m, FRubricRight.get());
    }));
}
