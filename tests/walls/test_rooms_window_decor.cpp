// A decor made from a picture in the real main window's decor chooser dresses the walls.
#include "RoomsWindowFixture.h"

// "Создать на основе файла" on the running window: a picture becomes the walls' decor, the walls
// look different, and Ctrl+Z gives them their look back.
TEST_F(RoomsWindow, ADecorMadeFromAPictureDressesTheWallsAndCtrlZTakesItBack)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    TextureIndex().ScanTextures();
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    Command("BtnRoom")->setChecked(true);
    Command("BtnRoomWalls")->trigger();
    for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) Click(p.x, p.y);
    ASSERT_EQ(List().rooms.size(), 1u);
    Command("BtnRoom")->setChecked(false);
    Command("BtnRoom")->setChecked(true);
    QApplication::processEvents();
    TRoomPropFrm *page = form->Rooms()->CoveringsFrame();
    const std::vector<std::string> bareLook = GroupLooks(List().wallsNodeKey);
    const QByteArray bare = Plan();

    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(qRgb(230, 20, 20));
    const QString picture = dir.filePath(QStringLiteral("кирпич красный.bmp"));
    ASSERT_TRUE(red.save(picture, "BMP"));
    page->UseWallMaterialFrm3->MaterialCatBtn->click();
    TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
    ASSERT_TRUE(chooser && chooser->isVisible());
    chooser->AskPictureFile = [&](QWidget *) { return picture; };
    QTest::mouseClick(chooser->Panel2, Qt::LeftButton);
    if (!ShotFolder().isEmpty()) chooser->grab().save(ShotFolder() + QStringLiteral("/decor-from-picture-chooser.png"));
    chooser->AskPictureFile = nullptr;
    chooser->CloseButton->click();
    WallMaterial m;
    List().GetWallPartMaterial(0, 1, 0, m);
    EXPECT_EQ(m.Name, QStringLiteral("кирпич красный"));
    const std::vector<std::string> dressed = GroupLooks(List().wallsNodeKey);
    ASSERT_FALSE(dressed.empty());
    EXPECT_EQ(dressed[0].rfind("кирпич красный.bmp ", 0), 0u) << dressed[0];
    Perspective({-2.5f, 4, -4}, QStringLiteral("decor-from-picture-walls.png"));

    // The window's key filter runs the key whether or not the window is active: with other
    // tests' windows on the same X server, waiting for the activation lost the race now and then.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Plan(), bare);
    EXPECT_EQ(GroupLooks(List().wallsNodeKey), bareLook);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
