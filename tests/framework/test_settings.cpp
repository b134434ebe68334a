#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace InfoFurniture;

TEST(Settings, PayloadIs29Bytes)
{
    Settings::TSettings s;
    EXPECT_EQ(s.Memory(nullptr, MEMORY_COUNT, 0), 29u);
    QByteArray data(29, 0);
    TMemoryCursor w = TMemoryCursor::ForWrite(data);
    EXPECT_EQ(s.Memory(&w, MEMORY_WRITE, 0), 29u);
    const QByteArray expected("\x0c\0\0\0\nTSettings\n\0\x1d\0\0\0\0\0\0\0\0\0\0\0\x01", 29);
    EXPECT_EQ(data, expected);
}

TEST(Settings, ReadingRaisesOneChange)
{
    Settings::TSettings s;
    int changes = 0;
    bool seen = true;
    s.OnChange.Connect(new Events::_1_::TPEvent<Settings::TSettings *>::TPrEventFunctor(
        &s, 1, [&](Settings::TSettings *x) {
            ++changes;
            seen = x->GlobalLight;
            return false;
        }));
    QByteArray data("\x0c\0\0\0\nTSettings\n\0\x1d\0\0\0\0\0\0\0\0\0\0\0\x00", 29);
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    EXPECT_EQ(s.Memory(&r, MEMORY_READ, 0), 13u); // a read counts the header without its name
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(seen);
    // Writing raises nothing; a newer version is refused and the value kept.
    QByteArray out(29, 0);
    TMemoryCursor w = TMemoryCursor::ForWrite(out);
    s.Memory(&w, MEMORY_WRITE, 0);
    EXPECT_EQ(changes, 1);
    data[20] = 1; // version 1
    data[28] = 1;
    TMemoryCursor r2 = TMemoryCursor::ForRead(data);
    EXPECT_THROW(s.Memory(&r2, MEMORY_READ, 0), TBlockVersionError);
    EXPECT_FALSE(s.GlobalLight);
}

TEST(Settings, FormPlacementShared)
{
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    const QRect current(10, 20, 300, 200);
    EXPECT_EQ(Settings::RestoreFormPlacement(current), current);
    ASSERT_TRUE(Settings::SaveFormPlacement(QRect(5, 6, 700, 500)));
    EXPECT_EQ(Settings::RestoreFormPlacement(current), QRect(5, 6, 700, 500));
}

// Without a data root a relative path would land at "/": the join refuses instead.
TEST(Paths, JoinRefusesWithoutDataRoot)
{
    Paths::SetProgramFolder(QString());
    EXPECT_THROW(Paths::Join(QStringLiteral("\\Temp\\")), NkBrokenCondition);
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    EXPECT_EQ(Paths::Join(QStringLiteral("\\Temp\\")), QDir::cleanPath(dir.path()) + QStringLiteral("/Temp/"));
    Paths::SetProgramFolder(QString());
}

// The first start seeds the data root with what the program reads from it, leaves out what is
// compiled in or built elsewhere, and never overwrites a user's own file.
TEST(Paths, FirstStartSeedsDataRoot)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    EXPECT_EQ(Paths::InitProgramFolder({QStringLiteral("nk3d"), QStringLiteral("--data-dir"), root}), root);
    for (const char *kept : {"resources/STARTUP.RUS", "HELP/help.html", "translate/core.tsv"})
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(kept))) << kept;
    for (const char *left : {"icons", "catalogue"})
        EXPECT_FALSE(QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(left))) << left;
    QFile own(root + QStringLiteral("/HELP/help.html"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("mine");
    own.close();
    Paths::InitProgramFolder({QStringLiteral("nk3d"), QStringLiteral("--data-dir=") + root});
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("mine"));
    Paths::SetProgramFolder(QString());
}
