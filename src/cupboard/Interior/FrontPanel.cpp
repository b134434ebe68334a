// One front: its set-backs and depth base, its outline, its rules and its block.
#include "cupboard/Interior/Fronts.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartHelpers.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

using namespace InfoFurniture;
using namespace PartHelpers;

TFrontPanel::TSettingsFront &TFrontPanel::ClassSettings() const { return Defaults().Front; }

int32_t TFrontPanel::TSettingsFront::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const int32_t n = static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TFrontPanel::TSettingsFront", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
    // Set after the block on reading and writing alike, so it overrides whatever presence the base
    // settings brought in.
    Presence = true;
    return n;
}

TFrontPanel::TFrontPanel(TCupboard *cupboard, TGDimension3D *sizes, TFrontPanels *owner, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree), FOwner(owner)
{
    // The handlers attached below pass the front in the role it has in the gap on that side: a
    // change to its left indent concerns the gap in which it is the right front. They call FOwner
    // without a check, so the owning set must exist for as long as the indents can change.
    RubricLeft = Member(sizes->X);
    RubricRight = Member(sizes->X);
    RubricTop = Member(sizes->Y);
    RubricBottom = Member(sizes->Y);
    // An indent moves the gaps on its side.
    RubricLeft->OnChange = [this](TDimension *) { FOwner->RefreshGaps(nullptr, this, nullptr, nullptr); };
    RubricRight->OnChange = [this](TDimension *) { FOwner->RefreshGaps(this, nullptr, nullptr, nullptr); };
    RubricTop->OnChange = [this](TDimension *) { FOwner->RefreshGaps(nullptr, nullptr, this, nullptr); };
    RubricBottom->OnChange = [this](TDimension *) { FOwner->RefreshGaps(nullptr, nullptr, nullptr, this); };
    FPanelKind = 6;
    FName = TranslateText(QStringLiteral("Фасад"));
    FSourceContour = {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    NormalizeContour(true);
    FThickness->SetAbsValue(0.016); // until a plate brings its own
}

// The loop uses FWatched and not just FHandle, because masters released after an edit elsewhere
// are still connected. Destroyed ones have already been taken out by OnFittingDestroyed.
TFrontPanel::~TFrontPanel()
{
    // No handler may run for a front that is gone, whatever master outlives it.
    for (TMasterFurniture *m : FWatched) m->OnBeforeChange.Disconnect(this, &TFrontPanel::OnFittingVeto);
}

// The base applies the class settings first; the inset flag, the indents and the texture angle
// then get fixed values whatever those settings hold.
void TFrontPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    FInset = false;
    for (TDimension *d : {RubricLeft.get(), RubricRight.get(), RubricTop.get(), RubricBottom.get()}) d->SetValue(0.0);
    FTextureAngle = 90.0;
}

// The topmost ancestor decides, not the node passed in. It has to be a standalone panel, decor or
// group, and a node with the cupboard role is accepted only if it has a master.
bool TFrontPanel::IsParallelTo(TInfoFurnitureNode *other, bool &)
{
    if (!other) return false;
    while (other->GetParent()) other = other->GetParent();
    const int32_t type = other->GetType();
    if (type != TInfoFurnitureNode::TypePanel && type != TInfoFurnitureNode::TypeDecor && type != TInfoFurnitureNode::TypeGroup)
        return false;
    if (!other->IsStandalone()) return false;
    return other->GetMaster() || !(other->Settings.Flags & TInfoFurnitureNode::RoleCupboard);
}

const TCoverPanel *TFrontPanel::Cover() const { return FCupboard->CoverPanel(); }
const TBottomPanel *TFrontPanel::BottomPart() const { return FCupboard->BottomPanel(); }

// How far back the part's front edge lies, for comparison between borders. A partition or the
// bottom adds the cover's overhang to its own recess, so 0.05 with an overhang of 0.02 gives 0.07.
// The cover counts by its own front offset alone.
double TFrontPanel::GetBorderSetback(const TDependPanel *part)
{
    if (!part || !part->FCupboard) return 0.0;
    const TCoverPanel *cover = part->FCupboard->CoverPanel();
    const double overhang = cover ? cover->FOverhangFront->Value() : 0.0;
    // This compares exact types: a class derived from one of the three falls through to the plain
    // overhang.
    const std::type_info &type = typeid(*part);
    if (type == typeid(TBorderSection)) return static_cast<const TBorderSection *>(part)->FRubric->Value() + overhang;
    if (type == typeid(TCoverPanel)) return static_cast<const TCoverPanel *>(part)->FFrontOffset->Value();
    if (type == typeid(TBottomPanel)) return static_cast<const TBottomPanel *>(part)->FRecess->Value() + overhang;
    return overhang;
}

// Modes 0 and 1 take the smallest and largest setback, 2 to 5 a single side, 6 the smaller of top
// and bottom, and 7 the front's own FDepth. Any other value gives 0.
double TFrontPanel::GetDepthBase(int *source) const
{
    const double l = GetBorderSetback(BorderLeft), r = GetBorderSetback(BorderRight);
    const double t = GetBorderSetback(BorderTop), b = GetBorderSetback(BorderBottom);
    double base = 0.0;
    switch (FDepthMode) {
    case 0: base = std::min({l, r, t, b}); break;
    case 1: base = std::max({l, r, t, b}); break;
    case 2: base = l; break;
    case 3: base = r; break;
    case 4: base = t; break;
    case 5: base = b; break;
    case 6: base = std::min(t, b); break;
    case 7: base = FDepth; break;
    default: break;
    }
    if (source) {
        // The side is found by comparing values, in the order left, right, top, and bottom is the
        // answer when none of them matches. With setbacks of 0.02, 0.02, 0.05 and 0.07, mode 0
        // reports left although right is equal, and mode 1 reports bottom.
        const auto near = [base](double s) { return std::fabs(base - s) <= 0.0001; };
        *source = near(l) ? SourceLeft : near(r) ? SourceRight : near(t) ? SourceTop : SourceBottom;
    }
    return base;
}

// Tells whether the front must stop beside the part instead of covering its edge. A part set back
// less than the depth base stands in the front's way: base 0.05 against setback 0.02 gives true.
// Differences up to 0.0001 count as equal, so rounding does not switch a front between the two
// layouts.
bool TFrontPanel::IsInside(const TDependPanel *part) const
{
    if (FInset) return true;
    const double s = GetBorderSetback(part), b = GetDepthBase();
    if (s >= b) return false;
    return b - s > 0.0001;
}

void TFrontPanel::Update3D(TInfoFurnitureNode *parent)
{
    TDependPanel::Update3D(parent);
    if (!BorderLeft || !BorderRight || !BorderTop || !BorderBottom) return;
    // The outline runs between the inner faces of the bounding parts, less the indents, even when
    // the front itself overlaps those parts. Without all four borders the base class's outline
    // stays.
    min = {static_cast<float>(BorderLeft->FOffset.X->Value() + BorderLeft->FSize.X->Value() + RubricLeft->Value()),
           static_cast<float>(BorderBottom->FOffset.Y->Value() + BorderBottom->FSize.Y->Value() + RubricBottom->Value())};
    max = {static_cast<float>(BorderRight->FOffset.X->Value() - RubricRight->Value()),
           static_cast<float>(BorderTop->FOffset.Y->Value() - RubricTop->Value())};
}

void TFrontPanel::BuildDependences()
{
    if (!BorderLeft || !BorderRight || !BorderTop || !BorderBottom) return;
    TDeps &deps = FCupboard->FDependences;
    // These dimensions are about to be driven by expressions, so none of them may stay fixed at an
    // earlier value.
    Unfix({FSize.X, FSize.Y, FOffset.X, FOffset.Y, FOffset.Z});
    const bool corner = FCupboard->FIsAngle;
    const double thickness = FSize.Z->Value();
    const double base = GetDepthBase();
    const TCoverPanel *cover = Cover();
    const TBottomPanel *bottom = BottomPart();
    // BorderTop and BorderBottom are not null by now, so a match also proves that cover or bottom
    // exists. The conditions below rely on this when they read the two parts' fields.
    const bool topIsCover = BorderTop == static_cast<const TDependPanel *>(cover);
    const bool bottomIsBottom = BorderBottom == static_cast<const TDependPanel *>(bottom);

    // The right edge minus the left offset. Take sides 0.018 thick at 0 and 0.982 and indents of
    // 0.002: an overlay front starts at 0.002 and is 0.982 + 0.018 - 0.002 - 0.002 = 0.996 wide,
    // while an inset one starts at 0.020 and is 0.960 wide.
    TExpr *width = Diff(Dependences::MakeProduct<double, double>(S(FOffset.X), -1.0), S(RubricRight));
    if (!dynamic_cast<TFrontPanel *>(BorderRight)) {
        width = Sum(width, S(BorderRight->FOffset.X));
        if (!IsInsideRight()) width = Sum(width, S(BorderRight->FSize.X));
    }
    deps.Add(*FSize.X)->SetExpression(width);

    TExpr *height = Diff(Diff(S(BorderTop->FOffset.Y), S(RubricTop)), S(FOffset.Y));
    // An inset front normally ends below the top part. In a straight cabinet it may still run up
    // over the cover's edge when the cover is set back by at least the front's thickness, as with
    // 0.016 against 0.02. In a corner cabinet a cover that overhangs or is not inset stops the
    // front below it.
    const bool overTop = (!FInset || (topIsCover && !corner && thickness <= cover->FFrontOffset->Value())) &&
                         GetBorderSetback(BorderTop) >= base &&
                         !(topIsCover && corner && (cover->FOverhangFront->Value() >= 0.0001 || !cover->FInset));
    if (overTop) height = Sum(height, S(BorderTop->FSize.Y));
    deps.Add(*FSize.Y)->SetExpression(height);

    TExpr *left = Sum(S(BorderLeft->FOffset.X), S(RubricLeft));
    if (IsInsideLeft()) left = Sum(left, S(BorderLeft->FSize.X));
    deps.Add(*FOffset.X)->SetExpression(left);

    TExpr *low = Sum(S(BorderBottom->FOffset.Y), S(RubricBottom));
    // The counterpart for the lower edge, with the sense reversed: here true means the front
    // starts on top of the bottom part. An inset front passes in front of the bottom only where
    // its recess has room for the front's thickness.
    const bool aboveBottom = (FInset && !(bottomIsBottom && !corner && thickness <= bottom->FRecess->Value())) || IsInsideBottom() ||
                             (bottomIsBottom && corner && (bottom->FRecess->Value() >= 0.0001 || !bottom->FBetweenSides));
    if (aboveBottom) low = Sum(low, S(BorderBottom->FSize.Y));
    deps.Add(*FOffset.Y)->SetExpression(low);

    int source = SourceBottom;
    GetDepthBase(&source);
    // The front's depth position is tied to the part that supplied the depth base, so it follows
    // that part when it moves.
    TDependPanel *from = source == SourceLeft ? BorderLeft : source == SourceRight ? BorderRight : source == SourceTop ? BorderTop : BorderBottom;
    TExpr *depth = S(from->FOffset.Z);
    // An overlay front is moved forward by its own thickness, so its back meets the part's front
    // edge: 0.03 with a thickness of 0.016 gives 0.014. An inset front goes FDepth behind that
    // edge.
    depth = FInset ? Sum(depth, V(FDepth)) : Diff(depth, S(FSize.Z));
    deps.Add(*FOffset.Z)->SetExpression(depth);
}

int32_t TFrontPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TFrontPanel", BlockVersion, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        // In a corner cabinet the outer sides bound the front. On writing, their numbers are the
        // ones stored; on reading, the numbers in the block replace them below.
        if (FCupboard->FIsAngle) {
            BorderLeft = FCupboard->FPanels[TCupboard::SideLeft];
            BorderRight = FCupboard->FPanels[TCupboard::SideRight];
        }
        for (TDimension *d : {RubricLeft.get(), RubricRight.get(), RubricTop.get(), RubricBottom.get()}) PartMemory::Dimension(m, d);
        PartMemory::Flag(m, FInset);
        // The entries hold references to the members, so assigning b.part in the loop sets the
        // front's own border pointers.
        struct {
            TDependPanel *&part;
            const char *found, *same;
        } borders[] = {{BorderLeft, "BorderLeft != NULL", "BorderLeft->Cupboard == FCupboard"},
                       {BorderRight, "BorderRight != NULL", "BorderRight->Cupboard == FCupboard"},
                       {BorderTop, "BorderTop != NULL", "BorderTop->Cupboard == FCupboard"},
                       {BorderBottom, "BorderBottom != NULL", "BorderBottom->Cupboard == FCupboard"}};
        for (auto &b : borders) {
            // A front without its opening cannot be written: 0 would name a real part.
            if (!reading) NK_CHECK_TEXT(b.part, b.found);
            int32_t number = b.part ? b.part->FNumber : 0;
            m.Field(number);
            if (reading) {
                // Parts are stored by number, and the number is translated before the search. The
                // bounding parts must therefore exist before the fronts are read.
                b.part = TDependPanel::FindByNumber(TDependPanel::TranslateNumber(number));
                NK_CHECK_TEXT(b.part, b.found);
            }
        }
        for (auto &b : borders) NK_CHECK_TEXT(b.part->FCupboard == FCupboard, b.same);
        // These versions hold one pattern name per side, but a front has a single hinge side. The
        // first name that is not empty wins: with just the second one filled, i is 1 and
        // FHingeSide becomes 2.
        if (m.Version() == 1 || m.Version() == 2) {
            QString sides[4];
            for (QString &s : sides) m.String(s);
            FHingePattern.clear();
            FHingeSide = HingeLeft;
            for (int i = 0; i < 4; ++i)
                if (!sides[i].isEmpty()) {
                    FHingePattern = sides[i];
                    FHingeSide = i + 1;
                    break;
                }
        }
        // The version tests from here on follow the order of the fields in the block. A field that
        // an older block lacks keeps the value the member already has.
        if (m.Version() >= 2) m.Field(FDepthMode);
        if (m.Version() >= 3) {
            m.String(FHingePattern);
            m.Field(FHingeSide);
        }
        if (m.Version() >= 4) {
            PartMemory::Flag(m, FHasHandle);
            m.Field(FHandleX);
            m.Field(FHandleY);
            m.String(FHandleName);
        }
        if (m.Version() >= 5) {
            // A key that was read but not yet bound is written back from FHandleKey, so saving
            // before BindNodeEvents does not lose the handle.
            int32_t key = reading ? -1 : FHandle ? FHandle->FNodeKey : FHandleKey;
            m.Field(key);
            if (reading)
                FHandleKey = key == -1 ? -1 : static_cast<int32_t>(FTree->SceneTree()->TranslateKey(static_cast<uint32_t>(key)));
        } else if (reading) {
            // Blocks before version 5 carry no key; this makes BindNodeEvents look for the handle
            // by its name.
            FHandleKey = HandleByName;
        }
    }));
}
