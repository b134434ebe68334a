#pragma once
// The frame-mould (profile) frames and forms: the row editor, the catalogue frame and form, the
// chooser frame and form. No command opens them and no code binds catalogue tables or a row to
// them, so the editor's picture can be taken from the preview but stored nowhere.
#include "startup/ui/NkForm.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFloatEdit;

namespace Catalogue {

class TAFolderBase;
class TD3DPreviewFrame;
class TDBMaterialPreviewFrame;
class TFrameABaseFolder;
class TFrameABaseTree;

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
    // The values of "Ширина:", "Толщина:", "Ширина паза:", "Глубина паза:".
    QLabel *lbWidth, *lbThickness, *lbGrooveWidth, *lbGrooveDepth;
    // The profile's material ("Материал").
    TDBMaterialPreviewFrame *DBMaterialPreviewFrame1;
    // The edited frame-mould row; null: nothing sets it yet.
    TAFolderBase *Row = nullptr;

    // The name left or confirmed with Enter: applied to the row, of which there is none yet.
    void Apply() {}

    // "Скриншот": the preview's picture into imgPreview.
    void btnTraceImageClick();
    // "Сохранить в базе": the picture into the row's preview; without a row nothing happens.
    void btnSaveImageClick();
};

// "Каталог профилей": the catalogue tree beside the row editor.
class TFrameDBFrameMold : public QWidget {
public:
    explicit TFrameDBFrameMold(QWidget *parent = nullptr);
    TFrameABaseTree *frmABaseTree;
    TFrameDBRowFrameMold *frmRowFrameMold;
};

class TFormDBFrameMold : public TNkForm {
public:
    explicit TFormDBFrameMold(QWidget *parent = nullptr);
    TFrameDBFrameMold *FrameDBFrameMold1;
};

// The profile chooser frame: the tree beside the folder's profiles as 128-pixel pictures sorted
// by their names. Its selection is never raised: no table is bound.
class TFrameDBSelFrameMold : public QWidget {
public:
    explicit TFrameDBSelFrameMold(QWidget *parent = nullptr);
    QWidget *pnl1, *pnl2;
    TFrameABaseTree *FrameABaseTree1;
    TFrameABaseFolder *FrameABaseFolder1;
    std::function<void(int32_t)> OnSelect;
    // The front chooser hands over its profile: nothing is chosen from it yet.
    void SelectFrameMold(TAFolderBase *) {}
};

// "Выбор профиля": stays on top, placed as the other stay-open choosers.
class TFormDBSelFrameMold : public TNkForm {
public:
    explicit TFormDBSelFrameMold(QWidget *parent = nullptr);
    TFrameDBSelFrameMold *FrameDBSelFrameMold1;
    std::function<void(int32_t)> OnFrameMoldSelect;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace Catalogue
