#pragma once
// Steps the part classes share: their own member dimensions, name prefixes, the record of a
// state change, and short names for the expression leaves of their rules.
#include "cupboard/CarcassParts.h"
#include "cupboard/Dependences/DependenceExpressions.h"
#include "cupboard/PartMemory.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Translate.h"

namespace PartHelpers {

using TExpr = Dependences::TPAExpression<double>;
using TDeps = Dependences::TPDependences<double, TDimension>;

inline TExpr *S(TDimension *d) { return Dependences::Static<double>(*d); }
inline TExpr *S(const TDimPtr &d) { return Dependences::Static<double>(*d); }
inline TExpr *V(double &d) { return Dependences::Static<double>(d); }
inline TExpr *C(double v) { return Dependences::Const<double, double>(v); }
inline TExpr *Sum(TExpr *a, TExpr *b) { return Dependences::MakeSum(a, b); }
inline TExpr *Diff(TExpr *a, TExpr *b) { return Dependences::MakeDifference(a, b); }

// A new member of the group, owned by the part; its hooks compare the dimension given.
inline TDimPtr Member(TGDimension &group) { return TDimPtr(group.AddDimension()); }

// A board scaled to its part's sizes is analysed again where its planes no longer fit it:
// joints and fittings measure the board as it stands.
void RefreshAnalysis(TInfoFurnitureNode *node);
// The joints of the tree with an edge on `node` carry a groove (milled or not) of these sizes.
void MarkGrooves(TInfoFurnitureNode *node, bool milled, double width, double depth, bool rabbet);

// The names of the six size and offset dimensions get the part's prefix.
inline void PrefixNames(TDependPanel &part, const QString &prefix)
{
    for (int i = 0; i < 3; ++i) {
        part.FSize.Axis(i)->FName = prefix + part.FSize.Axis(i)->FName;
        part.FOffset.Axis(i)->FName = prefix + part.FOffset.Axis(i)->FName;
    }
}

// Sets the outline and makes its flat axis the thickness; the class's axis must come out.
inline void MakeOutline(TDependPanel &part, std::vector<D3DVECTOR> contour, int axis, const char *condition)
{
    part.FSourceContour = std::move(contour);
    part.NormalizeContour(true);
    NK_CHECK_TEXT(part.FThickness == part.FSize.Axis(axis), condition);
    part.FThickness->FFixed = true;
}

// Before a state change: the broadcast when asked, then the undo record.
inline void Changing(TDependPanel *part, uint32_t kind, bool broadcast)
{
    if (broadcast) TDependPanel::FireBeforeChange(part, TDependPanel::ChangeState);
    TDependPanel::RecordPartChange(kind, part, TDependPanel::StateMask);
}

inline void Unfix(std::initializer_list<TDimension *> dims)
{
    for (TDimension *d : dims) d->FFixed = false;
}

inline TGDimension3D &Groups(TCupboard *c) { return c->FSizes; }

}
