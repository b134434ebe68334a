#pragma once
// The product editor of the objects catalogue editor: the shown product in a live preview,
// its picture, name, article, price, execution variant, sizes and placement. The edits reach
// the product when another row is shown or the editor closes; the name at once on Enter or
// on leaving its field.
#include "catalogue/FolderBase.h"

#include <QFrame>
#include <functional>

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace Catalogue {
class TD3DPreviewFrame;
}

namespace Objects {

using Catalogue::TD3DPreviewFrame;
class TDBRowObjectProduct;
class TFormSelectVariant;
class TObjectDatabases;

class TFrameDBRowObjectProduct : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDBRowObjectProduct(QWidget *parent = nullptr);
    ~TFrameDBRowObjectProduct() override;
    void SetDatabases(TObjectDatabases *db);

    // Stores the edits of the product shown so far, then shows the row when it is a product
    // (anything else: an empty editor).
    void SetRow(Catalogue::TAFolderBase *row);
    void StoreRow();
    void ClearControls();
    void LoadRow();
    TDBRowObjectProduct *Row() const { return FRow; }
    // The variant grid's picked key and price: both reach the product, or neither when the
    // price is no number. False then.
    bool ApplyVariant(const QString &key, const QString &price);
    void btnColorClick();

    // Asks for the variant (the price editor dialog); tests set their own.
    std::function<bool(TFormSelectVariant &)> ShowVariantDialog;
    std::function<void(const QString &)> ShowMessage;

    TD3DPreviewFrame *D3DPreviewFrame1 = nullptr;
    QLabel *PreviewPicture = nullptr;
    QLineEdit *ProductName = nullptr, *ProductArt = nullptr, *ProductColor = nullptr;
    QDoubleSpinBox *ProductPrice = nullptr, *Fixed = nullptr;
    QSpinBox *ProductHeight = nullptr, *ProductWidth = nullptr, *ProductDepth = nullptr;
    QRadioButton *Is_loot = nullptr, *Is_Seil = nullptr, *Is_Fixed = nullptr;
    QPushButton *btnColor = nullptr;
    QSlider *TrackBar1 = nullptr;
    // The preview's camera tools: four mouse tools (at most one down) and two zoom steps.
    QToolButton *BtnRotate = nullptr, *BtnSlide = nullptr, *BtnZoom = nullptr, *BtnZoomArea = nullptr;
    QToolButton *BtnZoomOut = nullptr, *BtnZoomIn = nullptr;
    int FIndex = -1;

private:
    void PostName();
    void Subscribe(bool on);
    TObjectDatabases *FDb = nullptr;
    TDBRowObjectProduct *FRow = nullptr;
    TFormSelectVariant *FVariants = nullptr;
    QButtonGroup *FPlacement = nullptr;
};

}
