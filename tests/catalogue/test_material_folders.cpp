// Folder defaults pushed down the plate, edge and decor catalogues, and folders of pictures
// turned into rows, over a catalogue made in code.
#include "CatalogueFixture.h"

#include "catalogue/CatalogueEdit.h"
#include "catalogue/MaterialFolders.h"
#include "framework/Error.h"
#include "catalogue/Tables.h"
#include "framework/Paths.h"
#include "startup/TextureIndex.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <cmath>

using namespace Catalogue;

namespace material_folders_test {

class MaterialFoldersTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        Paths::SetProgramFolder(File(QStringLiteral("program")));
        QDir().mkpath(File(QStringLiteral("program/Textures")));
        Set = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("c")));
        Set->Open();
    }
    void TearDown() override { Paths::SetProgramFolder(QString()); }
    // A posted row of any of the tables (folder or item).
    template <class Table> auto *Folder(Table *table, const char *name, int32_t parent)
    {
        auto *row = table->NewRow(nullptr);
        row->SetName(QString::fromUtf8(name));
        row->SetParentIndex(parent);
        row->IsModified = true;
        row->Post();
        return row;
    }
    template <class Table> auto *Item(Table *table, const char *name, int32_t parent) { return Folder(table, name, parent); }
    TDBRowMaterial *Render(const QString &name) { return Set->TableMaterials->FindByName(name); }
    // A small picture file below the test folder.
    QString Picture(const QString &relative)
    {
        const QString path = File(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    std::unique_ptr<TCatalogueDatabases> Set;
};

// A decor folder with a sub-folder, a row in each: mask 4 carries the mapping and stretch down
// both levels, mask 2 the render values (0x00BBGGRR: low byte red), mask 1 nothing.
TEST_F(MaterialFoldersTest, DecorFolderDefaultsReachEveryLevelByTheMask)
{
    auto *top = Folder(Set->TableWallDirectory, "Top", 0);
    auto *sub = Folder(Set->TableWallDirectory, "Sub", top->Index);
    auto *a = Item(Set->TableWallMaterials, "A", top->Index);
    auto *b = Item(Set->TableWallMaterials, "B", sub->Index);
    auto *outside = Item(Set->TableWallMaterials, "C", 0);
    top->SizeU = 1.2, top->SizeV = 0.8, top->MoveU = 0.25, top->MoveV = 0.5, top->Angle = M_PI / 2;
    top->StretchedTexture = false;
    top->Transparency = 25, top->Mirror = 50, top->Refraction = 1.5, top->Gloss = 0.3, top->Amplitude = 0.7;
    top->ReflectColor = 0x000080FF; // diffuse (1, 0.5, 0)
    top->DiffuseColor = 0x00FF0000; // specular blue
    // Every colour its own, none the default: a colour written into another's place shows.
    top->EmissionColor = 0x00302010;
    top->AbsorptionColor = 0x00605040;
    top->IsModified = true;
    top->Post();

    ApplyDecorFolder(*Set, top, 1);
    for (TDBRowWallMaterial *row : {a, b}) {
        EXPECT_EQ(row->Width, 0) << row->GetName().toStdString();
        EXPECT_TRUE(row->IsStretch);
    }
    EXPECT_EQ(sub->SizeU, 0);

    ApplyDecorFolder(*Set, top, 4);
    for (TDBRowWallMaterial *row : {a, b}) {
        EXPECT_FLOAT_EQ(float(row->Width), 1.2f) << row->GetName().toStdString();
        EXPECT_FLOAT_EQ(float(row->Height), 0.8f);
        EXPECT_FLOAT_EQ(float(row->OffsetX), 0.25f);
        EXPECT_FLOAT_EQ(float(row->OffsetY), 0.5f);
        EXPECT_FLOAT_EQ(float(row->Angle), float(M_PI / 2));
        EXPECT_FALSE(row->IsStretch);
        EXPECT_FALSE(row->IsModified); // posted
        EXPECT_FLOAT_EQ(float(Render(row->Color)->Diffuse[1]), 1.f); // no render values
    }
    EXPECT_DOUBLE_EQ(sub->SizeU, 1.2);
    EXPECT_FALSE(sub->StretchedTexture);
    EXPECT_EQ(sub->Transparency, 0);
    EXPECT_EQ(outside->Width, 0);

    ApplyDecorFolder(*Set, top, 2);
    for (TDBRowWallMaterial *row : {a, b}) {
        TDBRowMaterial *m = Render(row->Color);
        ASSERT_TRUE(m);
        EXPECT_FLOAT_EQ(float(m->Transparence), 0.25f);
        EXPECT_FLOAT_EQ(float(m->Mirrored), 0.5f);
        EXPECT_FLOAT_EQ(float(m->IorBase), 1.5f);
        EXPECT_FLOAT_EQ(float(m->Glossiness), 0.3f);
        EXPECT_FLOAT_EQ(float(m->SpecLevel), 0.7f);
        EXPECT_FLOAT_EQ(float(m->Diffuse[0]), 1.f);
        EXPECT_FLOAT_EQ(float(m->Diffuse[1]), 128.f / 255.f);
        EXPECT_FLOAT_EQ(float(m->Diffuse[2]), 0.f);
        EXPECT_FLOAT_EQ(float(m->Specular[2]), 1.f);
        EXPECT_FLOAT_EQ(float(m->Specular[0]), 0.f);
        EXPECT_FLOAT_EQ(float(m->Specular[1]), 0.f);
        const struct {
            const char *Colour;
            const double *Channels;
            float R, G, B;
        } colours[] = {
            {"emission", m->Emissive, 0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f},
            {"absorption", m->Absorption, 0x40 / 255.f, 0x50 / 255.f, 0x60 / 255.f},
        };
        for (const auto &c : colours) {
            EXPECT_FLOAT_EQ(float(c.Channels[0]), c.R) << c.Colour;
            EXPECT_FLOAT_EQ(float(c.Channels[1]), c.G) << c.Colour;
            EXPECT_FLOAT_EQ(float(c.Channels[2]), c.B) << c.Colour;
        }
        EXPECT_FALSE(m->IsModified);
    }
    EXPECT_EQ(sub->ReflectColor, 0x000080FF);
    EXPECT_EQ(sub->EmissionColor, 0x00302010);
    EXPECT_EQ(sub->AbsorptionColor, 0x00605040);
    EXPECT_EQ(sub->DiffuseColor, 0x00FF0000);
    EXPECT_DOUBLE_EQ(sub->Transparency, 25);
    EXPECT_FLOAT_EQ(float(Render(outside->Color)->Transparence), 0.f);
}

// What a folder's render values leave in the files: each material gets the folder's values;
// an edit still pending on a row goes to the file with them; a column they leave keeps what
// another program wrote there; a record another program deleted is not made again; and a
// later edit of a row writes as usual.
TEST_F(MaterialFoldersTest, PlateFolderRenderValuesInTheFiles)
{
    auto *top = Folder(Set->TablePlateDirectory, "Top", 0);
    auto *sub = Folder(Set->TablePlateDirectory, "Sub", top->Index);
    auto *a = Item(Set->TablePlateMaterials, "A", top->Index);
    auto *b = Item(Set->TablePlateMaterials, "B", sub->Index);
    auto *c = Item(Set->TablePlateMaterials, "C", sub->Index);
    TDBRowMaterial *ma = Render(a->FrontColor), *mb = Render(b->FrontColor), *mc = Render(c->FrontColor);
    ASSERT_TRUE(ma && mb && mc);
    top->Transparency = 40, top->Gloss = 0.25, top->ReflectColor = 0x000000FF;
    top->IsModified = true;
    top->Post();

    ma->TextureFile = QStringLiteral("pending.jpg"); // not posted yet
    ma->IsModified = true;
    const QString file = Set->Folder() + QStringLiteral("/Materials.sqlite");
    {
        TDbConnection other(file);
        other.Exec(QStringLiteral("UPDATE \"Materials\" SET \"texture_file\" = 'other.jpg' WHERE \"Index\" = ?"), {mb->Index});
        other.Exec(QStringLiteral("DELETE FROM \"Materials\" WHERE \"Index\" = ?"), {mc->Index});
    }
    {
        TCatalogueEdit edit({Set->TablePlateDirectory, Set->TablePlateMaterials, Set->TableMaterials});
        ApplyPlateFolder(*Set, top, 2);
        edit.Commit();
    }
    const auto column = [&](int32_t key, const char *name) {
        TDbConnection other(file);
        QSqlQuery q = other.Exec(QStringLiteral("SELECT \"%1\" FROM \"Materials\" WHERE \"Index\" = ?").arg(QLatin1String(name)), {key});
        return q.next() ? q.value(0) : QVariant();
    };
    for (TDBRowMaterial *m : {ma, mb}) {
        EXPECT_FLOAT_EQ(column(m->Index, "transparence").toFloat(), 0.4f) << m->GetName().toStdString();
        EXPECT_FLOAT_EQ(column(m->Index, "glossiness").toFloat(), 0.25f);
        EXPECT_FLOAT_EQ(column(m->Index, "diffuse_r").toFloat(), 1.f);
        EXPECT_FLOAT_EQ(column(m->Index, "diffuse_g").toFloat(), 0.f);
        EXPECT_FALSE(m->IsModified);
    }
    EXPECT_EQ(column(ma->Index, "texture_file").toString(), QStringLiteral("pending.jpg"));
    EXPECT_EQ(column(mb->Index, "texture_file").toString(), QStringLiteral("other.jpg"));
    EXPECT_FALSE(column(mc->Index, "Name").isValid());
    EXPECT_FLOAT_EQ(float(sub->Transparency), 40.f);

    mb->SetGlossiness(0.75f);
    mb->SetName(QStringLiteral("B renamed"));
    mb->Post();
    EXPECT_FLOAT_EQ(column(mb->Index, "glossiness").toFloat(), 0.75f);
    EXPECT_EQ(column(mb->Index, "Name").toString(), QStringLiteral("B renamed"));
    EXPECT_FLOAT_EQ(column(mb->Index, "transparence").toFloat(), 0.4f);
}

// Parent keys that run in a circle end the walk; every folder is reached once.
TEST_F(MaterialFoldersTest, AFolderLoopEndsTheWalk)
{
    auto *top = Folder(Set->TableWallDirectory, "Top", 0);
    auto *sub = Folder(Set->TableWallDirectory, "Sub", top->Index);
    top->SetParentIndex(sub->Index);
    top->Post();
    auto *row = Item(Set->TableWallMaterials, "A", sub->Index);
    top->SizeU = 0.5;
    int items = 0, folders = 0;
    ApplyToFolder(
        *Set->TableWallDirectory, *Set->TableWallMaterials, top, [&](TAFolderBase *, TAFolderBase *) { ++items; },
        [&](TAFolderBase *, TAFolderBase *) { ++folders; });
    EXPECT_EQ(items, 1);
    EXPECT_EQ(folders, 1);
    ApplyDecorFolder(*Set, top, 4);
    EXPECT_FLOAT_EQ(float(row->Width), 0.5f);
}

// Plates: mask 1 carries the waste into the rows but not into the sub-folders, so a
// sub-folder's rows take the sub-folder's own percentage.
TEST_F(MaterialFoldersTest, PlateAndEdgeFolderDefaultsByTheMask)
{
    auto *top = Folder(Set->TablePlateDirectory, "Top", 0);
    auto *sub = Folder(Set->TablePlateDirectory, "Sub", top->Index);
    auto *a = Item(Set->TablePlateMaterials, "A", top->Index);
    auto *b = Item(Set->TablePlateMaterials, "B", sub->Index);
    top->Wastes = 0.1, top->SizeZ = 0.016, top->Cost = 12.5;
    sub->Wastes = 0.3;
    ApplyPlateFolder(*Set, top, 1);
    EXPECT_DOUBLE_EQ(a->Wastes, 0.1);
    EXPECT_DOUBLE_EQ(b->Wastes, 0.3);
    EXPECT_DOUBLE_EQ(b->SizeZ, 0.016);
    EXPECT_DOUBLE_EQ(sub->Cost, 12.5);
    EXPECT_DOUBLE_EQ(sub->Wastes, 0.3);

    auto *etop = Folder(Set->TableEdgeDirectory, "Edges", 0);
    auto *esub = Folder(Set->TableEdgeDirectory, "Thin", etop->Index);
    auto *e = Item(Set->TableEdgeMaterials, "E", esub->Index);
    etop->SizeZ = 0.022, etop->SizeY = 0.002, etop->Wastes = 0.05, etop->Transparency = 50;
    esub->Wastes = 0.2;
    ApplyEdgeFolder(*Set, etop, 1);
    EXPECT_DOUBLE_EQ(e->SizeZ, 0.022);
    EXPECT_DOUBLE_EQ(e->SizeY, 0.002);
    EXPECT_DOUBLE_EQ(e->Wastes, 0.2);
    EXPECT_DOUBLE_EQ(esub->Wastes, 0.2);
    EXPECT_EQ(Render(e->FrontColor)->Transparence, 0);
    ApplyEdgeFolder(*Set, etop, 2);
    EXPECT_FLOAT_EQ(float(Render(e->FrontColor)->Transparence), 0.5f);
    EXPECT_DOUBLE_EQ(esub->Transparency, 50);
}

// The decor setters compare as single reals: a double that is the same float marks nothing.
TEST_F(MaterialFoldersTest, DecorSettersMarkTheRowOnlyForAnotherSingle)
{
    auto *row = Item(Set->TableWallMaterials, "A", 0);
    row->Width = 0.6f;
    row->IsModified = false;
    row->SetWidth(0.6f);
    EXPECT_FALSE(row->IsModified);
    row->SetWidth(1.2f);
    EXPECT_TRUE(row->IsModified);
    EXPECT_FLOAT_EQ(float(row->Width), 1.2f);
    row->IsModified = false;
    row->SetIsStretch(row->IsStretch);
    EXPECT_FALSE(row->IsModified);
    row->SetIsStretch(!row->IsStretch);
    EXPECT_TRUE(row->IsModified);
}

// A scanned folder of pictures: sub-directories become folders, pictures rows named without
// their extension, in name order by priority, their render materials textured with them (kept
// below the texture folder when they lie outside it); a file that is no picture is named.
TEST_F(MaterialFoldersTest, LoadingAFolderOfPicturesMakesRowsWithThePriorities)
{
    for (const char *name : {"pics/Oak.bmp", "pics/Ash.jpg", "pics/Old/Elm.BMP", "order/B.bmp", "order/D.bmp", "order/C.bmp"})
        Picture(QString::fromLatin1(name));
    QFile junk(File(QStringLiteral("pics/Bad.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // Entries in the order given (not sorted here).
    const auto tree = [&](const QString &root, std::initializer_list<const char *> names) {
        auto node = std::make_unique<TFolders>();
        node->IsFolder = true;
        node->Name = File(root);
        for (const char *n : names) {
            auto item = std::make_unique<TFolders>();
            item->Name = QString::fromLatin1(n);
            item->Parent = node.get();
            node->Items.push_back(std::move(item));
        }
        return node;
    };
    auto pics = tree(QStringLiteral("pics"), {"Oak.bmp", "Ash.jpg", "Bad.bmp"});
    {
        auto old = std::make_unique<TFolders>();
        old->IsFolder = true;
        old->Name = QStringLiteral("Old");
        old->Parent = pics.get();
        auto elm = std::make_unique<TFolders>();
        elm->Name = QStringLiteral("Elm.BMP");
        elm->Parent = old.get();
        old->Items.push_back(std::move(elm));
        pics->Items.push_back(std::move(old));
    }
    EXPECT_EQ(CountEntries(*pics), 6);
    auto *target = Folder(Set->TableWallDirectory, "Target", 0);
    TFolderLoad load = DecorFolderLoad(*Set);
    int steps = 0;
    load.Step = [&] { ++steps; };
    const QStringList failed = LoadFolderEntries(load, target, *pics);
    EXPECT_EQ(failed, QStringList{QStringLiteral("Bad.bmp")});
    EXPECT_EQ(steps, 5);
    auto *oak = static_cast<TDBRowWallMaterial *>(Set->TableWallMaterials->FindByNameBase(QStringLiteral("Oak")));
    auto *ash = static_cast<TDBRowWallMaterial *>(Set->TableWallMaterials->FindByNameBase(QStringLiteral("Ash")));
    auto *elm = static_cast<TDBRowWallMaterial *>(Set->TableWallMaterials->FindByNameBase(QStringLiteral("Elm")));
    TAFolderBase *old = Set->TableWallDirectory->FindByNameBase(QStringLiteral("Old"));
    ASSERT_TRUE(oak && ash && elm && old);
    EXPECT_EQ(oak->Priority, 10000);
    EXPECT_EQ(ash->Priority, 9999);
    EXPECT_EQ(oak->ParentIndex, target->Index);
    EXPECT_EQ(old->ParentIndex, target->Index);
    EXPECT_EQ(elm->ParentIndex, old->Index);
    EXPECT_EQ(elm->Priority, 10000);
    EXPECT_TRUE(oak->IsStretch);
    EXPECT_FALSE(Set->TableWallMaterials->FindByNameBase(QStringLiteral("Bad")));
    TDBRowMaterial *render = Render(oak->Color);
    ASSERT_TRUE(render);
    EXPECT_TRUE(render->IsTexture);
    EXPECT_EQ(render->TextureFile, QStringLiteral("Oak.bmp"));
    // Kept where the texture index finds it.
    EXPECT_TRUE(QFile::exists(TTextureIndex::TextureFolder() + QStringLiteral("/Oak.bmp")));
    EXPECT_EQ(Render(elm->Color)->TextureFile, QStringLiteral("Elm.BMP"));

    // B, D and C in that order: 10000, 10001 and 10000; plates take the same road.
    auto order = tree(QStringLiteral("order"), {"B.bmp", "D.bmp", "C.bmp"});
    auto *plates = Folder(Set->TablePlateDirectory, "Plates", 0);
    EXPECT_TRUE(LoadFolderEntries(PlateFolderLoad(*Set), plates, *order).isEmpty());
    std::vector<int32_t> priorities;
    for (const char *n : {"B", "D", "C"}) {
        auto *row = static_cast<TDBRowPlateMaterial *>(Set->TablePlateMaterials->FindByNameBase(QString::fromLatin1(n)));
        ASSERT_TRUE(row) << n;
        EXPECT_EQ(row->ParentIndex, plates->Index);
        EXPECT_TRUE(Render(row->FrontColor)->IsTexture);
        priorities.push_back(row->Priority);
    }
    EXPECT_EQ(priorities, (std::vector<int32_t>{10000, 10001, 10000}));
}

}

namespace material_folders_test {

// An action that fails before its commit takes back every file and every row: values read back,
// rows it made gone; a committed one stays after the catalogue is opened again.
TEST_F(MaterialFoldersTest, AFailedCatalogueEditTakesEverythingBack)
{
    auto *top = Folder(Set->TablePlateDirectory, "Top", 0);
    auto *plate = Item(Set->TablePlateMaterials, "A", top->Index);
    const QString render = plate->FrontColor;
    top->SizeZ = 0.019, top->Transparency = 50;
    top->IsModified = true;
    top->Post();
    const unsigned plates = Set->TablePlateMaterials->Count(), materials = Set->TableMaterials->Count();
    try {
        TCatalogueEdit edit({Set->TablePlateDirectory, Set->TablePlateMaterials, Set->TableMaterials});
        ApplyPlateFolder(*Set, top, 3);
        Item(Set->TablePlateMaterials, "Made", top->Index);
        EXPECT_DOUBLE_EQ(plate->SizeZ, 0.019);
        throw NkError(QStringLiteral("midway"));
    } catch (const NkError &) {
    }
    EXPECT_EQ(plate->SizeZ, 0);
    EXPECT_FALSE(plate->IsModified);
    EXPECT_FLOAT_EQ(float(Render(render)->Transparence), 0.f);
    EXPECT_EQ(Set->TablePlateMaterials->Count(), plates);
    EXPECT_EQ(Set->TableMaterials->Count(), materials); // the made plate's render material too
    EXPECT_FALSE(Set->TablePlateMaterials->FindByNameBase(QStringLiteral("Made")));

    {
        TCatalogueEdit edit({Set->TablePlateDirectory, Set->TablePlateMaterials, Set->TableMaterials});
        ApplyPlateFolder(*Set, top, 3);
        edit.Commit();
    }
    Set.reset();
    Set = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("c")));
    Set->Open();
    auto *again = static_cast<TDBRowPlateMaterial *>(Set->TablePlateMaterials->FindByNameBase(QStringLiteral("A")));
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->SizeZ, 0.019);
    EXPECT_FLOAT_EQ(float(Render(render)->Transparence), 0.5f);
    EXPECT_FALSE(Set->TablePlateMaterials->FindByNameBase(QStringLiteral("Made")));
}

// A table's save inside a catalogue action joins the action's transaction: rolled back with it
// (the row read again), or kept when the action commits.
TEST_F(MaterialFoldersTest, ASaveInsideACatalogueEditJoinsIt)
{
    auto *plate = Item(Set->TablePlateMaterials, "A", 0);
    for (const bool commit : {false, true}) {
        try {
            TCatalogueEdit edit({Set->TablePlateMaterials});
            plate->SizeZ = 0.022;
            plate->IsModified = true;
            Set->TablePlateMaterials->Save();
            EXPECT_FALSE(plate->IsModified);
            if (!commit) throw NkError(QStringLiteral("midway"));
            edit.Commit();
        } catch (const NkError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("midway"));
        }
        EXPECT_DOUBLE_EQ(plate->SizeZ, commit ? 0.022 : 0.0) << commit;
    }
    Set.reset();
    Set = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("c")));
    Set->Open();
    EXPECT_DOUBLE_EQ(Set->TablePlateMaterials->FindByName(QStringLiteral("A"))->SizeZ, 0.022);
}

// The plate of an edge band's sample: the first plate (table order) as thick as the band is wide,
// both to 0.1 mm; without one, the width as a panel placeholder.
TEST_F(MaterialFoldersTest, AnEdgeSampleTakesTheFirstPlateAsThickAsTheBandIsWide)
{
    const struct {
        const char *Name;
        double Thickness;
    } plates[] = {{"Thin", 0.016}, {"First22", 0.02204}, {"Second22", 0.022}};
    for (const auto &p : plates) Item(Set->TablePlateMaterials, p.Name, 0)->SizeZ = p.Thickness;
    const struct {
        double Width;
        QString Plate;
    } cases[] = {{0.022, QStringLiteral("First22")},
                 {0.016, QStringLiteral("Thin")},
                 {0.01604, QStringLiteral("Thin")},
                 {0.01606, QStringLiteral("\n0,0161\n")},
                 {0.019, QStringLiteral("\n0,019\n")}};
    for (const auto &c : cases) EXPECT_EQ(EdgeSamplePlate(*Set, c.Width), c.Plate) << c.Width;
}

}

namespace material_folders_test {

// A plate folder's render defaults in its file: every column holds its own value (none the
// default, none a neighbour's), and a catalogue opened again reads each back into its place.
TEST_F(MaterialFoldersTest, AFoldersRenderDefaultsAreStoredEachInItsColumn)
{
    auto *top = Folder(Set->TablePlateDirectory, "Top", 0);
    top->Transparency = 12, top->Mirror = 34, top->Refraction = 1.25, top->Gloss = 0.5, top->Amplitude = 0.75;
    top->EmissionColor = 0x00302010, top->DiffuseColor = 0x00FF0000, top->AbsorptionColor = 0x00605040;
    top->ReflectColor = 0x000080FF;
    top->IsModified = true;
    top->Post();
    const int32_t key = top->Index;
    const struct {
        const char *Column;
        double Value;
    } columns[] = {
        {"Transparency", 12},        {"Mirror", 34},           {"Refraction", 1.25},           {"Gloss", 0.5},
        {"Amplitude", 0.75},         {"EmissionColor", 0x302010}, {"DiffuseColor", 0xFF0000}, {"AbsorptionColor", 0x605040},
        {"ReflectColor", 0x0080FF},
    };
    {
        TDbConnection file(Set->Folder() + QStringLiteral("/Plates.sqlite"));
        for (const auto &c : columns) {
            QSqlQuery q = file.Exec(QStringLiteral("SELECT \"%1\" FROM \"Directory\" WHERE \"id\" = ?").arg(QLatin1String(c.Column)), {key});
            ASSERT_TRUE(q.next()) << c.Column;
            EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.Value) << c.Column;
        }
    }
    Set.reset();
    Set = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("c")));
    Set->Open();
    const auto *again = Set->TablePlateDirectory->FindByKey(key);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->EmissionColor, 0x00302010);
    EXPECT_EQ(again->DiffuseColor, 0x00FF0000);
    EXPECT_EQ(again->AbsorptionColor, 0x00605040);
    EXPECT_EQ(again->ReflectColor, 0x000080FF);
    EXPECT_DOUBLE_EQ(again->Transparency, 12);
    EXPECT_DOUBLE_EQ(again->Mirror, 34);
    EXPECT_DOUBLE_EQ(again->Refraction, 1.25);
    EXPECT_DOUBLE_EQ(again->Gloss, 0.5);
    EXPECT_DOUBLE_EQ(again->Amplitude, 0.75);
}

}
