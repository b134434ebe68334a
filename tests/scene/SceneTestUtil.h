/*
 * Builds small models and trees for scene tests and supplies a mesh and an engine that record
 * calls instead of drawing. MakeObject makes the model, AddLeaf wraps it in a brush and hangs it
 * in a tree, and Chain lists the nodes for checking. FakeEngine creates FakeMesh objects and keeps
 * them, and a mesh holds what was set on it so that a test can read it back. WriteImage serves the
 * stream tests by running a size callback before a write callback and failing when the two
 * disagree.
 */
#pragma once
// Small builders and a fake engine shared by the scene tests.
#include "scene/EngineLink.h"
#include "scene/FurnitureTree.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <map>
#include <functional>
#include <memory>
#include <vector>

// A one-part object: an axis box corner cube of n triangles over the given extent.
inline shkaf MakeObject(float x0, float y0, float z0, float x1, float y1, float z1, int triangles = 2,
                        const QString &name = QStringLiteral("Деталь"))
{
    shkaf object;
    Obj part;
    part.name = name;
    // The first two vertices are opposite corners, so these three points already span the whole
    // extent, and the triangle count never changes the bounds.
    part.vertices = {{x0, y0, z0, 0, 0, 0, 1, 0}, {x1, y1, z1, 1, 0, 0, 1, 0}, {x0, y1, z1, 0, 1, 0, 1, 0}};
    for (int i = 0; i < triangles; ++i) {
        ObjFace f;
        f.a = 0;
        f.b = 1;
        f.c = 2;
        // The faces are otherwise identical, so this index is what tells them apart.
        f.extra[0] = i;
        part.faces.push_back(f);
    }
    fmat group;
    group.name = QStringLiteral("Дуб");
    group.textureName = QStringLiteral("oak.jpg");
    for (int i = 0; i < triangles; ++i) group.indices.push_back(i);
    part.materials.Add(group);
    object.parts.push_back(part);
    object.ApplyMaterialNames();
    return object;
}

// Counts, writes with the exact size, and checks the count.
template <class Size, class Write> QByteArray WriteImage(Size size, Write write)
{
    QByteArray bytes(size(), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    write(cursor);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns the bytes.
    EXPECT_TRUE(cursor.AtEnd()) << "size " << bytes.size() << " written " << cursor.Offset();
    return bytes;
}

// Indices into Records and States are not checked, so a test must stay below the group count given
// to the constructor. Textures is a map and takes whatever index is set.
class FakeMesh : public ISceneMesh {
public:
    explicit FakeMesh(uint32_t flags, int groups) : Flags(flags), Records(groups), States(groups) {}
    uint32_t InsertFlags() const override { return Flags; }
    bool Hidden() const override { return IsHidden; }
    bool Flag8() const override { return Flags & 8; }
    void SetFlag8(bool v) override { Flags = v ? (Flags | 8) : (Flags & ~8u); }
    void GetMeshBounds(D3DVECTOR &lo, D3DVECTOR &hi) const override
    {
        lo = Lo;
        hi = Hi;
    }
    int MaterialCount() const override { return static_cast<int>(Records.size()); }
    MATERIALRECORD GetMaterialRecord(int i) const override { return Records[i]; }
    void SetMaterialRecord(int i, const MATERIALRECORD &r) override { Records[i] = r; }
    TEXTURESTATE &TextureState(int i) override { return States[i]; }
    void SetWorldMatrix(const D3DMATRIX &w) override { World = w; }
    void SetMaterialTexture(int i, const QString &t) override { Textures[i] = t; }
    void FlipFaces() override { ++Flips; }
    void NegateNormals() override { ++Negations; }

    uint32_t Flags;
    bool IsHidden = false;
    D3DVECTOR Lo{0, 0, 0}, Hi{1, 1, 1};
    std::vector<MATERIALRECORD> Records;
    std::vector<TEXTURESTATE> States;
    std::map<int, QString> Textures;
    D3DMATRIX World = IdentityMatrix();
    int Flips = 0, Negations = 0;
};

// Removing a mesh just notes its pointer: Meshes still owns it, so pointers in Removed stay valid
// as long as the engine lives.
class FakeEngine : public ISceneEngine {
public:
    ISceneMesh *AddComplexMesh(shkaf &object, uint32_t flags) override
    {
        int groups = 0;
        for (const Obj &p : object.parts) groups += p.MaterialCount();
        // At least one group, so that material 0 can be read even for an object without materials.
        Meshes.push_back(std::make_unique<FakeMesh>(flags, std::max(groups, 1)));
        return Meshes.back().get();
    }
    void RemoveComplexMesh(ISceneMesh *mesh) override { Removed.push_back(mesh); }
    void RebindComplexMesh(ISceneMesh *, CFurnitureNode *) override {}
    void SetMeshColour(ISceneMesh *, float, float, float) override { ++Colourings; }
    std::vector<std::unique_ptr<FakeMesh>> Meshes;
    std::vector<ISceneMesh *> Removed;
    int Colourings = 0;
};

// World matrices are not applied here; tests that check world places call ApplyAllMatrices
// afterwards.
inline CDataNode *AddLeaf(CFurnitureTree &tree, float x0 = 0, float x1 = 1, const QString &name = QString())
{
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(MakeObject(x0, 0, 0, x1, 1, 1)));
    leaf->GetAbout()->m_Product.name = name;
    return leaf;
}

// Top-level nodes of a tree in chain order, and the children of a group.
inline std::vector<CFurnitureNode *> Chain(CFurnitureNode *first)
{
    std::vector<CFurnitureNode *> nodes;
    for (CFurnitureNode *n = first; n; n = n->GetNext()) nodes.push_back(n);
    return nodes;
}
