// The project tree and zone scaling in the real main window, driven by mouse and key events:
// boards show as panels, the tree (opened by the user) follows the views' selection; rename, retype, group, ungroup
// and delete in the tree; "Трансформация", "Линия 1" placed with the mouse, 800 typed; the
// joints survive saving and opening.
#include "BoardMeshes.h"
#include "DocumentFixture.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "controls/ui/FloatEdit.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/ZoneScaling.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "ScenePoints.h"
#include "TestShots.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr float T = 0.018f;

void MouseClick(QWidget *widget, Qt::KeyboardModifiers keys = Qt::NoModifier, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0) at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, keys);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, keys);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

void KeyClick(QWidget *widget, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

void KeyClicks(QWidget *widget, const QString &text)
{
    for (QChar c : text) KeyClick(widget, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
}

class InfoTreeWindow : public TMainWindowTest {
protected:
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    CMyD3DApp &App() { return *form->D3DApp(); }
    TInfoFurnitureTree *Info() { return InfoFurniture::FindInfoTree(&Tree()); }
    TToolPages *Pages() { return form->findChild<TToolPages *>(); }
    TFrameInfoTree *Frame() { return form->findChild<TFrameInfoTree *>(); }
    TFrameInfoScaling *Scaling() { return form->findChild<TFrameInfoScaling *>(); }
    QTreeWidget *View3() { return Frame()->View(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // "Вид" > "Дерево объектов": the user opens the tree's page.
    void OpenTreePage()
    {
        Command("mmaInfoTree")->trigger();
        QApplication::processEvents();
    }

    // Pure blue pixels of the rendered window (the zone lines' colour); saved when named.
    int BluePixels(const QString &file)
    {
        const QImage shot = RenderedViews();
        if (!file.isEmpty()) TestShots::Save(shot, file);
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        return blue;
    }
    // Pixels of the rendered window by colour: pure red (the selection box) and dark green (the
    // outlines and edge bands).
    struct TOverlayPixels {
        int Red = 0, Green = 0;
    };
    TOverlayPixels OverlayPixels(const QString &file)
    {
        if (!file.isEmpty()) TestShots::Save(RenderedViews(), file);
        // The views alone: the bars' colour swatches follow the selection.
        const QImage shot = RenderedViews(form->DrawPanel());
        TOverlayPixels n;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n.Red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                n.Green += c.green() > 100 && c.green() < 160 && c.red() < 40 && c.blue() < 40;
            }
        return n;
    }
    CDataNode *AddBoard(shkaf object, const QString &name)
    {
        CDataNode *leaf = Tree().AddData(new CFurnitureBrush(std::move(object)));
        leaf->GetAbout()->m_Product.name = name;
        leaf->GetData()->m_pMesh = Tree().Engine()->AddComplexMesh(*leaf->GetData()->pData, 5);
        InfoFurniture::AnalyseInfoNode(&Tree(), leaf->GetKey());
        return leaf;
    }
    // A shelf 600 x 400 lying flat and an upright standing on it, as one object; a second
    // shelf apart. The caps are drawn in x-y; a shelf is turned a quarter about x to lie flat.
    void Build()
    {
        shkaf upright = Extrude(RectCap(T, 0.4f), 0.3f, false, 0.2f, 0, 0);
        for (ObjVertex &v : upright.parts[0].vertices) {
            v.y += T;
            v.z += 0.05f;
        }
        shkaf shelf = Extrude(RectCap(0.6f, 0.4f), T);
        for (ObjVertex &v : shelf.parts[0].vertices) {
            const float y = v.y, z = v.z;
            v.y = z;
            v.z = 0.4f - y;
        }
        shelfLeaf = AddBoard(shelf, QStringLiteral("shelf"));
        uprightLeaf = AddBoard(upright, QStringLiteral("upright"));
        Tree().DeselectAll();
        Tree().Select(shelfLeaf);
        Tree().Select(uprightLeaf);
        cabinet = Tree().Group();
        Tree().DeselectAll();
        shkaf other = Extrude(RectCap(0.6f, 0.4f), T);
        for (ObjVertex &v : other.parts[0].vertices) {
            const float y = v.y, z = v.z;
            v.x += 1.2f;
            v.y = z;
            v.z = 0.4f - y;
        }
        spare = AddBoard(other, QStringLiteral("spare"));
        Tree().ApplyAllMatrices();
        InfoJoints::AnalyseNodeJoints(GetInfoNode(cabinet));
    }
    void LookFront()
    {
        form->ApplyLayout(1);
        QApplication::processEvents();
        // Looking along z: across x and y.
        form->ViewCamera(0)->SetViewAndProjection(0, {0.9f, 0.2f, -3}, {0.9f, 0.2f, 0}, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        App().Render();
    }
    void Click(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, keys);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, keys);
    }
    QPoint Screen(const D3DVECTOR &p) { return ScreenPoint(App(), p); }
    void ClickItem(QTreeWidgetItem *item, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QRect r = View3()->visualItemRect(item);
        MouseClick(View3()->viewport(), keys, r.center());
    }
    QTreeWidgetItem *Item(const QString &name)
    {
        const auto found = View3()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    CDataNode *shelfLeaf = nullptr, *uprightLeaf = nullptr, *spare = nullptr;
    CFurnitureNode *cabinet = nullptr;
};
}

TEST_F(InfoTreeWindow, TreeCommandsZoneScalingAndJointsInTheRunningWindow)
{
    Build();
    ASSERT_NE(Info(), nullptr);
    EXPECT_EQ(GetInfoNode(shelfLeaf)->GetType(), TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(GetInfoNode(uprightLeaf)->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_EQ(Info()->Joints.size(), 1u);
    LookFront();

    // With the tree page opened, a click on the cabinet in the view: the page shows its panels.
    OpenTreePage();
    Click(Screen({0.4f, T / 2, 0.2f}));
    ASSERT_TRUE(Tree().IsSelected(cabinet));
    EXPECT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcInfoTree"));
    ASSERT_EQ(Frame()->Roots().size(), 1u);
    EXPECT_EQ(Frame()->Roots().front(), GetInfoNode(cabinet));
    View3()->expandAll();
    QApplication::processEvents();
    ASSERT_NE(Item(QStringLiteral("upright")), nullptr);

    // Rename with F2.
    ClickItem(Item(QStringLiteral("upright")));
    EXPECT_EQ(Frame()->Current(), GetInfoNode(uprightLeaf));
    KeyClick(View3(), Qt::Key_F2);
    QApplication::processEvents();
    QLineEdit *editor = View3()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    KeyClicks(editor, QStringLiteral("side"));
    KeyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(GetInfoNode(uprightLeaf)->GetName(), QStringLiteral("side"));

    // Retype: decor, then panel again.
    ClickItem(Item(QStringLiteral("side")));
    auto *decor = Frame()->findChild<QRadioButton *>(QStringLiteral("rbDecor"));
    auto *panel = Frame()->findChild<QRadioButton *>(QStringLiteral("rbPanel"));
    ASSERT_EQ(Frame()->Current(), GetInfoNode(uprightLeaf));
    ASSERT_TRUE(decor->isVisible() && decor->isEnabled());
    // The material groups follow: plate and four edge bands, one group per face as decor.
    const auto groups = [&] { return uprightLeaf->GetData()->pData->parts.front().materials.Count(); };
    EXPECT_EQ(groups(), 5);
    decor->click();
    EXPECT_EQ(GetInfoNode(uprightLeaf)->GetType(), TInfoFurnitureNode::TypeDecor);
    EXPECT_EQ(groups(), 6);
    App().Render();
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("panels2-decor.png"));
    panel->click();
    EXPECT_EQ(GetInfoNode(uprightLeaf)->GetType(), TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(groups(), 5);

    // Both objects selected in the view (Shift adds): grouped in the tree, then ungrouped.
    Click(Screen({1.5f, T / 2, 0.2f}), Qt::ShiftModifier);
    ASSERT_EQ(Frame()->Roots().size(), 2u);
    TInfoFurnitureNode *spareInfo = GetInfoNode(spare), *cabinetInfo = GetInfoNode(cabinet);
    ClickItem(Frame()->ItemOf(spareInfo));
    ClickItem(Frame()->ItemOf(cabinetInfo), Qt::ControlModifier);
    ASSERT_EQ(View3()->selectedItems().size(), 2);
    const std::size_t nodesBefore = Info()->GetNodes().size();
    Frame()->findChild<QAction *>(QStringLiteral("miGroup"))->trigger();
    ASSERT_NE(Frame()->Current(), nullptr);
    TInfoFurnitureNode *group = Frame()->Current();
    EXPECT_TRUE(group->IsGroup());
    EXPECT_EQ(spareInfo->GetParent(), group);
    EXPECT_EQ(cabinetInfo->GetParent(), group);
    EXPECT_EQ(Info()->GetNodes().size(), nodesBefore + 1);
    Frame()->findChild<QAction *>(QStringLiteral("miUngroup"))->trigger();
    EXPECT_EQ(Frame()->Current(), nullptr);
    EXPECT_EQ(Info()->GetNodes().size(), nodesBefore);
    EXPECT_EQ(spareInfo->GetParent(), nullptr);
    EXPECT_EQ(cabinetInfo->GetParent(), nullptr);
    EXPECT_EQ(GetInfoNode(shelfLeaf)->GetParent(), cabinetInfo);
    Tree().DeselectAll();

    // Zone scaling of the spare shelf: "Трансформация", "Линия 1" placed in the front view,
    // 800 typed and Enter.
    Click(Screen({1.5f, T / 2, 0.2f}));
    ASSERT_TRUE(Tree().IsSelected(spare));
    const int withoutLines = BluePixels(QString());
    ASSERT_TRUE(Command("transformBtn")->isEnabled());
    Command("transformBtn")->trigger();
    EXPECT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcInfoScaling"));
    EXPECT_EQ(Scaling()->SizeEdit(0)->text(), QStringLiteral("600"));
    EXPECT_NEAR(Scaling()->Zones(0)[0].Border1.x, 1.4f + 0.0005f, 1e-4);  // a third of the width
    Scaling()->LineButton(0, 0)->click();
    Send(QEvent::MouseMove, Screen({1.3f, T / 2, 0.2f}), Qt::NoButton, Qt::NoButton);  // at the object's depth
    const InfoScaling::TZoneScaling &line1 = Scaling()->Zones(0)[0];
    EXPECT_NEAR((line1.Border1.x + line1.Border2.x) / 2, 1.3, 0.01);
    Click(Screen({1.3f, T / 2, 0}));  // ends the placing, selects nothing
    EXPECT_FALSE(Scaling()->LineButton(0, 0)->isChecked());
    // The cut lines show over the front view: blue, two pixels wide, across the whole view.
    const int withLines = BluePixels(QStringLiteral("panels2-lines.png"));
    EXPECT_GT(withLines - withoutLines, 1000);
    Scaling()->SizeEdit(0)->setFocus();
    Scaling()->SizeEdit(0)->selectAll();
    KeyClicks(Scaling()->SizeEdit(0), QStringLiteral("800"));
    KeyClick(Scaling()->SizeEdit(0), Qt::Key_Return);
    EXPECT_EQ(Scaling()->SizeEdit(0)->text(), QStringLiteral("800"));
    EXPECT_NEAR(InfoScaling::NodeExtent(GetInfoNode(spare), {1, 0, 0}).second, 0.8, 1e-4);
    EXPECT_EQ(GetInfoNode(spare)->GetType(), TInfoFurnitureNode::TypePanel);

    // Delete the spare shelf from the tree.
    Click(Screen({1.5f, T / 2, 0.2f}));
    ASSERT_TRUE(Tree().IsSelected(spare));
    ASSERT_NE(Item(QStringLiteral("spare")), nullptr);
    ClickItem(Item(QStringLiteral("spare")));
    Frame()->findChild<QAction *>(QStringLiteral("miDelete"))->trigger();
    EXPECT_EQ(Tree().Count(), 1);
    EXPECT_EQ(Frame()->ItemOf(spareInfo), nullptr);

    // Save, reopen, compare: the panels and their joint come back.
    const QString file = dir.filePath(QStringLiteral("cabinet.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    const QByteArray saved = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(Tree().Count(), 1);
    ASSERT_EQ(Info()->Joints.size(), 1u);
    TInfoJoint *joint = Info()->Joints.front();
    ASSERT_NE(joint->GetFace(), nullptr);
    EXPECT_EQ(joint->GetFace()->Node()->GetName(), QStringLiteral("shelf"));
    EXPECT_EQ(joint->GetEdge()->Node()->GetName(), QStringLiteral("side"));
    EXPECT_EQ(joint->GetEdge()->Node()->GetType(), TInfoFurnitureNode::TypePanel);
    const QString again = dir.filePath(QStringLiteral("again.3di"));
    ASSERT_TRUE(form->SaveProjectFile(again));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    App().Render();
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("panels-window.png"));
}

// With the tree page up, the parts of a selected cabinet show their red boxes and the panels
// their green outlines and edge bands; closing the page takes the outlines away, deselecting
// the boxes.
TEST_F(InfoTreeWindow, SelectedPanelsAreDrawnOverTheViewsWhileTheTreePageIsUp)
{
    Build();
    form->resize(1280, 1000);
    Pages()->setMaximumWidth(300);
    QApplication::processEvents();
    LookFront();
    OpenTreePage();
    const TOverlayPixels before = OverlayPixels(QStringLiteral("panels3-before.png"));
    Click(Screen({0.4f, T / 2, 0.2f}));
    ASSERT_TRUE(Tree().IsSelected(cabinet));
    ASSERT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcInfoTree"));
    const TOverlayPixels selected = OverlayPixels(QStringLiteral("panels3-selected.png"));
    EXPECT_GT(selected.Red - before.Red, 300);
    EXPECT_GT(selected.Green - before.Green, 300);
    Pages()->ShowToolTab(QString());
    const TOverlayPixels closed = OverlayPixels(QStringLiteral("panels3-closed.png"));
    EXPECT_LT(closed.Green - before.Green, 50);
    Tree().DeselectAll();
    const TOverlayPixels none = OverlayPixels(QStringLiteral("panels3-none.png"));
    // (The move tool's red axis stays at the last selection.)
    EXPECT_LT(none.Red, selected.Red - 300);
}

// Zone scaling and the tree's "Удалить" are one undo step each; a size the field refuses shows
// its warning and changes nothing.
TEST_F(InfoTreeWindow, ZoneScalingAndTheTreesDeleteAreUndoneOneStepEach)
{
    Build();
    LookFront();
    const auto vertices = [](CDataNode *n) { return n->GetData()->pData->parts[0].vertices.ToVector(); };
    Click(Screen({1.5f, T / 2, 0.2f}));
    ASSERT_TRUE(Tree().IsSelected(spare));
    Command("transformBtn")->trigger();
    ASSERT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcInfoScaling"));
    EXPECT_EQ(GetMouseMode(), TFrameInfoScaling::ZonesMouseMode);  // the cut lines' mode
    const auto original = vertices(spare);
    const QString undoName = UndoRedo::CanUndo() ? UndoRedo::GetUndoName() : QString();
    const double inf = std::numeric_limits<double>::infinity();
    for (double refused : {inf, std::numeric_limits<double>::quiet_NaN(), 1e30, 0.5}) {
        SCOPED_TRACE(refused);
        messages.clear();
        Scaling()->ApplySize(0, refused);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Результат выходит за рамки допустимого значения"))) << messages.front().toStdString();
        EXPECT_EQ(Scaling()->SizeEdit(0)->text(), QStringLiteral("600"));
        const auto now = vertices(spare);
        for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].x, original[i].x) << i;
        EXPECT_EQ(UndoRedo::CanUndo() ? UndoRedo::GetUndoName() : QString(), undoName);
    }
    messages.clear();
    Scaling()->ApplySize(0, 800);
    EXPECT_NEAR(InfoScaling::NodeExtent(GetInfoNode(spare), {1, 0, 0}).second, 0.8, 1e-4);
    ASSERT_TRUE(UndoRedo::CanUndo());
    Command("mmaUndo")->trigger();
    EXPECT_NEAR(InfoScaling::NodeExtent(GetInfoNode(spare), {1, 0, 0}).second, 0.6, 1e-5);
    const auto undone = vertices(spare);
    ASSERT_EQ(undone.size(), original.size());
    for (std::size_t i = 0; i < undone.size(); ++i) EXPECT_EQ(undone[i].x, original[i].x) << i;

    // "Удалить" in the tree: the shelf goes, and one undo brings it back.
    Pages()->ShowToolTab(QString());
    Tree().DeselectAll();
    // Chosen as a click in a view chooses it, then the tree opened: it shows the chosen object.
    PickNode(&Tree(), spare);
    OpenTreePage();
    ASSERT_NE(Item(QStringLiteral("spare")), nullptr);
    ClickItem(Item(QStringLiteral("spare")));
    const int objects = Tree().Count();
    Frame()->findChild<QAction *>(QStringLiteral("miDelete"))->trigger();
    ASSERT_EQ(Tree().Count(), objects - 1);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление объекта"));
    Command("mmaUndo")->trigger();
    EXPECT_EQ(Tree().Count(), objects);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A size typed on "Трансформация" grows or shrinks the object from its lowest point on that
// axis: a unit made taller stays on the floor, a wider one keeps its left side. A size over
// thirty metres is refused with the field's warning and changes nothing.
TEST_F(InfoTreeWindow, ZoneScalingKeepsTheObjectsLowestPointAndRefusesHugeSizes)
{
    Build();
    LookFront();
    struct TCase {
        const char *name;
        CFurnitureNode *object;
        int axis;
        double millimetres;
    } const cases[] = {{"the unit taller", cabinet, 1, 600},
                       {"the unit lower", cabinet, 1, 300},
                       {"the shelf wider", spare, 0, 900},
                       {"the shelf deeper", spare, 2, 550}};
    const D3DVECTOR axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        Pages()->ShowToolTab(QString());
        Tree().DeselectAll();
        Tree().Select(c.object);
        // What "Трансформация" runs for the selected object.
        Scaling()->OpenScaling();
        ASSERT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcInfoScaling"));
        TInfoFurnitureNode *node = Scaling()->Node();
        ASSERT_NE(node, nullptr);
        const D3DVECTOR &axis = axes[c.axis];
        const auto [lowest, extent] = InfoScaling::NodeExtent(node, axis);
        messages.clear();
        Scaling()->ApplySize(c.axis, 99999);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_NEAR(InfoScaling::NodeExtent(node, axis).second, extent, 1e-6);
        // The user's shadow switches stay on the mesh the scaling makes again.
        ISceneMesh *mesh = c.object->IsChild() ? c.object->GetData()->m_pMesh : nullptr;
        if (mesh) mesh->SetShadowSwitches({false, false});
        messages.clear();
        Scaling()->ApplySize(c.axis, c.millimetres);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        if (mesh) {
            EXPECT_EQ(c.object->GetData()->m_pMesh->ShadowSwitches(), std::pair(false, false));
        }
        const auto [after, grown] = InfoScaling::NodeExtent(node, axis);
        EXPECT_NEAR(grown, c.millimetres / 1000, 1e-4);
        EXPECT_NEAR(after, lowest, 1e-4);
        // The cut lines stay inside the object.
        for (const InfoScaling::TZoneScaling &zone : Scaling()->Zones(c.axis)) {
            const double middle = (DotProduct3(zone.Border1, axis) + DotProduct3(zone.Border2, axis)) / 2;
            EXPECT_GT(middle, after);
            EXPECT_LT(middle, after + grown);
        }
    }
}

// The panel-kind list and the catalogue-object page, in the running window: a row chosen gives
// the current node that kind (none for no row); the turn buttons step 45 degrees and stay within
// [0, 2 pi); the vertical mirror keeps the object's box centre where it was.
TEST_F(InfoTreeWindow, PanelKindListAndCatalogueObjectPage)
{
    Build();
    LookFront();
    OpenTreePage();
    Click(Screen({0.4f, T / 2, 0.2f}));
    ASSERT_TRUE(Tree().IsSelected(cabinet));
    View3()->expandAll();
    QApplication::processEvents();
    ASSERT_NE(Item(QStringLiteral("upright")), nullptr);
    ClickItem(Item(QStringLiteral("upright")));
    ASSERT_EQ(Frame()->Current(), GetInfoNode(uprightLeaf));
    QComboBox *kinds = Frame()->PanelKindBox();
    ASSERT_NE(kinds, nullptr);
    EXPECT_FALSE(kinds->isVisible());
    EXPECT_EQ(kinds->count(), 0);
    Frame()->SetPanelKinds({{4, QStringLiteral("Полка")}, {7, QStringLiteral("Боковина")}});
    ASSERT_EQ(kinds->count(), 2);
    for (const auto &[row, kind] : {std::pair{1, 7}, std::pair{0, 4}, std::pair{2, -1}, std::pair{-1, -1}}) {
        Frame()->PanelKindChosen(row);
        EXPECT_EQ(GetInfoNode(uprightLeaf)->GetKind(), kind) << row;
    }

    Frame()->ShowSalonObjectPage(true);
    QWidget *page = Frame()->SalonObjectPage();
    ASSERT_TRUE(page->isVisible());
    for (const char *name : {"edArticle", "edName", "edCost", "edColor", "edWidth", "edHeight", "edDepth"}) {
        auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_TRUE(edit->isReadOnly()) << name;
    }
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("VariantPreviewPanel"))->isVisible());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("ExportButtonPanel"))->isVisible());
    CFurnitureAbout *about = Frame()->ControlledObject ? Frame()->ControlledObject() : nullptr;
    ASSERT_NE(about, nullptr);
    const float start = about->m_vAngles.y;
    auto *clockwise = page->findChild<QToolButton *>(QStringLiteral("btnRotateClock"));
    auto *counter = page->findChild<QToolButton *>(QStringLiteral("btnRotateBy90Btn"));
    ASSERT_TRUE(clockwise && counter);
    clockwise->click();
    EXPECT_NEAR(about->m_vAngles.y, std::fmod(start - 3.14159274f / 4 + 6.28318548f, 6.28318548f), 1e-5);
    for (int i = 1; i < 8; ++i) {
        clockwise->click();
        EXPECT_GE(about->m_vAngles.y, 0.0f);
        EXPECT_LT(about->m_vAngles.y, 6.28318548f);
    }
    EXPECT_NEAR(about->m_vAngles.y, start, 1e-5);
    counter->click();
    EXPECT_NEAR(about->m_vAngles.y, start + 3.14159274f / 4, 1e-5);
    counter->click();
    EXPECT_NEAR(about->m_vAngles.y, start + 3.14159274f / 2, 1e-5);
    // Mirrored across y, the object's box centre stays where it was (its world extent's middle).
    const auto centre = [this] {
        D3DVECTOR c;
        float *out[] = {&c.x, &c.y, &c.z};
        const D3DVECTOR axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int a = 0; a < 3; ++a) {
            const auto [lo, extent] = InfoScaling::NodeExtent(GetInfoNode(cabinet), axes[a]);
            *out[a] = static_cast<float>(lo + extent / 2);
        }
        return c;
    };
    const D3DVECTOR before = centre();
    const float top = static_cast<float>(InfoScaling::NodeExtent(GetInfoNode(uprightLeaf), {0, 1, 0}).first);
    page->findChild<QToolButton *>(QStringLiteral("btnMirrorVert"))->click();
    // The upright stood on the shelf; mirrored across y it hangs below it.
    EXPECT_LT(InfoScaling::NodeExtent(GetInfoNode(uprightLeaf), {0, 1, 0}).first, top);
    const D3DVECTOR after = centre();
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_NEAR(after.z, before.z, 1e-4);
    Frame()->ShowSalonObjectPage(false);
    EXPECT_TRUE(View3()->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A second document in the process: the frame hears the nodes of the tree it is bound to go,
// never another document's (its view stays as the user left it, also through an update of its
// tree); bound to the other document's tree, it hears that tree's nodes renamed and gone instead.
TEST_F(InfoTreeWindow, TheFrameHearsTheNodesOfTheTreeItIsBoundToGo)
{
    Build();
    LookFront();
    OpenTreePage();
    Click(Screen({0.4f, T / 2, 0.2f}));
    ASSERT_EQ(Frame()->Roots(), std::vector<TInfoFurnitureNode *>{GetInfoNode(cabinet)});
    View3()->expandAll();
    QApplication::processEvents();
    ClickItem(Item(QStringLiteral("upright")));
    ASSERT_EQ(Frame()->Current(), GetInfoNode(uprightLeaf));

    TDocumentScene other;
    TInfoFurnitureTree *otherInfo = other.Doc->ConnectInformation();
    ASSERT_NE(otherInfo, nullptr);
    const auto board = [&](float x) {
        CDataNode *leaf = other.Tree->AddData(new CFurnitureBrush(BoxBoard(x, 0, 0, 0.6f, T, 0.4f, 1)));
        InfoFurniture::AnalyseInfoNode(other.Tree, leaf->GetKey());
        return leaf;
    };
    CDataNode *gone = board(0), *shownThere = board(1);
    Info()->BeginUpdate();
    other.Tree->DeleteNode(gone);
    Info()->EndUpdate();
    EXPECT_EQ(Frame()->Current(), GetInfoNode(uprightLeaf));
    EXPECT_EQ(View3()->currentItem(), Frame()->ItemOf(GetInfoNode(uprightLeaf)));

    Frame()->SetTree(otherInfo);
    TInfoFurnitureNode *there = GetInfoNode(shownThere);
    ASSERT_EQ(Frame()->ShowNodes({there}), 1);
    ASSERT_EQ(Frame()->Roots(), std::vector<TInfoFurnitureNode *>{there});
    there->SetName(QStringLiteral("Полка"));
    ASSERT_NE(Frame()->ItemOf(there), nullptr);
    EXPECT_EQ(Frame()->ItemOf(there)->text(0), QStringLiteral("Полка"));
    other.Tree->DeleteNode(shownThere);
    EXPECT_TRUE(Frame()->Roots().empty());
    EXPECT_EQ(View3()->topLevelItemCount(), 0);
    Frame()->SetTree(Info());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
