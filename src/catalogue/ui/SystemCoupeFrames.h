#pragma once
// The sliding-door system catalogue: the row editor laid out whole, the catalogue frame and its
// form "Каталог систем купе". Nothing loads a system row into them yet, so their controls do
// nothing; the form is made with the others and no command opens it.
#include "catalogue/CoupeSystem.h"
#include "startup/ui/NkForm.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class TFloatEdit;

namespace Catalogue {

class TD3DPreviewFrame;
class TFrameABaseTree;

// Makes the fitting settings frame of the rollers' page (it lives with the fittings' frames).
using TSettingsFrameMaker = std::function<QWidget *(QWidget *parent)>;

class TFrameDBRowSystemCoupe : public QWidget {
public:
    explicit TFrameDBRowSystemCoupe(QWidget *parent = nullptr, const TSettingsFrameMaker &makeSettings = {});

    // One list of parts with its add ("Загрузить из файла"), delete and insert ("Загрузить объект
    // из сцены") buttons.
    struct TPartList {
        QListWidget *List;
        QToolButton *Add, *Delete, *Insert;
    };

    QWidget *Panel1, *Panel3;
    TD3DPreviewFrame *D3DPreviewFrame1;
    QToolButton *BtnZoomOut, *BtnZoomIn, *BtnZoomArea, *BtnZoom, *BtnSlide, *BtnRotate, *BtnAlignAll, *sbOpenPicture,
        *btnSaveImage, *btnTraceImage;
    QTabWidget *pcFurniture;
    QWidget *tsGeneral, *tsGuide, *tsRollers, *tsFrame, *tsInside;
    QLineEdit *edtArticle, *edtName;
    TFloatEdit *feCost, *X1, *X2, *Y1, *Y2;
    QCheckBox *chkFixedCost, *chkIsFrame, *chkIsIgnoreIndicator;
    QLabel *imgPreview, *imgTemplate;
    QRadioButton *rbI, *rbII, *rbIII;
    QProgressBar *cgComplete;
    TPartList UpGuides, DownGuides, UpRollers, DownRollers, HorzFrame, VertFrame, Travers, Sealant;
    QWidget *FrameDBRowFurnitureSettings1 = nullptr;  // null without a maker
    QMenu *pmTree;

    // The row's data block and the eight lists of parts (in the order of the part lists above),
    // made empty with the editor and released with it.
    TDBRowCoupeSystem::TData Data;
    std::array<TDBRowCoupeSystem::TPartPointers, 8> Parts;

    // The filters of the picture and model file dialogs.
    static QString PictureFilter();
    static QString ModelFilter();
};

class TFrameDBSystemCoupe : public QWidget {
public:
    explicit TFrameDBSystemCoupe(QWidget *parent = nullptr, const TSettingsFrameMaker &makeSettings = {});
    TFrameABaseTree *frmABaseTree;
    QSplitter *Splitter1;
    QWidget *Panel1;
    TFrameDBRowSystemCoupe *FrameDBRowSystemCoupe1;
};

class TFormDBSystemCoupe : public TNkForm {
public:
    explicit TFormDBSystemCoupe(QWidget *parent = nullptr, const TSettingsFrameMaker &makeSettings = {});
    TFrameDBSystemCoupe *FrameDBSystemCoupe1;
};

} // namespace Catalogue
