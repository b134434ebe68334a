#pragma once
// The window fixture of the selecting and placing tests: the real main window over a data root
// seeded with the default objects catalogue, its catalogue driven by the mouse, and the points
// of the scene where they show in a view.
#include "CatalogueDriver.h"
#include "MainWindowTest.h"

#include "engine/Camera.h"
#include "engine/EngineMath.h"
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "mainwindow/ui/ToolPages.h"
#include "objects/ObjectDatabases.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

class Selecting : public TMainWindowTest {
protected:
    void SetUp() override
    {
        FOldRoot = Paths::ProgramFolder();
        Paths::SetProgramFolder(root.path());
        Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), root.path());
        Objects::OpenObjectDatabases({}, {}, {});
        ASSERT_TRUE(Objects::ObjectDatabases());
        CatchMessages();
        OpenWindow(QSize(1280, 1000));
        // The tool pages beside the views stay narrow: the views keep room for the clicks.
        form->findChild<TToolPages *>()->setMaximumWidth(300);
        QApplication::processEvents();
        drive.Form = form.get();
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        Objects::CloseObjectDatabases();
        Paths::SetProgramFolder(FOldRoot);
    }
    CFurnitureTree *Tree() const { return form->FurnitureTree(); }
    // The catalogue shown and the folder opened from its top.
    void OpenCatalogueFolder(const QString &folder)
    {
        if (!drive.Browser()->isVisible()) {
            drive.Command("BtnRoomCatalogue")->trigger();
            QApplication::processEvents();
        }
        if (!drive.ItemAt(folder)) drive.Browser()->btnUp->click();
        QApplication::processEvents();
        ASSERT_TRUE(drive.OpenFolder(folder)) << folder.toStdString();
    }
    // The product pressed, moved into view 0 at the panel point and dropped there by a click.
    void Drop(const QString &product, QPoint at)
    {
        ASSERT_TRUE(drive.PressProduct(product)) << product.toStdString();
        drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        drive.ViewMouse(QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        drive.Click(at + QPoint(1, 1));
        QApplication::processEvents();
    }
    // Where a point of the object's carried box shows in the active view, panel pixels:
    // (0.5, 0.5, 0.5) its middle. Asked while the object is not selected (the selection's
    // objects stand in their common placement) and just before the point is used (a selection
    // may show panels that move the views).
    QPoint OnScreen(CFurnitureNode *node, const D3DVECTOR &fraction = {0.5f, 0.5f, 0.5f})
    {
        return OnScreenIn(int(form->D3DApp()->ActiveView), node, fraction);
    }
    // Where a point shows in the view, whichever view is active, panel pixels: a point of the
    // object's carried box, or without an object the point itself.
    QPoint OnScreenIn(int view, CFurnitureNode *node, const D3DVECTOR &fraction = {0.5f, 0.5f, 0.5f})
    {
        D3DVECTOR w = fraction;
        if (node) {
            D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
            node->GetAbout()->AddCarriedBox(lo, hi);
            w = {lo.x + (hi.x - lo.x) * fraction.x, lo.y + (hi.y - lo.y) * fraction.y, lo.z + (hi.z - lo.z) * fraction.z};
        }
        const CCamera *camera = form->D3DApp()->GetViewCamera(uint32_t(view));
        const RECT r = form->D3DApp()->Views[size_t(view)].Rect;
        D3DMATRIX m;
        MultiplyMatrix(m, camera->m_matView, camera->m_matProj);
        D3DVECTOR s{};
        EXPECT_TRUE(ProjectToView(w, m, float(r.Width()), float(r.Height()), s));
        return QPoint(int(std::lround(s.x)) + r.left, int(std::lround(s.y)) + r.top);
    }
    // A click into view 0 at a panel point, with a move there first as the mouse gives it.
    void ClickAt(QPoint at)
    {
        drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        drive.Click(at);
        QApplication::processEvents();
    }
    // A point of view 0 well away from the object, on nothing (panel pixels).
    QPoint AwayFrom(CFurnitureNode *node)
    {
        const QRect view = drive.View()->geometry();
        const QPoint at = OnScreen(node);
        return QPoint(at.x() < view.center().x() ? view.right() - 20 : view.left() + 20, view.bottom() - 20);
    }
    bool Selected(CFurnitureNode *node) const { return node && Tree()->IsSelected(node); }

    QTemporaryDir root;
    TCatalogueDriver drive;

private:
    QString FOldRoot;
};
