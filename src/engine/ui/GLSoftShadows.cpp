// Shadows softened on the device: the volumes stay in buffers of the device, the marks of up
// to four lights share one mask picture (a channel each), and screen passes soften them
// against the identification image and darken the view. Nothing is read back.
#include "engine/ui/GLRenderDevice.h"

#include "engine/ui/GLDeviceParts.h"
#include "engine/ui/Shaders.h"

#include <QOpenGLShaderProgram>

#include <cmath>

namespace {

// The volumes as the flat pass transforms them (the same depths), clipped to the box that holds
// every receiver and the eye: each view ray's stretch in front of its surface lies inside it,
// so the counts there stay exact while the long stretches beyond are never filled.
const char *VolumeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uWorld, uView, uProj;
uniform bool uRemapDepth;
uniform vec3 uBoxMin, uBoxMax;
out float gl_ClipDistance[6];
void main()
{
    vec4 world = uWorld * vec4(aPos, 1.0);
    gl_Position = uProj * (uView * world);
    if (uRemapDepth)
        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    vec3 p = world.xyz / world.w;
    gl_ClipDistance[0] = p.x - uBoxMin.x;
    gl_ClipDistance[1] = p.y - uBoxMin.y;
    gl_ClipDistance[2] = p.z - uBoxMin.z;
    gl_ClipDistance[3] = uBoxMax.x - p.x;
    gl_ClipDistance[4] = uBoxMax.y - p.y;
    gl_ClipDistance[5] = uBoxMax.z - p.z;
}
)";

} // namespace

using GLDeviceParts::Program;
using GLDeviceParts::SetMatrix;

void GLRenderDevice::SetShadowBounds(const D3DVECTOR &minimum, const D3DVECTOR &maximum)
{
    shadowBox_.reset();
    // Only a perspective view's rays start at the eye; an orthographic view's start far behind it.
    if (projection_._34 == 0 || !(minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z))
        return;
    D3DVECTOR lo{std::min(minimum.x, eye_.x), std::min(minimum.y, eye_.y), std::min(minimum.z, eye_.z)};
    D3DVECTOR hi{std::max(maximum.x, eye_.x), std::max(maximum.y, eye_.y), std::max(maximum.z, eye_.z)};
    // A margin keeps the cut off every receiver. The clipper places it far closer than a
    // thousandth of the box; every step wider fills more of the volumes below the receivers,
    // which a software driver pays for pixel by pixel.
    const float margin = 0.001f * Length(hi - lo) + 0.01f;
    const D3DVECTOR m{margin, margin, margin};
    if (!std::isfinite(margin))
        return;
    shadowBox_ = std::make_pair(lo - m, hi + m);
}

void GLRenderDevice::StencilVolumeState(bool on)
{
    if (!on) {
        for (int i = 0; i < 6; ++i)
            gl_->glDisable(GL_CLIP_DISTANCE0 + i);
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl_->glDisable(GL_STENCIL_TEST);
        gl_->glEnable(GL_CULL_FACE);
        gl_->glDepthMask(GL_TRUE);
        gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        return;
    }
    // Depth-pass counting in one draw: clockwise faces are the fronts, as everywhere in the
    // engine; fronts passing the depth test increment, backs decrement. Only the stencil changes.
    gl_->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LESS);
    gl_->glDepthMask(GL_FALSE);
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glFrontFace(GL_CW);
    gl_->glEnable(GL_STENCIL_TEST);
    gl_->glStencilFunc(GL_ALWAYS, 0, 0xFF);
    gl_->glStencilMask(0xFF);
    gl_->glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    gl_->glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    if (!volumeProgram_) {
        volumeProgram_ = std::make_unique<QOpenGLShaderProgram>();
        if (!volumeProgram_->addShaderFromSourceCode(QOpenGLShader::Vertex, VolumeVertex) ||
            !volumeProgram_->addShaderFromSourceCode(QOpenGLShader::Fragment, Shaders::LineFragment) ||
            !volumeProgram_->link())
            volumeProgram_.reset();
    }
    if (!volumeProgram_ || !shadowBox_) {
        UseFlatProgram(0);
        return;
    }
    QOpenGLShaderProgram &p = *volumeProgram_;
    p.bind();
    SetMatrix(p, "uWorld", world_);
    SetMatrix(p, "uView", view_);
    SetMatrix(p, "uProj", projection_);
    p.setUniformValue("uRemapDepth", !clipControl_);
    p.setUniformValue("uBoxMin", QVector3D(shadowBox_->first.x, shadowBox_->first.y, shadowBox_->first.z));
    p.setUniformValue("uBoxMax", QVector3D(shadowBox_->second.x, shadowBox_->second.y, shadowBox_->second.z));
    for (int i = 0; i < 6; ++i)
        gl_->glEnable(GL_CLIP_DISTANCE0 + i);
}

void GLRenderDevice::DrawKeptStencilVolume(const std::vector<D3DVECTOR> &triangles,
                                           std::unique_ptr<TDeviceResource> &kept)
{
    PartialUntracked();
    if (selected_ < 0 || triangles.empty())
        return;
    std::array<unsigned, 3> buffers;
    const bool made = BuffersIn(kept, buffers) != TBuffers::Kept;
    // A volume never changes: a rebuilt one comes with an empty slot, so only new buffers are filled.
    DrawVolume(triangles, buffers[0], made ? buffers[1] : 0, GL_STATIC_DRAW);
}

bool GLRenderDevice::EndIdPassOnDevice()
{
    PartialUntracked();
    gl_->glDisable(GL_POLYGON_OFFSET_FILL);
    gl_->glDepthMask(GL_TRUE);
    LeaveShadowTarget();
    return gl_->glGetError() == GL_NO_ERROR;
}

bool GLRenderDevice::KeepShadowMark(int channel)
{
    PartialUntracked();
    if (channel < 0 || channel > 3 || !BindShadowTarget(true))
        return false;
    if (channel == 0) {
        gl_->glClearColor(0, 0, 0, 0);
        gl_->glClear(GL_COLOR_BUFFER_BIT);
    }
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glEnable(GL_STENCIL_TEST);
    // Passes where 1 <= stencil: a pixel inside at least one volume (a count wrapped below
    // 0 by a volume seen from inside passes too).
    gl_->glStencilFunc(GL_LEQUAL, 1, 0xFF);
    gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl_->glColorMask(channel == 0, channel == 1, channel == 2, channel == 3);
    DrawScreenQuad(false, QVector4D(1, 1, 1, 1));
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glEnable(GL_DEPTH_TEST);
    LeaveShadowTarget();
    return gl_->glGetError() == GL_NO_ERROR;
}

bool GLRenderDevice::DrawSoftShadows(int channels, int r, uint8_t alpha)
{
    PartialUntracked();
    if (selected_ < 0 || !idTexture_ || !maskTexture_ || channels < 1 || channels > 4)
        return false;
    auto made = [](std::unique_ptr<QOpenGLShaderProgram> &program, const std::string &fragment) {
        if (!program)
            program = Program(Shaders::BlitVertex, fragment.c_str());
        return program != nullptr;
    };
    r = std::max(r, 0);
    // Each pass for its radius and channels: loops of known length (wider windows, up to the
    // settings' largest, would make long programs for nothing).
    auto pass = [&](bool edges) -> QOpenGLShaderProgram * {
        std::unique_ptr<QOpenGLShaderProgram> &p = softPassPrograms_[{edges, r, channels}];
        return made(p, Shaders::SoftShadowPassFragment(edges, r, channels)) ? p.get() : nullptr;
    };
    QOpenGLShaderProgram *flat = nullptr, *edge = nullptr;
    const bool twoPasses = SoftenEdgesApart && r <= 10 && (flat = pass(false)) && (edge = pass(true));
    if (!twoPasses && !made(softShadowProgram_, Shaders::SoftShadowFragment()))
        return false;
    SelectView(selected_);
    gl_->glActiveTexture(GL_TEXTURE1);
    gl_->glBindTexture(GL_TEXTURE_2D, maskTexture_);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, idTexture_);
    auto bind = [&](QOpenGLShaderProgram &p) {
        p.bind();
        p.setUniformValue("uIds", 0);
        p.setUniformValue("uMarks", 1);
        p.setUniformValue("uRadius", r);
        p.setUniformValue("uChannels", channels);
        p.setUniformValue("uAlpha", float(alpha) / 255);
    };
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glBindVertexArray(quadVao_);
    if (twoPasses) {
        // The volumes' counts are spent: the stencil tells the first pass's pixels.
        gl_->glStencilMask(0xFF);
        gl_->glClearStencil(0);
        gl_->glClear(GL_STENCIL_BUFFER_BIT);
        gl_->glEnable(GL_STENCIL_TEST);
        gl_->glStencilFunc(GL_ALWAYS, 1, 0xFF);
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        bind(*flat);
        gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl_->glStencilFunc(GL_EQUAL, 0, 0xFF);
        gl_->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        bind(*edge);
        gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl_->glDisable(GL_STENCIL_TEST);
    } else {
        bind(*softShadowProgram_);
        gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    gl_->glBindVertexArray(0);
    gl_->glDisable(GL_BLEND);
    gl_->glEnable(GL_DEPTH_TEST);
    return gl_->glGetError() == GL_NO_ERROR;
}
