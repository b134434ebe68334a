/*
 * Holds what the dimension items share: hit testing on the screen, the fixed head of their stream
 * record and the link to a furniture node. Write puts the head in front of WriteBody. Read takes
 * it back, lets ReadBody fill the item, and only then looks up the node and attaches, since Update
 * and Attach work on the data just read. NodeKey is the stored form of the link and Node the
 * pointer found from it, with -1 for no node.
 */
#include "dimensions/SizeMinimum.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "scene/HierarchyTree.h"

#include <cmath>

namespace Dimensions {

namespace {
constexpr uint32_t RecordMarker = 0xFFFFFFFF;
// Style takes 1 byte, then marker, version, size, view and key take 4 each: 1 + 5 * 4 = 21.
constexpr uint32_t HeadSize = 21;

double DistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a, ap = p - a;
    const double l2 = QPointF::dotProduct(ab, ab);
    // A segment of no length gets -1, which sends it to the end point branch. For a = (0, 0), b =
    // (10, 0), p = (4, 3), t is 40 / 100 = 0.4 and the distance 3.
    const double t = l2 > 0 ? QPointF::dotProduct(ap, ab) / l2 : -1;
    if (t < 0 || t > 1 || l2 == 0) return std::min(std::hypot(ap.x(), ap.y()), std::hypot(p.x() - b.x(), p.y() - b.y()));
    const QPointF foot = a + t * ab;
    return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}
}

TSizeMinimum::TSizeMinimum(TSizeBaze *base, int view, CFurnitureNode *node)
    : View(view), Base(base), Node(node), NodeKey(node ? node->GetKey() : -1)
{
}

void TSizeMinimum::SetCounts(int polyline, int handles, int arrows)
{
    Polyline.assign(size_t(polyline), D3DVECTOR{});
    Handles.assign(size_t(handles), D3DVECTOR{});
    Arrows.assign(size_t(arrows), TSizeArrow{});
}

bool TSizeMinimum::OfCurrentNode() const
{
    CFurnitureNode *current = Base ? Base->CurrentNode() : nullptr;
    if (NodeKey == -1) return !Node && !current;
    return Node == current;
}

void TSizeMinimum::LockTexts()
{
    for (const auto &text : Texts) text->Lock();
}

void TSizeMinimum::UnlockTexts()
{
    for (const auto &text : Texts) text->Unlock();
}

bool TSizeMinimum::IsInView(int view) const { return Visible && View == view && OfCurrentNode(); }

double TSizeMinimum::HitDistance(int x, int y, int view)
{
    if (!IsInView(view) || Handles.empty() || !Base) return -1;
    double best = 1e10;
    const QPointF mouse(x, y);
    // Each list is its own chain, so no segment joins the polyline's end to the first handle. The
    // 1e10 stays when neither list has two points.
    for (const std::vector<D3DVECTOR> *line : {&Polyline, &Handles}) {
        QPointF prev;
        for (size_t i = 0; i < line->size(); ++i) {
            const QPointF p = Base->ProjectPoint((*line)[i]);
            if (i > 0) best = std::min(best, DistanceToSegment(mouse, prev, p));
            prev = p;
        }
    }
    return best;
}

void TSizeMinimum::AttachToTree(CHierarchyTree *tree, int view)
{
    if (!tree) return;
    if (OfCurrentNode()) {
        Dirty = true;
        if (Base) Base->NeedsRender = true;
        Attach(tree, view);
    }
}

int32_t TSizeMinimum::GetStreamSize(int mode) const
{
    const int32_t body = StreamSize(mode);
    return body ? body + int32_t(HeadSize) : 0;
}

void TSizeMinimum::Write(TMemoryCursor &c, int mode) const
{
    if (!StreamSize(mode)) return;
    const size_t start = c.Offset();
    PutValue(c, Style);
    PutValue(c, RecordMarker);
    PutValue<uint32_t>(c, 0);
    PutValue(c, HeadSize);
    PutValue(c, View);
    PutValue(c, NodeKey);
    NK_CHECK_TEXT(c.Offset() - start == HeadSize, "MemorySizeMinimum::ToMemory ---  неверная запись  ");
    WriteBody(c, mode);
}

void TSizeMinimum::Read(TMemoryCursor &c, int mode)
{
    const size_t start = c.Offset();
    Style = TakeValue<uint8_t>(c);
    // The four bytes are only peeked at: without a marker they are already the view, which must
    // still be read below.
    c.Need(4);
    uint32_t marker;
    std::memcpy(&marker, c.Pos(), 4);
    if (marker == RecordMarker) {
        c.Skip(4);
        if (TakeValue<uint32_t>(c) >= 1) Base ? Base->RefuseVersion() : RaiseVersion();
        const uint32_t size = TakeValue<uint32_t>(c);
        View = TakeValue<int32_t>(c);
        NodeKey = TakeValue<int32_t>(c);
        if (c.Offset() - start != size) RaiseDamaged("MemorySizeMinimum::FromMemory ---  неверное чтение");
    } else {
        View = TakeValue<int32_t>(c);
        NodeKey = TakeValue<int32_t>(c);
    }
    ReadBody(c, mode);
    RebindPending = true;
    CHierarchyTree *tree = Base ? Base->BindTree() : nullptr;
    FindNode(tree);
    AttachToTree(Base ? Base->Tree() : nullptr, 0);
    // Has to follow ReadBody, which may have made the item visible. In mode 1 it stays so only if
    // the base is at the view and node read from the record.
    if (mode == 1 && Base) {
        const int32_t currentKey = Base->CurrentNode() ? Base->CurrentNode()->GetKey() : -1;
        if (Base->View != View || currentKey != NodeKey) Visible = false;
    }
}

void TSizeMinimum::FindNode(CHierarchyTree *tree)
{
    // Without a tree RebindPending stays set and Node is left as it was.
    if (!tree) return;
    RebindPending = false;
    Node = NodeKey == -1 ? nullptr : tree->FindNodeByKey(NodeKey);
    Update();
}

}
