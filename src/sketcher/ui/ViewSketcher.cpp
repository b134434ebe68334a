/*
 * Carries mouse input from up to four views into their sketches, and turns the active sketch into
 * a scene object or a room floor. A press creates, activates or feeds the sketch of its view;
 * moves and releases reach only the active one, once its scale and origin match the view. A sketch
 * talks back through a small per-view host object, which forwards to callbacks that may be unset.
 * The palette is handed a raw pointer to the active sketch, so it is detached before that sketch
 * is destroyed or another takes over. Conversions check the drawing first and remove it only after
 * the host has accepted the result.
 */
#include "sketcher/ui/ViewSketcher.h"

#include "framework/Settings.h"
#include "framework/Translate.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchManager.h"
#include "sketcher/SketchSelection.h"
#include "sketcher/ui/DecorDialog.h"
#include "sketcher/ui/OptionsDialog.h"
#include "sketcher/ui/PanelDialog.h"
#include "sketcher/ui/SketchEditor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>

namespace {
// The views' shift bits (SS_SHIFT, SS_ALT, SS_CTRL).
TSketchShift ShiftOf(int shift) { return {(shift & 0x01) != 0, (shift & 0x04) != 0, (shift & 0x02) != 0}; }
// Any value other than 1 or 2 counts as the left button.
TSketchButton ButtonOf(int button)
{
    return button == 1 ? TSketchButton::Right : button == 2 ? TSketchButton::Middle : TSketchButton::Left;
}
}

// The control of one view's sketch.
class TSketcher::TViewHost : public ISketchHost {
public:
    TViewHost(TSketcher &owner, int view) : FOwner(owner), FView(view) {}
    QSize ControlSize() const override
    {
        // A host without a ViewSize callback gets a fixed size, so the sketch still has an area to
        // work with.
        return FOwner.FHost.ViewSize ? FOwner.FHost.ViewSize(FView) : QSize(800, 600);
    }
    int ControlCursor() const override { return FCursor; }
    void SetControlCursor(int id) override
    {
        // The id is remembered for each view, because the host callback gets only the cursor and
        // cannot tell which view asked for it.
        FCursor = id;
        if (FOwner.FHost.SetCursor)
            FOwner.FHost.SetCursor(id);
    }
    void Changed() override
    {
        if (FOwner.FHost.Repaint)
            FOwner.FHost.Repaint(FView);
    }
    ISketchPalette *Palette() override
    {
        // Sketches outliving the palette (the window closing) draw on without one.
        static TNullSketchPalette none;
        return FOwner.FPalette ? static_cast<ISketchPalette *>(FOwner.FPalette.data()) : &none;
    }
    TSketchClipboard *Clipboard() override { return &FOwner.FClipboard; }

private:
    TSketcher &FOwner;
    int FView;
    int FCursor = 0;
};

TSketcher::TSketcher(TSketchPaletteWidget *palette, TViewSketcherHost host) : FPalette(palette), FHost(std::move(host))
{
    // All hosts are made up front and live as long as the sketcher. A sketch gets a raw pointer to
    // its host, so a host must outlast any sketch built on it.
    for (int i = 0; i < MaxViews; ++i)
        FHosts[size_t(i)] = std::make_unique<TViewHost>(*this, i);
    FDecorDialog = new TMake3DParam(Settings::SettingsFileName(), palette);
    // The output is written only after the dialog was accepted; on cancel the caller's parameters
    // keep their defaults.
    AskDecor = [this](TDecorParams &p) {
        if (!FDecorDialog->ShowDialog())
            return false;
        p = {FDecorDialog->Name(), FDecorDialog->Depth(), FDecorDialog->FaceMaterial(), FDecorDialog->BackMaterial(),
             FDecorDialog->DeleteObjects()};
        return true;
    };
    FPanelDialog = new TFMake3DPanel(Settings::SettingsFileName(), palette);
    AskPanel = [this](TDecorParams &p) {
        // A panel is cut from a plate: OK without one makes nothing.
        if (!FPanelDialog->Execute() || FPanelDialog->ChosenPlate().isEmpty())
            return false;
        p.name = FPanelDialog->PanelName();
        p.depth = FPanelDialog->Thickness();
        p.faceMaterial = p.backMaterial = FPanelDialog->ChosenPlate();
        p.edgeMaterial = FPanelDialog->ChosenEdge();
        return true;
    };
    // The item text is the only link between the menu and the action: a changed caption in the
    // palette must be changed here too, or the command silently does nothing.
    FPalette->ObjectCommand = [this](const QString &item) {
        if (item == QStringLiteral("Преобразовать в панель"))
            MakeObject3D(TSketchObjectKind::Panel);
        else if (item == QStringLiteral("Преобразовать в декор"))
            MakeObject3D(TSketchObjectKind::Decor);
        else if (item == QStringLiteral("Преобразовать в пол"))
            MakeFloor();
    };
    FPalette->EnablePalette(false);
}

TSketcher::~TSketcher()
{
    // The callback captures this, and the palette may outlive the sketcher, so it must not keep
    // the callback.
    if (FPalette)
        FPalette->ObjectCommand = nullptr;
    ClearSketches();
}

TSketch *TSketcher::GetSketch(int view) const
{
    return view >= 0 && view < MaxViews ? FSketches[size_t(view)].get() : nullptr;
}

TSketch *TSketcher::GetActiveSketch() const { return GetSketch(FActive); }

void TSketcher::SetSketchMode(bool on)
{
    // ClosePage therefore runs only on a real change from on to off. The flag is set before the
    // call, so a page that switches the mode off again while closing ends here.
    if (on == FSketchMode)
        return;
    FSketchMode = on;
    if (!on && FHost.ClosePage)
        FHost.ClosePage();
}

void TSketcher::CreateSketch(int view, double unit, double originX, double originY, double scale)
{
    // An existing sketch is never replaced; it has to be removed first.
    if (view < 0 || view >= MaxViews || GetSketch(view))
        return;
    // The palette lets go of the previous sketch before the new one is built and made active.
    FPalette->SetSketch(nullptr);
    FSketches[size_t(view)] = std::make_unique<TSketch>(FHosts[size_t(view)].get(), unit, originX, originY, scale,
                                                       FPalette->OptionsDialog()->CurrentBlock());
    FActive = view;
    FPalette->SetSketch(FSketches[size_t(view)].get());
}

void TSketcher::ActivateSketch(int view)
{
    TSketch *sketch = GetSketch(view);
    if (!sketch)
        return;
    // Leaving and entering again reloads the palette, also for the active sketch.
    FPalette->SetSketch(nullptr);
    FActive = view;
    FPalette->SetSketch(sketch);
}

void TSketcher::RemoveSketch(int view)
{
    if (!GetSketch(view))
        return;
    // Removing an inactive sketch leaves the palette and the active view alone. For the active one
    // the palette must be detached before the reset below frees the object it was given.
    if (view == FActive) {
        if (FPalette)
            FPalette->SetSketch(nullptr);
        FActive = -1;
    }
    FSketches[size_t(view)].reset();
    if (FHost.Repaint)
        FHost.Repaint(view);
}

void TSketcher::ClearSketches()
{
    // Detaching once and clearing FActive here means RemoveSketch finds no active view in the loop
    // and only frees and repaints.
    if (FPalette)
        FPalette->SetSketch(nullptr);
    FActive = -1;
    for (int i = 0; i < MaxViews; ++i)
        RemoveSketch(i);
}

// Matches the sketch to the view and returns true only for a view along an axis. With 2 pixels per
// millimetre and the origin at pixel 400, the zoom becomes 2 and the offset 400 / 2 = 200 mm. The
// transform is updated even when the answer is false because of a turned camera.
bool TSketcher::Follow(int view)
{
    TSketch *sketch = GetSketch(view);
    TSketchViewFrame frame;
    if (!sketch || !FHost.ViewFrame || !FHost.ViewFrame(view, frame))
        return false;
    const double s = frame.pixelsPerMm;
    if (sketch->Zoom() != s || sketch->OffsetX() != frame.originX / s || sketch->OffsetY() != frame.originY / s) {
        // The view moved or zoomed: the sketch keeps its millimetres.
        sketch->SetTransform(1.0, frame.originX / s, frame.originY / s, s);
    }
    return frame.axisView;
}

void TSketcher::PaintSketch(int view, QPainter &painter)
{
    if (!PaintsSketch(view))
        return;
    TSketch *sketch = GetSketch(view);
    // A sketch belongs to the plane its view looked at: a view turned into a perspective one
    // does not show it.
    TSketchViewFrame frame;
    // Without a ViewFrame callback the sketch is painted with the transform it already has.
    if (FHost.ViewFrame) {
        if (!FHost.ViewFrame(view, frame) || !frame.axisView)
            return;
        const double s = frame.pixelsPerMm;
        // No repaint request from inside a paint.
        if (sketch->Zoom() != s || sketch->OffsetX() != frame.originX / s || sketch->OffsetY() != frame.originY / s) {
            // Changed() tests this callback before calling it, so taking it out for the length of
            // SetTransform mutes repaint requests. It has to be put back straight after, or no
            // view would be repainted again.
            auto repaint = std::exchange(FHost.Repaint, {});
            sketch->SetTransform(1.0, frame.originX / s, frame.originY / s, s);
            FHost.Repaint = std::move(repaint);
        }
    }
    sketch->Paint(painter);
}

void TSketcher::Press(int view, int button, int shift, int x, int y)
{
    // The first press in an empty view only creates the sketch and is used up by that; drawing
    // starts with the next press. A view not looking along an axis gets no sketch.
    if (FSketchMode && !GetSketch(view)) {
        TSketchViewFrame frame;
        if (!FHost.ViewFrame || !FHost.ViewFrame(view, frame) || !frame.axisView)
            return;
        const double s = frame.pixelsPerMm;
        CreateSketch(view, 1.0, frame.originX / s, frame.originY / s, s);
        return;
    }
    if (IsActiveControl(view)) {
        // The transform is brought up to date first, so the pixel position is read at the scale
        // the view has now.
        Follow(view);
        GetSketch(view)->Manager()->MouseDown(ButtonOf(button), ShiftOf(shift), QPoint(x, y));
    } else {
        // A press on another view's sketch only makes it active and is not passed on as a drawing
        // click. Where the view has no sketch, nothing happens.
        ActivateSketch(view);
    }
}

void TSketcher::Move(int view, int shift, int x, int y)
{
    if (!IsActiveControl(view) || !Follow(view))
        return;
    GetSketch(view)->Manager()->MouseMove(ShiftOf(shift), QPoint(x, y));
}

void TSketcher::Release(int view, int button, int shift, int, int)
{
    if (!IsActiveControl(view) || !Follow(view))
        return;
    GetSketch(view)->Manager()->MouseUp(ButtonOf(button), ShiftOf(shift));
}

// Everything that can fail without the user is checked before a dialog opens: the frame, the
// AddObject callback and the outline. The order matters, since otherwise parameters would be asked
// for a drawing that cannot be converted.
bool TSketcher::MakeObject3D(TSketchObjectKind kind)
{
    TSketch *sketch = GetActiveSketch();
    if (!sketch)
        return false;
    TSketchViewFrame frame;
    if (!FHost.ViewFrame || !FHost.ViewFrame(FActive, frame) || !FHost.AddObject)
        return false;
    // The selected contours, or the whole drawing when nothing is selected.
    auto *selection = sketch->Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection);
    const bool selected = selection->HasSelection();
    // This is a reference to the live graph, not a copy, so the drawing must stay unchanged until
    // the outline has been made from it.
    const TSketchGraph &graph = selected ? selection->Selection() : *sketch->MainGraph();
    TSketchOutline outline;
    QString message;
    if (!MakeOutline(graph, sketch->Options(), outline, message)) {
        if (FPalette)
            FPalette->ShowMessage(message);
        return false;
    }
    TDecorParams params;
    if (kind == TSketchObjectKind::Decor) {
        if (!AskDecor || !AskDecor(params))
            return false;
    } else {
        if (!AskPanel || !AskPanel(params))
            return false;
        NewPanelPlateName = params.faceMaterial;
        NewPanelEdgeName = params.edgeMaterial;
    }
    const TExtrudedMesh mesh = BuildExtrudedMesh(outline, params.depth, params.faceMaterial, params.backMaterial);
    // The view's axes go in here, so the flat outline ends up oriented as the view showed it.
    const shkaf object = MakeExtrudedObject(mesh, params.name, frame.axes);
    if (!FHost.AddObject(object, MakeExtrudedItem(params.name), kind))
        return false;
    // Only a decor conversion takes the drawing away, and as an edit "Отменить" brings back.
    if (kind == TSketchObjectKind::Decor && params.deleteObjects) {
        // The deletion covers just what was converted: the selection, or else the whole drawing.
        // In the second case the undo state must be saved before the graph is cleared, and the
        // current tool is restarted because the graph it worked on is now empty.
        if (selected) {
            selection->DeleteSelection();
        } else {
            sketch->SaveUndo();
            sketch->MainGraph()->Clear();
            sketch->Manager()->StartCurrent();
            sketch->Changed();
        }
    }
    return true;
}

// Uses the whole drawing and ignores any selection, unlike MakeObject3D. If a step fails, the
// sketches and the sketch mode stay as they were.
bool TSketcher::MakeFloor()
{
    TSketch *sketch = GetActiveSketch();
    if (!sketch) {
        if (FPalette)
            FPalette->ShowMessage(TranslateText(QStringLiteral("Кривая не выбрана!")));
        return false;
    }
    if (!FHost.AddFloor)
        return false;
    QString message;
    const auto contour = GetFloorContour(*sketch->MainGraph(), sketch->Options(), message);
    // An empty contour is the failure signal; the message then holds the reason.
    if (contour.empty()) {
        if (FPalette)
            FPalette->ShowMessage(message);
        return false;
    }
    if (!FHost.AddFloor(contour))
        return false;
    // Sketches of all views go, not just the converted one, and leaving the mode afterwards also
    // closes the editor's page.
    ClearSketches();
    SetSketchMode(false);
    return true;
}

bool TSketcher::GetContour(std::vector<TRIANG2::Point2> &points, bool &closed) const
{
    const TSketch *sketch = GetActiveSketch();
    if (!sketch)
        return false;
    bool crossing = false;
    points = GetContourPoints(*sketch->MainGraph(), sketch->Options(), crossing);
    // The closed flag comes from a separate flattening of the same graph, so both calls must be
    // given the same options to describe the same chain.
    closed = FlattenContour(*sketch->MainGraph(), sketch->Options()).closed;
    return true;
}
