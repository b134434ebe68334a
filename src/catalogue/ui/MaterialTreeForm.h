#pragma once
// "Каталог материалов": the form over the render-material catalogue. No command opens it; the
// program keeps one instance for its placeholder picture, its picture dialog's start folder and
// the look-ups it stands for (a material by name, whether a name is taken, cached pictures),
// which it answers through the catalogue's one look-up instance.
#include "startup/ui/NkForm.h"

class ElemMat;
class QFileDialog;
class QImage;

namespace Catalogue {

class TMaterialTreeForm : public TNkForm {
    Q_OBJECT
public:
    explicit TMaterialTreeForm(QWidget *parent = nullptr);
    bool LoadMaterialByName(const QString &name, ElemMat &element, bool withPreview);
    bool MaterialExists(const QString &name);
    bool LoadCachedPicture(const QString &path, QImage &picture);

    // Starts in the program's texture folder; several files may be chosen.
    QFileDialog *OpenPictureDialog;
    // Edge of the list's preview pictures.
    int FPreviewSize = 64;
};

}
