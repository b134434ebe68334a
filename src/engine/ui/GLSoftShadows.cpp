// Shadows softened on the device: the volumes stay in buffers of the device, the marks of up
// to four lights share one mask picture (a channel each), and one screen pass softens them
// against the identification image and darkens the view. Nothing is read back.
#include "engine/ui/GLRenderDevice.h"

#include "engine/ui/Shaders.h"

#include <QOpenGLShaderProgram>

#include <cmath>

namespace {

// The softening of SoftenShadowMask per pixel, for the four channels of the mask at once:
// the marked share of the pixel's window within its object (up and down its column until
// another object, along each of those rows until another object; the pixel's own row counts
// only the pixel), in whole 255ths as the mask's alpha byte would hold it. The view is then
// darkened towards black as by one quad per channel.
const char *SoftShadowFragment = R"(#version 330 core
uniform sampler2D uIds;
uniform sampler2D uMarks;
uniform int uRadius;
uniform int uChannels;
uniform float uAlpha;
out vec4 fragColour;

ivec4 Marked(ivec2 p) { return ivec4(step(0.5, texelFetch(uMarks, p, 0))); }

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(uIds, 0);
    vec3 id = texelFetch(uIds, p, 0).rgb;
    if (id == vec3(0.0))
        discard; // the background takes no shadow
    ivec4 shadowed = Marked(p);
    int count = 1;
    for (int dir = -1; dir <= 1; dir += 2) {
        for (int k = 1; k <= uRadius; ++k) {
            int y = p.y + dir * k;
            if (y < 0 || y >= size.y || texelFetch(uIds, ivec2(p.x, y), 0).rgb != id)
                break;
            count += 1;
            shadowed += Marked(ivec2(p.x, y));
            for (int j = 1; j <= uRadius; ++j) {
                int x = p.x - j;
                if (x < 0 || texelFetch(uIds, ivec2(x, y), 0).rgb != id)
                    break;
                count += 1;
                shadowed += Marked(ivec2(x, y));
            }
            for (int j = 1; j <= uRadius; ++j) {
                int x = p.x + j;
                if (x >= size.x || texelFetch(uIds, ivec2(x, y), 0).rgb != id)
                    break;
                count += 1;
                shadowed += Marked(ivec2(x, y));
            }
        }
    }
    ivec4 alpha = shadowed * 255 / count;
    float kept = 1.0;
    for (int c = 0; c < uChannels; ++c)
        kept *= 1.0 - uAlpha * float(alpha[c]) / 255.0;
    if (kept >= 1.0)
        discard;
    fragColour = vec4(0.0, 0.0, 0.0, 1.0 - kept);
}
)";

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

void SetMatrix(QOpenGLShaderProgram &p, const char *name, const D3DMATRIX &m)
{
    p.setUniformValue(name, QMatrix4x4(&m._11).transposed()); // rows read as columns: v · M
}

} // namespace

void GLRenderDevice::SetShadowBounds(const D3DVECTOR &minimum, const D3DVECTOR &maximum)
{
    shadowBox_.reset();
    // Only a perspective view's rays start at the eye; an orthographic view's start far behind it.
    if (projection_._34 == 0 || !(minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z))
        return;
    D3DVECTOR lo{std::min(minimum.x, eye_.x), std::min(minimum.y, eye_.y), std::min(minimum.z, eye_.z)};
    D3DVECTOR hi{std::max(maximum.x, eye_.x), std::max(maximum.y, eye_.y), std::max(maximum.z, eye_.z)};
    // A margin keeps the cut, which the clipper places to within a few thousandths of the
    // volumes' length, off every receiver.
    const float margin = 0.05f * Length(hi - lo) + 0.01f;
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
    if (selected_ < 0 || triangles.empty())
        return;
    StencilVolumeState(true);
    std::array<unsigned, 3> buffers;
    const bool made = BuffersIn(kept, buffers);
    gl_->glBindVertexArray(buffers[0]);
    if (made) {
        // A volume never changes: a rebuilt one comes with an empty slot.
        gl_->glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(D3DVECTOR)), triangles.data(),
                          GL_STATIC_DRAW);
        gl_->glEnableVertexAttribArray(0);
        gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DVECTOR), nullptr);
    }
    gl_->glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
    gl_->glBindVertexArray(0);
    StencilVolumeState(false);
}

bool GLRenderDevice::EndIdPassOnDevice()
{
    gl_->glDisable(GL_POLYGON_OFFSET_FILL);
    gl_->glDepthMask(GL_TRUE);
    LeaveShadowTarget();
    return gl_->glGetError() == GL_NO_ERROR;
}

bool GLRenderDevice::KeepShadowMark(int channel)
{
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
    if (selected_ < 0 || !idTexture_ || !maskTexture_ || channels < 1 || channels > 4)
        return false;
    if (!softShadowProgram_) {
        softShadowProgram_ = std::make_unique<QOpenGLShaderProgram>();
        if (!softShadowProgram_->addShaderFromSourceCode(QOpenGLShader::Vertex, Shaders::BlitVertex) ||
            !softShadowProgram_->addShaderFromSourceCode(QOpenGLShader::Fragment, SoftShadowFragment) ||
            !softShadowProgram_->link()) {
            softShadowProgram_.reset();
            return false;
        }
    }
    SelectView(selected_);
    gl_->glActiveTexture(GL_TEXTURE1);
    gl_->glBindTexture(GL_TEXTURE_2D, maskTexture_);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, idTexture_);
    QOpenGLShaderProgram &p = *softShadowProgram_;
    p.bind();
    p.setUniformValue("uIds", 0);
    p.setUniformValue("uMarks", 1);
    p.setUniformValue("uRadius", std::max(r, 0));
    p.setUniformValue("uChannels", channels);
    p.setUniformValue("uAlpha", float(alpha) / 255);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glBindVertexArray(quadVao_);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_->glBindVertexArray(0);
    gl_->glDisable(GL_BLEND);
    gl_->glEnable(GL_DEPTH_TEST);
    return gl_->glGetError() == GL_NO_ERROR;
}
