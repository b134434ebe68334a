// The catalogue's product pictures: a product's parts drawn as shaded triangles.
#include "objects/ProductPicture.h"

#include "infotree/InfoNode.h"
#include "objects/ProductShapes.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeObjects.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace Objects {

namespace {
// Render materials of the shipped catalogue with a colour of their own; the rest shows as wood.
const QString kFront = QStringLiteral("Белый"), kTop = QStringLiteral("Гранит серый"), kMetal = QStringLiteral("Серый"),
              kDark = QStringLiteral("Графит"), kFabric = QStringLiteral("Бежевый"), kGlass = QStringLiteral("Синий"),
              kWallWhite = QStringLiteral("Стена белая"), kMetalPlate = QStringLiteral("Металл");
}

// Projects each vertex to a 2D point with a depth, drops faces that look away and paints the rest
// from far to near, so nearer triangles cover farther ones without a depth buffer. An object with
// no parts gives a plain white picture.
QImage ProductThumbnail(const shkaf &object, bool frontAtLowZ)
{
    D3DVECTOR lo, hi;
    ObjectBounds(object, lo, hi);
    const float cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2, cz = (lo.z + hi.z) / 2;
    const double ay = 0.6, ax = 0.45; // turn about Y, then tilt about X
    // A front at the low z is seen from there: the product turned half round first.
    const double turn = frontAtLowZ ? -1.0 : 1.0;
    // Negating both x and z is a half turn about Y, not a mirror image, so left and right stay
    // true. The returned y is negated because Qt's y axis runs down. Depth grows towards the
    // viewer, which the facing test and the sort both rely on.
    auto project = [&](float x, float y, float z, double &depth) {
        const double px = (x - cx) * turn, py = y - cy, pz = (z - cz) * turn;
        const double rx = px * std::cos(ay) - pz * std::sin(ay);
        const double rz = px * std::sin(ay) + pz * std::cos(ay);
        const double ry = py * std::cos(ax) + rz * std::sin(ax);
        depth = -py * std::sin(ax) + rz * std::cos(ax);
        return QPointF(rx, -ry);
    };
    struct TTri {
        QPolygonF Poly;
        double Depth;
        QColor Colour;
    };
    std::vector<TTri> tris;
    // Starts just above zero so that 48 / extent stays finite when no triangle is kept.
    double extent = 1e-6;
    for (const Obj &part : object.parts) {
        // The name gives a first colour, and a known first material replaces it. Alpha 0 marks a
        // part to leave out, so a "Модерн" part is drawn only when its material is one of those
        // below.
        QColor base = part.name.contains(QStringLiteral("Фасад")) || part.name == QStringLiteral("Классик") ? QColor(235, 235, 230)
                      : part.name == QStringLiteral("Модерн")                                               ? QColor(0, 0, 0, 0)
                                                                                                            : QColor(196, 160, 112);
        if (part.materials.Count() > 0) {
            const QString m = part.materials[0].name;
            // Plates and fittings are named by what they are made of ("Белый 18 мм", "Металл").
            if (m == kMetal || m.startsWith(kMetalPlate)) base = QColor(170, 175, 180);
            else if (m == kFront || m == kWallWhite || m.contains(kFront, Qt::CaseInsensitive)) base = QColor(235, 235, 230);
            else if (m == kGlass) base = QColor(120, 160, 210);
            else if (m == kDark) base = QColor(70, 70, 75);
            else if (m == kFabric) base = QColor(200, 185, 150);
            else if (m == kTop) base = QColor(140, 140, 140);
        }
        if (base.alpha() == 0) continue;
        for (const ObjFace &f : part.faces) {
            const ObjVertex &a = part.vertices[std::size_t(f.a)], &b = part.vertices[std::size_t(f.b)], &c = part.vertices[std::size_t(f.c)];
            // Faces turned away from the viewer are hidden by the faces in front of them.
            double facing = 0;
            // project() subtracts the centre again, so only the bare normal is turned here. Vertex
            // a stands for the whole face; AddCylinder lists a cap's centre first, so a cap is
            // judged by its own normal, not by the side's.
            project(cx + a.nx, cy + a.ny, cz + a.nz, facing);
            if (facing < 0) continue;
            double da, db, dc;
            QPolygonF poly{project(a.x, a.y, a.z, da), project(b.x, b.y, b.z, db), project(c.x, c.y, c.z, dc)};
            for (const QPointF &p : poly) extent = std::max({extent, std::abs(p.x()), std::abs(p.y())});
            // With unit normals a face towards +z keeps 0.55 + 0.25 = 0.80 of its colour and one
            // towards +x keeps 0.55 - 0.10 = 0.45.
            const double light = std::clamp(0.55 + 0.3 * a.ny + 0.25 * a.nz - 0.1 * a.nx, 0.25, 1.0);
            tris.push_back({poly, (da + db + dc) / 3, QColor::fromRgbF(base.redF() * light, base.greenF() * light, base.blueF() * light)});
        }
    }
    std::sort(tris.begin(), tris.end(), [](const TTri &x, const TTri &y) { return x.Depth < y.Depth; });
    QImage image(110, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(55, 55);
    // The largest coordinate lands 48 pixels from the centre at 55, leaving a margin of 7. An
    // extent of 1.2 gives 40 pixels per unit.
    p.scale(48 / extent, 48 / extent);
    for (const TTri &t : tris) {
        // Width 0 is a cosmetic pen: the outline stays one pixel wide whatever the painter's
        // scale.
        p.setPen(QPen(t.Colour.darker(115), 0));
        p.setBrush(t.Colour);
        p.drawPolygon(t.Poly);
    }
    return image;
}

shkaf VisibleParts(CFurnitureTree &tree)
{
    shkaf all;
    for (CFurnitureIterator it(tree.GetFirst()); !it.Done(); it.Next()) {
        CFurnitureNode *node = it.GetNode();
        CFurnitureBrush *brush = it.GetBrush();
        const TInfoFurnitureNode *info = GetInfoNode(node);
        if (!brush || !brush->pData || !node->HasAbout() || (info && !info->IsVisible())) continue;
        // A fitting's object (not standalone) stands where its master puts it: the boards only.
        bool fitting = false;
        for (const TInfoFurnitureNode *up = info; up && !fitting; up = up->GetParent()) fitting = !up->IsStandalone();
        if (fitting) continue;
        EnsureWorldMatrix(tree, node);
        const D3DMATRIX &world = node->GetAbout()->m_mWorld;
        // The part is taken by value, so placing its vertices in the world leaves the brush's own
        // geometry unchanged.
        for (Obj part : brush->pData->parts) {
            for (ObjVertex &v : part.vertices) {
                const D3DVECTOR p{v.x, v.y, v.z}, n{v.nx, v.ny, v.nz}, o{0, 0, 0};
                D3DVECTOR at, tip, zero;
                TransformPoint(at, p, world);
                TransformPoint(tip, n, world);
                // TransformPoint also applies the translation, which a normal must not take on.
                // Subtracting the transformed origin removes it: with a shift of 2 along x, normal
                // (1, 0, 0) gives tip 3 and zero 2, so 1 remains.
                TransformPoint(zero, o, world);
                v.x = at.x, v.y = at.y, v.z = at.z;
                v.nx = tip.x - zero.x, v.ny = tip.y - zero.y, v.nz = tip.z - zero.z;
            }
            all.parts.push_back(std::move(part));
        }
    }
    return all;
}

}
