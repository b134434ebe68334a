// Writes the seed corpus of every fuzz target (images made by the program's own writers and the
// project files of the test data) and the regression inputs of faults found by fuzzing, one
// folder per target: fuzz_seeds <corpus folder> <regressions folder>.
#include "TestPaths.h"
#include "FuzzTargets.h"

#include "../files3ds/Model3DSTestUtil.h"
#include "SceneTestUtil.h"
#include "files3ds/Writer3DS.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoRegistry.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"
#include "editing/LightShkaf.h"
#include "editing/SceneClipboard.h"
#include "../sketcher/SketchFixture.h"
#include "../walls/WallFixture.h"
#include "engine/MyD3DApp.h"
#include "objects/ProductModel.h"
#include "startup/DictionaryFile.h"
#include "viewtools/LightSchemes.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DBUpdate.h"
#include "catalogue/TreeExchange.h"
#include "drafts/DraftState.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <limits>

using InfoFurniture::TMemoryCursor;

namespace {
QString gOut;

void Put(const char *target, const char *name, const QByteArray &bytes)
{
    const QString folder = gOut + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        std::exit(1);
    }
}

void Copy(const char *target, const char *name, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    Put(target, name, f.readAll());
}

QByteArray Objects(CFurnitureTree &tree, uint32_t options)
{
    QByteArray image(tree.MemorySize(options), '\0');
    auto cursor = TMemoryCursor::ForWrite(image);
    tree.WriteObjects(cursor, options);
    return image;
}

DictionaryFile::TDictionary Dictionary()
{
    DictionaryFile::TDictionary d;
    d.languages = {QStringLiteral("German"), QStringLiteral("English")};
    d.entries = {{QString::fromUtf8("Загрузка"), {QStringLiteral("Laden"), QStringLiteral("Loading")}},
                 {QString::fromUtf8("Закрыть"), {QString::fromUtf8("Schließen"), QStringLiteral("Close")}}};
    return d;
}

template <class T> QByteArray RawOf(const T &value) { return QByteArray(reinterpret_cast<const char *>(&value), sizeof value); }

// One 115-byte lamp record laid out by hand: the light, three flag bytes, the two marker keys.
QByteArray LampRecord(int32_t type, int32_t body, int32_t target)
{
    D3DLIGHT7 light;
    InitLight(light, type, 1, 2, 1);
    light.dvDirection = {1, 0, 1};
    light.dvTheta = 0.5f, light.dvPhi = 0.8f;
    return RawOf(light) + QByteArray("\1\1\1", 3) + RawOf(body) + RawOf(target);
}

QByteArray Lamps(const std::vector<QByteArray> &records)
{
    QByteArray image = RawOf(int32_t(records.size()));
    for (const QByteArray &r : records) image += r;
    return image;
}

// An objects image without objects.
QByteArray NoObjects() { return RawOf(uint32_t(CFurnitureTree::WithContent)); }

// The head of a product model stream (magic, version 5, a reserved byte), its objects and lamps.
QByteArray ModelStream(const QByteArray &objects, const QByteArray &lamps)
{
    return RawOf(uint16_t(Objects::kModelMagic)) + RawOf(uint16_t(5)) + QByteArray(1, '\0') + objects + lamps;
}

// The bodies image of one body on `key`: a 64-byte record and its guide points.
QByteArray Bodies(int32_t key, const std::vector<std::array<float, 3>> &guide)
{
    QByteArray record;
    for (int32_t v : {key, 8, 360, int32_t(guide.size()), 2}) record += RawOf(v);
    record += QByteArray(8, '\0') + RawOf(int32_t(0)) + QByteArray(32, '\0');
    for (const auto &p : guide) {
        record += RawOf(p);
        record += QByteArray(20, '\0');
    }
    return RawOf(int32_t(8 + record.size())) + RawOf(int32_t(1)) + record;
}

// A spot lamp with its two markers on the engine, as the lamp tools make them.
struct TSpotLampScene {
    CMyD3DApp App;
    CFurnitureTree Markers{&App};
    const TLamps NoOtherLamps;
    LightShkaf Lamp{NoOtherLamps};
    TSpotLampScene()
    {
        Lamp.SetEngine(&App, &Markers);
        Lamp.SetType(D3DLIGHT_SPOT);
        Lamp.CreateNodes();
    }
    ~TSpotLampScene() { Lamp.DiscardDrawings(); }
};

QByteArray WallsImage()
{
    TFakeTopView view;
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    AddTwoRooms(list);
    return list.Image();
}

QByteArray SketchImage()
{
    TFakeHost host;
    TSketch sketch(&host, 1.0, 0.0, 0.0, 1.0);
    sketch.Enter();
    TSketchManager *m = sketch.Manager();
    const auto click = [&](int x, int y, TSketchButton b = TSketchButton::Left) {
        m->MouseMove({}, QPoint(x, y));
        m->MouseDown(b, {}, QPoint(x, y));
        m->MouseUp(b, {});
    };
    click(100, 100);
    click(200, 100);
    click(200, 100, TSketchButton::Right);
    m->SetProcess(TSketchManager::Arc);
    click(200, 100);
    m->MenuCommand(14);
    click(300, 200);
    click(280, 120);
    m->SetProcess(TSketchManager::Circle);
    click(500, 500);
    click(550, 500);
    click(550, 500, TSketchButton::Right);
    QByteArray image;
    sketch.WriteImage(image);
    return image;
}

void Seeds(const QString &testData)
{
    Put("3ds", "two-parts.3ds", Write3DS(Test3DS::TwoPartModel()));

    for (const char *target : {"project", "document", "wholedoc"}) {
        Copy(target, "current.3di", testData + QStringLiteral("/mainwindow/data/current.3di"));
        Copy(target, "version5.3di", testData + QStringLiteral("/mainwindow/data/version5.3di"));
    }
    Copy("legacy", "two_boxes.prj", testData + QStringLiteral("/mainwindow/data/two_boxes.prj"));

    FakeEngine engine;
    CFurnitureTree tree(&engine);
    CDataNode *a = AddLeaf(tree, 0, 1, QStringLiteral("A"));
    CDataNode *b = AddLeaf(tree, 2, 3, QString::fromUtf8("Шкаф"));
    AddLeaf(tree, 4, 5, QStringLiteral("C"));
    tree.Select(a);
    tree.Select(b);
    tree.Group();
    Put("objects", "group-and-leaf.bin", Objects(tree, 1));
    Put("objects", "with-identities.bin", Objects(tree, 0x101));
    Put("objects", "descriptions-only.bin", Objects(tree, CFurnitureTree::ReplaceKeepContent));

    tree.DeselectAll();
    tree.Select(tree.GetFirst());
    Put("paste", "one-object.bin", SceneClipboard(&tree, nullptr).CopyImage());

    InfoFurniture::EnableInfoTrees();
    InfoFurniture::CreateInfoTree(&tree);
    for (CFurnitureNode *n = tree.GetFirst(); n; n = n->GetNext()) InfoFurniture::AnalyseInfoNode(&tree, n->GetKey());
    QByteArray info(InfoFurniture::InfoTreeStreamSize(&tree, 0), '\0');
    auto infoCursor = TMemoryCursor::ForWrite(info);
    InfoFurniture::InfoTreeWrite(&tree, infoCursor, 0);
    Put("inftree", "three-nodes.bin", info);
    {
        // The same tree with the node regimes of the 3D planner, and with a regime no kind has.
        InfoFurniture::EnableInfoTrees();
        Regime::InstallNodeRegimes();
        InfoFurniture::FindInfoTree(&tree)->Parts.Regimes = &Regime::InfoTreeRegimes();
        Regime::SetRegime(&engine, Regime::Regime3DPlanner);
        Regime::SwitchRegime(InfoFurniture::FindInfoTree(&tree));
        QByteArray regimes(InfoFurniture::InfoTreeStreamSize(&tree, 0), '\0');
        auto regimesCursor = TMemoryCursor::ForWrite(regimes);
        InfoFurniture::InfoTreeWrite(&tree, regimesCursor, 0);
        Put("regimes", "planner.bin", regimes);
        const QByteArray name = QByteArray::fromHex("12000000") + QByteArray("\nTInfoNodeRegime\n", 17) + QByteArray(1, '\0');
        for (qsizetype at = regimes.indexOf(name); at >= 0; at = regimes.indexOf(name, at + 1)) {
            const int32_t seven = 7;
            std::memcpy(regimes.data() + at + name.size() + 12, &seven, 4);
        }
        Put("regimes", "regime-seven.bin", regimes);
        Regime::SetRegime(&engine, Regime::RegimeNone);
    }
    Put("model", "product.bin", Objects::WriteModelStream(&tree));

    // Lamp markers on the engine, as the lamp tools make them, and a lamp bound to them.
    {
        TSpotLampScene scene;
        CFurnitureTree &markers = scene.Markers;
        LightShkaf &lamp = scene.Lamp;
        const QByteArray objects = Objects(markers, 1);
        Put("lamps", "spot-on-its-markers.bin",
            objects + Lamps({LampRecord(D3DLIGHT_SPOT, lamp.GetBodyKey(), lamp.GetTargetKey())}));
        Put("lamps", "point-without-markers.bin", NoObjects() + Lamps({LampRecord(D3DLIGHT_POINT, 0, 0)}));
        // The product stream with the lamp image in place of its empty one.
        const QByteArray stream = Objects::WriteModelStream(&markers);
        const qsizetype lampsAt = stream.size() - InfoFurniture::InfoTreeStreamSize(&markers, 0) - 4;
        Put("model", "product-with-lamp.bin",
            stream.left(lampsAt) + Lamps({LampRecord(D3DLIGHT_SPOT, lamp.GetBodyKey(), lamp.GetTargetKey())}) +
                stream.mid(lampsAt + 4));
    }

    Put("dictionary", "two-entries.nkt", DictionaryFile::Write(Dictionary()));

    Put("walls", "two-rooms.bin", WallsImage());
    Put("sketch", "line-arc-circle.bin", SketchImage());
    {
        ViewTools::TLightSchemes schemes;
        ViewTools::TLightScheme scheme;
        scheme.Lamps.resize(2);
        InitLight(scheme.Lamps[0].Light, D3DLIGHT_SPOT, 1, 2, 1);
        scheme.Sizes[0] = 3, scheme.Sizes[1] = 2.7, scheme.Sizes[2] = 4;
        scheme.Name = QString::fromUtf8("Вечер");
        schemes.Schemes.push_back(scheme);
        Put("schemes", "one-scheme.info", schemes.Serialize());
    }

    Put("bodies", "one-body.bin", Bodies(Fuzz::FirstLeafKey, {{0.1f, 0, 0}, {0.2f, 0, 0.5f}, {0.1f, 0, 1}}));
    Put("ini", "settings.ini", "[GUI]\r\nGlobalLight=1\r\nName=\xD8\xEA\xE0\xF4\r\n[Reports]\r\nUE=1,5\r\nHex=$1F\r\n");
    Put("blocks", "container.bin", [] {
        struct TSmall : InfoFurniture::TBlockInfoMemory {
            using TBlockInfoMemory::TBlockInfoMemory;
            uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
            {
                int32_t number = 7;
                double real = 2.5;
                QString text = QStringLiteral("text");
                uint64_t id = 0x100000005ull;
                return InfoFurniture::MemoryBlock(cursor, mode, options, "TFuzzBlock", 2, [&](InfoFurniture::TInfoMemory &m) {
                    m.Identity(id);
                    m.Field(number);
                    m.Field(real, 0x1);
                    m.String(text);
                });
            }
        } first(QStringLiteral("A")), other(QStringLiteral("Unknown"));
        const std::vector<InfoFurniture::TBlockInfoMemory *> blocks{&first, &other};
        QByteArray out(qsizetype(InfoFurniture::MemorySubBlockContainer(nullptr, InfoFurniture::MEMORY_COUNT, 0x1, blocks)), '\0');
        auto cursor = TMemoryCursor::ForWrite(out);
        InfoFurniture::MemorySubBlockContainer(&cursor, InfoFurniture::MEMORY_WRITE, 0x1, blocks);
        return out;
    }());
}

// The catalogue's files as its writers make them: a plate's row block, a render material's row
// file, a subtree and a patch of a folder, a database file; an online reply and settings.ini.
void CatalogueSeeds()
{
    using namespace Catalogue;
    QTemporaryDir dir;
    TCatalogueDatabases set(dir.path() + QStringLiteral("/c"));
    set.Open();
    TDBRowPlateMaterialDir *folder = set.TablePlateDirectory->NewRow(nullptr);
    folder->SetName(QStringLiteral("A"));
    folder->Post();
    TDBRowPlateMaterial *plate = set.TablePlateMaterials->NewRow(folder);
    plate->SetName(QString::fromUtf8("Дуб 16"));
    plate->SizeZ = 0.016;
    plate->IsModified = true;
    plate->Post();
    set.SaveCatalogueDatabases(nullptr);
    const uint32_t size = plate->Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0);
    QByteArray block(qsizetype(size), '\0');
    auto cursor = TMemoryCursor::ForWrite(block);
    plate->Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0);
    Put("rowblocks", "plate.bin", block);
    set.TableMaterials->FormatName = QStringLiteral("materials");
    Put("update", "material.materials_row", TDBUpdate(set.TableMaterials).RowImage(set.TableMaterials->FindByName(plate->FrontColor)));
    Put("update", "Delete.info", "A1&7\r\n# comment\r\nR&D&0\r\n");
    TDBTreeImportExport &x = *set.TablePlateDirectory->TreeExchange;
    x.SetTables(set.TablePlateDirectory, set.TablePlateMaterials);
    x.Select(folder);
    Put("exchange", "folder.pmaterials", x.SubtreeImage(QStringLiteral("pmaterials")));
    Put("patch", "folder.pmaterialspatch", x.PatchImage(QStringLiteral("pmaterialspatch")));
    for (const QString &name : QDir(dir.path() + QStringLiteral("/c")).entryList({QStringLiteral("*plate*")}, QDir::Files))
        Copy("database", qPrintable(name), dir.path() + QStringLiteral("/c/") + name);
    Put("online", "catalog-list.xml",
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<loadcataloglistResponse xmlns=\"urn:onlinecatalog\"><catalog><id>1</id><name>A</name></catalog>"
        "<catalog><id>2</id><name>B &amp; C</name></catalog></loadcataloglistResponse></soap:Body></soap:Envelope>");
    Put("settings", "settings.ini",
        "[HeaderLinks]\r\nLabelName_1=Site\r\nLabelLink_1=https://example.org\r\nLabelName_2=Docs\r\n"
        "LabelLink_2=docs/a.pdf\r\nLabelName_3=Away\r\nLabelLink_3=away/x.pdf\r\nLabelName_4=Mail\r\n"
        "LabelLink_4=mailto:shop@example.org\r\n");
    // Pricing: two saved price lines ("Петля" 2 x 1,5 "шт", and an empty one), a report master
    // of counts 2,5 and 1 and the name "Шкант".
    Put("prices", "two-lines",
        QByteArray::fromHex("0200000005000000cfe5f2ebff0200000002000000f8f2000000000000f83f"
                            "000000000400000000000000" "0000000000000000"));
    Put("masters", "one-name",
        QByteArray::fromHex("240000000a544d61737465725265706f72743a3a54426c6f636b4d656d6f72795265706f72740a00"
                            "760000000000000000000000"
                            "100000000a544d61737465725265706f72740a00" "420000000000000000000000"
                            "02000000" "0000000000000440" "000000000000f03f" "01000000" "06000000" "d8eae0edf200"));
    // A work table: "Name" (script), "Count" (number) and "Cost" with its script.
    Put("worktable", "three-columns",
        QByteArray::fromHex("17000000" "43576f726b43616c63756c6174656453657469696e6773" "03000000"
                            "040000004e616d65" "01000000" "00000000" "00000000"
                            "05000000436f756e74" "00000000" "00000000" "00000000"
                            "04000000436f7374" "01000000" "00000000" "10000000" "436f7374203d20436f756e742a31303b"));
    // Drafts: two title texts and one document of an object key 7.
    Drafts::TDraftState drafts;
    drafts.TitleTexts[Drafts::TitleOrder] = QStringLiteral("7-13");
    drafts.TitleTexts[Drafts::TitleCustomer] = QString::fromUtf8("Петров");
    drafts.FDocuments.emplace_back();
    drafts.FDocuments.back().FNodeKey = 7;
    drafts.FDocuments.back().FName = QString::fromUtf8("Шкаф");
    QByteArray draftsImage(drafts.GetStreamSize(), '\0');
    auto draftsCursor = TMemoryCursor::ForWrite(draftsImage);
    drafts.Write(draftsCursor);
    Put("drafts", "one-document", draftsImage);
    // Dimensions: an overall dimension, a callout and a free text, from bytes of their tables.
    const QByteArray textHead = QByteArray::fromHex("0000000000" "00000000000000000000" "00000000000000000000"
                                                    "0000000000000080FF3F" "00000000000000000000" "00000000000000000000"
                                                    "00000000000000000000" "0000000000000080FF3F");
    QByteArray format = QByteArray::fromHex("0F000000" "00000000000000000000000000000000" "0000000102000000");
    format += QByteArray("Times New Roman").leftJustified(32, '\0') + QByteArray::fromHex("0000000000000000");
    const QByteArray run = textHead + QByteArray::fromHex("00" "03000000") + "Hi" + QByteArray(1, '\0') + format + QByteArray::fromHex("01");
    const QByteArray head = QByteArray::fromHex("FFFFFFFF0000000015000000" "00000000" "FFFFFFFF");
    const QByteArray point = QByteArray::fromHex("CDCCCC3D" "00000000" "CDCC4C3E");
    QByteArray dims = QByteArray::fromHex("01") + QByteArray::fromHex("02") + head + point + point +
                      QByteArray::fromHex("000000000000803F00000000" "0000803F0000000000000000") + run + run;
    dims += QByteArray::fromHex("01") + QByteArray::fromHex("03") + head + QByteArray::fromHex("01") + point +
            QByteArray::fromHex("0000803F0000000000000000" "000000000000803F00000000") + run;
    dims += QByteArray::fromHex("00");
    Put("dimensions", "note-and-text", dims);
}

// Catalogue input refused after it had added rows: a plate block refused in its class after
// it had added its vendor, and a patch whose three plates of one name read one plate three
// times before the last was refused (its first read's render material was left).
void CatalogueRegressions()
{
    using namespace Catalogue;
    QTemporaryDir dir;
    TCatalogueDatabases set(dir.path() + QStringLiteral("/c"));
    set.Open();
    TDBRowPlateMaterialDir *folder = set.TablePlateDirectory->NewRow(nullptr);
    folder->SetName(QStringLiteral("F"));
    folder->Post();
    TDBRowVendor *vendor = set.TableVendors->NewRow(nullptr);
    vendor->SetName(QString::fromUtf8("Завод"));
    vendor->Post();
    TDBRowClass *cls = set.TableClasses->NewRow(nullptr);
    cls->SetName(QStringLiteral("Class Z"));
    cls->Post();
    set.TablePlateMaterials->UniqueNames = false;
    TDBRowPlateMaterial *plate = nullptr;
    for (int i = 0; i < 3; ++i) {
        plate = set.TablePlateMaterials->NewRow(folder);
        plate->SetName(QStringLiteral("x"));
        plate->Vendor = vendor->Index;
        plate->SetClass(cls->Index);
        plate->Post();
    }
    // The class block's own "RowProperties" made a column no table has.
    const auto broken = [](QByteArray image) {
        const qsizetype column = image.indexOf("RowProperties", image.lastIndexOf("Class Z"));
        image[column + 12] = 'z';
        return image;
    };
    QByteArray block(qsizetype(plate->Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0)), '\0');
    auto cursor = TMemoryCursor::ForWrite(block);
    plate->Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0);
    Put("rowblocks", "a-class-refused-after-its-vendor.bin", broken(block));
    TDBTreeImportExport &x = *set.TablePlateDirectory->TreeExchange;
    x.SetTables(set.TablePlateDirectory, set.TablePlateMaterials);
    x.Select(folder);
    Put("patch", "one-plate-read-three-times-then-refused.bin", broken(x.PatchImage(QStringLiteral("pmaterialspatch"))));
}

// Inputs of faults found by fuzzing, each refused or handled with nothing changed now.
void Regressions()
{
    // A paste whose options word asks to replace the scene.
    Put("paste", "replace-options-word.bin", QByteArray("\xff\xff\xff\x00", 4));

    // Descriptions-only objects image naming one key twice (two leaves on one mesh): the key of
    // the fuzz scene's first leaf, which the image would replace keeping its content.
    FakeEngine engine;
    CFurnitureTree tree(&engine);
    AddLeaf(tree, 0, 1, QStringLiteral("A"))->SetKey(Fuzz::FirstLeafKey);
    AddLeaf(tree, 0, 1, QStringLiteral("B"))->SetKey(Fuzz::FirstLeafKey);
    Put("objects", "key-twice-keep-content.bin", Objects(tree, CFurnitureTree::ReplaceKeepContent));

    // Dictionaries with languages and no entries, and the reverse.
    DictionaryFile::TDictionary noEntries;
    noEntries.languages = Dictionary().languages;
    Put("dictionary", "languages-no-entries.nkt", DictionaryFile::Write(noEntries));
    DictionaryFile::TDictionary noLanguages;
    noLanguages.entries = {{QStringLiteral("x"), {}}};
    Put("dictionary", "entries-no-languages.nkt", DictionaryFile::Write(noLanguages));

    // A second face list in one mesh after a list with material and smoothing groups.
    using namespace Test3DS;
    const QByteArray first = Faces({0, 1, 2, 7, 2, 1, 0, 7},
                                   Chunk(Chunk3DS::FaceMaterial, Text("M") + Raw(uint16_t(1)) + Raw(uint16_t(1))) +
                                       Chunk(Chunk3DS::SmoothGroups, Raw(uint32_t(1)) + Raw(uint32_t(2))));
    Put("3ds", "second-face-list.3ds", File(Object("A", Vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + first + Faces({0, 1, 2, 7}))));
    // Colours as floats out of range and not a number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Put("3ds", "colour-nan.3ds",
        File(Chunk(Chunk3DS::MaterialEntry, Chunk(Chunk3DS::MaterialName, Text("X")) +
                                                Chunk(Chunk3DS::DiffuseColour, Chunk(Chunk3DS::ColourFloat, Raw(nan) + Raw(1e30f) + Raw(-1e30f))) +
                                                Chunk(Chunk3DS::Shininess, Chunk(Chunk3DS::PercentFloat, Raw(nan))))));

    // A point lamp whose target is one of the pasted objects (lamp markers both): binding it
    // deleted that object before the paste recorded its undo step.
    {
        FakeEngine markerEngine;
        CFurnitureTree pasted(&markerEngine);
        CDataNode *body = AddLeaf(pasted, 0, 1, QStringLiteral("\nLight")), *target = AddLeaf(pasted, 2, 3, QStringLiteral("\nLight"));
        body->SetKey(7), target->SetKey(8);
        pasted.SetNodeFlag8(body, true), pasted.SetNodeFlag8(target, true);
        pasted.Select(body), pasted.Select(target);
        const qsizetype objects = pasted.MemorySize(SceneClipboard(&pasted, nullptr).Options);
        const QByteArray image = SceneClipboard(&pasted, nullptr).CopyImage();
        Put("paste", "point-lamp-targets-pasted-object.bin",
            image.left(objects) + Lamps({LampRecord(D3DLIGHT_POINT, 7, 8)}) + image.mid(objects + 4));
    }

    // Lamp records naming ordinary products of the scene: a body made the product a lamp
    // marker, a point lamp's target deleted it.
    Put("lamps", "body-names-product.bin", NoObjects() + Lamps({LampRecord(D3DLIGHT_SPOT, Fuzz::SecondLeafKey, 0)}));
    Put("lamps", "point-target-names-product.bin", NoObjects() + Lamps({LampRecord(D3DLIGHT_POINT, 0, Fuzz::FirstLeafKey)}));
    // A product model whose lamp names a product of the scene and whose information tree is
    // missing: refused, it had renamed the product and left its lamp.
    Put("model", "lamp-on-product-then-damage.bin",
        ModelStream(NoObjects(), Lamps({LampRecord(D3DLIGHT_POINT, Fuzz::FirstLeafKey, 0)})));

    // A product model whose lamp binds to its own markers and whose information tree is
    // missing: refused, it had left its lamp in the list of lamps.
    {
        TSpotLampScene scene;
        Put("model", "lamp-on-its-markers-then-damage.bin",
            ModelStream(Objects(scene.Markers, 1),
                        Lamps({LampRecord(D3DLIGHT_SPOT, scene.Lamp.GetBodyKey(), scene.Lamp.GetTargetKey())})));
    }

    // A wall whose first edge starts at a coordinate that is no number: room detection never
    // took its part off the list.
    {
        QByteArray walls = WallsImage();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(walls.data() + 28, &nan, 4);
        Put("walls", "edge-not-a-number.bin", walls);
    }

    // An old text project whose object name holds a zero byte.
    QFile prj(TestPaths::Source("tests/mainwindow/data/two_boxes.prj"));
    if (prj.open(QIODevice::ReadOnly)) {
        QByteArray text = prj.readAll();
        const qsizetype furn = text.indexOf("FURN");
        const qsizetype line = text.indexOf('\n', furn);
        if (furn >= 0 && line > 0 && line + 2 < text.size()) text[line + 2] = '\0';
        Put("legacy", "zero-in-name.prj", text);
    }
}
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder> <regressions folder>\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    gOut = QString::fromLocal8Bit(argv[1]);
    Seeds(TestPaths::Source("tests"));
    Put("cupboard", "built-cabinet.bin", Fuzz::CupboardSeed());
    Put("cupboardtree", "cabinet-tree.bin", Fuzz::CupboardTreeSeed());
    Put("booleans", "box-through-a-face.bin", Fuzz::BooleanSeed());
    Put("smoothing", "box-all-vertices.bin", Fuzz::SmoothingSeed());
    Put("text3d", "letter-with-a-hole-and-a-space.bin", Fuzz::TextSeed());
    Put("scenewords", "sphere-and-parallelogram.txt",
        "Angle 90\xB0 Start -0.5 Stop 1.2\r\nBase 0 0 0 Edge1 2 0 0 Edge2 0 1.5 0\r\n");
    CatalogueSeeds();
    gOut = QString::fromLocal8Bit(argv[2]);
    Regressions();
    CatalogueRegressions();
    Put("cupboardtree", "refused-after-a-cabinet.bin", Fuzz::CupboardTreeRefusedSeed());
    return 0;
}
