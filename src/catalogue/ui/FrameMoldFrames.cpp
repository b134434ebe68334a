/*
 * Builds the widgets of a profile editor and a profile chooser, each as a frame that a thin window
 * then embeds. In the editor a picture travels in two steps: it is grabbed from the preview frame
 * into a label, and from that label handed to the row. In the chooser a selection travels outwards
 * through two callbacks, from the frame to its form and from the form to the host. The chooser
 * form also ties its window placement to its show and hide events. The widgets belong to their Qt
 * parents, so nothing is deleted here.
 */
#include "catalogue/ui/FrameMoldFrames.h"

#include "catalogue/FolderBase.h"
#include "catalogue/ui/ChooserPlacement.h"
#include "catalogue/ui/FrameABaseFolder.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "catalogue/ui/PreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Catalogue {


TFrameDBRowFrameMold::TFrameDBRowFrameMold(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBRowFrameMold"));
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    // A splitter adopts widgets created with it as parent, in order of creation, so no addWidget
    // call is needed: the preview lands on top and the pages below. Swapping the two creations
    // would swap the halves.
    D3DPreviewFrame1 = new TD3DPreviewFrame(splitter);
    Pages = new QTabWidget(splitter);
    tsMain = new QWidget(Pages);
    tsMain->setObjectName(QStringLiteral("tsMain"));
    tsColor = new QWidget(Pages);
    tsColor->setObjectName(QStringLiteral("tsColor"));
    Pages->addTab(tsMain, Tr("Общие настройки"));
    Pages->addTab(tsColor, Tr("Материал"));
    layout->addWidget(splitter);

    auto *main = new QVBoxLayout(tsMain);
    // The caption is translated in here, so callers pass the source text.
    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(Tr(text), tsMain);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnSelectPlane = button("btnSelectPlane", "Выбор торцевой плоскости для вставки");
    btnTraceImage = button("btnTraceImage", "Скриншот");
    btnSaveImage = button("btnSaveImage", "Сохранить в базе");
    for (QPushButton *b : {btnSelectPlane, btnTraceImage, btnSaveImage}) main->addWidget(b);
    auto *profile = new QGroupBox(Tr("Профиль"), tsMain);
    auto *form = new QFormLayout(profile);
    edName = new QLineEdit(profile);
    edName->setObjectName(QStringLiteral("edName"));
    edArticle = new QLineEdit(profile);
    edArticle->setObjectName(QStringLiteral("edArticle"));
    fePrice = new TFloatEdit(profile);
    fePrice->setObjectName(QStringLiteral("fePrice"));
    form->addRow(Tr("Наименование"), edName);
    form->addRow(Tr("Артикул"), edArticle);
    form->addRow(Tr("Стоимость м/п"), fePrice);
    main->addWidget(profile);
    imgPreview = new QLabel(tsMain);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(128, 128);
    // Scaling affects painting alone: the label draws a picture of any size as 128 by 128, while
    // its pixmap keeps the size it was grabbed at.
    imgPreview->setScaledContents(true);
    main->addWidget(imgPreview);
    auto *sizes = new QGroupBox(Tr("Размеры"), tsMain);
    auto *sizeForm = new QFormLayout(sizes);
    // Each entry holds the address of a label member, because the loop has to assign the member
    // itself. The first one, for example, creates a QLabel, stores it in lbWidth, names it
    // "lbWidth" and puts it beside "Ширина:". These pointers have no default value, so a label
    // dropped from the table would be left uninitialised.
    const struct {
        QLabel **value;
        const char *name, *caption;
    } values[] = {{&lbWidth, "lbWidth", "Ширина:"},
                  {&lbThickness, "lbThickness", "Толщина:"},
                  {&lbGrooveWidth, "lbGrooveWidth", "Ширина паза:"},
                  {&lbGrooveDepth, "lbGrooveDepth", "Глубина паза:"}};
    for (const auto &v : values) {
        *v.value = new QLabel(sizes);
        (*v.value)->setObjectName(QString::fromLatin1(v.name));
        sizeForm->addRow(Tr(v.caption), *v.value);
    }
    main->addWidget(sizes);
    // Takes up the spare height, so the controls stay packed at the top of the page.
    main->addStretch(1);
    auto *colour = new QVBoxLayout(tsColor);
    DBMaterialPreviewFrame1 = new TDBMaterialPreviewFrame(tsColor);
    DBMaterialPreviewFrame1->setObjectName(QStringLiteral("DBMaterialPreviewFrame1"));
    colour->addWidget(DBMaterialPreviewFrame1);

    connect(btnTraceImage, &QPushButton::clicked, this, [this] { btnTraceImageClick(); });
    connect(btnSaveImage, &QPushButton::clicked, this, [this] { btnSaveImageClick(); });
    connect(edName, &QLineEdit::editingFinished, this, [this] { Apply(); });
}

void TFrameDBRowFrameMold::btnTraceImageClick() { imgPreview->setPixmap(QPixmap::fromImage(D3DPreviewFrame1->GrabPicture())); }

// The picture is read back from the label, so the row gets the last screenshot at its grabbed
// size, not the 128-pixel view. The label starts without a pixmap, so nothing happens until
// btnTraceImageClick has filled it.
void TFrameDBRowFrameMold::btnSaveImageClick()
{
    if (!Row || imgPreview->pixmap().isNull()) return;
    Row->SetPreview(imgPreview->pixmap().toImage());
}

TFrameDBFrameMold::TFrameDBFrameMold(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBFrameMold"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(this);
    frmABaseTree = new TFrameABaseTree(splitter);
    frmABaseTree->setObjectName(QStringLiteral("frmABaseTree"));
    frmRowFrameMold = new TFrameDBRowFrameMold(splitter);
    frmRowFrameMold->setObjectName(QStringLiteral("frmRowFrameMold"));
    // Index 1 is the row editor: it takes the extra width when the window grows, while the tree
    // keeps its own.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
}

TFormDBFrameMold::TFormDBFrameMold(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("FormDBFrameMold"));
    setWindowTitle(Tr("Каталог профилей"));
    resize(760, 600);
    auto *layout = new QVBoxLayout(this);
    FrameDBFrameMold1 = new TFrameDBFrameMold(this);
    layout->addWidget(FrameDBFrameMold1);
    FinishCreate();
}

TFrameDBSelFrameMold::TFrameDBSelFrameMold(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBSelFrameMold"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    pnl1 = new QWidget(splitter);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *treeLayout = new QVBoxLayout(pnl1);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    FrameABaseTree1 = new TFrameABaseTree(pnl1);
    treeLayout->addWidget(FrameABaseTree1);
    pnl2 = new QWidget(splitter);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    auto *listLayout = new QVBoxLayout(pnl2);
    listLayout->setContentsMargins(0, 0, 0, 0);
    FrameABaseFolder1 = new TFrameABaseFolder(pnl2);
    FrameABaseFolder1->SetPictureSize(128);
    FrameABaseFolder1->SortByName = true;
    listLayout->addWidget(FrameABaseFolder1);
    layout->addWidget(splitter);
}

TFormDBSelFrameMold::TFormDBSelFrameMold(QWidget *parent) : TNkForm(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormDBSelFrameMold"));
    setWindowTitle(Tr("Выбор профиля"));
    resize(300, 520);
    auto *layout = new QVBoxLayout(this);
    FrameDBSelFrameMold1 = new TFrameDBSelFrameMold(this);
    layout->addWidget(FrameDBSelFrameMold1);
    // The lambda reads OnFrameMoldSelect at each call, so a host may set or replace it after the
    // form is built. The check is needed because calling an empty std::function throws.
    FrameDBSelFrameMold1->OnSelect = [this](int32_t value) {
        if (OnFrameMoldSelect) OnFrameMoldSelect(value);
    };
    FinishCreate();
}

void TFormDBSelFrameMold::showEvent(QShowEvent *event)
{
    // The base class handles the event first, so the restored placement has the last word.
    TNkForm::showEvent(event);
    RestoreChooserPlacement(this);
}

void TFormDBSelFrameMold::hideEvent(QHideEvent *event)
{
    // Saved before the base class handles the event, so nothing done there can alter the placement
    // that the next show restores.
    SaveChooserPlacement(this);
    TNkForm::hideEvent(event);
}

} // namespace Catalogue
