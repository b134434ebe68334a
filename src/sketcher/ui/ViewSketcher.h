#pragma once
// The sketches drawn over the 3D views: at most one per view, one active at a time, fed with
// the views' mouse events and painted over the view's picture. The sketcher owns them and
// turns the active sketch's contours into a scene object or a room floor through its host.
#include "sketcher/SketchArray.h"
#include "sketcher/SketchObject3D.h"
#include "sketcher/ui/SketchEditor.h"

#include <QPointer>
#include <QSize>
#include <array>
#include <functional>
#include <memory>

class QPainter;
class TSketch;
class TSketchPaletteWidget;
class TMake3DParam;
class TFMake3DPanel;

// Where a view shows the world: pixels per millimetre, the screen position of the world origin
// and the view's axes; axisView when the camera looks along an axis.
struct TSketchViewFrame {
    double pixelsPerMm = 1;
    double originX = 0, originY = 0;
    TSketchAxes axes;
    bool axisView = false;
};

// The object kinds of a conversion (the information tree's kind of the new node).
enum class TSketchObjectKind { Panel = 1, Decor = 3 };

struct TViewSketcherHost {
    std::function<QSize(int view)> ViewSize;
    std::function<bool(int view, TSketchViewFrame &frame)> ViewFrame;
    std::function<void(int view)> Repaint;
    std::function<void(int cursor)> SetCursor;
    // Adds the object to the scene as one undo step; false when nothing was added.
    std::function<bool(const shkaf &object, const Furnit &item, TSketchObjectKind kind)> AddObject;
    // A closed contour in plan metres becomes a room floor; false when none was made.
    std::function<bool(const std::vector<TRIANG2::Point2> &contour)> AddFloor;
    // Closes the curve editor's page when it is the one shown (the sketch mode went off).
    std::function<void()> ClosePage;
};

class TSketcher {
public:
    static constexpr int MaxViews = 4;
    TSketcher(TSketchPaletteWidget *palette, TViewSketcherHost host);
    ~TSketcher();
    TSketcher(const TSketcher &) = delete;
    TSketcher &operator=(const TSketcher &) = delete;

    bool SketchMode() const { return FSketchMode; }
    void SetSketchMode(bool on);
    bool HasActiveSketch() const { return FActive >= 0; }
    TSketch *GetActiveSketch() const;
    int ActiveView() const { return FActive; }
    bool FindSketch(int view) const { return GetSketch(view) != nullptr; }
    TSketch *GetSketch(int view) const;
    bool IsActiveControl(int view) const { return view >= 0 && view == FActive; }

    void CreateSketch(int view, double unit, double originX, double originY, double scale);
    void ActivateSketch(int view);
    void RemoveSketch(int view);
    void ClearSketches();
    // Keeps the sketch on the view's current scale and origin and paints it; only in the sketch
    // mode and in a view that looks along an axis.
    void PaintSketch(int view, QPainter &painter);
    bool PaintsSketch(int view) const { return FSketchMode && GetSketch(view); }

    // The views' mouse (paint-box pixels; button 0 left, 1 right, 2 middle; shift in SS_ bits).
    void Press(int view, int button, int shift, int x, int y);
    void Move(int view, int shift, int x, int y);
    void Release(int view, int button, int shift, int x, int y);

    // The active sketch's closed contours as an extruded object; false when a check failed,
    // the dialog was cancelled or no sketch is active.
    bool MakeObject3D(TSketchObjectKind kind);
    // The active sketch's single closed contour as a room floor; the sketches go afterwards.
    bool MakeFloor();
    // The active sketch's single chain in metres (a profile for bodies of revolution); false,
    // the outputs untouched, without an active sketch.
    bool GetContour(std::vector<TRIANG2::Point2> &points, bool &closed) const;

    // Asks the decor parameters (the dialog; tests replace it).
    struct TDecorParams {
        QString name;
        double depth = 16;
        QString faceMaterial, backMaterial;
        bool deleteObjects = false;
        QString edgeMaterial{};  // a panel's edge band
    };
    std::function<bool(TDecorParams &)> AskDecor;
    TMake3DParam *DecorDialog() const { return FDecorDialog; }
    // Asks the panel type, plate and edge band (the panel dialog; tests replace it): the name,
    // the plate's thickness as depth, the plate as both materials and the edge band.
    std::function<bool(TDecorParams &)> AskPanel;
    TFMake3DPanel *PanelDialog() const { return FPanelDialog; }
    // The plate and edge of the last panel made, for the panel's analysis.
    QString NewPanelPlateName, NewPanelEdgeName;
    TSketchPaletteWidget *Palette() const { return FPalette; }

private:
    class TViewHost;
    bool Follow(int view);
    QPointer<TSketchPaletteWidget> FPalette;
    TViewSketcherHost FHost;
    std::array<std::unique_ptr<TViewHost>, MaxViews> FHosts;
    std::array<std::unique_ptr<TSketch>, MaxViews> FSketches;
    int FActive = -1;
    bool FSketchMode = false;
    TMake3DParam *FDecorDialog = nullptr;
    TFMake3DPanel *FPanelDialog = nullptr;
    // What "Копировать" took in any view, for "Вставить" in any view.
    TSketchClipboard FClipboard;
};
