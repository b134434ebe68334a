// The device's drawing of meshes and lines: the uniforms of a program sent only when they
// change, the meshes' buffers, triangles, lines and edges.
#include "engine/ui/GLRenderDevice.h"

#include "engine/Canvas.h"
#include "engine/D3DMesh.h"
#include "engine/TextureManager.h"
#include "engine/ui/GLDeviceParts.h"

#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cstring>

using namespace GLDeviceParts;

namespace {
// Keeps `now` in `kept` and says whether it differs (bit for bit: the same bits sent again
// change nothing).
template <class T> bool Differs(T &kept, const T &now, bool known)
{
    // Without `known` the kept value is only a blank start that the program never received, so the
    // comparison is skipped and the value goes out. By bits, 0.0 and -0.0 differ and are sent
    // again, while a NaN equals the same NaN.
    if (known && std::memcmp(&kept, &now, sizeof(T)) == 0)
        return false;
    kept = now;
    return true;
}
// The values a program's uniforms were last sent, made empty (and not known) at its first use.
template <class T> T &SentValues(std::optional<T> &sent, bool &known)
{
    // Must be read before the emplace, after which has_value is true and the blank values would
    // pass as sent.
    known = sent.has_value();
    if (!known)
        sent.emplace();
    return *sent;
}
QVector4D Vector(const std::array<float, 4> &v) { return {v[0], v[1], v[2], v[3]}; }
}

// Keeps the last result beside the inputs it was made from and rebuilds it when one of them
// differs. The reference points into derived_, so a later call with other matrices overwrites what
// it shows.
const GLRenderDevice::TDerived &GLRenderDevice::Derived()
{
    const auto same = [](const D3DMATRIX &a, const D3DMATRIX &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (derived_ && derived_->CubeFace == cubeFace_ && same(derived_->World, world_) && same(derived_->View, view_) &&
        same(derived_->Projection, projection_))
        return *derived_;
    TDerived d{world_, view_, projection_, cubeFace_, WorldViewProjection(), {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // Normals go through the inverse transpose of the world matrix's linear part: n · (W⁻¹)ᵀ
    // for row vectors is W⁻¹ * n in GLSL, the rows of the 3 x 3 matrix given row by row (the
    // identity for a world that cannot be inverted).
    D3DMATRIX inverse;
    // For example, a world that doubles x has 0.5 there in its inverse: the normal (1, 1, 0)
    // becomes (0.5, 1, 0), still square to the surface direction (1, -1, 0), which becomes (2, -1,
    // 0). Lengths are not kept.
    if (Succeeded(InvertMatrix(inverse, world_)))
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                d.NormalMatrix[size_t(r * 3 + c)] = inverse(r, c);
    derived_ = d;
    return *derived_;
}

// Picks the program by texture and specular power, then sends it just the values that differ from
// those it was last sent. The program stays bound for the draw that follows.
void GLRenderDevice::UseMeshProgram(const TDrawMaterial &material)
{
    // No surface, or one that is not a GLTexture, gives null, and the draw goes on as an
    // untextured one.
    const auto *texture = material.Texture ? dynamic_cast<const GLTexture *>(material.Texture->Surface.get()) : nullptr;
    TMeshProgram &program = MeshProgram(MeshProgramKey(texture, material.Material.power));
    QOpenGLShaderProgram &p = *program.Program;
    const TMeshProgram::TUniforms &at = program.At;
    // Uniforms are set on the bound program, so this comes before the first of them. They stay
    // with the program when another is bound, which is why the record in Sent holds from draw to
    // draw.
    p.bind();
    const TDerived &derived = Derived();
    const bool clip = mirrorStage_ == TMirrorStage::Reflect;
    const D3DMATERIAL7 &m = material.Material;
    // Outside the reflection the plane is 0, 0, 0, 1: its product with any point of w = 1 is 1, so
    // no point lies behind it.
    const TMeshProgram::TValues now{world_,
                                    derived.WorldViewProj,
                                    clip ? clipPlane_ : std::array<float, 4>{0, 0, 0, 1},
                                    derived.NormalMatrix,
                                    !clipControl_,
                                    lighting_,
                                    localViewer_,
                                    {eye_.x, eye_.y, eye_.z},
                                    {viewDir_.x, viewDir_.y, viewDir_.z},
                                    m.diffuse,
                                    m.ambient,
                                    m.specular,
                                    m.emissive,
                                    m.power,
                                    drawId_};
    bool known = false;
    TMeshProgram::TValues &sent = SentValues(program.Sent, known);
    if (Differs(sent.World, now.World, known))
        SetMatrix(p, at.World, now.World);
    if (Differs(sent.WorldViewProj, now.WorldViewProj, known))
        SetMatrix(p, at.WorldViewProj, now.WorldViewProj);
    if (Differs(sent.ClipPlane, now.ClipPlane, known))
        p.setUniformValue(at.ClipPlane, Vector(now.ClipPlane));
    // QMatrix3x3 is filled by row and column and uploaded as GLSL expects, so this matrix needs no
    // transposing, unlike those that go through SetMatrix.
    if (Differs(sent.NormalMatrix, now.NormalMatrix, known)) {
        QMatrix3x3 normal;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                normal(r, c) = now.NormalMatrix[size_t(r * 3 + c)];
        p.setUniformValue(at.NormalMatrix, normal);
    }
    if (Differs(sent.RemapDepth, now.RemapDepth, known))
        p.setUniformValue(at.RemapDepth, now.RemapDepth);
    if (Differs(sent.Lighting, now.Lighting, known))
        p.setUniformValue(at.Lighting, now.Lighting);
    if (Differs(sent.LocalViewer, now.LocalViewer, known))
        p.setUniformValue(at.LocalViewer, now.LocalViewer);
    if (Differs(sent.Eye, now.Eye, known))
        p.setUniformValue(at.Eye, QVector3D(now.Eye[0], now.Eye[1], now.Eye[2]));
    if (Differs(sent.ViewDir, now.ViewDir, known))
        p.setUniformValue(at.ViewDir, QVector3D(now.ViewDir[0], now.ViewDir[1], now.ViewDir[2]));
    if (Differs(sent.Diffuse, now.Diffuse, known))
        p.setUniformValue(at.Diffuse, Colour(now.Diffuse));
    if (Differs(sent.Ambient, now.Ambient, known))
        p.setUniformValue(at.Ambient, Colour(now.Ambient));
    if (Differs(sent.Specular, now.Specular, known))
        p.setUniformValue(at.Specular, Colour(now.Specular));
    if (Differs(sent.Emissive, now.Emissive, known))
        p.setUniformValue(at.Emissive, Colour(now.Emissive));
    if (Differs(sent.Power, now.Power, known))
        p.setUniformValue(at.Power, now.Power);
    // The lower 24 bits of the number become a colour, lowest byte in red: 0x012345 gives 69/255,
    // 35/255 and 1/255. Numbers that differ only above bit 23 give the same colour.
    if (Differs(sent.Id, now.Id, known))
        p.setUniformValue(at.Id, float(now.Id & 0xFF) / 255, float((now.Id >> 8) & 0xFF) / 255,
                          float((now.Id >> 16) & 0xFF) / 255, 1.0f);
    if (texture) {
        // The sampler's unit is a uniform and is sent once per program; the texture bound to that
        // unit belongs to the context and is bound for each textured draw.
        if (!std::exchange(program.TextureUnitSent, true))
            p.setUniformValue(at.Texture, 0);
        gl_->glActiveTexture(GL_TEXTURE0);
        gl_->glBindTexture(GL_TEXTURE_2D, texture->id);
    }
    // Each program notes the generation of lights it holds, so after a change every program gets
    // the new lights at its own next use.
    if (program.Lights != lightsGeneration_) {
        UploadLights(p);
        program.Lights = lightsGeneration_;
    }
}

// Makes the function that deletes these names later. It holds the device's record weakly, so a
// resource that outlives the device neither keeps it alive nor calls into it. A zero vbo or ibo is
// left out, as for an array that only borrows its buffers.
std::function<void()> GLRenderDevice::FreeLater(unsigned vao, unsigned vbo, unsigned ibo) const
{
    return [weak = std::weak_ptr<Shared>(shared_), vao, vbo, ibo] {
        auto s = weak.lock();
        // Freed while another device draws (it takes the record over): that device's
        // context is current again afterwards.
        QOpenGLContext *current = QOpenGLContext::currentContext();
        // Read before MakeCurrent switches contexts, as it is needed to switch back.
        QSurface *surface = current ? current->surface() : nullptr;
        if (!s || !s->MakeCurrent())
            return;
        // A vertex array exists only in the context that made it; with another one current, the
        // same number could name a different array.
        s->gl->glDeleteVertexArrays(1, &vao);
        if (vbo)
            s->gl->glDeleteBuffers(1, &vbo);
        if (ibo)
            s->gl->glDeleteBuffers(1, &ibo);
        if (current && current != s->context && surface)
            current->makeCurrent(surface);
    };
}

// Finds or makes the buffers in `slot` and gives their names as vertex array, vertex buffer, index
// buffer. Kept means the array is already set up, NewArray that the buffers hold data but the
// array is blank, Made that everything is new and empty.
GLRenderDevice::TBuffers GLRenderDevice::BuffersIn(std::unique_ptr<TDeviceResource> &slot,
                                                   std::array<unsigned, 3> &names)
{
    auto *buffers = dynamic_cast<GLMeshBuffers *>(slot.get());
    // The lock also keeps the maker's record alive while it is examined below.
    const std::shared_ptr<void> owner = buffers ? buffers->owner.lock() : nullptr;
    if (buffers && owner == shared_) {
        names = {buffers->vao, buffers->vbo, buffers->ibo};
        return TBuffers::Kept;
    }
    // The cast from void is valid because owner is only ever set from a device's shared_.
    const auto *maker = static_cast<const Shared *>(owner.get());
    if (buffers && maker && maker->context && SharesWith(maker->context)) {
        // Entries of devices that are gone are dropped without calling free, which would find the
        // same record expired and do nothing.
        std::erase_if(buffers->arrays, [](const GLMeshBuffers::TArray &a) { return a.device.expired(); });
        auto mine = std::find_if(buffers->arrays.begin(), buffers->arrays.end(),
                                 [this](const GLMeshBuffers::TArray &a) { return a.device.lock() == shared_; });
        const bool made = mine == buffers->arrays.end();
        if (made) {
            GLMeshBuffers::TArray array{shared_, 0, {}};
            gl_->glGenVertexArrays(1, &array.vao);
            array.free = FreeLater(array.vao, 0, 0);
            mine = buffers->arrays.insert(buffers->arrays.end(), std::move(array));
        }
        names = {mine->vao, buffers->vbo, buffers->ibo};
        return made ? TBuffers::NewArray : TBuffers::Kept;
    }
    // Another device's (or a released one's) that this one cannot reach: new ones in its place.
    auto fresh = std::make_unique<GLMeshBuffers>();
    fresh->owner = shared_;
    gl_->glGenVertexArrays(1, &fresh->vao);
    gl_->glGenBuffers(1, &fresh->vbo);
    gl_->glGenBuffers(1, &fresh->ibo);
    fresh->free = FreeLater(fresh->vao, fresh->vbo, fresh->ibo);
    names = {fresh->vao, fresh->vbo, fresh->ibo};
    // Replacing the slot's resource destroys the old one, and its destructor frees what its own
    // device can still reach.
    slot = std::move(fresh);
    return TBuffers::Made;
}

// Brings the mesh's buffers up to date and leaves its vertex array bound for the draw. Old data
// and a blank array are separate cases: the first needs the data sent, and both set the
// attributes.
void GLRenderDevice::Upload(CD3DMesh &mesh)
{
    std::array<unsigned, 3> buffers;
    const TBuffers got = BuffersIn(mesh.Device, buffers);
    // New buffers are empty, so the version is set back to make them count as stale; this needs
    // Version() to differ from 0.
    if (got == TBuffers::Made)
        mesh.DeviceVersion = 0;
    // Bound before the index buffer, because the vertex array records that binding.
    gl_->glBindVertexArray(buffers[0]);
    const bool stale = mesh.DeviceVersion != mesh.Version();
    if (!stale && got == TBuffers::Kept)
        return;
    // The vertex array does not record this binding itself; each glVertexAttribPointer below takes
    // the buffer bound at that moment.
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    if (stale) {
        const std::vector<uint32_t> &indices = mesh.DrawIndices();
        gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.Vertices.size() * sizeof(D3DVERTEX)),
                          mesh.Vertices.data(), GL_STATIC_DRAW);
        gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                          GL_STATIC_DRAW);
    }
    // Position, normal and texture coordinates start at bytes 0, 12 and 24 of a vertex.
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), nullptr);
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), reinterpret_cast<void *>(3 * sizeof(float)));
    gl_->glEnableVertexAttribArray(2);
    gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), reinterpret_cast<void *>(6 * sizeof(float)));
    mesh.DeviceVersion = mesh.Version();
}

// Draws `count` indices from index `first` on. In a partial scene the draw is recorded first, and
// skipped while the saved picture is not yet put back.
void GLRenderDevice::DrawTriangles(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDrawMaterial &material)
{
    if (selected_ < 0 || count == 0)
        return;
    // The mesh enters by address and version, not by its vertices, so a change to them must raise
    // the version to be noticed.
    const auto key = [&] {
        DrawHash h{StateKey()};
        h.Add(&mesh);
        h.Add(mesh.Version());
        h.Add(first);
        h.Add(count);
        h.Add(material.Material);
        h.Add(material.Texture);
        h.Add(material.WrapFlags);
        return h.value;
    };
    // Worked out only for a draw the last scene did not have. The box spans the whole mesh even
    // when a part of it is drawn, so the area may be too large but not too small.
    const auto area = [&] {
        // The corners of the mesh's box.
        D3DVECTOR lo{0, 0, 0}, hi{0, 0, 0};
        for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
            const D3DVERTEX &v = mesh.Vertices[i];
            // The first vertex sets both corners; starting from zero would pull the origin into
            // every box.
            if (i == 0) {
                lo = hi = {v.x, v.y, v.z};
                continue;
            }
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        std::vector<D3DVECTOR> corners;
        // The bits of c choose the side on each axis: c = 5 takes the high x, low y and high z.
        for (int c = 0; c < 8; ++c)
            corners.push_back({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
        return ProjectedArea(corners);
    };
    if (partial_ == TPartial::Off)
        ForgetHistory();
    else if (!PartialDraw(key(), area))
        return;
    ApplyState();
    const bool ids = WritesSceneId(mesh);
    UseMeshProgram(material);
    Upload(mesh);
    // Writing to the second colour target is open for this one draw and closed again after it.
    if (ids)
        gl_->glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The offset is in bytes: first = 6 starts at byte 24. Widening before the product keeps a
    // large `first` from overflowing 32 bits.
    gl_->glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void *>(uintptr_t(first) * sizeof(uint32_t)));
    if (ids)
        gl_->glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl_->glBindVertexArray(0);
}

// Each pair of points is a segment of its own; an odd last point draws nothing.
void GLRenderDevice::DrawLines(const std::vector<D3DVECTOR> &points, uint32_t colour)
{
    if (selected_ < 0 || points.empty())
        return;
    // The points carry no version, so their bytes go into the key.
    DrawHash h{StateKey()};
    h.Add(points.data(), points.size() * sizeof(D3DVECTOR));
    h.Add(colour);
    if (!LinesDraw(h.value, [&] { return ProjectedArea(points); }))
        return;
    BeginLines(colour);
    gl_->glBindVertexArray(lineVao_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(D3DVECTOR)), points.data(), GL_STREAM_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVECTOR), nullptr);
    gl_->glDrawArrays(GL_LINES, 0, GLsizei(points.size()));
    gl_->glBindVertexArray(0);
}

// Returns false when the caller has to draw the segments from points instead; true also covers
// cases where nothing needed drawing.
bool GLRenderDevice::DrawMeshEdges(_SIMPLEMESH &edges, uint32_t colour)
{
    if (selected_ < 0)
        return true;
    CD3DMesh &mesh = *edges.Mesh;
    std::array<unsigned, 3> names;
    const bool made = BuffersIn(edges.Device, names) != TBuffers::Kept;
    // BuffersIn leaves a GLMeshBuffers in the slot on every path, so the cast holds.
    auto &kept = static_cast<GLMeshBuffers &>(*edges.Device);
    // The segments' indices go to the device when the drawing changed, not on every draw; the
    // vertices are the mesh's own buffer, sent when the mesh changes.
    if (made || kept.indices != edges.Indices) {
        kept.indices = edges.Indices;
        // Clearing the lowest bit drops an index without a partner: 7 become 6.
        kept.indices.resize(kept.indices.size() & ~size_t(1));
        kept.largestIndex = kept.indices.empty() ? 0 : *std::max_element(kept.indices.begin(), kept.indices.end());
        kept.upload = ++edgeUploads_;
        gl_->glBindVertexArray(names[0]);
        gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[2]);
        gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kept.indices.size() * sizeof(uint32_t)),
                          kept.indices.data(), GL_STATIC_DRAW);
        gl_->glBindVertexArray(0);
    }
    if (kept.indices.empty())
        return true;
    // An index past the mesh's vertices is drawn at the origin: the points are made here.
    if (kept.largestIndex >= mesh.Vertices.size())
        return false;
    DrawHash h{StateKey()};
    h.Add(&mesh);
    h.Add(mesh.Version());
    // The upload's number stands for the indices, which saves hashing them on each draw.
    h.Add(kept.upload);
    h.Add(colour);
    const auto area = [&] {
        edges.Segments(edgePoints_);
        return ProjectedArea(edgePoints_);
    };
    if (!LinesDraw(h.value, area))
        return true;
    // Must come before the names are read, since it may make new buffers for the mesh.
    Upload(mesh);
    std::array<unsigned, 3> vertices;
    BuffersIn(mesh.Device, vertices);
    BeginLines(colour);
    gl_->glBindVertexArray(names[0]);
    // The attribute is pointed at the mesh's vertex buffer on each draw, as that buffer may have
    // been replaced since the last one.
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertices[1]);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), nullptr);
    gl_->glDrawElements(GL_LINES, GLsizei(kept.indices.size()), GL_UNSIGNED_INT, nullptr);
    gl_->glBindVertexArray(0);
    return true;
}

void GLRenderDevice::BeginLines(uint32_t colour)
{
    ApplyState();
    gl_->glDisable(GL_CULL_FACE);
    // The colour is packed as alpha, red, green, blue from the top byte: 0x80FF4000 gives red 1,
    // green 64/255, blue 0 and alpha 128/255.
    UseLineProgram(QVector4D(float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                             float(colour & 0xFF) / 255, float(colour >> 24) / 255));
}

// Works as UseMeshProgram does, with a single program and record. The three matrices go up
// separately, so a moved view resends one matrix and leaves the others.
void GLRenderDevice::UseLineProgram(const QVector4D &colour)
{
    QOpenGLShaderProgram &p = *lineProgram_;
    p.bind();
    const bool clip = mirrorStage_ == TMirrorStage::Reflect;
    const TLineValues now{world_,
                          view_,
                          Projection(),
                          clip ? clipPlane_ : std::array<float, 4>{0, 0, 0, 1},
                          !clipControl_,
                          {colour.x(), colour.y(), colour.z(), colour.w()}};
    bool known = false;
    TLineValues &sent = SentValues(lineSent_, known);
    if (Differs(sent.World, now.World, known))
        SetMatrix(p, lineAt_.World, now.World);
    if (Differs(sent.View, now.View, known))
        SetMatrix(p, lineAt_.View, now.View);
    if (Differs(sent.Proj, now.Proj, known))
        SetMatrix(p, lineAt_.Proj, now.Proj);
    if (Differs(sent.ClipPlane, now.ClipPlane, known))
        p.setUniformValue(lineAt_.ClipPlane, Vector(now.ClipPlane));
    if (Differs(sent.RemapDepth, now.RemapDepth, known))
        p.setUniformValue(lineAt_.RemapDepth, now.RemapDepth);
    if (Differs(sent.Colour, now.Colour, known))
        p.setUniformValue(lineAt_.Colour, colour);
}
