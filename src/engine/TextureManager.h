#pragma once
// Textures of the engine: a picture file loaded once per application as a chain of
// images of falling size and made into one mipmapped texture on the application's device.
// Containers are shared by name (compared without regard to case): every material group
// that uses a file asks for it, which adds a reference, and gives it back when it is
// rebuilt or removed.
#include "engine/EngineMath.h"
#include "engine/RenderDevice.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CD3DApplication;

class TextureContainer {
public:
    static constexpr uint32_t MaxLevels = 10;
    enum : uint32_t { FLAG_32BIT = 4, FLAG_16BIT = 8 };

    QString Name;
    uint32_t Width = 0, Height = 0; // of the first level; the device image's size once made
    uint32_t Stage = 0;
    uint32_t BitsPerPixel = 0;
    uint32_t Flags = 0;
    int32_t RefCount = 1;
    bool WantAlpha = true;
    std::vector<QImage> Levels; // each half the size of the one before, power-of-two sides
    std::unique_ptr<TDeviceResource> Surface; // the image on the device, none until made
    CD3DApplication *App = nullptr;

    // Makes the device image (a no-op when there is one). The application must be the
    // container's own.
    HRESULT Restore(CD3DApplication *app);
};

// The texture functions work on one process-wide list (newest first) with a last-hit cache.
namespace TextureManager {
// The full path of a texture file, or "-1" when the texture index holds no path for it.
using TPathResolver = std::function<QString(const QString &name)>;
// Default (and after an empty resolver): a bare file name under the program folder's "Textures"
// folder, found case-insensitively; a name with a path gives "-1".
void SetPathResolver(TPathResolver resolver);
// The path the resolver gives for a texture name ("-1": none).
QString FindTexturePath(const QString &name);

TextureContainer *FindTexture(const QString &name, CD3DApplication *app);
bool TextureExists(const QString &name, CD3DApplication *app);
HRESULT CreateTexture(const QString &name, CD3DApplication *app, uint32_t stage = 0, uint32_t flags = 0);
HRESULT RestoreTexture(const QString &name, CD3DApplication *app);
HRESULT ReleaseTexture(const QString &name, CD3DApplication *app);
TDeviceResource *GetTextureSurface(const QString &name, CD3DApplication *app);
HRESULT GetTextureSize(const QString &name, CD3DApplication *app, uint32_t &width, uint32_t &height);
// The first level's pixels as 0xAARRGGBB rows of Width values.
HRESULT CopyTexturePixels(const QString &name, CD3DApplication *app, std::vector<std::vector<uint32_t>> &rows);
void RestoreAllTextures(CD3DApplication *app);
void InvalidateAllTextures(CD3DApplication *app);
void ReloadAllTextures(CD3DApplication *target, CD3DApplication *source);
// Drops every container of the application (it is being destroyed).
void ForgetApplication(CD3DApplication *app);
int ContainerCount();

// The level sizes of a picture: both sides rounded up to powers of two, halved while both
// halves stay above 4, at most ten levels.
std::vector<std::pair<int, int>> LevelSizes(int pictureWidth, int pictureHeight);
// The device image size for the caps: powers of two, limited to the largest side (256
// when the device reports none).
std::pair<uint32_t, uint32_t> SurfaceSize(uint32_t width, uint32_t height, const TDeviceCaps &caps);
uint32_t NextPowerOfTwo(uint32_t v);
}

// The application's view of the list (one application's containers).
class CD3DTextureManager {
public:
    explicit CD3DTextureManager(CD3DApplication *app) : app_(app) {}
    TextureContainer *FindTexture(const QString &name) const { return TextureManager::FindTexture(name, app_); }
    HRESULT CreateTexture(const QString &name) const { return TextureManager::CreateTexture(name, app_); }
    HRESULT ReleaseTexture(const QString &name) const { return TextureManager::ReleaseTexture(name, app_); }

private:
    CD3DApplication *app_;
};
