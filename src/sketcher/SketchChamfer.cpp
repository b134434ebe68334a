/*
 * Replaces the corner between two segments with a straight cut, two edges meeting in a knee, or an
 * arc, chosen by a kind and a size. ComputeCorner does the geometry without changing the graph and
 * gives no result when the cut does not fit; the preview, the click and ChamferNode all rely on
 * it. Hover finds the node under the cursor, takes size and kind from the palette and stores the
 * preview that PaintFeedback draws. MouseDown saves undo and lets ChamferNode edit the graph,
 * which destroys the node, so the tool drops its own pointer beforehand.
 */
#include "sketcher/SketchChamfer.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>
#include <cmath>

namespace {

TSketchVector Scaled(const TSketchVector &v, double length)
{
    const double l = v.Length();
    // A zero vector has no direction to scale and would divide by zero.
    return l == 0.0 ? SketchZeroVector : v * (length / l);
}

double AngleOf(const TSketchVector &v) { return AngleBetweenVectors(SketchUnitX, v).Value(); }

} // namespace

std::optional<TSketchCorner> ComputeCorner(const TSketchNode *node, const TSketchFaska &faska)
{
    // The negated test refuses a NaN size too. The code below takes two joined curves for granted
    // and ChamferNode casts both to Bezier curves, so CanChamfer must admit no other node.
    if (!node->CanChamfer() || !(faska.size > 0.0))
        return std::nullopt;
    TSketchCorner c;
    c.node = node->GetPoint();
    c.first = node->FJoinedCurves.Cur();
    c.second = node->FJoinedCurves.CurElement()->Next->Data;
    TSketchVector pa = c.first->OtherNode(node)->GetPoint();
    TSketchVector pb = c.second->OtherNode(node)->GetPoint();
    TSketchVector ua = pa - c.node, ub = pb - c.node;
    // Orders the segments so that the angle grows from first to second by at most pi, which the
    // arcs below depend on. With ua at 0 and ub at 270 degrees the turn is 270, so they are
    // swapped and it becomes 90.
    double turn = std::fmod(AngleOf(ub) - AngleOf(ua), SketchTwoPi);
    if (turn < 0)
        turn += SketchTwoPi;
    if (turn > SketchPi) {
        std::swap(c.first, c.second);
        std::swap(pa, pb);
        std::swap(ua, ub);
    }
    const double theta = std::fabs(AngleBetweenVectors(ua, ub).Value());
    const double r = faska.size;
    // The cut is the distance from the corner along each segment. For kind 1 it makes the chord
    // sqrt(2) * r, so both legs of the right-angled knee are r long; for kind 2 it is where a
    // circle of radius r touches the segments. At 90 degrees and r = 10 each kind gives 10. At
    // theta = 0 kind 1 divides by zero, and the length test below refuses the infinite cut.
    switch (faska.kind) {
    case 1: c.cut = (std::sqrt(2.0) * r / 2.0) / std::sin(theta / 2.0); break;
    case 2: c.cut = r * std::tan(SketchPi / 2.0 - theta / 2.0); break;
    default: c.cut = r; break;
    }
    // A cut that reaches the far end of a segment would leave it empty or turned back.
    if (!(c.cut < ua.Length()) || !(c.cut < ub.Length()))
        return std::nullopt;
    const TSketchVector qa = Scaled(ua, c.cut), qb = Scaled(ub, c.cut);
    c.sa = c.node + qa;
    c.sb = c.node + qb;
    if (faska.kind == 1) {
        // The knee lies on the bisector, half a chord beyond the chord: cut * (cos(theta / 2) +
        // sin(theta / 2)), written as one sine. With the corner at the origin, segments along the
        // axes and cut 10, sa is (10, 0), sb (0, 10) and the knee (10, 10).
        c.knee = c.node + Scaled(qa + qb, std::sqrt(2.0) * c.cut * std::sin(3.0 * SketchPi / 4.0 - theta / 2.0));
    } else if (faska.kind == 2) {
        // In the same example the centre is (10, 10), from which sb lies at 180 degrees and sa at
        // 270. The growing angle thus runs from sb to sa, over pi - theta, hence arcFromB.
        const TSketchVector centre = c.node + Scaled(qa + qb, std::sqrt(c.cut * c.cut + r * r));
        TArcData arc(c.sb, c.sa);
        arc.SetGeometry(centre, r, r, TSketchAngle(AngleOf(c.sb - centre), 1), TSketchAngle(0.0, 1), TSketchAngle(SketchPi - theta, 0));
        c.arc = arc;
        c.arcFromB = true;
    } else if (faska.kind == 3) {
        // Centred on the corner itself, so the radius equals the cut and the arc sweeps the whole
        // corner angle from sa to sb.
        TArcData arc(c.sa, c.sb);
        arc.SetGeometry(c.node, r, r, TSketchAngle(AngleOf(ua), 1), TSketchAngle(0.0, 1), TSketchAngle(theta, 0));
        c.arc = arc;
    }
    return c;
}

bool ChamferNode(TSketchGraph *graph, TSketchNode *node, const TSketchFaska &faska)
{
    // Worked out before any edit, so a refused corner leaves the graph as it was.
    const std::optional<TSketchCorner> corner = ComputeCorner(node, faska);
    if (!corner)
        return false;
    TSketch *sketch = graph->Sketch();
    auto newNode = [&](const TSketchVector &p) {
        auto *n = new TSketchNode(sketch, p);
        graph->AddNode(n);
        return n;
    };
    // A curve has to stand in the lists of both its end nodes; TSketchArray::Read refuses an image
    // where one is missing.
    auto link = [&](TSketchCurve *c) {
        c->FStartNode->FJoinedCurves.Add(c);
        c->FEndNode->FJoinedCurves.Add(c);
        graph->AddCurve(c);
    };
    TSketchNode *na = newNode(corner->sa);
    TSketchNode *nb = newNode(corner->sb);
    // Each segment keeps its far end and its direction; its end at the corner moves to the cut.
    for (auto [curve, cut, moved] : {std::tuple{corner->first, corner->sa, na}, std::tuple{corner->second, corner->sb, nb}}) {
        auto &data = static_cast<TSketchBezierCurve *>(curve)->Data();
        if (curve->FStartNode == node) {
            curve->FStartNode = moved;
            data.SetEndPoints(cut, data.EndPoint());
        } else {
            curve->FEndNode = moved;
            data.SetEndPoints(data.StartPoint(), cut);
        }
        data.StoreGeometry();
        moved->FJoinedCurves.Add(curve);
    }
    // RemoveAll unlinks without destroying, so the two segments live on, now joined to na and nb.
    node->FJoinedCurves.RemoveAll();
    graph->DeleteNode(node);
    switch (faska.kind) {
    case 0:
        link(new TSketchBezierCurve(sketch, na, nb, TBezierCurveData(corner->sa, corner->sb)));
        break;
    case 1: {
        TSketchNode *nk = newNode(corner->knee);
        link(new TSketchBezierCurve(sketch, na, nk, TBezierCurveData(corner->sa, corner->knee)));
        link(new TSketchBezierCurve(sketch, nk, nb, TBezierCurveData(corner->knee, corner->sb)));
        break;
    }
    default: {
        // ComputeCorner fills the arc for kinds 2 and 3 only, so the kind must not exceed 3. The
        // start node has to match the arc's own start, which is sb for kind 2.
        TArcData arc = *corner->arc;
        arc.StoreGeometry();
        link(corner->arcFromB ? new TSketchArc(sketch, nb, na, arc) : new TSketchArc(sketch, na, nb, arc));
        break;
    }
    }
    return true;
}

void TSketchFaskaCreationProcess::Enter()
{
    ConfigureCursor(true, false, false);
    FNodeFound = false;
    FPreview.reset();
}

void TSketchFaskaCreationProcess::Leave()
{
    FNodeFound = false;
    FPreview.reset();
}

void TSketchFaskaCreationProcess::Hover()
{
    TSketchCursor *cursor = FSketch->Cursor();
    cursor->SetShape(crSketchArrow);
    FHoverPoint = cursor->GetPoint();
    TSketchNode *found = nullptr;
    int count = 0;
    if (cursor->FOnNode && cursor->FNode) {
        const TSketchVector at = cursor->FNode->GetPoint();
        // Several nodes may fall on one pixel. With a count of two there is no preview, and a
        // click shows a message instead of picking one.
        FSketch->MainGraph()->FNodes->ForEach([&](TSketchNode *n) {
            if (FSketch->MainGraph()->SamePixel(n->GetPoint(), at) && n->CanChamfer()) {
                found = n;
                ++count;
            }
        });
    }
    // Size and kind are read when a node is newly found, not on each move over it. FNode keeps its
    // value after Leave, so FNodeFound is tested as well.
    if (found && found == FNode && FNodeFound)
        return;
    FPreview.reset();
    if (found) {
        double size = 0.0;
        const QString text = FSketch->Palette()->EditText(QStringLiteral("eFaskaParameter1"));
        if (!text.isEmpty()) {
            if (NumberFormat::TryParseFloat(text, size) && size > 0)
                FSketch->FFaska1.size = size;
            else
                RefuseParameter();
        }
        // A name's place in the table is the kind it sets, so the order must match the switch in
        // ComputeCorner. If no button is down, the previous kind stays.
        for (int kind = 0; kind < 4; ++kind) {
            static const char *buttons[] = {"sbFaskaSimple1", "sbFaskaCornerInner1", "sbFaskaArcOuter1", "sbFaskaArcInner1"};
            if (FSketch->Palette()->IsDown(QString::fromLatin1(buttons[kind])))
                FSketch->FFaska1.kind = uint8_t(kind);
        }
        FSketch->Manager()->SetHoverNode(found);
        FNode = found;
        FUnique = count == 1;
        if (FUnique)
            FPreview = ComputeCorner(found, FSketch->FFaska1);
    } else {
        FSketch->Manager()->SetHoverNode(nullptr);
    }
    FNodeFound = found != nullptr;
}

void TSketchFaskaCreationProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button != TSketchButton::Left || !FNodeFound || !FNode)
        return;
    if (!FUnique) {
        FSketch->Palette()->ShowMessage(TranslateText(
            "Выделена группа точек, для которой \n нельзя однозначно определить результат \n выполнения данной операции"));
        return;
    }
    // Tried before SaveUndo, so a refused click does not overwrite the only undo snapshot.
    if (!ComputeCorner(FNode, FSketch->FFaska1)) {
        RefuseParameter();
        return;
    }
    FSketch->SaveUndo();
    FPreview.reset();
    FSketch->Cursor()->ResetMarks();
    FSketch->Manager()->SetHoverNode(nullptr);
    TSketchNode *node = FNode;
    // The node is freed by the edit: a second click must not find it.
    FNode = nullptr;
    FNodeFound = false;
    ChamferNode(FSketch->MainGraph(), node, FSketch->FFaska1);
}

void TSketchFaskaCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipFaskaCreation")); }

void TSketchFaskaCreationProcess::ShowValues()
{
    FSketch->Palette()->SetEditText(QStringLiteral("eFaska_x"), QString());
    FSketch->Palette()->SetEditText(QStringLiteral("eFaska_y"), QString());
    if (FNodeFound) {
        SetEdit(QStringLiteral("eFaska_x"), FHoverPoint.x);
        SetEdit(QStringLiteral("eFaska_y"), FHoverPoint.y);
    }
}

void TSketchFaskaCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (!FPreview)
        return;
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    if (FPreview->arc) {
        QPolygon line;
        const TArcData &a = *FPreview->arc;
        // Twenty chords stand in for the arc: a sweep of 90 degrees is drawn in steps of 4.5, and
        // i = 20 adds the end point.
        for (int i = 0; i <= 20; ++i)
            line << FSketch->ToScreen(a.PointAtAngle(TSketchAngle::FromSum(a.StartAngle(), a.Sweep().Value() * i / 20)));
        painter.drawPolyline(line);
    } else if (FSketch->FFaska1.kind == 1) {
        painter.drawPolyline(QPolygon{FSketch->ToScreen(FPreview->sa), FSketch->ToScreen(FPreview->knee), FSketch->ToScreen(FPreview->sb)});
    } else {
        painter.drawLine(FSketch->ToScreen(FPreview->sa), FSketch->ToScreen(FPreview->sb));
    }
}

void TSketchFaskaCreationProcess::Forget(const TSketchControl *object)
{
    // Only the address is compared; the object itself is being destroyed and is not read.
    if (FNode == object) {
        FNode = nullptr;
        FNodeFound = false;
        FPreview.reset();
    }
}
