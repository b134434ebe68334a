#pragma once
// Character outlines for the 3D text: the closed contours of one glyph of a TrueType face,
// at 48 points on a 96 dpi screen (64 units to the em, y up, baseline 0), with every
// quadratic piece replaced by straight segments.
#include "geometry/Triangulation.h"  // FPOINT

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

inline bool SamePoint(const FPOINT &a, const FPOINT &b) { return a.x == b.x && a.y == b.y; }
// One contour as segments: entries 2k and 2k + 1 are the start and end of segment k; the
// last segment ends at the first one's start.
using VECTOR_FPOINT = std::vector<FPOINT>;
using MyLetter = std::vector<VECTOR_FPOINT>;

// 16.16 fixed point: the signed integer half plus the unsigned fraction / 65536.
float FixedToFloat(int32_t fixed);

// Appends n segments along the quadratic piece start-control-end; end becomes the curve's own
// point at t = 1, where the next piece starts.
void FlattenQSpline(VECTOR_FPOINT &contour, FPOINT start, FPOINT control, FPOINT &end, int segments);

struct GlyphFont {
    QString family;
    bool bold = false;
    bool italic = false;
};

// Families of the TrueType faces fontconfig knows and FreeType opens, sorted.
QStringList TrueTypeFamilies();
// The listed family fontconfig finds closest to `family` ("" when there is none).
QString BestTrueTypeFamily(const QString &family);

// Appends the outline of one cp1251 character; false (nothing appended) when the face has no
// outline for it.
bool BuildLetter(const GlyphFont &font, unsigned char code, int segments, std::vector<MyLetter> &letters);
