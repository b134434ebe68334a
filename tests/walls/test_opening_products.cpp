// Windows, doors and plain openings made from products of the default objects catalogue: the
// opening a product gives (kind, sizes, model, name), the frame's rules for a dropped product,
// the explication's list of doors and windows, and opening models told from furniture.
#include "../engine/RecordingDevice.h"
#include "WallFixture.h"

#include "controls/ui/FloatEdit.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "walls/OpeningProducts.h"
#include "walls/RoomBuild.h"
#include "walls/WallScene.h"
#include "walls/ui/WallFrames.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

using namespace Objects;

namespace {
QApplication &App()
{
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

struct OpeningProducts : ::testing::Test, RecordedOneView {
    QTemporaryDir root;
    std::unique_ptr<TObjectDatabases> db;
    std::unique_ptr<CFurnitureTree> tree;
    TFakeTopView view;
    std::unique_ptr<CWallList> list;
    std::vector<Events::TLink> links;
    CFurnitureTree scratch;

    void SetUp() override
    {
        App();
        // The opening page registers the frame and leaf part names when it is made.
        RegisterStandardFillingNames();
        UndoRedo::CreateUndoStack(100);
        // A copy of the built default catalogue, so that nothing is written into the build.
        SeedDefaultObjects(DefaultObjectsFolder(), root.path());
        db = std::make_unique<TObjectDatabases>(root.path() + QStringLiteral("/DataBases/Objects"));
        db->Open();
        ASSERT_TRUE(CreateOneView({0, 0, 400, 300}));
        app->SelectView(0);
        tree = std::make_unique<CFurnitureTree>(app.get());
        list = std::make_unique<CWallList>(&view.services, 0.24f, 2.8f, false, 0);
        list->newWallsOnAllLevels = false;
        view.services.InsertObject = [](CFurnitureTree *t, const shkaf &object, uint32_t flags) { InsertObject(t, &object, flags); };
        links = ConnectWallScene(*list, tree.get());
        BuildRectRoom(*list, 4, 3, 2.8f, 0.24f);
    }
    void TearDown() override
    {
        links.clear();
        list.reset();
        tree.reset();
        db.reset();
        UndoRedo::ClearUndo();
    }
    TDBRowObjectProduct *ProductNamed(const QString &name)
    {
        for (TDBRowObjectProduct *p : db->DBTableObjectProducts->Rows)
            if (p->GetName() == name) return p;
        return nullptr;
    }
    // The product read into a scene without engine, as the main window takes it.
    CFurnitureNode *Built(TDBRowObjectProduct *p)
    {
        const int index = InsertToScene(*p, &scratch, 1);
        return TopLevelNode(&scratch, index);
    }
    TOpeningProduct Info(TDBRowObjectProduct *p, CFurnitureNode *node)
    {
        TOpeningProduct info;
        info.Name = node->GetAbout()->m_Product.name;
        info.CatalogueType = p->GetCatalogueType();
        int32_t w = 0, h = 0, d = 0;
        p->GetSizes(w, h, d);
        info.Width = w, info.Height = h;
        info.HeightAboveFloor = p->HeightAboveFloor;
        return info;
    }
    // The box of every part: min x, y, z, max x, y, z.
    static std::array<float, 6> Box(const shkaf &model)
    {
        std::array<float, 6> all{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
        for (int p = 0; p <= model.NumFurn(); ++p) {
            float b[6];
            model.GetPartBounds(p, b);
            for (int k = 0; k < 3; ++k) all[k] = std::min(all[k], b[k]), all[k + 3] = std::max(all[k + 3], b[k + 3]);
        }
        return all;
    }
    // The opening dropped into a wall: its model node comes with the next build.
    CHole2D *Drop(std::unique_ptr<CHole2D> o, int wall, float offset)
    {
        if (!o) return nullptr;
        o->WallIndex = wall;
        o->Offset = offset;
        o->Pending = o->Placing = false;
        CHole2D *raw = o.get();
        list->openings.push_back(std::move(o));
        view.services.Build3D();
        return raw;
    }
};
}

TEST_F(OpeningProducts, CatalogueTypesGiveTheirOpeningKinds)
{
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {5, -1}, {7, -1}, {-1, -1}};
    for (const auto &[type, kind] : cases) EXPECT_EQ(OpeningKindOfCatalogueType(type), kind) << type;
}

TEST_F(OpeningProducts, EachOpeningProductOfTheDefaultCatalogueMakesItsOpening)
{
    struct TCase {
        const char *Name;
        int Type, Kind, Shutters;
        float Width, Height, Sill;
        bool Handle;
    } cases[] = {
        {"Окно 600x1400", 2, 1, 1, 0.6f, 1.4f, 0.85f, false},
        {"Окно 1200x1400", 2, 1, 2, 1.2f, 1.4f, 0.85f, false},
        {"Дверь 900", 3, 2, 1, 0.9f, 2.1f, 0, true},
        {"Проем 900", 1, 0, 0, 0.9f, 2.1f, 0, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDBRowObjectProduct *p = ProductNamed(QString::fromUtf8(c.Name));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetCatalogueType(), c.Type);
        EXPECT_NEAR(p->HeightAboveFloor, c.Sill * 1000, 1e-6);
        CFurnitureNode *node = Built(p);
        ASSERT_TRUE(node);
        std::unique_ptr<CHole2D> o = MakeProductOpening(*list, scratch, node, QString::fromUtf8(c.Name), c.Kind, c.Width, c.Height, c.Sill);
        ASSERT_TRUE(o) << view.lastMessage.toStdString();
        EXPECT_EQ(view.messages, 0) << view.lastMessage.toStdString();
        EXPECT_EQ(o->Kind, c.Kind);
        EXPECT_EQ(o->ModelPart, c.Shutters);
        EXPECT_NEAR(o->Width, c.Width, 1e-5);
        EXPECT_NEAR(o->GetHeight(), c.Height, 1e-4);
        // The wall is cut by the frame's outline, as wide as the opening.
        if (c.Kind != 0) {
            ASSERT_FALSE(o->Outline.empty());
            const auto [lo, hi] = std::minmax_element(o->Outline.begin(), o->Outline.end(), [](FPOINT a, FPOINT b) { return a.x < b.x; });
            EXPECT_NEAR(hi->x - lo->x, c.Width, 1e-4);
        }
        EXPECT_EQ(o->ProductName, QString::fromUtf8(c.Name));
        ASSERT_TRUE(o->Model);
        const auto box = Box(*o->Model);
        EXPECT_NEAR(box[0], 0, 1e-5);
        EXPECT_NEAR(box[3] - box[0], c.Width, 1e-4);
        EXPECT_NEAR(box[4] - box[1], c.Height, 1e-4);
        bool handle = false;
        for (const Obj &part : o->Model->parts) {
            QString digits;
            handle |= IsAccessoryPart(SplitTrailingNumber(part.name, digits)) && digits == QStringLiteral("1");
        }
        EXPECT_EQ(handle, c.Handle);
        // The catalogue's material names come with it: the frame's is white.
        const int frame = FindBoxPart(o->Model.get());
        if (c.Kind != 0) {
            ASSERT_GE(frame, 0);
            EXPECT_EQ(o->Model->parts[std::size_t(frame)].materials[0].name, QStringLiteral("Белый"));
        }
        RemovePlanNode(&scratch, node);
    }
}

TEST_F(OpeningProducts, AProductSizedOtherwiseKeepsItsDepthAndAnUnsuitedModelIsRefused)
{
    TDBRowObjectProduct *p = ProductNamed(QStringLiteral("Окно 1200x1400"));
    ASSERT_TRUE(p);
    CFurnitureNode *node = Built(p);
    std::unique_ptr<CHole2D> o = MakeProductOpening(*list, scratch, node, {}, 1, 1.0f, 1.2f, 0.9f);
    ASSERT_TRUE(o);
    const auto box = Box(*o->Model);
    EXPECT_NEAR(box[3] - box[0], 1.0f, 1e-4);
    EXPECT_NEAR(box[4] - box[1], 1.2f, 1e-4);
    EXPECT_NEAR(box[5] - box[2], 0.08f, 1e-4);  // across the wall as it was
    // A table is no door: no frame part to cut the wall with.
    CFurnitureNode *table = Built(ProductNamed(QStringLiteral("Стол письменный")));
    EXPECT_FALSE(MakeProductOpening(*list, scratch, table, {}, 2, 0.9f, 2.1f, 0));
    EXPECT_EQ(view.lastMessage, CHole2D::RefusedModelText(2));
    EXPECT_FALSE(MakeProductOpening(*list, scratch, node, {}, 1, 0.005f, 1.2f, 0));
    EXPECT_FALSE(MakeProductOpening(*list, scratch, nullptr, {}, 1, 1.0f, 1.2f, 0));
}

TEST_F(OpeningProducts, TheFrameTakesTheProductsSizesAndTheDoorsStandOnTheFloor)
{
    TOpeningFrame frame(*list);
    frame.SillEdit->WriteValue(500);
    struct TCase {
        const char *Name;
        double HeightAboveFloor;  // the product's, replaced for the case
        int HoleTypeBefore, Kind;
        double Sill;  // the edit after the drop, millimetres
        float ModelSill;
    } cases[] = {
        {"Окно 1200x1400", 850, 0, 1, 850, 0.85f},
        // No height above the floor: the top 1 mm under the walls' height.
        {"Окно 1200x1400", -1, 0, 1, 2800 - 1400 - 1, 1.399f},
        // A door stands on the floor whatever the edit shows.
        {"Дверь 900", 300, 0, 2, 300, 0},
        {"Дверь 900", 0, 3, 3, 0, 0},
        {"Проем 900", 0, 2, 0, 0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.HeightAboveFloor));
        TDBRowObjectProduct *p = ProductNamed(QString::fromUtf8(c.Name));
        ASSERT_TRUE(p);
        CFurnitureNode *node = Built(p);
        TOpeningProduct info = Info(p, node);
        info.HeightAboveFloor = c.HeightAboveFloor;
        frame.HoleType->setCurrentIndex(c.HoleTypeBefore);
        std::unique_ptr<CHole2D> o = frame.MakeCatalogueOpening(scratch, node, info);
        RemovePlanNode(&scratch, node);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Kind, c.Kind);
        EXPECT_NEAR(frame.WidthEdit->Value(), info.Width, 1e-9);
        EXPECT_NEAR(frame.HeightEdit->Value(), info.Height, 1e-9);
        EXPECT_NEAR(frame.SillEdit->Value(), c.Sill, 1e-9);
        EXPECT_NEAR(o->FloorHeight, c.ModelSill, 1e-5);
        EXPECT_TRUE(o->Pending && o->Placing);
        EXPECT_TRUE(frame.InsertMode());
        // The list reads plain opening, door, window, sliding door; both doors show "Дверь".
        EXPECT_EQ(frame.HoleType->currentIndex(), c.Kind == 0 ? 0 : c.Kind == 1 ? 2 : 1);
        EXPECT_EQ(o->ProductName, QString::fromUtf8(c.Name));
    }
    // A product of a furniture folder is left to the objects catalogue.
    TDBRowObjectProduct *chair = ProductNamed(QStringLiteral("Стул"));
    CFurnitureNode *node = Built(chair);
    EXPECT_FALSE(frame.MakeCatalogueOpening(scratch, node, Info(chair, node)));
}

TEST_F(OpeningProducts, TheExplicationCountsEqualWindowsAndDoorsAndLeavesPlainOpeningsOut)
{
    auto make = [&](const char *name, int kind, float w, float h, float sill) {
        CFurnitureNode *node = Built(ProductNamed(QString::fromUtf8(name)));
        std::unique_ptr<CHole2D> o = MakeProductOpening(*list, scratch, node, QString::fromUtf8(name), kind, w, h, sill);
        RemovePlanNode(&scratch, node);
        return o;
    };
    ASSERT_TRUE(Drop(make("Окно 1200x1400", 1, 1.2f, 1.4f, 0.85f), 0, 0.5f));
    ASSERT_TRUE(Drop(make("Окно 1200x1400", 1, 1.2f, 1.4f, 0.85f), 0, 2.2f));
    ASSERT_TRUE(Drop(make("Дверь 900", 2, 0.9f, 2.1f, 0), 1, 1.0f));
    ASSERT_TRUE(Drop(make("Проем 900", 0, 0.9f, 2.1f, 0), 2, 1.0f));
    // The same window made narrower is a line of its own.
    ASSERT_TRUE(Drop(make("Окно 1200x1400", 1, 1.0f, 1.4f, 0.85f), 3, 1.0f));
    ASSERT_EQ(list->openings.size(), 5u);
    for (const auto &o : list->openings) {
        ASSERT_GE(o->WallIndex, 0);
        // Windows and doors stand in the scene; a plain opening is only cut.
        if (o->Kind != 0) { ASSERT_TRUE(o->NodeKey && tree->FindNodeByKey(int32_t(o->NodeKey))); }
    }
    const auto exists = [&](uint32_t key) { return tree->FindNodeByKey(int32_t(key)) != nullptr; };
    const std::vector<HoleInfo> lines = CollectHoleInfo(*list, exists);
    ASSERT_EQ(lines.size(), 3u);
    const HoleInfo expected[] = {{QStringLiteral("Окно"), "1400", "240", "1200", QStringLiteral("Окно 1200x1400"), 2},
                                 {QStringLiteral("Дверь"), "2100", "240", "900", QStringLiteral("Дверь 900"), 1},
                                 {QStringLiteral("Окно"), "1400", "240", "1000", QStringLiteral("Окно 1200x1400"), 1}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].SameAs(expected[i])) << lines[i].Kind.toStdString() << " " << lines[i].Height.toStdString() << " "
                                                  << lines[i].Thickness.toStdString() << " " << lines[i].Width.toStdString();
        EXPECT_EQ(lines[i].Count, expected[i].Count);
    }
    // Undo and redo keep the product names, which the stored record has no place for.
    list->BeginEditGroup(UndoRoomsAndOpenings, QStringLiteral("test"));
    list->openings.erase(list->openings.begin() + 2);
    list->EndEditGroup();
    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(list->openings.size(), 5u);
    EXPECT_EQ(list->openings[2]->ProductName, QStringLiteral("Дверь 900"));
    EXPECT_EQ(list->openings[0]->ProductName, QStringLiteral("Окно 1200x1400"));
    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(list->openings[2]->ProductName, QStringLiteral("Дверь 900"));
    view.services.Build3D();
    // Openings whose model is not in the scene are not listed.
    EXPECT_TRUE(CollectHoleInfo(*list, [](uint32_t) { return false; }).empty());

    // A model's leaf belongs to an opening; the walls' object and furniture do not.
    CFurnitureNode *model = tree->FindNodeByKey(int32_t(list->openings[2]->NodeKey));
    CFurnitureNode *leaf = model;
    while (leaf && !leaf->IsChild()) leaf = leaf->GetChild();
    EXPECT_TRUE(IsOpeningModel(*list, *tree, model));
    EXPECT_TRUE(IsOpeningModel(*list, *tree, leaf));
    EXPECT_FALSE(IsOpeningModel(*list, *tree, tree->FindNodeByKey(list->wallsNodeKey)));
    EXPECT_FALSE(IsOpeningModel(*list, *tree, TopLevelNode(tree.get(), InsertToScene(*ProductNamed(QStringLiteral("Стул")), tree.get(), 1))));
    EXPECT_FALSE(IsOpeningModel(*list, *tree, nullptr));
}
