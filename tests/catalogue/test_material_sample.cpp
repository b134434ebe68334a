// The 3D sample beside the plate, edge and decor editors, over the program's catalogue: the
// scene of each kind comes from the resources, its "OBJECT" takes the shown material (an edge
// band on a plate as thick as the band is wide), a stored colour shows on it at once, and the
// camera tools are one group.
#include "CatalogueFrameApp.h"
#include "TestPaths.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialDecorEditor.h"
#include "catalogue/ui/MaterialItemEditors.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "catalogue/ui/PreviewFrame.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/PanelAnalysis.h"
#include "regimes/NodeRegime.h"
#include "scene/FurnitureTree.h"
#include "startup/TextureIndex.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Catalogue;

namespace material_sample_test {

class MaterialSampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogueFrameApp();
        ASSERT_TRUE(FRoot.isValid());
        Paths::SetProgramFolder(FRoot.path());
        SeedDefaultCatalogue(TestPaths::Built("catalogue"), FRoot.path());
        OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(CatalogueDatabases());
        TextureIndex().ScanTextures();
        InfoFurniture::EnableInfoTrees();
        Regime::InstallNodeRegimes();
    }
    void TearDown() override
    {
        FFrame.reset();
        InfoFurniture::DisableInfoTrees();
        CloseCatalogueDatabases();
        Paths::SetProgramFolder(QString());
    }
    // The frame shown over the program's catalogue with `row` selected.
    template <class Frame> Frame *Show(TAFolderBase *row)
    {
        auto *frame = new Frame;
        FFrame.reset(frame);
        frame->resize(900, 700);
        frame->SetTables(CatalogueDatabases());
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->FrameABaseTree1->SelectRow(row);
        QCoreApplication::processEvents();
        return frame;
    }
    // The info nodes of the sample's "OBJECT" nodes.
    static std::vector<TInfoFurnitureNode *> Objects(TMaterialRowEditor *editor)
    {
        std::vector<TInfoFurnitureNode *> out;
        CFurnitureTree *tree = editor->D3DPreviewFrame1->Tree();
        if (!tree) return out;
        for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next())
            if (it.GetNode()->GetAbout()->m_Product.name == QLatin1String("OBJECT") && it.GetNode()->GetInfoNode())
                out.push_back(it.GetNode()->GetInfoNode());
        return out;
    }
    // The sample's middle, where the object stands.
    static QRgb Middle(TMaterialRowEditor *editor)
    {
        const QImage shot = editor->D3DPreviewFrame1->GrabPicture();
        return shot.pixel(shot.width() / 2, shot.height() / 2);
    }
    QTemporaryDir FRoot;
    std::unique_ptr<QWidget> FFrame;
};

// A decor's sample takes the decor on every slot; a new diffuse colour stored through the render
// page shows on the sample at once.
// A preview's application dresses what it shows from the program's catalogue: it knows the
// shipped render materials and no others.
TEST_F(MaterialSampleTest, APreviewsApplicationAnswersFromTheProgramsCatalogue)
{
    TD3DPreviewFrame frame;
    frame.resize(200, 150);
    frame.show();
    ASSERT_TRUE(frame.EnsureEngine());
    EXPECT_TRUE(frame.App()->Materials.NameExists(QStringLiteral("Белый")));
    EXPECT_FALSE(frame.App()->Materials.NameExists(QStringLiteral("Нет такого")));
}

TEST_F(MaterialSampleTest, TheDecorSampleWearsTheDecorAndFollowsItsStoredColour)
{
    TDBRowWallMaterial *decor = CatalogueDatabases()->TableWallMaterials->FindByName(QStringLiteral("Стена белая"));
    ASSERT_TRUE(decor);
    auto *frame = Show<TDBWallMaterialFrame>(decor);
    TDBRowWallMaterialFrame *editor = frame->DBRowWallMaterialFrame1;
    ASSERT_EQ(editor->MaterialRow(), decor);
    const std::vector<TInfoFurnitureNode *> objects = Objects(editor);
    ASSERT_EQ(objects.size(), 1u);
    TInfoObj *record = objects[0]->GetObject(0);
    ASSERT_TRUE(record);
    ASSERT_GT(record->Materials.Count(), 0u);
    for (uint32_t i = 0; i < record->Materials.Count(); ++i) EXPECT_EQ(record->Materials.Get(i)->Name(), decor->GetName());
    const QRgb before = Middle(editor);
    EXPECT_GT(qRed(before), 150) << "a white wall shows light";

    editor->PageControl1->setCurrentIndex(1);
    editor->DBMaterialPreviewFrame1->ChooseColour = [](QRgb) { return std::optional<QRgb>(qRgb(200, 20, 20)); };
    editor->DBMaterialPreviewFrame1->ColourShapePressed(editor->DBMaterialPreviewFrame1->ReflectionEdit);
    const QRgb after = Middle(editor);
    EXPECT_GT(qRed(after), qGreen(after) + 40) << "red now: " << std::hex << after << " was " << before;
}

// A plate's panel takes the plate on slot 0; an edge band lies on the sides of the first plate as
// thick as it is wide.
TEST_F(MaterialSampleTest, ThePlateAndEdgeSamplesTakeTheirRows)
{
    TCatalogueDatabases *db = CatalogueDatabases();
    TDBRowPlateMaterial *plate = db->TablePlateMaterials->FindByName(QStringLiteral("Белый 18 мм"));
    ASSERT_TRUE(plate);
    auto *plates = Show<TDBPlatesMaterialFrame>(plate);
    std::vector<TInfoFurnitureNode *> objects = Objects(plates->DBRowPlatesMaterialFrame1);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetMaterialName(0), plate->GetName());

    TDBRowEdgeMaterial *band = db->TableEdgeMaterials->FindByName(QStringLiteral("Кромка Белый 18x2 мм"));
    ASSERT_TRUE(band);
    // A plate as thick as the band is wide (to 0.1 mm), after others of other thicknesses.
    band->SizeZ = 0.02750001;
    TDBRowPlateMaterial *thick = db->TablePlateMaterials->NewRow(nullptr);
    thick->SetName(QStringLiteral("Плита 22"));
    thick->SizeZ = 0.0275;
    thick->FrontColor = plate->FrontColor;
    thick->IsModified = true;
    thick->Post();
    auto *edges = Show<TDBEdgeMaterialFrame>(band);
    objects = Objects(edges->DBRowEdgeMaterialFrame1);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetMaterialName(0), thick->GetName());
    ASSERT_GT(objects[0]->GetMaterialCount(), 1u) << "the panel has edge slots";
    for (uint32_t slot = 1; slot < objects[0]->GetMaterialCount(); ++slot)
        EXPECT_EQ(objects[0]->GetMaterialName(int32_t(slot)), band->GetName()) << slot;
}

// The four camera tools are one group that can be all up; the sample is fitted and drawn.
TEST_F(MaterialSampleTest, TheCameraToolsAreOneGroup)
{
    auto *frame = Show<TDBWallMaterialFrame>(CatalogueDatabases()->TableWallMaterials->At(0));
    TDBRowWallMaterialFrame *e = frame->DBRowWallMaterialFrame1;
    EXPECT_TRUE(e->BtnRotate->isChecked());
    EXPECT_EQ(g_iCameraTool, CAMERA_ROTATE);
    e->BtnSlide->click();
    EXPECT_FALSE(e->BtnRotate->isChecked());
    EXPECT_EQ(g_iCameraTool, CAMERA_PAN);
    e->BtnSlide->click();
    EXPECT_FALSE(e->BtnSlide->isChecked());
    EXPECT_EQ(g_iCameraTool, 0);
    e->BtnZoomArea->click();
    EXPECT_EQ(g_iCameraTool, CAMERA_ZOOM_AREA);
    // Decor: the "+" button is "Приблизить".
    EXPECT_EQ(e->BtnZoomIn->toolTip(), QStringLiteral("Приблизить"));
    SetCameraTool(0);
}

}
