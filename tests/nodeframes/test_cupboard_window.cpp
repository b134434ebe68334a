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
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameCupboard.h"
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
    // The defaults' record of these defaults (the window's: those of its document).
    static QByteArray Defaults(TCabinetDefaults settings)
    {
        QByteArray bytes(static_cast<qsizetype>(settings.Serialize(nullptr, MEMORY_COUNT, 0, StandardInterior())), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        settings.Serialize(&out, MEMORY_WRITE, 0, StandardInterior());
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
    // A 0.8 x 0.72 x 0.56 cabinet of the first thick plate, seen from the front in one view.
    TCupboard *CabinetInView()
    {
        const QString plate = FirstThickPlate();
        TCupboard *c = TCupboardBuilder(FindInfoTree(form->FurnitureTree())).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Y.SetValue(0.72);
            c->FSizes.Z.SetValue(0.56);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->SetPlateMaterial(plate);
        });
        if (!c) return nullptr;
        CFurnitureTree &tree = *form->FurnitureTree();
        const D3DVECTOR centre = NodeCentre(tree, tree.FindNodeByKey(c->FGroupID));
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->ViewCamera(0)->SetViewAndProjection(0, {centre.x, centre.y, centre.z - 2.4f}, centre, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        return c;
    }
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
    TCabinetDefaults stored;
    stored.Cover.PlateMaterial = QStringLiteral("Снятый с продажи");
    stored.Sizes.X = 0.9;
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", Defaults(stored));

    OpenWindow();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(CabinetDefaults(form->FurnitureTree()).Sizes.X, 0.9);
    EXPECT_EQ(CabinetDefaults(form->FurnitureTree()).Cover.PlateMaterial, plate);
    const QByteArray running = Defaults(CabinetDefaults(form->FurnitureTree()));
    Exit();
    EXPECT_EQ(Record().toHex(), running.toHex());

    // The next run reads what this one wrote and writes it again unchanged.
    OpenWindow();
    EXPECT_DOUBLE_EQ(CabinetDefaults(form->FurnitureTree()).Sizes.X, 0.9);
    Exit();
    EXPECT_EQ(Record().toHex(), running.toHex());
}

TEST_F(CupboardToolWindow, ADamagedDefaultsRecordIsToldOnceAndTheWindowStarts)
{
    TCabinetDefaults stored;
    stored.Sizes.X = 0.9;
    CupboardFile::WriteCupboardRecord(File(), "SETTINGS", Defaults(stored).chopped(5));
    OpenWindow();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Неверный файл настроек. Файл удален.")});
    EXPECT_DOUBLE_EQ(CabinetDefaults(form->FurnitureTree()).Sizes.X, TCabinetDefaults().Sizes.X);
    const QByteArray running = Defaults(CabinetDefaults(form->FurnitureTree()));
    Exit();
    // The defaults the run went on with are stored; the next start says nothing.
    EXPECT_EQ(Record().toHex(), running.toHex());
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
    EXPECT_EQ(TCupboard::CurrentOf(&tree), c);
    EXPECT_TRUE(Pages()->IsToolTabActive(QStringLiteral("tcCupboard")));
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty())
        GrabWithViews(form.get()).save(shots + QStringLiteral("/cupboard-tool-window.png"));

    // A corner of the view holds nothing: the page goes with the selection.
    ClickAt(QPoint(4, 4));
    EXPECT_FALSE(tree.IsSelected(group));
    EXPECT_EQ(TCupboard::CurrentOf(&tree), nullptr);
    EXPECT_FALSE(Pages()->IsToolTabActive(QStringLiteral("tcCupboard")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}


}

#include "cupboard/ui/FrameBasePanel.h"
#include "nodeframes/ui/FrameMatCupboardFronts.h"

#include <QAbstractItemView>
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

#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "engine/OverlayPainting.h"
#include "geometry/D3DMath.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardDrawers.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"
#include "scene/FurnitureAbout.h"

#include <QPainter>
#include <functional>
#include <QPushButton>
#include <QStackedWidget>

namespace test_cupboard_window {

// How many pixels of the colour `paint` draws over the active view.
int PixelsPainted(CMyD3DApp &app, QColor colour, const std::function<void(QPainter &)> &paint)
{
    uint32_t w = 0, h = 0;
    app.GetViewSize(w, h);
    QImage image(int(w), int(h), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    paint(canvas);
    canvas.end();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

// The same for what the cabinet page draws.
int PaintedPixels(TFrameMatCupboard &page, CMyD3DApp &app, QColor colour)
{
    return PixelsPainted(app, colour, [&page](QPainter &canvas) { page.PaintOverlay(canvas); });
}

// The fronts page of the cabinet page (a test window) over a cabinet in the real views: a click on
// its section in the front view takes it for new fronts, painted green; a double front laid there,
// a click on the gap between the halves shows the gap, painted red; a click on a half makes it the
// current front and tells the host; a click beside the cabinet changes nothing.
TEST_F(CupboardToolWindow, AClickInTheFrontViewPicksTheSectionTheGapOrTheFrontAndThePagePaintsThem)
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
    form->ViewCamera(0)->SetViewAndProjection(0, {centre.x, centre.y, centre.z - 2.4f}, centre, {0, 1, 0}, 0.1f, 100);
    App().SelectView(0);
    App().Render();

    TFrameMatCupboard page;
    TFrameMatCupboardFronts *fronts = page.FrameMatCupboardFronts1;
    fronts->ChooseFront = [](QString &, QString &) { return true; };
    page.SetTree(FindInfoTree(form->FurnitureTree()));
    page.SetCupboard(c);
    page.Pages->setCurrentWidget(page.TabFronts);
    page.show();
    // The host hears of a picked front (and selects its board).
    TDependPanel *chosenPart = nullptr;
    fronts->OnPartSelected = [&](TDependPanel *part) {
        chosenPart = part;
        page.SelectPart(part);
    };
    App().AddCanvasPaintHandler(&page, &page, [&page](QPainter &canvas) { page.PaintOverlay(canvas); }, 1);

    // The view pixel of a point of the cabinet's own frame.
    const auto pixel = [&](const D3DVECTOR &local) {
        CFurnitureAbout *about = group->GetAbout();
        about->UpdateMatrix();
        D3DVECTOR world;
        TransformPoint(world, local, about->m_mWorld);
        float x = 0, y = 0;
        ProjectToView(App(), world, x, y);
        return QPointF(x, y);
    };
    const auto middle = [&](TDependPanel *part, float dx = 0) {
        D3DVECTOR lo, hi;
        part->GetLowerCorner(lo);
        part->GetUpperCorner(hi);
        return pixel({(lo.x + hi.x) / 2 + dx, (lo.y + hi.y) / 2, lo.z});
    };
    const auto press = [&](QPointF p) { return page.MouseDown(0, 0, int(std::lround(p.x())), int(std::lround(p.y()))); };
    const auto painted = [&](QColor colour) { return PaintedPixels(page, App(), colour); };
    const QColor green(0, 128, 0), red(255, 0, 0);
    const auto shot = [&](const char *name) {
        App().Render();
        if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty())
            GrabWithViews(form.get()).save(shots + QLatin1Char('/') + QLatin1String(name));
    };

    TSectionCupboard *root = Interior::RootSection(c);
    EXPECT_EQ(painted(green), 0);
    EXPECT_FALSE(press(QPointF(2, 2)));
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabInfo);
    ASSERT_TRUE(press(middle(root)));
    EXPECT_EQ(fronts->NewFrontSection(), root);
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabFront);
    EXPECT_GT(painted(green), 200);
    shot("fronts-section.png");

    fronts->sbHingeLeft->click();
    fronts->sbAddN->click();
    TFrontPanels *set = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
    ASSERT_EQ(set->FFronts.size(), 2u);
    TFrontPanel *rightHalf = set->FFronts[0], *leftHalf = set->FFronts[1];
    set->FindOrAddGap(leftHalf, rightHalf, nullptr, nullptr);
    // The cabinet's rules lay the halves and the gap out.
    TCupboardBuilder::Update3D(c);
    ASSERT_EQ(set->FGaps.size(), 1u);
    TGapFronts *gap = set->FGaps[0];

    ASSERT_TRUE(press(middle(gap)));
    EXPECT_EQ(fronts->Gap(), gap);
    EXPECT_EQ(fronts->Front(), nullptr);
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabGapFronts);
    EXPECT_DOUBLE_EQ(fronts->feSizeGap->Value(), std::round(gap->GetGapWidth() * 1000));
    EXPECT_DOUBLE_EQ(fronts->feMoveGap->Value(), std::round(gap->GetGapShift() * 1000));
    EXPECT_GT(painted(red), 100);
    shot("fronts-gap.png");

    ASSERT_TRUE(press(middle(leftHalf, -0.1f)));
    EXPECT_EQ(fronts->Front(), leftHalf);
    EXPECT_EQ(fronts->Gap(), nullptr);
    EXPECT_EQ(painted(red), 0);
    EXPECT_EQ(chosenPart, leftHalf);
    EXPECT_TRUE(fronts->Panel15->isHidden());

    // Another page of the cabinet page takes no clicks and paints nothing.
    page.Pages->setCurrentWidget(page.TabCover);
    EXPECT_FALSE(press(middle(gap)));
    EXPECT_EQ(painted(green), 0);
    EXPECT_EQ(painted(red), 0);

    // The section page's drawers page draws its current drawer's box.
    page.Pages->setCurrentWidget(page.TabSection);
    TFrameMatCupboardSection *sections = page.FrameMatCupboardSection1;
    sections->sbBox->click();
    ASSERT_EQ(sections->Pages->currentWidget(), sections->TabBox);
    EXPECT_EQ(painted(green), 0);
    sections->FrameMatCupboardBoxs1->AddBoxes(1);
    ASSERT_NE(sections->FrameMatCupboardBoxs1->Box(), nullptr);
    TCupboardBuilder::Update3D(c);
    EXPECT_GT(painted(green), 200);
    shot("drawer-box.png");
    App().RemoveCanvasPaintHandlers(&page);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

namespace test_cupboard_window {

// The section page draws the base the new partitions will stand on, then the base of the
// partition chosen; a page without a section draws nothing.
TEST_F(CupboardToolWindow, TheSectionPageDrawsTheBaseOfNewPartitionsAndOfTheChosenOne)
{
    OpenWindow();
    const QString plate = FirstThickPlate();
    TCupboard *c = CabinetInView();
    ASSERT_NE(c, nullptr);
    App().Render();

    TFrameMatCupboard page;
    TFrameMatCupboardSection *sections = page.FrameMatCupboardSection1;
    sections->ChooseMaterial = [&](const QString &, const QString &, unsigned) {
        return std::optional<TFrameMatCupboardSection::TChosen>({plate, {}, 0.016});
    };
    page.SetTree(FindInfoTree(form->FurnitureTree()));
    page.Pages->setCurrentWidget(page.TabSection);
    page.show();
    const QColor green(0, 128, 0);
    EXPECT_EQ(PaintedPixels(page, App(), green), 0);
    page.SetCupboard(c);
    ASSERT_EQ(sections->Pages->currentWidget(), sections->TabCreateBorders);
    const int base = PaintedPixels(page, App(), green);
    EXPECT_GT(base, 100);

    sections->feCount->WriteValue(1);
    sections->sbCreater->click();
    TSectionCupboard *root = Interior::RootSection(c);
    ASSERT_EQ(root->FBorders.size(), 1u);
    TCupboardBuilder::Update3D(c);
    sections->PartSelected(root->FBorders[0]);
    ASSERT_EQ(sections->Pages->currentWidget(), sections->TabBorder);
    EXPECT_GT(PaintedPixels(page, App(), green), 100);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

namespace test_cupboard_window {

// The drawers page lists the catalogue's runners (Type 0, kind 3: 300, 400 and 500 mm) that go
// into the section's depth rounded down to 50 mm, the longest chosen for a new drawer.
TEST_F(CupboardToolWindow, TheDrawersPageListsTheRunnersThatGoIntoTheSection)
{
    OpenWindow();
    struct Case {
        double depth;
        QStringList runners;
    };
    for (const Case &k : {Case{0.49, {QStringLiteral("Направляющая 300"), QStringLiteral("Направляющая 400")}},
                          Case{0.6, {QStringLiteral("Направляющая 300"), QStringLiteral("Направляющая 400"),
                                     QStringLiteral("Направляющая 500")}}}) {
        TCupboard *c = TCupboardBuilder(FindInfoTree(form->FurnitureTree())).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Y.SetValue(0.72);
            c->FSizes.Z.SetValue(k.depth);
        });
        ASSERT_NE(c, nullptr);
        TSectionCupboard *root = Interior::RootSection(c);
        const double usable = std::floor(root->FSize.Z->Value() / 0.05 + 1e-9) * 0.05;
        ASSERT_NEAR(usable, k.runners.size() == 2 ? 0.45 : 0.55, 1e-9) << root->FSize.Z->Value();
        TFrameMatCupboard page;
        page.SetCupboard(c);
        TFrameMatCupboardSection *sections = page.FrameMatCupboardSection1;
        sections->sbBox->click();
        TFrameMatCupboardBoxs *drawers = sections->FrameMatCupboardBoxs1;
        QStringList listed;
        for (int i = 0; i < drawers->cbGuides->count(); ++i) listed << drawers->cbGuides->itemText(i);
        EXPECT_EQ(listed, k.runners) << k.depth;
        EXPECT_EQ(drawers->cbGuides->currentText(), k.runners.last()) << k.depth;
        EXPECT_EQ(drawers->cbGuides->view()->minimumWidth(), 300);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

namespace test_cupboard_window {

// How many pixels of the colour the cabinet tool draws over the active view.
int ToolPaintedPixels(CMyD3DApp &app, TFrameCupboard &tool, QColor colour)
{
    return PixelsPainted(app, colour, [&](QPainter &canvas) { tool.Paint(canvas); });
}

// The cabinet tool draws its highlighted part blue; under a secondary part, the primary one is
// silver and the secondary blue. The cabinet going lets go of the primary part.
TEST_F(CupboardToolWindow, TheToolDrawsTheHighlightedPartsOverTheViews)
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
    const D3DVECTOR centre = NodeCentre(tree, group);
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(0, {centre.x + 0.4f, centre.y + 0.5f, centre.z - 2.2f}, centre, {0, 1, 0}, 0.1f, 100);
    App().SelectView(0);
    App().Render();
    ClickAt(ScreenPoint(App(), centre));
    ASSERT_TRUE(Pages()->IsToolTabActive(QStringLiteral("tcCupboard")));
    TFrameCupboard *tool = form->CupboardFrame();
    ASSERT_NE(tool, nullptr);
    const QColor blue(0, 0, 255), silver(192, 192, 192);
    EXPECT_EQ(ToolPaintedPixels(App(), *tool, blue), 0);
    tool->PrimaryPart = c->FPanels[TCupboard::Cover];
    EXPECT_GT(ToolPaintedPixels(App(), *tool, blue), 0);
    EXPECT_EQ(ToolPaintedPixels(App(), *tool, silver), 0);
    tool->SecondaryPart = c->FPanels[TCupboard::SideLeft];
    EXPECT_GT(ToolPaintedPixels(App(), *tool, silver), 0);
    EXPECT_GT(ToolPaintedPixels(App(), *tool, blue), 0);
    tool->SecondaryPart = nullptr;
    TCupboard::DeleteCupboard(c, true);
    EXPECT_EQ(tool->PrimaryPart, nullptr);
}

}

namespace test_cupboard_window {

// The fronts page in the real window: a front laid into the picked section, deleted after its
// question, brought back by one undo with its board, gone again by redo, and back once more,
// saved and opened again (the cabinet is read and dissolved into its boards).
TEST_F(CupboardToolWindow, ADeletedFrontComesBackByUndoAndIsSavedAndOpenedAgain)
{
    OpenWindow();
    TCupboard *c = CabinetInView();
    ASSERT_NE(c, nullptr);
    const uint64_t id = c->ID();
    CFurnitureTree &tree = *form->FurnitureTree();

    TFrameMatCupboard page;
    TFrameMatCupboardFronts *fronts = page.FrameMatCupboardFronts1;
    fronts->ChooseFront = [](QString &, QString &) { return true; };
    QStringList asked;
    fronts->AskYesNo = [&asked](const QString &text) {
        asked << text;
        return true;
    };
    page.SetTree(FindInfoTree(form->FurnitureTree()));
    page.SetCupboard(c);
    page.Pages->setCurrentWidget(page.TabFronts);
    page.resize(420, 900);
    page.show();
    const auto boards = [&] {
        int n = 0;
        std::vector<TInfoFurnitureNode *> nodes;
        for (TInfoFurnitureNode *top : FindInfoTree(form->FurnitureTree())->GetNodes())
            if (!top->GetParent()) {
                nodes = {top};
                top->CollectNodes(nodes, 0, true, true);
                for (TInfoFurnitureNode *node : nodes) n += node->GetName() == QStringLiteral("Фасад") ? 1 : 0;
            }
        return n;
    };
    const auto shot = [&](const char *name) {
        App().Render();
        if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
            GrabWithViews(form.get()).save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-window.png"));
            page.grab().save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-page.png"));
        }
    };

    TSectionCupboard *root = Interior::RootSection(c);
    fronts->SetNewFrontSection(root);
    fronts->Show(c);
    fronts->sbAdds->click();
    TFrontPanels *set = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
    ASSERT_EQ(set->FFronts.size(), 1u);
    set->FFronts[0]->RubricLeft->SetAbsValue(0.003);
    TCupboardBuilder::Update3D(c);
    EXPECT_EQ(boards(), 1);
    fronts->Show(c);
    shot("front-made");

    EXPECT_TRUE(page.QueryDelete(&tree));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены, что хотите удалить фасад?")});
    EXPECT_TRUE(set->FFronts.empty());
    EXPECT_EQ(boards(), 0);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление фасада"));
    shot("front-deleted");

    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(set->FFronts.size(), 1u);
    EXPECT_DOUBLE_EQ(set->FFronts[0]->RubricLeft->Value(), 0.003);
    TCupboardBuilder::Update3D(c);
    EXPECT_EQ(boards(), 1);
    shot("front-undone");
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(set->FFronts.empty());
    ASSERT_TRUE(UndoRedo::Undo());
    TCupboardBuilder::Update3D(c);
    ASSERT_EQ(TCupboard::FindById(id), c);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("front.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    EXPECT_EQ(boards(), 0);
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(boards(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}
