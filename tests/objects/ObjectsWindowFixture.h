#pragma once
// The fixture of the objects catalogue's tests in the running main window: the window shown
// over a data root seeded with the default objects catalogue, every message kept, and the
// mouse of the catalogue's list and of view 0.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/Anchors.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/LongItems.h"
#include "objects/ui/FormInsertVarLength.h"
#include "objects/ui/FormSelectAnchors.h"
#include "objects/ui/FormSelectVariant.h"
#include "objects/ui/ObjectsBrowser.h"
#include "objects/ui/ObjectsDBForm.h"
#include "catalogue/ui/PreviewFrame.h"
#include "regimes/CrownPlace.h"
#include "engine/EngineMath.h"
#include "engine/MouseModes.h"
#include "engine/SceneDrawing.h"
#include <array>
#include <QTabWidget>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include "controls/ui/FloatEdit.h"
#include "objects/ui/ProductEditor.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <QAction>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ObjectsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        Paths::SetProgramFolder(root.path());
        Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), root.path());
        Objects::OpenObjectDatabases({}, {}, {});
        ASSERT_TRUE(Objects::ObjectDatabases());
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1000, 760);
        form->show();
        // A new project is in the 3D planner; its saved projects open in it again.
        form->mi3DPlaneClick();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        Objects::CloseObjectDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // A left click on a grid cell (row and column from 0), as the mouse gives it.
    static void ClickCell(QTableWidget *grid, int row, int column)
    {
        const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QApplication::sendEvent(grid->viewport(), &release);
    }
    Objects::TFrameObjectsFolderTree *Browser() { return form->findChild<Objects::TFrameObjectsFolderTree *>(); }
    QListWidget *List() { return Browser()->FrameABaseFolderTree1->List->ListView; }
    QListWidgetItem *ItemNamed(const QString &name)
    {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) return List()->item(i);
        return nullptr;
    }
    void ListMouse(QEvent::Type type, QListWidgetItem *item) { ListMouse(type, List()->visualItemRect(item).center()); }
    // A point, for presses that refill the list under them.
    void ListMouse(QEvent::Type type, QPoint p)
    {
        QMouseEvent e(type, p, List()->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
    }
    C3DViewWidget *View()
    {
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == 0) return w;
        return nullptr;
    }
    void ViewMouse(QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        C3DViewWidget *view = View();
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    int TopCount()
    {
        int n = 0;
        for (CFurnitureNode *x = form->FurnitureTree()->GetFirst(); x; x = x->GetNext()) ++n;
        return n;
    }
    // A double click as Qt delivers it (the second press comes before the double click) opens
    // the folder and arms nothing.
    void OpenFolder(const QString &name)
    {
        QListWidgetItem *folder = ItemNamed(name);
        ASSERT_TRUE(folder) << name.toStdString();
        List()->scrollToItem(folder);
        const QPoint at = List()->visualItemRect(folder).center();
        ListMouse(QEvent::MouseButtonPress, at);
        ListMouse(QEvent::MouseButtonRelease, at);
        ListMouse(QEvent::MouseButtonPress, at);
        ListMouse(QEvent::MouseButtonDblClick, at);
        ListMouse(QEvent::MouseButtonRelease, at);
    }
    void PressProduct(const QString &name)
    {
        QListWidgetItem *item = ItemNamed(name);
        ASSERT_TRUE(item) << name.toStdString();
        List()->scrollToItem(item);
        ListMouse(QEvent::MouseButtonPress, item);
        ListMouse(QEvent::MouseButtonRelease, item);
    }
    // Where a point of the object's box in the room shows in the pressed view, panel pixels:
    // (0.5, 1, 0.5) the middle of its top, (0.5, 0.5, 0) the middle of its front.
    // Two base units dropped from the browser and set in a row facing the views, the left ends
    // of their boxes at x = leftX and x = rightX, the backs at z = 0; nothing selected.
    std::pair<CFurnitureNode *, CFurnitureNode *> TwoBaseUnits(float leftX, float rightX);
    QPoint OnScreen(CFurnitureNode *node, const D3DVECTOR &fraction)
    {
        D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
        node->GetAbout()->AddCarriedBox(lo, hi);
        const D3DVECTOR w{lo.x + (hi.x - lo.x) * fraction.x, lo.y + (hi.y - lo.y) * fraction.y, lo.z + (hi.z - lo.z) * fraction.z};
        int32_t x = 0, y = 0;
        form->D3DApp()->ProjectToScreenPoint(w, x, y);
        return QPoint(x, y);
    }
    // Where a point of the object's own frame shows in the view, panel pixels.
    QPoint WorldToScreen(CFurnitureNode *node, const D3DVECTOR &local)
    {
        D3DVECTOR w{};
        TransformPoint(w, local, node->GetAbout()->m_mWorld);
        int32_t x = 0, y = 0;
        form->D3DApp()->ProjectToScreenPoint(w, x, y);
        return QPoint(x, y);
    }
    // The first point near `around` (panel pixels, spiralling out square by square) that the
    // test takes: a slot shows as a thin band in a view, a sink's rim as a thin frame.
    QPoint NearPoint(const std::function<bool(QPoint)> &takes, QPoint around)
    {
        for (int r = 0; r < 15; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if ((std::abs(dx) == r || std::abs(dy) == r) && takes(around + QPoint(dx, dy))) return around + QPoint(dx, dy);
        ADD_FAILURE() << "no such point near " << around.x() << ", " << around.y();
        return around;
    }
    CFurnitureNode *OtherThan(CFurnitureNode *node)
    {
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
            if (n != node) return n;
        return nullptr;
    }
    // The sink of the default catalogue pressed in its folder (from the catalogue's top): the
    // insertion by anchor waits for a slot.
    void ArmSink()
    {
        Browser()->btnUp->click();
        QApplication::processEvents();
        OpenFolder(QStringLiteral("Мойки"));
        PressProduct(QStringLiteral("Мойка 500"));
        ViewMouse(QEvent::MouseMove, View()->geometry().center() + QPoint(200, 150), Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(form->Anchors()->Armed());
    }
    void Screenshot(const QString &name)
    {
        QApplication::processEvents();
        const QByteArray dir = qgetenv("NK3D_SCREENSHOTS");
        if (!dir.isEmpty()) GrabWithViews(form.get()).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }

    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
};

// Drops a product of the open folder at a view point (panel pixels).
#define DROP_AT(name, point)                                                                                        \
    do {                                                                                                            \
        PressProduct(QStringLiteral(name));                                                                         \
        ViewMouse(QEvent::MouseMove, (point), Qt::NoButton, Qt::NoButton);                                         \
        ViewMouse(QEvent::MouseMove, (point) + QPoint(1, 1), Qt::NoButton, Qt::NoButton);                          \
        ViewMouse(QEvent::MouseButtonPress, (point) + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);               \
        ViewMouse(QEvent::MouseButtonRelease, (point) + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);               \
    } while (0)

inline std::pair<CFurnitureNode *, CFurnitureNode *> ObjectsWindow::TwoBaseUnits(float leftX, float rightX)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const QPoint centre = View()->geometry().center();
    DROP_AT("Стол-тумба 600", centre);
    DROP_AT("Стол-тумба 600", centre + QPoint(120, 0));
    EXPECT_EQ(TopCount(), 2);
    CFurnitureTree *tree = form->FurnitureTree();
    CFurnitureNode *left = tree->GetFirst(), *right = left ? left->GetNext() : nullptr;
    for (auto [n, x] : {std::pair{left, leftX}, std::pair{right, rightX}}) {
        if (!n) continue;
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        n->GetAbout()->AddCarriedBox(lo, hi);
        D3DMATRIX m = n->GetAbout()->m_mLocal;
        m(3, 0) += x - lo.x;
        m(3, 2) -= lo.z;
        tree->SetNodeMatrix(n, m);
        tree->ApplyMatrix(n, nullptr);
    }
    tree->DeselectAll();
    form->D3DApp()->Render();
    return {left, right};
}
