/*
 * Computes what a fitting editor shows and changes, keeping no state between calls. The geometry
 * treats a hole as a point and a direction, with drilling that begins Removal along the direction
 * and runs for Length; small vector helpers serve both the hole and the outline tests. Edits go
 * through the row setters, and ApplyFitting is the step that stores the rows together with their
 * data block.
 */
#include "catalogue/FurnitureSettings.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/TableBase.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Catalogue::FurnitureSettings {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TVec {
    double x = 0, y = 0, z = 0;
};
TVec Of(const double v[3]) { return {v[0], v[1], v[2]}; }
double Dot(const TVec &a, const TVec &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec Unit(const TVec &v)
{
    const double n = std::sqrt(Dot(v, v));
    // A zero vector stays zero instead of dividing by zero; IsRectangleFigure relies on this to
    // notice edges without length.
    return n > 0 ? TVec{v.x / n, v.y / n, v.z / n} : TVec{};
}
TVec Along(const TVec &p, const TVec &v, double t) { return {p.x + t * v.x, p.y + t * v.y, p.z + t * v.z}; }

}

QString TypeFurnitureName(int code)
{
    // The code is the index, so the names must keep the order of TETypeFurniture.
    static const char *const names[tfCount] = {"Лицевая",
                                               "Крепежная : стяжка",
                                               "Крепежная : угловой",
                                               "Крепежная : навесная",
                                               "Ящики : направляющая",
                                               "Купе: ролик",
                                               "Купе: направляющая",
                                               "Купе: рамка",
                                               "Купе: средняя балка",
                                               "Купе: вкладыш",
                                               "Крепежная : угловая петля"};
    if (code < 0 || code >= tfCount) return QString();
    return TranslateText(QString::fromUtf8(names[code]));
}

int GetTypeFurniture(const TDBRowFurniture *row)
{
    NK_CHECK_TEXT(row, "_rfFurniture");
    if (row->Type == 1) return tfFacial;
    // The code is TypeFurn plus one, as 0 is taken by tfFacial: TypeFurn 3 gives 4, tfGuide.
    // Values outside 0 to 3 fall back to tfFacial.
    if (row->TypeFurn >= 0 && row->TypeFurn <= 3) return row->TypeFurn + 1;
    return tfFacial;
}

void SetTypeFurniture(TDBRowFurniture *row, int code)
{
    NK_CHECK_TEXT(row, "_rfFurniture");
    switch (code) {
    // TypeFurn is left as it stands, because GetTypeFurniture ignores it when Type is 1.
    case tfFacial: row->SetType(1); break;
    case tfTie:
    case tfCorner:
    case tfHinged:
    case tfGuide:
        row->SetType(0);
        row->SetTypeFurn(code - 1);
        break;
    default: break;
    }
}

QString HoleName(int position) { return TranslateText(QStringLiteral("Отверстие ")) + QString::number(position); }

QString SegmentName(const TDBRowFurniture::TSegment &segment)
{
    // Widened before adding one, so the largest 32-bit number does not overflow.
    return TranslateText(QStringLiteral("Сегмент")) + QLatin1Char(' ') + QString::number(int64_t(segment.Number) + 1);
}

void ReverseHole(TDBRowHoleFurniture &hole)
{
    // The new point lies Removal beyond the far end. With point 0, direction +1, Removal 2 and
    // Length 10 the drilling covers 2 to 12; the shift is 14, and from 14 with direction -1 it
    // covers 12 to 2. This needs a unit direction, and the points must be moved before the
    // direction is turned. A second call restores the hole.
    const double shift = 2 * hole.Removal + hole.Length;
    hole.SetPointX(hole.Point[0] + shift * hole.Vector[0]);
    hole.SetPointY(hole.Point[1] + shift * hole.Vector[1]);
    hole.SetPointZ(hole.Point[2] + shift * hole.Vector[2]);
    hole.SetVectorX(-hole.Vector[0]);
    hole.SetVectorY(-hole.Vector[1]);
    hole.SetVectorZ(-hole.Vector[2]);
}

void SetHoleFromCylinder(TDBRowHoleFurniture &hole, const double point[3], const double vector[3], double length,
                         double diameter)
{
    // Removal is not touched, so the hole keeps the one it had.
    hole.SetPointX(point[0]);
    hole.SetPointY(point[1]);
    hole.SetPointZ(point[2]);
    hole.SetVectorX(vector[0]);
    hole.SetVectorY(vector[1]);
    hole.SetVectorZ(vector[2]);
    hole.SetLength(length);
    hole.SetDiameter(diameter);
}

bool ArePerpendicular(const TDBRowHoleFurniture &face, const TDBRowHoleFurniture &edge)
{
    return std::abs(Dot(Unit(Of(face.Vector)), Unit(Of(edge.Vector)))) < 0.001;
}

bool CornerAngle(const TDBRowHoleFurniture &face, const TDBRowHoleFurniture &edge, double &angle)
{
    const TVec l = Unit(Of(face.Vector)), m = Unit(Of(edge.Vector));
    // The points compared are where the drilling starts, not the stored points.
    const TVec a0 = Along(Of(face.Point), l, face.Removal), b0 = Along(Of(edge.Point), m, edge.Removal);
    const TVec d = Unit({b0.x - a0.x, b0.y - a0.y, b0.z - a0.z});
    // a is positive when the edge start lies ahead of the face start along the face direction, b
    // when the face start lies ahead of the edge start along the edge direction. They must agree
    // in sign; coinciding starts give 0 and are refused, leaving `angle` unset.
    const double a = Dot(d, l), b = -Dot(d, m);
    if (!(a * b > 0)) return false;
    // Rounding may carry the cosine of unit vectors just past 1, where arccos has no value.
    angle = std::acos(std::clamp(Dot(l, m), -1.0, 1.0));
    // Arccos only reaches half a turn, so the side decides the rest. Face at the origin along +x
    // and edge at (1,1,0) along -y give a and b of about 0.71 and a cosine of 0: 90 degrees become
    // 270. With the edge at (-1,-1,0) both are negative and the angle stays 90.
    if (a > 0) angle += kPi;
    return true;
}

int WholeDegrees(double radians) { return static_cast<int>(std::lround(radians * 180.0 / kPi)); }

int32_t ParameterValue(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
    int64_t value = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // Capped at each digit so that long input cannot overflow 64 bits. The cap is one above
        // the 32-bit maximum, which lets "-2147483648" through exactly, while the same digits
        // without a sign are clamped to 2147483647 below.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool IsRectangleFigure(const TInfoFigure *figure)
{
    if (!figure || figure->FPolygons.size() != 1 || !figure->FInfoPlane || !figure->FInfoPlane->FInfoObj) return false;
    const TInfoObj *obj = figure->FInfoPlane->FInfoObj;
    const auto &loop = figure->FPolygons.front()->FNumVerts;
    std::vector<TVec> points;
    for (int32_t v : loop) {
        const D3DVECTOR p = obj->VertexPosition(v, false);
        points.push_back({p.x, p.y, p.z});
    }
    // A closed loop may repeat its first point at the end.
    const auto same = [](const TVec &a, const TVec &b) {
        const TVec d{a.x - b.x, a.y - b.y, a.z - b.z};
        return Dot(d, d) < 1e-12;
    };
    if (points.size() > 1 && same(points.front(), points.back())) points.pop_back();
    // The corners: points where the outline turns.
    std::vector<TVec> corners;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TVec &p = points[(i + n - 1) % n], &q = points[i], &r = points[(i + 1) % n];
        const TVec u = Unit({q.x - p.x, q.y - p.y, q.z - p.z}), w = Unit({r.x - q.x, r.y - q.y, r.z - q.z});
        if (Dot(u, u) == 0 || Dot(w, w) == 0) continue;
        // Points in the middle of a straight side are dropped, so a rectangle outlined with five
        // points still has four corners.
        if (Dot(u, w) < 1 - 1e-6) corners.push_back(q);
    }
    if (corners.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const TVec &p = corners[(i + 3) % 4], &q = corners[i], &r = corners[(i + 1) % 4];
        const TVec u = Unit({q.x - p.x, q.y - p.y, q.z - p.z}), w = Unit({r.x - q.x, r.y - q.y, r.z - q.z});
        // Four right angles also force the corners into one plane, so flatness needs no test of
        // its own.
        if (std::abs(Dot(u, w)) > 0.001) return false;
    }
    return true;
}

std::vector<TDBRowHoleFurniture *> FittingHoles(TDBATableBase &holes, const TDBRowFurniture &row)
{
    std::vector<TDBRowHoleFurniture *> out;
    for (unsigned i = 0; i < holes.Count(); ++i)
        if (auto *hole = dynamic_cast<TDBRowHoleFurniture *>(holes.AtBase(static_cast<int>(i))))
            if (hole->ParentIndex == row.Index || (hole->Parent == &row && row.IsNew)) out.push_back(hole);
    return out;
}

void ApplyFitting(TDBATableBase &holes, TDBATableBase &fittings, TDBRowFurniture &row, TDBRowFurniture::TData &data)
{
    // The row is posted in the same transaction as its block.
    row.IsModified = true;
    // SaveData raises an error when the row has no record, so for a new fitting the block can be
    // written only once the row itself is in the table.
    SaveTables({&holes, &fittings}, nullptr, [&] { row.SaveData(data); });
}

}
