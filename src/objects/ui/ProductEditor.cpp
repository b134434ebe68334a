/*
 * Edits one catalogue product in a form with a 3D preview. SetRow is the hub: it writes the boxes
 * back to the row shown so far, switches to the new row and loads its model, picture and texts, or
 * empties the form when the new row is no product. StoreRow takes its values from the boxes, so
 * code that changes the row directly has to update the boxes as well. A subscription to the
 * product table's deletion event clears FRow when the shown row goes; it is dropped before the
 * databases are exchanged and in the destructor.
 */
#include "objects/ui/ProductEditor.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductEditing.h"
#include "objects/ProductModel.h"
#include "objects/Variants.h"
#include "objects/ui/FormSelectVariant.h"
#include "catalogue/ui/PreviewFrame.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace Objects {

namespace {

// The range has to be set before any value: a spin box starts with 0 to 99 and would cut a size of
// 1200 mm down to 99.
QSpinBox *SizeBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 999999);
    return box;
}

// Builds the identity by which a handler is found again for disconnecting. Owner and tag must be
// the same pair that was given to the functor in Subscribe, there `this` and 1.
Events::TIdentity Subscription(const void *owner, uint32_t tag)
{
    Events::TIdentity id;
    std::memcpy(id.Code.data(), &tag, sizeof tag);
    id.Object = owner;
    return id;
}
}

TFrameDBRowObjectProduct::TFrameDBRowObjectProduct(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameDBRowObjectProduct1"));
    auto *layout = new QVBoxLayout(this);
    D3DPreviewFrame1 = new TD3DPreviewFrame(this);
    D3DPreviewFrame1->setMinimumHeight(220);
    auto *tools = new QHBoxLayout;
    // Takes the member pointer by reference and assigns it, so each call both creates a button and
    // fills its member. The translated text serves as the tooltip too.
    const auto toolButton = [&](QToolButton *&b, const char *name, const char *hint, bool toggle) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(Tr(hint));
        b->setToolTip(b->text());
        b->setCheckable(toggle);
        tools->addWidget(b);
    };
    toolButton(BtnRotate, "BtnRotate", "Вращение", true);
    toolButton(BtnSlide, "BtnSlide", "Перемещение", true);
    toolButton(BtnZoom, "BtnZoom", "Масштабирование", true);
    toolButton(BtnZoomArea, "BtnZoomArea", "Показать область", true);
    toolButton(BtnZoomOut, "BtnZoomOut", "Приблизить", false);
    toolButton(BtnZoomIn, "BtnZoomIn", "Отодвинуть", false);
    tools->addStretch(1);
    layout->addLayout(tools);
    layout->addWidget(D3DPreviewFrame1, 1);
    // A mouse tool works while its button is down; the others come up.
    const std::pair<QToolButton *, int> mouseTools[] = {
        {BtnRotate, CAMERA_ROTATE}, {BtnSlide, CAMERA_PAN}, {BtnZoom, CAMERA_ZOOM}, {BtnZoomArea, CAMERA_ZOOM_AREA}};
    for (auto [button, tool] : mouseTools)
        connect(button, &QToolButton::clicked, this, [this, button, tool](bool down) {
            // setChecked does not emit clicked, so raising the other buttons does not run this
            // handler again.
            for (QToolButton *b : {BtnRotate, BtnSlide, BtnZoom, BtnZoomArea})
                if (b != button) b->setChecked(false);
            // Pressing the active button a second time releases it and sets tool 0.
            SetCameraTool(down ? tool : 0);
        });
    // The two step factors are reciprocal: 1.25 x 0.8 = 1.
    connect(BtnZoomOut, &QToolButton::clicked, this, [this] { D3DPreviewFrame1->ZoomStep(1.25f); });
    connect(BtnZoomIn, &QToolButton::clicked, this, [this] { D3DPreviewFrame1->ZoomStep(0.8f); });
    auto *lights = new QHBoxLayout;
    lights->addWidget(new QLabel(Tr("Настройка освещенности"), this));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(5);
    lights->addWidget(TrackBar1);
    auto *fit = new QPushButton(Tr("Показать все"), this);
    fit->setObjectName(QStringLiteral("BtnAlignAll"));
    lights->addWidget(fit);
    layout->addLayout(lights);

    auto *general = new QHBoxLayout;
    PreviewPicture = new QLabel(this);
    PreviewPicture->setObjectName(QStringLiteral("PreviewPicture"));
    PreviewPicture->setFixedSize(110, 110);
    general->addWidget(PreviewPicture);
    auto *form = new QFormLayout;
    ProductName = new QLineEdit(this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductArt = new QLineEdit(this);
    ProductArt->setObjectName(QStringLiteral("ProductArt"));
    ProductPrice = new QDoubleSpinBox(this);
    ProductPrice->setObjectName(QStringLiteral("ProductPrice"));
    ProductPrice->setRange(0, 999999);
    // Price and colour are shown but not typed in; they change together through the variant
    // dialog, see ApplyVariant.
    ProductPrice->setEnabled(false);
    ProductColor = new QLineEdit(this);
    ProductColor->setObjectName(QStringLiteral("ProductColor"));
    ProductColor->setEnabled(false);
    btnColor = new QPushButton(QStringLiteral("..."), this);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    btnColor->setToolTip(Tr("Варианты исполнения"));
    auto *colour = new QHBoxLayout;
    colour->addWidget(ProductColor);
    colour->addWidget(btnColor);
    form->addRow(Tr("Наименование"), ProductName);
    form->addRow(Tr("Артикул"), ProductArt);
    form->addRow(Tr("Цена"), ProductPrice);
    form->addRow(Tr("Цвет"), colour);
    general->addLayout(form, 1);
    layout->addLayout(general);

    auto *sizes = new QGroupBox(Tr("Размеры (mm)"), this);
    auto *sizesForm = new QFormLayout(sizes);
    ProductHeight = SizeBox(sizes, "ProductHeight");
    ProductWidth = SizeBox(sizes, "ProductWidth");
    ProductDepth = SizeBox(sizes, "ProductDepth");
    sizesForm->addRow(Tr("Высота"), ProductHeight);
    sizesForm->addRow(Tr("Ширина"), ProductWidth);
    sizesForm->addRow(Tr("Глубина"), ProductDepth);
    auto *placement = new QGroupBox(Tr("Размещение"), this);
    auto *placementLayout = new QVBoxLayout(placement);
    Is_loot = new QRadioButton(Tr("На пол"), placement);
    Is_loot->setObjectName(QStringLiteral("Is_loot"));
    Is_Seil = new QRadioButton(Tr("На потолок"), placement);
    Is_Seil->setObjectName(QStringLiteral("Is_Seil"));
    Is_Fixed = new QRadioButton(Tr("Фиксированная"), placement);
    Is_Fixed->setObjectName(QStringLiteral("Is_Fixed"));
    Fixed = new QDoubleSpinBox(placement);
    Fixed->setObjectName(QStringLiteral("Fixed"));
    Fixed->setRange(-999999, 999999);
    Fixed->setDecimals(1);
    FPlacement = new QButtonGroup(this);
    FPlacement->setExclusive(false);  // ClearControls unchecks all three
    for (QRadioButton *b : {Is_loot, Is_Seil, Is_Fixed}) {
        FPlacement->addButton(b);
        placementLayout->addWidget(b);
    }
    placementLayout->addWidget(Fixed);
    auto *lower = new QHBoxLayout;
    lower->addWidget(sizes);
    lower->addWidget(placement);
    layout->addLayout(lower);

    FVariants = new TFormSelectVariant(this);
    // The dialog counts as confirmed when it returns a nonzero result or when a key is present
    // after closing. It is a replaceable member, so a host can supply the answer without a modal
    // loop.
    ShowVariantDialog = [](TFormSelectVariant &dialog) { return dialog.exec() != 0 || !dialog.FVariantKey.isEmpty(); };
    // A default that does nothing lets LoadRow and ApplyVariant call this without a test; calling
    // an empty std::function would throw.
    ShowMessage = [this](const QString &) {};

    connect(btnColor, &QPushButton::clicked, this, [this] { btnColorClick(); });
    connect(ProductName, &QLineEdit::editingFinished, this, [this] { PostName(); });
    // The group is not exclusive, so this handler keeps one choice by hand. It also checks the
    // clicked button again, because a second click on a checked button would otherwise turn it
    // off. The height box is open only for the fixed placement.
    connect(FPlacement, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        for (QRadioButton *other : {Is_loot, Is_Seil, Is_Fixed}) other->setChecked(other == b);
        Fixed->setEnabled(b == Is_Fixed);
    });
    // The slider's 0 to 10 becomes 0 to 0.6; its middle position 5 gives 0.3.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { D3DPreviewFrame1->SetupLights(v * 0.06); });
    connect(fit, &QPushButton::clicked, this, [this] { D3DPreviewFrame1->ZoomToExtents(); });
    D3DPreviewFrame1->ReadViewMode();
    ClearControls();
}

// The handler captures `this`, so it must be gone from the table's event before the editor is.
TFrameDBRowObjectProduct::~TFrameDBRowObjectProduct() { Subscribe(false); }

void TFrameDBRowObjectProduct::Subscribe(bool on)
{
    if (!FDb) return;
    auto &deleted = FDb->DBTableObjectProducts->OnDeleted;
    if (!on) {
        deleted.Disconnect(Subscription(this, 1));
        return;
    }
    // The shown product deleted in the catalogue editor: the editor empties.
    deleted.Connect(new Events::TPEvent<Catalogue::TAFolderBase *>::TPrEventFunctor(this, 1, [this](Catalogue::TAFolderBase *row) {
        if (row == FRow) {
            // Cleared first: the next SetRow calls StoreRow, which then returns at once instead of
            // writing into the deleted row.
            FRow = nullptr;
            ClearControls();
            D3DPreviewFrame1->ClearScene();
        }
        return false;
    }));
}

void TFrameDBRowObjectProduct::SetDatabases(TObjectDatabases *db)
{
    // Must come before FDb changes, because Subscribe reaches the event through FDb and would
    // otherwise look for the handler in the new tables. With no databases set, both calls do
    // nothing.
    Subscribe(false);
    FDb = db;
    FVariants->SetDatabases(db);
    Subscribe(true);
}

void TFrameDBRowObjectProduct::SetRow(Catalogue::TAFolderBase *row)
{
    // Has to run while FRow is still the old row, since the boxes hold that row's values.
    StoreRow();
    // A folder, like null, gives null here, and the form is then emptied.
    FRow = dynamic_cast<TDBRowObjectProduct *>(row);
    D3DPreviewFrame1->ClearScene();
    FIndex = -1;
    if (FRow) LoadRow();
    else ClearControls();
}

void TFrameDBRowObjectProduct::StoreRow()
{
    if (!FRow) return;
    FRow->SetName(ProductName->text());
    FRow->SetPrice(ProductPrice->value());
    FRow->SetSizes(ProductWidth->value(), ProductHeight->value(), ProductDepth->value());
    // The placement is stored within the height itself: HeightOf gives the value that stands for
    // floor or ceiling, and PlacementOf in LoadRow turns it back into a choice. With no button
    // checked the row keeps its height.
    if (Is_loot->isChecked()) FRow->SetHeightAboveFloor(HeightOf(TPlacement::OnFloor, 0));
    else if (Is_Seil->isChecked()) FRow->SetHeightAboveFloor(HeightOf(TPlacement::UnderCeiling, 0));
    else if (Is_Fixed->isChecked()) FRow->SetHeightAboveFloor(Fixed->value());
    // The colour box holds the variant's key, the same text that btnColorClick uses to preselect a
    // cell.
    FRow->SetVariantName(ProductColor->text());
    FRow->Post();
}

void TFrameDBRowObjectProduct::ClearControls()
{
    for (QLineEdit *e : {ProductName, ProductArt, ProductColor}) e->clear();
    for (QRadioButton *b : {Is_loot, Is_Seil, Is_Fixed}) b->setChecked(false);
    ProductPrice->setValue(0);
    Fixed->setValue(0);
    for (QSpinBox *b : {ProductHeight, ProductWidth, ProductDepth}) b->setValue(0);
    QPixmap white(110, 110);
    white.fill(Qt::white);
    PreviewPicture->setPixmap(white);
    // Open only while no product is shown; LoadRow locks the article again, and StoreRow does not
    // write it.
    ProductArt->setEnabled(true);
}

void TFrameDBRowObjectProduct::LoadRow()
{
    if (!FRow) return;
    // Starting from empty controls matters for what is set only in some cases below: the fixed
    // height stays 0 for floor and ceiling, and the picture stays white when the row has none.
    ClearControls();
    if (D3DPreviewFrame1->EnsureEngine()) {
        D3DPreviewFrame1->App()->BeginUpdate();
        try {
            // A model that fails to load costs only the preview. The error is caught inside the
            // update bracket, so EndUpdate still runs, and the boxes below are filled all the
            // same.
            FIndex = InsertToScene(*FRow, D3DPreviewFrame1->Tree(), 1);
        } catch (const NkError &e) {
            FIndex = -1;
            ShowMessage(e.Message());
        }
        D3DPreviewFrame1->App()->EndUpdate();
        D3DPreviewFrame1->SetCameraPlace(6);
        // Applies the frame's current view mode to the newly inserted model.
        D3DPreviewFrame1->SetViewMode(D3DPreviewFrame1->ViewMode());
    }
    QImage picture;
    if (FRow->GetPreview(picture) >= 0 && !picture.isNull())
        PreviewPicture->setPixmap(QPixmap::fromImage(picture.scaled(110, 110, Qt::KeepAspectRatio)));
    ProductName->setText(FRow->GetName());
    ProductArt->setText(FRow->Article);
    ProductPrice->setValue(FRow->Price);
    ProductColor->setText(FRow->Color);
    int32_t h = 0, w = 0, b = 0;
    // Go by the order and not by the local names: the first value goes to the width box, the
    // second to the height and the third to the depth, the order in which StoreRow hands the boxes
    // to SetSizes.
    FRow->GetSizes(h, w, b);
    ProductWidth->setValue(h);
    ProductHeight->setValue(w);
    ProductDepth->setValue(b);
    const TPlacement placement = PlacementOf(FRow->HeightAboveFloor);
    Is_loot->setChecked(placement == TPlacement::OnFloor);
    Is_Seil->setChecked(placement == TPlacement::UnderCeiling);
    Is_Fixed->setChecked(placement == TPlacement::Fixed);
    Fixed->setEnabled(placement == TPlacement::Fixed);
    if (placement == TPlacement::Fixed) Fixed->setValue(FRow->HeightAboveFloor);
    ProductArt->setEnabled(false);
}

// Stores a new name as soon as its editing ends, while the other boxes wait for StoreRow. The
// comparison avoids a needless Post when the field is merely left, which also ends editing.
void TFrameDBRowObjectProduct::PostName()
{
    if (!FRow || FRow->GetName() == ProductName->text()) return;
    FRow->SetName(ProductName->text());
    FRow->Post();
}

// Takes both values or neither: an empty or unreadable price leaves row and boxes untouched and
// returns false. A text such as "12,5" is read as 12.5.
bool TFrameDBRowObjectProduct::ApplyVariant(const QString &key, const QString &price)
{
    if (!FRow || key.isEmpty() || price.isEmpty()) return false;
    // The price first: a key without its price would sell the variant at the old one.
    double value = 0;
    if (!ParsePrice(price, value)) {
        ShowMessage(Tr("Неверная цена: %1").arg(price));
        return false;
    }
    FRow->SetVariantName(key);
    FRow->SetPrice(value);
    // The boxes must follow the row, otherwise the next StoreRow would write the old key and price
    // back over the new ones.
    ProductColor->setText(key);
    ProductPrice->setValue(value);
    FRow->Post();
    return true;
}

void TFrameDBRowObjectProduct::btnColorClick()
{
    if (!FRow || !FDb) return;
    FVariants->SetSelectMode(false);
    FVariants->FNode = nullptr;
    // The dialog object is reused, so the previous product's pick is wiped; a leftover key would
    // count as a confirmed choice in ShowVariantDialog.
    FVariants->FVariantKey.clear();
    FVariants->FVariantPrice.clear();
    FVariants->LoadForArticle(FRow->Article, ProductColor->text());
    if (!ShowVariantDialog(*FVariants)) return;
    ApplyVariant(FVariants->FVariantKey, FVariants->FVariantPrice);
}

}
