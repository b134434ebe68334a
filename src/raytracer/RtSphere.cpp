/*
 * Turns keyword text into the parameters of a partial unit sphere and a parallelogram, and answers
 * ray queries against both. The byte view feeds the tokenizer, whose text goes to the number and
 * angle parsers once a ReadParameter method has matched its keyword. The sphere is solved in
 * object space, where its radius is 1, and the hit is carried back through toWorld and
 * normalTransform; the parallelogram is solved in world space. Parallelogram::Prepare has to run
 * between setting base or edges and tracing, as reading them leaves the normal alone.
 */
#include "RtSphere.h"

#include "RtShared.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

int Cfile::Read(char *buffer, int n)
{
    // Clamped to what remains: with size 10 and position 8, asking for 4 bytes gives 2, and the
    // next call gives 0. A negative n gives 0 too.
    const int count = std::max(0, std::min(n, size - position));
    if (count > 0)
        std::memcpy(buffer, data + position, size_t(count));
    position += count;
    atEnd = count == 0;
    return count;
}

namespace {
bool IsSeparator(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '(' || c == ')' || c == ',' || c == ':' ||
           c == ';' || c == '=';
}
}

int ReadToken(char *buffer, int size, Cfile &reader)
{
    int length = 0;
    auto put = [&](char c) {
        // One byte stays reserved for the terminator. The excess of a long token is still
        // consumed, so the next call begins at the next token and not inside this one.
        if (length < size - 1)
            buffer[length++] = c;
    };
    char c = 0;
    for (;;) {
        length = 0;
        do {
            if (reader.Read(&c, 1) == 0) {
                if (size > 0)
                    buffer[0] = 0;
                return 0;
            }
        } while (IsSeparator(c));
        // Quotes let separators into a token, so "a b" is one token; a line end closes a quote
        // left open.
        if (c == '"') {
            while (reader.Read(&c, 1) == 1 && c != '"' && c != '\r' && c != '\n')
                put(c);
        } else {
            put(c);
            while (reader.Read(&c, 1) == 1 && !IsSeparator(c))
                put(c);
        }
        if (length > 0 && buffer[0] == '!') {
            // A comment: the rest of its line goes.
            while (c != '\r' && c != '\n' && reader.Read(&c, 1) == 1) {
            }
            // c still holds the byte that ended the token, so a comment mark directly before a
            // line end does not swallow the following line.
            continue;
        }
        // A NUL byte inside the token ends it for every reader of the text: the length says so too.
        length = int(std::find(buffer, buffer + length, '\0') - buffer);
        if (size > 0)
            buffer[length] = 0;
        return length;
    }
}

float ReadNumber(const char *token)
{
    const char *p = token;
    // from_chars takes a minus sign but not a plus, so the plus is stepped over here.
    if (*p == '+')
        ++p;
    float value = 0;
    const char *end = p + std::strlen(p);
    // Independent of the locale: the decimal mark is a point. Where nothing can be parsed, value
    // keeps its 0.
    std::from_chars(p, end, value, std::chars_format::general);
    return value;
}

float ReadAngle(const char *token)
{
    const size_t n = std::strlen(token);
    // The cast matters where char is signed: 0xB0 would be negative there and the comparison would
    // fail. "90" with the sign gives about 1.5708.
    if (n > 0 && static_cast<unsigned char>(token[n - 1]) == 0xB0) {
        std::string bare(token, n - 1);
        return ReadNumber(bare.c_str()) * 0.017453292f;
    }
    return ReadNumber(token);
}

namespace {
bool Keyword(const char *keyword, const char *name)
{
    return strcasecmp(keyword, name) == 0;
}

Vector3 ReadTriple(Cfile &reader)
{
    char token[64];
    float v[3];
    for (float &x : v) {
        // At the end of the text the token is empty, so missing numbers become 0.
        ReadToken(token, int(sizeof token), reader);
        x = ReadNumber(token);
    }
    return {v[0], v[1], v[2]};
}

float Longitude(Vector3 p)
{
    float lon;
    // atan covers only half a turn, so the quadrant is restored below: (-1, 1) gives -0.785 +
    // 3.142 = 2.356, and (1, -1) gives -0.785 + 6.283 = 5.498. Near x = 0 the division is avoided
    // and the sign of y decides.
    if (std::fabs(p.x) > 0.0001f)
        lon = std::atan(p.y / p.x);
    else
        lon = p.y >= 0 ? 1.5707963f : 4.712389f;
    if (p.x < -0.0001f)
        lon += 3.1415927f;
    if (lon < 0)
        lon += 6.2831855f;
    return lon;
}

// Rounding can push z slightly past 1, where asin would give NaN.
float Latitude(Vector3 p) { return std::asin(std::clamp(p.z, -1.0f, 1.0f)); }

// Texture coordinates blended from the four corners: corner 3 at s = t = 1, sFarOnly at s = 1
// and t = 0, tFarOnly at s = 0 and t = 1, corner 0 at s = t = 0; the plain (u, v) without corners.
void SetTexture(HitRecord &h, const Vector3 *k, float s, float t, int sFarOnly, int tFarOnly, float u, float v)
{
    if (!k) {
        h.texU = u;
        h.texV = v;
        return;
    }
    const Vector3 a = k[3], b = k[sFarOnly], c = k[tFarOnly], d = k[0];
    h.texU = BilinearBlend(s, t, a.x, b.x, c.x, d.x);
    h.texV = BilinearBlend(s, t, a.y, b.y, c.y, d.y);
}
}

float Sphere::Intersect(Vector3 direction, Vector3 origin, TTraceState &ts)
{
    if (visible == 0)
        return -1;
    const Vector3 o = toObject.Point(origin);
    const Vector3 d = toObject.Direction(direction);
    // The quadratic is a·t² + 2b·t + c = 0, with the 2 cancelled from the roots. d is not
    // normalised after the transform, so that t remains the distance along the world ray. From (0,
    // 0, -3) along +z without a transform: a = 1, b = -3, c = 8, disc = 1, roots 2 and 4.
    const float a = Dot(d, d), b = Dot(d, o), c = Dot(o, o) - 1;
    const float disc = b * b - a * c;
    // Written negated so that a NaN counts as a miss, as does a ray that only touches the sphere.
    if (!(disc > 0))
        return -1;
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / a, t2 = (root - b) / a;
    float t;
    float lat = 0, lon = 0;
    if (angle == 0) {
        if (t1 >= t2)
            t = t2 > 0.001f ? t2 : t1;
        else
            t = t1 > 0.001f ? t1 : t2;
        const Vector3 p = o + t * d;
        lat = Latitude(p);
        lon = Longitude(p);
    } else {
        const Vector3 p1 = o + t1 * d, p2 = o + t2 * d;
        const float lat1 = Latitude(p1), lon1 = Longitude(p1), lat2 = Latitude(p2), lon2 = Longitude(p2);
        // Each root is checked by itself, so a ray through the cut-away part can meet the far side
        // from within. With angle at half a turn, a ray from (0, -3, 0) along +y drops root 2
        // (longitude 4.712) and takes root 4 (longitude 1.571).
        const bool valid1 = start <= lat1 && lat1 <= stop && lon1 <= angle;
        const bool valid2 = start <= lat2 && lat2 <= stop && lon2 <= angle;
        bool first;
        if (!valid1 && !valid2)
            return -1;
        if (valid1 != valid2)
            first = valid1;
        else if (t1 >= t2)
            first = t2 <= 0.001f;
        else
            first = t1 > 0.001f;
        t = first ? t1 : t2;
        lat = first ? lat1 : lat2;
        lon = first ? lon1 : lon2;
    }
    const Vector3 p = o + t * d;
    HitRecord &h = ts.CurrentHit;
    h.surfaceU = lat;
    h.surfaceV = lon;
    h.distance = t;
    // On a unit sphere about the origin, the point is its own normal.
    h.normal = Normalized(normalTransform.Point(p));
    h.point = toWorld.Point(p);
    const float span = angle == 0 ? 6.2831855f : angle;
    const float fLat = (lat - start) / (stop - start), fLon = lon / span;
    // Corners c0 at (start, longitude 0), c1 at (start, angle), c2 at (stop, 0), c3 at (stop, angle).
    SetTexture(h, texCoords, fLat, fLon, 2, 1, fLon, fLat);
    return t;
}

Vector3 Sphere::PointAt(float u, float v)
{
    return {std::cos(v) * std::cos(u), std::sin(v) * std::cos(u), std::sin(u)};
}

int Sphere::ReadParameter(const char *keyword, Cfile &reader)
{
    char token[64];
    const bool isAngle = Keyword(keyword, "Angle"), isStart = Keyword(keyword, "Start"), isStop = Keyword(keyword, "Stop");
    if (!isAngle && !isStart && !isStop)
        return 1;
    ReadToken(token, int(sizeof token), reader);
    if (isAngle) {
        angle = token[0] ? ReadAngle(token) : 0;
        return 0;
    }
    (isStart ? start : stop) = ReadNumber(token);
    // Latitude limits are tested only in the partial branch of Intersect, so a limit read while
    // angle is 0 switches to a full turn of longitudes. A stop of 0 alone then gives the lower
    // half.
    if (angle == 0)
        angle = 6.2831855f;
    return 0;
}

void Sphere::ExtendBounds(Vector3 &min, Vector3 &max) { ExtendLocalBox(min, max); }

void Sphere::ExtendLocalBox(Vector3 &min, Vector3 &max) const
{
    min = max = toWorld.Point({-1, -1, -1});
    for (int corner = 1; corner < 8; ++corner) {
        // The bits of corner pick the signs: 5 is binary 101 and gives (1, -1, 1).
        const Vector3 p = toWorld.Point({corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f});
        GrowBox(min, max, p.x, p.y, p.z);
    }
}

void Parallelogram::Prepare()
{
    normal = Normalized(Cross(edge1, edge2));
    solver.Choose(edge1, edge2);
}

float Parallelogram::Intersect(Vector3 direction, Vector3 origin, TTraceState &ts)
{
    const float dn = Dot(normal, direction);
    // The ray runs parallel to the plane, or the normal is zero because an edge is.
    if (dn == 0)
        return -1;
    const float t = Dot(normal, base - origin) / dn;
    if (!(t > 0))
        return -1;
    const Vector3 p = origin + t * direction;
    float a, b;
    solver.Solve(p - base, edge1, edge2, a, b);
    if (!(a >= 0 && a <= 1 && b >= 0 && b <= 1))
        return -1;
    HitRecord &h = ts.CurrentHit;
    h.distance = t;
    h.point = p;
    h.normal = normal;
    h.surfaceU = a;
    h.surfaceV = b;
    // Corners c0 at base, c1 at base + edge1, c2 at base + edge2, c3 at the far corner.
    SetTexture(h, texCoords, a, b, 1, 2, a, b);
    return t;
}

Vector3 Parallelogram::SamplePoint(TTraceState &ts)
{
    // The draws advance the thread's sequence, so their order is part of the result: 0.25 then 0.5
    // gives base + 0.5·edge1 + 0.25·edge2.
    const float r1 = NextRandom(ts.RandomValue);
    const float r2 = NextRandom(ts.RandomValue);
    return base + r2 * edge1 + r1 * edge2;
}

int Parallelogram::ReadParameter(const char *keyword, Cfile &reader)
{
    Vector3 *target = Keyword(keyword, "Base") ? &base : Keyword(keyword, "Edge1") ? &edge1 : Keyword(keyword, "Edge2") ? &edge2 : nullptr;
    if (!target)
        return 1;
    *target = ReadTriple(reader);
    return 0;
}

void Parallelogram::ExtendBounds(Vector3 &min, Vector3 &max)
{
    min = max = base;
    for (Vector3 p : {base + edge1, base + edge2, base + edge1 + edge2})
        GrowBox(min, max, p.x, p.y, p.z);
}
