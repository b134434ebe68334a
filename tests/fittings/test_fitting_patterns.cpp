// Patterns on joints of real boards: step and fixed-list placements, re-counting, adoption,
// the pattern row's blob.
#include "FittingsFixture.h"

#include "framework/Cp1251.h"
#include "framework/Serialization/InfoMemory.h"

#include <cmath>

namespace test_fitting_patterns {

// Places patterns of catalogue fittings on the bottom joint of a real cabinet, and sends patterns
// into a catalogue row and back out. A test puts the fitting into the catalogue first, since a
// pattern knows it only by name, then binds a pattern directly or lets the row create one. The
// helpers read the result back as offsets along the joint or as hole positions in the world.
// Patterns of type 3 divide the length into equal gaps, those of type 5 keep to a fixed grid, and
// the expected lists show the difference.
class PatternTest : public FittingsFixture {
protected:
    // The row names its fitting but gets no pattern block here. CreatePattern still gives a
    // pattern from such a row, a step pattern of type 3.
    Catalogue::TDBRowPatternFurniture *PatternRow(const QString &fitting)
    {
        auto *row = Db->TablePatterns->NewRow(nullptr);
        row->SetName(QStringLiteral("Шаблон"));
        row->Furniture = fitting;
        row->IsModified = true;
        row->Post();
        return row;
    }
    // The order of FFurnitures is kept, so comparing with a list also checks which fitting stands
    // where.
    std::vector<double> Offsets(const TAPatternFurniture &p)
    {
        std::vector<double> x;
        for (TMasterFurniture *m : p.FFurnitures) x.push_back(m->FOffsetX);
        return x;
    }
    // Where each fitting's hole lies along the joint, from its start.
    std::vector<double> AlongJoint(const TAPatternFurniture &p, TInfoJoint *joint)
    {
        const D3DVECTOR start = joint->GetWorldStartPoint(), dir = joint->GetWorldDirection();
        std::vector<double> x;
        for (TMasterFurniture *m : p.FFurnitures) {
            const D3DVECTOR h = HoleInWorld(m);
            // The dot product with the joint's direction drops whatever part of the hole's
            // position lies across the joint.
            x.push_back((h.x - start.x) * dir.x + (h.y - start.y) * dir.y + (h.z - start.z) * dir.z);
        }
        return x;
    }
};

void ExpectNear(const std::vector<double> &got, const std::vector<double> &want, double tol = 1e-4)
{
    // An ASSERT inside a helper leaves only the helper, and the test goes on. Here it keeps the
    // loop from reading past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

TEST_F(PatternTest, StepAndFixedListOnTheBottomJoint)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->GetSize().x, 0.6, 1e-5);
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    Catalogue::TDBRowPatternFurniture *row = PatternRow(QStringLiteral("Конфирмат"));
    TPatternFurnitureBinding *step = row->CreatePattern(joint);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->FType, 3);
    // One fitting stands 0.05 from each end of the 0.6 joint: 0.05 and 0.6 - 0.05 = 0.55.
    ExpectNear(Offsets(*step), {0.05, 0.55});
    std::vector<double> along = AlongJoint(*step, joint);
    // Sign and order are dropped, so the check holds whichever way the joint's direction runs from
    // its start point.
    for (double &x : along) x = std::fabs(x);
    std::sort(along.begin(), along.end());
    ExpectNear(along, {0.05, 0.55});
    // Across the joint the holes sit half way through the bottom's 16 mm, entering from the
    // side's outer face.
    for (TMasterFurniture *m : step->FFurnitures) {
        const D3DVECTOR h = HoleInWorld(m);
        EXPECT_NEAR(h.y, 0.008, 1e-4) << m->FOffsetX;
        EXPECT_NEAR(h.x, 0.0, 1e-4) << m->FOffsetX;
    }
    EXPECT_EQ(TPatternFurnitureBinding::FindOnJoint(joint), step);

    TPatternFurnitureBinding2 fixed(nullptr);
    fixed.FFurnitureName = QStringLiteral("Конфирмат");
    // The fixed pattern is never bound itself; it only carries the settings that replace the row's
    // pattern.
    row->StorePattern(&fixed);
    // The new pattern takes the place of the one on the joint, so step is not used past this call.
    TPatternFurnitureBinding *list = row->CreatePattern(joint);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FType, 5);
    EXPECT_EQ(TPatternFurnitureBinding::FindOnJoint(joint), list);
    // The gap is 0.48, which is 15 * 0.032, the largest multiple of 0.032 within the 0.5 between
    // the two end offsets.
    ExpectNear(Offsets(*list), {0.05, 0.53});
    // The old pattern's fittings went with it: only the new two stand on the joint.
    std::vector<TMasterFurniture *> on;
    TMasterFurniture::CollectOnJoint(joint, on);
    EXPECT_EQ(on.size(), 2u);
}

TEST_F(PatternTest, ByLength)
{
    struct Case {
        float Depth;
        int Type;
        bool Symmetric;
        // For type 3 the stretch between the end offsets is cut evenly: 2.0 leaves 1.9, four gaps
        // of 0.475. At 0.1 both end offsets fall on the same point and nothing is placed. For type
        // 5 at 1.0 the gaps are 0.448, or 14 * 0.032; the symmetric case centres the same 0.896,
        // so (1.0 - 0.896) / 2 = 0.052 is left at each end.
        std::vector<double> Want;
    } cases[] = {
        {1.0f, 3, false, {0.05, 0.5, 0.95}},
        {2.0f, 3, false, {0.05, 0.525, 1.0, 1.475, 1.95}},
        {0.1f, 3, false, {}},
        {0.5f, 3, false, {0.05, 0.45}},
        {1.0f, 5, false, {0.05, 0.498, 0.946}},
        {1.0f, 5, true, {0.052, 0.5, 0.948}},
    };
    // Added once, as the loop empties the scene between cases but not the catalogue.
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Depth << " type " << c.Type);
        BuildCabinet(c.Depth);
        TInfoJoint *joint = BottomJoint();
        ASSERT_NE(joint, nullptr);
        std::unique_ptr<TPatternFurnitureBinding> p;
        if (c.Type == 3) p = std::make_unique<TPatternFurnitureBinding1>(nullptr);
        else {
            auto *b = new TPatternFurnitureBinding2(nullptr);
            b->FIsSymmetry = c.Symmetric;
            p.reset(b);
        }
        p->FFurnitureName = QStringLiteral("Конфирмат");
        p->Bind(joint);
        ExpectNear(Offsets(*p), c.Want);
        // The pattern gives up its fittings while their boards still stand; only then is the scene
        // emptied for the next depth.
        p->Clear();
        p.reset();
        scene->DeleteAll();
    }
}

TEST_F(PatternTest, GrowthKeepsTheOldFittingsAtTheEnds)
{
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    BuildCabinet(1.0f);
    TPatternFurnitureBinding1 p(nullptr);
    p.FFurnitureName = QStringLiteral("Конфирмат");
    p.Bind(BottomJoint());
    ASSERT_EQ(p.FFurnitures.size(), 3u);
    // A copy of the pointers, because Apply changes FFurnitures itself.
    const std::vector<TMasterFurniture *> three = p.FFurnitures;
    p.FOffsetA = 0.05;
    // This makes 0.285. The 0.9 between the end offsets holds about 3.16 such steps, rounded up to
    // four gaps and so five fittings.
    p.FStep = 0.6 / 2.0 * 0.95;  // the same as a joint twice as long under the old step
    p.Apply();
    ASSERT_EQ(p.FFurnitures.size(), 5u);
    // The two new fittings go in after the first, so the old second and third move to places 3 and
    // 4 as the same objects.
    EXPECT_EQ(p.FFurnitures[0], three[0]);
    EXPECT_EQ(p.FFurnitures[3], three[1]);
    EXPECT_EQ(p.FFurnitures[4], three[2]);
    p.Clear();
}

TEST_F(PatternTest, FixedEntriesAtBothEnds)
{
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    BuildCabinet(0.8f);
    TPatternFurnitureBinding2 p(nullptr);
    p.FFurnitureName = QStringLiteral("Конфирмат");
    for (auto *list : {&p.FLeftFurns, &p.FRightFurns}) {
        auto e = std::make_unique<TAPatternFurniture::TMainFurn>();
        e->FName = QStringLiteral("Конфирмат");
        list->push_back(std::move(e));
    }
    p.Bind(BottomJoint());
    // The entries at the ends are not part of FFurnitures, which holds only the three between
    // them. They stand at 0.05 and 0.69, the outer two of the three lie 0.032 inside them, and the
    // gaps between the three are 9 * 0.032 = 0.288.
    ExpectNear(Offsets(p), {0.082, 0.37, 0.658});
    EXPECT_NEAR(p.FLeftFurns[0]->FMaster->FOffsetX, 0.05, 1e-4);
    EXPECT_NEAR(p.FRightFurns[0]->FMaster->FOffsetX, 0.69, 1e-4);
    p.Clear();
}

TEST_F(PatternTest, AdoptsTwoFittingsAndAddsOneBetween)
{
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    auto *row = Db->TableFurnitures->FindByName(QStringLiteral("Конфирмат"));
    BuildCabinet(1.0f);
    TInfoJoint *joint = BottomJoint();
    // Neither fitting is given an offset; Bind takes both over as the ends and sets them to 0.05
    // and 0.95.
    auto *a = new TMasterFurniture(tree, row, joint);
    auto *b = new TMasterFurniture(tree, row, joint);
    TPatternFurnitureBinding1 p(nullptr);
    p.FFurnitureName = QStringLiteral("Конфирмат");
    p.Bind(joint);
    ASSERT_EQ(p.FFurnitures.size(), 3u);
    EXPECT_EQ(p.FFurnitures[0], a);
    EXPECT_EQ(p.FFurnitures[2], b);
    ExpectNear(Offsets(p), {0.05, 0.5, 0.95});
    p.Clear();
}

TEST_F(PatternTest, DamagedBlobsAreNamedAndChangeNothing)
{
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    BuildCabinet();
    Catalogue::TDBRowPatternFurniture *row = PatternRow(QStringLiteral("Конфирмат"));
    TPatternFurnitureBinding *first = row->CreatePattern(BottomJoint());
    ASSERT_NE(first, nullptr);
    TPatternFurnitureBinding1 stored(nullptr);
    row->StorePattern(&stored);
    // The field below is read from the table's current record, so the row is sought first.
    row->Find();
    const QByteArray good = row->FTable->FieldByName(QStringLiteral("Pattern")).toByteArray();
    QByteArray wrongType = good;
    const int32_t seven = 7;
    // The block starts with a four-byte length, and the type follows at offset 4. The patterns
    // used here have types 3 and 5, not 7.
    std::memcpy(wrongType.data() + 4, &seven, 4);
    QByteArray tooLong = good;
    // The size of the whole block, put in as the length, claims more than the bytes that follow
    // it.
    const int32_t length = static_cast<int32_t>(good.size());
    std::memcpy(tooLong.data(), &length, 4);
    for (const QByteArray &bad : {wrongType, tooLong, good.left(good.size() - 1)}) {
        row->FTable->Edit();
        row->FTable->SetFieldByName(QStringLiteral("Pattern"), bad);
        row->FTable->Post();
        // The block must be refused before the joint is touched: the pattern already there stays,
        // with both its fittings.
        EXPECT_THROW(row->CreatePattern(BottomJoint()), NkDamagedData);
        EXPECT_EQ(TPatternFurnitureBinding::FindOnJoint(BottomJoint()), first);
        EXPECT_EQ(first->FFurnitures.size(), 2u);
    }
}

TEST_F(PatternTest, StoreThenCreateGivesTheSamePattern)
{
    AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    Catalogue::TDBRowPatternFurniture *row = PatternRow(QStringLiteral("Конфирмат"));
    TPatternFurnitureBinding2 p(nullptr);
    p.FOffsetA1 = 0.07;
    p.FMultiplicity = 0.016;
    p.FIsSymmetry = true;
    auto e = std::make_unique<TAPatternFurniture::TMainFurn>();
    e->FName = QStringLiteral("Петля");
    e->FDistance = 0.1;
    p.FRightFurns.push_back(std::move(e));
    row->StorePattern(&p);
    // Without a joint nothing is placed, so no cabinet is needed and the caller owns the pattern.
    std::unique_ptr<TPatternFurnitureBinding> back(row->CreatePattern(nullptr));
    auto *b = dynamic_cast<TPatternFurnitureBinding2 *>(back.get());
    ASSERT_NE(b, nullptr);
    // Compared exactly: a value narrowed to float on its way through the block would fail here.
    EXPECT_EQ(b->FOffsetA1, 0.07);
    EXPECT_EQ(b->FMultiplicity, 0.016);
    EXPECT_TRUE(b->FIsSymmetry);
    ASSERT_EQ(b->FRightFurns.size(), 1u);
    EXPECT_EQ(b->FRightFurns[0]->FName, QStringLiteral("Петля"));
    EXPECT_EQ(b->FRightFurns[0]->FDistance, 0.1);
    EXPECT_EQ(b->FFurnitureName, QStringLiteral("Конфирмат"));
}


// Only fastening fittings that no one holds are written with the tree: a pattern's and a
// watched one are placed again by their holder.
TEST_F(PatternTest, AFasteningFittingOnItsOwnIsSavedButOnesOfAPatternOrAHolderAreNot)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    Catalogue::TDBRowFurniture *dowel = AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    const QByteArray block = Cp1251::FromString(QStringLiteral("Мастер-Фурнитура"));
    const auto blocks = [&] { return Image().count(block); };
    // The block's name is counted before any fitting exists, and later counts are taken against
    // this one.
    const qsizetype none = blocks();

    auto *alone = new TMasterFurniture(tree, dowel, joint);
    alone->SetOffsetX(0.1);
    alone->Rebind(false);
    const D3DVECTOR before = HoleInWorld(alone);
    // The handler refuses nothing. Being connected is enough to make the fitting count as held,
    // and it is left out of the image until the handler is disconnected.
    struct TWatcher {
        bool Veto(TMasterFurniture *, void *, bool &) { return false; }
    } watcher;
    alone->OnBeforeChange.Connect(&watcher, &TWatcher::Veto);
    EXPECT_EQ(blocks(), none);
    alone->OnBeforeChange.Disconnect(&watcher, &TWatcher::Veto);
    const QByteArray image = Image();
    EXPECT_EQ(image.count(block), none + 1);

    const int32_t key = alone->FNodeKey;
    // The fitting and the whole tree go before the image is read, so whatever stands afterwards
    // came from the image.
    alone->ForgetNode();
    delete alone;
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
    TMasterFurniture *back = TMasterFurniture::AttachedMasters().front();
    EXPECT_EQ(back->FNodeKey, key);
    EXPECT_EQ(back->FOffsetX, 0.1);
    ASSERT_EQ(back->FFigures.size(), 3u);
    EXPECT_EQ(back->FFigures[0]->Node(), Info(Bottom));
    EXPECT_EQ(back->FFigures[2]->Node(), Info(Left));
    // Placed again at its offset, and it follows its panels.
    const D3DVECTOR after = HoleInWorld(back);
    EXPECT_NEAR(after.x, before.x, 1e-5);
    EXPECT_NEAR(after.y, before.y, 1e-5);
    EXPECT_NEAR(after.z, before.z, 1e-5);

    // A pattern's fittings are left to the pattern.
    delete back;
    // The joint is looked up again because the earlier pointer belongs to the tree that was
    // cleared.
    joint = BottomJoint();
    std::unique_ptr<TPatternFurnitureBinding> pattern(PatternRow(QStringLiteral("Конфирмат"))->CreatePattern(joint));
    ASSERT_EQ(pattern->FFurnitures.size(), 2u);
    EXPECT_EQ(blocks(), none);
}

}
