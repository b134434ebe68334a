// The composition prints' calls into their report sinks, recorded: the detail report over the
// whole project, the materials report's plate and edge materials, surcharges, accompanying items
// and total, and the composition report's per-object lines and its release after a failure.
#include "framework/Error.h"
#include "pricing/CompositionReports.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace Pricing;

namespace pricing_reports_test {

// Fields are joined with a bar and empty ones are kept, so a row's blank columns show as runs of
// bars: Call("M", {"", "A11"}) gives "M||A11". The bar after the name also lets Of("A") pass over
// "Address|..." and Of("S") over "Show".
QString Call(const QString &name, const QStringList &args) { return (QStringList{name} + args).join(QLatin1Char('|')); }

// Each override appends one string, so Calls holds both the order of the calls and their arguments
// as the report passed them. Calls is never cleared, which is why the tests take a new recorder
// for each run.
class TTableRecorder : public ITableReportSink {
public:
    QStringList Calls;
    void _DestroyForm() override { Calls << QStringLiteral("DestroyForm"); }
    void _CreateForm() override { Calls << QStringLiteral("CreateForm"); }
    void _SetPathName(const QString &f) override { Calls << Call(QStringLiteral("Path"), {f}); }
    void _SetAddress(const QString &s) override { Calls << Call(QStringLiteral("Address"), {s}); }
    void _AddHeaderRow(const QString &a, const QString &b) override { Calls << Call(QStringLiteral("Header"), {a, b}); }
    void _AddMaterialsHeader(const QStringList &c) override { Calls << Call(QStringLiteral("Captions"), c); }
    void _SetProgramVersion(const QString &v) override { Calls << Call(QStringLiteral("Version"), {v}); }
    void _AddMaterial(const QStringList &c) override { Calls << Call(QStringLiteral("M"), c); }
    // The article comes last here, while _AddAtts takes it second; the recorded fields keep the
    // order of the parameters.
    void _AddFurniture(const QString &n, const QString &name, const QString &count, const QString &unit, const QString &cost,
                      const QString &article) override
    {
        Calls << Call(QStringLiteral("F"), {n, name, count, unit, cost, article});
    }
    void _AddAddition(const QString &n, const QString &name, const QString &percent, const QString &amount) override
    {
        Calls << Call(QStringLiteral("S"), {n, name, percent, amount});
    }
    void _AddAtts(const QString &n, const QString &article, const QString &name, const QString &count, const QString &cost,
                 const QString &sum) override
    {
        Calls << Call(QStringLiteral("A"), {n, article, name, count, cost, sum});
    }
    void _SetSummCost(const QString &t) override { Calls << Call(QStringLiteral("Total"), {t}); }
    void _SetActiveReport(int r) override { Calls << Call(QStringLiteral("Report"), {QString::number(r)}); }
    void _SetLogoPicture(const QString &l) override { Calls << Call(QStringLiteral("Logo"), {l}); }
    void _ShowForm() override { Calls << QStringLiteral("Show"); }
    // The calls of one kind.
    QStringList Of(const char *prefix) const { return Calls.filter(QRegularExpression(QStringLiteral("^") + QLatin1String(prefix) + QStringLiteral("\\|"))); }
};

// Same recording scheme for the composition report, whose sink takes most rows as ready lists. Its
// material rows have ten fields against the table report's nine; the tenth carries the last value
// of the material.
class TCompositionRecorder : public ICompositionReportSink {
public:
    QStringList Calls;
    // Set before the run to make ShowReport4 throw, standing for a failure while the report is
    // being shown.
    bool FailOnShow = false;
    void Initialize(const QString &t) override { Calls << Call(QStringLiteral("Initialize"), {t}); }
    void InitReport(const QString &o, const QString &c, const QString &s) override { Calls << Call(QStringLiteral("Init"), {o, c, s}); }
    void SetProgramVersion(const QString &v) override { Calls << Call(QStringLiteral("Version"), {v}); }
    void AddMaterial(const QStringList &c) override { Calls << Call(QStringLiteral("M"), c); }
    void AddFurniture(const QStringList &c) override { Calls << Call(QStringLiteral("F"), c); }
    void AddAtts(const QStringList &c) override { Calls << Call(QStringLiteral("A"), c); }
    // The call is recorded before the throw, so a failed run still has "Show" in Calls and
    // whatever follows it was called after the failure.
    void ShowReport4() override
    {
        Calls << QStringLiteral("Show");
        if (FailOnShow) throw NkError(QStringLiteral("printer gone"));
    }
    void Deinitialize() override { Calls << QStringLiteral("Deinitialize"); }
};

// Two objects: a carcass (11) and a door (12), their materials, panels and fittings.
struct TReportsFixture {
    TComposition c;
    TReportInputs in;
    std::vector<TAttLine> atts;
    TReportsFixture()
    {
        // "L16" belongs to both objects, so that a whole-project report has something to add up:
        // 1.5 + 1 = 2.5. "E2" is the one material that IsEdgeMaterial below accepts.
        c.Materials = {{11, QStringLiteral("L16"), QStringLiteral("ЛДСП"), 1.5, QStringLiteral("м2"), 10, 16},
                       {11, QStringLiteral("E2"), QStringLiteral("Кромка ПВХ"), 3, QStringLiteral("м"), 1, 2},
                       {11, QStringLiteral("H4"), QStringLiteral("ХДФ"), 0.5, QStringLiteral("м2"), 4, 4},
                       {12, QStringLiteral("L16"), QStringLiteral("ЛДСП"), 1, QStringLiteral("м2"), 10, 16},
                       {12, QStringLiteral("M19"), QStringLiteral("МДФ"), 0.25, QStringLiteral("м2"), 20, 19}};
        // Area follows from the count, 0.25 for each piece, so merged lines can be checked by
        // their sums. MaterialName has to equal a material's name for the panel to be listed under
        // it.
        const auto panel = [](int32_t object, const char *material, const char *name, double length, int32_t count) {
            TPanelLine p;
            p.ObjectID = object;
            p.MaterialName = QString::fromUtf8(material);
            p.Name = QString::fromUtf8(name);
            p.Article = QStringLiteral("P");
            p.Length = length;
            p.Width = 500;
            p.Count = count;
            p.Area = 0.25 * count;
            p.Unit = QStringLiteral("м2");
            return p;
        };
        // The lengths 720 and 720.0005 of the two "Бок" differ by less than 0.001: over the whole
        // project they become one line of 2 + 1 = 3 pieces and area 0.5 + 0.25 = 0.75. Taken per
        // object they stay apart.
        c.Panels = {panel(11, "ЛДСП", "Бок", 720, 2), panel(12, "ЛДСП", "Бок", 720.0005, 1), panel(12, "МДФ", "Фасад", 716, 1)};
        // The same hinge with the same article is in both objects, 2 and 3 pieces, which shows
        // whether a report merges fittings (5) or lists them object by object.
        c.Furniture = {{11, QStringLiteral("F1"), QStringLiteral("Петля"), 2, QStringLiteral("шт"), 10},
                       {12, QStringLiteral("F1"), QStringLiteral("Петля"), 3, QStringLiteral("шт"), 10},
                       {12, QStringLiteral("F2"), QStringLiteral("Ручка"), 1, QStringLiteral("шт"), 50}};
        // The only filter entry. Select(1) picks it and so narrows a report to object 11, while
        // Select(0) stands for the whole project.
        c.Filters.push_back({QStringLiteral("Шкаф"), 11});
        in.Order.Name = QStringLiteral("Кухня");
        in.Order.Number = QStringLiteral("17");
        in.Order.Customer = QStringLiteral("Иванов");
        in.Order.Shop = QStringLiteral("Салон");
        // The trailing slash is deliberate input: the reports are expected to hand the sink
        // "/opt/nk3d" without it.
        in.ProgramFolder = QStringLiteral("/opt/nk3d/");
        in.ProgramVersion = QStringLiteral("3.1");
        in.Logo = QStringLiteral("logo.bmp");
        // Returns article and name, the two texts of an object's title row. Every key other than
        // 11 gets the door's title, which is enough for the two objects here.
        in.ObjectTitle = [](int32_t key) {
            return key == 11 ? std::pair{QStringLiteral("A11"), QStringLiteral("Шкаф")} : std::pair{QStringLiteral("A12"), QStringLiteral("Дверь")};
        };
        in.IsEdgeMaterial = [](const QString &name) { return name.startsWith(QStringLiteral("Кромка")); };
        TAttLine a;
        a.Name = QStringLiteral("Шкант");
        a.Article = QStringLiteral("D8");
        a.Count = 1;
        // Between 2^20 and 2^21 neighbouring 32-bit floats lie 0.125 apart, so this value cannot
        // be held exactly in one. The printed price and the printed sum differ for that reason:
        // 1234567,891 against 1234567,88.
        a.Cost = 1234567.891;
        a.ObjectID = 11;
        atts = {a};
    }
};

}
using namespace pricing_reports_test;

TEST(PricingReports, DetailReportOverTheWholeProjectMergesPanelsAndNumbersThrough)
{
    TReportsFixture f;
    f.c.Select(0, f.atts);
    TTableRecorder sink;
    DetailReport(f.c, f.in, sink);
    const QStringList head = sink.Calls.mid(0, 6);
    // The old form is dropped before a new one is made, and the captions come before any row. The
    // header holds the order's name alone; the materials report adds its number.
    EXPECT_EQ(head, (QStringList{QStringLiteral("DestroyForm"), QStringLiteral("CreateForm"), QStringLiteral("Path|/opt/nk3d"),
                                 QStringLiteral("Address|Салон"), QStringLiteral("Header|Кухня|Иванов"),
                                 QStringLiteral("Captions|№|Артикул|Наименование|Длина|Ширина|Кол-во|Площадь|Ед.изм.|Цена")}));
    // No object titles; materials 1, 2, 3, 4 over the project; the two "Бок" within 0.001 are one line.
    EXPECT_EQ(sink.Of("M"), (QStringList{QStringLiteral("M|1|L16|ЛДСП||||2,5|м2|10"), QStringLiteral("M|||Бок|720|500|3|0,75|м2|"),
                                         QStringLiteral("M|2|E2|Кромка ПВХ||||3|м|1"), QStringLiteral("M|3|H4|ХДФ||||0,5|м2|4"),
                                         QStringLiteral("M|4|M19|МДФ||||0,25|м2|20"), QStringLiteral("M|||Фасад|716|500|1|0,25|м2|")}));
    // Fittings are not merged in this report: the hinge keeps a line for each object, and the
    // numbers run on from one object to the next.
    EXPECT_EQ(sink.Of("F"), (QStringList{QStringLiteral("F|1|Петля|2|шт|10|F1"), QStringLiteral("F|2|Петля|3|шт|10|F1"),
                                         QStringLiteral("F|3|Ручка|1|шт|50|F2")}));
    // Show has to be the last call, after the report number and the logo have been set.
    EXPECT_EQ(sink.Calls.mid(sink.Calls.size() - 3),
              (QStringList{QStringLiteral("Report|4"), QStringLiteral("Logo|logo.bmp"), QStringLiteral("Show")}));
    // The selection was given an accompanying item, yet the detail report passes none to the sink.
    EXPECT_TRUE(sink.Of("A").isEmpty());

    // One object: its title, its own materials numbered from 1, each with its panels.
    f.c.Select(1, f.atts);
    TTableRecorder one;
    DetailReport(f.c, f.in, one);
    EXPECT_EQ(one.Of("M").mid(0, 3), (QStringList{QStringLiteral("M||A11|Шкаф||||||"), QStringLiteral("M|1|L16|ЛДСП||||1,5|м2|10"),
                                                  QStringLiteral("M|||Бок|720|500|2|0,5|м2|")}));
    // Only the carcass's 2 hinges are left; the door's 3 and its handle fall outside the
    // selection.
    EXPECT_EQ(one.Of("F"), QStringList{QStringLiteral("F|1|Петля|2|шт|10|F1")});
}

TEST(PricingReports, MaterialsReportListsEdgesApartAndPassesTheComputedTotal)
{
    TReportsFixture f;
    // One surcharge in use and one not: the second must leave no line and take no number.
    f.in.Surcharges = {{QStringLiteral("Доставка"), 10, true}, {QStringLiteral("Сборка"), 7, false}};
    f.in.BaseSum = 1500;
    // Deliberately not 1500 + 150 = 1650, so the printed total shows that the report passes this
    // value on and does not work it out from the rows.
    f.in.Total = 1234.5;
    f.c.Select(1, f.atts);
    TTableRecorder sink;
    MaterialsReport(f.c, f.atts, f.in, sink);
    // Here the header comes before the address, the reverse of the detail report, and carries the
    // order's number after its name.
    EXPECT_EQ(sink.Calls.mid(2, 4), (QStringList{QStringLiteral("Path|/opt/nk3d"), QStringLiteral("Header|Кухня №17|Иванов"),
                                                 QStringLiteral("Address|Салон"), sink.Calls[5]}));
    EXPECT_EQ(sink.Calls[6], QStringLiteral("Version|3.1"));
    // Two plates numbered 1, 2; after "Кромка" the edge takes 3.
    EXPECT_EQ(sink.Of("M"), (QStringList{QStringLiteral("M||A11|Шкаф||||||"), QStringLiteral("M|1|L16|ЛДСП||||1,5|м2|10"),
                                         QStringLiteral("M|2|H4|ХДФ||||0,5|м2|4"), QStringLiteral("M|||Кромка||||||"),
                                         QStringLiteral("M|3|E2|Кромка ПВХ||||3|м|1")}));
    // The used surcharge only: 10 % of 1500.
    EXPECT_EQ(sink.Of("S"), QStringList{QStringLiteral("S|1|Доставка|10|150")});
    // 1 x 1234567.891 held as a 32-bit float is 1234567.875, rounded 1234567,88.
    EXPECT_EQ(sink.Of("A"), QStringList{QStringLiteral("A|1|D8|Шкант|1|1234567,891|1234567,88")}) << sink.Of("A").join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sink.Of("Total"), QStringList{QStringLiteral("Total|1234,5 руб.")});
    // The third call from the end sets the report number, 5 here where the detail report sets 4.
    EXPECT_EQ(sink.Calls.mid(sink.Calls.size() - 3).first(), QStringLiteral("Report|5"));

    // The whole project: no object titles; fittings merged by name and article.
    f.c.Select(0, f.atts);
    TTableRecorder whole;
    MaterialsReport(f.c, f.atts, f.in, whole);
    // Selecting again on the same composition replaces the earlier choice: the quantity is now 1.5
    // + 1 = 2.5 and the first row is a material, not a title.
    EXPECT_EQ(whole.Of("M").first(), QStringLiteral("M|1|L16|ЛДСП||||2,5|м2|10"));
    // The hinges of both objects are one line, 2 + 3 = 5, unlike in the detail report.
    EXPECT_EQ(whole.Of("F"), (QStringList{QStringLiteral("F|1|Петля|5|шт|10|F1"), QStringLiteral("F|2|Ручка|1|шт|50|F2")}));
}

TEST(PricingReports, CompositionReportPerObjectAndReleasedAfterAFailure)
{
    TReportsFixture f;
    f.c.Select(0, f.atts);
    TCompositionRecorder sink;
    CompositionReport(f.c, f.atts, f.in, sink);
    EXPECT_EQ(sink.Calls.mid(0, 3), (QStringList{QStringLiteral("Initialize|Initialize"), QStringLiteral("Init|Кухня №17|Иванов|Салон"),
                                                 QStringLiteral("Version|3.1")}));
    EXPECT_EQ(sink.Calls[3], QStringLiteral("M||A11|Шкаф|||||||"));
    EXPECT_EQ(sink.Calls[4], QStringLiteral("M|1|L16|ЛДСП||||1,5|м2|10|16"));
    // Rows are built per object, so this line counts only the carcass's 2 pieces although the door
    // has an almost equal panel.
    EXPECT_EQ(sink.Calls[5], QStringLiteral("M|||Бок|720|500|2|0,5|м2||"));
    // The edge keeps its place among the materials and takes number 2; the materials report moves
    // it behind the plates, where it gets 3.
    EXPECT_EQ(sink.Calls[6], QStringLiteral("M|2|E2|Кромка ПВХ||||3|м|1|2"));
    // The whole project's fittings of each object, under the object's name.
    const QStringList fittings = sink.Calls.filter(QRegularExpression(QStringLiteral("^F\\|")));
    // Numbering starts again at 1 under each object's title.
    EXPECT_EQ(fittings, (QStringList{QStringLiteral("F||Шкаф||||"), QStringLiteral("F|1|Петля|2|шт|10|F1"), QStringLiteral("F||Дверь||||"),
                                     QStringLiteral("F|1|Петля|3|шт|10|F1"), QStringLiteral("F|2|Ручка|1|шт|50|F2")}));
    const QStringList items = sink.Calls.filter(QRegularExpression(QStringLiteral("^A\\|")));
    // The door has no accompanying items but still gets its title row.
    EXPECT_EQ(items, (QStringList{QStringLiteral("A||Шкаф|||"), QStringLiteral("A|1|Шкант||1|1234567,891"), QStringLiteral("A||Дверь|||")}));
    EXPECT_EQ(sink.Calls.mid(sink.Calls.size() - 2), (QStringList{QStringLiteral("Show"), QStringLiteral("Deinitialize")}));

    // Without panels: the object titles stay, no material line is passed.
    f.c.Panels.clear();
    TCompositionRecorder bare;
    bare.FailOnShow = true;
    // The error must reach the caller, and the sink must be released on the way out. Since "Show"
    // was recorded before the throw, "Deinitialize" as the last call proves the release came after
    // the failure.
    EXPECT_THROW(CompositionReport(f.c, f.atts, f.in, bare), NkError);
    EXPECT_EQ(bare.Calls.filter(QRegularExpression(QStringLiteral("^M\\|"))),
              (QStringList{QStringLiteral("M||A11|Шкаф|||||||"), QStringLiteral("M||A12|Дверь|||||||")}));
    EXPECT_EQ(bare.Calls.last(), QStringLiteral("Deinitialize"));
}

TEST(PricingReports, PanelsMergeOnlyWhenEveryKeyAgrees)
{
    TPanelLine base;
    base.ObjectID = 1;
    base.Name = QStringLiteral("Бок");
    base.Length = 720;
    base.Width = 560;
    base.Count = 1;
    base.Area = 0.4;
    // More than three decimals on purpose, so that the rounding of a stored row can be seen.
    base.CutterWidth = 3.14159f;
    struct Case {
        const char *what;
        std::function<void(TPanelLine &)> change;
        // Rows expected after both panels are added: 1 when they merge, 2 when the change keeps
        // them apart.
        std::size_t rows;
    };
    // The two length cases stand on either side of the 0.001 tolerance; the other changes each
    // touch a single key, and one differing key is enough for a second row.
    const Case cases[] = {{"same", [](TPanelLine &) {}, 1},
                          {"length within 0.001", [](TPanelLine &p) { p.Length += 0.0009; }, 1},
                          {"length off by 0.002", [](TPanelLine &p) { p.Length += 0.002; }, 2},
                          {"another edge", [](TPanelLine &p) { p.KrmWid2 = QStringLiteral("E"); }, 2},
                          {"a cutter", [](TPanelLine &p) { p.IsCutter = true; }, 2},
                          {"another object", [](TPanelLine &p) { p.ObjectID = 2; }, 2}};
    for (const Case &c : cases) {
        std::vector<TPanelLine> rows;
        AddPanelRow(rows, base);
        // Copied from the untouched base, so each case differs from the first panel by its own
        // change alone.
        TPanelLine second = base;
        c.change(second);
        AddPanelRow(rows, second);
        // Stops the test on a wrong count, before rows[0] is read below.
        ASSERT_EQ(rows.size(), c.rows) << c.what;
        if (c.rows == 1) {
            // Merging adds up counts and areas, 1 + 1 = 2 and 0.4 + 0.4 = 0.8, and leaves one row.
            EXPECT_EQ(rows[0].Count, 2) << c.what;
            EXPECT_DOUBLE_EQ(rows[0].Area, 0.8) << c.what;
        }
        // A new row keeps its cutter sizes to three decimals.
        EXPECT_FLOAT_EQ(rows[0].CutterWidth, 3.142f) << c.what;
    }
}
