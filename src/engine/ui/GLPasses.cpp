// The device's passes beside the scene's: the identification picture, stencil volumes and
// shadow marks read back, cube maps of reflections, and the stages of drawing a mirror.
#include "engine/ui/GLRenderDevice.h"

#include "engine/D3DMesh.h"
#include "engine/ui/GLDeviceParts.h"

#include <QOpenGLFramebufferObject>

#include <cmath>

using namespace GLDeviceParts;

// Joins the selected view's own depth-stencil buffer to one of two side textures in a second
// framebuffer. On true that framebuffer stays bound, with the viewport over the whole picture, and
// the caller must end with ReadShadowTarget or LeaveShadowTarget to get back to the view. On false
// nothing may be drawn for the pass.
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
    // The name can be attached again only as a renderbuffer, so a view whose stencil is a texture
    // or absent is refused here, with the view itself left bound.
    if (depthType != GL_RENDERBUFFER || depthName == 0)
        return false;
    if (!shadowFbo_)
        gl_->glGenFramebuffers(1, &shadowFbo_);
    // Runs before the attaching, since a change of view size gives the textures new storage, and
    // colour and depth should cover the same pixels.
    ShadowPictures(size);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mask ? maskTexture_ : idTexture_, 0);
    // One name serves both points because OpenView asks for a combined depth-stencil buffer: what
    // was learnt from the stencil attachment holds for depth too.
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, GLuint(depthName));
    if (gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        view.bind();
        return false;
    }
    gl_->glViewport(0, 0, size.width(), size.height());
    gl_->glDisable(GL_SCISSOR_TEST);
    // Dithering may shift a colour's last bits, and an identification colour has to come back
    // exactly.
    gl_->glDisable(GL_DITHER);
    gl_->glDisable(GL_BLEND);
    // ApplyState leaves alpha writes shut, and glClear obeys the colour mask, so without this the
    // alpha of the picture would keep old values.
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

// Keeps the identification and mask textures at one common size, noted in shadowSize_, which the
// reading and mask drawing rely on. An equal size returns at once and keeps the contents; another
// size leaves them undefined. The context must be current.
void GLRenderDevice::ShadowPictures(QSize size)
{
    if (shadowSize_ == size)
        return;
    for (unsigned *t : {&idTexture_, &maskTexture_}) {
        // Names are made once; a later size only gives the same name new storage.
        if (!*t)
            gl_->glGenTextures(1, t);
        gl_->glBindTexture(GL_TEXTURE_2D, *t);
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          nullptr);
        // There is a single level and no mipmaps, so the default minifying filter would leave the
        // texture incomplete. Nearest also hands back exact texels, with no mixing of neighbouring
        // marks.
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    shadowSize_ = size;
}

// Lets the scene's own draws fill the identification picture through a second colour attachment,
// so that BeginIdPass may find it ready. It has to follow BeginScene, which ends any ids under
// way. The map gives each listed mesh its colour.
bool GLRenderDevice::BeginSceneIds(std::unordered_map<const CD3DMesh *, uint32_t> ids)
{
    EndSceneIds();
    // Only a scene drawn wholly from its start fills the picture; a mirror's or a cube face's
    // stage is no scene's start.
    if (!IdsWithScene || !context_ || selected_ < 0 || !views_[size_t(selected_)] || partial_ != TPartial::Off ||
        mirrorStage_ != TMirrorStage::Off || cubeFace_)
        return false;
    QOpenGLFramebufferObject &view = *views_[size_t(selected_)];
    context_->makeCurrent(surface_);
    ShadowPictures(view.size());
    view.bind();
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, idTexture_, 0);
    const GLenum targets[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    gl_->glDrawBuffers(2, targets);
    // Set before the completeness check: EndSceneIds returns early without it and would then not
    // undo the second attachment and draw buffer.
    sceneIds_ = TSceneIds{selected_, std::move(ids)};
    if (gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        EndSceneIds();
        return false;
    }
    // Cleared to 0 as the pass's own picture is; the scene's other draws leave it.
    gl_->glDisable(GL_SCISSOR_TEST);
    // glClearBufferfv obeys the scissor and the colour mask, so both are opened for the clear.
    // Afterwards attachment 1 is shut again, and a draw has to open it on purpose.
    gl_->glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLfloat none[4] = {0, 0, 0, 0};
    gl_->glClearBufferfv(GL_COLOR, 1, none);
    gl_->glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    return true;
}

// Gives the view back its single colour attachment and binds again whatever was being drawn into,
// the cube face or the selected view. A second call does nothing, which lets many methods call it
// first.
void GLRenderDevice::EndSceneIds()
{
    if (!sceneIds_)
        return;
    // Copied out before the reset, which destroys the record holding it.
    const auto view = size_t(sceneIds_->View);
    sceneIds_.reset();
    if (!context_ || !views_[view])
        return;
    context_->makeCurrent(surface_);
    views_[view]->bind();
    const GLenum target = GL_COLOR_ATTACHMENT0;
    gl_->glDrawBuffers(1, &target);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    if (cubeFace_)
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, cubeFbo_);
    else if (selected_ >= 0)
        SelectView(selected_);
}

// Decides whether a mesh's draw also writes an identification colour, and leaves that colour in
// drawId_ when it returns true.
bool GLRenderDevice::WritesSceneId(const CD3DMesh &mesh)
{
    // Where the pass over the finished scene would find the mesh: a draw that writes depth into
    // the view's own picture (not a mirror's stages, which the mirror's last draw covers).
    if (!sceneIds_ || sceneIds_->View != selected_ || cubeFace_ || mirrorStage_ != TMirrorStage::Off)
        return false;
    const auto at = sceneIds_->Colours.find(&mesh);
    if (!depthTest_ || !depthWrite_) {
        // The pass would find a mesh drawn without depth (a translucent one, one drawn over
        // everything) wherever it lies in front, and the last of the list there: the scene's
        // order cannot tell that, so the pass is drawn.
        if (at != sceneIds_->Colours.end())
            sceneIds_->Faithful = false;
        return false;
    }
    // An unlisted mesh writes 0 instead of nothing: a wall without a colour standing before a mesh
    // of colour 5 must wipe out the 5, just as the pass would fail the depth test there and leave
    // 0.
    drawId_ = at == sceneIds_->Colours.end() ? 0 : at->second;
    return true;
}

// Expects the framebuffer of BindShadowTarget to be bound still. The rows come out bottom first,
// as OpenGL stores them, and DrawShadowMask uploads them in the same order, so no turning is
// needed between the two.
bool GLRenderDevice::ReadShadowTarget(std::vector<uint32_t> &pixels, int &width, int &height)
{
    width = shadowSize_.width();
    height = shadowSize_.height();
    pixels.resize(size_t(width) * size_t(height));
    // Packed rows: each pixel four bytes R, G, B, A, no padding.
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Comes after the read, because it binds the view and glReadPixels would then take the view's
    // picture.
    LeaveShadowTarget();
    return gl_->glGetError() == GL_NO_ERROR;
}

// Acts on whichever framebuffer is bound, so it must run while the side framebuffer is: with the
// view bound it would take away the view's own depth buffer.
void GLRenderDevice::LeaveShadowTarget()
{
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    SelectView(selected_);
}

// Red is the lowest byte here, matching the byte order ReadShadowTarget reads. Colour 0x012C is
// drawn as red 0x2C, green 0x01, blue 0 and full alpha, and reads back on a little-endian machine
// as 0xFF00012C, so 24 bits can carry an identity.
void GLRenderDevice::UseFlatProgram(uint32_t colour)
{
    UseLineProgram(QVector4D(float(colour & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                             float((colour >> 16) & 0xFF) / 255, 1));
}

// Covers the viewport with a strip of two triangles. Tests, blending and masks are the caller's to
// set; culling is left off until the next ApplyState turns it on.
void GLRenderDevice::DrawScreenQuad(bool textured, const QVector4D &colour, float depth)
{
    QOpenGLShaderProgram &p = textured ? *quadProgram_ : *plainQuadProgram_;
    p.bind();
    p.setUniformValue("uDepth", depth);
    p.setUniformValue("uColour", colour);
    if (textured) {
        p.setUniformValue("uTextured", true);
        // Unit 0, where DrawShadowMask binds the mask texture.
        p.setUniformValue("uMask", 0);
    }
    gl_->glDisable(GL_CULL_FACE);
    // The core profile refuses a draw with no vertex array bound, even one that has no vertex
    // buffer.
    gl_->glBindVertexArray(quadVao_);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_->glBindVertexArray(0);
}

// Opens the identification pass; DrawIdMesh for the meshes and then EndIdPass follow a true
// result. idsFromScene_ tells whether the scene has filled the picture already, in which case it
// is kept and not cleared.
bool GLRenderDevice::BeginIdPass()
{
    PartialUntracked();
    // Decided before EndSceneIds, which drops the record this reads.
    idsFromScene_ = sceneIds_ && sceneIds_->View == selected_ && sceneIds_->Faithful;
    EndSceneIds();
    if (!BindShadowTarget(false)) {
        idsFromScene_ = false;
        return false;
    }
    if (!idsFromScene_) {
        gl_->glClearColor(0, 0, 0, 0);
        // Colour alone is cleared: the depth and stencil are the view's own, and the pass needs
        // the scene's depth to hide what is covered.
        gl_->glClear(GL_COLOR_BUFFER_BIT);
    }
    // Unlit, unblended, undithered: the colours reach the image as given.
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LEQUAL);
    // The depth buffer is shared with the view, so the pass tests against it and must not write
    // into it.
    gl_->glDepthMask(GL_FALSE);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glEnable(GL_CULL_FACE);
    gl_->glFrontFace(GL_CW);
    gl_->glCullFace(GL_BACK);
    // The flat shader transforms in another order than the scene's: its depths differ in the
    // last bits, and a surface must not lose against itself.
    gl_->glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the surface towards the viewer, by its slope and four of the smallest
    // depth steps.
    gl_->glPolygonOffset(-1, -4);
    return true;
}

// Draws the whole mesh in one colour, under the states BeginIdPass set. A mesh without indices
// returns before anything is uploaded.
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

// Puts back what the pass changed and reads the picture. ApplyState does not touch the polygon
// offset, so left on it would shift later draws too.
bool GLRenderDevice::EndIdPass(std::vector<uint32_t> &pixels, int &width, int &height)
{
    gl_->glDisable(GL_POLYGON_OFFSET_FILL);
    gl_->glDepthMask(GL_TRUE);
    return ReadShadowTarget(pixels, width, height);
}

// Clears all eight bits, the mirror's mark 0x80 included, whereas ClearStencilMark takes just that
// one. The clear obeys scissor and stencil mask, hence both are opened first.
void GLRenderDevice::ClearStencil()
{
    PartialUntracked();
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
    PartialUntracked();
    // A volume drawn once streams through the line buffers.
    DrawVolume(triangles, lineVao_, lineVbo_, GL_STREAM_DRAW);
}

// With a buffer in uploadTo the triangles are sent and the vertex array is pointed at them. With 0
// the array must hold the same vertices already, and the list serves for its length only.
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
    // The list holds vertices, three to a triangle, so its size is the count to draw as it stands.
    gl_->glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
    gl_->glBindVertexArray(0);
    StencilVolumeState(false);
}

// Turns the stencil counts into a picture: the given colour where a volume was counted, white with
// alpha 0 elsewhere.
bool GLRenderDevice::ReadShadowMark(uint32_t colour, std::vector<uint32_t> &pixels, int &width, int &height)
{
    if (!BindShadowTarget(true))
        return false;
    gl_->glClearColor(1, 1, 1, 0);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    // Otherwise the quad would be tested against the scene's depth. With the test off no depth is
    // written either, so the view's buffer stays as it was.
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glEnable(GL_STENCIL_TEST);
    // Passes where 1 <= stencil: a pixel inside at least one volume (a count wrapped below
    // 0 by a volume seen from inside passes too).
    gl_->glStencilFunc(GL_LEQUAL, 1, 0xFF);
    gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // The colour comes in as alpha, red, green, blue from the top byte, but is read back with red
    // lowest: 0x80102030 returns as 0x80302010 on a little-endian machine.
    DrawScreenQuad(false, QVector4D(float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                                    float(colour & 0xFF) / 255, float(colour >> 24) / 255));
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glEnable(GL_DEPTH_TEST);
    return ReadShadowTarget(pixels, width, height);
}

// Blends a mask over the view in black, with a strength of alpha / 255, so 51 gives 0.2. The pixel
// count must match the mask texture exactly, or the upload would read past the end of the vector;
// a mismatch draws nothing.
void GLRenderDevice::DrawShadowMask(const std::vector<uint32_t> &pixels, uint8_t alpha)
{
    PartialUntracked();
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

// Makes six square faces with undefined contents, to be drawn through BeginCubeFace. The result is
// null without a context or for a size outside 1 to the largest texture width.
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

// Starts drawing one face, 0 to 5; EndCubeFaces closes after the last. A size above 0 is demanded
// because MakeCubeMap sets it and MakeTexture does not.
bool GLRenderDevice::BeginCubeFace(TDeviceResource &cube, int face)
{
    PartialUntracked();
    auto *texture = dynamic_cast<GLTexture *>(&cube);
    if (!context_ || !texture || texture->size <= 0 || face < 0 || face >= 6)
        return false;
    context_->makeCurrent(surface_);
    if (!cubeFbo_)
        gl_->glGenFramebuffers(1, &cubeFbo_);
    // One depth buffer serves the faces in turn, and cubes of the same size after them; it gets
    // new storage only when the size differs.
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
    // From here Projection turns the picture upside down, ApplyState turns the winding to match,
    // and WritesSceneId refuses.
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
    // SelectView also brings back the view's viewport, which BeginCubeFace had set to the cube's
    // size.
    if (selected_ >= 0)
        SelectView(selected_);
}

// Draws a range of the mesh's indices again with vertices of its own, blended over the surface.
// The indices are the mesh's, so the vertex lists must be equally long.
void GLRenderDevice::DrawCubeReflection(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDeviceResource &cube,
                                        const std::vector<TCubeVertex> &vertices, float strength)
{
    PartialUntracked();
    const auto *texture = dynamic_cast<const GLTexture *>(&cube);
    if (selected_ < 0 || count == 0 || !texture || vertices.size() != mesh.Vertices.size())
        return;
    // Goes first, since it sets blending and depth from the device's fields and would undo the
    // settings made further down.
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
    // The index buffer binding belongs to the bound vertex array, so it has to follow the binding
    // of cubeVao_.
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

// Stores the stage, which ApplyState and SetClipPlane apply at the next draw. Draws under Mark set
// bit 0x80 where the mirror is visible, and under Reflect only those pixels are drawn. A null
// plane keeps the earlier one.
void GLRenderDevice::SetMirrorStage(TMirrorStage stage, const float *plane)
{
    if (stage != TMirrorStage::Off)
        PartialUntracked();
    mirrorStage_ = stage;
    if (plane)
        clipPlane_ = {plane[0], plane[1], plane[2], plane[3]};
    if (stage == TMirrorStage::Off && gl_) {
        // What follows without the engine's states (shadow passes, overlays) sees no mirror.
        gl_->glDisable(GL_CLIP_DISTANCE0);
        gl_->glDisable(GL_STENCIL_TEST);
        // Reflect leaves the mask at 0, under which a later stencil clear would change nothing.
        gl_->glStencilMask(0xFF);
    }
}

// Clears the mirror's bit and keeps the lower seven: 0x83 becomes 0x03.
void GLRenderDevice::ClearStencilMark()
{
    PartialUntracked();
    if (selected_ < 0)
        return;
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glStencilMask(0x80);
    gl_->glClearStencil(0);
    gl_->glClear(GL_STENCIL_BUFFER_BIT);
    gl_->glStencilMask(0xFF);
}

// Paints the marked pixels white and puts their depth back to the far end, so the reflected scene
// starts there as on a fresh view. It belongs in the Reflect stage, whose stencil test keeps the
// quad inside the mirror.
void GLRenderDevice::ResetMirrorArea()
{
    PartialUntracked();
    if (selected_ < 0)
        return;
    ApplyState(); // the stencil test of the stage
    gl_->glDisable(GL_CLIP_DISTANCE0); // the quad writes no clip distance
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // glColorMask sets the mask of both attachments, so the identification picture has to be shut
    // again.
    if (sceneIds_)
        gl_->glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl_->glDisable(GL_BLEND);
    // OpenGL writes depth only while the test is enabled, so the test is on and made to pass
    // everywhere instead of being turned off.
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_ALWAYS);
    gl_->glDepthMask(GL_TRUE);
    DrawScreenQuad(false, QVector4D(1, 1, 1, 1), 1.0f);
    gl_->glDepthFunc(GL_LEQUAL);
}
