/*
 * Collects an outline and its holes as closed contours in one point list, has the base class
 * triangulate them, and copies points and triangles out. Call SetContour first, since it clears
 * everything, then AddHole, Triangulate and the getters.
 */
#include "geometry/Triangulation.h"

using Triangulate::Vect2D;

void MWTriangulation::AppendContour(const std::vector<FPOINT> &contour)
{
    if (contour.empty())
        return; // nothing to close
    for (const FPOINT &p : contour)
        Points.emplace_back(p.x, p.y);
    Points.emplace_back(contour.front().x, contour.front().y);
    // The closing point counts too: a square adds 5 points and a size of 5.
    ContourSizes.push_back(std::int32_t(contour.size() + 1));
}

void MWTriangulation::SetContour(const std::vector<FPOINT> &contour)
{
    Points.clear();
    ContourSizes.clear();
    Triangles.clear();
    AppendContour(contour);
}

void MWTriangulation::AddHole(const std::vector<FPOINT> &hole)
{
    AppendContour(hole);
}

bool MWTriangulation::Triangulate()
{
    // The qualified name reaches the base method; unqualified, this would call itself without end.
    return HPolygon::Triangulate();
}

void MWTriangulation::GetPoints(std::vector<FPOINT> &out) const
{
    out.clear();
    out.reserve(Points.size());
    for (const Vect2D &p : Points)
        out.push_back({float(p.X()), float(p.Y())});
}

void MWTriangulation::GetTriangles(std::vector<Triangle> &out) const
{
    out.clear();
    out.reserve(Triangles.size());
    for (const Triangulate::HTri &t : Triangles)
        out.push_back({{t.Index[0], t.Index[1], t.Index[2]}});
}
