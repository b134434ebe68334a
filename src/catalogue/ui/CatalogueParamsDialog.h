#pragma once
// "Параметры каталога": a catalogue's name, picture and type (0 objects, 1 openings, 2 windows,
// 3 doors, 4 long items). Reached by no command; the picture shows fitted without distortion.
#include "startup/ui/NkForm.h"

#include <QImage>
#include <functional>

class QButtonGroup;
class QFileDialog;
class QPushButton;
class QLabel;
class QLineEdit;

namespace Catalogue {

// Where a picture of `picture` size is drawn in a W x H canvas: full height when the canvas is
// wider in proportion, full width when narrower, the whole canvas when alike; centred.
QRect FittedPictureRect(QSize picture, int width, int height);
// The canvas filled with the background, the picture stretched into its fitted place.
void DrawPictureFitted(const QImage &picture, QImage &canvas, QColor background);

class Tadd_cat_dlg : public TNkForm {
    Q_OBJECT
public:
    explicit Tadd_cat_dlg(QWidget *parent = nullptr);

    QLineEdit *name_edit, *picture_edit;
    QLabel *Image1;
    QButtonGroup *RadioGroup1;
    QPushButton *OKBtn, *CancelBtn;
    // The picture chooser's dialog (bitmaps).
    QFileDialog *OpenPictureDialog1;
    int CatalogueType() const;
    const QImage &Shown() const { return FShown; }

    // The picture chooser (empty on cancel); replaceable for tests.
    std::function<QString()> ChoosePicture;
    void BitBtn1Click();
    void picture_editChange();

private:
    QImage FShown;
};

}
