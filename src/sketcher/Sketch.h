#pragma once
// A flat drawing of nodes and curves over one paint box: its view transform, options block,
// one-step undo and the sketch image that walls store their profiles in.
#include "sketcher/SketchGraph.h"
#include "sketcher/SketchOptions.h"
#include "sketcher/SketchPalette.h"

#include <QByteArray>
#include <QPoint>
#include <memory>

class QPainter;
class TSketchManager;
class TSketchCursor;

class TSketch {
public:
    static constexpr int HeaderSize = 40;

    TSketch(ISketchHost *host, double scale, double offsetX, double offsetY, double zoom,
            const TSketchOptions &options = TSketchOptions());
    ~TSketch();
    TSketch(const TSketch &) = delete;
    TSketch &operator=(const TSketch &) = delete;

    QPoint ToScreen(double x, double y) const;
    QPoint ToScreen(const TSketchVector &p) const { return ToScreen(p.x, p.y); }
    TSketchVector ToWorld(int px, int py) const;
    TSketchVector ToWorld(const QPoint &p) const { return ToWorld(p.x(), p.y()); }
    int ToPixels(double length) const;
    double ToLength(int pixels) const;
    // The view moved or zoomed; the drawing keeps its world coordinates.
    void SetTransform(double scale, double offsetX, double offsetY, double zoom);
    double Scale() const { return FScale; }
    double Zoom() const { return FZoom; }
    double OffsetX() const { return FOffsetX; }
    double OffsetY() const { return FOffsetY; }

    void Enter();
    void Reactivate();
    void Leave();
    void Clear();
    void ApplyOptions(const TSketchOptions &options);
    void ShowAll();
    void HideAll();

    void SaveUndo();
    void Undo();
    void SetCanUndo(bool b);
    bool CanUndo() const { return FCanUndo; }

    int ImageSize();
    // Appends the image to `out`.
    void WriteImage(QByteArray &out);
    // Reads one image at the reader's position and adds its content to the sketch. A damaged
    // image raises NkDamagedData and changes nothing.
    void ReadImage(TSketchImageReader &in);

    TSketchGraph *MainGraph() const { return FMainGraph.get(); }
    TSketchManager *Manager() const { return FManager.get(); }
    TSketchCursor *Cursor() const { return FCursor.get(); }
    TSketchOptions &Options() { return FOptions; }
    const TSketchOptions &Options() const { return FOptions; }
    TSketchFaska FFaska1;
    TSketchFaska FFaska2;
    int FImageTag = 0;

    ISketchHost *Host() const { return FHost; }
    ISketchPalette *Palette() const { return FHost->Palette(); }
    // The picture changed: the control repaints.
    void Changed() const { FHost->Changed(); }
    // A node or curve is being destroyed: every tool and mark drops it.
    void ObjectGone(const TSketchControl *object);
    // Paints the graph, the current tool's feedback and the cursor marks over the view's picture.
    void Paint(QPainter &painter) const;

private:
    ISketchHost *FHost;
    double FScale, FOffsetX, FOffsetY, FZoom;
    int FSavedCursor = 0;
    std::unique_ptr<TSketchGraph> FMainGraph;
    std::unique_ptr<TSketchCursor> FCursor;
    std::unique_ptr<TSketchManager> FManager;
    TSketchOptions FOptions;
    std::unique_ptr<TSketchArray> FUndoArray;
    bool FCanUndo = false;
    bool FDying = false;
};
