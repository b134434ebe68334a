/*
 * Keeps a leaf's object, its engine mesh pointer and its insert flags together through copying,
 * boxing and streaming. UpdateAbout carries the box of the mesh, or else of the first part, into a
 * description. StreamSize and Write must agree byte for byte, and Read takes the same order back,
 * with older generations lacking the tail.
 */
#include "scene/FurnitureBrush.h"

#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/ImageText.h"

using namespace SceneImage;

CFurnitureBrush &CFurnitureBrush::operator=(const CFurnitureBrush &other)
{
    if (this == &other) return *this;
    *pData = *other.pData;
    m_pMesh = other.m_pMesh;
    m_uFlags = other.m_uFlags;
    return *this;
}

void CFurnitureBrush::UpdateAbout(CFurnitureAbout &about) const
{
    D3DVECTOR lo{3.40282347e38f, 3.40282347e38f, 3.40282347e38f};
    D3DVECTOR hi{-3.40282347e38f, -3.40282347e38f, -3.40282347e38f};
    if (m_pMesh) m_pMesh->GetMeshBounds(lo, hi);
    else if (!pData->parts.empty()) pData->parts.front().GetBounds(lo, hi);
    about.m_vMin = lo;
    about.m_vMax = hi;
    about.m_vPivot = {(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
    if (m_pMesh) {
        const uint32_t flags = m_pMesh->InsertFlags();
        about.m_bKind = (flags & (0x8000 | 0x10000)) ? CFurnitureAbout::KindService : CFurnitureAbout::KindOrdinary;
        // The pivot set above still comes from the full box; only the box itself shrinks to its
        // centre.
        if (flags & 0x8) {
            const D3DVECTOR centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
            about.m_vMin = about.m_vMax = centre;
        }
    }
}

int32_t CFurnitureBrush::StreamSize() const
{
    int64_t size = pData->GetStreamSize() + 4;
    // One marker byte a part, plus four a face when groups exist: two parts, one of them with 12
    // grouped faces, add 49 + 1.
    for (const Obj &part : pData->parts) size += 1 + (part.smoothingGroups ? 4 * int64_t(part.faces.size()) : 0);
    NK_CHECK_TEXT(size <= INT32_MAX, "size <= INT32_MAX");
    return static_cast<int32_t>(size);
}

void CFurnitureBrush::Write(InfoFurniture::TMemoryCursor &cursor) const
{
    pData->Write(cursor);
    Put(cursor, m_uFlags);
    for (const Obj &part : pData->parts) {
        // The array always has face count entries; write exactly that many.
        const bool present = part.smoothingGroups.has_value();
        Put<uint8_t>(cursor, present ? 1 : 0);
        if (present) {
            NK_CHECK_TEXT(part.smoothingGroups->size() == part.faces.size(), "smoothing groups == faces");
            cursor.Put(part.smoothingGroups->data(), part.faces.size() * 4);
        }
    }
}

void CFurnitureBrush::Read(InfoFurniture::TMemoryCursor &cursor, uint32_t options, TTextCache *texts)
{
    const uint32_t generation = options >> 24;
    // Read into a local object first, so a throw on damaged data leaves this brush as it was.
    shkaf object;
    object.Read(cursor, texts);
    // Generations below 3 store no flags, so the present value stays; below 4 no smoothing markers
    // follow.
    uint32_t flags = m_uFlags;
    if (generation >= 3) flags = Get<uint32_t>(cursor);
    if (generation >= 4) {
        for (Obj &part : object.parts) {
            const uint8_t present = Get<uint8_t>(cursor);
            if (present > 1) ThrowDamaged("smoothing groups marker");
            if (present) {
                std::vector<int32_t> groups(part.faces.size());
                cursor.Get(groups.data(), groups.size() * 4);
                part.smoothingGroups = std::move(groups);
            }
        }
    }
    *pData = std::move(object);
    m_uFlags = flags;
    // The old mesh does not show the new object; the engine owns it, so only the pointer goes.
    m_pMesh = nullptr;
}
