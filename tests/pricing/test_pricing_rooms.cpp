// The room prints: the explication's, the plan picture's and the render picture's calls in their order with their
// texts, the pictures' sizes, and where the sheet of all views places its items.
#include "pricing/RoomPrints.h"

#include <QTemporaryDir>
#include <QImage>

#include <gtest/gtest.h>

namespace pricing_rooms_test {

// Checks the room prints without a report form: the print functions get a sink that turns each
// call into one line of text, and the tests compare whole lists, so a missing, extra or swapped
// call fails as surely as a wrong text. RoomsInputs supplies the order data that the sink tests
// share, and each test adds its own rooms, openings or picture path before printing. The size and
// sheet tests need no sink, since those functions return plain sizes and a vector of items that
// can be checked directly.
class TRecordingRooms : public Pricing::IRoomReportSink {
public:
    void _DestroyForm() override { Calls << QStringLiteral("DestroyForm"); }
    void _CreateForm() override { Calls << QStringLiteral("CreateForm"); }
    void _SetPathName(const QString &f) override { Calls << QStringLiteral("SetPathName ") + f; }
    void _SetTitle(const QString &t) override { Calls << QStringLiteral("SetTitle ") + t; }
    void _SetProgramVersion(const QString &t) override { Calls << QStringLiteral("SetProgramVersion ") + t; }
    // The bar between the arguments makes their boundary part of the recorded text, so words that
    // slip from one argument into the next are noticed.
    void _AddHeaderRow(const QString &o, const QString &c) override { Calls << QStringLiteral("AddHeaderRow ") + o + QLatin1Char('|') + c; }
    void _SetAddress(const QString &s) override { Calls << QStringLiteral("SetAddress ") + s; }
    void _AddApartamentHeader(const QString &n, const QString &name, const QString &a) override
    {
        Calls << QStringLiteral("AddApartamentHeader ") + n + QLatin1Char('|') + name + QLatin1Char('|') + a;
    }
    void _SetActiveReport(int r) override { Calls << QStringLiteral("SetActiveReport %1").arg(r); }
    void _AddApartament(const QString &n, const QString &name, const QString &a) override
    {
        Calls << QStringLiteral("AddApartament ") + n + QLatin1Char('|') + name + QLatin1Char('|') + a;
    }
    // Empty cells survive the join, so the number of cells is checked too: a footer of four cells
    // whose last two are empty ends in "||".
    void _AddFooterRow(const QStringList &cells) override { Calls << QStringLiteral("AddFooterRow ") + cells.join(QLatin1Char('|')); }
    void _AddHoleProduct(const QStringList &cells) override { Calls << QStringLiteral("AddHoleProduct ") + cells.join(QLatin1Char('|')); }
    void _SetPicture(const QString &f) override { Calls << QStringLiteral("SetPicture ") + f; }
    void _SetLogoPicture(const QString &f) override { Calls << QStringLiteral("SetLogoPicture ") + f; }
    void _ShowForm() override { Calls << QStringLiteral("ShowForm"); }
    // One entry per call, in call order. The sink never empties it itself, so a test that prints
    // twice into one sink has to clear it in between.
    QStringList Calls;
};

// The locale is set here explicitly so that the decimal comma in texts such as "12,50" does not
// depend on the machine's settings. Rooms, Openings and Picture stay as constructed; each test
// fills in what its print needs.
Pricing::TRoomPrintInputs RoomsInputs()
{
    Pricing::TRoomPrintInputs in;
    in.ProgramFolder = QStringLiteral("/data");
    in.Shop = QStringLiteral("Салон, Москва");
    in.ProgramTitle = QStringLiteral("Nk3D 1.0");
    in.Logo = QStringLiteral("logo.bmp");
    in.OrderName = QStringLiteral("Кухня");
    in.OrderNum = QStringLiteral("17");
    in.CustomerName = QStringLiteral("Иванов");
    in.Locale = QLocale(QLocale::Russian, QLocale::Russia);
    return in;
}

}
using namespace pricing_rooms_test;

TEST(PricingRooms, TheExplicationListsRoomsTheirTotalAndTheOpeningsInItsOrder)
{
    Pricing::TRoomPrintInputs in = RoomsInputs();
    // 1234.5 shows no thousands separator: the areas are plain two-decimal numbers.
    in.Rooms = {{QStringLiteral("Кухня"), 12.5}, {QStringLiteral("Холл"), 8}, {QStringLiteral("Зал"), 1234.5}};
    // The last two fields change places in print: the quantity 2, given after "Окно-1", is
    // expected before it in "1|Окно|1400|240|1200|2|Окно-1". The leading 1 is a running number
    // that the print adds itself.
    in.Openings = {{QStringLiteral("Окно"), QStringLiteral("1400"), QStringLiteral("240"), QStringLiteral("1200"), QStringLiteral("Окно-1"), 2},
                   {QStringLiteral("Дверь"), QStringLiteral("2000"), QStringLiteral("240"), QStringLiteral("800"), QStringLiteral("Дверь-1"), 1}};
    TRecordingRooms sink;
    Pricing::PrintRoomExplication(in, sink);
    // The total is 12.5 + 8 + 1234.5 = 1255, shown as 1255,00. The openings follow the rooms'
    // footer and are not part of that sum.
    const QStringList expected = {
        QStringLiteral("DestroyForm"),
        QStringLiteral("CreateForm"),
        QStringLiteral("SetPathName /data"),
        QStringLiteral("SetTitle Экспликация помещения"),
        QStringLiteral("SetProgramVersion Nk3D 1.0"),
        QStringLiteral("AddHeaderRow Кухня №17|Иванов"),
        QStringLiteral("SetAddress Салон, Москва"),
        QStringLiteral("AddApartamentHeader №|Наименование|Площадь (кв. м.)"),
        QStringLiteral("SetActiveReport 2"),
        QStringLiteral("AddApartament 1|Кухня|12,50"),
        QStringLiteral("AddApartament 2|Холл|8,00"),
        QStringLiteral("AddApartament 3|Зал|1234,50"),
        QStringLiteral("AddFooterRow Общая площадь:|1255,00 кв. м.||"),
        QStringLiteral("AddHoleProduct 1|Окно|1400|240|1200|2|Окно-1"),
        QStringLiteral("AddHoleProduct 2|Дверь|2000|240|800|1|Дверь-1"),
        QStringLiteral("SetLogoPicture logo.bmp"),
        QStringLiteral("ShowForm")};
    EXPECT_EQ(sink.Calls, expected) << sink.Calls.join(QLatin1Char('\n')).toStdString();

    // Two rooms of 12.5 and 8: the total 20,50; no rooms: 0,00 and no rows.
    in.Rooms.resize(2);
    // Only rooms are left from here on, so the two prints below also run with an empty list of
    // openings.
    in.Openings.clear();
    sink.Calls.clear();
    Pricing::PrintRoomExplication(in, sink);
    // contains() on a string list compares whole entries, so the footer has to match up to its
    // last empty cell.
    EXPECT_TRUE(sink.Calls.contains(QStringLiteral("AddFooterRow Общая площадь:|20,50 кв. м.||")));
    in.Rooms.clear();
    // Without this the two rooms of the print before would still be in the list, and the check for
    // no rows would fail.
    sink.Calls.clear();
    Pricing::PrintRoomExplication(in, sink);
    EXPECT_TRUE(sink.Calls.contains(QStringLiteral("AddFooterRow Общая площадь:|0,00 кв. м.||")));
    // The space at the end of the filter matters: filter() keeps every entry that contains the
    // text, and without the space the column titles recorded as "AddApartamentHeader ..." would
    // count as a room row.
    EXPECT_TRUE(sink.Calls.filter(QStringLiteral("AddApartament ")).isEmpty());
}

TEST(PricingRooms, ThePlanPictureIsHandedOnInItsOrder)
{
    Pricing::TRoomPrintInputs in = RoomsInputs();
    // No file is made at this path; what counts is that the text reaches SetPicture unchanged.
    in.Picture = QStringLiteral("/data/PrintFile/prnt.jpg");
    TRecordingRooms sink;
    Pricing::PrintPlanPicture(in, sink);
    // The plan uses report 3, where the explication uses 2, and sets no title. Its picture comes
    // before the version and the order's header row, while the render print sets it after them.
    const QStringList expected = {QStringLiteral("DestroyForm"),
                                  QStringLiteral("CreateForm"),
                                  QStringLiteral("SetPathName /data"),
                                  QStringLiteral("SetAddress Салон, Москва"),
                                  QStringLiteral("SetActiveReport 3"),
                                  QStringLiteral("SetPicture /data/PrintFile/prnt.jpg"),
                                  QStringLiteral("SetProgramVersion Nk3D 1.0"),
                                  QStringLiteral("AddHeaderRow Кухня №17|Иванов"),
                                  QStringLiteral("SetLogoPicture logo.bmp"),
                                  QStringLiteral("ShowForm")};
    EXPECT_EQ(sink.Calls, expected) << sink.Calls.join(QLatin1Char('\n')).toStdString();
}

TEST(PricingRooms, TheRenderPictureIsHandedOnInItsOrderWithoutTheShowroom)
{
    // These inputs do carry a shop, so the absence of SetAddress from the expected calls shows
    // that the render print leaves it out, not that there was nothing to set.
    Pricing::TRoomPrintInputs in = RoomsInputs();
    in.Picture = QStringLiteral("/data/PrintFile/prnt.jpg");
    TRecordingRooms sink;
    Pricing::PrintRenderPicture(in, sink);
    // The version before the order's lines, the picture after them, the logo last.
    const QStringList expected = {QStringLiteral("DestroyForm"),
                                  QStringLiteral("CreateForm"),
                                  QStringLiteral("SetPathName /data"),
                                  QStringLiteral("SetActiveReport 3"),
                                  QStringLiteral("SetProgramVersion Nk3D 1.0"),
                                  QStringLiteral("AddHeaderRow Кухня №17|Иванов"),
                                  QStringLiteral("SetPicture /data/PrintFile/prnt.jpg"),
                                  QStringLiteral("SetLogoPicture logo.bmp"),
                                  QStringLiteral("ShowForm")};
    EXPECT_EQ(sink.Calls, expected) << sink.Calls.join(QLatin1Char('\n')).toStdString();
}

TEST(PricingRooms, PictureSizesTakeOnePointNineInExtendedPrecision)
{
    // w and h are the view's size in pixels, plan and sheet the pictures expected for it: the
    // longer side becomes 2040 for the plan and 1536 for the sheet. The shorter side is not the
    // plain proportion. For 800 x 600 that would be 2040 * 600 / 800 = 1530, but with the sides
    // first cut to 1519 and 1139 it is 2040 * 1139 / 1519 = 1529.7, cut to 1529.
    struct Case {
        int w, h;
        QSize plan, sheet;
    };
    // 800 x 1.9 is 1519 (not 1520) in extended precision; a square view gives W = H, so the
    // sheet's picture is as high as it is wide.
    const Case cases[] = {{800, 600, {2040, 1529}, {1536, 1151}},
                          {300, 700, {873, 2040}, {657, 1536}},
                          {500, 500, {2040, 2040}, {1536, 1536}},
                          {600, 800, {1529, 2040}, {1151, 1536}}};
    for (const Case &c : cases) {
        EXPECT_EQ(Pricing::PlanPictureSize(c.w, c.h), c.plan) << c.w << "x" << c.h;
        EXPECT_EQ(Pricing::SheetPictureSize(c.w, c.h), c.sheet) << c.w << "x" << c.h;
    }
}

TEST(PricingRooms, TheSheetPlacesTheViewsByTheirShareOfThePanelKeepingTheirProportions)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("prnt0.jpg"));
    // View 0 has a real picture file because its path is expected back as the item's content. The
    // file of view 1 is never written, and only the place of its item is checked.
    QImage(8, 8, QImage::Format_RGB32).save(shot);
    Pricing::TSheetInputs in;
    in.OrderName = QStringLiteral("Кухня");
    in.OrderNum = QStringLiteral("17");
    in.CustomerName = QStringLiteral("Иванов");
    in.Shop = QStringLiteral("Салон");
    in.ProgramTitle = QStringLiteral("Nk3D 1.0");
    in.Logo = dir.filePath(QStringLiteral("missing.bmp"));
    // The two views fill this width with a gap of 4 between them: 499 + 4 + 497 = 1000.
    in.PanelWidth = 1000;
    in.PanelHeight = 600;
    // Views 2 and 3 hidden: only 0 and 1 are placed.
    in.Views = {{0, 0, 0, 499, 600, shot}, {1, 503, 0, 497, 299, dir.filePath(QStringLiteral("prnt1.jpg"))}};
    const std::vector<Pricing::TSheetItem> items = Pricing::AllViewsSheet(in);
    // mm turns millimetres into sheet units, while the margin M is already in sheet units. The
    // page size is taken from the defaults of the inputs.
    const double mm = Pricing::SheetUnitsPerMm, M = 37, PW = in.PageWidth, PH = in.PageHeight;
    // Seven header items (0 to 6), two views (7 and 8), the shop (9) and the four frame lines (10
    // to 13). It has to be an ASSERT, since the checks below index the vector up to 13.
    ASSERT_EQ(items.size(), 7u + 2u + 1u + 4u);
    EXPECT_EQ(items[0].Content, QStringLiteral("Заказ: Кухня №17"));
    EXPECT_EQ(items[0].Rect, QRectF(M, M, 185 * mm, 5 * mm));
    EXPECT_EQ(items[1].Content, QStringLiteral("Заказчик: Иванов"));
    EXPECT_EQ(items[1].Rect, QRectF(M, M + 5 * mm, 185 * mm, 5 * mm));
    EXPECT_EQ(items[2].Kind, Pricing::TSheetItem::Line);
    // A horizontal line is given as a rectangle of no height; the upright frame lines further down
    // have no width instead.
    EXPECT_EQ(items[3].Rect, QRectF(M, M + 11 * mm, 278 * mm, 0));
    // The missing logo leaves its item empty.
    EXPECT_EQ(items[4].Kind, Pricing::TSheetItem::Picture);
    // The logo's left edge is counted from the edge of the page, not from the margin as in the
    // items before it.
    EXPECT_EQ(items[4].Rect, QRectF(230 * mm, M, 50 * mm, 10 * mm));
    EXPECT_TRUE(items[4].Content.isEmpty());
    EXPECT_EQ(items[5].Rect, QRectF(10 * mm, M + 11 * mm + 2, 5 * mm, 5 * mm));
    EXPECT_EQ(items[6].Content, QStringLiteral("Nk3D 1.0"));
    // The panel of 1000 x 600 scaled alike into the frame below the header (its width is the
    // narrower room), centred down: each view keeps its proportions and its place.
    const double areaTop = M + 16 * mm + 1, areaHeight = PH - M - areaTop, scale = (PW - 2 * M) / 1000;
    // The expected places below hold only while the width sets the scale. If the page became so
    // flat that 600 * scale no longer fitted, the test stops here instead of reporting wrong
    // positions.
    ASSERT_LT(600 * scale, areaHeight);
    // The scaled panel takes the full width between the margins, so there is nothing to centre
    // across; only the height left over is halved.
    const double left = M, top = areaTop + (areaHeight - 600 * scale) / 2;
    EXPECT_EQ(items[7].Content, shot);
    EXPECT_DOUBLE_EQ(items[7].Rect.left(), left);
    EXPECT_DOUBLE_EQ(items[7].Rect.top(), top);
    EXPECT_DOUBLE_EQ(items[7].Rect.width(), 499 * scale);
    EXPECT_DOUBLE_EQ(items[7].Rect.height(), 600 * scale);
    EXPECT_DOUBLE_EQ(items[8].Rect.left(), left + 503 * scale);
    EXPECT_DOUBLE_EQ(items[8].Rect.top(), top);
    EXPECT_DOUBLE_EQ(items[8].Rect.width(), 497 * scale);
    EXPECT_DOUBLE_EQ(items[8].Rect.height(), 299 * scale);
    // View 1 ends at 503 + 497 = 1000, the panel's full width, so its right edge falls on the
    // margin itself.
    EXPECT_LE(items[8].Rect.right(), PW - M);
    // The shop on the right, then the frame.
    EXPECT_EQ(items[9].Content, QStringLiteral("Салон"));
    EXPECT_TRUE(items[9].RightAligned);
    // The box starts 75 mm inside the left margin, and its width makes it end at PW - M - 3 mm, so
    // the right-aligned text keeps 3 mm from the frame.
    EXPECT_EQ(items[9].Rect, QRectF(M + 75 * mm, M + 11 * mm + 1, PW - 2 * M - 3 * mm - 75 * mm, 5 * mm));
    // The frame comes as top, right, left and bottom. The upright lines start at M + 16 mm + 1 and
    // are PH - 2M - 16 mm - 1 high, so they end at PH - M, where the bottom line lies.
    EXPECT_EQ(items[10].Rect, QRectF(M, M + 16 * mm + 1, PW - 2 * M, 0));
    EXPECT_EQ(items[11].Rect, QRectF(PW - M, M + 16 * mm + 1, 0, PH - 2 * M - 16 * mm - 1));
    EXPECT_EQ(items[12].Rect, QRectF(M, M + 16 * mm + 1, 0, PH - 2 * M - 16 * mm - 1));
    EXPECT_EQ(items[13].Rect, QRectF(M, PH - M, PW - 2 * M, 0));
}

// However the panel is shaped, every view's picture keeps the view's proportions and lies inside
// the frame below the header.
TEST(PricingRooms, EveryViewOfTheSheetKeepsItsProportions)
{
    // The panels range from tall to a flat strip, so that the height limits the scale in some
    // cases and the width in others. The last field of each view, its picture file, stays empty
    // because only the places matter.
    const struct {
        int panelWidth, panelHeight;
        std::vector<Pricing::TSheetView> views;
    } cases[] = {
        {1000, 600, {{0, 0, 0, 499, 299, {}}, {1, 503, 0, 497, 299, {}}, {2, 0, 303, 499, 297, {}}, {3, 503, 303, 497, 297, {}}}},
        {500, 1000, {{0, 0, 0, 500, 1000, {}}}},  // a plan taller than wide
        {600, 1000, {{0, 0, 0, 298, 498, {}}, {1, 302, 0, 298, 498, {}}, {2, 0, 502, 600, 498, {}}}},
        {1600, 300, {{0, 0, 0, 1600, 300, {}}}},
    };
    const double mm = Pricing::SheetUnitsPerMm, M = 37;
    for (const auto &c : cases) {
        Pricing::TSheetInputs in;
        in.PanelWidth = c.panelWidth;
        in.PanelHeight = c.panelHeight;
        in.Views = c.views;
        int found = 0;
        for (const Pricing::TSheetItem &item : Pricing::AllViewsSheet(in)) {
            // The logo is a picture as well, but it starts at M, above the frame; the test on the
            // top edge keeps it from being counted as a view.
            if (item.Kind != Pricing::TSheetItem::Picture || !item.Stretched || item.Rect.top() < M + 16 * mm) continue;
            // Pictures are paired with views by position, so this relies on the sheet giving its
            // pictures in the order of in.Views.
            const Pricing::TSheetView &v = c.views[std::size_t(found++)];
            SCOPED_TRACE(testing::Message() << c.panelWidth << "x" << c.panelHeight << " view " << v.Index);
            // For the first view of the first case this is 499 / 299; the tolerance only takes up
            // rounding in the scaled sizes.
            EXPECT_NEAR(item.Rect.width() / item.Rect.height(), double(v.Width) / v.Height, 1e-9);
            EXPECT_GE(item.Rect.left(), M - 1e-9);
            EXPECT_LE(item.Rect.right(), in.PageWidth - M + 1e-9);
            EXPECT_GE(item.Rect.top(), M + 16 * mm + 1 - 1e-9);
            EXPECT_LE(item.Rect.bottom(), in.PageHeight - M + 1e-9);
        }
        // Without this count a sheet that dropped some or all of its views would pass, since the
        // loop checks just the pictures it finds.
        EXPECT_EQ(found, int(c.views.size()));
    }
}
