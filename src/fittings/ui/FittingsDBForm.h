#pragma once
// The fittings catalogue editor "Редактирование каталога фурнитуры": the tree of fitting
// folders and fittings beside a 3D preview of the chosen fitting. A new fitting is made from a
// 3DS model file; closing the editor saves the catalogue and refreshes every placed fitting.
#include "geometry/D3DMath.h"

#include <QDialog>
#include <QFrame>
#include <QString>
#include <functional>

class QSplitter;
class QTabWidget;
class QMenu;
class QFileDialog;
class QToolButton;
class TInfoFurnitureTree;

namespace Catalogue {
class TAFolderBase;
struct TCatalogueTables;
class TDBRowFurniture;
class TFrameABaseTree;
class TD3DPreviewFrame;
}

namespace Fittings {

class TFrameDBPatternFurniture;
class TFrameDBRowFurnitureSettings;
class TFittingRecordPage;

// The chosen fitting's preview with its camera tool bar.
class TFrameDBRowFurniture : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDBRowFurniture(QWidget *parent = nullptr);

    // A fitting row becomes the shown fitting; a folder or none leaves none.
    void SetRow(Catalogue::TAFolderBase *row);
    // The shown fitting's model in the preview (an empty preview without one).
    void ShowRow();
    // Asks for the model file of a new fitting (skip: asks nothing); false when cancelled.
    bool AskModelFile(bool skip);
    // The new row's model from the chosen file, named after the file.
    void CreateFromModelFile(Catalogue::TAFolderBase *row);
    // The view menu's items: the top view and the oblique one.
    void miViewTopClick();
    void miViewPerspectiveClick();
    void SetTables(Catalogue::TCatalogueTables *tables);
    // "Рендеринг изображения": the preview as the fitting's 110 x 110 picture in the settings.
    void TraceObjectClick();
    // "Сохранить изображение в базе данных": that picture into the fitting's row.
    void BitBtn4Click();

    // The middle of the box of the preview's objects (the origin without a fitting).
    D3DVECTOR PreviewCentre() const;

    Catalogue::TDBRowFurniture *Current() const { return FCurrent; }
    int ShowCount() const { return FShowCount; }

    // The open dialog of new fittings (a file dialog unless a test sets its own); empty: cancelled.
    std::function<QString()> ChooseModelFile;
    std::function<void(const QString &)> ShowMessage;

    Catalogue::TD3DPreviewFrame *D3DPreviewFrame1 = nullptr;
    QToolButton *BtnZoomArea = nullptr, *BtnRotate = nullptr, *BtnZoom = nullptr, *BtnSlide = nullptr;
    // The object menu ("Из сцены", "Из файла...") has no actions behind it and no control
    // opens it: a new fitting comes from a 3DS file through the tree's "Новый объект".
    QMenu *pmCreateObject = nullptr;
    // The view menu ("Сверху", "Перспектива"), likewise opened by no control; the tool bar's
    // two buttons do the same.
    QMenu *pmView = nullptr;
    // The open dialog of new fittings ("3ds (*.3ds)"), made on first use.
    QFileDialog *ModelFileDialog();
    QFileDialog *odLoad3DS = nullptr;
    QToolButton *BtnAlignAll = nullptr, *BtnZoomIn = nullptr, *BtnZoomOut = nullptr, *BtnViewTop = nullptr,
                *BtnViewPerspective = nullptr, *TraceObject = nullptr, *BitBtn4 = nullptr;
    TFrameDBRowFurnitureSettings *FrameDBRowFurnitureSettings1 = nullptr;
    // The frame's own record page, hidden: the settings edit the record.
    TFittingRecordPage *Pages = nullptr;
    // Around a rename made on the record page.
    std::function<void(Catalogue::TDBRowFurniture *)> OnBeforeRename, OnAfterRename;

private:
    // The preview's engine and information tree, made on first use; false without a view.
    bool EnsurePreview();
    // The preview from the objects' centre plus `offset`, in the render mode, fitted.
    void ShowPreviewFrom(const D3DVECTOR &offset, const D3DVECTOR &up, int renderMode, const char *label);
    int FShowCount = 0;
    Catalogue::TDBRowFurniture *FCurrent = nullptr;
    TInfoFurnitureTree *FInfoTree = nullptr;
    QString FModelFile;
};

// The tree and the record frame, joined.
class TFrameDBFurniture : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDBFurniture(QWidget *parent = nullptr);
    void SetTables(Catalogue::TCatalogueTables *tables);

    Catalogue::TFrameABaseTree *FrameABaseTree1 = nullptr;
    TFrameDBRowFurniture *FrameDBRowFurniture1 = nullptr;
    QSplitter *Splitter1 = nullptr;
};

class TFormDBFurniture : public QDialog {
    Q_OBJECT
public:
    explicit TFormDBFurniture(QWidget *parent = nullptr);
    void SetTables(Catalogue::TCatalogueTables *tables);

    QTabWidget *Pages = nullptr;
    TFrameDBFurniture *FrameDBFurniture1 = nullptr;
    TFrameDBPatternFurniture *FrameDBPatternFurniture1 = nullptr;
    // The pages of the two frames ("Фурнитура", "Шаблоны"; the second kept hidden).
    QWidget *TabSheet1 = nullptr, *TabPatterns = nullptr;

protected:
    void done(int result) override;

private:
    Catalogue::TCatalogueTables *FTables = nullptr;
};

}
