// Pictures of material rows, as the choosers and the covering frames show them.
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "startup/TextureIndex.h"

#include <QPainter>
#include <algorithm>

namespace Catalogue {

namespace {
// Rounds to the nearest step after clamping: 0.5 gives 127.5 + 0.5, so 128, and 1.2 gives 255.
int Channel(double v) { return int(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

// A null owner, or one of another table type, fails the cast and gives null, which RenderPreview
// accepts.
template <class Table> TCatalogueTables *LinkedTables(TDBATableBase *owner)
{
    auto *table = dynamic_cast<Table *>(owner);
    return table ? table->Tables : nullptr;
}

// Edge and wall rows name a render material by their colour field, and the picture is that
// material's own. With no tables, an empty name or no such row, the unknown bitmap is asked for
// and the result is 0, whether or not it loads.
int RenderPreview(TCatalogueTables *tables, const QString &name, QImage &picture)
{
    TDBRowMaterial *render = tables && tables->TableMaterials && !name.isEmpty() ? tables->TableMaterials->FindByName(name) : nullptr;
    if (render) return render->GetPreview(picture);
    LoadUnknownBitmap(picture);
    return 0;
}
} // namespace

QImage UnknownPicture(QSize size)
{
    QImage picture;
    if (!LoadUnknownBitmap(picture) || picture.isNull()) {
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(Qt::lightGray);
        QPainter p(&picture);
        // The outline reaches one pixel beyond the given width and height, hence the - 1 to keep
        // it inside the picture.
        p.drawRect(0, 0, size.width() - 1, size.height() - 1);
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("?"));
    }
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Returns 1 on both paths: a texture that is missing or unreadable falls back to a swatch of the
// diffuse colour. A texture keeps its own size while the swatch is 64 x 64, so callers must do
// their own scaling.
int TDBRowMaterial::GetPreview(QImage &picture)
{
    if (IsTexture && !TextureFile.isEmpty()) {
        // Texture names come from the catalogue: only the texture index turns them into files.
        const QString path = TextureIndex().FindTexturePath(TextureFile);
        QImage texture;
        if (path != QLatin1String("-1") && texture.load(path) && !texture.isNull()) {
            picture = texture;
            return 1;
        }
    }
    QImage swatch(64, 64, QImage::Format_RGB32);
    swatch.fill(QColor(Channel(Diffuse[0]), Channel(Diffuse[1]), Channel(Diffuse[2])));
    picture = swatch;
    return 1;
}

int TDBRowEdgeMaterial::GetPreview(QImage &picture)
{
    return RenderPreview(LinkedTables<TDBTableEdgeMaterial>(Owner), FrontColor, picture);
}

int TDBRowWallMaterial::GetPreview(QImage &picture)
{
    return RenderPreview(LinkedTables<TDBTableWallsMaterial>(Owner), Color, picture);
}

} // namespace Catalogue
