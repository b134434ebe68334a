#pragma once
// What the OpenGL device's source files share: the device's handle for resources that free
// themselves, the resources it hands the engine, and small helpers for programs and targets.
#include "engine/ui/GLRenderDevice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <functional>
#include <memory>
#include <vector>

// What device resources need to free themselves: the context and a surface to make it
// current on. Cleared when the device releases its context.
struct GLRenderDevice::Shared {
    QOpenGLContext *context = nullptr;
    QOffscreenSurface *surface = nullptr;
    QOpenGLFunctions_3_3_Core *gl = nullptr;

    // Makes the context current for a deletion; false when it is gone.
    bool MakeCurrent() const { return context && context->makeCurrent(surface); }
};

namespace GLDeviceParts {
constexpr GLbitfield SnapshotBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

struct GLMeshBuffers : TDeviceResource {
    std::weak_ptr<void> owner; // the device that made them
    std::function<void()> free;
    unsigned vao = 0, vbo = 0, ibo = 0;
    // The buffers belong to every context of the owner's share group, a vertex array to one
    // context: another device of the group (the render window's) draws the same buffers
    // through a vertex array of its own.
    struct TArray {
        std::weak_ptr<void> device;
        unsigned vao = 0;
        std::function<void()> free;
    };
    std::vector<TArray> arrays;
    // Of an edge drawing's buffers: the indices sent, their largest, and a number of that
    // upload no other upload of the device has (the partial scenes' key).
    std::vector<uint32_t> indices;
    uint32_t largestIndex = 0;
    uint64_t upload = 0;
    ~GLMeshBuffers() override
    {
        for (TArray &array : arrays)
            if (array.free)
                array.free();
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

// A key of a draw's inputs (FNV-1a over their bytes).
struct DrawHash {
    uint64_t value = 1469598103934665603ull;
    void Add(const void *data, size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <class T> void Add(const T &v) { Add(&v, sizeof v); }
};

inline std::unique_ptr<QOpenGLShaderProgram> Program(const char *vertex, const char *fragment)
{
    auto p = std::make_unique<QOpenGLShaderProgram>();
    if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
        !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !p->link())
        return nullptr;
    return p;
}

inline void SetMatrix(QOpenGLShaderProgram &p, int location, const D3DMATRIX &m)
{
    // The sixteen floats go up unchanged: GLSL reads the rows as columns, the transpose that
    // turns v · M into M * v. (QMatrix4x4 takes row-major input and uploads column-major.)
    p.setUniformValue(location, QMatrix4x4(&m._11).transposed());
}
inline void SetMatrix(QOpenGLShaderProgram &p, const char *name, const D3DMATRIX &m)
{
    SetMatrix(p, p.uniformLocation(name), m);
}

inline QVector4D Colour(const D3DCOLORVALUE &c) { return {c.r, c.g, c.b, c.a}; }

// Clears the bound target wholly (colour, depth 1, stencil 0) with every write mask open.
inline void ClearTarget(QOpenGLFunctions_3_3_Core &gl, float red, float green, float blue)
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
} // namespace GLDeviceParts
