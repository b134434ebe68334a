// The rooms mode in the real main window under a display: a 4 x 3 m room clicked in a top
// view, a second one by typed commands, a door and a window placed by the mouse, every step
// undone and redone, the project saved and opened again.
#include "RoomsWindowFixture.h"

TEST_F(RoomsWindow, DrawTwoRoomsPlaceOpeningsUndoRedoSaveAndOpen)
{
    std::vector<QString> plans{Shape()};
    Command("BtnRoom")->setChecked(true);
    ASSERT_TRUE(form->Rooms()->RoomMode());
    Command("BtnRoomWalls")->trigger();
    ASSERT_TRUE(List().drawing);

    // The first room by mouse: the fourth wall ends on the first one's start and closes it.
    for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) Click(p.x, p.y);
    ASSERT_EQ(List().GetWallCount(), 4);
    EXPECT_FALSE(List().drawing);
    ASSERT_EQ(List().rooms.size(), 1u);
    EXPECT_NE(List().rooms[0]->nodeKey, 0u);  // its floor object
    EXPECT_NE(List().wallsNodeKey, 0);
    plans.push_back(Shape());
    Shot(QStringLiteral("walls2-room1.png"));

    // The second room by typed commands from the first room's right corner.
    Command("BtnRoomWalls")->trigger();
    ASSERT_TRUE(List().drawing);
    Click(4.12f, -0.12f);
    for (const char *c : {"вправо 4000", "вверх 3000", "влево 4000", "вниз 3000"}) Type(QString::fromUtf8(c));
    EXPECT_EQ(List().GetWallCount(), 8);
    // The last command ends on the first typed wall's start: drawing ends, the button comes up.
    EXPECT_FALSE(List().drawing);
    EXPECT_FALSE(Command("BtnRoomWalls")->isChecked());
    EXPECT_EQ(List().rooms.size(), 2u);
    plans.push_back(Shape());

    // A door into the first room's bottom wall and a window into its top wall.
    for (auto [button, x, y] : {std::tuple("BtnRoomDoors", 1.5f, 0.12f), std::tuple("BtnRoomWindows", 2.0f, 2.88f)}) {
        Command(button)->trigger();
        Hover(x - 0.05f, y);
        Hover(x, y);
        Click(x, y);
        plans.push_back(Shape());
    }
    ASSERT_EQ(List().openings.size(), 2u);
    for (const auto &o : List().openings) EXPECT_FALSE(o->Pending);
    Shot(QStringLiteral("walls2-plan.png"));

    // The plan's objects are visible scene meshes of the document's tree.
    {
        CFurnitureTree &tree = *form->FurnitureTree();
        CFurnitureNode *walls = tree.FindNodeByKey(List().wallsNodeKey);
        ASSERT_TRUE(walls);
        int shown = 0;
        for (CFurnitureIterator it(walls->IsChild() ? walls : walls->GetChild()); !it.Done(); it.Next()) {
            auto *mesh = AsComplexMesh(it.GetBrush()->m_pMesh);
            ASSERT_TRUE(mesh && App().IsSceneMesh(mesh));
            shown += !mesh->IsHidden;
        }
        EXPECT_GT(shown, 0);
        const CFurnitureAbout &about = *walls->GetAbout();
        std::printf("walls box %g %g %g .. %g %g %g, %d top-level nodes\n", about.m_vMin.x, about.m_vMin.y, about.m_vMin.z,
                    about.m_vMax.x, about.m_vMax.y, about.m_vMax.z, tree.Count());
    }
    // The perspective view shows walls, floors and openings.
    form->ViewCamera(0)->SetViewAndProjection(0, {-3, 7, -5}, {4, 0, 1.5f}, {0, 1, 0}, 0.1f, 1000);
    App().SetViewRenderMode(0, 0);
    Shot(QStringLiteral("walls2-perspective.png"));
    LookFromAbove();

    // Undo to the empty plan, checking the plan where each gesture began; then redo all.
    const QString shape = Shape();
    ASSERT_EQ(plans.size(), 5u);
    const std::map<int, int> undoneSteps{{1, 3}, {2, 2}, {6, 1}, {10, 0}};
    int steps = 0;
    while (UndoRedo::CanUndo() && steps < 100) {
        ASSERT_TRUE(UndoRedo::Undo());
        ++steps;
        if (auto it = undoneSteps.find(steps); it != undoneSteps.end())
            EXPECT_EQ(Shape(), plans[std::size_t(it->second)]) << "after " << steps << " undo steps";
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(List().GetWallCount(), 0);
    EXPECT_TRUE(List().openings.empty());
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(UndoRedo::Redo());
        if (auto it = undoneSteps.find(steps - i - 1); it != undoneSteps.end())
            EXPECT_EQ(Shape(), plans[std::size_t(it->second)]) << "after " << i + 1 << " redo steps";
    }
    EXPECT_EQ(Shape(), shape);

    // Saved and opened again: the same plan, built again in 3D.
    const QByteArray last = Plan();
    const QString file = dir.filePath(QStringLiteral("rooms.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    if (!ShotFolder().isEmpty()) QFile::copy(file, ShotFolder() + QStringLiteral("/rooms.3di"));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Plan(), last);
    EXPECT_NE(List().wallsNodeKey, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A room dressed from the coverings page, a door, a window and a niche turned to the other
// side; every step undone and redone; saved and opened again with its coverings.
TEST_F(RoomsWindow, CoveringsDoorWindowAndNiche)
{
    // The room button opens the coverings page.
    TRoomPropFrm *coverings = form->Rooms()->CoveringsFrame();
    Command("BtnRoom")->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(coverings->isVisible());
    Command("BtnRoomWalls")->trigger();
    for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) Click(p.x, p.y);
    ASSERT_EQ(List().rooms.size(), 1u);
    const QString room = Shape();

    // The walls' texture placement from the coverings page: the dialog applies at once.
    Command("BtnRoom")->setChecked(false);
    Command("BtnRoom")->setChecked(true);
    QApplication::processEvents();
    ASSERT_TRUE(coverings->isVisible());
    TWallTexturesParamsDlg *dialog = form->Rooms()->PlacementDialog();
    QTimer::singleShot(0, dialog, [dialog] {
        ASSERT_TRUE(dialog->isVisible());
        dialog->feSizeU->WriteValue(500);
        dialog->feSizeV->WriteValue(250);
        dialog->feAngle->WriteValue(30);
        dialog->Button1->click();
    });
    coverings->UseWallMaterialFrm3->MatParamsDlg->click();
    EXPECT_FALSE(dialog->isVisible());
    int parts = 0;
    ForEachWallPart(List(), [&](int w, int e, int k) {
        WallMaterial m;
        List().GetWallPartMaterial(w, e, k, m);
        EXPECT_NEAR(double(m.SizeU), 0.5, 1e-9);
        EXPECT_NEAR(double(m.SizeV), 0.25, 1e-9);
        EXPECT_EQ(double(m.Angle), 30);
        ++parts;
    });
    EXPECT_GE(parts, 8);

    // A door, a window and a niche 100 mm deep cut from the other side.
    TOpeningFrame *holes = form->Rooms()->OpeningFrame();
    PlaceOpening("BtnRoomDoors", 1.5f, 0.12f);
    PlaceOpening("BtnRoomWindows", 2.0f, 2.88f);
    holes->HoleCheckBox->click();
    holes->HoleRotate->click();
    EXPECT_TRUE(holes->HoleExtend->isEnabled());
    PlaceOpening("BtnRoomHoles", 3.88f, 1.2f);
    ASSERT_EQ(List().openings.size(), 3u);
    const CHole2D &door = *List().openings[0], &window = *List().openings[1], &niche = *List().openings[2];
    EXPECT_EQ(door.Kind, 2);
    EXPECT_EQ(window.Kind, 1);
    EXPECT_NEAR(window.FloorHeight, 0.8f, 1e-4);
    EXPECT_NEAR(niche.Depth, -0.1f, 1e-6);
    for (const CHole2D *o : {&door, &window}) {
        EXPECT_FALSE(o->Pending);
        EXPECT_NE(o->NodeKey, 0u);  // its model stands in the scene
        ASSERT_TRUE(o->PlacedModel);
        EXPECT_EQ(o->PlacedModel->parts[0].name, QStringLiteral("BOX"));
    }
    const QString placed = Shape();
    Shot(QStringLiteral("walls3-plan.png"));
    Perspective({-2.5f, 4, -4}, QStringLiteral("walls3-door.png"));
    Perspective({8, 4, 6}, QStringLiteral("walls3-window-niche.png"));

    // Every step undone to the empty plan, then redone.
    int steps = 0;
    while (UndoRedo::CanUndo() && steps < 100) {
        ASSERT_TRUE(UndoRedo::Undo());
        ++steps;
        if (steps == 3) EXPECT_EQ(Shape(), room);
    }
    EXPECT_EQ(steps, 7);  // four walls, three openings
    EXPECT_EQ(List().GetWallCount(), 0);
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Shape(), placed);

    const QByteArray last = Plan();
    const QString file = dir.filePath(QStringLiteral("dressed.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Plan(), last);
    WallMaterial reopened;
    List().GetWallPartMaterial(0, 1, 0, reopened);
    EXPECT_NEAR(double(reopened.SizeU), 0.5, 1e-9);
    ASSERT_EQ(List().openings.size(), 3u);
    EXPECT_NE(List().openings[0]->NodeKey, 0u);
    Perspective({-2.5f, 4, -4}, QStringLiteral("walls3-reopened.png"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Coverings chosen from the catalogue on the real window, a door and a window: saved and opened
// again, the floors, walls and the openings' models keep their looks; every step undone and
// redone.
TEST_F(RoomsWindow, CatalogueCoveringsAndModelColoursSurviveSaving)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    Catalogue::InstallMaterialLookups();
    TextureIndex().ScanTextures();
    ASSERT_TRUE(Catalogue::CatalogueDatabases());

    // The 2D planner offers neither room coverings nor the openings' material button.
    TFloorCeilPropFrm *roomPage = form->Rooms()->RoomFrame();
    TOpeningFrame *holes = form->Rooms()->OpeningFrame();
    Regime::SetRegime(&App(), Regime::Regime2DPlanner);
    EXPECT_TRUE(roomPage->GroupBox2->isHidden());
    EXPECT_TRUE(roomPage->UseWallMaterialFrm1->isHidden());
    EXPECT_TRUE(holes->materialBtn->isHidden());
    Regime::SetRegime(&App(), Regime::Regime3DPlanner);
    EXPECT_FALSE(roomPage->GroupBox2->isHidden());
    EXPECT_FALSE(holes->materialBtn->isHidden());

    Command("BtnRoom")->setChecked(true);
    Command("BtnRoomWalls")->trigger();
    for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) Click(p.x, p.y);
    ASSERT_EQ(List().rooms.size(), 1u);
    const QByteArray bare = Plan();

    // The coverings page's catalogue buttons: parquet on the floor, brick on the walls.
    Command("BtnRoom")->setChecked(false);
    Command("BtnRoom")->setChecked(true);
    QApplication::processEvents();
    TRoomPropFrm *page = form->Rooms()->CoveringsFrame();
    // A covering the catalogue does not hold opens the chooser on the folder of what is dressed.
    auto choose = [&](TUseWallMaterialFrm *frame, const QString &name, const QString &folder) {
        frame->ShowMaterial(QStringLiteral("Нет в каталоге"));
        frame->MaterialCatBtn->click();
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        ASSERT_TRUE(chooser && chooser->isVisible());
        ASSERT_TRUE(chooser->FolderTree->currentItem());
        EXPECT_EQ(chooser->FolderTree->currentItem()->text(0), folder);
        chooser->SelectMaterial(name);
        if (!ShotFolder().isEmpty()) chooser->grab().save(ShotFolder() + QStringLiteral("/walls5-chooser.png"));
        chooser->SelectButton->click();
        EXPECT_EQ(frame->ShownName(), name);
    };
    choose(page->UseWallMaterialFrm1, QStringLiteral("Паркет дуб"), QStringLiteral("Полы"));
    choose(page->UseWallMaterialFrm3, QStringLiteral("Стена кирпич"), QStringLiteral("Стены"));
    TFormDBSelWallMaterial::Existing()->CloseButton->click();
    EXPECT_EQ(List().rooms[0]->floorMaterial.Name, QStringLiteral("Паркет дуб"));
    const std::vector<std::string> floorLook = GroupLooks(int32_t(List().rooms[0]->nodeKey));
    ASSERT_FALSE(floorLook.empty());
    EXPECT_EQ(floorLook[0], "floor01.jpg 0.847 0.690 0.478");
    const std::vector<std::string> wallLook = GroupLooks(List().wallsNodeKey);
    ASSERT_FALSE(wallLook.empty());
    EXPECT_EQ(wallLook[0], "brick.jpg 0.627 0.326 0.231");
    // The default catalogue's textures are found and drawn, not only named.
    App().Render();
    for (const char *texture : {"floor01.jpg", "brick.jpg"}) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(TextureManager::GetTextureSize(QString::fromLatin1(texture), &App(), w, h), S_OK) << texture;
        EXPECT_GT(w * h, 0u) << texture;
    }

    PlaceOpening("BtnRoomDoors", 1.5f, 0.12f);
    PlaceOpening("BtnRoomWindows", 2.0f, 2.88f);
    ASSERT_EQ(List().openings.size(), 2u);
    std::vector<std::vector<std::string>> modelLooks;
    for (const auto &o : List().openings) modelLooks.push_back(GroupLooks(int32_t(o->NodeKey)));
    for (const auto &look : modelLooks) ASSERT_FALSE(look.empty());
    Perspective({-2.5f, 4, -4}, QStringLiteral("walls5-dressed.png"));

    // Undo: the openings, the two coverings, the four walls; redo all of it.
    const QByteArray last = Plan();
    int steps = 0;
    while (UndoRedo::CanUndo() && steps < 100) {
        ASSERT_TRUE(UndoRedo::Undo());
        if (++steps == 4) {
            EXPECT_EQ(Plan(), bare);
        }
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(List().GetWallCount(), 0);
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Plan(), last);
    EXPECT_EQ(GroupLooks(int32_t(List().rooms[0]->nodeKey)), floorLook);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(GroupLooks(int32_t(List().openings[i]->NodeKey)), modelLooks[i]) << i;
    // Saved and opened again.
    const QString file = dir.filePath(QStringLiteral("catalogue.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Plan(), last);
    EXPECT_EQ(GroupLooks(int32_t(List().rooms[0]->nodeKey)), floorLook);
    EXPECT_EQ(GroupLooks(List().wallsNodeKey), wallLook);
    ASSERT_EQ(List().openings.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(GroupLooks(int32_t(List().openings[i]->NodeKey)), modelLooks[i]) << i;
    Perspective({-2.5f, 4, -4}, QStringLiteral("walls5-reopened.png"));

    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    Catalogue::CloseCatalogueDatabases();
}

// Windows and doors of the objects catalogue: the room tool buttons put the catalogue's first
// window and door into walls, a window pressed in the browser goes into a wall too; their
// models keep the catalogue's looks through undo, redo, saving and opening again.
TEST_F(RoomsWindow, CatalogueWindowsAndDoorsGoIntoWalls)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    Catalogue::InstallMaterialLookups();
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
    const std::vector<HoleInfo> lines = form->Rooms()->OpeningFrame()->CollectOpeningInfo();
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
        if (++steps == 3) EXPECT_EQ(Plan(), bare);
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

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

// "Пол" of the creation page: a rectangle clicked in the top view becomes a room floor in one
// undo step and is kept by saving; without a top view the message, and the button comes up.
TEST_F(RoomsWindow, FloorButtonTurnsATopViewRectangleIntoARoom)
{
    TWallsCreateFrame *page = form->Rooms()->CreateFrame();
    QToolButton *floor = page->CreateFloorBtn;
    Regime::SetRegime(&App(), Regime::Regime2DPlanner);
    EXPECT_TRUE(floor->isHidden());
    Regime::SetRegime(&App(), Regime::Regime3DPlanner);
    EXPECT_FALSE(floor->isHidden());

    Command("BtnRoom")->setChecked(true);
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(floor->isVisible());
    auto press = [&] { QTest::mouseClick(floor, Qt::LeftButton, {}, floor->rect().center()); };

    App().SetViewName(0, TranslateText(QStringLiteral("Перспектива")));
    press();
    EXPECT_EQ(messages, QStringList{TranslateText(QStringLiteral("Вид сверху не активен!"))});
    EXPECT_FALSE(floor->isChecked());
    EXPECT_FALSE(form->Sketcher()->HasActiveSketch());
    messages.clear();

    App().SetViewName(0, TranslateText(QStringLiteral("Сверху")));
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    press();
    EXPECT_TRUE(floor->isChecked());
    ASSERT_TRUE(form->Sketcher()->HasActiveSketch());
    Click(0, 0);
    EXPECT_TRUE(List().rooms.empty());  // the rectangle's first corner only
    Click(4, 3);
    ASSERT_EQ(List().rooms.size(), 1u);
    EXPECT_NEAR(double(List().rooms[0]->GetArea()), 12.0, 0.1);  // clicked to the pixel
    EXPECT_FALSE(floor->isChecked());
    EXPECT_FALSE(form->Sketcher()->HasActiveSketch());
    EXPECT_TRUE(form->Rooms()->RoomMode());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_ROOMS);
    EXPECT_NE(List().rooms[0]->nodeKey, 0u);  // its floor is in the scene
    Shot(QStringLiteral("walls6-floor.png"));

    const QByteArray room = Plan();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(List().rooms.empty());
    EXPECT_FALSE(UndoRedo::CanUndo());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Plan(), room);

    const QString file = dir.filePath(QStringLiteral("floor.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Plan(), room);
    EXPECT_NE(List().rooms[0]->nodeKey, 0u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The console as the user types into it: the keys reach the combo box (its line edit gets them
// from there). Each of the README's commands builds its wall from the clicked start; without a
// start, and for what it cannot read, it says so; Escape on its open list leaves the tool on.
TEST_F(RoomsWindow, TheConsoleBuildsWhatIsTypedAndSaysWhatItCannot)
{
    Command("BtnRoom")->setChecked(true);
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(List().drawing);
    QComboBox *console = form->Rooms()->CreateFrame()->CommandsBox;
    const auto type = [&](const char *text) {
        console->setFocus();
        console->setEditText(QString());
        // Key by key to the combo box, as the window's focus gives them (Cyrillic letters carry
        // their text, not an ASCII key).
        for (const QChar ch : QString::fromUtf8(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(console, &press);
            QApplication::sendEvent(console, &release);
        }
        QTest::keyClick(console, Qt::Key_Return);
        QApplication::processEvents();
    };
    // No start point yet: nothing is built, and the user is told what to do first.
    type("вправо 4000");
    EXPECT_EQ(List().GetWallCount(), 0);
    EXPECT_EQ(messages, QStringList{TranslateText(QStringLiteral("Сначала укажите мышью начальную точку стены в виде сверху"))});
    EXPECT_TRUE(console->currentText().isEmpty());
    messages.clear();

    Click(0, 0);
    Hover(1, 0.2f);
    struct Step {
        const char *command;
        FPOINT end;
    } steps[] = {{"вправо 4000", {4, 0}}, {"вверх 1500", {4, 1.5f}}, {"длинаугол 1000 90", {4, 2.5f}}};
    for (const Step &s : steps) {
        const int before = List().GetWallCount();
        type(s.command);
        ASSERT_EQ(List().GetWallCount(), before + 1) << s.command;
        const SWall &w = *List().GetWall(before);
        EXPECT_NEAR(w.end.x - w.start.x, s.end.x - (before ? List().GetWall(before - 1)->end.x : 0), 0.01) << s.command;
        EXPECT_TRUE(console->currentText().isEmpty()) << s.command;
    }
    // "длина" goes towards the cursor.
    Hover(1, 2.5f);
    type("длина 3000");
    ASSERT_EQ(List().GetWallCount(), 4);
    EXPECT_LT(List().GetWall(3)->end.x, List().GetWall(3)->start.x);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    type("налево 100");
    EXPECT_EQ(List().GetWallCount(), 4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("налево 100")));
    Shot(QStringLiteral("walls7-console.png"));

    // Escape closes the console's open list, and only that.
    console->showPopup();
    QApplication::processEvents();
    QWidget *popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : console, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(List().drawing);
    EXPECT_TRUE(Command("BtnRoomWalls")->isChecked());
}

// The creation page's four other tools draw their walls in the real window: a parallel and a
// perpendicular wall along the picked face of a wall, a partition and a beam of their own heights.
TEST_F(RoomsWindow, TheFourWallToolsDrawTheirWalls)
{
    Command("BtnRoom")->setChecked(true);
    TWallsCreateFrame *page = form->Rooms()->CreateFrame();
    // A wall to build from, by the tool bar's wall button (which shows the page).
    Command("BtnRoomWalls")->trigger();
    QApplication::processEvents();
    for (QToolButton *b : {page->btnParallelWall, page->btnPerpendikWall, page->btnPartition, page->btnBeam})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    const auto press = [](QToolButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); };
    ASSERT_TRUE(List().drawing);
    Click(0, 0);
    Click(5, 0);
    Click(5, 0, Qt::RightButton);
    ASSERT_EQ(List().GetWallCount(), 1);
    EXPECT_FALSE(page->btnManyWalls->isChecked());

    // Parallel: the face picked, the wall drawn a metre off it along its whole guide.
    press(page->btnParallelWall);
    EXPECT_TRUE(page->btnParallelWall->isChecked());
    EXPECT_EQ(List().createMode, 1);
    // The wall lies to one side of its axis: its outer face is the one away from y = 0.
    FPOINT corners[4];
    List().GetWall(0)->rect.GetCorners(corners);
    float face = 0;
    for (const FPOINT &c : corners)
        if (std::fabs(c.y) > std::fabs(face)) face = c.y;
    ASSERT_NEAR(std::fabs(face), 0.24f, 0.01f);  // clicked to the pixel
    Click(2, face * 0.75f);  // nearer the outer face
    ASSERT_TRUE(List().busy);
    Click(1, face + std::copysign(1.0f, face));
    Hover(3, face + std::copysign(1.0f, face));
    Click(4, face + std::copysign(1.0f, face));
    ASSERT_EQ(List().GetWallCount(), 2);
    const SWall &parallel = *List().GetWall(1);
    EXPECT_NEAR(parallel.start.y, parallel.end.y, 1e-3);
    EXPECT_GT(std::fabs(parallel.start.y), 0.9f);
    EXPECT_FALSE(page->btnParallelWall->isChecked());

    // Perpendicular to the first wall's face.
    press(page->btnPerpendikWall);
    EXPECT_EQ(List().createMode, 2);
    Click(4.5f, face * 0.25f);  // nearer the inner face
    ASSERT_TRUE(List().busy);
    Click(4.5f, -face);
    Hover(4.5f, -face * 4);
    Click(4.5f, -face * 8);
    ASSERT_EQ(List().GetWallCount(), 3);
    const SWall &perpendicular = *List().GetWall(2);
    EXPECT_NEAR(perpendicular.start.x, perpendicular.end.x, 1e-3);

    // A partition and a beam: linked walls of their own heights.
    for (auto [button, kind, height, y] : {std::tuple{page->btnPartition, 1, 1.2f, 3.0f}, std::tuple{page->btnBeam, 2, 0.3f, 4.0f}}) {
        press(button);
        ASSERT_TRUE(List().drawing);
        EXPECT_TRUE(button->isChecked());
        page->startWallHeight->setText(QString::number(int(height * 1000)));
        page->startWallHeightChange();
        const int before = List().GetWallCount();
        Click(0, y);
        Click(3, y);
        Click(3, y, Qt::RightButton);
        ASSERT_EQ(List().GetWallCount(), before + 1);
        EXPECT_EQ(List().GetWall(before)->kind, kind);
        EXPECT_NEAR(List().GetWall(before)->height, height, 1e-4);
        EXPECT_FALSE(button->isChecked());
    }
    EXPECT_NEAR(List().GetHeight(), 2.8f, 1e-4);  // ordinary walls keep theirs
    Shot(QStringLiteral("walls8-tools.png"));
    Perspective({-4, 6, -6}, QStringLiteral("walls8-tools-3d.png"));
    // Each tool's wall is one undo step.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(List().GetWallCount(), 1);
}
