// The draft window's settings and template files, the templates of new documents and the
// document buttons.
#include "DraftFixture.h"

#include "drafts/DraftFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Drafts;
using namespace DraftFixture;

namespace test_draft_files {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DraftFiles, PlotterIniDefaultsGarbledValuesAndWriting)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Plotter.ini"));
    TPlotterSettings s;
    s.Load(ini);
    EXPECT_EQ(s.FWidthFontSizeName, 20);
    EXPECT_DOUBLE_EQ(s.RatioSheet, 29.0 / 21.0);
    EXPECT_DOUBLE_EQ(s.ScaleSheet, 0.9);
    ASSERT_TRUE(s.Save(ini));
    const QString text = QString::fromLatin1(ReadAll(ini));
    EXPECT_TRUE(text.contains(QStringLiteral("[Panel]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("WidthFontSizeName=20")));
    EXPECT_TRUE(text.contains(QStringLiteral("ScaleSheet=0,9")));

    WriteAll(ini, "[Panel]\r\nWidthFontSizeName=14\r\n[Window]\r\nRatioSheet=0,7\r\nScaleSheet=0,5\r\n");
    s.Load(ini);
    EXPECT_EQ(s.FWidthFontSizeName, 14);
    EXPECT_DOUBLE_EQ(s.RatioSheet, 0.7);
    EXPECT_DOUBLE_EQ(s.ScaleSheet, 0.5);
    WriteAll(ini, "[Panel]\r\nWidthFontSizeName=-3\r\n[Window]\r\nRatioSheet=abc\r\nScaleSheet=40\r\n");
    s.Load(ini);
    EXPECT_EQ(s.FWidthFontSizeName, 20);
    EXPECT_DOUBLE_EQ(s.RatioSheet, 29.0 / 21.0);
    EXPECT_DOUBLE_EQ(s.ScaleSheet, 0.9);
}

TEST(DraftFiles, TemplatesAndThePlotterDatTemplate)
{
    const TDraftTemplates t;
    EXPECT_EQ(t.Assembly.FLayout, 3);
    EXPECT_EQ(t.Assembly.FLayoutButtons[3], 1);
    EXPECT_EQ(t.Part.FLayout, 0);
    EXPECT_EQ(t.Part.FLayoutButtons[0], 1);
    const uint8_t kinds[4] = {ViewTop, ViewLeft, ViewFront, ViewAxonometric};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(t.Part.FViewKind[size_t(Cell(p, 0))], kinds[p]) << p;
    EXPECT_EQ(t.Part.FRenderMode[size_t(Cell(0, 0))], 3);
    EXPECT_EQ(t.Part.FRenderMode[size_t(Cell(1, 0))], 4);

    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("Plotter.dat"));
    // A record whose first layout is not fresh comes back with every layout fresh.
    const QByteArray record = FilledRecord("Sborka", "1", -1);
    WriteAll(dat, Le<int32_t>(int32_t(record.size())) + record);
    TDraftTemplates read;
    ASSERT_TRUE(read.LoadAssembly(dat));
    EXPECT_EQ(read.Assembly.FLayout, 4);
    for (uint8_t f : read.Assembly.FFresh) EXPECT_EQ(f, 1);

    // Damaged or cut: the defaults stay.
    for (const QByteArray &bad : {Le<int32_t>(int32_t(record.size()) + 1) + record, Le<int32_t>(100) + record.left(100),
                                  QByteArray("\1\0", 2), Le<int32_t>(-5) + record,
                                  Le<int32_t>(int32_t(record.size())) + WithoutLayoutButtons(record, 12)}) {
        WriteAll(dat, bad);
        TDraftTemplates kept;
        EXPECT_FALSE(kept.LoadAssembly(dat));
        EXPECT_EQ(kept.Assembly.FLayout, 3);
    }
    EXPECT_FALSE(TDraftTemplates().LoadAssembly(dir.filePath(QStringLiteral("missing.dat"))));

    // The first document is written as the template; with none the file stays as it was.
    WriteAll(dat, "keep");
    EXPECT_FALSE(TDraftTemplates::SaveFirstDocument(dat, {}));
    EXPECT_EQ(ReadAll(dat), QByteArray("keep"));
    TViewPanel first;
    Fill(first, QStringLiteral("Sborka"), QStringLiteral("1"), -1);
    ASSERT_TRUE(TDraftTemplates::SaveFirstDocument(dat, {first, TViewPanel()}));
    EXPECT_EQ(ReadAll(dat).toHex(), (Le<int32_t>(int32_t(record.size())) + record).toHex());
    // A document read from a project that no entry of the window took is no template: the
    // first one the window holds is written, and with none the file stays.
    TViewPanel unheld;
    unheld.FRead = true;
    unheld.FName = QStringLiteral("Chuzhoy");
    WriteAll(dat, "keep");
    EXPECT_FALSE(TDraftTemplates::SaveFirstDocument(dat, {unheld}));
    EXPECT_EQ(ReadAll(dat), QByteArray("keep"));
    ASSERT_TRUE(TDraftTemplates::SaveFirstDocument(dat, {unheld, first}));
    EXPECT_EQ(ReadAll(dat).toHex(), (Le<int32_t>(int32_t(record.size())) + record).toHex());
}

TEST(DraftFiles, DocumentButtonsAndTreeIcons)
{
    // "Все объекты" printed; A printed and included; B included only; C neither.
    std::vector<TViewPanel> docs(4);
    for (size_t i = 0; i < docs.size(); ++i) docs[i].FTreeItem = int(i);
    docs[2].FIsPrint = 0;
    docs[3].FIsPrint = 0;
    docs[3].FIsInclude = 0;
    const auto root = [](int i) { return i == 0; };
    const TDocumentButtons b = DocumentButtons(docs, 1, false, root);
    EXPECT_EQ(b.Icons, (std::vector<int>{1, 3, 2, -1}));
    EXPECT_FALSE(b.AllPrint);
    EXPECT_FALSE(b.AllInclude);
    EXPECT_TRUE(b.IncludeEnabled);
    EXPECT_TRUE(b.ZoomWindowEnabled);
    EXPECT_FALSE(DocumentButtons(docs, 1, true, root).ZoomWindowEnabled);
    // Only A included and A current: nothing else would stay in the assembly.
    docs[2].FIsInclude = 0;
    EXPECT_FALSE(DocumentButtons(docs, 1, false, root).IncludeEnabled);
    EXPECT_TRUE(DocumentButtons(docs, 2, false, root).IncludeEnabled);
    // One document: all later ones (none) are included; the first is never excluded.
    const TDocumentButtons one = DocumentButtons({TViewPanel()}, 0, false, root);
    EXPECT_TRUE(one.AllInclude);
    EXPECT_TRUE(one.AllPrint);
    EXPECT_FALSE(one.IncludeEnabled);
    EXPECT_EQ(one.Icons, (std::vector<int>{-1}));
}

}
