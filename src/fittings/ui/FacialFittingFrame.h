#pragma once
// The property frame of facial fittings (handles, knobs on a panel face): name, offsets in
// millimetres or percent of the face, rotation, placement; every change is one undo group over
// all shown fittings. Fields that differ between the shown fittings are disabled and left alone.
#include "framework/UndoRedo/TCAUndoRedo.h"

#include <QFrame>
#include <functional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QToolButton;
class QWidget;
class TInfoFurnitureNode;
class TMasterFurniture;

namespace Fittings {

class TFrameMatFurnitureFacial : public QFrame {
    Q_OBJECT
public:
    explicit TFrameMatFurnitureFacial(QWidget *parent = nullptr);

    // -- the host's calls
    void SetFitting(TInfoFurnitureNode *panel, TMasterFurniture *fitting);
    void SetFittings(TInfoFurnitureNode *panel, const std::vector<TMasterFurniture *> &fittings);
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

    void Refresh();
    void ApplyChanges();
    void sbChangeCourseClick();
    void btnDeleteClick();
    void cbMoveDimXSelect();
    void cbMoveDimYSelect();

    std::vector<TMasterFurniture *> FFittings;
    TInfoFurnitureNode *FPanelNode = nullptr;
    std::function<void()> OnChanged, OnDeleted;

    QComboBox *cbFurnitures = nullptr, *cbMoveDimX = nullptr, *cbMoveDimY = nullptr, *cbTypePlace = nullptr;
    QDoubleSpinBox *feMoveX = nullptr, *feMoveY = nullptr, *feRotate = nullptr, *feCount = nullptr;
    QToolButton *sbBaseIsCenter = nullptr, *sbChangeCourse = nullptr, *btnDelete = nullptr;
    QLabel *imPreview = nullptr;
    QWidget *plCount = nullptr;

private:
    void SetTypePlace(int32_t placement);
    void RenderView();
    UndoRedo::TUndoHook RefreshHook();
    QString FFurnitureName;
    bool FRefreshing = false;
};

}
