// The numbers in the real main window: "Нумерация" draws them over the views, the numbered
// print pictures the active view and lists the numbered objects with their sum.
#include "PricingWindowTest.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoRegistry.h"
#include "TestShots.h"

#include <QPainter>

using namespace pricing_window_test;

TEST_F(PricingWindow, NumbersOverTheViewsAndTheNumberedPrintToPdf)
{
    CFurnitureNode *a = Add(QStringLiteral("Ш-600"), QStringLiteral("Тумба"), 1234.5, 0, 600);
    CFurnitureNode *b = Add(QStringLiteral("С-1"), QStringLiteral("Стол"), 100.25, 0, 1200);
    CFurnitureNode *none = Add(QString(), QStringLiteral("Без артикула"), 50, 0, 600);
    for (CFurnitureNode *n : {a, b, none}) {
        n->GetAbout()->m_vMin = {-0.3f, 0, -0.3f};
        n->GetAbout()->m_vMax = {0.3f, 0.72f, 0.3f};
        if (!n->GetInfoNode()) InfoFurniture::AnalyseInfoNode(form->FurnitureTree(), n->GetKey());
    }
    const std::vector<Pricing::TNumberedObject> numbered = form->NumberedObjects();
    ASSERT_EQ(numbered.size(), 2u);
    EXPECT_TRUE((numbered[0].Node == a && numbered[1].Node == b) || (numbered[0].Node == b && numbered[1].Node == a));

    QAction *show = Command("mmaShowNumbers");
    ASSERT_TRUE(show);
    EXPECT_FALSE(show->isChecked());
    // The overlay handler over a blank canvas: nothing while unchecked, circles and digits after.
    form->D3DApp()->RenderNow();
    const auto paint = [&] {
        QImage canvas(form->DrawPanel()->size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        form->PaintObjectNumbers(p);
        return canvas;
    };
    const QImage without = paint();
    show->trigger();
    EXPECT_TRUE(show->isChecked());
    const QImage with = paint();
    TestShots::Save(with, QStringLiteral("pricing_numbers_view.png"));
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(changed, 20);
    show->trigger();
    EXPECT_FALSE(show->isChecked());

    form->NumberedPrintPdf = root.filePath(QStringLiteral("numbered.pdf"));
    ASSERT_TRUE(Command("mmaWindowNumbers"));
    Command("mmaWindowNumbers")->trigger();
    // The mark is given back after the print, and the views show their frames again: the
    // active one blue, the others white (the picture is taken without them).
    EXPECT_FALSE(show->isChecked());
    CMyD3DApp *app = form->D3DApp();
    for (uint32_t view = 0; view < uint32_t(app->ViewCount); ++view) {
        if (!app->Views[view].Open) continue;
        const QImage shown = form->DrawPanel()->Device().ViewImage(int(view));
        ASSERT_FALSE(shown.isNull()) << view;
        const QRgb corner = shown.pixel(shown.width() / 2, shown.height() - 1);
        EXPECT_EQ(corner & 0xFFFFFF, int(view) == app->ActiveView ? 0x0000FFu : 0xFFFFFFu) << "view " << view;
    }
    const QImage picture(root.filePath(QStringLiteral("PrintFile/prnt.jpg")));
    ASSERT_FALSE(picture.isNull());
    // 1024 along the longer side inside a white margin of 32 pixels.
    EXPECT_EQ(std::max(picture.width(), picture.height()), 1024 + 64);
    ASSERT_TRUE(QFile::exists(form->NumberedPrintPdf));
    TestShots::Keep(form->NumberedPrintPdf, QStringLiteral("pricing_numbered.pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), form->NumberedPrintPdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000) || text.exitCode() != 0) GTEST_SKIP() << "pdftotext is not installed";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *s : {"Активное окно(с нумерацией)", "Ш-600", "С-1", "Итого: 1", "руб."})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Без артикула"))) << out.toStdString();
}
