/*
 * Keeps one material list and carries it through a byte cursor. Reading fills a separate vector
 * first and merges it by name afterwards, so damaged input leaves the list as it was.
 */
#include "engine/ProjectMaterials.h"

#include "framework/Error.h"
#include "framework/Translate.h"

using InfoFurniture::TMemoryCursor;

std::vector<ElemMat> &ProjectMaterials()
{
    static std::vector<ElemMat> list;
    return list;
}

uint32_t ProjectMaterialsSize()
{
    // Must follow the layout of WriteProjectMaterials: four bytes of count, then each element, so
    // an empty list takes 4.
    uint32_t size = 4;
    for (const ElemMat &e : ProjectMaterials()) size += uint32_t(e.ByteSize());
    return size;
}

void WriteProjectMaterials(TMemoryCursor &cursor)
{
    const int32_t count = int32_t(ProjectMaterials().size());
    cursor.Put(&count, 4);
    for (const ElemMat &e : ProjectMaterials()) e.Write(cursor);
}

std::vector<ElemMat> TakeProjectMaterials(TMemoryCursor &cursor)
{
    const int32_t count = cursor.Take<int32_t>();
    // Dividing the bytes left avoids an overflowing product and bounds the allocation below: 160
    // bytes at 77 each allow two elements.
    if (count < 0 || uint64_t(count) > cursor.Remaining() / MinElemMatBytes)
        throw NkDamagedData(TranslateText(QStringLiteral("Материал повреждён.")));
    std::vector<ElemMat> read(static_cast<size_t>(count));
    for (ElemMat &e : read) e.Read(cursor);
    return read;
}

void MergeProjectMaterials(std::vector<ElemMat> read)
{
    for (ElemMat &e : read) {
        e.MakePreview();
        // Checked anew for each element, so the later of two equal names in one chunk overwrites
        // the earlier.
        if (ProjectMaterialExists(e.name)) FindSceneMaterialByName(e);
        else ProjectMaterials().push_back(std::move(e));
    }
}

bool ProjectMaterialExists(const QString &name)
{
    for (const ElemMat &kept : ProjectMaterials())
        if (kept.name == name) return true;
    return false;
}

bool FindSceneMaterialByName(const ElemMat &element)
{
    bool found = false;
    for (ElemMat &kept : ProjectMaterials())
        if (kept.name == element.name) {
            kept = element;
            found = true;
        }
    return found;
}

void ReadProjectMaterials(TMemoryCursor &cursor) { MergeProjectMaterials(TakeProjectMaterials(cursor)); }
