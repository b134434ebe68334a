#pragma once
// The display flags of the scene objects (visible, casts shadows, receives shadows) as the
// "VISIBLE." payload of the project file and the scene clipboard: an int32 count N, then per
// record the node key and the three flags as 32-bit values (4 + 16·N bytes, no version).
#include "framework/Serialization/MemoryCursor.h"

#include <cstdint>

class CMyD3DApp;
class CFurnitureTree;
class CFurnitureNode;
struct _COMPLEXMESH;

namespace VisibilityFlags {

// Scene meshes of the application in their order, leaving out lamp bodies (the auxiliary mark)
// and meshes of no scene node.
uint32_t Size(const CMyD3DApp &app, CFurnitureTree &tree);
void Write(const CMyD3DApp &app, CFurnitureTree &tree, InfoFurniture::TMemoryCursor &cursor);
// Applies a payload to the tree's meshes; keys go through the tree's key translation of the load
// in progress. Records of unknown keys are read and ignored; any non-zero flag reads as 1. A
// count that is negative or larger than the payload holds is damaged data (nothing is applied).
// Returns the count.
int32_t Read(const CMyD3DApp &app, CFurnitureTree &tree, InfoFurniture::TMemoryCursor &cursor);

// The engine mesh of a leaf, none when it has none.
_COMPLEXMESH *MeshOf(const CMyD3DApp &app, CFurnitureNode *node);

}
