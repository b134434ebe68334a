#pragma once
// Coverings on the tool pages: the covering frame embedded by the room and opening pages (name,
// picture, catalogue and placement buttons), the texture placement dialog, the selected room's
// page and the page that dresses the whole plan at once.
#include "walls/DecorCoverings.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class CWallList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TFloatEdit;

namespace Catalogue {
class TDBRowWallMaterial;
}

// Shows a covering by its decor name with the decor's picture (the placeholder for a name the
// catalogue lacks); its catalogue button opens the decor chooser for this frame.
class TUseWallMaterialFrm : public QWidget {
public:
    explicit TUseWallMaterialFrm(QWidget *parent = nullptr);
    ~TUseWallMaterialFrm() override;

    QLabel *MaterialName = nullptr;
    QToolButton *MaterialCatBtn = nullptr;
    QToolButton *MatParamsDlg = nullptr;
    QLabel *Image1 = nullptr;

    void ShowMaterial(const QString &name);
    // The chooser's folder for a decor it does not hold ("Полы" for a floor).
    QString Folder;
    QString ShownName() const { return FMaterialName; }
    // Clicks of the picture (the render material editor of the embedding page).
    std::function<void()> OnImageClick;
    // The embedding page's use of a chosen decor row.
    std::function<void(Catalogue::TDBRowWallMaterial *)> OnMaterialSelected;
    // Opens the chooser (not modal) on the shown decor, with this frame as its receiver.
    void MaterialCatBtnClick();
    // The chooser's answer: no row leaves the frame as it is.
    void OnChooserSelect(Catalogue::TDBRowWallMaterial *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FMaterialName;
};

// The texture placement of a covering. Every change reaches `OnParamsChanged` at once; there is
// nothing to cancel.
class TWallTexturesParamsDlg : public QDialog {
public:
    explicit TWallTexturesParamsDlg(QWidget *parent = nullptr);

    TFloatEdit *feSizeU = nullptr, *feSizeV = nullptr, *feMoveU = nullptr, *feMoveV = nullptr, *feAngle = nullptr;
    QCheckBox *IsStretch = nullptr;
    QToolButton *Div2Btn = nullptr, *Mul2Btn = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    // Called with the control that changed; null after ":2" and "х2".
    std::function<void(QObject *sender)> OnParamsChanged;

    // The edits show the placement; no change is reported for it.
    void Fill(const TexturePlacement &placement);
    TexturePlacement Values() const;
    // Fills the dialog and, unless it is open already, runs it with the callback, which is
    // cleared when it closes.
    void Edit(const TexturePlacement &placement, std::function<void(QObject *)> changed);

    void FormShow();
    void IsStretchClick();
    void feSizeUChange(QObject *sender);
    void Div2BtnClick();
    void Mul2BtnClick();

private:
    void ScaleSizes(double factor);
    bool FFilling = false;
};

// The render material editor: edits the element in place and answers true on OK. Empty while
// the program has no editor: clicking a covering's picture then does nothing.
using TRenderMaterialEditor = std::function<bool(ElemMat &element)>;

// Page "tcFloorProperties": name, explication and floor and ceiling coverings of the first
// selected room; a catalogue choice and the render material editor dress every selected room.
class TFloorCeilPropFrm : public QWidget {
public:
    TFloorCeilPropFrm(CWallList &list, TWallTexturesParamsDlg &dialog, QWidget *parent = nullptr);

    QComboBox *RoomName = nullptr;
    QComboBox *explicationCombo = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    TUseWallMaterialFrm *UseWallMaterialFrm1 = nullptr;  // floor
    TUseWallMaterialFrm *UseWallMaterialFrm2 = nullptr;  // ceiling
    TRenderMaterialEditor EditRenderMaterial;

    void ShowSelectedRoom();
    void RoomNameSelect();
    void explicationComboSelect();
    // The placement dialog on the selected room's floor (or ceiling) covering.
    void EditPlacement(CoveringKind kind);
    // A decor from the chooser on every selected room's floor (or ceiling), one undo step.
    void MaterialChosen(CoveringKind kind, Catalogue::TDBRowWallMaterial *row);
    // The render material editor on the selected rooms' floor (or ceiling) element.
    void EditElement(CoveringKind kind);
    // The covering controls follow the regime's covering feature.
    void ShowCoverings(bool on);
    void RebuildFloors();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class CFloor *SelectedRoom() const;
    CWallList &FList;
    TWallTexturesParamsDlg &FDialog;
};

// Page "tcRoomMaterials": floor, ceiling and wall coverings of the whole plan.
class TRoomPropFrm : public QWidget {
public:
    TRoomPropFrm(CWallList &list, TWallTexturesParamsDlg &dialog, QWidget *parent = nullptr);

    TUseWallMaterialFrm *UseWallMaterialFrm1 = nullptr;  // floors
    TUseWallMaterialFrm *UseWallMaterialFrm2 = nullptr;  // ceilings
    TUseWallMaterialFrm *UseWallMaterialFrm3 = nullptr;  // walls
    TRenderMaterialEditor EditRenderMaterial;

    void LoadCoverings();
    // The placement dialog on every room's floor or ceiling, or every wall part.
    void EditPlacement(CoveringKind kind);
    // A decor from the chooser on every room's floor or ceiling, or every wall part; one undo step.
    void MaterialChosen(CoveringKind kind, Catalogue::TDBRowWallMaterial *row);
    void EditElement(CoveringKind kind);

private:
    void Refresh3D(CoveringKind kind);
    CWallList &FList;
    TWallTexturesParamsDlg &FDialog;
};
