// The numbered print: which objects get a number (no gaps for objects without an article or
// anchored to another), the picture's size, and the list handed to its sink in order.
#include "../infotree/InfoTreeTestUtil.h"
#include "pricing/NumberedPrint.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <gtest/gtest.h>

namespace pricing_numbered_test {

// Exercises the numbered print without a window or a real report. The fixture puts leaves with
// chosen articles into a scene, and NumberedObjects is asked which of them get numbers. The
// recording sink turns each call into one string, so a single comparison of Calls checks the
// calls, their arguments and their order together. Picture sizes are checked apart from both, as
// plain arithmetic.
class TRecordingNumbered : public Pricing::INumberedPrintSink {
public:
    void _DestroyForm() override { Calls << QStringLiteral("DestroyForm"); }
    void _CreateForm() override { Calls << QStringLiteral("CreateForm"); }
    void _SetPathName(const QString &f) override { Calls << QStringLiteral("SetPathName ") + f; }
    void _SetAddress(const QString &s) override { Calls << QStringLiteral("SetAddress ") + s; }
    void _SetActiveReport(int r) override { Calls << QStringLiteral("SetActiveReport %1").arg(r); }
    void _SetPicture(const QString &f) override { Calls << QStringLiteral("SetPicture ") + f; }
    void _SetProgramVersion(const QString &t) override { Calls << QStringLiteral("SetProgramVersion ") + t; }
    void _AddHeaderRow(const QString &o, const QString &c) override { Calls << QStringLiteral("AddHeaderRow ") + o + QLatin1Char('|') + c; }
    void _SetLogoPicture(const QString &f) override { Calls << QStringLiteral("SetLogoPicture ") + f; }
    // Cells are joined with a bar, so a bar in the expected text marks a cell boundary, while a
    // slash belongs to the cell's own text.
    void _AddProduct(const QStringList &cells) override { Calls << QStringLiteral("AddProduct ") + cells.join(QLatin1Char('|')); }
    void _AddFooterRow(const QStringList &cells) override { Calls << QStringLiteral("AddFooterRow ") + cells.join(QLatin1Char('|')); }
    void _ShowForm() override { Calls << QStringLiteral("ShowForm"); }
    QStringList Calls;
};

class PricingNumbered : public InfoTreeFixture {
protected:
    CDataNode *Product(const QString &article)
    {
        CDataNode *leaf = Leaf(QStringLiteral("Тумба"));
        // An empty article makes the leaf one that must be passed over.
        leaf->GetAbout()->m_Product.article = article;
        return leaf;
    }
};

}
using namespace pricing_numbered_test;

TEST_F(PricingNumbered, ObjectsWithoutArticleOrAnchoredGetNoNumberAndLeaveNoGap)
{
    CDataNode *a = Product(QStringLiteral("A1"));
    Product(QString());
    CDataNode *anchored = Product(QStringLiteral("A2"));
    CDataNode *c = Product(QStringLiteral("A3"));
    // This leaf has an article and no anchor, so the missing information node is the one reason
    // left for it to get no number.
    CDataNode *bare = AddLeaf(*scene, 0, 1, QStringLiteral("без записи"));  // no information node
    bare->GetAbout()->m_Product.article = QStringLiteral("A4");
    ASSERT_EQ(bare->GetInfoNode(), nullptr);
    // Zero means "not anchored"; another key names the object it hangs on. Here only A2 is tied,
    // to A1.
    const Pricing::TAnchorOf anchorOf = [&](int32_t key) { return key == anchored->GetKey() ? a->GetKey() : 0; };
    const std::vector<Pricing::TNumberedObject> numbered = Pricing::NumberedObjects(*scene, anchorOf);
    // In the order of the tree's top level.
    std::vector<CFurnitureNode *> expected;
    // The expected order is taken from the tree itself, so the test does not depend on where a new
    // leaf is inserted among the top-level nodes.
    for (int i = 0; i < scene->Count(); ++i)
        if (scene->GetNodeAt(i) == a || scene->GetNodeAt(i) == c) expected.push_back(scene->GetNodeAt(i));
    // Five objects go in and two come out. The numbers must be 1 and 2 whatever skipped objects
    // lie between them, so the counter may move only for an object that is accepted.
    ASSERT_EQ(numbered.size(), 2u);
    EXPECT_EQ(numbered[0].Number, 1);
    EXPECT_EQ(numbered[0].Node, expected[0]);
    EXPECT_EQ(numbered[1].Number, 2);
    EXPECT_EQ(numbered[1].Node, expected[1]);
    // Without the document's anchorings nothing is numbered.
    EXPECT_TRUE(Pricing::NumberedObjects(*scene, {}).empty());
}

TEST(PricingNumberedPicture, LongerSideIs1024)
{
    // The shorter side is scaled by the same factor and cut, not rounded: 333 x 100 gives 100 *
    // 1024 / 333 = 307.5, expected as 307. The 300 x 400 case shows that height can be the longer
    // side, and a square fills both.
    const struct {
        int W, H;
        QSize Expected;
    } cases[] = {{400, 300, {1024, 768}}, {300, 400, {768, 1024}}, {500, 500, {1024, 1024}}, {333, 100, {1024, 307}}, {800, 600, {1024, 768}}};
    for (const auto &c : cases) EXPECT_EQ(Pricing::NumberedPictureSize(c.W, c.H), c.Expected) << c.W << "x" << c.H;
}

TEST(PricingNumberedList, CallsInOrderWithRoundedSizesAndTheSum)
{
    PRODUCTDESCRIPTION a, b;
    // The sizes are chosen on both sides of a half: 720.5 becomes 721, 599.4 becomes 599, 1200.49
    // becomes 1200 and 800.6 becomes 801. They are printed as height, width, depth.
    a.article = QStringLiteral("T-60");
    a.name = QStringLiteral("Тумба");
    a.height = 720.5;
    a.width = 599.4;
    a.depth = 560;
    a.price = 1234.5;
    b.article = QStringLiteral("S-1");
    b.name = QStringLiteral("Стол");
    b.height = 750;
    b.width = 1200.49;
    b.depth = 800.6;
    b.price = 100.25;
    Pricing::TNumberedPrintInputs in;
    in.ProgramFolder = QStringLiteral("/data");
    in.Shop = QStringLiteral("Салон");
    in.Picture = QStringLiteral("/data/PrintFile/prnt.jpg");
    in.ProgramTitle = QStringLiteral("Nk3D 1.0");
    in.Logo = QStringLiteral("logo.bmp");
    in.OrderName = QStringLiteral("Кухня");
    in.OrderNum = QStringLiteral("17");
    in.CustomerName = QStringLiteral("Иванов");
    // The list holds pointers to the two local descriptions, which therefore have to outlive the
    // print call.
    in.Products = {&a, &b};
    // A fixed locale keeps the comma for thousands and the point for decimals, whatever the
    // machine's settings are.
    in.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    TRecordingNumbered sink;
    Pricing::PrintNumberedList(in, sink);
    // Prices keep two decimals in the rows, but the footer rounds the sum to whole roubles: 1234.5
    // + 100.25 = 1334.75, shown as 1,335. It is summed from the exact prices and followed by three
    // empty cells. The address is set twice, the second time after the footer, and the form is
    // shown last, when all its data is in place.
    EXPECT_EQ(sink.Calls, (QStringList{QStringLiteral("DestroyForm"), QStringLiteral("CreateForm"), QStringLiteral("SetPathName /data"),
                                       QStringLiteral("SetAddress Салон"), QStringLiteral("SetActiveReport 6"),
                                       QStringLiteral("SetPicture /data/PrintFile/prnt.jpg"), QStringLiteral("SetProgramVersion Nk3D 1.0"),
                                       QStringLiteral("AddHeaderRow Кухня №17|Иванов"), QStringLiteral("SetLogoPicture logo.bmp"),
                                       QStringLiteral("AddProduct 1|T-60|Тумба|721/599/560|1|1,234.50|1,234.50"),
                                       QStringLiteral("AddProduct 2|S-1|Стол|750/1200/801|1|100.25|100.25"),
                                       QStringLiteral("AddFooterRow 1,335 руб.|||"), QStringLiteral("SetAddress Салон"),
                                       QStringLiteral("ShowForm")}));
}
