#include "catalogue/DecorFromPicture.h"

#include "catalogue/MaterialFolders.h"
#include "catalogue/Tables.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace Catalogue {

namespace {
// base, else base_n for the counter's next values, the first no row of the table carries.
template <class Table> QString FreeName(Table &table, const QString &base, int &counter)
{
    if (!table.FindByName(base)) return base;
    for (;;) {
        const QString name = base + QLatin1Char('_') + QString::number(++counter);
        if (!table.FindByName(name)) return name;
    }
}
} // namespace

TDBRowWallMaterial *MakeDecorFromPicture(TCatalogueTables &tables, const QString &file)
{
    NK_CHECK_TEXT(tables.TableMaterials && tables.TableWallMaterials, "TableWallMaterials");
    QFile f(file);
    QByteArray bytes;
    if (Paths::OpenRegularFile(f, file)) bytes = f.readAll();
    QImage picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes))
        throw NkError(TranslateText(QStringLiteral("Не удалось прочитать картинку")));
    const QString texture = KeepTexturePicture(file, bytes);
    const QString base = QFileInfo(file).completeBaseName();

    int counter = 0;
    TDBRowMaterial *render = tables.TableMaterials->NewRow(nullptr);
    render->SetName(FreeName(*tables.TableMaterials, base, counter));
    render->IsTexture = true;
    render->SetTexture(texture);
    render->IsModified = true;
    render->Post();
    // The decor's name goes on from the render material's counter (oak_1, then oak_2).
    const QString decorName = FreeName(*tables.TableWallMaterials, base, counter);
    TDBRowWallMaterial *decor = tables.TableWallMaterials->NewRow(nullptr);
    const QString own = decor->Color;
    decor->SetColor(render->GetName());
    decor->SetName(decorName);
    decor->SetParentIndex(0);
    decor->IsModified = true;
    decor->Post();
    // A decor row is made with a render material of its own: this one names the picture's.
    if (own != render->GetName())
        if (TDBRowMaterial *spare = tables.TableMaterials->FindByName(own)) tables.TableMaterials->Delete(spare);
    return decor;
}

} // namespace Catalogue
