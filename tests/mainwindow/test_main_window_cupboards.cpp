// The cabinet data file over the real window's start and exit: the stored patterns come back
// byte for byte, a damaged record is told of once and costs nothing else; the defaults' record
// stays as stored.
#include "MainWindowFixture.h"
#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardPatterns.h"
#include "cupboard/CupboardsInfo.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/TCupboard.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoRegistry.h"

#include <QDir>
#include <QFile>

using namespace InfoFurniture;

namespace test_main_window_cupboards {

class CupboardDataWindow : public MainWindow {
protected:
    void SetUp() override
    {
        before = Paths::ProgramFolder();
        Paths::SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        CatchMessages();
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        Paths::SetProgramFolder(before);
    }
    QString File() const { return dir.filePath(QStringLiteral("Data/Cupboards.info")); }
    QByteArray Contents() const
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Two patterns of made-up cabinet bytes, each with its own preview.
    static QByteArray TwoPatterns()
    {
        TPatternsCupboard list;
        for (int n = 0; n < 2; ++n) {
            auto p = std::make_unique<TPatternCupboard>();
            p->FName = QStringLiteral("шаблон №%1").arg(n);
            p->FData = QByteArray(40 + n, char('a' + n));
            p->FPreview = TPatternCupboard::BlankBitmap(8 + n, 6);
            p->FStoredOptions = p->FApplyOptions = n ? TPatternCupboard::Fronts : TPatternCupboard::Sizes;
            list.FPatterns.push_back(std::move(p));
        }
        QByteArray bytes(static_cast<qsizetype>(list.Memory(nullptr, MEMORY_COUNT, 0)), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        list.Memory(&out, MEMORY_WRITE, 0);
        return bytes;
    }
    // The cabinet defaults' record as the program writes it, its interior's five blocks in it.
    static QByteArray SettingsBlock(TCabinetDefaults settings = TCabinetDefaults())
    {
        QByteArray bytes(static_cast<qsizetype>(settings.Serialize(nullptr, MEMORY_COUNT, 0, StandardInterior())), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        settings.Serialize(&out, MEMORY_WRITE, 0, StandardInterior());
        return bytes;
    }
    void StartAndExit()
    {
        OpenWindow();
        form->close();
        form.reset();
    }
    QByteArray Record(const char *key) const
    {
        QByteArray data;
        CupboardFile::ReadCupboardRecord(File(), key, data);
        return data;
    }
    QString before;
};

TEST_F(CupboardDataWindow, PatternsAndSettingsComeBackUnchangedOverStartAndExit)
{
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", SettingsBlock());
    CupboardFile::WriteCupboardRecord(File(), "PATTERNS", TwoPatterns());
    const QByteArray file = Contents();
    StartAndExit();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Contents().toHex(), file.toHex());
    // A second run reads what the first one wrote.
    StartAndExit();
    EXPECT_EQ(Record("PATTERNS").toHex(), TwoPatterns().toHex());

    // A window over a root without the file starts with nothing and leaves both records.
    QFile::remove(File());
    StartAndExit();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_GE(CupboardFile::FindCupboardRecord(File(), "PATTERNS"), 0);
}

TEST_F(CupboardDataWindow, ADamagedRecordIsToldOnceAndTheSettingsStay)
{
    const QByteArray settings = SettingsBlock();
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", settings);
    CupboardFile::WriteCupboardRecord(File(), "PATTERNS", TwoPatterns().chopped(3));
    const QByteArray damaged = Contents();
    OpenWindow();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Неверный файл настроек. Файл удален.")});
    // The file as it was stays beside the one that goes on.
    QFile bad(File() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll().toHex(), damaged.toHex());
    EXPECT_EQ(Record("SETTINGS").toHex(), settings.toHex());
    form->close();
    form.reset();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Record("SETTINGS").toHex(), settings.toHex());
    // The damaged list is not half taken: the next run finds an empty one.
    TPatternsCupboard back;
    QByteArray list = Record("PATTERNS");
    TMemoryCursor in = TMemoryCursor::ForRead(list);
    back.Memory(&in, MEMORY_READ, 0);
    EXPECT_TRUE(back.FPatterns.empty());
    StartAndExit();
    EXPECT_EQ(messages.size(), 1);
}

// Both records damaged: the start refuses each, and the copy beside the file is the file as it
// was, both records in it.
TEST_F(CupboardDataWindow, BothRecordsDamagedLeaveTheWholeFileInTheBadCopy)
{
    QByteArray settings = SettingsBlock();
    settings[4 + 23 + 4] = 9; // a newer "TCupboard::TSettings" than this build reads
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", settings);
    CupboardFile::WriteCupboardRecord(File(), "PATTERNS", TwoPatterns().chopped(3));
    const QByteArray damaged = Contents();
    OpenWindow();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Неверный файл настроек. Файл удален."))) << messages[0].toStdString();
    QFile bad(File() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll().toHex(), damaged.toHex());
}

// Opening a project that holds a cabinet leaves the user's defaults as the last run stored
// them: the lengths a cabinet keeps switched off (a bevel not made, the overhangs of an inset
// cover, the offset of an overlaid back) and whatever the cabinet itself holds.
TEST_F(CupboardDataWindow, OpeningACabinetLeavesTheStoredDefaults)
{
    OpenWindow();
    TCupboard *cabinet = TCupboardBuilder(InfoFurniture::FindInfoTree(form->FurnitureTree())).Build([](TCupboard *c) {
        c->LeftSide()->SetDilute(true);
        c->LeftSide()->FDiluteY->SetAbsValue(0.05);
        c->CoverPanel()->SetInset(false);
        c->BackPanel()->SetInset(true);
    });
    ASSERT_NE(cabinet, nullptr);
    const QString project = dir.filePath(QStringLiteral("cabinet.3di"));
    ASSERT_TRUE(form->SaveProjectFile(project));
    form->close();
    form.reset();

    TCabinetDefaults stored;
    for (TSidePanel::TSettings *side : {&stored.SideLeft, &stored.SideRight}) {
        side->IsDilute = false;
        side->DiluteY = 0.02;
        side->DiluteZ = 0.023;
    }
    stored.Cover.Inset = true;
    stored.Cover.OverhangLeft = 0.011;
    stored.Cover.OverhangFront = 0.014;
    stored.Back.Inset = false;
    stored.Back.BackOffset = 0.017;
    const QByteArray settings = SettingsBlock(stored);
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", settings);
    OpenWindow();
    ASSERT_TRUE(form->OpenProject(project));
    form->close();
    form.reset();
    EXPECT_EQ(Record("SETTINGS").toHex(), settings.toHex());
}

}
