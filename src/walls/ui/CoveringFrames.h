#pragma once
// Coverings on the tool pages: the covering frame embedded by the room and opening pages (name,
// picture, catalogue and placement buttons), the texture placement dialog, the selected room's
// page and the page that dresses the whole plan at once.
#include "walls/WallCoverings.h"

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

// Shows a covering by its decor name. The decor catalogue is not connected yet: every name
// shows the placeholder picture and the catalogue button stays disabled.
class TUseWallMaterialFrm : public QWidget {
public:
    explicit TUseWallMaterialFrm(QWidget *parent = nullptr);

    QLabel *MaterialName = nullptr;
    QToolButton *MaterialCatBtn = nullptr;
    QToolButton *MatParamsDlg = nullptr;
    QLabel *Image1 = nullptr;

    void ShowMaterial(const QString &name);
    QString ShownName() const { return FMaterialName; }
    // Clicks of the picture (the render material editor of the embedding page).
    std::function<void()> OnImageClick;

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

// Page "tcFloorProperties": name, explication and floor and ceiling coverings of the first
// selected room.
class TFloorCeilPropFrm : public QWidget {
public:
    TFloorCeilPropFrm(CWallList &list, TWallTexturesParamsDlg &dialog, QWidget *parent = nullptr);

    QComboBox *RoomName = nullptr;
    QComboBox *explicationCombo = nullptr;
    TUseWallMaterialFrm *UseWallMaterialFrm1 = nullptr;  // floor
    TUseWallMaterialFrm *UseWallMaterialFrm2 = nullptr;  // ceiling

    void ShowSelectedRoom();
    void RoomNameSelect();
    void explicationComboSelect();
    // The placement dialog on the selected room's floor (or ceiling) covering.
    void EditPlacement(CoveringKind kind);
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

    void LoadCoverings();
    // The placement dialog on every room's floor or ceiling, or every wall part.
    void EditPlacement(CoveringKind kind);

private:
    void Refresh3D(CoveringKind kind);
    CWallList &FList;
    TWallTexturesParamsDlg &FDialog;
};
