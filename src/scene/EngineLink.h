#pragma once
#include <utility>
// What the scene tree needs of the 3D engine, as small interfaces the engine fills:
// ISceneMesh is the engine's scene mesh of one leaf (its `_COMPLEXMESH`), ISceneEngine the scene
// application that builds, colours and removes them. A tree without engine gets no meshes.
#include "geometry/D3DMath.h"
#include "scene/TextureState.h"

#include <QString>
#include <cstdint>
#include <vector>

class shkaf;
class CFurnitureNode;

// The stored part of one material group of an engine mesh (104 bytes): the D3DMATERIAL7
// colours and power, the absorption colour, transparence, reflection, glossiness, specular
// level and index of refraction.
struct MATERIALRECORD {
    float Material[17] = {};  // diffuse, ambient, specular, emissive (r, g, b, a each), power
    float Absorption[4] = {1, 1, 1, 0};
    float Transparence = 0;
    float Mirrored = 0;
    float Glossiness = 0;
    float SpecLevel = 0;
    float IorBase = 1.05f;
};
static_assert(sizeof(MATERIALRECORD) == 104);

class ISceneMesh {
public:
    virtual ~ISceneMesh() = default;
    // The insert flags the mesh was made with.
    virtual uint32_t InsertFlags() const = 0;
    virtual bool Hidden() const = 0;
    virtual bool Flag8() const = 0;
    virtual void SetFlag8(bool value) = 0;
    // The user's shadow switches (cast, receive), which a mesh made again takes over.
    virtual std::pair<bool, bool> ShadowSwitches() const { return {true, true}; }
    virtual void SetShadowSwitches(std::pair<bool, bool>) {}
    // Builds what the engine put off until first use, before the data it reads goes away.
    virtual void Realize() {}
    virtual void GetMeshBounds(D3DVECTOR &minimum, D3DVECTOR &maximum) const = 0;
    virtual int MaterialCount() const = 0;
    virtual MATERIALRECORD GetMaterialRecord(int group) const = 0;
    virtual void SetMaterialRecord(int group, const MATERIALRECORD &record) = 0;
    virtual TEXTURESTATE &TextureState(int group) = 0;
    virtual void SetWorldMatrix(const D3DMATRIX &world) = 0;
    // The texture of a group changed by name (the material-change undo record).
    virtual void SetMaterialTexture(int group, const QString &textureName) = 0;
    // Reverses the winding of every triangle (the faces of a mirrored object).
    virtual void FlipFaces() = 0;
    virtual void NegateNormals() = 0;
    // Names of a material group (empty when none) and the texture coordinates of the mesh's
    // vertices, which gathering nodes into one object takes over.
    virtual QString GroupName(int) const { return {}; }
    virtual QString GroupTextureName(int) const { return {}; }
    virtual int VertexCount() const { return 0; }
    virtual void GetVertexUV(int, float &u, float &v) const { u = v = 0; }
};

class ISceneEngine {
public:
    virtual ~ISceneEngine() = default;
    virtual ISceneMesh *AddComplexMesh(shkaf &object, uint32_t flags) = 0;
    virtual void RemoveComplexMesh(ISceneMesh *mesh) = 0;
    // Removes many at once (emptying a scene), in time linear in the scene's size.
    virtual void RemoveComplexMeshes(const std::vector<ISceneMesh *> &meshes)
    {
        for (ISceneMesh *mesh : meshes) RemoveComplexMesh(mesh);
    }
    virtual void RebindComplexMesh(ISceneMesh *mesh, CFurnitureNode *node) = 0;
    virtual void SetMeshColour(ISceneMesh *mesh, float red, float green, float blue) = 0;
    // Hides or shows a leaf's mesh (the information tree's visibility of a node).
    virtual void HideMesh(ISceneMesh *) {}
    virtual void ShowMesh(ISceneMesh *) {}
    // Clears the highlight marks of every mesh (selection changes).
    virtual void ClearHighlight() {}
    virtual void BeginInteractiveMotion() {}
    virtual void EndInteractiveMotion() {}
    // Material groups named like a project material take that material (after a read).
    virtual void ApplySceneMaterials(ISceneMesh *) {}
    // The views are drawn again (after objects moved).
    virtual void RequestRender() {}
};
