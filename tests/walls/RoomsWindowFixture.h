// The rooms window fixture: the real main window under a display, one top view over the
// plan, and the clicks, hovers and pictures its tests share.
#pragma once

#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "controls/ui/FloatEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/MouseModes.h"
#include "engine/TextureManager.h"
#include "engine/ui/ViewHost.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "walls/ui/RoomsMode.h"
#include "walls/WallCoverings.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/WallFrames.h"
#include "walls/ui/DecorChooser.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "sketcher/ui/ViewSketcher.h"
#include "regimes/ViewRegime.h"
#include "startup/TextureIndex.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ui/FrameABaseFolder.h"
#include "objects/ui/ObjectsBrowser.h"
#include "walls/OpeningProducts.h"
#include "scene/ModelParts.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QGroupBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>
#include <functional>
#include <map>

class RoomsWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        OpenWindow(QSize(1000, 760));
        LookFromAbove();
    }
    // One view over the panel, looking straight down at the plan's first 8 x 3 metres.
    void LookFromAbove()
    {
        form->ApplyLayout(1);
        QApplication::processEvents();
        App().SelectView(0);
        form->ViewCamera(0)->SetViewAndProjection(1, {4, 20, 1.5f}, {4, 0, 1.5f}, {0, 0, 1}, 0.1f, 1000);
        App().SetViewRenderMode(0, 1);
        App().Render();
    }

    CMyD3DApp &App() { return *form->D3DApp(); }
    CWallList &List() { return form->Rooms()->List(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // The panel pixel of a plan point in view 0.
    QPoint Pixel(float x, float y)
    {
        App().SelectView(0);
        float sx = 0, sy = 0;
        App().ProjectPlanPointF(x, y, sx, sy);
        const RECT r = App().Views[0].Rect;
        return QPoint(int(std::lround(sx)) + r.left, int(std::lround(sy)) + r.top);
    }
    void Click(float x, float y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p = Pixel(x, y);
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, button, button);
        Send(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    void Hover(float x, float y) { Send(QEvent::MouseMove, Pixel(x, y), Qt::NoButton, Qt::NoButton); }
    // The default objects catalogue in the browser, and a 4 x 3 m room drawn in the top view.
    void ObjectsAndARoom(Objects::TFrameObjectsFolderTree *&browser)
    {
        Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), Paths::ProgramFolder());
        Objects::OpenObjectDatabases({}, {}, {});
        ASSERT_TRUE(Objects::ObjectDatabases());
        browser = form->findChild<Objects::TFrameObjectsFolderTree *>();
        ASSERT_TRUE(browser);
        browser->SetDatabases(Objects::ObjectDatabases());
        Command("BtnRoom")->setChecked(true);
        Command("BtnRoomWalls")->trigger();
        for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) Click(p.x, p.y);
        ASSERT_EQ(List().rooms.size(), 1u);
    }
    // A product pressed and released in the catalogue browser's list.
    void PressInBrowser(Objects::TFrameObjectsFolderTree *browser, const QString &name)
    {
        QListWidget *items = browser->FrameABaseFolderTree1->List->ListView;
        QListWidgetItem *item = nullptr;
        for (int i = 0; i < items->count(); ++i)
            if (items->item(i)->text() == name) item = items->item(i);
        ASSERT_TRUE(item) << name.toStdString();
        items->scrollToItem(item);
        const QPoint at = items->visualItemRect(item).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, items->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(items->viewport(), &e);
        }
    }
    // The panel pixel of a scene point in view 0.
    QPoint ScenePixel(D3DVECTOR p)
    {
        App().SelectView(0);
        int32_t x = 0, y = 0;
        App().ProjectToScreenPoint(p, x, y);
        return QPoint(x, y);
    }
    // An opening from its room tool button, dropped where the mouse comes to the wall.
    void PlaceOpening(const char *button, float x, float y)
    {
        Command(button)->trigger();
        Hover(x - 0.05f, y);
        Hover(x, y);
        Click(x, y);
    }
    void Perspective(D3DVECTOR eye, const QString &shot)
    {
        form->ViewCamera(0)->SetViewAndProjection(0, eye, {2, 1, 1.5f}, {0, 1, 0}, 0.1f, 1000);
        App().SetViewRenderMode(0, 0);
        Shot(shot);
        LookFromAbove();
    }
    void Type(const QString &command)
    {
        QComboBox *console = form->Rooms()->CreateFrame()->CommandsBox;
        console->setEditText(command);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(console->lineEdit(), &enter);
    }
    // The plan as stored, selection and scene keys aside.
    QByteArray Plan()
    {
        CWallList &l = List();
        l.ClearAllSelections();
        const int32_t walls = l.wallsNodeKey;
        std::vector<uint32_t> rooms, openings;
        l.wallsNodeKey = 0;
        for (auto &r : l.rooms) rooms.push_back(r->nodeKey), r->nodeKey = 0;
        for (auto &o : l.openings) openings.push_back(o->NodeKey), o->NodeKey = 0;
        const QByteArray image = l.Image();
        l.wallsNodeKey = walls;
        for (std::size_t i = 0; i < rooms.size(); ++i) l.rooms[i]->nodeKey = rooms[i];
        for (std::size_t i = 0; i < openings.size(); ++i) l.openings[i]->NodeKey = openings[i];
        return image;
    }
    // What the user sees of the plan: walls, rooms and openings.
    QString Shape()
    {
        QString out;
        auto n = [](float v) { return QString::number(double(v), 'f', 3); };
        for (int i = 0; i < List().GetWallCount(); ++i) {
            const SWall &w = *List().GetWall(i);
            out += QStringLiteral("w %1 %2 %3 %4; ").arg(n(w.start.x), n(w.start.y), n(w.end.x), n(w.end.y));
        }
        for (const auto &r : List().rooms) out += QStringLiteral("r %1; ").arg(n(r->GetArea()));
        for (const auto &o : List().openings) out += QStringLiteral("o %1 %2; ").arg(o->WallIndex).arg(n(o->Offset));
        return out;
    }
    // How each material group of a plan object's meshes looks in the views: texture and diffuse
    // colour (group names carry counters of their build).
    std::vector<std::string> GroupLooks(int32_t key)
    {
        std::vector<std::string> out;
        std::function<void(CFurnitureNode *)> walk = [&](CFurnitureNode *node) {
            if (!node) return;
            if (!node->IsChild()) {
                for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) walk(child);
                return;
            }
            auto *mesh = node->GetData() ? AsComplexMesh(node->GetData()->m_pMesh) : nullptr;
            if (!mesh || !mesh->GetMesh()) return;
            for (const MeshMaterialData &m : mesh->GetMesh()->Materials) {
                const D3DCOLORVALUE &d = m.Material.diffuse;
                out.push_back(QStringLiteral("%1 %2 %3 %4").arg(m.TextureName).arg(d.r, 0, 'f', 3).arg(d.g, 0, 'f', 3).arg(d.b, 0, 'f', 3).toStdString());
            }
        };
        walk(key ? form->FurnitureTree()->FindNodeByKey(key) : nullptr);
        return out;
    }
    // Pictures of the view for a person to look at, into the folder NK3D_SHOTS names (none
    // without it).
    static QString ShotFolder() { return qEnvironmentVariable("NK3D_SHOTS"); }
    void Shot(const QString &name)
    {
        App().Render();
        QApplication::processEvents();
        C3DViewWidget *view = ViewWidget();
        if (view && !ShotFolder().isEmpty()) view->grabFramebuffer().save(ShotFolder() + QLatin1Char('/') + name);
    }
};
