/*
 * Runs a drawing device in Direct3D's conventions on an OpenGL 3.3 core context, off screen, with
 * one framebuffer per view. Open makes the context, programs and buffers and then the views;
 * Release takes them down, while StartOver returns a kept context to its starting state. A picture
 * goes through SelectView, BeginScene, the draws, EndScene and Present. The setters in between
 * mostly store values, which ApplyState, the matrix methods and the light upload turn into OpenGL
 * state at each draw. Methods that bind another view to read it select the current one again, and
 * stamps record which pictures a finished render still vouches for.
 */
#include "engine/ui/GLRenderDevice.h"

#include "engine/Canvas.h"
#include "engine/D3DMesh.h"
#include "engine/TextureManager.h"
#include "engine/ui/GLDeviceParts.h"
#include "engine/ui/Shaders.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace GLDeviceParts;

namespace {
// Arguments of glClipControl, written out because OpenGL 3.3 does not define them.
constexpr GLenum GL_LOWER_LEFT_ = 0x8CA1, GL_ZERO_TO_ONE_ = 0x935F;

// A mesh program's key: what its variant leaves out of the full program, and its lights.
constexpr uint32_t MeshTextured = 1, MeshVariant = 2 /* not the full program: the bits below apply */,
                   MeshUnlit = 4, MeshDirectional = 8, MeshNoSpecular = 16, MeshNoClipPlane = 32,
                   MeshLightShift = 8; // the number of lights, 0-8, above the bits

// Builds the shader pair a key asks for. Key 554 is 512 + 32 + 8 + 2, which gives two lights, no
// clip plane and directional lights only, untextured. Keys 0 and 1 have no variant bit and give
// the full program without and with a texture.
std::unique_ptr<QOpenGLShaderProgram> MeshProgramOf(uint32_t key)
{
    // GLSL wants the version line before anything else, so the defines are put between it and the
    // shader's text.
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
}

GLRenderDevice::GLRenderDevice() : shared_(std::make_shared<Shared>()) {}

GLRenderDevice::~GLRenderDevice() { Release(); }

// Keeps a living context if KeepContext says so, and otherwise builds everything anew. A failure
// after the context is taken over releases the device again.
HRESULT GLRenderDevice::Open(const std::vector<RECT> &rects)
{
    if (context_ && KeepContext) {
        StartOver();
        return OpenViews(rects);
    }
    Release();
    auto context = std::make_unique<QOpenGLContext>();
    // Sharing has to be set before create(). It is what lets another context in the same group
    // show a view's texture; SharesWith asks about it.
    context->setShareContext(QOpenGLContext::globalShareContext());
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // Raises a default format below 3.3 and leaves a higher one alone: 2.0 or 3.2 becomes 3.3
    // core, 4.5 stays.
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
    // Takes the format the context really got, which may differ from the one asked for, so that
    // the two fit together.
    surface->setFormat(context->format());
    surface->create();
    if (!context->makeCurrent(surface.get()))
        return E_FAIL;
    // The function table belongs to the context and goes with it.
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context.get());
    if (!gl_ || !gl_->initializeOpenGLFunctions())
        return E_FAIL;
    // Until here the unique pointers free both on an early return; from here on Release has to.
    context_ = context.release();
    surface_ = surface.release();
    shared_->context = context_;
    shared_->surface = surface_;
    shared_->gl = gl_;

    // The two full programs must exist, because MeshProgram falls back on them when a variant does
    // not build.
    const bool meshProgramsMade = MeshProgram(0).Program && MeshProgram(MeshTextured).Program;
    lineProgram_ = Program(Shaders::LineVertex, Shaders::LineFragment);
    // Values noted as sent to an earlier line program say nothing about the uniforms of a new one.
    lineSent_.reset();
    if (lineProgram_)
        lineAt_ = {lineProgram_->uniformLocation("uWorld"),     lineProgram_->uniformLocation("uView"),
                   lineProgram_->uniformLocation("uProj"),      lineProgram_->uniformLocation("uClipPlane"),
                   lineProgram_->uniformLocation("uRemapDepth"), lineProgram_->uniformLocation("uColour")};
    referenceProgram_ = Program(Shaders::ReferenceVertex, Shaders::ReferenceFragment);
    overlayProgram_ = Program(Shaders::OverlayVertex, Shaders::OverlayFragment);
    quadProgram_ = Program(Shaders::BlitVertex, Shaders::QuadFragment);
    plainQuadProgram_ = Program(Shaders::BlitVertex, Shaders::LineFragment);
    cubeProgram_ = Program(Shaders::CubeVertex, Shaders::CubeFragment);
    if (!meshProgramsMade || !lineProgram_ || !referenceProgram_ || !overlayProgram_ ||
        !quadProgram_ || !plainQuadProgram_ || !cubeProgram_) {
        Release();
        return E_FAIL;
    }
    // Looked up at run time, as a 3.3 context need not have it. With it clip depth runs from 0 to
    // 1 as in Direct3D. Without it a point on the near plane, z = 0, would land at depth 0.5, so
    // the shaders are told through uRemapDepth to convert.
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
    gl_->glGenVertexArrays(1, &quadVao_);
    gl_->glGenVertexArrays(1, &cubeVao_);
    gl_->glGenBuffers(1, &cubeVbo_);
    // Filters across the edges of cube faces, which would otherwise show as seams in a reflection.
    gl_->glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    return OpenViews(rects);
}

// Rectangles beyond the number of views are ignored. One view that cannot be opened takes the
// whole device down, so the caller gets either every requested view or none.
HRESULT GLRenderDevice::OpenViews(const std::vector<RECT> &rects)
{
    for (size_t i = 0; i < rects.size() && i < views_.size(); ++i)
        if (HRESULT hr = OpenView(int(i), rects[i]); !Succeeded(hr)) {
            Release();
            return hr;
        }
    return S_OK;
}

// Makes a kept context look new while its programs and buffers stay. Device fields and OpenGL
// state are reset together, since later calls assume the one describes the other. Needs a context.
void GLRenderDevice::StartOver()
{
    context_->makeCurrent(surface_);
    ReleaseViews();
    drawnAreas_ = {};
    unpresented_ = {};
    partialUntracked_ = false;
    partialArea_ = partialPaintChanged_ = QRect();
    partialCalls_.clear();
    partialPaintings_.clear();
    selected_ = -1;
    mirrorStage_ = TMirrorStage::Off;
    clipPlane_ = {0, 0, 0, 1};
    cubeFace_ = false;
    shadowBox_.reset();
    world_ = view_ = projection_ = IdentityMatrix();
    eye_ = {};
    viewDir_ = {0, 0, 1};
    lights_ = {};
    ambient_ = {0, 0, 0, 0};
    ++lightsGeneration_; // the programs' lights are stale
    lighting_ = localViewer_ = depthTest_ = depthWrite_ = true;
    blend_ = false;
    // The context's state as a new context has it, where the device changes it.
    QOpenGLFunctions_3_3_Core &gl = *gl_;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glUseProgram(0);
    // Unit 0 comes last so that it is the active one afterwards.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        gl.glActiveTexture(unit);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    for (GLenum cap : {GLenum(GL_BLEND), GLenum(GL_CULL_FACE), GLenum(GL_DEPTH_TEST), GLenum(GL_POLYGON_OFFSET_FILL),
                       GLenum(GL_SCISSOR_TEST), GLenum(GL_STENCIL_TEST)})
        gl.glDisable(cap);
    for (int i = 0; i < 6; ++i)
        gl.glDisable(GLenum(GL_CLIP_DISTANCE0 + i));
    gl.glEnable(GL_DITHER);
    gl.glBlendFunc(GL_ONE, GL_ZERO);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDepthMask(GL_TRUE);
    gl.glDepthFunc(GL_LESS);
    gl.glStencilMask(~0u);
    gl.glStencilFunc(GL_ALWAYS, 0, ~0u);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glFrontFace(GL_CCW);
    gl.glCullFace(GL_BACK);
    gl.glPolygonOffset(0, 0);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClearDepth(1);
    gl.glClearStencil(0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Drops the pictures and what is remembered about them, leaving programs and context alone. The
// context must be current, as deleting framebuffers needs it.
void GLRenderDevice::ReleaseViews()
{
    // Goes first, because it binds the view that carries the second attachment and that view must
    // still exist.
    EndSceneIds();
    for (auto &v : views_)
        v.reset();
    for (auto &v : formerViews_)
        v.reset();
    pictureStamps_ = formerStamps_ = {};
    renderedView_ = -1;
    for (auto &v : snapshots_)
        v.reset();
    histories_ = {};
    spares_ = {};
    wholeLines_ = {};
    partial_ = TPartial::Off;
    partialRetry_.reset();
    partialWhole_ = false;
    ReleaseOverlays();
}

// Gives a view a framebuffer of the rectangle's size and marks the whole of it as changed. A
// failed allocation returns before the present buffer is touched, so the old picture survives.
HRESULT GLRenderDevice::OpenView(int view, const RECT &rect)
{
    if (!context_ || view < 0 || view >= int(views_.size()))
        return E_INVALIDARG;
    context_->makeCurrent(surface_);
    EndSceneIds();
    // An empty rectangle still gets one pixel each way, since a framebuffer of size 0 is not
    // valid.
    const QSize size(std::max(1, rect.Width()), std::max(1, rect.Height()));
    if (size.width() > caps_.MaxTextureWidth || size.height() > caps_.MaxTextureHeight)
        return E_INVALIDARG;
    // A view opened again at the size it has keeps its buffers (making them costs the software
    // renderer a fill of their memory); it starts white all the same. A view resized back to its
    // size before the last (a dock shown and hidden again) takes its former buffer.
    std::unique_ptr<QOpenGLFramebufferObject> &target = views_[size_t(view)];
    // Going from 800x600 to 800x500 makes a new buffer and sets the 600 one aside. Going back
    // takes the 600 one out and sets the 500 one aside. A former buffer of some third size is
    // freed when it is replaced.
    if (!target || target->size() != size) {
        std::unique_ptr<QOpenGLFramebufferObject> &former = formerViews_[size_t(view)];
        std::unique_ptr<QOpenGLFramebufferObject> fbo;
        uint64_t stamp = 0;
        if (former && former->size() == size) {
            fbo = std::move(former);
            stamp = formerStamps_[size_t(view)];
        } else {
            QOpenGLFramebufferObjectFormat format;
            format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
            if (!fbo->isValid())
                return E_OUTOFMEMORY;
        }
        if (target) {
            former = std::move(target);
            formerStamps_[size_t(view)] = pictureStamps_[size_t(view)];
        }
        target = std::move(fbo);
        // The stamp travels with its buffer, so a picture brought back is still known for the
        // render that made it. A new buffer has stamp 0, which vouches for nothing.
        pictureStamps_[size_t(view)] = stamp;
    } else {
        pictureStamps_[size_t(view)] = 0;
    }
    target->bind();
    // A marked picture stays as it was: the render that finds its mark shows it as it is.
    if (!pictureStamps_[size_t(view)]) {
        gl_->glClearColor(1, 1, 1, 1);
        gl_->glClear(GL_COLOR_BUFFER_BIT);
    }
    histories_[size_t(view)] = {};
    spares_[size_t(view)].clear(); // of the old size
    wholeLines_[size_t(view)].clear();
    // The window has seen none of this buffer, so the next Present reports all of it.
    unpresented_[size_t(view)] = WholeView(view);
    if (selected_ == view)
        views_[size_t(view)]->bind();
    return S_OK;
}

// Deletes the OpenGL objects while the context is current, then the context itself. Without a
// context it returns at once, so it may be called again or on a device that was not opened.
void GLRenderDevice::Release()
{
    if (!context_)
        return;
    context_->makeCurrent(surface_);
    ReleaseViews();
    meshPrograms_.clear();
    lineProgram_.reset();
    referenceProgram_.reset();
    overlayProgram_.reset();
    quadProgram_.reset();
    plainQuadProgram_.reset();
    softShadowProgram_.reset();
    softPassPrograms_.clear();
    volumeProgram_.reset();
    cubeProgram_.reset();
    gl_->glDeleteVertexArrays(1, &cubeVao_);
    gl_->glDeleteBuffers(1, &cubeVbo_);
    gl_->glDeleteFramebuffers(1, &cubeFbo_);
    gl_->glDeleteRenderbuffers(1, &cubeDepth_);
    cubeVao_ = cubeVbo_ = cubeFbo_ = cubeDepth_ = 0;
    // Forgotten with the buffer: BeginCubeFace compares sizes, and a stale match would keep it
    // from making a new one.
    cubeDepthSize_ = 0;
    cubeFace_ = false;
    mirrorStage_ = TMirrorStage::Off;
    gl_->glDeleteVertexArrays(1, &quadVao_);
    gl_->glDeleteFramebuffers(1, &shadowFbo_);
    gl_->glDeleteTextures(1, &idTexture_);
    gl_->glDeleteTextures(1, &maskTexture_);
    quadVao_ = shadowFbo_ = idTexture_ = maskTexture_ = 0;
    // ShadowPictures returns early on an equal size, so a kept size would leave the next context
    // without textures.
    shadowSize_ = QSize();
    gl_->glDeleteVertexArrays(1, &lineVao_);
    gl_->glDeleteBuffers(1, &lineVbo_);
    gl_->glDeleteVertexArrays(1, &overlayVao_);
    gl_->glDeleteBuffers(1, &overlayVbo_);
    lineVao_ = lineVbo_ = overlayVao_ = overlayVbo_ = 0;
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

// Makes a view the target of the draws that follow, with its viewport. An index out of range or an
// unopened view changes nothing, so the earlier selection stays.
void GLRenderDevice::SelectView(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return;
    context_->makeCurrent(surface_);
    views_[size_t(view)]->bind();
    selected_ = view;
    gl_->glViewport(0, 0, views_[size_t(view)]->width(), views_[size_t(view)]->height());
}

// Finishes the picture and hands OnPresent the area changed since the last call, which is empty if
// nothing was.
HRESULT GLRenderDevice::Present(int view)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return E_FAIL;
    context_->makeCurrent(surface_);
    // The windows' contexts take the picture as it stands: it is finished before they show it
    // (a flush alone lets a window copy a picture still being drawn).
    gl_->glFinish();
    // Emptied before the callback, so a Present made from inside it does not report the same area
    // twice.
    const QRect changed = std::exchange(unpresented_[size_t(view)], QRect());
    if (OnPresent)
        OnPresent(view, changed);
    return S_OK;
}

// Withdraws the stamps of a view's picture and its former one once something draws outside a
// tracked render. The view being rendered is passed over, as EndViewRender stamps it at the end.
void GLRenderDevice::PictureWritten(int view)
{
    if (view < 0 || view >= int(views_.size()) || view == renderedView_)
        return;
    pictureStamps_[size_t(view)] = formerStamps_[size_t(view)] = 0;
}

// Ends the exemption PictureWritten grants and stamps the finished picture.
void GLRenderDevice::EndViewRender(int view, uint64_t stamp)
{
    renderedView_ = -1;
    if (view >= 0 && view < int(views_.size()) && views_[size_t(view)])
        pictureStamps_[size_t(view)] = stamp;
}

// 0 means that no finished render vouches for the picture, or that there is no such view.
uint64_t GLRenderDevice::PictureStamp(int view) const
{
    return view >= 0 && view < int(views_.size()) && views_[size_t(view)] ? pictureStamps_[size_t(view)] : 0;
}

QSize GLRenderDevice::ViewSize(int view) const
{
    return view >= 0 && view < int(views_.size()) && views_[size_t(view)] ? views_[size_t(view)]->size() : QSize();
}

// Does not check the index or the pointer; callers must know that the view is open.
QRect GLRenderDevice::WholeView(int view) const { return QRect(QPoint(0, 0), views_[size_t(view)]->size()); }

// Starts a whole picture of the selected view: earlier history is forgotten, the whole view counts
// as changed, and the target is cleared. Fails only when no view is selected.
bool GLRenderDevice::BeginScene(uint32_t clearColour)
{
    if (selected_ < 0)
        return false;
    EndSceneIds();
    if (OnBeginScene)
        OnBeginScene(selected_);
    // Selected again after the hook, which may have bound something else.
    SelectView(selected_);
    PictureWritten(selected_);
    partial_ = TPartial::Off;
    ForgetHistory();
    wholeLines_[size_t(selected_)].clear();
    drawnAreas_[size_t(selected_)] = WholeView(selected_);
    PictureChanged(selected_, WholeView(selected_));
    overlaySlot_[size_t(selected_)] = 0;
    // The colour has red in bits 16 to 23: 0xFF8000 clears to 1, 0.502 and 0.
    ClearTarget(*gl_, float((clearColour >> 16) & 0xFF) / 255, float((clearColour >> 8) & 0xFF) / 255,
                float(clearColour & 0xFF) / 255);
    depthTest_ = depthWrite_ = true;
    blend_ = false;
    return true;
}

void GLRenderDevice::EndScene()
{
    // This drops the scene's identification record, so a BeginIdPass that is to use it has to come
    // before EndScene.
    EndSceneIds();
    // A partial scene is small: it goes with its paint at Present's flush (each flush costs a
    // software renderer a hand-off to its threads).
    if (partial_ == TPartial::Off)
        gl_->glFlush();
}

void GLRenderDevice::SetViewProjection(const D3DMATRIX &view, const D3DMATRIX &projection)
{
    view_ = view;
    projection_ = projection;
    D3DMATRIX inverse;
    // Vectors are rows here, so the inverse view holds the eye in its fourth row and the viewing
    // direction in its third. A view that moves the world by 5 along z gives an eye at z = -5. A
    // matrix without an inverse leaves both as they were.
    if (Succeeded(InvertMatrix(inverse, view))) {
        eye_ = {inverse._41, inverse._42, inverse._43};
        viewDir_ = {inverse._31, inverse._32, inverse._33};
    }
}

// Stores a light in one of eight slots, or empties the slot on null. Slots out of range are
// ignored.
void GLRenderDevice::SetLight(int slot, const D3DLIGHT7 *light)
{
    if (slot < 0 || slot >= 8)
        return;
    // Views select their lights at every render: the same light again changes nothing (the
    // programs keep their uniforms, a partial scene's draws keep their keys).
    std::optional<D3DLIGHT7> &kept = lights_[size_t(slot)];
    // Returns when a given light equals the kept one byte for byte, or when null meets an empty
    // slot. A difference in bytes alone, such as 0 against -0, merely costs another upload.
    if (light ? kept && std::memcmp(&*kept, light, sizeof *light) == 0 : !kept)
        return;
    if (light)
        lights_[size_t(slot)] = *light;
    else
        lights_[size_t(slot)].reset();
    ++lightsGeneration_;
}

// Alpha is left out of the comparison because UploadLights sends only red, green and blue.
void GLRenderDevice::SetAmbient(const D3DCOLORVALUE &colour)
{
    if (colour.r == ambient_.r && colour.g == ambient_.g && colour.b == ambient_.b)
        return;
    ambient_ = colour;
    ++lightsGeneration_;
}

// Sets the OpenGL state for a draw from the device's fields, whatever an earlier pass left. The
// mirror stage comes last, as it overrides the colour mask, depth mask and stencil test set above
// it. The polygon offset is not covered.
void GLRenderDevice::ApplyState()
{
    // The back buffer stays opaque: alpha only blends, it is never stored.
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (sceneIds_)
        gl_->glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); // only a mesh's draw writes ids
    ApplyScissor();
    gl_->glDisable(GL_STENCIL_TEST);
    if (depthTest_) {
        gl_->glEnable(GL_DEPTH_TEST);
        // Equal depths pass, so a surface can be drawn a second time over itself.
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
    // The inequality acts as an exclusive or: a cube face alone or a reflection alone turns the
    // winding, and both together turn it twice, back to clockwise.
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
        // Both the written value and the mask are cut to 0x80, so a pixel holding 0x03 becomes
        // 0x83 and the lower bits survive.
        gl_->glStencilFunc(GL_ALWAYS, 0xFF, 0x80);
        gl_->glStencilMask(0x80);
        // Replaces only where the depth test passes too, so parts of the mirror hidden behind
        // other things stay unmarked.
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        gl_->glDisable(GL_CLIP_DISTANCE0);
        break;
    case TMirrorStage::Reflect:
        gl_->glEnable(GL_STENCIL_TEST);
        // Compares bit 0x80 alone: 0x83 and 0x80 pass, 0x03 fails. The write mask of 0 below keeps
        // the mark unchanged while the reflection is drawn.
        gl_->glStencilFunc(GL_EQUAL, 0xFF, 0x80);
        gl_->glStencilMask(0);
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl_->glEnable(GL_CLIP_DISTANCE0);
        break;
    }
}

// For a cube face the second column, which makes clip-space y, is negated: the face is drawn
// upside down, and ApplyState allows for the turned winding.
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
    // The result is also an input here, so MultiplyMatrix has to cope with that. The order is
    // world, view, projection, as row vectors need.
    MultiplyMatrix(wvp, wvp, Projection());
    return wvp;
}

void GLRenderDevice::SetClipPlane(QOpenGLShaderProgram &p) const { SetClipPlane(p, p.uniformLocation("uClipPlane")); }

void GLRenderDevice::SetClipPlane(QOpenGLShaderProgram &p, int location) const
{
    // Outside the reflection the plane is (0, 0, 0, 1), whose distance is 1 for any point with w =
    // 1, so nothing is cut off.
    const bool clip = mirrorStage_ == TMirrorStage::Reflect;
    p.setUniformValue(location, clip ? QVector4D(clipPlane_[0], clipPlane_[1], clipPlane_[2], clipPlane_[3])
                                         : QVector4D(0, 0, 0, 1));
}

// Sends the lights and ambient colour to a program, which must be bound. Lights in slots 0 and 3
// go to uLights[0] and uLights[1] with a count of 2, the same count MeshProgramKey puts into a
// variant's key.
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
        // The angles are those of the whole cone, so they are halved. A cosine can be compared
        // with a dot product, which spares the shader an inverse cosine.
        p.setUniformValue(name("cosHalfTheta").constData(), std::cos(l->dvTheta / 2));
        p.setUniformValue(name("cosHalfPhi").constData(), std::cos(l->dvPhi / 2));
    }
    p.setUniformValue("uLightCount", n);
    p.setUniformValue("uSceneAmbient", QVector3D(ambient_.r, ambient_.g, ambient_.b));
}

// Describes the smallest program that can draw the mesh in the present state. A textured mesh
// under one directional light, with power 0 and no reflection, gives 256 + 32 + 16 + 8 + 2 + 1 =
// 315. With variants turned off the key is just 0 or 1.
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
        // Stays true with no lights at all, so that case carries the directional bit with a count
        // of 0.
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

// Returns the program for a key, built at its first use together with its uniform locations. A
// failed build is kept as an empty entry and not tried again at each draw.
GLRenderDevice::TMeshProgram &GLRenderDevice::MeshProgram(uint32_t key)
{
    auto [at, made] = meshPrograms_.try_emplace(key);
    if (made)
        if ((at->second.Program = MeshProgramOf(key))) {
            QOpenGLShaderProgram &p = *at->second.Program;
            // The values fill the fields by position, so their order has to follow the declaration
            // of At.
            at->second.At = {p.uniformLocation("uWorld"),    p.uniformLocation("uWorldViewProj"),
                             p.uniformLocation("uClipPlane"), p.uniformLocation("uNormalMatrix"),
                             p.uniformLocation("uRemapDepth"), p.uniformLocation("uLighting"),
                             p.uniformLocation("uLocalViewer"), p.uniformLocation("uEye"),
                             p.uniformLocation("uViewDir"),  p.uniformLocation("uDiffuse"),
                             p.uniformLocation("uAmbient"),  p.uniformLocation("uSpecular"),
                             p.uniformLocation("uEmissive"), p.uniformLocation("uPower"),
                             p.uniformLocation("uTexture"),  p.uniformLocation("uId")};
        }
    if (!at->second.Program && (key & MeshVariant))
        return MeshProgram(key & MeshTextured);
    return at->second;
}

// Uploads the container's levels as a mipmapped, repeating texture, or returns null when there is
// no level or no context.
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
        // Each level must have exactly the halved size or the chain is incomplete. For 256x64
        // level 7 is 2x1, as 64 >> 7 is 0 and is raised to 1. Four bytes a pixel also keep the
        // rows at the alignment OpenGL expects.
        const QImage level = texture.Levels[size_t(i)]
                                 .scaled(std::max(1, int(texture.Width) >> i), std::max(1, int(texture.Height) >> i))
                                 .convertToFormat(QImage::Format_RGBA8888);
        gl_->glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width(), level.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.constBits());
    }
    // The chain may stop before 1x1. Without this limit OpenGL would look for the missing levels
    // and treat the texture as incomplete.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    made->FreeWith(shared_);
    return made;
}

// Returns a copy of a view's picture, or a null image if the view is not open. The selected view
// is bound again, since the reading binds the one asked for.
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

// Fills the caller's image with the view's picture, top row first, as RGB32. Giving the same image
// again avoids an allocation as long as size and depth fit and no copy shares its storage.
bool GLRenderDevice::ReadViewPicture(int view, QImage &picture)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return false;
    context_->makeCurrent(surface_);
    QOpenGLFramebufferObject &fbo = *views_[size_t(view)];
    const QSize size = fbo.size();
    // Read as ViewImage reads, premultiplied; the storage is kept when nothing else shares it.
    if (picture.size() != size || picture.depth() != 32 || !picture.isDetached())
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    else
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return false;
    const int w = size.width(), h = size.height();
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    gl_->glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.handle());
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Counted in pixels: a stride of 3200 bytes is 800. It goes back to 0 after the read, which
    // means packed rows to the other readers.
    gl_->glPixelStorei(GL_PACK_ROW_LENGTH, int(stride / 4));
    // This pairing gives whole words with alpha on top, then red, green and blue, which is how
    // QImage's 32-bit formats hold a pixel on either byte order.
    gl_->glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bits);
    gl_->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (selected_ >= 0)
        SelectView(selected_);
    // Framebuffer rows run from the bottom: each pair swapped, its alphas folded while it is at hand.
    std::vector<uchar> row(static_cast<size_t>(stride));
    // Ands the pixels together, so the top byte stays 0xFF only if every alpha is 0xFF; a single
    // 0x80 brings it down.
    uint32_t alpha = 0xFF000000u;
    const auto fold = [&](const uchar *line) {
        const auto *pixels = reinterpret_cast<const uint32_t *>(line);
        for (int x = 0; x < w; ++x)
            alpha &= pixels[x];
    };
    // With five rows the pairs are 0 and 4, then 1 and 3. Row 2 meets itself, so it is not
    // swapped, but its alphas still have to be folded.
    for (int top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
        uchar *a = bits + top * stride, *b = bits + bottom * stride;
        if (top < bottom) {
            std::memcpy(row.data(), a, size_t(stride));
            std::memcpy(a, b, size_t(stride));
            std::memcpy(b, row.data(), size_t(stride));
            fold(b);
        }
        fold(a);
    }
    // Opaque pixels are their RGB32 selves; any other takes the conversion's own arithmetic.
    if ((alpha & 0xFF000000u) == 0xFF000000u)
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    else
        picture.convertTo(QImage::Format_RGB32);
    return true;
}

// Reads a part of a view, given from the top left, as tightly packed rows with the top one first.
// An empty area, or one reaching outside the view, returns false.
bool GLRenderDevice::ReadViewPixels(int view, const QRect &area, std::vector<uint32_t> &pixels)
{
    if (!context_ || view < 0 || view >= int(views_.size()) || !views_[size_t(view)] ||
        !WholeView(view).contains(area) || area.isEmpty())
        return false;
    context_->makeCurrent(surface_);
    QOpenGLFramebufferObject &picture = *views_[size_t(view)];
    const int w = area.width(), h = area.height();
    pixels.resize(size_t(w) * size_t(h));
    gl_->glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.handle());
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Turns the top edge into OpenGL's count from the bottom: in a view 600 high, an area at y =
    // 10 of height 20 starts at row 570.
    gl_->glReadPixels(area.x(), picture.height() - area.y() - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // Framebuffer rows run from the bottom.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + ptrdiff_t(top) * w, pixels.begin() + ptrdiff_t(top + 1) * w,
                         pixels.begin() + ptrdiff_t(bottom) * w);
    if (selected_ >= 0)
        SelectView(selected_);
    return true;
}

bool GLRenderDevice::SharesWith(QOpenGLContext *other) const
{
    // areSharing does not accept a missing context.
    return context_ && other && QOpenGLContext::areSharing(context_, other);
}

// The texture belongs to the view's framebuffer. OpenView may put another buffer in its place, so
// the name should be asked for again after a view is resized; 0 stands for no view.
unsigned GLRenderDevice::ViewTexture(int view) const
{
    if (view < 0 || view >= int(views_.size()) || !views_[size_t(view)])
        return 0;
    return views_[size_t(view)]->texture();
}

// Draws meshes with the reference program and the matrix given, past the device's stored world,
// view and lights. It sets its own states instead of calling ApplyState, and the list must hold no
// null pointers.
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
        // Despite the uniform's name it receives the mesh's own matrix as well, so it has to be
        // sent anew for each mesh.
        SetMatrix(*referenceProgram_, "uViewProj", worldViewProj);
        Upload(*mesh);
        gl_->glDrawElements(GL_TRIANGLES, GLsizei(mesh->DrawIndices().size()), GL_UNSIGNED_INT, nullptr);
    }
    gl_->glBindVertexArray(0);
}

// Waits until OpenGL has carried out all that was asked of it; without a context there is nothing
// to wait for.
void GLRenderDevice::Finish()
{
    if (context_) {
        context_->makeCurrent(surface_);
        gl_->glFinish();
    }
}
