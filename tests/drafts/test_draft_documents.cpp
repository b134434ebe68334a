// Draft documents matched to the draft window's objects tree, and the largest face of a part.
#include "DraftFixture.h"

#include "drafts/DraftState.h"

#include <gtest/gtest.h>

using namespace Drafts;
using namespace DraftFixture;

namespace test_draft_documents {

TEST(DraftDocuments, ThePartsLargestFaceGivesItsFirstView)
{
    struct TCase {
        D3DVECTOR Scale;
        uint8_t View;
    } cases[] = {
        {{2, 1, 0.5f}, ViewFront}, {{0.5f, 1, 2}, ViewLeft}, {{1, 0.1f, 1}, ViewTop},
        // Equal largest faces go to the front first, then the left side.
        {{1, 1, 1}, ViewFront}, {{1, 2, 2}, ViewLeft},
    };
    for (const TCase &k : cases) {
        CFurnitureTree tree;
        EXPECT_EQ(GetLargestFaceView(AddBox(tree, k.Scale)), k.View) << k.Scale.x << " " << k.Scale.y << " " << k.Scale.z;
    }
}

struct TTemplates {
    TViewPanel Assembly, Part;
    TTemplates()
    {
        Assembly.FName = QStringLiteral("Сборка");
        Part.FName = QStringLiteral("Деталь");
        Part.FRenderMode.fill(3);
    }
};

TEST(DraftDocuments, EntriesTakeTheirDocumentsNewOnesComeFromTheTemplatesAndReadOnesWaitForTheirKey)
{
    EnsureGuiApplication();
    CFurnitureTree tree;
    CDataNode *wide = AddBox(tree, {2, 1, 0.5f});
    CDataNode *deep = AddBox(tree, {0.5f, 1, 2});
    const TTemplates t;
    TDraftState state;
    // Read while the window had no objects tree: one record of the deep box, one of an object
    // that is gone, then the exploded branch's record of the deep box.
    QByteArray body;
    for (const char *text : {"", "", "", "", ""}) body += TextField(text);
    TViewPanel exploded;
    exploded.FNodeKey = deep->GetKey();
    exploded.FName = QStringLiteral("e");
    const QByteArray records = FilledRecord("deep", "1", deep->GetKey()) + FilledRecord("gone", "1", 9999);
    body += Le(29.0 / 21.0) + Le(0.9) + Le<int32_t>(3) + records +
            Written(exploded.GetStreamSize(), [&](TMemoryCursor &c) { exploded.Write(c); }) + Hex("00");
    const QByteArray image = Le<int32_t>(0) + Le<int32_t>(int32_t(8 + body.size())) + body;
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    state.Read(c, uint32_t(image.size()), nullptr);
    ASSERT_EQ(state.FDocuments.size(), 3u);

    const std::vector<FurnNode> entries{
        {nullptr, false, true}, {wide, false, false}, {deep, false, false}, {nullptr, true, true}, {deep, true, false}};
    const auto check = [&](const TDraftState &s) {
        // The three read documents stay first, in order: the deep box's two are taken by the
        // first entries of its key; the gone object's waits. The roots and the wide box get new
        // documents after them.
        ASSERT_EQ(s.FDocuments.size(), 6u);
        const std::vector<TViewPanel> &d = s.FDocuments;
        EXPECT_EQ(d[0].FName, QStringLiteral("deep"));
        EXPECT_EQ(d[0].FNode, deep);
        EXPECT_EQ(d[0].FTreeItem, 2);
        EXPECT_EQ(d[1].FName, QStringLiteral("gone"));
        EXPECT_EQ(d[1].FTreeItem, -1);
        EXPECT_EQ(d[1].FNodeKey, 9999);
        EXPECT_EQ(d[2].FName, QStringLiteral("e"));
        EXPECT_EQ(d[2].FTreeItem, 4);
        EXPECT_EQ(d[2].FExploded, 1);
        // Root: from the assembly template, no object (two are listed), no name.
        EXPECT_EQ(d[3].FTreeItem, 0);
        EXPECT_EQ(d[3].FNode, nullptr);
        EXPECT_EQ(d[3].FNodeKey, -1);
        EXPECT_TRUE(d[3].FName.isEmpty());
        // The wide box: the part template, its first view turned to the largest face.
        EXPECT_EQ(d[4].FTreeItem, 1);
        EXPECT_EQ(d[4].FName, QStringLiteral("Деталь"));
        EXPECT_EQ(d[4].FRenderMode[0], 3);
        EXPECT_EQ(d[4].FViewKind[0], ViewFront);
        EXPECT_EQ(d[4].FNodeKey, wide->GetKey());
        EXPECT_EQ(d[5].FTreeItem, 3);
        EXPECT_EQ(d[5].FExploded, 1);
        EXPECT_EQ(s.FCurrentDocument, 5);
    };
    EXPECT_EQ(state.SyncDocuments(entries, t.Assembly, t.Part, 2), 5);
    check(state);
    // Matching again, and saving, opening and matching once more, make no new documents.
    state.SyncDocuments(entries, t.Assembly, t.Part, 2);
    check(state);
    const QByteArray saved = Written(state.GetStreamSize(), [&](TMemoryCursor &w) { state.Write(w); });
    TDraftState reopened;
    TMemoryCursor r = TMemoryCursor::ForRead(saved);
    reopened.Read(r, uint32_t(saved.size()), nullptr);
    reopened.SyncDocuments(entries, t.Assembly, t.Part, 2);
    check(reopened);
}

TEST(DraftDocuments, AReadRecordReplacesTheDocumentOfItsObjectInPlace)
{
    EnsureGuiApplication();
    CFurnitureTree tree;
    CDataNode *a = AddBox(tree, {1, 1, 1});
    CDataNode *b = AddBox(tree, {1, 1, 1});
    const TTemplates t;
    TDraftState state;
    state.SyncDocuments({{nullptr, false, true}, {a, false, false}, {b, false, false}}, t.Assembly, t.Part, 2);
    ASSERT_EQ(state.FDocuments.size(), 3u);
    QByteArray body;
    for (const char *text : {"", "", "", "", ""}) body += TextField(text);
    body += Le(1.0) + Le(0.9) + Le<int32_t>(2) + FilledRecord("B", "", b->GetKey()) + FilledRecord("B again", "", b->GetKey()) + Hex("00");
    const QByteArray image = Le<int32_t>(0) + Le<int32_t>(int32_t(8 + body.size())) + body;
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    state.Read(c, uint32_t(image.size()), &tree);
    // The first record takes b's place and tree item; the second of the same object is kept
    // after the others.
    ASSERT_EQ(state.FDocuments.size(), 4u);
    EXPECT_EQ(state.FDocuments[2].FName, QStringLiteral("B"));
    EXPECT_EQ(state.FDocuments[2].FTreeItem, 2);
    EXPECT_EQ(state.FDocuments[2].FNode, b);
    EXPECT_EQ(state.FDocuments[3].FName, QStringLiteral("B again"));
    EXPECT_EQ(state.FDocuments[3].FTreeItem, -1);
}

}

namespace test_draft_listing {

CDataNode *Named(CFurnitureTree &tree, const char *utf8)
{
    CDataNode *leaf = AddBox(tree, {1, 1, 1});
    leaf->GetAbout()->m_Product.name = QString::fromUtf8(utf8);
    return leaf;
}

std::vector<std::pair<int, QString>> Shape(const TDraftListing &l)
{
    std::vector<std::pair<int, QString>> out;
    for (const FurnNode &e : l.Entries) out.emplace_back(e.Parent, e.Caption);
    return out;
}

TEST(DraftListing, RootsGroupsSelectionAndServiceObjects)
{
    using V = std::vector<std::pair<int, QString>>;
    {
        CFurnitureTree tree;
        Named(tree, "\nLight");
        const TDraftListing l = ListDraftObjects(tree, {});
        EXPECT_EQ(l.FListedCount, 0);
        EXPECT_TRUE(l.Entries.empty());
    }
    {
        // A group shows its parts under "Все объекты" and is one entry under "Взрыв"; a
        // service object with a carriage return counts but is not listed; a hidden one is left out.
        CFurnitureTree tree;
        CDataNode *a = Named(tree, "Стол");
        CDataNode *b = Named(tree, "Ножка");
        Named(tree, "\rПлан");
        CDataNode *hidden = Named(tree, "Скрытый");
        tree.Select(a);
        tree.Select(b);
        CRootNode *group = tree.Group();
        ASSERT_TRUE(group);
        group->GetAbout()->m_Product.name = QStringLiteral("Группа");
        tree.DeselectAll();
        const TDraftListing l = ListDraftObjects(tree, [&](CFurnitureNode *n) { return n == hidden; });
        EXPECT_FALSE(l.FSelectionOnly);
        EXPECT_EQ(l.FListedCount, 3);
        const V expected{{-1, QStringLiteral("Все объекты")}, {0, QStringLiteral("Группа")}, {1, QStringLiteral("Стол")},
                         {1, QStringLiteral("Ножка")}, {-1, QStringLiteral("Взрыв")}, {4, QStringLiteral("Группа")}};
        EXPECT_EQ(Shape(l), expected);
        EXPECT_TRUE(l.Entries[0].Selected);
        EXPECT_TRUE(l.Entries[5].Exploded);
    }
    {
        CFurnitureTree tree;
        std::vector<CDataNode *> boxes;
        for (const char *name : {"1", "2", "3", "4", "5"}) boxes.push_back(Named(tree, name));
        tree.Select(boxes[1]);
        tree.Select(boxes[3]);
        const TDraftListing l = ListDraftObjects(tree, {});
        EXPECT_TRUE(l.FSelectionOnly);
        EXPECT_EQ(l.FListedCount, 2);
        // In the tree's order (a new object comes first).
        const V expected{{-1, QStringLiteral("Все объекты")}, {0, QStringLiteral("4")}, {0, QStringLiteral("2")},
                         {-1, QStringLiteral("Взрыв")}, {3, QStringLiteral("4")}, {3, QStringLiteral("2")}};
        EXPECT_EQ(Shape(l), expected);
        EXPECT_TRUE(l.Entries[1].Selected);
    }
}

}
