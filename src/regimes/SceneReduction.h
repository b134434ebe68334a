#pragma once
// Wires the mesh reducer into a scene application's simplification: the reduction with its
// edge lines, the target of each leaf and the progress window.
class CMyD3DApp;
struct _COMPLEXMESH;
class CD3DMesh;

#include <cstdint>
#include <memory>

namespace Regime {
// Reduces the scene mesh to `target` vertices (0: by flatness) and puts the reduced edge lines
// in place of its edge drawing; none when the reduction makes no mesh.
std::unique_ptr<CD3DMesh> ReduceSceneMesh(CMyD3DApp &app, _COMPLEXMESH &mesh, uint32_t target);
// Sets the application's reduction hooks (the room test is left to the rooms' owner).
void InstallSceneReduction(CMyD3DApp &app);
}
