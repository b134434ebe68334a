#pragma once
// The navigation frame: the controlled selection's position, offset, size and rotation typed in
// millimetres and degrees, mirroring on one axis, a reset of the rotation, and the ten align and
// cascade buttons. The selection controller fills the frame's fields (TNavigationFrame); the
// frame shows them and turns the user's edits into undo steps.
#include "engine/Controler.h"
#include "viewtools/Align.h"

#include <QWidget>
#include <array>
#include <functional>

class CAxesController;
class CFurnitureTree;
class CMyD3DApp;
class QToolButton;
class TFloatEdit;

class TfrmNavigation : public QWidget {
    Q_OBJECT
public:
    struct TContext {
        std::function<CFurnitureTree *()> Tree;
        std::function<CMyD3DApp *()> App;
        std::function<CAxesController *()> Gizmo;
        std::function<void()> Closed; // the close button hid the frame
        ViewTools::TAnchorLookup Anchors;
    };
    explicit TfrmNavigation(TContext context, QWidget *parent = nullptr);
    ~TfrmNavigation() override;

    // Shows what the controller wrote into the fields (edits with the focus keep their text).
    void Pull();
    TFloatEdit *Edit(int n) const { return FEdits[size_t(n - 1)]; } // FloatEdit1..12
    QToolButton *Button(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PositionChange(int axis);
    void OffsetChange(int axis);
    void SizeChange();
    void RotationChange(int axis);
    void Mirror(int axis);
    void FocusAxis(int axis);
    void Refresh();

    TContext FContext;
    TNavigationFrame FModel;
    std::array<TFloatEdit *, 12> FEdits{};
    std::array<QToolButton *, 3> FMirror{};
    std::vector<QToolButton *> FAlign;
    bool FPulling = false;
};
