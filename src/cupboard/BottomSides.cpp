// The bottom and the two sides.
#include "cupboard/PartHelpers.h"
#include "cupboard/PartDefaults.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <cmath>
#include <numbers>

using namespace InfoFurniture;
using namespace PartHelpers;

// ---------------------------------------------------------------- bottom

TBottomPanel::TSettings &TBottomPanel::ClassSettings() const { return Defaults().Bottom; }

// The same lambda writes and reads, so the order of the fields is the stored format. New fields go
// at the end, under a higher version.
int32_t TBottomPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBottomPanel::TSettings", 1, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Flag(m, BetweenSides);
        // A block of version 0 ends at the flag. The recess, the fitting name and the offsets then
        // keep the values the settings already held.
        if (m.Version() >= 1) {
            m.Field(Recess);
            m.String(LegFitting);
            m.Field(LegOffsetY);
            m.Field(LegOffsetX);
        }
    }));
}

// The recess handlers are connected before the rest of the part is set up. The four outline points
// share y = 0, so the board's outline lies in the X-Z plane. The relative sizes are a starting
// state, which BuildDependences replaces with formulas.
TBottomPanel::TBottomPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    FRecess = Member(sizes->Z);
    FRecess2 = Member(sizes->Z);
    for (TDimension *d : {FRecess.get(), FRecess2.get()}) {
        d->OnBeforeChange = [this](TDimension *d) { OnRecessChanging(d); };
        d->OnAfterChange = [this](TDimension *d) { OnRecessChanged(d); };
    }
    SetLegFitting(QString());
    FPanelKind = 3;
    MakeOutline(*this, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}}, 1, "WidthDim==SizeDim->y");
    FSize.X->SetRelative(1.0);
    FSize.Z->SetRelative(1.0);
    FName = TranslateText(QStringLiteral("Дно"));
    PrefixNames(*this, TranslateText(QStringLiteral("Дно ")));
}

// Runs before the value changes, so the undo record holds the old recess.
void TBottomPanel::OnRecessChanging(TDimension *d)
{
    if (d == FRecess.get() || d == FRecess2.get()) RecordPartChange(UndoKind, this, StateMask);
}

// FRecess alone feeds the class default. A change of FRecess2 is recorded for undo but leaves the
// settings as they were.
void TBottomPanel::OnRecessChanged(TDimension *d)
{
    // A switched-off recess keeps its value as the default: it reads 0 only while off.
    if (d == FRecess.get()) ClassSettings().Recess = d->HeldValue();
}

// The base goes first because IsPresent() must already give the new answer. A recess is enabled
// just while the bottom is present and lies between the sides, the same condition SetBetweenSides
// applies.
void TBottomPanel::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    FRecess->SetEnabled(FBetweenSides && IsPresent());
    FRecess2->SetEnabled(FBetweenSides && IsPresent());
}

void TBottomPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    // A copy, not a reference: SetBetweenSides and the recess handler write back into the class
    // settings while the values are still being applied from here.
    const TSettings s = ClassSettings();
    // The flag is first set to the opposite of the wanted value, since SetBetweenSides returns at
    // once on an equal one and would leave the recesses' enabled state stale. With a default of
    // true the field becomes false, and the setter then sees a real change.
    FBetweenSides = !s.BetweenSides;
    SetBetweenSides(s.BetweenSides);
    FRecess->SetAbsValue(s.Recess);
    // The leg fields are assigned directly, so they add no undo record of their own and do not
    // write back to the defaults. The fittings follow when UpdateLegs next runs.
    FLegOffsetY = s.LegOffsetY;
    FLegOffsetX = s.LegOffsetX;
    FLegFitting = s.LegFitting;
}

// The undo record comes before the assignment so that it keeps the old position. The choice also
// becomes the class default, and the recesses are switched to match it.
void TBottomPanel::SetBetweenSides(bool between)
{
    if (between == FBetweenSides) return;
    RecordPartChange(UndoKind, this, StateMask);
    FBetweenSides = between;
    ClassSettings().BetweenSides = between;
    FRecess->SetEnabled(FBetweenSides && IsPresent());
    FRecess2->SetEnabled(FBetweenSides && IsPresent());
}

// Changes just the name and its default. The fittings on the board are made, swapped or, for an
// empty name, destroyed later by UpdateLegs, which Update3D and GetLegsHeight call. An equal name
// records nothing.
void TBottomPanel::SetLegFitting(const QString &name)
{
    if (name == FLegFitting) return;
    RecordPartChange(UndoKind, this, StateMask);
    FLegFitting = name;
    ClassSettings().LegFitting = name;
}

// Writes the bottom's size and position as formulas into the cupboard's shared list. AddExpression
// and SubtractExpression extend the dependence added last, so each conditional term must directly
// follow its own Add.
void TBottomPanel::BuildDependences()
{
    TDeps &deps = FCupboard->FDependences;
    // Releases the dimensions that get a formula below.
    Unfix({FSize.X, FSize.Z, FOffset.X, FOffset.Y, FOffset.Z});
    TCoverPanel *cover = FCupboard->CoverPanel();
    TSidePanel *left = FCupboard->Part<TSidePanel>(TCupboard::SideLeft);
    TSidePanel *right = FCupboard->Part<TSidePanel>(TCupboard::SideRight);
    TBackPanel *back = FCupboard->BackPanel();
    TSoclePanel *plinth = FCupboard->PlinthPanel();
    TLegsPanel *legs = FCupboard->LegsPanel();
    TDependPanel *fronts = FCupboard->FPanels[TCupboard::Fronts];
    deps.Add(*FSize.X)->SetExpression(Diff(Diff(S(FSizes->X.Main()), S(cover->FOverhangLeft)), S(cover->FOverhangRight)));
    // With a cupboard 1.0 wide, overhangs of 0.01 and sides of 0.016, the bottom is 0.98 wide
    // under the sides and 0.948 between them. Its X offset is 0.01 or 0.026 to match.
    if (FBetweenSides) deps.SubtractExpression(Sum(S(right->FSize.X), S(left->FSize.X)));
    // Depth is measured from the front. A cupboard 0.6 deep with a recess of 0.02, overhangs of
    // 0.01, fronts of 0.016 and an applied back of 0.004 gives a depth of 0.54 at a Z offset of
    // 0.046, ending at 0.586, just before the back.
    deps.Add(*FSize.Z)->SetExpression(Diff(Diff(Diff(Diff(S(FSizes->Z.Main()), S(FRecess)), S(cover->FOverhangBack)),
                                                S(cover->FOverhangFront)),
                                           S(fronts->FSize.Z)));
    // An inset back takes no depth from the bottom.
    if (!back->FInset) deps.SubtractExpression(S(back->FSize.Z));
    deps.Add(*FOffset.X)->SetExpression(S(cover->FOverhangLeft));
    if (FBetweenSides) deps.AddExpression(S(left->FSize.X));
    deps.Add(*FOffset.Y);
    // The first support that applies sets the height: the plinth, then the legs, then the sides'
    // bevels. For bevels of 0.032 and 0.05 the bottom is raised by 0.05, clear of both. That
    // comparison is made now, not when the formulas are solved, so the dependences must be built
    // again for the other side to take over.
    if (plinth->IsPresent()) deps.AddExpression(S(plinth->FSize.Y));
    else if (legs->IsPresent()) deps.AddExpression(S(legs->FHeight));
    else if (FBetweenSides)
        deps.AddExpression(S(left->FDiluteY->Value() > right->FDiluteY->Value() ? left->FDiluteY : right->FDiluteY));
    deps.Add(*FOffset.Z)->SetExpression(Sum(Sum(S(FRecess), S(fronts->FSize.Z)), S(cover->FOverhangFront)));
}

// One routine writes and reads the undo state, so the order of the calls is its format. Without
// StateMask the state ends with the base part.
int32_t TBottomPanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    if (!(options & StateMask)) return n;
    bool between = FBetweenSides;
    n += PartMemory::Flag(cursor, mode, between);
    // The flag is read into a local and applied through the setter. Reading straight into the
    // field would make the setter see no change and skip switching the recesses.
    if (mode & MEMORY_READ) SetBetweenSides(between);
    n += PartMemory::Text(cursor, mode, FLegFitting);
    n += PartMemory::Value(cursor, mode, FLegOffsetY);
    n += PartMemory::Value(cursor, mode, FLegOffsetX);
    n += FRecess->Serialize(cursor, mode);
    n += FRecess2->Serialize(cursor, mode);
    return n;
}

// Each version adds to the end: 1 the leg fitting and its offsets, 2 the two recesses, 3 the legs'
// node keys. An older block skips the later parts.
int32_t TBottomPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBottomPanel", 3, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        bool between = FBetweenSides;
        PartMemory::Flag(m, between, 0x2);
        SetBetweenSides(between);
        if (m.Version() >= 1) {
            m.String(FLegFitting);
            m.Field(FLegOffsetY);
            m.Field(FLegOffsetX);
        }
        if (m.Version() >= 2) {
            PartMemory::Dimension(m, FRecess.get(), DimensionsMask);
            PartMemory::Dimension(m, FRecess2.get(), DimensionsMask);
        }
        if (m.Version() >= 3) {
            // The leg fittings' node keys (none while the bottom carries no fittings).
            std::vector<int32_t> keys;
            if (!reading)
                for (TMasterFurniture *leg : FFurnLegs) keys.push_back(leg->FNodeKey);
            int32_t count = static_cast<int32_t>(keys.size());
            m.Field(count);
            if (reading) {
                // Each key takes four bytes, so the count is checked against what is left before
                // the list is sized. With 12 bytes remaining, 3 keys pass and 4 are refused as
                // damaged data.
                if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 4)
                    throw NkDamagedData(TranslateText(QStringLiteral("Данные шкафа повреждены: неверное число ножек.")));
                keys.resize(static_cast<std::size_t>(count));
            }
            for (int32_t &k : keys) m.Field(k);
            // The keys are translated by the scene and parked in FLegKeys. BindNodeEvents later
            // finds the fittings by them, starts watching them and empties the list.
            if (reading) {
                FLegKeys.clear();
                for (int32_t k : keys)
                    FLegKeys.push_back(static_cast<int32_t>(FTree->SceneTree()->TranslateKey(static_cast<uint32_t>(k))));
            }
        } else if (reading) {
            // A lone marker in place of real keys tells BindNodeEvents to recognise the legs by
            // the fitting's name.
            FLegKeys = {OldLegsKey};
        }
    }));
}

// ---------------------------------------------------------------- sides

TSidePanel::TSettings &TSideLeftPanel::ClassSettings() const { return Defaults().SideLeft; }

TSidePanel::TSettings &TSideRightPanel::ClassSettings() const { return Defaults().SideRight; }

int32_t TSidePanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, std::string_view(Block), 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        PartMemory::Flag(m, IsDilute);
        m.Field(DiluteY);
        m.Field(DiluteZ);
    }));
}

// Both sides share this constructor; `right` selects the names and the starting X offset. The
// outline lies in the plane x = 0, with the thickness along X.
TSidePanel::TSidePanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree, bool right)
    : TDependPanel(cupboard, sizes, tree), FRight(right)
{
    FPanelKind = 2;
    MakeOutline(*this, {{0, 0, 0}, {0, 0, 1}, {0, 2, 1}, {0, 2, 0}}, 0, "WidthDim==SizeDim->x");
    FSize.Y->SetRelative(1.0);
    FSize.Z->SetRelative(1.0);
    if (right) FOffset.X->SetRelative(1.0);
    PrefixNames(*this, TranslateText(right ? QStringLiteral("Правый бок ") : QStringLiteral("Левый бок ")));
    FDiluteY = Member(sizes->Y);
    FDiluteZ = Member(sizes->Z);
    // Set before the handlers below are connected, so these starting lengths neither record undo
    // nor overwrite the class defaults.
    FDiluteY->SetAbsValue(0.032);
    FDiluteZ->SetAbsValue(0.032);
    for (TDimension *d : {FDiluteY.get(), FDiluteZ.get()}) {
        d->OnBeforeChange = [this](TDimension *) { Changing(this, UndoKind, true); };
        d->OnAfterChange = [this](TDimension *d) {
            // A switched-off length keeps its value as the default: it reads 0 only while off.
            (d == FDiluteY.get() ? SideSettings().DiluteY : SideSettings().DiluteZ) = d->HeldValue();
            FireAfterChange(this, ChangeState);
        };
    }
    FName = TranslateText(right ? QStringLiteral("Стенка Правая") : QStringLiteral("Стенка левая"));
    CreateNode(false);
}

// The bevel lengths are enabled just while the side is present and bevelled. Otherwise they read
// 0, which WantedContour takes as no bevel.
void TSidePanel::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    FDiluteY->SetEnabled(FIsDilute && IsPresent());
    FDiluteZ->SetEnabled(FIsDilute && IsPresent());
}

void TSidePanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    const TSettings s = SideSettings();
    // Inverted first so that SetDilute does not return early, as in the bottom's ApplySettings.
    FIsDilute = !s.IsDilute;
    SetDilute(s.IsDilute);
    FDiluteY->SetAbsValue(s.DiluteY);
    FDiluteZ->SetAbsValue(s.DiluteZ);
}

// The right side also raises the change events, the first before the undo record and the last once
// the flag, lengths and defaults agree. The left side just records the undo.
void TSidePanel::SetDilute(bool dilute)
{
    if (dilute == FIsDilute) return;
    if (FRight) FireBeforeChange(this, ChangeState);
    RecordPartChange(UndoKind, this, StateMask);
    FIsDilute = dilute;
    FDiluteY->SetEnabled(FIsDilute && IsPresent());
    FDiluteZ->SetEnabled(FIsDilute && IsPresent());
    SideSettings().IsDilute = FIsDilute;
    if (FRight) FireAfterChange(this, ChangeState);
}

std::vector<D3DVECTOR> TSidePanel::WantedContour()
{
    TBottomPanel *bottom = FCupboard ? FCupboard->BottomPanel() : nullptr;
    // Both lengths must be non-zero, or the cut would have no area. A present bottom lying under
    // the sides also rules out the bevel, because the sides then stand on it.
    const bool bevel = FIsDilute && FDiluteY->Value() != 0 && FDiluteZ->Value() != 0 &&
                       (!bottom || bottom->FBetweenSides || !bottom->IsPresent());
    // This plain outline is constant, so a change of size alone does not make Update3D rebuild the
    // board. The bevelled one below holds real sizes and changes with them.
    if (!bevel) return {{0, 0, 0}, {0, 0, 1}, {0, 2, 1}, {0, 2, 0}};
    // In a corner cupboard the right side is turned by BuildDependences, so its depth is found in
    // X instead of Z.
    const bool turned = FRight && FCupboard && FCupboard->FIsAngle;
    const float h = static_cast<float>(FSize.Y->Value());
    const float d = static_cast<float>((turned ? FSize.X : FSize.Z)->Value());
    const float a = static_cast<float>(FDiluteY->Value()), c = static_cast<float>(FDiluteZ->Value());
    // The cut takes off the lower corner at the far Z edge. With a height of 2.0, a depth of 0.6
    // and both lengths 0.032, it runs from y = 0, z = 0.568 to y = 0.032, z = 0.6.
    return {{0, 0, 0}, {0, 0, d - c}, {0, a, d}, {0, h, d}, {0, h, 0}};
}

// Answers false, with nothing changed, when there is no mesh of exactly ten vertices to move.
// Update3D then makes the board again, as happens when a plain board first gets its bevel.
bool TSidePanel::MoveBevelInPlace(const std::vector<D3DVECTOR> &bevel)
{
    if (!FNode || FNode->GetObjectCount() == 0) return false;
    TInfoObj *record = FNode->GetObject(0);
    Obj *mesh = record->GetObj();
    if (!mesh || mesh->VertexCount() != 10) return false;
    // The prism of five points: 0..4 on the outline's face, 5..9 on the other, each pair at
    // corner k, the end of outline edge k.
    const float t = static_cast<float>(FThickness->Value());
    for (int k = 0; k < 5; ++k) {
        // Vertex 0 takes bevel[1], and vertex 4 wraps round to bevel[0].
        const D3DVECTOR &p = bevel[(k + 1) % 5];
        mesh->vertices[k].x = 0;
        mesh->vertices[k + 5].x = t;
        for (int i : {k, k + 5}) {
            mesh->vertices[i].y = p.y;
            mesh->vertices[i].z = p.z;
        }
    }
    // The corners were written straight into the mesh, so the planes, the node's geometry and the
    // materials have to be brought up to date here.
    record->CheckPlanes();
    FNode->FUpdateGeometry = true;
    FNode->Update();
    record->Materials.ReapplyMaterials();
    return true;
}

// Compares the wanted outline with the current one, moves or replaces the board where they differ,
// then leaves the rest to the base. A node taken as the user's own skips the comparison from then
// on.
void TSidePanel::Update3D(TInfoFurnitureNode *parent)
{
    if (GetNode() && !FImportedNode) {
        // A group, or a mesh richer than a bevelled board, is the user's: it is never replaced.
        bool custom = FNode->IsGroup();
        if (!custom && FNode->GetObjectCount() > 0)
            if (const Obj *mesh = FNode->GetObject(0)->GetObj()) custom = mesh->VertexCount() > 10;
        if (custom) FImportedNode = FNode;
    }
    if (FImportedNode) {
        TDependPanel::Update3D(parent);
        return;
    }
    // Remembered now because a rebuild below replaces the node, and the selection would be lost
    // with it.
    const bool selected = !FRight && FNode && FNode->GetSelectedFlag();
    // The left side keeps its texture's turn over a rebuild, hidden or not.
    if (!FRight && FNode && FNode->GetObjectCount() > 0 && FNode->GetObject(0)->Materials.Count() > 0) {
        TInfoMaterial::TDataState state;
        FNode->GetObject(0)->Materials.Get(0)->GetDataState(state);
        FTextureAngle = state.Angle;
    }
    std::vector<D3DVECTOR> wanted = WantedContour();
    // The coordinates are compared exactly, so even a tiny change of a length updates a bevelled
    // board.
    const auto same = [&] {
        if (wanted.size() != FContour.size()) return false;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i].x != FContour[i].x || wanted[i].y != FContour[i].y || wanted[i].z != FContour[i].z) return false;
        return true;
    };
    if (!same() && wanted.size() == 5 && MoveBevelInPlace(wanted)) {
        // A bevelled board keeps its node: only its ten corners move.
        FContour = std::move(wanted);
    } else if (!same()) {
        // The outline changed: the board is made again from it.
        FCupboard->FRebuildSideNodes = true;
        if (FNode) {
            {
                // The guard's scope covers just the detaching, so the cupboard can tell this move
                // from other moves of the node.
                const TCupboard::TOwnNodeMoves moves(FCupboard);
                if (FNode->GetParent()) FNode->SetParent(nullptr);
            }
            if (CFurnitureNode *engine = FNode->GetEngineNode()) FTree->SceneTree()->DeleteNode(engine);
            // The pointer is cleared because its node was just deleted; the base update below must
            // not meet the old one.
            FNode = nullptr;
        }
        FContour = std::move(wanted);
    }
    TDependPanel::Update3D(parent);
    if (!FRight && FNode && selected) FNode->SetSelected(true);
}

void TSidePanel::BuildDependences()
{
    if (FRight) {
        const bool corner = FCupboard->FIsAngle;
        // True just when the thickness lies on the wrong axis for the cupboard's shape, so
        // building the dependences again does not turn the side twice.
        if ((corner && FThickness == FSize.X) || (!corner && FThickness == FSize.Z)) {
            // The thickness moves to another dimension object, so its state is carried over in a
            // copy. Without it, a board 0.016 thick would take the old length of the new axis as
            // its thickness.
            TDimension saved;
            saved.Assign(*FThickness);
            D3DMATRIX turn = IdentityMatrix();
            // A quarter turn about Y one way for a corner cupboard and the other way back, so the
            // two cancel out.
            const float angle = static_cast<float>(corner ? std::numbers::pi / 2 : -std::numbers::pi / 2);
            turn._11 = std::cos(angle);
            turn._13 = -std::sin(angle);
            turn._31 = std::sin(angle);
            turn._33 = std::cos(angle);
            D3DMATRIX turned;
            MultiplyMatrix(turned, FOrientation, turn);
            FOrientation = turned;
            FThickness = corner ? FSize.Z : FSize.X;
            FThickness->Assign(saved);
        }
    }
    Unfix({FOffset.X, FOffset.Y, FOffset.Z, FSize.Y, FSize.Z});
    TDeps &deps = FCupboard->FDependences;
    TCoverPanel *cover = FCupboard->CoverPanel();
    TBottomPanel *bottom = FCupboard->BottomPanel();
    TBackPanel *back = FCupboard->BackPanel();
    TDependPanel *fronts = FCupboard->FPanels[TCupboard::Fronts];
    // With a width of 1.0, a right overhang of 0.01 and a side 0.016 thick, the right side starts
    // at 0.974, exactly where a bottom between the sides ends.
    if (FRight)
        deps.Add(*FOffset.X)->SetExpression(Diff(Diff(S(FSizes->X.Main()), S(cover->FOverhangRight)), S(FSize.X)));
    else
        deps.Add(*FOffset.X)->SetExpression(S(cover->FOverhangLeft));
    deps.Add(*FOffset.Y);
    // The sides refer to the bottom just when it lies under them. When it lies between them, its
    // formulas refer to the sides instead.
    if (!bottom->FBetweenSides) deps.AddExpression(Sum(S(bottom->FSize.Y), S(bottom->FOffset.Y)));
    deps.Add(*FOffset.Z)->SetExpression(Sum(S(cover->FOverhangFront), S(fronts->FSize.Z)));
    deps.Add(*FSize.Y)->SetExpression(S(FSizes->Y.Main()));
    if (!cover->FInset) deps.SubtractExpression(S(cover->FThickness));
    // For a height of 2.0, an applied cover of 0.016 and a bottom 0.016 thick at 0.1, the side
    // starts at 0.116 and is 1.868 high. It ends at 1.984, the underside of the cover.
    if (!bottom->FBetweenSides) deps.SubtractExpression(Sum(S(bottom->FSize.Y), S(bottom->FOffset.Y)));
    deps.Add(*FSize.Z)->SetExpression(Diff(Diff(Diff(S(FSizes->Z.Main()), S(cover->FOverhangBack)), S(cover->FOverhangFront)),
                                           S(fronts->FSize.Z)));
    if (!back->FInset) deps.SubtractExpression(S(back->FSize.Z));
}

int32_t TSidePanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    const bool reading = (mode & MEMORY_READ) != 0;
    // On reading, this pair of events encloses the whole restore of the bevel. For the right side,
    // SetDilute may raise its own pair inside it.
    if (reading) FireBeforeChange(this, ChangeState);
    if (options & StateMask) {
        bool dilute = FIsDilute;
        n += PartMemory::Flag(cursor, mode, dilute);
        if (reading) SetDilute(dilute);
        n += FDiluteY->Serialize(cursor, mode);
        n += FDiluteZ->Serialize(cursor, mode);
    }
    if (reading) FireAfterChange(this, ChangeState);
    return n;
}

int32_t TSidePanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // The block name differs by side, while the layout is shared.
    const char *block = FRight ? "TSideRightPanel" : "TSideLeftPanel";
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, std::string_view(block), 0, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        bool dilute = FIsDilute;
        PartMemory::Flag(m, dilute, 0x2);
        // The flag is applied through the setter before the lengths are read, so that their
        // enabled state follows it.
        if (m.Reading()) SetDilute(dilute);
        PartMemory::Dimension(m, FDiluteY.get(), DimensionsMask);
        PartMemory::Dimension(m, FDiluteZ.get(), DimensionsMask);
    }));
}
