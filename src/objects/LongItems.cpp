#include "objects/LongItems.h"

#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "geometry/Geometry3D.h"
#include "infotree/InfoRegistry.h"
#include "objects/Anchors.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductModel.h"
#include "objects/PushAside.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <cmath>

namespace Objects {

namespace {
D3DVECTOR Add(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR Sub(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Mul(const D3DVECTOR &a, double f) { return {float(a.x * f), float(a.y * f), float(a.z * f)}; }
double Dotd(const D3DVECTOR &a, const D3DVECTOR &b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
double Lend(const D3DVECTOR &a) { return std::sqrt(Dotd(a, a)); }
D3DVECTOR Unit(const D3DVECTOR &a)
{
    const double l = Lend(a);
    return l > 0 ? Mul(a, 1 / l) : D3DVECTOR{};
}
D3DVECTOR Flat(D3DVECTOR p)
{
    p.y = 0;
    return p;
}
D3DVECTOR Placed(const D3DVECTOR &p, const D3DMATRIX &m)
{
    D3DVECTOR v{};
    TransformPoint(v, p, m);
    return v;
}
// A floor point of the object's own frame placed in the room and put back on the floor.
D3DVECTOR FloorPoint(float x, float z, const D3DMATRIX &m) { return Flat(Placed(D3DVECTOR{x, 0, z}, m)); }

// A run shorter than this has no direction.
constexpr double kNoLength = 1e-6;

// Whether the segments a1-a2 and b1-b2 cross: their closest points lie on both within 0.001;
// parallel segments never cross.
bool SegmentsCross(const D3DVECTOR &a1, const D3DVECTOR &a2, const D3DVECTOR &b1, const D3DVECTOR &b2)
{
    const D3DVECTOR u = Sub(a2, a1), v = Sub(b2, b1), w = Sub(a1, b1);
    const double a = Dotd(u, u), b = Dotd(u, v), c = Dotd(v, v), d = Dotd(u, w), e = Dotd(v, w);
    const double den = a * c - b * b;
    if (a < 1e-18 || c < 1e-18 || std::abs(den) < 1e-12 * a * c) return false;
    const double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    const double tolS = 0.001 / std::sqrt(a), tolT = 0.001 / std::sqrt(c);
    if (s < -tolS || s > 1 + tolS || t < -tolT || t > 1 + tolT) return false;
    return Lend(Sub(Add(a1, Mul(u, s)), Add(b1, Mul(v, t)))) <= 0.001;
}

// Whether the object's axes run with the run: X along n, Y up, Z along d (either sense).
bool AlignedWithRun(const D3DMATRIX &w, const D3DVECTOR &n, const D3DVECTOR &d)
{
    const auto along = [&](int row, const D3DVECTOR &axis) {
        return std::abs(Dotd(Unit(D3DVECTOR{w(row, 0), w(row, 1), w(row, 2)}), axis)) >= 0.99;
    };
    return along(0, n) && along(1, D3DVECTOR{0, 1, 0}) && along(2, d);
}

// Whether the floor point lies in the run's outline (its four triangles), or within 0.05 of it.
bool InRun(const D3DVECTOR &p, const TRun &r)
{
    const D3DVECTOR tris[4][3] = {{r.A1, r.A2, r.B1}, {r.B2, r.A2, r.B1}, {r.B2, r.A1, r.B1}, {r.B2, r.A1, r.A2}};
    for (const auto &t : tris) {
        if (PointInTriangle3(p, t[0], t[1], t[2], 1e-9) != 0) return true;
        for (int k = 0; k < 3; ++k)
            if (DistancePointSegment3(t[k], t[(k + 1) % 3], p) <= 0.05) return true;
    }
    return false;
}

QString ArticleOf(CFurnitureNode *node) { return node && node->HasAbout() ? node->GetAbout()->m_Product.article : QString(); }

void MoveBy(CFurnitureTree *tree, CFurnitureNode *node, const D3DVECTOR &d)
{
    D3DMATRIX m;
    MultiplyMatrix(m, node->GetAbout()->m_mLocal, TranslationMatrix(d));
    tree->SetNodeMatrix(node, m);
    tree->ApplyMatrix(node, nullptr);
}
}

bool EndHasDirection(const TRunEnd &end)
{
    if (end.OnWall) return Lend(Sub(Flat(end.P[0]), Flat(end.P[1]))) > kNoLength;
    const D3DVECTOR &lo = end.P[0], &hi = end.P[1];
    return Lend(Sub(FloorPoint(lo.x, lo.z, end.Matrix), FloorPoint(lo.x, hi.z, end.Matrix))) > kNoLength;
}

std::optional<TRun> ComputeRun(const TRunEnd &first, const TRunEnd &second)
{
    if (!EndHasDirection(first)) return std::nullopt;
    TRun r;
    const auto ends = [](const TRunEnd &e, D3DVECTOR &p1, D3DVECTOR &p2) {
        p1 = e.OnWall ? Flat(e.P[0]) : FloorPoint(e.P[0].x, e.P[0].z, e.Matrix);
        p2 = e.OnWall ? Flat(e.P[1]) : FloorPoint(e.P[1].x, e.P[1].z, e.Matrix);
    };
    ends(first, r.A1, r.A2);
    ends(second, r.B1, r.B2);
    // An object end is the side of its box farther from the other end.
    if (!first.OnWall) {
        const D3DVECTOR &lo = first.P[0], &hi = first.P[1];
        const D3DMATRIX &m = first.Matrix;
        const bool maxSide = Lend(Sub(FloorPoint(hi.x, hi.z, m), r.B2)) > Lend(Sub(FloorPoint(lo.x, hi.z, m), r.B2));
        const float x = maxSide ? hi.x : lo.x;
        r.A1 = FloorPoint(x, lo.z, m);
        r.A2 = FloorPoint(x, hi.z, m);
    }
    if (!second.OnWall) {
        const D3DVECTOR &lo = second.P[0], &hi = second.P[1];
        const D3DMATRIX &m = second.Matrix;
        const bool minSide = Lend(Sub(FloorPoint(hi.x, lo.z, m), r.A1)) < Lend(Sub(FloorPoint(lo.x, lo.z, m), r.A1));
        const float x = minSide ? lo.x : hi.x;
        r.B1 = FloorPoint(x, lo.z, m);
        r.B2 = FloorPoint(x, hi.z, m);
    }
    if (SegmentsCross(r.A1, r.B1, r.A2, r.B2)) {
        std::swap(r.A1, r.A2);
        r.Swapped = true;
    }
    return r;
}

std::vector<TDBRowObjectProduct *> LongItemsOnOffer(const TObjectDatabases &db)
{
    std::vector<TDBRowObjectProduct *> out;
    if (!db.DBTableObjectCatalogue || !db.DBTableObjectProducts) return out;
    for (TDBRowObjectCatalogue *folder : db.DBTableObjectCatalogue->Rows) {
        if (folder->IsDelete) continue;
        const int32_t type = folder->GetCatalogueType();
        if (type != 4 && type != 7) continue;
        for (TDBRowObjectProduct *p : db.DBTableObjectProducts->Rows)
            if (!p->IsDelete && p->ParentIndex == folder->Index && p->GetName() != QLatin1String("Virtual")) out.push_back(p);
    }
    return out;
}

namespace {
// One item stretched along the run and seated by the anchor rows of the run's objects.
void SeatItem(TAnchorsInfo &anchors, CFurnitureNode *item, const TRun &run, const TDBTableAnchors *rows)
{
    CFurnitureTree *tree = anchors.Tree();
    CFurnitureAbout *about = item->GetAbout();
    const D3DVECTOR lo = about->m_vMin, hi = about->m_vMax;
    const D3DVECTOR c = Mul(Add(lo, hi), 0.5);
    const double ownLength = double(hi.x) - lo.x;

    // The run's axes: d along the first end's edge, n across it (along the run).
    const D3DVECTOR d = Unit(run.Swapped ? Sub(run.A1, run.A2) : Sub(run.A2, run.A1));
    const D3DVECTOR up{0, 1, 0};
    const D3DVECTOR n = Unit(D3DVECTOR{d.z, 0, -d.x});
    // The span: the farthest pair of end points along the run.
    const std::pair<D3DVECTOR, D3DVECTOR> pairs[4] = {{run.B1, run.A1}, {run.B1, run.A2}, {run.B2, run.A1}, {run.B2, run.A2}};
    double m = 0;
    for (const auto &[b, a] : pairs) m = std::max(m, std::abs(Dotd(Sub(b, a), n)));
    D3DVECTOR s{}, e{};
    for (const auto &[b, a] : pairs)
        if (std::abs(std::abs(Dotd(Sub(b, a), n)) - m) < 1e-9) s = b, e = a;
    const D3DVECTOR middle = Mul(Add(s, e), 0.5);
    D3DVECTOR M = middle, P = middle, o{};

    // The anchor rows between the run's objects and the item: the highest priority places it,
    // rows of equal priority share the place.
    int32_t best = -1;
    std::vector<CFurnitureNode *> objects;
    for (CFurnitureNode *j = tree->GetFirst(); j; j = j->GetNext())
        if (j != item) objects.push_back(j);
    const QString article = about->m_Product.article;
    for (CFurnitureNode *j : objects) {
        const QString jArticle = ArticleOf(j);
        if (!rows || jArticle.isEmpty()) continue;
        if (!AlignedWithRun(j->GetAbout()->m_mWorld, n, d)) continue;
        D3DVECTOR blo, bhi;
        StartEmptyBox(blo, bhi);
        j->GetAbout()->AddCarriedBox(blo, bhi);
        D3DVECTOR centre = Mul(Add(blo, bhi), 0.5);
        centre.y = run.A1.y;
        const bool inside = blo.x <= bhi.x && InRun(centre, run);
        for (TDBRowAnchor *row : rows->SlotsFor(jArticle, article)) {
            if (row->Priority < best) continue;
            const bool first = row->Priority > best;
            // A better row of an object outside the run ends that object's rows; an equal one
            // only itself.
            if (!inside) {
                if (first) break;
                continue;
            }
            const D3DVECTOR anchor = Add(Add(Mul(n, row->AnchorX), Mul(up, row->AnchorY)), Mul(d, row->AnchorZ));
            const D3DVECTOR off = Add(Add(Mul(n, row->Offset[0]), Mul(up, row->Offset[1])), Mul(d, row->Offset[2]));
            const D3DVECTOR corner = Placed(j->GetAbout()->m_vMax, j->GetAbout()->m_mWorld);
            MoveBy(tree, j, off);
            anchors.FollowAnchor(j, true);
            if (first) {
                o = anchor;
                const D3DVECTOR shift = Sub(off, Mul(n, 0.5 * row->Offset[0]));
                M = Add(middle, shift);
                P = Add(corner, shift);
                best = row->Priority;
            } else {
                P = Add(Mul(Add(P, corner), 0.5), Mul(off, 0.5));
                o = Mul(Add(o, anchor), 0.5);
                M = Add(M, Mul(off, 0.5));
            }
            m += std::abs(row->Offset[0]);
            if (row->Offset[0] != 0) PushAside(anchors, j, Mul(n, row->Offset[0]));
            if (row->Offset[2] != 0) PushAside(anchors, j, Mul(d, row->Offset[2]));
            if (first) break;
        }
    }

    // The item's centre: the run's middle along the run, the anchor point and offset across it.
    const D3DVECTOR target = Add(Add(Add(P, Mul(n, Dotd(Sub(M, P), n))), Mul(up, Dotd(o, up))), Mul(d, Dotd(o, d)));
    D3DMATRIX scale = IdentityMatrix();
    scale._11 = float(m / ownLength);
    const D3DVECTOR scaledCentre = Placed(c, scale);
    const D3DMATRIX align = AlignAxes3(scaledCentre, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 1, 0}, D3DVECTOR{0, 0, 1}, target, n, up, d);
    D3DMATRIX world;
    MultiplyMatrix(world, scale, align);
    tree->SetNodeMatrix(item, world);
    tree->ApplyMatrix(item, nullptr);

    if (!about->m_Product.name.contains(TranslateText(QStringLiteral("Столешница")))) TrimNewLongItem(anchors, item);
    // Trimming may have shortened it: the sizes follow the item as it stands.
    const D3DMATRIX &w = about->m_mWorld;
    const double along = std::sqrt(double(w._11) * w._11 + double(w._12) * w._12 + double(w._13) * w._13);
    PRODUCTDESCRIPTION &pd = about->m_Product;
    pd.height = std::nearbyint(1000.0 * ownLength * along);
    pd.width = std::nearbyint(1000.0 * (double(hi.y) - lo.y));
    pd.depth = std::nearbyint(1000.0 * (double(hi.z) - lo.z));
}
}

std::vector<CFurnitureNode *> InsertLongItems(TAnchorsInfo &anchors, const std::vector<TDBRowObjectProduct *> &items,
                                              const TRun &run, const TDBTableAnchors *rows, const TInsertContext &context,
                                              const std::function<void()> &render)
{
    CFurnitureTree *tree = anchors.Tree();
    std::vector<CFurnitureNode *> out;
    // The moves of the run's objects and the stretch of the items are kind 2; an item taken
    // out again is kind 3.
    UndoRedo::BeginAdd(1, TranslateText(QStringLiteral("Вставка длинномеров")));
    UndoRedo::EnableKind(2);
    UndoRedo::EnableKind(3);
    const auto hook = [render](UndoRedo::TCAUndoRedo *) {
        if (render) render();
    };
    try {
        for (TDBRowObjectProduct *product : items) {
            if (!product) continue;
            const int index = InsertToScene(*product, tree, 0, context);
            CFurnitureNode *item = index >= 0 ? TopLevelNode(tree, index) : nullptr;
            if (!item || (!item->GetInfoNode() && InfoFurniture::FindInfoTree(tree))) break;
            item->GetAbout()->m_Product.catalogueType = 4;
            tree->DeselectAll();
            tree->UpdateNodeBounds(item);
            const CFurnitureAbout *about = item->GetAbout();
            // A model without length of its own cannot be stretched along the run.
            if (!(double(about->m_vMax.x) - about->m_vMin.x >= kNoLength)) {
                tree->DeleteNode(item);
                continue;
            }
            SeatItem(anchors, item, run, rows);
            out.push_back(item);
        }
    } catch (...) {
        UndoRedo::EndAddWithHooks(hook, hook);
        throw;
    }
    UndoRedo::EndAddWithHooks(hook, hook);
    tree->DeselectAll();
    if (render) render();
    return out;
}

// ---------------------------------------------------------------- picking the ends

bool TLongItemPicker::OnBeforeInsertProduct(CFurnitureTree *tree, TDBRowObjectProduct *&product, TDBRowObjectCatalogue *folder)
{
    FState = 0;
    FHover = false;
    if (tree != FTree || !product || !folder || folder->GetCatalogueType() != 4) return false;
    Arm(product);
    product = nullptr;
    return true;
}

void TLongItemPicker::Arm(TDBRowObjectProduct *product)
{
    FProduct = product;
    FState = 1;
    FHover = false;
    FTree->DeselectAll();
}

void TLongItemPicker::Disarm()
{
    FState = 0;
    FHover = false;
    FProduct = nullptr;
}

bool TLongItemPicker::EndAt(CMyD3DApp *app, int x, int y, TRunEnd &end) const
{
    _COMPLEXMESH *mesh = app ? app->PickMesh(x, y) : nullptr;
    if (!mesh) return false;
    if (IsWallMesh && IsWallMesh(mesh)) {
        // The visible edge of the wall nearest to the cursor.
        int a = -1, b = -1;
        if (!mesh->Source || mesh->Source->parts.empty() || !app->PickMeshEdge(mesh, x, y, a, b)) return false;
        const auto &vertices = mesh->Source->parts[0].vertices;
        if (a < 0 || b < 0 || std::size_t(a) >= vertices.size() || std::size_t(b) >= vertices.size()) return false;
        const D3DMATRIX &m = mesh->GetMesh()->Matrix;
        end.P[0] = Placed(D3DVECTOR{vertices[std::size_t(a)].x, vertices[std::size_t(a)].y, vertices[std::size_t(a)].z}, m);
        end.P[1] = Placed(D3DVECTOR{vertices[std::size_t(b)].x, vertices[std::size_t(b)].y, vertices[std::size_t(b)].z}, m);
        end.Matrix = IdentityMatrix();
        end.OnWall = true;
        return true;
    }
    CFurnitureNode *object = FTree->GetTopLevelNode(FindNodeByMesh(*FTree, mesh));
    if (!object || !object->HasAbout()) return false;
    // Long items and objects seated by anchor are no ends; a seated sink or hob stands for the
    // base that carries it (it covers the base's top).
    int type = object->GetAbout()->m_Product.catalogueType;
    if ((type == 5 || type == 6) && BaseOf)
        if (CFurnitureNode *base = BaseOf(object); base && base->HasAbout()) {
            object = base;
            type = object->GetAbout()->m_Product.catalogueType;
        }
    if (type == 4 || type == 5 || type == 6) return false;
    end.P[0] = object->GetAbout()->m_vMin;
    end.P[1] = object->GetAbout()->m_vMax;
    end.Matrix = object->GetAbout()->m_mWorld;
    end.OnWall = false;
    return true;
}

bool TLongItemPicker::MouseDown(CMyD3DApp *app, int x, int y)
{
    if (FState != 1 && FState != 2) return false;
    TRunEnd end;
    if (EndAt(app, x, y, end)) TakeEnd(end);
    if (app) app->Render();
    return true;
}

bool TLongItemPicker::TakeEnd(const TRunEnd &end)
{
    if (FState == 1) {
        // An upright wall edge gives the run no direction: the first end is awaited again.
        if (!EndHasDirection(end)) {
            if (ShowMessage)
                ShowMessage(TranslateText(QStringLiteral("Этот край не задаёт направления: укажите край стены на полу или объект.")));
            return true;
        }
        FFirst = end;
        FState = 2;
        return true;
    }
    if (FState != 2) return false;
    const std::optional<TRun> run = ComputeRun(FFirst, end);
    TDBRowObjectProduct *product = FProduct;
    FState = 0;
    FHover = false;
    FProduct = nullptr;
    FTree->DeselectAll();
    FTree->CancelPendingInsert();
    if (run && OnRun) OnRun(product, *run);
    return true;
}

bool TLongItemPicker::MouseMove(CMyD3DApp *app, int x, int y)
{
    FHover = false;
    if (FState == 0) return false;
    FHover = EndAt(app, x, y, FHoverEnd);
    if (app) app->Render();
    return FHover;
}

}
