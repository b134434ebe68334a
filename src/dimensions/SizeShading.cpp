/*
 * Paints a hatched or filled model face and a thick line along a model edge or rounded contour.
 * Both items keep node keys and vertex indices instead of coordinates, so their points are found
 * again in the base's tree. During placing, mouse moves pick from the base and the click hands
 * over to its NextSize. The shading resolves its contour at each use, while the line keeps
 * resolved points and a Valid flag that Resolve sets. For each item the size, write and read
 * methods describe one byte layout and must change together.
 */
#include "dimensions/SizeShading.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeRadial.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace Dimensions {

namespace {
// Styles of the list positions 0 to 6; later positions are the patterns, style = position.
constexpr int ShadingStyleAt[7] = {2, 1, 4, 3, 6, 5, 0};

// The low byte is red, so 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored and
// the result is opaque.
QColor ShadingColourOf(int32_t colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
}

// The seven built-in names go in first, so a pattern's index in Names is its index in Patterns
// plus 7. An empty or absent folder yields just those seven.
THatchTable THatchTable::Load(const QString &folder)
{
    THatchTable t;
    for (const char *name : {"Горизонтальная", "Вертикальная", "Наклонная справа налево", "Наклонная слева направо", "Клетка",
                             "Наклонная клетка", "Заливка цветом"})
        t.Names << TranslateText(QString::fromUtf8(name));
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return t;
    // The name order decides each picture's style number, and items store that number in their
    // records, so another sort order would give them other pictures.
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name)) {
        QImage image(f.filePath());
        // Skipping an unreadable picture before its name is added keeps Names and Patterns in
        // step.
        if (image.isNull()) continue;
        const QString name = f.fileName();
        // Drops a three-character prefix and the four characters of ".bmp": "01_Oak.bmp" has 10
        // characters, so mid(3, 3) gives "Oak".
        t.Names << name.mid(3, name.size() - 7);
        t.Patterns.push_back(std::move(image));
    }
    return t;
}

// Lives as long as the process: every base paints with it, none frees it.
const THatchTable &THatchTable::Get()
{
    // Loaded on the first call only; pictures added to the folder later are not seen until the
    // process restarts.
    static const THatchTable table = Load(Paths::ProgramFolder().isEmpty() ? QString() : Paths::ProgramFolder() + QStringLiteral("/bmp/Patterns"));
    return table;
}

int THatchTable::StyleOfPosition(int position) { return position >= 0 && position < 7 ? ShadingStyleAt[position] : position; }

// Undoes StyleOfPosition by searching the same array: style 4 is found at position 2, while style
// 9 is not in it and comes back as 9.
int THatchTable::PositionOfStyle(int style)
{
    for (int i = 0; i < 7; ++i)
        if (ShadingStyleAt[i] == style) return i;
    return style;
}

// The colour matters for style 0 only; the line hatches are black. With three patterns loaded,
// style 9 takes Patterns[2] and style 10 gets an empty brush.
QBrush THatchTable::Brush(int style, int32_t colour) const
{
    switch (style) {
    case 0: return QBrush(ShadingColourOf(colour));
    case 1: return QBrush(Qt::black, Qt::VerPattern);
    case 2: return QBrush(Qt::black, Qt::HorPattern);
    case 3: return QBrush(Qt::black, Qt::BDiagPattern);
    case 4: return QBrush(Qt::black, Qt::FDiagPattern);
    case 5: return QBrush(Qt::black, Qt::DiagCrossPattern);
    case 6: return QBrush(Qt::black, Qt::CrossPattern);
    default:
        if (style >= 7 && size_t(style - 7) < Patterns.size()) return QBrush(Patterns[size_t(style - 7)]);
        return QBrush();
    }
}

TSizeShading::TSizeShading(TSizeBaze *base, int view, CFurnitureNode *node) : TSizeMinimum(base, view, node)
{
    // This is not the hatch: the brush is chosen by HatchStyle, which keeps its default of 3 when
    // there is no base.
    Style = 7;
    SetCounts(0, 0, 0);
    Visible = true;
    if (base) {
        HatchStyle = base->ShadingStyle;
        Colour = base->ShadingColour;
    }
}

// The contour is resolved last because it looks up the node for every vertex. An item whose node
// or vertex has gone is hidden, not removed.
bool TSizeShading::IsInView(int view) const
{
    std::vector<D3DVECTOR> contour;
    return Face.nodeKey != 0 && TSizeMinimum::IsInView(view) && Contour(contour);
}

// Four face vertices give five points, the last equal to the first. On false the output is empty
// or holds just the points before the failing vertex, unclosed.
bool TSizeShading::Contour(std::vector<D3DVECTOR> &out) const
{
    out.clear();
    if (!Base || Face.vertices.empty()) return false;
    for (const auto &v : Face.vertices) {
        D3DVECTOR p;
        if (!Base->NodeVertex(Face.nodeKey, v.first, p)) return false;
        out.push_back(p);
    }
    out.push_back(out.front());
    return true;
}

// Turns the triangle under the mouse into a whole face: its node and plane are matched against the
// base's contours. Face is cleared first, so a miss leaves key 0, which IsInView treats as nothing
// to show.
void TSizeShading::PickFace(const TDimMouse &m)
{
    Face.vertices.clear();
    Face.nodeKey = 0;
    if (!Base) return;
    int32_t key = 0, face = -1;
    if (!Base->FindFace(m, key, face)) return;
    // The lookups rely on FindFace: it met this key in the same tree and accepts hits in the first
    // mesh part only.
    CFurnitureNode *node = Base->BindTree()->FindNodeByKey(key);
    const Obj &part = node->GetData()->pData->parts.front();
    const ObjFace f = part.faces[size_t(face)];
    const auto at = [&](int32_t i) {
        const ObjVertex v = part.vertices[size_t(i)];
        return D3DVECTOR{v.x, v.y, v.z};
    };
    pNodePlaneVertex picked;
    picked.nodeKey = key;
    // The vertices are used untransformed, so the plane is in the node's own coordinates. For
    // (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1).
    picked.normal = Unit(Cross(Sub(at(f.a), at(f.b)), Sub(at(f.b), at(f.c))));
    picked.point = at(f.a);
    for (const pNodePlaneVertex &contour : Base->Contours)
        if (contour.nodeKey == key && pNodePlaneVertex::SamePlane(contour, picked)) {
            Face = contour;
            return;
        }
}

void TSizeShading::CreateMouseMove(const TDimMouse &m)
{
    if (!Base || Base->CreateStep != 0) return;
    View = m.View;
    Placing = true;
    PickFace(m);
    Dirty = true;
}

// Does not pick again: the face found by the last move stays. Clearing Placing ends the red
// crosses on the vertices.
void TSizeShading::CreateMouseUp(const TDimMouse &)
{
    if (!Base || Base->CreateStep != 0) return;
    Placing = false;
    Dirty = true;
    Base->NextSize();
}

void TSizeShading::RefreshAnchors(int)
{
    Contour(Polyline);
}

void TSizeShading::MakeHandles(int)
{
    Contour(Handles);
}

void TSizeShading::BeforePaint(QPainter &painter, int view)
{
    if (!IsInView(view) || !Base || !Base->Views()) return;
    std::vector<D3DVECTOR> contour;
    Contour(contour);
    // drawPolygon closes the outline itself, so the repeated first point goes. IsInView has
    // already resolved the contour, so there is a point to remove.
    contour.pop_back();
    QPolygon polygon;
    for (const D3DVECTOR &p : contour) {
        QPointF s;
        Base->Views()->Project(p, s);
        polygon << s.toPoint();
        if (Placing) Base->PaintCross(painter, p, 2, Qt::red);
    }
    painter.save();
    // Transparent mode lets the drawing beneath show between the hatch lines.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setBackground(Qt::white);
    // A pattern tiles the whole polygon; a style naming no pattern leaves its outline only.
    painter.setBrush((Base->Hatches ? *Base->Hatches : THatchTable::Get()).Brush(HatchStyle, Colour));
    painter.drawPolygon(polygon);
    painter.restore();
}

// The 9 is one byte for Placing and four each for HatchStyle and Colour.
int32_t TSizeShading::StreamSize(int) const { return 9 + Face.StreamSize(); }

void TSizeShading::WriteBody(TMemoryCursor &c, int) const
{
    Face.Write(c);
    PutValue<uint8_t>(c, Placing ? 1 : 0);
    PutValue(c, HatchStyle);
    PutValue(c, Colour);
}

// Everything is read into locals before the item changes, so a read that raises leaves the old
// values in place.
void TSizeShading::ReadBody(TMemoryCursor &c, int)
{
    pNodePlaneVertex face;
    face.Read(c, Base ? Base->BindTree() : nullptr);
    const bool placing = TakeValue<uint8_t>(c) != 0;
    const int32_t style = TakeValue<int32_t>(c), colour = TakeValue<int32_t>(c);
    Face = std::move(face);
    Placing = placing;
    HatchStyle = style;
    Colour = colour;
    Visible = true;
    Dirty = true;
}

TSizeLine::TSizeLine(TSizeBaze *base, int view, CFurnitureNode *node) : TSizeMinimum(base, view, node)
{
    Style = 8;
    SetCounts(2, 2, 0);
}

// Valid turns true only after every reference resolves; a zero key or an unknown kind fails. After
// a failure the remaining points stay at zero. An empty list counts as valid, which is why
// BeforePaint also tests for no points.
bool TSizeLine::Resolve()
{
    Points.assign(Refs.size(), D3DVECTOR{});
    Valid = false;
    if (!Base) return false;
    for (size_t i = 0; i < Refs.size(); ++i) {
        const TPointRef &r = Refs[i];
        const bool ok = r.Kind == 6 ? Base->NodeVertex(r.Key, r.Index, Points[i]) : r.Kind == 1 && Base->NodeBoxCentre(r.Key, Points[i]);
        if (!ok || r.Key == 0) return false;
    }
    Valid = true;
    return true;
}

// An edge with both ends on one arc candidate selects all that arc's points: edge 4–5 on points 3,
// 4, 5, 6 gives four references. Otherwise the edge's two ends are taken.
void TSizeLine::PickEdge(const TDimMouse &m)
{
    TSizeBaze::TEdgePick edge;
    Refs.clear();
    Points.clear();
    Valid = false;
    if (!Base || !Base->FindEdge(m, edge) || edge.Part != 0) return;
    const auto holder = [&](int32_t vertex) -> const TInfoRadiusOfCFurnitureNode * {
        for (const TInfoRadiusOfCFurnitureNode &c : Base->Radii)
            if (c.NodeKey == edge.Key && c.Holds(vertex)) return &c;
        return nullptr;
    };
    const TInfoRadiusOfCFurnitureNode *a = holder(edge.A), *b = holder(edge.B);
    // Without the null test, two ends on no arc would compare equal.
    if (a && a == b) {
        for (int32_t index : a->Points) Refs.push_back({6, edge.Key, index});
    } else {
        Refs = {{6, edge.Key, edge.A}, {6, edge.Key, edge.B}};
    }
    Resolve();
    Visible = true;
}

void TSizeLine::CreateMouseMove(const TDimMouse &m)
{
    if (!Base || Base->CreateStep != 0) return;
    PickEdge(m);
    Dirty = true;
}

// Picks again at the click; if no edge resolves, the creation step stays open for another click.
void TSizeLine::CreateMouseUp(const TDimMouse &m)
{
    if (!Base || Base->CreateStep != 0) return;
    PickEdge(m);
    if (!Valid) return;
    View = m.View;
    Base->NextSize();
}

void TSizeLine::RefreshAnchors(int) { Polyline = Points; }

void TSizeLine::MakeHandles(int) { Handles = Points; }

void TSizeLine::BeforePaint(QPainter &painter, int view)
{
    if (!IsInView(view) || Points.empty() || !Base || !Base->Views()) return;
    QPolygonF line;
    for (const D3DVECTOR &p : Points) {
        QPointF s;
        Base->Views()->Project(p, s);
        line << s;
    }
    painter.save();
    painter.setPen(QPen(Qt::black, 4));
    painter.drawPolyline(line);
    painter.restore();
}

// One byte and a four-byte count, then 12 bytes a reference: two references take 29 bytes.
int32_t TSizeLine::StreamSize(int) const { return 5 + 12 * int32_t(Refs.size()); }

void TSizeLine::WriteBody(TMemoryCursor &c, int) const
{
    PutValue<uint8_t>(c, Visible ? 1 : 0);
    PutValue(c, int32_t(Refs.size()));
    for (const TPointRef &r : Refs) {
        PutValue(c, r.Kind);
        // Three zero bytes fill Kind up to four; ReadBody skips them.
        PutValue(c, uint8_t(0));
        PutValue(c, uint16_t(0));
        PutValue(c, r.Key);
        PutValue(c, r.Index);
    }
}

void TSizeLine::ReadBody(TMemoryCursor &c, int)
{
    const bool visible = TakeValue<uint8_t>(c) != 0;
    const int32_t n = TakeValue<int32_t>(c);
    // Checked before allocating. Dividing the remaining bytes avoids an overflowing product: 30
    // bytes left allow at most two references.
    if (n < 0 || size_t(n) > c.Remaining() / 12) RaiseDamaged("MemorySizeMinimum::FromMemory ---  неверное чтение");
    std::vector<TPointRef> refs(static_cast<size_t>(n));
    for (TPointRef &r : refs) {
        r.Kind = TakeValue<uint8_t>(c);
        c.Skip(3);
        r.Key = TakeValue<int32_t>(c);
        r.Index = TakeValue<int32_t>(c);
    }
    Visible = visible;
    Refs = std::move(refs);
    // Must follow the assignment of Refs, since the points are derived from them and not stored.
    Resolve();
    Dirty = true;
}

}
