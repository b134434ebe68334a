// The product description as the properties dialog and the parameters frame write it: every
// field is checked first, and the object is found again by its key.
#include "DocumentFixture.h"
#include "mainwindow/ObjectProperties.h"
#include "scene/FurnitureAbout.h"

#include <gtest/gtest.h>

namespace test_object_properties {
// The tests call Apply, Texts and WriteSelectedSize on a document scene with two objects, built
// afresh for each test. A refusal shows as a false result, for Apply with an error text as well,
// and the product is then read back from the tree to see whether anything changed. The second
// object shows whether a write stays with the object it was meant for.
class ObjectPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override { scene.AddObjects(2); }
    CFurnitureTree &Tree() { return *scene.Tree; }
    // Returns a reference into the node's own description, so the tests both prepare and read the
    // stored values through it.
    PRODUCTDESCRIPTION &Product(int i) { return Tree().GetNodeAt(i)->GetAbout()->m_Product; }
    TDocumentScene scene;
};

TEST_F(ObjectPropertiesTest, AllFieldsAreCheckedBeforeAnyIsWritten)
{
    // The message of a refused text names its field first.
    const struct {
        // A null refusedField marks a row that must be accepted. Zero sizes and prices pass while
        // negative ones do not, and 1e999 is refused because it overflows a double.
        const char *size, *price, *refusedField;
    } cases[] = {{"600x720x560", "1250,5", nullptr},     {"600.5x720x560", "0", nullptr},
                 {" 600 x 720 x 560 ", "1e3", nullptr},  {"0x0x0", "0", nullptr},
                 {"600x720", "10", "Габариты"},          {"600x720x560x1", "10", "Габариты"},
                 {"600X720X560", "10", "Габариты"},      {"600x720xабв", "10", "Габариты"},
                 {"", "10", "Габариты"},                 {"-750x1200x800", "10", "Габариты"},
                 {"750x-1200x800", "10", "Габариты"},    {"750x1200x-0,5", "10", "Габариты"},
                 {"1e999x1x1", "10", "Габариты"},        {"600x720x560", "", "Цена"},
                 {"600x720x560", "12 руб", "Цена"},      {"600x720x560", "-100", "Цена"},
                 {"600x720x560", "-0,01", "Цена"},       {"600x720x560", "inf", "Цена"}};
    for (const auto &c : cases) {
        const bool ok = !c.refusedField;
        // An accepted row leaves its values behind, so each round starts from known ones. With the
        // price "12 руб" the size is valid, and a width of 720 instead of 1 would show that it was
        // written before the price was checked.
        Product(0) = PRODUCTDESCRIPTION{};
        Product(0).name = QStringLiteral("old");
        Product(0).width = 1;
        Product(0).price = 7;
        const int key = Tree().GetNodeAt(0)->GetKey();
        QString error;
        const ObjectProperties::TTexts texts{QStringLiteral("Шкаф"), QStringLiteral("A-1"), QString::fromUtf8(c.size),
                                             QString::fromUtf8(c.price)};
        EXPECT_EQ(ObjectProperties::Apply(&Tree(), key, texts, error), ok) << c.size << " " << c.price;
        EXPECT_EQ(Product(0).name, ok ? QStringLiteral("Шкаф") : QStringLiteral("old")) << c.size;
        if (ok) {
            EXPECT_TRUE(error.isEmpty()) << c.size << " " << c.price;
            continue;
        }
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.refusedField))) << c.size << " " << c.price << ": " << error.toStdString();
        EXPECT_EQ(double(Product(0).width), 1.0) << c.size;
        EXPECT_EQ(double(Product(0).price), 7.0) << c.price;
    }
    QString error;
    // The last row above was refused, so the numbers read below can only come from this call. It
    // also shows that an empty name is accepted.
    ASSERT_TRUE(ObjectProperties::Apply(&Tree(), Tree().GetNodeAt(0)->GetKey(),
                                        {QString(), QStringLiteral("A-1"), QStringLiteral("600x720x560"),
                                         QStringLiteral("1250,5")},
                                        error));
    // The description holds the catalogue's order: its first number (`height`) is the width.
    EXPECT_EQ(double(Product(0).height), 600);
    EXPECT_EQ(double(Product(0).width), 720);
    EXPECT_EQ(double(Product(0).depth), 560);
    EXPECT_EQ(double(Product(0).price), 1250.5);
    EXPECT_EQ(Product(0).article, QStringLiteral("A-1"));
    // The texts the dialog is opened with read back the same.
    const ObjectProperties::TTexts shown = ObjectProperties::Texts(Product(0));
    EXPECT_EQ(shown.Size, QStringLiteral("600x720x560"));
    EXPECT_EQ(shown.Price, QStringLiteral("1250,5"));

    // A table of the catalogue, 1200 wide, 750 high and 800 deep, shows its width first, as the
    // field's message reads the sizes.
    Product(1).height = 1200, Product(1).width = 750, Product(1).depth = 800;
    EXPECT_EQ(ObjectProperties::Texts(Product(1)).Size, QStringLiteral("1200x750x800"));
}

TEST_F(ObjectPropertiesTest, ADeletedObjectIsNotReached)
{
    // The key has to be taken while the node still exists, since the tree is asked for it by
    // index.
    const int key = Tree().GetNodeAt(1)->GetKey();
    Tree().SelectAt(1);
    Tree().DeleteSelected();
    QString error;
    // Size and price have forms accepted in the test above, so neither explains the refusal.
    EXPECT_FALSE(ObjectProperties::Apply(&Tree(), key, {QStringLiteral("x"), QString(), QStringLiteral("1x2x3"),
                                                        QStringLiteral("4")},
                                         error));
    EXPECT_FALSE(error.isEmpty());
    // The remaining object must not receive the texts in place of the deleted one.
    EXPECT_NE(Product(0).name, QStringLiteral("x"));
}

TEST_F(ObjectPropertiesTest, ASizeThatIsNoNumberKeepsTheSelectedObjectsSizes)
{
    Product(0).height = 720;
    Product(1).height = 800;
    Tree().SelectAt(0);
    // Joined together the digits would give 720, the height already stored, so the false result is
    // what rules out that reading. A height of 7 would fail the next check.
    EXPECT_FALSE(ObjectProperties::WriteSelectedSize(&Tree(), 1, QStringLiteral("7 2 0")));
    EXPECT_EQ(double(Product(0).height), 720);
    EXPECT_TRUE(ObjectProperties::WriteSelectedSize(&Tree(), 1, QStringLiteral("2100")));
    EXPECT_EQ(double(Product(0).height), 2100);
    EXPECT_EQ(double(Product(1).height), 800); // not selected
}

} // namespace test_object_properties
