// Temporary files, RoundByText, picture scaling, the error log and the allocation dump, the
// catalogue loaders of the start-up.
#include "startup/ErrorLog.h"
#include "startup/Hints.h"
#include "startup/PictureScaling.h"
#include "startup/StartupSteps.h"
#include "startup/TempFiles.h"

#include "TestDataRoot.h"

#include <QImage>

TEST_F(TDataRootTest, TempFileNamesAreUniqueAndCreated)
{
    // The counter is shared by the whole process, so it is reset for the names below to be
    // predictable. Plain and "plan" names draw on one sequence: the first call takes 0, the next
    // takes 1, the last passes over the occupied 2 and takes 3, which leaves the counter at 4.
    TempFiles::ResetCounter();
    const QString folder = Root() + QStringLiteral("/Temp/");
    EXPECT_EQ(TempFiles::TempFolder(), folder);
    EXPECT_EQ(TempFiles::MakeTempFileName(), folder + QStringLiteral("Nk3D_0.tmp"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Nk3D_0.tmp")));
    // A second call never hands out the same name; names taken by others are passed over.
    MakeFile(QStringLiteral("Temp/Nk3D_plan_2.tmp"));
    EXPECT_EQ(TempFiles::MakeTempFileName(QStringLiteral("plan")), folder + QStringLiteral("Nk3D_plan_1.tmp"));
    EXPECT_EQ(TempFiles::MakeTempFileName(QStringLiteral("plan")), folder + QStringLiteral("Nk3D_plan_3.tmp"));
    EXPECT_EQ(TempFiles::Counter(), 4u);

    // Clean-up goes by name, not by who made the file: Nk3D_plan_2.tmp, made by the test itself,
    // must go too, while keep.txt stays.
    MakeFile(QStringLiteral("Temp/keep.txt"));
    TempFiles::DeleteTempFiles();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("keep.txt")}));
}

TEST(StartupFiles, RoundByText)
{
    // This is not ordinary rounding, so qRound cannot replace it: 2.6 gives 2 and 1234.56 gives
    // 1234, yet 2.75 gives 3 and 999.96 gives 1000.
    const struct { float value; int expected; } cases[] = {
        {0.f, 0}, {2.5f, 2}, {2.75f, 3}, {0.75f, 1}, {12.f, 12}, {2.6f, 2}, {999.96f, 1000}, {1234.56f, 1234}, {0.00001f, 0}};
    for (const auto &c : cases) EXPECT_EQ(RoundByText(c.value), c.expected) << c.value;
    // A negative value mirrors the positive one: 2.75 gives 3, so -2.75 gives -3.
    EXPECT_EQ(RoundByText(-2.75f), -3);
}

TEST_F(TDataRootTest, PictureScaling)
{
    // Exact powers stay as they are and 65 goes up to 128. Zero and negative input give 1, so a
    // side computed this way is not zero.
    const struct { int n, expected; } powers[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {-5, 1}};
    for (const auto &p : powers) EXPECT_EQ(PictureScaling::NextPowerOfTwo(p.n), p.expected) << p.n;

    const QString file = Root() + QStringLiteral("/pic.png");
    QImage(300, 200, QImage::Format_RGB32).save(file);
    // Each side is rounded up on its own, 300 to 512 and 200 to 256, so the proportions change.
    // The second argument of LoadTextureBitmap then divides both sides: with 4, 512x256 becomes
    // 128x64.
    EXPECT_EQ(PictureScaling::GetTexturePow2Size(file), QSize(512, 256));
    EXPECT_EQ(PictureScaling::LoadTextureBitmap(file, 1).size(), QSize(512, 256));
    EXPECT_EQ(PictureScaling::LoadTextureBitmap(file, 2).size(), QSize(256, 128));
    EXPECT_EQ(PictureScaling::LoadTextureBitmap(file, 4).size(), QSize(128, 64));
    const QString odd = Root() + QStringLiteral("/odd.bmp");
    // The odd side shows the direction of rounding: half of 1001 is 500.5 and 500 is expected,
    // with no step to a power of two.
    QImage(1001, 1001, QImage::Format_RGB32).save(odd);
    EXPECT_EQ(PictureScaling::LoadHalfSizeBitmap(odd).size(), QSize(500, 500));

    // The loaders differ on a missing file: the texture calls answer with a 1x1 size or picture,
    // the half-size one with a null image, which callers have to test for.
    const QString missing = Root() + QStringLiteral("/missing.png");
    EXPECT_EQ(PictureScaling::GetTexturePow2Size(missing), QSize(1, 1));
    EXPECT_EQ(PictureScaling::LoadTextureBitmap(missing, 1).size(), QSize(1, 1));
    EXPECT_TRUE(PictureScaling::LoadHalfSizeBitmap(missing).isNull());
}

TEST_F(TDataRootTest, LoadPictureByExtension)
{
    QImage source(8, 4, QImage::Format_RGB32);
    source.fill(Qt::red);
    source.save(Root() + QStringLiteral("/a.Jpeg"), "JPEG");
    source.save(Root() + QStringLiteral("/b.BMP"), "BMP");
    // The file holds valid PNG data under a .gif name, so its refusal below shows that readable
    // content alone is not enough.
    source.save(Root() + QStringLiteral("/c.gif"), "PNG");
    QImage picture;
    EXPECT_TRUE(LoadPicture(Root() + QStringLiteral("/a.Jpeg"), picture));
    EXPECT_EQ(picture.size(), QSize(8, 4));
    EXPECT_TRUE(LoadPicture(Root() + QStringLiteral("/b.BMP"), picture));
    EXPECT_FALSE(LoadPicture(Root() + QStringLiteral("/c.gif"), picture));
    EXPECT_FALSE(LoadPicture(Root() + QStringLiteral("/none.jpg"), picture));
    // The extension is an accepted one here, so the failure has to come from decoding the content.
    MakeFile(QStringLiteral("broken.jpg"), "not a picture");
    EXPECT_FALSE(LoadPicture(Root() + QStringLiteral("/broken.jpg"), picture));
    EXPECT_EQ(picture.size(), QSize(8, 4));   // unchanged by a failure
}

TEST_F(TDataRootTest, ExceptionLogAndAllocationDump)
{
    ErrorLog::WriteException(QStringLiteral("disk full"), QStringLiteral("NkError"));
    // The second entry must be added after the first, as both are looked for in one file. An empty
    // type name is logged as "unknown".
    ErrorLog::WriteException(QStringLiteral("second"), QString());
    QFile log(ErrorLog::ExceptionLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("NkError\ndisk full")));
    EXPECT_TRUE(text.contains(QStringLiteral("unknown\nsecond")));
    EXPECT_EQ(ErrorLog::TypeName(typeid(std::runtime_error)), QStringLiteral("std::runtime_error"));

    // The allocation table is global, so it is emptied first. With nothing recorded, the dump
    // returns an empty path and creates no file.
    ClearTrackedAllocations();
    EXPECT_EQ(DumpUnfreed(), QString());
    EXPECT_FALSE(QFileInfo::exists(Root() + QStringLiteral("/Errors/DumpUnfreed0.log")));
    // Numbers 0 and 1 are taken, so the dump has to go to number 2 and leave the existing files
    // alone.
    MakeFile(QStringLiteral("Errors/DumpUnfreed0.log"));
    MakeFile(QStringLiteral("Errors/DumpUnfreed1.log"));
    int a = 0, b = 0;
    TrackAllocation(&a, 16, QStringLiteral("src/x.cpp"), 10);
    TrackAllocation(&b, 8, QStringLiteral("src/y.cpp"), 20);
    // Records are removed by address: of the 24 bytes tracked, the 8 of b go and the total is 16.
    UntrackAllocation(&b);
    const QString dump = DumpUnfreed();
    EXPECT_EQ(dump, Root() + QStringLiteral("/Errors/DumpUnfreed2.log"));
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString lines = QString::fromLocal8Bit(f.readAll());
    EXPECT_TRUE(lines.startsWith(QStringLiteral("| src/x.cpp")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Unfreed: 16 bytes")));
    ClearTrackedAllocations();
}

TEST(StartupFiles, HintsLibraryIsNeverLoaded)
{
    // The result is true even for a path that does not exist, so it says nothing about loading;
    // HintsLibraryLoaded tells that.
    for (const char *path : {"/nonexistent/Hints.dll", "", "/dev/null"}) EXPECT_TRUE(LoadHintsLibrary(QString::fromLatin1(path)));
    EXPECT_FALSE(HintsLibraryLoaded());
}

TEST(StartupFiles, CatalogueLoadersRunInOrderWithProgress)
{
    // The list of loaders is global. It is cleared again at the end because the lambdas hold
    // references to the local log, which would dangle after the test.
    ClearCatalogueLoaders();
    QStringList log;
    // Position 2 is registered before position 1, so the log proves that the number decides the
    // order, not the registration.
    AddCatalogueLoader(2, [&](const TLoadProgress &p) { p.Begin(QStringLiteral("objects"), 1); log << QStringLiteral("objects"); });
    AddCatalogueLoader(1, [&](const TLoadProgress &p) {
        p.Begin(QStringLiteral("Materials"), 3);
        p.Step(2);
        p.End();
        log << QStringLiteral("materials");
    });
    TLoadProgress progress;
    progress.Begin = [&](const QString &caption, int count) { log << caption + QString::number(count); };
    progress.Step = [&](int position) { log << QString::number(position); };
    progress.End = [&] { log << QStringLiteral("end"); };
    RunCatalogueLoaders(progress);
    // The "objects" loader does not call End, and no "end" follows it here: the runner adds no
    // calls of its own.
    EXPECT_EQ(log, QStringList({QStringLiteral("Materials3"), QStringLiteral("2"), QStringLiteral("end"), QStringLiteral("materials"),
                                QStringLiteral("objects1"), QStringLiteral("objects")}));
    ClearCatalogueLoaders();
}
