// The gaps between neighbouring fronts and how the front set finds them.
#include "cupboard/Interior/Fronts.h"
#include "cupboard/PartDefaults.h"

#include "framework/Translate.h"

#include <algorithm>
#include <cmath>

namespace FrontGaps {
void Outline(Geometry2D::TRectangle2D &r, double x0, double y0, double w, double h);
}

TDependPanel::TSettings &TGapFronts::ClassSettings() const { return Defaults().GapFronts; }

TGapFronts::TGapFronts(TCupboard *cupboard, TGDimension3D *sizes) : TDependPanel(cupboard, sizes, nullptr)
{
    SetPresent(true);
    FName = TranslateText(QStringLiteral("Зазор"));
}

// Distance from the start of the low front to the end of the high one, the gap included. With
// fronts at 0 to 0.4 and 0.403 to 0.8 it is 0.8. The stored ratios are fractions of this length.
double TGapFronts::Span() const
{
    const int a = Axis();
    return std::fabs(High()->FOffset.Axis(a)->Value() + High()->FSize.Axis(a)->Value() - Low()->FOffset.Axis(a)->Value());
}

double TGapFronts::GetGapWidth() const
{
    const int a = Axis();
    const double facing = Low()->RubricHigh(a)->Value() + High()->RubricLow(a)->Value();
    if (!Shared()) return facing; // the part between the fronts counts for nothing
    const double opening = std::fabs(High()->FOffset.Axis(a)->Value() + High()->FSize.Axis(a)->Value() -
                                     Low()->FOffset.Axis(a)->Value() + Low()->RubricLow(a)->Value() + High()->RubricHigh(a)->Value());
    return facing - opening;
}

// In a shared opening this is the gap's centre measured from the opening's middle, positive
// towards the high front: indents of 0.505 and 0.5 give -0.0025. Otherwise it is half the
// difference of the indents, positive when the low front's is the larger.
double TGapFronts::GetGapShift() const
{
    const int a = Axis();
    const double half = (Low()->RubricHigh(a)->Value() - High()->RubricLow(a)->Value()) * 0.5;
    return Shared() ? -half : half;
}

// A zero span gives ratios of 0 instead of a division by zero. Recalculate reads a width ratio of
// 0 as not set, but a shift ratio of 0 as a centred gap to be kept.
void TGapFronts::UpdateRatios()
{
    FGapWidth = GetGapWidth();
    FGapShift = GetGapShift();
    const double span = Span();
    FWidthRatio = span != 0 ? FGapWidth / span : 0.0;
    FShiftRatio = span != 0 ? FGapShift / span : 0.0;
}

// Half of the difference goes to each facing indent, so the gap grows or shrinks about its centre.
// From 0.004 to 0.010 each indent gains 0.003.
void TGapFronts::SetGapWidth(double width)
{
    FWidthRatio = -1.0;
    FGapWidth = width;
    const int a = Axis();
    // Worked out before either indent moves, because GetGapWidth reads both of them.
    const double half = (width - GetGapWidth()) * 0.5;
    TDimension *low = Low()->RubricHigh(a), *high = High()->RubricLow(a);
    low->SetAbsValue(low->Value() + half);
    high->SetAbsValue(high->Value() + half);
    // An indent's OnChange leads to OnIndentChanged, which can store values taken after the first
    // of the two steps. Reading again here, with both indents final, replaces them.
    UpdateRatios();
}

void TGapFronts::SetGapShift(double shift)
{
    FShiftRatio = -1.0;
    FGapShift = shift;
    const int a = Axis();
    const double d = GetGapShift() - shift;
    const double c = Shared() ? d : -d;
    TDimension *low = Low()->RubricHigh(a), *high = High()->RubricLow(a);
    low->SetAbsValue(low->Value() + c);
    high->SetAbsValue(high->Value() - c);
    UpdateRatios();
}

// Restores a gap in a shared opening after the cabinet's sizes have changed. The width keeps its
// absolute value while the shift follows the span: a ratio of 0.1 gives 0.1 on a span of 1.0 and
// 0.12 on 1.2. A ratio outside its range counts as not set, and the present value is used in its
// place.
void TGapFronts::Recalculate()
{
    if (!Low() || !High() || !Shared()) return;
    const bool widthSet = FWidthRatio > 0 && FWidthRatio < 1, shiftSet = FShiftRatio >= 0 && FShiftRatio < 1;
    if (!widthSet && !shiftSet) return;
    const int a = Axis();
    // The same part bounds both fronts where they meet, so the indents are measured from that part
    // and there is nothing to restore.
    if (Low()->BorderHigh(a) == High()->BorderLow(a)) return;
    // Both targets are read before anything is set, since SetGapWidth ends in UpdateRatios and
    // would overwrite FShiftRatio.
    const double width = widthSet ? FGapWidth : GetGapWidth();
    const double shift = shiftSet ? FShiftRatio * Span() : GetGapShift();
    SetGapWidth(width);
    SetGapShift(shift);
}

// Callers name the changed front in the role it has in the gap and pass null for the other roles.
// The null tests matter because a side-by-side gap has no bottom or top front, and null would
// otherwise match null.
void TGapFronts::OnIndentChanged(TFrontPanel *left, TFrontPanel *right, TFrontPanel *bottom, TFrontPanel *top)
{
    const bool mine = (left && left == FLeft) || (right && right == FRight) || (bottom && bottom == FBottom) || (top && top == FTop);
    if (!mine || !Low() || !High()) return;
    FGapWidth = GetGapWidth();
    // Overlapping fronts give a negative width; a small positive one is stored instead.
    if (FGapWidth < 0) FGapWidth = 0.001;
    FGapShift = GetGapShift();
    const double span = Span();
    FShiftRatio = span != 0 ? FGapShift / span : 0.0;
}

void TGapFronts::Update3D(TInfoFurnitureNode *)
{
    NK_CHECK_TEXT((FLeft && FRight) || (FTop && FBottom), "(FLeft && FRight) || ( FTop && FBottom )");
    const int a = Axis(), o = 1 - a;
    // Fronts in a shared opening can be moved past each other. They change roles here, before the
    // ratios and the box are worked out, because the length below is the high front's start minus
    // the low front's end.
    if (Shared() && High()->FOffset.Axis(a)->Value() < Low()->FOffset.Axis(a)->Value()) {
        if (IsVertical()) std::swap(FLeft, FRight);
        else std::swap(FBottom, FTop);
    }
    UpdateRatios();
    const TFrontPanel *lo = Low(), *hi = High();
    const auto off = [](const TFrontPanel *f, int axis) { return f->FOffset.Axis(axis)->Value(); };
    const auto end = [](const TFrontPanel *f, int axis) { return f->FOffset.Axis(axis)->Value() + f->FSize.Axis(axis)->Value(); };
    double pos[3], len[3];
    pos[a] = end(lo, a);
    // Across the gap the box covers just the stretch where both fronts stand. Heights of 0 to 0.7
    // and 0.1 to 0.9 give 0.1 to 0.7.
    pos[o] = std::max(off(lo, o), off(hi, o));
    pos[2] = off(lo, 2);
    len[a] = off(hi, a) - pos[a];
    len[o] = std::min(end(lo, o), end(hi, o)) - pos[o];
    len[2] = lo->FSize.Z->Value();
    // Written as a negated comparison so that a NaN length is caught as well as a negative one.
    // Both lengths drop to zero, and Outline still gives the gap its smallest size.
    if (!(len[0] >= 0) || !(len[1] >= 0)) len[0] = len[1] = 0.0;
    for (int i = 0; i < 3; ++i) {
        FSize.Axis(i)->SetValue(len[i]);
        FOffset.Axis(i)->SetValue(pos[i]);
    }
    FrontGaps::Outline(*this, pos[0], pos[1], len[0], len[1]);
}

namespace FrontGaps {
// A box's outline in the front view, at least 0.05 each way about its corner.
void Outline(Geometry2D::TRectangle2D &r, double x0, double y0, double w, double h)
{
    // The extra is split evenly, so the centre stays put: a gap 0.003 wide at 1.0 becomes 0.05
    // wide starting at 0.9765. Only the outline widens; FSize and FOffset keep the true measures.
    if (w < 0.05) {
        x0 -= (0.05 - w) / 2;
        w = 0.05;
    }
    if (h < 0.05) {
        y0 -= (0.05 - h) / 2;
        h = 0.05;
    }
    r.min = {static_cast<float>(x0), static_cast<float>(y0)};
    r.max = {static_cast<float>(x0 + w), static_cast<float>(y0 + h)};
}

void UpperCorner(TDependPanel &p, D3DVECTOR &out)
{
    out = {static_cast<float>(p.FOffset.X->Value() + p.FSize.X->Value()), static_cast<float>(p.FOffset.Y->Value() + p.FSize.Y->Value()),
           static_cast<float>(p.FOffset.Z->Value() + p.FSize.Z->Value())};
}

void LowerCorner(TDependPanel &p, D3DVECTOR &out)
{
    out = {static_cast<float>(p.FOffset.X->Value()), static_cast<float>(p.FOffset.Y->Value()), static_cast<float>(p.FOffset.Z->Value())};
}
}

void TGapFronts::GetUpperCorner(D3DVECTOR &out) { FrontGaps::UpperCorner(*this, out); }
void TGapFronts::GetLowerCorner(D3DVECTOR &out) { FrontGaps::LowerCorner(*this, out); }

// ---------------------------------------------------------------- merged gaps

TDependPanel::TSettings *TMGapFronts::GetClassSettings() { return &Defaults().GapFronts; }

TMGapFronts::TMGapFronts(TCupboard *cupboard, TGDimension3D *sizes) : TDependPanel(cupboard, sizes, nullptr)
{
    SetPresent(true);
    FName = TranslateText(QStringLiteral("Зазор"));
}

// The smallest box around the member gaps. It starts from the first gap, hence the check for an
// empty list, and it reads the gaps' FOffset and FSize, so their own Update3D has to run first.
void TMGapFronts::Update3D(TInfoFurnitureNode *)
{
    NK_CHECK_TEXT(!Gaps.empty(), "Gaps.size() != 0");
    double lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = Gaps.front()->FOffset.Axis(i)->Value();
        hi[i] = lo[i] + Gaps.front()->FSize.Axis(i)->Value();
    }
    for (TGapFronts *g : Gaps)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], g->FOffset.Axis(i)->Value());
            hi[i] = std::max(hi[i], g->FOffset.Axis(i)->Value() + g->FSize.Axis(i)->Value());
        }
    for (int i = 0; i < 3; ++i) {
        FOffset.Axis(i)->SetValue(lo[i]);
        FSize.Axis(i)->SetValue(hi[i] - lo[i]);
    }
    FrontGaps::Outline(*this, lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]);
}

void TMGapFronts::GetUpperCorner(D3DVECTOR &out) { FrontGaps::UpperCorner(*this, out); }
void TMGapFronts::GetLowerCorner(D3DVECTOR &out) { FrontGaps::LowerCorner(*this, out); }

void TFrontPanels::ClearMGaps()
{
    const TPartRemovalScope removal(FCupboard);
    for (TMGapFronts *g : FMGaps) delete g;
    FMGaps.clear();
}

// ---------------------------------------------------------------- the front set's list

void TFrontPanels::RebuildGaps()
{
    // Marks and sweeps: the flags are cleared, FindOrAddGap sets them for the pairs that still
    // exist, and the unmarked gaps are deleted at the end. A surviving gap thus keeps its object
    // and its stored width and shift.
    for (TGapFronts *g : FGaps) g->FUsed = false;
    const auto end = [](const TFrontPanel *f, int axis) { return f->FOffset.Axis(axis)->Value() + f->FSize.Axis(axis)->Value(); };
    const auto off = [](const TFrontPanel *f, int axis) { return f->FOffset.Axis(axis)->Value(); };
    for (std::size_t i = 0; i < FFronts.size(); ++i)
        for (std::size_t j = i + 1; j < FFronts.size(); ++j) {
            TFrontPanel *fi = FFronts[i], *fj = FFronts[j];
            if (fi->IsDrawerFront() || fj->IsDrawerFront()) continue;
            // Overlay fronts are neighbours when one part bounds both of them from opposite sides.
            // A pair comes up once in these loops, so each relation is tested in both directions.
            if (!fi->FInset && !fj->FInset) {
                if (fi->BorderLeft == fj->BorderRight) FindOrAddGap(fj, fi, nullptr, nullptr);
                if (fj->BorderLeft == fi->BorderRight) FindOrAddGap(fi, fj, nullptr, nullptr);
                if (fi->BorderBottom == fj->BorderTop) FindOrAddGap(nullptr, nullptr, fj, fi);
                if (fj->BorderBottom == fi->BorderTop) FindOrAddGap(nullptr, nullptr, fi, fj);
            }
            // Two fronts in the same opening are compared by position. With fi at 0 to 0.4 and fj
            // at 0.403 to 0.8, 0.4 is not above 0.402 and the gap has fi on the left. Fronts
            // placed diagonally pass a test on both axes and get two gaps.
            if (fi->SameOpening(fj) && fi->FMaterialLock == 0 && fj->FMaterialLock == 0) {
                if (!(end(fj, 0) > off(fi, 0))) FindOrAddGap(fj, fi, nullptr, nullptr);
                if (!(end(fj, 1) > off(fi, 1))) FindOrAddGap(nullptr, nullptr, fj, fi);
                if (!(end(fi, 0) > off(fj, 0) - 0.001)) FindOrAddGap(fi, fj, nullptr, nullptr);
                if (!(end(fi, 1) > off(fj, 1) - 0.001)) FindOrAddGap(nullptr, nullptr, fi, fj);
            }
        }
    for (TGapFronts *g : FGaps) g->SetPresent(true);
    const TPartRemovalScope removal(FCupboard);
    for (auto it = FGaps.begin(); it != FGaps.end();) {
        if ((*it)->FUsed) {
            ++it;
            continue;
        }
        delete *it;
        it = FGaps.erase(it);
    }
}

// A gap is identified by its four fronts in their exact roles, so a pair found by both rules of
// RebuildGaps still has one gap.
TGapFronts *TFrontPanels::FindOrAddGap(TFrontPanel *left, TFrontPanel *right, TFrontPanel *bottom, TFrontPanel *top)
{
    for (TGapFronts *g : FGaps)
        if (g->FLeft == left && g->FRight == right && g->FBottom == bottom && g->FTop == top) {
            g->FUsed = true;
            return g;
        }
    auto gap = std::make_unique<TGapFronts>(FCupboard, FSizes);
    gap->FLeft = left;
    gap->FRight = right;
    gap->FBottom = bottom;
    gap->FTop = top;
    gap->FUsed = true;
    FGaps.push_back(gap.get());
    // Low() and High() need the fronts assigned above. An existing gap returned earlier keeps its
    // stored ratios, which Recalculate still needs.
    gap->UpdateRatios();
    return gap.release();
}

void TFrontPanels::RefreshGaps(TFrontPanel *left, TFrontPanel *right, TFrontPanel *bottom, TFrontPanel *top)
{
    // Runs over a copy, so a change to FGaps during the calls does not disturb the loop.
    for (TGapFronts *g : std::vector<TGapFronts *>(FGaps)) g->OnIndentChanged(left, right, bottom, top);
}
