// The cabinet products of the default catalogue in the running main window: a cabinet dropped
// from "Корпусная мебель" arrives as plain boards with their joints, in one undo step, and
// the project keeps the boards through a save and a reopen.
#include "CabinetsWindowFixture.h"

#include "cupboard/TCupboard.h"
#include "objects/ObjectDatabases.h"
#include "objects/ProductPicture.h"
#include "infotree/InfoJoint.h"

using namespace Objects;

namespace test_objects_window_cabinets {

TEST_F(CabinetProducts, ABaseCabinetWithAShelfArrivesAsBoardsAndGoesWithOneUndo)
{
    Drop("Тумба с полкой 600");
    ASSERT_EQ(TopCount(), 1);
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    for (const char *name : {"Крышка", "Стенка левая", "Полка", "Фасад"}) EXPECT_EQ(Count(name), 1) << name;
    EXPECT_EQ(Count("Элемент для секций"), 0);
    EXPECT_EQ(Count("Элемент для фасадов"), 0);
    const std::size_t joints = Info()->Joints.size();
    EXPECT_GT(joints, 0u);
    Screenshot("cabinet-dropped.png");
    const std::vector<QString> boards = Names();

    // One undo takes the whole insertion back; redo brings the same boards.
    form->UndoMenuClick();
    EXPECT_EQ(TopCount(), 0);
    form->RedoMenuClick();
    ASSERT_EQ(TopCount(), 1);
    EXPECT_EQ(Names(), boards);

    // Saved and opened again: the same boards and as many joints.
    const QString file = root.filePath(QStringLiteral("cabinet.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_EQ(TopCount(), 0);
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 1);
    EXPECT_EQ(Names(), boards);
    EXPECT_EQ(Info()->Joints.size(), joints);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CabinetProducts, EachCabinetProductArrivesWithItsInterior)
{
    const struct {
        const char *product, *part;
        int count;
    } cases[] = {{"Тумба с ящиками 400", "Дно ящика", 3}, {"Шкаф навесной 800", "Фасад", 2}, {"Шкаф платяной 1000", "Вертикаль", 1},
                 {"Шкаф платяной 1000", "Полка", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        form->ClearProject();
        Drop(c.product);
        ASSERT_EQ(TopCount(), 1);
        EXPECT_TRUE(TCupboard::Cupboards().empty());
        EXPECT_EQ(Count(c.part), c.count);
        EXPECT_EQ(Count("Элемент для секций"), 0);
    }
    Screenshot("cabinet-wardrobe.png");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A cabinet's fronts share its width side by side and do not meet: the two doors of one
// opening are a half each (not two whole-width doors one over the other), and the doors of
// two sections leave the partition between them shared, as wide as each other.
TEST_F(CabinetProducts, TheFrontsOfACabinetStandSideBySide)
{
    const struct {
        const char *product;
        float width;
    } cases[] = {{"Шкаф навесной 800", 0.8f}, {"Шкаф платяной 1000", 1.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        form->ClearProject();
        Drop(c.product);
        ASSERT_EQ(TopCount(), 1);
        std::vector<std::array<D3DVECTOR, 2>> fronts;
        for (const auto &[name, box] : Boards())
            if (name == QStringLiteral("Фасад")) fronts.push_back(box);
        ASSERT_EQ(fronts.size(), 2u);
        std::sort(fronts.begin(), fronts.end(), [](const auto &a, const auto &b) { return a[0].x < b[0].x; });
        const float left = fronts[0][1].x - fronts[0][0].x, right = fronts[1][1].x - fronts[1][0].x;
        const float gap = fronts[1][0].x - fronts[0][1].x;
        EXPECT_GT(gap, 0.0005f) << "the doors overlap by " << -gap;
        EXPECT_LT(gap, 0.005f);
        EXPECT_NEAR(left, right, 0.0005f);
        EXPECT_GT(left + right + gap, c.width - 0.01f);
        EXPECT_LE(left + right + gap, c.width + 0.0005f);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Every cabinet product goes with one undo, comes back with redo, and keeps its boards and
// joints through a save and a reopen.
TEST_F(CabinetProducts, EveryCabinetProductUndoesRedoesAndReopens)
{
    for (const char *product : {"Тумба с полкой 600", "Тумба с ящиками 400", "Шкаф навесной 800", "Шкаф платяной 1000"}) {
        SCOPED_TRACE(product);
        form->ClearProject();
        Drop(product);
        ASSERT_EQ(TopCount(), 1);
        EXPECT_TRUE(TCupboard::Cupboards().empty());
        const std::vector<QString> boards = Names();
        const std::size_t joints = Info()->Joints.size();
        EXPECT_GT(joints, 0u);
        form->UndoMenuClick();
        EXPECT_EQ(TopCount(), 0);
        form->RedoMenuClick();
        ASSERT_EQ(TopCount(), 1);
        EXPECT_EQ(Names(), boards);
        const QString file = root.filePath(QStringLiteral("product.3di"));
        ASSERT_TRUE(form->SaveProjectFile(file));
        form->ClearProject();
        ASSERT_TRUE(form->OpenProject(file));
        ASSERT_EQ(TopCount(), 1);
        EXPECT_EQ(Names(), boards);
        EXPECT_EQ(Info()->Joints.size(), joints);
        Screenshot(QStringLiteral("reopened-%1.png").arg(QString::fromUtf8(product).replace(QLatin1Char(' '), QLatin1Char('-'))));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Each product stands at its nominal size: its boards fill the width, height and depth of its
// row, and every board carries one of its plates and is as thick as one.
TEST_F(CabinetProducts, EachCabinetProductStandsAtItsNominalSize)
{
    const struct {
        const char *product;
        float w, h, d;
    } cases[] = {{"Тумба с полкой 600", 0.6f, 0.72f, 0.5f},
                 {"Тумба с ящиками 400", 0.4f, 0.72f, 0.5f},
                 {"Шкаф навесной 800", 0.8f, 0.72f, 0.32f},
                 {"Шкаф платяной 1000", 1.0f, 2.1f, 0.6f}};
    const float plates[] = {0.004f, 0.016f, 0.018f};
    const float tolerance = 0.0005f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        form->ClearProject();
        Drop(c.product);
        ASSERT_EQ(TopCount(), 1);
        const auto boards = Boards();
        ASSERT_FALSE(boards.empty());
        const auto [lo, hi] = BoardsBox();
        EXPECT_NEAR(hi.x - lo.x, c.w, tolerance);
        EXPECT_NEAR(hi.y - lo.y, c.h, tolerance);
        EXPECT_NEAR(hi.z - lo.z, c.d, tolerance);
        for (const auto &[name, box] : boards) {
            SCOPED_TRACE(name.toStdString());
            const float thinnest = std::min({box[1].x - box[0].x, box[1].y - box[0].y, box[1].z - box[0].z});
            EXPECT_TRUE(std::any_of(std::begin(plates), std::end(plates), [&](float t) { return std::fabs(thinnest - t) < tolerance; }))
                << thinnest;
        }
        // The boards show their plates (a board without one is drawn black).
        for (TInfoFurnitureNode *n : Info()->GetNodes())
            if (!n->IsGroup() && n->IsVisible() && !IsFitting(n)) {
                EXPECT_TRUE(QStringList({QStringLiteral("Дуб сонома 16 мм"), QStringLiteral("Белый 18 мм"), QStringLiteral("ДВП белый 4 мм")})
                                .contains(n->GetMaterialName(0)))
                    << n->GetName().toStdString() << ": " << n->GetMaterialName(0).toStdString();
            }
        if (std::string(c.product) == "Шкаф платяной 1000") Screenshot("cabinet-nominal-wardrobe.png");
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A catalogue cabinet comes with its fittings: a handle on every drawer and door, runners
// under every drawer, hinges on every door. They are objects of the project: saved, opened
// again and found on the same boards.
TEST_F(CabinetProducts, EachCabinetProductArrivesWithItsFittings)
{
    const struct {
        const char *product;
        int handles, runners, hingesAtLeast;
    } cases[] = {{"Тумба с полкой 600", 1, 0, 2},
                 {"Тумба с ящиками 400", 3, 6, 0},
                 {"Шкаф навесной 800", 2, 0, 4},
                 {"Шкаф платяной 1000", 2, 0, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        form->ClearProject();
        Drop(c.product);
        ASSERT_EQ(TopCount(), 1);
        const std::map<QString, int> fittings = Fittings();
        const auto count = [&](const char *name) {
            const auto it = fittings.find(QString::fromUtf8(name));
            return it == fittings.end() ? 0 : it->second;
        };
        EXPECT_EQ(count("Ручка скоба 128"), c.handles);
        EXPECT_EQ(count("Направляющая 400"), c.runners);
        EXPECT_GE(count("Петля накладная"), c.hingesAtLeast);
        if (c.hingesAtLeast == 0) {
            EXPECT_EQ(count("Петля накладная"), 0);
        }
        // Every fitting stands on the cabinet: within the boards' box, a handle's depth before it.
        const auto [lo, hi] = BoardsBox();
        for (TMasterFurniture *m : TMasterFurniture::Masters()) {
            if (m->FTree != Info()) continue;
            TInfoFurnitureNode *object = Info()->FindNode(m->FNodeKey);
            ASSERT_NE(object, nullptr) << m->FName.toStdString();
            D3DVECTOR a, b;
            object->GetBounds(a, b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, nullptr, false);
            const float margin = 0.04f;
            EXPECT_TRUE(a.x >= lo.x - margin && b.x <= hi.x + margin && a.y >= lo.y - margin && b.y <= hi.y + margin &&
                        a.z >= lo.z - margin && b.z <= hi.z + margin)
                << m->FName.toStdString() << " at " << a.x << " " << a.y << " " << a.z << " .. " << b.x << " " << b.y << " " << b.z
                << ", the boards " << lo.x << " " << lo.y << " " << lo.z << " .. " << hi.x << " " << hi.y << " " << hi.z;
        }
        Screenshot(QStringLiteral("fittings-%1.png").arg(QString::fromUtf8(c.product).replace(QLatin1Char(' '), QLatin1Char('-'))));
        const QString file = root.filePath(QStringLiteral("fittings.3di"));
        ASSERT_TRUE(form->SaveProjectFile(file));
        form->ClearProject();
        EXPECT_TRUE(Fittings().empty());
        ASSERT_TRUE(form->OpenProject(file));
        EXPECT_EQ(Fittings(), fittings);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The drawers' bottoms are hardboard, as the cabinets' backs.
TEST_F(CabinetProducts, DrawerBottomsAndBacksAreHardboard)
{
    Drop("Тумба с ящиками 400");
    ASSERT_EQ(TopCount(), 1);
    int bottoms = 0;
    for (TInfoFurnitureNode *n : Info()->GetNodes()) {
        if (n->IsGroup() || !n->IsVisible()) continue;
        const bool hardboard = n->GetName() == QStringLiteral("Дно ящика") || n->GetName() == QStringLiteral("Стенка задняя");
        if (!hardboard) continue;
        bottoms += n->GetName() == QStringLiteral("Дно ящика");
        EXPECT_EQ(n->GetMaterialName(0), QStringLiteral("ДВП белый 4 мм")) << n->GetName().toStdString();
    }
    EXPECT_EQ(bottoms, 3);
}

// Each product's picture in the catalogue is drawn from that product's boards as they arrive in
// the project: of the products' own drawings, its own is the nearest; no two share a picture.
TEST_F(CabinetProducts, EachCabinetProductsPictureShowsThatProduct)
{
    const char *products[] = {"Тумба с полкой 600", "Тумба с ящиками 400", "Шкаф навесной 800", "Шкаф платяной 1000"};
    std::vector<QImage> stored, shown;
    for (const char *product : products) {
        SCOPED_TRACE(product);
        QImage picture;
        for (TDBRowObjectProduct *row : Objects::ObjectDatabases()->DBTableObjectProducts->Rows)
            if (row->GetName() == QString::fromUtf8(product)) row->GetPreview(picture);
        ASSERT_FALSE(picture.isNull());
        form->ClearProject();
        Drop(product);
        ASSERT_EQ(TopCount(), 1);
        stored.push_back(picture.convertToFormat(QImage::Format_RGB32));
        shown.push_back(Objects::ProductThumbnail(Objects::VisibleParts(*form->FurnitureTree()), true).convertToFormat(QImage::Format_RGB32));
        ASSERT_EQ(shown.back().size(), stored.back().size());
        if (qEnvironmentVariableIsSet("NK3D_KEEP_SHOTS")) {
            stored.back().save(QStringLiteral("/tmp/picture-stored-%1.png").arg(stored.size()));
            shown.back().save(QStringLiteral("/tmp/picture-shown-%1.png").arg(shown.size()));
        }
    }
    // Pixels whose colours differ clearly.
    const auto differing = [](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
            }
        return n;
    };
    for (std::size_t i = 0; i < stored.size(); ++i)
        for (std::size_t j = 0; j < shown.size(); ++j) {
            if (i == j) continue;
            EXPECT_NE(stored[i], stored[j]) << products[i] << " / " << products[j];
            EXPECT_LT(differing(stored[i], shown[i]), differing(stored[i], shown[j])) << products[i] << " looks like " << products[j];
        }
}

}
