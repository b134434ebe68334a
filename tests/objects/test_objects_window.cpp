// The objects catalogue in the running main window, driven by mouse and keys: the catalogue
// button opens the browser at its bookmark, a double click opens a folder, a pressed product
// follows the mouse into a view and is dropped, a priced cell of the variant dialog gives it
// another variant, undo takes both back, and the project keeps the object through a save and
// a reopen.
#include "TestPaths.h"
#include "ObjectsWindowFixture.h"

#include <QTreeWidget>

using namespace Objects;

namespace {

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

// A product pressed in the list and dragged with the button held onto a view follows the mouse
// there and is dropped where the button is released: one object, near that point.
TEST_F(ObjectsWindow, AProductDraggedOntoAViewIsPlacedWhereItIsDropped)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    QListWidgetItem *unit = ItemNamed(QStringLiteral("Стол-тумба 600"));
    ASSERT_TRUE(unit);
    List()->scrollToItem(unit);
    const QPoint from = List()->visualItemRect(unit).center();
    ListMouse(QEvent::MouseButtonPress, from);
    ASSERT_TRUE(Browser()->PendingProduct);
    // The list keeps the mouse while the button is down: its moves carry the view's points.
    const QPoint drop = View()->geometry().center() + QPoint(40, 20);
    const auto listMove = [&](QPoint panel, QEvent::Type type) {
        const QPoint global = form->DrawPanel()->mapToGlobal(panel);
        QMouseEvent e(type, List()->viewport()->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
    };
    for (int i = 1; i <= 4; ++i) listMove(drop - QPoint(30, 10) * (4 - i) / 4, QEvent::MouseMove);
    EXPECT_EQ(TopCount(), 1);
    listMove(drop, QEvent::MouseButtonRelease);
    ASSERT_EQ(TopCount(), 1);
    EXPECT_FALSE(Browser()->PendingProduct);
    // Where it was dropped: its box's middle shows near the release point.
    CFurnitureNode *node = form->FurnitureTree()->GetFirst();
    const QPoint shown = OnScreen(node, {0.5f, 0.5f, 0.5f});
    EXPECT_LT((shown - drop).manhattanLength(), 120) << shown.x() << ", " << shown.y();
    // The next move over the view leaves it there.
    ViewMouse(QEvent::MouseMove, drop + QPoint(60, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(OnScreen(node, {0.5f, 0.5f, 0.5f}), shown);
    Screenshot("objects-dragged-in.png");
    form->UndoMenuClick();
    EXPECT_EQ(TopCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Opened from the windows or the doors button, the browser opens the bookmarked folder inside
// the whole catalogue: the tree holds every folder with that one current, and "↑" climbs from
// it to the catalogue's top, from where any other folder opens.
TEST_F(ObjectsWindow, AnOpeningButtonOpensItsFolderWithinTheWholeCatalogue)
{
    QTreeWidget *tree = Browser()->FrameABaseFolderTree1->Tree->BaseTree;
    Command("BtnRoom")->setChecked(true);
    const struct {
        const char *Button, *Folder, *Product;
    } cases[] = {{"BtnRoomWindows", "Окна", "Окно 600x1400"}, {"BtnRoomDoors", "Двери", "Дверь 800"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Button);
        Command(c.Button)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(Browser()->isVisible());
        EXPECT_GE(tree->topLevelItemCount(), 10);
        ASSERT_TRUE(tree->currentItem());
        EXPECT_EQ(tree->currentItem()->text(0), QString::fromUtf8(c.Folder));
        EXPECT_TRUE(ItemNamed(QString::fromUtf8(c.Product)));
        Screenshot(QStringLiteral("objects-%1.png").arg(QString::fromLatin1(c.Button)));
        Browser()->btnUp->click();
        EXPECT_TRUE(ItemNamed(QString::fromUtf8(c.Folder)));
        ASSERT_TRUE(tree->currentItem());
        EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Окна и двери"));
        Browser()->btnUp->click();
        EXPECT_TRUE(ItemNamed(QStringLiteral("Окна и двери")));
        OpenFolder(QStringLiteral("Кухня - нижние модули"));
        EXPECT_TRUE(ItemNamed(QStringLiteral("Стол-тумба 600")));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Products of the default catalogue show in their colours: the middle of the object's front
// in the view is lit, not black, and takes the hue of its material's name from the shipped
// materials (a sofa's beige is warm, not the model's plain white) through redo, save and reopen.
TEST_F(ObjectsWindow, DefaultProductsShowInTheirColours)
{
    // The shipped materials, looked up by name as at start-up.
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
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
        // Warm: red clearly above blue for the light the face gets (a plain white model has
        // them equal).
        if (warm) {
            EXPECT_GT(c[0] - c[2], 0.05 * c[0]) << "rgb " << c[0] << ", " << c[1] << ", " << c[2];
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
