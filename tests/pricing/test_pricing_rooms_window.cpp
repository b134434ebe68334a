// The room prints from the print menu of the real main window: the explication, the plan of the
// active view and the sheet of all views, each written as a PDF and read back.
#include "PricingWindowTest.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "pricing/RoomPrints.h"
#include "walls/ui/RoomsMode.h"
#include "TestShots.h"

#include <QMenu>
#include <QMenuBar>
#include <QFontMetrics>

using namespace pricing_window_test;

namespace {

QString RoomsWindowPdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000) || text.exitCode() != 0) return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The pictures pdfimages lists: their width and height.
std::vector<QSize> RoomsWindowPdfImages(const QString &pdf)
{
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    std::vector<QSize> out;
    if (!list.waitForFinished(20000) || list.exitCode() != 0) return out;
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() > 4 && cells[2] == QLatin1String("image")) out.push_back({cells[3].toInt(), cells[4].toInt()});
    }
    return out;
}

}

TEST_F(PricingWindow, TheRoomPrintsOfThePrintMenuGoToPdf)
{
    QMenu *print = form->findChild<QMenu *>(QStringLiteral("mmaPrint"));
    ASSERT_TRUE(print);
    // The print menu offers the three in its own captions; the order menu the two pictures.
    QStringList captions;
    for (QAction *a : print->actions()) captions << a->text();
    for (const char *c : {"&Экспликация", "&Активное окно", "Все окна"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c << captions.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Command("mmaRooms")->statusTip(), QStringLiteral("Печать экспликации помещения"));
    EXPECT_EQ(Command("mmaWindow")->statusTip(), QStringLiteral("Чертёж содержимого активного окна"));
    ASSERT_TRUE(Command("mmaMorvaActiveWindow"));
    ASSERT_TRUE(Command("mmaMorvaAllWindow"));

    CWallList &walls = form->Rooms()->List();
    walls.rooms.clear();
    walls.AddFreeRoom({{0, 0}, {5, 0}, {5, 2.5f}, {0, 2.5f}});
    walls.rooms.back()->name = QStringLiteral("Кухня");
    walls.AddFreeRoom({{6, 0}, {10, 0}, {10, 2}, {6, 2}});
    walls.rooms.back()->name = QStringLiteral("Спальня");
    form->Document()->Order.OrderName = QStringLiteral("Квартира");
    form->Document()->Order.OrderNum = QStringLiteral("42");
    form->Document()->Order.CustomerName = QStringLiteral("Петров");
    CFurnitureNode *box = Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    box->GetAbout()->m_vMin = {-0.3f, 0, -0.3f};
    box->GetAbout()->m_vMax = {0.3f, 0.72f, 0.3f};

    // The explication: rooms, areas in the locale's format, the total.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    form->RoomPrintPdf = root.filePath(QStringLiteral("rooms.pdf"));
    Command("mmaRooms")->trigger();
    ASSERT_TRUE(QFile::exists(form->RoomPrintPdf));
    const QString rooms = RoomsWindowPdfText(form->RoomPrintPdf);
    if (rooms.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char *s : {"Экспликация помещения", "Квартира №42", "Петров", "Кухня", "12,50", "Спальня", "8,00",
                          "Общая площадь: 20,50 кв. м.", "Площадь (кв. м.)"})
        EXPECT_TRUE(rooms.contains(QString::fromUtf8(s))) << s << rooms.toStdString();

    // The plan of the active view: 2040 along its longer side inside the 32-pixel margin.
    form->RoomPrintPdf = root.filePath(QStringLiteral("plan.pdf"));
    Command("mmaWindow")->trigger();
    const QImage plan(root.filePath(QStringLiteral("PrintFile/prnt.jpg")));
    ASSERT_FALSE(plan.isNull());
    const RECT r = form->D3DApp()->ActiveRect();
    const QSize planSize = Pricing::PlanPictureSize(int(r.right - r.left), int(r.bottom - r.top));
    EXPECT_EQ(plan.size(), planSize + QSize(64, 64));
    TestShots::Save(plan, QStringLiteral("pricing_plan.png"));
    const QString planText = RoomsWindowPdfText(form->RoomPrintPdf);
    for (const char *s : {"Активное окно", "Квартира №42", "Петров"})
        EXPECT_TRUE(planText.contains(QString::fromUtf8(s))) << s << planText.toStdString();
    EXPECT_FALSE(RoomsWindowPdfImages(form->RoomPrintPdf).empty());

    // The sheet of all views: one picture per visible view, on one landscape page.
    form->RoomPrintPdf = root.filePath(QStringLiteral("sheet.pdf"));
    for (int i = 0; i < 4; ++i) QFile::remove(root.filePath(QStringLiteral("PrintFile/prnt%1.jpg").arg(i)));
    Command("mmaMorvaAllWindow")->trigger();
    ASSERT_TRUE(QFile::exists(form->RoomPrintPdf));
    int pictures = 0;
    for (const TViewPane &pane : form->Bars().Panes()) {
        const QImage shot(root.filePath(QStringLiteral("PrintFile/prnt%1.jpg").arg(pane.View)));
        ASSERT_FALSE(shot.isNull()) << pane.View;
        EXPECT_EQ(std::max(shot.width(), shot.height()), 1536);
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(int(RoomsWindowPdfImages(form->RoomPrintPdf).size()), pictures);
    const QString sheet = RoomsWindowPdfText(form->RoomPrintPdf);
    for (const char *s : {"Заказ: Квартира №42", "Заказчик: Петров"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(s))) << s << sheet.toStdString();
    TestShots::Keep(form->RoomPrintPdf, QStringLiteral("pricing_sheet.pdf"));
    QProcess pages;
    pages.start(QStringLiteral("pdfinfo"), {form->RoomPrintPdf});
    pages.waitForFinished(20000);
    const QString info = QString::fromUtf8(pages.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts"))) << info.toStdString();  // A4 across
    QLocale::setDefault(QLocale::c());
}

namespace pricing_rooms_window_test {
// The pictures' resolutions across and down as pdfimages lists them: equal when a picture is
// drawn in its own proportions.
std::vector<std::pair<int, int>> RoomsWindowPdfResolutions(const QString &pdf)
{
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    std::vector<std::pair<int, int>> out;
    if (!list.waitForFinished(20000) || list.exitCode() != 0) return out;
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() > 13 && cells[2] == QLatin1String("image")) out.emplace_back(cells[12].toInt(), cells[13].toInt());
    }
    return out;
}
}

// "Все окна" with the window taller than wide (the views too): every view's picture is printed in
// the view's own proportions, read back from the PDF.
TEST_F(PricingWindow, TheSheetOfAllViewsPrintsEveryViewInItsProportions)
{
    Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 100, 0, 600);
    for (const QSize size : {QSize(640, 1000), QSize(1200, 600)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        QApplication::processEvents();
        form->RoomPrintPdf = root.filePath(QStringLiteral("sheet%1.pdf").arg(size.width()));
        Command("mmaPrintAllWindow")->trigger();
        const QString kept = QStringLiteral("/tmp/pricing_sheet%1.pdf").arg(size.width());
        QFile::remove(kept);
        QFile::copy(form->RoomPrintPdf, kept);
        const std::vector<std::pair<int, int>> ppi = pricing_rooms_window_test::RoomsWindowPdfResolutions(form->RoomPrintPdf);
        if (ppi.empty() && !QFile::exists(form->RoomPrintPdf)) FAIL() << "no sheet";
        std::vector<QSize> views;
        for (const TViewPane &pane : form->Bars().Panes())
            if (pane.View >= 0 && pane.View <= 3) views.push_back({int(pane.Rect.right - pane.Rect.left), int(pane.Rect.bottom - pane.Rect.top)});
        ASSERT_EQ(ppi.size(), views.size());
        const std::vector<QSize> pictures = RoomsWindowPdfImages(form->RoomPrintPdf);
        for (std::size_t i = 0; i < ppi.size(); ++i) {
            // pdfimages rounds each resolution to a whole number.
            EXPECT_NEAR(ppi[i].first, ppi[i].second, 1) << "picture " << i;
            EXPECT_NEAR(double(pictures[i].width()) / pictures[i].height(), double(views[i].width()) / views[i].height(), 0.01);
        }
    }
}

// The dimensions on the sheet of all views are as large against the view's picture as on the
// screen: the printed picture, brought down to the view's size, matches the view as shown.
TEST_F(PricingWindow, TheSheetOfAllViewsPrintsTheDimensionsAsTheViewShowsThem)
{
    CWallList &walls = form->Rooms()->List();
    const FPOINT corners[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) walls.AddWallSegment(corners[i], corners[(i + 1) % 4]);
    walls.RebuildAll();
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(1, {1.5f, 1, -8}, {1.5f, 1, 0}, {0, 1, 0}, 0.1f, 100);
    form->D3DApp()->SelectView(0);
    form->D3DApp()->Render();
    Command("btnAutoSizeWall")->trigger();
    form->D3DApp()->RenderAllViews = true;
    form->D3DApp()->Render();
    QApplication::processEvents();
    const QImage screen = form->DrawPanel()->Device().ViewImage(0).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull());
    form->RoomPrintPdf = root.filePath(QStringLiteral("dims.pdf"));
    Command("mmaPrintAllWindow")->trigger();
    const QImage printed = QImage(root.filePath(QStringLiteral("PrintFile/prnt0.jpg")))
                               .scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(printed.size(), screen.size());
    // The dark pixels, the labels' digits most of them, inside the view's frame and below its
    // caption: as many in the print as on the screen when the labels keep their size.
    const auto darkPixels = [](const QImage &image) {
        long long n = 0;
        for (int y = 30; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x) n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    const long long dark = darkPixels(screen), matched = darkPixels(printed);
    ASSERT_GT(dark, 50);
    EXPECT_NEAR(double(matched) / double(dark), 1.0, 0.35) << matched << " against " << dark;
}

namespace pricing_rooms_window_test {
// The median height of the label glyphs a picture gains over `plain` (dark blobs smaller than a
// tenth of the picture each way), as a share of the picture's height; 0 without any.
double LabelGlyphHeight(const QImage &plain, const QImage &labelled)
{
    const int w = labelled.width(), h = labelled.height();
    std::vector<char> dark(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dark[size_t(y) * size_t(w) + size_t(x)] = qGray(labelled.pixel(x, y)) < 110 && qGray(plain.pixel(x, y)) >= 110;
    std::vector<int> heights;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!dark[size_t(y0) * size_t(w) + size_t(x0)]) continue;
            int top = y0, bottom = y0, left = x0, right = x0;
            stack.assign(1, {x0, y0});
            dark[size_t(y0) * size_t(w) + size_t(x0)] = 0;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !dark[size_t(ny) * size_t(w) + size_t(nx)]) continue;
                        dark[size_t(ny) * size_t(w) + size_t(nx)] = 0;
                        stack.push_back({nx, ny});
                    }
            }
            const int bw = right - left + 1, bh = bottom - top + 1;
            if (bw < w / 10 && bh < h / 10 && std::max(bw, bh) >= 4) heights.push_back(std::max(bw, bh));
        }
    if (heights.empty()) return 0;
    std::sort(heights.begin(), heights.end());
    return double(heights[heights.size() / 2]) / h;
}
}

// "Все окна" over the four views of a room with its dimensions in each: every view's labels print
// as large against its picture as the view shows them (the glyphs' height over the picture's),
// and no view's caption or frame reaches the sheet (the pictures are taken without them).
TEST_F(PricingWindow, TheSheetOfAllViewsPrintsEveryViewsLabelsAsShownAndNoCaption)
{
    CWallList &walls = form->Rooms()->List();
    const FPOINT corners[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) walls.AddWallSegment(corners[i], corners[(i + 1) % 4]);
    walls.RebuildAll();
    form->ApplyLayoutWithViews(4);
    QApplication::processEvents();
    form->FitAllViews(false);
    CMyD3DApp &app = *form->D3DApp();
    ASSERT_EQ(app.ViewCount, 4u);
    // Every view as the screen shows it and as the sheet prints it.
    const auto take = [&](std::vector<QImage> &screens, std::vector<QImage> &prints) {
        app.RenderAllViews = true;
        app.Render();
        QApplication::processEvents();
        for (int v = 0; v < 4; ++v) screens.push_back(form->DrawPanel()->Device().ViewImage(v).convertToFormat(QImage::Format_RGB32));
        form->RoomPrintPdf = root.filePath(QStringLiteral("views.pdf"));
        Command("mmaPrintAllWindow")->trigger();
        for (int v = 0; v < 4; ++v)
            prints.push_back(QImage(root.filePath(QStringLiteral("PrintFile/prnt%1.jpg").arg(v))).convertToFormat(QImage::Format_RGB32));
    };
    std::vector<QImage> plainScreens, plainPrints, screens, prints;
    take(plainScreens, plainPrints);
    for (int v = 0; v < 4; ++v) {
        app.SelectView(uint32_t(v));
        Command("btnAutoSizeWall")->trigger();
    }
    take(screens, prints);
    int labelled = 0;
    for (int v = 0; v < 4; ++v) {
        const QString caption = app.GetViewName(uint32_t(v));
        SCOPED_TRACE(caption.toStdString());
        ASSERT_FALSE(prints[size_t(v)].isNull());
        const double shown = pricing_rooms_window_test::LabelGlyphHeight(plainScreens[size_t(v)], screens[size_t(v)]);
        const double printed = pricing_rooms_window_test::LabelGlyphHeight(plainPrints[size_t(v)], prints[size_t(v)]);
        if (shown > 0) {
            ++labelled;
            // The small screen font's glyphs are hinted a little smaller than the printed ones.
            EXPECT_GT(printed, shown * 0.7) << "printed " << printed << ", shown " << shown;
            EXPECT_LT(printed, shown * 1.45) << "printed " << printed << ", shown " << shown;
        } else {
            EXPECT_EQ(printed, 0) << "labels printed that the view does not show";
        }
        // Where the screen shows the caption, the print shows the background.
        const QImage &screen = screens[size_t(v)], &print = prints[size_t(v)];
        const QRect box(QPoint(app.CaptionInset(), app.CaptionInset()), QFontMetrics(app.CaptionFont).size(0, caption));
        const double fx = double(print.width()) / screen.width(), fy = double(print.height()) / screen.height();
        int captionOnScreen = 0, captionInPrint = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) captionOnScreen += screen.pixel(x, y) != screen.pixel(box.right() + 3, box.bottom() + 3);
        for (int y = int(box.top() * fy); y <= int(box.bottom() * fy); ++y)
            for (int x = int(box.left() * fx); x <= int(box.right() * fx); ++x) captionInPrint += qGray(print.pixel(x, y)) < 235;
        EXPECT_GT(captionOnScreen, 20) << "the view shows its caption";
        EXPECT_EQ(captionInPrint, 0) << "the caption is printed";
        // Nor the active view's blue frame: no blue anywhere in the picture.
        int blue = 0;
        for (int y = 0; y < print.height(); y += 2)
            for (int x = 0; x < print.width(); x += 2) {
                const QColor c = print.pixelColor(x, y);
                blue += c.blue() > 150 && c.red() < 80 && c.green() < 80;
            }
        EXPECT_EQ(blue, 0);
    }
    EXPECT_EQ(labelled, 3) << "the plan, the front and the side view show their dimensions";
}
