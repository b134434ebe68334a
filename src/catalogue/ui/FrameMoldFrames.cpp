#include "catalogue/ui/FrameMoldFrames.h"

#include "catalogue/FolderBase.h"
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

namespace {
QString Tr(const char *text) { return TranslateText(QString::fromUtf8(text)); }
}

TFrameDBRowFrameMold::TFrameDBRowFrameMold(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBRowFrameMold"));
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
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
    imgPreview->setScaledContents(true);
    main->addWidget(imgPreview);
    auto *sizes = new QGroupBox(Tr("Размеры"), tsMain);
    auto *sizeForm = new QFormLayout(sizes);
    for (const char *caption : {"Ширина:", "Толщина:", "Ширина паза:", "Глубина паза:"}) sizeForm->addRow(Tr(caption), new QLabel(sizes));
    main->addWidget(sizes);
    main->addStretch(1);

    connect(btnTraceImage, &QPushButton::clicked, this, [this] { btnTraceImageClick(); });
    connect(btnSaveImage, &QPushButton::clicked, this, [this] { btnSaveImageClick(); });
}

void TFrameDBRowFrameMold::btnTraceImageClick() { imgPreview->setPixmap(QPixmap::fromImage(D3DPreviewFrame1->GrabPicture())); }

void TFrameDBRowFrameMold::btnSaveImageClick()
{
    if (!Row || imgPreview->pixmap().isNull()) return;
    Row->SetPreview(imgPreview->pixmap().toImage());
}

} // namespace Catalogue
