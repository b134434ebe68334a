// The small dialogs and option commands of the real main window under a display: the virtual
// light with its settings, the material catalogue, the product description dialog, the passive
// properties page and the load form.
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "MainWindowFixture.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/CatalogPlatesMaterialForm.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/FrameMoldFrames.h"
#include "catalogue/ui/SystemCoupeChooser.h"
#include "catalogue/ui/SystemCoupeFrames.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Settings.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ui/LoadForm.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectPropertiesDlg.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/Furnit.h"
#include "scene/Shkaf.h"
#include "SceneTestUtil.h"
#include "startup/TextureIndex.h"
#include "startup/ui/SmallDialogs.h"
#include "walls/ui/DecorChooser.h"

#include "controls/ui/FloatEdit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace {
class Dialogs : public MainWindow {
protected:
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    QAction *Action(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    bool LightOn() { return form->D3DApp()->CameraLightOn; }
    // The engine, the button, the menu item and the settings agree on `on`.
    void ExpectLight(bool on, const char *step)
    {
        EXPECT_EQ(LightOn(), on) << step;
        EXPECT_EQ(Action("virtualLightBtn")->isChecked(), on) << step;
        EXPECT_EQ(Action("mmaGlobalLight")->isChecked(), on) << step;
        EXPECT_EQ(Settings::GetSettings()->GlobalLight, on) << step;
    }
    void ClickBar(const char *name)
    {
        QToolButton *b = form->MainToolBar()->Button(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void WriteLightKey(const char *value)
    {
        TIniFile(Paths::Join(QStringLiteral("settings.ini"))).WriteString(QStringLiteral("GUI"), QStringLiteral("GlobalLight"),
                                                                          QString::fromLatin1(value));
    }
};

// Counts what the information tree's progress is asked to show.
class TSeenProgress : public InfoFurniture::IInfoProgress {
public:
    bool Begin(uint32_t) override
    {
        Captions << Caption;
        Counts.push_back(ObjectCount);
        return true;
    }
    void Step() override
    {
        ++Steps;
        // Cancel pressed at the second step of the named stage.
        if (!CancelIn.isEmpty() && Caption == CancelIn && ++StepsInCancelled == 2) throw NkError(QStringLiteral("Отмена действия"));
    }
    void End() override {}
    QString CancelIn;
    int StepsInCancelled = 0;
    QStringList Captions;
    std::vector<uint32_t> Counts;
    int Steps = 0;
};
}

TEST_F(Dialogs, TheVirtualLightFollowsItsSwitchesTheSettingsAndComesBackNextRun)
{
    // A first run has no key: the light is off.
    ExpectLight(false, "start");
    ClickBar("virtualLightBtn");
    ExpectLight(true, "button");
    Action("mmaGlobalLight")->trigger();
    ExpectLight(false, "menu");
    // A project read brings its own light through the settings' change event.
    Settings::GetSettings()->GlobalLight = true;
    Settings::NotifySettingsChanged();
    ExpectLight(true, "project");

    // Closing keeps it for the next run; a garbled key keeps the engine's default.
    ASSERT_TRUE(form->close());
    form.reset();
    OpenWindow();
    ExpectLight(true, "next run");
    const struct {
        const char *key;
        bool on;
    } keys[] = {{"0", false}, {"1", true}, {"on", false}};
    for (const auto &k : keys) {
        form.reset();
        WriteLightKey(k.key);
        OpenWindow();
        ExpectLight(k.on, k.key);
    }
    WriteLightKey("0");
}

// A form of the window by its name (the forms are no meta-object classes of their own).
template <class T> T *FormNamed(QWidget *window, const char *name)
{
    return static_cast<T *>(window->findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}

// The catalogue trees of the window's profile and sliding-door forms and choosers, and of the
// decor chooser, show an upload to the online catalogue in the document's progress window.
TEST_F(Dialogs, TheChoosersCatalogueTreesReportUploadsToTheDocumentsProgress)
{
    InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(&Tree()));
    ASSERT_NE(progress, nullptr);
    auto *molds = FormNamed<Catalogue::TFormDBFrameMold>(form.get(), "FormDBFrameMold");
    auto *moldChooser = FormNamed<Catalogue::TFormDBSelFrameMold>(form.get(), "FormDBSelFrameMold");
    auto *coupes = FormNamed<Catalogue::TFormDBSystemCoupe>(form.get(), "FormDBSystemCoupe");
    auto *coupeChooser = FormNamed<Catalogue::TFormDBSelSystemCoupe>(form.get(), "FormDBSelSystemCoupe");
    ASSERT_TRUE(molds && moldChooser && coupes && coupeChooser);
    ASSERT_NE(TFormDBSelWallMaterial::Existing(), nullptr);
    const struct {
        const char *Name;
        Catalogue::TFrameABaseTree *Tree;
    } trees[] = {{"profiles", molds->FrameDBFrameMold1->frmABaseTree},
                 {"profile chooser", moldChooser->FrameDBSelFrameMold1->FrameABaseTree1},
                 {"sliding doors", coupes->FrameDBSystemCoupe1->frmABaseTree},
                 {"sliding-door chooser", coupeChooser->FrameDBSelSystemCoupe1->FrameABaseTree1},
                 {"decor chooser", TFormDBSelWallMaterial::Existing()->FrameABaseTree1}};
    for (const auto &t : trees) EXPECT_EQ(t.Tree->Progress, progress) << t.Name;
}

TEST_F(Dialogs, TheMaterialCatalogueEditsDecorsLitAndReappliesTheDocumentsSlotsAfterAChange)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    OpenSavedObjects(2);
    TSeenProgress seen;
    InfoFurniture::IInfoProgress *&shown = InfoFurniture::FindInfoTree(&Tree())->Parts.Progress;
    InfoFurniture::IInfoProgress *kept = shown;
    shown = &seen;
    Catalogue::TDBTableWallsMaterial &decors = *Catalogue::CatalogueDatabases()->TableWallMaterials;
    Catalogue::TAFolderBase *white = decors.FindByNameBase(QStringLiteral("Стена белая"));
    ASSERT_TRUE(white);
    // The slotList the reapplication reaches: those of visible leaves.
    std::vector<TInfoMaterial *> slotList;
    TInfoFurnitureTree *infoTree = InfoFurniture::FindInfoTree(&Tree());
    for (TInfoFurnitureNode *node : infoTree->GetNodes())
        if (!node->GetParent()) node->CollectSlots(slotList, false);

    TDBCatalogPlatesMaterialForm *dialog = form->PlatesMaterialForm();
    ASSERT_TRUE(dialog);
    // Each run: the steps inside the open dialog, then it closes.
    const auto run = [&](const std::function<void()> &inside) {
        bool litInside = false;
        QTimer::singleShot(0, dialog, [&] {
            litInside = dialog->isVisible() && LightOn();
            inside();
            dialog->reject();
        });
        Action("mmaFurnMaterials")->trigger();
        EXPECT_TRUE(litInside);
    };
    TDBRowWallMaterialFrame *editor = dialog->DBWallMaterialFrame1->DBRowWallMaterialFrame1;

    // Opened and closed without a change: nothing saved, nothing reapplied; the light is off again.
    run([&] {
        EXPECT_FALSE(dialog->PageControl1->isTabVisible(0));
        EXPECT_FALSE(dialog->PageControl1->isTabVisible(1));
        EXPECT_TRUE(dialog->PageControl1->isTabVisible(2));
        dialog->DBWallMaterialFrame1->FrameABaseTree1->SelectRow(white);
        EXPECT_EQ(editor->Material(), white);
        EXPECT_EQ(editor->feSizeU->Value(), 1000);
    });
    EXPECT_FALSE(LightOn());
    EXPECT_TRUE(seen.Captions.isEmpty()) << seen.Captions.join(QLatin1Char('|')).toStdString();

    // An empty name is refused with a message; a new width is posted, saved at the close and the
    // document's visible slotList are set again.
    run([&] {
        dialog->DBWallMaterialFrame1->FrameABaseTree1->SelectRow(white);
        editor->MaterialName->setText(QString());
        editor->MaterialNameExit();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(white->GetName(), QStringLiteral("Стена белая"));
        EXPECT_EQ(editor->MaterialName->text(), QStringLiteral("Стена белая"));
        editor->feSizeU->WriteValue(600);
        editor->StoreRow();
    });
    EXPECT_FALSE(LightOn());
    EXPECT_NEAR(static_cast<Catalogue::TDBRowWallMaterial *>(white)->Width, 0.6, 1e-6); // kept as a single real
    EXPECT_EQ(decors.ChangeCount(), 0);
    ASSERT_FALSE(seen.Captions.isEmpty());
    EXPECT_EQ(seen.Captions.last(), QStringLiteral("Переналожение материалов"));
    EXPECT_EQ(seen.Counts.back(), uint32_t(slotList.size()));

    // Pictures added in bulk become decors of the current decor's folder, each with a render
    // material textured with its picture kept below "Textures"; a file that is no picture is
    // named at the end and adds nothing. The gauge counts every file and goes.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("Дуб.bmp"))));
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("Ясень.bmp"))));
    QFile junk(dir.filePath(QStringLiteral("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    TDBWallMaterialFrame *frame = dialog->DBWallMaterialFrame1;
    frame->ChoosePictures = [this] {
        return QStringList{dir.filePath(QStringLiteral("Дуб.bmp")), dir.filePath(QStringLiteral("junk.bmp")),
                           dir.filePath(QStringLiteral("Ясень.bmp"))};
    };
    const int rowsBefore = int(decors.Rows.size());
    run([&] {
        frame->FrameABaseTree1->SelectRow(white);
        QTest::mouseClick(frame->findChild<QPushButton *>(QStringLiteral("BtnAddTextures")), Qt::LeftButton);
        EXPECT_EQ(frame->MaterialAddProgress->Progress->maximum(), 3);
        EXPECT_EQ(frame->MaterialAddProgress->Progress->value(), 3);
        EXPECT_FALSE(frame->MaterialAddProgress->isVisible());
    });
    EXPECT_EQ(int(decors.Rows.size()), rowsBefore + 2);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("junk.bmp")));
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Дуб.bmp")));
    for (const char *name : {"Дуб", "Ясень"}) {
        auto *row = static_cast<Catalogue::TDBRowWallMaterial *>(decors.FindByNameBase(QString::fromUtf8(name)));
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->ParentIndex, white->ParentIndex) << name;
        Catalogue::TDBRowMaterial *render = Catalogue::CatalogueDatabases()->TableMaterials->FindByName(row->Color);
        ASSERT_TRUE(render) << name;
        EXPECT_TRUE(render->IsTexture);
        EXPECT_EQ(render->TextureFile, QString::fromUtf8(name) + QStringLiteral(".bmp"));
        EXPECT_TRUE(QFileInfo::exists(TTextureIndex::TextureFolder() + QLatin1Char('/') + render->TextureFile)) << name;
    }
    EXPECT_EQ(decors.ChangeCount(), 0);

    // 1200 typed with Enter in the open dialog stores 1.2 m; the Enter asks for no pictures.
    int asked = 0;
    frame->ChoosePictures = [&asked] {
        ++asked;
        return QStringList();
    };
    run([&] {
        frame->FrameABaseTree1->SelectRow(white);
        editor->PageControl1->setCurrentIndex(2);
        editor->isStretchTexture->setChecked(false);
        editor->EnableTextureFields(false);
        editor->feSizeU->setFocus();
        editor->feSizeU->selectAll();
        QTest::keyClicks(editor->feSizeU, QStringLiteral("1200"));
        QTest::keyClick(editor->feSizeU, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(asked, 0);
    EXPECT_NEAR(static_cast<Catalogue::TDBRowWallMaterial *>(white)->Width, 1.2, 1e-6);

    // Cancel while the slots are set again says so; the catalogue is saved all the same.
    ASSERT_GE(slotList.size(), 2u);
    messages.clear();
    seen.CancelIn = QStringLiteral("Переналожение материалов");
    run([&] {
        frame->FrameABaseTree1->SelectRow(white);
        editor->PageControl1->setCurrentIndex(2);
        editor->feSizeU->WriteValue(1100);
        editor->StoreRow();
    });
    seen.CancelIn.clear();
    EXPECT_EQ(seen.StepsInCancelled, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Отмена действия"))) << messages.last().toStdString();
    EXPECT_EQ(decors.ChangeCount(), 0);

    // A save that fails (another program holds the render materials' file) shows why and puts
    // nothing on the document's slots.
    std::unique_ptr<Catalogue::TDbConnection> other;
    seen.Captions.clear();
    messages.clear();
    run([&] {
        frame->FrameABaseTree1->SelectRow(white);
        editor->PageControl1->setCurrentIndex(2);
        editor->feSizeU->WriteValue(900);
        editor->StoreRow();
        Catalogue::CatalogueDatabases()->TableMaterials->At(0)->IsModified = true; // for the save to write
        other = std::make_unique<Catalogue::TDbConnection>(Catalogue::CatalogueDatabases()->Folder() +
                                                           QStringLiteral("/Materials.sqlite"));
        other->Begin();
    });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(seen.Captions.contains(QStringLiteral("Переналожение материалов")));
    other->Rollback();
    other.reset();
    Catalogue::CatalogueDatabases()->SaveCatalogueDatabases(nullptr);

    // "Каталоги" > "Материалы" opens the same dialog, lit the same way.
    bool opened = false;
    QTimer::singleShot(0, dialog, [&] {
        opened = dialog->isVisible() && LightOn();
        dialog->reject();
    });
    ASSERT_TRUE(Action("CatMaterMenu"));
    EXPECT_TRUE(form->findChild<QMenu *>(QStringLiteral("mmaCatalogues"))->actions().contains(Action("CatMaterMenu")));
    Action("CatMaterMenu")->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(LightOn());

    // With the light on it stays on.
    Action("mmaGlobalLight")->trigger();
    run([] {});
    EXPECT_TRUE(LightOn());
    Action("mmaGlobalLight")->trigger();

    shown = kept;
    form.reset();
    Catalogue::CloseCatalogueDatabases();
}

TEST_F(Dialogs, TheProductDescriptionOfTheSelectedObjectChangesOnlyWhenEveryFieldReads)
{
    OpenSavedObjects(2);
    QAction *open = Action("mmaProductProperties");
    ASSERT_TRUE(open);
    Tree().DeselectAll();
    form->UpdateEditCommands();
    EXPECT_FALSE(open->isEnabled());
    CFurnitureNode *node = Tree().GetNodeAt(1);
    Tree().Select(node);
    form->UpdateEditCommands();
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    TDlgObjectProperties *dialog = form->DlgObjectProperties();
    ASSERT_TRUE(dialog->isVisible());
    PRODUCTDESCRIPTION &product = node->GetAbout()->m_Product;
    EXPECT_EQ(dialog->EditName->text(), product.name);

    const QString name = product.name;
    const struct {
        const char *size, *price;
        bool taken;
    } cases[] = {{"600x720", "10", false}, {"600x720x560", "abc", false}, {"600x720x560", "1500", true}};
    for (const auto &c : cases) {
        dialog->show();
        dialog->EditName->setText(QStringLiteral("Комод"));
        dialog->EditSize->setText(QString::fromLatin1(c.size));
        dialog->EditPrice->setText(QString::fromLatin1(c.price));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        EXPECT_EQ(product.name, c.taken ? QStringLiteral("Комод") : name) << c.size << " " << c.price;
        EXPECT_EQ(dialog->isVisible(), !c.taken) << c.size << " " << c.price;
    }
    EXPECT_EQ(messages.size(), 2);
    // The description's first size (`height`) is the width the field names first.
    EXPECT_EQ(double(product.height), 600);
    EXPECT_EQ(double(product.width), 720);
    EXPECT_EQ(double(product.depth), 560);
    EXPECT_EQ(double(product.price), 1500);

    // The passive properties page stands among the tool pages.
    auto *pages = form->findChild<TToolPages *>(QStringLiteral("ToolPages"));
    pages->ShowToolTab(QStringLiteral("tcObjectProperties"));
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcObjectProperties"));
    EXPECT_TRUE(pages->Page(QStringLiteral("tcObjectProperties"))->findChild<QLineEdit *>(QStringLiteral("edByFloor")));
}

TEST_F(Dialogs, TheLoadFormTurnsTheNewObjectAndMarksItsSlots)
{
    const struct {
        bool noQuarterTurn;
        double angle;
    } cases[] = {{true, M_PI}, {false, 1.5 * M_PI}};
    for (const auto &c : cases) {
        shkaf object = MakeObject(0, 0, 0, 0.5f, 0.7f, 0.6f, 1);
        Furnit item;
        item.values = {48, 0, 48, 0, 48, 0, 0, 0, 0};
        const int before = Tree().Count();
        CFurnitureNode *node = form->LoadForm()->AddObject(object, item, c.noQuarterTurn, 3);
        ASSERT_TRUE(node);
        EXPECT_EQ(Tree().Count(), before + 1);
        EXPECT_NEAR(node->GetAbout()->m_vAngles.y, c.angle, 1e-5) << c.noQuarterTurn;
        TInfoFurnitureNode *info = GetInfoNode(node);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetType(), 3);
        ASSERT_TRUE(info->GetObject(0));
        TInfoMaterials &slotList = info->GetObject(0)->Materials;
        ASSERT_GT(slotList.Count(), 0u);
        for (uint32_t i = 0; i < slotList.Count(); ++i) {
            TInfoMaterial::TDataState state;
            slotList.Get(i)->GetDataState(state);
            EXPECT_EQ(state.MappingKind, 0x410) << i;
        }
    }
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

// A catalogue file another program holds locked at exit: the window says the catalogue's edits
// are not saved and stays open with them; once the file is free, closing saves them.
TEST_F(Dialogs, ALockedCatalogueAtExitKeepsTheWindowAndItsEdits)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    Catalogue::TCatalogueDatabases *catalogue = Catalogue::CatalogueDatabases();
    ASSERT_TRUE(catalogue);
    Catalogue::TDBRowMaterial *m = catalogue->TableMaterials->At(0);
    m->Glossiness = 0.75;
    m->IsModified = true;
    const QString file = catalogue->Folder() + QStringLiteral("/Materials.sqlite");
    {
        Catalogue::TDbConnection other(file);
        other.Begin(); // another program's write transaction
        messages.clear();
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QString::fromUtf8("Изменения каталога не сохранены."))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(QString::fromUtf8("база данных занята другой программой"))) << messages.first().toStdString();
        EXPECT_EQ(catalogue->ChangeCount(), 1);
        other.Rollback();
    }
    EXPECT_TRUE(form->close());
    EXPECT_EQ(catalogue->ChangeCount(), 0);
    Catalogue::TDbConnection check(file);
    QSqlQuery q = check.Exec(QStringLiteral("SELECT \"glossiness\" FROM \"Materials\" WHERE \"Index\" = ?"), {m->Index});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.75);
    form.reset();
    Catalogue::CloseCatalogueDatabases();
}

// The program's progress keeps its promise: once Cancel is pressed in a stage that offers it,
// the next step throws "Отмена действия" (a folder load and the re-dressing rely on it); the
// next stage starts uncancelled.
TEST_F(Dialogs, CancelInTheProgressEndsTheStageAtItsNextStepOnly)
{
    InfoFurniture::IInfoProgress *progress = InfoFurniture::FindInfoTree(&Tree())->Parts.Progress;
    ASSERT_TRUE(progress);
    QPushButton *cancel = nullptr;
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Отменить") && b->parentWidget() && b->window()->objectName().contains(QStringLiteral("Progress")))
            cancel = b;
    ASSERT_TRUE(cancel);
    progress->ObjectCount = 10;
    progress->ObjectPos = 0;
    ASSERT_TRUE(progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel | InfoFurniture::IInfoProgress::ShowCancel));
    progress->Step();
    cancel->click();
    QString said;
    try {
        progress->Step();
    } catch (const NkError &e) {
        said = e.Message();
    }
    progress->End();
    EXPECT_EQ(said, QStringLiteral("Отмена действия"));
    ASSERT_TRUE(progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel | InfoFurniture::IInfoProgress::ShowCancel));
    EXPECT_NO_THROW(progress->Step());
    progress->End();
}
