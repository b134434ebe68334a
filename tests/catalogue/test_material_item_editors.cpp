// The plate and edge pages of the material catalogue (reached by no command) in a test window:
// their lists and dictionaries, sizes in millimetres and folders pushing their defaults down.
#include "CatalogueFrameApp.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialDictionaries.h"
#include "catalogue/ui/MaterialItemEditors.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace Catalogue;

namespace item_editors_test {

class ItemEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogueFrameApp();
        Paths::SetProgramFolder(FDir.path());
        Set = std::make_unique<TCatalogueDatabases>(FDir.filePath(QStringLiteral("catalogue")));
        Set->Open();
        for (auto [name, type] : {std::pair{"Board", 1}, {"Chip", 1}, {"Band", 5}}) {
            TDBRowClass *c = Set->TableClasses->NewRow(nullptr);
            c->SetName(QString::fromLatin1(name));
            c->Type = type;
            c->IsModified = true;
            c->Post();
        }
    }
    void TearDown() override
    {
        Plates.reset();
        Edges.reset();
        Set.reset();
        Paths::SetProgramFolder(QString());
    }
    template <class Row, class Table> Row *Make(Table *table, const char *name, int32_t parent)
    {
        Row *row = table->NewRow(nullptr);
        row->SetName(QString::fromLatin1(name));
        row->SetParentIndex(parent);
        row->IsModified = true;
        row->Post();
        return row;
    }
    TDBRowClass *ClassNamed(const char *name)
    {
        return static_cast<TDBRowClass *>(Set->TableClasses->FindByNameBase(QString::fromLatin1(name)));
    }
    void ShowPlates()
    {
        Plates = std::make_unique<TDBPlatesMaterialFrame>();
        Plates->SetTables(Set.get());
        Plates->show();
    }
    QTemporaryDir FDir;
    std::unique_ptr<TCatalogueDatabases> Set;
    std::unique_ptr<TDBPlatesMaterialFrame> Plates;
    std::unique_ptr<TDBEdgeMaterialFrame> Edges;
};

// A plate shows its thickness and price, plate classes only, and an unknown class key without a
// selection; showing and leaving it writes nothing, a picked class is stored.
TEST_F(ItemEditorsTest, APlateShowsAndStoresItsMaterialPage)
{
    auto *plate = Make<TDBRowPlateMaterial>(Set->TablePlateMaterials, "Oak16", 0);
    auto *other = Make<TDBRowPlateMaterial>(Set->TablePlateMaterials, "Ash", 0);
    plate->SizeZ = 0.016, plate->Cost = 12.5, plate->Wastes = 0.1, plate->Class = 999, plate->TextureAngle = -M_PI / 2;
    plate->IsModified = true;
    plate->Post();
    ShowPlates();
    TDBRowPlatesMaterialFrame &e = *Plates->DBRowPlatesMaterialFrame1;
    Plates->FrameABaseTree1->SelectRow(plate);
    EXPECT_DOUBLE_EQ(e.SizeZ->Value(), 16);
    EXPECT_DOUBLE_EQ(e.Cost->Value(), 12.5);
    EXPECT_EQ(e.feWastes->Value(), 10);
    EXPECT_EQ(e.feAngle->Value(), 270);
    EXPECT_EQ(e.Class->count(), 2); // "Band" is an edge class
    EXPECT_EQ(e.Class->currentIndex(), -1);
    Plates->FrameABaseTree1->SelectRow(other);
    EXPECT_EQ(plate->Class, 999);
    EXPECT_DOUBLE_EQ(plate->TextureAngle, -M_PI / 2);
    EXPECT_EQ(Set->TablePlateMaterials->ChangeCount(), 0);

    Plates->FrameABaseTree1->SelectRow(plate);
    e.Class->setCurrentIndex(e.Class->findText(QStringLiteral("Chip")));
    emit e.Class->activated(e.Class->currentIndex());
    EXPECT_EQ(plate->Class, ClassNamed("Chip")->Index);
    EXPECT_FALSE(plate->IsModified);
    e.SizeZ->WriteValue(18);
    emit e.SizeZ->editingFinished();
    EXPECT_DOUBLE_EQ(plate->SizeZ, 0.018);
}

// A key pressed in a list, the price, a size or the mapping stores what the fields hold before
// the key acts (a list picked without an activation, a value written by the program).
TEST_F(ItemEditorsTest, AKeyInAPlateFieldStoresTheRowFirst)
{
    auto *plate = Make<TDBRowPlateMaterial>(Set->TablePlateMaterials, "Oak16", 0);
    ShowPlates();
    TDBRowPlatesMaterialFrame &e = *Plates->DBRowPlatesMaterialFrame1;
    Plates->FrameABaseTree1->SelectRow(plate);
    e.Class->setCurrentIndex(e.Class->findText(QStringLiteral("Chip")));
    QTest::keyClick(e.Cost, Qt::Key_Left);
    EXPECT_EQ(plate->Class, ClassNamed("Chip")->Index);
    e.feAngle->WriteValue(45);
    QTest::keyClick(e.isStretchTexture, Qt::Key_Shift);
    EXPECT_NEAR(plate->TextureAngle, M_PI / 4, 1e-12);
}

// The class button's dialog lists the plate classes; its OK stores the chosen class.
TEST_F(ItemEditorsTest, TheClassDictionarySetsThePlatesClass)
{
    auto *plate = Make<TDBRowPlateMaterial>(Set->TablePlateMaterials, "Oak16", 0);
    ShowPlates();
    TDBRowPlatesMaterialFrame &e = *Plates->DBRowPlatesMaterialFrame1;
    Plates->FrameABaseTree1->SelectRow(plate);
    int rows = -1;
    e.RunDictionary = [&](QDialog &d) {
        TClassMaterialFrame &dict = *static_cast<TClassMaterialForm &>(d).ClassMaterialFrame1;
        rows = dict.Grid->rowCount();
        dict.ClassTableMouseDown(1, 0);
        dict.OkBtnClick();
    };
    e.ClassBtnClick();
    EXPECT_EQ(rows, 2); // the two plate classes
    EXPECT_TRUE(plate->Class == ClassNamed("Board")->Index || plate->Class == ClassNamed("Chip")->Index);
    EXPECT_NE(plate->Class, 0);
    EXPECT_EQ(e.Class->currentText(), Set->TableClasses->FindByKey(plate->Class)->GetName());
}

// A plate folder on page 0 pushes thickness and price into its plates and sub-folders, not the
// waste into sub-folders; a thickness of 0 shows the field's minimum and is not written back.
TEST_F(ItemEditorsTest, APlateFolderPushesItsMaterialValues)
{
    auto *top = Make<TDBRowPlateMaterialDir>(Set->TablePlateDirectory, "Top", 0);
    auto *sub = Make<TDBRowPlateMaterialDir>(Set->TablePlateDirectory, "Sub", top->Index);
    auto *a = Make<TDBRowPlateMaterial>(Set->TablePlateMaterials, "A", sub->Index);
    ShowPlates();
    TDBRowPlatesMaterialFrame &e = *Plates->DBRowPlatesMaterialFrame1;
    Plates->FrameABaseTree1->SelectRow(top);
    EXPECT_EQ(e.SizeZ->Value(), 1);
    EXPECT_FALSE(e.ApplyChangeBtn->isHidden());
    EXPECT_FALSE(e.MaterialName->isEnabled());
    Plates->FrameABaseTree1->SelectRow(a);
    EXPECT_EQ(top->SizeZ, 0);
    Plates->FrameABaseTree1->SelectRow(top);
    e.SizeZ->WriteValue(19);
    e.feWastes->WriteValue(20);
    e.ConfirmApply = [] { return true; };
    e.ApplyChangeBtnClick();
    EXPECT_DOUBLE_EQ(top->SizeZ, 0.019);
    EXPECT_DOUBLE_EQ(sub->SizeZ, 0.019);
    EXPECT_DOUBLE_EQ(a->SizeZ, 0.019);
    EXPECT_EQ(sub->Wastes, 0);
    EXPECT_EQ(a->Wastes, 0); // its own folder's
}

// Edge bands: thickness and width in millimetres, edge classes only, no mapping page; page 1
// pushes the render values.
TEST_F(ItemEditorsTest, AnEdgeBandAndItsFolder)
{
    auto *folder = Make<TDBRowEdgeMaterialDir>(Set->TableEdgeDirectory, "Edges", 0);
    auto *band = Make<TDBRowEdgeMaterial>(Set->TableEdgeMaterials, "Band22", folder->Index);
    band->SizeY = 0.002, band->SizeZ = 0.022;
    band->IsModified = true;
    band->Post();
    Edges = std::make_unique<TDBEdgeMaterialFrame>();
    Edges->SetTables(Set.get());
    Edges->show();
    TDBRowEdgeMaterialFrame &e = *Edges->DBRowEdgeMaterialFrame1;
    EXPECT_EQ(e.PageControl1->count(), 2);
    Edges->FrameABaseTree1->SelectRow(band);
    EXPECT_DOUBLE_EQ(e.SizeY->Value(), 2);
    EXPECT_DOUBLE_EQ(e.SizeZ->Value(), 22);
    EXPECT_EQ(e.Class->count(), 1);
    Edges->FrameABaseTree1->SelectRow(folder);
    EXPECT_EQ(e.SizeZ->Value(), 1);
    EXPECT_EQ(e.SizeY->Value(), 0);
    e.PageControl1->setCurrentIndex(1);
    e.DBMaterialPreviewFrame1->TransparenceEdit->WriteValue(40);
    e.ConfirmApply = [] { return true; };
    e.ApplyChangeBtnClick();
    EXPECT_DOUBLE_EQ(folder->Transparency, 40);
    EXPECT_FLOAT_EQ(float(Set->TableMaterials->FindByName(band->FrontColor)->Transparence), 0.4f);
    EXPECT_DOUBLE_EQ(band->SizeZ, 0.022); // page 1 carries no sizes
}


// The editors' trees hide their picture button (a bare tree shows it) and give a chosen row to
// the editor; a folder of the editor's own catalogue counts as one, rows of another do not.
// An edge band stores on Enter in its width, not on keys in its lists, price or thickness; a
// click on its render panel draws the preview again.
TEST_F(ItemEditorsTest, TheEditorsTreesAndTheEdgeBandsKeys)
{
    auto *folder = Make<TDBRowEdgeMaterialDir>(Set->TableEdgeDirectory, "Edges", 0);
    auto *band = Make<TDBRowEdgeMaterial>(Set->TableEdgeMaterials, "Band22", folder->Index);
    auto *plateFolder = Make<TDBRowPlateMaterialDir>(Set->TablePlateDirectory, "Boards", 0);
    Edges = std::make_unique<TDBEdgeMaterialFrame>();
    Edges->SetTables(Set.get());
    Edges->show();
    TFrameABaseTree bare;
    bare.show();
    EXPECT_TRUE(bare.ChangePreviewPictureBtn->isVisible());
    EXPECT_FALSE(Edges->FrameABaseTree1->ChangePreviewPictureBtn->isVisible());
    TDBRowEdgeMaterialFrame &e = *Edges->DBRowEdgeMaterialFrame1;
    EXPECT_TRUE(e.IsFolderRow(folder));
    EXPECT_FALSE(e.IsFolderRow(band));
    EXPECT_FALSE(e.IsFolderRow(plateFolder));
    EXPECT_FALSE(e.IsFolderRow(nullptr));
    EXPECT_TRUE(Edges->OnTreeRowSelected(band));
    EXPECT_EQ(e.MaterialRow(), band);

    e.Class->setCurrentIndex(e.Class->findText(QStringLiteral("Band")));
    for (QWidget *w : std::initializer_list<QWidget *>{e.Class, e.Vendor, e.Unit, e.Cost, e.SizeY})
        QTest::keyClick(w, Qt::Key_Left);
    EXPECT_NE(band->Class, ClassNamed("Band")->Index); // nothing stored yet
    QTest::keyClick(e.SizeZ, Qt::Key_Left);
    EXPECT_NE(band->Class, ClassNamed("Band")->Index);
    QTest::keyClick(e.SizeZ, Qt::Key_Return);
    EXPECT_EQ(band->Class, ClassNamed("Band")->Index);
    EXPECT_FALSE(band->IsModified);

    e.PageControl1->setCurrentIndex(1);
    e.DBMaterialPreviewFrame1->ImagePreview->clear();
    QTest::mouseClick(e.DBMaterialPreviewFrame1, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(e.DBMaterialPreviewFrame1->ImagePreview->pixmap().isNull());
}
}

namespace item_editors_test {

// A folder's four colours on page 1: each shape shows its own colour (none the default, none a
// neighbour's), and what page 1 pushes keeps each in its place in the folder and its bands.
TEST_F(ItemEditorsTest, AFoldersColoursShowAndStoreEachInItsPlace)
{
    auto *folder = Make<TDBRowEdgeMaterialDir>(Set->TableEdgeDirectory, "Edges", 0);
    auto *band = Make<TDBRowEdgeMaterial>(Set->TableEdgeMaterials, "Band22", folder->Index);
    folder->EmissionColor = 0x00302010, folder->DiffuseColor = 0x00FF0000, folder->AbsorptionColor = 0x00605040;
    folder->ReflectColor = 0x000080FF;
    folder->IsModified = true;
    folder->Post();
    Edges = std::make_unique<TDBEdgeMaterialFrame>();
    Edges->SetTables(Set.get());
    Edges->show();
    TDBRowEdgeMaterialFrame &e = *Edges->DBRowEdgeMaterialFrame1;
    Edges->FrameABaseTree1->SelectRow(folder);
    e.PageControl1->setCurrentIndex(1);
    TDBMaterialPreviewFrame &p = *e.DBMaterialPreviewFrame1;
    const struct {
        const char *Shape;
        TColourShape *Edit;
        QRgb Shown;
    } shapes[] = {
        {"emission", p.EmissionEdit, qRgb(0x10, 0x20, 0x30)}, {"reflection", p.ReflectionEdit, qRgb(0xFF, 0x80, 0)},
        {"absorption", p.AbsorptionEdit, qRgb(0x40, 0x50, 0x60)}, {"specular", p.SpecularEdit, qRgb(0, 0, 0xFF)},
    };
    for (const auto &s : shapes) EXPECT_EQ(s.Edit->Colour(), s.Shown) << s.Shape;

    p.TransparenceEdit->WriteValue(40);
    e.ConfirmApply = [] { return true; };
    e.ApplyChangeBtnClick();
    EXPECT_EQ(folder->EmissionColor, 0x00302010);
    EXPECT_EQ(folder->ReflectColor, 0x000080FF);
    EXPECT_EQ(folder->AbsorptionColor, 0x00605040);
    EXPECT_EQ(folder->DiffuseColor, 0x00FF0000);
    TDBRowMaterial *m = Set->TableMaterials->FindByName(band->FrontColor);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(float(m->Emissive[0]), 0x10 / 255.f);
    EXPECT_FLOAT_EQ(float(m->Emissive[2]), 0x30 / 255.f);
    EXPECT_FLOAT_EQ(float(m->Absorption[0]), 0x40 / 255.f);
    EXPECT_FLOAT_EQ(float(m->Absorption[2]), 0x60 / 255.f);
}

}
