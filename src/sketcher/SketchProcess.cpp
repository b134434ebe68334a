/*
 * Holds what the sketch tools share: entering and leaving a tool, the steps of a mouse move,
 * reading panel numbers, and placing the ends of new curves. Joining a curve end to an existing
 * node takes two passes. HoverJoinTest remembers a candidate node, JoinClick halts the click and
 * opens a menu, and SetJoining stores the answer and replays the click, which JoinClick then lets
 * through. PlaceCurveEnd uses or creates the node, and AddJoinedCurve ties the finished curve to
 * its nodes and the graph. The join flags must survive between the two passes.
 */
#include "sketcher/SketchProcess.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>

void TSketchProcess::Start()
{
    Enter();
    ShowPanel();
    // Cleared last, so Enter and ShowPanel can still tell whether the tool was started with this
    // flag set.
    FFromMenu = 0;
}

void TSketchProcess::Stop()
{
    FSketch->Cursor()->ResetMarks();
    Leave();
    ClearValues();
}

void TSketchProcess::MouseMove(TSketchShift shift)
{
    PrepareMove();
    Hover();
    Track(shift);
    FSketch->Changed();
}

void TSketchProcess::HideAll() { HideDrawing(); }

void TSketchProcess::ShowAll()
{
    ShowDrawing();
    FSketch->Changed();
}

bool TSketchProcess::ReadNumber(const QString &edit, double &value) const
{
    if (!NumberFormat::TryParseFloat(FSketch->Palette()->EditText(edit), value)) {
        RefuseParameter();
        return false;
    }
    return true;
}

bool TSketchProcess::ReadPair(const QString &first, const QString &second, double &a, double &b) const
{
    // Both numbers are parsed into locals first, so a bad second edit leaves a and b untouched.
    // The short circuit also limits it to one message when both are bad.
    double x = 0.0, y = 0.0;
    if (!NumberFormat::TryParseFloat(FSketch->Palette()->EditText(first), x) ||
        !NumberFormat::TryParseFloat(FSketch->Palette()->EditText(second), y)) {
        RefuseParameter();
        return false;
    }
    a = x;
    b = y;
    return true;
}

void TSketchProcess::SetEdit(const QString &edit, double value) const
{
    FSketch->Palette()->SetEditText(edit, NumberFormat::FormatFloat(value, 0));
}

void TSketchProcess::RefuseJoining() const
{
    FSketch->Palette()->ShowMessage(TranslateText(
        "Выделена группа точек, для которой \n нельзя однозначно определить результат \n выполнения данной операции. \n Соединение отменено"));
}

void TSketchProcess::RefuseParameter() const { FSketch->Palette()->ShowMessage(TranslateText("Неправильный параметр")); }

void TSketchCurveCreationProcess::SetJoining(bool join)
{
    FJoinAnswered = true;
    FJoinChosen = join;
    // An ambiguous join is refused with a message, but the click still goes on as if the answer
    // had been not to join.
    if (join && !FJoinUnique) {
        RefuseJoining();
        FJoinChosen = false;
    }
    // Replays the halted click with the shift state JoinClick saved, since the keys may have
    // changed while the menu was open.
    MouseDown(TSketchButton::Left, FPendingShift);
}

void TSketchCurveCreationProcess::Forget(const TSketchControl *object)
{
    // Drops the pointer to a node that is going away; JoinClick then asks for a new node even if
    // joining was chosen.
    if (FJoinNode == object)
        FJoinNode = nullptr;
}

void TSketchCurveCreationProcess::HoverJoinTest()
{
    TSketchCursor *cursor = FSketch->Cursor();
    int shape = crSketchArrow;
    if (cursor->FHorGuide && cursor->FVertGuide)
        shape = crSketchArrowHorVert;
    else if (cursor->FHorGuide)
        shape = crSketchArrowHor;
    else if (cursor->FVertGuide)
        shape = crSketchArrowVert;
    cursor->SetShape(shape);
    FJoinNode = nullptr;
    if (cursor->FOnNode) {
        TSketchNode *node = nullptr;
        bool unique = false;
        if (FSketch->MainGraph()->FindJoinableNode(cursor->FNode->GetPoint(), node, unique)) {
            FJoinNode = node;
            FJoinUnique = unique;
        } else {
            // With no joinable node here the highlight goes too, and without a hover node
            // JoinClick does not open the question.
            FSketch->Manager()->SetHoverNode(nullptr);
        }
    }
}

bool TSketchCurveCreationProcess::JoinClick(TSketchShift shift, bool &createNode)
{
    FPendingShift = shift;
    TSketchManager *manager = FSketch->Manager();
    if (!manager->FHoverNode)
        FJoinChosen = false;
    // Opens the menu on the first click over a joinable node, and again on a click made while the
    // question is unanswered.
    if ((FJoinAsked && !FJoinAnswered) || (!FJoinAsked && manager->FHoverNode && FJoinNode)) {
        FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchCurvesJoiningPopup"),
                                          {QStringLiteral("Соединить"), QStringLiteral("Не соединять")});
        FJoinAsked = true;
        FJoinAnswered = false;
        return false;
    }
    if (FJoinAsked && FJoinAnswered)
        FJoinAsked = false;
    // A new node is needed unless joining was chosen and the candidate still exists. The answer is
    // then cleared, so it serves one click only.
    createNode = !FJoinChosen || !FJoinNode;
    FJoinChosen = false;
    FJoinAnswered = false;
    return true;
}

TSketchNode *TSketchCurveCreationProcess::PlaceCurveEnd(bool createNode, TSketchNode *node, bool &created)
{
    if (createNode || !node) {
        node = new TSketchNode(FSketch, FCurrentPoint);
        FSketch->MainGraph()->AddNode(node);
        created = true;
    } else {
        created = false;
        // Takes the node's exact position, so the curve ends on the node and not at the cursor.
        FCurrentPoint = node->GetPoint();
    }
    return node;
}

void TSketchProcess::ConfigureCursor(bool bindNode, bool hoverNodes, bool guides)
{
    TSketchCursor *cursor = FSketch->Cursor();
    cursor->ResetMarks();
    cursor->FGraph = FSketch->MainGraph();
    cursor->FBindNode = bindNode;
    cursor->FHoverNodes = hoverNodes;
    cursor->FBindHorVert = guides;
    cursor->FToolHorVert = guides;
}

bool TSketchCurveCreationProcess::ContinueAt(TSketchNode *end, bool endCreated)
{
    if (!FSketch->Options().FContinuous)
        return false;
    // A newly made end node can always be continued from. An existing one must have room: with one
    // curve 1 + 1 passes, with two 2 + 1 is refused.
    if (endCreated)
        return true;
    TSketchNode *node = nullptr;
    bool unique = false;
    if (FSketch->MainGraph()->FindJoinableNode(end->GetPoint(), node, unique)) {
        FJoinNode = node;
        FJoinUnique = unique;
        return end->CanAccept(1);
    }
    return false;
}

void TSketchCurveCreationProcess::AddJoinedCurve(TSketchCurve *curve)
{
    if (curve->FStartNode)
        curve->FStartNode->FJoinedCurves.Add(curve);
    // A curve that starts and ends at the same node is listed there once, and an ellipse has no
    // end node to list it.
    if (curve->FEndNode && curve->FEndNode != curve->FStartNode)
        curve->FEndNode->FJoinedCurves.Add(curve);
    FSketch->MainGraph()->AddCurve(curve);
}

void TSketchCurveCreationProcess::PaintPreview(QPainter &painter, const TCurveData &data, int kind) const
{
    // The aqua XOR preview over white shows red.
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    const TSketchOptions &o = FSketch->Options();
    // Any kind other than 1 and 2 uses the ellipse's division.
    const int n = kind == 1 ? o.FBezierCurveDrawingDivision : kind == 2 ? o.FArcDrawingDivision : o.FEllipseDrawingDivision;
    QPolygon line;
    for (int i = 0; i <= n; ++i)
        line << FSketch->ToScreen(data.PointAt(double(i) / n));
    painter.drawPolyline(line);
}
