/*
 * Turns rows of the render-material table into engine elements and decodes texture pictures
 * through a small cache. The table is asked for through a stored function at each look-up, so a
 * catalogue opened or closed later is noticed and none open reads as "not found". One lookup
 * object lives for the whole program, while each MaterialLookupsOf call makes its own and wraps it
 * in the callbacks of a TMaterialCatalogue. The cache is changed without a lock.
 */
#include "catalogue/MaterialLookup.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "startup/TextureIndex.h"

#include <QFileInfo>
#include <memory>

namespace Catalogue {

ElemMat ElemMatOf(const TDBRowMaterial &row)
{
    ElemMat element;
    element.name = row.GetName();
    element.glossiness = float(row.Glossiness);
    element.spec_level = float(row.SpecLevel);
    element.is_texture = row.IsTexture;
    element.texture = row.TextureFile;
    // Paired by position with Floats(): the 15 pointers must keep that order and number at least
    // FloatCount, or values land in the wrong field or the loop reads past the array.
    const double *values[] = {&row.Absorption[0], &row.Absorption[1], &row.Absorption[2], &row.Diffuse[0],
                              &row.Diffuse[1],    &row.Diffuse[2],    &row.Specular[0],   &row.Specular[1],
                              &row.Specular[2],   &row.Emissive[0],   &row.Emissive[1],   &row.Emissive[2],
                              &row.Transparence,  &row.Mirrored,      &row.IorBase};
    const auto fields = element.Floats();
    for (int i = 0; i < ElemMat::FloatCount; ++i) *fields[size_t(i)] = float(*values[i]);
    return element;
}

bool TMaterialLookup::LoadMaterialByName(const QString &name, ElemMat &element, bool withPreview)
{
    if (name.isEmpty()) return false;
    TDBTableMaterial *table = FTable ? FTable() : nullptr;
    const TDBRowMaterial *row = table ? table->FindByName(name) : nullptr;
    if (!row) return false;
    if (withPreview) {
        QImage picture;
        // A texture without a file on disk makes the load return false and leaves the picture
        // null, hence the placeholder here.
        if (!LoadCachedPicture(TextureIndex().FindTexturePath(row->TextureFile), picture)) picture = UnknownPicture();
        element.SetPreview(picture);
    }
    element = ElemMatOf(*row); // the preview is not assigned
    return true;
}

bool TMaterialLookup::MaterialExists(const QString &name)
{
    TDBTableMaterial *table = FTable ? FTable() : nullptr;
    return table && !name.isEmpty() && table->FindByName(name) != nullptr;
}

// Compares the path alone, so an entry whose file has since changed still counts as cached.
bool TMaterialLookup::IsCached(const QString &path) const
{
    for (const TCached &c : FPictureCache)
        if (c.Path == path) return true;
    return false;
}

bool TMaterialLookup::LoadCachedPicture(const QString &path, QImage &picture)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) return false;
    // Taken before decoding: a file rewritten during the read is stored under its older time and
    // gets read again at the next request.
    const QDateTime time = file.lastModified();
    for (auto it = FPictureCache.begin(); it != FPictureCache.end(); ++it) {
        if (it->Path != path) continue;
        if (it->Time == time) {
            picture = it->Picture;
            return true;
        }
        // Erasing invalidates the deque's iterators, so the loop must end here.
        FPictureCache.erase(it); // the file changed: read it again
        break;
    }
    QImage read(path);
    picture = read.isNull() ? UnknownPicture() : read;
    // The placeholder is cached too, so an undecodable file is not tried again until its time
    // changes.
    FPictureCache.push_back({path, time, picture});
    // A hit does not move its entry, so the oldest decode goes first: with 30 held, the 31st
    // pushes out the front one even if it was just used.
    if (FPictureCache.size() > CacheSize) FPictureCache.pop_front();
    return true;
}

QImage TMaterialLookup::UnknownPicture()
{
    // A grey square crossed in red.
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(qRgb(192, 192, 192));
    for (int i = 0; i < 32; ++i) {
        picture.setPixel(i, i, qRgb(200, 0, 0));
        picture.setPixel(31 - i, i, qRgb(200, 0, 0));
    }
    return picture;
}

TMaterialLookup &MaterialLookup()
{
    static TMaterialLookup lookup([]() -> TDBTableMaterial * {
        TCatalogueDatabases *c = CatalogueDatabases();
        return c ? c->TableMaterials : nullptr;
    });
    return lookup;
}

TMaterialCatalogue MaterialLookupsOf(std::function<TCatalogueTables *()> catalogue)
{
    // The pictures' cache is never used here: the meshes' elements carry no preview.
    auto lookup = std::make_shared<TMaterialLookup>([catalogue]() -> TDBTableMaterial * {
        TCatalogueTables *c = catalogue();
        return c ? c->TableMaterials : nullptr;
    });
    // The callbacks share ownership of the lookup, which therefore lives as long as any copy of
    // them.
    TMaterialCatalogue materials;
    materials.LoadMaterialByName = [lookup](const QString &name) -> std::optional<ElemMat> {
        ElemMat m;
        if (!lookup->LoadMaterialByName(name, m, false)) return std::nullopt;
        return m;
    };
    materials.MaterialNameExists = [lookup](const QString &name) { return lookup->MaterialExists(name); };
    // No open catalogue, an unknown decor and a decor with an empty colour all give the same empty
    // text.
    materials.DecorColour = [catalogue](const QString &name) {
        TCatalogueTables *c = catalogue();
        if (!c || !c->TableWallMaterials) return QString();
        const TDBRowWallMaterial *w = c->TableWallMaterials->FindByName(name);
        return w ? w->Color : QString();
    };
    return materials;
}

TMaterialCatalogue MaterialLookupsOf(TCatalogueTables &catalogue)
{
    return MaterialLookupsOf([&catalogue] { return &catalogue; });
}

TMaterialCatalogue ProgramMaterialLookups()
{
    return MaterialLookupsOf([]() -> TCatalogueTables * { return CatalogueDatabases(); });
}

}
