/*
 * Keeps the selected objects and one common description that carries their shared placement while
 * they are edited. Changes go to the common description; Commit folds it into the objects before
 * the selection changes, and MakeCommon then builds a new one. RefreshNavigationFrame copies the
 * common placement into the number fields, and MoveSelectionFromNavigation takes position and size
 * back from them. A shared busy flag keeps these paths from re-entering each other. Undo steps
 * store images made by Memory and select the same objects again before swapping them.
 */
#include "engine/Controler.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/SceneMath.h"

#include <algorithm>
#include <cmath>

// While this is set, selection changes, field refreshes and moves from the fields return at once,
// so a redraw or field update cannot start another round.
bool g_bNavigationBusy = false;

namespace {
// The first controller made takes this place and gives it up when destroyed. The navigation
// functions work on it, whichever controller called them.
CControler *globalControler = nullptr;
constexpr double RadToDeg = 57.29578;

// Pivot and box are left alone, and the matrix is not rebuilt: the caller has to call UpdateMatrix
// afterwards.
void ResetPlacement(CFurnitureAbout &a)
{
    a.m_vPosition = {};
    a.m_vAngles = {};
    a.m_vScale = {1, 1, 1};
    a.m_mRotation = IdentityMatrix();
}

// Sets flags so a busy flag is cleared however the call ends.
struct TBusy {
    TBusy() { g_bNavigationBusy = true; }
    // Clears the flag outright instead of restoring an earlier value, so guards must not be
    // nested. Both users test the flag before making one.
    ~TBusy() { g_bNavigationBusy = false; }
};
}

// Returns the pointer by reference so that the owner of the fields can set it. Until then it is
// null and the navigation functions do nothing.
TNavigationFrame *&NavigationFrame()
{
    static TNavigationFrame *frame = nullptr;
    return frame;
}

// The origin is in the units of the fields, a thousandth of a scene unit. With no function set,
// callers use zero.
std::function<D3DVECTOR()> &RulersOriginPoint()
{
    static std::function<D3DVECTOR()> origin;
    return origin;
}

namespace {
// The align buttons: two or more objects and a view looking along a world axis.
void AlignFrame(TNavigationFrame &frame, const CControler &c)
{
    frame.AlignEnabled = false;
    if (c.m_rgpfaRef.size() < 2 || !c.m_pApp)
        return;
    CCamera *camera = c.m_pApp->GetViewCamera(uint32_t(c.m_pApp->ActiveView));
    if (!camera)
        return;
    const D3DVECTOR d = camera->m_vDir;
    // For a direction of unit length 0.99 allows about 8 degrees off the axis, and the absolute
    // value accepts both ways along it.
    frame.AlignEnabled = std::fabs(d.x) >= 0.99f || std::fabs(d.y) >= 0.99f || std::fabs(d.z) >= 0.99f;
}
}

void MoveSelectionFromNavigation(const std::function<void()> &after)
{
    TNavigationFrame *frame = NavigationFrame();
    CControler *c = globalControler;
    if (!frame || !c || !c->m_pfaCommon || g_bNavigationBusy)
        return;
    // The record takes its image of the placement when it is made, so it must come before the
    // first change.
    AddControlerUndoRecord(2, c, 31);
    {
        // The flag covers the change and its first redraw only. It is cleared before the callback
        // runs, which may therefore refresh the fields or change the selection.
        TBusy busy;
        CFurnitureAbout &a = *c->m_pfaCommon;
        const D3DVECTOR o = RulersOriginPoint() ? RulersOriginPoint()() : D3DVECTOR{};
        // The reverse of the calculation in RefreshNavigationFrame. A field of 1500 with origin 0
        // and pivot 0.2 gives 1.5 - 0.2 = 1.3.
        a.m_vPosition = {(frame->Position[0] + o.x) * 0.001f - a.m_vPivot.x,
                         (frame->Position[1] + o.y) * 0.001f - a.m_vPivot.y,
                         (frame->Position[2] + o.z) * 0.001f - a.m_vPivot.z};
        const float extent[3] = {a.m_vMax.x - a.m_vMin.x, a.m_vMax.y - a.m_vMin.y, a.m_vMax.z - a.m_vMin.z};
        float *scale[3] = {&a.m_vScale.x, &a.m_vScale.y, &a.m_vScale.z};
        // The extent is that of the unscaled box, so the scale is set outright and does not build
        // up over calls: size 600 on an extent of 0.5 gives 0.6 / 0.5 = 1.2.
        for (int i = 0; i < 3; ++i)
            if (extent[i] != 0) // no extent: the scale on that axis stays
                *scale[i] = frame->Size[i] * 0.001f / extent[i];
        a.UpdateMatrix();
        if (c->m_pApp)
            c->m_pApp->Render();
    }
    if (after)
        after();
    if (c->m_pApp)
        c->m_pApp->Render();
}

CControler::CControler()
{
    if (!globalControler)
        globalControler = this;
}

CControler::~CControler()
{
    if (globalControler == this)
        globalControler = nullptr;
}

CControler *CControler::Global() { return globalControler; }

bool CControler::IsSelected(CFurnitureAbout *about) const
{
    return std::find(m_rgpfaRef.begin(), m_rgpfaRef.end(), about) != m_rgpfaRef.end();
}

// Gives the common placement to each selected object. The common description itself is not reset,
// so callers must drop or rebuild it right afterwards, or the next Commit would apply the same
// placement again.
void CControler::Commit()
{
    if (m_rgpfaRef.empty() || !m_pfaCommon)
        return;
    // A single object takes over the pivot too, since it may have been moved in the common copy.
    // Several objects keep their own.
    if (m_rgpfaRef.size() == 1)
        m_rgpfaRef[0]->m_vPivot = m_pfaCommon->m_vPivot;
    m_pfaCommon->UpdateMatrix();
    const D3DMATRIX m = GetObjectMatrix(m_pfaCommon.get());
    for (CFurnitureAbout *a : m_rgpfaRef) {
        a->UpdateMatrix();
        ApplyMatrixToAbout(m, a);
    }
}

void CControler::MakeCommon()
{
    m_pfaCommon.reset();
    if (m_rgpfaRef.empty())
        return;
    if (m_rgpfaRef.size() == 1) {
        CFurnitureAbout *only = m_rgpfaRef[0];
        m_pfaCommon = std::make_unique<CFurnitureAbout>(*only);
        // The copy now carries the placement. Leaving it on the object as well would make Commit
        // apply it twice.
        ResetPlacement(*only);
        only->UpdateMatrix();
        return;
    }
    // For several objects the common description starts without a placement of its own; the
    // objects keep theirs and only their joint box is gathered. The first object's matrix must be
    // current before its box is taken.
    m_pfaCommon = std::make_unique<CFurnitureAbout>();
    m_rgpfaRef[0]->UpdateMatrix();
    SetWorldBox(m_pfaCommon.get(), m_rgpfaRef[0]);
    for (CFurnitureAbout *a : m_rgpfaRef)
        m_pfaCommon = CFurnitureAbout::Combine(*m_pfaCommon, *a);
}

void CControler::Select(CFurnitureAbout *about)
{
    if (g_bNavigationBusy)
        return;
    // The old objects receive their placement before the list is emptied, otherwise the edits made
    // so far would be lost. A null description then simply leaves nothing selected.
    Commit();
    m_bRebaseRotation = 1; // the rotation fields start from 0 for a new selection
    m_rgpfaRef.clear();
    m_pfaCommon.reset();
    if (about) {
        m_rgpfaRef.push_back(about);
        MakeCommon();
    }
    RefreshNavigationFrame();
}

void CControler::AddToSelection(CFurnitureAbout *about)
{
    if (g_bNavigationBusy || !about || IsSelected(about))
        return;
    // Must run before the new object joins the list, or the old common placement would be applied
    // to that object too.
    Commit();
    m_bRebaseRotation = 1;
    m_rgpfaRef.push_back(about);
    MakeCommon();
    m_pfaCommon->UpdateMatrix();
    RefreshNavigationFrame();
}

void CControler::RemoveFromSelection(CFurnitureAbout *about)
{
    if (g_bNavigationBusy || !IsSelected(about))
        return;
    // The object is still in the list here, so it leaves with the placement it was given while
    // selected.
    Commit();
    m_rgpfaRef.erase(std::find(m_rgpfaRef.begin(), m_rgpfaRef.end(), about));
    MakeCommon();
    RefreshNavigationFrame();
}

// Measures the box again after the objects' shapes have changed, while the common placement under
// edit stays as it is.
void CControler::RebuildBox()
{
    if (!m_pfaCommon)
        return;
    // A copy by value, because the description it comes from is freed on the next line.
    const CFurnitureAbout kept(*m_pfaCommon);
    m_pfaCommon = std::make_unique<CFurnitureAbout>();
    if (!m_rgpfaRef.empty()) {
        m_rgpfaRef[0]->UpdateMatrix();
        SetWorldBox(m_pfaCommon.get(), m_rgpfaRef[0]);
        for (CFurnitureAbout *a : m_rgpfaRef)
            m_pfaCommon = CFurnitureAbout::Combine(*m_pfaCommon, *a);
    }
    m_pfaCommon->m_vPosition = kept.m_vPosition;
    m_pfaCommon->m_vAngles = kept.m_vAngles;
    m_pfaCommon->m_vScale = kept.m_vScale;
    m_pfaCommon->m_mRotation = kept.m_mRotation;
    // Position is counted from the pivot, so taking the new box's pivot instead would shift the
    // selection.
    m_pfaCommon->m_vPivot = kept.m_vPivot;
    m_pfaCommon->UpdateMatrix();
    Refresh();
}

// One routine for every mode, so that writing and reading follow the same layout: the object
// count, each object's id and parts, a flag for the common description, then its id and parts. Any
// change of order must hold for both directions. The result is the number of bytes handled.
uint32_t CControler::Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
{
    using namespace InfoFurniture;
    options &= 0x1F;
    CFurnitureTree *tree = CFurnitureTree::Current();
    if (mode == MEMORY_READ) {
        if (tree)
            tree->DeselectAll();
        Select(nullptr);
        // Select returns early while the navigation is busy, so the list is emptied here in any
        // case.
        m_rgpfaRef.clear();
    }
    uint32_t bytes = 0;
    int32_t count = int32_t(m_rgpfaRef.size());
    bytes += MemoryValue(cursor, count, mode);
    if (mode == MEMORY_READ) {
        // A negative count would turn into a huge size in the cast below.
        if (count < 0)
            throw NkDamagedData(TranslateText(QStringLiteral("Неверное число объектов выделения: %1")).arg(count));
        m_rgpfaRef.assign(size_t(count), nullptr);
    }
    for (int32_t i = 0; i < count; ++i) {
        uint64_t id = mode == MEMORY_READ ? 0 : m_rgpfaRef[size_t(i)]->ID();
        bytes += MemoryValue(cursor, id, mode);
        if (mode == MEMORY_READ) {
            // Objects are looked up, not created: the image holds their placement, and they must
            // already exist under the stored ids.
            m_rgpfaRef[size_t(i)] = CFurnitureAbout::FindById(id);
            NK_CHECK_TEXT(m_rgpfaRef[size_t(i)], "m_rgpfaRef[ Ct ]");
        }
        bytes += m_rgpfaRef[size_t(i)]->SerializeParts(cursor, mode, options);
        if (mode == MEMORY_READ && tree) {
            int index = 0;
            for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext(), ++index)
                if (n->HasAbout() && n->GetAbout() == m_rgpfaRef[size_t(i)])
                    tree->SelectAt(index);
        }
    }
    uint8_t hasCommon = m_pfaCommon ? 1 : 0;
    bytes += MemoryValue(cursor, hasCommon, mode);
    if (hasCommon) {
        uint64_t id = mode == MEMORY_READ ? 0 : m_pfaCommon->ID();
        bytes += MemoryValue(cursor, id, mode);
        if (mode == MEMORY_READ) {
            // The common description is owned here: an image names the one it had.
            if (!m_pfaCommon || m_pfaCommon->ID() != id)
                m_pfaCommon = std::make_unique<CFurnitureAbout>();
        }
        bytes += m_pfaCommon->SerializeParts(cursor, mode, options);
        if (mode == MEMORY_READ)
            m_pfaCommon->UpdateMatrix();
    } else if (mode == MEMORY_READ) {
        m_pfaCommon.reset();
    }
    if (mode == MEMORY_READ) {
        if (tree)
            for (CFurnitureNode *n : tree->Selection())
                tree->ApplyMatrix(n, nullptr);
        Refresh();
        RefreshNavigationFrame();
    }
    return bytes;
}

void CControler::SelectAgain(const std::vector<uint64_t> &ids)
{
    CFurnitureTree *tree = CFurnitureTree::Current();
    if (tree)
        tree->DeselectAll();
    // The current common placement goes back into its objects first.
    Select(nullptr);
    // Ids whose object no longer exists are passed over. Each addition commits and rebuilds the
    // common description, so it ends up covering exactly the objects found.
    for (uint64_t id : ids) {
        CFurnitureAbout *about = CFurnitureAbout::FindById(id);
        if (!about)
            continue;
        if (tree) {
            int index = 0;
            for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext(), ++index)
                if (n->HasAbout() && n->GetAbout() == about)
                    tree->SelectAt(index);
        }
        AddToSelection(about);
    }
}

namespace {
// The placement of the objects selected when the step was made. The images are those of the
// controller (its objects and their common placement), and each one is taken with the same
// objects selected: after the undo of other steps something else may be selected, and its
// image would make the redo put back the wrong objects.
class TControlerPlacementUndo : public UndoRedo::TCAUndoRedo {
public:
    TControlerPlacementUndo(uint32_t kind, CControler *controler, uint32_t options)
        : FKind(kind), FControler(controler), FOptions(options)
    {
        FObjects.push_back(controler);
        for (const CFurnitureAbout *a : controler->m_rgpfaRef)
            FIds.push_back(a->ID());
        // Slot 0 holds the state before the step. Slot 1 stays empty until the first undo fills
        // it, which is why FNum starts at 1.
        FData[0] = Snapshot();
    }
    uint32_t Kind() const override { return FKind; }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

private:
    QByteArray Snapshot()
    {
        return UndoRedo::Detail::Image(
            [&](InfoFurniture::TMemoryCursor *c, int mode) { return CControler::Memory(FControler, c, mode, FOptions); });
    }
    // Serves both directions by exchanging the current state with the stored one. The first undo
    // writes the present into slot 1, turns FNum to 0 and restores slot 0; the redo writes slot 0,
    // turns FNum to 1 and restores slot 1.
    void Swap()
    {
        FControler->SelectAgain(FIds);
        FData[FNum] = Snapshot();
        FNum = 1 - FNum;
        // Taking the image out leaves its slot empty, so between calls only one of the two slots
        // is filled.
        const QByteArray image = std::exchange(FData[FNum], QByteArray());
        NK_CHECK_TEXT(!image.isNull(), "Data[ FNum ]");
        UndoRedo::Detail::Restore(
            image, [&](InfoFurniture::TMemoryCursor *c, int mode) { return CControler::Memory(FControler, c, mode, FOptions); });
    }

    uint32_t FKind;
    CControler *FControler;
    uint32_t FOptions;
    std::vector<uint64_t> FIds;
    int FNum = 1;
    QByteArray FData[2];
};
}

bool AddControlerUndoRecord(uint32_t kind, CControler *controler, uint32_t options)
{
    // A disabled kind is refused before the record is built, which saves taking the image.
    if (!UndoRedo::IsKindEnabled(kind))
        return false;
    return UndoRedo::AddRecord(std::make_unique<TControlerPlacementUndo>(kind, controler, options));
}

// Remembers the selection by node key, not by pointer, so that it can be found again after the
// tree's nodes were replaced. The list must be empty on entry; RestoreSelectionKeys empties it.
void CControler::StoreSelectionKeys()
{
    NK_CHECK_TEXT(Fm_iIDs.empty(), "Fm_iIDs.size() == 0");
    if (CFurnitureTree *tree = CFurnitureTree::Current())
        for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
            if (tree->IsSelected(n))
                Fm_iIDs.push_back(n->GetKey());
}

bool CControler::SaveSelection()
{
    // A rebuild inside another keeps the outer one's keys.
    if (Fm_iIDs.empty()) StoreSelectionKeys();
    return true;
}

void CControler::RestoreSelectionKeys()
{
    CFurnitureTree *tree = CFurnitureTree::Current();
    if (tree) {
        tree->DeselectAll();
        for (int32_t key : Fm_iIDs) {
            CFurnitureNode *node = tree->FindNodeByKey(key);
            // The node found by key is selected only if the walk through the tree also reaches it.
            // Keys without a node are skipped.
            for (CFurnitureNode *n = tree->GetFirst(); node && n; n = n->GetNext())
                if (n == node)
                    tree->Select(node);
        }
    }
    // The tree's selection is settled first and the controller's is then rebuilt from it. Nodes
    // without a description stay selected in the tree only, and a description met twice is added
    // once.
    Select(nullptr);
    if (tree)
        for (CFurnitureNode *n : tree->Selection())
            if (n->HasAbout())
                AddToSelection(n->GetAbout());
    Fm_iIDs.clear();
}

void CControler::RefreshNavigationFrame()
{
    if (g_bNavigationBusy)
        return;
    TNavigationFrame *frame = NavigationFrame();
    if (!frame)
        return;
    TBusy busy;
    CControler *c = globalControler;
    if (!c || !c->m_pfaCommon) {
        // A default frame supplies the resting values, so the cleared fields match a frame that
        // was never filled.
        const TNavigationFrame cleared;
        std::copy(std::begin(cleared.Position), std::end(cleared.Position), frame->Position);
        std::copy(std::begin(cleared.Size), std::end(cleared.Size), frame->Size);
        std::copy(std::begin(cleared.Rotation), std::end(cleared.Rotation), frame->Rotation);
        frame->Enabled = false;
        std::fill(std::begin(frame->SizeEnabled), std::end(frame->SizeEnabled), false);
        if (c)
            AlignFrame(*frame, *c);
        else
            frame->AlignEnabled = false;
        return;
    }
    const CFurnitureAbout &a = *c->m_pfaCommon;
    const D3DVECTOR o = RulersOriginPoint() ? RulersOriginPoint()() : D3DVECTOR{};
    const float position[3] = {a.m_vPivot.x + a.m_vPosition.x, a.m_vPivot.y + a.m_vPosition.y,
                               a.m_vPivot.z + a.m_vPosition.z};
    const float extent[3] = {(a.m_vMax.x - a.m_vMin.x) * a.m_vScale.x, (a.m_vMax.y - a.m_vMin.y) * a.m_vScale.y,
                             (a.m_vMax.z - a.m_vMin.z) * a.m_vScale.z};
    const float origin[3] = {o.x, o.y, o.z};
    const float angles[3] = {a.m_vAngles.x, a.m_vAngles.y, a.m_vAngles.z};
    for (int i = 0; i < 3; ++i) {
        // Pivot 0.2 plus position 1.3 with an origin of 100 shows 1400.
        frame->Position[i] = position[i] * 1000 - origin[i];
        frame->Size[i] = float(std::nearbyint(double(extent[i]) / 0.001)); // ties to even
        // On a rebase the present angle becomes the base and the field shows 0. Otherwise the
        // field shows the turn since then, brought into 0 to 360: with base 30 and an angle of 20
        // degrees, -10 becomes 350.
        if (c->m_bRebaseRotation) {
            frame->Rotation[i] = 0;
            frame->RotationBase[i] = float(angles[i] * RadToDeg);
            frame->AppliedRotation[i] = 0;
        } else {
            double r = angles[i] * RadToDeg - frame->RotationBase[i];
            r -= 360 * std::floor(r / 360);
            frame->Rotation[i] = float(r);
            frame->AppliedRotation[i] = float(r);
        }
        frame->SizeEnabled[i] = true;
    }
    frame->Enabled = true;
    // Catalogue products keep their sizes: an article fixes them, except the width of a
    // product of catalogue type 4.
    if (CFurnitureTree *tree = CFurnitureTree::Current())
        for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) {
            // Nodes that are not selected, or lack an info node or a description, do not affect
            // the size switches.
            if (!tree->IsSelected(n) || !n->GetInfoNode() || !n->HasAbout())
                continue;
            const PRODUCTDESCRIPTION &product = n->GetAbout()->m_Product;
            std::fill(std::begin(frame->SizeEnabled), std::end(frame->SizeEnabled), product.article.isEmpty());
            if (!product.article.isEmpty() && product.catalogueType == 4)
                frame->SizeEnabled[0] = true;
        }
    AlignFrame(*frame, *c);
}

// Sets the target's box to the axis-aligned box around the source's box in its placed position.
// The source's m_mLocal must be up to date, so callers run UpdateMatrix on it first.
void SetWorldBox(CFurnitureAbout *target, CFurnitureAbout *source)
{
    NK_CHECK_TEXT(target, "NULL != pNew");
    NK_CHECK_TEXT(source, "NULL != pOld");
    D3DVECTOR mn, mx;
    StartEmptyBox(mn, mx);
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the maximum on x, y and z: i = 5 is maximum x, minimum y, maximum
        // z. All eight corners are needed because after a rotation any of them may be the
        // outermost.
        const D3DVECTOR corner{(i & 1) ? source->m_vMax.x : source->m_vMin.x, (i & 2) ? source->m_vMax.y : source->m_vMin.y,
                               (i & 4) ? source->m_vMax.z : source->m_vMin.z};
        D3DVECTOR w = corner;
        TransformPoint(w, corner, source->m_mLocal);
        WidenBox(mn, mx, w);
    }
    target->m_vMin = mn;
    target->m_vMax = mx;
    // The pivot is the middle of the bottom face: a box from (0, 0, 0) to (2, 1, 4) gets (1, 0,
    // 2).
    target->m_vPivot = {(mn.x + mx.x) / 2, mn.y, (mn.z + mx.z) / 2};
}
