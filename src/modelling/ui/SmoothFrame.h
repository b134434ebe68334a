#pragma once
// The smoothing frame: two counts, iterations of smoothing and subdivisions, applied to the
// meshes handed over from the start of the run; every change starts again from the meshes as
// they were then, so the counts go up and down freely and 0/0 shows them unchanged.
#include "modelling/Smoothing.h"
#include "scene/Shkaf.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class TFloatEdit;

class TfSmooth : public QWidget {
    Q_OBJECT
public:
    explicit TfSmooth(QWidget *parent = nullptr);

    // Opens a run on the meshes (not owned) with their flags; both counts go to 0. A run still
    // open is ended first (its meshes keep their state).
    void SetParts(std::vector<Obj *> meshes, std::vector<VertexFlags> flags);
    bool IsRunning() const { return FRun.IsOpen(); }
    // Closes the run; the meshes keep their result. Returns the meshes as they were at the
    // start of the run (none when no run was open).
    std::vector<Obj> EndSmoothing();

    void feIterationsCountChange() { Recompute(); }
    void feSubdivisionsCountChange() { Recompute(); }
    // After every recomputation: the host rebuilds the display meshes and draws.
    std::function<void()> OnRecomputed;
    // Asked before every recomputation: false when a mesh of the run is gone from the scene
    // (an undo took its object away); the run then ends without touching the meshes.
    std::function<bool()> MeshesAlive;

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    TFloatEdit *feIterationsCount = nullptr, *feSubdivisionsCount = nullptr;

private:
    void Recompute();
    TSmoothingRun FRun;
};
