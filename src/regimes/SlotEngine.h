#pragma once
// The 3D engine as the information trees' material slots and analysis reach it: the group's
// material name and texture, its colours and ray-tracing values, its texture placement, and the
// render mesh's vertices.
class IInfoMeshGroups;
class IInfoRenderMeshes;

namespace Regime {
// The engine's render meshes as information trees ask them (a tree's `Parts.RenderMeshes`).
const IInfoRenderMeshes &InfoTreeRenderMeshes();
// The engine's material groups of the nodes' meshes (a tree's `Parts.MeshGroups`).
const IInfoMeshGroups &InfoTreeMeshGroups();
}
