#pragma once
// The wall tool pages: creation (linked walls, defaults of new walls, the construction
// console) and the properties of the selected walls.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CWallList;
class CFurnitureTree;
class CFurnitureNode;
struct TOpeningProduct;
struct HoleInfo;
class TUseWallMaterialFrm;
namespace Catalogue {
class TDBRowWallMaterial;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFloatEdit;

// Page "tcWallsCreate".
class TWallsCreateFrame : public QWidget {
public:
    TWallsCreateFrame(CWallList &list, QWidget *parent = nullptr);

    // What the mouse draws: at most one of the five is down.
    QToolButton *btnManyWalls = nullptr;
    QToolButton *btnParallelWall = nullptr;
    QToolButton *btnPerpendikWall = nullptr;
    QToolButton *btnPartition = nullptr;
    QToolButton *btnBeam = nullptr;
    QComboBox *startWallWidth = nullptr;
    QLineEdit *startWallHeight = nullptr;
    QComboBox *CommandsBox = nullptr;
    QCheckBox *changes3D = nullptr;
    // "Пол": down while a floor contour is drawn with the curve editor.
    QToolButton *CreateFloorBtn = nullptr;
    // The button went down: the host starts the floor contour (and releases it when it cannot).
    std::function<void()> OnCreateFloor;
    // The button went up by hand: the host drops the floor contour.
    std::function<void()> OnCancelFloor;

    // The console's Enter: the typed command, then the rebuild; false for no command.
    bool RunCommand(const QString &text);
    // Drawing ended elsewhere (Esc, a right click, a closed contour): the button comes up.
    void ReleaseButtons();
    void startWallWidthChange();
    void startWallHeightChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void btnManyWallsClick(bool down) { DrawButtonClick(btnManyWalls, 0, down); }
    void btnParallelWallClick(bool down) { DrawButtonClick(btnParallelWall, 1, down); }
    void btnPerpendikWallClick(bool down) { DrawButtonClick(btnPerpendikWall, 2, down); }
    void btnPartitionClick(bool down) { DrawButtonClick(btnPartition, 20, down); }
    void btnBeamClick(bool down) { DrawButtonClick(btnBeam, 21, down); }

private:
    // A drawing button clicked: the wall list's creation mode, the height the next wall gets,
    // and drawing on or off for linked walls, partitions and beams.
    void DrawButtonClick(QToolButton *button, int mode, bool down);
    std::vector<QToolButton *> DrawButtons() const;
    void FinishWalls();
    CWallList &FList;
};

// Page "tcWallsProperties": sizes of the selected walls and the covering of the selected part.
class TWallPropertiesFrame : public QWidget {
public:
    TWallPropertiesFrame(CWallList &list, QWidget *parent = nullptr);

    TFloatEdit *wallWidth = nullptr;
    TFloatEdit *wallLength = nullptr;
    TFloatEdit *HeightEdit = nullptr;
    TFloatEdit *wallAngle = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    TUseWallMaterialFrm *UseWallMaterialFrm1 = nullptr;  // enabled while a part is selected
    // The texture placement dialog the page shares with the covering pages (none: no dialog).
    class TWallTexturesParamsDlg *PlacementDialog = nullptr;
    std::function<bool(struct ElemMat &)> EditRenderMaterial;

    // A decor from the chooser on every selected wall part, one undo step.
    void MaterialChosen(Catalogue::TDBRowWallMaterial *row);
    // The placement dialog on the selected part's covering, applied as typed.
    void EditPlacement();
    // The render material editor on the selected parts' element.
    void EditElement();
    // The covering controls follow the regime's wall covering feature.
    void ShowCovering(bool on);

    void UpdateFromSelection();
    void wallWidthExit();
    void wallLengthExit();
    void HeightEditExit();
    void wallAngleExit();

private:
    void ApplyWalls();
    void Rebuild3D();
    // A size over the largest room's: the message, the page back to the walls as they are.
    bool SizeRefused(TFloatEdit *edit, const char *label);
    CWallList &FList;
    bool FUpdating = false;
    int FWall = -1, FEdge = -1, FPart = -1;
};

// Page "tcHoles": the sizes, niche depth and door sides of the opening being placed
// (insert mode) or of the selected ones (millimetres).
class TOpeningFrame : public QWidget {
public:
    TOpeningFrame(CWallList &list, QWidget *parent = nullptr);

    TFloatEdit *WidthEdit = nullptr;
    TFloatEdit *HeightEdit = nullptr;
    TFloatEdit *SillEdit = nullptr;
    TFloatEdit *offsetHole = nullptr;   // the selected openings' shift along their wall
    QGroupBox *HoleBox = nullptr;
    QCheckBox *HoleCheckBox = nullptr;  // through the wall
    QCheckBox *HoleRotate = nullptr;    // a niche from the other side
    TFloatEdit *HoleExtend = nullptr;   // niche depth
    QGroupBox *DoorBox = nullptr;
    QCheckBox *DoorOpenCheck = nullptr;  // opens to the other side
    QCheckBox *DoorLeftCheck = nullptr;  // hinged on the left
    QComboBox *HoleType = nullptr;       // the kind of a dropped product (hidden)
    QToolButton *materialBtn = nullptr;  // the model's materials in the object material page
    TUseWallMaterialFrm *UseWallMaterialFrm1 = nullptr;  // the reveal covering (hidden)
    QPushButton *ApplyButton = nullptr;  // hidden
    QPushButton *CancelButton = nullptr; // hidden
    // The material button's work: the opening's model node chosen in the scene with the object
    // material page shown (the rooms mode fills it).
    std::function<void(class CHole2D &)> OnModelMaterials;
    // The scene that holds the openings' models.
    CFurnitureTree *Tree = nullptr;

    void SetInsertMode(bool on);
    // The windows and doors of the room explication, equal ones counted together.
    std::vector<HoleInfo> CollectHoleInfo() const;
    // Whether the scene node belongs to the model of one of the openings.
    bool IsOpeningModel(CFurnitureNode *node) const;
    bool InsertMode() const { return FInsertMode; }
    // Shows the niche box for plain openings (0), the door box for windows (1) and doors (2, 3).
    void SetHoleKind(int kind);
    // A new opening of the kind, not yet on a wall, with a model of our own sized as a window
    // or door product would be (a plain opening keeps the edits' sizes); null for other kinds.
    std::unique_ptr<class CHole2D> MakeOpening(int kind);
    // A new opening whose model is a catalogue product's node, sized by the product, its kind
    // following the product's catalogue type; null for a product that is no opening or whose
    // model does not suit it.
    std::unique_ptr<class CHole2D> MakeCatalogueOpening(const CFurnitureTree &tree, CFurnitureNode *node,
                                                        const TOpeningProduct &product);
    // The depth a plain opening takes from the niche controls: through the wall, or the depth
    // edit, negative when the niche is turned to the other side.
    float NicheDepth() const;

    // The opening the edits act on: the one being placed, else the selected one; null for none.
    class CHole2D *Current() const;
    void ShowOpening();
    // Sizes typed for the selected openings: refused when they would reach the wall's top,
    // taken back with a message when the width no longer fits the wall.
    void ApplySizes();
    // The typed shift for every selected opening (in either mode), kept inside the wall; a shift
    // at which an opening does not fit leaves it where it was. One undo step.
    void offsetHoleChange();
    void HoleCheckBoxClick();
    void HoleExtendChange();
    void DoorOpenCheckClick();
    // The reveal covering from the decor chooser on the selected openings (not while inserting).
    void MaterialChosen(Catalogue::TDBRowWallMaterial *row);
    void materialBtnClick();
    // The selected opening back to the sizes, sill and door angles it had when it was shown.
    void CancelButtonClick();
    void ApplyButtonClick();
    void ShowMaterialButton(bool on);

private:
    std::vector<class CHole2D *> Marked() const;
    void ResizePending();
    void WriteSizes(double width, double height, double sill);
    // What the niche and door controls give a new opening; the frame goes into insert mode.
    void FinishNewOpening(class CHole2D &o);
    CWallList &FList;
    bool FUpdating = false;
    bool FInsertMode = true;
    // The sizes a refused change returns to: the edits' own starting values.
    double FLastHeight = 1500, FLastSill = 0;
    // The shown opening as it was, for Cancel.
    struct {
        bool valid = false;
        float doorLeft = 0, doorRight = 0, width = 0, height = 0, sill = 0;
    } FCancel;
};

// Whole millimetres of a typed field cleaned to at most `digits` digits and `maximum`.
QString FilterNumberText(const QString &text, int digits, int maximum);
