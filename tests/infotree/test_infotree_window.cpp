// The project tree and zone scaling in the real main window, driven by mouse and key events:
// boards show as panels, the tree follows the views' selection; rename, retype, group, ungroup
// and delete in the tree; "Трансформация", "Линия 1" placed with the mouse, 800 typed; the
// joints survive saving and opening.
#include "BoardMeshes.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/ZoneScaling.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "ScenePoints.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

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

    // Pure blue pixels of the rendered window (the zone lines' colour); saved when named.
    int BluePixels(const QString &file)
    {
        App().Render();
        QApplication::processEvents();
        const QImage shot = form->grab().toImage();
        if (!file.isEmpty()) shot.save(file);
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        return blue;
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

    // A click on the cabinet in the view: the tree page shows its panels.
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
    form->grab().save(QStringLiteral("/tmp/panels2-decor.png"));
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
    const int withLines = BluePixels(QStringLiteral("/tmp/panels2-lines.png"));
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
    form->grab().save(QStringLiteral("/tmp/panels-window.png"));
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
