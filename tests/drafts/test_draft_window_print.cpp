// The draft window's print road with a recording sink: the calls in their order, the sheet laid
// 1300 pixels wide, a picture per shown pane at its size in the spool folder, no page without a
// printed document, and the window's state back after a sink that throws. Then a PDF through
// the program's own pages.
#include "DraftWindowFixture.h"

#include "drafts/DraftPrintRoad.h"
#include "drafts/ui/DraftButtons.h"

#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace test_draft_window_print {

using namespace DraftWindowFixture;

struct TRecordingSink : TDraftPrintSink {
    QStringList Calls;
    int Pages = 0;
    // Checks made while the preview would show: the pictures are in the spool then.
    std::function<void()> OnShow;
    std::function<void(const QString &)> OnPicture;
    bool ThrowOnPage = false, ThrowOther = false;

    void Initialize(const QString &dir) override { Calls << QStringLiteral("Initialize ") + QDir(dir).dirName(); }
    void Clear() override { Calls << QStringLiteral("Clear"); }
    void AddObject(int key, const QString &name) override { Calls << QStringLiteral("AddObject %1 %2").arg(key).arg(name); }
    void AddMaterialPanel(const QString &m, double, const QString &, double, const QString &, const QString &, const QString &) override
    {
        Calls << QStringLiteral("AddMaterialPanel ") + m;
    }
    void AddPanel(int key, double, double, const QString &) override { Calls << QStringLiteral("AddPanel %1").arg(key); }
    int AddPage(bool landscape, const QString &text) override
    {
        if (ThrowOnPage) throw std::runtime_error("no paper");
        if (ThrowOther) throw 7;
        Calls << QStringLiteral("AddPage %1 %2").arg(landscape).arg(text);
        return ++Pages;
    }
    void AddPicture(const QString &file, int page, int key, double l, double t, double w, double h, double scale,
                    const QString &caption) override
    {
        Calls << QStringLiteral("AddPicture %1 %2 %3").arg(file).arg(page).arg(caption);
        EXPECT_GT(scale, 0);
        EXPECT_GE(l, 0);
        EXPECT_GE(t, 0);
        EXPECT_LE(l + w, 1.0001);
        EXPECT_LE(t + h, 1.0001);
        (void)key;
        if (OnPicture) OnPicture(file);
    }
    void ShowModal() override
    {
        Calls << QStringLiteral("ShowModal");
        if (OnShow) OnShow();
    }
};

struct TPrintWindow : TShownTwoBoxes {
    TPrintWindow()
    {
        for (TViewPanel &d : State.FDocuments) d.FIsPrint = 0;
    }
    TViewPanel &DocumentOf(CFurnitureNode *node)
    {
        for (TViewPanel &d : State.FDocuments)
            if (d.FNode == node && !d.FExploded) return d;
        throw std::logic_error("no document");
    }
};

TEST(DraftPrint, OnePagePerPrintedDocumentWithAPicturePerShownPane)
{
    TPrintWindow p;
    TDraftWindowDlg &w = p.W;
    // The tall box in one pane, the wide one in four.
    w.ChooseEntry(EntryOf(w, p.Scene.Wide));
    w.SetLayoutType(4);
    p.DocumentOf(p.Scene.Tall).FIsPrint = 1;
    p.DocumentOf(p.Scene.Wide).FIsPrint = 1;
    const int shown = w.State().FCurrentDocument;

    TRecordingSink sink;
    std::map<QString, QSize> sizes;
    sink.OnPicture = [&](const QString &file) {
        const QImage picture(QDir(w.PrintDir()).filePath(file));
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        sizes[file] = picture.size();
        if (qEnvironmentVariableIsSet("NK3D_SHOTS")) picture.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/print-") + file);
        EXPECT_TRUE(w.Printing());
    };
    sink.OnShow = [&] { EXPECT_EQ(sizes.size(), 5u); };
    ASSERT_TRUE(w.PrintDocuments(sink));

    ASSERT_GE(sink.Calls.size(), 5);
    EXPECT_EQ(sink.Calls[0], QStringLiteral("Initialize PrintFile"));
    EXPECT_EQ(sink.Calls[1], QStringLiteral("Clear"));
    // The objects from the last entry to the first: the exploded branch, then the assembly's.
    QStringList objects{QStringLiteral("AddObject -1 Все объекты")};
    const auto &entries = w.Listing().Entries;
    for (size_t i = entries.size(); i-- > 0;)
        if (!entries[i].Root)
            objects << QStringLiteral("AddObject %1 %2").arg(entries[i].Node->GetKey()).arg(entries[i].Node->GetAbout()->m_Product.name);
    ASSERT_EQ(objects.size(), 5);
    EXPECT_EQ(sink.Calls.mid(2, 5), objects);
    EXPECT_EQ(objects[1].section(QLatin1Char(' '), 2), entries.back().Caption);
    QStringList pages;
    for (const QString &c : sink.Calls)
        if (c.startsWith(QStringLiteral("AddPage")) || c.startsWith(QStringLiteral("AddPicture")) || c == QStringLiteral("ShowModal"))
            pages << c.section(QLatin1Char(' '), 0, 2);
    // The documents in their order: the wide box's four panes, the tall one's single pane.
    ASSERT_EQ(pages.size(), 8);
    EXPECT_EQ(pages.last(), QStringLiteral("ShowModal"));
    EXPECT_EQ(pages.count(QStringLiteral("AddPage 1 ")), 2) << pages.join(QLatin1Char('|')).toStdString();
    // The sheet was laid 1300 pixels wide and 1795 high, the drawing panel above the title block.
    EXPECT_EQ(w.LastPrintLayout().first, 1300);
    EXPECT_GT(w.LastPrintLayout().second, 1600);
    EXPECT_LT(w.LastPrintLayout().second, 1795);
    // A quarter's longer side is 384, the single pane's 768; names by page and place.
    int quarters = 0, wholes = 0;
    for (const auto &[file, size] : sizes) {
        const int longer = std::max(size.width(), size.height());
        if (file.contains(QStringLiteral("_50_50_49_49")) || file.contains(QStringLiteral("_0_0_49_49"))) {
            EXPECT_EQ(longer, 384) << file.toStdString();
            ++quarters;
        } else if (file.contains(QStringLiteral("_0_0_99_99"))) {
            EXPECT_EQ(longer, 768) << file.toStdString();
            ++wholes;
        }
    }
    EXPECT_EQ(quarters, 2);
    EXPECT_EQ(wholes, 1);
    // The spool is empty again, the shown document back, nothing held.
    EXPECT_TRUE(QDir(w.PrintDir()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());
    EXPECT_EQ(w.State().FCurrentDocument, shown);
    EXPECT_FALSE(w.Printing());
    EXPECT_EQ(w.UpdateLock(), 0);
}

TEST(DraftPrint, NoPrintedDocumentGivesTheObjectsAndNoPageAndAFailingSinkLeavesTheWindowAsItWas)
{
    TPrintWindow p;
    TDraftWindowDlg &w = p.W;
    w.ChooseEntry(EntryOf(w, p.Scene.Tall));
    {
        TRecordingSink sink;
        ASSERT_TRUE(w.PrintDocuments(sink));
        EXPECT_EQ(sink.Pages, 0);
        EXPECT_EQ(sink.Calls.first(), QStringLiteral("Initialize PrintFile"));
        EXPECT_EQ(sink.Calls.last(), QStringLiteral("ShowModal"));
        EXPECT_EQ(sink.Calls.filter(QStringLiteral("AddObject")).size(), 5);
    }
    p.DocumentOf(p.Scene.Tall).FIsPrint = 1;
    QString told;
    w.TellError = [&](const QString &text) { told = text; };
    {
        TRecordingSink sink;
        sink.ThrowOnPage = true;
        EXPECT_FALSE(w.PrintDocuments(sink));
        EXPECT_EQ(told, QStringLiteral("no paper"));
        EXPECT_FALSE(w.Printing());
        EXPECT_EQ(w.UpdateLock(), 0);
    }
    {
        TRecordingSink sink;
        sink.ThrowOther = true;
        EXPECT_ANY_THROW(w.PrintDocuments(sink));
        EXPECT_FALSE(w.Printing());
        EXPECT_EQ(w.UpdateLock(), 0);
    }
    // The window still draws after both.
    QApplication::processEvents();
    EXPECT_GT(DarkPixels(w.GrabSheet()), 20);
}

TEST(DraftPrint, ThePdfPageCarriesTheTitleTextsAndEachPictureInItsPlace)
{
    TPrintWindow p;
    TDraftWindowDlg &w = p.W;
    p.DocumentOf(p.Scene.Tall).FIsPrint = 1;
    w.ChooseEntry(EntryOf(w, p.Scene.Tall));
    w.Cell_1_2->setText(QStringLiteral("A-17"));
    w.Cell_s_2->setText(QStringLiteral("Сидоров"));
    const QString pdf = p.Dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(pdf);
        ASSERT_TRUE(w.PrintTo(writer));
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000) || text.exitCode() != 0) GTEST_SKIP() << "no pdftotext";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("A-17"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Сидоров"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Пенал ("))) << "the pane's caption";
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, p.Dir.filePath(QStringLiteral("page"))});
    if (!raster.waitForFinished(20000) || raster.exitCode() != 0) GTEST_SKIP() << "no pdftoppm";
    const QStringList pngs = QDir(p.Dir.path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(p.Dir.filePath(pngs.first()));
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) page.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-page.png"));
    // The one pane fills the drawing area above the title block: the box's lines are there,
    // and the title block's frame below.
    const QImage drawing = page.copy(0, 0, page.width(), page.height() * 11 / 12 - 2);
    EXPECT_GT(DarkPixels(drawing), 10);
    EXPECT_GT(DarkPixels(page.copy(0, page.height() * 11 / 12, page.width(), page.height() / 12)), 5);
}

}

namespace test_draft_window_print {

// While its pictures are taken, a printed object's entry shows the printed mark alone.
TEST(DraftPrint, APrintedObjectsEntryIsMarkedWhileItsPicturesAreTaken)
{
    TPrintWindow p;
    TDraftWindowDlg &w = p.W;
    p.DocumentOf(p.Scene.Tall).FIsPrint = 1;
    TRecordingSink sink;
    std::vector<int> marks;
    sink.OnPicture = [&](const QString &) {
        const QTreeWidgetItem *item = w.ObjectsTreeView->currentItem();
        ASSERT_TRUE(item && item->parent());
        marks.push_back(DraftStateIcon(item));
    };
    ASSERT_TRUE(w.PrintDocuments(sink));
    ASSERT_FALSE(marks.empty());
    for (const int m : marks) EXPECT_EQ(m, 1);
}

}

namespace test_draft_window_print {

// Each picture costs one render at its own size: the screen's pane is not drawn again between
// the pictures, and the screen's sheet is drawn again once the road ends.
TEST(DraftPrint, EachPaneIsDrawnOnceForItsPictureAndTheScreenComesBackAfterTheRoad)
{
    TPrintWindow p;
    TDraftWindowDlg &w = p.W;
    w.ChooseEntry(EntryOf(w, p.Scene.Wide));
    w.SetLayoutType(4);
    p.DocumentOf(p.Scene.Wide).FIsPrint = 1;
    w.FlushRender();
    const QImage before = w.GrabSheet();
    TRecordingSink sink;
    std::vector<uint64_t> renders;
    sink.OnPicture = [&](const QString &) { renders.push_back(w.App()->RendersDone); };
    ASSERT_TRUE(w.PrintDocuments(sink));
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) before.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/before-road.png"));
    ASSERT_EQ(renders.size(), 4u);
    for (size_t i = 1; i < renders.size(); ++i) EXPECT_EQ(renders[i] - renders[i - 1], 1u) << "picture " << i;
    QApplication::processEvents();
    w.FlushRender();
    const QImage after = w.GrabSheet();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) after.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/after-road.png"));
    // The same drawing (the sheet may move by a pixel as the title block takes the name).
    const auto drawn = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 80) ++n;
        return n;
    };
    const int dark = drawn(before);
    ASSERT_GT(dark, 100);
    EXPECT_NEAR(drawn(after), dark, dark / 20);
}

}
