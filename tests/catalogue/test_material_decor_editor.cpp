// The decor material editor over a catalogue made in code: showing rows writes nothing, the
// texture fields store by their units, folders push their defaults down by the page, and a
// folder of pictures becomes decors through the tree's command.
#include "CatalogueFrameApp.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FolderScan.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialDecorEditor.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "catalogue/ui/MaterialTreeForm.h"
#include "catalogue/ui/OpenFolder.h"
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Paths.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTreeWidget>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace Catalogue;

namespace decor_editor_test {

class DecorEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogueFrameApp();
        Paths::SetProgramFolder(FDir.path());
        QDir(FDir.path()).mkpath(QStringLiteral("Textures"));
        Set = std::make_unique<TCatalogueDatabases>(FDir.filePath(QStringLiteral("catalogue")));
        Set->Open();
        Frame = std::make_unique<TDBWallMaterialFrame>();
        Frame->SetTables(Set.get());
        Frame->resize(700, 500);
        Frame->show();
        FKeptHook = SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            Messages << text;
            return int(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        SetMessageHook(FKeptHook);
        Frame.reset();
        Set.reset();
        Paths::SetProgramFolder(QString());
    }
    TDBRowWallMaterialFrame &Editor() { return *Frame->DBRowWallMaterialFrame1; }
    TDBRowWallMaterialDir *NewFolder(const char *name, int32_t parent)
    {
        TDBRowWallMaterialDir *f = Set->TableWallDirectory->NewRow(nullptr);
        f->SetName(QString::fromUtf8(name));
        f->SetParentIndex(parent);
        f->IsModified = true;
        f->Post();
        return f;
    }
    TDBRowWallMaterial *NewDecor(const QString &name, int32_t parent)
    {
        TDBRowWallMaterial *d = Set->TableWallMaterials->NewRow(nullptr);
        d->SetName(name);
        d->SetParentIndex(parent);
        d->IsModified = true;
        d->Post();
        return d;
    }
    void Select(TAFolderBase *row) { Frame->FrameABaseTree1->SelectRow(row); }
    int Posts() const { return FPosts; }
    // Counts the posts of decor and render rows.
    void CountPosts()
    {
        for (TDBATableBase *t : {static_cast<TDBATableBase *>(Set->TableWallMaterials),
                                 static_cast<TDBATableBase *>(Set->TableMaterials),
                                 static_cast<TDBATableBase *>(Set->TableWallDirectory)})
            t->OnChanged.Connect(new Events::TPEvent<TAFolderBase *>::TPrEventFunctor(this, 77, [this](TAFolderBase *) {
                ++FPosts;
                return false;
            }));
    }
    QTemporaryDir FDir;
    std::unique_ptr<TCatalogueDatabases> Set;
    std::unique_ptr<TDBWallMaterialFrame> Frame;
    QStringList Messages;
    TMessageHook FKeptHook;
    int FPosts = 0;
};

// A hundred decors with odd stored values, each shown on every page: nothing is posted, and
// wrap-around fields show a value outside their range by its remainder.
TEST_F(DecorEditorTest, ShowingRowsWritesNothing)
{
    std::vector<TDBRowWallMaterial *> rows;
    for (int i = 0; i < 100; ++i) {
        TDBRowWallMaterial *d = NewDecor(QStringLiteral("D%1").arg(i), 0);
        d->Width = 0.6 + i * 0.0001234; // not a whole millimetre
        d->Angle = -M_PI / 2;
        d->OffsetX = 1.5;
        d->OffsetY = -0.25;
        d->IsStretch = i % 2;
        d->IsModified = true;
        d->Post();
        rows.push_back(d);
    }
    NewFolder("F", 0)->Angle = 7; // above 360 degrees
    CountPosts();
    for (int page = 0; page < 3; ++page) {
        Editor().PageControl1->setCurrentIndex(page);
        for (TDBRowWallMaterial *d : rows) Select(d);
        Select(Set->TableWallDirectory->At(0));
    }
    Select(rows[3]);
    EXPECT_EQ(Editor().feAngle->Value(), 270);
    EXPECT_EQ(Editor().feMoveU->Value(), 50);
    EXPECT_EQ(Editor().feMoveV->Value(), 75);
    EXPECT_FALSE(Editor().feSizeU->isEnabled()); // stretched
    EXPECT_TRUE(Editor().feAngle->isEnabled());
    Select(rows[0]);
    EXPECT_EQ(Posts(), 0);
    EXPECT_EQ(Set->TableWallMaterials->ChangeCount() + Set->TableMaterials->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(rows[3]->Angle, -M_PI / 2);
    EXPECT_DOUBLE_EQ(rows[3]->OffsetX, 1.5);
    EXPECT_FALSE(Editor().FChanged);
}

// 600 mm shown; 1200 typed with Enter stores 1.2 m and marks the editor changed; the stretch
// box stores at a click and switches the four fields.
TEST_F(DecorEditorTest, TypedSizesStoreInMetres)
{
    TDBRowWallMaterial *d = NewDecor(QStringLiteral("Oak"), 0);
    d->Width = 0.6f, d->Height = 0.4f, d->IsStretch = false;
    d->IsModified = true;
    d->Post();
    Select(d);
    Editor().PageControl1->setCurrentIndex(2);
    EXPECT_EQ(Editor().feSizeU->Value(), 600);
    EXPECT_TRUE(Editor().feSizeU->isEnabled());
    Editor().feSizeU->setFocus();
    Editor().feSizeU->selectAll();
    QTest::keyClicks(Editor().feSizeU, QStringLiteral("1200"));
    QTest::keyClick(Editor().feSizeU, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(float(d->Width), 1.2f);
    EXPECT_FLOAT_EQ(float(d->Height), 0.4f);
    EXPECT_FALSE(d->IsModified); // posted
    EXPECT_TRUE(Editor().FChanged);

    Editor().isStretchTexture->click();
    EXPECT_TRUE(d->IsStretch);
    EXPECT_FALSE(Editor().feSizeU->isEnabled());
    EXPECT_FALSE(d->IsModified);
}

// A folder shows its defaults with the apply button; Cancel changes nothing; on the mapping
// page the values reach every decor and sub-folder below; on the material page none.
TEST_F(DecorEditorTest, AFolderPushesItsDefaultsByThePage)
{
    TDBRowWallMaterialDir *top = NewFolder("Top", 0);
    TDBRowWallMaterialDir *sub = NewFolder("Sub", top->Index);
    TDBRowWallMaterial *a = NewDecor(QStringLiteral("A"), top->Index);
    TDBRowWallMaterial *b = NewDecor(QStringLiteral("B"), sub->Index);
    Frame->SetTables(Set.get()); // the tree shows the rows made above
    Select(top);
    EXPECT_EQ(Editor().Folder(), top);
    EXPECT_FALSE(Editor().MaterialName->isEnabled());
    EXPECT_FALSE(Editor().ApplyChangeBtn->isHidden());
    EXPECT_TRUE(Editor().DBMaterialPreviewFrame1->GroupMode());
    Editor().PageControl1->setCurrentIndex(2);
    Editor().feSizeU->WriteValue(1500);
    Editor().feAngle->WriteValue(45);
    int asked = 0;
    Editor().ConfirmApply = [&] { return ++asked > 1; };
    Editor().ApplyChangeBtnClick(); // Cancel
    EXPECT_EQ(top->SizeU, 0);
    EXPECT_EQ(a->Width, 0);
    Editor().ApplyChangeBtnClick();
    EXPECT_DOUBLE_EQ(top->SizeU, 1.5);
    for (TDBRowWallMaterial *d : {a, b}) {
        EXPECT_FLOAT_EQ(float(d->Width), 1.5f) << d->GetName().toStdString();
        EXPECT_FLOAT_EQ(float(d->Angle), float(M_PI / 4));
    }
    EXPECT_DOUBLE_EQ(sub->SizeU, 1.5);

    Editor().PageControl1->setCurrentIndex(0);
    top->SizeU = 2;
    Editor().ApplyChangeBtnClick();
    EXPECT_FLOAT_EQ(float(a->Width), 1.5f);

    // The render page: the folder's colours go into the decors' render materials.
    Editor().PageControl1->setCurrentIndex(1);
    Editor().DBMaterialPreviewFrame1->ChooseColour = [](QRgb) { return std::optional<QRgb>(qRgb(255, 0, 0)); };
    Editor().DBMaterialPreviewFrame1->ColourShapePressed(Editor().DBMaterialPreviewFrame1->ReflectionEdit);
    Editor().ApplyChangeBtnClick();
    EXPECT_EQ(top->ReflectColor, 0x000000FF);
    EXPECT_EQ(sub->ReflectColor, 0x000000FF);
    TDBRowMaterial *render = Set->TableMaterials->FindByName(b->Color);
    ASSERT_TRUE(render);
    EXPECT_FLOAT_EQ(float(render->Diffuse[0]), 1.f);
    EXPECT_FLOAT_EQ(float(render->Diffuse[1]), 0.f);
}

// The render page shows the decor's own render material; a colour picked there is stored.
TEST_F(DecorEditorTest, TheTexturePageEditsTheDecorsRenderMaterial)
{
    TDBRowWallMaterial *d = NewDecor(QStringLiteral("Oak"), 0);
    Select(d);
    Editor().PageControl1->setCurrentIndex(1);
    TDBMaterialPreviewFrame *p = Editor().DBMaterialPreviewFrame1;
    ASSERT_TRUE(p->Row());
    EXPECT_EQ(p->Row()->GetName(), d->Color);
    p->ChooseColour = [](QRgb) { return std::optional<QRgb>(qRgb(0, 0, 255)); };
    p->ColourShapePressed(p->ReflectionEdit);
    EXPECT_FLOAT_EQ(float(p->Row()->Diffuse[2]), 1.f);
    EXPECT_FLOAT_EQ(float(p->Row()->Diffuse[0]), 0.f);
    EXPECT_FALSE(p->Row()->IsModified);
}

// "Загрузить из папки" on a folder: the pictures become stretched decors with their textures,
// a sub-directory a folder; on a decor row nothing happens.
TEST_F(DecorEditorTest, LoadingAFolderOfPicturesThroughTheTree)
{
    const QString pictures = FDir.filePath(QStringLiteral("pictures"));
    QDir().mkpath(pictures + QStringLiteral("/Old"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char *name : {"Oak.bmp", "Ash.jpg", "Old/Elm.BMP"}) ASSERT_TRUE(image.save(pictures + "/" + name, "BMP"));
    TDBRowWallMaterialDir *target = NewFolder("Target", 0);
    TDBRowWallMaterial *decor = NewDecor(QStringLiteral("Decor"), 0);
    Frame->SetTables(Set.get());
    Frame->FrameABaseTree1->ChooseFolder = [&](const QString &) { return pictures; };
    Select(decor);
    const unsigned before = Set->TableWallMaterials->Count();
    Frame->FrameABaseTree1->LoadFromFolderClick();
    EXPECT_EQ(Set->TableWallMaterials->Count(), before);
    Select(target);
    Frame->FrameABaseTree1->LoadFromFolderClick();
    EXPECT_EQ(Set->TableWallMaterials->Count(), before + 3);
    auto *ash = static_cast<TDBRowWallMaterial *>(Set->TableWallMaterials->FindByNameBase(QStringLiteral("Ash")));
    auto *oak = static_cast<TDBRowWallMaterial *>(Set->TableWallMaterials->FindByNameBase(QStringLiteral("Oak")));
    TAFolderBase *old = Set->TableWallDirectory->FindByNameBase(QStringLiteral("Old"));
    ASSERT_TRUE(ash && oak && old);
    EXPECT_EQ(ash->Priority, 10000); // the scan lists names in order
    EXPECT_EQ(oak->Priority, 10001);
    EXPECT_TRUE(oak->IsStretch);
    EXPECT_EQ(oak->ParentIndex, target->Index);
    EXPECT_EQ(old->ParentIndex, target->Index);
    EXPECT_EQ(Set->TableMaterials->FindByName(oak->Color)->TextureFile, QStringLiteral("Oak.bmp"));
    EXPECT_TRUE(Frame->FrameABaseTree1->NodeOf(oak));
    EXPECT_TRUE(Messages.isEmpty());
}

// The render-material tree form that no command opens: its picture dialog starts in the
// program's texture folder and takes several files.
TEST(MaterialTreeFormTest, ThePictureDialogStartsInTheTextureFolder)
{
    CatalogueFrameApp();
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Textures"));
    TMaterialTreeForm form;
    EXPECT_EQ(QDir(form.OpenPictureDialog()->directory()).canonicalPath(), QDir(dir.filePath(QStringLiteral("Textures"))).canonicalPath());
    EXPECT_EQ(form.OpenPictureDialog()->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(form.FPreviewSize, 64);
    EXPECT_EQ(form.minimumSize(), QSize(300, 300));
    EXPECT_FALSE(form.isVisible());
    Paths::SetProgramFolder(QString());
}

}

namespace decor_editor_test {

// "Выбор папки": a root that is no folder falls back to the texture folder; sub-folders are read
// when opened, links not followed; OK needs a pressed node, and each showing forgets it.
TEST(OpenFolderTest, ChoosesAFolderBelowTheRoot)
{
    CatalogueFrameApp();
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Textures/wood/oak"));
    QDir(dir.path()).mkpath(QStringLiteral("pictures/stone"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("pictures")), dir.filePath(QStringLiteral("Textures/link"))));
    EXPECT_EQ(TOpenFolder::FolderCaption(QStringLiteral("C:\\a\\b")), QStringLiteral("b"));
    EXPECT_EQ(TOpenFolder::FolderCaption(QStringLiteral("/a/")), QString());
    TOpenFolder form;
    form.SetRoot(dir.filePath(QStringLiteral("nowhere")));
    form.show();
    ASSERT_EQ(form.Folders->topLevelItemCount(), 1);
    QTreeWidgetItem *root = form.Folders->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Textures"));
    ASSERT_EQ(root->childCount(), 1); // "wood"; the link is not followed
    QTreeWidgetItem *wood = root->child(0);
    EXPECT_EQ(wood->childCount(), 0);
    wood->setExpanded(true);
    ASSERT_EQ(wood->childCount(), 1);
    form.OkBtnClick(); // nothing pressed: stays open
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.ChosenFolder().isEmpty());
    // Every node shows the folder picture.
    for (QTreeWidgetItem *node : {root, wood, wood->child(0)}) EXPECT_FALSE(node->icon(0).isNull());
    // A press on a node chooses it; one beside every node forgets it and empties the answer.
    QWidget *viewport = form.Folders->viewport();
    const QPoint oakAt = form.Folders->visualItemRect(wood->child(0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, oakAt);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, oakAt);
    EXPECT_EQ(form.ClickedNode(), wood->child(0));
    EXPECT_EQ(form.Folders->currentItem(), wood->child(0));
    const QPoint beside(viewport->width() / 2, viewport->height() - 4);
    ASSERT_EQ(form.Folders->itemAt(beside), nullptr);
    QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside);
    EXPECT_EQ(form.ClickedNode(), nullptr);
    form.OkBtnClick();
    EXPECT_TRUE(form.isVisible());
    QTest::mousePress(viewport, Qt::LeftButton, {}, oakAt);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, oakAt);
    form.OkBtnClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(QDir(form.ChosenFolder()).canonicalPath(), QDir(dir.filePath(QStringLiteral("Textures/wood/oak"))).canonicalPath());
    form.show();
    EXPECT_EQ(form.ClickedNode(), nullptr);
    EXPECT_FALSE(form.ChosenFolder().isEmpty());
    viewport = form.Folders->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside);
    EXPECT_TRUE(form.ChosenFolder().isEmpty());
    form.CancelBtnClick();
    EXPECT_TRUE(form.ChosenFolder().isEmpty());
    Paths::SetProgramFolder(QString());
}

}
