#pragma once
// What the fitting settings editor computes without its controls: the fitting type code of a
// row, the names it lists holes and segments under, a hole drilled from its other end, the
// angle between a corner fitting's base holes, parameter values typed as text, and the apply
// of an edited fitting (row, holes, data block) as one catalogue transaction.
#include "catalogue/FurnitureData.h"

#include <QString>
#include <cstdint>
#include <vector>

class TInfoFigure;

namespace Catalogue {

class TDBATableBase;

namespace FurnitureSettings {

// The fitting type codes the editor offers (eleven names; rows give only 0 to 4).
enum TETypeFurniture : uint8_t {
    tfFacial = 0,
    tfTie = 1,
    tfCorner = 2,
    tfHinged = 3,
    tfGuide = 4,
    tfCoupeRoller = 5,
    tfCoupeGuide = 6,
    tfCoupeFrame = 7,
    tfCoupeBeam = 8,
    tfCoupeInsert = 9,
    tfCornerHinge = 10,
    tfCount = 11
};

// The translated name of a code; empty for codes past the table.
QString TypeFurnitureName(int code);
// The code of a row's Type and TypeFurn; raises the broken condition "_rfFurniture" without a row.
int GetTypeFurniture(const TDBRowFurniture *row);
// Codes 0 to 4 set Type and TypeFurn (changed columns only); other codes change nothing.
void SetTypeFurniture(TDBRowFurniture *row, int code);

// "Отверстие N" (1-based, translated) and "Сегмент N" (the segment's number + 1).
QString HoleName(int position);
QString SegmentName(const TDBRowFurniture::TSegment &segment);

// The same drilled stretch, drilled from its other end.
void ReverseHole(TDBRowHoleFurniture &hole);
// A hole along a cutting cylinder: its first centre, unit direction, length and diameter.
void SetHoleFromCylinder(TDBRowHoleFurniture &hole, const double point[3], const double vector[3], double length,
                         double diameter);
// Whether the two holes' unit directions are perpendicular (absolute cosine below 0.001).
bool ArePerpendicular(const TDBRowHoleFurniture &face, const TDBRowHoleFurniture &edge);
// The angle from the face hole to the edge hole, radians: the angle between their directions,
// half a turn more when the edge hole lies ahead of the face hole; false (nothing computed)
// when the edge hole lies neither ahead of both nor behind both.
bool CornerAngle(const TDBRowHoleFurniture &face, const TDBRowHoleFurniture &edge, double &angle);
// Whole degrees of an angle in radians.
int WholeDegrees(double radians);

// A parameter value typed as text: optional sign and leading digits, 0 without digits, clamped
// to 32 bits.
int32_t ParameterValue(const QString &text);

// Whether the figure is one outline of four corners at right angles (a runner's base segment).
bool IsRectangleFigure(const TInfoFigure *figure);

// The holes of the fitting in table order.
std::vector<TDBRowHoleFurniture *> FittingHoles(TDBATableBase &holes, const TDBRowFurniture &row);

// Writes the fitting's holes, the row and its data block in one transaction of the catalogue:
// on failure nothing of them reaches the file, the rows keep their changes and the error passes on.
void ApplyFitting(TDBATableBase &holes, TDBATableBase &fittings, TDBRowFurniture &row, TDBRowFurniture::TData &data);

}
}
