/*
 * Lets a test answer a tree's material and mesh queries with plain functions. Two small adaptors
 * implement the interfaces the tree's parts point to and forward each call to the matching
 * function of the object that owns them. The functions are looked up at the time of the call, so
 * one replaced after joining takes effect at the next call. Whether the tree has mesh groups is
 * settled at joining.
 */
#pragma once
// The catalogue rows and engine groups of one tree's material slots as a test gives them: a row
// left empty is the catalogue's "none"; an engine answer left empty does nothing, and without
// `HasMesh` the tree has no engine at all. Set the answers, then `Join`; the tree's parts are
// taken away again when the answers go.
#include "infotree/InfoMaterials.h"
#include "infotree/InfoTree.h"

#include <functional>
#include <optional>

class TestSlotParts {
public:
    explicit TestSlotParts(TInfoFurnitureTree &tree) : FTree(tree) {}
    // The tree is reached through a reference, so it must outlive this object. A pointer is
    // cleared only if it still names this object's adaptor; parts set by someone else since then
    // stay in place.
    ~TestSlotParts()
    {
        if (FTree.Parts.MaterialRows == &FRows) FTree.Parts.MaterialRows = nullptr;
        if (FTree.Parts.MeshGroups == &FGroups) FTree.Parts.MeshGroups = nullptr;
    }
    // The adaptors refer back to their owner and the tree holds their addresses, so a copy's
    // adaptors would still answer from the original's functions.
    TestSlotParts(const TestSlotParts &) = delete;
    TestSlotParts &operator=(const TestSlotParts &) = delete;

    void Join()
    {
        FTree.Parts.MaterialRows = &FRows;
        // Only the presence of the function counts here, not its result. Set later, it has no
        // effect until the next call of this method; null also displaces any groups the tree had
        // before.
        FTree.Parts.MeshGroups = HasMesh ? &FGroups : nullptr;
    }

    std::function<std::optional<TSlotPlateRow>(const QString &)> PlateRow;
    std::function<std::optional<TSlotEdgeRow>(const QString &)> EdgeRow;
    std::function<std::optional<TSlotDecorRow>(const QString &)> DecorRow;
    std::function<std::optional<TSlotRenderRow>(const QString &)> RenderRow;
    std::function<bool(TInfoFurnitureNode *)> HasMesh;
    std::function<void(TInfoFurnitureNode *, int32_t, const QString &, const QString &)> SetGroup;
    std::function<void(TInfoFurnitureNode *, int32_t, const TInfoMaterial::TDataView &)> SetGroupView;
    // Returns a state, not an optional: once set, it cannot answer "none".
    std::function<TEXTURESTATE(TInfoFurnitureNode *, int32_t)> GetTextureState;
    std::function<void(TInfoFurnitureNode *, int32_t, const TEXTURESTATE &)> SetTextureState;
    std::function<void(TInfoFurnitureNode *, int32_t, const int16_t *, const D3DVECTOR *, const D3DVECTOR *)> MapTexture;

private:
    template <class Row> static std::optional<Row> Ask(const std::function<std::optional<Row>(const QString &)> &f, const QString &name)
    {
        // Calling an empty std::function throws std::bad_function_call, hence the test first.
        return f ? f(name) : std::nullopt;
    }
    struct TRows : IInfoMaterialRows {
        explicit TRows(const TestSlotParts &parts) : P(parts) {}
        std::optional<TSlotPlateRow> PlateRow(const QString &name) const override { return Ask(P.PlateRow, name); }
        std::optional<TSlotEdgeRow> EdgeRow(const QString &name) const override { return Ask(P.EdgeRow, name); }
        std::optional<TSlotDecorRow> DecorRow(const QString &name) const override { return Ask(P.DecorRow, name); }
        std::optional<TSlotRenderRow> RenderRow(const QString &name) const override { return Ask(P.RenderRow, name); }
        const TestSlotParts &P;
    };
    struct TGroups : IInfoMeshGroups {
        explicit TGroups(const TestSlotParts &parts) : P(parts) {}
        // Tested again because the function may have been emptied after joining; the node then has
        // no mesh.
        bool HasMesh(TInfoFurnitureNode &node) const override { return P.HasMesh && P.HasMesh(&node); }
        void SetGroup(TInfoFurnitureNode &node, int32_t index, const QString &name, const QString &texture) const override
        {
            if (P.SetGroup) P.SetGroup(&node, index, name, texture);
        }
        void SetGroupView(TInfoFurnitureNode &node, int32_t index, const TInfoMaterial::TDataView &view) const override
        {
            if (P.SetGroupView) P.SetGroupView(&node, index, view);
        }
        std::optional<TEXTURESTATE> GetTextureState(TInfoFurnitureNode &node, int32_t index) const override
        {
            // No value, rather than a default state, tells the caller that nothing was answered.
            if (!P.GetTextureState) return std::nullopt;
            return P.GetTextureState(&node, index);
        }
        void SetTextureState(TInfoFurnitureNode &node, int32_t index, const TEXTURESTATE &state) const override
        {
            if (P.SetTextureState) P.SetTextureState(&node, index, state);
        }
        void MapTexture(TInfoFurnitureNode &node, int32_t index, const int16_t *kind, const D3DVECTOR *u,
                        const D3DVECTOR *v) const override
        {
            if (P.MapTexture) P.MapTexture(&node, index, kind, u, v);
        }
        const TestSlotParts &P;
    };

    TInfoFurnitureTree &FTree;
    // Binding the unfinished object is fine here, as the constructors only store the reference.
    TRows FRows{*this};
    TGroups FGroups{*this};
};
