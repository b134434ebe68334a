#pragma once
// The project's own render materials: one list for the run, written into every project file
// ("MATERLS.": a 32-bit count, then the element images) and onto the scene clipboard, filled
// by reading them back (merged by name). Meshes whose material carries an element's name take
// the element's values.
#include "engine/ElemMat.h"

#include <vector>

// The process-wide list (empty at start; emptied for a new project and before opening one).
std::vector<ElemMat> &ProjectMaterials();

uint32_t ProjectMaterialsSize();
// Whether the list holds an element of exactly this name.
bool ProjectMaterialExists(const QString &name);
// Copies `element` over every element of its name (they keep their previews); true when any.
bool FindSceneMaterialByName(const ElemMat &element);
void WriteProjectMaterials(InfoFurniture::TMemoryCursor &cursor);
// Reads a whole chunk first: a count that cannot fit the bytes left (each element takes at
// least 77) or any element running past the end raises NkDamagedData and merges nothing.
// Then each element gets its preview and is copied over the elements of its name (which keep
// their previews) or appended.
void ReadProjectMaterials(InfoFurniture::TMemoryCursor &cursor);
// The two halves of the read, for readers that merge only once everything else was accepted.
std::vector<ElemMat> TakeProjectMaterials(InfoFurniture::TMemoryCursor &cursor);
void MergeProjectMaterials(std::vector<ElemMat> read);
