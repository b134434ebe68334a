// Shadows: a 1920 x 1080 frame of 200,000 triangles with four shadow lamps beside the same
// frame without shadows (goal: within 4x), and the softening of a shadow mark at r = 4 beside
// a plain (2r + 1)^2 box pass over the same images (goal: within 1.5x), and the softening the
// OpenGL views run (a screen pass over the identification and mask pictures, four lights at
// once) beside a plain box pass on the device over the same pictures. The frame and device
// benchmarks need a display (xvfb-run).
#include "../include/Goal.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ShadowVolumes.h"
#include "engine/ui/Shaders.h"
#include "engine/ui/ViewHost.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLVertexArrayObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Runs `measured` and then `beside` in every iteration; the medians go into the counters under
// the two names, and their ratio is returned and counted.
double TimeBeside(benchmark::State &state, const std::function<void()> &measured, const std::function<void()> &beside,
                  const char *measuredName, const char *besideName)
{
    std::vector<double> a, b;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        measured();
        const auto t1 = Clock::now();
        beside();
        const auto t2 = Clock::now();
        a.push_back(Ms(t0, t1));
        b.push_back(Ms(t1, t2));
    }
    const double ma = Median(a), mb = Median(b), ratio = mb > 0 ? ma / mb : 0;
    state.counters[measuredName] = ma;
    state.counters[besideName] = mb;
    state.counters["ratio"] = ratio;
    return ratio;
}

// A wavy patch of n x n quads (2 n^2 triangles) lying on y = 0, clockwise seen from above.
std::unique_ptr<CD3DMesh> Patch(int n, float size)
{
    auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("patch"));
    std::vector<D3DVERTEX> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = size * float(i) / float(n) - size / 2, z = size * float(j) / float(n) - size / 2;
            v.push_back({x, 0.05f * std::sin(x * 6) * std::cos(z * 6), z, 0, 1, 0, float(i) / n, float(j) / n});
        }
    std::vector<uint32_t> idx;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            idx.insert(idx.end(), {a, c, d, a, d, b});
        }
    mesh->SetGeometry(std::move(v), std::move(idx));
    mesh->SetMaterialFaces(0, nullptr);
    D3DMATERIAL7 m;
    m.diffuse = m.ambient = {0.8f, 0.8f, 0.8f, 1};
    mesh->SetMaterial(0, m, QString());
    return mesh;
}

void BM_ShadowFrame(benchmark::State &state)
{
    C3DViewHost host;
    host.resize(1920, 1080);
    auto app = std::make_unique<CMyD3DApp>();
    host.SetApplication(app.get());
    const RECT rect{0, 0, 1920, 1080};
    if (app->Create(&rect, 1) != S_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    CCamera camera(app.get());
    app->SetViewCamera(0, &camera);
    app->SetViewRenderMode(0, 0);
    app->SelectView(0);
    camera.SetViewAndProjection(0, {0, 7, -6}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    // 50 patches of 4,050 triangles lifted in steps over one another's shadows: 202,500.
    for (int k = 0; k < 50; ++k) {
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(Patch(45, 0.9f));
        entry->GetMesh()->Matrix = TranslationMatrix({float(k % 7) - 3, 0.2f * float(k % 3), float(k / 7) - 3});
        app->AddSceneMesh(std::move(entry));
    }
    const D3DVECTOR lamps[4] = {{-4, 5, -4}, {4, 5, -4}, {-4, 5, 4}, {4, 5, 4}};
    for (int i = 0; i < 4; ++i) {
        D3DLIGHT7 light;
        InitLight(light, D3DLIGHT_POINT, 0, 0, 0);
        light.dvPosition = lamps[i];
        light.dvRange = 100;
        light.dvAttenuation0 = 1;
        app->SetLight(uint32_t(i), light);
        app->Shadows.AddLight(lamps[i], false);
    }
    GLRenderDevice &device = host.Device();
    auto frame = [&](bool shadows) {
        app->EnableOutputShadows(shadows);
        app->RenderAllViews = true;
        app->Render();
        device.Finish();
    };
    frame(true); // buffers uploaded, shaders compiled, volumes built
    frame(false);
    const double ratio = TimeBeside(state, [&] { frame(true); }, [&] { frame(false); }, "shadows_ms", "plain_ms");
    PrintGoal("1920 x 1080, 202,500 triangles, four shadow lamps: with / without shadows", ratio, TGoalRelation::AtMost, 4);
    app->RemoveAllComplexMeshes();
    app->ReleaseEnvironment();
}
BENCHMARK(BM_ShadowFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

// Objects as blocks of 160 x 120 pixels with a shadow edge running diagonally through them.
struct MaskImages {
    int width = 1920, height = 1080;
    std::vector<uint32_t> ids, mask;
    MaskImages()
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                ids.push_back(uint32_t(1 + (y / 120) * 16 + x / 160));
                mask.push_back((x + 2 * y) % 700 < 300 ? 0x4C000000u : 0x00FFFFFFu);
            }
    }
};

// The plain box pass: the marked share of each pixel's whole (2r + 1)^2 window.
void BoxPass(std::vector<uint32_t> &mask, int width, int height, int r)
{
    std::vector<uint8_t> alpha(mask.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int count = 0, marked = 0;
            for (int yy = std::max(0, y - r); yy <= std::min(height - 1, y + r); ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(width - 1, x + r); ++xx) {
                    ++count;
                    marked += (mask[size_t(yy) * size_t(width) + size_t(xx)] & 0xFFFFFFu) == 0;
                }
            alpha[size_t(y) * size_t(width) + size_t(x)] = uint8_t(marked * 255 / count);
        }
    for (size_t p = 0; p < mask.size(); ++p)
        mask[p] = (mask[p] & 0xFFFFFFu) | (uint32_t(alpha[p]) << 24);
}

void BM_Softening(benchmark::State &state)
{
    const MaskImages images;
    std::vector<double> soft, box;
    for (auto _ : state) {
        std::vector<uint32_t> a = images.mask, b = images.mask;
        auto t0 = Clock::now();
        SoftenShadowMask(a, images.ids, images.width, images.height, 4);
        auto t1 = Clock::now();
        BoxPass(b, images.width, images.height, 4);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        soft.push_back(Ms(t0, t1));
        box.push_back(Ms(t1, t2));
    }
    const double s = Median(soft), b = Median(box), ratio = b > 0 ? s / b : 0;
    state.counters["soften_ms"] = s;
    state.counters["box_ms"] = b;
    state.counters["ratio"] = ratio;
    PrintGoal("softening r = 4 / plain 9 x 9 box pass", ratio, TGoalRelation::AtMost, 1.5);
}
BENCHMARK(BM_Softening)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plain box pass on the device: the marked share of the whole (2r + 1)^2 window of each
// pixel in the four channels, blended over the picture as the softening's pass is.
const char *BoxPassMain = R"(
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(uMarks, 0);
    ivec4 shadowed = ivec4(0);
    int count = 0;
    for (int y = max(0, p.y - uRadius); y <= min(size.y - 1, p.y + uRadius); ++y)
        for (int x = max(0, p.x - uRadius); x <= min(size.x - 1, p.x + uRadius); ++x) {
            shadowed += Marked(ivec2(x, y));
            count += 1;
        }
    Darken(shadowed, count);
}
)";

void BM_SofteningOnDevice(benchmark::State &state)
{
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create() || !context.makeCurrent(&surface)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto *gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
    if (!gl) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    const MaskImages images;
    const int w = images.width, h = images.height;
    // Four lights' marks, one a channel, each its own stripes of the same pattern.
    std::vector<uint32_t> marks(images.mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t m = 0;
            for (int c = 0; c < 4; ++c)
                if ((x + 2 * y + 90 * c) % 700 < 300) m |= 0xFFu << (8 * c);
            marks[size_t(y) * size_t(w) + size_t(x)] = m;
        }
    auto texture = [&](const std::vector<uint32_t> &pixels) {
        GLuint name = 0;
        gl->glGenTextures(1, &name);
        gl->glBindTexture(GL_TEXTURE_2D, name);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return name;
    };
    const GLuint ids = texture(images.ids), mask = texture(marks);
    QOpenGLFramebufferObject target(w, h);
    QOpenGLVertexArrayObject quad;
    quad.create();
    auto program = [&](const std::string &fragment) {
        auto p = std::make_unique<QOpenGLShaderProgram>();
        if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, Shaders::BlitVertex) ||
            !p->addShaderFromSourceCode(QOpenGLShader::Fragment, QByteArray::fromStdString(fragment)) || !p->link())
            p.reset();
        return p;
    };
    auto soften = program(Shaders::SoftShadowFragment()), box = program(std::string(Shaders::SoftShadowCommon) + BoxPassMain);
    if (!soften || !box || !target.isValid()) {
        state.SkipWithError("the passes do not build");
        return;
    }
    auto pass = [&](QOpenGLShaderProgram &p) {
        target.bind();
        gl->glViewport(0, 0, w, h);
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D, mask);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, ids);
        p.bind();
        p.setUniformValue("uIds", 0);
        p.setUniformValue("uMarks", 1);
        p.setUniformValue("uRadius", 4);
        p.setUniformValue("uChannels", 4);
        p.setUniformValue("uAlpha", 0.3f);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        quad.bind();
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        quad.release();
        gl->glDisable(GL_BLEND);
        gl->glFinish();
    };
    pass(*soften); // compiled and first run
    pass(*box);
    const double ratio = TimeBeside(state, [&] { pass(*soften); }, [&] { pass(*box); }, "soften_ms", "box_ms");
    std::printf("device softening r = 4, four lights / device 9 x 9 box pass = %.2f (no goal of its own; the "
                "softening's goal is <= 1.5)\n",
                ratio);
    gl->glDeleteTextures(1, &ids);
    gl->glDeleteTextures(1, &mask);
    soften.reset();
    box.reset();
    quad.destroy();
    context.doneCurrent();
}
BENCHMARK(BM_SofteningOnDevice)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
