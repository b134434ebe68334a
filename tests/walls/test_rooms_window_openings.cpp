// Windows, doors and products of the objects catalogue put into the walls of a room drawn in the
// real main window.
#include "RoomsWindowFixture.h"

// Windows and doors of the objects catalogue: the room tool buttons put the catalogue's first
// window and door into walls, a window pressed in the browser goes into a wall too; their
// models keep the catalogue's looks through undo, redo, saving and opening again.
TEST_F(RoomsWindow, CatalogueWindowsAndDoorsGoIntoWalls)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    Objects::TFrameObjectsFolderTree *browser = nullptr;
    ASSERT_NO_FATAL_FAILURE(ObjectsAndARoom(browser));
    const QByteArray bare = Plan();

    // The window button: the browser shows the windows, the first one waits for its wall.
    Command("BtnRoomWindows")->trigger();
    EXPECT_TRUE(form->findChild<QDockWidget *>(QStringLiteral("ObjectsCatalogueDock"))->isVisible());
    EXPECT_EQ(browser->BookmarkSection, QStringLiteral("Окна"));
    ASSERT_EQ(List().openings.size(), 1u);
    EXPECT_EQ(List().openings[0]->ProductName, QStringLiteral("Окно 600x1400"));
    LookFromAbove();
    Hover(1.95f, 0.12f);
    Hover(2.0f, 0.12f);
    Click(2.0f, 0.12f);
    PlaceOpening("BtnRoomDoors", 3.88f, 1.5f);
    ASSERT_EQ(List().openings.size(), 2u);
    // Escape after the door went in leaves both placed openings their models.
    const auto modelsShown = [&](int line) {
        QApplication::processEvents();
        for (const auto &o : List().openings) {
            CFurnitureNode *model = form->FurnitureTree()->FindNodeByKey(int32_t(o->NodeKey));
            EXPECT_TRUE(model && !GroupLooks(int32_t(o->NodeKey)).empty()) << o->ProductName.toStdString() << " key " << o->NodeKey << " model " << (model != nullptr) << " line " << line;
        }
    };
    modelsShown(__LINE__);
    QTest::keyClick(form->DrawPanel(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(List().openings.size(), 2u);
    modelsShown(__LINE__);
    // A second door waiting over the same wall, given up with Escape: the first keeps its model.
    Command("BtnRoomDoors")->trigger();
    Hover(3.88f, 2.2f);
    Hover(3.88f, 2.3f);
    QTest::keyClick(form->DrawPanel(), Qt::Key_Escape);
    QApplication::processEvents();
    for (const auto &o : List().openings) EXPECT_FALSE(o->Pending);
    modelsShown(__LINE__);
    std::erase_if(List().openings, [](const auto &o) { return o->Pending; });
    ASSERT_EQ(List().openings.size(), 2u);

    // A window pressed in the browser goes into a wall in the rooms mode.
    browser->RestoreBookmark(QStringLiteral("Окна"));
    PressInBrowser(browser, QStringLiteral("Окно 1500x1400"));
    EXPECT_TRUE(Command("BtnRoom")->isChecked());
    LookFromAbove();
    Hover(1.95f, 2.88f);
    Hover(2.0f, 2.88f);
    Click(2.0f, 2.88f);
    EXPECT_TRUE(Command("BtnRoom")->isChecked());
    ASSERT_EQ(List().openings.size(), 3u);

    struct TExpected {
        int Kind;
        float Width, Height, Sill;
        const char *Product;
    } expected[] = {{1, 0.6f, 1.4f, 0.85f, "Окно 600x1400"}, {2, 0.8f, 2.0f, 0, "Дверь 800"}, {1, 1.5f, 1.4f, 0.85f, "Окно 1500x1400"}};
    std::vector<std::vector<std::string>> looks;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CHole2D &o = *List().openings[std::size_t(i)];
        EXPECT_FALSE(o.Pending);
        EXPECT_GE(o.WallIndex, 0);
        EXPECT_EQ(o.Kind, expected[i].Kind);
        EXPECT_NEAR(o.Width, expected[i].Width, 1e-4);
        EXPECT_NEAR(o.GetHeight(), expected[i].Height, 1e-4);
        EXPECT_NEAR(o.FloorHeight, expected[i].Sill, 1e-4);
        EXPECT_EQ(o.ProductName, QString::fromUtf8(expected[i].Product));
        looks.push_back(GroupLooks(int32_t(o.NodeKey)));
        ASSERT_FALSE(looks.back().empty());
        // The catalogue's model: its frame in the catalogue's white, not a stand-in's material.
        ASSERT_TRUE(o.Model);
        const int frame = FindBoxPart(o.Model.get());
        ASSERT_GE(frame, 0);
        EXPECT_EQ(o.Model->parts[std::size_t(frame)].materials[0].name, QStringLiteral("Белый"));
        EXPECT_EQ(looks.back()[0], " 0.957 0.957 0.949");
    }
    const std::vector<HoleInfo> lines = form->Rooms()->OpeningFrame()->CollectHoleInfo();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].Kind, QStringLiteral("Дверь"));
    EXPECT_EQ(lines[1].Product, QStringLiteral("Дверь 800"));
    EXPECT_EQ(lines[1].Thickness, QStringLiteral("240"));
    // Windows and doors stay out of product lists.
    for (const auto &o : List().openings)
        EXPECT_TRUE(form->Rooms()->OpeningFrame()->IsOpeningModel(form->FurnitureTree()->FindNodeByKey(int32_t(o->NodeKey))));
    Perspective({-2.5f, 4, -4}, QStringLiteral("walls7-catalogue-openings.png"));

    // Undo every opening and the walls, redo all.
    const QByteArray last = Plan();
    int steps = 0;
    while (UndoRedo::CanUndo() && steps < 100) {
        ASSERT_TRUE(UndoRedo::Undo());
        if (++steps == 3) { EXPECT_EQ(Plan(), bare); }
    }
    EXPECT_TRUE(List().openings.empty());
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Plan(), last);
    ASSERT_EQ(List().openings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(GroupLooks(int32_t(List().openings[i]->NodeKey)), looks[i]) << i;
        EXPECT_EQ(List().openings[i]->ProductName, QString::fromUtf8(expected[i].Product)) << i;
    }
    // Saved and opened again.
    const QString file = dir.filePath(QStringLiteral("openings.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Plan(), last);
    ASSERT_EQ(List().openings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(GroupLooks(int32_t(List().openings[i]->NodeKey)), looks[i]) << i;
    Perspective({-2.5f, 4, -4}, QStringLiteral("walls7-reopened.png"));

    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The browser lets go of the catalogue's tables with the window.
    form.reset();
    Objects::CloseObjectDatabases();
    Catalogue::CloseCatalogueDatabases();
}

// A product pressed in the catalogue, then a click on a wall: a window goes into that wall,
// seen from above or in perspective, with or without a move of the mouse before the click; an
// ordinary product is put in where the click falls. The wall is never selected instead.
TEST_F(RoomsWindow, AProductPressedInTheCatalogueThenAClickOnAWallPlacesIt)
{
    Objects::TFrameObjectsFolderTree *browser = nullptr;
    ASSERT_NO_FATAL_FAILURE(ObjectsAndARoom(browser));
    const int near = List().FindWallAtPoint({2.0f, 0.12f});
    ASSERT_GE(near, 0);
    const auto wallSelected = [&] {
        for (int i = 0; i < List().GetWallCount(); ++i)
            if (List().IsWallSelected(i)) return true;
        return false;
    };
    // Inside the room looking at the near wall (plan y 0 to 0.24, its face at scene z 0.24).
    const auto lookAtNearWall = [&] {
        form->ViewCamera(0)->SetViewAndProjection(0, {2, 1.6f, 2.5f}, {2, 0.4f, 0}, {0, 1, 0}, 0.1f, 1000);
        App().SetViewRenderMode(0, 0);
        App().Render();
    };
    const struct {
        bool Top;
        int Moves;
        float X;
    } cases[] = {{true, 0, 1.4f}, {true, 2, 2.6f}, {false, 0, 1.4f}, {false, 2, 2.6f}};
    browser->RestoreBookmark(QStringLiteral("Окна"));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Top ? "top" : "perspective") << ", moves " << c.Moves);
        if (c.Top) LookFromAbove();
        else lookAtNearWall();
        const QPoint at = c.Top ? Pixel(c.X, 0.12f) : ScenePixel({c.X, 1.2f, 0.24f});
        PressInBrowser(browser, QStringLiteral("Окно 600x1400"));
        for (int i = c.Moves; i > 0; --i) Send(QEvent::MouseMove, at - QPoint(4 * i, 0), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(List().openings.size(), 1u);
        const CHole2D &o = *List().openings.back();
        EXPECT_FALSE(o.Pending);
        EXPECT_EQ(o.WallIndex, near);
        EXPECT_EQ(o.ProductName, QStringLiteral("Окно 600x1400"));
        EXPECT_NEAR(o.Offset + o.Width / 2, c.X, 0.45f);
        EXPECT_FALSE(wallSelected());
        EXPECT_FALSE(browser->PendingProduct);
        if (!c.Top) Shot(QStringLiteral("walls-window-clicked-in-perspective.png"));
        // One undo step takes it out again.
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_TRUE(List().openings.empty());
    }
    EXPECT_TRUE(Command("BtnRoom")->isChecked());

    // A base unit pressed with the rooms mode on, then a click on the floor before the wall.
    lookAtNearWall();
    browser->SetRoot(0);
    browser->FrameABaseFolderTree1->SelectRow(Objects::ObjectDatabases()->DBTableObjectCatalogue->FindByKey([&] {
        for (auto *f : Objects::ObjectDatabases()->DBTableObjectCatalogue->Rows)
            if (f->GetName() == QStringLiteral("Кухня - нижние модули")) return f->Index;
        return int32_t(-1);
    }()));
    PressInBrowser(browser, QStringLiteral("Стол-тумба 600"));
    const QPoint at = ScenePixel({2, 0, 1.0f});
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(browser->PendingProduct);
    CFurnitureNode *unit = nullptr;
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout()->m_Product.article == QStringLiteral("НМ600")) unit = n;
    ASSERT_TRUE(unit);
    EXPECT_NE(GetMouseMode(), MOUSE_MODE_PLACE);
    D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
    unit->GetAbout()->AddCarriedBox(lo, hi);
    EXPECT_NEAR((lo.x + hi.x) / 2, 2, 0.5f);
    EXPECT_NEAR((lo.z + hi.z) / 2, 1.0f, 0.6f);
    EXPECT_FALSE(wallSelected());
    EXPECT_FALSE(form->FurnitureTree()->IsSelected(form->FurnitureTree()->FindNodeByKey(List().wallsNodeKey)));
    Shot(QStringLiteral("walls-unit-clicked-in.png"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    form.reset();
    Objects::CloseObjectDatabases();
}
