#include "sketcher/SketchManager.h"

#include "framework/Translate.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchChamfer.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchNodeEditing.h"
#include "sketcher/SketchSelection.h"
#include "sketcher/SketchTools.h"

TSketchManager::TSketchManager(TSketch *sketch) : TSketchObject(sketch)
{
    for (auto &p : FProcesses)
        p = std::make_unique<TSketchProcess>(sketch);
    FProcesses[Selection] = std::make_unique<TSketchSelectionProcess>(sketch);
    FProcesses[NodeMoving] = std::make_unique<TSketchNodeEditProcess>(sketch, false);
    FProcesses[NodeBezier] = std::make_unique<TSketchNodeEditProcess>(sketch, true);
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
    FCurrent = Process(Segment);
    FLastCreation = ProcessAs<TSketchCurveCreationProcess>(Segment);
}

TSketchManager::~TSketchManager() = default;

void TSketchManager::SetProcess(int type)
{
    FCurrent->Stop();
    if (type == FType || type < 0 || type >= TypeCount)
        return;
    FCurrent = Process(type);
    if (type >= Point && type <= RectFaska && dynamic_cast<TSketchCurveCreationProcess *>(FCurrent))
        FLastCreation = static_cast<TSketchCurveCreationProcess *>(FCurrent);
    FType = type;
    FCurrent->Start();
}

void TSketchManager::MouseMove(TSketchShift shift, const QPoint &point)
{
    FSketch->Cursor()->MoveTo(point);
    FCurrent->MouseMove(shift);
}

void TSketchManager::MouseUp(TSketchButton button, TSketchShift shift)
{
    FCurrent->MouseUp(button, shift);
    FSketch->Changed();
}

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
    if (button == TSketchButton::Right && FCurrent->CanPopupMenu()) {
        if (FType != Selection)
            ShowNodeMenu(FSketch->ToWorld(point));
    }
    FCurrent->MouseDown(button, shift);
    FSketch->Changed();
}

void TSketchManager::ShowNodeMenu(const TSketchVector &point)
{
    FMenuShown = FMenuDone = false;
    FCurrent->Stop();
    const TSketchOptions &o = FSketch->Options();
    TSketchNode *node = nullptr;
    const double dN = FSketch->MainGraph()->NearestNode(point, node);
    if (dN != -1.0 && FSketch->ToPixels(dN) <= o.FNodeStickingRange) {
        FMenuNode = node;
        QStringList enabled{QStringLiteral("Переместить"), QStringLiteral("Удалить")};
        if (node->CanBreak())
            enabled << QStringLiteral("Разделить");
        SetHoverNode(node);
        FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchNodePopup"), enabled);
        FMenuShown = true;
        return;
    }
    TSketchCurve *curve = nullptr;
    const double dC = FSketch->MainGraph()->NearestCurve(point, curve);
    if (curve && dC != -1.0 && FSketch->ToPixels(dC) <= o.FLineStickingRange) {
        FMenuCurve = curve;
        QStringList enabled{QStringLiteral("Удалить")};
        SetHoverCurve(curve);
        FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchCurvePopup"), enabled);
        FMenuShown = true;
    }
}

void TSketchManager::Command(int code)
{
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
    if (code > 0 && code < int(std::size(processOf)) && processOf[code] >= 0)
        SetProcess(processOf[code]);
}

void TSketchManager::MenuCommand(int code)
{
    switch (code) {
    case 0:
        // "Переместить": the node moving tool with the menu's node.
        if (TSketchNode *node = FMenuNode) {
            SetProcess(NodeMoving);
            ProcessAs<TSketchNodeEditProcess>(NodeMoving)->SetNode(node);
        }
        break;
    case 5:
        SetHoverNode(nullptr);
        if (FMenuNode) {
            FSketch->SaveUndo();
            FSketch->MainGraph()->DeleteNode(FMenuNode);
        }
        break;
    case 9:
        SetHoverCurve(nullptr);
        if (FMenuCurve) {
            FSketch->SaveUndo();
            FSketch->MainGraph()->DeleteCurve(FMenuCurve);
        }
        break;
    case 14:
    case 15:
        if (IsCreationProcess() && FLastCreation)
            FLastCreation->SetJoining(code == 14);
        break;
    default:
        break;
    }
    FMenuDone = true;
    FSketch->Changed();
}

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
    for (auto &p : FProcesses)
        p->Forget(object);
}
