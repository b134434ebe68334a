/*
 * Routes the sketch's input to one current tool process and runs the commands of the pop-up menus.
 * Mouse events first update the cursor, then go to FCurrent; palette codes go through Command,
 * which mostly ends in SetProcess. A right click opens a menu: ShowNodeMenu looks up beforehand
 * which nodes each command would act on, keeps them in members, and MenuCommand later works on
 * those and not on the mouse position. FMenuShown and FMenuDone carry the state of the menu over
 * to the next MouseDown. Forget must be told of objects that go away, because these members are
 * plain pointers.
 */
#include "sketcher/SketchManager.h"

#include "framework/Translate.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchChamfer.h"
#include "sketcher/SketchCurveTools.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchNodeEditing.h"
#include "sketcher/SketchSelection.h"
#include "sketcher/SketchTools.h"

TSketchManager::TSketchManager(TSketch *sketch) : TSketchObject(sketch)
{
    // Each slot gets a plain process first, so Process never returns null for a valid type even if
    // no special tool is assigned below.
    for (auto &p : FProcesses)
        p = std::make_unique<TSketchProcess>(sketch);
    FProcesses[Selection] = std::make_unique<TSketchSelectionProcess>(sketch);
    // One class serves both node tools; the flag selects dragging the node (false) or its Bezier
    // handles (true).
    FProcesses[NodeMoving] = std::make_unique<TSketchNodeEditProcess>(sketch, false);
    FProcesses[NodeBezier] = std::make_unique<TSketchNodeEditProcess>(sketch, true);
    FProcesses[CurveSizing] = std::make_unique<TSketchCurveSizingProcess>(sketch);
    FProcesses[AddingNodes] = std::make_unique<TSketchCurveAddNodeProcess>(sketch);
    FProcesses[Point] = std::make_unique<TSketchPointCreationProcess>(sketch);
    FProcesses[Segment] = std::make_unique<TSketchSegmentCreationProcess>(sketch);
    FProcesses[Bezier] = std::make_unique<TSketchBezierCreationProcess>(sketch);
    FProcesses[Arc] = std::make_unique<TSketchArcCreationProcess>(sketch);
    FProcesses[Ellipse] = std::make_unique<TSketchEllipseCreationProcess>(sketch);
    FProcesses[Circle] = std::make_unique<TSketchCircleCreationProcess>(sketch);
    FProcesses[Rectangle] = std::make_unique<TSketchRectangleCreationProcess>(sketch);
    FProcesses[Polygon] = std::make_unique<TSketchPolygonCreationProcess>(sketch);
    FProcesses[RectFaska] = std::make_unique<TSketchRectFaskaCreationProcess>(sketch);
    FProcesses[Faska] = std::make_unique<TSketchFaskaCreationProcess>(sketch);
    // Must agree with the initial value of FType, which is Segment as well. The process is not
    // started here; StartCurrent does that.
    FCurrent = Process(Segment);
    FLastCreation = ProcessAs<TSketchCurveCreationProcess>(Segment);
}

TSketchManager::~TSketchManager() = default;

// The current tool is stopped before type is looked at, so choosing the same tool again, or an
// invalid type, still ends its unfinished work but does not start it anew.
void TSketchManager::SetProcess(int type)
{
    FCurrent->Stop();
    if (type == FType || type < 0 || type >= TypeCount)
        return;
    FCurrent = Process(type);
    // FLastCreation keeps the last drawing tool. The cast is tested because a slot may hold only a
    // plain process.
    if (type >= Point && type <= RectFaska && dynamic_cast<TSketchCurveCreationProcess *>(FCurrent))
        FLastCreation = static_cast<TSketchCurveCreationProcess *>(FCurrent);
    // Type and process are both switched before Start, so the starting tool already finds itself
    // as the current one.
    FType = type;
    FCurrent->Start();
}

void TSketchManager::MouseMove(TSketchShift shift, const QPoint &point)
{
    // The cursor must move first, as the tools read their point from it and are passed only the
    // shift state.
    FSketch->Cursor()->MoveTo(point);
    FCurrent->MouseMove(shift);
}

void TSketchManager::MouseUp(TSketchButton button, TSketchShift shift)
{
    FCurrent->MouseUp(button, shift);
    FSketch->Changed();
}

// A press is handled according to how the last menu ended. After a command it counts as a normal
// click; after a menu closed without one, a click other than the right button is swallowed, while
// a right click goes on and may open a new menu.
void TSketchManager::MouseDown(TSketchButton button, TSketchShift shift, const QPoint &point)
{
    if (FMenuShown && FMenuDone) {
        FMenuShown = FMenuDone = false;
    } else if (FMenuShown) {
        // A menu closed without a command: the click that closed it does nothing more.
        SetHoverNode(nullptr);
        SetHoverCurve(nullptr);
        FSketch->Cursor()->MoveTo(point);
        FCurrent->MouseMove(shift);
        if (button != TSketchButton::Right) {
            FMenuShown = false;
            return;
        }
    }
    // The selection tool has its own menu for objects; the other tools share the one for nodes and
    // curves.
    if (button == TSketchButton::Right && FCurrent->CanPopupMenu()) {
        if (FType != Selection)
            ShowNodeMenu(FSketch->ToWorld(point));
        else
            ShowObjectMenu();
    }
    // The process gets the press as well, also when a menu has just been shown.
    FCurrent->MouseDown(button, shift);
    FSketch->Changed();
}

// Nodes win over curves: a curve is looked for only if no node lies within the snapping range.
// With neither in reach no menu appears, though the current tool has been stopped.
void TSketchManager::ShowNodeMenu(const TSketchVector &point)
{
    FMenuShown = FMenuDone = false;
    FCurrent->Stop();
    const TSketchOptions &o = FSketch->Options();
    TSketchGraph *graph = FSketch->MainGraph();
    TSketchNode *node = nullptr;
    const double dN = graph->NearestNode(point, node);
    // A distance of -1 stands for "nothing found" and has to be excluded, since a negative number
    // would pass as within range.
    if (dN != -1.0 && FSketch->ToPixels(dN) <= o.FNodeStickingRange) {
        FMenuNode = node;
        // The queries use the node's own point, not the mouse's, so that they cover exactly the
        // nodes sharing its pixel.
        const TSketchVector at = node->GetPoint();
        bool unique = false;
        // FCanJoin demands a unique pair, but the menu item is enabled for an ambiguous one too;
        // MenuCommand then explains why it will not run. The queries below split the same way: the
        // result enables the item, the flag permits the edit.
        FCanJoin = graph->CanJoin(at, FJoinTarget, FJoinNode, unique) && unique;
        const bool join = FJoinTarget && FJoinNode;
        const bool brk = graph->CanBreak(at, FBreakNode, FCanBreak);
        const bool bezier = graph->CanMakeBezier(at, FBezierNode, FCanBezier);
        const bool smooth = graph->CanSmooth(at, FSmoothNode, FCanSmooth);
        // Only the flag matters here, because deleting is offered for a node in any case.
        graph->NodesAt(at, FCanDelete);
        QStringList enabled{QStringLiteral("Переместить"), QStringLiteral("Удалить")};
        if (join)
            enabled << QStringLiteral("Соединить");
        if (brk)
            enabled << QStringLiteral("Разделить");
        if (bezier)
            enabled << QStringLiteral("Безье");
        if (smooth)
            enabled << QStringLiteral("Закруглить");
        SetHoverNode(node);
        FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchNodePopup"), enabled);
        FMenuShown = true;
        return;
    }
    TSketchCurve *curve = nullptr;
    const double dC = graph->NearestCurve(point, curve);
    if (curve && dC != -1.0 && FSketch->ToPixels(dC) <= o.FLineStickingRange) {
        FMenuCurve = curve;
        QStringList enabled{QStringLiteral("Удалить")};
        if (TSketchGraph::CanMakeSegment(curve))
            enabled << QStringLiteral("Преобразовать в отрезок");
        if (TSketchGraph::CanMakeBezierCurve(curve))
            enabled << QStringLiteral("Преобразовать в кривую");
        // Adding a point is limited to kind 1, matching SplitCurve, which accepts Bezier curves
        // only.
        if (curve->GetKind() == 1)
            enabled << QStringLiteral("Добавить точку");
        SetHoverCurve(curve);
        FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchCurvePopup"), enabled);
        FMenuShown = true;
    }
}

// Converting, copying and deleting need a selection with the cursor inside it, pasting only
// something to paste. The menu is shown even if nothing in it is enabled.
void TSketchManager::ShowObjectMenu()
{
    FMenuShown = FMenuDone = false;
    auto *selection = ProcessAs<TSketchSelectionProcess>(Selection);
    QStringList enabled;
    if (selection->HasSelection() && selection->IsInsideSelection())
        enabled << QStringLiteral("Преобразовать в панель") << QStringLiteral("Преобразовать в декор")
                << QStringLiteral("Преобразовать в пол") << QStringLiteral("Копировать") << QStringLiteral("Удалить");
    if (selection->CanPaste())
        enabled << QStringLiteral("Вставить");
    FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchObjectPopup"), enabled);
    FMenuShown = true;
}

void TSketchManager::Command(int code)
{
    // Indexed by command code, with -1 where the code selects no tool. Code 4 gives NodeMoving,
    // code 6 AddingNodes; codes 1 and 8 both give Segment.
    static const int processOf[] = {-1, Segment, Selection, -1, NodeMoving, NodeBezier, AddingNodes, CurveSizing,
                                    Segment, Point, Bezier, Arc, Ellipse, Circle, Rectangle, Polygon, RectFaska, Faska};
    if (code == 3) {
        FSketch->Options().FContinuous = FSketch->Palette()->IsDown(QStringLiteral("sbContCurvesEnter")) ? 1 : 0;
        return;
    }
    if (code == 0) {
        FCurrent->Stop();
        return;
    }
    // These codes, and the mirror pair below, address the selection process directly, whichever
    // tool is current.
    if (code == 18 || code == 19) {
        ProcessAs<TSketchSelectionProcess>(Selection)->SetFrameMode(code == 18 ? 1 : 2);
        return;
    }
    if (code == 20 || code == 21) {
        ProcessAs<TSketchSelectionProcess>(Selection)->MirrorCommand(code == 20);
        return;
    }
    // Codes outside the table are ignored; the bounds must be tested before the table is read.
    if (code > 0 && code < int(std::size(processOf)) && processOf[code] >= 0)
        SetProcess(processOf[code]);
}

// Runs the chosen command on what ShowNodeMenu remembered. Edits save an undo step first, and a
// refused command shows a message without saving one.
void TSketchManager::MenuCommand(int code)
{
    static const QString ambiguous = QStringLiteral(
        "Выделена группа точек, для которой \n нельзя однозначно определить результат \n выполнения данной операции");
    static const QString group = QStringLiteral("Выделена группа точек. \n Прежде чем применить данную операцию, \n разделите "
                                                "точки с помощью перемещения \n и выберите одну из них");
    TSketchGraph *graph = FSketch->MainGraph();
    // A node command runs when its query found exactly one way, else its message shows.
    auto nodeCommand = [&](bool can, TSketchNode *node, const QString &message, auto edit) {
        // The highlight is taken off while the node still exists, since the edit may delete it.
        SetHoverNode(nullptr);
        if (can && node) {
            FSketch->SaveUndo();
            edit(node);
        } else {
            FSketch->Palette()->ShowMessage(TranslateText(message));
        }
    };
    auto curveCommand = [&](auto edit) {
        SetHoverCurve(nullptr);
        if (FMenuCurve) {
            FSketch->SaveUndo();
            edit(FMenuCurve);
        }
    };
    switch (code) {
    case 0:
    case 3: {
        // "Переместить" and "Безье": the node tools with the menu's node.
        SetHoverNode(nullptr);
        // For code 3 the node counts only if it was the single candidate. One found among several
        // leads to the message, none at all to nothing.
        TSketchNode *node = code == 0 ? FMenuNode : (FCanBezier ? FBezierNode : nullptr);
        if (code == 3 && !node && FBezierNode) {
            FSketch->Palette()->ShowMessage(TranslateText(group));
            break;
        }
        if (node) {
            const int type = code == 0 ? NodeMoving : NodeBezier;
            // SetProcess has to come first: it stops the old tool and, if the type changes, starts
            // the new one. Only then are the menu flag and the node handed over.
            SetProcess(type);
            FCurrent->FFromMenu = 1;
            ProcessAs<TSketchNodeEditProcess>(type)->SetNode(node);
        }
        break;
    }
    case 1:
        SetHoverNode(nullptr);
        if (FCanJoin && FJoinTarget && FJoinNode) {
            FSketch->SaveUndo();
            graph->JoinNodes(FJoinTarget, FJoinNode);
        } else {
            FSketch->Palette()->ShowMessage(TranslateText(ambiguous));
        }
        break;
    case 2: nodeCommand(FCanBreak, FBreakNode, group, [&](TSketchNode *n) { graph->BreakNode(n); }); break;
    case 4: nodeCommand(FCanSmooth, FSmoothNode, group, [&](TSketchNode *n) { graph->SmoothNode(n); }); break;
    case 5: nodeCommand(FCanDelete, FMenuNode, group, [&](TSketchNode *n) { graph->DeleteNode(n); }); break;
    case 6: curveCommand([&](TSketchCurve *c) { graph->CurveToSegment(c); }); break;
    case 7: curveCommand([&](TSketchCurve *c) { graph->CurveToBezier(c); }); break;
    // No point is added yet; the command only switches to the tool that does it.
    case 8:
        SetHoverCurve(nullptr);
        SetProcess(AddingNodes);
        FCurrent->FFromMenu = 1;
        break;
    case 9: curveCommand([&](TSketchCurve *c) { graph->DeleteCurve(c); }); break;
    case 11: ProcessAs<TSketchSelectionProcess>(Selection)->CopySelection(); break;
    case 12: ProcessAs<TSketchSelectionProcess>(Selection)->PasteSelection(); break;
    case 13: ProcessAs<TSketchSelectionProcess>(Selection)->DeleteSelection(); break;
    // The answer to a tool's question about joining, 14 for yes and 15 for no, goes to the tool in
    // use: a drawing tool or the node mover.
    case 14:
    case 15:
        if (IsCreationProcess() && FLastCreation)
            FLastCreation->SetJoining(code == 14);
        else if (FType == NodeMoving)
            ProcessAs<TSketchNodeEditProcess>(NodeMoving)->SetJoining(code == 14);
        break;
    default:
        break;
    }
    // Tells MouseDown that the menu ended with a command, so the next click is not swallowed. It
    // is set for refused commands too.
    FMenuDone = true;
    FSketch->Changed();
}

// Keeps at most one node highlighted through this member. A node that cannot be joined clears the
// highlight instead of taking it.
void TSketchManager::SetHoverNode(TSketchNode *node)
{
    if (node == FHoverNode)
        return;
    if (FHoverNode)
        FHoverNode->SetActive(false);
    if (!node || node->IsJoinable()) {
        FHoverNode = node;
        if (node)
            node->SetActive(true);
    } else {
        FHoverNode = nullptr;
    }
}

void TSketchManager::SetHoverCurve(TSketchCurve *curve)
{
    if (curve == FHoverCurve)
        return;
    if (FHoverCurve)
        FHoverCurve->SetActive(false);
    FHoverCurve = curve;
    if (curve)
        curve->SetActive(true);
}

// Only compares addresses and never looks into the object. A cleared menu node makes its pending
// command fall back to a message or do nothing.
void TSketchManager::Forget(const TSketchControl *object)
{
    if (FHoverNode == object)
        FHoverNode = nullptr;
    if (FHoverCurve == object)
        FHoverCurve = nullptr;
    if (FMenuNode == object)
        FMenuNode = nullptr;
    if (FMenuCurve == object)
        FMenuCurve = nullptr;
    for (TSketchNode **n : {&FJoinTarget, &FJoinNode, &FBreakNode, &FBezierNode, &FSmoothNode})
        if (*n == object)
            *n = nullptr;
    for (auto &p : FProcesses)
        p->Forget(object);
}
