// Gives the default catalogue's fittings their models and data blocks: each model is a box body
// (sizes from fitting-models.csv) with one cylinder along every drill hole of the fitting, of
// the hole's diameter and length, so the model fits its holes; runners get their length.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FurnitureData.h"
#include "fittings/FittingCatalogue.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace Catalogue;

namespace {

// Serves both as a point and as a direction; nothing in it marks which, so callers keep directions
// at unit length themselves.
struct TV {
    float x, y, z;
};

// Adds a quad or triangle fan face to the part (outward winding as the engine's meshes).
void AddFace(Obj &part, int a, int b, int c)
{
    ObjFace f;
    f.a = a;
    f.b = c;
    f.c = b;
    part.faces.push_back(f);
}

// The returned index is what faces refer to, so vertices must stay in the order they were added.
int AddVertex(Obj &part, TV p)
{
    ObjVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    part.vertices.push_back(v);
    return static_cast<int>(part.vertices.size()) - 1;
}

Obj BoxPart(TV lo, TV hi, const QString &name)
{
    Obj part;
    part.name = name;
    int v[8];
    // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
    // 101) is hi.x, lo.y, hi.z. The quad table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        v[i] = AddVertex(part, {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        AddFace(part, v[q[0]], v[q[1]], v[q[2]]);
        AddFace(part, v[q[0]], v[q[2]], v[q[3]]);
    }
    return part;
}

// A closed cylinder from p along the unit direction d.
Obj CylinderPart(TV p, TV d, double diameter, double length, const QString &name)
{
    Obj part;
    part.name = name;
    // Two axes across d.
    TV a = std::fabs(d.x) < 0.9f ? TV{1, 0, 0} : TV{0, 1, 0};
    // u is the cross product of d and a. The 0.9 test above keeps a well away from parallel to d,
    // so ul cannot come near zero. For d = (0, 0, 1), a is the x axis, u becomes (0, 1, 0) and w
    // (-1, 0, 0).
    TV u{d.y * a.z - d.z * a.y, d.z * a.x - d.x * a.z, d.x * a.y - d.y * a.x};
    const float ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    u = {u.x / ul, u.y / ul, u.z / ul};
    const TV w{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    // The ring points lie on the circle itself, so the 16 flat sides run slightly inside the true
    // radius, about 0.98 r at their middles.
    constexpr int n = 16;
    const float r = static_cast<float>(diameter / 2), l = static_cast<float>(length);
    const int c0 = AddVertex(part, p), c1 = AddVertex(part, {p.x + d.x * l, p.y + d.y * l, p.z + d.z * l});
    int ring[2][n];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < n; ++i) {
            const double t = 2 * std::numbers::pi * i / n;
            const float cu = static_cast<float>(std::cos(t)) * r, su = static_cast<float>(std::sin(t)) * r;
            ring[k][i] = AddVertex(part, {p.x + u.x * cu + w.x * su + d.x * l * k, p.y + u.y * cu + w.y * su + d.y * l * k,
                                          p.z + u.z * cu + w.z * su + d.z * l * k});
        }
    for (int i = 0; i < n; ++i) {
        // Wraps the last segment back to the first point: for i = 15, j is 0. The two caps list i
        // and j in opposite order because they face opposite ways along d.
        const int j = (i + 1) % n;
        AddFace(part, c0, ring[0][j], ring[0][i]);
        AddFace(part, c1, ring[1][i], ring[1][j]);
        AddFace(part, ring[0][i], ring[0][j], ring[1][j]);
        AddFace(part, ring[0][i], ring[1][j], ring[1][i]);
    }
    return part;
}

// Puts the whole part in one material group, by face number. Call it once all faces are added,
// since later ones would belong to no group.
void Finish(Obj &part, const QString &material)
{
    fmat group;
    group.name = material;
    for (int f = 0; f < part.FaceCount(); ++f) group.indices.push_back(f);
    part.materials.Add(group);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fitgen MODELS-CSV CATALOGUE-FOLDER\n");
        return 2;
    }
    try {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw NkError(QStringLiteral("cannot read the models"));
        TCatalogueDatabases db(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/DataBases/Materials"));
        db.Open();
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        int made = 0;
        bool header = true;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // This comes before the header test, so blank and # lines may stand above the header.
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            if (std::exchange(header, false)) continue;
            // Name, body sizes x, y, z (metres), runner length (metres, 0: none).
            const QStringList c = line.split(QLatin1Char(','));
            if (c.size() < 5) throw NkError(QStringLiteral("fitting-models.csv: short line"));
            TDBRowFurniture *row = db.TableFurnitures->FindByName(c[0]);
            if (!row) throw NkError(QStringLiteral("fitting-models.csv: no fitting ") + c[0]);
            const float sx = c[1].toFloat(), sy = c[2].toFloat(), sz = c[3].toFloat();
            shkaf object;
            // The body is centred on the origin in x and y but stands on z = 0: sizes 0.04, 0.02,
            // 0.01 span -0.02 to 0.02, -0.01 to 0.01 and 0 to 0.01.
            object.parts.push_back(BoxPart({-sx / 2, -sy / 2, 0}, {sx / 2, sy / 2, sz}, QStringLiteral("Корпус")));
            int k = 0;
            for (const TDBRowHoleFurniture *h : Fittings::FittingHoles(&db, *row)) {
                const TV p{float(h->Point[0]), float(h->Point[1]), float(h->Point[2])};
                TV d{float(h->Vector[0]), float(h->Vector[1]), float(h->Vector[2])};
                const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // A hole without a direction gets no cylinder and uses up no number in the part
                // names.
                if (dl == 0) continue;
                d = {d.x / dl, d.y / dl, d.z / dl};
                // With d at unit length, Removal is a true distance: Point z 0, Vector (0, 0, -2)
                // and Removal 0.005 start the cylinder at z = -0.005.
                const TV start{p.x + d.x * float(h->Removal), p.y + d.y * float(h->Removal), p.z + d.z * float(h->Removal)};
                object.parts.push_back(CylinderPart(start, d, h->Diameter, h->Length, QStringLiteral("Отверстие %1").arg(++k)));
            }
            for (Obj &part : object.parts) Finish(part, QStringLiteral("Металл"));
            object.ApplyMaterialNames();
            CFurnitureTree tree(nullptr);
            CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(object)));
            leaf->GetAbout()->m_Product.name = row->Name;
            Fittings::StoreModel(*row, &tree);
            // A length of 0 leaves the row's data block untouched.
            if (const double length = c[4].toDouble(); length > 0) {
                TDBRowFurniture::TData data;
                data.GuideLength = static_cast<float>(length);
                row->SaveData(data);
            }
            ++made;
        }
        if (made == 0) throw NkError(QStringLiteral("fitting-models.csv: no fitting"));
    } catch (const NkError &e) {
        std::fprintf(stderr, "fitgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
