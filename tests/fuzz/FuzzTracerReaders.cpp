// Fuzz entries of the ray tracer's readers: the background and fog payload, AVI clips, the
// keyword text of the analytic primitives and the primitives read from it. They need the tracer
// alone, so that one of them is cheap to build with every test run.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "raytracer/MovieFile.h"
#include "raytracer/RenderEnvironment.h"
#include "raytracer/RtSphere.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using InfoFurniture::TMemoryCursor;

namespace Fuzz {

// Background and fog: a refused payload changes nothing; one that was read is written back as read.
void AmbientChunk(const uint8_t *data, std::size_t size)
{
    TRenderEnvironment env;
    const TRenderEnvironment fresh;
    auto cursor = TMemoryCursor::ForRead(data, size);
    try {
        env.Read(cursor, uint32_t(size));
    } catch (const NkDamagedData &) {
        if (env.Size() != fresh.Size() || env.BackColour != fresh.BackColour || env.PictureName != fresh.PictureName)
            Finding("a refused background changed the values");
        return;
    }
    QByteArray out(env.Size(), '\0');
    auto writer = TMemoryCursor::ForWrite(out);
    env.Write(writer);
    if (out != QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))) Finding("a background read is not written back as read");
    // Changed in the dialog, it is written anew: its picture's name stays the bytes it was.
    env.Touch();
    QByteArray anew(env.Size(), '\0');
    auto again = TMemoryCursor::ForWrite(anew);
    env.Write(again);
    if (anew != QByteArray(reinterpret_cast<const char *>(data), anew.size())) Finding("a background written anew changes its bytes");
}

void MovieClip(const uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool raw : {false, true}) {
        MovieFile::TClip clip;
        if (!MovieFile::ReadClip(bytes, clip, raw)) continue;
        if (clip.Frames.empty()) Finding("a clip read without frames");
        for (const QImage &frame : clip.Frames)
            if (frame.isNull()) Finding("a clip frame read as nothing");
        MovieFile::TClip one;
        if (MovieFile::ReadClip(bytes, one, raw, 0) && one.Frames.size() > clip.Frames.size())
            Finding("one frame asked for, more read");
    }
}

void KeywordTokens(const uint8_t *data, std::size_t size)
{
    // Every buffer size: a token is cut to it, NUL-terminated, and nothing past it is written.
    for (const int bufferSize : {1, 2, 7, 80}) {
        Cfile reader;
        reader.data = reinterpret_cast<const char *>(data);
        reader.size = int32_t(std::min<std::size_t>(size, 1u << 20));
        std::vector<char> buffer(size_t(bufferSize) + 8, char(0x5A));
        for (int n = 0; n < 100000; ++n) {
            const int length = ReadToken(buffer.data(), bufferSize, reader);
            if (length < 0 || length >= bufferSize) Finding("a token longer than its buffer");
            if (buffer[size_t(length)] != 0 || int(std::strlen(buffer.data())) != length) Finding("a token not ended where its length says");
            for (size_t k = size_t(bufferSize); k < buffer.size(); ++k)
                if (buffer[k] != char(0x5A)) Finding("a token written past its buffer");
            (void)ReadNumber(buffer.data());
            (void)ReadAngle(buffer.data());
            if (length == 0) break;
        }
    }
}

namespace {
// A hit the tracer takes: at a positive distance with a point and a normal that are numbers;
// anything else must be a miss (negative).
void CheckHit(Surface &surface, Vector3 direction, Vector3 origin)
{
    TTraceState ts;
    const float t = surface.Intersect(direction, origin, ts);
    if (std::isnan(t)) Finding("a primitive's hit distance is no number");
    if (!(t > 0)) return;
    const HitRecord &h = ts.CurrentHit;
    for (float v : {h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z})
        if (std::isnan(v)) Finding("a primitive's hit is no number");
}

// Reads keyword and parameters as the scene text gives them, until the text ends.
void ReadPrimitive(Surface &surface, const uint8_t *data, std::size_t size)
{
    Cfile reader;
    reader.data = reinterpret_cast<const char *>(data);
    reader.size = int32_t(std::min<std::size_t>(size, 1u << 16));
    char keyword[64];
    for (int n = 0; n < 10000 && ReadToken(keyword, int(sizeof keyword), reader) > 0; ++n)
        surface.ReadParameter(keyword, reader);
}
}

// The keyword text of a sphere and of a parallelogram: whatever it sets, their bounds and hits
// are numbers or misses.
void SceneWords(const uint8_t *data, std::size_t size)
{
    const Vector3 rays[][2] = {{{0, 0, -1}, {0, 0, 5}}, {{1, 0, 0}, {-5, 0.2f, 0.1f}}, {{0.3f, -1, 0.2f}, {0, 4, 0}}};
    Sphere sphere;
    ReadPrimitive(sphere, data, size);
    Parallelogram flat;
    ReadPrimitive(flat, data, size);
    flat.Prepare();
    for (Surface *s : {static_cast<Surface *>(&sphere), static_cast<Surface *>(&flat)}) {
        Vector3 lo{}, hi{};
        s->ExtendBounds(lo, hi);
        for (const auto &ray : rays) CheckHit(*s, Normalized(ray[0]), ray[1]);
    }
}

}
