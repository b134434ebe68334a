/*
 * Loads picture files into chains of shrinking images and shares them as reference-counted
 * containers, looked up by application and name. CreateTexture resolves the path, takes the levels
 * from a small cache of recent pictures or decodes them, and lists the container without a
 * surface; Restore makes the device image later. Invalidating drops the surface but keeps the
 * levels, so a later restore needs no file. The container list, the last-hit pointer and the
 * picture cache are shared without a lock, so calls must not overlap across threads.
 */
#include "engine/TextureManager.h"

#include "engine/D3DApplication.h"
#include "framework/Error.h"
#include "framework/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <list>

namespace {
// Newest first; containers are owned here.
std::list<std::unique_ptr<TextureContainer>> &Containers()
{
    static std::list<std::unique_ptr<TextureContainer>> list;
    return list;
}
// Does not own its container: whatever destroys a container must clear this first, as Destroy and
// ForgetApplication do, or FindTexture would read freed memory.
TextureContainer *lastHit = nullptr;

QString OwnLookup(const QString &name)
{
    // Names come from project files: a path in one must not reach outside the folder.
    if (!Paths::IsBareFileName(name) || Paths::ProgramFolder().isEmpty())
        return QStringLiteral("-1");
    return Paths::FindCaseInsensitive(Paths::Join(QStringLiteral("Textures")), name);
}

TextureManager::TPathResolver &Resolver()
{
    static TextureManager::TPathResolver resolver = &OwnLookup;
    return resolver;
}

// Names mostly come back spelt as stored: an exact match needs no case folding.
bool SameName(const QString &a, const QString &b) { return a == b || a.compare(b, Qt::CaseInsensitive) == 0; }

void Destroy(TextureContainer *c)
{
    if (lastHit == c)
        lastHit = nullptr;
    Containers().remove_if([c](const auto &p) { return p.get() == c; });
}

// The pictures of the textures loaded last, kept after their containers go: a project opened
// again (or an object deleted and put back) takes its levels without decoding the file again.
// A picture is taken only for the same path and the same file bytes, so a file changed on disk,
// even within the clock's step or with its time set back, is decoded anew. Bounded in count
// and in memory; the newest first.
struct TPicture {
    QString Path;
    QByteArray Bytes; // the file as it was decoded
    std::vector<QImage> Levels;
    qsizetype Size = 0;
};
constexpr size_t KeptPictures = 8;
constexpr qsizetype KeptPictureBytes = 64 << 20;

std::list<TPicture> &Pictures()
{
    static std::list<TPicture> list;
    return list;
}

// Size counts the file's bytes plus the pixels of all levels. A 1024 x 1024 picture has 8 levels
// (1024 down to 8), about 5.3 MiB at four bytes a pixel.
void KeepPicture(const QString &path, QByteArray bytes, const std::vector<QImage> &levels)
{
    std::list<TPicture> &kept = Pictures();
    // Runs before the size test, so a path has at most one entry and its outdated one goes even
    // when the new picture is too large to keep.
    kept.remove_if([&path](const TPicture &p) { return p.Path == path; });
    qsizetype size = bytes.size();
    for (const QImage &level : levels)
        size += level.sizeInBytes();
    // An entry over the limit by itself would make the loop below empty the whole list. Past this
    // test the new front entry always fits.
    if (size > KeptPictureBytes)
        return;
    kept.push_front({path, std::move(bytes), levels, size});
    qsizetype total = 0;
    size_t count = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        total += it->Size;
        // The first entry that breaks either limit is cut together with everything older, even if
        // a smaller old one would still fit.
        if (++count > KeptPictures || total > KeptPictureBytes) {
            kept.erase(it, kept.end());
            break;
        }
    }
}

HRESULT LoadLevels(TextureContainer &c, const QString &path)
{
    QFile file;
    if (!Paths::OpenRegularFile(file, path))   // a FIFO or device would block or flood the load
        return DDERR_NOTFOUND;
    // A file too large to keep is decoded without being read first.
    const bool keep = file.size() <= KeptPictureBytes;
    QByteArray bytes = keep ? file.readAll() : QByteArray();
    for (auto it = Pictures().begin(); keep && it != Pictures().end(); ++it)
        if (it->Path == path && it->Bytes == bytes) {
            c.Levels = it->Levels;
            // Moves the entry to the front as the most recently used; splicing relinks the node
            // without copying its images.
            Pictures().splice(Pictures().begin(), Pictures(), it);
            return S_OK;
        }
    // Decoded from the file itself, as before: the reader takes the format from the file's name too.
    if (!file.seek(0))
        return DDERR_NOTFOUND;
    QImageReader reader(&file);
    QImage picture = reader.read();
    if (picture.isNull())
        return DDERR_NOTFOUND;
    // Each level is scaled from the full picture, not from the level before, so smoothing losses
    // do not add up. The aspect ratio gives way to the power-of-two sides: 300 x 200 is stretched
    // to 512 x 256.
    for (auto [w, h] : TextureManager::LevelSizes(picture.width(), picture.height())) {
        QImage level = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
        // A level that cannot be made ends the chain but keeps the larger ones; only a chain with
        // no level at all is a failure.
        if (level.isNull())
            break;
        c.Levels.push_back(std::move(level));
    }
    if (c.Levels.empty())
        return E_NOTIMPL;
    if (keep)
        KeepPicture(path, std::move(bytes), c.Levels);
    return S_OK;
}
}

namespace TextureManager {

void SetPathResolver(TPathResolver resolver) { Resolver() = resolver ? std::move(resolver) : TPathResolver(&OwnLookup); }

QString FindTexturePath(const QString &name) { return Resolver()(name); }

// 0 and 1 give 1, 300 gives 512. The second loop condition stops at the top bit: one more shift
// would make p zero and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// The first size is stored before any test, so the result is never empty. 640 x 100 gives
// 1024x128, 512x64, 256x32, 128x16 and 64x8; the next would be 32x4, and a side of 4 ends the
// chain.
std::vector<std::pair<int, int>> LevelSizes(int pictureWidth, int pictureHeight)
{
    std::vector<std::pair<int, int>> sizes;
    int w = int(NextPowerOfTwo(uint32_t(std::max(pictureWidth, 0))));
    int h = int(NextPowerOfTwo(uint32_t(std::max(pictureHeight, 0))));
    for (;;) {
        sizes.emplace_back(std::max(w, 1), std::max(h, 1));
        w /= 2;
        h /= 2;
        if (!(w > 4 && h > 4) || sizes.size() >= TextureContainer::MaxLevels)
            break;
    }
    return sizes;
}

// Each side is limited by itself, so the proportions can change: 300 x 200 becomes 512 x 256, and
// with a limit of 256 it ends as 256 x 256.
std::pair<uint32_t, uint32_t> SurfaceSize(uint32_t width, uint32_t height, const TDeviceCaps &caps)
{
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
    const uint32_t maxW = caps.MaxTextureWidth > 0 ? uint32_t(caps.MaxTextureWidth) : 256;
    const uint32_t maxH = caps.MaxTextureHeight > 0 ? uint32_t(caps.MaxTextureHeight) : 256;
    return {std::min(width, maxW), std::min(height, maxH)};
}

// Tries the last hit before walking the list. The application is part of the key, so two
// applications hold separate containers for one file. A miss leaves the last hit as it was.
TextureContainer *FindTexture(const QString &name, CD3DApplication *app)
{
    if (lastHit && lastHit->App == app && SameName(lastHit->Name, name))
        return lastHit;
    for (const auto &c : Containers())
        if (c->App == app && SameName(c->Name, name))
            return lastHit = c.get();
    return nullptr;
}

bool TextureExists(const QString &name, CD3DApplication *app) { return FindTexture(name, app) != nullptr; }

HRESULT CreateTexture(const QString &name, CD3DApplication *app, uint32_t stage, uint32_t flags)
{
    if (name.isEmpty())
        return E_INVALIDARG;
    // A container already there only gains a reference; the stage and flags of this call are
    // ignored.
    if (TextureContainer *c = FindTexture(name, app)) {
        ++c->RefCount;
        return S_OK;
    }
    const QString path = Resolver()(name);
    if (path == QLatin1String("-1"))
        return E_FAIL;
    // Owned locally until it is listed, so a failed load leaves the list untouched. It starts with
    // one reference and no surface.
    auto container = std::make_unique<TextureContainer>();
    container->Name = name;
    container->App = app;
    container->Stage = stage;
    container->Flags = flags | TextureContainer::FLAG_32BIT;
    if (LoadLevels(*container, path) != S_OK)
        return E_FAIL;
    container->Width = uint32_t(container->Levels[0].width());
    container->Height = uint32_t(container->Levels[0].height());
    container->BitsPerPixel = uint32_t(container->Levels[0].depth());
    Containers().push_front(std::move(container));
    return S_OK;
}

HRESULT RestoreTexture(const QString &name, CD3DApplication *app)
{
    TextureContainer *c = FindTexture(name, app);
    return c ? c->Restore(app) : DDERR_NOTFOUND;
}

// An unknown name also returns S_OK. When the last reference goes, the container and its surface
// are destroyed, and pointers got from FindTexture or GetTextureSurface with them.
HRESULT ReleaseTexture(const QString &name, CD3DApplication *app)
{
    if (TextureContainer *c = FindTexture(name, app))
        if (--c->RefCount <= 0)
            Destroy(c);
    return S_OK;
}

TDeviceResource *GetTextureSurface(const QString &name, CD3DApplication *app)
{
    TextureContainer *c = FindTexture(name, app);
    return c ? c->Surface.get() : nullptr;
}

HRESULT GetTextureSize(const QString &name, CD3DApplication *app, uint32_t &width, uint32_t &height)
{
    TextureContainer *c = FindTexture(name, app);
    // Before a surface exists, Width and Height are still those of the first level, not of the
    // device image, so they are not handed out.
    if (!c || !c->Surface) {
        width = height = 0;
        return E_FAIL;
    }
    width = c->Width;
    height = c->Height;
    return S_OK;
}

HRESULT CopyTexturePixels(const QString &name, CD3DApplication *app, std::vector<std::vector<uint32_t>> &rows)
{
    TextureContainer *c = FindTexture(name, app);
    if (!c || !c->Surface || c->Levels.empty())
        return E_FAIL;
    // Restore may have cut Width and Height to the device's limit while the level kept its size,
    // so a 512 x 512 level can come out here as 256 x 256.
    const QImage image = c->Levels[0].scaled(int(c->Width), int(c->Height)).convertToFormat(QImage::Format_ARGB32);
    rows.assign(c->Height, std::vector<uint32_t>(c->Width));
    for (uint32_t i = 0; i < c->Height; ++i) {
        const auto *line = reinterpret_cast<const uint32_t *>(image.constScanLine(int(i)));
        std::copy(line, line + c->Width, rows[i].begin());
    }
    return S_OK;
}

void RestoreAllTextures(CD3DApplication *app)
{
    for (const auto &c : Containers())
        if (c->App == app) {
            // Restore does nothing while a surface exists, so the old one has to go first.
            c->Surface.reset();
            c->Restore(app);
        }
}

void InvalidateAllTextures(CD3DApplication *app)
{
    for (const auto &c : Containers())
        if (c->App == app)
            c->Surface.reset();
}

void ReloadAllTextures(CD3DApplication *target, CD3DApplication *source)
{
    InvalidateAllTextures(target);
    // Collected first because the loop below adds to the same list. The pointers stay valid, as
    // nothing is removed meanwhile.
    std::vector<TextureContainer *> sources;
    for (const auto &c : Containers())
        if (c->App == source)
            sources.push_back(c.get());
    for (TextureContainer *s : sources) {
        if (TextureContainer *existing = FindTexture(s->Name, target)) {
            ++existing->RefCount;
        } else {
            // The level images are copied: the target needs no file access.
            auto copy = std::make_unique<TextureContainer>();
            copy->Name = s->Name;
            copy->App = target;
            copy->Stage = s->Stage;
            copy->Flags = s->Flags;
            copy->Levels = s->Levels;
            // Taken from the level, not from the source's Width and Height, which may be cut to
            // the source device's limit; Restore applies the target's own limit.
            copy->Width = uint32_t(s->Levels[0].width());
            copy->Height = uint32_t(s->Levels[0].height());
            copy->BitsPerPixel = s->BitsPerPixel;
            Containers().push_front(std::move(copy));
        }
        RestoreTexture(s->Name, target);
    }
}

// Removes the containers whatever their reference counts.
void ForgetApplication(CD3DApplication *app)
{
    if (lastHit && lastHit->App == app)
        lastHit = nullptr;
    Containers().remove_if([app](const auto &c) { return c->App == app; });
}

int ContainerCount() { return int(Containers().size()); }
}

HRESULT TextureContainer::Restore(CD3DApplication *app)
{
    NK_CHECK_TEXT(App == app, "m_pd3dAppRef == pApp");
    if (Surface)
        return S_OK;
    // A container without an application matches a null argument in the check above, so null still
    // has to be caught here.
    if (!app)
        return E_INVALIDARG;
    IRenderDevice *device = app->Device();
    if (!device || !device->IsOpen())
        return E_FAIL;
    auto [w, h] = TextureManager::SurfaceSize(Width, Height, device->Caps());
    // Stored before MakeTexture, which receives this container and so sees the limited size.
    Width = w;
    Height = h;
    Surface = device->MakeTexture(*this);
    return Surface ? S_OK : E_FAIL;
}
