#include "engine/ui/GLRenderDevice.h"

#include "engine/D3DMesh.h"
#include "engine/TextureManager.h"
#include "engine/ui/Shaders.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>

#include <cmath>

// What device resources need to free themselves: the context and a surface to make it
// current on. Cleared when the device releases its context.
struct GLRenderDevice::Shared {
    QOpenGLContext *context = nullptr;
    QOffscreenSurface *surface = nullptr;
    QOpenGLFunctions_3_3_Core *gl = nullptr;

    // Makes the context current for a deletion; false when it is gone.
    bool MakeCurrent() const { return context && context->makeCurrent(surface); }
};

namespace {
constexpr GLenum GL_LOWER_LEFT_ = 0x8CA1, GL_ZERO_TO_ONE_ = 0x935F;
constexpr GLbitfield SnapshotBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

struct GLMeshBuffers : TDeviceResource {
    std::weak_ptr<void> owner;
    std::function<void()> free;
    unsigned vao = 0, vbo = 0, ibo = 0;
    ~GLMeshBuffers() override
    {
        if (free)
            free();
    }
};

struct GLTexture : TDeviceResource {
    std::function<void()> free;
    unsigned id = 0;
    int size = 0; // the side of a cube texture
    // Deletes the texture through the device's context while that lives.
    template <class Owner> void FreeWith(const std::shared_ptr<Owner> &owner)
    {
        free = [weak = std::weak_ptr<Owner>(owner), id = id] {
            auto s = weak.lock();
            if (s && s->MakeCurrent())
                s->gl->glDeleteTextures(1, &id);
        };
    }
    ~GLTexture() override
    {
        if (free)
            free();
    }
};

std::unique_ptr<QOpenGLShaderProgram> Program(const char *vertex, const char *fragment)
{
    auto p = std::make_unique<QOpenGLShaderProgram>();
    if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
        !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !p->link())
        return nullptr;
    return p;
}

// A mesh program's key: what its variant leaves out of the full program, and its lights.
constexpr uint32_t MeshTextured = 1, MeshVariant = 2 /* not the full program: the bits below apply */,
                   MeshUnlit = 4, MeshDirectional = 8, MeshNoSpecular = 16, MeshNoClipPlane = 32,
                   MeshLightShift = 8; // the number of lights, 0-8, above the bits

std::unique_ptr<QOpenGLShaderProgram> MeshProgramOf(uint32_t key)
{
    QByteArray defines("#version 330 core\n");
    if (key & MeshVariant) {
        if (key & MeshUnlit)
            defines += "#define UNLIT\n";
        else
            defines += "#define LIGHT_COUNT " + QByteArray::number(key >> MeshLightShift) + "\n";
        if (key & MeshDirectional)
            defines += "#define DIRECTIONAL_LIGHTS\n";
        if (key & MeshNoSpecular)
            defines += "#define NO_SPECULAR\n";
        if (key & MeshNoClipPlane)
            defines += "#define NO_CLIP_PLANE\n";
    }
    const QByteArray vertex = defines + Shaders::MeshVertex;
    const QByteArray fragment =
        QByteArray("#version 330 core\n") + (key & MeshTextured ? "#define TEXTURED\n" : "") + Shaders::MeshFragment;
    return Program(vertex.constData(), fragment.constData());
}

void SetMatrix(QOpenGLShaderProgram &p, const char *name, const D3DMATRIX &m)
{
    // The sixteen floats go up unchanged: GLSL reads the rows as columns, the transpose that
    // turns v · M into M * v. (QMatrix4x4 takes row-major input and uploads column-major.)
    p.setUniformValue(name, QMatrix4x4(&m._11).transposed());
}

QVector4D Colour(const D3DCOLORVALUE &c) { return {c.r, c.g, c.b, c.a}; }

// Clears the bound target wholly (colour, depth 1, stencil 0) with every write mask open.
void ClearTarget(QOpenGLFunctions_3_3_Core &gl, float red, float green, float blue)
{
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDepthMask(GL_TRUE);
    gl.glStencilMask(0xFF);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(red, green, blue, 1);
    gl.glClearDepth(1.0);
    gl.glClearStencil(0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
}

GLRenderDevice::GLRenderDevice() : shared_(std::make_shared<Shared>()) {}

GLRenderDevice::~GLRenderDevice() { Release(); }

HRESULT GLRenderDevice::Open(const std::vector<RECT> &rects)
{
    Release();
    auto context = std::make_unique<QOpenGLContext>();
    context->setShareContext(QOpenGLContext::globalShareContext());
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.majorVersion() < 3 || (format.majorVersion() == 3 && format.minorVersion() < 3)) {
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
    }
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    context->setFormat(format);
    if (!context->create())
        return E_FAIL;
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(context->format());
    surface->create();
    if (!context->makeCurrent(surface.get()))
        return E_FAIL;
    // The function table belongs to the context and goes with it.
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context.get());
    if (!gl_ || !gl_->initializeOpenGLFunctions())
        return E_FAIL;
    context_ = context.release();
    surface_ = surface.release();
    shared_->context = context_;
    shared_->surface = surface_;
    shared_->gl = gl_;

    const bool meshProgramsMade = MeshProgram(0).Program && MeshProgram(MeshTextured).Program;
    lineProgram_ = Program(Shaders::LineVertex, Shaders::LineFragment);
    referenceProgram_ = Program(Shaders::ReferenceVertex, Shaders::ReferenceFragment);
    overlayProgram_ = Program(Shaders::OverlayVertex, Shaders::OverlayFragment);
    quadProgram_ = Program(Shaders::BlitVertex, Shaders::QuadFragment);
    cubeProgram_ = Program(Shaders::CubeVertex, Shaders::CubeFragment);
    if (!meshProgramsMade || !lineProgram_ || !referenceProgram_ || !overlayProgram_ ||
        !quadProgram_ || !cubeProgram_) {
        Release();
        return E_FAIL;
    }
    if (auto clip = reinterpret_cast<void (*)(GLenum, GLenum)>(context_->getProcAddress("glClipControl"))) {
        clip(GL_LOWER_LEFT_, GL_ZERO_TO_ONE_);
        clipControl_ = true;
    }
    GLint maxTexture = 0, stencilBits = 8;
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    caps_.MaxTextureWidth = caps_.MaxTextureHeight = maxTexture;
    caps_.Stencil = stencilBits > 0; // the views' framebuffers carry an 8-bit stencil
    caps_.AlphaTextures = true;
    caps_.CubeMaps = true;
    gl_->glGenVertexArrays(1, &lineVao_);
    gl_->glGenBuffers(1, &lineVbo_);
    gl_->glGenVertexArrays(1, &overlayVao_);
    gl_->glGenBuffers(1, &overlayVbo_);
    gl_->glGenTextures(1, &overlayTexture_);
    gl_->glGenVertexArrays(1, &quadVao_);
    gl_->glGenVertexArrays(1, &cubeVao_);
    gl_->glGenBuffers(1, &cubeVbo_);
    gl_->glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    gl_->glBindTexture(GL_TEXTURE_2D, overlayTexture_);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (size_t i = 0; i < rects.size() && i < views_.size(); ++i)
        if (HRESULT hr = OpenView(int(i), rects[i]); !Succeeded(hr)) {
            Release();
            return hr;
        }
    return S_OK;
}

HRESULT GLRenderDevice::OpenView(int view, const RECT &rect)
{
    if (!context_ || view < 0 || view >= int(views_.size()))
        return E_INVALIDARG;
    context_->makeCurrent(surface_);
    const QSize size(std::max(1, rect.Width()), std::max(1, rect.Height()));
    if (size.width() > caps_.MaxTextureWidth || size.height() > caps_.MaxTextureHeight)
        return E_INVALIDARG;
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    if (!fbo->isValid())
        return E_OUTOFMEMORY;
    fbo->bind();
    gl_->glClearColor(1, 1, 1, 1);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    views_[size_t(view)] = std::move(fbo);
    if (selected_ == view)
        views_[size_t(view)]->bind();
    return S_OK;
}

void GLRenderDevice::Release()
{
    if (!context_)
        return;
    context_->makeCurrent(surface_);
    for (auto &v : views_)
        v.reset();
    for (auto &v : snapshots_)
        v.reset();
    meshPrograms_.clear();
    lineProgram_.reset();
    referenceProgram_.reset();
    overlayProgram_.reset();
    quadProgram_.reset();
    softShadowProgram_.reset();
    volumeProgram_.reset();
    cubeProgram_.reset();
    gl_->glDeleteVertexArrays(1, &cubeVao_);
    gl_->glDeleteBuffers(1, &cubeVbo_);
    gl_->glDeleteFramebuffers(1, &cubeFbo_);
    gl_->glDeleteRenderbuffers(1, &cubeDepth_);
    cubeVao_ = cubeVbo_ = cubeFbo_ = cubeDepth_ = 0;
    cubeDepthSize_ = 0;
    cubeFace_ = false;
    mirrorStage_ = TMirrorStage::Off;
    gl_->glDeleteVertexArrays(1, &quadVao_);
    gl_->glDeleteFramebuffers(1, &shadowFbo_);
    gl_->glDeleteTextures(1, &idTexture_);
    gl_->glDeleteTextures(1, &maskTexture_);
    quadVao_ = shadowFbo_ = idTexture_ = maskTexture_ = 0;
    shadowSize_ = QSize();
    gl_->glDeleteVertexArrays(1, &lineVao_);
    gl_->glDeleteBuffers(1, &lineVbo_);
    gl_->glDeleteVertexArrays(1, &overlayVao_);
    gl_->glDeleteBuffers(1, &overlayVbo_);
    gl_->glDeleteTextures(1, &overlayTexture_);
    lineVao_ = lineVbo_ = overlayVao_ = overlayVbo_ = overlayTexture_ = 0;
    context_->doneCurrent();
    // Resources still held by engine records cannot free themselves any more; they die
    // with the context and are rebuilt on the next draw.
    shared_->context = nullptr;
    shared_->surface = nullptr;
    shared_ = std::make_shared<Shared>();
    delete context_;
    delete surface_;
    gl_ = nullptr;
    context_ = nullptr;
    surface_ = nullptr;
    selected_ = -1;
}

void GLRenderDevice::SelectView(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return;
    context_->makeCurrent(surface_);
    views_[size_t(view)]->bind();
    selected_ = view;
    gl_->glViewport(0, 0, views_[size_t(view)]->width(), views_[size_t(view)]->height());
}

HRESULT GLRenderDevice::Present(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return E_FAIL;
    context_->makeCurrent(surface_);
    gl_->glFlush();
    if (OnPresent)
        OnPresent(view);
    return S_OK;
}

bool GLRenderDevice::BeginScene(uint32_t clearColour)
{
    if (selected_ < 0)
        return false;
    SelectView(selected_);
    ClearTarget(*gl_, float((clearColour >> 16) & 0xFF) / 255, float((clearColour >> 8) & 0xFF) / 255,
                float(clearColour & 0xFF) / 255);
    depthTest_ = depthWrite_ = true;
    blend_ = false;
    return true;
}

void GLRenderDevice::EndScene() { gl_->glFlush(); }

void GLRenderDevice::SetViewProjection(const D3DMATRIX &view, const D3DMATRIX &projection)
{
    view_ = view;
    projection_ = projection;
    D3DMATRIX inverse;
    if (Succeeded(InvertMatrix(inverse, view))) {
        eye_ = {inverse._41, inverse._42, inverse._43};
        viewDir_ = {inverse._31, inverse._32, inverse._33};
    }
}

void GLRenderDevice::SetLight(int slot, const D3DLIGHT7 *light)
{
    if (slot < 0 || slot >= 8)
        return;
    if (light)
        lights_[size_t(slot)] = *light;
    else
        lights_[size_t(slot)].reset();
    ++lightsGeneration_;
}

void GLRenderDevice::ApplyState()
{
    // The back buffer stays opaque: alpha only blends, it is never stored.
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    if (depthTest_) {
        gl_->glEnable(GL_DEPTH_TEST);
        gl_->glDepthFunc(GL_LEQUAL);
    } else {
        gl_->glDisable(GL_DEPTH_TEST);
    }
    gl_->glDepthMask(depthWrite_ ? GL_TRUE : GL_FALSE);
    if (blend_) {
        gl_->glEnable(GL_BLEND);
        gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        gl_->glDisable(GL_BLEND);
    }
    // Direct3D's default: clockwise faces are the front, counter-clockwise ones are culled.
    // A mirrored view and an upside-down cube face each turn the winding.
    gl_->glEnable(GL_CULL_FACE);
    gl_->glFrontFace(cubeFace_ != (mirrorStage_ == TMirrorStage::Reflect) ? GL_CCW : GL_CW);
    gl_->glCullFace(GL_BACK);
    switch (mirrorStage_) {
    case TMirrorStage::Off:
        gl_->glDisable(GL_CLIP_DISTANCE0);
        break;
    case TMirrorStage::Mark:
        // Only the mirror bit where the mirror is seen; colour and depth stay.
        gl_->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl_->glDepthMask(GL_FALSE);
        gl_->glEnable(GL_STENCIL_TEST);
        gl_->glStencilFunc(GL_ALWAYS, 0xFF, 0x80);
        gl_->glStencilMask(0x80);
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        gl_->glDisable(GL_CLIP_DISTANCE0);
        break;
    case TMirrorStage::Reflect:
        gl_->glEnable(GL_STENCIL_TEST);
        gl_->glStencilFunc(GL_EQUAL, 0xFF, 0x80);
        gl_->glStencilMask(0);
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl_->glEnable(GL_CLIP_DISTANCE0);
        break;
    }
}

D3DMATRIX GLRenderDevice::Projection() const
{
    D3DMATRIX p = projection_;
    if (cubeFace_)
        p._12 = -p._12, p._22 = -p._22, p._32 = -p._32, p._42 = -p._42;
    return p;
}

D3DMATRIX GLRenderDevice::WorldViewProjection() const
{
    D3DMATRIX wvp;
    MultiplyMatrix(wvp, world_, view_);
    MultiplyMatrix(wvp, wvp, Projection());
    return wvp;
}

void GLRenderDevice::SetClipPlane(QOpenGLShaderProgram &p) const
{
    const bool clip = mirrorStage_ == TMirrorStage::Reflect;
    p.setUniformValue("uClipPlane", clip ? QVector4D(clipPlane_[0], clipPlane_[1], clipPlane_[2], clipPlane_[3])
                                         : QVector4D(0, 0, 0, 1));
}

void GLRenderDevice::UploadLights(QOpenGLShaderProgram &p)
{
    // The lights in use go first; their slots do not matter to the sum.
    int n = 0;
    for (const auto &l : lights_) {
        if (!l)
            continue;
        const QByteArray base = "uLights[" + QByteArray::number(n++) + "].";
        auto name = [&](const char *field) { return QByteArray(base + field); };
        p.setUniformValue(name("type").constData(), l->dltType);
        p.setUniformValue(name("diffuse").constData(), Colour(l->dcvDiffuse));
        p.setUniformValue(name("specular").constData(), Colour(l->dcvSpecular));
        p.setUniformValue(name("ambient").constData(), Colour(l->dcvAmbient));
        p.setUniformValue(name("position").constData(), QVector3D(l->dvPosition.x, l->dvPosition.y, l->dvPosition.z));
        p.setUniformValue(name("direction").constData(),
                          QVector3D(l->dvDirection.x, l->dvDirection.y, l->dvDirection.z));
        p.setUniformValue(name("range").constData(), l->dvRange);
        p.setUniformValue(name("falloff").constData(), l->dvFalloff);
        p.setUniformValue(name("attenuation").constData(),
                          QVector3D(l->dvAttenuation0, l->dvAttenuation1, l->dvAttenuation2));
        p.setUniformValue(name("cosHalfTheta").constData(), std::cos(l->dvTheta / 2));
        p.setUniformValue(name("cosHalfPhi").constData(), std::cos(l->dvPhi / 2));
    }
    p.setUniformValue("uLightCount", n);
}

uint32_t GLRenderDevice::MeshProgramKey(bool textured, float power) const
{
    uint32_t key = textured ? MeshTextured : 0;
    if (!MeshProgramVariants)
        return key;
    key |= MeshVariant;
    if (!lighting_) {
        key |= MeshUnlit;
    } else {
        uint32_t lights = 0;
        bool directional = true;
        for (const auto &l : lights_)
            if (l) {
                ++lights;
                directional = directional && l->dltType == D3DLIGHT_DIRECTIONAL;
            }
        key |= lights << MeshLightShift;
        if (directional)
            key |= MeshDirectional;
        // The full program's highlight asks `uPower > 0` (false for NaN too).
        if (!(power > 0))
            key |= MeshNoSpecular;
    }
    // Only a mirror's reflection clips (`ApplyState`).
    if (mirrorStage_ != TMirrorStage::Reflect)
        key |= MeshNoClipPlane;
    return key;
}

GLRenderDevice::TMeshProgram &GLRenderDevice::MeshProgram(uint32_t key)
{
    auto [at, made] = meshPrograms_.try_emplace(key);
    if (made)
        at->second.Program = MeshProgramOf(key);
    if (!at->second.Program && (key & MeshVariant))
        return MeshProgram(key & MeshTextured);
    return at->second;
}

void GLRenderDevice::UseMeshProgram(const TDrawMaterial &material)
{
    const auto *texture = material.Texture ? dynamic_cast<const GLTexture *>(material.Texture->Surface.get()) : nullptr;
    TMeshProgram &program = MeshProgram(MeshProgramKey(texture, material.Material.power));
    QOpenGLShaderProgram &p = *program.Program;
    p.bind();
    SetMatrix(p, "uWorld", world_);
    SetMatrix(p, "uWorldViewProj", WorldViewProjection());
    SetClipPlane(p);
    // Normals go through the inverse transpose of the world matrix's linear part.
    QMatrix3x3 normal;
    D3DMATRIX inverse;
    if (Succeeded(InvertMatrix(inverse, world_))) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                normal(r, c) = inverse(r, c); // n · (W⁻¹)ᵀ for row vectors is W⁻¹ * n in GLSL
    }
    p.setUniformValue("uNormalMatrix", normal);
    p.setUniformValue("uRemapDepth", !clipControl_);
    p.setUniformValue("uLighting", lighting_);
    p.setUniformValue("uLocalViewer", localViewer_);
    p.setUniformValue("uEye", QVector3D(eye_.x, eye_.y, eye_.z));
    p.setUniformValue("uViewDir", QVector3D(viewDir_.x, viewDir_.y, viewDir_.z));
    const D3DMATERIAL7 &m = material.Material;
    p.setUniformValue("uDiffuse", Colour(m.diffuse));
    p.setUniformValue("uAmbient", Colour(m.ambient));
    p.setUniformValue("uSpecular", Colour(m.specular));
    p.setUniformValue("uEmissive", Colour(m.emissive));
    p.setUniformValue("uPower", m.power);
    if (texture) {
        p.setUniformValue("uTexture", 0);
        gl_->glActiveTexture(GL_TEXTURE0);
        gl_->glBindTexture(GL_TEXTURE_2D, texture->id);
    }
    if (program.Lights != lightsGeneration_) {
        UploadLights(p);
        program.Lights = lightsGeneration_;
    }
}

bool GLRenderDevice::BuffersIn(std::unique_ptr<TDeviceResource> &slot, std::array<unsigned, 3> &names)
{
    auto *buffers = dynamic_cast<GLMeshBuffers *>(slot.get());
    // Vertex arrays belong to one context: a record drawn by another application's device
    // (the render dialog's copy of the scene) gets buffers of this device.
    const bool made = !buffers || buffers->owner.lock() != shared_;
    if (made) {
        auto fresh = std::make_unique<GLMeshBuffers>();
        fresh->owner = shared_;
        gl_->glGenVertexArrays(1, &fresh->vao);
        gl_->glGenBuffers(1, &fresh->vbo);
        gl_->glGenBuffers(1, &fresh->ibo);
        std::weak_ptr<Shared> weak = shared_;
        fresh->free = [weak, vao = fresh->vao, vbo = fresh->vbo, ibo = fresh->ibo] {
            auto s = weak.lock();
            if (!s || !s->MakeCurrent())
                return;
            s->gl->glDeleteVertexArrays(1, &vao);
            s->gl->glDeleteBuffers(1, &vbo);
            s->gl->glDeleteBuffers(1, &ibo);
        };
        buffers = fresh.get();
        slot = std::move(fresh);
    }
    names = {buffers->vao, buffers->vbo, buffers->ibo};
    return made;
}

void GLRenderDevice::Upload(CD3DMesh &mesh)
{
    std::array<unsigned, 3> buffers;
    if (BuffersIn(mesh.Device, buffers))
        mesh.DeviceVersion = 0;
    gl_->glBindVertexArray(buffers[0]);
    if (mesh.DeviceVersion == mesh.Version())
        return;
    const std::vector<uint32_t> &indices = mesh.DrawIndices();
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.Vertices.size() * sizeof(D3DVERTEX)), mesh.Vertices.data(),
                 GL_STATIC_DRAW);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), nullptr);
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), reinterpret_cast<void *>(3 * sizeof(float)));
    gl_->glEnableVertexAttribArray(2);
    gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(D3DVERTEX), reinterpret_cast<void *>(6 * sizeof(float)));
    mesh.DeviceVersion = mesh.Version();
}

void GLRenderDevice::DrawTriangles(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDrawMaterial &material)
{
    if (selected_ < 0 || count == 0)
        return;
    ApplyState();
    UseMeshProgram(material);
    Upload(mesh);
    gl_->glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void *>(uintptr_t(first) * sizeof(uint32_t)));
    gl_->glBindVertexArray(0);
}

void GLRenderDevice::DrawLines(const std::vector<D3DVECTOR> &points, uint32_t colour)
{
    if (selected_ < 0 || points.empty())
        return;
    ApplyState();
    gl_->glDisable(GL_CULL_FACE);
    QOpenGLShaderProgram &p = *lineProgram_;
    p.bind();
    SetMatrix(p, "uWorld", world_);
    SetMatrix(p, "uView", view_);
    SetMatrix(p, "uProj", Projection());
    SetClipPlane(p);
    p.setUniformValue("uRemapDepth", !clipControl_);
    p.setUniformValue("uColour", QVector4D(float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                                           float(colour & 0xFF) / 255, float(colour >> 24) / 255));
    gl_->glBindVertexArray(lineVao_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(D3DVECTOR)), points.data(), GL_STREAM_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVECTOR), nullptr);
    gl_->glDrawArrays(GL_LINES, 0, GLsizei(points.size()));
    gl_->glBindVertexArray(0);
}

std::unique_ptr<TDeviceResource> GLRenderDevice::MakeTexture(const TextureContainer &texture)
{
    if (!context_ || texture.Levels.empty())
        return nullptr;
    context_->makeCurrent(surface_);
    auto made = std::make_unique<GLTexture>();
    gl_->glGenTextures(1, &made->id);
    gl_->glBindTexture(GL_TEXTURE_2D, made->id);
    const int levels = int(texture.Levels.size());
    for (int i = 0; i < levels; ++i) {
        const QImage level = texture.Levels[size_t(i)]
                                 .scaled(std::max(1, int(texture.Width) >> i), std::max(1, int(texture.Height) >> i))
                                 .convertToFormat(QImage::Format_RGBA8888);
        gl_->glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width(), level.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.constBits());
    }
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    made->FreeWith(shared_);
    return made;
}

void GLRenderDevice::Paint(const std::function<void(QPainter &)> &paint)
{
    if (selected_ < 0)
        return;
    // The painting goes to an image first (the raster engine draws text and dashes the
    // same on every driver), which is then laid over the view.
    const QSize size = views_[size_t(selected_)]->size();
    QImage overlay(size, QImage::Format_RGBA8888_Premultiplied);
    overlay.fill(Qt::transparent);
    {
        QPainter painter(&overlay);
        paint(painter);
    }
    // Only the tiles that hold paint are laid over the view (a frame, a caption and a few
    // marks cover little of it).
    constexpr int Tile = 16;
    overlayTiles_.clear();
    for (int ty = 0; ty < size.height(); ty += Tile)
        for (int tx = 0; tx < size.width(); tx += Tile) {
            const int x1 = std::min(tx + Tile, size.width()), y1 = std::min(ty + Tile, size.height());
            bool painted = false;
            for (int y = ty; y < y1 && !painted; ++y) {
                const auto *line = reinterpret_cast<const uint32_t *>(overlay.constScanLine(y));
                for (int x = tx; x < x1 && !painted; ++x)
                    painted = line[x] != 0;
            }
            if (!painted)
                continue;
            const float a = float(tx), b = float(ty), c = float(x1), d = float(y1);
            overlayTiles_.insert(overlayTiles_.end(), {a, b, c, b, c, d, a, b, c, d, a, d});
        }
    SelectView(selected_);
    if (overlayTiles_.empty())
        return;
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, overlayTexture_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 overlay.constBits());
    overlayProgram_->bind();
    overlayProgram_->setUniformValue("uOverlay", 0);
    overlayProgram_->setUniformValue("uSize", QVector2D(float(size.width()), float(size.height())));
    gl_->glBindVertexArray(overlayVao_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayTiles_.size() * sizeof(float)), overlayTiles_.data(),
                 GL_STREAM_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl_->glDrawArrays(GL_TRIANGLES, 0, GLsizei(overlayTiles_.size() / 2));
    gl_->glBindVertexArray(0);
    gl_->glDisable(GL_BLEND);
}

QImage GLRenderDevice::ViewImage(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return {};
    context_->makeCurrent(surface_);
    QImage image = views_[size_t(view)]->toImage();
    if (selected_ >= 0)
        SelectView(selected_);
    return image;
}

bool GLRenderDevice::SharesWith(QOpenGLContext *other) const
{
    // areSharing does not accept a missing context.
    return context_ && other && QOpenGLContext::areSharing(context_, other);
}

unsigned GLRenderDevice::ViewTexture(int view) const
{
    if (view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return 0;
    return views_[size_t(view)]->texture();
}

void GLRenderDevice::DrawReference(const std::vector<CD3DMesh *> &meshes, const D3DMATRIX &viewProj)
{
    if (selected_ < 0)
        return;
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthMask(GL_TRUE);
    gl_->glDisable(GL_BLEND);
    gl_->glEnable(GL_CULL_FACE);
    gl_->glFrontFace(GL_CW);
    referenceProgram_->bind();
    for (CD3DMesh *mesh : meshes) {
        // Each mesh at its place in the world, as the engine draws it.
        D3DMATRIX worldViewProj;
        MultiplyMatrix(worldViewProj, mesh->Matrix, viewProj);
        SetMatrix(*referenceProgram_, "uViewProj", worldViewProj);
        Upload(*mesh);
        gl_->glDrawElements(GL_TRIANGLES, GLsizei(mesh->DrawIndices().size()), GL_UNSIGNED_INT, nullptr);
    }
    gl_->glBindVertexArray(0);
}

void GLRenderDevice::Finish()
{
    if (context_) {
        context_->makeCurrent(surface_);
        gl_->glFinish();
    }
}

bool GLRenderDevice::SnapshotView(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return false;
    context_->makeCurrent(surface_);
    QOpenGLFramebufferObject &source = *views_[size_t(view)];
    auto &copy = snapshots_[size_t(view)];
    if (!copy || copy->size() != source.size()) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        copy = std::make_unique<QOpenGLFramebufferObject>(source.size(), format);
    }
    // Depth goes with the colours, so what is drawn after the scene (grid, guides) meets
    // the saved objects as it did when the picture was made.
    QOpenGLFramebufferObject::blitFramebuffer(copy.get(), &source, SnapshotBuffers, GL_NEAREST);
    if (selected_ >= 0)
        SelectView(selected_);
    return copy->isValid();
}

bool GLRenderDevice::RestoreSnapshot(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)] || !snapshots_[size_t(view)])
        return false;
    context_->makeCurrent(surface_);
    QOpenGLFramebufferObject::blitFramebuffer(views_[size_t(view)].get(), snapshots_[size_t(view)].get(),
                                              SnapshotBuffers, GL_NEAREST);
    if (selected_ >= 0)
        SelectView(selected_);
    return true;
}

void GLRenderDevice::ReleaseSnapshot(int view)
{
    if (view < 0 || view >= int(snapshots_.size()) || !snapshots_[size_t(view)])
        return;
    if (context_)
        context_->makeCurrent(surface_);
    snapshots_[size_t(view)].reset();
}

bool GLRenderDevice::BindShadowTarget(bool mask)
{
    if (!context_ || selected_ < 0 || !views_[size_t(selected_)])
        return false;
    context_->makeCurrent(surface_);
    QOpenGLFramebufferObject &view = *views_[size_t(selected_)];
    const QSize size = view.size();
    // The view's depth-stencil buffer, to share it: the marks of the volumes and the scene's
    // depth apply to the pictures drawn here.
    view.bind();
    GLint depthType = 0, depthName = 0;
    gl_->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    gl_->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depthName);
    if (depthType != GL_RENDERBUFFER || depthName == 0)
        return false;
    if (!shadowFbo_)
        gl_->glGenFramebuffers(1, &shadowFbo_);
    if (shadowSize_ != size) {
        for (unsigned *t : {&idTexture_, &maskTexture_}) {
            if (!*t)
                gl_->glGenTextures(1, t);
            gl_->glBindTexture(GL_TEXTURE_2D, *t);
            gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA,
                              GL_UNSIGNED_BYTE, nullptr);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        shadowSize_ = size;
    }
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mask ? maskTexture_ : idTexture_, 0);
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, GLuint(depthName));
    if (gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        view.bind();
        return false;
    }
    gl_->glViewport(0, 0, size.width(), size.height());
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glDisable(GL_DITHER);
    gl_->glDisable(GL_BLEND);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

bool GLRenderDevice::ReadShadowTarget(std::vector<uint32_t> &pixels, int &width, int &height)
{
    width = shadowSize_.width();
    height = shadowSize_.height();
    pixels.resize(size_t(width) * size_t(height));
    // Packed rows: each pixel four bytes R, G, B, A, no padding.
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    LeaveShadowTarget();
    return gl_->glGetError() == GL_NO_ERROR;
}

void GLRenderDevice::LeaveShadowTarget()
{
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    SelectView(selected_);
}

void GLRenderDevice::UseFlatProgram(uint32_t colour)
{
    QOpenGLShaderProgram &p = *lineProgram_;
    p.bind();
    SetMatrix(p, "uWorld", world_);
    SetMatrix(p, "uView", view_);
    SetMatrix(p, "uProj", Projection());
    SetClipPlane(p);
    p.setUniformValue("uRemapDepth", !clipControl_);
    p.setUniformValue("uColour", QVector4D(float(colour & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                                           float((colour >> 16) & 0xFF) / 255, 1));
}

void GLRenderDevice::DrawScreenQuad(bool textured, const QVector4D &colour, float depth)
{
    quadProgram_->bind();
    quadProgram_->setUniformValue("uDepth", depth);
    quadProgram_->setUniformValue("uTextured", textured);
    quadProgram_->setUniformValue("uColour", colour);
    quadProgram_->setUniformValue("uMask", 0);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glBindVertexArray(quadVao_);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_->glBindVertexArray(0);
}

bool GLRenderDevice::BeginIdPass()
{
    if (!BindShadowTarget(false))
        return false;
    gl_->glClearColor(0, 0, 0, 0);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    // Unlit, unblended, undithered: the colours reach the image as given.
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LEQUAL);
    gl_->glDepthMask(GL_FALSE);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glEnable(GL_CULL_FACE);
    gl_->glFrontFace(GL_CW);
    gl_->glCullFace(GL_BACK);
    // The flat shader transforms in another order than the scene's: its depths differ in the
    // last bits, and a surface must not lose against itself.
    gl_->glEnable(GL_POLYGON_OFFSET_FILL);
    gl_->glPolygonOffset(-1, -4);
    return true;
}

void GLRenderDevice::DrawIdMesh(CD3DMesh &mesh, uint32_t colour)
{
    const size_t count = mesh.DrawIndices().size();
    if (count == 0)
        return;
    UseFlatProgram(colour);
    Upload(mesh);
    gl_->glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, nullptr);
    gl_->glBindVertexArray(0);
}

bool GLRenderDevice::EndIdPass(std::vector<uint32_t> &pixels, int &width, int &height)
{
    gl_->glDisable(GL_POLYGON_OFFSET_FILL);
    gl_->glDepthMask(GL_TRUE);
    return ReadShadowTarget(pixels, width, height);
}

void GLRenderDevice::ClearStencil()
{
    if (selected_ < 0)
        return;
    SelectView(selected_);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glStencilMask(0xFF);
    gl_->glClearStencil(0);
    gl_->glClear(GL_STENCIL_BUFFER_BIT);
}

void GLRenderDevice::DrawStencilVolume(const std::vector<D3DVECTOR> &triangles)
{
    // A volume drawn once streams through the line buffers.
    DrawVolume(triangles, lineVao_, lineVbo_, GL_STREAM_DRAW);
}

void GLRenderDevice::DrawVolume(const std::vector<D3DVECTOR> &triangles, unsigned vao, unsigned uploadTo,
                                unsigned usage)
{
    if (selected_ < 0 || triangles.empty())
        return;
    StencilVolumeState(true);
    gl_->glBindVertexArray(vao);
    if (uploadTo) {
        gl_->glBindBuffer(GL_ARRAY_BUFFER, uploadTo);
        gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(D3DVECTOR)), triangles.data(),
                          GLenum(usage));
        gl_->glEnableVertexAttribArray(0);
        gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVECTOR), nullptr);
    }
    gl_->glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
    gl_->glBindVertexArray(0);
    StencilVolumeState(false);
}

bool GLRenderDevice::ReadShadowMark(uint32_t colour, std::vector<uint32_t> &pixels, int &width, int &height)
{
    if (!BindShadowTarget(true))
        return false;
    gl_->glClearColor(1, 1, 1, 0);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glEnable(GL_STENCIL_TEST);
    // Passes where 1 <= stencil: a pixel inside at least one volume (a count wrapped below
    // 0 by a volume seen from inside passes too).
    gl_->glStencilFunc(GL_LEQUAL, 1, 0xFF);
    gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawScreenQuad(false, QVector4D(float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                                    float(colour & 0xFF) / 255, float(colour >> 24) / 255));
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glEnable(GL_DEPTH_TEST);
    return ReadShadowTarget(pixels, width, height);
}

void GLRenderDevice::DrawShadowMask(const std::vector<uint32_t> &pixels, uint8_t alpha)
{
    if (selected_ < 0 || !maskTexture_ || pixels.size() != size_t(shadowSize_.width()) * size_t(shadowSize_.height()))
        return;
    SelectView(selected_);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, maskTexture_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, shadowSize_.width(), shadowSize_.height(), GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels.data());
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawScreenQuad(true, QVector4D(0, 0, 0, float(alpha) / 255));
    gl_->glDisable(GL_BLEND);
    gl_->glEnable(GL_DEPTH_TEST);
}

std::unique_ptr<TDeviceResource> GLRenderDevice::MakeCubeMap(int size)
{
    if (!context_ || size <= 0 || size > caps_.MaxTextureWidth)
        return nullptr;
    context_->makeCurrent(surface_);
    auto made = std::make_unique<GLTexture>();
    made->size = size;
    gl_->glGenTextures(1, &made->id);
    gl_->glBindTexture(GL_TEXTURE_CUBE_MAP, made->id);
    for (int face = 0; face < 6; ++face)
        gl_->glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA8, size, size, 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, nullptr);
    gl_->glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    gl_->glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    made->FreeWith(shared_);
    return made;
}

bool GLRenderDevice::BeginCubeFace(TDeviceResource &cube, int face)
{
    auto *texture = dynamic_cast<GLTexture *>(&cube);
    if (!context_ || !texture || texture->size <= 0 || face < 0 || face >= 6)
        return false;
    context_->makeCurrent(surface_);
    if (!cubeFbo_)
        gl_->glGenFramebuffers(1, &cubeFbo_);
    if (cubeDepthSize_ != texture->size) {
        if (!cubeDepth_)
            gl_->glGenRenderbuffers(1, &cubeDepth_);
        gl_->glBindRenderbuffer(GL_RENDERBUFFER, cubeDepth_);
        gl_->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture->size, texture->size);
        gl_->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        cubeDepthSize_ = texture->size;
    }
    // One framebuffer, each face attached in turn.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, cubeFbo_);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                texture->id, 0);
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, cubeDepth_);
    if (gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        EndCubeFaces();
        return false;
    }
    cubeFace_ = true;
    gl_->glViewport(0, 0, texture->size, texture->size);
    ClearTarget(*gl_, 0, 0, 0);
    depthTest_ = depthWrite_ = true;
    blend_ = false;
    return true;
}

void GLRenderDevice::EndCubeFaces()
{
    cubeFace_ = false;
    if (!context_)
        return;
    context_->makeCurrent(surface_);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (selected_ >= 0)
        SelectView(selected_);
}

void GLRenderDevice::DrawCubeReflection(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDeviceResource &cube,
                                        const std::vector<TCubeVertex> &vertices, float strength)
{
    const auto *texture = dynamic_cast<const GLTexture *>(&cube);
    if (selected_ < 0 || count == 0 || !texture || vertices.size() != mesh.Vertices.size())
        return;
    ApplyState();
    Upload(mesh); // the mesh's index buffer serves the reflection's vertices too
    const auto *buffers = dynamic_cast<const GLMeshBuffers *>(mesh.Device.get());
    if (!buffers)
        return;
    QOpenGLShaderProgram &p = *cubeProgram_;
    p.bind();
    SetMatrix(p, "uWorld", world_);
    SetMatrix(p, "uWorldViewProj", WorldViewProjection());
    SetClipPlane(p);
    p.setUniformValue("uRemapDepth", !clipControl_);
    p.setUniformValue("uCube", 0);
    p.setUniformValue("uStrength", strength);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_CUBE_MAP, texture->id);
    gl_->glBindVertexArray(cubeVao_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(TCubeVertex)), vertices.data(),
                      GL_STREAM_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TCubeVertex), nullptr);
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TCubeVertex),
                               reinterpret_cast<void *>(6 * sizeof(float)));
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->ibo);
    // Drawn over the group itself: the same depths must pass.
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glDepthFunc(GL_LEQUAL);
    gl_->glEnable(GL_POLYGON_OFFSET_FILL);
    gl_->glPolygonOffset(-1, -4);
    gl_->glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                        reinterpret_cast<void *>(uintptr_t(first) * sizeof(uint32_t)));
    gl_->glDisable(GL_POLYGON_OFFSET_FILL);
    gl_->glDisable(GL_BLEND);
    gl_->glBindVertexArray(0);
    gl_->glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void GLRenderDevice::SetMirrorStage(TMirrorStage stage, const float *plane)
{
    mirrorStage_ = stage;
    if (plane)
        clipPlane_ = {plane[0], plane[1], plane[2], plane[3]};
    if (stage == TMirrorStage::Off && gl_) {
        // What follows without the engine's states (shadow passes, overlays) sees no mirror.
        gl_->glDisable(GL_CLIP_DISTANCE0);
        gl_->glDisable(GL_STENCIL_TEST);
        gl_->glStencilMask(0xFF);
    }
}

void GLRenderDevice::ClearStencilMark()
{
    if (selected_ < 0)
        return;
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glStencilMask(0x80);
    gl_->glClearStencil(0);
    gl_->glClear(GL_STENCIL_BUFFER_BIT);
    gl_->glStencilMask(0xFF);
}

void GLRenderDevice::ResetMirrorArea()
{
    if (selected_ < 0)
        return;
    ApplyState(); // the stencil test of the stage
    gl_->glDisable(GL_CLIP_DISTANCE0); // the quad writes no clip distance
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glDisable(GL_BLEND);
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_ALWAYS);
    gl_->glDepthMask(GL_TRUE);
    DrawScreenQuad(false, QVector4D(1, 1, 1, 1), 1.0f);
    gl_->glDepthFunc(GL_LEQUAL);
}
