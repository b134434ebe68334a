#include "catalogue/MaterialPreview.h"
#include "catalogue/MaterialPreviewTrace.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Catalogue {

namespace {
constexpr float Pi = std::numbers::pi_v<float>;

TVec3 Add(TVec3 a, TVec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
TVec3 Sub(TVec3 a, TVec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
TVec3 Mul(TVec3 a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
float Dot(TVec3 a, TVec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec3 Cross(TVec3 a, TVec3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// A zero vector comes back unchanged, which avoids a division by zero.
TVec3 Normalize(TVec3 a)
{
    const float n = std::sqrt(Dot(a, a));
    return n > 0 ? Mul(a, 1 / n) : a;
}

TVec3 Unit(QRgb c) { return {qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f}; }

// Ray-tracer textures keep red and blue exchanged.
QImage TextureOf(const QImage &picture)
{
    // A null picture stays null, and the readers take that as having no texture.
    return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32).rgbSwapped();
}

// The corners come as two rows, 0-1 and 2-3, split into triangles along the edge 1-2. `reversed`
// turns the winding and so the side the board faces: the floor's corners give a normal along +z,
// while the board at z 32 needs the reversed order to face down into the box. The material starts
// as the backdrop's, so the floor has to replace it afterwards.
TPreviewObject Board(const QString &name, std::vector<TVec3> vertices, bool reversed, uint8_t third)
{
    TPreviewObject o;
    o.Name = name;
    o.Vertices = std::move(vertices);
    o.Triangles = reversed ? std::vector<std::array<int, 3>>{{2, 1, 0}, {2, 3, 1}} : std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 3, 2}};
    o.TexCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    o.Flag2 = 0;
    o.Flag3 = third;
    o.Material = TPreviewMaterialSlot::Backdrop;
    return o;
}

TPreviewMaterial PreviewMaterial(const TPreviewControls &c)
{
    TPreviewMaterial m;
    m.Ior = c.Ior;
    m.Glossiness = c.Glossiness;
    m.SpecLevel = c.SpecLevel;
    if (!c.TexturePath.isEmpty()) m.Texture = TextureOf(QImage(c.TexturePath));
    m.Diffuse = Unit(c.Diffuse);
    const TVec3 absorbed = Unit(c.Absorption);
    // The control's colour is the complement of what is absorbed: white, 1 in each channel,
    // becomes absorption 0, and black becomes 1.
    m.Absorption = {1 - absorbed[0], 1 - absorbed[1], 1 - absorbed[2]};
    m.Specular = Unit(c.Specular);
    m.Emission = Unit(c.Emission);
    m.Transparency = c.TransparencePercent * 0.01f;
    m.Transmission = {-1, -1};
    m.Mirror = c.MirrorPercent * 0.01f;
    return m;
}

// The floor and backdrop never change: drawn and swapped once, shared by every scene.
const QImage &FloorTexture()
{
    static const QImage texture = TextureOf(PreviewFloorPicture());
    return texture;
}

const QImage &BackdropTexture()
{
    static const QImage texture = TextureOf(PreviewBackdropPicture());
    return texture;
}

// White diffuse lets the texture show its own colours, and the other terms are zeroed so that the
// surface adds no light or reflection. They are set explicitly because the struct's defaults
// differ, for instance diffuse {0, 0, 0.1} and specular level 1.
TPreviewMaterial SurfaceMaterial(const QImage &texture, TVec3 absorption)
{
    TPreviewMaterial m;
    m.Texture = texture;
    m.Glossiness = 0;
    m.Diffuse = {1, 1, 1};
    m.Absorption = absorption;
    m.Specular = {0, 0, 0};
    m.SpecLevel = 0;
    m.Emission = {0, 0, 0};
    m.Transparency = 0;
    m.Transmission = {-1, -1};
    m.Mirror = 0;
    return m;
}

// The texture's colour at (u, v), wrapped; white without a texture.
TVec3 Sample(const QImage &texture, float u, float v)
{
    if (texture.isNull()) return {1, 1, 1};
    const auto wrap = [](float t, int size) {
        const int p = int(std::floor((t - std::floor(t)) * float(size)));
        // With 128 pixels, t = 1.25 gives pixel 32 and t = -0.25 gives 96. The clamp is needed for
        // a tiny negative t, whose fraction can round to exactly 1 and would give 128, one past
        // the end.
        return std::clamp(p, 0, size - 1);
    };
    const QRgb c = texture.pixel(wrap(u, texture.width()), wrap(v, texture.height()));
    return {qBlue(c) / 255.0f, qGreen(c) / 255.0f, qRed(c) / 255.0f}; // red and blue exchanged back
}

// Members initialise in order of declaration, so Scene must stay first: the look-ups below use it.
// The pointers lead into the scene's object list, so the scene must outlive this object and keep
// its list unchanged. An object that is not found leaves null, which the methods handle.
struct TStandIn {
    const TMaterialPreviewScene &Scene;
    const TPreviewObject *Sphere = Scene.Find(QStringLiteral("preview sphere"));
    const TPreviewObject *Light = Scene.Find(QStringLiteral("light"));
    const TPreviewObject *Floor = Scene.Find(QStringLiteral("floor"));

    // Depends on the direction alone, as if the backdrop were infinitely far away. `dir` must have
    // unit length so that the height term stays in 0 to 1: straight up gives v = 0, a level ray
    // 0.5. The angle term spans 2 over a full turn, so the picture goes round twice.
    TVec3 Background(TVec3 dir) const
    {
        const TPreviewMaterial &m = Scene.MaterialOf(TPreviewMaterialSlot::Backdrop);
        return Mul(Sample(m.Texture, 0.5f + std::atan2(dir[0], -dir[1]) / Pi, 0.5f - dir[2] * 0.5f), 0.8f);
    }

    // Floor or backdrop along the ray.
    TVec3 Behind(TVec3 from, TVec3 dir) const
    {
        // Only a falling ray can meet the floor from above, and the test also keeps the division
        // below from dividing by zero. From z -1.7 with dir z -0.5 the floor at -3.65 is met at t
        // = 3.9.
        if (Floor && !Floor->Vertices.empty() && dir[2] < 0) {
            const float z = Floor->Vertices[0][2];
            const float t = (z - from[2]) / dir[2];
            const TVec3 p = Add(from, Mul(dir, t));
            // The limit of 20 repeats the floor's half size from BuildMaterialPreviewScene; change
            // both together. Rays landing farther out take the backdrop.
            if (t > 0 && std::fabs(p[0]) <= 20 && std::fabs(p[1]) <= 20) {
                const TVec3 l = Normalize(Sub(Light ? Light->Move : TVec3{0, 0, 10}, p));
                // The floor's normal is +z, so the light direction's z component is already the
                // cosine. A quarter of the brightness remains without direct light.
                const float lambert = 0.25f + 0.75f * std::max(0.0f, l[2]);
                const TPreviewMaterial &m = Scene.MaterialOf(TPreviewMaterialSlot::Floor);
                // Dividing by 10 repeats the texture four times across the 40 units of floor.
                return Mul(Sample(m.Texture, (p[0] + 20) / 10, (p[1] + 20) / 10), lambert);
            }
        }
        return Background(dir);
    }

    TVec3 Trace(TVec3 eye, TVec3 dir) const
    {
        dir = Normalize(dir);
        if (!Sphere) return Behind(eye, dir);
        const float radius = Sphere->Scale;
        const TVec3 oc = Sub(eye, Sphere->Move);
        // With `dir` normalised the quadratic's leading factor is 1, and b is half the usual
        // middle term. The nearer hit lies at -b - sqrt(disc). For the middle ray of the built
        // scene b = -3.5 and c = 8.26, so disc = 3.99 and the hit is about 1.5 from the eye. A
        // negative disc is a miss; a distance of 0 or less means the sphere is behind the eye or
        // around it.
        const float b = Dot(oc, dir), c = Dot(oc, oc) - radius * radius, disc = b * b - c;
        if (disc < 0 || -b - std::sqrt(disc) <= 0) return Behind(eye, dir);
        const TVec3 p = Add(eye, Mul(dir, -b - std::sqrt(disc)));
        const TVec3 n = Normalize(Sub(p, Sphere->Move));
        const TPreviewMaterial &m = Scene.MaterialOf(TPreviewMaterialSlot::Preview);
        const TVec3 l = Normalize(Sub(Light ? Light->Move : TVec3{0, 0, 10}, p));
        // `dir` runs away from the eye, so subtracting it gives the half-way vector between light
        // and viewer that the highlight is measured against.
        const TVec3 h = Normalize(Sub(l, dir));
        const float lambert = std::max(0.0f, Dot(n, l));
        const float highlight = m.SpecLevel * std::pow(std::max(0.0f, Dot(n, h)), std::max(1.0f, m.Glossiness));
        // Longitude maps to u in 0 to 2 and latitude to v in 0 to 4, the same repeats as the
        // sphere's TexCoords. Rounding can push n[2] slightly beyond 1, where asin would return
        // NaN, hence the clamp.
        const float u = (std::atan2(n[1], n[0]) + Pi) / Pi, v = (std::asin(std::clamp(n[2], -1.0f, 1.0f)) + Pi / 2) / Pi * 4;
        const TVec3 texel = Sample(m.Texture, u, v);
        TVec3 colour;
        for (int k = 0; k < 3; ++k)
            colour[size_t(k)] = m.Diffuse[size_t(k)] * texel[size_t(k)] * (0.15f + 0.85f * lambert) + m.Specular[size_t(k)] * highlight +
                                m.Emission[size_t(k)];
        const float t = std::clamp(m.Transparency, 0.0f, 1.0f);
        // What lies behind is seen along the unbent ray from the front hit point, without
        // refraction or the sphere's far side. At t = 0.3 the surface keeps 70 per cent of its
        // colour.
        if (t > 0) colour = Add(Mul(colour, 1 - t), Mul(Behind(p, dir), t));
        return colour;
    }
};
}

// Returns the first exact match. The pointer holds only until Objects is next changed.
const TPreviewObject *TMaterialPreviewScene::Find(const QString &name) const
{
    for (const TPreviewObject &o : Objects)
        if (o.Name == name) return &o;
    return nullptr;
}

QImage PreviewFloorPicture()
{
    QImage picture(128, 128, QImage::Format_RGB32);
    // Squares of 16 pixels, eight to a side; the one at the top left has an even sum and is dark.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) picture.setPixel(x, y, ((x / 16 + y / 16) % 2) ? qRgb(200, 200, 200) : qRgb(90, 90, 110));
    return picture;
}

QImage PreviewBackdropPicture()
{
    QImage picture(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y) {
        // Grey rises from 150 on the top line to 213 on the bottom one, with blue 20 higher
        // throughout.
        const int g = 150 + y / 2;
        for (int x = 0; x < 128; ++x) picture.setPixel(x, y, qRgb(g, g, std::min(255, g + 20)));
    }
    return picture;
}

TMaterialPreviewScene BuildMaterialPreviewScene(const TPreviewControls &controls)
{
    TMaterialPreviewScene s;
    TPreviewObject sphere;
    sphere.Name = QStringLiteral("preview sphere");
    sphere.Kind = TPreviewObject::Sphere;
    sphere.Sweep = 2 * Pi;
    sphere.StartAngle = -Pi / 2;
    sphere.StopAngle = Pi / 2;
    sphere.Scale = 2;
    // With scale 2 the sphere's lowest point is at z -3.6, just above the floor at -3.65. Moving
    // or resizing one means adjusting the other.
    sphere.Move = {0, 0, -1.6f};
    sphere.TexCoords = {{0, 0}, {0, 4}, {2, 0}, {2, 4}};
    sphere.Flag1 = 1;
    sphere.Flag2 = 1;
    sphere.Flag3 = 0;
    sphere.Material = TPreviewMaterialSlot::Preview;
    s.Objects.push_back(sphere);

    TPreviewObject light;
    light.Name = QStringLiteral("light");
    light.Kind = TPreviewObject::Sphere;
    light.Scale = 1;
    light.Move = {3, 6, 2};
    light.Flag1 = 0;
    light.Light = true;
    light.Material = TPreviewMaterialSlot::Light;
    s.Objects.push_back(light);

    TPreviewObject floor = Board(QStringLiteral("floor"), {{-20, -20, -3.65f}, {20, -20, -3.65f}, {-20, 20, -3.65f}, {20, 20, -3.65f}}, false, 1);
    floor.Material = TPreviewMaterialSlot::Floor;
    s.Objects.push_back(floor);
    s.Objects.push_back(Board(QStringLiteral("board y -30"), {{-50, -30, -50}, {50, -30, -50}, {-50, -30, 50}, {50, -30, 50}}, true, 0));
    s.Objects.push_back(Board(QStringLiteral("board y 20"), {{-100, 20, -100}, {100, 20, -100}, {-100, 20, 100}, {100, 20, 100}}, false, 1));
    s.Objects.push_back(Board(QStringLiteral("board x -35"), {{-35, -60, -60}, {-35, 60, -60}, {-35, -60, 60}, {-35, 60, 60}}, false, 1));
    TPreviewObject right = Board(QStringLiteral("board x 35"), {{35, -60, -60}, {35, 60, -60}, {35, -60, 60}, {35, 60, 60}}, true, 1);
    right.TextureTriangles = {{0, 1, 2}, {1, 3, 2}};
    s.Objects.push_back(right);
    s.Objects.push_back(Board(QStringLiteral("board z 32"), {{-60, -60, 32}, {60, -60, 32}, {-60, 60, 32}, {60, 60, 32}}, true, 1));
    s.LinkOrder = {7, 6, 5, 4, 3, 2, 1, 0};

    // One entry per TPreviewMaterialSlot value. MaterialOf indexes without a check, so a new slot
    // needs a larger size here.
    s.Materials.resize(4);
    s.Materials[size_t(TPreviewMaterialSlot::Preview)] = PreviewMaterial(controls);
    TPreviewMaterial &lamp = s.Materials[size_t(TPreviewMaterialSlot::Light)];
    lamp.Emission = {1, 0, 0};
    lamp.Diffuse = {1, -1, 0.1f};
    lamp.Mirror = 0.2f;
    lamp.Transparency = 1;
    lamp.Transmission = {1, 1};
    s.Materials[size_t(TPreviewMaterialSlot::Floor)] = SurfaceMaterial(FloorTexture(), {1, 1, 1});
    s.Materials[size_t(TPreviewMaterialSlot::Backdrop)] = SurfaceMaterial(BackdropTexture(), {0, 0, 0});
    // Full height of the view plane at distance 1: half an angle of about 45 degrees to each side
    // gives nearly 2.
    s.ViewFactor = 2 * std::tan(double(0.785f));
    return s;
}

QImage RenderPreviewStandIn(const TMaterialPreviewScene &scene, const std::function<bool()> &stopRequested)
{
    QImage picture(scene.Width, scene.Height, QImage::Format_RGB32);
    // Rows are drawn from the bottom line upwards, so a picture stopped early stays white at the
    // top.
    picture.fill(Qt::white);
    const TStandIn tracer{scene};
    const TVec3 d = Normalize(Sub(scene.Target, scene.Eye));
    // Removes from Up its part along the view direction, so that the picture's axes are square to
    // each other even for a tilted camera. In the built scene d is -y and u is +z, which makes r
    // point to -x.
    const TVec3 u = Normalize(Sub(scene.Up, Mul(d, Dot(scene.Up, d))));
    const TVec3 r = Cross(d, u);
    const float a = float(scene.ViewFactor / 2);
    for (int i = 0; i < scene.Height; ++i) {
        if (stopRequested && stopRequested()) break;
        for (int j = 0; j < scene.Width; ++j) {
            // Both offsets run from -a to just under +a: row 0 gives -a and row 64 of 128 gives 0,
            // the middle of the view.
            const float fu = 2 * a * float(i) / float(scene.Height) - a, fr = 2 * a * float(j) / float(scene.Width) - a;
            const TVec3 dir = Add(d, Add(Mul(u, fu), Mul(r, fr)));
            const TVec3 c = tracer.Trace(scene.Eye, dir);
            const auto byte = [](float v) { return std::clamp(int(v * 255), 0, 255); };
            // Row 0 looks down: the picture's lines run from the top.
            picture.setPixel(j, scene.Height - 1 - i, qRgb(byte(c[0]), byte(c[1]), byte(c[2])));
        }
    }
    return picture;
}

TMaterialPreviewRenderer &MaterialPreviewRenderer()
{
    static TMaterialPreviewRenderer renderer = &TraceMaterialPreview;
    return renderer;
}

QImage RenderMaterialPreview(const TPreviewControls &controls, const std::function<bool()> &stopRequested)
{
    TMaterialPreviewRenderer &renderer = MaterialPreviewRenderer();
    // Calling an empty std::function would throw, so the tracer is put back, and it stays
    // installed for later calls.
    if (!renderer) renderer = &TraceMaterialPreview;
    return renderer(BuildMaterialPreviewScene(controls), stopRequested);
}

// Values outside 0 to 1 are clamped after truncation, so 0.5 gives 127 and 1.2 gives 255.
int ColourChannel(float v) { return std::clamp(int(v * 255), 0, 255); }

}

#include <QDir>
#include <QFileInfo>

namespace Catalogue {
bool IsInsideFolder(const QString &file, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    // Canonical paths have links and ".." resolved, and they are empty for a path that does not
    // exist. A file not yet written therefore counts as outside.
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty()) return false;
    // A root folder already ends in a separator; adding a second would match nothing.
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalFile.startsWith(prefix, Qt::CaseInsensitive);
}
}
