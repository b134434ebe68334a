#pragma once
// The frame-mould row editor: a 3D preview over the profile's general page. No code binds a
// row to it, so its picture can be taken from the preview but stored nowhere.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFloatEdit;

namespace Catalogue {

class TAFolderBase;
class TD3DPreviewFrame;

class TFrameDBRowFrameMold : public QWidget {
public:
    explicit TFrameDBRowFrameMold(QWidget *parent = nullptr);

    TD3DPreviewFrame *D3DPreviewFrame1;
    QTabWidget *Pages;
    QWidget *tsMain, *tsColor;
    QPushButton *btnSelectPlane, *btnTraceImage, *btnSaveImage;
    QLineEdit *edName, *edArticle;
    TFloatEdit *fePrice;
    QLabel *imgPreview;
    // The edited frame-mould row; null: nothing sets it yet.
    TAFolderBase *Row = nullptr;

    // "Скриншот": the preview's picture into imgPreview.
    void btnTraceImageClick();
    // "Сохранить в базе": the picture into the row's preview; without a row nothing happens.
    void btnSaveImageClick();
};

} // namespace Catalogue
