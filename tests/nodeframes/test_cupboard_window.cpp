// The cabinet tool in the real main window: the cabinet defaults stored in the cabinet data file
// come back at the start and name plates of the opened catalogue, go back at exit byte for byte;
// a damaged defaults record is told of once and the window still starts; a cabinet made in code
// is clicked in a view and brings up "tcCupboard", a click on nothing leaves it.
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "ScenePoints.h"
#include "TestPaths.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardsInfo.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/TCupboard.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureTree.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace InfoFurniture;

namespace test_cupboard_window {

class CupboardToolWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        before = Paths::ProgramFolder();
        Paths::SetProgramFolder(root.path());
        QDir(root.path()).mkpath(QStringLiteral("Data"));
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
        CatchMessages();
        Interior::Install();
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        Catalogue::CloseCatalogueDatabases();
        Paths::SetProgramFolder(before);
    }
    QString File() const { return root.filePath(QStringLiteral("Data/Cupboards.info")); }
    QByteArray Record() const
    {
        QByteArray data;
        CupboardFile::ReadCupboardRecord(File(), "SETTINGS", data);
        return data;
    }
    static QByteArray Defaults()
    {
        TCupboard::TSettings &settings = TCupboard::Settings();
        QByteArray bytes(static_cast<qsizetype>(settings.Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        settings.Serialize(&out, MEMORY_WRITE, 0);
        return bytes;
    }
    // The first plate of the catalogue thicker than a millimetre.
    static QString FirstThickPlate()
    {
        const auto *plates = Catalogue::CatalogueDatabases()->TablePlateMaterials;
        for (unsigned i = 0; i < plates->Count(); ++i)
            if (plates->At(int(i))->SizeZ > 0.001) return plates->At(int(i))->GetName();
        return {};
    }
    void Exit()
    {
        form->close();
        form.reset();
    }
    CMyD3DApp &App() { return *form->D3DApp(); }
    TToolPages *Pages() { return form->findChild<TToolPages *>(); }
    void ClickAt(QPoint s)
    {
        Send(QEvent::MouseButtonPress, s, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, s, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }

    QTemporaryDir root;
    QString before;
};

TEST_F(CupboardToolWindow, DefaultsComeBackNamingCataloguePlatesAndGoBackAtExit)
{
    const QString plate = FirstThickPlate();
    ASSERT_FALSE(plate.isEmpty());
    // Stored by an earlier run: the cover's plate has left the catalogue, the cabinet's width
    // is the user's.
    TCoverPanel::ClassSettings().PlateMaterial = QStringLiteral("Снятый с продажи");
    TCupboard::Settings().X = 0.9;
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", Defaults());
    TCoverPanel::ClassSettings().PlateMaterial = plate + QStringLiteral(" другой");
    TCupboard::Settings().X = 0.5;

    OpenWindow();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(TCupboard::Settings().X, 0.9);
    EXPECT_EQ(TCoverPanel::ClassSettings().PlateMaterial, plate);
    const QByteArray running = Defaults();
    Exit();
    EXPECT_EQ(Record().toHex(), running.toHex());

    // The next run reads what this one wrote and writes it again unchanged.
    TCupboard::Settings().X = 0.5;
    OpenWindow();
    EXPECT_DOUBLE_EQ(TCupboard::Settings().X, 0.9);
    Exit();
    EXPECT_EQ(Record().toHex(), running.toHex());
}

TEST_F(CupboardToolWindow, ADamagedDefaultsRecordIsToldOnceAndTheWindowStarts)
{
    TCupboard::Settings().X = 0.9;
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", Defaults().chopped(5));
    TCupboard::Settings().X = 0.7;
    OpenWindow();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Неверный файл настроек. Файл удален.")});
    EXPECT_DOUBLE_EQ(TCupboard::Settings().X, 0.7);
    Exit();
    // The defaults the run went on with are stored; the next start says nothing.
    EXPECT_EQ(Record().toHex(), Defaults().toHex());
    OpenWindow();
    EXPECT_EQ(messages.size(), 1);
    Exit();
}

TEST_F(CupboardToolWindow, AClickedCabinetBringsUpItsPageAndAClickOnNothingLeavesIt)
{
    OpenWindow();
    const QString plate = FirstThickPlate();
    TCupboard *c = TCupboardBuilder(FindInfoTree(form->FurnitureTree())).Build([&](TCupboard *c) {
        c->FSizes.X.SetValue(0.8);
        c->FSizes.Y.SetValue(0.72);
        c->FSizes.Z.SetValue(0.56);
        for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->SetPlateMaterial(plate);
    });
    ASSERT_NE(c, nullptr);
    CFurnitureTree &tree = *form->FurnitureTree();
    CFurnitureNode *group = tree.FindNodeByKey(c->FGroupID);
    ASSERT_NE(group, nullptr);
    const D3DVECTOR centre = NodeCentre(tree, group);
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(0, {centre.x + 0.4f, centre.y + 0.5f, centre.z - 2.2f}, centre, {0, 1, 0}, 0.1f, 100);
    App().SelectView(0);
    App().Render();
    Pages()->ShowToolTab(QString());

    ClickAt(ScreenPoint(App(), centre));
    EXPECT_TRUE(tree.IsSelected(group));
    EXPECT_EQ(TCupboard::Current, c);
    EXPECT_TRUE(Pages()->IsToolTabActive(QStringLiteral("tcCupboard")));
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty())
        GrabWithViews(form.get()).save(shots + QStringLiteral("/cupboard-tool-window.png"));

    // A corner of the view holds nothing: the page goes with the selection.
    ClickAt(QPoint(4, 4));
    EXPECT_FALSE(tree.IsSelected(group));
    EXPECT_EQ(TCupboard::Current, nullptr);
    EXPECT_FALSE(Pages()->IsToolTabActive(QStringLiteral("tcCupboard")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

#include "cupboard/ui/FrameBasePanel.h"
#include "nodeframes/ui/FrameMatCupboardFronts.h"

#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>

namespace test_cupboard_window {

// The default catalogue's handles (Type 1) and its two hinge patterns, by hand from its tables:
// "Петли дверные" for a front (6) on a panel of kind 2, "(обратные)" the other way round.
TEST_F(CupboardToolWindow, TheFrontsPageOffersTheCataloguesHandlesAndTheHingePatternsOfItsPanel)
{
    OpenWindow();
    TCupboard *c = TCupboardBuilder(FindInfoTree(form->FurnitureTree())).Build([&](TCupboard *c) {
        c->FSizes.X.SetValue(0.8);
        c->FSizes.Y.SetValue(0.72);
        c->FSizes.Z.SetValue(0.56);
    });
    ASSERT_NE(c, nullptr);
    TDependPanel *left = c->FPanels[TCupboard::SideLeft];
    ASSERT_NE(left->GetNode(), nullptr);
    left->GetNode()->SetKind(2);
    TFrameMatCupboardFronts fronts;
    fronts.Show(c);
    const auto items = [](QComboBox *list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    };
    EXPECT_EQ(items(fronts.cbHands), (QStringList{QStringLiteral("Ручка скоба 128"), QStringLiteral("Ручка кнопка"), QStringLiteral("Опора 100")}));

    TBasePanel ref;
    ref.Panel = left;
    ref.Side = true;
    fronts.FrameBasePanel1->SetBasePanel(ref);
    fronts.sbHingeLeft->setChecked(true);
    fronts.rbInclude->setChecked(true);
    fronts.Show(c);
    EXPECT_EQ(items(fronts.cbPatterns), (QStringList{QStringLiteral("Нет шаблона"), QStringLiteral("Петли дверные")}));
    EXPECT_EQ(fronts.cbPatterns->currentIndex(), 0);
    // Overlay: the reversed pattern, and a chosen one stays chosen through a show.
    fronts.rbExclude->setChecked(true);
    fronts.Show(c);
    EXPECT_EQ(items(fronts.cbPatterns), (QStringList{QStringLiteral("Нет шаблона"), QStringLiteral("Петли дверные (обратные)")}));
    fronts.cbPatterns->setCurrentIndex(1);
    fronts.Show(c);
    EXPECT_EQ(fronts.cbPatterns->currentIndex(), 1);
}

}
