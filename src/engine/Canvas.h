#pragma once
// The canvas of flat line drawings drawn over and inside the scene: guides, grids, frames,
// symbols and the visible edges of every scene mesh. Each drawing is an indexed line list
// (indices 2k and 2k + 1 form segment k) in one colour, drawn unlit.
#include "engine/EngineMath.h"
#include "engine/IndexedList.h"
#include "engine/RenderDevice.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CD3DMesh;
class CFurnitureAbout;
class CMyD3DApp;
class Obj;

// Style bits of a drawing.
enum : uint32_t { CANVAS_SEPARATE = 0x1, CANVAS_CONSTANT_SIZE = 0x8, CANVAS_NO_DEPTH = 0x10 };
// The view of a style word (bits 0x20 << i, the lowest wins); -1 for every view.
int32_t ViewOfStyle(uint32_t style);

struct _SIMPLEMESH {
    uint32_t Colour = 0xFFFFFFFF; // 0xAARRGGBB
    bool Separate = false;
    bool NoDepth = false;
    bool ConstantSize = false;
    std::optional<D3DVECTOR> Offset; // anchor of a constant-size drawing
    int32_t View = -1;
    bool Hidden = false;             // kept, not drawn (a lamp's drawings outside the lights mode)
    std::vector<D3DVECTOR> Points;   // vertices of a free drawing
    std::vector<uint32_t> Indices;   // two per segment
    CD3DMesh *Mesh = nullptr;        // an edge drawing's mesh (its vertices), not owned
    std::unique_ptr<TDeviceResource> Device; // an edge drawing's segments kept on the device

    size_t EdgeCount() const { return Indices.size() / 2; }
    // The position of index i: a point of the drawing or a vertex of its mesh.
    D3DVECTOR Vertex(uint32_t index) const;
    // The segments as point pairs (an odd last index draws nothing).
    void Segments(std::vector<D3DVECTOR> &out) const;
};

class CDirect3DCanvas {
public:
    explicit CDirect3DCanvas(CMyD3DApp *app) : app_(app) {}
    ~CDirect3DCanvas();
    CDirect3DCanvas(const CDirect3DCanvas &) = delete;
    CDirect3DCanvas &operator=(const CDirect3DCanvas &) = delete;

    uint32_t Colour = 0xFFFFFFFF;   // given to new drawings
    std::vector<D3DVECTOR> Points;  // the points of the drawing under construction

    _SIMPLEMESH *BeginMesh(uint32_t style);
    _SIMPLEMESH *ReopenMesh(_SIMPLEMESH *drawing);
    void EndMesh();
    void DeleteMesh(_SIMPLEMESH *drawing);
    void SetMeshOffset(_SIMPLEMESH *drawing, const D3DVECTOR &offset);
    void SetDrawingColour(_SIMPLEMESH *drawing, uint32_t colour);
    bool IsDrawing(const _SIMPLEMESH *drawing) const;
    // The selection frame this canvas last made for a description (none once it is deleted).
    // A description keeps its frame but may lose it (its box changed) or be drawn by another
    // canvas; the canvas remembers its own so that a frame made again replaces the old one.
    _SIMPLEMESH *SelectionFrameOf(const CFurnitureAbout *about) const;
    void KeepSelectionFrame(const CFurnitureAbout *about, _SIMPLEMESH *frame);
    HRESULT DrawMesh(_SIMPLEMESH *drawing, const uint32_t *colour, const D3DMATRIX *world);
    HRESULT DrawAll(const uint32_t *colour);

    // The visible face edges of a part over the mesh's vertices.
    _SIMPLEMESH *AddMeshEdges(const Obj *part, uint32_t style, CD3DMesh *mesh);
    // An edge drawing with no edges yet, filled later by FillMeshEdges.
    _SIMPLEMESH *AddEmptyMeshEdges(uint32_t style, CD3DMesh *mesh);
    static void FillMeshEdges(_SIMPLEMESH &drawing, const Obj &part);
    // Takes over an edge drawing made elsewhere (meshes without parts).
    _SIMPLEMESH *AdoptMeshEdges(std::unique_ptr<_SIMPLEMESH> drawing);
    void DeleteMeshEdges(_SIMPLEMESH *drawing);
    // Puts `drawing` in the place of `old` (which is freed); appended when `old` is not held.
    _SIMPLEMESH *ReplaceMeshEdges(_SIMPLEMESH *old, std::unique_ptr<_SIMPLEMESH> drawing);
    // Deletes every edge drawing of the set in one pass.
    void DeleteMeshEdges(const std::unordered_set<const _SIMPLEMESH *> &drawings);
    HRESULT DrawMeshEdges(_SIMPLEMESH *drawing, const uint32_t *colour);
    static size_t GetEdgeCount(const _SIMPLEMESH *drawing) { return drawing ? drawing->EdgeCount() : 0; }
    void Clear();

    const std::vector<std::unique_ptr<_SIMPLEMESH>> &Drawings() const { return drawings_; }
    const std::vector<std::unique_ptr<_SIMPLEMESH>> &MeshEdges() const { return meshEdges_.Items(); }

private:
    void Draw(_SIMPLEMESH &drawing, const uint32_t *colour, const D3DMATRIX &world);
    CMyD3DApp *app_;
    std::vector<std::unique_ptr<_SIMPLEMESH>> drawings_;
    // One per scene mesh: removed one at a time when a scene is emptied.
    TIndexedList<std::unique_ptr<_SIMPLEMESH>> meshEdges_;
    std::unique_ptr<_SIMPLEMESH> open_;     // a new drawing under construction
    _SIMPLEMESH *reopened_ = nullptr;       // or a held drawing being rebuilt
    // Only drawings held in drawings_: an entry goes with its drawing.
    std::unordered_map<const CFurnitureAbout *, _SIMPLEMESH *> selectionFrames_;
    std::vector<D3DVECTOR> scratch_;
};
