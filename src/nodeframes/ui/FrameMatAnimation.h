#pragma once
// The page "Анимация": a start and a finish placement of the node's object and a number of
// frames, kept in the object's description (start, finish matrices and the frame count) when
// saved; played in the views on a timer, 20 ms a frame.
#include "nodeframes/ui/NodeFrame.h"

#include <functional>

#include "geometry/D3DMath.h"

#include <memory>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QTimer;
class TFloatEdit;
namespace Objects {
class TDBRowObjectProduct;
}

class TFrameMatAnimation : public TNodeFrame {
public:
    explicit TFrameMatAnimation(QWidget *parent = nullptr);
    ~TFrameMatAnimation() override;
    bool SetNode(TInfoFurnitureNode *node) override;
    // While the page is ready: the object's placement now becomes the start (0) or finish (1).
    void StorePosition(int which);

    void rgPositionTypeClick();
    void btnSaveClick();
    void btnClearClick();
    void btnTestClick();
    // With a single named object in the scene, offers it to the current catalogue product as
    // its model.
    void btnSaveObjectCatalogClick();
    // The main window's current catalogue product found in the products table (none: not found).
    std::function<Objects::TDBRowObjectProduct *()> CurrentProduct;
    // True while a playback runs.
    bool IsPlaying() const;

    QPushButton *btnSave = nullptr, *btnClear = nullptr, *btnTest = nullptr, *btnSaveObjectCatalog = nullptr;
    QGroupBox *rgPositionType = nullptr, *GroupBox1 = nullptr;
    QRadioButton *rbStart = nullptr, *rbFinish = nullptr;
    TFloatEdit *edAnimationStep = nullptr;
    D3DMATRIX FStart = IdentityMatrix(), FFinish = IdentityMatrix(), FInitial = IdentityMatrix();

private:
    int Shown() const; // 0 start, 1 finish
    void ShowPosition(int which);
    void MoveTo(const D3DMATRIX &matrix);
    bool FReady = true;
    std::unique_ptr<QTimer> FTimer;
};
