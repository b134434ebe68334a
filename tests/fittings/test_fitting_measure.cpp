// A product measured with its fittings: the box that places it takes in the handles it carries.
#include "FittingsFixture.h"

#include <QScopeGuard>
#include <functional>

namespace {

class MeasureTest : public FittingsFixture {};

TEST_F(MeasureTest, TheBoxTakesInEveryVisibleFittingOnTheObjectOrBelowIt)
{
    BuildCabinet();
    ASSERT_EQ(Roots().size(), 1u);
    TInfoFurnitureNode *cabinet = Roots()[0];
    auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
    std::vector<TInfoPlane *> faces;
    Info(Left)->CollectPlanes(faces, 0x1, true);
    ASSERT_GE(faces.size(), 2u);
    // One handle on each broad face of the left side: one of them stands out of the cabinet.
    std::vector<TMasterFurniture *> handles;
    for (TInfoPlane *face : faces) handles.push_back(new TMasterFurniture(tree, row, face->FFigures.at(0).get()));

    D3DVECTOR lo, hi;
    cabinet->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true);
    const D3DVECTOR ownLo = lo, ownHi = hi;
    D3DVECTOR expectLo = lo, expectHi = hi;
    for (TMasterFurniture *m : handles) {
        D3DVECTOR a, b;
        m->GetNode()->GetBounds(a, b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true);
        expectLo = D3DVECTOR{std::min(expectLo.x, a.x), std::min(expectLo.y, a.y), std::min(expectLo.z, a.z)};
        expectHi = D3DVECTOR{std::max(expectHi.x, b.x), std::max(expectHi.y, b.y), std::max(expectHi.z, b.z)};
    }
    TMasterFurniture::WidenByFittings(cabinet, lo, hi);
    EXPECT_LT(lo.x, ownLo.x - 0.005f); // the outer handle
    EXPECT_FLOAT_EQ(lo.x, expectLo.x);
    EXPECT_FLOAT_EQ(hi.x, expectHi.x);
    EXPECT_FLOAT_EQ(lo.y, expectLo.y);
    EXPECT_FLOAT_EQ(hi.z, expectHi.z);

    // A panel without fittings leaves the box alone; so does no node.
    D3DVECTOR rlo = ownLo, rhi = ownHi;
    TMasterFurniture::WidenByFittings(Info(Right), rlo, rhi);
    TMasterFurniture::WidenByFittings(nullptr, rlo, rhi);
    EXPECT_EQ(rlo.x, ownLo.x);
    EXPECT_EQ(rhi.x, ownHi.x);
}


// Inside an overlap scope a joint's contact is worked out once, yet what it answers after the
// panel moved, or after a figure was cleared in place, is what a fresh measure answers.
TEST_F(MeasureTest, AKeptContactAnswersAsAFreshOneAfterAMoveOrAClearedFigure)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    TInfoFigure *edge = joint->GetEdge(), *face = joint->GetFace();
    const auto fresh = [&] { return TInfoFigure::GetContactSize(edge, face, true); };
    ASSERT_GT(fresh().x * fresh().y, 0.005);
    const struct {
        const char *Change;
        std::function<void()> Do;
    } changes[] = {
        {"the side moved back by half its depth", [&] {
             Info(Left)->MoveBy({0, 0, 0.3f});
             scene->ApplyAllMatrices();
         }},
        {"the side's face cleared", [&] { face->Clear(); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.Change);
        Geometry2D::TPoint2D kept{}, want{};
        {
            const TInfoFigure::TOverlapScope scope;
            const Geometry2D::TPoint2D first = TInfoFigure::GetContactSize(edge, face, true);
            EXPECT_EQ(TInfoFigure::GetContactSize(edge, face, true).x, first.x);
            c.Do();
            want = first;
            kept = TInfoFigure::GetContactSize(edge, face, true);
        }
        // The change did change the contact.
        EXPECT_NE(fresh().x * fresh().y, want.x * want.y);
        want = fresh();
        EXPECT_EQ(kept.x, want.x);
        EXPECT_EQ(kept.y, want.y);
    }
}

// A pattern placed on a joint takes the contact the joint search measured for its pair, but
// only while the pair's world triangles are as they were: after the side's vertices moved in
// place (same figures, same matrices) or the side was moved, the first measure inside a scope
// answers as a fresh one does.
struct TChangeAfterSearch {
    const char *Change;
    void (*Do)(CFurnitureTree &scene, TInfoFurnitureNode &side);
    friend void PrintTo(const TChangeAfterSearch &c, std::ostream *os) { *os << c.Change; }
};
class ContactAfterSearch : public FittingsFixture, public ::testing::WithParamInterface<TChangeAfterSearch> {};

TEST_P(ContactAfterSearch, APatternsFirstMeasureAnswersAsAFreshOne)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    TInfoFigure *edge = joint->GetEdge(), *face = joint->GetFace();
    const Geometry2D::TPoint2D searched = TInfoFigure::GetContactSize(edge, face, true);
    ASSERT_GT(searched.x * searched.y, 0.005);
    GetParam().Do(*scene, *Info(Left));
    Geometry2D::TPoint2D placed{};
    {
        const TInfoFigure::TOverlapScope scope;
        placed = TInfoFigure::GetContactSize(edge, face, true);
    }
    const Geometry2D::TPoint2D fresh = TInfoFigure::GetContactSize(edge, face, true);
    EXPECT_EQ(placed.x, fresh.x);
    EXPECT_EQ(placed.y, fresh.y);
    if (std::string(GetParam().Change) != "nothing") { EXPECT_NE(fresh.x * fresh.y, searched.x * searched.y); }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ContactAfterSearch,
    ::testing::Values(TChangeAfterSearch{"nothing", [](CFurnitureTree &, TInfoFurnitureNode &) {}},
                      TChangeAfterSearch{"the side's vertices moved back by half its depth, in place",
                                         [](CFurnitureTree &, TInfoFurnitureNode &side) {
                                             for (const auto &record : side.InfoObjs)
                                                 for (ObjVertex &v : record->GetObj()->vertices) v.z += 0.3f;
                                         }},
                      TChangeAfterSearch{"the side moved back by half its depth",
                                         [](CFurnitureTree &scene, TInfoFurnitureNode &side) {
                                             side.MoveBy({0, 0, 0.3f});
                                             scene.ApplyAllMatrices();
                                         }}),
    [](const ::testing::TestParamInfo<TChangeAfterSearch> &info) {
        const std::string change = info.param.Change;
        return change == "nothing" ? std::string("Nothing") : change.find("in place") != std::string::npos ? std::string("VerticesInPlace") : std::string("SideMoved");
    });

// Within one scope a figure changed drops only what was kept of it: the contact of another
// joint's figures answers on, and the changed edge's contact is measured again.
TEST_F(MeasureTest, AKeptContactIsForgottenForTheChangedFigureOnly)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    TInfoFigure *edge = joint->GetEdge(), *face = joint->GetFace();
    TInfoJoint *other = nullptr;
    for (TInfoJoint *j : tree->Joints)
        if (j->GetEdge() != edge && j->GetFace() != face && j->GetEdge() != face && j->GetFace() != edge) other = j;
    ASSERT_NE(other, nullptr);
    const TInfoFigure::TOverlapScope scope;
    const Geometry2D::TPoint2D first = TInfoFigure::GetContactSize(edge, face, true);
    const Geometry2D::TPoint2D otherFirst = TInfoFigure::GetContactSize(other->GetEdge(), other->GetFace(), true);
    edge->Clear();
    const Geometry2D::TPoint2D kept = TInfoFigure::GetContactSize(edge, face, true);
    EXPECT_NE(kept.x * kept.y, first.x * first.y);
    EXPECT_EQ(TInfoFigure::GetContactSize(other->GetEdge(), other->GetFace(), true).x, otherFirst.x);
    EXPECT_EQ(TInfoFigure::GetContactSize(other->GetEdge(), other->GetFace(), true).y, otherFirst.y);
}

}

#include "infotree/InfoRegistry.h"
#include "objects/Anchors.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductModel.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"

namespace test_fitting_measure {

class ProductFittings : public FittingsFixture {
protected:
    void TearDown() override
    {
        ObjectsDb.reset();
        FittingsFixture::TearDown();
    }
    // The objects catalogue, opened fresh on first use.
    Objects::TObjectDatabases &Catalog()
    {
        if (!ObjectsDb) {
            ObjectsDb = std::make_unique<Objects::TObjectDatabases>(ObjectsDir.path());
            ObjectsDb->Open();
        }
        return *ObjectsDb;
    }
    // A catalogue product whose model is the scene as it stands.
    Objects::TDBRowObjectProduct *ProductOfScene()
    {
        const QByteArray stream = Objects::WriteModelStream(scene.get());
        Objects::TDBRowObjectProduct *product = Catalog().DBTableObjectProducts->NewRow(nullptr);
        product->SetName(QStringLiteral("Тумба"));
        product->SetArticle(QString());
        product->SetHeightAboveFloor(0);
        product->Post();
        product->SetModelStream(stream, Objects::kModelFormatVersion);
        return product;
    }
    // Puts the product into the room as one undo step, with the regimes joined for the insertion.
    int InsertWithRegimes(const Objects::TDBRowObjectProduct &product, const Objects::TInsertContext &context)
    {
        // The regime objects without the view's regime.
        struct Regimes : IInfoRegimes {
            ::TInfoNodeRegime *MakeRegime(TInfoFurnitureNode &node) const override { return new Regime::TInfoNodeRegime(&node, false); }
        } regimes;
        const auto back = qScopeGuard([this, had = std::exchange(tree->Parts.Regimes, &regimes)] { tree->Parts.Regimes = had; });
        UndoRedo::BeginAdd(1, "insert");
        const int index = Objects::InsertToScene(product, scene.get(), 0, context);
        UndoRedo::EndAdd(nullptr);
        return index;
    }

    QTemporaryDir ObjectsDir;
    std::unique_ptr<Objects::TObjectDatabases> ObjectsDb;
};

// A catalogue product made of the cabinet with its handle, turned so that the cabinet's own
// y axis stands along the world's z axis, put into the room with the fittings' measure.
TEST_F(ProductFittings, AnInsertedProductsFittingsAreMeasuredAndShownAndItsUpAxisFound)
{
    BuildCabinet();
    auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
    std::vector<TInfoPlane *> faces;
    Info(Left)->CollectPlanes(faces, 0x1, true);
    new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get());
    CFurnitureNode *cabinet = scene->GetTopLevelNode(Left);
    cabinet->GetAbout()->m_vAngles = D3DVECTOR{3.14159265f / 2, 0, 0};
    cabinet->GetAbout()->UpdateMatrix();
    scene->ApplyAllMatrices();
    const uint8_t wantAxis = cabinet->GetAbout()->m_mLocal(1, 2) > 0 ? 4 : 5;
    Objects::TDBRowObjectProduct *product = ProductOfScene();

    // Regimes joined for the insertion: the product takes its regime object.
    Objects::TInsertContext context;
    context.MeasureFittings = &TMasterFurniture::WidenByFittings;
    const std::vector<TMasterFurniture *> before = TMasterFurniture::AttachedMasters();
    const int index = InsertWithRegimes(*product, context);

    ASSERT_GE(index, 0);
    CFurnitureNode *inserted = Objects::TopLevelNode(scene.get(), index);
    ASSERT_NE(inserted, cabinet);
    TInfoFurnitureNode *info = Info(inserted);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetUpAxis(), wantAxis);
    EXPECT_NE(Regime::FindNodeRegime(info), nullptr);
    EXPECT_EQ(Regime::FindNodeRegime(Info(cabinet)), nullptr);

    // The copy's handle is measured and drawn with the product; the first cabinet's stays as it was.
    std::vector<TMasterFurniture *> carried;
    TMasterFurniture::CollectOnNode(info, carried, 0, true, -1);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(std::count(before.begin(), before.end(), carried.front()), 0);
    EXPECT_TRUE(carried.front()->FVisible);
    EXPECT_TRUE(carried.front()->GetNode()->IsVisible());
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(before.front()->FVisible);
    // The box that stood the product on the floor held its handle.
    D3DVECTOR lo, hi, handleLo, handleHi;
    info->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true);
    carried.front()->GetNode()->GetBounds(handleLo, handleHi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false);
    EXPECT_NEAR(std::min(lo.y, handleLo.y), 0.0f, 1e-4f);
}

// A product whose model holds a board seated on the cabinet: the copy of the board comes in
// anchored to the copy of the cabinet and takes the views' regime just as the cabinet does.
TEST_F(ProductFittings, TheObjectsAnchoredToAnInsertedProductTakeTheViewsRegimeWithIt)
{
    BuildCabinet();
    CFurnitureNode *cabinet = scene->GetTopLevelNode(Left);
    CDataNode *top = Board(Box(0, 0.72f, 0, 0.6f, T, 0.6f, 1), QStringLiteral("top"));
    ASSERT_NE(Info(top), nullptr);
    Objects::TAnchorsInfo anchors(scene.get());
    anchors.Connect();
    Objects::TDBRowAnchor *slot = Catalog().DBTableAnchors->NewRow(nullptr);
    anchors.Anchor(cabinet, top, *slot);
    Objects::TDBRowObjectProduct *product = ProductOfScene();
    ASSERT_EQ(anchors.Anchorings().size(), 1u);

    const uint32_t view = Regime::GetRegime(tree->GetD3DApp())->GetRegime();
    ASSERT_NE(view, Regime::RegimeNone); // a regime object made without the view's stands at none
    Objects::TInsertContext context;
    context.Anchors = &anchors;
    const int index = InsertWithRegimes(*product, context);

    ASSERT_GE(index, 0);
    CFurnitureNode *inserted = Objects::TopLevelNode(scene.get(), index);
    ASSERT_NE(inserted, cabinet);
    const std::vector<int32_t> seated = anchors.CollectAnchored(inserted->GetKey(), true);
    ASSERT_EQ(seated.size(), 1u);
    CFurnitureNode *seatedCopy = scene->FindNodeByKey(seated.front());
    ASSERT_NE(seatedCopy, nullptr);
    ASSERT_NE(seatedCopy, static_cast<CFurnitureNode *>(top));
    ASSERT_NE(seatedCopy, inserted);
    const Regime::TInfoNodeRegime *productRegime = Regime::FindNodeRegime(Info(inserted));
    const Regime::TInfoNodeRegime *seatedRegime = Regime::FindNodeRegime(Info(seatedCopy));
    ASSERT_NE(productRegime, nullptr);
    ASSERT_NE(seatedRegime, nullptr);
    EXPECT_EQ(productRegime->GetRegime(), int32_t(view));
    EXPECT_EQ(seatedRegime->GetRegime(), productRegime->GetRegime());
    EXPECT_EQ(seatedRegime->FFrom, productRegime->FFrom);
    EXPECT_EQ(seatedRegime->FTo, productRegime->FTo);
    // The objects the model was written from take none.
    EXPECT_EQ(Regime::FindNodeRegime(Info(cabinet)), nullptr);
    EXPECT_EQ(Regime::FindNodeRegime(Info(top)), nullptr);
}

}
