// Texture names of project files reach files through the program's texture index only, and only
// regular files are loaded.
#include "engine/TextureManager.h"
#include "framework/Paths.h"
#include "mainwindow/TextureLookup.h"
#include "editing/SceneQueries.h"
#include "scene/FurnitureTree.h"
#include "startup/TextureIndex.h"
#include "../framework/NonRegularFiles.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_texture_lookup {
// The program folder and the path resolver are state shared by the process, while the files live
// in a temporary folder. Each test sets the resolver it needs.
class TextureLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        // The program folder sits one level below Root, so outside is its neighbour:
        // ../outside/secret.bmp reaches the picture from data, ../../outside/secret.bmp from
        // data/Textures.
        Paths::SetProgramFolder(Root.path() + QStringLiteral("/data"));
        QDir().mkpath(Paths::Join(QStringLiteral("\\Textures")));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(Paths::Join(QStringLiteral("\\Textures\\oak.bmp")), "BMP"));
        // The file that a path in a project must never reach.
        QDir().mkpath(Root.path() + QStringLiteral("/outside"));
        ASSERT_TRUE(picture.save(Root.path() + QStringLiteral("/outside/secret.bmp"), "BMP"));
        // Scanned last: the index can find oak.bmp only once the folder is set and the picture
        // saved.
        TextureIndex().ScanTextures();
    }
    void TearDown() override
    {
        Paths::SetProgramFolder(QString());
    }
    QTemporaryDir Root;
    CFurnitureTree Tree;
};

TEST_F(TextureLookup, InstalledIndexAnswersEveryLookup)
{
    InstallTextureIndex();
    const QString oak = Paths::Join(QStringLiteral("\\Textures\\oak.bmp"));
    // The name is asked in capitals and the path comes back in the spelling on disk.
    EXPECT_EQ(TextureManager::FindTexturePath(QStringLiteral("OAK.BMP")), oak);
    EXPECT_EQ(TextureManager::CreateTexture(QStringLiteral("Oak.bmp"), nullptr), S_OK);
    EXPECT_EQ(TextureManager::ReleaseTexture(QStringLiteral("Oak.bmp"), nullptr), S_OK);
    for (const char *name : {"..\\..\\outside\\secret.bmp", "../outside/secret.bmp", "..\\outside\\secret.bmp"}) {
        EXPECT_EQ(TextureManager::FindTexturePath(QString::fromLatin1(name)), QStringLiteral("-1")) << name;
        EXPECT_NE(TextureManager::CreateTexture(QString::fromLatin1(name), nullptr), S_OK) << name;
    }
}

// Without the index installed the engine looks in the "Textures" folder itself: a path must not
// lead it out of there either.
TEST_F(TextureLookup, EnginesOwnLookupStaysInTheTextureFolder)
{
    // The resolver outlives a test, so one installed earlier has to be removed here.
    TextureManager::SetPathResolver(nullptr);  // back to the engine's own look-up
    EXPECT_EQ(TextureManager::CreateTexture(QStringLiteral("oak.bmp"), nullptr), S_OK);
    EXPECT_EQ(TextureManager::ReleaseTexture(QStringLiteral("oak.bmp"), nullptr), S_OK);
    for (const char *name : {"..\\outside\\secret.bmp", "../outside/secret.bmp", "..\\..\\outside\\secret.bmp"})
        EXPECT_NE(TextureManager::CreateTexture(QString::fromLatin1(name), nullptr), S_OK) << name;
}

TEST_F(TextureLookup, LoaderOpensRegularFilesOnly)
{
    TFifo fifo(Root.path() + QStringLiteral("/pipe.jpg"));
    ASSERT_TRUE(fifo.Made);
    // Every name now leads to the pipe, which leaves the kind of file as the thing tested. The
    // lambda holds fifo by reference, so it must be replaced before fifo is destroyed.
    TextureManager::SetPathResolver([&](const QString &) { return fifo.Path; });
    HRESULT result = S_OK;
    // Opening a pipe that has no writer can block for good, hence the time limit. As result starts
    // as S_OK, a call that never sets it fails below.
    EXPECT_TRUE(fifo.FinishesInTime([&] { result = TextureManager::CreateTexture(QStringLiteral("pipe.jpg"), nullptr); }));
    EXPECT_NE(result, S_OK);
    // /dev/zero has no end, so a loader reading up to the end would never return.
    TextureManager::SetPathResolver([](const QString &) { return QStringLiteral("/dev/zero"); });
    EXPECT_NE(TextureManager::CreateTexture(QStringLiteral("zero.jpg"), nullptr), S_OK);
    TextureManager::SetPathResolver(nullptr);
}

} // namespace test_texture_lookup
