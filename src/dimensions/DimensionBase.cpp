/*
 * Owns the dimension items and turns mouse, key and render calls into their creation, editing and
 * painting. Mouse positions arrive in view pixels, are shifted to panel pixels and go to the
 * active instrument first, then to the current item, the texts and the other items. Handlers
 * mostly just set NeedsRender and render once at their end. During a render BeforeScene() attaches
 * the items to the model and refreshes them, and Paint() then draws them. The state byte decides
 * what CurrentItem means: an unfinished item during creation, a selected one during editing.
 */
#include "dimensions/DimensionBase.h"

#include "dimensions/DimMath.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeShading.h"
#include "dimensions/SizeFurniture.h"
#include "dimensions/SizeStyle.h"
#include "dimensions/TextPaint.h"
#include "framework/Translate.h"
#include "scene/HierarchyTree.h"

#include <QPainter>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace Dimensions {

namespace {
// One state for all bases together: 0 idle, 1 creating an item, 2 editing, 3 typing a text, 4 a
// text selected.
uint8_t SizeState = 0;
}

std::vector<TSizeBaze *> &TSizeBaze::BaseList()
{
    // Built at the first call, so a base constructed during static initialisation already finds
    // its list.
    static std::vector<TSizeBaze *> bases;
    return bases;
}

const std::vector<TSizeBaze *> &TSizeBaze::Bases() { return BaseList(); }

uint8_t GetSizeState() { return SizeState; }

TSizeBaze::TSizeBaze(TDimViews *views)
    : FViews(views), FTextLock(std::make_shared<TTextLock>(*this)), FTextUnLock(std::make_shared<TTextUnLock>(*this))
{
    BaseList().push_back(this);
    MakeInstruments();
}

TSizeBaze::~TSizeBaze()
{
    std::erase(BaseList(), this);
    if (DraftBaseSlot() == this) DraftBaseSlot() = nullptr;
    // The style the user left goes back to its file (a style as loaded or saved is there).
    if (!SettingsFile.isEmpty() && !SettingsSaved(*this)) SaveSettings(*this, SettingsFile);
    // A text typed or selected gives the state back first; nobody is told any more.
    OnChange = nullptr;
    // Without views Render() does nothing, so ending the texts below cannot start a render from a
    // base that is going.
    FViews = nullptr;
    if (CurrentText) CurrentText->EndEdit();
    if (SelectedText) SelectedText->Deselect();
    // The state byte outlives this base, so a creating or editing state left in it is cleared.
    if (SizeState == 1 || SizeState == 2) SizeState = 0;
}

const TSizeBaze *&TSizeBaze::DraftBaseSlot()
{
    static const TSizeBaze *draft = nullptr;
    return draft;
}

void TSizeBaze::SetDraftBase(const TSizeBaze *base) { DraftBaseSlot() = base; }

bool TSizeBaze::IsDraftBase() const { return DraftBaseSlot() == this; }

// Leaving the typing or the selected text closes that text first; the new state is stored
// whatever the old one was.
void TSizeBaze::SetSizeState(uint8_t state)
{
    if (SizeState == 3 && CurrentText) {
        CurrentText->EndEdit();
        Render();
    }
    if (SizeState == 4 && SelectedText) {
        SelectedText->Deselect();
        Render();
    }
    // Stored last, so a state put back by the closing text is overwritten by the one asked for.
    SizeState = state;
}

void TSizeBaze::Render()
{
    if (FViews && !FRenderSuppressed) FViews->Render();
}

void TSizeBaze::Changed()
{
    // Only marks the need and tells the owner; the render itself is left to the caller, so several
    // changes can share one.
    NeedsRender = true;
    if (OnChange) OnChange();
}

// Makes an item of the style and appends it to FItems. Style 0 gives null, and a style without a
// case, such as 5, raises damage before anything is added. Without a node the base's current node
// is used.
TSizeMinimum *TSizeBaze::CreateSize(int style, CFurnitureNode *node)
{
    const int view = FViews ? FViews->CurrentView() : 0;
    if (!node) node = FCurrentNode;
    std::unique_ptr<TSizeMinimum> item;
    switch (style) {
    case 0: return nullptr;
    case 1: {
        auto overall = std::make_unique<TSizeGabarite>(this, view, CreateVariant, node);
        // NextSize() and RestartCreate() set no orientation themselves, so the overall size gets
        // it here.
        overall->SetOrientation(view, uint8_t(CreateOrientation));
        item = std::move(overall);
        break;
    }
    case 2: item = std::make_unique<TSizeNote>(this, view, node); break;
    case 3: item = std::make_unique<TSizeText>(this, view, node); break;
    case 4: item = std::make_unique<TSizeRadial>(this, view, node); break;
    case 6: item = std::make_unique<TSizeAngle>(this, view, node); break;
    case 7: item = std::make_unique<TSizeShading>(this, view, node); break;
    case 8: item = std::make_unique<TSizeLine>(this, view, node); break;
    case 9: item = std::make_unique<TSizeFurniture>(this, view, node); break;
    default: RaiseDamaged("Стиль размера неизвестен TSizeBaze::CreateSize");
    }
    // The list owns the item; the pointer returned lasts until the item is erased from it.
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TSizeBaze::RefuseVersion() const
{
    if (ShowMessage) ShowMessage(TranslateText(QStringLiteral(" Версия записи файла не поддерживается.")));
    RaiseVersion();
}

bool TSizeBaze::DeleteSize(TSizeMinimum *item)
{
    // An instrument working on the item ends before the item goes.
    if (FInstrument && FInstrument->Holds(item)) ActivateInstrument(0);
    // Cleared before the erase, or CurrentItem would point at a destroyed item during the render
    // below.
    if (item == CurrentItem) CurrentItem = nullptr;
    auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto &p) { return p.get() == item; });
    if (it != FItems.end()) FItems.erase(it);
    Render();
    return true;
}

void TSizeBaze::DeleteAllSizes()
{
    // An instrument may hold one of the items, so it ends before the list is emptied. No render is
    // asked for here.
    if (FInstrument != FInstruments.front().get()) ActivateInstrument(0);
    CurrentItem = nullptr;
    FItems.clear();
}

// One render at most follows a whole clear (the caller's), not one per item going.
void TSizeBaze::ClearSizes()
{
    FRenderSuppressed = true;
    EndEdit();
    StopCreate();
    DeleteAllSizes();
    FRenderSuppressed = false;
}

void TSizeBaze::StartCreate(int style, int orientation, int variant)
{
    SelectInstrument(0);
    // Kept for NextSize() and RestartCreate(), which build further items from the same choices.
    CreateVariant = variant;
    CreateStyle = style;
    CreateOrientation = orientation;
    // Only an unfinished item is deleted. In the editing state the item is finished, so the
    // pointer is dropped and the item stays in the list.
    if (CurrentItem && SizeState == 1) DeleteSize(CurrentItem);
    CurrentItem = nullptr;
    // StopCreate() leads state 1 back to 0 and EndEdit() does the same for state 2, so the new
    // creation starts from idle.
    StopCreate();
    EndEdit();
    SetSizeState(1);
    CreateStep = 0;
    CurrentItem = CreateSize(style, nullptr);
    if (CurrentItem) CurrentItem->SetOrientation(FViews ? FViews->CurrentView() : 0, uint8_t(CreateOrientation));
}

// Only the item under construction goes: in the editing state the current item is a finished
// one the user selected.
void TSizeBaze::StopCreate()
{
    // A free text just placed may be typed into: its typing ends first.
    if (CurrentText) CurrentText->EndEdit();
    if (SelectedText) SelectedText->Deselect();
    SelectInstrument(0);
    if (SizeState != 1) return;
    if (CurrentItem) DeleteSize(CurrentItem);
    CurrentItem = nullptr;
    SetSizeState(0);
}

// The item just finished stays in FItems; CurrentItem moves on to a fresh one of the same style,
// with its steps counted from zero.
void TSizeBaze::NextSize()
{
    if (SizeState != 1) return;
    CreateStep = 0;
    CurrentItem = CreateSize(CreateStyle, nullptr);
    if (OnChange) OnChange();
}

// Unlike NextSize(), this throws away the unfinished item before making its replacement, and the
// creating state goes on.
void TSizeBaze::RestartCreate()
{
    if (SizeState != 1) return;
    if (CurrentItem) DeleteSize(CurrentItem);
    CurrentItem = CreateSize(CreateStyle, nullptr);
    CreateStep = 0;
}

void TSizeBaze::BeginEdit()
{
    SelectInstrument(0);
    StopCreate();
    EndEdit();
    CurrentItem = nullptr;
    SetSizeState(2);
    // MouseUp() keeps to its view while CreateStep is above 0, so a step left over from a creation
    // must not last into editing.
    CreateStep = -1;
}

void TSizeBaze::EndEdit()
{
    // A text being typed or selected ends first and puts the editing state back.
    if (CurrentText) CurrentText->EndEdit();
    if (SelectedText) SelectedText->Deselect();
    SelectInstrument(0);
    if (SizeState != 2) return;
    // The selection is only forgotten; the item itself is finished and remains in the list, unlike
    // in StopCreate().
    CurrentItem = nullptr;
    SetSizeState(0);
}

// Undoes one level at a time: first the instrument, then a single step of the item being built,
// and only when StepBack() returns false the whole creation or editing.
void TSizeBaze::Cancel()
{
    // A running instrument is only switched off.
    if (SelectInstrument(0)) return;
    if (CurrentItem && SizeState == 1 && CurrentItem->StepBack()) return;
    StopCreate();
    EndEdit();
}

void TSizeBaze::SetStyleSetup(int orientation)
{
    // Stored even when there is no current item, so the next item created takes it.
    CreateOrientation = orientation;
    if (!CurrentItem) return;
    CurrentItem->Dirty = true;
    CurrentItem->SetOrientation(FViews ? FViews->CurrentView() : 0, uint8_t(orientation));
    Changed();
    Render();
}

void TSizeBaze::SetTree(CHierarchyTree *tree, bool singleObject)
{
    SelectInstrument(0);
    FTree = tree;
    FSingleObject = singleObject;
    const int view = FViews ? FViews->CurrentView() : 0;
    // The item under construction is skipped, because StartCreate() below deletes it and builds
    // another on the new tree.
    for (const auto &item : FItems)
        if (item.get() != CurrentItem || SizeState != 1) item->AttachToTree(tree, view);
    if (SizeState == 1) {
        StartCreate(CreateStyle, CreateOrientation, CreateVariant);
    } else {
        CurrentItem = nullptr;
    }
    if (FTree) BuildBoxPoints();
}

void TSizeBaze::SetBindTree(CHierarchyTree *tree)
{
    FBindTree = tree;
    // Here the unfinished item looks up its node too, since it is kept rather than rebuilt as in
    // SetTree().
    for (const auto &item : FItems) item->FindNode(tree);
    AnalyzeModel();
    Changed();
}

long double TSizeBaze::RoundToNearest(long double x)
{
    // floor() goes down for negative numbers as well: -2.5 gives f = -3 and rest = 0.5, and the
    // last line returns -2, while 2.5 gives 2.
    const long double f = std::floor(x), rest = x - f;
    if (rest > 0.5L) return f + 1;
    if (rest < 0.5L) return f;
    // Exact halves go toward zero.
    return x > 0 ? f : f + 1;
}

// Takes metres and writes millimetres with a decimal comma. With Precision 1, 1.2345 becomes 12345
// tenths, then 1234.5 and "1234,5"; 1.2 becomes "1200.0" and ends as "1200".
QString TSizeBaze::FormatSize(double metres) const
{
    long double n = 1;
    for (int i = 0; i < Precision; ++i) n *= 10;
    const long double x = RoundToNearest((long double)metres * n / 0.001L) / n;
    QString text = QString::number(double(x), 'f', std::max(Precision, 0));
    // Zeros are cut only behind a decimal point; without this test 1200 at Precision 0 would
    // shrink to 12.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Turns the snapping reach from pixels into metres, so it feels the same at each zoom: 10 pixels
// at 500 pixels per metre are 0.02. Without a usable scale it is 0.01.
double TSizeBaze::SnapDistance() const
{
    const double ppm = FViews ? FViews->PixelsPerMetre() : 0;
    return ppm > 0 ? SnapPixels / ppm : 0.01;
}

// Finds the world axis closest to v in either sense, then gives v's projection on it if v's end
// lies within the distance. For v = (3, 0.1, 0) and 0.2 the axis is X, the gap 0.1 and the result
// (3, 0, 0); with 0.05 v comes back unchanged.
D3DVECTOR TSizeBaze::AxisSnap(const D3DVECTOR &v, double distance) const
{
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    int best = 0;
    double c = -1;
    for (int i = 0; i < 3; ++i) {
        const double k = std::fabs(Cosine(axes[i], v));
        if (k > c) c = k, best = i;
    }
    const D3DVECTOR on = OnAxis(v, axes[best]);
    return Length(Sub(v, on)) <= distance ? on : v;
}

void TSizeBaze::ViewToPanel(int &x, int &y) const
{
    const QPoint o = FViews ? FViews->ViewOrigin() : QPoint();
    x += o.x(), y += o.y();
}

void TSizeBaze::PanelToView(QPointF &p) const
{
    if (FViews) p -= QPointF(FViews->ViewOrigin());
}

void TSizeBaze::PanelToViewInt(int &x, int &y) const
{
    const QPoint o = FViews ? FViews->ViewOrigin() : QPoint();
    x -= o.x(), y -= o.y();
}

// Expects panel pixels and keeps them in X and Y, while the ray is taken from the view pixels they
// are shifted to. MouseAt() is the entry for view pixels. Without views the origin and direction
// stay zero.
TDimMouse TSizeBaze::GetRay(int x, int y) const
{
    TDimMouse m;
    m.X = x;
    m.Y = y;
    m.View = FViews ? FViews->CurrentView() : 0;
    if (!FViews) return m;
    PanelToViewInt(x, y);
    FViews->Ray(x, y, m.Origin, m.Direction);
    return m;
}

TDimMouse TSizeBaze::MouseAt(int x, int y) const
{
    ViewToPanel(x, y);
    return GetRay(x, y);
}

// The four coordinates are panel pixels as in GetRay(), and both ends are shifted before the views
// are asked.
D3DVECTOR TSizeBaze::ScreenDeltaToWorld(int x1, int y1, int x2, int y2) const
{
    if (!FViews) return {};
    PanelToViewInt(x1, y1);
    PanelToViewInt(x2, y2);
    return FViews->ScreenDeltaToWorld(x1, y1, x2, y2);
}

template <class F> void TSizeBaze::ForTexts(F f)
{
    const int v = FViews ? FViews->CurrentView() : 0;
    // A text may end the state of another: walk a copy of the list of those shown.
    std::vector<TText3D *> texts;
    for (const auto &item : FItems)
        if (item->IsInView(v))
            for (const auto &text : item->Texts) texts.push_back(text.get());
    // The copy holds bare pointers, so f may change states but must not destroy an item or a text.
    for (TText3D *text : texts) f(*text);
}

void TSizeBaze::DblClick(int x, int y)
{
    if (!Enabled || !FViews) return;
    // Texts work in view pixels, the form x and y arrive in, so nothing is shifted here.
    ForTexts([&](TText3D &t) { t.DblClick(x, y); });
    if (NeedsRender) Render();
}

void TSizeBaze::TextKeyDown(int key, int shift)
{
    if (CurrentText) CurrentText->KeyDown(key, shift);
    if (NeedsRender) Render();
}

void TSizeBaze::KeyPress(QChar ch)
{
    if (CurrentText) CurrentText->KeyPress(ch);
    if (NeedsRender) Render();
}

void TSizeBaze::PaintText(QPainter &painter, TText3D &text)
{
    if (!FViews) return;
    const int v = FViews->CurrentView();
    // The points reported while the text is painted widen the extent of this view, which
    // ViewExtent() later gives out.
    Dimensions::PaintText(painter, text, *FViews, TextScale, DefaultFormat, FFonts, [this, v](const QPointF &p) { GatherExtent(v, p); });
}

void TSizeBaze::GatherExtent(int view, const QPointF &p)
{
    if (view < 0 || view > 3) return;
    // The first point sets both corners, so the extent does not take in the pixel (0, 0) by
    // accident. Points (10, 40) and (5, 60) give the corners (5, 40) and (10, 60).
    if (FBoundsEmpty[view]) {
        FBoundsMin[view] = FBoundsMax[view] = p;
        FBoundsEmpty[view] = false;
        return;
    }
    FBoundsMin[view] = QPointF(std::min(FBoundsMin[view].x(), p.x()), std::min(FBoundsMin[view].y(), p.y()));
    FBoundsMax[view] = QPointF(std::max(FBoundsMax[view].x(), p.x()), std::max(FBoundsMax[view].y(), p.y()));
}

bool TSizeBaze::ViewExtent(int view, QRectF &out) const
{
    // False until something has been gathered since BeforeRender() last emptied this view's
    // extent.
    if (view < 0 || view > 3 || FBoundsEmpty[view]) return false;
    out = QRectF(FBoundsMin[view], FBoundsMax[view]);
    return true;
}

void TSizeBaze::MouseDown(int button, int shift, int x, int y)
{
    if (!Enabled || !FViews) return;
    ViewToPanel(x, y);
    // An instrument that takes the press ends the handling here, before FMouseIsDown is set, so
    // the moves that follow drag no handle.
    if (FInstrument->MouseDown(0, 0, x, y)) return;
    const int v = FViews->CurrentView();
    if (v == View) {
        if (CurrentItem && SizeState == 1 && button == 0) {
            CurrentItem->CreateMouseDown(GetRay(x, y));
            if (CurrentItem->Dirty) Changed();
        }
        if (SizeState == 2) {
            PickItem(x, y, v);
            // Handle becomes -1 when no handle is near enough, and MouseMove() then drags nothing.
            if (CurrentItem) Handle = PickHandle(CurrentItem, GetRay(x, y));
        }
    }
    // Then the texts: a press on a label selects it, on the typed one moves its caret.
    int tx = x, ty = y;
    PanelToViewInt(tx, ty);
    ForTexts([&](TText3D &t) { t.MouseDown(button, shift, tx, ty); });
    const TDimMouse m = GetRay(x, y);
    // Walked by index with the size read anew each time, because an item appended by a handler
    // would invalidate an iterator.
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->MouseDown(button, shift, m);
    if (NeedsRender) Render();
    FMouseIsDown = true;
}

void TSizeBaze::MouseMove(int shift, int x, int y)
{
    if (!Enabled || !FViews) return;
    ViewToPanel(x, y);
    if (FInstrument->MouseMove(0, x, y)) return;
    FLastX = x, FLastY = y;
    int tx = x, ty = y;
    PanelToViewInt(tx, ty);
    ForTexts([&](TText3D &t) { t.MouseMove(shift, tx, ty); });
    const TDimMouse m = GetRay(x, y);
    // The unfinished item follows the mouse only in the base's own view; moves over other views
    // leave it where it is.
    if (CurrentItem && SizeState == 1 && m.View == View) {
        CurrentItem->CreateMouseMove(m);
        Changed();
    }
    // A drag needs the editing state, a handle picked by MouseDown() and the button still held.
    if (CurrentItem && SizeState == 2 && Handle != -1 && FMouseIsDown) {
        CurrentItem->DragHandle(m, Handle);
        Changed();
    }
    if (NeedsRender) Render();
}

void TSizeBaze::MouseUp(int button, int shift, int x, int y)
{
    // Cleared before the early returns, so a release taken by an instrument or met while disabled
    // still ends a handle drag.
    FMouseIsDown = false;
    if (!Enabled || !FViews) return;
    ViewToPanel(x, y);
    if (FInstrument->MouseUp(0, 0, x, y)) return;
    int tx = x, ty = y;
    PanelToViewInt(tx, ty);
    ForTexts([&](TText3D &t) { t.MouseUp(button, shift, tx, ty); });
    const TDimMouse m = GetRay(x, y);
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->MouseUp(button, shift, m);
    if (m.View == View) {
        if (SizeState == 1 && button == 0 && CurrentItem) {
            CurrentItem->CreateMouseUp(m);
            Changed();
        }
        if (NeedsRender) Render();
        return;
    }
    // An item started stays in its view, and so does the base.
    if (CreateStep > 0) {
        // The release fell in another view while an item was partly built, so the current view is
        // turned back to the item's own.
        FViews->SetCurrentView(View);
        return;
    }
    // With nothing started yet the base moves to the view of the release, and the item waiting for
    // its first step moves with it.
    View = m.View;
    if (CurrentItem && SizeState == 1) CurrentItem->View = m.View;
    NeedsRender = true;
}

void TSizeBaze::KeyUp(int &key, int shift)
{
    if (key == 27) RestartCreate();
    // State 1 is left out: there the current item is unfinished, and key 27 above replaces it
    // instead.
    if (key == 46 && CurrentItem && SizeState >= 2 && SizeState <= 4) {
        // The typing and the text's selection end before the item and its texts go.
        if (CurrentText) CurrentText->EndEdit();
        if (SelectedText) SelectedText->Deselect();
        DeleteSize(CurrentItem);
        CurrentItem = nullptr;
    }
    // Letters only: other codes (the keypad's) keep theirs.
    if (key >= 65 && key <= 90 && !(shift & 1)) key += 32;
    for (const auto &item : FItems) item->KeyUp(key, shift);
}

// Selects the item nearest the mouse among those shown in the view. A distance of -1 stands for no
// hit, and the start value 1e10 keeps an empty search beyond PickDistance, so a click on nothing
// drops the selection and its handle.
void TSizeBaze::PickItem(int x, int y, int view)
{
    if (SizeState != 2) return;
    double best = 1e10;
    TSizeMinimum *found = nullptr;
    for (const auto &item : FItems) {
        if (!item->IsInView(view)) continue;
        item->MakeHandles(view);
        const double d = item->HitDistance(x, y, view);
        if (d != -1 && d < best) best = d, found = item.get();
    }
    if (best <= PickDistance) {
        // The owner is told only when the selection really moves to another item.
        if (found != CurrentItem) {
            CurrentItem = found;
            Changed();
        }
        SelectedView = view;
        NeedsRender = true;
    } else {
        CurrentItem = nullptr;
        Handle = -1;
        Changed();
    }
}

// The length of the cross product with the unit ray direction is the handle's distance from the
// ray in metres; times the pixels per metre it compares with PickDistance. A handle 0.02 off at
// 500 pixels per metre is 10 pixels away.
int TSizeBaze::PickHandle(TSizeMinimum *item, const TDimMouse &m)
{
    const double ppm = FViews ? FViews->PixelsPerMetre() : 0;
    int best = -1;
    double bestD = 1e30;
    for (size_t i = 0; i < item->Handles.size(); ++i) {
        const D3DVECTOR w = Sub(item->Handles[i], m.Origin);
        const double d = Length(Cross(w, Unit(m.Direction))) * ppm;
        if (d < bestD) bestD = d, best = int(i);
    }
    return bestD < PickDistance ? best : -1;
}

void TSizeBaze::FollowModel()
{
    CHierarchyTree *tree = BindTree();
    // A base whose window went follows again once it has views.
    if (!Enabled || !tree || !FViews) return;
    const int v = FViews->CurrentView();
    for (const auto &item : FItems)
        if (item.get() != CurrentItem || SizeState != 1) item->Attach(tree, v);
}

void TSizeBaze::BeforeScene()
{
    // The items are attached to the model first, so that BeforeRender() refreshes them where they
    // now belong.
    FollowModel();
    BeforeRender();
}

void TSizeBaze::BeforeRender()
{
    FItemsUpToDate = true;
    if (!Enabled || !FViews) return;
    const int v = FViews->CurrentView();
    // The main window's perspective view shows no dimension: its items are only kept fresh.
    if (FViews->IsPerspective(v) && !IsDraftBase()) {
        SwapSizeViews(v, v);
        // The refresh alone asks for no further render.
        if (v == 3) NeedsRender = false;
        return;
    }
    // Beside the draft window the main views' arrows and marks grow with the zoom; the draft
    // window's base keeps its own scale.
    if (DraftWindowExists() && !IsDraftBase()) {
        // The square root softens the growth: 1000 pixels per metre give about 1.96, and four
        // times as many give twice that, about 3.93.
        const double scale = std::sqrt(FViews->PixelsPerMetre() / 1000 * 54 / 14);
        // SwapSizeViews() runs only when the scale differs from the last one, not in each render.
        if (scale != SymbolScale) {
            SymbolScale = scale;
            SwapSizeViews(v, v);
        }
    }
    // The extent starts empty in each render, and the texts painted afterwards fill it again.
    if (v >= 0 && v < 4) FBoundsEmpty[v] = true;
    // The items' own notices of the view update are not sent: the owner refreshes its controls
    // outside the render (the draft window marks its entries from there while it prints).
    auto change = std::move(OnChange);
    // All items are updated for the view, hidden ones included, before the anchors of the shown
    // ones are refreshed.
    for (const auto &item : FItems) item->ViewUpdate(v);
    OnChange = std::move(change);
    for (const auto &item : FItems) {
        if (!item->IsInView(v)) continue;
        item->RefreshAnchors(v);
        // Handles are rebuilt only for the selected item in the view it was picked in, where
        // Paint() draws them.
        if (item.get() == CurrentItem && SizeState == 2 && v == SelectedView) item->MakeHandles(v);
        item->Dirty = false;
    }
    if (v == 3) NeedsRender = false;
}

// The result is in panel pixels; PanelToView() brings it back to the pixels a view's painter uses.
QPointF TSizeBaze::ProjectPoint(const D3DVECTOR &point) const
{
    QPointF p;
    if (FViews && FViews->Project(point, p)) p += QPointF(FViews->ViewOrigin());
    return p;
}

D3DVECTOR TSizeBaze::ProjectPoint3(const D3DVECTOR &point) const
{
    const QPointF p = ProjectPoint(point);
    return {float(p.x()), float(p.y()), 0.f};
}

// Both as few strokes as they can be: the polyline at once, the arrows' segments together.
void TSizeBaze::DrawItemLines(QPainter &painter, const TSizeMinimum &item) const
{
    if (!item.DrawPolyline || item.Polyline.size() < 2) return;
    painter.setPen(QColor(0x80, 0x80, 0x80));
    QVarLengthArray<QPointF, 8> points;
    // Collects runs of points that can be projected: if the third of five cannot, the first two
    // and the last two are drawn as separate lines.
    for (const D3DVECTOR &p : item.Polyline) {
        QPointF q;
        if (!FViews->Project(p, q)) {
            // A point that cannot be shown breaks the line there.
            if (points.size() >= 2) painter.drawPolyline(points.data(), int(points.size()));
            // The run is emptied even when it was too short to draw, so a lone point between two
            // breaks leaves nothing.
            points.clear();
            continue;
        }
        points.append(q);
    }
    if (points.size() >= 2) painter.drawPolyline(points.data(), int(points.size()));
}

void TSizeBaze::DrawItemArrows(QPainter &painter, const TSizeMinimum &item) const
{
    if (item.Arrows.empty()) return;
    const double ppm = FViews->PixelsPerMetre();
    // Arrow sizes are in pixels of the view: the same on the screen at every zoom.
    const double l = ppm > 0 ? double(ArrowWidth) * SymbolScale / ppm : 0, w = ppm > 0 ? double(ArrowHeight) * SymbolScale / ppm : 0;
    QVarLengthArray<QLineF, 8> lines;
    const auto line = [&](const D3DVECTOR &a, const D3DVECTOR &b) {
        QPointF p, q;
        // A stroke needs both ends projected; otherwise it is left out and the others are still
        // drawn.
        if (FViews->Project(a, p) && FViews->Project(b, q)) lines.append(QLineF(p, q));
    };
    for (const TSizeArrow &a : item.Arrows) {
        // Two strokes run from the tip to points l behind it and w to either side. A tip at (1, 0,
        // 0) pointing along X with side Y, l = 0.02 and w = 0.005 has them end at (0.98, 0.005, 0)
        // and (0.98, -0.005, 0).
        const D3DVECTOR back = Sub(a.Tip, Scale(l, a.Direction));
        line(a.Tip, Add(back, Scale(w, a.Side)));
        line(Sub(back, Scale(w, a.Side)), a.Tip);
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLines(lines.data(), int(lines.size()));
}

void TSizeBaze::PaintItem(QPainter &painter, TSizeMinimum &item, int view)
{
    // The lines and arrows stand for the model-space drawings under the view's own painting.
    DrawItemLines(painter, item);
    DrawItemArrows(painter, item);
    item.BeforePaint(painter, view);
    // Set again because BeforePaint() has the painter in hand and may leave another pen.
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80)));
    item.Paint(painter, view);
    for (const auto &text : item.Texts) PaintText(painter, *text);
    // Read after Paint(), so screen points the item sets there are drawn in the same pass.
    if (item.ScreenPoints.size() >= 2) painter.drawPolyline(item.ScreenPoints.data(), int(item.ScreenPoints.size()));
}

void TSizeBaze::PaintItems(QPainter &painter, int view)
{
    for (const auto &item : FItems) {
        // Called for hidden items too; only the painting proper depends on the view.
        item->PrePaint(painter, view);
        if (item->IsInView(view)) PaintItem(painter, *item, view);
    }
    if (view != 3) return;
    // The feedback is switched off below, so one more render is needed for it to vanish from the
    // picture.
    if (PointSnap.Active || EdgeFeedback.Active) NeedsRender = true;
    PointSnap.Active = false;
    EdgeFeedback.Active = false;
}

// Tells whether Paint() would have work in the current view. Items not yet up to date count as
// work, since Paint() is what refreshes them then.
bool TSizeBaze::PaintsOverView() const
{
    if (!Enabled || !FViews) return false;
    const int v = FViews->CurrentView();
    if (FViews->IsPerspective(v) && !IsDraftBase()) return false;
    const bool feedback = v == View && (FBindPoint || PointSnap.Active || EdgeFeedback.Active || CurrentRadius >= 0 || CurrentItem);
    return !FItemsUpToDate || !FItems.empty() || feedback || (FInstrument && FInstrument->Paints());
}

void TSizeBaze::Paint(QPainter &painter)
{
    if (!Enabled || !FViews) return;
    // A view drawn from its saved picture (an object being dragged) leaves the before-scene
    // painting out; its items are brought up to date here then.
    if (!FItemsUpToDate) BeforeScene();
    const int v = FViews->CurrentView();
    if (FViews->IsPerspective(v) && !IsDraftBase()) {
        SwapSizeViews(v, v);
        return;
    }
    // The pen, hint and other settings changed from here on are undone by restore() below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (v == View && FBindPoint)
        PaintBindPoint(painter, FBindPoint.get(), BindKind, *FViews, true, painter.viewport());
    if (v == View) PaintSnapFeedback(painter);
    if (v == View && CurrentItem && SizeState == 2 && v == SelectedView && CurrentItem->IsInView(v))
        for (const D3DVECTOR &h : CurrentItem->Handles) {
            // ProjectPoint() adds the view's origin and the painter counts from the view's own
            // corner, so the shift is taken off again.
            QPointF p = ProjectPoint(h);
            PanelToView(p);
            PaintMarker(painter, p, 2);
        }
    PaintItems(painter, v);
    // Painted after the items, so the instrument's drawing lies on top of them.
    FInstrument->Paint(painter, v);
    painter.restore();
    // Feedback shows in one render only.
    if (v == View && (FBindPoint || PointSnap.Active || EdgeFeedback.Active)) {
        FBindPoint.reset();
        PointSnap.Active = false;
        EdgeFeedback.Active = false;
        NeedsRender = true;
    }
}

void TSizeBaze::PaintMarker(QPainter &painter, const QPointF &p, int d) const
{
    // Filled with the canvas's current brush, outlined red; the pen comes back as it was.
    const QPen pen = painter.pen();
    const Qt::BGMode mode = painter.backgroundMode();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QPen(Qt::red));
    // d is half the side: the handles' 2 gives a square 4 pixels across, centred on p.
    const QPointF corners[4] = {p + QPointF(d, d), p + QPointF(-d, d), p + QPointF(-d, -d), p + QPointF(d, -d)};
    painter.drawPolygon(corners, 4);
    painter.setBackgroundMode(mode);
    painter.setPen(pen);
}

int32_t TSizeBaze::GetStreamSize(int mode) const
{
    // The 1 is the zero byte that closes the list; each stored item adds its own size and a mark
    // byte. Items of 40 and 60 bytes make 1 + 41 + 61 = 103.
    int32_t size = 1;
    for (const auto &item : FItems)
        if (!(SizeState == 1 && item.get() == CurrentItem))
            if (const int32_t n = item->GetStreamSize(mode)) size += 1 + n;
    return size;
}

void TSizeBaze::Write(TMemoryCursor &c, int mode) const
{
    for (const auto &item : FItems) {
        // The same items are left out as in GetStreamSize(): the unfinished one and those of size
        // 0. The two tests must stay alike, or the size announced differs from the bytes written.
        if ((SizeState == 1 && item.get() == CurrentItem) || !item->GetStreamSize(mode)) continue;
        PutValue<uint8_t>(c, 1);
        item->Write(c, mode);
    }
    PutValue<uint8_t>(c, 0);
}

// An item whose record fails is dropped; the items read before it stay.
void TSizeBaze::Read(TMemoryCursor &c)
{
    NeedsRender = true;
    // A nonzero mark announces another item and zero ends the list; the items read are added to
    // those already in the base.
    while (TakeValue<uint8_t>(c) != 0) {
        c.Need(1);
        // The style byte is only looked at, not consumed, so the item's own Read() starts on it.
        const int style = *c.Pos();
        // CreateSize() answers style 0 with null, which the Read() call below could not use.
        if (style == 0) RaiseDamaged("Стиль размера неизвестен TSizeBaze::CreateSize");
        TSizeMinimum *item = CreateSize(style, nullptr);
        try {
            item->Read(c, 0);
        } catch (...) {
            auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto &p) { return p.get() == item; });
            if (it != FItems.end()) FItems.erase(it);
            // Reading cannot go on after a failure, since the cursor may stand in the middle of
            // the broken record.
            throw;
        }
    }
}

}
