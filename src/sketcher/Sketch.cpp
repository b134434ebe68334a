/*
 * Ties one drawing's graph, tools and cursor to its host: it converts between world and screen
 * coordinates, starts and stops the current tool, keeps one undo snapshot and saves or loads the
 * drawing as a byte image. Undo and the image both go through TSketchArray: the graph is turned
 * into an array, and a graph built from an array is assigned or added to the main one. SaveUndo
 * has to run before an edit, since it records the graph as it stands. Clear, Undo and ReadImage
 * stop the current tool before the graph changes, then drop the undo step and ask the host to
 * repaint.
 */
#include "sketcher/Sketch.h"

#include "framework/Error.h"
#include "framework/Translate.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>
#include <cmath>

TSketch::TSketch(ISketchHost *host, double scale, double offsetX, double offsetY, double zoom, const TSketchOptions &options)
    : FHost(host), FScale(scale), FOffsetX(offsetX), FOffsetY(offsetY), FZoom(zoom), FOptions(options)
{
    FMainGraph = std::make_unique<TSketchGraph>(this, true);
    FCursor = std::make_unique<TSketchCursor>(this);
    FManager = std::make_unique<TSketchManager>(this);
    SetCanUndo(false);
}

TSketch::~TSketch()
{
    // Set first, so that an ObjectGone call made while the graph is being destroyed returns before
    // it reaches the manager or the cursor.
    FDying = true;
    FMainGraph.reset();
    FManager.reset();
    FCursor.reset();
}

QPoint TSketch::ToScreen(double x, double y) const
{
    // Rounding up means ToWorld is no exact inverse: with scale 0.1, zoom 1 and offset 0, x = 14
    // gives 1.4, so pixel 2, which maps back to 20. The clamp keeps large values within int,
    // outside which the cast is undefined.
    auto pixel = [](double v) {
        const double c = std::ceil(v);
        return int(std::clamp(c, -1.0e9, 1.0e9));
    };
    return {pixel((x + FOffsetX) * FZoom * FScale), pixel((y + FOffsetY) * FZoom * FScale)};
}

TSketchVector TSketch::ToWorld(int px, int py) const
{
    return {NearestInteger((px + 0.0) / FZoom / FScale - FOffsetX), NearestInteger((py + 0.0) / FZoom / FScale - FOffsetY)};
}

int TSketch::ToPixels(double length) const
{
    // A degenerate curve's length is no number: clamp lets that through, and the cast is then
    // undefined.
    const double pixels = std::ceil(length * FZoom * FScale);
    return std::isnan(pixels) ? 0 : int(std::clamp(pixels, -1.0e9, 1.0e9));
}

double TSketch::ToLength(int pixels) const { return pixels / FZoom / FScale; }

void TSketch::SetTransform(double scale, double offsetX, double offsetY, double zoom)
{
    FScale = scale;
    FOffsetX = offsetX;
    FOffsetY = offsetY;
    FZoom = zoom;
    Changed();
}

void TSketch::Enter()
{
    FSavedCursor = FHost->ControlCursor();
    Reactivate();
    FManager->StartCurrent();
}

void TSketch::Reactivate()
{
    ISketchPalette *p = Palette();
    p->EnablePalette(true);
    p->SetDown(QStringLiteral("sbContCurvesEnter"), FOptions.FContinuous != 0);
    p->SetEnabled(QStringLiteral("sbUndo"), FCanUndo);
    p->ShowFaska(1, FFaska1.kind, FFaska1.size);
    p->ShowFaska(2, FFaska2.kind, FFaska2.size);
    // Zero counts as nothing saved yet, so a call without Enter before it still gives Leave a
    // cursor to restore.
    if (FSavedCursor == 0)
        FSavedCursor = FHost->ControlCursor();
    FManager->ShowPanelOfCurrent();
}

void TSketch::Leave()
{
    FManager->StopCurrent();
    Palette()->EnablePalette(false);
    FHost->SetControlCursor(FSavedCursor);
}

void TSketch::Clear()
{
    FManager->StopCurrent();
    HideAll();
    FMainGraph->Clear();
    SetCanUndo(false);
    Changed();
}

void TSketch::ApplyOptions(const TSketchOptions &options)
{
    FOptions = options;
    FManager->OptionsChanged();
    Changed();
}

void TSketch::ShowAll() { FManager->ShowAll(); }
void TSketch::HideAll() { FManager->HideAll(); }

void TSketch::SetCanUndo(bool b)
{
    FCanUndo = b;
    Palette()->SetEnabled(QStringLiteral("sbUndo"), b);
}

void TSketch::SaveUndo()
{
    FUndoArray = FMainGraph->MakeImage();
    SetCanUndo(true);
}

void TSketch::Undo()
{
    if (!FCanUndo || !FUndoArray)
        return;
    // Moving the snapshot out uses up the single step; there is no redo.
    std::unique_ptr<TSketchArray> snapshot = std::move(FUndoArray);
    snapshot->FSketch = this;
    Clear();
    std::unique_ptr<TSketchGraph> graph = TSketchGraph::CreateFromImage(*snapshot);
    FMainGraph->Assign(*graph);
    ShowAll();
    SetCanUndo(false);
    Changed();
}

int TSketch::ImageSize()
{
    const std::unique_ptr<TSketchArray> array = FMainGraph->MakeImage();
    FManager->StopCurrent();
    return HeaderSize + array->GetSize();
}

void TSketch::WriteImage(QByteArray &out)
{
    const std::unique_ptr<TSketchArray> array = FMainGraph->MakeImage();
    FManager->StopCurrent();
    TSketchImageWriter w(out);
    w.WriteInt(HeaderSize + array->GetSize());
    w.WriteInt(FImageTag);
    w.WriteDouble(FScale);
    w.WriteDouble(FZoom);
    w.WriteDouble(FOffsetX);
    w.WriteDouble(FOffsetY);
    array->Write(w);
}

void TSketch::ReadImage(TSketchImageReader &in)
{
    // Everything is read and checked before the sketch changes.
    const qsizetype start = in.Position();
    // The length counts its own four bytes, already read by the check below, hence length - 4. The
    // smallest image is 48 bytes: the 40-byte header and the graph's two counts.
    const int32_t length = in.ReadInt();
    if (length < HeaderSize + 8 || length - 4 > in.Remaining())
        throw NkDamagedData(TranslateText("Изображение эскиза повреждено"));
    TSketchImageReader image = in;
    image.Limit(start + length);
    const int32_t tag = image.ReadInt();
    // Passes over the stored scale, zoom and offsets (four doubles): this sketch keeps its own
    // view.
    image.Skip(32);
    TSketchArray array(this);
    array.Read(image);
    if (image.Remaining() != 0)
        throw NkDamagedData(TranslateText("Изображение эскиза повреждено"));
    // The checks ran on a copy of the reader; the caller's position moves past the image only once
    // all of it is accepted.
    in.Skip(length - 4);

    FManager->StopCurrent();
    FImageTag = tag;
    std::unique_ptr<TSketchGraph> graph = TSketchGraph::CreateFromImage(array);
    FMainGraph->AddGraph(*graph);
    ShowAll();
    SetCanUndo(false);
    Changed();
}

void TSketch::ObjectGone(const TSketchControl *object)
{
    if (FDying)
        return;
    if (FManager)
        FManager->Forget(object);
    if (FCursor)
        FCursor->Forget(object);
}
