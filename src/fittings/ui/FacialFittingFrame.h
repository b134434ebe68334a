#pragma once
// The property frame of facial fittings (handles, knobs on a panel face): name, offsets in
// millimetres or percent of the face, rotation, placement; every change is one undo group over
// all shown fittings. Fields that differ between the shown fittings are disabled and left alone.
#include "framework/UndoRedo/TCAUndoRedo.h"
#include "geometry/D3DMath.h"

#include <QFrame>
#include <functional>
#include <vector>

class TInfoFurnitureTree;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QListWidget;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QWidget;
class TInfoFurnitureNode;
class TMasterFurniture;

namespace Catalogue {
class TDBRowFurniture;
}

namespace Fittings {

class TFormDBSelFurniture;

class TFrameMatFurnitureFacial : public QFrame {
    Q_OBJECT
public:
    explicit TFrameMatFurnitureFacial(QWidget *parent = nullptr);

    // -- the host's calls
    void SetFitting(TInfoFurnitureNode *panel, TMasterFurniture *fitting);
    void SetFittings(TInfoFurnitureNode *panel, const std::vector<TMasterFurniture *> &fittings);
    // The tree whose catalogue the frame offers while it has no panel and no fitting.
    void SetTree(const TInfoFurnitureTree *tree) { FTree = tree; }
    // Whether the frame applies to the node: a node with a facial fitting of its own.
    static bool AppliesTo(TInfoFurnitureNode *node);
    // What a new facial fitting takes: metres (or a negative fraction of the face), radians.
    double GetOffsetX() const;
    double GetOffsetY() const;
    double GetRotation() const;
    int32_t GetTypePlace() const;
    const QString &GetFurnitureName() const { return FFurnitureName; }
    void SetFurnitureName(const QString &name);
    void EnsureFurnitureSelected();

    // A press in the view on a corner of the shown fitting's face rectangle: the one beside the
    // base corner along X flips the X reverse, along Y the Y reverse, the far one both. True
    // when the press hit a corner.
    bool ClickMarkers(int button, int x, int y);
    // The corner (0 base, 1 along X, 2 along Y, 3 far) whose 5-pixel square holds the point; -1
    // for none or without one shown fitting on a figure.
    int MarkerAt(int x, int y);
    // A move over the view: never taken.
    bool MouseMoved(int shift, int x, int y);
    // The four corners in world space: base, along X, along Y, far; false without one shown
    // fitting on a figure.
    bool MarkerCorners(D3DVECTOR corners[4]);
    // World point to view pixels (none: the shown fitting's view).
    std::function<bool(const D3DVECTOR &, float &, float &)> Project;
    // The corners of the one shown fitting's face rectangle over the view: the base corner red,
    // the others green.
    void PaintMarkers(QPainter &canvas);
    // "Заменить на....": the chooser of facial fittings, open while the user picks.
    void plChangeClick();
    // The edits' and lists' handlers.
    void feMoveXExit();
    void feMoveYExit();
    void feRotateExit();
    void feCountExit();
    void sbBaseIsCenterClick();
    void cbTypePlaceSelect();
    void cbFurnituresSelect(int index);
    // The chooser's pick: every shown fitting takes that fitting.
    void OnFittingChosen(Catalogue::TDBRowFurniture *row);
    // The picture's panel: a square as high as the frame allows, at most 110 pixels.
    void FrameResize();
    // The chooser the host shares (none: the frame makes its own).
    TFormDBSelFurniture *Chooser = nullptr;

    void Refresh();
    void ApplyChanges();
    void sbChangeCourseClick();
    void btnDeleteClick();
    void cbMoveDimXSelect();
    void cbMoveDimYSelect();

    // The tree whose catalogue the frame offers: its panel's, else its fittings', else the one set.
    const TInfoFurnitureTree *CatalogueTree() const;
    const TInfoFurnitureTree *FTree = nullptr;

    std::vector<TMasterFurniture *> FFittings;
    TInfoFurnitureNode *FPanelNode = nullptr;
    std::function<void()> OnChanged, OnDeleted;

    QComboBox *cbFurnitures = nullptr, *cbMoveDimX = nullptr, *cbMoveDimY = nullptr, *cbTypePlace = nullptr;
    QDoubleSpinBox *feMoveX = nullptr, *feMoveY = nullptr, *feRotate = nullptr, *feCount = nullptr;
    QToolButton *sbBaseIsCenter = nullptr, *sbChangeCourse = nullptr, *btnDelete = nullptr;
    QLabel *imPreview = nullptr;
    QWidget *plCount = nullptr, *plPreview = nullptr, *plChange = nullptr, *plName = nullptr, *plMoveZ = nullptr,
            *Panel7 = nullptr;
    QGroupBox *gbPlace = nullptr;
    QListWidget *lbPlace = nullptr;
    QPushButton *btnChange = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetTypePlace(int32_t placement);
    void RenderView();
    UndoRedo::TUndoHook RefreshHook();
    // The hook after an undo or redo of the frame's groups: the frame shows the fittings again.
    void OnUndoRedo(UndoRedo::TCAUndoRedo *group);
    QString FFurnitureName;
    bool FRefreshing = false;
    QFormLayout *Form = nullptr;
};

}
