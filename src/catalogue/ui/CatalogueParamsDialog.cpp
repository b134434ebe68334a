/*
 * Asks for a catalogue's name, picture file and type, with a preview of the picture. Choosing a
 * file only fills picture_edit; its textChanged signal then leads to picture_editChange, so typed
 * and chosen paths take the same way. The preview is painted by DrawPictureFitted into the
 * rectangle FittedPictureRect works out, and both of these can be used without the dialog.
 */
#include "catalogue/ui/CatalogueParamsDialog.h"

#include "framework/Translate.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace Catalogue {

// Centres the picture on a w by h canvas at its own proportions, scaled up or down until it
// touches two opposite sides. The right and bottom of the fitted result are edges just past the
// picture, so its size is right() - left() and bottom() - top(), not width() and height(). A 200
// by 100 picture on a 100 by 100 canvas gives dh = 50 and half = 25, hence top 25 and bottom 75.
QRect FittedPictureRect(QSize picture, int w, int h)
{
    // Keeps zero sizes out of the divisions below. This rectangle is built from a width and
    // height, so its right() is w - 1 rather than w.
    if (picture.isEmpty() || w <= 0 || h <= 0) return QRect(0, 0, w, h);
    const double canvasRatio = double(w) / h, pictureRatio = double(picture.width()) / picture.height();
    if (canvasRatio > pictureRatio) {
        const double dw = double(picture.width()) * h / picture.height();
        // Half the width is cut to whole pixels and used on both sides, so the drawn width is
        // even: dw = 33.3 gives half = 16 and a width of 32.
        const int half = int(std::trunc(dw * 0.5));
        return QRect(QPoint(w / 2 - half, 0), QPoint(half + w / 2, h));
    }
    if (canvasRatio < pictureRatio) {
        const double dh = double(picture.height()) * w / picture.width();
        const int half = int(std::trunc(dh * 0.5));
        return QRect(QPoint(0, h / 2 - half), QPoint(w, half + h / 2));
    }
    return QRect(QPoint(0, 0), QPoint(w, h));
}

void DrawPictureFitted(const QImage &picture, QImage &canvas, QColor background)
{
    // Filled first, because the strips beside a picture of other proportions are not painted
    // afterwards.
    canvas.fill(background);
    const QRect r = FittedPictureRect(picture.size(), canvas.width(), canvas.height());
    QPainter p(&canvas);
    // The rectangle's right and bottom are exclusive edges.
    p.drawImage(QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()), picture);
}

Tadd_cat_dlg::Tadd_cat_dlg(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("add_cat_dlg"));
    setWindowTitle(TranslateText(QStringLiteral("Параметры каталога")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    name_edit = new QLineEdit(this);
    picture_edit = new QLineEdit(this);
    form->addRow(TranslateText(QStringLiteral("Название")), name_edit);
    form->addRow(TranslateText(QStringLiteral("Изображение")), picture_edit);
    layout->addLayout(form);
    auto *find = new QPushButton(TranslateText(QStringLiteral("Найти...")), this);
    layout->addWidget(find);
    Image1 = new QLabel(this);
    Image1->setFixedSize(100, 100);
    layout->addWidget(Image1);
    auto *group = new QGroupBox(TranslateText(QStringLiteral("Тип каталога")), this);
    auto *types = new QVBoxLayout(group);
    RadioGroup1 = new QButtonGroup(this);
    // The ids run from 0 to 4 in the order of the captions, and CatalogueType returns them;
    // reordering the list changes what its callers get.
    int id = 0;
    for (const char *item : {"с объектами", "с проемами", "с окнами", "с дверьми", "с длинномерами"}) {
        auto *button = new QRadioButton(TranslateText(QString::fromUtf8(item)), group);
        RadioGroup1->addButton(button, id++);
        types->addWidget(button);
    }
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OKBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(find, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(picture_edit, &QLineEdit::textChanged, this, [this] { picture_editChange(); });
    OpenPictureDialog1 = new QFileDialog(this);
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
    OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1->setNameFilter(QStringLiteral("Bitmaps (*.bmp)"));
    // An empty string stands for a cancelled choice, on which BitBtn1Click leaves the path as it
    // is.
    ChoosePicture = [this] {
        if (OpenPictureDialog1->exec() != QDialog::Accepted || OpenPictureDialog1->selectedFiles().isEmpty()) return QString();
        return OpenPictureDialog1->selectedFiles().first();
    };
    FinishCreate();
}

// Gives -1 while no button is checked, which is how the constructor leaves the group.
int Tadd_cat_dlg::CatalogueType() const { return RadioGroup1->checkedId(); }

void Tadd_cat_dlg::BitBtn1Click()
{
    const QString file = ChoosePicture ? ChoosePicture() : QString();
    if (!file.isEmpty()) picture_edit->setText(file);
}

void Tadd_cat_dlg::picture_editChange()
{
    // Runs on every change of the text, so a half-typed path usually loads as a null image.
    const QImage picture(picture_edit->text());
    if (picture.isNull()) return; // the picture shown stays
    QImage canvas(Image1->size(), QImage::Format_RGB32);
    DrawPictureFitted(picture, canvas, palette().color(QPalette::Button));
    FShown = canvas;
    Image1->setPixmap(QPixmap::fromImage(canvas));
}

}
