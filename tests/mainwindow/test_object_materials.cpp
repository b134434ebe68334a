// The materials of the selected objects as the material page lists and changes them: the list
// texts, the distinct names, the three scopes of a change, and leaves that the scene removes.
#include "DocumentFixture.h"
#include "engine/NodeMaterials.h"
#include "mainwindow/ObjectMaterials.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"

#include <gtest/gtest.h>

using namespace ObjectMaterials;

TEST(ObjectMaterialTexts, NamesShowAsTheListShowsThem)
{
    // A name that starts with a line break is a row of fields, each closed by a line break and
    // counted from 0 after the first one. Field 1 is the shown text unless it is a negative code;
    // then a fixed phrase appears with field 3 in brackets. So "\n0\n-1\nx\nплита\n" has the
    // fields 0, -1, x and плита, and shows "Нет материала(плита)". A field that is not closed
    // reads as empty.
    const struct {
        QString name, text;
    } cases[] = {
        {QStringLiteral("-1"), QStringLiteral("Не определён")},
        {QStringLiteral("Дуб"), QStringLiteral("Дуб")},
        {QStringLiteral("\nДСП\n"), QStringLiteral("")},                      // field 1 not closed
        {QStringLiteral("\n0\n17\nx\ny\n"), QStringLiteral("17")},
        {QStringLiteral("\n0\n-1\nx\nплита\n"), QStringLiteral("Нет материала(плита)")},
        {QStringLiteral("\n0\n-2\nx\nx\n"), QStringLiteral("Нет кромки(x)")},
        {QStringLiteral("\n0\n-3\nx\nкромка"), QStringLiteral("Нет кромки()")},  // field 3 not closed
    };
    for (const auto &c : cases) EXPECT_EQ(ItemText(c.name), c.text) << c.name.toStdString();
}

TEST(ObjectMaterialTexts, RepeatedItemsGoAndTheChosenOneStaysSelected)
{
    // The first of equal items stays and the order is kept. The result is the index of the chosen
    // text in the shortened list: N is at 1, and a text not in the list gives -1.
    QStringList items{"A", "N", "B", "N", "A"};
    EXPECT_EQ(RemoveDuplicateItems(items, QStringLiteral("N")), 1);
    EXPECT_EQ(items, (QStringList{"A", "N", "B"}));
    EXPECT_EQ(RemoveDuplicateItems(items, QStringLiteral("Z")), -1);
}

namespace test_object_materials {
// A scene of objects whose one part has one triangle per named material group.
class ObjectMaterialScene : public ::testing::Test {
protected:
    // Fills the scene with one object per list of group names. The objects are built in a separate
    // tree, written to a memory image and read from it into the scene's tree, so the tests work on
    // leaves that the scene's own tree has made.
    void Add(const std::vector<QStringList> &objects)
    {
        CFurnitureTree source;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const QStringList &groups = objects[i];
            // Object i spans x from i to i + 0.5 and is 0.7 high, with one triangle for each named
            // group. The segment box test relies on these extents.
            shkaf object = MakeObject(float(i), 0, 0, float(i) + 0.5f, 0.7f, 0.6f, int(groups.size()));
            Obj &part = object.parts[0];
            part.materials.Clear();
            for (int g = 0; g < groups.size(); ++g) {
                fmat m;
                m.name = groups[g];
                // Group g holds just triangle g, so no two groups share a triangle.
                m.indices = {g};
                part.materials.Add(m);
            }
            object.ApplyMaterialNames();
            CDataNode *leaf = source.AddData(new CFurnitureBrush(object));
            // The number in the product name, counted from 1, is what Node() searches for. A test
            // that renames an object can't find it by its index afterwards.
            leaf->GetAbout()->m_Product.name = QStringLiteral("Шкаф %1").arg(i + 1);
        }
        const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                            [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        scene.Tree->ReadObjects(cursor, 0, 6);
    }
    CFurnitureTree &Tree() { return *scene.Tree; }
    // The i-th object added (the tree keeps its own order).
    CFurnitureNode *Node(int i)
    {
        // The space before the number matters: without it, looking for object 1 would also match a
        // name ending in 11.
        for (int k = 0; k < Tree().Count(); ++k)
            if (Tree().GetNodeAt(k)->GetAbout()->m_Product.name.endsWith(QStringLiteral(" %1").arg(i + 1))) return Tree().GetNodeAt(k);
        return nullptr;
    }
    void SelectAll()
    {
        // Goes through Node(), so the objects are selected in the order they were added, and each
        // must still have its numbered name.
        for (int i = 0; i < Tree().Count(); ++i) Tree().Select(Node(i));
    }
    CD3DMesh &Mesh(int i) { return *AsComplexMesh(Node(i)->GetData()->m_pMesh)->GetMesh(); }
    // Reads the placement from the engine and not through TMaterialElements, so a test can check
    // what the class under test has really written.
    TEXTURESTATE State(int i, int group) { return GetNodeTextureState(&scene.App, Tree(), Node(i), group); }
    // The element index of the i-th object added.
    int Index(const TMaterialElements &e, int i)
    {
        // Elements needn't be listed in the order the objects were added, so tests turn an object
        // number into an element index here before they use it.
        for (int k = 0; k < e.Count(); ++k)
            if (e.At(k) == Node(i)) return k;
        return -1;
    }
    // The mesh group named so in the i-th object's mesh; -1 for none.
    int Group(int i, const QString &name)
    {
        const CD3DMesh &mesh = Mesh(i);
        // A mesh can hold groups without indices; they are passed over even when the name matches.
        for (std::size_t g = 0; g < mesh.Materials.size(); ++g)
            if (mesh.Materials[g].Name == name && mesh.Materials[g].IndexCount > 0) return int(g);
        return -1;
    }
    // Lets name lists be compared without relying on the order in which groups or elements are
    // visited.
    static QStringList Sorted(QStringList names)
    {
        names.sort();
        return names;
    }
    static TEXTURESTATE Placement(float angle, float size, float offset)
    {
        // V is half of U, so the two tile sizes differ, while both offsets are equal.
        TEXTURESTATE s;
        s.Angle = angle, s.TileSizeU = size, s.TileSizeV = size / 2, s.OffsetU = offset, s.OffsetV = offset;
        return s;
    }
    static ElemMat Element(const QString &name)
    {
        ElemMat e;
        e.name = name;
        e.diffuse_r = 1;
        return e;
    }
    TDocumentScene scene;
};

TEST_F(ObjectMaterialScene, TheSelectedLeavesGiveTheirDistinctNamesServiceObjectsLeftOut)
{
    Add({{"A", "B"}, {"B", "C"}, {"D"}, {"E"}});
    Node(3)->GetAbout()->m_Product.name = QStringLiteral("\nслужебный");
    Tree().Select(Node(0));
    Tree().Select(Node(1));
    Tree().Select(Node(3));
    TMaterialElements elements(&Tree(), &scene.App);
    elements.Collect();
    ASSERT_EQ(elements.Count(), 2);
    // B belongs to both selected objects but is listed once. D is absent because its object was
    // not selected.
    EXPECT_EQ(Sorted(elements.DistinctNames()), (QStringList{"A", "B", "C"}));
    const int second = Index(elements, 1);
    ASSERT_GE(second, 0);
    EXPECT_EQ(Sorted(elements.DistinctNames(second)), (QStringList{"B", "C"}));
    // With two elements the valid indices are 0 and 1; an index on either side of them gives null.
    EXPECT_EQ(elements.At(2), nullptr);
    EXPECT_EQ(elements.At(-1), nullptr);
    EXPECT_EQ(elements.IndexOfMesh(Node(1)->GetData()->m_pMesh), second);
    EXPECT_EQ(elements.IndexOfMesh(Node(2)->GetData()->m_pMesh), -1);
    // The mesh's empty groups are no segments.
    EXPECT_EQ(elements.MeshGroups(second).size(), 2u);
}

TEST_F(ObjectMaterialScene, AChangeReachesTheGroupsOfItsScopeOnly)
{
    const TEXTURESTATE placement = Placement(30, 600, 10);
    // B is replaced by N each time. The whole-object scope changes it in both objects, the element
    // scope only in object 1, and the segment scope only in the current segment of object 0, so
    // the other object keeps its B.
    const struct {
        TScope scope;
        int node;  // the current element's object
        QStringList names0, names1;
    } cases[] = {
        {TScope::WholeObject, -1, {"A", "C", "N"}, {"D", "N"}},
        {TScope::Element, 1, {"A", "B", "C"}, {"D", "N"}},
        {TScope::Segment, 0, {"A", "C", "N"}, {"B", "D"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.scope));
        // Each case starts from an empty tree, because the last one renamed groups and Add()
        // numbers its objects from 1 again.
        Tree().DeleteAll();
        Add({{"A", "B", "C"}, {"B", "D"}});
        SelectAll();
        TMaterialElements elements(&Tree(), &scene.App);
        elements.Collect();
        // The element has to be set before the segment, since the next line looks up the segment's
        // position among the names of the current element. The whole-object scope needs neither,
        // so both stay at -1.
        elements.CurrentElement = c.node < 0 ? -1 : Index(elements, c.node);
        elements.CurrentSegment = c.scope == TScope::Segment ? int(elements.GroupNames(elements.CurrentElement).indexOf("B")) : -1;
        ASSERT_TRUE(elements.ChangeMaterial(c.scope, QStringLiteral("B"), Element(QStringLiteral("N")), placement));
        EXPECT_EQ(Sorted(elements.GroupNames(Index(elements, 0))), c.names0);
        EXPECT_EQ(Sorted(elements.GroupNames(Index(elements, 1))), c.names1);
        // The changed groups take the element's colour and the placement; a segment's texture
        // is mapped afresh and starts unturned at its origin.
        for (int node = 0; node < 2; ++node) {
            const int g = Group(node, QStringLiteral("N"));
            // An object outside the scope has no group N, so there is nothing to compare in it.
            if (g < 0) continue;
            EXPECT_FLOAT_EQ(Mesh(node).Materials[std::size_t(g)].Material.diffuse.r, 1);
            const TEXTURESTATE s = State(node, g);
            if (c.scope != TScope::Segment) { EXPECT_NEAR(s.TileSizeU, 600, 0.01); }
            EXPECT_NEAR(s.Angle, c.scope == TScope::Segment ? 0 : 30, 0.01);
            EXPECT_NEAR(s.OffsetU, c.scope == TScope::Segment ? 0 : 10, 0.01);
        }
        // The leaf's part keeps the new name with the mesh.
        if (c.scope == TScope::WholeObject) { EXPECT_EQ(Node(0)->GetData()->pData->parts[0].materials[1].name, QStringLiteral("N")); }
    }
}

TEST_F(ObjectMaterialScene, PlacementsAreReadAndWrittenByScope)
{
    Add({{"A", "B"}, {"B"}});
    SelectAll();
    TMaterialElements elements(&Tree(), &scene.App);
    elements.Collect();
    // The element scope acts on this index, so B in object 1 keeps its angle of 0 until the
    // whole-object call below reaches both objects.
    elements.CurrentElement = Index(elements, 0);
    elements.SetPlacement(TScope::Element, QStringLiteral("B"), Placement(45, 800, 5));
    EXPECT_NEAR(State(0, Group(0, "B")).Angle, 45, 0.01);
    EXPECT_NEAR(State(0, Group(0, "A")).Angle, 0, 0.01);
    EXPECT_NEAR(State(1, Group(1, "B")).Angle, 0, 0.01);  // another element
    EXPECT_NEAR(elements.Placement(TScope::Element, QStringLiteral("B")).TileSizeU, 800, 0.01);
    elements.SetPlacement(TScope::WholeObject, QStringLiteral("B"), Placement(90, 400, 0));
    EXPECT_NEAR(State(0, Group(0, "B")).Angle, 90, 0.01);
    EXPECT_NEAR(State(1, Group(1, "B")).Angle, 90, 0.01);
    EXPECT_NEAR(State(0, Group(0, "A")).Angle, 0, 0.01);
    // A name no group bears reads all zero and changes nothing.
    EXPECT_EQ(elements.Placement(TScope::WholeObject, QStringLiteral("\nx\n")).TileSizeU, 0);
    EXPECT_FALSE(elements.ChangeMaterial(TScope::WholeObject, QStringLiteral("Z"), Element(QStringLiteral("N")), {}));
    // Without a current segment there is neither placement nor box; the box holds the
    // segment's vertices.
    D3DVECTOR min, max;
    D3DMATRIX world;
    EXPECT_FALSE(elements.SegmentBox(min, max, world));
    // Object 0 has two segments, 0 and 1, so 5 is out of range and is refused just as no segment
    // is.
    elements.CurrentSegment = 5;
    EXPECT_FALSE(elements.SegmentBox(min, max, world));
    elements.CurrentSegment = 1;
    ASSERT_TRUE(elements.SegmentBox(min, max, world));
    EXPECT_FLOAT_EQ(min.x, 0);
    EXPECT_FLOAT_EQ(max.x, 0.5f);
    EXPECT_FLOAT_EQ(max.y, 0.7f);
}

TEST_F(ObjectMaterialScene, ALeafTheSceneRemovedIsNeverReached)
{
    Add({{"A"}, {"B"}, {"C"}});
    SelectAll();
    TMaterialElements elements(&Tree(), &scene.App);
    elements.Collect();
    ASSERT_EQ(elements.Count(), 3);
    const int gone = Index(elements, 1);
    // The key is taken while the leaf still exists, because Forget() needs it after the deletion.
    const int32_t key = Node(1)->GetKey();
    Tree().DeleteNode(Node(1));
    // Still listed until forgotten, but looked up in the tree: nothing is reached through it.
    EXPECT_EQ(elements.At(gone), nullptr);
    EXPECT_EQ(Sorted(elements.DistinctNames()), (QStringList{"A", "C"}));
    // A current element whose leaf is gone makes an element change fail, while a whole-object
    // change still reaches the leaves that remain.
    elements.CurrentElement = gone;
    EXPECT_FALSE(elements.ChangeMaterial(TScope::Element, QStringLiteral("B"), Element(QStringLiteral("N")), {}));
    EXPECT_TRUE(elements.ChangeMaterial(TScope::WholeObject, QStringLiteral("C"), Element(QStringLiteral("N")), {}));
    // Forgetting works once per key: the count drops from 3 to 2, and a second call finds nothing
    // and returns false. C has become N by now.
    EXPECT_TRUE(elements.Forget(key));
    EXPECT_FALSE(elements.Forget(key));
    EXPECT_EQ(elements.Count(), 2);
    EXPECT_EQ(Sorted(elements.DistinctNames()), (QStringList{"A", "N"}));
    // A leaf taken out without the deletion's notice goes at the next look.
    elements.CurrentElement = 1;
    // This pointer owns the leaf from here on and deletes it at the end of the test, so the tree
    // must let go of it without deleting it.
    std::unique_ptr<CFurnitureNode> out(Node(2));
    Tree().Remove(out.get(), false);
    // DropRemoved() finds the missing leaf by itself and reports that the list changed. One
    // element is left, so the current index 1 would point past the end and moves back to 0.
    EXPECT_TRUE(elements.DropRemoved());
    EXPECT_EQ(elements.Count(), 1);
    EXPECT_EQ(elements.CurrentElement, 0);
    EXPECT_EQ(elements.GroupNames(0), QStringList{"A"});
}

} // namespace test_object_materials
