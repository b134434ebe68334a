/*
 * Fills a small tool window with the picture and order details of a project file, keeping the old
 * contents if the file cannot be read.
 */
#include "mainwindow/ui/PreviewOpenProject.h"

#include "mainwindow/ui/OrderDialogs.h"
#include "project/OrderInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

TFormPreviewOpenProject::TFormPreviewOpenProject(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormPreviewOpenProject"));
    auto *layout = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setFixedSize(153, 153);
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1);
    SalonInfoFrm1 = new TSalonInfoFrm(this);
    // Disabled because the frame only displays here.
    SalonInfoFrm1->setEnabled(false);
    layout->addWidget(SalonInfoFrm1, 1);
    resize(567, 153);
}

bool TFormPreviewOpenProject::PreviewFile(const QString &fileName)
{
    Project::TProjectPreview preview;
    if (!Project::ReadProjectPreview(fileName, preview)) return false;
    setWindowTitle(fileName);
    QPixmap picture;
    // A 306 × 204 picture is shown at 153 × 102. Data that does not decode leaves the former
    // picture, while no data at all clears it.
    if (!preview.Picture.isEmpty() && picture.loadFromData(preview.Picture, "JPG"))
        Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else if (preview.Picture.isEmpty())
        Image1->clear();
    // A project without order information leaves what the previous one showed.
    if (preview.HasOrder) SalonInfoFrm1->SetInfo(preview.Order);
    return true;
}
