// Model streams and inserting products into a scene.
#include "ObjectsFixture.h"

#include "engine/Camera.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoRegistry.h"
#include "objects/ProductShapes.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"

#include <functional>

using namespace Objects;
using namespace InfoFurniture;

// Shared base of the insertion tests. Its box stands at 1, 2, 3 so that a moved object can be told
// from one left where its stream put it, and the two box helpers read back where it ended up in
// the room.
class TObjectsInsert : public TObjectsTest {
protected:
    // A product of the folder with a box model 0.6 x 0.8 x 0.5 standing off the origin.
    TDBRowObjectProduct *BoxProduct(const QString &article, double height, TDBRowObjectCatalogue *folder = nullptr)
    {
        auto *p = Product(QString::fromUtf8("Тумба"), article, folder);
        p->SetHeightAboveFloor(height);
        p->SetPrice(150.25);
        p->IsInSpecification = true;
        p->Post();
        p->SetSizes(600, 800, 500);
        p->SetModelStream(BoxStream(1, 2, 3, 1.6f, 2.8f, 3.5f), kModelFormatVersion);
        return p;
    }
    static D3DVECTOR WorldMin(CFurnitureNode *n)
    {
        // An inverted box: whatever AddCarriedBox merges in lies below lo and above hi, so the
        // first point replaces both.
        D3DVECTOR lo{3e38f, 3e38f, 3e38f}, hi{-3e38f, -3e38f, -3e38f};
        n->GetAbout()->AddCarriedBox(lo, hi);
        return lo;
    }
    static D3DVECTOR WorldMax(CFurnitureNode *n)
    {
        D3DVECTOR lo{3e38f, 3e38f, 3e38f}, hi{-3e38f, -3e38f, -3e38f};
        n->GetAbout()->AddCarriedBox(lo, hi);
        return hi;
    }
    CFurnitureTree tree;
};

TEST_F(TObjectsInsert, FillsTheDescriptionFromTheRow)
{
    auto *folder = Folder("units", 5);
    auto *p = BoxProduct("A7", 0, folder);
    p->SetVariantName("T/B/F");
    p->Post();
    InsertBox(tree, 0, 0, 0, 1, 1, 1); // an object that was there before
    UndoRedo::BeginAdd(1, "insert");
    const int index = InsertToScene(*p, &tree, 0);
    UndoRedo::EndAdd(nullptr);
    // The new node takes index 0 although another object was there first, so the index must not be
    // taken for an append position.
    ASSERT_EQ(index, 0);
    CFurnitureNode *node = TopLevelNode(&tree, index);
    const PRODUCTDESCRIPTION &d = node->GetAbout()->m_Product;
    EXPECT_EQ(d.name, QString::fromUtf8("Тумба"));
    EXPECT_EQ(d.article, "A7");
    EXPECT_EQ(d.colour, "T/B/F");
    EXPECT_EQ(d.inSpecification, 1);
    EXPECT_EQ(d.catalogueType, 5);
    // The three sizes follow the model's axes in the order X, Y, Z, in millimetres: height is 600
    // for the 0.6 along X, width 800 for the 0.8 along Y.
    EXPECT_EQ(double(d.height), 600);
    EXPECT_EQ(double(d.width), 800);
    EXPECT_EQ(double(d.depth), 500);
    EXPECT_NEAR(double(d.price), 150.25, 1e-9);
    EXPECT_EQ(TopCount(tree), 2);
    // Undo takes the product away again, leaving the old object.
    UndoRedo::Undo();
    EXPECT_EQ(TopCount(tree), 1);
}

TEST_F(TObjectsInsert, PlacesOnFloorAtHeightUnderCeilingOrAtOrigin)
{
    // Heights are in millimetres, so 900 puts the bottom at 0.9. Both negative heights end at 2.0
    // to 2.8, which is also the model's own Y range. Mode 1 ignores the 900, sets the box on the
    // floor and centres it in the plan.
    struct TCase {
        double Height;
        int Mode;
        float Bottom, Top; // world Y of the box
        bool Centred;
    } cases[] = {
        {0, 0, 0, 0.8f, false},     {900, 0, 0.9f, 1.7f, false}, {-32767, 0, 2.0f, 2.8f, false},
        {-1, 0, 2.0f, 2.8f, false}, {900, 1, 0, 0.8f, true},
    };
    for (const TCase &c : cases) {
        CFurnitureTree t;
        auto *p = BoxProduct("A", c.Height);
        const int index = InsertToScene(*p, &t, c.Mode);
        ASSERT_EQ(index, 0);
        CFurnitureNode *n = TopLevelNode(&t, 0);
        EXPECT_NEAR(WorldMin(n).y, c.Bottom, 1e-5) << c.Height;
        EXPECT_NEAR(WorldMax(n).y, c.Top, 1e-5) << c.Height;
        if (c.Centred) {
            EXPECT_NEAR(WorldMin(n).x + WorldMax(n).x, 0, 1e-5);
            EXPECT_NEAR(WorldMin(n).z + WorldMax(n).z, 0, 1e-5);
        } else {
            EXPECT_NEAR(WorldMin(n).x, 1, 1e-5);
        }
    }
}

TEST_F(TObjectsInsert, PivotCentredExceptForStoredPivotProducts)
{
    auto *seven = Folder("seven", 7);
    // The article is compared whole: 411, 412 and 413 keep the pivot from the stream, while 4111
    // gets a centred one. A folder of type 7 has the same effect as those three articles.
    struct TCase {
        const char *Article;
        TDBRowObjectCatalogue *Folder;
        bool Centred;
    } cases[] = {{"A", nullptr, true}, {"411", nullptr, false}, {"412", nullptr, false}, {"413", nullptr, false},
                 {"4111", nullptr, true}, {"B", seven, false}};
    for (const TCase &c : cases) {
        CFurnitureTree t;
        auto *p = BoxProduct(c.Article, 0, c.Folder);
        InsertToScene(*p, &t, 0);
        const D3DVECTOR pivot = TopLevelNode(&t, 0)->GetAbout()->m_vPivot;
        // The middle of the box along X is (1 + 1.6) / 2 = 1.3; a kept pivot stays at 0.
        if (c.Centred) EXPECT_NEAR(pivot.x, 1.3f, 1e-5) << c.Article;
        else EXPECT_NEAR(pivot.x, 0, 1e-5) << c.Article;
    }
}

TEST_F(TObjectsInsert, DeletedRowOrEmptyModelGivesMinusOne)
{
    auto *p = Product("p", "A", nullptr);
    EXPECT_EQ(InsertToScene(*p, &tree, 0), -1);
    auto *q = BoxProduct("B", 0);
    // The record deleted behind the row's back (saving a deletion would free the row itself).
    db->ObjectsConnection->Exec(QStringLiteral("DELETE FROM products WHERE Product_id = ?"), {q->Index});
    EXPECT_EQ(InsertToScene(*q, &tree, 0), -1);
    EXPECT_EQ(TopCount(tree), 0);
}

TEST_F(TObjectsInsert, StreamAddingNoObjectNeverPicksAnOldOne)
{
    InsertBox(tree, 0, 0, 0, 1, 1, 1);
    auto *p = Product("p", "A", nullptr);
    // A bare header with version 0 is a readable stream that holds no objects, so reading succeeds
    // and nothing is added.
    const uint16_t head[2] = {kModelMagic, 0};
    p->SetModelStream(QByteArray(reinterpret_cast<const char *>(head), 4), kModelFormatVersion);
    // Placement moves the object taken as the new one. If the old object were picked by mistake,
    // this copy of its matrix would show it, down to the last bit.
    const D3DMATRIX before = tree.GetFirst()->GetAbout()->m_mLocal;
    EXPECT_EQ(InsertToScene(*p, &tree, 0), -1);
    EXPECT_EQ(TopCount(tree), 1);
    EXPECT_EQ(std::memcmp(&before, &tree.GetFirst()->GetAbout()->m_mLocal, sizeof before), 0);
}

TEST_F(TObjectsInsert, LegacyStreamBecomesOneObject)
{
    shkaf s;
    AddBox(s, {0, 0, 0}, {1, 0.5f, 1}, "a", "m");
    CFurnitureBrush brush(std::move(s));
    // The cursor writes into memory that already exists, so the array gets its full size first.
    // The result is a bare brush image with no magic and version put in front by the test.
    QByteArray bytes(brush.StreamSize(), '\0');
    TMemoryCursor w = TMemoryCursor::ForWrite(bytes);
    brush.Write(w);
    auto *p = Product("legacy", "L", nullptr);
    p->SetModelStream(bytes, 5);
    ASSERT_EQ(InsertToScene(*p, &tree, 0), 0);
    EXPECT_EQ(TopCount(tree), 1);
    EXPECT_EQ(TopLevelNode(&tree, 0)->GetAbout()->m_Product.name, "legacy");
}

TEST_F(TObjectsInsert, StreamVersionsZeroToFiveRead)
{
    // The same objects image behind each version's header.
    const QByteArray v5 = BoxStream(0, 0, 0, 1, 1, 1);
    CFurnitureTree source;
    InsertBox(source, 0, 0, 0, 1, 1, 1);
    // These options have to give an image as long as the one inside BoxStream, since its length is
    // used below to find where the info block begins.
    const uint32_t options = CFurnitureTree::WithContent | CFurnitureTree::Generations;
    QByteArray objects(source.MemorySize(options), '\0');
    TMemoryCursor oc = TMemoryCursor::ForWrite(objects);
    source.WriteObjects(oc, options);
    const QByteArray lamps(4, '\0');
    // Version 5 is a four-byte header, one extra byte, the objects, four lamp bytes and the info
    // block, so the info block is what remains after 5 + objects + 4 bytes.
    const QByteArray info = v5.right(v5.size() - 5 - objects.size() - 4);
    // Later versions append blocks: 1 has the objects, 2 and 3 add the lamps, 4 adds the info.
    // Version 5 instead puts one more byte in front of the objects.
    struct TCase {
        uint16_t Version;
        QByteArray Body;
        int Objects;
    } cases[] = {{0, {}, 0},
                 {1, objects, 1},
                 {2, objects + lamps, 1},
                 {3, objects + lamps, 1},
                 {4, objects + lamps + info, 1},
                 {5, QByteArray(1, '\0') + objects + lamps + info, 1}};
    for (const TCase &c : cases) {
        const uint16_t head[2] = {kModelMagic, c.Version};
        const QByteArray stream = QByteArray(reinterpret_cast<const char *>(head), 4) + c.Body;
        CFurnitureTree t;
        TMemoryCursor r = TMemoryCursor::ForRead(stream);
        EXPECT_EQ(int(ReadModel(&t, r, kModelFormatVersion).size()), c.Objects) << c.Version;
        EXPECT_TRUE(r.AtEnd()) << c.Version;
    }
    EXPECT_EQ(v5.left(5).toHex(), "aaaa050000");
}

TEST_F(TObjectsInsert, EveryTruncatedStreamLeavesNothingAndResumes)
{
    const QByteArray stream = BoxStream(0, 0, 0, 1, 1, 1);
    InsertBox(tree, 5, 5, 5, 6, 6, 6);
    const int suspended = GetInfoTreesSuspendCount();
    // The cut starts at 4, so the header is whole each time, and the longest cut is one byte short
    // of the full stream.
    for (qsizetype n = 4; n < stream.size(); ++n) {
        const QByteArray cut = stream.left(n);
        TMemoryCursor r = TMemoryCursor::ForRead(cut);
        try {
            ReadModel(&tree, r, kModelFormatVersion);
            ADD_FAILURE() << "read " << n << " of " << stream.size();
        } catch (const NkError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("Ошибка чтения модели"));
        }
        ASSERT_EQ(TopCount(tree), 1) << n;
        // A suspension of the info trees made for the read must be taken back when it throws too,
        // or the count would climb with each cut.
        ASSERT_EQ(GetInfoTreesSuspendCount(), suspended) << n;
    }
}

// The catalogue's parametric parts wind their faces as the engine draws its own boxes (the
// other side is culled): seen from outside, against the cross product of the first two edges.
TEST(TObjectsShapes, FacesWindAsTheEngineDrawsThem)
{
    // The sign tells the winding: the cross product of edges a-b and a-c, dotted with the outward
    // direction, is positive when both point to the same side.
    const auto winding = [](const Obj &part, const ObjFace &f, const D3DVECTOR &outward) {
        const ObjVertex &a = part.vertices[std::size_t(f.a)], &b = part.vertices[std::size_t(f.b)],
                        &c = part.vertices[std::size_t(f.c)];
        const D3DVECTOR u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
        const D3DVECTOR n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        return n.x * outward.x + n.y * outward.y + n.z * outward.z;
    };
    // The engine's own box: outward is from its centre to the face's middle.
    const auto reference = MakeBoxObject(1, 0, 0, 0);
    // The first face sets the sign and the others must agree. The face's middle can serve as
    // outward direction because this box is centred on the origin.
    float sign = 0;
    for (const ObjFace &f : reference->parts[0].faces) {
        const Obj &p = reference->parts[0];
        const D3DVECTOR middle{(p.vertices[std::size_t(f.a)].x + p.vertices[std::size_t(f.b)].x + p.vertices[std::size_t(f.c)].x) / 3,
                               (p.vertices[std::size_t(f.a)].y + p.vertices[std::size_t(f.b)].y + p.vertices[std::size_t(f.c)].y) / 3,
                               (p.vertices[std::size_t(f.a)].z + p.vertices[std::size_t(f.b)].z + p.vertices[std::size_t(f.c)].z) / 3};
        const float w = winding(p, f, middle);
        ASSERT_NE(w, 0);
        if (sign == 0) sign = w;
        ASSERT_EQ(w > 0, sign > 0);
    }

    struct TCase {
        const char *What;
        std::function<void(shkaf &)> Make;
    } cases[] = {
        {"box", [](shkaf &s) { AddBox(s, {0, 0, 0}, {0.6f, 0.85f, 0.56f}, "a", "m"); }},
        {"cylinder", [](shkaf &s) { AddCylinder(s, {0.2f, 0, 0.3f}, 0.05f, 0.7f, 12, "a", "m"); }},
        {"extruded square", [](shkaf &s) { AddExtrusion(s, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 0.02f, "a", "m"); }},
        {"extruded star", [](shkaf &s) {
             // A concave outline: its points alternate between tips at 1 and notches at 0.3, so a
             // cap cut as a plain fan from the first point would turn some faces over.
             AddExtrusion(s, {{0, -1}, {0.3, -0.3}, {1, 0}, {0.3, 0.3}, {0, 1}, {-0.3, 0.3}, {-1, 0}, {-0.3, -0.3}}, -0.1f, 0.1f, "a", "m");
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        shkaf s;
        c.Make(s);
        ASSERT_EQ(s.parts.size(), 1u);
        const Obj &p = s.parts[0];
        int wrong = 0;
        for (const ObjFace &f : p.faces) {
            // These parts need not surround the origin, so outward comes from the normal stored in
            // the face's first vertex.
            const ObjVertex &a = p.vertices[std::size_t(f.a)];
            if ((winding(p, f, {a.nx, a.ny, a.nz}) > 0) != (sign > 0)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "of " << p.faces.size() << " faces";
    }
}

namespace test_objects_insert {

// Which of the object's own axes stands along the world's Z axis, whatever their scale.
TEST(ObjectUpAxis, TheAxisAlongWorldZNamesTheCodeAndATiltKeepsTheOldOne)
{
    const float s = std::sqrt(0.5f);
    // Codes come in pairs, up then down: 0 and 1 for the object's own Z, 2 and 3 for X, 4 and 5
    // for Y. At 45 degrees Y and Z both have 0.707 along world Z, so neither stands along it.
    struct TCase {
        const char *Turn;
        D3DVECTOR X, Y, Z;
        uint8_t Code;
    } cases[] = {
        {"upright", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {"upside down", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, 1},
        {"own x up, scaled", {0, 0, 2}, {0, 1, 0}, {-1, 0, 0}, 2},
        {"own x down, scaled", {0, 0, -3}, {0, 1, 0}, {1, 0, 0}, 3},
        {"own y up", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 4},
        {"own y down", {1, 0, 0}, {0, 0, -0.5f}, {0, 1, 0}, 5},
        {"tilted by 45 degrees", {1, 0, 0}, {0, s, s}, {0, -s, s}, 7},
    };
    for (const TCase &c : cases) {
        D3DMATRIX m = IdentityMatrix();
        const D3DVECTOR rows[3] = {c.X, c.Y, c.Z};
        for (int i = 0; i < 3; ++i) {
            m(i, 0) = rows[i].x;
            m(i, 1) = rows[i].y;
            m(i, 2) = rows[i].z;
        }
        m(3, 0) = 5; // a place in the room changes nothing
        m(3, 2) = -4;
        // The 7 passed in is the code held so far. It is none of the codes 0 to 5, so getting it
        // back shows that the old code was kept.
        EXPECT_EQ(UpAxisCode(m, 7), c.Code) << c.Turn;
    }
}

}
