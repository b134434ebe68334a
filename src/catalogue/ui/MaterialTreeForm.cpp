#include "catalogue/ui/MaterialTreeForm.h"

#include "catalogue/MaterialLookup.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "startup/Translation.h"

#include <QDir>
#include <QFileDialog>

namespace Catalogue {

TMaterialTreeForm::TMaterialTreeForm(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("MaterialTreeForm"));
    setWindowTitle(NkText("Каталог материалов"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumSize(300, 300);
    OpenPictureDialog = new QFileDialog(this);
    OpenPictureDialog->setObjectName(QStringLiteral("OpenPictureDialog"));
    OpenPictureDialog->setDirectory(QDir(Paths::ProgramFolder()).filePath(QStringLiteral("Textures")));
    OpenPictureDialog->setFileMode(QFileDialog::ExistingFiles);
    OpenPictureDialog->setNameFilters({QStringLiteral("All (*.*)"), QStringLiteral("Bitmaps (*.bmp)")});
    FinishCreate();
}

bool TMaterialTreeForm::LoadMaterialByName(const QString &name, ElemMat &element, bool withPreview)
{
    return MaterialLookup().LoadMaterialByName(name, element, withPreview);
}

bool TMaterialTreeForm::MaterialExists(const QString &name) { return MaterialLookup().MaterialExists(name); }

bool TMaterialTreeForm::LoadCachedPicture(const QString &path, QImage &picture)
{
    return MaterialLookup().LoadCachedPicture(path, picture);
}

}
