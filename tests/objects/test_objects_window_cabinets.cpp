// The cabinet products of the default catalogue in the running main window: a cabinet dropped
// from "Корпусная мебель" arrives as plain boards with their joints, in one undo step, and
// the project keeps the boards through a save and a reopen.
#include "TestPaths.h"
#include "ObjectsWindowFixture.h"

#include "cupboard/TCupboard.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <algorithm>
#include <array>

using namespace Objects;

namespace test_objects_window_cabinets {

class CabinetProducts : public ObjectsWindow {
protected:
    TInfoFurnitureTree *Info() { return InfoFurniture::FindInfoTree(form->FurnitureTree()); }
    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (TInfoFurnitureNode *n : Info()->GetNodes()) names.push_back(n->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Count(const char *name)
    {
        const std::vector<QString> names = Names();
        return static_cast<int>(std::count(names.begin(), names.end(), QString::fromUtf8(name)));
    }
    void Drop(const char *product)
    {
        if (!Browser() || !Browser()->isVisible()) {
            Command("BtnRoomCatalogue")->trigger();
            QApplication::processEvents();
        }
        if (!ItemNamed(QString::fromUtf8(product))) OpenFolder(QStringLiteral("Корпусная мебель"));
        PressProduct(QString::fromUtf8(product));
        ASSERT_TRUE(Browser()->PendingProduct);
        const QPoint centre = View()->geometry().center();
        ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseMove, centre + QPoint(10, 5), Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseButtonPress, centre + QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The world boxes of the visible boards, by board name.
    std::vector<std::pair<QString, std::array<D3DVECTOR, 2>>> Boards()
    {
        std::vector<std::pair<QString, std::array<D3DVECTOR, 2>>> boards;
        for (TInfoFurnitureNode *n : Info()->GetNodes()) {
            if (n->IsGroup() || !n->IsVisible()) continue;
            D3DVECTOR lo, hi;
            n->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, nullptr, false);
            boards.push_back({n->GetName(), {lo, hi}});
        }
        return boards;
    }
};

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
// two sections leave the partition between them shared.
TEST_F(CabinetProducts, TheFrontsOfACabinetStandSideBySide)
{
    const struct {
        const char *product;
        float width;
        bool halves;
    } cases[] = {{"Шкаф навесной 800", 0.8f, true}, {"Шкаф платяной 1000", 1.0f, false}};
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
        if (c.halves) { EXPECT_NEAR(left, right, 0.0005f); }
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
        D3DVECTOR lo = boards[0].second[0], hi = boards[0].second[1];
        for (const auto &[name, box] : boards) {
            lo = {std::min(lo.x, box[0].x), std::min(lo.y, box[0].y), std::min(lo.z, box[0].z)};
            hi = {std::max(hi.x, box[1].x), std::max(hi.y, box[1].y), std::max(hi.z, box[1].z)};
        }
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
            if (!n->IsGroup() && n->IsVisible()) {
                EXPECT_TRUE(QStringList({QStringLiteral("Дуб сонома 16 мм"), QStringLiteral("Белый 18 мм"), QStringLiteral("ДВП белый 4 мм")})
                                .contains(n->GetMaterialName(0)))
                    << n->GetName().toStdString() << ": " << n->GetMaterialName(0).toStdString();
            }
        if (std::string(c.product) == "Шкаф платяной 1000") Screenshot("cabinet-nominal-wardrobe.png");
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}
