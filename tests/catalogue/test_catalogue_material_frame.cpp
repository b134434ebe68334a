// The render-material panel over a catalogue made in code: showing and storing a row, group
// mode, the texture folder rule, the missing texture and the tone pair.
#include "CatalogueFrameApp.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Catalogue;


// Drives the catalogue's panels and dialogs through their own handlers, then checks the controls
// and the rows behind them. MaterialFrameTest gives each test a posted row, a frame on that row's
// table and a temporary program folder, and ShowRow brings the row onto the controls. Choices that
// would wait for a user go through replaceable hooks such as ChooseColour and ChooseTextureFile,
// or a timer answers the real dialog. Plain tests cover picture fitting and the parameters dialog.
// MaterialDictionaryTest covers the class, vendor and unit lists, whose OK writes the chosen row's
// Index into a material or a result variable.
class MaterialFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogueFrameApp();
        // The frame looks for its texture folder under the program folder, so this makes
        // FDir/Textures the folder in use. The setting outlives the fixture, which is why TearDown
        // changes it again.
        Paths::SetProgramFolder(FDir.path());
        QDir(FDir.path()).mkpath(QStringLiteral("Textures/sub"));
        FSet = std::make_unique<TCatalogueDatabases>(FDir.filePath(QStringLiteral("catalogue")));
        FSet->Open();
        FRow = FSet->TableMaterials->NewRow(nullptr);
        FRow->SetName(QStringLiteral("Lak"));
        FRow->SetTransparence(0.25f);
        FRow->SetIorBase(1.5f);
        // Neither 0.999 nor 0.5 falls on a whole byte: 0.999 * 255 = 254.7 and 0.5 * 255 = 127.5.
        // The panel cuts them to 254 and 127, where rounding would give 255 and 128.
        FRow->SetDiffuseR(0.999f);
        FRow->SetDiffuseG(0.5f);
        FRow->SetDiffuseB(0);
        FRow->SetIsTexture(true);
        FRow->SetTexture(QStringLiteral("absent.jpg")); // in no texture folder
        FRow->Post();
        FFramePtr = std::make_unique<TDBMaterialPreviewFrame>();
        Frame().SetTable(FSet->TableMaterials);
        // Hooked up after SetTable, so FChanges counts only what happens once the frame is ready
        // for the test.
        Frame().OnMaterialChanged = [this] { ++FChanges; };
    }
    // The frame goes first, while the tables it was given still exist. Then the program folder is
    // moved off FDir, which is deleted together with the fixture.
    void TearDown() override
    {
        FFramePtr.reset();
        Paths::SetProgramFolder(QString());
    }
    TDBMaterialPreviewFrame &Frame() { return *FFramePtr; }
    // Chooses the row by its exact name, then brings up its texture and its values. Showing a row
    // does not raise FChanges: the group mode test still counts 1 after its first colour press.
    void ShowRow(const QString &name)
    {
        Frame().SetMaterialName(name);
        Frame().ShowTexture();
        Frame().ShowMaterial();
    }
    // Writes a small real JPG at a path relative to FDir, making the folders on the way, and
    // returns the full path. The save is checked with EXPECT because a gtest ASSERT cannot be used
    // in a function that returns a value.
    QString Picture(const QString &relative)
    {
        const QString path = FDir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // Members are destroyed in reverse order, so the folder must stay declared before FSet: the
    // databases are then gone before their files are removed.
    QTemporaryDir FDir;
    std::unique_ptr<TCatalogueDatabases> FSet;
    TDBRowMaterial *FRow = nullptr;
    std::unique_ptr<TDBMaterialPreviewFrame> FFramePtr;
    int FChanges = 0;
};

// The values show although the texture is in no folder; stored back they keep their bytes.
TEST_F(MaterialFrameTest, ARowShowsAndStoresItsValuesEvenWithoutItsTexture)
{
    ShowRow(QStringLiteral("Lak"));
    ASSERT_EQ(Frame().Row(), FRow);
    EXPECT_TRUE(Frame().Ready());
    // The row holds transparence as a fraction and the edit shows it in percent: 0.25 reads 25,
    // and storing turns it back into 0.25.
    EXPECT_DOUBLE_EQ(Frame().TransparenceEdit->Value(), 25);
    EXPECT_DOUBLE_EQ(Frame().IOR_base->Value(), 1.5);
    EXPECT_EQ(QColor(Frame().ReflectionEdit->Colour()), QColor(254, 127, 0)); // 0.999 shows 254
    EXPECT_TRUE(Frame().IsPutTextureCheck->isChecked());
    EXPECT_EQ(Frame().Preview().size(), QSize(128, 128));

    // Only the refraction value is edited, but StoreMaterial writes the colour back from its
    // control too. The diffuse red therefore changes from 0.999 to 254 / 255, about 0.996.
    Frame().IOR_base->WriteValue(2);
    Frame().StoreMaterial();
    EXPECT_FALSE(FRow->IsModified); // stored
    EXPECT_DOUBLE_EQ(FRow->IorBase, 2);
    EXPECT_FLOAT_EQ(float(FRow->Diffuse[0]), 254.0f / 255);
    EXPECT_FLOAT_EQ(float(FRow->Transparence), 0.25f);

    // A name no row has resets the controls; an empty name leaves them.
    Frame().SetMaterialName(QString());
    EXPECT_EQ(Frame().Row(), nullptr);
    // The 2 is the value typed above. It is still there although no row is chosen any more, while
    // the lower-case name below brings the edit to 0.
    EXPECT_DOUBLE_EQ(Frame().IOR_base->Value(), 2);
    Frame().SetMaterialName(QStringLiteral("lak")); // exact names only
    EXPECT_EQ(Frame().Row(), nullptr);
    EXPECT_DOUBLE_EQ(Frame().IOR_base->Value(), 0);
}

// In group mode the controls still take new values, but OnMaterialChanged is not called. FChanges
// therefore stands still between the two SetGroupMode calls and moves again after the second.
TEST_F(MaterialFrameTest, GroupModeChangesShapesWithoutRedrawing)
{
    ShowRow(QStringLiteral("Lak"));
    Frame().ChooseColour = [](QRgb) { return std::optional<QRgb>(qRgb(0, 0, 255)); };
    // A press outside group mode comes first, to show that a chosen colour normally counts as one
    // change. Without it, a counter that never moved would pass the group mode checks as well.
    Frame().ColourShapePressed(Frame().EmissionEdit);
    EXPECT_EQ(FChanges, 1);
    Frame().SetGroupMode(true);
    EXPECT_FALSE(Frame().IsPutTextureCheck->isEnabled());
    Frame().ChooseColour = [](QRgb) { return std::optional<QRgb>(qRgb(9, 9, 9)); };
    Frame().ColourShapePressed(Frame().SpecularEdit);
    EXPECT_EQ(QColor(Frame().SpecularEdit->Colour()), QColor(9, 9, 9));
    Frame().TransparenceEditChange();
    EXPECT_EQ(FChanges, 1);
    Frame().SetGroupMode(false);
    Frame().TransparenceEditChange();
    EXPECT_EQ(FChanges, 2);
}

// Only a file inside the texture folder is taken, by its bare name.
TEST_F(MaterialFrameTest, TexturesComeFromTheTextureFolderOnly)
{
    ShowRow(QStringLiteral("Lak"));
    QStringList messages;
    Frame().ShowMessage = [&](const QString &m) { messages << m; };
    // TexturesX begins with the same letters as Textures, so a check that only compared the start
    // of the paths would let this file in. The refusal gives one message and leaves the row's
    // texture name alone.
    const QString outside = Picture(QStringLiteral("TexturesX/oak.jpg"));
    Frame().ChooseTextureFile = [&](const QString &) { return outside; };
    Frame().TextureImageClick();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(FRow->TextureFile, QStringLiteral("absent.jpg"));

    // The picture lies one folder down, yet the row keeps only "oak.jpg". ShowTexture then has to
    // find it in the subfolder by that bare name. Paths are compared in canonical form so that a
    // link in the temporary path makes no difference.
    const QString inside = Picture(QStringLiteral("Textures/sub/oak.jpg"));
    Frame().ChooseTextureFile = [&](const QString &folder) {
        EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(FDir.filePath("Textures")).canonicalFilePath());
        return inside;
    };
    Frame().TextureImageClick();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(FRow->TextureFile, QStringLiteral("oak.jpg"));
    EXPECT_FALSE(FRow->IsModified); // stored
    Frame().ShowTexture();
    EXPECT_EQ(QFileInfo(Frame().TexturePath()).canonicalFilePath(), QFileInfo(inside).canonicalFilePath());

    // A pipe inside the folder is never read from (nothing blocks) and changes nothing.
    const QString pipe = FDir.filePath(QStringLiteral("Textures/pipe.jpg"));
    // Opening a pipe for reading waits until something opens it for writing. Nothing does here, so
    // a frame that tried to load it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Frame().ChooseTextureFile = [&](const QString &) { return pipe; };
    Frame().TextureImageClick();
    EXPECT_EQ(FRow->TextureFile, QStringLiteral("oak.jpg"));

    // The third path starts with the texture folder but its ".." leads out again, so the path must
    // be resolved before it is compared. The last case shows that the folder does not count as
    // being inside itself.
    struct TCase {
        QString File;
        bool Inside;
    } cases[] = {{inside, true}, {outside, false}, {FDir.filePath("Textures/../TexturesX/oak.jpg"), false},
                 {FDir.filePath("Textures"), false}};
    for (const TCase &c : cases) EXPECT_EQ(IsInsideFolder(c.File, FDir.filePath("Textures")), c.Inside) << c.File.toStdString();
}

// The default hooks go through the frame's own colour and picture dialogs; the floor and
// backdrop pictures sit hidden in the frame; a move over the picture drops its hint while no
// texture is put.
TEST_F(MaterialFrameTest, TheHooksUseTheFramesDialogsAndAMoveDropsTheHintWithoutATexture)
{
    ShowRow(QStringLiteral("Lak"));
    for (QLabel *image : {Frame().Image1, Frame().Image2}) {
        // The frame is not shown in this test, so isVisible would be false for every child.
        // isVisibleTo asks whether the label would appear if the frame did.
        EXPECT_FALSE(image->isVisibleTo(&Frame()));
        EXPECT_EQ(image->pixmap().size(), QSize(128, 128));
    }
    QTimer answer;
    // ChooseColour and ChooseTextureFile return only when their dialog is closed. The timer keeps
    // firing in the dialog's own event loop, accepts the colour dialog with (1, 2, 3) and rejects
    // the picture dialog.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (Frame().ChangeColor()->isVisible()) {
            Frame().ChangeColor()->setCurrentColor(QColor(1, 2, 3));
            Frame().ChangeColor()->accept();
        }
        if (Frame().OpenPicture()->isVisible()) Frame().OpenPicture()->reject();
    });
    answer.start(20);
    EXPECT_EQ(Frame().ChooseColour(qRgb(200, 0, 0)), std::optional<QRgb>(qRgb(1, 2, 3)));
    // A cancelled choice comes back as an empty path. The dialog still has the folder it was
    // opened on, which is what the next check reads.
    EXPECT_EQ(Frame().ChooseTextureFile(FDir.filePath("Textures")), QString());
    EXPECT_EQ(QFileInfo(Frame().OpenPicture()->directory().path()).canonicalFilePath(),
              QFileInfo(FDir.filePath("Textures")).canonicalFilePath());
    EXPECT_TRUE(Frame().OpenPicture()->nameFilters().join(';').contains(QStringLiteral("*.jpg")));
    answer.stop();

    // The hint is set anew in each round, so each round shows what the move itself did: it stays
    // while the box is ticked and is cleared once it is not.
    for (bool ticked : {true, false}) {
        Frame().IsPutTextureCheck->setChecked(ticked);
        Frame().TextureImage->setToolTip(QStringLiteral("oak.jpg"));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Frame().TextureImage, &move);
        EXPECT_EQ(Frame().TextureImage->toolTip().isEmpty(), !ticked);
    }
}

// The track bars count in thousandths of the edit's value: 0.5 puts the bar at 500, a bar at -250
// gives -0.25, and 125 gives 0.125. Brightness is followed in both directions, contrast from bar
// to edit.
TEST_F(MaterialFrameTest, BrightnessEditAndTrackBarFollowEachOther)
{
    Frame().BrightnessEdit->WriteValue(0.5);
    Frame().BrightnessEditChange();
    EXPECT_EQ(Frame().BrightnessScroll->value(), 500);
    Frame().BrightnessScroll->setValue(-250);
    EXPECT_DOUBLE_EQ(Frame().BrightnessEdit->Value(), -0.25);
    Frame().ContrastScroll->setValue(125);
    EXPECT_DOUBLE_EQ(Frame().ContrastEdit->Value(), 0.125);
    // A lower bound, because one step may report more than once when the edit and the bar set each
    // other.
    EXPECT_GE(FChanges, 3);
    EXPECT_TRUE(Frame().GroupBox3->isHidden());
}

#include "catalogue/ui/CatalogueParamsDialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

// The picture is scaled until it fills the canvas in one direction and is centred in the other. A
// 200x100 picture on a 100x100 canvas becomes 100x50 and lies from 25 to 75; a 50x50 picture is
// enlarged to the full canvas.
TEST(CatalogueParams, PicturesAreFittedWithoutDistortion)
{
    CatalogueFrameApp();
    // The last case has odd sizes: 300x100 on 101x51 is limited by its width, about 33 high. Half
    // of that is cut to 16 and laid around the middle 25, which gives 9 to 41.
    struct TCase {
        QSize Picture;
        int W, H;
        // Built from two corner points, so right and bottom are edge coordinates: with W = 100 the
        // right edge is 100, one past the last pixel. QRect's own width() would give 101 here.
        QRect Rect; // left, top, right, bottom
    } cases[] = {{{200, 100}, 100, 100, QRect(QPoint(0, 25), QPoint(100, 75))},
                 {{100, 200}, 100, 100, QRect(QPoint(25, 0), QPoint(75, 100))},
                 {{50, 50}, 100, 100, QRect(QPoint(0, 0), QPoint(100, 100))},
                 {{300, 100}, 101, 51, QRect(QPoint(0, 25 - 16), QPoint(101, 16 + 25))}};
    for (const TCase &c : cases) EXPECT_EQ(FittedPictureRect(c.Picture, c.W, c.H), c.Rect) << c.Picture.width() << "x" << c.Picture.height();

    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QImage canvas(100, 100, QImage::Format_RGB32);
    DrawPictureFitted(picture, canvas, Qt::blue);
    // The scaled picture covers rows 25 to 75 of the canvas, so rows 10 and 80 show the background
    // above and below it, and row 50 the picture.
    EXPECT_EQ(canvas.pixelColor(50, 10), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(50, 80), QColor(Qt::blue));

    QTemporaryDir dir;
    const QString file = dir.filePath("cat.bmp");
    ASSERT_TRUE(picture.save(file));
    Tadd_cat_dlg dialog;
    dialog.ChoosePicture = [&] { return file; };
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.picture_edit->text(), file);
    const QImage shown = dialog.Shown();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::red));
    dialog.picture_edit->setText(dir.filePath("missing.bmp")); // no picture: the last one stays
    EXPECT_EQ(dialog.Shown(), shown);
    EXPECT_EQ(dialog.RadioGroup1->buttons().size(), 5);
}

// OK and Cancel close the dialog with their answers; the picture dialog offers bitmaps and its
// cancel leaves the picture field alone.
TEST(CatalogueParams, OkAndCancelAnswerAndThePictureDialogOffersBitmaps)
{
    CatalogueFrameApp();
    Tadd_cat_dlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры каталога"));
    EXPECT_EQ(dialog.OKBtn->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("Cancel"));
    for (auto [button, answer] : {std::pair{dialog.OKBtn, int(QDialog::Accepted)}, {dialog.CancelBtn, int(QDialog::Rejected)}}) {
        // open() returns at once, so the test can go on to click the button. exec() would wait
        // here for an answer that is only given on the next line.
        dialog.open();
        button->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), answer);
    }
    EXPECT_EQ(dialog.OpenPictureDialog1->nameFilters(), QStringList{QStringLiteral("Bitmaps (*.bmp)")});
    dialog.picture_edit->setText(QStringLiteral("kept.bmp"));
    // Must be set before the click, because BitBtn1Click does not return until the picture dialog
    // is closed.
    QTimer::singleShot(50, dialog.OpenPictureDialog1, &QDialog::reject);
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.picture_edit->text(), QStringLiteral("kept.bmp"));
}

#include "catalogue/PlateMaterial.h"
#include "catalogue/ui/MaterialDictionaries.h"

#include <QComboBox>
#include <QTableWidget>

// The dictionaries over a catalogue made in code.
class MaterialDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogueFrameApp();
        FSet = std::make_unique<TCatalogueDatabases>(FDir.filePath(QStringLiteral("catalogue")));
        FSet->Open();
    }
    // Posts a row with just a name and hands it back, so a test can fill in further fields and
    // post it once more.
    template <class Table> auto *AddNamed(Table *table, const char *name)
    {
        auto *row = table->NewRow(nullptr);
        row->SetName(QString::fromUtf8(name));
        row->Post();
        return row;
    }
    QTemporaryDir FDir;
    std::unique_ptr<TCatalogueDatabases> FSet;
};

// Setup lists only the classes of the type it is given, here the two of type 5 out of three, and
// returns the number of grid rows.
TEST_F(MaterialDictionaryTest, ClassesOfOneTypeAreChosenAddedAndUsedOnesKept)
{
    for (auto [name, type] : {std::pair{"Плита A", 1}, {"Кромка A", 5}, {"Кромка B", 5}}) {
        TDBRowClass *c = AddNamed(FSet->TableClasses, name);
        c->Type = type;
        // Type is written directly, not through a setter, so the row is marked as changed by hand
        // before it is posted again.
        c->IsModified = true;
        c->Post();
    }
    TDBRowEdgeMaterial *material = AddNamed(FSet->TableEdgeMaterials, "ПВХ 1");
    TClassMaterialForm dialog(FSet.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Класс"));
    TClassMaterialFrame &form = *dialog.ClassMaterialFrame1;
    EXPECT_EQ(form.FMaterial, nullptr);
    EXPECT_EQ(form.FType, -1985);
    EXPECT_EQ(dialog.Setup(material, 5), 2);
    EXPECT_EQ(form.Grid->item(0, 0)->text(), QStringLiteral("Кромка A"));
    EXPECT_EQ(form.Grid->item(1, 0)->text(), QStringLiteral("Кромка B"));

    // Added and named; OK right after still gives the row chosen before, into the material,
    // stored, and closes the dialog.
    form.AddBtnClick();
    ASSERT_EQ(form.Grid->rowCount(), 3);
    EXPECT_EQ(form.Grid->item(2, 0)->text(), QStringLiteral("Новый класс"));
    // Editing the cell is enough to rename the row and store it, without any further button. The
    // new class took its type, 5, from the last Setup.
    form.Grid->item(2, 0)->setText(QStringLiteral("Кромка C"));
    const TDBRowClass *added = static_cast<TDBRowClass *>(form.RowAt(2));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetName(), QStringLiteral("Кромка C"));
    EXPECT_EQ(added->Type, 5);
    EXPECT_FALSE(added->IsModified);
    dialog.open();
    form.OkBtnClick();
    EXPECT_EQ(material->Class, form.RowAt(0)->Index);
    EXPECT_FALSE(material->IsModified);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());

    // A class an edge names stays; another goes.
    QStringList messages;
    form.ShowMessage = [&](const QString &m) { messages << m; };
    // The arguments are row, then column. Row 0 is the class OK has just written into the edge
    // material, so deleting it gives a message and removes nothing. No material uses row 1, so
    // that one goes.
    form.ClassTableMouseDown(0, 0);
    form.DelBtnClick();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(form.Grid->rowCount(), 3);
    form.ClassTableMouseDown(1, 0);
    form.DelBtnClick();
    EXPECT_EQ(form.Grid->rowCount(), 2);
    EXPECT_EQ(FSet->TableClasses->FindByName(QStringLiteral("Кромка B")), nullptr);
    // A press outside the cells keeps the choice.
    form.ClassTableMouseDown(1, 0);
    form.ClassTableMouseDown(-1, -1);
    EXPECT_EQ(form.SelRow(), 1);

    // A type without classes: one empty row, where OK, Delete and edits do nothing.
    const int32_t before = material->Class;
    // The result 1 counts the empty grid row, not a class. RowAt returns null for it, so code that
    // uses RowAt has to check the pointer.
    EXPECT_EQ(form.Setup(material, 7), 1);
    EXPECT_EQ(form.RowAt(0), nullptr);
    form.OkBtnClick();
    form.DelBtnClick();
    form.DeleteGridRow(0);
    EXPECT_EQ(material->Class, before);
}

TEST_F(MaterialDictionaryTest, VendorsGiveTheChosenKeyOrMinusOne)
{
    TVendorMaterialForm dialog(FSet.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Производитель"));
    TVendorMaterialFrame &form = *dialog.VendorMaterialFrame1;
    int32_t result = 5;
    AddNamed(FSet->TableVendors, "Завод");
    // Sets the target to -1 at once, replacing the 5. Closing without OK therefore leaves -1, and
    // a caller can tell that nothing was chosen.
    dialog.SetResultTarget(&result);
    EXPECT_EQ(result, -1);
    form.DelBtnClick(); // the last vendor stays
    EXPECT_EQ(FSet->TableVendors->Count(), 1u);
    dialog.open();
    form.CloseBtnClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(result, -1);

    TDBRowVendor *second = AddNamed(FSet->TableVendors, "Склад");
    // Called again now that there is a second vendor, which is row 1 of the grid from here on. It
    // also sets result back to -1, so the key checked below can only come from OK.
    form.SetResultTarget(&result);
    form.Grid->item(1, 1)->setText(QStringLiteral("двери"));
    EXPECT_EQ(second->About, QStringLiteral("двери"));
    EXPECT_FALSE(second->IsModified);
    form.VendorTableMouseDown(1, 0);
    form.OkBtnClick();
    EXPECT_EQ(result, second->Index);
    // A press outside the cells chooses none: OK then does nothing.
    result = 5;
    form.VendorTableMouseDown(-1, -1);
    form.OkBtnClick();
    EXPECT_EQ(result, 5);
    form.VendorTableMouseDown(1, 0);
    // With two vendors the chosen one can be deleted, and the choice then falls on row 0, the one
    // that is left.
    form.DelBtnClick();
    EXPECT_EQ(FSet->TableVendors->Count(), 1u);
    EXPECT_EQ(form.SelRow(), 0);
}

// The calculation types a unit may get are limited by the list given to Setup, but a unit keeps
// and shows a type outside that list until another is picked.
TEST_F(MaterialDictionaryTest, UnitsTakeAnAllowedCalculationTypeFromTheFloatingCombo)
{
    TDBRowCalcType *area = AddNamed(FSet->TableCalcTypes, "Площадь");
    TDBRowCalcType *length = AddNamed(FSet->TableCalcTypes, "Длина");
    TDBRowCalcType *count = AddNamed(FSet->TableCalcTypes, "Штуки");
    TDBRowUnit *unit = AddNamed(FSet->TableUnits, "метр");
    unit->CalcType = area->Index;
    unit->IsModified = true;
    unit->Post();
    TDBRowUnit *piece = AddNamed(FSet->TableUnits, "штука");
    piece->SetCalcType(count->Index);
    piece->Post();
    TDBRowPlateMaterial *material = AddNamed(FSet->TablePlateMaterials, "ДСП");
    TUnitMaterialForm dialog(FSet.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Единицы измерения"));
    TUnitMaterialFrame &form = *dialog.UnitMaterialFrame1;
    dialog.resize(500, 300);
    dialog.show();
    // The result 2 is the number of units, not of allowed types. The keys are passed with count
    // first, so the order checked below cannot come from this list.
    EXPECT_EQ(dialog.Setup(material, {count->Index, length->Index}), 2);
    // The allowed types in table order.
    ASSERT_EQ(form.CalcTypeCombo->count(), 2);
    EXPECT_EQ(form.CalcTypeCombo->itemText(0), QStringLiteral("Длина"));
    EXPECT_EQ(form.CalcTypeCombo->itemText(1), QStringLiteral("Штуки"));
    EXPECT_EQ(form.Grid->item(0, 2)->text(), QStringLiteral("Площадь"));
    EXPECT_FALSE(form.CalcTypeCombo->isVisible());

    // A press on the type cell floats the combo over it; a type not offered leaves the last
    // item selected, an offered one selects its own.
    form.UnitTableMouseDown(0, 2);
    ASSERT_TRUE(form.CalcTypeCombo->isVisible());
    EXPECT_EQ(form.CalcTypeCombo->currentText(), QStringLiteral("Штуки"));
    const QRect cell = form.Grid->visualRect(form.Grid->model()->index(0, 2));
    // The cell's position is relative to the grid's viewport while the combo is a child of the
    // form, so it has to be mapped before comparing. The combo sits one pixel in from the cell's
    // corner.
    EXPECT_EQ(form.CalcTypeCombo->geometry().topLeft(), form.Grid->viewport()->mapTo(&form, cell.topLeft()) + QPoint(1, 1));
    EXPECT_EQ(form.CalcTypeCombo->width(), cell.width() + 1);
    // The text is the same as after the press on row 0, for another reason: this unit really has
    // that type, while the first fell back to the last item.
    form.UnitTableMouseDown(1, 2);
    EXPECT_EQ(form.CalcTypeCombo->currentText(), QStringLiteral("Штуки"));
    form.UnitTableMouseDown(0, 2);
    form.CalcTypeCombo->setCurrentIndex(0);
    // Writes the selected type into the row pressed last: the cell gets its name, the unit its
    // key, and the unit is stored.
    form.CalcTypeComboChange();
    EXPECT_EQ(form.Grid->item(0, 2)->text(), QStringLiteral("Длина"));
    EXPECT_EQ(unit->CalcType, length->Index);
    EXPECT_FALSE(unit->IsModified);
    // A press on another column hides it, and so does a scroll.
    form.UnitTableMouseDown(0, 0);
    EXPECT_FALSE(form.CalcTypeCombo->isVisible());
    form.UnitTableMouseDown(0, 2);
    form.UnitTableTopLeftChanged();
    EXPECT_FALSE(form.CalcTypeCombo->isVisible());

    // OK writes the unit into the material, stored; Close hides the combo and closes.
    form.UnitTableMouseDown(1, 0);
    form.OkBtnClick();
    EXPECT_EQ(material->Unit, piece->Index);
    EXPECT_FALSE(material->IsModified);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    form.UnitTableMouseDown(0, 2);
    form.CloseBtnClick();
    // The dialog is closed by now, so isVisible would be false whatever Close did to the combo.
    // isVisibleTo shows that the combo itself was hidden.
    EXPECT_FALSE(form.CalcTypeCombo->isVisibleTo(&form));
    EXPECT_FALSE(dialog.isVisible());
}

#include "controls/ui/MessageBox.h"

#include <QDialog>
#include <QTimer>

// The panel's refusal comes in the program's box with its caption (not the toolkit's plain
// box titled with the program's name).
TEST_F(MaterialFrameTest, TheRefusalComesInTheProgramsBox)
{
    ShowRow(QStringLiteral("Lak"));
    QStringList captions;
    // The hook stands in for the box and answers OK, so nothing waits for a user. It holds a
    // reference to captions, a local, so the previous hook must be put back before the test ends.
    const TMessageHook previous = SetMessageHook([&](QMessageBox::Icon, const QString &caption, const QString &) {
        captions << caption;
        return int(QMessageBox::Ok);
    });
    bool plainBox = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // If a real dialog came up instead, TextureImageClick would wait in it for ever. The timer
        // notes it and closes it, so the test fails instead of hanging.
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            plainBox = true;
            box->reject();
        }
    });
    closer.start(20);
    const QString outside = Picture(QStringLiteral("TexturesX/oak.jpg"));
    Frame().ChooseTextureFile = [&](const QString &) { return outside; };
    Frame().TextureImageClick();
    closer.stop();
    SetMessageHook(previous);
    EXPECT_FALSE(plainBox);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Предупреждение")});
}
