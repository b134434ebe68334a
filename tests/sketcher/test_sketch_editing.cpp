// The node and curve menu commands, the add-node tool and the measuring tool.
#include "SketchFixture.h"
#include "sketcher/SketchCurveTools.h"
#include "sketcher/SketchNodeEditing.h"
#include "sketcher/SketchSelection.h"

#include <array>
#include <cmath>
#include <map>

namespace {

class SketchEditingTest : public SketchFixture {
protected:
    TSketchNode *NewNode(double x, double y)
    {
        auto *n = new TSketchNode(sketch.get(), {x, y});
        Graph()->AddNode(n);
        return n;
    }
    template <class C>
    C *Link(C *c)
    {
        c->FStartNode->FJoinedCurves.Add(c);
        if (c->FEndNode)
            c->FEndNode->FJoinedCurves.Add(c);
        Graph()->AddCurve(c);
        return c;
    }
    TSketchBezierCurve *Segment(TSketchNode *a, TSketchNode *b)
    {
        return Link(new TSketchBezierCurve(sketch.get(), a, b, TBezierCurveData(a->GetPoint(), b->GetPoint())));
    }
    TSketchBezierCurve *Bezier(TSketchNode *a, TSketchVector c1, TSketchVector c2, TSketchNode *b)
    {
        TBezierCurveData d(a->GetPoint(), b->GetPoint());
        d.SetControlPoints(a->GetPoint(), c1, c2, b->GetPoint());
        return Link(new TSketchBezierCurve(sketch.get(), a, b, d));
    }
    // A circular arc of radius 100 about (300, 300) from angle 0 counter-clockwise by `degrees`.
    TSketchArc *Arc(double degrees)
    {
        const double sweep = degrees * SketchPi / 180.0;
        const TSketchVector c(300, 300);
        TSketchNode *a = NewNode(c.x + 100, c.y);
        TSketchNode *b = NewNode(c.x + 100 * std::cos(sweep), c.y + 100 * std::sin(sweep));
        TArcData d(a->GetPoint(), b->GetPoint());
        d.SetGeometry(c, 100, 100, TSketchAngle(0.0, 1), TSketchAngle(0.0, 1), TSketchAngle(sweep, 0));
        d.StoreGeometry();
        return Link(new TSketchArc(sketch.get(), a, b, d));
    }
    // An L of two segments, (100, 100) - (200, 100) - (200, 300), selected whole.
    void SelectL(TSketchNode *&a, TSketchNode *&b, TSketchNode *&c)
    {
        a = NewNode(100, 100);
        b = NewNode(200, 100);
        c = NewNode(200, 300);
        Segment(a, b);
        Segment(b, c);
        Tool(TSketchManager::Selection);
        Click(150, 100);
    }
    // After an undo rebuilt the graph: the L's nodes where they were, selected again.
    void ReselectL(TSketchNode *&a, TSketchNode *&b, TSketchNode *&c)
    {
        Graph()->NearestNode({100, 100}, a);
        Graph()->NearestNode({200, 100}, b);
        Graph()->NearestNode({200, 300}, c);
        EXPECT_EQ(a->GetPoint(), TSketchVector(100, 100));
        EXPECT_EQ(b->GetPoint(), TSketchVector(200, 100));
        EXPECT_EQ(c->GetPoint(), TSketchVector(200, 300));
        Click(150, 100);
    }
    // The L's nodes where they are wanted, then the change taken back and the L selected again.
    void ExpectLAtThenUndo(TSketchNode *&a, TSketchNode *&b, TSketchNode *&c, const std::array<TSketchVector, 3> &want)
    {
        const TSketchNode *nodes[] = {a, b, c};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(nodes[i]->GetPoint().x, want[i].x, 1e-9);
            EXPECT_NEAR(nodes[i]->GetPoint().y, want[i].y, 1e-9);
        }
        ExpectConsistent();
        sketch->Undo();
        ReselectL(a, b, c);
    }
    // Right click at the pixel: the manager's node or curve menu.
    QStringList MenuAt(int x, int y)
    {
        host.palette.menuItems.clear();
        Click(x, y, TSketchButton::Right);
        return host.palette.menuItems;
    }
    int CountOfKind(int kind) const
    {
        int n = 0;
        Graph()->FCurves->ForEach([&](TSketchCurve *c) { n += c->GetKind() == kind; });
        return n;
    }
    // Every curve ends exactly on the nodes it names, and the nodes list it.
    void ExpectConsistent() const
    {
        Graph()->FCurves->ForEach([&](TSketchCurve *c) {
            for (TSketchNode *n : {c->FStartNode, c->FEndNode}) {
                if (!n)
                    continue;
                EXPECT_TRUE(Graph()->FNodes->Contains(n));
                EXPECT_TRUE(n->FJoinedCurves.Contains(c));
            }
            if (c->GetKind() == 1) {
                const auto &d = static_cast<TSketchBezierCurve *>(c)->Data();
                EXPECT_LT(DistanceBetweenPoints(d.StartPoint(), c->FStartNode->GetPoint()), 1e-9);
                EXPECT_LT(DistanceBetweenPoints(d.EndPoint(), c->FEndNode->GetPoint()), 1e-9);
            }
        });
    }
};

TEST_F(SketchEditingTest, BreakThenJoinAtACornerAndUndo)
{
    TSketchNode *a = NewNode(100, 100), *corner = NewNode(200, 100), *b = NewNode(200, 200);
    Segment(a, corner);
    Segment(corner, b);

    QStringList items = MenuAt(200, 100);
    EXPECT_TRUE(items.contains("Разделить"));
    EXPECT_FALSE(items.contains("Соединить"));
    Manager()->MenuCommand(2);
    EXPECT_EQ(Nodes(), 4);
    int loose = 0;
    Graph()->FNodes->ForEach([&](TSketchNode *n) { loose += n->GetPoint() == TSketchVector(200, 100) && n->FJoinedCurves.Count == 1; });
    EXPECT_EQ(loose, 2);
    ExpectConsistent();

    // The two loose ends on one pixel join again: one node holds both curves.
    items = MenuAt(200, 100);
    EXPECT_TRUE(items.contains("Соединить"));
    EXPECT_FALSE(items.contains("Разделить"));
    Manager()->MenuCommand(1);
    EXPECT_EQ(Nodes(), 3);
    TSketchNode *joined = nullptr;
    Graph()->NearestNode({200, 100}, joined);
    EXPECT_EQ(joined->FJoinedCurves.Count, 2);
    ExpectConsistent();
    EXPECT_TRUE(host.palette.messages.isEmpty());

    sketch->Undo();
    EXPECT_EQ(Nodes(), 4);
    ExpectConsistent();
}

TEST_F(SketchEditingTest, JoinKeepsTheFreeNodeAndRefusesThreeLooseEnds)
{
    TSketchNode *free = NewNode(100, 100);
    TSketchNode *end = NewNode(100, 100);
    Segment(end, NewNode(300, 100));
    TSketchNode *first = nullptr, *second = nullptr;
    bool unique = false;
    ASSERT_TRUE(Graph()->CanJoin({100, 100}, first, second, unique));
    EXPECT_TRUE(unique);
    EXPECT_EQ(first, free);
    EXPECT_EQ(second, end);
    MenuAt(100, 100);
    Manager()->MenuCommand(1);
    EXPECT_EQ(Nodes(), 2);
    EXPECT_TRUE(Graph()->FNodes->Contains(free));
    EXPECT_EQ(free->FJoinedCurves.Count, 1);
    ExpectConsistent();

    // Three loose ends on one pixel: the join is ambiguous and refused.
    for (int x : {500, 600, 700})
        Segment(NewNode(400, 400), NewNode(x, 500));
    ASSERT_TRUE(Graph()->CanJoin({400, 400}, first, second, unique));
    EXPECT_FALSE(unique);
    const int nodes = Nodes();
    MenuAt(400, 400);
    Manager()->MenuCommand(1);
    EXPECT_EQ(Nodes(), nodes);
    ASSERT_EQ(host.palette.messages.size(), 1);
    EXPECT_TRUE(host.palette.messages[0].startsWith("Выделена группа точек, для которой"));
}

TEST_F(SketchEditingTest, SmoothingTurnsHandlesOntoOneLine)
{
    // A segment meeting a Bezier curve: the curve's handle turns onto the segment's line.
    TSketchNode *n = NewNode(200, 100);
    Segment(NewNode(100, 100), n);
    TSketchBezierCurve *curve = Bezier(n, {200, 200}, {300, 300}, NewNode(400, 300));
    MenuAt(200, 100);
    EXPECT_TRUE(host.palette.menuItems.contains("Закруглить"));
    Manager()->MenuCommand(4);
    EXPECT_NEAR(curve->Data().ControlPoint1().x, 300.0, 1e-9);
    EXPECT_NEAR(curve->Data().ControlPoint1().y, 100.0, 1e-9);

    // Two handles at right angles: each turns by 45 degrees.
    TSketchNode *m = NewNode(600, 600);
    TSketchBezierCurve *a = Bezier(NewNode(500, 500), {500, 550}, {500, 600}, m);  // handle towards -x
    TSketchBezierCurve *b = Bezier(m, {600, 500}, {700, 500}, NewNode(700, 400));  // handle towards -y
    ASSERT_TRUE(Graph()->SmoothNode(m));
    const TSketchVector ha = a->Data().ControlPoint2() - m->GetPoint();
    const TSketchVector hb = b->Data().ControlPoint1() - m->GetPoint();
    EXPECT_NEAR(ha.Length(), 100.0, 1e-9);
    EXPECT_NEAR(hb.Length(), 100.0, 1e-9);
    EXPECT_NEAR(ha.x, -hb.x, 1e-9);
    EXPECT_NEAR(ha.y, -hb.y, 1e-9);
    EXPECT_NEAR(std::fabs(ha.x), std::fabs(ha.y), 1e-9);
}

TEST_F(SketchEditingTest, ArcsBecomeBezierPiecesByTheirSweep)
{
    struct Case {
        double degrees;
        int pieces;
    };
    for (const Case &c : {Case{91, 1}, Case{93, 2}, Case{180, 2}, Case{270, 3}, Case{300, 4}}) {
        SCOPED_TRACE(c.degrees);
        sketch->Clear();
        TSketchArc *arc = Arc(c.degrees);
        const TSketchVector start = arc->FStartNode->GetPoint(), end = arc->FEndNode->GetPoint();
        EXPECT_TRUE(TSketchGraph::CanMakeBezierCurve(arc));
        Graph()->CurveToBezier(arc);
        EXPECT_EQ(CountOfKind(1), c.pieces);
        EXPECT_EQ(CountOfKind(2), 0);
        EXPECT_EQ(Nodes(), c.pieces + 1);
        ExpectConsistent();
        // The pieces stay on the circle.
        Graph()->FCurves->ForEach([&](TSketchCurve *curve) {
            EXPECT_NEAR(DistanceBetweenPoints(curve->GetPointAt(0.5), {300, 300}), 100.0, 2.0);
        });
        TSketchNode *n = nullptr;
        Graph()->NearestNode(start, n);
        EXPECT_EQ(n->GetPoint(), start);
        Graph()->NearestNode(end, n);
        EXPECT_EQ(n->GetPoint(), end);
    }
}

TEST_F(SketchEditingTest, EllipseAndSegmentConversions)
{
    TSketchNode *centre = NewNode(300, 300);
    Link(new TSketchEllipse(sketch.get(), centre, TEllipseData({300, 300}, 100, 50, TSketchAngle(0.0, 1))));
    TSketchCurve *ellipse = Graph()->FCurves->Cur();
    EXPECT_FALSE(TSketchGraph::CanMakeSegment(ellipse));
    Graph()->CurveToBezier(ellipse);
    Graph()->FNodes->ForEach([](TSketchNode *n) { EXPECT_NE(n->GetPoint(), TSketchVector(300, 300)); });
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(CountOfKind(1), 4);
    Graph()->FNodes->ForEach([](TSketchNode *n) { EXPECT_EQ(n->FJoinedCurves.Count, 2); });
    ExpectConsistent();

    // An arc made a segment, then a curve: one straight-looking curve between its nodes.
    sketch->Clear();
    TSketchArc *arc = Arc(180);
    TSketchNode *a = arc->FStartNode, *b = arc->FEndNode;
    ASSERT_TRUE(TSketchGraph::CanMakeSegment(arc));
    Graph()->CurveToSegment(arc);
    ASSERT_EQ(Curves(), 1);
    TSketchCurve *segment = Graph()->FCurves->Cur();
    EXPECT_FALSE(TSketchGraph::CanMakeSegment(segment));
    Graph()->CurveToBezier(segment);
    ASSERT_EQ(Curves(), 1);
    auto *curve = static_cast<TSketchBezierCurve *>(Graph()->FCurves->Cur());
    EXPECT_FALSE(curve->Data().IsStraight());
    EXPECT_EQ(curve->FStartNode, a);
    EXPECT_EQ(curve->FEndNode, b);
    EXPECT_NEAR(DistanceBetweenPoints(curve->GetPointAt(0.5), (a->GetPoint() + b->GetPoint()) / 2.0), 0.0, 1e-9);
}

TEST_F(SketchEditingTest, CurveMenuConvertsAndTakesBack)
{
    Arc(180);
    const QStringList items = MenuAt(300, 400);  // the top of the half circle
    EXPECT_EQ(host.palette.menus.last(), "SketchCurvePopup");
    EXPECT_TRUE(items.contains("Преобразовать в отрезок"));
    EXPECT_TRUE(items.contains("Преобразовать в кривую"));
    EXPECT_FALSE(items.contains("Добавить точку"));
    Manager()->MenuCommand(7);
    EXPECT_EQ(CountOfKind(1), 2);
    sketch->Undo();
    EXPECT_EQ(CountOfKind(2), 1);
    EXPECT_EQ(CountOfKind(1), 0);
}

TEST_F(SketchEditingTest, AddingANodeSplitsASegmentWhereClicked)
{
    Segment(NewNode(0, 100), NewNode(200, 100));
    Arc(180);
    Tool(TSketchManager::AddingNodes);
    auto *tool = Manager()->ProcessAs<TSketchCurveAddNodeProcess>(TSketchManager::AddingNodes);

    // Arcs, far curves and the ends of a curve are no targets.
    for (QPoint p : {QPoint(300, 400), QPoint(100, 120), QPoint(0, 100)}) {
        Move(p.x(), p.y());
        EXPECT_FALSE(tool->HasTarget()) << p.x() << "," << p.y();
        EXPECT_EQ(host.cursor, int(crSketchArrow));
    }
    Move(50, 102);
    ASSERT_TRUE(tool->HasTarget());
    EXPECT_EQ(host.cursor, int(crSketchArrowPlus));
    Click(50, 102);
    EXPECT_EQ(CountOfKind(1), 2);
    TSketchNode *added = nullptr;
    Graph()->NearestNode({50, 100}, added);
    EXPECT_NEAR(added->GetPoint().x, 50.0, 0.5);
    EXPECT_EQ(added->GetPoint().y, 100.0);
    EXPECT_EQ(added->FJoinedCurves.Count, 2);
    ExpectConsistent();
    Graph()->FCurves->ForEach([](TSketchCurve *c) {
        if (c->GetKind() == 1) {
            EXPECT_TRUE(static_cast<TSketchBezierCurve *>(c)->Data().IsStraight());
        }
    });

    sketch->Undo();
    EXPECT_EQ(CountOfKind(1), 1);
    EXPECT_EQ(Nodes(), 4);
}

TEST_F(SketchEditingTest, SizingMeasuresTheCurveAndItsChain)
{
    TSketchNode *a = NewNode(0, 0), *b = NewNode(100, 0), *c = NewNode(100, 50), *d = NewNode(200, 50);
    Segment(a, b);
    Segment(b, c);
    Segment(c, d);
    TSketchBezierCurve *lone = Segment(NewNode(0, 400), NewNode(100, 400));
    Tool(TSketchManager::CurveSizing);
    auto *tool = Manager()->ProcessAs<TSketchCurveSizingProcess>(TSketchManager::CurveSizing);
    struct Case {
        QPoint at;
        double curve, chain;
    };
    for (const Case &k : {Case{{50, 2}, 100, 250}, Case{{101, 25}, 50, 250}, Case{{150, 52}, 100, 250}, Case{{50, 380}, 100, 100}}) {
        Move(k.at.x(), k.at.y());
        EXPECT_NEAR(tool->CurveLength(), k.curve, 1e-6);
        EXPECT_NEAR(tool->ChainLength(), k.chain, 1e-6);
        EXPECT_EQ(host.palette.edits["eCurveSizing_Local"], QString::number(k.curve));
        EXPECT_EQ(host.palette.edits["eCurveSizing_Global"], QString::number(k.chain));
    }
    // The measured curve deleted: the tool lets go of it.
    Graph()->DeleteCurve(lone);
    EXPECT_EQ(tool->MeasuredCurve(), nullptr);
}

TEST_F(SketchEditingTest, SelectionMirrorsCopiesAndPastes)
{
    TSketchNode *a, *b, *c;
    SelectL(a, b, c);
    auto *selection = Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection);
    ASSERT_EQ(selection->Selection().FNodes->Count, 3);

    struct Case {
        int command;
        TSketchVector a, b, c;
    };
    // About the frame's centre (150, 200).
    for (const Case &k : {Case{21, {200, 100}, {100, 100}, {100, 300}}, Case{20, {100, 300}, {200, 300}, {200, 100}}}) {
        SCOPED_TRACE(k.command);
        Manager()->Command(k.command);
        EXPECT_EQ(a->GetPoint(), k.a);
        EXPECT_EQ(b->GetPoint(), k.b);
        EXPECT_EQ(c->GetPoint(), k.c);
        ExpectConsistent();
        sketch->Undo();
        ASSERT_EQ(Nodes(), 3);
        // The undo rebuilt the graph: the selection starts again.
        ReselectL(a, b, c);
    }

    // Copy, then paste twice: two independent copies, each with its top-left corner at the
    // cursor of its paste.
    Move(150, 100);
    MenuAt(150, 100);
    EXPECT_EQ(host.palette.menus.last(), "SketchObjectPopup");
    EXPECT_TRUE(host.palette.menuItems.contains("Копировать"));
    EXPECT_FALSE(host.palette.menuItems.contains("Вставить"));
    Manager()->MenuCommand(11);
    for (QPoint at : {QPoint(400, 400), QPoint(600, 50)}) {
        Move(at.x(), at.y());
        MenuAt(at.x(), at.y());
        EXPECT_TRUE(host.palette.menuItems.contains("Вставить"));
        Manager()->MenuCommand(12);
        TSketchNode *corner = nullptr;
        Graph()->NearestNode({double(at.x()), double(at.y())}, corner);
        EXPECT_EQ(corner->GetPoint(), TSketchVector(at.x(), at.y()));
        EXPECT_EQ(selection->Selection().FNodes->Count, 3);
    }
    EXPECT_EQ(Nodes(), 9);
    EXPECT_EQ(Curves(), 6);
    ExpectConsistent();
    // The last copy is selected; deleting it leaves the others.
    Manager()->MenuCommand(13);
    EXPECT_EQ(Nodes(), 6);
    ExpectConsistent();
}

TEST_F(SketchEditingTest, DroppingANodeOnAnotherAsksWhetherToJoin)
{
    for (int answer : {14, 15}) {
        SCOPED_TRACE(answer);
        sketch->Clear();
        Segment(NewNode(100, 100), NewNode(200, 100));
        Segment(NewNode(300, 300), NewNode(400, 300));
        Tool(TSketchManager::NodeMoving);
        auto *tool = Manager()->ProcessAs<TSketchNodeEditProcess>(TSketchManager::NodeMoving);
        Move(200, 100);
        Manager()->MouseDown(TSketchButton::Left, {}, QPoint(200, 100));
        Move(250, 200);
        Move(300, 300);
        host.palette.menus.clear();
        Manager()->MouseUp(TSketchButton::Left, {});
        // The node stays in the drag until the question is answered.
        ASSERT_EQ(host.palette.menus, QStringList{"SketchCurvesJoiningPopup"});
        EXPECT_TRUE(tool->JoiningAsked());
        EXPECT_EQ(tool->State(), 1);
        Manager()->MenuCommand(answer);
        EXPECT_EQ(tool->State(), 0);
        EXPECT_EQ(Nodes(), answer == 14 ? 3 : 4);
        TSketchNode *moved = tool->ActiveNode();
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->GetPoint(), TSketchVector(300, 300));
        EXPECT_EQ(moved->FJoinedCurves.Count, answer == 14 ? 2 : 1);
        ExpectConsistent();
        if (answer == 14) {
            // One "Отменить" takes back the drop with its join.
            sketch->Undo();
            EXPECT_EQ(Nodes(), 4);
            TSketchNode *back = nullptr;
            Graph()->NearestNode({200, 100}, back);
            EXPECT_EQ(back->GetPoint(), TSketchVector(200, 100));
        }
    }
}

TEST_F(SketchEditingTest, SelectionTakesTypedSizeAngleAndShift)
{
    TSketchNode *a, *b, *c;
    SelectL(a, b, c);
    EXPECT_EQ(host.palette.panel, "ipSelection");
    EXPECT_EQ(host.palette.edits["eSelWidth"], "100");
    EXPECT_EQ(host.palette.edits["eSelHeight"], "200");
    struct Case {
        std::map<QString, QString> typed;
        int code;
        TSketchVector a, b, c;
    };
    const Case cases[] = {
        // About the frame's top-left corner (100, 100).
        {{{"eSelWidth", "200"}, {"eSelHeight", "100"}}, 0, {100, 100}, {300, 100}, {300, 200}},
        // About the frame's centre (150, 200), a quarter turn.
        {{{"eSelAngle", "90"}}, 1, {250, 150}, {250, 250}, {50, 250}},
        {{{"eSeldx", "10"}, {"eSeldy", "-20"}}, 2, {110, 80}, {210, 80}, {210, 280}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        for (const auto &[edit, text] : k.typed)
            Type(edit, text);
        Manager()->ApplyValue(k.code);
        // Each typed change is one "Отменить" step.
        ExpectLAtThenUndo(a, b, c, {k.a, k.b, k.c});
    }
    // A non-number is refused and changes nothing.
    Type("eSelWidth", "abc");
    Manager()->ApplyValue(0);
    EXPECT_EQ(host.palette.messages, QStringList{"Неправильный параметр"});
    EXPECT_EQ(b->GetPoint(), TSketchVector(200, 100));
}

TEST_F(SketchEditingTest, FrameHandlesResizeAboutTheOppositeSide)
{
    struct Case {
        QPoint from, to;
        int shape;
        TSketchVector a, b, c;
    };
    // The frame is (100, 100) - (200, 300).
    const Case cases[] = {
        {{200, 200}, {300, 200}, 1013, {100, 100}, {300, 100}, {300, 300}},  // right side: twice as wide
        {{150, 300}, {150, 200}, 1014, {100, 100}, {200, 100}, {200, 200}},  // bottom side: half as high
        {{100, 100}, {150, 200}, 1015, {150, 200}, {200, 200}, {200, 300}},  // top-left corner
        {{200, 200}, {0, 200}, 1013, {100, 100}, {0, 100}, {0, 300}},        // right side past the left: mirrored
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.shape);
        sketch->Clear();
        TSketchNode *a, *b, *c;
        SelectL(a, b, c);
        Move(k.from.x(), k.from.y());
        EXPECT_EQ(host.cursor, k.shape);
        Manager()->MouseDown(TSketchButton::Left, {}, k.from);
        Move((k.from.x() + k.to.x()) / 2, (k.from.y() + k.to.y()) / 2);
        Move(k.to.x(), k.to.y());
        Manager()->MouseUp(TSketchButton::Left, {});
        ExpectLAtThenUndo(a, b, c, {k.a, k.b, k.c});
    }
}

TEST_F(SketchEditingTest, FrameRingTurnsInWholeDegrees)
{
    TSketchNode *a, *b, *c;
    SelectL(a, b, c);
    auto *selection = Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection);
    // A click inside the selection switches between resizing and turning, and back.
    for (int mode : {2, 1}) {
        Click(180, 250);
        EXPECT_EQ(selection->FrameMode(), mode);
    }
    Manager()->Command(19);
    EXPECT_EQ(selection->FrameMode(), 2);
    EXPECT_TRUE(host.palette.downControls["sbSelectionRotate"]);
    // The ring about the frame's centre (150, 200) passes the farthest nodes, 112 px out; the
    // resize handles are gone.
    EXPECT_EQ(selection->HandleAt(QPoint(200, 200)), -1);
    Move(262, 200);
    EXPECT_EQ(host.cursor, int(crSketchRotating));
    Manager()->MouseDown(TSketchButton::Left, {}, QPoint(262, 200));
    Move(240, 280);
    Move(150, 312);  // a quarter turn
    Manager()->MouseUp(TSketchButton::Left, {});
    ExpectLAtThenUndo(a, b, c, {TSketchVector(250, 150), TSketchVector(250, 250), TSketchVector(50, 250)});
    // Back to resizing: the handles work again.
    Manager()->Command(18);
    EXPECT_EQ(selection->FrameMode(), 1);
    EXPECT_EQ(selection->HandleAt(QPoint(200, 200)), 1);
}

TEST_F(SketchEditingTest, TurningCentreMovesByMouseAndTypedValues)
{
    TSketchNode *a, *b, *c;
    SelectL(a, b, c);
    auto *selection = Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection);
    EXPECT_EQ(selection->Centre(), TSketchVector(150, 200));
    EXPECT_EQ(host.palette.edits["eSelCx"], "150");
    // The mark dragged: the drawing stays, the centre follows.
    Move(150, 200);
    EXPECT_EQ(host.cursor, 1012);
    Manager()->MouseDown(TSketchButton::Left, {}, QPoint(150, 200));
    Move(150, 150);
    Move(150, 120);
    Manager()->MouseUp(TSketchButton::Left, {});
    EXPECT_EQ(selection->Centre(), TSketchVector(150, 120));
    EXPECT_EQ(b->GetPoint(), TSketchVector(200, 100));

    // A typed centre, then a typed quarter turn about it.
    Type("eSelCx", "100");
    Type("eSelCy", "100");
    Manager()->ApplyValue(3);
    Type("eSelAngle", "90");
    Manager()->ApplyValue(1);
    ExpectLAtThenUndo(a, b, c, {TSketchVector(100, 100), TSketchVector(100, 200), TSketchVector(-100, 200)});
    // A new selection turns about its frame's centre again.
    EXPECT_EQ(selection->Centre(), TSketchVector(150, 200));
}

// While dragged, the centre mark snaps to the selection's own nodes only: not to a node or a
// curve outside the selection, nor to the selection's curves; afterwards the cursor snaps as
// before.
TEST_F(SketchEditingTest, DraggedCentreMarkSnapsToTheSelectionsNodes)
{
    TSketchNode *a, *b, *c;
    TSketchNode *far = NewNode(400, 400);
    SelectL(a, b, c);
    auto *selection = Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection);
    struct TCase {
        QPoint drop;
        TSketchVector centre;
    } cases[] = {
        {{203, 104}, {200, 100}},  // the selection's corner node, within the node radius
        {{196, 297}, {200, 300}},  // its end node
        {{206, 300}, {200, 300}},  // 6 px from it: taken
        {{207, 300}, {207, 300}},  // 7 px: not
        {{150, 104}, {150, 104}},  // over the selection's own curve: no snap
        {{403, 402}, {403, 402}},  // a node outside the selection
    };
    for (const TCase &t : cases) {
        SCOPED_TRACE(t.drop.x() * 1000 + t.drop.y());
        const QPoint from = sketch->ToScreen(selection->Centre());
        Move(from.x(), from.y());
        Manager()->MouseDown(TSketchButton::Left, {}, from);
        Move((from.x() + t.drop.x()) / 2, (from.y() + t.drop.y()) / 2);
        Move(t.drop.x(), t.drop.y());
        Manager()->MouseUp(TSketchButton::Left, {});
        EXPECT_EQ(selection->Centre(), t.centre);
    }
    EXPECT_EQ(b->GetPoint(), TSketchVector(200, 100));
    // The cursor snaps to the whole drawing again.
    Move(403, 402);
    EXPECT_EQ(sketch->Cursor()->GetPoint(), far->GetPoint());
}

} // namespace
