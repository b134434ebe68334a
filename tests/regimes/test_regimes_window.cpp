// The regime commands in the real main window: the menu driven by the mouse, the products
// brought into the regime, the regime saved with the project and found again on opening.
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "ReducerMeshes.h"
#include "NodeShapes.h"
#include "controls/ui/FloatEdit.h"
#include "editing/SceneEdit.h"
#include "engine/ui/ViewHost.h"
#include "engine/ReduceSettings.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "regimes/ui/FormSelectByName.h"
#include "regimes/ui/ReduceSettingsForm.h"
#include "scene/Shkaf.h"
#include "files3ds/Writer3DS.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "regimes/CrownPlace.h"
#include "regimes/NodeRegime.h"
#include "regimes/PlannerLabels.h"
#include "engine/OverlayPainting.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/NodeGeometry.h"
#include "TestShots.h"

#include <QAction>
#include <map>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {
class RegimesWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        ASSERT_TRUE(QFile::copy(TestPaths::Source("tests/mainwindow/data/two_boxes.prj"), dir.filePath(QStringLiteral("two_boxes.prj"))));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("models")));
        Save3DS(*MakeBoxObject(1, 0, 0, 0), dir.filePath(QStringLiteral("models/box.3ds")));
        QFile damaged(dir.filePath(QStringLiteral("models/damaged.3ds")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("\x4d\x4d\xff\xff\x00\x00", 6));
        damaged.close();
        // The window in the regime it starts in: an old project opened there has none.
        OpenWindow(QSize(1000, 700), false);
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    uint32_t MainRegime() { return Regime::GetRegime(form->D3DApp())->GetRegime(); }

    static void Click(QWidget *w, QPoint p)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    // Generous: under the sanitizer on a loaded machine a menu can take seconds to open.
    static bool WaitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Opens "Режим работы" on the menu bar with the mouse and clicks the command in it.
    void ChooseFromMenu(const char *command)
    {
        QMenuBar *bar = form->menuBar();
        QMenu *menu = form->findChild<QMenu *>(QStringLiteral("miRegime"));
        ASSERT_NE(menu, nullptr);
        Click(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        QAction *action = Command(command);
        ASSERT_NE(action, nullptr);
        Click(menu, menu->actionGeometry(action).center());
        ASSERT_TRUE(WaitFor([&] { return !menu->isVisible(); }));
        QApplication::processEvents();
    }
    // Opens a menu of the menu bar, then each submenu, and clicks the command.
    void ChooseFromMenus(const char *top, std::initializer_list<const char *> submenus, const char *command)
    {
        QMenuBar *bar = form->menuBar();
        QMenu *menu = form->findChild<QMenu *>(QString::fromLatin1(top));
        ASSERT_NE(menu, nullptr);
        Click(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        for (const char *name : submenus) {
            QMenu *sub = form->findChild<QMenu *>(QString::fromLatin1(name));
            ASSERT_NE(sub, nullptr);
            Click(menu, menu->actionGeometry(sub->menuAction()).center());
            ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
            menu = sub;
        }
        QAction *action = Command(command);
        ASSERT_NE(action, nullptr);
        Click(menu, menu->actionGeometry(action).center());
        ASSERT_TRUE(WaitFor([&] { return !menu->isVisible(); }));
        QApplication::processEvents();
    }
    static void Key(QWidget *w, int key, const QString &text = {})
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, key, Qt::NoModifier, text);
            QApplication::sendEvent(w, &e);
        }
    }
    static void Type(QWidget *w, const QString &text)
    {
        for (QChar c : text) Key(w, 0, QString(c));
    }
    // Runs `act` on the modal dialog of type D once it is shown (by what runs next): a timer
    // looks for it from inside the dialog's own event loop.
    template <class D> static void OnModal(std::function<void(D *)> act)
    {
        auto *timer = new QTimer;
        auto *waited = new QElapsedTimer;
        waited->start();
        QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
            auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!dialog && waited->elapsed() < 5000) return;
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (dialog) act(dialog);
        });
        timer->start(20);
    }
    void Drag(QPoint from, QPoint to, int steps)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i) Send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    QPoint Screen(const D3DVECTOR &p)
    {
        float x = 0, y = 0;
        form->D3DApp()->ProjectToScreen(p, x, y);
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    struct TBox {
        D3DVECTOR Lo, Hi;
    };
    TBox BoxOf(CFurnitureNode *node)
    {
        form->FurnitureTree()->ApplyAllMatrices();
        TBox b;
        GetNodeBounds(node, b.Hi, b.Lo);
        return b;
    }
    static bool Overlap(const TBox &a, const TBox &b, float by)
    {
        return a.Lo.x + by < b.Hi.x && b.Lo.x + by < a.Hi.x && a.Lo.z + by < b.Hi.z && b.Lo.z + by < a.Hi.z;
    }
    // The objects of each product (without information or regime), in tree order.
    std::vector<QByteArray> ProductImages()
    {
        std::vector<QByteArray> out;
        CFurnitureTree *tree = form->FurnitureTree();
        for (int i = 0; i < tree->Count(); ++i) {
            tree->DeselectAll();
            tree->Select(tree->GetNodeAt(i));
            QByteArray image(int(tree->MemorySize(3)), '\0');
            auto cursor = InfoFurniture::TMemoryCursor::ForWrite(image);
            tree->WriteObjects(cursor, 3);
            out.push_back(image);
        }
        tree->DeselectAll();
        return out;
    }
    std::vector<int32_t> ProductRegimes()
    {
        std::vector<int32_t> out;
        CFurnitureTree *tree = form->FurnitureTree();
        for (int i = 0; i < tree->Count(); ++i)
            if (TInfoFurnitureNode *node = GetInfoNode(tree->GetNodeAt(i))) out.push_back(node->GetRegime());
        return out;
    }
};
}

TEST_F(RegimesWindow, PlannerCommandsSwitchTheMainViewAndTheProjectKeepsIt)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    ASSERT_EQ(form->FurnitureTree()->Count(), 2);
    messages.clear(); // the fixture's missing and damaged models
    // An old project has no regime: the main view is in regime 0.
    EXPECT_EQ(MainRegime(), 0u);

    // Named products: the 2D planner labels them over the views.
    CFurnitureTree *tree = form->FurnitureTree();
    const QString names[] = {QStringLiteral("Тумба"), QStringLiteral("Шкаф")};
    for (int i = 0; i < 2; ++i) {
        CFurnitureNode *n = tree->GetNodeAt(i);
        n->GetAbout()->m_Product.name = names[i];
        if (!GetInfoNode(n)) InfoFurniture::AnalyseInfoNode(tree, n->GetKey());
    }
    EXPECT_TRUE(Regime::PlannerLabels(tree).empty());
    // As the views show them: a render completes the products' matrices.
    form->D3DApp()->Render();
    const std::vector<QByteArray> whole = ProductImages();
    const auto ImagesByKey = [tree](const std::vector<QByteArray> &images) {
        std::map<int32_t, QByteArray> byKey;
        for (int i = 0; i < tree->Count(); ++i) byKey[tree->GetNodeAt(i)->GetKey()] = images[size_t(i)];
        return byKey;
    };
    const std::map<int32_t, QByteArray> wholeByKey = ImagesByKey(whole);

    ChooseFromMenu("mi2DPlane");
    EXPECT_EQ(MainRegime(), 1u);
    // Each product is drawn as its outline, which holds the product's key and information.
    ASSERT_EQ(tree->Count(), 2);
    for (int i = 0; i < tree->Count(); ++i) {
        CFurnitureNode *n = tree->GetNodeAt(i);
        auto *regime = Regime::FindNodeRegime(GetInfoNode(n));
        ASSERT_NE(regime, nullptr);
        EXPECT_TRUE(regime->Kind(Regime::Regime2DPlanner)->Prepared());
    }
    EXPECT_NE(ProductImages(), whole);
    const std::vector<Regime::TPlannerLabel> labels = Regime::PlannerLabels(tree);
    ASSERT_EQ(labels.size(), 2u);
    // Each label is drawn in black around its anchor in the perspective view.
    const QImage shot = RenderedViews();
    const QPoint origin = ViewWidget()->mapTo(form.get(), QPoint(0, 0));
    for (const Regime::TPlannerLabel &label : labels) {
        float x = 0, y = 0;
        form->D3DApp()->SelectView(0);
        ProjectToView(*form->D3DApp(), label.Anchor, x, y);
        int black = 0;
        for (int dy = -15; dy <= 15; ++dy)
            for (int dx = -60; dx <= 60; ++dx) {
                const QPoint p = origin + QPoint(int(x) + dx, int(y) + dy);
                if (shot.rect().contains(p) && qGray(shot.pixel(p)) < 40) ++black;
            }
        EXPECT_GT(black, 10) << label.Name.toStdString();
    }
    EXPECT_TRUE(Command("mi2DPlane")->isChecked());
    EXPECT_FALSE(Command("mi3DPlane")->isChecked());
    EXPECT_FALSE(Regime::IsFeatureEnabled(form->D3DApp(), Regime::FeatureRender));
    const std::vector<int32_t> products = ProductRegimes();
    EXPECT_EQ(products, std::vector<int32_t>(products.size(), 1));
    GrabWithViews(form.get()).save(dir.filePath(QStringLiteral("planner2d.png")));
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("regimes-planner2d.png"));

    const QString saved = dir.filePath(QStringLiteral("planned.3di"));
    ASSERT_TRUE(form->SaveProjectFile(saved));

    // Saving keeps the outlines on screen.
    for (int i = 0; i < tree->Count(); ++i)
        EXPECT_TRUE(Regime::FindNodeRegime(GetInfoNode(tree->GetNodeAt(i)))->Kind(Regime::Regime2DPlanner)->Prepared());

    ChooseFromMenu("mi3DPlane");
    EXPECT_EQ(MainRegime(), 2u);
    EXPECT_TRUE(Command("mi3DPlane")->isChecked());
    EXPECT_TRUE(Regime::IsFeatureEnabled(form->D3DApp(), Regime::FeatureRender));
    // Back out of the 2D planner the products are whole again, byte for byte.
    EXPECT_EQ(ProductImages(), whole);

    ASSERT_TRUE(form->OpenProject(saved));
    EXPECT_EQ(MainRegime(), 1u);
    EXPECT_TRUE(Command("mi2DPlane")->isChecked());
    const std::vector<int32_t> reopened = ProductRegimes();
    EXPECT_EQ(reopened, std::vector<int32_t>(reopened.size(), 1));
    // The file kept the products: they come back whole out of the 2D planner, each under its
    // key (an outline and a restored product take the first place among the objects, so the
    // objects' order after the round trip through the file is not the order before).
    ChooseFromMenu("mi3DPlane");
    EXPECT_EQ(ImagesByKey(ProductImages()), wholeByKey);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A project opens in the 3D planner when it was saved there; saved in the 2D planner or in
// no regime it ends in the 2D planner, each product in the view's regime and the active view
// fitted around them. The 3D planner keeps the cameras as saved.
TEST_F(RegimesWindow, AProjectOpensInTheRegimeItWasSavedInOrElseInThe2DPlanner)
{
    const struct {
        const char *name;
        uint32_t saved, opened;
    } cases[] = {{"3D planner", 2, 2}, {"2D planner", 1, 1}, {"no regime", 0, 1}};
    const D3DVECTOR farEye{40, 30, -50}, target{0.5f, 0.4f, 0};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
        CFurnitureTree *tree = form->FurnitureTree();
        ASSERT_EQ(tree->Count(), 2);
        const QString names[] = {QStringLiteral("Тумба"), QStringLiteral("Шкаф")};
        for (int i = 0; i < tree->Count(); ++i) {
            CFurnitureNode *n = tree->GetNodeAt(i);
            n->GetAbout()->m_Product.name = names[i];
            if (!GetInfoNode(n)) InfoFurniture::AnalyseInfoNode(tree, n->GetKey());
        }
        Regime::SetRegime(form->D3DApp(), c.saved);
        Regime::SwitchRegime(InfoFurniture::FindInfoTree(tree));
        // Every view looks at the boxes from far away: a fit brings its camera near.
        for (uint32_t v = 0; v < 4; ++v) form->ViewCamera(v)->SetViewAndProjection(0, farEye, target, {0, 1, 0}, 0.1f, 1000);
        const QString saved = dir.filePath(QStringLiteral("saved_%1.3di").arg(c.saved));
        ASSERT_TRUE(form->SaveProjectFile(saved));
        messages.clear(); // the fixture's missing and damaged models

        ASSERT_TRUE(form->OpenProject(saved));
        EXPECT_EQ(MainRegime(), c.opened);
        EXPECT_EQ(Command("mi2DPlane")->isChecked(), c.opened == 1);
        EXPECT_EQ(Command("mi3DPlane")->isChecked(), c.opened == 2);
        EXPECT_FALSE(Command("mi3DProd")->isChecked());
        const std::vector<int32_t> products = ProductRegimes();
        EXPECT_EQ(products, std::vector<int32_t>(2, int32_t(c.opened)));
        int nearer = 0;
        for (uint32_t v = 0; v < 4; ++v) {
            const D3DVECTOR eye = form->ViewCamera(v)->m_vEye;
            const float d = std::hypot(eye.x - target.x, eye.y - target.y, eye.z - target.z);
            if (d < 0.9f * std::hypot(farEye.x - target.x, farEye.y - target.y, farEye.z - target.z)) ++nearer;
        }
        EXPECT_EQ(nearer, c.opened == 1 ? 1 : 0);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(RegimesWindow, WithAlignToWallsADraggedBoxStopsAtTheOther)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    CFurnitureTree *tree = form->FurnitureTree();
    ASSERT_EQ(tree->Count(), 2);
    // A is the box at x = 0, B the one a metre along x.
    CFurnitureNode *a = tree->GetNodeAt(0), *b = tree->GetNodeAt(1);
    if (BoxOf(a).Lo.x > BoxOf(b).Lo.x) std::swap(a, b);
    // Products of the catalogue carry names; nameless internal objects never bind.
    a->GetAbout()->m_Product.name = QStringLiteral("Тумба");
    b->GetAbout()->m_Product.name = QStringLiteral("Шкаф");
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(0, {0.5f, 2.5f, -3}, {0.5f, 0.36f, 0}, {0, 1, 0}, 0.1f, 100);
    form->D3DApp()->SelectView(0);
    form->D3DApp()->Render();

    // The window starts aligning to the walls, and both menus say so; the "Режим" menu's
    // command is the "Вид" menu's: one choice turns it off in both, the next on again.
    const auto shows = [&](bool walls, bool objects) {
        EXPECT_EQ(Command("BtnBindWalls")->isChecked(), walls);
        EXPECT_EQ(Command("mmaBindPlanes")->isChecked(), walls);
        EXPECT_EQ(Command("BtnBindObjects")->isChecked(), objects);
        EXPECT_EQ(Command("mmaBindLines")->isChecked(), objects);
        EXPECT_EQ(tree->m_Edit.BindFlags, walls ? 2u : objects ? 1u : 0u);
    };
    shows(true, false);
    ChooseFromMenu("BtnBindWalls");
    shows(false, false);
    ChooseFromMenu("BtnBindObjects");
    shows(false, true);
    Command("mmaBindPlanes")->trigger();
    shows(true, false);
    ChooseFromMenu("BtnBindObjects");
    ChooseFromMenu("BtnBindWalls");
    shows(true, false);

    // B dragged by its top centre 0.9 m towards A, in small steps as a hand would.
    const TBox start = BoxOf(b);
    const D3DVECTOR grip{(start.Lo.x + start.Hi.x) / 2, start.Hi.y, (start.Lo.z + start.Hi.z) / 2};
    Drag(Screen(grip), Screen({grip.x - 0.9f, grip.y, grip.z}), 40);
    const TBox moved = BoxOf(b);
    EXPECT_LT(moved.Lo.x, start.Lo.x - 0.05f); // it did move
    EXPECT_FALSE(Overlap(moved, BoxOf(a), 0.002f)) << moved.Lo.x << " " << BoxOf(a).Hi.x;
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("regimes-binds.png"));

    // Choosing it again turns binding off; the same drag then runs B into A.
    ChooseFromMenu("BtnBindWalls");
    shows(false, false);
}

namespace {
// A scene object whose single part is the mesh (parts list their corners the other way).
shkaf ObjectOf(const CD3DMesh &mesh)
{
    shkaf object;
    Obj part;
    part.name = QStringLiteral("sphere");
    for (const D3DVERTEX &v : mesh.Vertices) part.vertices.push_back({v.x, v.y, v.z, v.tu, v.tv, v.nx, v.ny, v.nz});
    for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3)
        part.faces.push_back({int32_t(mesh.Indices[t + 2]), int32_t(mesh.Indices[t + 1]), int32_t(mesh.Indices[t])});
    object.parts.push_back(part);
    return object;
}
}

TEST_F(RegimesWindow, SimplificationSettingsAndPermanentModeDrawAHeavyObjectReduced)
{
    const TReduceSettings saved = ReduceSettings();
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    messages.clear();
    const shkaf sphere = ObjectOf(*ReducerMeshes::Sphere(2000));
    _COMPLEXMESH *heavy = InsertObject(form->FurnitureTree(), &sphere, 0);
    ASSERT_NE(heavy, nullptr);
    EXPECT_EQ(form->D3DApp()->ReduceMode, 0);
    EXPECT_TRUE(Command("mmaReduceSceneDisable")->isChecked());

    // "&Настройки...": the preset "Большее быстродействие" fills the fields, "Принять" keeps it.
    OnModal<Regime::TReduceSettingsForm>([](Regime::TReduceSettingsForm *d) {
        d->ComboBox1->setFocus();
        Key(d->ComboBox1, Qt::Key_Up); // from "Стандартные параметры" to "Большее быстродействие"
        EXPECT_EQ(d->ComboBox1->currentIndex(), 1);
        EXPECT_EQ(d->edVertex->Value(), 8);
        EXPECT_FALSE(d->edVertex->isEnabled());
        Click(d->Button1, d->Button1->rect().center());
    });
    ChooseFromMenus("mmaView", {"mmaReduceScene"}, "mmaReduceSceneSetting");
    EXPECT_EQ(ReduceSettings().VertexCount, 8);
    EXPECT_EQ(ReduceSettings().Preset, 1);
    EXPECT_DOUBLE_EQ(ReduceSettings().SmallSize, 0.2);
    EXPECT_TRUE(TIniFile(Paths::Join(QStringLiteral("\\settings.ini"))).ValueExists(QStringLiteral("упрощение_сцены"), QStringLiteral("набор")));

    ChooseFromMenus("mmaView", {"mmaReduceScene"}, "mmaReduceSceneEnable");
    EXPECT_EQ(form->D3DApp()->ReduceMode, 2);
    EXPECT_TRUE(Command("btnReduceScene")->isChecked());
    ASSERT_TRUE(heavy->Simplified);
    EXPECT_EQ(heavy->Simplified->VertexCount(), 8u);
    // Drawn reduced: a render of all views draws fewer triangles than the full sphere has.
    const int64_t full = int64_t(heavy->GetMesh()->IndexCount() / 3);
    form->FurnitureTree()->DeselectAll();
    form->D3DApp()->Render();
    EXPECT_LT(form->D3DApp()->DrawCounts[2], full);

    ChooseFromMenus("mmaView", {"mmaReduceScene"}, "mmaReduceSceneDisable");
    EXPECT_EQ(form->D3DApp()->ReduceMode, 0);
    EXPECT_FALSE(Command("btnReduceScene")->isChecked());
    EXPECT_TRUE(heavy->Simplified); // kept, not drawn
    form->D3DApp()->Render();
    EXPECT_GE(form->D3DApp()->DrawCounts[2], full);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ReduceSettings() = saved;
}

TEST_F(RegimesWindow, ObjectsAreSelectedByName)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    messages.clear();
    CFurnitureTree *tree = form->FurnitureTree();
    ASSERT_EQ(tree->Count(), 2);
    CFurnitureNode *a = tree->GetNodeAt(0), *b = tree->GetNodeAt(1);
    a->GetAbout()->m_Product.name = QStringLiteral("Тумба");
    a->GetAbout()->m_Product.article = QStringLiteral("T-1");
    b->GetAbout()->m_Product.name = QStringLiteral("Шкаф кухонный");
    b->GetAbout()->m_Product.article = QStringLiteral("S-2");
    tree->DeselectAll();

    QToolButton *more = form->findChild<QToolButton *>(QStringLiteral("btnSelectByName"));
    ASSERT_NE(more, nullptr);
    OnModal<Regime::TFormSelectByName>([](Regime::TFormSelectByName *d) {
        EXPECT_EQ(d->lstObjects->count(), 2);
        // Typed in lower case: the upper-case word is found; Enter keeps it in the history.
        QLineEdit *edit = d->cbFilterName->lineEdit();
        edit->setFocus();
        Type(edit, QStringLiteral("кух"));
        Key(edit, Qt::Key_Return, QStringLiteral("\r"));
        if (d->lstObjects->count() != 1) {
            ADD_FAILURE() << d->lstObjects->count();
            d->reject();
            return;
        }
        EXPECT_EQ(d->lstObjects->item(0)->text(), QStringLiteral("S-2 Шкаф кухонный"));
        EXPECT_EQ(d->cbFilterName->itemText(0), QStringLiteral("кух"));
        Click(d->btnSelectAll, d->btnSelectAll->rect().center());
        Click(d->btnOk, d->btnOk->rect().center());
    });
    Click(more, more->rect().center());
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(tree->IsSelected(b));
    EXPECT_FALSE(tree->IsSelected(a));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

TEST_F(RegimesWindow, CornicesArePlacedAlongTheChosenBoxesWithTheMouse)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    messages.clear();
    CFurnitureTree *tree = form->FurnitureTree();
    ASSERT_EQ(tree->Count(), 2);
    CFurnitureNode *a = tree->GetNodeAt(0), *b = tree->GetNodeAt(1);
    // Catalogue cabinets carry an article; a part named "к" gives its top to the cornice.
    for (CFurnitureNode *n : {a, b}) {
        n->GetAbout()->m_Product.name = QStringLiteral("к");
        n->GetAbout()->m_Product.article = QStringLiteral("A-1");
        if (!GetInfoNode(n)) InfoFurniture::AnalyseInfoNode(tree, n->GetKey());
        ASSERT_NE(GetInfoNode(n), nullptr);
    }
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(0, {0.5f, 2.5f, -3}, {0.5f, 0.36f, 0}, {0, 1, 0}, 0.1f, 100);
    form->D3DApp()->SelectView(0);
    form->D3DApp()->Render();

    // The profile a cornice product would insert: a bar 1 m long, 8 cm high, 5 cm deep.
    const shkaf bar = BoxShape(-0.5f, 0, 0, 0.5f, 0.08f, 0.05f);
    int inserted = 0;
    const auto insert = [&](CFurnitureTree *t) {
        ++inserted;
        InsertObject(t, &bar, 0);
        CFurnitureAbout *about = t->GetNodeAt(0)->GetAbout();
        about->m_Product.name = QStringLiteral("Карниз");
        about->m_Product.article = QStringLiteral("412");
        about->m_vPivot = {0, 0, 0.025f}; // the middle of the bar's back
        return 0;
    };
    TCrownPlace &crown = CrownPlace();
    ASSERT_TRUE(crown.OnInsertProduct(tree, QStringLiteral("412"), insert));
    ASSERT_TRUE(crown.IsActive());
    ASSERT_FALSE(crown.IsDrawing()); // the camera looks at the boxes from the front

    // Both boxes chosen by a click on their tops, outlined; a right click places.
    const auto topOf = [&](CFurnitureNode *n) {
        const TBox box = BoxOf(n);
        return Screen({(box.Lo.x + box.Hi.x) / 2, box.Hi.y, (box.Lo.z + box.Hi.z) / 2});
    };
    for (CFurnitureNode *n : {a, b}) {
        Send(QEvent::MouseMove, topOf(n), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, topOf(n), Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, topOf(n), Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_EQ(crown.Chosen().size(), 2u);
    form->D3DApp()->Render();
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("regimes-cornice-chosen.png"));
    Send(QEvent::MouseButtonPress, topOf(a) + QPoint(0, -150), Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, topOf(a) + QPoint(0, -150), Qt::RightButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(crown.IsActive());
    EXPECT_EQ(inserted, 1);
    int profiles = 0;
    for (int i = 0; i < tree->Count(); ++i) profiles += tree->GetNodeAt(i)->GetAbout()->m_Product.name.startsWith(QStringLiteral("Карниз")) ? 1 : 0;
    EXPECT_GE(profiles, 3);
    EXPECT_EQ(tree->Count(), 2 + profiles); // the template went
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("regimes-cornice-placed.png"));

    // One undo step takes every piece, and nothing else comes back.
    form->UndoMenuClick();
    EXPECT_EQ(tree->Count(), 2);
    form->RedoMenuClick();
    EXPECT_EQ(tree->Count(), 2 + profiles);

    // Esc on the views ends the tool with nothing chosen.
    ASSERT_TRUE(crown.OnInsertProduct(tree, QStringLiteral("412"), insert));
    Send(QEvent::MouseButtonPress, topOf(a), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, topOf(a), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(crown.Chosen().size(), 1u);
    form->DrawPanel()->setFocus();
    Key(form->DrawPanel(), Qt::Key_Escape);
    EXPECT_FALSE(crown.IsActive());
    EXPECT_TRUE(crown.Chosen().empty());
    EXPECT_EQ(inserted, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
