/*
 * Places Count parts into a cabinet section and dresses each with plate and edge. FillStep gives
 * the gap, and FillSection walks outward from the base by gap plus thickness. Shelves go in as
 * sheets at a plain offset; partitions go in as borders that also record the panel and face they
 * are measured from. All lengths are in metres.
 */
#include "nodeframes/SectionFilling.h"

#include "cupboard/Interior/Sections.h"

namespace NodeFrames {
namespace {
double Near(const TDependPanel *p, int axis) { return p->FOffset.Axis(axis)->Value(); }
double Far(const TDependPanel *p, int axis) { return Near(p, axis) + p->FSize.Axis(axis)->Value(); }
}

unsigned FillPanelKind(TFillKind kind)
{
    switch (kind) {
    case TFillKind::Vertical: return 11;
    case TFillKind::Horizontal: return 10;
    case TFillKind::Shelves: return 9;
    }
    return 0;
}

double FillStep(const TSectionFill &fill, double length)
{
    if (fill.Step) return *fill.Step;
    // Three parts of 0.02 in a length of 1.0 leave 0.94, so the four gaps are 0.235 each.
    return (length - fill.Count * fill.Thickness) / (fill.Count + 1);
}

TSectionCupboard *FillSection(TSectionCupboard *s, const TSectionFill &fill)
{
    if (!s || fill.Count <= 0) return s;
    const bool shelves = fill.Kind == TFillKind::Shelves, vertical = fill.Kind == TFillKind::Vertical;
    const int axis = vertical ? 0 : 1;
    const double step = FillStep(fill, s->FSize.Axis(axis)->Value());
    const auto dress = [&fill](TDependPanel *p) {
        p->SetPlateMaterial(fill.Plate);
        if (!fill.Edge.isEmpty()) p->SetEdgeMaterial(fill.Edge);
    };
    double a = step;
    if (shelves) {
        for (int i = 0; i < fill.Count; ++i, a += step + fill.Thickness) {
            TSheetSection *p = s->AddSheet(a);
            if (!p) break;
            p->FRubric->SetAbsValue(fill.RubricFront);
            p->FRubricRight->SetAbsValue(fill.RubricRight);
            p->FRubricLeft->SetAbsValue(fill.RubricLeft);
            dress(p);
        }
        return s;
    }
    TDependPanel *low = vertical ? s->GetLeft() : s->GetBottom();
    TDependPanel *base = fill.Base ? fill.Base : low;
    const bool farFace = fill.Base ? fill.BaseFarFace : true;
    if (!low || !base) return s;
    const double lowInner = Far(low, axis);
    // AddBorder takes a position from the low inner face, so the base's face is compared with that
    // face to learn the filling direction.
    const double face = farFace ? Far(base, axis) : Near(base, axis);
    // A base whose face is not beyond the section's low inner face lies on its low side.
    const bool baseLow = face <= lowInner + 1e-9;
    bool even = !fill.Step;
    for (int i = 0; i < fill.Count; ++i, a += step + fill.Thickness) {
        // From a base on the high side the part's near face stands its thickness further in.
        const double pos = baseLow ? face + a - lowInner : face - a - fill.Thickness - lowInner;
        TBorderSection *p = s->AddBorder(vertical, pos);
        if (!p) break;
        p->FRubric->SetAbsValue(fill.RubricFront);
        // A border may come back belonging to another section; filling continues there, and the
        // even flag is dropped because the gaps no longer share one section.
        if (p->FSection != s) {
            s = p->FSection;
            even = false;
        }
        p->FBase.Number = -1;
        p->FBase.Panel = base;
        p->FBase.Side = farFace;
        // The stored offset is relative to the base: positive from the low side, negative and
        // enlarged by the base's thickness from the high side.
        p->GetPosition()->SetAbsValue(baseLow ? a : -(base->FThickness ? base->FThickness->Value() : 0) - a);
        dress(p);
    }
    if (s->FSettingsBorders) s->FSettingsBorders->FIsEven = even;
    return s;
}

}
