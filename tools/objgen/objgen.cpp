// objgen: builds the default objects catalogue. Every product is made here from a readable
// parametric source (boxes, cylinders, extruded outlines); the tool writes its 3DS model, stores
// its model stream and a 110 x 110 picture, and fills folders, sizes, execution variants and
// the catalogue's bookmark file.
//
//   objgen OUTPUT_FOLDER [MATERIALS_FOLDER]
//
// OUTPUT_FOLDER receives DataBases/Objects/{Objects,Anchors}.sqlite, Models/*.3ds and
// catalogue.ini. With MATERIALS_FOLDER (the materials catalogue catgen built) the cabinet
// products are made too: real cabinets with their interiors, stored with their information
// tree, so that an inserted one becomes boards with joints.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "files3ds/Writer3DS.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "cupboard/Shapes/Masters.h"
#include "framework/IniFile.h"
#include "objects/ObjectDatabases.h"
#include "objects/ProductModel.h"
#include "objects/ProductPicture.h"
#include "objects/ProductShapes.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "walls/OpeningModels.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

using namespace Objects;

namespace {

// Material names the shipped materials catalogue holds.
const QString kBody = QStringLiteral("Дуб сонома"), kFront = QStringLiteral("Белый"), kTop = QStringLiteral("Гранит серый"),
              kMetal = QStringLiteral("Серый"), kDark = QStringLiteral("Графит"), kFabric = QStringLiteral("Бежевый"),
              kWood = QStringLiteral("Бук"), kGlass = QStringLiteral("Синий"), kWallWhite = QStringLiteral("Стена белая");

struct TSpec {
    QString Name, Article;
    float W, H, D; // millimetres: width (X), height (Y), depth (Z)
    double HeightAboveFloor = 0;
    double Price = 0;
    std::function<void(shkaf &, float w, float h, float d)> Build;
    bool Priced = false; // types and colour pairs with prices
    // Stored as one leaf, not a group: the cornice tool stretches and mitres the leaf it copies.
    bool Leaf = false;
};

struct TFolderSpec {
    QString Name;
    int Type;
    std::vector<TSpec> Products;
    int Parent = -1;   // index of the parent folder among the folders made before it
    QString Bookmark{};  // the catalogue.ini bookmark that names the folder
};

D3DVECTOR P(float x, float y, float z) { return D3DVECTOR{x, y, z}; }

// Kitchen carcass: sides, bottom, top rail, back; a front per execution type (parts named after
// the types) and a plinth recess.
void BaseUnit(shkaf &o, float w, float h, float d)
{
    const float t = 0.016f, plinth = 0.1f;
    AddBox(o, P(0, plinth, 0), P(t, h, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(w - t, plinth, 0), P(w, h, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(t, plinth, 0), P(w - t, plinth + t, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(t, h - t, 0), P(w - t, h, 0.1f), "Корпус", kBody);
    AddBox(o, P(t, plinth, 0), P(w - t, h, 0.004f), "Корпус", kBody);
    AddBox(o, P(0.002f, plinth + 0.002f, d - 0.02f), P(w - 0.002f, h - 0.002f, d), "Классик", kFront);
    AddBox(o, P(0.002f, plinth + 0.002f, d - 0.019f), P(w - 0.002f, h - 0.002f, d - 0.001f), "Модерн", kFront);
    AddBox(o, P(0.04f, 0, d - 0.07f), P(w - 0.04f, plinth, d - 0.05f), "Ножки", kDark);
}

void WallUnit(shkaf &o, float w, float h, float d)
{
    const float t = 0.016f;
    AddBox(o, P(0, 0, 0), P(t, h, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(w - t, 0, 0), P(w, h, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(t, 0, 0), P(w - t, t, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(t, h - t, 0), P(w - t, h, d - 0.02f), "Корпус", kBody);
    AddBox(o, P(t, 0, 0), P(w - t, h, 0.004f), "Корпус", kBody);
    AddBox(o, P(0.002f, 0.002f, d - 0.02f), P(w - 0.002f, h - 0.002f, d), "Классик", kFront);
    AddBox(o, P(0.002f, 0.002f, d - 0.019f), P(w - 0.002f, h - 0.002f, d - 0.001f), "Модерн", kFront);
}

void Slab(shkaf &o, float w, float h, float d, const QString &part, const QString &material)
{
    AddBox(o, P(0, 0, 0), P(w, h, d), part, material);
}

void Sink(shkaf &o, float w, float h, float d)
{
    AddBox(o, P(0, h - 0.01f, 0), P(w, h, d), "Мойка", kMetal);
    AddBox(o, P(w * 0.15f, 0, d * 0.15f), P(w * 0.85f, h - 0.01f, d * 0.85f), "Чаша", kMetal);
    AddCylinder(o, P(w * 0.5f, h, d * 0.1f), 0.015f, 0.25f, 12, "Смеситель", kMetal);
}

void Hob(shkaf &o, float w, float h, float d)
{
    AddBox(o, P(0, 0, 0), P(w, h, d), "Панель", kDark);
    for (int i = 0; i < 4; ++i)
        AddCylinder(o, P(w * (0.28f + 0.44f * (i % 2)), h, d * (0.28f + 0.44f * (i / 2))), std::min(w, d) * 0.15f, 0.002f,
                    20, "Конфорка", kMetal);
}

void Table(shkaf &o, float w, float h, float d)
{
    AddBox(o, P(0, h - 0.03f, 0), P(w, h, d), "Столешница", kWood);
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 ? w - 0.08f : 0.03f, z = i / 2 ? d - 0.08f : 0.03f;
        AddBox(o, P(x, 0, z), P(x + 0.05f, h - 0.03f, z + 0.05f), "Ножки", kWood);
    }
}

void RoundTable(shkaf &o, float w, float h, float)
{
    AddCylinder(o, P(w / 2, h - 0.03f, w / 2), w / 2, 0.03f, 40, "Столешница", kWood);
    AddCylinder(o, P(w / 2, 0.02f, w / 2), 0.04f, h - 0.05f, 16, "Опора", kWood);
    AddCylinder(o, P(w / 2, 0, w / 2), w * 0.25f, 0.02f, 24, "Основание", kWood);
}

void Chair(shkaf &o, float w, float h, float d)
{
    const float seat = 0.45f;
    AddBox(o, P(0, seat - 0.04f, 0), P(w, seat, d), "Сиденье", kWood);
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 ? w - 0.04f : 0, z = i / 2 ? d - 0.04f : 0;
        AddBox(o, P(x, 0, z), P(x + 0.04f, seat - 0.04f, z + 0.04f), "Ножки", kWood);
    }
    AddBox(o, P(0, seat, 0), P(w, h, 0.03f), "Спинка", kWood);
}

void Stool(shkaf &o, float w, float h, float)
{
    AddCylinder(o, P(w / 2, h - 0.04f, w / 2), w / 2, 0.04f, 24, "Сиденье", kWood);
    for (int i = 0; i < 3; ++i) {
        const double a = 2 * M_PI * i / 3;
        AddCylinder(o, P(w / 2 + float(std::cos(a)) * w * 0.35f, 0, w / 2 + float(std::sin(a)) * w * 0.35f), 0.015f,
                    h - 0.04f, 8, "Ножки", kWood);
    }
}

void Bed(shkaf &o, float w, float h, float d)
{
    AddBox(o, P(0, 0.1f, 0), P(w, 0.35f, d), "Основание", kWood);
    AddBox(o, P(0.03f, 0.35f, 0.03f), P(w - 0.03f, 0.55f, d - 0.03f), "Матрас", kFabric);
    AddBox(o, P(0, 0, 0), P(w, h, 0.06f), "Изголовье", kWood);
    AddBox(o, P(0.05f, 0, d - 0.1f), P(w - 0.05f, 0.1f, d - 0.05f), "Опора", kDark);
}

void Wardrobe(shkaf &o, float w, float h, float d)
{
    AddBox(o, P(0, 0, 0), P(w, h, d - 0.02f), "Корпус", kBody);
    const int doors = std::max(1, int(std::lround(w / 0.5f)));
    for (int i = 0; i < doors; ++i)
        AddBox(o, P(w * i / doors + 0.002f, 0.002f, d - 0.02f), P(w * (i + 1) / doors - 0.002f, h - 0.002f, d), "Фасад", kFront);
}

void Sofa(shkaf &o, float w, float h, float d)
{
    AddBox(o, P(0.15f, 0.1f, 0.2f), P(w - 0.15f, 0.45f, d), "Сиденье", kFabric);
    AddBox(o, P(0, 0.1f, 0), P(w, h, 0.2f), "Спинка", kFabric);
    AddBox(o, P(0, 0.1f, 0.2f), P(0.15f, 0.65f, d), "Подлокотник", kFabric);
    AddBox(o, P(w - 0.15f, 0.1f, 0.2f), P(w, 0.65f, d), "Подлокотник", kFabric);
    AddBox(o, P(0.05f, 0, 0.05f), P(w - 0.05f, 0.1f, d - 0.05f), "Опора", kDark);
}

void Shelving(shkaf &o, float w, float h, float d)
{
    const float t = 0.018f;
    AddBox(o, P(0, 0, 0), P(t, h, d), "Стойка", kBody);
    AddBox(o, P(w - t, 0, 0), P(w, h, d), "Стойка", kBody);
    const int shelves = std::max(2, int(h / 0.35f));
    for (int i = 0; i <= shelves; ++i) {
        const float y = std::min(h - t, (h - t) * i / shelves);
        AddBox(o, P(t, y, 0), P(w - t, y + t, d), "Полка", kBody);
    }
}

// A profile outline drawn in the Z-Y plane, extruded along X over the length.
void ProfileAlongX(shkaf &o, const std::vector<QPointF> &outline, float length, const QString &part, const QString &material)
{
    shkaf profile;
    AddExtrusion(profile, outline, 0, length, part, material);
    for (Obj &p : profile.parts)
        for (ObjVertex &v : p.vertices) {
            const float x = v.x, y = v.y, z = v.z;
            v.x = z, v.y = y, v.z = x;
            const float nx = v.nx, nz = v.nz;
            v.nx = nz, v.nz = nx;
        }
    for (Obj &p : profile.parts) o.parts.push_back(p);
    o.ApplyMaterialNames();
}

void Plinth(shkaf &o, float w, float h, float d)
{
    // An L-shaped profile along X.
    ProfileAlongX(o,
                  {{0, 0}, {double(d), 0}, {double(d), double(h)}, {double(d) - 0.016, double(h)}, {double(d) - 0.016, 0.016}, {0, 0.016}},
                  w, "Цоколь", kDark);
}

// Cornices laid along furniture tops: the profile stands on the top, its back (z = 0) on the
// top's edge and its face leaning out over the fronts. The piece is named "Карниз" so that a
// cornice never gets a cornice of its own.
void Cornice(shkaf &o, float w, float h, float d, int shape)
{
    const double H = h, D = d;
    std::vector<QPointF> outline;
    if (shape == 0) // a plain bevelled board
        outline = {{0, 0}, {D * 0.4, 0}, {D, H * 0.6}, {D, H}, {0, H}};
    else if (shape == 1) // a stepped crown moulding
        outline = {{0, 0}, {D * 0.25, 0}, {D * 0.25, H * 0.2}, {D * 0.5, H * 0.2}, {D * 0.5, H * 0.45}, {D * 0.75, H * 0.45},
                   {D * 0.75, H * 0.7}, {D, H * 0.7}, {D, H}, {0, H}};
    else // a flat upright strip
        outline = {{0, 0}, {D, 0}, {D, H}, {0, H}};
    ProfileAlongX(o, outline, w, "Карниз", shape == 2 ? kFront : kWood);
}

// Windows, doors and plain openings: the walls' own opening models (a frame "BOX" with its
// leaves "SHUTTER1", "SHUTTER2") dressed in catalogue materials; a door's leaf has a handle
// ("FURNIT1", turning with its leaf).
void Opening(shkaf &o, float w, float h, float, int kind)
{
    const std::unique_ptr<shkaf> model = MakeOpeningModel(kind, w, h);
    if (!model) return;
    o = *model;
    for (Obj &part : o.parts)
        for (fmat &group : part.materials) {
            if (group.name == QStringLiteral("matOpeningFrame")) group.name = kFront;
            else if (group.name == QStringLiteral("matOpeningGlass")) group.name = kGlass;
            else if (group.name == QStringLiteral("matOpeningLeaf")) group.name = kBody;
            else group.name = kWallWhite;
        }
    if (kind == 2) {
        const float f = std::min(0.06f, std::min(w, h) / 3);
        AddBox(o, P(w - f - 0.11f, h * 0.48f, 0.06f), P(w - f - 0.03f, h * 0.48f + 0.03f, 0.1f), "FURNIT1", kMetal);
    }
    o.ClearMaterialNames();
    o.ApplyMaterialNames();
}

std::vector<TFolderSpec> DefaultCatalogue()
{
    using namespace std::placeholders;
    std::vector<TFolderSpec> f;
    TFolderSpec base{QStringLiteral("Кухня - нижние модули"), 0, {}};
    for (int w : {300, 400, 450, 500, 600, 800})
        base.Products.push_back({QStringLiteral("Стол-тумба %1").arg(w), QStringLiteral("НМ%1").arg(w), float(w), 850, 560, 0,
                                 2000.0 + w * 5, BaseUnit, true});
    base.Products.push_back({QStringLiteral("Стол-тумба под мойку 800"), QStringLiteral("НММ800"), 800, 850, 560, 0, 5200,
                             BaseUnit, true});
    f.push_back(base);
    TFolderSpec wall{QStringLiteral("Кухня - верхние модули"), 0, {}};
    for (int w : {300, 400, 500, 600, 800})
        wall.Products.push_back({QStringLiteral("Шкаф навесной %1").arg(w), QStringLiteral("ВМ%1").arg(w), float(w), 720, 320,
                                 1400, 1500.0 + w * 4, WallUnit, true});
    f.push_back(wall);
    TFolderSpec tops{QStringLiteral("Столешницы"), 4, {}};
    for (int l : {600, 1200, 2400})
        tops.Products.push_back({QStringLiteral("Столешница %1").arg(l), QStringLiteral("СТ%1").arg(l), float(l), 38, 600, 850, l * 2.0,
                                 std::bind(Slab, _1, _2, _3, _4, QStringLiteral("Столешница"), kTop)});
    f.push_back(tops);
    TFolderSpec plinths{QStringLiteral("Цоколи и панели"), 4, {}};
    plinths.Products.push_back({QStringLiteral("Цоколь 1000"), QStringLiteral("ЦК1000"), 1000, 100, 40, 0, 300, Plinth});
    plinths.Products.push_back({QStringLiteral("Цоколь 2000"), QStringLiteral("ЦК2000"), 2000, 100, 40, 0, 550, Plinth});
    plinths.Products.push_back({QStringLiteral("Стеновая панель 2000"), QStringLiteral("СП2000"), 2000, 600, 6, 888, 1800,
                                std::bind(Slab, _1, _2, _3, _4, QStringLiteral("Панель"), kTop)});
    f.push_back(plinths);
    // Cornice products: inserting one starts the cornice tool (articles "411" to "413"); each
    // copy is stretched from its 1 m template to the piece it covers.
    TFolderSpec cornices{QStringLiteral("Карнизы"), 0, {}};
    cornices.Products.push_back({QStringLiteral("Карниз прямой"), QStringLiteral("411"), 1000, 60, 40, 0, 450,
                                 std::bind(Cornice, _1, _2, _3, _4, 0), false, true});
    cornices.Products.push_back({QStringLiteral("Карниз фигурный"), QStringLiteral("412"), 1000, 80, 60, 0, 700,
                                 std::bind(Cornice, _1, _2, _3, _4, 1), false, true});
    cornices.Products.push_back({QStringLiteral("Планка карнизная"), QStringLiteral("413"), 1000, 100, 18, 0, 350,
                                 std::bind(Cornice, _1, _2, _3, _4, 2), false, true});
    f.push_back(cornices);
    TFolderSpec sinks{QStringLiteral("Мойки"), 5, {}};
    sinks.Products.push_back({QStringLiteral("Мойка 500"), QStringLiteral("МК500"), 500, 180, 500, 0, 4500, Sink});
    sinks.Products.push_back({QStringLiteral("Мойка 780"), QStringLiteral("МК780"), 780, 180, 500, 0, 6900, Sink});
    f.push_back(sinks);
    TFolderSpec hobs{QStringLiteral("Варочные панели"), 5, {}};
    hobs.Products.push_back({QStringLiteral("Варочная панель 450"), QStringLiteral("ВП450"), 450, 40, 500, 0, 9000, Hob});
    hobs.Products.push_back({QStringLiteral("Варочная панель 580"), QStringLiteral("ВП580"), 580, 40, 510, 0, 12000, Hob});
    f.push_back(hobs);
    TFolderSpec tables{QStringLiteral("Столы"), 0, {}};
    tables.Products.push_back({QStringLiteral("Стол обеденный 1200"), QStringLiteral("СО1200"), 1200, 750, 800, 0, 8000, Table, true});
    tables.Products.push_back({QStringLiteral("Стол обеденный 1600"), QStringLiteral("СО1600"), 1600, 750, 900, 0, 11000, Table, true});
    tables.Products.push_back({QStringLiteral("Стол письменный"), QStringLiteral("СП1000"), 1000, 750, 600, 0, 6000, Table, true});
    tables.Products.push_back({QStringLiteral("Стол журнальный"), QStringLiteral("СЖ800"), 800, 450, 500, 0, 4000, Table, true});
    tables.Products.push_back({QStringLiteral("Стол круглый"), QStringLiteral("СК900"), 900, 750, 900, 0, 9000, RoundTable, true});
    f.push_back(tables);
    TFolderSpec chairs{QStringLiteral("Стулья"), 0, {}};
    chairs.Products.push_back({QStringLiteral("Стул"), QStringLiteral("СТЛ1"), 420, 900, 450, 0, 2500, Chair});
    chairs.Products.push_back({QStringLiteral("Стул высокий"), QStringLiteral("СТЛ2"), 420, 1050, 450, 0, 2900, Chair});
    chairs.Products.push_back({QStringLiteral("Табурет"), QStringLiteral("ТБ1"), 350, 450, 350, 0, 900, Stool});
    chairs.Products.push_back({QStringLiteral("Табурет барный"), QStringLiteral("ТБ2"), 380, 750, 380, 0, 1700, Stool});
    f.push_back(chairs);
    TFolderSpec beds{QStringLiteral("Кровати"), 0, {}};
    beds.Products.push_back({QStringLiteral("Кровать 900"), QStringLiteral("КР900"), 900, 900, 2000, 0, 12000, Bed});
    beds.Products.push_back({QStringLiteral("Кровать 1400"), QStringLiteral("КР1400"), 1400, 1000, 2000, 0, 18000, Bed});
    beds.Products.push_back({QStringLiteral("Кровать 1600"), QStringLiteral("КР1600"), 1600, 1000, 2000, 0, 21000, Bed});
    f.push_back(beds);
    TFolderSpec wardrobes{QStringLiteral("Шкафы"), 0, {}};
    for (int w : {500, 1000, 1500, 2000})
        wardrobes.Products.push_back({QStringLiteral("Шкаф платяной %1").arg(w), QStringLiteral("ШП%1").arg(w), float(w), 2200, 600, 0,
                                      w * 12.0, Wardrobe});
    f.push_back(wardrobes);
    TFolderSpec sofas{QStringLiteral("Диваны"), 0, {}};
    sofas.Products.push_back({QStringLiteral("Диван двухместный"), QStringLiteral("ДВ2"), 1600, 850, 900, 0, 25000, Sofa});
    sofas.Products.push_back({QStringLiteral("Диван трёхместный"), QStringLiteral("ДВ3"), 2200, 850, 950, 0, 32000, Sofa});
    sofas.Products.push_back({QStringLiteral("Кресло"), QStringLiteral("КРС1"), 900, 850, 850, 0, 14000, Sofa});
    f.push_back(sofas);
    TFolderSpec shelves{QStringLiteral("Стеллажи"), 0, {}};
    for (auto [w, h] : {std::pair{400, 1800}, {800, 1800}, {800, 1000}, {1200, 2000}})
        shelves.Products.push_back({QStringLiteral("Стеллаж %1x%2").arg(w).arg(h), QStringLiteral("СТЖ%1-%2").arg(w).arg(h), float(w),
                                    float(h), 350, 0, w * 6.0, Shelving});
    f.push_back(shelves);
    // Opening products: windows (type 2), doors (type 3) and plain openings (type 1), each
    // folder named by its bookmark for the room tool buttons.
    const int openings = int(f.size());
    f.push_back({QStringLiteral("Окна и двери"), 0, {}});
    TFolderSpec windows{QStringLiteral("Окна"), 2, {}, openings, QStringLiteral("Окна")};
    for (int w : {600, 1200, 1500})
        windows.Products.push_back({QStringLiteral("Окно %1x1400").arg(w), QStringLiteral("ОК%1").arg(w), float(w), 1400, 80, 850,
                                    w * 9.0, std::bind(Opening, _1, _2, _3, _4, 1)});
    f.push_back(windows);
    TFolderSpec doors{QStringLiteral("Двери"), 3, {}, openings, QStringLiteral("Двери")};
    doors.Products.push_back({QStringLiteral("Дверь 800"), QStringLiteral("ДМ800"), 800, 2000, 80, 0, 7500, std::bind(Opening, _1, _2, _3, _4, 2)});
    doors.Products.push_back({QStringLiteral("Дверь 900"), QStringLiteral("ДМ900"), 900, 2100, 80, 0, 8200, std::bind(Opening, _1, _2, _3, _4, 2)});
    f.push_back(doors);
    TFolderSpec holes{QStringLiteral("Проемы"), 1, {}, openings, QStringLiteral("Проемы")};
    for (int w : {900, 1200})
        holes.Products.push_back({QStringLiteral("Проем %1").arg(w), QStringLiteral("ПР%1").arg(w), float(w), 2100, 10, 0, 0,
                                  std::bind(Opening, _1, _2, _3, _4, 0)});
    f.push_back(holes);
    return f;
}

// Cabinet products: a cabinet the cabinet code builds, its interior set by `Fill`.
struct TCabinetRecipe {
    QString Name, Article;
    float W, H, D; // millimetres
    double HeightAboveFloor = 0, Price = 0;
    std::function<void(TCupboard *)> Fill;
};

const QString kCarcass = QStringLiteral("Дуб сонома 16 мм"), kDoor = QStringLiteral("Белый 18 мм"),
              kHardboard = QStringLiteral("ДВП белый 4 мм");

// Fittings of the shipped catalogue (data/catalogue/Furnitures.*.csv).
const QString kHinges = QStringLiteral("Петли дверные"), kHandle = QStringLiteral("Ручка скоба 128"),
              kRunner = QStringLiteral("Направляющая 400");

TFrontPanels *CabinetFronts(TCupboard *c) { return static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]); }

// A door hung on the side `hinges`, its handle half way up near the other edge: the handle's
// Y runs across the door from the edge away from the hinges (hinges on the right turn it), its
// X down the door from the top. The offset places the handle's first screw, 170 mm in, so that
// the whole handle, which runs from it back toward that edge, stays on the door.
TFrontPanel *Door(TFrontPanel *front, int32_t hinges)
{
    front->FHingeSide = hinges;
    front->SetHingePattern(kHinges);
    front->FHasHandle = true;
    front->FHandleName = kHandle;
    front->FHandleX = -0.5;
    front->FHandleY = 0.17;
    return front;
}

std::vector<TCabinetRecipe> CabinetProducts()
{
    std::vector<TCabinetRecipe> list;
    list.push_back({QStringLiteral("Тумба с полкой 600"), QStringLiteral("КТ600"), 600, 720, 500, 0, 5200, [](TCupboard *c) {
                        TSectionCupboard *root = Interior::RootSection(c);
                        root->AddSheet(0.35);
                        Door(CabinetFronts(c)->AddFront(root), TFrontPanel::HingeLeft);
                    }});
    list.push_back({QStringLiteral("Тумба с ящиками 400"), QStringLiteral("КЯ400"), 400, 720, 500, 0, 7400, [](TCupboard *c) {
                        TSectionCupboard *root = Interior::RootSection(c);
                        // Every drawer on a pair of runners with one handle in its middle.
                        root->FSettingsBoxs->FGuides = kRunner;
                        root->FSettingsBoxs->FHands = kHandle;
                        root->FSettingsBoxs->FCountHands = 1;
                        for (int i = 0; i < 3; ++i) root->AddBox();
                    }});
    list.push_back({QStringLiteral("Шкаф навесной 800"), QStringLiteral("КН800"), 800, 720, 320, 1400, 6100, [](TCupboard *c) {
                        TSectionCupboard *root = Interior::RootSection(c);
                        root->AddSheet(0.36);
                        // Two doors in one opening, each kept a half and a millimetre from the
                        // far edge (as the fronts page makes a double door): two millimetres apart
                        // in the middle. A door's indents count from the opening's edges, so a
                        // small indent would make it as wide as the opening.
                        const double half = 0.8 * 0.5 + 0.001;
                        Door(CabinetFronts(c)->AddFront(root), TFrontPanel::HingeRight)->RubricLeft->SetAbsValue(half);
                        Door(CabinetFronts(c)->AddFront(root), TFrontPanel::HingeLeft)->RubricRight->SetAbsValue(half);
                    }});
    list.push_back({QStringLiteral("Шкаф платяной 1000"), QStringLiteral("КП1000"), 1000, 2100, 600, 0, 18900, [](TCupboard *c) {
                        TSectionCupboard *root = Interior::RootSection(c);
                        // The partition's place counts from the left side's inner face: the
                        // middle of the 968 mm inside, less half its own 16 mm.
                        root->AddBorder(true, (1.0 - 2 * 0.016 - 0.016) * 0.5);
                        for (double y : {0.5, 0.9, 1.3, 1.7}) root->FChilds[0]->AddSheet(y);
                        root->FChilds[1]->AddSheet(1.75);
                        // An overlay door covers its section's edges: at the partition each
                        // takes half of its 16 mm less a millimetre, so the doors do not meet.
                        const double atPartition = 0.016 * 0.5 + 0.001;
                        Door(CabinetFronts(c)->AddFront(root->FChilds[0]), TFrontPanel::HingeLeft)->RubricRight->SetAbsValue(atPartition);
                        Door(CabinetFronts(c)->AddFront(root->FChilds[1]), TFrontPanel::HingeRight)->RubricLeft->SetAbsValue(atPartition);
                    }});
    return list;
}

// The joints across a drawer's runner gap, as the program finds them: by the joint classes of
// the catalogue's panel kinds; objgen's catalogue answers nothing else.
class TJointClasses : public IInfoCatalogue {
public:
    explicit TJointClasses(const Catalogue::TCatalogueDatabases &catalogue) : FCatalogue(catalogue) {}
    int32_t JointClassOfKind(int32_t kind) const override
    {
        const Catalogue::TDBRowTypePanel *row = FCatalogue.TablePanelTypes ? FCatalogue.TablePanelTypes->FindByKey(kind) : nullptr;
        return row ? row->GetTypeJoint() : 0;
    }
    QString MaterialTextureFile(const QString &) const override { return {}; }
    bool PanelKindExists(int32_t) const override { return false; }
    int32_t PanelKindOfName(const QString &) const override { return -1; }

private:
    const Catalogue::TCatalogueDatabases &FCatalogue;
};

// The cabinet in a scene tree of its own with the information tree on: its boards, joints and
// fittings go into the model stream. The links keep the tree's listeners while the cabinet lives.
[[nodiscard]] std::vector<Events::TLink> BuildCabinet(const TCabinetRecipe &recipe, CFurnitureTree &tree, TCupboardServices &services,
                                                      const TCupboardServices &plates,
                                                      const IInfoCatalogue &jointClasses)
{
    TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&tree);
    InfoAnalysis::ConnectPanelAnalysis(*info);
    info->Parts.Catalogue = &jointClasses;
    info->Parts.Masters = &Masters::InfoTreeMasters();
    std::vector<Events::TLink> links = TMasterFurniture::JoinInfoTree(*info);
    for (Events::TLink &link : TAPatternFurniture::JoinInfoTree(*info)) links.push_back(std::move(link));
    for (Events::TLink &link : TCupboard::JoinInfoTree(*info)) links.push_back(std::move(link));
    for (Events::TLink &link : Cupboard::ConnectCupboards(&tree, services)) links.push_back(std::move(link));
    for (Events::TLink &link : TMasterFurniture::ListenTo(tree)) links.push_back(std::move(link));
    // Connecting installs the program's catalogue answers, and objgen never opens the
    // program's catalogue: without its own answers back every plate is refused and the
    // boards keep their unit sizes.
    services = plates;
    TCabinetDefaults &defaults = *services.Defaults;
    defaults.Front.PlateMaterial = kDoor;
    defaults.Sheet.PlateMaterial = kCarcass;
    defaults.Border.PlateMaterial = kCarcass;
    TBoxPanel::TSettings &drawers = defaults.Box;
    drawers.PlateMaterial = drawers.LeftPlate = drawers.RightPlate = drawers.BackPlate = drawers.FrontPlate = kCarcass;
    drawers.FacadePlate = kDoor;
    drawers.BottomPlate = kHardboard;
    TCupboard *c = TCupboardBuilder(info).Build([&](TCupboard *c) {
        c->FSizes.X.SetValue(recipe.W * 0.001);
        c->FSizes.Y.SetValue(recipe.H * 0.001);
        c->FSizes.Z.SetValue(recipe.D * 0.001);
        // The boards' plates; the sections, the front set and the verticals group have none.
        for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
            if (c->FPanels[i] && i != TCupboard::Section && i != TCupboard::Fronts && i != TCupboard::Verticals)
                c->FPanels[i]->SetPlateMaterial(kCarcass);
        for (int slot : {int(TCupboard::Back), int(TCupboard::SecondBack)})
            if (c->FPanels[slot]) c->FPanels[slot]->SetPlateMaterial(kHardboard);
        recipe.Fill(c);
    });
    if (TInfoFurnitureNode *node = c->GetNode()) {
        node->SetName(recipe.Name);
        if (CFurnitureNode *group = node->GetEngineNode()) group->GetAbout()->m_Product.name = recipe.Name;
    }
    // The product is the cabinet's boards with their fittings: dissolved here as a project's
    // cabinets are when they are read, its hinges and runners let go by their patterns and
    // drawers, so that the product's stream keeps them as fittings on their own joints.
    TCupboard::DeleteCupboard(c, false);
    for (TAPatternFurniture *pattern : std::vector(TAPatternFurniture::Patterns())) {
        pattern->FFurnitures.clear();
        delete pattern;
    }
    // Every fitting placed on its boards before the stream and the picture are made of them.
    for (TMasterFurniture *m : TMasterFurniture::Masters())
        if (m->FTree == info) m->Update();
    // The fittings came as objects of their own: with the boards they make one product.
    std::vector<CFurnitureNode *> top;
    for (CFurnitureNode *n = tree.GetFirst(); n; n = n->GetNext()) top.push_back(n);
    if (top.size() < 2) return links;
    tree.DeselectAll();
    for (CFurnitureNode *n : top) tree.Select(n);
    CRootNode *product = tree.Group();
    if (!product) throw NkError(QStringLiteral("\"%1\" and its fittings make no group").arg(recipe.Name));
    product->GetAbout()->m_Product.name = recipe.Name;
    if (TInfoFurnitureNode *info = GetInfoNode(product)) info->SetName(recipe.Name);
    return links;
}

// A product row of the folder, posted; its sizes, model and picture follow.
TDBRowObjectProduct *NewProduct(TObjectDatabases &db, TDBRowObjectCatalogue *folder, const QString &name, const QString &article,
                                double price, double heightAboveFloor, int32_t order, const QString &variant)
{
    TDBRowObjectProduct *p = db.DBTableObjectProducts->NewRow(folder);
    p->SetName(name);
    p->SetArticle(article);
    p->SetPrice(price);
    p->SetHeightAboveFloor(heightAboveFloor);
    p->IsInSpecification = true;
    p->SetPriority(order);
    if (!variant.isEmpty()) p->SetVariantName(variant);
    p->Post();
    return p;
}

// The folder "Корпусная мебель" with the cabinet products; their plates come from the
// materials catalogue in `materials`.
int AddCabinetProducts(TObjectDatabases &db, const QString &materials, int32_t &priority)
{
    Catalogue::TCatalogueDatabases catalogue(materials);
    catalogue.Open();
    // The defaults every cabinet below starts from and its edits write, as one document's.
    TCabinetDefaults defaults;
    TCupboardServices plates;
    plates.Defaults = &defaults;
    plates.PlateThickness = [&catalogue](const QString &name) -> std::optional<double> {
        if (auto *row = catalogue.TablePlateMaterials->FindByName(name)) return static_cast<double>(row->SizeZ);
        return std::nullopt;
    };
    plates.HasEdgeMaterial = [&catalogue](const QString &name) { return catalogue.TableEdgeMaterials->FindByName(name) != nullptr; };
    // A plate the catalogue lacks would leave its boards a metre thick.
    for (const QString &name : {kCarcass, kDoor, kHardboard})
        if (!plates.PlateThickness(name)) throw NkError(QStringLiteral("no plate \"%1\" in %2").arg(name, materials));
    for (const QString &name : {kHandle, kRunner})
        if (!catalogue.TableFurnitures->FindByName(name)) throw NkError(QStringLiteral("no fitting \"%1\" in %2").arg(name, materials));
    InfoFurniture::EnableInfoTrees();
    const std::shared_ptr<const void> joints = InfoAnalysis::HoldJoints();
    TMasterFurniture::RegisterBlocks();
    const TJointClasses jointClasses(catalogue);
    TDBRowObjectCatalogue *folder = db.DBTableObjectCatalogue->NewRow(nullptr);
    folder->SetName(QStringLiteral("Корпусная мебель"));
    folder->CatalogueType = 0;
    folder->SetPriority(priority++);
    folder->IsModified = true;
    folder->Post();
    int32_t order = 0;
    // The cabinets' services, the plates above standing in for the program's catalogue.
    TCupboardServices services;
    for (const TCabinetRecipe &s : CabinetProducts()) {
        CFurnitureTree tree;
        // The drawers' runners and handles and the doors' hinges and handles are fittings of the
        // catalogue, made by the cabinet as it is built.
        const Events::TLink fittingTables = Fittings::ProvideFittingTables(tree, catalogue);
        const std::vector<Events::TLink> links = BuildCabinet(s, tree, services, plates, jointClasses);
        TDBRowObjectProduct *p = NewProduct(db, folder, s.Name, s.Article, s.Price, s.HeightAboveFloor, order++, QString());
        p->SetSizes(int32_t(s.W), int32_t(s.H), int32_t(s.D));
        p->SetModelStream(WriteModelStream(&tree), kModelFormatVersion);
        p->SetPreview(Objects::ProductThumbnail(Objects::VisibleParts(tree), true));
        while (!TCupboard::Cupboards().empty()) TCupboard::DeleteCupboard(TCupboard::Cupboards().back(), true);
        for (TAPatternFurniture *pattern : std::vector(TAPatternFurniture::Patterns())) delete pattern;
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters())) delete m;
    }
    TMasterFurniture::UnregisterBlocks();
    return order;
}

// A product part's textures laid planar, one repeat per TextureRepeat metres (the board
// decors' size), through a scene mesh of its own: the material slots of its boards keep that size
// when they find no plate of the part's material.
void LayAtBoardSize(CMyD3DApp &engine, CFurnitureTree &tree, CDataNode *leaf)
{
    CFurnitureBrush *brush = leaf->GetData();
    brush->m_pMesh = engine.AddComplexMesh(*brush->pData, 5);
    _COMPLEXMESH *mesh = AsComplexMesh(brush->m_pMesh);
    if (!mesh) return;
    for (int g = 0; g < mesh->MaterialCount(); ++g) {
        TEXTURESTATE state = GetNodeTextureState(&engine, tree, leaf, g);
        state.MappingWord = 0x0012; // planar, the axes from the part's box
        state.TileSizeU = state.TileSizeV = TextureRepeat * 1000;
        state.Angle = state.OffsetU = state.OffsetV = 0;
        state.SpareFlag = 0;
        SetNodeTextureState(&engine, tree, leaf, g, state);
    }
}

// File names from our own product names: letters, digits and a few marks.
QString FileName(const QString &name)
{
    QString out;
    for (QChar c : name) out += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return out;
}

}

namespace ObjgenPreviews {
void WritePreviewScenes(const QString &folder);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // "objgen --previews FOLDER": the material editors' sample scenes only.
    if (argc == 3 && QByteArray(argv[1]) == "--previews") {
        try {
            QDir().mkpath(QString::fromLocal8Bit(argv[2]));
            ObjgenPreviews::WritePreviewScenes(QString::fromLocal8Bit(argv[2]));
        } catch (const NkError &e) {
            std::fprintf(stderr, "objgen: %s\n", qPrintable(e.Message()));
            return 1;
        }
        return 0;
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: objgen OUTPUT_FOLDER [MATERIALS_FOLDER] | objgen --previews FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString dbFolder = out + QStringLiteral("/DataBases/Objects");
    QDir(dbFolder).removeRecursively();
    QDir().mkpath(dbFolder);
    QDir().mkpath(out + QStringLiteral("/Models"));
    try {
        TObjectDatabases db(dbFolder);
        db.Open();
        CMyD3DApp engine; // holds the products' scene meshes while their models are written
        int products = 0;
        int32_t priority = 0;
        std::vector<TDBRowObjectCatalogue *> folders;
        TIniFile ini(out + QStringLiteral("/catalogue.ini"));
        for (const TFolderSpec &fs : DefaultCatalogue()) {
            TDBRowObjectCatalogue *folder =
                db.DBTableObjectCatalogue->NewRow(fs.Parent >= 0 ? folders[std::size_t(fs.Parent)] : nullptr);
            folders.push_back(folder);
            folder->SetName(fs.Name);
            folder->CatalogueType = fs.Type;
            folder->SetPriority(priority++);
            folder->IsModified = true;
            folder->Post();
            if (!fs.Bookmark.isEmpty()) ini.WriteInteger(QStringLiteral("object_bookmarks"), fs.Bookmark, folder->Index);
            int32_t order = 0;
            for (const TSpec &s : fs.Products) {
                shkaf object;
                s.Build(object, s.W * 0.001f, s.H * 0.001f, s.D * 0.001f);
                Save3DS(object, out + QStringLiteral("/Models/") + FileName(s.Article) + QStringLiteral(".3ds"));
                // One leaf per part, grouped: the scene shows and stores a leaf's first part only.
                // Each leaf's textures lie at the board decors' size (its scene mesh keeps the
                // texture states that the model stores).
                CFurnitureTree tree(&engine);
                for (int i = 0; i <= object.NumFurn(); ++i) {
                    if (object.parts[std::size_t(i)].faces.empty()) continue;
                    CDataNode *leaf = tree.AddData(new CFurnitureBrush(shkaf(object, i)));
                    tree.UpdateNodeBounds(leaf);
                    leaf->GetAbout()->m_Product.name = object.parts[std::size_t(i)].name;
                    LayAtBoardSize(engine, tree, leaf);
                    tree.Select(leaf);
                }
                if (s.Leaf) {
                    if (tree.Count() == 1) tree.GetNodeAt(0)->GetAbout()->m_Product.name = s.Name;
                } else if (CFurnitureNode *group = tree.Group()) {
                    tree.UpdateNodeBounds(group);
                    group->GetAbout()->m_Product.name = s.Name;
                }
                TDBRowObjectProduct *p = NewProduct(db, folder, s.Name, s.Article, s.Price, s.HeightAboveFloor, order++,
                                                    s.Priced ? QStringLiteral("Классик/") + kBody + QLatin1Char('/') + kFront : QString());
                p->SetSizes(int32_t(s.W), int32_t(s.H), int32_t(s.D));
                p->SetModelStream(WriteModelStream(&tree), kModelFormatVersion);
                p->SetPreview(Objects::ProductThumbnail(object));
                if (s.Priced) {
                    // Two execution types (front styles) and three colour pairs, each priced.
                    const QString pairs[3][2] = {{kBody, kFront}, {QStringLiteral("Венге"), QStringLiteral("Ваниль")},
                                                 {QStringLiteral("Бук"), QStringLiteral("Серый")}};
                    int ti = 0;
                    for (const QString &type : {QStringLiteral("Классик"), QStringLiteral("Модерн")}) {
                        const int32_t tk = db.DBTableType->FindOrAdd(s.Article, type);
                        for (int c = 0; c < 3; ++c) {
                            const int32_t ck = db.DBTableColor->FindOrAdd(s.Article, pairs[c][0], pairs[c][1]);
                            db.DBTableFurn->FindOrAdd(tk, ck, float(s.Price * (1 + 0.1 * c + 0.15 * ti)), false);
                        }
                        ++ti;
                    }
                }
                ++products;
            }
        }
        if (argc == 3) products += AddCabinetProducts(db, QString::fromLocal8Bit(argv[2]), priority);
        // Slots of sinks and hobs in the tops of base units: the slot's origin at the middle of
        // the unit's top, its box the inserted product's footprint.
        struct TSlot {
            const char *Base, *Anchored;
            float W, H, D, AW, AD;
        } seats[] = {{"НММ800", "МК780", 0.8f, 0.85f, 0.56f, 0.78f, 0.5f}, {"НММ800", "МК500", 0.8f, 0.85f, 0.56f, 0.5f, 0.5f},
                     {"НМ600", "ВП580", 0.6f, 0.85f, 0.56f, 0.58f, 0.51f}, {"НМ600", "ВП450", 0.6f, 0.85f, 0.56f, 0.45f, 0.5f},
                     {"НМ600", "МК500", 0.6f, 0.85f, 0.56f, 0.5f, 0.5f}};
        for (const TSlot &sl : seats) {
            TDBRowAnchor *a = db.DBTableAnchors->NewRow(nullptr);
            a->Article = QString::fromUtf8(sl.Base);
            a->AnchorArticle = QString::fromUtf8(sl.Anchored);
            a->OX[0] = a->OY[1] = a->OZ[2] = 1;
            a->X = sl.W / 2, a->Y = sl.H, a->Z = sl.D / 2;
            a->AnchorX = sl.AW, a->AnchorY = 0.2, a->AnchorZ = sl.AD;
            a->Center[1] = 0.1;
            a->IsReplace = true;
            a->IsInvisible = true;
            a->IsModified = true;
            a->Post();
        }
        // Long items along a run of base units, from the unit's top back corner (maximum of its
        // box): worktops on the tops flush with the back, plinths under the fronts, the wall
        // panel on the worktop against the wall. Anchor is the item's centre, across the run.
        struct TAlong {
            const char *Item;
            float Up, Depth;
        } along[] = {{"СТ600", 0.019f, -0.26f},  {"СТ1200", 0.019f, -0.26f}, {"СТ2400", 0.019f, -0.26f},
                     {"ЦК1000", -0.8f, -0.03f}, {"ЦК2000", -0.8f, -0.03f},  {"СП2000", 0.338f, -0.557f}};
        for (const char *unit : {"НМ300", "НМ400", "НМ450", "НМ500", "НМ600", "НМ800", "НММ800"})
            for (const TAlong &l : along) {
                TDBRowAnchor *a = db.DBTableAnchors->NewRow(nullptr);
                a->Article = QString::fromUtf8(unit);
                a->AnchorArticle = QString::fromUtf8(l.Item);
                a->OX[0] = a->OY[1] = a->OZ[2] = 1;
                a->AnchorY = l.Up;
                a->AnchorZ = l.Depth;
                a->IsModified = true;
                a->Post();
            }
        db.Save(nullptr);
        ini.WriteInteger(QStringLiteral("object_bookmarks"), QStringLiteral("Серии"), 0);
        std::printf("objgen: %d products\n", products);
    } catch (const NkError &e) {
        std::fprintf(stderr, "objgen: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
