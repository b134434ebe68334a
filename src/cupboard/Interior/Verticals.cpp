/*
 * Places a left and a right filler panel as one part between a cabinet's bottom and cover.
 * BuildDependences gives the rules for the shared box; Update3D then reads the solved values, sets
 * the fillers' offsets, heights and depths from them, and turns the group node rather than the
 * panels. The group node is made lazily on the first update that has a tree, so the other methods
 * cope with a missing node. Presence of the fillers is refreshed in both steps from the part's own
 * presence and the two side flags.
 */
#include "cupboard/Interior/Verticals.h"
#include "cupboard/PartDefaults.h"

#include "cupboard/Interior/InteriorNodes.h"
#include "cupboard/PartHelpers.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

using namespace InfoFurniture;
using namespace PartHelpers;

TDependPanel::TSettings &TVerticalPanels::ClassSettings() const { return Defaults().Verticals; }

TVerticalPanels::TVerticalPanels(TGDimension3D *sizes, TInfoFurnitureTree *tree, TCupboard *cupboard)
    : TDependPanel(cupboard, sizes, tree), FLeft(std::make_unique<TAssignPanel>(cupboard, sizes, TAssignPanel::AP_YZ, tree)),
      FRight(std::make_unique<TAssignPanel>(cupboard, sizes, TAssignPanel::AP_YZ, tree))
{
    FName = TranslateText(QStringLiteral("Вертикали"));
    FLeft->FName = TranslateText(QStringLiteral("Левая вертикаль"));
    FRight->FName = TranslateText(QStringLiteral("Правая вертикаль"));
    // Starting from false makes the call below a real change of state, not a repeat of the present
    // one.
    FPresent = false;
    SetPresent(true);
}

TVerticalPanels::~TVerticalPanels()
{
    // A hidden group (a straight cabinet's) goes with the part unless the nodes are kept; it
    // goes as a whole, since the last filler cannot leave a group on its own.
    TPartRemoval *removal = Removal();
    if (FTree && removal && !removal->KeepsAll() && GetNode() && !FNode->IsVisible()) {
        // The fillers forget their nodes before they are destroyed below, so that the removal of
        // the group node alone accounts for them.
        FLeft->FNode = nullptr;
        FRight->FNode = nullptr;
        removal->Name(FNode);
    }
    FLeft.reset();
    FRight.reset();
}

void TVerticalPanels::ShowFillers()
{
    FLeft->SetPresent(IsPresent() && FIsLeft);
    FRight->SetPresent(IsPresent() && FIsRight);
}

void TVerticalPanels::BuildDependences()
{
    ShowFillers();
    TDeps &deps = FCupboard->FDependences;
    Unfix({FOffset.X, FOffset.Y, FOffset.Z, FSize.X, FSize.Y, FSize.Z});
    TDependPanel *bottom = FCupboard->FPanels[TCupboard::Bottom], *cover = FCupboard->FPanels[TCupboard::Cover];
    deps.Add(*FOffset.X)->SetExpression(C(0.0));
    // The box fills the clear height: with the bottom at 0.1 and 0.016 thick and the cover at 0.7,
    // it starts at 0.116 and is 0.584 high.
    deps.Add(*FOffset.Y)->SetExpression(Sum(S(bottom->FOffset.Y), S(bottom->FSize.Y)));
    deps.Add(*FOffset.Z)->SetExpression(C(0.0));
    deps.Add(*FSize.X)->SetExpression(C(FCupboard->FSizeAngle));
    deps.Add(*FSize.Y)->SetExpression(Diff(S(cover->FOffset.Y), S(FOffset.Y)));
    // The deeper filler sets the depth of the box: 0.02 and 0.05 give 0.05. Both fillers start at
    // the same Z, so the shallower one ends earlier.
    deps.Add(*FSize.Z)->SetExpression(C(std::max(FSizeRight, FSizeLeft)));
}

void TVerticalPanels::Update3D(TInfoFurnitureNode *parent)
{
    const double sX = FSize.X->Value(), sY = FSize.Y->Value(), sZ = FSize.Z->Value();
    const double oX = FOffset.X->Value(), oY = FOffset.Y->Value(), oZ = FOffset.Z->Value();
    D3DMATRIX m = IdentityMatrix();
    if (FCupboard->FIsAngle) {
        const double a = FCupboard->FAngle, w = FCupboard->FSizeAngle;
        const TDependPanel *left = FCupboard->FPanels[TCupboard::SideLeft], *right = FCupboard->FPanels[TCupboard::SideRight];
        // The box centre goes to the origin first, so the rotation turns it about its own vertical
        // axis; the later moves put it in place. Turning after placing would swing it around the
        // cabinet's origin.
        m = TranslationMatrix({static_cast<float>(-(sX / 2 + oX)), static_cast<float>(-(sY / 2 + oY)), static_cast<float>(-(sZ / 2 + oZ))});
        D3DMATRIX step;
        SetRotateYMatrix(step, static_cast<float>(a));
        MultiplyMatrix(m, m, step);
        // The centre lies half the depth and half the width from the corner where the sides end,
        // both measured along the turned axes. At angle 0, a left side ending at 0.016 and a width
        // of 0.4 put it at X = 0.216.
        const double x1 = left->FSize.X->Value() + left->FOffset.X->Value() + sZ / 2 * std::sin(a);
        const double z1 = right->FSize.Z->Value() + right->FOffset.Z->Value() + sZ / 2 * std::cos(a);
        MultiplyMatrix(m, m, TranslationMatrix({static_cast<float>(x1), static_cast<float>(sY / 2 + oY), static_cast<float>(z1)}));
        MultiplyMatrix(m, m, TranslationMatrix({static_cast<float>(w / 2 * std::cos(a)), 0.0f, static_cast<float>(w / 2 * std::sin(a))}));
    }
    FLeft->FOffset.X->SetValue(oX);
    FLeft->FOffset.Y->SetValue(oY);
    FLeft->FOffset.Z->SetValue(oZ);
    FLeft->FSize.Y->SetValue(sY);
    FLeft->FSize.Z->SetValue(FSizeLeft);
    // Flush with the far end of the box: width 0.4 and a 0.016 thick filler give 0.384 from the
    // start.
    FRight->FOffset.X->SetValue(oX + sX - FRight->FSize.X->Value());
    FRight->FOffset.Y->SetValue(oY);
    FRight->FOffset.Z->SetValue(oZ);
    FRight->FSize.Y->SetValue(sY);
    FRight->FSize.Z->SetValue(FSizeRight);
    ShowFillers();
    // On the first pass the group is still null here. The fillers are updated before GroupNodes,
    // which selects them to form the group.
    FLeft->Update3D(GetNode());
    FRight->Update3D(GetNode());
    if (!FTree) return;
    if (!GetNode()) GroupNodes();
    if (!GetNode()) return;
    if (FNode->GetParent() != parent) FCupboard->ReparentNode(FNode, parent);
    FNode->SetMatrix(m);
    if (!FCupboard->FIsAngle) FNode->SetVisible(false);
    if (FNode->IsVisible() && (FLeft->IsPresent() || FRight->IsPresent())) return;
    if (CFurnitureNode *engine = FNode->GetEngineNode()) {
        CFurnitureAbout *about = engine->GetAbout();
        // A group that is hidden or has no filler present gets a zero box, so it does not keep an
        // extent from parts that are not shown.
        about->m_vMin = about->m_vMax = {0, 0, 0};
    }
}

void TVerticalPanels::GroupNodes()
{
    if (GetNode() || !FTree) return;
    // The result may be null, which is why Update3D checks the node again after this call.
    FNode = InteriorNodes::GroupParts(FCupboard, FTree, [this] {
        FLeft->SelectNode();
        FRight->SelectNode();
    }, nullptr, FName);
}

void TVerticalPanels::BindNodeEvents()
{
    FLeft->BindNodeEvents();
    FRight->BindNodeEvents();
    if (!GetNode()) return;
    FNode->Settings.Flags |= 2 | 16 | 32;
    FNode->Settings.Owner = this;
}

bool TVerticalPanels::ContainsNodeKey(int32_t key)
{
    for (TDependPanel *p : {static_cast<TDependPanel *>(this), static_cast<TDependPanel *>(FLeft.get()),
                            static_cast<TDependPanel *>(FRight.get())})
        if (p->GetNode() && p->FNode->GetKey() == key) return true;
    return false;
}

// The order base, left, right is the stored layout and must stay the same for reading and writing;
// blocks below version 1 hold the base part only.
int32_t TVerticalPanels::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TVerticalPanels", BlockVersion, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        if (m.Version() >= 1) {
            m.Add(FLeft->Serialize(m.Cursor(), m.Mode(), m.Options()));
            m.Add(FRight->Serialize(m.Cursor(), m.Mode(), m.Options()));
        }
    }));
}
