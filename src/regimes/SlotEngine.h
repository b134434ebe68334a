#pragma once
// The material slots of analysed meshes reach the 3D engine through these hooks: the group's
// material name and texture, its colours and ray-tracing values, and its texture placement.
class IInfoRenderMeshes;

namespace Regime {
// The engine's render meshes as information trees ask them (a tree's `Parts.RenderMeshes`).
const IInfoRenderMeshes &InfoTreeRenderMeshes();
// Fills the engine half of the slots' services; the main window calls it with the panel analysis.
void ConnectSlotEngine();
void DisconnectSlotEngine();
}
