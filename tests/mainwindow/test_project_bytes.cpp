// Project files that no one here wrote: a file built byte by byte from the format's tables must
// open whole and be written back byte for byte; the settings chunk; the bytes of material records;
// project materials taking over the groups named after them; and the damaged original of a
// recovered project kept beside it on the first save under its name.
#include "DocumentFixture.h"
#include "engine/D3DMesh.h"
#include "engine/ProjectMaterials.h"
#include "framework/Cp1251.h"
#include "framework/Settings.h"
#include "mainwindow/VisibilityFlags.h"
#include "project/SafeSave.h"
#include "regimes/ViewRegime.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

using namespace Project;
using InfoFurniture::TMemoryCursor;

namespace {
template <class T> QByteArray Bytes(const T &v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); }
QByteArray U32(uint32_t v) { return Bytes(v); }
QByteArray I32(int32_t v) { return Bytes(v); }
QByteArray F32(float v) { return Bytes(v); }

QByteArray Chunk(const char (&tag)[9], const QByteArray &payload)
{
    return QByteArray(tag, 8) + U32(uint32_t(payload.size())) + payload;
}
QByteArray Text(const char *utf8)
{
    const QByteArray b = Cp1251::FromString(QString::fromUtf8(utf8));
    return U32(uint32_t(b.size())) + b;
}
QByteArray Slot(const char *utf8)
{
    QByteArray b = Cp1251::FromString(QString::fromUtf8(utf8));
    b.resize(32, '\0');
    return b;
}
// A named block: int32 name length + 3, line feed, name, line feed, zero; the whole block's
// size; the version; the options word; the fields.
QByteArray Block(const char *name, uint32_t version, const QByteArray &fields)
{
    const QByteArray framed = QByteArray("\n") + name + QByteArray("\n", 2);
    const uint32_t size = uint32_t(4 + framed.size() + 4 + 4 + 4 + fields.size());
    return I32(int32_t(framed.size())) + framed + U32(size) + U32(version) + U32(0) + fields;
}

// Background and fog: a colour whose top byte is set, picture flag 2 with a name, the fog off
// at its defaults.
QByteArray Ambient()
{
    return QByteArray::fromHex("33221180" "02000000" "07000000") + QByteArray("fon.jpg") +
           QByteArray::fromHex("00000000" "ffffff00" "00000000" "0000fa43" "0000f041" "0000c842" "00000000");
}

// A text of the drafts: int32 length + 1, the characters, a zero.
QByteArray TextZ(const char *utf8)
{
    const QByteArray b = Cp1251::FromString(QString::fromUtf8(utf8));
    return I32(int32_t(b.size()) + 1) + b + QByteArray(1, '\0');
}

// The drafts: five title texts, the sheet, one document (no longer of any object), no dimensions.
QByteArray DraftsPayload()
{
    QByteArray record(12, '\0');
    for (int i = 0; i < 48; ++i) record += I32(4);
    record += QByteArray(12, '\5') + QByteArray(12, '\3') + QByteArray(12, '\1') + QByteArray(12, '\0');
    for (int i = 0; i < 48; ++i) record += I32(1);
    for (int i = 0; i < 48; ++i) record += F32(1) + F32(2) + F32(float(i));
    for (int i = 0; i < 48; ++i) record += F32(0) + F32(1) + F32(0);
    for (int i = 0; i < 48; ++i) record += F32(0) + F32(0.5f) + F32(0);
    record += I32(7) + QByteArray(1, '\1') + QByteArray(12, '\0') + I32(0) + QByteArray(384 + 32 + 48, '\0');
    const QByteArray texts = TextZ("Шкаф") + TextZ("1");
    record = I32(0) + I32(int32_t(8 + record.size() + texts.size())) + record + texts;
    QByteArray body = TextZ("7-13") + TextZ("02.04.2024") + TextZ("") + TextZ("Петров") + TextZ("Сидоров");
    double ratio = 29.0 / 21.0, scale = 0.9;
    body += Bytes(ratio) + Bytes(scale) + I32(1) + record + QByteArray(1, '\0');
    return I32(0) + I32(int32_t(8 + body.size())) + body;
}

// A project of version 6 written from the tables of the file format alone: order, settings with
// the light off, no objects, four cameras, visibility, options, and the parts of other owners.
QByteArray HandBuiltProject()
{
    QByteArray order = U32(3) + Text("Кухня") + Text("Петров П. П.") + Text("02.04.2024") + Text("7-13") +
                       Text("ул. Мира, 5") + Text("20.05.2024");
    for (const char *s : {"ЛДСП", "ПВХ", "МДФ", "", "", "", "", "", "", "", "Сидоров"}) order += Text(s);
    QByteArray cameras;
    for (int v = 0; v < 4; ++v) {
        for (float f : {1.5f + float(v), 2.0f, -6.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.75f}) cameras += F32(f);
        cameras += I32(v == 0 || v == 3 ? 0 : 1);
    }
    cameras += QByteArray(20, '\0');
    QByteArray options = I32(4) + Slot("Перспектива") + Slot("Спереди") + Slot("Сверху") + Slot("Side");
    for (int32_t m : {0, 1, 1, 2}) options += I32(m);
    for (int32_t s : {4200, 2700, 3600}) options += I32(s);
    const QByteArray infoTree = Block("TInfoFurnitureTree", 0, U32(0));

    return QByteArray("Nk2.") + Chunk("VERSIONF", QByteArray("\x06\x00", 2)) + Chunk("PREVIEW.", QByteArray()) +
           Chunk("SALONIN.", order) + Chunk("SETTING.", Block("TSettings", 0, QByteArray(1, '\0'))) +
           Chunk("REGIMS .", QByteArray::fromHex("0a0000000a54526567696d650a001e000000000000000000000001000000")) + Chunk("OBJECTS.", U32(0x04100001)) +
           Chunk("WALLDSC.", QByteArray("walls of a later build")) + Chunk("LGHTSRC.", QByteArray(4, '\0')) +
           Chunk("GLOCAME.", cameras) + Chunk("AMBIENT.", Ambient()) + Chunk("MATERLS.", U32(0)) +
           Chunk("VISIBLE.", I32(0)) + Chunk("PROJOPT.", options) +
           Chunk("INFTREE.", QByteArray(1, '\1') + I32(int32_t(infoTree.size())) + infoTree) +
           Chunk("LOCDRFT.", QByteArray(5, '\x33')) + Chunk("PRIINFO.", QByteArray::fromHex("01000000" "01000000" "41" "02000000" "00000000" "0000000000002440")) +
           Chunk("DRAFTS .", DraftsPayload()) + QByteArray("FILEEND.");
}

// The OBJECTS payload the document writes.
QByteArray ObjectsPayload(TDocumentScene &scene)
{
    for (const TChunk &c : SplitChunks(scene.Doc->File.WriteImage()))
        if (c.Tag == TAG_OBJECTS) return c.Payload;
    return {};
}

constexpr uint32_t kMarker = 0xF1234567;
}

TEST(ProjectBytes, HandBuiltFileOpensWholeAndIsWrittenBackByteForByte)
{
    const QByteArray file = HandBuiltProject();
    TDocumentScene scene;
    Settings::GetSettings()->GlobalLight = true;
    int layout = 0;
    scene.Doc->ApplyLayout = [&](int l) { layout = l; };
    scene.Doc->CurrentLayout = [&] { return layout; };
    QStringList messages;
    scene.Doc->File.OnMessage = [&](const QString &m) { messages << m; };
    ASSERT_EQ(scene.Doc->LoadImage(file), TProjectFile::TLoadResult::Loaded);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    EXPECT_FALSE(Settings::GetSettings()->GlobalLight); // the file's light is off
    EXPECT_EQ(Regime::GetRegime(&scene.App)->GetRegime(), 1u);
    EXPECT_EQ(scene.Doc->Order.OrderName, QStringLiteral("Кухня"));
    EXPECT_EQ(scene.Doc->Order.DateMade, QDate(2024, 5, 20));
    EXPECT_EQ(scene.Doc->Order.Additional[10], QStringLiteral("Сидоров"));
    EXPECT_EQ(layout, 4);
    EXPECT_EQ(scene.App.GetViewName(2), QStringLiteral("Сверху"));
    EXPECT_EQ(scene.App.GetViewRenderMode(3), 2);
    EXPECT_FLOAT_EQ(scene.Cameras[2]->m_vEye.x, 3.5f);
    EXPECT_EQ(scene.Cameras[1]->m_iProjection, 1);
    EXPECT_EQ(scene.Doc->RoomSize, (std::array<int32_t, 3>{4200, 2700, 3600}));
    EXPECT_EQ(scene.Doc->Environment.BackColour, 0x80112233u);
    EXPECT_EQ(scene.Doc->Environment.PictureFileName(), QStringLiteral("fon.jpg"));
    // The drafts are kept though the draft window never showed them.
    ASSERT_EQ(scene.Doc->Drafts.FDocuments.size(), 1u);
    EXPECT_EQ(scene.Doc->Drafts.FDocuments[0].FNodeKey, 7);
    EXPECT_EQ(scene.Doc->Drafts.FDocuments[0].FName, QStringLiteral("Шкаф"));
    EXPECT_EQ(scene.Doc->Drafts.TitleTexts[Drafts::TitleCustomer], QStringLiteral("Петров"));

    EXPECT_EQ(scene.Doc->File.WriteImage().toHex(), file.toHex());

    // With the light on the settings chunk says so.
    Settings::GetSettings()->GlobalLight = true;
    const QByteArray lit = scene.Doc->File.WriteImage();
    const int at = lit.indexOf("SETTING.") + 12;
    EXPECT_EQ(lit.mid(at + 28, 1), QByteArray(1, '\1'));
}

// Material records keep every byte as stored: alphas that are not 1 - transparency survive.
TEST(ProjectBytes, MaterialRecordsKeepTheirStoredAlphas)
{
    TDocumentScene source;
    source.AddObjects(1);
    QByteArray objects = ObjectsPayload(source);
    const int marker = objects.indexOf(Bytes(kMarker));
    ASSERT_GT(marker, 0);
    uint32_t groups = 0;
    std::memcpy(&groups, objects.constData() + marker + 4, 4);
    ASSERT_GE(groups, 1u);
    const int record = marker + 8;
    // Diffuse, ambient, specular and emissive alphas, then the transparency.
    const struct {
        int offset;
        float value;
    } patches[] = {{12, 0.25f}, {28, 0.5f}, {44, 0.125f}, {60, 1.0f}, {84, 0.375f}};
    for (const auto &p : patches) std::memcpy(objects.data() + record + p.offset, &p.value, 4);
    const QByteArray file = QByteArray("Nk2.") + Chunk("VERSIONF", QByteArray("\x06\x00", 2)) + Chunk("OBJECTS.", objects) + QByteArray("FILEEND.");

    TDocumentScene loaded;
    ASSERT_EQ(loaded.Doc->LoadImage(file), TProjectFile::TLoadResult::Loaded);
    ASSERT_EQ(loaded.Tree->Count(), 1);
    EXPECT_EQ(ObjectsPayload(loaded).toHex(), objects.toHex());
}

// Groups named like a project material take it when objects are read.
TEST(ProjectBytes, ProjectMaterialsApplyToObjectsAsTheyAreRead)
{
    TDocumentScene source;
    source.AddObjects(1);
    auto *entry = VisibilityFlags::MeshOf(source.App, source.Tree->GetFirst());
    ASSERT_TRUE(entry && !entry->GetMesh()->Materials.empty());
    const QString name = entry->GetMesh()->Materials[0].Name;
    ASSERT_FALSE(name.isEmpty());
    const QByteArray file = QByteArray("Nk2.") + Chunk("VERSIONF", QByteArray("\x06\x00", 2)) + Chunk("OBJECTS.", ObjectsPayload(source)) + QByteArray("FILEEND.");

    ElemMat oak;
    oak.name = name;
    oak.diffuse_g = 1;
    ProjectMaterials() = {oak};
    TDocumentScene loaded;
    const auto result = loaded.Doc->LoadImage(file);
    ProjectMaterials().clear();
    ASSERT_EQ(result, TProjectFile::TLoadResult::Loaded);
    auto *read = VisibilityFlags::MeshOf(loaded.App, loaded.Tree->GetFirst());
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->GetMesh()->Materials[0].Material.diffuse.g, 1);
    EXPECT_FLOAT_EQ(read->GetMesh()->Materials[0].Material.diffuse.r, 0);
}

// A file's own materials follow its objects: the objects take them, they merge into the run's
// list (kept through a new project, one element per name however often the file is read), the
// list is written back whole, and a damaged list is lost alone.
TEST(ProjectBytes, AFilesMaterialsColourItsObjectsAndAreWrittenBack)
{
    TDocumentScene source;
    source.AddObjects(1);
    auto *entry = VisibilityFlags::MeshOf(source.App, source.Tree->GetFirst());
    ASSERT_TRUE(entry && !entry->GetMesh()->Materials.empty());
    const QByteArray name = Cp1251::FromString(entry->GetMesh()->Materials[0].Name);
    QByteArray element = U32(uint32_t(name.size())) + name + F32(2) + F32(0.5f) + QByteArray(1, '\0') + U32(0);
    for (float v : {0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.5f}) element += F32(v);
    const QByteArray materials = I32(1) + element;
    const auto project = [&](const QByteArray &list) {
        return QByteArray("Nk2.") + Chunk("VERSIONF", QByteArray("\x06\x00", 2)) + Chunk("OBJECTS.", ObjectsPayload(source)) +
               Chunk("MATERLS.", list) + QByteArray("FILEEND.");
    };

    TDocumentScene loaded;
    ElemMat earlier;
    earlier.name = QStringLiteral("Ранний");
    earlier.is_texture = true;
    earlier.texture = QStringLiteral("ab");
    earlier.glossiness = 3;
    earlier.diffuse_b = 0.25f;
    QByteArray earlierImage = U32(6) + Cp1251::FromString(earlier.name) + F32(3) + F32(0) + QByteArray(1, '\x01') + U32(2) + "ab";
    for (float v : {0.f, 0.f, 0.f, 0.f, 0.f, 0.25f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f}) earlierImage += F32(v);
    ProjectMaterials() = {earlier};
    loaded.Doc->Clear(); // a new project, or the one before an open
    ASSERT_EQ(ProjectMaterials().size(), 1u);
    EXPECT_EQ(ProjectMaterials()[0], earlier);
    ASSERT_EQ(loaded.Doc->LoadImage(project(materials)), TProjectFile::TLoadResult::Loaded);
    ASSERT_EQ(ProjectMaterials().size(), 2u);
    auto *read = VisibilityFlags::MeshOf(loaded.App, loaded.Tree->GetFirst());
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->GetMesh()->Materials[0].Material.diffuse.g, 1);
    EXPECT_FLOAT_EQ(read->GetMesh()->Materials[0].Material.diffuse.r, 0);
    EXPECT_FLOAT_EQ(read->GetMesh()->Materials[0].IorBase, 1.5f);
    QByteArray written;
    for (const TChunk &c : SplitChunks(loaded.Doc->File.WriteImage()))
        if (c.Tag == TAG_MATERLS) written = c.Payload;
    EXPECT_EQ(written.toHex(), (I32(2) + earlierImage + element).toHex());
    {
        TDocumentScene again;
        again.Doc->Clear();
        ASSERT_EQ(again.Doc->LoadImage(project(materials)), TProjectFile::TLoadResult::Loaded);
        EXPECT_EQ(ProjectMaterials().size(), 2u);
    }

    TDocumentScene damaged;
    QStringList messages;
    damaged.Doc->File.OnMessage = [&](const QString &m) { messages << m; };
    const QByteArray cut = I32(0x7FFFFFFF) + element;
    EXPECT_TRUE(TProjectFile::IsRecovered(damaged.Doc->LoadImage(project(cut))));
    EXPECT_EQ(damaged.Doc->File.LostParts(), std::vector<TChunkTag>{TAG_MATERLS});
    EXPECT_TRUE(messages.join(' ').contains(QStringLiteral("материалы проекта")));
    EXPECT_EQ(ProjectMaterials().size(), 2u); // the list as it was
    EXPECT_EQ(damaged.Tree->Count(), 1);
    ProjectMaterials().clear();
}

// The first save of a recovered project under its name keeps the damaged original once.
TEST(ProjectBytes, RecoveredProjectKeepsItsDamagedOriginal)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kitchen.3di"));
    const QByteArray whole = HandBuiltProject();
    const QByteArray damaged = whole.left(whole.indexOf("LGHTSRC.") + 15); // cut inside the lamps
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    TDocumentScene scene;
    QStringList messages;
    scene.Doc->File.OnMessage = [&](const QString &m) { messages << m; };
    ASSERT_EQ(scene.Doc->LoadImage(damaged), TProjectFile::TLoadResult::Recovered);
    ASSERT_EQ(messages.size(), 1);
    for (const char *lost : {"светильники", "камеры видов", "чертежи"})
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(lost))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("объекты"))) << messages[0].toStdString();
    EXPECT_EQ(scene.Doc->Order.OrderName, QStringLiteral("Кухня")); // read before the damage
    scene.Doc->MarkRecovered(name);

    const QString kept = dir.filePath(QStringLiteral("kitchen.damaged.3di"));
    // Another name: nothing to keep.
    EXPECT_EQ(scene.Doc->KeepDamagedOriginal(dir.filePath(QStringLiteral("other.3di"))), TProjectDocument::TSaveOver::Proceed);
    EXPECT_FALSE(QFileInfo::exists(kept));
    // Its own name: the original is kept first, then saves go on as usual.
    EXPECT_EQ(scene.Doc->KeepDamagedOriginal(name), TProjectDocument::TSaveOver::Proceed);
    ASSERT_TRUE(scene.Doc->Save(name));
    ASSERT_TRUE(scene.Doc->Save(name));
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), damaged);
    EXPECT_EQ(scene.Doc->KeepDamagedOriginal(name), TProjectDocument::TSaveOver::Proceed);

    // Recovered again while a kept original is there: never replaced, a new name is needed.
    scene.Doc->MarkRecovered(name);
    EXPECT_EQ(scene.Doc->KeepDamagedOriginal(name), TProjectDocument::TSaveOver::AskNewName);
    keptFile.seek(0);
    EXPECT_EQ(keptFile.readAll(), damaged);
}

// Meshes are built when first drawn: a project opened and saved again without a draw writes the
// bytes it was opened from, as one whose meshes were built at once does.
TEST(ProjectBytes, OpenedAndSavedWithoutDrawingKeepsTheBytes)
{
    TDocumentScene source;
    source.Populate();
    // A flipped object and one whose part has no normals: both are changed by the engine.
    if (CFurnitureNode *first = source.Tree->GetFirst()) first->GetAbout()->m_bKind |= CFurnitureAbout::KindFlipped;
    const QByteArray image = source.Doc->File.WriteImage();
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "built at once" : "built on first use");
        TDocumentScene scene;
        scene.App.BuildMeshesAtOnce = atOnce;
        ASSERT_EQ(scene.Doc->LoadImage(image), TProjectFile::TLoadResult::Loaded);
        int pending = 0;
        for (const _COMPLEXMESH *m : scene.App.SceneMeshes) pending += m->GeometryPending();
        EXPECT_EQ(pending > 0, !atOnce);
        EXPECT_EQ(scene.Doc->File.WriteImage().toHex(), image.toHex());
    }
}

// Opened objects read their faces and vertices where the file's bytes landed, through the open,
// every mesh's build and bounds, and a save; a change gives the changed object records of its
// own and leaves the file's bytes and the other objects alone.
TEST(ProjectBytes, OpenedObjectsKeepTheirRecordsInTheFileUntilChanged)
{
    TDocumentScene source;
    source.AddObjects(3, 9);
    const QByteArray image = source.Doc->File.WriteImage();
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "built at once" : "built on first use");
        TDocumentScene scene;
        scene.App.BuildMeshesAtOnce = atOnce;
        {
            const QByteArray read(image.constData(), image.size()); // owned by the open alone
            ASSERT_EQ(scene.Doc->LoadImage(read), TProjectFile::TLoadResult::Loaded);
        }
        CFurnitureTree &tree = *scene.Tree;
        ASSERT_EQ(tree.Count(), 3);
        const auto inFile = [&](int i) {
            const shkaf &object = *tree.GetNodeAt(i)->GetData()->pData;
            return !object.parts.empty() && std::all_of(object.parts.begin(), object.parts.end(), [](const Obj &part) {
                return part.faces.IsView() && part.vertices.IsView();
            });
        };
        for (const _COMPLEXMESH *m : scene.App.SceneMeshes) {
            ASSERT_NE(m->GetMesh(), nullptr);
            D3DVECTOR lo, hi;
            m->GetMeshBounds(lo, hi);
        }
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(inFile(i)) << "object " << i;
        EXPECT_EQ(scene.Doc->File.WriteImage().toHex(), image.toHex());

        // Turning one object's faces writes its records: they become its own, the others stay.
        CFurnitureNode *second = tree.GetNodeAt(1);
        const std::vector<ObjFace> before = second->GetData()->pData->parts[0].faces.ToVector();
        FlipEngineNodeFaces(&tree, second);
        EXPECT_FALSE(inFile(1));
        EXPECT_TRUE(inFile(0) && inFile(2));
        const auto &turned = std::as_const(*second->GetData()->pData).parts[0].faces;
        ASSERT_EQ(turned.size(), before.size());
        EXPECT_EQ(std::pair(int32_t(turned[0].a), int32_t(turned[0].c)), std::pair(int32_t(before[0].c), int32_t(before[0].a)));
    }
}
