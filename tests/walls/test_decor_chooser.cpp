// The decor chooser over the default catalogue: the folder tree beside the folder's decors, a
// press picking decors only, the look-up by name, the placement and a catalogue that closes
// (offscreen).
#include "WidgetTestApplication.h"
#include "TestPaths.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseFolder.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "framework/Paths.h"
#include "startup/TextureIndex.h"
#include "walls/ui/DecorChooser.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace test_decor_chooser {

QApplication &DecorChooserApp()
{
    return WidgetTestApplication();
}

struct DecorChooser : ::testing::Test {
    QTemporaryDir root;
    std::unique_ptr<TFormDBSelWallMaterial> chooser;
    std::vector<QString> picked;

    void SetUp() override
    {
        DecorChooserApp();
        Paths::SetProgramFolder(root.path());
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), root.path());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        TextureIndex().ScanTextures();
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
        chooser = std::make_unique<TFormDBSelWallMaterial>(nullptr);
        chooser->SetCallback([this](Catalogue::TDBRowWallMaterial *row) { picked.push_back(row ? row->GetName() : QString()); }, this);
    }
    void TearDown() override
    {
        chooser.reset();
        Catalogue::CloseCatalogueDatabases();
    }
    static Catalogue::TCatalogueTables &Tables() { return *Catalogue::CatalogueDatabases(); }
    QStringList Listed() const
    {
        QStringList names;
        for (Catalogue::TAFolderBase *row : chooser->FrameABaseFolder1->ListedRows()) names << row->GetName();
        return names;
    }
    QRect ItemRect(const QString &name) const
    {
        const QList<QListWidgetItem *> items = chooser->MaterialList->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? QRect() : chooser->MaterialList->visualItemRect(items.first());
    }
    QString TreeCurrent() const
    {
        const QTreeWidgetItem *node = chooser->FolderTree->currentItem();
        return node && node->isSelected() ? node->text(0) : QString();
    }
    Catalogue::TDBRowWallMaterialDir *NewFolder(const QString &name, int32_t parent)
    {
        Catalogue::TDBRowWallMaterialDir *folder = Tables().TableWallDirectory->NewRow(nullptr);
        folder->SetName(name);
        folder->SetParentIndex(parent);
        folder->IsModified = true;
        folder->Post();
        return folder;
    }
};

// The tree holds folders only, with new folder and picture, rename and delete in its popup and
// no buttons; the list shows the folder's content without an up item. A press on a decor picks
// it; a press on a folder picks nothing, a double click opens it in the list and the tree.
TEST_F(DecorChooser, TheTreeHoldsFoldersAndAPressPicksDecorsOnly)
{
    chooser->show();
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Выбор материала декора"));
    EXPECT_TRUE(chooser->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(chooser->SelectMaterial(QStringLiteral("Стена кремовая")), 1);
    EXPECT_TRUE(picked.empty());  // selecting calls nobody
    EXPECT_EQ(TreeCurrent(), QStringLiteral("Стены"));
    ASSERT_TRUE(chooser->CurrentRow());
    EXPECT_EQ(chooser->CurrentRow()->GetName(), QStringLiteral("Стена кремовая"));
    EXPECT_FALSE(Listed().contains(QStringLiteral("Стены")));
    EXPECT_TRUE(Listed().contains(QStringLiteral("Стена белая")));

    int nodes = 0;
    for (QTreeWidgetItemIterator it(chooser->FolderTree); *it; ++it, ++nodes)
        EXPECT_EQ(static_cast<Catalogue::TRowNode *>(*it)->Image, 0) << (*it)->text(0).toStdString();
    EXPECT_EQ(nodes, 3);
    const struct {
        const char *item;
        bool shown;
    } menu[] = {{"mnNewFolder", true}, {"ChangePreviewPicture", true}, {"mnRename", true}, {"mnDel", true},
                {"NewObject", false},  {"mnCopy", false},              {"mnPaste", false}, {"CopyToFile", false}};
    for (const auto &m : menu) {
        const QAction *action = chooser->FrameABaseTree1->PopupTree->findChild<QAction *>(QString::fromLatin1(m.item));
        ASSERT_TRUE(action) << m.item;
        EXPECT_EQ(action->isVisible(), m.shown) << m.item;
    }

    // A folder made meanwhile shows at once in both.
    Catalogue::TDBRowWallMaterialDir *brick = NewFolder(QStringLiteral("Кирпич"), 1);
    QApplication::processEvents();
    ASSERT_TRUE(Listed().contains(QStringLiteral("Кирпич")));
    QTest::mouseClick(chooser->MaterialList->viewport(), Qt::LeftButton, {}, ItemRect(QStringLiteral("Кирпич")).center());
    EXPECT_TRUE(picked.empty());
    QTest::mouseDClick(chooser->MaterialList->viewport(), Qt::LeftButton, {}, ItemRect(QStringLiteral("Кирпич")).center());
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(TreeCurrent(), QStringLiteral("Кирпич"));
    EXPECT_EQ(chooser->FrameABaseFolder1->CurrentFolder(), brick);
    EXPECT_TRUE(Listed().isEmpty());

    // A folder selected in the tree shows its decors; a press picks one (the first press after a
    // double click too), each press again.
    chooser->FrameABaseTree1->SelectRow(Tables().TableWallDirectory->FindByKey(2));
    ASSERT_TRUE(Listed().contains(QStringLiteral("Паркет дуб")));
    QTest::mouseClick(chooser->MaterialList->viewport(), Qt::LeftButton, {}, ItemRect(QStringLiteral("Паркет дуб")).center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // a second press, not a double click
    QTest::mouseClick(chooser->MaterialList->viewport(), Qt::LeftButton, {}, ItemRect(QStringLiteral("Паркет дуб")).center());
    EXPECT_EQ(picked, (std::vector<QString>{QStringLiteral("Паркет дуб"), QStringLiteral("Паркет дуб")}));
    EXPECT_EQ(chooser->SelectedName(), QStringLiteral("Паркет дуб"));

    // An unknown name leaves the folder shown and answers 0; a decor in the root opens the root.
    EXPECT_EQ(chooser->SelectMaterial(QStringLiteral("Нет такого")), 0);
    EXPECT_EQ(TreeCurrent(), QStringLiteral("Полы"));
    Catalogue::TDBRowWallMaterial *loose = Tables().TableWallMaterials->NewRow(nullptr);
    loose->SetName(QStringLiteral("Корневой"));
    loose->SetParentIndex(0);
    loose->IsModified = true;
    loose->Post();
    EXPECT_EQ(chooser->SelectMaterial(QStringLiteral("Корневой")), 1);
    EXPECT_EQ(TreeCurrent(), QString());
    EXPECT_EQ(chooser->FrameABaseFolder1->CurrentFolder(), nullptr);
    EXPECT_TRUE(Listed().contains(QStringLiteral("Стены")));
    EXPECT_EQ(picked.size(), 2u);
}

// Shown, the chooser keeps the size it had when hidden and stands against the screen's right edge.
TEST_F(DecorChooser, ShownAgainstTheRightEdgeInTheSizeItWasHiddenWith)
{
    chooser->show();
    chooser->resize(610, 430);
    chooser->hide();
    chooser->resize(300, 300);
    chooser->show();
    const QRect screen = chooser->screen()->availableGeometry();
    EXPECT_EQ(chooser->geometry().size(), QSize(610, 430));
    EXPECT_EQ(chooser->geometry().right(), screen.right());
}

// A catalogue closed under the chooser leaves it empty, not holding dead rows; the catalogue
// opened again is bound at the next look-up.
TEST_F(DecorChooser, ACatalogueClosedUnderTheChooserLeavesItEmpty)
{
    ASSERT_EQ(chooser->SelectMaterial(QStringLiteral("Стена белая")), 1);
    Catalogue::CloseCatalogueDatabases();
    EXPECT_EQ(chooser->FolderTree->topLevelItemCount(), 0);
    EXPECT_EQ(chooser->MaterialList->count(), 0);
    EXPECT_EQ(chooser->CurrentRow(), nullptr);
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    EXPECT_EQ(chooser->SelectMaterial(QStringLiteral("Стена белая")), 1);
    EXPECT_EQ(chooser->FolderTree->topLevelItemCount(), 3);
}

} // namespace test_decor_chooser
