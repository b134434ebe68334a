// The light schemes file: two schemes both ways, an empty file, every truncation refused whole,
// failures of saving reported, and the room scaling of an applied scheme.
#include "SceneEditFixture.h"

#include "viewtools/LightSchemes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace {
using ViewTools::TLightSchemes;

// A lamp at the given point aimed straight down: dvDirection holds the target point on the floor
// (y = 0), not a direction vector, and SchemeApply relies on that when it reads the target back.
ViewTools::TLampRecord Spot(float x, float y, float z)
{
    ViewTools::TLampRecord r;
    r.Light.dltType = D3DLIGHT_SPOT;
    r.Light.dvPosition = {x, y, z};
    r.Light.dvDirection = {x, 0, z};
    r.Light.dvTheta = 0.5f;
    r.Light.dvPhi = 1;
    r.Light.dcvDiffuse = {1, 0.5f, 0.25f, 0};
    return r;
}

// Sizes are in metres with the smaller horizontal side first and the larger last. The second
// scheme has no lamps, so the format is also exercised with an empty lamp list.
TLightSchemes TwoSchemes()
{
    TLightSchemes s;
    ViewTools::TLightScheme a;
    a.Name = QStringLiteral("вечер");
    a.Sizes[0] = 3, a.Sizes[1] = 2.7, a.Sizes[2] = 4;
    a.Lamps = {Spot(1, 2.5f, 1), Spot(2, 2.5f, 3)};
    ViewTools::TLightScheme b;
    b.Name = QStringLiteral("день");
    b.Sizes[0] = 5, b.Sizes[1] = 3, b.Sizes[2] = 6;
    s.Schemes = {a, b};
    return s;
}

TEST(LightSchemesFile, TwoSchemesBothWaysAndAnEmptyFile)
{
    const TLightSchemes s = TwoSchemes();
    // By the sum below the image is 4 + 264 + 33 = 301 bytes; the first name starts at byte 262,
    // after the two counts, two 115-byte records and three doubles.
    const QByteArray image = s.Serialize();
    // count, (lamps, 2 records, sizes, name + 0), (lamps, sizes, name + 0)
    ASSERT_EQ(image.size(), 4 + (4 + 2 * 115 + 24 + 5 + 1) + (4 + 24 + 4 + 1));
    int32_t count;
    std::memcpy(&count, image.constData(), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(image.mid(4 + 4 + 2 * 115 + 24, 6), QByteArray("\xe2\xe5\xf7\xe5\xf0", 6)); // cp1251 and zero
    TLightSchemes back;
    QString error;
    ASSERT_TRUE(back.Parse(image, &error)) << error.toStdString();
    ASSERT_EQ(back.Schemes.size(), 2u);
    EXPECT_EQ(back.Schemes[0].Name, QStringLiteral("вечер"));
    EXPECT_EQ(back.Schemes[1].Name, QStringLiteral("день"));
    ASSERT_EQ(back.Schemes[0].Lamps.size(), 2u);
    EXPECT_FLOAT_EQ(back.Schemes[0].Lamps[1].Light.dvPosition.z, 3);
    EXPECT_DOUBLE_EQ(back.Schemes[1].Sizes[2], 6);
    // Writing the parsed schemes again compares every byte, so it also covers the fields not
    // checked one by one above.
    EXPECT_EQ(back.Serialize(), image);

    // Starts with two schemes, so the empty result shows that Parse replaces the list instead of
    // adding to it.
    TLightSchemes none = TwoSchemes();
    ASSERT_TRUE(none.Parse(QByteArray(4, '\0')));
    EXPECT_TRUE(none.Schemes.empty());
}

TEST(LightSchemesFile, EveryTruncationIsRefusedWhole)
{
    const QByteArray image = TwoSchemes().Serialize();
    // Includes n = 0: an image without even a count is refused, while four zero bytes are a valid
    // empty list.
    for (int n = 0; n < image.size(); ++n) {
        TLightSchemes s = TwoSchemes();
        s.Schemes.pop_back(); // what was there before stays
        QString error;
        const QByteArray cut = image.left(n);
        EXPECT_FALSE(s.Parse(cut, &error)) << n;
        EXPECT_FALSE(error.isEmpty());
        // One scheme left means the good part of a cut image is not taken over, even when the
        // first scheme could be read completely.
        EXPECT_EQ(s.Schemes.size(), 1u) << n;
    }
    // A count that promises more schemes than follow.
    QByteArray more = image;
    const int32_t three = 3;
    std::memcpy(more.data(), &three, 4);
    TLightSchemes s;
    EXPECT_FALSE(s.Parse(more));
}

TEST(LightSchemesFile, SavedThroughATemporaryAndFailuresReported)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("lightschemes.info"));
    TLightSchemes s = TwoSchemes();
    QString error;
    ASSERT_TRUE(s.Save(name, &error)) << error.toStdString();
    // Only the final name may remain in the folder, so a temporary left behind by Save would fail
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lightschemes.info")});
    TLightSchemes back;
    ASSERT_TRUE(back.Load(name));
    EXPECT_EQ(back.Schemes.size(), 2u);
    // A folder that does not exist: reported, and the old file stays as it was.
    EXPECT_FALSE(s.Save(dir.filePath(QStringLiteral("missing/lightschemes.info")), &error));
    EXPECT_FALSE(error.isEmpty());
    TLightSchemes fresh;
    // A missing file counts as an empty list and not as a failure, unlike an empty image given to
    // Parse.
    EXPECT_TRUE(fresh.Load(dir.filePath(QStringLiteral("none.info"))));
    EXPECT_TRUE(fresh.Schemes.empty());
}

TEST(LightSchemesFile, StoreReplacesByNameAndDefaultsAreKnown)
{
    TLightSchemes s = TwoSchemes();
    const TLamps none;
    LightShkaf lamp(none);
    lamp.SetPosition(1, 2, 3, false);
    const std::vector<LightShkaf *> lamps = {&lamp};
    // Millimetres here, metres in the scheme: 3000 becomes Sizes[0] = 3 and 4000 becomes Sizes[2]
    // = 4, although the longer side is given first.
    ViewTools::TRoomSize room{4000, 3000, 2700};
    ASSERT_TRUE(s.Store(QStringLiteral("день"), lamps, room));
    ASSERT_EQ(s.Schemes.size(), 2u);
    EXPECT_EQ(s.Schemes[1].Lamps.size(), 1u);
    EXPECT_DOUBLE_EQ(s.Schemes[1].Sizes[0], 3); // smaller of length and width
    EXPECT_DOUBLE_EQ(s.Schemes[1].Sizes[2], 4);
    EXPECT_FALSE(s.Store(QString(128, QChar('a')), lamps, room));
    EXPECT_FALSE(s.Store(QString(), lamps, room));
    // This name is not among the schemes in s, so IsDefault does not depend on what the list
    // holds.
    EXPECT_TRUE(s.IsDefault(QStringLiteral("вечерняя комната")));
    EXPECT_FALSE(s.IsDefault(QStringLiteral("день")));
    EXPECT_TRUE(s.Remove(QStringLiteral("день")));
    // The second removal finds nothing, which also shows that Store left a single scheme of that
    // name.
    EXPECT_FALSE(s.Remove(QStringLiteral("день")));
}

// The factor is the first size over the second, 6 / 4 = 1.5. A zero, NaN or infinite size gives 1,
// so that scaling by it leaves a position where it was.
TEST(LightSchemesFile, RoomFactorOfAZeroOrBrokenSizeIsOne)
{
    EXPECT_DOUBLE_EQ(ViewTools::RoomFactor(6, 4), 1.5);
    EXPECT_DOUBLE_EQ(ViewTools::RoomFactor(6, 0), 1);
    EXPECT_DOUBLE_EQ(ViewTools::RoomFactor(0, 0), 1);
    EXPECT_DOUBLE_EQ(ViewTools::RoomFactor(6, std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_DOUBLE_EQ(ViewTools::RoomFactor(std::numeric_limits<double>::infinity(), 2), 1);
}

class SchemeApply : public SceneEdit {};

TEST_F(SchemeApply, PositionsScaleToTheRoomTargetsStayAndFreeLampsGo)
{
    auto *old = lamps.Add(std::make_unique<LightShkaf>(lamps));
    old->SetEngine(app.get(), tree.get());
    old->CreateNodes();
    // Count and key are taken now because applying the scheme removes this lamp, after which old
    // must not be used.
    const int nodes = tree->Count();
    const int32_t oldBody = old->GetBodyKey();

    ViewTools::TLightScheme scheme;
    ViewTools::TRoomSize stored{3000, 4000, 2700};
    stored.Metres(scheme.Sizes);
    scheme.Lamps = {Spot(1.5f, 2, 2)};
    // The sides are matched by length, not by order: stored 3 and 4 against the room's 4 and 6. So
    // x grows by 4/3, from 1.5 to 2, and z by 6/4, from 2 to 3; matching the first sides would
    // have doubled x. The heights are equal, so y stays 2.
    ViewTools::ApplyScheme(scheme, ViewTools::TRoomSize{6000, 4000, 2700}, lamps, app.get(), tree.get());
    ASSERT_EQ(lamps.size(), 1u);
    LightShkaf *lamp = lamps[0];
    EXPECT_EQ(tree->FindNodeByKey(oldBody), nullptr); // the free lamp went with its marker
    EXPECT_FLOAT_EQ(lamp->GetPosition().x, 1.5f * 4 / 3);
    EXPECT_FLOAT_EQ(lamp->GetPosition().y, 2);
    EXPECT_FLOAT_EQ(lamp->GetPosition().z, 2 * 1.5f);
    EXPECT_FLOAT_EQ(lamp->GetTarget().x, 1.5f);
    EXPECT_NE(lamp->GetBodyKey(), 0);
    EXPECT_EQ(tree->Count(), nodes - 1 + 2); // the old body went; body and target came

    // Stored sizes of 0: positions stay.
    scheme.Sizes[0] = scheme.Sizes[1] = scheme.Sizes[2] = 0;
    // Applied over the lamp of the first call, which is replaced. The x of 1.5, not 2, also shows
    // that the first call left the scheme's own record unscaled.
    ViewTools::ApplyScheme(scheme, ViewTools::TRoomSize{6000, 4000, 2700}, lamps, app.get(), tree.get());
    ASSERT_EQ(lamps.size(), 1u);
    EXPECT_FLOAT_EQ(lamps[0]->GetPosition().x, 1.5f);
}

}
