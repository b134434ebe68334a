// The fitting row's data block: its byte layout by version, the row's blob and damaged images.
#include "FittingBytes.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FurnitureData.h"
#include "framework/Serialization/InfoMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Catalogue::TDBRowFurniture;
using namespace InfoFurniture;

namespace test_fitting_data {

QByteArray Segment(int32_t figure, const QString &name, int32_t role, int32_t number)
{
    // The fields have no tags, so their order here must be the order in which the reader takes
    // them.
    return TFittingBytes::Block("TDBRowFurniture::TSegment", 2,
                                TFittingBytes().I32(figure).Text(name).I32(role).I32(number).B);
}

// The block of the given version with one segment, one calculation line and one parameter.
QByteArray DataBlock(uint32_t version)
{
    // Versions only append: each adds its fields after those of the one before, so the image of
    // version 3 is that of version 2 with one more number inside the block. Nearly all values
    // differ, so a field read from the wrong place shows up in the checks.
    TFittingBytes b;
    b.F32(0.002f).F32(0.45f).I32(7);
    if (version >= 1) b.I32(8);
    // The 1 is the number of segments that follow; the calculation lines and parameters below are
    // counted in the same way.
    if (version >= 2) b.I32(1).Raw(Segment(3, QStringLiteral("Фасад"), 2, 0));
    if (version >= 3) b.I32(4);
    if (version >= 4) b.I32(9).F32(0.125f).I32(10);
    if (version >= 5)
        b.I32(1).Raw(TFittingBytes::Block("TDBRowFurniture::TCalculation", 0,
                                          TFittingBytes().F64(2.0).Text(QStringLiteral("Шуруп")).B));
    // The key stands before the parameter's block, not inside it. The caption differs from the
    // key, so a mix-up of the two texts is noticed.
    if (version >= 6)
        b.I32(1).Text(QStringLiteral("Ход")).Raw(TFittingBytes::Block(
            "TDBRowFurniture::TParameter", 1, TFittingBytes().I32(35).Text(QStringLiteral("Ход, мм")).Text(QStringLiteral("Ход")).B));
    return TFittingBytes::Block("TDBRowFurniture::TData", version, b.B);
}

TDBRowFurniture::TData Read(const QByteArray &image)
{
    TDBRowFurniture::TData data;
    TMemoryCursor cursor = TMemoryCursor::ForRead(image);
    data.Memory(&cursor, MEMORY_READ);
    // Bytes left over mean that the reader skipped a field of this version. It has to be an
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(cursor.AtEnd());
    return data;
}

TEST(FittingData, EveryVersionReadsItsFields)
{
    for (uint32_t v = 0; v <= 6; ++v) {
        SCOPED_TRACE(v);
        const TDBRowFurniture::TData d = Read(DataBlock(v));
        EXPECT_FLOAT_EQ(d.GuideThickness, 0.002f);
        EXPECT_FLOAT_EQ(d.GuideLength, 0.45f);
        EXPECT_EQ(d.Word0, 7);
        // A field that the version lacks keeps its default: 0 here, but -1 for LastSegmentNumber
        // below.
        EXPECT_EQ(d.Word1, v >= 1 ? 8 : 0);
        // An ASSERT, since the checks below index the first element and must not run on an empty
        // vector.
        ASSERT_EQ(d.Segments.size(), v >= 2 ? 1u : 0u);
        if (v >= 2) {
            EXPECT_EQ(d.Segments[0].Figure, 3);
            EXPECT_EQ(d.Segments[0].Name, QStringLiteral("Фасад"));
            EXPECT_EQ(d.Segments[0].Role, 2);
        }
        EXPECT_EQ(d.LastSegmentNumber, v >= 3 ? 4 : -1);
        EXPECT_FLOAT_EQ(d.RollerOffset, v >= 4 ? 0.125f : 0.0f);
        ASSERT_EQ(d.Calculations.size(), v >= 5 ? 1u : 0u);
        if (v >= 5) { EXPECT_EQ(d.Calculations[0].Count, 2.0); }
        ASSERT_EQ(d.Parameters.size(), v >= 6 ? 1u : 0u);
        if (v >= 6) {
            EXPECT_EQ(d.Parameters.at(QStringLiteral("Ход")).Value, 35);
            EXPECT_EQ(d.Parameters.at(QStringLiteral("Ход")).Caption, QStringLiteral("Ход, мм"));
        }
    }
}

TEST(FittingData, WritesTheHandMadeVersion6ImageAgain)
{
    const QByteArray image = DataBlock(6);
    TDBRowFurniture::TData d = Read(image);
    // The counting pass needs no cursor and gives the size of the buffer, which must be there
    // before the write. A wrong count also fails the comparison below.
    QByteArray out(static_cast<qsizetype>(d.Memory(nullptr, MEMORY_COUNT)), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(out);
    d.Memory(&cursor, MEMORY_WRITE);
    // This also covers the values that no other test looks at by name, such as the 9 and 10 around
    // the roller offset.
    EXPECT_EQ(out.toHex(), image.toHex());
}

TEST(FittingData, EveryTruncationAndANewerVersionAreRefused)
{
    const QByteArray image = DataBlock(6);
    for (qsizetype n = 0; n < image.size(); ++n) {
        // A new object for every length, so that nothing a failed read left behind reaches the
        // next one. Length 0, the empty image, is tried as well.
        TDBRowFurniture::TData d;
        const QByteArray cut = image.left(n);
        TMemoryCursor cursor = TMemoryCursor::ForRead(cut);
        EXPECT_THROW(d.Memory(&cursor, MEMORY_READ), NkDamagedData) << n;
    }
    TDBRowFurniture::TData d;
    const QByteArray newer = TFittingBytes::Block("TDBRowFurniture::TData", 7, DataBlock(6).mid(0, 0));
    TMemoryCursor cursor = TMemoryCursor::ForRead(newer);
    EXPECT_THROW(d.Memory(&cursor, MEMORY_READ), NkDamagedData);
    // A count far beyond the bytes left.
    const QByteArray huge = TFittingBytes::Block("TDBRowFurniture::TData", 2,
                                                 TFittingBytes().F32(0).F32(0).I32(0).I32(0).I32(0x7fffffff).B);
    TMemoryCursor c2 = TMemoryCursor::ForRead(huge);
    // The count is the largest int32_t and no segment follows it. Only NkDamagedData passes, so
    // the reader must not fail with an allocation error first.
    EXPECT_THROW(d.Memory(&c2, MEMORY_READ), NkDamagedData);
}

TEST(FittingData, RowBlobKeepsTheBlockAndAddsTheOwnLine)
{
    if (!QCoreApplication::instance()) {
        // Qt keeps references to argc and argv for as long as the application object lives, hence
        // the statics. The object is not deleted, and later tests in the process find it through
        // instance().
        static int argc = 1;
        static char name[] = "test_fittings";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    // Declared before the database, so it is destroyed after it and the directory outlives the
    // open tables.
    QTemporaryDir dir;
    Catalogue::TCatalogueDatabases db(dir.path());
    db.Open();
    auto *row = db.TableFurnitures->NewRow(nullptr);
    row->SetName(QStringLiteral("Направляющая 400"));
    row->Type = 0;
    row->TypeFurn = 3;
    row->IsModified = true;
    row->Post();
    TDBRowFurniture::TData empty;
    row->LoadData(empty);
    // Nothing has been saved for this row yet, so the single line is the fitting's own.
    ASSERT_EQ(empty.Calculations.size(), 1u);
    EXPECT_EQ(empty.Calculations[0].Count, 0.5);
    TDBRowFurniture::TData d = Read(DataBlock(6));
    row->SaveData(d);
    TDBRowFurniture::TData back;
    row->LoadData(back);
    EXPECT_FLOAT_EQ(back.GuideLength, 0.45f);
    // The block saved held one line, with the count 2.0; it keeps index 0 and the own line follows
    // at index 1.
    ASSERT_EQ(back.Calculations.size(), 2u);
    EXPECT_EQ(back.Calculations[1].Count, 0.5);  // the fitting's own line, added after "Шуруп"
}

}
