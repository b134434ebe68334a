#pragma once
// The settings of one catalogue fitting beside its preview: name, article, vendor and price;
// the drill holes (made from the model's cutting cylinders); the segments (figures of the
// model); the fastening (which holes and segment the fitting is fastened by); the extra
// fittings counted with it; its parameters. Every edit is written into the catalogue at once.
#include "catalogue/FurnitureData.h"
#include "fittings/ModelCylinders.h"

#include <QFrame>
#include <QImage>
#include <functional>
#include <list>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
class TFloatEdit;
class TInfoFigure;
class TInfoFurnitureNode;
class TInfoFurnitureTree;
class CMyD3DApp;

namespace Catalogue {
struct TCatalogueTables;
class TDBRowHoleFurniture;
}

namespace Fittings {

class TFormDBSelFurniture;

class TFrameDBRowFurnitureSettings : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDBRowFurnitureSettings(QWidget *parent = nullptr);
    ~TFrameDBRowFurnitureSettings() override;

    void SetTables(Catalogue::TCatalogueTables *tables);
    // Binds the fitting and the information node of its model in the preview (either may be
    // none) and shows them.
    void SetRow(Catalogue::TDBRowFurniture *row, TInfoFurnitureNode *node);
    void RefreshFromRow();
    // The controls into the row, its holes and its data block, in one catalogue transaction;
    // a failure is said and nothing of it is written.
    void ApplyToRow();

    // The preview: the overlay drawn after the scene, and its mouse events (true: consumed).
    void PaintOverlay(QPainter &canvas);
    bool PreviewMouseDown(int button, int shift, int x, int y);
    bool PreviewMouseMove(int shift, int x, int y);
    void SetPreviewPicture(const QImage &picture);
    void SavePreviewPicture();

    // Handlers of the controls.
    void PagesChange();
    void lbHolesClick();
    void SelectHole(int position);
    void feDiameterExit();
    void btnHoleRotateClick();
    void btnDelHoleClick();
    void sbNewSegmentClick();
    void lbSegmentsClick();
    void SpeedButton2Click();
    void sgCalculationClick();
    void SpeedButton4Click();
    void sbSelCalcClick();
    void sbDelCalcClick();
    void feEditExit();
    void sgParametersSetEditText();
    void UnitBtnClick();

    // The vendor dialog, modal; the chosen key is written into `result` (a test sets its own).
    std::function<void(int32_t *result)> ChooseVendor;
    // The fitting chooser of extra fittings (none: the frame makes one).
    TFormDBSelFurniture *Chooser = nullptr;
    std::function<void(const QString &)> ShowMessage;

    Catalogue::TDBRowFurniture *Row() const { return FRow; }
    Catalogue::TDBRowFurniture::TData &Data() { return FData; }
    const std::vector<Catalogue::TDBRowHoleFurniture *> &Holes() const { return FHoles; }
    const std::list<InfoFurniture::TObjCylinder> &Cylinders() const { return FCylinders; }
    const InfoFurniture::TObjCylinder *PickedCylinder() const { return FCylinder; }
    int32_t NewSegmentFigure() const { return FNewSegment.Figure; }

    QTabWidget *Pages = nullptr;
    QWidget *tsGenSettings = nullptr, *tsHoles = nullptr, *tsSegments = nullptr, *tsTimber = nullptr, *tsExtra = nullptr,
            *tsParameters = nullptr;
    QLabel *PreviewPicture = nullptr, *imPreviewC = nullptr, *eCornerAngle = nullptr;
    QLineEdit *edName = nullptr, *edArtikul = nullptr;
    QComboBox *cbVendor = nullptr, *cbTypes = nullptr, *cbFacial = nullptr, *cbBuckle = nullptr, *cbHinged = nullptr,
              *cbCorner1 = nullptr, *cbCorner2 = nullptr, *cbGuide1 = nullptr, *cbGuide2 = nullptr;
    QToolButton *UnitBtn = nullptr, *btnNewHole = nullptr, *btnHoleRotate = nullptr, *btnDelHole = nullptr,
                *sbNewSegment = nullptr, *SpeedButton2 = nullptr, *SpeedButton4 = nullptr, *sbSelCalc = nullptr,
                *sbDelCalc = nullptr;
    TFloatEdit *feCost = nullptr, *feDiameter = nullptr, *feLength = nullptr, *feRemoval = nullptr,
               *feRubricGuide = nullptr, *feLenghtGuide = nullptr, *feEdit = nullptr;
    QListWidget *lbHoles = nullptr, *lbSegments = nullptr;
    QStackedWidget *ppPagesTimber = nullptr;
    QWidget *tsFacial = nullptr, *tsBuckle = nullptr, *tsCorner = nullptr, *tsHinged = nullptr, *tsGuide = nullptr;
    QTableWidget *sgCalculation = nullptr, *sgParameters = nullptr;

private:
    void BuildGeneralPage();
    void BuildHolesPage();
    void BuildSegmentsPage();
    void BuildTimberPage();
    void BuildExtraPage();
    void BuildParametersPage();
    void FillTypes();
    void FillHoles();
    void FillSegments();
    void FillCalculations();
    void FillParameters();
    void ReadParameters();
    void FillTimber(int code);
    void FillHoleCombo(QComboBox *combo, const std::function<bool(Catalogue::TDBRowHoleFurniture *)> &take);
    void ApplyTimber();
    void ApplyHoleEdits();
    void CreateHoleFromCylinder();
    // The fitting chooser's pick (mask 1), or none when cancelled.
    Catalogue::TDBRowFurniture *ChooseFitting();
    void RenderPreview();
    CMyD3DApp *PreviewApp() const;
    bool HoleMode() const;
    bool SegmentMode() const;
    Catalogue::TDBRowHoleFurniture *HoleOfKey(int32_t key) const;
    void PaintHole(QPainter &canvas, const Catalogue::TDBRowHoleFurniture &hole);
    void PaintFigure(QPainter &canvas, int32_t index);
    int CalculationLine() const;
    bool FUpdating = false;

    Catalogue::TCatalogueTables *FTables = nullptr;
    Catalogue::TDBRowFurniture::TData FData;
    Catalogue::TDBRowFurniture *FRow = nullptr;
    TInfoFurnitureNode *FInfoNode = nullptr;
    TInfoFurnitureTree *FInfoTree = nullptr;
    Catalogue::TDBRowFurniture::TSegment FNewSegment, FShownSegment;
    InfoFurniture::TObjCylinder *FCylinder = nullptr;
    std::list<InfoFurniture::TObjCylinder> FCylinders;
    std::vector<Catalogue::TDBRowHoleFurniture *> FHoles;
    QImage FPicture;
};

}
