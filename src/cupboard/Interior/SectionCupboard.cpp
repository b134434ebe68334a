// A cabinet's interior section: neighbours, division by partitions, shelves, and the part
// operations it hands on to everything inside it.
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/InteriorNodes.h"
#include "cupboard/PartHelpers.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

using namespace InfoFurniture;
using namespace PartHelpers;

namespace {
// A new part takes its class's settings: no change of its own for undo (its creation record
// takes it away as a whole).
void ApplyFresh(TDependPanel *part)
{
    // Remembers whether the kind was on, so a caller that had switched it off finds it still off.
    // The normal and the throwing path both restore that state.
    const bool recorded = UndoRedo::IsKindEnabled(TDependPanel::UndoPresence);
    if (recorded) UndoRedo::DisableKind(TDependPanel::UndoPresence);
    try {
        part->ApplySettings();
    } catch (...) {
        if (recorded) UndoRedo::EnableKind(TDependPanel::UndoPresence);
        throw;
    }
    if (recorded) UndoRedo::EnableKind(TDependPanel::UndoPresence);
}
}

TSectionCupboard::TSettings &TSectionCupboard::ClassSettings() const { return Defaults().Section; }

int32_t TSectionCupboard::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSectionCupboard::TSettings", 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
}

TSectionCupboard::TSectionCupboard(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree,
                                   TSectionCupboard *parent)
    : TDependPanel(cupboard, sizes, tree), FParent(parent), FSettingsBoxs(std::make_unique<TSettingsBoxs>(sizes)),
      FSettingsBorders(std::make_unique<TSettinsBorders>(sizes))
{
    FName = TranslateText(parent ? QStringLiteral("Секция") : QStringLiteral("Секции"));
    // The root section leaves its bounds null, and the getters then fall back to the cabinet's
    // slots. A child starts with its parent's resolved bounds; LinkChilds replaces them once the
    // child stands in the list beside a partition.
    if (parent) {
        FLeft = parent->GetLeft();
        FRight = parent->GetRight();
        FTop = parent->GetTop();
        FBottom = parent->GetBottom();
        FBack = parent->GetBack();
        FFront = parent->GetFront();
    }
}

TSectionCupboard::~TSectionCupboard()
{
    // Clear has to run while the partition settings still exist, since DeleteBorder writes FIsEven
    // through them.
    Clear();
    FSettingsBoxs.reset();
    FSettingsBorders.reset();
    RemoveNodes();
}

TDependPanel *TSectionCupboard::Slot(int slot) const { return FCupboard ? FCupboard->FPanels[slot] : nullptr; }
TDependPanel *TSectionCupboard::GetLeft() const { return FLeft ? FLeft : Slot(TCupboard::SideLeft); }
TDependPanel *TSectionCupboard::GetRight() const
{
    if (FRight) return FRight;
    // In an angle cabinet the second back bounds the section on the right, and the right side
    // serves as its front (see GetFront).
    return Slot(FCupboard && FCupboard->FIsAngle ? TCupboard::SecondBack : TCupboard::SideRight);
}
TDependPanel *TSectionCupboard::GetTop() const { return FTop ? FTop : Slot(TCupboard::Cover); }
TDependPanel *TSectionCupboard::GetBottom() const { return FBottom ? FBottom : Slot(TCupboard::Bottom); }
TDependPanel *TSectionCupboard::GetBack() const { return FBack ? FBack : Slot(TCupboard::Back); }
TDependPanel *TSectionCupboard::GetFront() const
{
    if (FFront) return FFront;
    return Slot(FCupboard && FCupboard->FIsAngle ? TCupboard::SideRight : TCupboard::BorderFront);
}

// Visits partitions, child sections, shelves, then drawers; childrenFirst swaps only the first two
// groups. It goes one level down: deeper parts are reached when `f` calls the same operation on a
// child section, which walks its own lists. `f` must not delete a part still to be visited,
// because the copies keep its pointer.
void TSectionCupboard::ForEach(const std::function<void(TDependPanel *)> &f, bool childrenFirst)
{
    // Copies: an operation may change the lists it walks.
    const std::vector<TBorderSection *> borders = FBorders;
    const std::vector<TSectionCupboard *> childs = FChilds;
    if (!childrenFirst)
        for (TDependPanel *p : borders) f(p);
    for (TDependPanel *p : childs) f(p);
    if (childrenFirst)
        for (TDependPanel *p : borders) f(p);
    for (TDependPanel *p : std::vector<TSheetSection *>(FSheets)) f(p);
    for (TDependPanel *p : std::vector<TDependPanel *>(FBoxs)) f(p);
}

void TSectionCupboard::ForOwn(const std::function<void(TDependPanel *)> &f)
{
    // Unlike ForEach this walks the live lists, so `f` must not add or remove parts. Child
    // sections are left out.
    for (TDependPanel *p : FBorders) f(p);
    for (TDependPanel *p : FSheets) f(p);
    for (TDependPanel *p : FBoxs) f(p);
}

// ---------------------------------------------------------------- structure

void TSectionCupboard::Record(uint32_t undoKind, uint32_t childKind, TDependPanel *child, bool destroyed)
{
    // With the kind switched off nothing is recorded. A destroy record is made from the living
    // part, so callers record first and delete afterwards.
    if (!UndoRedo::IsKindEnabled(undoKind)) return;
    if (destroyed)
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDDestroy<TSectionCupboard, TDependPanel>>(undoKind, this, child, childKind));
    else
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDCreate<TSectionCupboard, TDependPanel>>(undoKind, this, child, childKind));
}

TBorderSection *TSectionCupboard::AddBorder(bool vertical, double position)
{
    // A section that holds shelves cannot be divided; null tells the caller that nothing was
    // added.
    if (!FSheets.empty()) return nullptr;
    // The parent gets the first try: if it is already divided in the same direction, the partition
    // joins its list, so parallel partitions stay siblings instead of nesting. Null from the
    // parent means this section has to be divided itself.
    if (FParent)
        if (TBorderSection *made = FParent->AddChildBorder(this, vertical, position)) return made;
    // New parts stay in unique_ptr until their settings are applied, so an exception there frees
    // them and leaves the section's lists untouched.
    const auto newChild = [this] {
        auto child = std::make_unique<TSectionCupboard>(FCupboard, FSizes, FTree, this);
        ApplyFresh(child.get());
        return child;
    };
    std::unique_ptr<TBorderSection> border;
    if (FBorders.empty()) {
        border = std::make_unique<TBorderSection>(FSizes, FTree, position, vertical, this);
        ApplyFresh(border.get());
        // The first partition brings two child sections and each later one brings a single
        // section, which keeps one more child than partitions, as LinkChilds requires.
        auto first = newChild();
        auto second = newChild();
        FChilds.push_back(first.release());
        FChilds.push_back(second.release());
        FBorders.push_back(border.get());
    } else if (vertical == FBorders.front()->FVertical) {
        border = std::make_unique<TBorderSection>(FSizes, FTree, position, vertical, this);
        ApplyFresh(border.get());
        auto child = newChild();
        const double p = border->GetSectionPosition();
        if (p > FBorders.back()->GetSectionPosition()) {
            // Past the last partition the new empty section goes to the far end, and the section
            // that was last now ends at the new partition with its contents kept.
            FChilds.push_back(child.release());
            FBorders.push_back(border.get());
        } else {
            std::size_t i = 0;
            // With partitions at 300 and 600, a new one at 450 passes neither end test and stops
            // the search at k = 1, so it goes in at index 1. The new empty section also takes
            // index 1 and lies between 300 and 450; the old middle section keeps its contents
            // between 450 and 600.
            if (!(p <= FBorders.front()->GetSectionPosition())) {
                i = FBorders.size();
                for (std::size_t k = 1; k < FBorders.size(); ++k)
                    if (FBorders[k - 1]->GetSectionPosition() < p && p < FBorders[k]->GetSectionPosition()) {
                        i = k;
                        break;
                    }
            }
            FChilds.insert(FChilds.begin() + static_cast<std::ptrdiff_t>(i), child.release());
            FBorders.insert(FBorders.begin() + static_cast<std::ptrdiff_t>(i), border.get());
        }
    } else {
        // A partition across the existing ones does not fit into this list; it has to be added to
        // one of the child sections.
        return nullptr;
    }
    TBorderSection *made = border.release();
    // The lists already hold the new parts; the sections on both sides of the partition still need
    // it as their bound.
    LinkChilds();
    Record(UndoBorderCreated, KindBorder, made, false);
    return made;
}

TBorderSection *TSectionCupboard::AddChildBorder(TSectionCupboard *child, bool vertical, double position)
{
    NK_CHECK_TEXT(child, "Sender");
    NK_CHECK_TEXT(!FBorders.empty(), "FBorders.size() != 0");
    const auto at = std::find(FChilds.begin(), FChilds.end(), child);
    NK_CHECK_TEXT(at != FChilds.end(), "NumSect < (int)FChilds.size()");
    const int axis = vertical ? 0 : 1;
    // Positions count from each section's own start, so the child's is moved into this section's
    // frame. With this section at 16, the child at 416 and a position of 100, the result is 100 -
    // (16 - 416) = 500.
    const double p = position - (FOffset.Axis(axis)->Value() - child->FOffset.Axis(axis)->Value());
    // Null sends AddBorder back to dividing the child itself.
    if (vertical != FBorders.front()->FVertical) return nullptr;
    return AddBorder(vertical, p);
}

void TSectionCupboard::LinkChilds()
{
    if (FBorders.empty() || FChilds.empty()) return;
    NK_CHECK_TEXT(FChilds.size() == FBorders.size() + 1, "FChilds.size() == (FBorders.size()+1)");
    // Every child first gets the section's own bounds as stored, null included, so an outer edge
    // of the root still resolves through the cabinet's slots. The loop below then overrides the
    // edges that meet a partition.
    for (TSectionCupboard *c : FChilds) {
        c->FLeft = FLeft;
        c->FRight = FRight;
        c->FTop = FTop;
        c->FBottom = FBottom;
        c->FBack = FBack;
        c->FFront = FFront;
    }
    // Child i ends at partition i and child i + 1 begins there. Vertical partitions a and b give
    // three children: left bound to a, a to b, b to right bound.
    for (std::size_t i = 0; i < FBorders.size(); ++i) {
        TBorderSection *b = FBorders[i];
        if (b->FVertical) {
            FChilds[i]->FRight = b;
            FChilds[i + 1]->FLeft = b;
        } else {
            // Horizontal partitions count upwards: the lower child gets the partition as its top,
            // the upper one as its bottom.
            FChilds[i]->FTop = b;
            FChilds[i + 1]->FBottom = b;
        }
    }
}

// Removes the partition from this section or from one below it, and returns the section left in
// its place: the child after it, or the section that held it when that was its last partition.
// Null means it was not found.
TSectionCupboard *TSectionCupboard::DeleteBorder(TBorderSection *border)
{
    if (!border || FBorders.empty() || FChilds.empty()) return nullptr;
    // With even spreading off, the next BuildDependences treats the positions of the remaining
    // partitions as fixed instead of spreading them anew.
    FSettingsBorders->FIsEven = false;
    const auto at = std::find(FBorders.begin(), FBorders.end(), border);
    if (at == FBorders.end()) {
        for (TSectionCupboard *c : std::vector<TSectionCupboard *>(FChilds))
            if (TSectionCupboard *found = c->DeleteBorder(border)) return found;
        return nullptr;
    }
    const TPartRemovalScope removal(FCupboard);
    // Handlers run while the partition and both neighbours still exist, from the nearest parent
    // outwards and then on this section. They must not change FBorders, since the iterator `at` is
    // used after them.
    for (TSectionCupboard *s = FParent; s; s = s->FParent) s->FOnDeleteBorder.Fire(border);
    FOnDeleteBorder.Fire(border);
    const std::size_t i = static_cast<std::size_t>(at - FBorders.begin());
    NK_CHECK_TEXT(FBorders.size() + 1 == FChilds.size(), "(FBorders.size() + 1) == FChilds.size()");
    // The sections on both sides lose their contents, and these removals are recorded ahead of the
    // partition's own.
    FChilds[i + 1]->Clear();
    FChilds[i]->Clear();
    Record(UndoBorderDeleted, KindBorderGone, border, true);
    TSectionCupboard *result = FChilds[i + 1];
    // The child before the partition goes; the one after it stays, emptied. With partitions a and
    // b, deleting a leaves that child reaching from the section's left bound to b once LinkChilds
    // has run.
    delete FChilds[i];
    FChilds.erase(FChilds.begin() + static_cast<std::ptrdiff_t>(i));
    FBorders.erase(FBorders.begin() + static_cast<std::ptrdiff_t>(i));
    delete border;
    if (FBorders.empty()) {
        // One child is left without a partition to bound it, so it goes too and the section is
        // undivided again.
        for (TSectionCupboard *c : FChilds) delete c;
        FChilds.clear();
        result = this;
    }
    LinkChilds();
    return result;
}

TSheetSection *TSectionCupboard::AddSheet(double position)
{
    // Shelves go into an undivided section only. The list keeps the order of adding, not the order
    // of height.
    if (!FBorders.empty() && !FChilds.empty()) return nullptr;
    auto sheet = std::make_unique<TSheetSection>(FSizes, FTree, position, this);
    ApplyFresh(sheet.get());
    FSheets.push_back(sheet.get());
    Record(UndoSheetCreated, KindSheet, sheet.get(), false);
    return sheet.release();
}

void TSectionCupboard::DeleteSheet(TSheetSection *sheet)
{
    // Only this section's own shelves are searched; one that lies in a child section has to be
    // deleted through that child.
    if (!FBorders.empty()) return;
    const auto at = std::find(FSheets.begin(), FSheets.end(), sheet);
    if (at == FSheets.end()) return;
    const TPartRemovalScope removal(FCupboard);
    Record(UndoSheetDeleted, KindSheetGone, sheet, true);
    FSheets.erase(at);
    delete sheet;
}

TBoxPanel *TSectionCupboard::AddBox()
{
    auto box = std::make_unique<TBoxPanel>(FSizes, FTree, this, FCupboard);
    box->ApplySettings();
    FBoxs.push_back(box.get());
    Record(UndoBoxCreated, KindBox, box.get(), false);
    return box.release();
}

void TSectionCupboard::DeleteBox(TDependPanel *box)
{
    // As with shelves, a divided section or a drawer from elsewhere leaves everything as it is.
    if (!FBorders.empty()) return;
    const auto at = std::find(FBoxs.begin(), FBoxs.end(), box);
    if (at == FBoxs.end()) return;
    const TPartRemovalScope removal(FCupboard);
    Record(UndoBoxDeleted, KindBoxGone, box, true);
    FBoxs.erase(at);
    delete box;
}

// Partitions go from the last to the first. Deleting the final one also removes the two sections
// beside it, so both lists end up empty together.
void TSectionCupboard::Clear()
{
    const TPartRemovalScope removal(FCupboard);
    // A section read only in part (a damaged block) may hold borders without the parts between
    // them; taking a border away needs both, so such a section lets them all go at once.
    if (FChilds.size() != (FBorders.empty() ? 0 : FBorders.size() + 1)) {
        // This path goes around DeleteBorder, so these partitions leave without an event or an
        // undo record made here.
        for (TSectionCupboard *c : FChilds) delete c;
        for (TBorderSection *b : FBorders) delete b;
        FChilds.clear();
        FBorders.clear();
    }
    while (!FBorders.empty()) DeleteBorder(FBorders.back());
    // Shelves and drawers of a divided section (a stored block may hold them) go as well.
    while (!FSheets.empty()) {
        // The record needs the living shelf, and the list must let go of the pointer before the
        // shelf is destroyed.
        TSheetSection *sheet = FSheets.back();
        Record(UndoSheetDeleted, KindSheetGone, sheet, true);
        FSheets.pop_back();
        delete sheet;
    }
    while (!FBoxs.empty()) {
        TDependPanel *box = FBoxs.back();
        Record(UndoBoxDeleted, KindBoxGone, box, true);
        FBoxs.pop_back();
        delete box;
    }
    for (TSectionCupboard *c : FChilds) delete c;
    FChilds.clear();
}

// Finds the range of positions open to a partition or shelf and returns the section that holds it.
// Without a match the result is null and both limits stay as they were; drawers are not looked up.
TSectionCupboard *TSectionCupboard::GetMinMax(TDependPanel *part, double &minPos, double &maxPos)
{
    if (!FBorders.empty() && !FChilds.empty())
        NK_CHECK_TEXT(FChilds.size() == FBorders.size() + 1, "!IsBorders || FChilds.size() == (FBorders.size()+1)");
    for (std::size_t i = 0; i < FBorders.size() && i + 1 < FChilds.size(); ++i)
        if (FBorders[i] == part) {
            const int axis = FBorders[i]->FVertical ? 0 : 1;
            const auto c = [&](std::size_t k) { return FChilds[k]->FOffset.Axis(axis)->Value(); };
            const auto s = [&](std::size_t k) { return FChilds[k]->FSize.Axis(axis)->Value(); };
            // The range covers the two sections beside the partition, counted from the first
            // child's start. With children starting at 0, 300 and 616, sizes 284, 300 and 200, and
            // i = 1, it runs from 300 to 800. The partition's thickness is not added, so a 16 wide
            // one placed at 800 ends at 816, the far edge of the last section.
            minPos = c(i) - c(0);
            maxPos = minPos + s(i) + s(i + 1);
            return this;
        }
    if (std::find(FSheets.begin(), FSheets.end(), part) != FSheets.end()) {
        // A shelf may stand anywhere over the section's full height; its own thickness is not
        // taken off.
        minPos = 0;
        maxPos = FSize.Y->Value();
        return this;
    }
    for (TSectionCupboard *c : FChilds)
        if (TSectionCupboard *found = c->GetMinMax(part, minPos, maxPos)) return found;
    return nullptr;
}

// ---------------------------------------------------------------- part operations

void TSectionCupboard::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    ForEach([present](TDependPanel *p) { p->SetPresent(present); });
    // The element node only anchors the group, so it stays hidden even when the section is shown.
    if (GetElementNode()) FElementNode->SetVisible(false);
}

bool TSectionCupboard::OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled)
{
    // Each part gets the call even after one has set `handled`. That flag carries the answer, as
    // the parts' return values are dropped and the section itself returns false.
    ForEach([&](TDependPanel *p) { p->OnNodeMaterialChanged(node, name, edge, handled); }, true);
    return false;
}

void TSectionCupboard::BindNodeEvents()
{
    // The parts are bound first, so they get their events even when the section has no group node
    // of its own.
    ForEach([](TDependPanel *p) { p->BindNodeEvents(); });
    if (!GetNode()) return;
    FNode->Settings.Flags |= 2 | 16 | 32;
    FNode->Settings.Owner = this;
}

void TSectionCupboard::SetPlateMaterial(const QString &name)
{
    // Reaches partitions, shelves and drawers of this section; child sections are not asked.
    ForOwn([&](TDependPanel *p) { p->SetPlateMaterial(name); });
}

bool TSectionCupboard::GetPlateMaterial(QString &name)
{
    QString reference, last;
    bool any = false;
    bool differs = false;
    ForOwn([&](TDependPanel *p) {
        if (differs) return;
        QString material;
        p->GetPlateMaterial(material);
        // Once a name is known, any other one counts as a difference, an empty one included. Empty
        // names before the first known one are passed over.
        if (!reference.isEmpty() && material != reference) {
            differs = true;
            return;
        }
        if (reference.isEmpty() && !material.isEmpty()) reference = material;
        last = material;
        any = true;
    });
    // `name` is overwritten in every case: with the common material, or with an empty string when
    // the parts differ or there are none.
    name = differs || !any ? QString() : last;
    return !differs && !name.isEmpty();
}

void TSectionCupboard::Recalculate()
{
    ForEach([](TDependPanel *p) { p->Recalculate(); }, true);
    // The parts are recalculated first. Gaps between drawers exist only from two drawers on.
    if (FBoxs.size() >= 2) FSettingsBoxs->DistributeGaps(FBoxs.size());
}

void TSectionCupboard::UpdateFittings()
{
    ForEach([](TDependPanel *p) { p->UpdateFittings(); }, true);
    if (!GetNode() || !FNode->GetEngineNode()) return;
    CFurnitureAbout *about = FNode->GetEngineNode()->GetAbout();
    // The scene's record of the group gets the section's inner space as its box, not the extent of
    // the boards. An offset of 16 and a width of 568 give X from 16 to 584.
    about->m_vMin = {static_cast<float>(FOffset.X->Value()), static_cast<float>(FOffset.Y->Value()),
                     static_cast<float>(FOffset.Z->Value())};
    about->m_vMax = {static_cast<float>(FOffset.X->Value() + FSize.X->Value()),
                     static_cast<float>(FOffset.Y->Value() + FSize.Y->Value()),
                     static_cast<float>(FOffset.Z->Value() + FSize.Z->Value())};
}

void TSectionCupboard::BuildDependences()
{
    TDependPanel *L = GetLeft(), *R = GetRight(), *T = GetTop(), *B = GetBottom(), *K = GetBack(), *F = GetFront();
    // Without these four bounds no formula can be written, so the partitions, child sections and
    // drawers below are skipped as well.
    if (!L || !R || !T || !B) return;
    // Size and offset are results here: they are released so that the formulas below can set them.
    for (int i = 0; i < 3; ++i) FSize.Axis(i)->SetAbsValue(0.0);
    Unfix({FSize.X, FSize.Y, FSize.Z, FOffset.X, FOffset.Y, FOffset.Z});
    TDeps &deps = FCupboard->FDependences;
    // The size is the clear space between the bounds. A left side at 0 that is 16 thick puts the
    // offset at 16; with the right side at 584 the width is 584 - 16 = 568. Depth runs the same
    // way from the front part to the back.
    deps.Add(*FSize.X)->SetExpression(Diff(S(R->FOffset.X), S(FOffset.X)));
    deps.Add(*FSize.Y)->SetExpression(Diff(S(T->FOffset.Y), S(FOffset.Y)));
    deps.Add(*FSize.Z)->SetExpression(Diff(S(K->FOffset.Z), S(FOffset.Z)));
    deps.Add(*FOffset.X)->SetExpression(Sum(S(L->FOffset.X), S(L->FSize.X)));
    deps.Add(*FOffset.Y)->SetExpression(Sum(S(B->FOffset.Y), S(B->FSize.Y)));
    deps.Add(*FOffset.Z)->SetExpression(Sum(S(F->FOffset.Z), S(F->FSize.Z)));
    // The partitions' positions: evenly spread ones share the free width or height.
    TSettinsBorders &s = *FSettingsBorders;
    for (int axis = 1; axis >= 0; --axis) {
        TDimension *sub = axis == 0 ? s.FSubSizeX.FDimension : s.FSubSizeY.FDimension;
        // For even spreading this becomes the free length: the section's size less the thickness
        // of its partitions. SubtractExpression names no target, so it has to follow the Add it
        // extends, as AddExpression does further down.
        deps.Add(*sub)->SetExpression(S(FSize.Axis(axis)));
        if (s.FIsEven)
            for (TBorderSection *b : FBorders) deps.SubtractExpression(S(b->FSize.Axis(axis)));
    }
    const double n = static_cast<double>(FBorders.size());
    for (std::size_t j = 0; j < FBorders.size(); ++j) {
        TBorderSection *b = FBorders[j];
        // Without even spreading a partition keeps its own position, so it is fixed and gets no
        // formula here.
        b->GetPosition()->FFixed = !s.FIsEven;
        if (!s.FIsEven) continue;
        // Even positions count from the section's start, so the partition is based on the left or
        // bottom part, whatever base it had before.
        b->FBase.Panel = b->FVertical ? L : B;
        b->FBase.Number = -1;
        b->FBase.Side = true;
        const int axis = b->FVertical ? 0 : 1;
        TDimension *sub = axis == 0 ? s.FSubSizeX.FDimension : s.FSubSizeY.FDimension;
        // Each position is its share of the free length plus the thickness of the partitions
        // before it. With a width of 632 and two partitions of 16, the free length is 600, so they
        // stand at 200 and 400 + 16 = 416, and all three sections are 200 wide.
        deps.Add(*b->GetPosition())->SetExpression(Dependences::MakeProduct<double, double>(S(sub), (double(j) + 1) / (n + 1)));
        for (std::size_t k = 0; k < j; ++k) deps.AddExpression(S(FBorders[k]->FSize.Axis(axis)));
    }
    // Partitions come before the child sections, whose own formulas refer to them as bounds.
    for (TBorderSection *b : FBorders) b->BuildDependences();
    for (TSectionCupboard *c : FChilds) c->BuildDependences();
    for (TSheetSection *sh : FSheets) sh->BuildDependences();
    // Settings shared by the drawers are applied to the whole group before any drawer writes its
    // formulas.
    ApplyDrawerSettings();
    for (TDependPanel *box : FBoxs) box->BuildDependences();
    if (GetNode()) InteriorNodes::ResetGroupRecord(FCupboard, FNode);
}

void TSectionCupboard::ApplyDrawerSettings() { TBoxPanel::ApplyGroupSettings(FBoxs, this); }

void TSectionCupboard::SelectNode()
{
    // With a group node in the scene, selecting it is enough; otherwise the parts are selected one
    // by one, down through the child sections.
    if (GetNode() && FNode->GetEngineNode()) FTree->SceneTree()->Select(FNode->GetEngineNode());
    else ForEach([](TDependPanel *p) { p->SelectNode(); });
}

void TSectionCupboard::GetUpperCorner(D3DVECTOR &out)
{
    out = {static_cast<float>(FOffset.X->Value() + FSize.X->Value()), static_cast<float>(FOffset.Y->Value() + FSize.Y->Value()),
           static_cast<float>(FOffset.Z->Value() + FSize.Z->Value())};
}

void TSectionCupboard::GetLowerCorner(D3DVECTOR &out)
{
    out = {static_cast<float>(FOffset.X->Value()), static_cast<float>(FOffset.Y->Value()), static_cast<float>(FOffset.Z->Value())};
}

bool TSectionCupboard::ContainsNodeKey(int32_t key)
{
    if (GetElementNode() && FElementNode->GetKey() == key) return true;
    if (GetNode() && FNode->GetKey() == key) return true;
    bool found = false;
    // ForEach cannot stop early, so the test on `found` spares the remaining parts the search.
    ForEach([&](TDependPanel *p) { found = found || p->ContainsNodeKey(key); });
    return found;
}

void TSectionCupboard::ResolveOverlap(TDependPanel *other)
{
    ForEach([other](TDependPanel *p) { p->ResolveOverlap(other); }, true);
}

TDependPanel *TSectionCupboard::FindPartOfNode(TInfoFurnitureNode *node)
{
    // The null test matters: a section without a node would otherwise match a null argument.
    if (node && GetNode() == node) return this;
    TDependPanel *found = nullptr;
    ForEach([&](TDependPanel *p) {
        // The first match wins, and partitions are asked before child sections.
        if (!found) found = p->FindPartOfNode(node);
    });
    return found;
}

bool TSectionCupboard::IsBasedOn(TDependPanel *part)
{
    bool based = false;
    // The section does not compare itself with `part`; it counts as based on it as soon as one of
    // its parts, at any depth, says so.
    ForEach([&](TDependPanel *p) { based = based || p->IsBasedOn(part); });
    return based;
}

void TSectionCupboard::BeforeSerialize(int mode)
{
    ForEach([mode](TDependPanel *p) { p->BeforeSerialize(mode); });
}

TSectionCupboard *Interior::RootSection(TCupboard *cupboard)
{
    // Null comes back for no cabinet, an empty slot or a section part of another class, so callers
    // have to test the result.
    return cupboard ? dynamic_cast<TSectionCupboard *>(cupboard->FPanels[TCupboard::Section]) : nullptr;
}
