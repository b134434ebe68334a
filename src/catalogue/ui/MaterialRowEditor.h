#pragma once
// The pattern of the plate, edge and decor editors: a row editor that shows either one material
// row or one folder row of its catalogue, with the render-material panel on its second page.
// A folder's defaults can be pushed into every row and sub-folder below it, by the page shown
// (1 material values, 2 render values, 4 texture mapping). Every change is posted at once.
//
// Showing a row rewrites nothing: wrap-around fields show a stored value outside their range by
// its remainder (-90 degrees shows 270), and storing writes only the fields whose shown value
// the user changed.
#include "catalogue/MaterialFolders.h"
#include "geometry/D3DMath.h"

#include <QWidget>
#include <functional>

class CFurnitureNode;
class QCheckBox;
class QTabWidget;
class TInfoFurnitureNode;
namespace InfoFurniture {
class IInfoProgress;  // infotree/InfoProgress.h
}
class QToolButton;
class TFloatEdit;

namespace Catalogue {

class TD3DPreviewFrame;
class TDBATableBase;
class TDBMaterialPreviewFrame;
class TDBTableMaterial;
class TFrameABaseTree;
class TOpenFolder;

// The page "Размеры текстуры": sizes in millimetres, offsets in percent and the angle in
// degrees (whole numbers; offsets and angle wrap around) and the stretch box.
struct TMappingPage {
    QWidget *Page;
    TFloatEdit *SizeU, *SizeV, *MoveU, *MoveV, *Angle;
    QCheckBox *Stretch;
};
TMappingPage MakeMappingPage(QWidget *parent, double sizeMaximum);
// A whole-number field from 0 to `maximum`.
TFloatEdit *MakeWholeField(QWidget *parent, const char *name, double maximum, bool wraps);

class TMaterialRowEditor : public QWidget {
    Q_OBJECT
public:
    ~TMaterialRowEditor() override;
    // The editor's tables (nulls: none); the row shown is forgotten.
    void SetTables(TCatalogueTables *tables);
    TCatalogueTables *Tables() const { return FTables; }
    // Stores the row shown so far, then shows `row` (a material row of the catalogue, else a
    // folder; null: nothing).
    bool SetRow(TAFolderBase *row);
    TAFolderBase *Folder() const { return FFolder; }
    TAFolderBase *MaterialRow() const { return FMaterial; }
    void ShowRow();
    // Writes the changed fields into the row shown and posts it (nothing while showing).
    void StoreRow();
    void ApplyChangeBtnClick();
    void PageControl1Change();
    // The camera tools (down: the tool, released: none) and steps of the sample view.
    void BtnRotateClick();
    void BtnSlideClick();
    void BtnZoomClick();
    void BtnZoomAreaClick();
    void BtnAlignAllClick();
    void BtnZoomOutClick();
    void BtnZoomInClick();
    // Whether the row is a folder of this editor's catalogue.
    bool IsFolderRow(TAFolderBase *row) const;
    // The catalogue's two tables among the set (null without tables).
    virtual TDBATableBase *FolderTable() const = 0;
    virtual TDBATableBase *ItemTable() const = 0;

    // Set when a material row shown here is posted; the catalogue form resets and reads it.
    bool FChanged = false;
    // The question before a folder's defaults go down (a message box unless a test sets it).
    std::function<bool()> ConfirmApply;

    // The 3D sample: made at the first row shown, recoloured for every material shown and
    // stored. Without a view (no GL) the editor works without it.
    void RecolourPreview();
    // The centre of the sample scene's box (zero without a material shown).
    D3DVECTOR PreviewCentre() const;

    QTabWidget *PageControl1;
    TDBMaterialPreviewFrame *DBMaterialPreviewFrame1;
    TD3DPreviewFrame *D3DPreviewFrame1;
    // The camera tools (at most one down) and the camera steps of the sample.
    QToolButton *BtnRotate, *BtnSlide, *BtnZoom, *BtnZoomArea, *BtnAlignAll, *BtnZoomOut, *BtnZoomIn;
    QToolButton *ApplyChangeBtn;

protected:
    // The sample scene of the resource store and how it is lit and shown.
    struct TSampleScene {
        const char *Name;
        double Lights;
        uint32_t Regime;
        bool RegimeAgain;   // the view's regime set again once the camera stands
        bool NearerOnZoomIn; // which of the two step buttons brings the camera nearer
    };
    TMaterialRowEditor(QWidget *parent, const char *name, const TSampleScene &scene);
    // One "OBJECT" node of the sample takes the shown material.
    virtual void ColourSample(TInfoFurnitureNode *node) = 0;
    virtual bool IsMaterial(TAFolderBase *row) const = 0;
    virtual QString RenderName() const = 0;
    virtual void ClearFields() = 0;
    virtual void ShowFolderFields() = 0;
    virtual void ShowMaterialFields() = 0;
    virtual void StoreFolderFields() = 0;
    virtual void StoreMaterialFields() = 0;
    virtual void ApplyToFolder(TAFolderBase *folder, int mask) = 0;
    virtual void SetFolderMode(bool on);
    // The row's name field, enabled for materials only; refreshed when the row is posted.
    virtual void ShowName(const QString &name) = 0;

    // A numeric field shown from a stored value: rounded when asked, a wrap-around field's value
    // outside its range by its remainder; remembers what it showed.
    void ShowValue(TFloatEdit *edit, double value, bool round = true);
    // Whether the user changed the field since it was shown.
    bool Edited(TFloatEdit *edit) const;
    // The five render values and four colours of a folder into the render panel and back (only
    // values that differ mark the folder).
    void ShowFolderRender(const TRenderDefaults &f);
    void StoreFolderRender(TAFolderBase &row, TRenderDefaults &f);
    void AddPages(QWidget *materialPage, QWidget *texturePage, QWidget *mappingPage);
    QWidget *FButtons;

    TCatalogueTables *FTables = nullptr;
    bool FBusy = false;
    TAFolderBase *FFolder = nullptr;
    TAFolderBase *FMaterial = nullptr;

private:
    void BuildPreview();
    void CameraToolClick(QToolButton *button, int tool);
    TSampleScene FSample;
    bool FPreviewTried = false;
    void Subscribe();
    void Unsubscribe();
    void OnRowChanged(TAFolderBase *row);
    void OnRowDeleted(TAFolderBase *row);
    TDBATableBase *FWatched[2] = {nullptr, nullptr};
    std::vector<std::pair<TFloatEdit *, double>> FShown;
};

// A catalogue tree beside a row editor: the tree's selection goes to the editor, its "Загрузить
// из папки" makes folders and rows of pictures (".bmp", ".jpg") in the selected folder.
class TMaterialCatalogueFrame : public QWidget {
    Q_OBJECT
public:
    void SetTables(TCatalogueTables *tables);
    // The pictures of a scanned folder into the catalogue below `folder` (a folder row of this
    // catalogue), with the progress; pictures that do not read are named at the end.
    void LoadFolder(TFolders &root, TAFolderBase *folder);
    // The tree's choice goes to the editor.
    bool OnTreeRowSelected(TAFolderBase *row);
    TFrameABaseTree *FrameABaseTree1;
    // The progress window of the document the catalogue is edited for (none: a folder load
    // shows none).
    InfoFurniture::IInfoProgress *Progress = nullptr;

protected:
    TMaterialCatalogueFrame(QWidget *parent, const char *name, TMaterialRowEditor *editor, const char *progressCaption,
                            const char *progressLabel);
    virtual TFolderLoad FolderLoad(TCatalogueTables &tables) const = 0;
    TMaterialRowEditor *FEditor;

private:
    const char *FProgressCaption, *FProgressLabel;
    TOpenFolder *FOpenFolder = nullptr;
};

}
