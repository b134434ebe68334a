#pragma once
// What the wall list needs of the views, frames and the 3D build, as one struct of callbacks
// the main window fills in (tests use a fake top view). Every member may stay empty: the wall
// list then does without it (no redraw, no question asked means Yes, no snap values).
#include "engine/MaterialCatalogue.h"
#include "geometry/Triangulation.h"  // FPOINT

#include <QPointF>
#include <array>
#include <cstdint>
#include <QString>
#include <functional>
#include <vector>

class CFurnitureTree;
class shkaf;

struct WallServices {
    // Plan point (metres) to pixels of the active view, and a pixel back to the floor plane.
    std::function<QPointF(FPOINT)> ProjectPlanPoint;
    std::function<FPOINT(QPointF)> PixelToFloor;
    // The picking ray of a pixel of the active view in scene coordinates (x, y up, z = plan y).
    std::function<void(QPointF, std::array<float, 3> &origin, std::array<float, 3> &direction)> PixelRay;
    // Metres that one pixel covers in the active view (screen tolerances are pixels).
    std::function<float()> MetresPerPixel;
    std::function<bool()> IsTopView;
    std::function<bool()> AltKeyDown;
    // The grid value the active view offers for one coordinate, when grid snapping is on.
    std::function<bool(float value, bool isX, float &snapped)> GridSnap;
    // First points of the plan ruler's guide lines, in metres (none while no ruler is shown).
    std::function<std::vector<FPOINT>()> RulerGuides;
    std::function<void()> Build3D;
    // Inserts an object into the scene tree as scene editing does (the plan's objects go in
    // with it); the 3D build inserts nothing without it.
    std::function<void(CFurnitureTree *, const shkaf &, uint32_t flags)> InsertObject;
    std::function<void()> BuildFloors;
    std::function<void(bool captureMaterials)> RemoveFloors;
    std::function<void()> Redraw;
    std::function<void()> RefreshFrames;
    std::function<void(const QString &)> ShowMessage;
    // Yes (true) or Cancel (false).
    std::function<bool(const QString &)> AskYesCancel;
    // Tool pages of the main window: make one current (empty name: none), ask which is.
    std::function<void(const QString &)> ShowToolTab;
    std::function<QString()> CurrentToolTab;
    // The creation frame releases its wall buttons (linked walls, partitions, beams, parallel
    // and perpendicular walls); the opening frame shows the selected opening.
    std::function<void()> ReleaseCreateButtons;
    std::function<void()> ShowSelectedOpening;
    // The render-material catalogue of the document: the openings' models take its colours by
    // material name when they are made and when they are read.
    TMaterialCatalogue Materials;

    QPointF Project(FPOINT p) const { return ProjectPlanPoint ? ProjectPlanPoint(p) : QPointF(p.x, p.y); }
    float PixelSize() const { return MetresPerPixel ? MetresPerPixel() : 0.01f; }
    // The snap tolerance: 15 pixels of the active view, in metres.
    float SnapTolerance() const { return 15 * PixelSize(); }
    bool Alt() const { return AltKeyDown && AltKeyDown(); }
    void Message(const QString &text) const { if (ShowMessage) ShowMessage(text); }
    bool Ask(const QString &text) const { return !AskYesCancel || AskYesCancel(text); }
    void Refresh() const { if (Redraw) Redraw(); }
    void ShowTab(const QString &name) const { if (ShowToolTab) ShowToolTab(name); }
    QString CurrentTab() const { return CurrentToolTab ? CurrentToolTab() : QString(); }
    void RefreshFrame() const { if (RefreshFrames) RefreshFrames(); }
};
