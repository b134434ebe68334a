// The cabinet products of the default catalogue in the running main window: a cabinet dropped
// from "Корпусная мебель" arrives as plain boards with their joints, in one undo step, and
// the project keeps the boards through a save and a reopen.
#include "TestPaths.h"
#include "ObjectsWindowFixture.h"

#include "cupboard/TCupboard.h"
#include "fittings/MasterFurniture.h"
#include "objects/ObjectDatabases.h"
#include "objects/ProductPicture.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ProjectDocument.h"
#include "pricing/ui/CompositionTab.h"
#include "pricing/ui/PriceTables.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "controls/ui/FloatEdit.h"

#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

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
    // The box of all visible boards.
    std::pair<D3DVECTOR, D3DVECTOR> BoardsBox()
    {
        D3DVECTOR lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto &[name, box] : Boards()) {
            lo = {std::min(lo.x, box[0].x), std::min(lo.y, box[0].y), std::min(lo.z, box[0].z)};
            hi = {std::max(hi.x, box[1].x), std::max(hi.y, box[1].y), std::max(hi.z, box[1].z)};
        }
        return {lo, hi};
    }
    // The fittings of the project by name: how many of each.
    std::map<QString, int> Fittings()
    {
        std::map<QString, int> names;
        for (TMasterFurniture *m : TMasterFurniture::Masters())
            if (m->FTree == Info()) ++names[m->FName];
        return names;
    }
    // Whether the node is a fitting or a part of one.
    bool IsFitting(TInfoFurnitureNode *n)
    {
        for (TMasterFurniture *m : TMasterFurniture::Masters())
            if (m->FTree == Info())
                for (TInfoFurnitureNode *up = n; up; up = up->GetParent())
                    if (up->GetKey() == m->FNodeKey) return true;
        return false;
    }
    // The world boxes of the visible boards, by board name (fittings are no boards).
    std::vector<std::pair<QString, std::array<D3DVECTOR, 2>>> Boards()
    {
        std::vector<std::pair<QString, std::array<D3DVECTOR, 2>>> boards;
        for (TInfoFurnitureNode *n : Info()->GetNodes()) {
            if (n->IsGroup() || !n->IsVisible() || IsFitting(n)) continue;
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


namespace cabinet_prices {
// A fitting line of the price dialog's "Фурнитура": article, count, unit and price by name.
struct TShownFitting {
    QString Article, Count, Unit, Cost;
    bool operator==(const TShownFitting &) const = default;
};
void PrintTo(const TShownFitting &f, std::ostream *out)
{
    *out << (f.Article + QLatin1Char('/') + f.Count + QLatin1Char('/') + f.Unit + QLatin1Char('/') + f.Cost).toStdString();
}
std::map<QString, TShownFitting> ShownFittings(QTableView *grid)
{
    std::map<QString, TShownFitting> shown;
    const auto cell = [grid](int r, int c) { return grid->model()->index(r, c).data().toString(); };
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        EXPECT_EQ(shown.count(cell(r, 1)), 0u) << "one line a fitting over the project: " << cell(r, 1).toStdString();
        shown[cell(r, 1)] = {cell(r, 0), cell(r, 2), cell(r, 3), cell(r, 4)};
    }
    return shown;
}

// The program's materials catalogue open too: the fittings' rows give the prices.
class CabinetPrices : public test_objects_window_cabinets::CabinetProducts {
protected:
    void SetUp() override
    {
        CabinetProducts::SetUp();
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
    }
    void TearDown() override
    {
        CabinetProducts::TearDown();
        Catalogue::CloseCatalogueDatabases();
    }
};
}
using cabinet_prices::CabinetPrices;

// "Заказ" > "Спецификация" over two catalogue cabinets lists the fittings placed on them, with
// the catalogue's article and price and as many as the project holds; the total stays the
// objects' (and the items') own. Saved, opened again, with an accompanying item beside them:
// the same fittings, the item alone among the accompanying items, the same total. A cabinet
// deleted after the dialog was closed takes its fittings out of the next saved project too.
TEST_F(CabinetPrices, ThePriceDialogListsTheCabinetsFittingsThroughSaveAndReopen)
{
    using cabinet_prices::TShownFitting;
    Drop("Тумба с ящиками 400");
    Drop("Шкаф навесной 800");
    ASSERT_EQ(TopCount(), 2);
    const std::map<QString, int> placed = Fittings();
    const auto count = [&](const char *name) {
        const auto it = placed.find(QString::fromUtf8(name));
        return it == placed.end() ? 0 : it->second;
    };
    ASSERT_EQ(count("Ручка скоба 128"), 5);
    ASSERT_EQ(count("Направляющая 400"), 6);
    ASSERT_GE(count("Петля накладная"), 4);
    const std::map<QString, TShownFitting> expected{
        {QStringLiteral("Ручка скоба 128"), {QStringLiteral("Р-128"), QStringLiteral("5"), QStringLiteral("шт"), QStringLiteral("120")}},
        {QStringLiteral("Направляющая 400"), {QStringLiteral("Н-400"), QStringLiteral("6"), QStringLiteral("шт"), QStringLiteral("170")}},
        {QStringLiteral("Петля накладная"),
         {QStringLiteral("П-110"), QString::number(count("Петля накладная")), QStringLiteral("шт"), QStringLiteral("45")}}};

    // The dialog, its "Закрыть" pressed once `work` is done.
    const auto inPriceDialog = [&](const std::function<void(Pricing::TSimplePriceMakingDlg *)> &work) {
        bool ran = false;
        std::function<void()> poll = [&] {
            if (auto *dlg = qobject_cast<Pricing::TSimplePriceMakingDlg *>(QApplication::activeModalWidget())) {
                ran = true;
                work(dlg);
                dlg->CloseBtn->click();
                return;
            }
            QTimer::singleShot(20, poll);
        };
        QTimer::singleShot(0, poll);
        Command("mmaPrintReports")->trigger();
        EXPECT_TRUE(ran);
    };
    inPriceDialog([&](Pricing::TSimplePriceMakingDlg *dlg) {
        EXPECT_TRUE(dlg->FurnitureDBGrid->isVisible());
        EXPECT_EQ(cabinet_prices::ShownFittings(dlg->FurnitureDBGrid), expected);
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 7400 + 6100) << "the objects' prices alone";
        // An accompanying item beside them: "Добавить", the item ticked, 40 of it.
        dlg->ChooseAtts = [](std::vector<Pricing::TChosenAtt> &rows) {
            for (Pricing::TChosenAtt &r : rows) r.Ticked = r.Name == QStringLiteral("Конфирмат");
            return true;
        };
        dlg->Button2->click();
        ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
        dlg->MorvaAttsDBGrid->model()->setData(dlg->MorvaAttsDBGrid->model()->index(0, 2), QStringLiteral("40"));
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 13502);
    });
    const QString file = root.filePath(QStringLiteral("priced.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 2);
    inPriceDialog([&](Pricing::TSimplePriceMakingDlg *dlg) {
        EXPECT_EQ(cabinet_prices::ShownFittings(dlg->FurnitureDBGrid), expected);
        ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1) << "the fittings' saved lines are no items";
        EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->index(0, 1).data().toString(), QStringLiteral("Конфирмат"));
        EXPECT_EQ(dlg->MorvaAttsDBGrid->model()->index(0, 2).data().toString(), QStringLiteral("40"));
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 13502);
    });

    // The wall cabinet deleted after the dialog closed: saved and opened again, the dialog lists
    // the drawer unit's fittings alone and the item still once.
    form->FurnitureTree()->DeselectAll();
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout() && n->GetAbout()->m_Product.article == QStringLiteral("КН800")) form->FurnitureTree()->Select(n);
    form->DeleteMenuClick();
    ASSERT_EQ(TopCount(), 1);
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_TRUE(form->OpenProject(file));
    inPriceDialog([&](Pricing::TSimplePriceMakingDlg *dlg) {
        const std::map<QString, TShownFitting> drawers{
            {QStringLiteral("Ручка скоба 128"), {QStringLiteral("Р-128"), QStringLiteral("3"), QStringLiteral("шт"), QStringLiteral("120")}},
            {QStringLiteral("Направляющая 400"), {QStringLiteral("Н-400"), QStringLiteral("6"), QStringLiteral("шт"), QStringLiteral("170")}}};
        EXPECT_EQ(cabinet_prices::ShownFittings(dlg->FurnitureDBGrid), drawers);
        ASSERT_EQ(dlg->MorvaAttsDBGrid->model()->rowCount(), 1);
        EXPECT_DOUBLE_EQ(dlg->FloatEdit1->Value(), 7402);
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}
