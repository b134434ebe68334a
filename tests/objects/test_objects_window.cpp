// The objects catalogue in the running main window, driven by mouse and keys: the catalogue
// button opens the browser at its bookmark, a double click opens a folder, a pressed product
// follows the mouse into a view and is dropped, a priced cell of the variant dialog gives it
// another variant, undo takes both back, and the project keeps the object through a save and
// a reopen.
#include "ObjectsWindowFixture.h"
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
#include "objects/ui/PreviewFrame.h"
#include "regimes/CrownPlace.h"
#include "engine/EngineMath.h"
#include "engine/MouseModes.h"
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

using namespace Objects;

namespace {

class ObjectsWindow : public TObjectsWindowTest {
protected:
    TFrameObjectsFolderTree *Browser() { return form->findChild<TFrameObjectsFolderTree *>(); }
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
    // A double click opens the folder; the press that ends it selects nothing in the new content.
    void OpenFolder(const QString &name)
    {
        QListWidgetItem *folder = ItemNamed(name);
        ASSERT_TRUE(folder) << name.toStdString();
        List()->scrollToItem(folder);
        const QPoint at = List()->visualItemRect(folder).center();
        ListMouse(QEvent::MouseButtonPress, at);
        ListMouse(QEvent::MouseButtonRelease, at);
        ListMouse(QEvent::MouseButtonDblClick, at);
        ListMouse(QEvent::MouseButtonRelease, at);
        ListMouse(QEvent::MouseButtonPress, at);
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
    void Screenshot(const QString &name)
    {
        QApplication::processEvents();
        const QByteArray dir = qgetenv("NK3D_SCREENSHOTS");
        if (!dir.isEmpty()) form->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }

};

TEST_F(ObjectsWindow, BrowseDropPickVariantUndoSaveAndReopen)
{
    // The catalogue button opens the browser at the top of the catalogue.
    QAction *catalogue = Command("BtnRoomCatalogue");
    ASSERT_TRUE(catalogue);
    catalogue->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Browser()->isVisible());
    EXPECT_GE(List()->count(), 10);

    // A double click opens the folder; the press that ends it selects nothing in the new content.
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    EXPECT_FALSE(Browser()->PendingProduct);
    QListWidgetItem *unit = ItemNamed(QStringLiteral("Стол-тумба 600"));
    ASSERT_TRUE(unit);
    Screenshot("objects-browser.png");

    // Pressing the product arms it; the first move over a view inserts exactly one object.
    ListMouse(QEvent::MouseButtonPress, unit);
    ListMouse(QEvent::MouseButtonRelease, unit);
    ASSERT_TRUE(Browser()->PendingProduct);
    const QPoint centre = View()->geometry().center();
    ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseMove, centre + QPoint(10, 5), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 1);
    EXPECT_FALSE(Browser()->PendingProduct);
    ViewMouse(QEvent::MouseButtonPress, centre + QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
    ViewMouse(QEvent::MouseMove, centre + QPoint(40, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 1);
    CFurnitureNode *node = form->FurnitureTree()->GetFirst();
    const PRODUCTDESCRIPTION &d = node->GetAbout()->m_Product;
    EXPECT_EQ(d.article, QStringLiteral("НМ600"));
    EXPECT_EQ(d.colour, QStringLiteral("Классик/Дуб сонома/Белый"));
    EXPECT_EQ(double(d.width), 850);
    Screenshot("objects-dropped.png");

    // A priced cell of the variant dialog gives the object another variant and price.
    form->FurnitureTree()->Select(node);
    Command("BtnVariants")->trigger();
    QApplication::processEvents();
    auto *dialog = form->findChild<TFormSelectVariant *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QTableWidget *grid = dialog->sgVariant;
    ASSERT_EQ(grid->columnCount(), 2);
    ASSERT_EQ(grid->rowCount(), 3);
    const double before = double(d.price);
    ClickCell(grid, 2, 1);
    EXPECT_EQ(d.colour, QStringLiteral("Модерн/Бук/Серый"));
    EXPECT_NE(double(d.price), before);
    Screenshot("objects-variant.png");
    dialog->close();

    // Undo: first the variant, then the insertion.
    form->UndoMenuClick();
    EXPECT_EQ(form->FurnitureTree()->GetFirst()->GetAbout()->m_Product.colour, QStringLiteral("Классик/Дуб сонома/Белый"));
    form->UndoMenuClick();
    EXPECT_EQ(TopCount(), 0);
    form->RedoMenuClick();
    ASSERT_EQ(TopCount(), 1);

    // The project keeps the product's description through a save and a reopen.
    const QString file = root.filePath(QStringLiteral("room.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_EQ(TopCount(), 0);
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 1);
    EXPECT_EQ(form->FurnitureTree()->GetFirst()->GetAbout()->m_Product.article, QStringLiteral("НМ600"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Drops a product of the open folder at a view point (panel pixels).
#define DROP_AT(name, point)                                                                                        \
    do {                                                                                                            \
        PressProduct(QStringLiteral(name));                                                                         \
        ViewMouse(QEvent::MouseMove, (point), Qt::NoButton, Qt::NoButton);                                         \
        ViewMouse(QEvent::MouseMove, (point) + QPoint(1, 1), Qt::NoButton, Qt::NoButton);                          \
        ViewMouse(QEvent::MouseButtonPress, (point) + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);               \
        ViewMouse(QEvent::MouseButtonRelease, (point) + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);               \
    } while (0)

std::pair<CFurnitureNode *, CFurnitureNode *> ObjectsWindow::TwoBaseUnits(float leftX, float rightX)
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

// Products of the default catalogue show in their colours: the middle of the object's front
// in the view is lit, not black, and takes the hue of its material's name from the shipped
// materials (a sofa's beige is warm, not the model's plain white) through redo, save and reopen.
TEST_F(ObjectsWindow, DefaultProductsShowInTheirColours)
{
    // The shipped materials, looked up by name as at start-up.
    Catalogue::SeedDefaultCatalogue(QString::fromUtf8(NK3D_BUILT_CATALOGUE), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    Catalogue::InstallMaterialLookups();
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    struct CloseCatalogue {
        ~CloseCatalogue() { Catalogue::CloseCatalogueDatabases(); }
    } closeCatalogue;
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    struct Case {
        const char *folder, *product;
        bool warm; // the front's material is a warm one ("Бежевый"), else white or none
    } cases[] = {{"Кухня - нижние модули", "Стол-тумба 600", false},
                 {"Шкафы", "Шкаф платяной 1000", false},
                 {"Столы", "Стол журнальный", false},
                 {"Диваны", "Диван двухместный", true}};
    const QPoint centre = View()->geometry().center();
    // The mean colour over a small square on the middle of the front (which faces this view);
    // black (the fault this guards against) reads 0, the darkest wood about 60.
    const auto front = [&](CFurnitureNode *node, const QString &shotName) {
        form->FurnitureTree()->DeselectAll();
        form->D3DApp()->Render();
        QApplication::processEvents();
        const QImage shot = View()->grabFramebuffer();
        Screenshot(shotName);
        const QPoint at = OnScreen(node, {0.5f, 0.5f, 1}) - View()->pos();
        EXPECT_TRUE(shot.rect().adjusted(4, 4, -4, -4).contains(at));
        double r = 0, g = 0, b = 0, bright = 0;
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx, ++n) {
                const QColor p = shot.pixelColor(at + QPoint(dx, dy));
                r += p.red(), g += p.green(), b += p.blue();
                bright += std::max({p.red(), p.green(), p.blue()});
            }
        return std::array<double, 4>{r / n, g / n, b / n, bright / n};
    };
    const auto expectColour = [](const std::array<double, 4> &c, bool warm) {
        EXPECT_GT(c[3], 30) << "rgb " << c[0] << ", " << c[1] << ", " << c[2];
        if (warm) {
            EXPECT_GT(c[0] - c[2], 15) << "rgb " << c[0] << ", " << c[1] << ", " << c[2];
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.product);
        OpenFolder(QString::fromUtf8(c.folder));
        PressProduct(QString::fromUtf8(c.product));
        ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseMove, centre + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseButtonPress, centre + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(TopCount(), 1);
        const QString article = form->FurnitureTree()->GetFirst()->GetAbout()->m_Product.article;
        expectColour(front(form->FurnitureTree()->GetFirst(), QStringLiteral("objects-colours-%1.png").arg(article)), c.warm);
        if (c.warm) {
            form->UndoMenuClick();
            form->RedoMenuClick();
            ASSERT_EQ(TopCount(), 1);
            SCOPED_TRACE("redone");
            expectColour(front(form->FurnitureTree()->GetFirst(), QStringLiteral("objects-colours-redone.png")), true);
            const QString file = root.filePath(QStringLiteral("colours.3di"));
            ASSERT_TRUE(form->SaveProjectFile(file));
            form->ClearProject();
            ASSERT_TRUE(form->OpenProject(file));
            ASSERT_EQ(TopCount(), 1);
            SCOPED_TRACE("reopened");
            expectColour(front(form->FurnitureTree()->GetFirst(), QStringLiteral("objects-colours-reopened.png")), true);
            form->ClearProject();
            continue;
        }
        form->UndoMenuClick();
        ASSERT_EQ(TopCount(), 0);
        Browser()->btnUp->click();
        QApplication::processEvents();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ObjectsWindow, SinkSeatedInABaseFollowsItThroughDragUndoAndReopen)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    PressProduct(QStringLiteral("Стол-тумба 600"));
    const QPoint centre = View()->geometry().center();
    ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseMove, centre + QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, centre + QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 1);
    CFurnitureNode *base = form->FurnitureTree()->GetFirst();
    const D3DVECTOR topCentre{0.5f, 0.98f, 0.5f};

    // A sink from its folder arms the insertion: nothing is placed until a slot is clicked.
    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Мойки"));
    PressProduct(QStringLiteral("Мойка 500"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(200, 150), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 1);
    ASSERT_TRUE(form->Anchors()->Armed());
    // Empty floor is no slot: the mode stays armed.
    ViewMouse(QEvent::MouseButtonPress, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 1);
    EXPECT_TRUE(form->Anchors()->Armed());

    // The top of the base shows as a thin band in this view: the first point near its middle
    // where the slot lies under the cursor.
    const QPoint slot = NearPoint([this](QPoint p) { return form->Anchors()->FindSlot(form->D3DApp(), p.x(), p.y()).Base != nullptr; },
                                  OnScreen(base, topCentre));
    ViewMouse(QEvent::MouseMove, slot, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(form->Anchors()->Hovered());
    Screenshot("objects-slot.png");
    ViewMouse(QEvent::MouseButtonPress, slot, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, slot, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 2);
    CFurnitureNode *sink = OtherThan(base);
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    EXPECT_EQ(sink->GetAbout()->m_Product.article, QStringLiteral("МК500"));
    EXPECT_FALSE(form->Anchors()->Armed());
    // The middle of the object's box in the room, on the floor plan.
    const auto where = [](CFurnitureNode *n) {
        D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
        n->GetAbout()->AddCarriedBox(lo, hi);
        return QPointF((lo.x + hi.x) / 2, (lo.z + hi.z) / 2);
    };
    const QPointF baseAt = where(base), sinkAt = where(sink);
    Screenshot("objects-sink.png");

    // A move step of the base (one undo step, the tree telling its followers as scene editing
    // does after each step) carries the sink.
    const auto step = [this](CFurnitureNode *n, float dx, float dz) {
        CFurnitureTree *tree = form->FurnitureTree();
        D3DMATRIX m = n->GetAbout()->m_mLocal;
        m(3, 0) += dx;
        m(3, 2) += dz;
        UndoRedo::BeginAdd(2, QStringLiteral("Смещение объекта"));
        tree->SetNodeMatrix(n, m);
        tree->ApplyMatrix(n, nullptr);
        tree->OnNodeMoved.Fire(tree, n);
        UndoRedo::EndAdd(nullptr);
        form->D3DApp()->Render();
    };
    step(base, 0.5f, 0.25f);
    const QPointF moved = where(base) - baseAt;
    ASSERT_GT(std::hypot(moved.x(), moved.y()), 0.05);
    const QPointF carried = where(sink) - sinkAt;
    EXPECT_NEAR(carried.x(), moved.x(), 1e-4);
    EXPECT_NEAR(carried.y(), moved.y(), 1e-4);
    Screenshot("objects-dragged.png");

    // Undo puts both back; a second undo takes the sink away with its anchoring, redo brings both.
    form->UndoMenuClick();
    EXPECT_NEAR(where(base).x(), baseAt.x(), 1e-4);
    EXPECT_NEAR(where(sink).x(), sinkAt.x(), 1e-4);
    form->UndoMenuClick();
    ASSERT_EQ(TopCount(), 1);
    EXPECT_TRUE(form->Anchors()->Anchorings().empty());
    form->RedoMenuClick();
    ASSERT_EQ(TopCount(), 2);
    EXPECT_EQ(form->Anchors()->GetAnchorOf(OtherThan(base)->GetKey()), base->GetKey());

    // The project keeps the anchoring: after a reopen, moving the base still carries the sink.
    const QString file = root.filePath(QStringLiteral("kitchen.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_EQ(TopCount(), 0);
    EXPECT_TRUE(form->Anchors()->Anchorings().empty());
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 2);
    CFurnitureNode *base2 = nullptr, *sink2 = nullptr;
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        (n->GetAbout()->m_Product.article == QStringLiteral("МК500") ? sink2 : base2) = n;
    ASSERT_TRUE(base2 && sink2);
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink2->GetKey()), base2->GetKey());
    const QPointF sinkBefore = where(sink2);
    step(base2, 0, -0.4f);
    EXPECT_GT(std::hypot(where(sink2).x() - sinkBefore.x(), where(sink2).y() - sinkBefore.y()), 0.02);
    Screenshot("objects-reopened.png");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A sink dragged with the mouse over another slot of its base unit moves there in one undo
// step "Изменение привязки", and undo brings it back; released over a slot of another unit it
// stays in its seat (a sink changes slots within its own base only).
TEST_F(ObjectsWindow, ADraggedSinkMovesToAnotherSlotOfItsBaseInOneUndoStep)
{
    // A second sink slot on the units' tops, to the left of the catalogue's middle one and
    // later in table order (where both lie under the cursor, the later one is taken).
    TDBRowAnchor *second = ObjectDatabases()->DBTableAnchors->NewRow(nullptr);
    second->Article = QStringLiteral("НМ600");
    second->AnchorArticle = QStringLiteral("МК500");
    second->OX[0] = second->OY[1] = second->OZ[2] = 1;
    second->X = 0.1, second->Y = 0.85, second->Z = 0.28;
    second->AnchorX = 0.2, second->AnchorY = 0.2, second->AnchorZ = 0.5;
    second->Center[1] = 0.1;
    second->IsReplace = true;
    second->IsModified = true;
    second->Post();

    // Side by side, 0.2 m apart, facing the view.
    const auto [base, other] = TwoBaseUnits(-0.7f, 0.1f);
    ASSERT_TRUE(base && other);
    CFurnitureTree *tree = form->FurnitureTree();
    const QPoint centre = View()->geometry().center();

    // The sink goes into the middle slot of the first unit.
    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Мойки"));
    PressProduct(QStringLiteral("Мойка 500"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(200, 150), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(form->Anchors()->Armed());
    const QPoint slot = NearPoint([&](QPoint p) {
        const TAnchorsInfo::TSlotHit hit = form->Anchors()->FindSlot(form->D3DApp(), p.x(), p.y());
        return hit.Base == base && hit.Row != second;
    }, OnScreen(base, {0.5f, 1, 0.5f}));
    ViewMouse(QEvent::MouseMove, slot, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, slot, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, slot, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 3);
    CFurnitureNode *sink = nullptr;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (n != base && n != other) sink = n;
    ASSERT_TRUE(sink);
    ASSERT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    const D3DMATRIX seated = sink->GetAbout()->m_mWorld;

    ASSERT_TRUE(form->Anchors()->FindAnchoring(sink->GetKey()));
    // Pressed on `from`, moved in steps onto the point `to` gives once pressed, released there.
    const auto drag = [&](QPoint from, const std::function<QPoint()> &to) {
        ViewMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(tree->IsSelected(sink));
        const QPoint end = to();
        for (int i = 1; i <= 6; ++i)
            ViewMouse(QEvent::MouseMove, from + (end - from) * std::min(i, 5) / 5 + QPoint(0, i == 6), Qt::NoButton,
                      Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, end + QPoint(0, 1), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };
    // The move tool drags the pressed object.
    QAction *move = Command("BtnObjOffset");
    ASSERT_TRUE(move);
    if (!move->isChecked()) move->trigger();
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    QApplication::processEvents(); // the tool's page changes the views' size
    form->D3DApp()->Render();
    // A point of the sink that a press picks.
    const QPoint grip = NearPoint([&](QPoint p) {
        _COMPLEXMESH *picked = form->D3DApp()->PickMesh(p.x(), p.y());
        for (CFurnitureIterator it(sink); !it.Done(); it.Next())
            if (picked && it.GetBrush() && it.GetBrush()->m_pMesh == picked) return true;
        return false;
    }, OnScreen(sink, {0.5f, 0.9f, 0.5f}));
    // Over the second slot (and the pixel below it, where the release lands).
    const auto secondSlot = [&] {
        const TAnchorsInfo::TFurnitAnchored &a = *form->Anchors()->FindAnchoring(sink->GetKey());
        return NearPoint([&](QPoint p) {
            return form->Anchors()->FindReslot(form->D3DApp(), a, p.x(), p.y()).Row == second &&
                   form->Anchors()->FindReslot(form->D3DApp(), a, p.x(), p.y() + 1).Row == second;
        }, WorldToScreen(base, {0.1f, 0.95f, 0.28f}));
    };

    // Released over the second slot of its own unit: it moves there, 0.2 m to the left, in
    // one undo step (the drag itself, put back at every step, records none).
    const QString seatStep = UndoRedo::GetUndoName();
    ASSERT_NE(seatStep, QStringLiteral("Смещение объекта"));
    drag(grip, secondSlot);
    Screenshot("objects-reslot.png");
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Изменение привязки"));
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0) - 0.2f, 1e-3);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 2), seated(3, 2), 1e-3);

    // One undo brings it back to the middle slot; redo moves it again.
    form->UndoMenuClick();
    EXPECT_EQ(UndoRedo::GetUndoName(), seatStep);
    ASSERT_EQ(TopCount(), 3);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0), 1e-4);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 2), seated(3, 2), 1e-4);
    form->RedoMenuClick();
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0) - 0.2f, 1e-3);
    form->UndoMenuClick();

    // Released over a slot of the other unit, it stays in its seat on its own unit.
    drag(grip, [&] { return OnScreen(other, {0.5f, 1, 0.5f}); });
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0), 1e-4);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 2), seated(3, 2), 1e-4);
    EXPECT_EQ(UndoRedo::GetUndoName(), seatStep);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ObjectsWindow, AWorktopRunsBetweenTwoPickedUnitsInOneUndoStep)
{
    // The two units stand in a row 1.2 m apart (their boxes from x = 0 and x = 1.8).
    const auto [left, right] = TwoBaseUnits(0, 1.8f);
    ASSERT_TRUE(left && right);
    CFurnitureTree *tree = form->FurnitureTree();
    const QPoint centre = View()->geometry().center();
    const auto box = [](CFurnitureNode *n, D3DVECTOR &lo, D3DVECTOR &hi) {
        StartEmptyBox(lo, hi);
        n->GetAbout()->AddCarriedBox(lo, hi);
    };

    // A worktop arms the picking of the run's ends: nothing is placed yet.
    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Столешницы"));
    PressProduct(QStringLiteral("Столешница 1200"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 2);
    ASSERT_EQ(form->LongItems()->State(), 1);

    // A click on nothing is taken and changes nothing; one on each unit picks the ends.
    ViewMouse(QEvent::MouseButtonPress, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->LongItems()->State(), 1);
    const QPoint onRight = OnScreen(right, {0.5f, 0.5f, 1});
    ViewMouse(QEvent::MouseMove, onRight, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(form->LongItems()->Hovered());
    ViewMouse(QEvent::MouseButtonPress, onRight, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onRight, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(form->LongItems()->State(), 2);
    EXPECT_TRUE(tree->Selection().empty());
    const QPoint onLeft = OnScreen(left, {0.5f, 0.5f, 1});
    ViewMouse(QEvent::MouseMove, onLeft, Qt::NoButton, Qt::NoButton);
    Screenshot("objects-run-ends.png");
    ViewMouse(QEvent::MouseButtonPress, onLeft, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onLeft, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->LongItems()->State(), 0);

    // The list offers every long item with the chosen one checked.
    auto *dialog = form->findChild<TFormInsertVarLength *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QListWidget *list = dialog->chlstVarLengths;
    ASSERT_GE(list->count(), 6);
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
            ++checked;
            EXPECT_EQ(list->item(i)->text(), QStringLiteral("СТ1200 Столешница 1200"));
        }
    EXPECT_EQ(checked, 1);
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
        dialog->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-long-items.png"));
    dialog->btnInsert->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(TopCount(), 3);
    CFurnitureNode *top = nullptr;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (n != left && n != right) top = n;
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetAbout()->m_Product.article, QStringLiteral("СТ1200"));
    EXPECT_EQ(double(top->GetAbout()->m_Product.height), 2400);
    // From the outer side of one unit to the outer side of the other, on their tops.
    D3DVECTOR lo, hi;
    box(top, lo, hi);
    EXPECT_NEAR(lo.x, 0, 1e-3);
    EXPECT_NEAR(hi.x, 2.4, 1e-3);
    EXPECT_NEAR(lo.y, 0.85, 1e-3);
    EXPECT_NEAR(hi.z - lo.z, 0.6, 1e-3);
    Screenshot("objects-worktop.png");

    form->UndoMenuClick();
    EXPECT_EQ(TopCount(), 2);
    form->RedoMenuClick();
    EXPECT_EQ(TopCount(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ObjectsWindow, TheAnchorEditorTeachesASeatAndRefusesAMissingObject)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const QPoint centre = View()->geometry().center();
    DROP_AT("Стол-тумба 800", centre);
    // A hob seated in the unit's slot (the seating itself is tested above).
    CFurnitureNode *unit = form->FurnitureTree()->GetFirst();
    TObjectDatabases *db = ObjectDatabases();
    TDBRowObjectProduct *hob = nullptr;
    for (TDBRowObjectProduct *r : db->DBTableObjectProducts->Rows)
        if (r->Article == QStringLiteral("ВП450")) hob = r;
    ASSERT_TRUE(hob);
    TDBRowAnchor seat{Catalogue::TSchemaOnly{}};
    seat.OX[0] = seat.OY[1] = seat.OZ[2] = 1;
    seat.X = 0.4, seat.Y = 0.85, seat.Z = 0.28;
    UndoRedo::BeginAdd(1, QStringLiteral("Вставка по привязке"));
    ASSERT_TRUE(form->Anchors()->InsertByAnchor(*hob, unit, seat, {}));
    UndoRedo::EndAdd(nullptr);
    ASSERT_EQ(TopCount(), 2);
    const int rows = int(ObjectDatabases()->DBTableAnchors->Rows.size());

    Command("mmaAnchors")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TFormSelectAnchors *>();
    ASSERT_TRUE(editor && editor->isVisible());
    // One line per article; the unit's line offers the hob.
    ASSERT_EQ(editor->Frames().size(), 2u);
    const auto unitLine = [editor]() -> TFrameAnchors * {
        for (TFrameAnchors *f : editor->Frames())
            if (f->Article->text() == QStringLiteral("НМ800")) return f;
        return nullptr;
    };
    TFrameAnchors *line = unitLine();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->AnchorArticle->isEnabled());
    line->lblName->click();
    EXPECT_TRUE(line->IsSave->isChecked());
    EXPECT_TRUE(line->AnchorArticle->isEnabled());
    ASSERT_EQ(line->AnchorArticle->count(), 1);
    EXPECT_EQ(line->AnchorArticle->currentText(), QStringLiteral("ВП450"));
    EXPECT_EQ(line->edtAnchorName->text(), QStringLiteral("Варочная панель 450"));
    line->feOffsX->WriteValue(20);
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
        editor->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-anchor-editor.png"));

    // The hob leaves the room before the save: nothing is written, and the user is told.
    form->FurnitureTree()->DeselectAll();
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout()->m_Product.article == QStringLiteral("ВП450")) form->FurnitureTree()->Select(n);
    form->DeleteMenuClick();
    ASSERT_EQ(TopCount(), 1);
    editor->btnSave->click();
    QApplication::processEvents();
    EXPECT_EQ(int(ObjectDatabases()->DBTableAnchors->Rows.size()), rows);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("ВП450"))) << messages[0].toStdString();
    EXPECT_FALSE(editor->isVisible());

    // With both in the room the row is written, measured from them.
    form->UndoMenuClick();
    ASSERT_EQ(TopCount(), 2);
    Command("mmaAnchors")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(editor->Frames().size(), 2u);
    line = unitLine();
    ASSERT_TRUE(line);
    line->lblName->click();
    line->feOffsX->WriteValue(20);
    editor->btnSave->click();
    QApplication::processEvents();
    ASSERT_EQ(int(ObjectDatabases()->DBTableAnchors->Rows.size()), rows + 1);
    const TDBRowAnchor *row = ObjectDatabases()->DBTableAnchors->Rows.back();
    EXPECT_EQ(row->Article, QStringLiteral("НМ800"));
    EXPECT_EQ(row->AnchorArticle, QStringLiteral("ВП450"));
    EXPECT_NEAR(row->Offset[0], 0.02, 1e-9);
    EXPECT_NEAR(row->AnchorX, 0.45, 1e-4);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ObjectsWindow, ThePreviewMovesItsOwnCameraAndGrabsItsPicture)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    // Only the objects page can be reached.
    ASSERT_EQ(editor->pcPages->count(), 3);
    EXPECT_TRUE(editor->pcPages->isTabVisible(0));
    EXPECT_FALSE(editor->pcPages->isTabVisible(1));
    EXPECT_FALSE(editor->pcPages->isTabVisible(2));
    EXPECT_EQ(editor->pcPages->currentIndex(), 0);

    for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол обеденный 1200")) editor->FrameABaseTree1->SelectRow(r);
    QApplication::processEvents();
    TD3DPreviewFrame *preview = editor->FrameDBRowObjectProduct1->D3DPreviewFrame1;
    ASSERT_TRUE(preview->Tree() && preview->Tree()->GetFirst());
    CCamera *camera = preview->Camera();
    ASSERT_TRUE(camera);
    CCamera *documentCamera = CCamera::ActiveCamera();

    // The wheel in whole notches: 119 nothing, 240 twice nearer, -360 three times farther.
    preview->SetCameraPlace(6);
    struct {
        int Delta;
        double Factor;
    } wheel[] = {{119, 1}, {240, 1 / (1.05 * 1.05)}, {-360, 1 / (0.95 * 0.95 * 0.95)}};
    for (const auto &w : wheel) {
        const double before = camera->Distance();
        preview->FrameMouseWheel(w.Delta);
        EXPECT_NEAR(camera->Distance(), before * w.Factor, before * 1e-4) << w.Delta;
    }
    EXPECT_EQ(CCamera::ActiveCamera(), documentCamera);

    // A right drag turns the view around the model; the top view then keeps target and distance.
    preview->SetCameraPlace(5);
    const D3DVECTOR eye = camera->m_vEye;
    preview->FrameMouseDown(1, SS_RIGHT, 80, 80);
    preview->FrameMouseMove(SS_RIGHT, 120, 90);
    preview->FrameMouseUp(1, 0, 120, 90);
    EXPECT_GT(Length(camera->m_vEye - eye), 1e-3);
    // The top view looks straight down again.
    preview->SetCameraPlace(0);
    EXPECT_NEAR(camera->m_vEye.x, camera->m_vTarget.x, 1e-4);
    EXPECT_NEAR(camera->m_vEye.z, camera->m_vTarget.z, 1e-4);
    EXPECT_GT(camera->m_vEye.y, camera->m_vTarget.y);
    EXPECT_EQ(preview->CameraType->text(), QStringLiteral("Сверху"));

    // An empty scene: presses and drags leave the camera where it is.
    preview->ClearScene();
    const D3DVECTOR still = camera->m_vEye;
    preview->FrameMouseDown(1, SS_RIGHT, 80, 80);
    preview->FrameMouseMove(SS_RIGHT, 140, 100);
    preview->FrameMouseUp(1, 0, 140, 100);
    EXPECT_EQ(Length(camera->m_vEye - still), 0);

    const QImage picture = preview->GrabPicture();
    EXPECT_EQ(picture.size(), preview->size());
    editor->close();
}

TEST_F(ObjectsWindow, CatalogueEditorShowsEditsAndExportsAProduct)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    QStringList shown;
    editor->ShowMessage = [&](const QString &text) { shown << text; };
    const auto product = [](const char *name) -> TDBRowObjectProduct * {
        for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
            if (r->GetName() == QString::fromUtf8(name)) return r;
        return nullptr;
    };
    TDBRowObjectProduct *unit = product("Стол-тумба 600"), *other = product("Стол-тумба 800");
    ASSERT_TRUE(unit && other);

    // The tree's selection shows the product: its fields and its model in the preview.
    editor->FrameABaseTree1->SelectRow(unit);
    QApplication::processEvents();
    TFrameDBRowObjectProduct *p = editor->FrameDBRowObjectProduct1;
    ASSERT_EQ(p->Row(), unit);
    EXPECT_EQ(p->ProductArt->text(), QStringLiteral("НМ600"));
    EXPECT_FALSE(p->ProductArt->isEnabled());
    int32_t h = 0, w = 0, b = 0;
    unit->GetSizes(h, w, b);
    EXPECT_EQ(p->ProductWidth->value(), h);
    EXPECT_EQ(p->ProductHeight->value(), w);
    EXPECT_EQ(p->ProductDepth->value(), b);
    ASSERT_TRUE(p->D3DPreviewFrame1->Tree());
    EXPECT_TRUE(p->D3DPreviewFrame1->Tree()->GetFirst());
    EXPECT_TRUE(p->Is_loot->isChecked());
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
        editor->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-editor.png"));

    // The name goes to the product on Enter.
    p->ProductName->setText(QStringLiteral("Стол-тумба 600 Н"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    p->ProductName->setFocus();
    QApplication::sendEvent(p->ProductName, &enter);
    EXPECT_EQ(unit->GetName(), QStringLiteral("Стол-тумба 600 Н"));

    // A picked variant reaches the product with its price, or not at all.
    const QString colour = unit->Color;
    const double price = unit->Price;
    EXPECT_FALSE(p->ApplyVariant(QStringLiteral("Модерн/Бук/Серый"), QStringLiteral("по запросу")));
    EXPECT_EQ(unit->Color, colour);
    EXPECT_EQ(unit->Price, price);
    EXPECT_TRUE(p->ApplyVariant(QStringLiteral("Модерн/Бук/Серый"), QStringLiteral("1234,5")));
    EXPECT_EQ(unit->Color, QStringLiteral("Модерн/Бук/Серый"));
    EXPECT_EQ(unit->Price, 1234.5);

    // A fixed height is stored when another product is shown.
    p->Is_Fixed->click();
    p->Fixed->setValue(700);
    editor->FrameABaseTree1->SelectRow(other);
    QApplication::processEvents();
    EXPECT_EQ(unit->HeightAboveFloor, 700);
    EXPECT_EQ(p->Row(), other);

    // The export writes the shown product's model below the chosen folder.
    QTemporaryDir out;
    editor->ChooseFolder = [&] { return out.path(); };
    editor->btnExport->click();
    int models = 0;
    for (QDirIterator it(out.path(), {QStringLiteral("*.3ds")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++models;
    EXPECT_EQ(models, 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("1"))) << shown.last().toStdString();
    editor->close();
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
}


}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    PrepareOpenGLViews();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    return RUN_ALL_TESTS();
}

TEST_F(ObjectsWindow, AShippedCorniceProductStartsTheCorniceToolInsteadOfInserting)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const QPoint centre = View()->geometry().center();
    DROP_AT("Стол-тумба 600", centre);
    ASSERT_EQ(TopCount(), 1);
    CFurnitureTree *tree = form->FurnitureTree();
    CFurnitureNode *unit = tree->GetFirst();
    tree->DeselectAll();
    form->D3DApp()->Render();

    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Карнизы"));
    for (const char *name : {"Карниз прямой", "Карниз фигурный", "Планка карнизная"})
        EXPECT_TRUE(ItemNamed(QString::fromUtf8(name))) << name;
    PressProduct(QStringLiteral("Карниз фигурный"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    TCrownPlace &crown = CrownPlace();
    ASSERT_TRUE(crown.IsActive());
    EXPECT_EQ(TopCount(), 1); // the tool took the insertion over

    // The unit chosen by a click on its top; a right click lays the profile along it.
    const QPoint onTop = OnScreen(unit, {0.5f, 1, 0.5f});
    ViewMouse(QEvent::MouseMove, onTop, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, onTop, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onTop, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(crown.Chosen().size(), 1u);
    Screenshot("objects-cornice-chosen.png");
    ViewMouse(QEvent::MouseButtonPress, QPoint(4, 4) + View()->pos(), Qt::RightButton, Qt::RightButton);
    ViewMouse(QEvent::MouseButtonRelease, QPoint(4, 4) + View()->pos(), Qt::RightButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(crown.IsActive());
    int profiles = 0;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout()->m_Product.article == QStringLiteral("412")) ++profiles;
    EXPECT_GE(profiles, 3);
    EXPECT_EQ(TopCount(), 1 + profiles);
    Screenshot("objects-cornice-placed.png");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}
