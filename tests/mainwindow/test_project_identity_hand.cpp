// Opening and saving a project that another program wrote changes no byte of it: its objects
// image is built field by field from the file format's tables (HandBuiltObjects.h), with a decor
// board and its texture, a group whose children have keys of their own, and a point lamp on a
// marker named "\n"; opened through the window, saved, and compared byte for byte, also after a
// save in the 2D planner and with a node regime this program does not know.
#include "HandBuiltObjects.h"
#include "ProjectIdentityFixture.h"

#include "mainwindow/ui/SDIAppForm.h"
#include "scene/FurnitureTree.h"
#include "scene/FurnitureBrush.h"
#include "infotree/InfoNode.h"
#include "engine/MyD3DApp.h"
#include "mainwindow/VisibilityFlags.h"
#include "project/OrderInfo.h"
#include "project/ProjectFile.h"
#include "regimes/ViewRegime.h"
#include "TestShots.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstring>
#include <map>

namespace project_identity_hand {
using namespace HandBuiltObjects;

// The scene's objects in the file's order: a decor board, a group of two boards, the lamp's
// marker (content flag 0x8, the service name "\n").
QByteArray ObjectsImage()
{
    const auto describe = [](const char *name, float x, float w, float h) {
        TDescription d;
        d.Name = name;
        d.Article = "A-17";
        d.Colour = "Дуб сонома";
        d.BoxMin = Floats({x, 0, 0});
        d.BoxMax = Floats({x + w, h, 0});
        d.Position = Floats({0.5f, 0, -1.25f});
        d.Angles = Floats({0, 0.5f, 0});
        d.Scale = Floats({1, 1, 1});
        d.Pivot = Floats({x + w / 2, 0, 0});
        d.Colours = Floats({0.25f, 0.5f, 0.75f});
        return d;
    };
    TDescription board = describe("Щит", 0, 0.6f, 0.8f);
    board.Attribute = true;
    board.CatalogueType = 3;
    const QByteArray first =
        Leaf(501, Description(board), Content(0, 0.6f, 0.8f, "Дуб сонома", "dub_sonoma.jpg", 0, true),
             Materials(0.55f, 0.38f, 0.25f), Extension({BoardTextureState()}));
    const QByteArray left =
        Leaf(503, Description(describe("Левый", 1, 0.4f, 0.7f)), Content(1, 0.4f, 0.7f, "Венге", "wenge.jpg", 0, false),
             Materials(0.3f, 0.2f, 0.1f), Extension({BoardTextureState()}));
    const QByteArray right =
        Leaf(504, Description(describe("Правый", 1.5f, 0.4f, 0.7f)),
             Content(1.5f, 0.4f, 0.7f, "Венге", "wenge.jpg", 0, false), Materials(0.3f, 0.2f, 0.1f),
             Extension({BoardTextureState()}));
    TDescription group = describe("Группа", 1, 0.9f, 0.7f);
    group.Pivot = Floats({1.45f, 0, 0});
    TDescription marker = describe("\n", 2, 0.1f, 0.1f);
    marker.Kind = 1;
    const QByteArray lamp = Leaf(505, Description(marker), Content(2, 0.1f, 0.1f, "", "", 0x8, false),
                                 MarkerMaterials(), Extension({TextureState(0.5f, 0x0102)}));
    return U32(0x04100001) + first + Group(502, Description(group), right + left) + lamp;
}

// One point lamp on the marker 505: the light record (type, diffuse, specular, ambient,
// position, direction, range, falloff, three attenuations, theta, phi), the three switches,
// body and target keys.
QByteArray LampsImage()
{
    QByteArray light = I32(1) + Floats({1, 0.9f, 0.8f, 1, 1, 1, 1, 1, 0.1f, 0.1f, 0.1f, 1});
    light += Floats({1, 2, 1, 0, -1, 0, 10, 1, 1, 0, 0, 0.5f, 1});
    return I32(1) + light + QByteArray("\0\0\1", 3) + I32(505) + I32(0);
}

class ProjectIdentityHand : public ProjectIdentityFixture {
protected:
    // The file with some chunks' payloads replaced and the chunk tagged `drop` left out.
    static QByteArray WithChunks(const QByteArray &file, const std::map<QByteArray, QByteArray> &payloads,
                                 const QByteArray &drop = {})
    {
        QByteArray out = file.left(4);
        for (const Project::TChunk &c : Project::SplitChunks(file)) {
            const QByteArray tag(c.Tag.data(), 8);
            if (tag == drop) continue;
            const auto it = payloads.find(tag);
            const QByteArray &payload = it != payloads.end() ? it->second : c.Payload;
            out += tag + U32(uint32_t(payload.size())) + payload;
        }
        return out + "FILEEND.";
    }
    static QByteArray Payload(const QByteArray &file, const Project::TChunkTag &tag)
    {
        for (const Project::TChunk &c : Project::SplitChunks(file))
            if (c.Tag == tag) return c.Payload;
        return {};
    }
    static QByteArray WithoutPreview(const QByteArray &file) { return WithChunks(file, {}, "PREVIEW."); }
    // The project as the other program keeps it: the hand-built objects and lamp beside the
    // other chunks of a project with these objects (its information tree says what each
    // object is: a first open without one takes them all as decor).
    QByteArray HandBuiltProject()
    {
        const QString blank = dir.filePath(QStringLiteral("blank.3di"));
        EXPECT_TRUE(form->SaveProjectFile(blank));
        const QString first = dir.filePath(QStringLiteral("first.3di"));
        Put(first, WithChunks(Bytes(blank), {{"OBJECTS.", ObjectsImage()}, {"LGHTSRC.", LampsImage()}}, "INFTREE."));
        EXPECT_TRUE(form->OpenProject(first));
        const QString kept = dir.filePath(QStringLiteral("kept.3di"));
        EXPECT_TRUE(form->SaveProjectFile(kept));
        return WithChunks(Bytes(kept), {{"OBJECTS.", ObjectsImage()}, {"LGHTSRC.", LampsImage()}});
    }
};

TEST_F(ProjectIdentityHand, AProjectOfAnotherProgramComesBackByteForByte)
{
    const QByteArray project = HandBuiltProject();
    const QString file = dir.filePath(QStringLiteral("hand.3di"));
    Put(file, project);
    const QByteArray saved = OpenAndSave(file);
    EXPECT_EQ(FirstDifference(WithoutPreview(project), WithoutPreview(saved)), "");
    // What the user sees of it: the lamp on its marker, the marker's name as stored.
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    CFurnitureNode *marker = form->FurnitureTree()->FindNodeByKey(form->Document()->Lamps[0]->GetBodyKey());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetAbout()->m_Product.name, QStringLiteral("\n"));
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);
}

TEST_F(ProjectIdentityHand, SavedInThePlannerTheObjectsKeepTheirOrderAndKeys)
{
    const QString file = dir.filePath(QStringLiteral("planner.3di"));
    Put(file, HandBuiltProject());
    const QByteArray objects = Payload(OpenAndSave(file, true), Project::TAG_OBJECTS);
    const QByteArray expected = ObjectsImage();
    qsizetype at = 0;
    while (at < expected.size() && at < objects.size() && expected[at] == objects[at]) ++at;
    EXPECT_EQ(objects.size(), expected.size());
    EXPECT_EQ(at, expected.size()) << "OBJECTS first differs at " << at << ": "
                                   << expected.mid(at, 24).toHex(' ').toStdString() << " | "
                                   << objects.mid(at, 24).toHex(' ').toStdString();
}

// A closed box 0.5 x 0.4 x 0.3 m at (x, 0, 0): eight corners, twelve faces turned outwards,
// one material group over all of them, as the content stream of a leaf (see Content).
QByteArray BoxContent(float x, const char *material, const char *texture)
{
    const float w = 0.5f, h = 0.4f, d = 0.3f;
    QByteArray out = I32(0) + I32(12);
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto &q : quads)
        for (const auto &t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}})
            out += I32(t[0]) + I32(t[1]) + I32(t[2]) + QByteArray("\1\1\0\0", 4) + I32(0) + I32(0) + I32(0) + I32(1);
    out += I32(8);
    for (int i = 0; i < 8; ++i) {
        const float px = x + ((i & 1) ? w : 0), py = (i & 2) ? h : 0, pz = (i & 4) ? d : 0;
        out += Floats({px, py, pz, py, px - x, 0, 0, 1});
    }
    out += I32(1) + Z(material) + Z(texture) + I32(0) + I32(12);
    for (int f = 0; f < 12; ++f) out += I32(f);
    out += Z("Короб");
    out += I32(0) + Z(material) + Z(texture);
    return out + U32(0) + QByteArray(1, '\0');
}

// A text of the information tree: its length with the zero, the bytes, the zero.
QByteArray InfoText(const QByteArray &text) { return I32(int32_t(text.size() + 1)) + text + QByteArray(1, '\0'); }
QByteArray InfoBlock(const char *name, uint32_t version, const QByteArray &fields)
{
    const QByteArray framed = InfoText(QByteArray("\n") + name + "\n");
    return framed + U32(uint32_t(framed.size() + 12 + fields.size())) + U32(version) + U32(0) + fields;
}

// The information tree of one node in the current node layout (version 15): kind of image 2
// (whole), the key, the stored type, not analysed, a leaf; reserved word, no price lines, the
// panel kind, shown, chain order kept, no identity, the settings, the axes, no sub-blocks, no
// master, the height above the floor, the up axis.
QByteArray InfoTreeOf(int32_t key, int32_t type)
{
    QByteArray node = QByteArray(1, '\2') + I32(key) + I32(type) + QByteArray(1, '\0') + QByteArray(1, '\0');
    node += Le<uint64_t>(0x0102030405060708ull) + I32(0) + I32(6) + QByteArray(1, '\1') + QByteArray(1, '\0') + QByteArray(1, '\0');
    node += InfoBlock("TInfoFurnitureNode::TSettingsNode", 0, I32(0x41));
    node += Floats({1, 0, 0, 0, 1, 0, 0, 0, 1});
    node += InfoBlock("TBlocksInfoMemory", 0, U32(0));
    node += I32(0) + I32(250) + QByteArray(1, '\0');
    const QByteArray tree = InfoBlock("TInfoFurnitureTree", 0, U32(1) + InfoBlock("TInfoFurnitureNode", 15, node));
    return QByteArray(1, '\1') + I32(int32_t(tree.size())) + tree;
}

// Decor boxes stored with the type 3 (decor) and no analysis: the open analyses them and keeps
// their type, so each keeps its one material group, and their stored shadow switches (off)
// stay off; both survive a save and the next open.
TEST_F(ProjectIdentityHand, ADecorBoxKeepsItsTypeItsMaterialGroupAndItsShadowSwitches)
{
    const QString blank = dir.filePath(QStringLiteral("blank.3di"));
    ASSERT_TRUE(form->SaveProjectFile(blank));
    TDescription box;
    box.Name = "Короб";
    box.Article = "B-3";
    box.Colour = "Дуб сонома";
    box.BoxMin = Floats({0, 0, 0});
    box.BoxMax = Floats({0.5f, 0.4f, 0.3f});
    box.Position = Floats({0, 0, 0});
    box.Angles = Floats({0, 0, 0});
    box.Scale = Floats({1, 1, 1});
    box.Pivot = Floats({0.25f, 0, 0.15f});
    box.Colours = Floats({0.25f, 0.5f, 0.75f});
    const QByteArray objects = U32(0x04100001) + Leaf(601, Description(box), BoxContent(0, "Дуб сонома", "dub_sonoma.jpg"),
                                                     Materials(0.55f, 0.38f, 0.25f), Extension({BoardTextureState()}));
    // One record: the key, shown, casts no shadow, takes none.
    const QByteArray visible = I32(1) + I32(601) + I32(1) + I32(0) + I32(0);
    const QString file = dir.filePath(QStringLiteral("decor.3di"));
    Put(file, WithChunks(Bytes(blank), {{"OBJECTS.", objects}, {"INFTREE.", InfoTreeOf(601, 3)}, {"VISIBLE.", visible}}));
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(form->FurnitureTree()->Count(), 1);
        CFurnitureNode *node = form->FurnitureTree()->GetFirst();
        ASSERT_NE(GetInfoNode(node), nullptr);
        EXPECT_EQ(GetInfoNode(node)->GetType(), TInfoFurnitureNode::TypeDecor);
        EXPECT_EQ(node->GetData()->pData->parts[0].materials.Count(), 1);
        const _COMPLEXMESH *mesh = VisibilityFlags::MeshOf(*form->D3DApp(), node);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->MeshMaterials()->Visible);
        EXPECT_FALSE(mesh->MeshMaterials()->CastsShadows);
        EXPECT_FALSE(mesh->MeshMaterials()->ReceivesShadows);
    };
    const QByteArray saved = OpenAndSave(file);
    check("opened");
    EXPECT_EQ(Payload(saved, Project::TAG_VISIBLE).toHex(), visible.toHex());
    ASSERT_TRUE(form->OpenProject(file + QStringLiteral(".again.3di")));
    check("saved and opened again");
}

// A node regime of 7 (no regime this program has) in the stored information tree.
TEST_F(ProjectIdentityHand, AnUnknownNodeRegimeIsKeptAndTheProjectSaves)
{
    QByteArray project = HandBuiltProject();
    // Block "TInfoNodeRegime": the framed name, size, version, options, then the regime.
    const QByteArray name = I32(18) + QByteArray("\nTInfoNodeRegime\n", 17) + QByteArray(1, '\0');
    int patched = 0;
    for (qsizetype at = project.indexOf(name); at >= 0; at = project.indexOf(name, at + 1), ++patched)
        std::memcpy(project.data() + at + name.size() + 12, "\7\0\0\0", 4);
    ASSERT_GT(patched, 0);
    const QString file = dir.filePath(QStringLiteral("regime7.3di"));
    Put(file, project);
    EXPECT_EQ(FirstDifference(WithoutPreview(project), WithoutPreview(OpenAndSave(file))), "");
}

// The saved picture shows the scene as the user sees it, without the lamps' own drawings (the
// blue line to the target and the cones that the lights mode shows).
TEST_F(ProjectIdentityHand, ThePreviewShowsNoLampDrawings)
{
    form->findChild<QAction *>(QStringLiteral("BtnRoomLight"))->trigger();
    QApplication::processEvents();
    LightShkaf *lamp = AddSpotLamp();
    lamp->SetPosition(0, 1.5f, 0, true);
    lamp->SetTarget(0.5f, 0, 0.5f);
    lamp->RebuildDirectionLine();
    // Blue as the lamps draw it, inside the picture (the active view's frame and caption are
    // blue too).
    const auto bluePixels = [](const QImage &image) {
        int n = 0;
        const int margin = image.width() / 8;
        for (int y = margin; y < image.height() - margin; ++y)
            for (int x = margin; x < image.width() - margin; ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > 150 && c.red() < 90 && c.green() < 90;
            }
        return n;
    };
    // The lamp's drawings are in the view the picture is taken of.
    form->D3DApp()->RenderNow();
    ASSERT_GT(bluePixels(form->DrawPanel()->Device().ViewImage(form->D3DApp()->ActiveView)), 20);
    const QString file = dir.filePath(QStringLiteral("lamp.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    Project::TProjectPreview preview;
    ASSERT_TRUE(Project::ReadProjectPreview(file, preview));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(preview.Picture, "JPG"));
    TestShots::Save(picture, QStringLiteral("preview-lamp.png"));
    EXPECT_EQ(bluePixels(picture), 0);
    // The views show them again after the picture, and no more once the lights mode is left.
    form->D3DApp()->RenderNow();
    EXPECT_GT(bluePixels(form->DrawPanel()->Device().ViewImage(form->D3DApp()->ActiveView)), 20);
    form->findChild<QAction *>(QStringLiteral("BtnRoomLight"))->trigger();
    QApplication::processEvents();
    form->D3DApp()->RenderNow();
    EXPECT_EQ(bluePixels(form->DrawPanel()->Device().ViewImage(form->D3DApp()->ActiveView)), 0);
}

} // namespace project_identity_hand
