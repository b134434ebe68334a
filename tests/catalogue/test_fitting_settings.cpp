// What the fitting settings editor computes on rows: type codes, reversed holes, the corner
// angle, typed parameter values, the fitting's picture and the apply in one transaction.
#include "CatalogueFixture.h"

#include "catalogue/FurnitureSettings.h"
#include "catalogue/Tables.h"
#include "framework/Error.h"

#include <QImage>
#include <QSqlQuery>
#include <cmath>
#include <limits>

using namespace Catalogue;
namespace FS = Catalogue::FurnitureSettings;

namespace test_fitting_settings {

// Tests the calculations behind the editor of fitting settings and the step that stores its
// result. Each test starts with one posted fitting in its own database; holes are added to it in
// memory and reach the file through ApplyFitting. Most tests look at the values that the functions
// return or write into rows. The picture and apply tests also query the database by SQL, so they
// see what was stored and not what the rows remember.
class FittingSettingsTest : public TCatalogueTest {
protected:
    // Both tables work on the one connection, so it is made first. The fitting is posted here
    // because the SQL checks and the stored holes refer to it by its Index.
    void SetUp() override
    {
        Db = std::make_unique<TDbConnection>(File(QStringLiteral("Furnitures.sqlite")));
        Fittings = std::make_unique<TDBTableFurniture>(*Db, QStringLiteral("Furnitures"));
        Holes = std::make_unique<TDBTableHoleFurniture>(*Db, QStringLiteral("HolesFurniture"));
        Row = Fittings->NewRow(nullptr);
        Row->SetName(QStringLiteral("Петля"));
        Row->Post();
    }
    // The reverse of SetUp: the tables go while their connection still exists. Row points into
    // Fittings and must not be used afterwards.
    void TearDown() override
    {
        Holes.reset();
        Fittings.reset();
        Db.reset();
    }
    // The hole is made under Row and only marked as modified, not posted. The apply test depends
    // on this: its hole must still be unsaved when ApplyFitting starts.
    TDBRowHoleFurniture *AddHole(std::array<double, 3> point, std::array<double, 3> vector, double length, double removal)
    {
        TDBRowHoleFurniture *h = Holes->NewRow(Row);
        for (int i = 0; i < 3; ++i) {
            h->Point[i] = point[std::size_t(i)];
            h->Vector[i] = vector[std::size_t(i)];
        }
        h->Length = length;
        h->Removal = removal;
        h->IsModified = true;
        return h;
    }
    // Gives the first column of the first row, 0 when that is NULL and -1 when there is no row, so
    // a missing row does not pass for a count of zero.
    int Count(const QString &sql)
    {
        QSqlQuery q = Db->Exec(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TDBTableFurniture> Fittings;
    std::unique_ptr<TDBTableHoleFurniture> Holes;
    TDBRowFurniture *Row = nullptr;
};

TEST_F(FittingSettingsTest, TypeCodesFollowTypeAndTypeFurnAndOnlyTheFirstFiveAreWritten)
{
    struct TCase {
        int32_t Type, TypeFurn;
        int Code;
    };
    // With Type 1 the code is 0 whatever TypeFurn holds. With Type 0 it is TypeFurn + 1 for 0 to
    // 3, so 3 gives 4; 7 and -1 lie outside that range and give 0.
    for (const TCase &c : {TCase{1, 0, 0}, TCase{1, 3, 0}, TCase{0, 0, 1}, TCase{0, 1, 2}, TCase{0, 2, 3}, TCase{0, 3, 4},
                           TCase{0, 7, 0}, TCase{0, -1, 0}}) {
        Row->Type = c.Type;
        Row->TypeFurn = c.TypeFurn;
        EXPECT_EQ(FS::GetTypeFurniture(Row), c.Code) << c.Type << " " << c.TypeFurn;
    }
    struct TWrite {
        int Code;
        int32_t Type, TypeFurn;
    };
    // From Type 0, TypeFurn 9: code 0 leaves TypeFurn alone; codes past 4 change nothing.
    for (const TWrite &w : {TWrite{0, 1, 9}, TWrite{1, 0, 0}, TWrite{2, 0, 1}, TWrite{3, 0, 2}, TWrite{4, 0, 3},
                            TWrite{5, 0, 9}, TWrite{10, 0, 9}}) {
        Row->Type = 0;
        // None of the codes writes 9, so a 9 found afterwards means the field was left alone.
        Row->TypeFurn = 9;
        Row->IsModified = false;
        FS::SetTypeFurniture(Row, w.Code);
        EXPECT_EQ(Row->Type, w.Type) << w.Code;
        EXPECT_EQ(Row->TypeFurn, w.TypeFurn) << w.Code;
        EXPECT_EQ(Row->IsModified, w.Code < 5) << w.Code;
    }
    // Writing the code a row already has marks nothing.
    Row->Type = 0;
    Row->TypeFurn = 2;
    Row->IsModified = false;
    // Type 0 with TypeFurn 2 is already code 3.
    FS::SetTypeFurniture(Row, 3);
    EXPECT_FALSE(Row->IsModified);
    // The names reach further than the codes that can be written: 5 to 10 change no row, yet 10
    // still has a name.
    EXPECT_EQ(FS::TypeFurnitureName(10), QStringLiteral("Крепежная : угловая петля"));
    EXPECT_TRUE(FS::TypeFurnitureName(11).isEmpty());
    // Caught by hand because the text matters too: it has to name the row that was missing.
    try {
        FS::GetTypeFurniture(nullptr);
        ADD_FAILURE() << "no row was accepted";
    } catch (const NkBrokenCondition &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("_rfFurniture"))) << error.Message().toStdString();
    }
    EXPECT_THROW(FS::SetTypeFurniture(nullptr, 1), NkBrokenCondition);
}

TEST_F(FittingSettingsTest, AReversedHoleKeepsItsDrilledStretchAndTwiceGivesItBack)
{
    // The drilled stretch starts at the point plus the removal and runs for the length, from 0.028
    // down to 0.016. Reversed, it starts at 0.014 + 0.002 = 0.016 and runs up to 0.028, through
    // the same material.
    TDBRowHoleFurniture *h = AddHole({0.01, 0.02, 0.03}, {0, 0, -1}, 0.012, 0.002);
    FS::ReverseHole(*h);
    // P + (2R + L)V: 0.03 - 0.016.
    EXPECT_NEAR(h->Point[2], 0.014, 1e-12);
    EXPECT_EQ(h->Vector[2], 1.0);
    EXPECT_NEAR(h->Point[2] + h->Removal * h->Vector[2], 0.016, 1e-12); // the old stretch's far end
    // 0.014 + (0.004 + 0.012) * 1 = 0.03, the point it began with.
    FS::ReverseHole(*h);
    EXPECT_NEAR(h->Point[0], 0.01, 1e-15);
    EXPECT_NEAR(h->Point[1], 0.02, 1e-15);
    EXPECT_NEAR(h->Point[2], 0.03, 1e-15);
    EXPECT_EQ(h->Vector[2], -1.0);
}

TEST_F(FittingSettingsTest, TheCornerAngleIsNinetyOrTwoHundredSeventyBySideAndNeverNaN)
{
    // The face hole drills down at the origin; the edge hole lies on either side of it.
    TDBRowHoleFurniture *face = AddHole({0, 0, 0}, {0, 0, -1}, 0.01, 0);
    // The step from the face hole to this one measures -0.02 along the face hole's direction and
    // 0.05 along its own. For ahead both signs turn, 0.02 and -0.05, and the angle goes from 90 to
    // 270. For across both are negative, and there is no angle.
    TDBRowHoleFurniture *behind = AddHole({0.05, 0, 0.02}, {1, 0, 0}, 0.01, 0);
    TDBRowHoleFurniture *ahead = AddHole({-0.05, 0, -0.02}, {1, 0, 0}, 0.01, 0);
    TDBRowHoleFurniture *across = AddHole({0.05, 0, 0.02}, {-1, 0, 0}, 0.01, 0);
    // No angle comes out as -1, so the value shows whether the function wrote its result. Angles
    // are in radians until WholeDegrees converts them.
    double angle = -1;
    ASSERT_TRUE(FS::ArePerpendicular(*face, *behind));
    ASSERT_TRUE(FS::CornerAngle(*face, *behind, angle));
    EXPECT_EQ(FS::WholeDegrees(angle), 90);
    ASSERT_TRUE(FS::CornerAngle(*face, *ahead, angle));
    EXPECT_EQ(FS::WholeDegrees(angle), 270);
    angle = -1;
    EXPECT_FALSE(FS::CornerAngle(*face, *across, angle));
    EXPECT_EQ(angle, -1); // nothing computed
    // Nearly parallel to the face hole: the product of the two directions is 1, where a
    // perpendicular pair gives 0.
    EXPECT_FALSE(FS::ArePerpendicular(*face, *AddHole({0, 0, 0}, {0.01, 0, -1}, 0.01, 0)));

    // Opposite directions whose unit vectors' cosine rounds just below -1.
    const std::array<double, 3> v{-0.9433050469559874, 0.6715302078397394, -0.13446586418989326};
    TDBRowHoleFurniture *a = AddHole({0, 0, 0}, v, 0.01, 0);
    // This hole sits at the tip of v and points back at the first. v is about 1.17 long, so the
    // cosine needs a division by the lengths, and that brings in the rounding.
    TDBRowHoleFurniture *b = AddHole({v[0], v[1], v[2]}, {-v[0], -v[1], -v[2]}, 0.01, 0);
    ASSERT_TRUE(FS::CornerAngle(*a, *b, angle));
    // The arc cosine of a value below -1 is NaN, so the cosine has to be held within its range
    // before the angle is taken.
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, 2 * 3.14159265358979323846, 1e-6);
}

TEST_F(FittingSettingsTest, TypedParameterValuesTakeTheirLeadingDigitsWithinThirtyTwoBits)
{
    // Reading stops at the first character that is no digit, so 1.9 gives 1 and a lone sign gives
    // 0. Larger numbers stop at the nearest limit: 2147483648, one past the maximum, gives
    // 2147483647.
    const std::pair<const char *, int32_t> cases[] = {
        {"abc", 0},         {"", 0},          {"12", 12},
        {"12abc", 12},      {" 7", 7},        {"-7", -7},
        {"+3", 3},          {"-", 0},         {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()}, {"2147483648", std::numeric_limits<int32_t>::max()},
        {"1.9", 1}};
    for (const auto &[text, value] : cases) EXPECT_EQ(FS::ParameterValue(QString::fromUtf8(text)), value) << text;
}

TEST_F(FittingSettingsTest, NamesOfHolesAndSegments)
{
    EXPECT_EQ(FS::HoleName(3), QStringLiteral("Отверстие 3"));
    TDBRowFurniture::TSegment s;
    // Segments are numbered from zero and shown one higher, while HoleName shows its number
    // unchanged.
    s.Number = 3;
    EXPECT_EQ(FS::SegmentName(s), QStringLiteral("Сегмент 4"));
}

TEST_F(FittingSettingsTest, ThePictureGoesIntoThePreviewBlobAndWithoutOneThePlaceholderComes)
{
    QImage shown;
    EXPECT_EQ(Row->GetPreview(shown), 0);
    QImage picture(110, 110, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    EXPECT_EQ(Row->SetPreview(picture), 1);
    // No Post follows SetPreview, so the blob must have been written by SetPreview itself.
    EXPECT_GT(Count(QStringLiteral("SELECT length(\"Preview\") FROM \"Furnitures\" WHERE \"Index\" = %1").arg(Row->Index)), 0);
    ASSERT_EQ(Row->GetPreview(shown), 1);
    EXPECT_EQ(shown.size(), QSize(110, 110));
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(200, 30, 40));
}

TEST_F(FittingSettingsTest, AnApplyWritesHolesRowAndBlockTogetherOrNothing)
{
    // Three things wait to be written: this new hole, the article on the row and the data block.
    AddHole({0, 0, 0}, {0, 0, -1}, 0.01, 0);
    TDBRowFurniture::TData data;
    data.AddSegment()->Figure = 4;
    Row->SetArtikul(QStringLiteral("A-1"));

    // The block's write fails inside the transaction: the hole and the article stay out too.
    Db->Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF \"Data\" ON \"Furnitures\" "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger refuses just those updates that set Data. The hole and the article could be
    // stored without it, so their absence below shows that they share the block's fate.
    EXPECT_THROW(FS::ApplyFitting(*Holes, *Fittings, *Row, data), NkError);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"HolesFurniture\"")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Furnitures\" WHERE \"Artikul\" = 'A-1'")), 0);
    EXPECT_TRUE(Holes->IsModified()); // the edits wait for the next apply

    Db->Exec(QStringLiteral("DROP TRIGGER refuse"));
    // Nothing is set again before this second call: it has to find the hole and the article still
    // pending after the failed one.
    FS::ApplyFitting(*Holes, *Fittings, *Row, data);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"HolesFurniture\" WHERE \"ParentIndex\" = %1").arg(Row->Index)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Furnitures\" WHERE \"Artikul\" = 'A-1'")), 1);
    EXPECT_FALSE(Holes->IsModified());
    TDBRowFurniture::TData read;
    // Read into a second object, so the figure 4 comes from the stored block and not from data.
    Row->LoadData(read);
    ASSERT_EQ(read.Segments.size(), 1u);
    EXPECT_EQ(read.Segments[0].Figure, 4);
}

}
