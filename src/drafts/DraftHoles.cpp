/*
 * Turns a fitting's hole into a line in world axes, cuts it to the object and words its callout.
 * MakeHoleLine gives the line, CollectHoleDepths measures the object's parts from its start, and
 * ClipHole uses those ranges, so they must come from the same, still uncut hole. Lengths are in
 * metres: the callout multiplies them by 1000 to show millimetres.
 */
#include "drafts/DraftHoles.h"

#include "dimensions/DimMath.h"
#include "dimensions/SizeNote.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Drafts {

using namespace Dimensions;

D3DVECTOR THoleFurniture::End() const { return Add(Start, Scale(Depth, Direction)); }

namespace {
// A row vector times the upper 3x3 part, without translation; the result is not normalised, so a
// scaling matrix scales a direction too.
D3DVECTOR Turned(const D3DVECTOR &v, const D3DMATRIX &m)
{
    return Vec(double(v.x) * m._11 + double(v.y) * m._21 + double(v.z) * m._31, double(v.x) * m._12 + double(v.y) * m._22 + double(v.z) * m._32,
               double(v.x) * m._13 + double(v.y) * m._23 + double(v.z) * m._33);
}
D3DVECTOR Placed(const D3DVECTOR &p, const D3DMATRIX &m) { return Add(Turned(p, m), Vec(m._41, m._42, m._43)); }

// One node: a leaf's extent, or those of a group's children in their order.
void NodeDepths(CFurnitureNode *node, const THoleFurniture &hole, std::vector<TDepthRange> &out)
{
    // IsChild() marks a leaf here; any other node counts as a group and only its children are
    // measured.
    if (!node->IsChild()) {
        for (CFurnitureNode *c = node->GetChild(); c; c = c->GetNext()) NodeDepths(c, hole, out);
        return;
    }
    CFurnitureBrush *brush = node->GetData();
    if (!brush || !brush->pData) return;
    const D3DMATRIX &world = node->GetAbout()->m_mWorld;
    // Crossed start values: a leaf without vertices keeps lo above hi and adds no range.
    double lo = 1e30, hi = -1e30;
    for (const Obj &part : brush->pData->parts)
        for (int32_t i = 0; i < part.VertexCount(); ++i) {
            const ObjVertex v = part.vertices[size_t(i)];
            // Signed distance from the hole's start along its direction, negative behind the
            // start; a true length only while Direction has unit length.
            const double t = Dot(Sub(Placed({v.x, v.y, v.z}, world), hole.Start), hole.Direction);
            lo = std::min(lo, t), hi = std::max(hi, t);
        }
    if (lo <= hi) out.push_back({lo, hi});
}
}

// Must skip the same leaves as NodeDepths, or the count and the ranges no longer agree.
std::size_t HoleDepthPartCount(CFurnitureNode *object)
{
    if (!object) return 0;
    if (!object->IsChild()) {
        std::size_t n = 0;
        for (CFurnitureNode *c = object->GetChild(); c; c = c->GetNext()) n += HoleDepthPartCount(c);
        return n;
    }
    const CFurnitureBrush *brush = object->GetData();
    if (!brush || !brush->pData) return 0;
    for (const Obj &part : brush->pData->parts)
        if (part.VertexCount() > 0) return 1;
    return 0;
}

THoleFurniture MakeHoleLine(const TFittingHole &hole)
{
    THoleFurniture h;
    // Removal shifts the start in the model's frame, so this comes before World is applied.
    h.Start = Add(hole.Point, Scale(hole.Removal, hole.Direction));
    h.Direction = Turned(hole.Direction, hole.World);
    h.Start = Placed(h.Start, hole.World);
    h.Diameter = hole.Diameter;
    h.Depth = hole.Length;
    return h;
}

std::vector<TDepthRange> CollectHoleDepths(CFurnitureNode *object, const THoleFurniture &hole)
{
    std::vector<TDepthRange> out;
    if (!object) return out;
    NodeDepths(object, hole, out);
    return out;
}

void GetHoleBounds(const THoleFurniture &hole, D3DVECTOR &min, D3DVECTOR &max)
{
    const D3DVECTOR end = hole.End();
    min = {std::min(hole.Start.x, end.x), std::min(hole.Start.y, end.y), std::min(hole.Start.z, end.z)};
    max = {std::max(hole.Start.x, end.x), std::max(hole.Start.y, end.y), std::max(hole.Start.z, end.z)};
}

bool ClipHole(THoleFurniture &hole, const D3DVECTOR &boxMin, const D3DVECTOR &boxMax, const std::vector<TDepthRange> &parts,
              const D3DMATRIX *placement)
{
    D3DVECTOR holeMin, holeMax;
    GetHoleBounds(hole, holeMin, holeMax);
    const float lo[3] = {holeMin.x, holeMin.y, holeMin.z}, hi[3] = {holeMax.x, holeMax.y, holeMax.z};
    const float bmin[3] = {boxMin.x, boxMin.y, boxMin.z}, bmax[3] = {boxMax.x, boxMax.y, boxMax.z};
    // The hole must reach 0.001 into the box on each axis: with a box from 0 to 0.016, a hole
    // ending at 0.0005 is dropped.
    for (int i = 0; i < 3; ++i)
        if (bmin[i] + 0.001 > hi[i] || bmax[i] - 0.001 < lo[i]) return false;
    if (parts.size() == 1) {
        const TDepthRange &p = parts.front();
        if (p.Exit < 0 || p.Entry > hole.Depth) return false;
        // The exit is cut first, while it still counts from the old start: depth 0.05 and a part
        // from 0.01 to 0.026 give 0.026, then the start moves by 0.01 and 0.016 remains.
        if (p.Exit < hole.Depth) hole.Depth = p.Exit;
        if (p.Entry > 0) {
            hole.Start = Add(hole.Start, Scale(p.Entry, hole.Direction));
            hole.Depth -= p.Entry;
        }
    }
    if (placement) {
        hole.Start = Placed(hole.Start, *placement);
        hole.Direction = Turned(hole.Direction, *placement);
    }
    return std::fabs(hole.Depth) >= 0.001;
}

bool HoleFacesViewer(const THoleFurniture &hole, const D3DVECTOR &v, double top, bool panel)
{
    if (!panel) return true;
    const double c = Cosine(hole.Direction, v), at = Dot(hole.Start, v);
    // Drilled toward the viewer, the hole's end must reach `top`; drilled away, its start must.
    // With top 0.016, start 0 and depth 0.012 toward the viewer, h is -0.004 and the hole is
    // hidden. Slanting and sideways holes get 0 and pass.
    const double h = c > 0.99 ? at + hole.Depth - top : c < -0.99 ? at - top : 0;
    return !(h < 0 && std::fabs(h) > 0.0001);
}

void HoleNoteLines(const std::vector<THoleFurniture> &holes, int index, QString &upper, QString &lower)
{
    const THoleFurniture &me = holes[size_t(index)];
    // The hole itself is counted too, so a single hole reads 1.
    const auto count = std::count_if(holes.begin(), holes.end(), [&me](const THoleFurniture &h) {
        return std::fabs(h.Depth - me.Depth) < 0.0005 && std::fabs(h.Diameter - me.Diameter) < 0.0005;
    });
    const QLocale locale;
    upper = locale.toString(me.Diameter * 1000, 'f', 1) + QLatin1Char('x') + locale.toString(me.Depth * 1000, 'f', 1);
    lower = QString::number(count) + TranslateText(QStringLiteral(" отв."));
}

void MakeHoleNoteText(TSizeNote &note, const std::vector<THoleFurniture> &holes, int index)
{
    if (index < 0 || size_t(index) >= holes.size() || note.Texts.size() < 2) return;
    QString upper, lower;
    HoleNoteLines(holes, index, upper, lower);
    TText3D &a = *note.Texts[0], &b = *note.Texts[1];
    a.DeleteText(0, a.GetLength());
    b.DeleteText(0, b.GetLength());
    // The diameter sign in the symbol face, the line in the text's own format.
    TLogFontPlus format = a.InputFormat;
    if (!a.FormatAt(0, format)) format = a.InputFormat;
    TLogFontPlus symbol = format;
    symbol.SetFaceName(QStringLiteral("Symbol"));
    a.InsertText(TranslateText(QString(QChar(0xC6))), 0, &symbol);
    a.InsertText(upper, 1, &format);
    b.InsertText(lower, 0, &format);
    a.Visible = b.Visible = true;
}

}
