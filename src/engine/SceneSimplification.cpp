// Adaptive simplification: heavy scene meshes replaced by reduced copies, chosen by the user
// or, in the automatic mode, once the last ten frames were too slow.
#include "engine/MyD3DApp.h"
#include "engine/ReduceSettings.h"

#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <limits>

// Keeps a ring of recent frame rates and gives heavy scene meshes a reduced copy in Simplified,
// beside the full mesh. Sampling and the slowness test work only in mode 1, the tree walk only in
// mode 2. Nothing here switches from 1 to 2 by itself: a caller passes 2 to SimplifyScene, which
// hands qualifying leaves to SimplifyMesh. The callbacks in Reduction supply targets, progress and
// the reduction itself.
TReduceSettings &ReduceSettings()
{
    static TReduceSettings settings;
    return settings;
}

bool CMyD3DApp::FramesTooSlow() const
{
    if (ReduceMode != 1 || SceneMeshes.empty())
        return false;
    float sum = 0;
    int counted = 0;
    for (float sample : FpsRing)
        if (sample > 0.001f) {
            sum += sample;
            ++counted;
        }
    const float threshold = float(ReduceSettings().CriticalFrameRate);
    // A ring not yet full never triggers.
    const float average = counted == int(FpsRing.size()) ? sum / float(FpsRing.size()) : threshold + 2;
    return threshold >= average;
}

void CMyD3DApp::SampleFrameRate()
{
    if (ReduceMode != 1 || SceneMeshes.empty())
        return;
    // 50 ms gives 20 frames per second. A zero time gives infinity, which keeps the average
    // infinite, so not slow, until that slot is overwritten.
    const float sample = FrameTime == 0 ? std::numeric_limits<float>::infinity() : 1000.0f / float(FrameTime);
    FpsRing[size_t(FrameRateIndex)] = sample;
    FrameRateIndex = int16_t((FrameRateIndex + 1) % int(FpsRing.size()));
}

void CMyD3DApp::SimplifyScene(int32_t mode)
{
    if (mode != KeepReduceMode)
        ReduceMode = mode;
    if (ReduceMode != 2 || !Tree || !Tree->GetFirst())
        return;
    // Clamped before the cast, since a negative setting would wrap to a huge count and no mesh
    // would exceed it.
    const uint32_t setting = uint32_t(std::max(0, ReduceSettings().VertexCount));
    CFurnitureIterator leaves(Tree->GetFirst());
    const bool progress = Reduction.ProgressBegin && Reduction.ProgressStep && Reduction.ProgressEnd;
    if (progress)
        Reduction.ProgressBegin(uint32_t(leaves.Count()));
    // The destructor closes the progress display on a cancel or an exception too.
    struct TEnd {
        const TSceneReduction &Reduction;
        bool On;
        ~TEnd()
        {
            if (On) Reduction.ProgressEnd();
        }
    } end{Reduction, progress};
    for (leaves.Reset(); !leaves.Done(); leaves.Next()) {
        CFurnitureNode *leaf = leaves.GetNode();
        CFurnitureBrush *data = leaf ? leaf->GetData() : nullptr;
        _COMPLEXMESH *entry = data ? AsComplexMesh(data->m_pMesh) : nullptr;
        // Leaves that already have a copy are skipped, so a call after a cancel takes up the
        // remaining ones.
        if (entry && IsSceneMesh(entry) && !entry->Simplified && entry->GetMesh() &&
            entry->GetMesh()->VertexCount() > setting) {
            const uint32_t target = Reduction.LeafTarget ? Reduction.LeafTarget(*leaf, setting) : setting;
            SimplifyMesh(entry, target);
        }
        // A cancel keeps the meshes reduced so far.
        if (progress && Reduction.ProgressStep())
            break;
    }
}

void CMyD3DApp::SimplifyMesh(_COMPLEXMESH *mesh, uint32_t target)
{
    if (!mesh || mesh->IsFlag8 || mesh->IsHidden || mesh->Excluded || !mesh->GetMesh())
        return;
    if (Reduction.IsRoomMesh && Reduction.IsRoomMesh(*mesh))
        return;
    // A target of 500 for a 400-vertex mesh drops any earlier copy.
    if (target >= mesh->GetMesh()->VertexCount() || !Reduction.Reduce) {
        mesh->Simplified.reset();
        return;
    }
    try {
        mesh->Simplified = Reduction.Reduce(*this, *mesh, target);
    } catch (...) {
        // A failed reduction draws the full mesh; nothing is reported.
        mesh->Simplified.reset();
    }
}
