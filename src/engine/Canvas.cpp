/*
 * Builds, keeps and draws line drawings for the scene. A free drawing is collected in Points
 * between BeginMesh or ReopenMesh and EndMesh, which turns the points into indexed segments and
 * hands a new drawing to drawings_. Edge drawings go straight into meshEdges_ and take their
 * positions from a mesh. The canvas owns both lists and gives out raw pointers, so membership is
 * tested by address. Both drawing paths filter by view, switch the depth test for the call and put
 * it back.
 */
#include "engine/Canvas.h"

#include "engine/D3DMesh.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/Shkaf.h"

#include <algorithm>

// Bits 0x20 to 0x1000 stand for views 0 to 7. A style of 0x50 is 0x40 plus CANVAS_NO_DEPTH, so it
// gives view 1; 0x60 holds two view bits and gives 0.
int32_t ViewOfStyle(uint32_t style)
{
    for (int i = 0; i < 8; ++i)
        if (style & (0x20u << i))
            return i;
    return -1;
}

// A mesh takes precedence over the drawing's own Points. An index out of range yields the origin
// instead of reading past the array.
D3DVECTOR _SIMPLEMESH::Vertex(uint32_t index) const
{
    if (Mesh) {
        if (index < Mesh->Vertices.size()) {
            const D3DVERTEX &v = Mesh->Vertices[index];
            return {v.x, v.y, v.z};
        }
        return {};
    }
    return index < Points.size() ? Points[index] : D3DVECTOR{};
}

void _SIMPLEMESH::Segments(std::vector<D3DVECTOR> &out) const
{
    out.clear();
    for (size_t k = 0; k + 1 < Indices.size(); k += 2) {
        out.push_back(Vertex(Indices[k]));
        out.push_back(Vertex(Indices[k + 1]));
    }
}

namespace {
void ApplyStyle(_SIMPLEMESH &d, uint32_t style)
{
    d.Separate = style & CANVAS_SEPARATE;
    d.NoDepth = style & CANVAS_NO_DEPTH;
    d.ConstantSize = style & CANVAS_CONSTANT_SIZE;
    d.View = ViewOfStyle(style);
}

// Compares addresses only, so a pointer to a drawing already freed can be asked about without
// being dereferenced.
template <class List> bool Holds(const List &list, const _SIMPLEMESH *d)
{
    return std::any_of(list.begin(), list.end(), [d](const auto &p) { return p.get() == d; });
}
}

CDirect3DCanvas::~CDirect3DCanvas() = default;

_SIMPLEMESH *CDirect3DCanvas::BeginMesh(uint32_t style)
{
    // A construction already under way is continued: its drawing comes back and the style passed
    // now is ignored.
    if (open_)
        return open_.get();
    if (reopened_)
        return reopened_;
    open_ = std::make_unique<_SIMPLEMESH>();
    open_->Colour = Colour;
    ApplyStyle(*open_, style);
    return open_.get();
}

_SIMPLEMESH *CDirect3DCanvas::ReopenMesh(_SIMPLEMESH *drawing)
{
    // Only a finished drawing held in drawings_ can be rebuilt, and only when nothing else is
    // under construction. Otherwise the call falls back to BeginMesh, so the caller must use the
    // returned pointer rather than its own.
    if (!open_ && !reopened_ && IsDrawing(drawing)) {
        reopened_ = drawing;
        return drawing;
    }
    return BeginMesh(0);
}

void CDirect3DCanvas::EndMesh()
{
    _SIMPLEMESH *d = open_ ? open_.get() : reopened_;
    // Without points nothing is finished: the drawing stays open or reopened, and a reopened one
    // keeps its old lines.
    if (!d || Points.empty())
        return;
    d->Points.clear();
    d->Indices.clear();
    for (const D3DVECTOR &p : Points) {
        // Equal neighbours share one vertex, but every input point still gets an index, so the
        // pairing into segments holds. Points A, B, B, C become vertices A, B, C with indices 0,
        // 1, 1, 2: segments AB and BC.
        const bool same = !d->Points.empty() && d->Points.back().x == p.x && d->Points.back().y == p.y &&
                          d->Points.back().z == p.z;
        if (!same)
            d->Points.push_back(p);
        d->Indices.push_back(uint32_t(d->Points.size() - 1));
    }
    if (open_)
        drawings_.push_back(std::move(open_));
    // A reopened drawing was refilled in place, so pointers to it stay valid; only the
    // construction state ends here.
    reopened_ = nullptr;
    Points.clear();
}

void CDirect3DCanvas::DeleteMesh(_SIMPLEMESH *drawing)
{
    // The raw pointers to the drawing must go with it: a later EndMesh would write through
    // reopened_, and SelectionFrameOf would return a freed frame.
    if (reopened_ == drawing)
        reopened_ = nullptr;
    std::erase_if(drawings_, [drawing](const auto &p) { return p.get() == drawing; });
    std::erase_if(selectionFrames_, [drawing](const auto &entry) { return entry.second == drawing; });
}

_SIMPLEMESH *CDirect3DCanvas::SelectionFrameOf(const CFurnitureAbout *about) const
{
    const auto found = selectionFrames_.find(about);
    return found == selectionFrames_.end() ? nullptr : found->second;
}

void CDirect3DCanvas::KeepSelectionFrame(const CFurnitureAbout *about, _SIMPLEMESH *frame)
{
    // A frame still under construction is not in drawings_ yet and would not be remembered, so
    // EndMesh has to come first.
    if (IsDrawing(frame))
        selectionFrames_[about] = frame;
}

void CDirect3DCanvas::SetMeshOffset(_SIMPLEMESH *drawing, const D3DVECTOR &offset)
{
    if (drawing)
        drawing->Offset = offset;
}

void CDirect3DCanvas::SetDrawingColour(_SIMPLEMESH *drawing, uint32_t colour)
{
    if (drawing)
        drawing->Colour = colour;
}

bool CDirect3DCanvas::IsDrawing(const _SIMPLEMESH *drawing) const { return drawing && Holds(drawings_, drawing); }

void CDirect3DCanvas::Draw(_SIMPLEMESH &d, const uint32_t *colour, const D3DMATRIX &world)
{
    if (d.View != -1 && d.View != app_->ActiveView)
        return;
    IRenderDevice &device = *app_->Device();
    D3DMATRIX m = world;
    if (d.ConstantSize) {
        // The anchor is the offset if one was set, else the mesh's centre, else the origin.
        D3DVECTOR c = d.Offset ? *d.Offset : (d.Mesh ? d.Mesh->Centre : D3DVECTOR{});
        const float screen = app_->GetScreenScale(&c);
        // The factor is inverse to the screen scale at the anchor: 0.002 gives k = 0.5. A scale of
        // zero or less leaves the size alone and avoids the division.
        const float k = screen > 0 ? 0.001f / screen : 1;
        D3DMATRIX scale = IdentityMatrix();
        scale._11 = scale._22 = scale._33 = k;
        D3DMATRIX size;
        // Moving the anchor to the origin, scaling and moving back keeps the anchor in place while
        // the lines around it change size. This happens before the world transform.
        MultiplyMatrix(size, TranslationMatrix(-1.0f * c), scale);
        MultiplyMatrix(size, size, TranslationMatrix(c));
        MultiplyMatrix(m, size, m);
    }
    device.SetWorld(m);
    const bool depth = device.DepthTest();
    // NoDepth can only switch the test off; a test the caller has disabled stays disabled.
    device.SetDepthTest(depth && !d.NoDepth);
    d.Segments(scratch_);
    device.DrawLines(scratch_, colour ? *colour : d.Colour);
    device.SetDepthTest(depth);
}

HRESULT CDirect3DCanvas::DrawMesh(_SIMPLEMESH *drawing, const uint32_t *colour, const D3DMATRIX *world)
{
    // Hidden and Separate are not looked at here, unlike in DrawAll: a drawing asked for by name
    // is drawn. The world transform set for it stays on the device.
    if (!app_->Device() || !drawing || !IsDrawing(drawing))
        return E_FAIL;
    Draw(*drawing, colour, world ? *world : IdentityMatrix());
    return S_OK;
}

HRESULT CDirect3DCanvas::DrawAll(const uint32_t *colour)
{
    if (!app_->Device())
        return E_FAIL;
    for (const auto &d : drawings_)
        if (!d->Separate && !d->Hidden)
            Draw(*d, colour, IdentityMatrix());
    app_->Device()->SetWorld(IdentityMatrix());
    return S_OK;
}

_SIMPLEMESH *CDirect3DCanvas::AddMeshEdges(const Obj *part, uint32_t style, CD3DMesh *mesh)
{
    NK_CHECK_TEXT(part, "pObject");
    _SIMPLEMESH *d = AddEmptyMeshEdges(style, mesh);
    FillMeshEdges(*d, *part);
    return d;
}

_SIMPLEMESH *CDirect3DCanvas::AddEmptyMeshEdges(uint32_t style, CD3DMesh *mesh)
{
    auto d = std::make_unique<_SIMPLEMESH>();
    d->Colour = Colour;
    ApplyStyle(*d, style);
    d->Mesh = mesh;
    _SIMPLEMESH *added = d.get();
    meshEdges_.push_back(std::move(d));
    return added;
}

void CDirect3DCanvas::FillMeshEdges(_SIMPLEMESH &drawing, const Obj &part)
{
    // Room is made for three edges of two indices per face. A face with a negative or too large
    // corner on a visible edge ends the fill, and the edges written before it are kept.
    const auto count = uint32_t(part.vertices.size());
    // Filled through a pointer into the largest size, then cut to what was written.
    drawing.Indices.resize(part.faces.size() * 6);
    uint32_t *out = drawing.Indices.data();
    for (const ObjFace &f : part.faces) {
        // The corners by value: a pair made from the packed members would bind references to them.
        const int32_t fa = f.a, fb = f.b, fc = f.c;
        const std::pair<int32_t, int32_t> edges[3] = {{fa, fb}, {fb, fc}, {fc, fa}};
        const bool visible[3] = {f.visibleAB != 0, f.visibleBC != 0, f.visibleCA != 0};
        bool outside = false;
        for (int e = 0; e < 3 && !outside; ++e) {
            if (!visible[e])
                continue;
            const auto [a, b] = edges[e];
            if (a < 0 || b < 0 || uint32_t(a) >= count || uint32_t(b) >= count) {
                outside = true;
                break;
            }
            // The smaller index goes first, so an edge is stored the same way whichever direction
            // its face runs: 7 to 3 becomes 3, 7.
            out[0] = uint32_t(std::min(a, b));
            out[1] = uint32_t(std::max(a, b));
            out += 2;
        }
        if (outside)
            break;
    }
    drawing.Indices.resize(size_t(out - drawing.Indices.data()));
}

_SIMPLEMESH *CDirect3DCanvas::AdoptMeshEdges(std::unique_ptr<_SIMPLEMESH> drawing)
{
    // The address is read before the move, which leaves the unique_ptr empty.
    _SIMPLEMESH *added = drawing.get();
    meshEdges_.push_back(std::move(drawing));
    return added;
}

void CDirect3DCanvas::DeleteMeshEdges(_SIMPLEMESH *drawing) { meshEdges_.Remove(drawing); }

_SIMPLEMESH *CDirect3DCanvas::ReplaceMeshEdges(_SIMPLEMESH *old, std::unique_ptr<_SIMPLEMESH> drawing)
{
    _SIMPLEMESH *result = drawing.get();
    if (!old || !meshEdges_.Contains(old))
        meshEdges_.push_back(std::move(drawing));
    else
        meshEdges_.Replace(old, std::move(drawing));
    return result;
}

void CDirect3DCanvas::DeleteMeshEdges(const std::unordered_set<const _SIMPLEMESH *> &drawings)
{
    meshEdges_.KeepIf([&drawings](const auto &p) { return drawings.count(p.get()) == 0; });
}

HRESULT CDirect3DCanvas::DrawMeshEdges(_SIMPLEMESH *drawing, const uint32_t *colour)
{
    if (!app_->Device() || !drawing)
        return E_FAIL;
    // The world transform is the caller's (the mesh's placement).
    if (drawing->View != -1 && drawing->View != app_->ActiveView)
        return S_OK;
    IRenderDevice &device = *app_->Device();
    const bool depth = device.DepthTest();
    device.SetDepthTest(depth && !drawing->NoDepth);
    const uint32_t drawn = colour ? *colour : drawing->Colour;
    // The device is asked to draw the mesh's edges itself first; expanding the segments into
    // scratch_ is the fallback, and the only way for a drawing without a mesh.
    if (!drawing->Mesh || !device.DrawMeshEdges(*drawing, drawn)) {
        drawing->Segments(scratch_);
        device.DrawLines(scratch_, drawn);
    }
    device.SetDepthTest(depth);
    return S_OK;
}

void CDirect3DCanvas::Clear()
{
    drawings_.clear();
    // The map holds plain pointers into drawings_, so it is emptied together with it.
    selectionFrames_.clear();
    meshEdges_.clear();
    open_.reset();
    reopened_ = nullptr;
}
