// Opening a project and saving it again changes no byte: decor boards stay decor with their
// texture names, shadow flags stay, the 2D planner keeps the order and keys of the objects, a
// lamp marker keeps its name and a node regime this program does not know is kept as it was.
// Each project is made by the program, then the field under test is set by hand in the file's
// bytes where the program would never write it that way; File > Open, then File > Save.
#include "ProjectIdentityFixture.h"

#include "../infotree/BoardMeshes.h"
#include "editing/LightShkaf.h"
#include "engine/D3DMesh.h"
#include "infotree/InfoNode.h"
#include "drafts/ui/DraftWindowForm.h"
#include "mainwindow/ProjectDocument.h"
#include "mainwindow/VisibilityFlags.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "regimes/ViewRegime.h"

#include <QFile>
#include <QTest>
#include <QToolButton>
#include <cstring>

namespace test_project_identity {

class ProjectIdentity : public ProjectIdentityFixture {
protected:
    QString SaveHere(const char *name)
    {
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(form->SaveProjectFile(file));
        return file;
    }
    // Objects of a document without information tree, opened in the window (they come in as
    // decor): a board with a texture, and two plain parts.
    void OpenBoards()
    {
        TDocumentScene scene;
        shkaf board = Extrude(RectCap(0.6f, 0.8f), 0.016f);
        board.parts[0].materials[0].textureName = QStringLiteral("dub_sonoma.jpg");
        board.ApplyMaterialNames();
        CFurnitureTree source;
        source.AddData(new CFurnitureBrush(board))->GetAbout()->m_Product.name = QStringLiteral("Щит");
        const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                            [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        scene.Tree->ReadObjects(cursor, 0, 6);
        scene.AddObjects(2);
        const QString file = dir.filePath(QStringLiteral("boards.3di"));
        ASSERT_TRUE(scene.Doc->Save(file));
        ASSERT_TRUE(form->OpenProject(file));
        // Saved with their information tree and opened again: the project as this program
        // keeps it (objects analysed at an open without information tree take their slots'
        // texture mapping only at the next open).
        const QString kept = dir.filePath(QStringLiteral("boards-kept.3di"));
        ASSERT_TRUE(form->SaveProjectFile(kept));
        ASSERT_TRUE(form->OpenProject(kept));
        ASSERT_EQ(form->FurnitureTree()->Count(), 3);
    }
};

TEST_F(ProjectIdentity, DecorBoardsKeepTheirTypeAndTextureNames)
{
    OpenBoards();
    const QString file = SaveHere("decor.3di");
    const QByteArray before = Bytes(file);
    ASSERT_TRUE(before.contains("dub_sonoma.jpg"));
    const QByteArray after = OpenAndSave(file);
    EXPECT_EQ(FirstDifference(before, after), "");
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        EXPECT_EQ(n->GetInfoNode()->GetType(), TInfoFurnitureNode::TypeDecor) << n->GetAbout()->m_Product.name.toStdString();
    EXPECT_TRUE(after.contains("dub_sonoma.jpg"));
}

TEST_F(ProjectIdentity, ShadowFlagsStayAsStored)
{
    OpenBoards();
    int k = 0;
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext(), ++k) {
        auto *entry = VisibilityFlags::MeshOf(*form->D3DApp(), n);
        ASSERT_TRUE(entry);
        entry->GetMesh()->CastsShadows = k != 1;
        entry->GetMesh()->ReceivesShadows = k == 0;
    }
    const QString file = SaveHere("shadows.3di");
    const QByteArray before = Bytes(file);
    EXPECT_EQ(FirstDifference(before, OpenAndSave(file)), "");
}

TEST_F(ProjectIdentity, ThePlannerKeepsTheOrderAndKeysOfTheObjects)
{
    OpenBoards();
    // The last two in a group: its children have keys of their own.
    CFurnitureTree *tree = form->FurnitureTree();
    tree->DeselectAll();
    tree->Select(tree->GetNodeAt(1));
    tree->Select(tree->GetNodeAt(2));
    form->BtnGroupClick();
    QToolButton *contour = form->findChild<QToolButton *>(QStringLiteral("ConturRegimeSB"));
    ASSERT_TRUE(contour);
    QTest::mouseClick(contour, Qt::LeftButton);
    ASSERT_EQ(Regime::GetRegime(form->D3DApp())->GetRegime(), Regime::Regime2DPlanner);
    // Fitted as a project opened in the 2D planner is: the cameras come back as saved.
    form->BtnAlignAllClick();
    const QString file = SaveHere("planner.3di");
    const QByteArray before = Bytes(file);
    const QByteArray after = OpenAndSave(file);
    // Every node's key in the file's order, the group's children included.
    const auto keys = [](const QByteArray &image) {
        TDocumentScene scene;
        EXPECT_EQ(scene.Doc->LoadImage(image), Project::TProjectFile::TLoadResult::Loaded);
        std::vector<int32_t> out;
        for (CFurnitureIterator it(scene.Tree->GetFirst()); !it.Done(); it.Next()) out.push_back(it.GetNode()->GetKey());
        return out;
    };
    const std::vector<int32_t> stored = keys(before);
    EXPECT_EQ(stored.size(), 3u); // the board and the group's two children
    EXPECT_EQ(keys(after), stored);
    // And byte for byte: the group's children keep their materials' texture names.
    EXPECT_EQ(FirstDifference(before, after), "");
}

// A lamp's marker read with the name "\n" keeps it.
TEST_F(ProjectIdentity, ALampMarkerKeepsTheNameItWasReadWith)
{
    OpenBoards();
    LightShkaf *lamp = AddSpotLamp();
    for (int32_t key : {lamp->GetBodyKey(), lamp->GetTargetKey()}) {
        CFurnitureNode *marker = form->FurnitureTree()->FindNodeByKey(key);
        ASSERT_TRUE(marker);
        marker->GetAbout()->m_Product.name = QStringLiteral("\n");
    }
    const QString file = SaveHere("lamp.3di");
    // The preview picture aside (the views are drawn again).
    const auto withoutPreview = [](const QByteArray &image) {
        QByteArray out = image.left(4);
        for (const Project::TChunk &c : Project::SplitChunks(image))
            if (c.Tag != Project::TAG_PREVIEW) out += QByteArray(c.Tag.data(), 8) + c.Payload;
        return out;
    };
    const QByteArray before = withoutPreview(Bytes(file));
    EXPECT_EQ(FirstDifference(before, withoutPreview(OpenAndSave(file))), "");
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    EXPECT_EQ(form->FurnitureTree()->FindNodeByKey(form->Document()->Lamps[0]->GetBodyKey())->GetAbout()->m_Product.name,
              QStringLiteral("\n"));
}

// A node regime of 7 (no regime this program has) is kept as stored, and the project saves.
TEST_F(ProjectIdentity, AnUnknownNodeRegimeIsKeptAndTheProjectSaves)
{
    OpenBoards();
    const QString made = SaveHere("regimes.3di");
    QByteArray bytes = Bytes(made);
    // Block "TInfoNodeRegime": the name text (length 18), size, version, options, the regime.
    const QByteArray name = QByteArray::fromHex("12000000") + QByteArray("\nTInfoNodeRegime\n", 17) + QByteArray(1, '\0');
    int patched = 0;
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1), ++patched) {
        const int32_t regime = 7;
        std::memcpy(bytes.data() + at + name.size() + 12, &regime, 4);
    }
    ASSERT_EQ(patched, 3);
    const QString file = dir.filePath(QStringLiteral("regime7.3di"));
    Put(file, bytes);
    EXPECT_EQ(FirstDifference(bytes, OpenAndSave(file)), "");
}

// The drafts of a project that no window here ever showed: a document of an object this
// program does not have and the title texts come back byte for byte; a new project has none.
TEST_F(ProjectIdentity, TheDraftsComeBackByteForByteAndANewProjectHasNone)
{
    const QString plain = SaveHere("plain.3di");
    // The drafts as another program wrote them: five texts, the sheet, one document, no items.
    const auto text = [](const QByteArray &cp1251) {
        const int32_t n = int32_t(cp1251.size()) + 1;
        return QByteArray(reinterpret_cast<const char *>(&n), 4) + cp1251 + QByteArray(1, '\0');
    };
    const auto le = [](auto v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); };
    Drafts::TViewPanel doc;
    doc.FNodeKey = 77;
    doc.FName = QStringLiteral("Шкаф");
    QByteArray record(doc.GetStreamSize(), '\0');
    auto c = InfoFurniture::TMemoryCursor::ForWrite(record);
    doc.Write(c);
    QByteArray body = text("7-13") + text("01.12") + text("") + text(QByteArray::fromHex("cfe5f2f0eee2")) + text("A");
    body += le(0.7) + le(0.5) + le(int32_t(1)) + record + QByteArray(1, '\0');
    const QByteArray drafts = le(int32_t(0)) + le(int32_t(8 + body.size())) + body;
    QByteArray file = "Nk2.";
    for (const Project::TChunk &chunk : Project::SplitChunks(Bytes(plain))) {
        const QByteArray payload = chunk.Tag == Project::TAG_DRAFTS ? drafts : chunk.Payload;
        file += QByteArray(chunk.Tag.data(), 8) + le(uint32_t(payload.size())) + payload;
    }
    file += "FILEEND.";
    const QString path = dir.filePath(QStringLiteral("drafts.3di"));
    Put(path, file);
    EXPECT_EQ(FirstDifference(OpenAndSave(path), file), std::string());
    auto *window = form->findChild<Drafts::TDraftWindowDlg *>(QStringLiteral("DraftWindowDlg"));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Cell_6_2->text(), QStringLiteral("Петров"));
    ASSERT_EQ(window->State().FDocuments.size(), 1u);

    form->NewItemClick();
    QApplication::processEvents();
    EXPECT_TRUE(window->State().FDocuments.empty());
    EXPECT_TRUE(window->Cell_6_2->text().isEmpty());
}

} // namespace test_project_identity
