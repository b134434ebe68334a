// The cabinet data kept between runs: both records read and written together, a damaged one
// told of once without keeping the other from its turn.
#include "CupboardFixture.h"

#include "cupboard/CupboardPatterns.h"
#include "cupboard/CupboardStore.h"
#include "cupboard/CupboardsInfo.h"
#include "framework/Serialization/InfoMemory.h"

#include <QTemporaryDir>

using namespace InfoFurniture;

namespace test_cupboard_store {

class CupboardStore : public CupboardFixture {
protected:
    // The directory is a new one for each test and is removed with the fixture. Its Data folder
    // does not exist at first; storing creates it.
    QString File() const { return dir.filePath(QStringLiteral("Data/Cupboards.info")); }
    static TPatternsCupboard OnePattern()
    {
        TPatternsCupboard list;
        auto p = std::make_unique<TPatternCupboard>();
        p->FName = QStringLiteral("a");
        p->FData = "cabinet";
        list.FPatterns.push_back(std::move(p));
        return list;
    }
    QTemporaryDir dir;
};

TEST_F(CupboardStore, BothRecordsGoAndComeBack)
{
    TPatternsCupboard list = OnePattern();
    defaults.Sizes.X = 0.9;
    EXPECT_TRUE(CupboardFile::StoreCupboardData(list, defaults, SceneInterior(), File()).isEmpty());
    EXPECT_EQ(CupboardFile::FindCupboardRecord(File(), "SETTINGS"), 12);
    defaults.Sizes.X = 0.5;
    TPatternsCupboard back;
    EXPECT_TRUE(CupboardFile::LoadCupboardData(back, defaults, SceneInterior(), File()).isEmpty());
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, 0.9);
    ASSERT_EQ(back.FPatterns.size(), 1u);
    EXPECT_EQ(back.FPatterns[0]->FData, QByteArray("cabinet"));
    // No file: nothing changes, nothing is said.
    TPatternsCupboard none;
    EXPECT_TRUE(CupboardFile::LoadCupboardData(none, defaults, SceneInterior(), dir.filePath(QStringLiteral("missing/Cupboards.info"))).isEmpty());
    EXPECT_TRUE(none.FPatterns.empty());
}

TEST_F(CupboardStore, DamagedRecordsAreToldOnceAndTheOtherStillLoads)
{
    TPatternsCupboard list = OnePattern();
    ASSERT_TRUE(CupboardFile::StoreCupboardData(list, defaults, SceneInterior(), File()).isEmpty());
    QByteArray settings;
    ASSERT_TRUE(CupboardFile::ReadCupboardRecord(File(), "SETTINGS", settings));
    // The settings cut short: refused, the defaults stay, the patterns still come.
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", settings.chopped(4));
    defaults.Sizes.X = 0.61;
    TPatternsCupboard back;
    EXPECT_EQ(CupboardFile::LoadCupboardData(back, defaults, SceneInterior(), File()),
              QStringList{QStringLiteral("Неверный файл настроек. Файл удален.")});
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, 0.61);
    EXPECT_EQ(back.FPatterns.size(), 1u);
    EXPECT_LT(CupboardFile::FindCupboardRecord(File(), "SETTINGS"), 0);

    // Both damaged: one message.
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", settings.chopped(4));
    QByteArray patterns;
    ASSERT_TRUE(CupboardFile::ReadCupboardRecord(File(), "PATTERNS", patterns));
    CupboardFile::WriteCupboardRecord(File(), "PATTERNS", patterns.chopped(2));
    EXPECT_EQ(CupboardFile::LoadCupboardData(back, defaults, SceneInterior(), File()).size(), 1);
}

}

namespace test_cupboard_store {

TEST_F(CupboardStore, WithoutTheInteriorTheDefaultsRecordStaysAsStored)
{
    StandIn().Settings = nullptr;
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", "older defaults");
    TPatternsCupboard list = OnePattern();
    EXPECT_TRUE(CupboardFile::StoreCupboardData(list, defaults, SceneInterior(), File()).isEmpty());
    EXPECT_TRUE(CupboardFile::LoadCupboardData(list, defaults, SceneInterior(), File()).isEmpty());
    QByteArray kept;
    ASSERT_TRUE(CupboardFile::ReadCupboardRecord(File(), "SETTINGS", kept));
    EXPECT_EQ(kept, QByteArray("older defaults"));
    EXPECT_EQ(list.FPatterns.size(), 1u);
}

}
