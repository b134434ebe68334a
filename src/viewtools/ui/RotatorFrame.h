#pragma once
// The rotator frame: starts the pick of a guide for a body of revolution and shows the body's
// parameters (segments, degrees, axis, flipped normals, two-sided faces, caps); every change of
// a parameter rebuilds the body being edited.
#include "viewtools/Rotator.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QToolButton;
class TFloatEdit;

class TfrmRotator : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRotator(QWidget *parent = nullptr);
    ~TfrmRotator() override;

    // Starting a guide pick: the window switches the sketcher to the active view and sets the
    // sketch mouse mode with the guide parameter.
    std::function<void()> StartGuidePick;
    // Brings the frame's sheet forward (a body was loaded).
    std::function<void()> ShowTab;

    // The list of bodies works with this frame; the frame owns it.
    ViewTools::TRotatorList &Bodies() { return *FBodies; }
    void ParamsChange();
    void ButRotateClick();
    void ClearBodies() { FBodies->Clear(); }
    void EnableParams(bool on);

    QToolButton *butRotate = nullptr, *butX = nullptr, *butZ = nullptr;
    TFloatEdit *edSeg = nullptr, *edSector = nullptr;
    QCheckBox *chbDir = nullptr, *chbTwo = nullptr, *chbTop = nullptr, *chbBottom = nullptr;

private:
    ViewTools::TRotatorParams Read() const;
    void Write(const ViewTools::TRotatorParams &p);
    std::unique_ptr<ViewTools::TRotatorList> FBodies;
};
