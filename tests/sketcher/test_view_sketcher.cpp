// The sketches over the views through a fake set of views: which sketch a press makes or
// activates, which tool sees the mouse, and the conversions into objects and floors.
#include "framework/Paths.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchManager.h"
#include "sketcher/SketchSelection.h"
#include "framework/IniFile.h"
#include "framework/Settings.h"
#include "sketcher/ui/DecorDialog.h"
#include "sketcher/ui/PanelDialog.h"
#include "sketcher/ui/SketchEditor.h"
#include "sketcher/ui/ViewSketcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ViewSketcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Paths::SetProgramFolder(folder.path());
        palette.show();
        palette.MessageHandler = [this](const QString &t) { messages << t; };
        TViewSketcherHost host;
        host.ViewSize = [](int) { return QSize(600, 400); };
        // Views 0 and 1 look along an axis, view 2 is a perspective; 2 px a millimetre,
        // the origin at (100, 50).
        host.ViewFrame = [](int view, TSketchViewFrame &f) {
            f.pixelsPerMm = 2;
            f.originX = 100;
            f.originY = 50;
            f.axisView = view != 2;
            return view >= 0 && view < 3;
        };
        host.AddObject = [this](const shkaf &object, const Furnit &, TSketchObjectKind kind) {
            objects.push_back({object, kind});
            return true;
        };
        host.AddFloor = [this](const std::vector<TRIANG2::Point2> &c) {
            floors.push_back(c);
            return true;
        };
        sketcher = std::make_unique<TSketcher>(&palette, std::move(host));
        sketcher->AskDecor = [this](TSketcher::TDecorParams &p) {
            ++asked;
            p = decor;
            return answer;
        };
    }
    void Click(int view, int x, int y, int button = 0)
    {
        sketcher->Move(view, 0, x, y);
        sketcher->Press(view, button, 0, x, y);
        sketcher->Release(view, button, 0, x, y);
    }
    // A rectangle drawn in view 0 by the palette's tool and two clicks.
    void Rectangle(int x1, int y1, int x2, int y2)
    {
        QTest::mouseClick(palette.Button(QStringLiteral("sbPolygonCreation")), Qt::LeftButton);
        Click(0, x1, y1);
        Click(0, x2, y2);
    }
    // A segment along y = 100 in view 0, whose sketch is made when missing.
    void SketchOpenChain(int x1, int x2)
    {
        sketcher->SetSketchMode(true);
        if (!sketcher->FindSketch(0))
            sketcher->Press(0, 0, 0, 0, 0);
        QTest::mouseClick(palette.Button(QStringLiteral("sbSegmentCreation")), Qt::LeftButton);
        Click(0, x1, 100);
        Click(0, x2, 100);
        Click(0, 0, 0, 1);
    }
    int Curves(int view) const { return sketcher->GetSketch(view)->MainGraph()->FCurves->Count; }
    // Answers the panel dialog once it shows: `pick` may change its rows, then OK or "Отмена".
    void AnswerPanel(bool ok, std::function<void(TFMake3DPanel *)> pick = {})
    {
        QTimer::singleShot(0, &palette, [this, ok, pick] {
            TFMake3DPanel *d = sketcher->PanelDialog();
            ASSERT_TRUE(d->isVisible());
            if (pick)
                pick(d);
            QTest::mouseClick(d->Button(ok ? QStringLiteral("bnOK") : QStringLiteral("bnCancel")), Qt::LeftButton);
        });
    }

    QTemporaryDir folder;
    TSketchPaletteWidget palette;
    std::unique_ptr<TSketcher> sketcher;
    QStringList messages;
    std::vector<std::pair<shkaf, TSketchObjectKind>> objects;
    std::vector<std::vector<TRIANG2::Point2>> floors;
    TSketcher::TDecorParams decor{QStringLiteral("Декор"), 20, QStringLiteral("Бук"), QStringLiteral("Дуб"), false};
    bool answer = true;
    int asked = 0;
};

TEST_F(ViewSketcherTest, PressesMakeAndActivateSketches)
{
    // Sketch mode off: a press makes nothing.
    sketcher->Press(0, 0, 0, 10, 10);
    EXPECT_FALSE(sketcher->FindSketch(0));
    sketcher->SetSketchMode(true);
    // A perspective view gets no sketch.
    sketcher->Press(2, 0, 0, 10, 10);
    EXPECT_FALSE(sketcher->FindSketch(2));
    // The first press makes the sketch and does nothing else.
    sketcher->Press(0, 0, 0, 10, 10);
    ASSERT_TRUE(sketcher->FindSketch(0));
    EXPECT_EQ(sketcher->ActiveView(), 0);
    EXPECT_EQ(palette.Sketch(), sketcher->GetSketch(0));
    EXPECT_EQ(Curves(0), 0);
    // The sketch takes the view's millimetres: pixel (300, 250) is (100, 100) mm.
    EXPECT_EQ(sketcher->GetSketch(0)->ToScreen(100, 100), QPoint(300, 250));
    Rectangle(100, 100, 300, 200);
    EXPECT_EQ(Curves(0), 4);

    sketcher->Press(1, 0, 0, 10, 10);
    ASSERT_TRUE(sketcher->FindSketch(1));
    EXPECT_EQ(sketcher->ActiveView(), 1);
    // Moves and releases of another view reach no tool.
    QTest::mouseClick(palette.Button(QStringLiteral("sbSegmentCreation")), Qt::LeftButton);
    Click(0, 50, 50);
    Click(0, 150, 50);
    EXPECT_EQ(Curves(0), 4);
    EXPECT_EQ(Curves(1), 0);
    // A press in the other sketched view only activates its sketch: its tool does not see it.
    sketcher->Press(0, 0, 0, 20, 300);
    sketcher->Release(0, 0, 0, 20, 300);
    EXPECT_EQ(sketcher->ActiveView(), 0);
    EXPECT_EQ(Curves(0), 4);
    EXPECT_EQ(palette.Sketch(), sketcher->GetSketch(0));

    // Creating a sketch where one exists changes nothing, not even the active one.
    TSketch *first = sketcher->GetSketch(1);
    sketcher->CreateSketch(1, 1, 0, 0, 1);
    EXPECT_EQ(sketcher->GetSketch(1), first);
    EXPECT_EQ(sketcher->ActiveView(), 0);
    // Removing an inactive sketch keeps the active one; removing the active one leaves none.
    sketcher->RemoveSketch(1);
    EXPECT_FALSE(sketcher->FindSketch(1));
    EXPECT_EQ(sketcher->ActiveView(), 0);
    sketcher->RemoveSketch(0);
    EXPECT_FALSE(sketcher->HasActiveSketch());
    EXPECT_EQ(palette.Sketch(), nullptr);
}

TEST_F(ViewSketcherTest, DecorConversionAddsTheObjectAndMayTakeTheDrawing)
{
    // Nothing closed: the check's message, no dialog, no object.
    SketchOpenChain(100, 300);
    EXPECT_FALSE(sketcher->MakeObject3D(TSketchObjectKind::Decor));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Один из контуров не замкнут")});
    EXPECT_EQ(asked, 0);
    sketcher->GetSketch(0)->Clear();
    sketcher->GetSketch(0)->Manager()->StartCurrent();

    Rectangle(100, 100, 300, 200);
    answer = false;
    EXPECT_FALSE(sketcher->MakeObject3D(TSketchObjectKind::Decor));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(Curves(0), 4);

    answer = true;
    decor.deleteObjects = true;
    ASSERT_TRUE(sketcher->MakeObject3D(TSketchObjectKind::Decor));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].second, TSketchObjectKind::Decor);
    const Obj &part = objects[0].first.parts[0];
    EXPECT_EQ(part.name, "Декор");
    D3DVECTOR lo, hi;
    part.GetBounds(lo, hi);
    // Pixels 100..300 are 0..100 mm; the depth is 20 mm.
    EXPECT_NEAR(hi.x - lo.x, 0.1, 1e-6);
    EXPECT_NEAR(lo.x, 0.0, 1e-6);
    EXPECT_NEAR(hi.y - lo.y, 0.02, 1e-6);
    // The drawing went with "Удалять объекты после преобразования" and "Отменить" brings it back.
    EXPECT_EQ(Curves(0), 0);
    QTest::mouseClick(palette.Button(QStringLiteral("sbUndo")), Qt::LeftButton);
    EXPECT_EQ(Curves(0), 4);

    // With a contour selected only the selection is converted: an open chain beside it does
    // not matter.
    SketchOpenChain(500, 600);
    messages.clear();
    EXPECT_FALSE(sketcher->MakeObject3D(TSketchObjectKind::Panel));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Один из контуров не замкнут")});
    QTest::mouseClick(palette.Button(QStringLiteral("sbObjectMode")), Qt::LeftButton);
    Click(0, 200, 100);  // the rectangle's top side
    ASSERT_EQ(Curves(0), 5);

    // A panel, here from the object menu over the selection, keeps the drawing whatever the
    // decor dialog's box says, and asks no decor.
    const int before = asked;
    const size_t made = objects.size();
    sketcher->Move(0, 0, 200, 100);
    sketcher->Press(0, 1, 0, 200, 100);
    sketcher->Release(0, 1, 0, 200, 100);
    QMenu *menu = nullptr;
    for (QMenu *m : palette.findChildren<QMenu *>(QStringLiteral("SketchObjectPopup")))
        if (m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    QAction *toPanel = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Преобразовать в панель"))
            toPanel = a;
    ASSERT_TRUE(toPanel && toPanel->isEnabled());
    // The items under their own names: the floor conversion, the profile shown, the long item not.
    auto action = [menu](const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); };
    ASSERT_TRUE(action("miObjectMakeFloor") && action("makeProfile") && action("makeVarLength"));
    EXPECT_EQ(action("miObjectMakeFloor")->text(), QStringLiteral("Преобразовать в пол"));
    EXPECT_TRUE(action("makeProfile")->isVisible());
    EXPECT_EQ(action("makeProfile")->text(), QStringLiteral("Преобразовать в профиль"));
    EXPECT_FALSE(action("makeVarLength")->isVisible());
    sketcher->PanelDialog()->Choices = [] {
        TPanelChoices c;
        c.plates = {{QStringLiteral("ЛДСП Бук 16"), 16}};
        return c;
    };
    AnswerPanel(true, [](TFMake3DPanel *d) { d->PlateList()->setCurrentRow(0); });
    toPanel->trigger();
    menu->close();
    ASSERT_EQ(objects.size(), made + 1);
    EXPECT_EQ(asked, before);
    EXPECT_EQ(objects.back().second, TSketchObjectKind::Panel);
    EXPECT_EQ(Curves(0), 5);
}

TEST_F(ViewSketcherTest, PanelDialogChoosesTypePlateAndEdge)
{
    sketcher->PanelDialog()->Choices = [] {
        TPanelChoices c;
        c.types = {QStringLiteral("Полка"), QStringLiteral("Стенка")};
        c.plates = {{QStringLiteral("ЛДСП Бук 16"), 16}, {QStringLiteral("ЛДСП Дуб 18"), 18}};
        c.edges = {QStringLiteral("ПВХ 0.4"), QStringLiteral("ПВХ 2")};
        return c;
    };
    auto choose = [](QListWidget *list, const char *name) {
        list->setCurrentItem(list->findItems(QString::fromUtf8(name), Qt::MatchExactly).value(0));
    };
    auto depthOf = [this] {
        D3DVECTOR lo, hi;
        objects.back().first.parts[0].GetBounds(lo, hi);
        return (hi.y - lo.y) * 1000;
    };
    sketcher->SetSketchMode(true);
    sketcher->Press(0, 0, 0, 0, 0);
    Rectangle(100, 100, 300, 200);

    // No remembered choice: the first type, no plate, the edge box ticked. "По умолч." saves
    // the rows picked, OK builds the panel as thick as its plate.
    AnswerPanel(true, [&](TFMake3DPanel *d) {
        EXPECT_EQ(d->TypesBox()->currentIndex(), 0);
        EXPECT_EQ(d->PlateList()->currentItem(), nullptr);
        EXPECT_TRUE(d->EdgeBox()->isChecked());
        d->TypesBox()->setCurrentIndex(1);
        choose(d->PlateList(), "ЛДСП Дуб 18");
        choose(d->EdgeList(), "ПВХ 2");
        QTest::mouseClick(d->Button(QStringLiteral("btDefault")), Qt::LeftButton);
    });
    ASSERT_TRUE(sketcher->MakeObject3D(TSketchObjectKind::Panel));
    EXPECT_EQ(objects.back().first.parts[0].name, "Стенка");
    EXPECT_NEAR(depthOf(), 18.0, 1e-3);
    EXPECT_EQ(sketcher->NewPanelPlateName, "ЛДСП Дуб 18");
    EXPECT_EQ(sketcher->NewPanelEdgeName, "ПВХ 2");

    // The next showing has the remembered rows; "Отмена" builds nothing.
    const size_t made = objects.size();
    AnswerPanel(false, [&](TFMake3DPanel *d) {
        EXPECT_EQ(d->TypesBox()->currentIndex(), 1);
        ASSERT_NE(d->PlateList()->currentItem(), nullptr);
        EXPECT_EQ(d->PlateList()->currentItem()->text(), "ЛДСП Дуб 18");
        EXPECT_EQ(d->EdgeList()->currentItem()->text(), "ПВХ 2");
    });
    EXPECT_FALSE(sketcher->MakeObject3D(TSketchObjectKind::Panel));
    EXPECT_EQ(objects.size(), made);

    // A plate gone from the catalogue leaves none chosen; "По умолч." without a plate writes
    // nothing, and OK without a plate makes no panel.
    TIniFile(Settings::SettingsFileName()).WriteString(QStringLiteral("Make3DPanel"), QStringLiteral("Panel"), QStringLiteral("Нет такой"));
    AnswerPanel(true, [&](TFMake3DPanel *d) {
        EXPECT_EQ(d->PlateList()->currentItem(), nullptr);
        QTest::mouseClick(d->Button(QStringLiteral("btDefault")), Qt::LeftButton);
    });
    const size_t withPlate = objects.size();
    EXPECT_FALSE(sketcher->MakeObject3D(TSketchObjectKind::Panel));
    EXPECT_EQ(objects.size(), withPlate);
    EXPECT_EQ(TIniFile(Settings::SettingsFileName()).ReadString(QStringLiteral("Make3DPanel"), QStringLiteral("Panel"), {}), "Нет такой");
}

TEST_F(ViewSketcherTest, AGroupCopiedInOneViewPastesInAnother)
{
    sketcher->SetSketchMode(true);
    sketcher->Press(0, 0, 0, 0, 0);
    Rectangle(100, 100, 300, 200);
    TSketch *top = sketcher->GetSketch(0);
    QTest::mouseClick(palette.Button(QStringLiteral("sbObjectMode")), Qt::LeftButton);
    top->Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection)->AddContour(top->MainGraph()->FNodes->Cur());
    top->Manager()->MenuCommand(11);

    sketcher->Press(1, 0, 0, 0, 0);
    TSketch *front = sketcher->GetSketch(1);
    ASSERT_TRUE(front && sketcher->ActiveView() == 1);
    QTest::mouseClick(palette.Button(QStringLiteral("sbObjectMode")), Qt::LeftButton);
    sketcher->Move(1, 0, 400, 300);
    front->Manager()->MenuCommand(12);
    EXPECT_EQ(Curves(1), 4);
    EXPECT_EQ(Curves(0), 4);
    // The copy's top-left corner is at the cursor: pixel (400, 300) is (150, 125) mm.
    TSketchNode *corner = nullptr;
    front->MainGraph()->NearestNode({150, 125}, corner);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->GetPoint(), TSketchVector(150, 125));
}

TEST_F(ViewSketcherTest, FloorWithoutASketchSaysSo)
{
    EXPECT_FALSE(sketcher->MakeFloor());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Кривая не выбрана!")});
    EXPECT_TRUE(floors.empty());
}

TEST_F(ViewSketcherTest, FloorTakesOneClosedChainInMetres)
{
    SketchOpenChain(100, 300);
    EXPECT_FALSE(sketcher->MakeFloor());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Один из контуров не замкнут")});
    EXPECT_TRUE(floors.empty());
    sketcher->GetSketch(0)->Clear();
    sketcher->GetSketch(0)->Manager()->StartCurrent();

    Rectangle(100, 50, 2100, 1050);  // 1 m by 0.5 m from the origin
    // The same chain is the profile the body-of-revolution tool reads.
    std::vector<TRIANG2::Point2> profile;
    bool closed = false;
    ASSERT_TRUE(sketcher->GetContour(profile, closed));
    EXPECT_EQ(profile.size(), 4u);
    EXPECT_TRUE(closed);
    ASSERT_TRUE(sketcher->MakeFloor());
    ASSERT_EQ(floors.size(), 1u);
    ASSERT_EQ(floors[0].size(), 4u);
    float maxX = 0, maxY = 0;
    for (const auto &p : floors[0])
        maxX = std::max(maxX, std::fabs(p.x)), maxY = std::max(maxY, std::fabs(p.y));
    EXPECT_NEAR(maxX, 1.0, 1e-6);
    EXPECT_NEAR(maxY, 0.5, 1e-6);
    // The floor ends the sketching.
    EXPECT_FALSE(sketcher->FindSketch(0));
    EXPECT_FALSE(sketcher->SketchMode());
    EXPECT_FALSE(sketcher->GetContour(profile, closed));
}

// The decor dialog: OK asks for a depth above zero, "Отмена" always closes, "По умолч."
// remembers the values for the next showing.
TEST_F(ViewSketcherTest, DecorDialogDepthAndDefaults)
{
    TMake3DParam &dialog = *sketcher->DecorDialog();
    struct {
        const char *depth;
        const char *button;
        bool closes, accepted;
        double value;
    } cases[] = {
        {"abc", "bnOK", false, false, 0}, {"0", "bnOK", false, false, 0}, {"-5", "bnOK", false, false, 0},
        {"25,5", "bnOK", true, true, 25.5}, {"abc", "bnCancel", true, false, 0},
    };
    for (const auto &c : cases) {
        bool result = true, stillOpen = false;
        QTimer::singleShot(0, [&] {
            dialog.DepthEdit()->setText(QString::fromUtf8(c.depth));
            QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
            stillOpen = dialog.isVisible();
            if (stillOpen)
                dialog.hide();  // ends the modal loop whatever the buttons do
        });
        result = dialog.ShowDialog();
        EXPECT_EQ(!stillOpen, c.closes) << c.depth << ' ' << c.button;
        EXPECT_EQ(result, c.accepted) << c.depth << ' ' << c.button;
        if (c.accepted) {
            EXPECT_EQ(dialog.Depth(), c.value);
        }
    }
    dialog.NameEdit()->setText(QStringLiteral("Полка"));
    dialog.DepthEdit()->setText(QStringLiteral("30"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btDefault")), Qt::LeftButton);
    dialog.NameEdit()->setText(QStringLiteral("x"));
    QTimer::singleShot(0, [&] { dialog.reject(); });
    dialog.ShowDialog();
    EXPECT_EQ(dialog.Name(), "Полка");
    EXPECT_EQ(dialog.DepthEdit()->text(), "30");
}

} // namespace
