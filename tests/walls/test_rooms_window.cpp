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
        if (auto it = undoneSteps.find(steps); it != undoneSteps.end()) {
            EXPECT_EQ(Shape(), plans[std::size_t(it->second)]) << "after " << steps << " undo steps";
        }
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(List().GetWallCount(), 0);
    EXPECT_TRUE(List().openings.empty());
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(UndoRedo::Redo());
        if (auto it = undoneSteps.find(steps - i - 1); it != undoneSteps.end()) {
            EXPECT_EQ(Shape(), plans[std::size_t(it->second)]) << "after " << i + 1 << " redo steps";
        }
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
        if (steps == 3) { EXPECT_EQ(Shape(), room); }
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
    EXPECT_EQ(floorLook[0], "floor01.jpg 1.000 1.000 1.000");
    const std::vector<std::string> wallLook = GroupLooks(List().wallsNodeKey);
    ASSERT_FALSE(wallLook.empty());
    EXPECT_EQ(wallLook[0], "brick.jpg 1.000 1.000 1.000");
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

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
