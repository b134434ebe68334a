// The interactive side of a dimension text: idle, selected or edited; the caret, the keys and
// typed characters, the selection by keys and mouse, and dragging or turning a selected text.
#include "dimensions/DimMath.h"
#include "dimensions/PaintMarker.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/Text3D.h"
#include "framework/Cp1251.h"
#include "framework/Translate.h"
#include "geometry/Geometry2D.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace Dimensions {

namespace {
// What the last press grabbed, one for the whole process: the text moves, turns or stays.
enum class TGrab { Move = 0, Turn = 1, None = 3 };
// MouseDown sets this before a drag can act on it. MouseMove reads it only while LeftDown and
// Selected both hold, so a value left by an earlier press does no harm.
TGrab Grab = TGrab::None;

double Distance(const QPointF &a, const QPointF &b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
double SignOf(long double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }
}

// The corners run start, up by cy, opposite, along by cx, and callers index them in that order.
// Screen y grows downwards, so a positive s turns the quad counterclockwise. With o (10,50), cx
// 30, cy 12, c 1 and s 0 they are (10,50), (10,38), (40,38), (40,50).
TScreenQuad MakeQuad(double cx, double cy, const QPointF &o, double c, double s)
{
    const QPointF d(c, -s), u(-s, -c);
    return {o, o + cy * u, o + cy * u + cx * d, o + cx * d};
}

bool QuadHolds(const TScreenQuad &q, const QPointF &p)
{
    // The crossing count decides points on a zone's edge: the edge between two zones belongs to
    // the later one.
    const Geometry2D::TPoint2D corners[4] = {{float(q[0].x()), float(q[0].y())}, {float(q[1].x()), float(q[1].y())},
                                             {float(q[2].x()), float(q[2].y())}, {float(q[3].x()), float(q[3].y())}};
    return CountPolygonCrossings(corners, 4, Geometry2D::TPoint2D(float(p.x()), float(p.y())));
}

// A text that goes puts the state back as ending its edit or selection would, without asking
// for a paint: its base may be going too.
TText3D::~TText3D()
{
    // The base's pointers are cleared only if they still name this text, since another one may
    // have taken the place.
    if (!Base) return;
    if (Base->CurrentText == this) Base->CurrentText = nullptr;
    if (Base->SelectedText == this) Base->SelectedText = nullptr;
    if (Editing) Base->SetSizeState(SavedState);
    if (Selected) Base->SetSizeState(SavedState);
}

// CaretPhase starts true so that the next paint shows the caret at once. The marker is made on the
// first call and kept until StopCaret.
void TText3D::StartCaret(int position)
{
    Caret = position;
    CaretPhase = true;
    if (!Marker) Marker = std::make_unique<TThreadPaintMarker>(this);
    Marker->Resume();
}

void TText3D::StopCaret()
{
    // -1 stands for no caret: Paint draws one only from 0 up.
    Caret = -1;
    Marker.reset();
}

// Paints straight onto the view's device under the lock, then reports the change to the base.
// Before a first finished layout there is no frame to erase, so only the report is made.
void TText3D::Redraw()
{
    if (!Base) return;
    Lock();
    if (QPaintDevice *dc = LaidOut ? Base->GetViewDC(Base->View) : nullptr) {
        QPainter p(dc);
        // This must come before PaintText: FrameQuad still holds the old outline here, and
        // painting replaces it with the new one.
        EraseBackground(p);
        Base->PaintText(p, *this);
    }
    Unlock();
    Base->Changed();
}

void TText3D::EraseBackground(QPainter &painter) const
{
    // The pushes follow MakeQuad's corner order, so on an unturned text each corner moves 2 pixels
    // outwards and the 1 pixel frame line is covered too.
    const QPointF push[4] = {{-2, 2}, {-2, -2}, {2, -2}, {2, 2}};
    QPointF corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = FrameQuad[size_t(i)] + push[i];
    const Qt::BGMode mode = painter.backgroundMode();
    painter.save();
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setPen(QPen(Qt::white));
    painter.setBrush(Qt::white);
    painter.drawPolygon(corners, 4);
    painter.restore();
    painter.setBackgroundMode(mode);
}

void TText3D::CaretRight()
{
    if (!Editing) return;
    // The clamp also brings a caret of -1, left by a press that hit no zone, back to 0.
    // InputFormat goes through FormatAt for the new place because KeyPress inserts with it.
    Caret = std::clamp(Caret + 1, 0, GetLength());
    FormatAt(Caret, InputFormat);
}

void TText3D::CaretLeft()
{
    if (!Editing) return;
    Caret = std::clamp(Caret - 1, 0, GetLength());
    FormatAt(Caret, InputFormat);
}

void TText3D::Select()
{
    if (!Selectable || GetSizeState() == 4) return;
    // A text typed elsewhere ends first, so the state this one gives back is the one before.
    if (Base && GetSizeState() == 3 && Base->CurrentText && Base->CurrentText != this) Base->CurrentText->EndEdit();
    // Read before the state becomes 4, or Deselect would put 4 back and leave the base in the
    // selected state.
    SavedState = GetSizeState();
    Selected = true;
    if (Base) {
        Base->SelectedText = this;
        Base->SetSizeState(4);
    }
    Redraw();
}

void TText3D::Deselect()
{
    // EndEdit returns at once when nothing is edited, so this call serves a text in either state.
    EndEdit();
    if (!Selected) return;
    Selected = false;
    if (Base) {
        if (Base->SelectedText == this) Base->SelectedText = nullptr;
        Base->SetSizeState(SavedState);
        Base->Changed();
    }
}

void TText3D::BeginEdit(int position)
{
    // DblClick passes HitTest's result straight in, and that is -1 when no zone was hit.
    if (position < 0) position = 0;
    // The item picked before is no longer current: Delete now works on the typed text. While
    // creating, the current item is the next one and stays.
    if (Base && GetSizeState() != 1) Base->CurrentItem = nullptr;
    if (Editing || GetSizeState() == 3) return;
    // Deselecting first puts back the state from before the selection, so SavedState below takes
    // that one and not 4.
    Deselect();
    SavedState = GetSizeState();
    if (Base) Base->SetSizeState(3);
    Editing = true;
    StartCaret(std::min(position, GetLength()));
    SelAnchor = Caret;
    // SelLength alone tells whether there is a selection; SelAnchor and SelEnd count only while it
    // is not 0.
    SelLength = SelEnd = 0;
    InputFormat = Default();
    if (Base) Base->CurrentText = this;
    Redraw();
}

void TText3D::EndEdit()
{
    if (!Editing) return;
    StopCaret();
    Editing = false;
    SelLength = 0;
    if (Base) {
        if (Base->CurrentText == this) Base->CurrentText = nullptr;
        Base->SetSizeState(SavedState);
        Base->Changed();
    }
}

// Selects the characters between the spaces around the caret, which itself stays put. In "AB CDE
// F" with the caret at 4, the spaces found are at 2 and 6, so the selection is 3 to 6. At the end
// of the text, or without a caret, nothing happens.
void TText3D::SelectWord()
{
    if (Caret < 0 || Caret >= GetLength()) return;
    // Caret 0 is kept apart because lastIndexOf takes a start of -1 as the last character and
    // would search the whole text.
    const int before = Caret > 0 ? int(FText.lastIndexOf(QLatin1Char(' '), Caret - 1)) : -1;
    const int start = before + 1;
    const int after = int(FText.indexOf(QLatin1Char(' '), Caret));
    const int end = after < 0 ? GetLength() : after;
    SelAnchor = start;
    SelEnd = end;
    SelLength = end - start;
    Redraw();
}

// Removes the selection if there is one, else the one character after the caret. The selection may
// run backwards: anchor 5 and end 2 delete 3 characters from 2, and the caret goes to 2.
void TText3D::DeleteAtCaret()
{
    if (SelLength != 0) {
        const int s = std::min(SelAnchor, SelEnd), e = std::max(SelAnchor, SelEnd);
        Caret = s;
        SelLength = 0;
        SelAnchor = SelEnd = s;
        DeleteText(s, e - s);
    } else {
        DeleteText(Caret, 1);
    }
    if (Caret > GetLength()) Caret = GetLength();
}

bool TText3D::Typable(QChar ch)
{
    static const QString russian =
        TranslateText(QStringLiteral("абвгдежзийклмнопрстуфхцчшщьыъэюя АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ"));
    if (russian.contains(ch)) return true;
    // Control codes such as 8, 13 and 27 are refused here, as KeyDown acts on those keys.
    if (ch.unicode() < 32 || ch.unicode() == 127 || !ch.isPrint()) return false;
    // Printable characters of the code page the records keep.
    return Cp1251::ToString(Cp1251::FromString(QString(ch))) == QString(ch);
}

void TText3D::KeyDown(int key, int shift)
{
    if (!Visible || !Editing) return;
    // With shift held the anchor stays and the selection reaches to the caret. SelLength is
    // signed: anchor 5 and caret 3 give -2, so its users take the minimum of the ends and the
    // absolute length.
    const auto follow = [&] {
        if (shift & 1) {
            SelEnd = Caret;
            SelLength = Caret - SelAnchor;
        } else {
            SelAnchor = Caret;
            SelLength = 0;
        }
    };
    switch (key) {
    case 37: CaretLeft(), follow(); break;
    case 39: CaretRight(), follow(); break;
    case 46: DeleteAtCaret(); break;
    case 8:
        if (SelLength != 0) {
            DeleteAtCaret();
        } else if (Caret > 0) {
            // Deletion works forwards, so the caret steps left first and the character it passed
            // is removed. At position 0 there is none, and the key does nothing.
            CaretLeft();
            DeleteText(Caret, 1);
        } else {
            return;
        }
        break;
    case 36: Caret = 0; break;
    case 35: Caret = GetLength(); break;
    case 27:
    // EndEdit has already told the base of the change, so Redraw is not needed.
    case 13: EndEdit(); return;
    default: return;
    }
    Redraw();
}

void TText3D::KeyPress(QChar ch)
{
    if (!Visible || !Editing || !Typable(ch)) return;
    // Typing over a selection replaces it.
    if (SelLength != 0) DeleteAtCaret();
    const int before = GetLength();
    InsertText(QString(ch), Caret, &InputFormat);
    // Text typed inside a field goes nowhere: the caret stays.
    if (GetLength() > before) CaretRight();
    // The anchor follows the typed character, so a later shift and arrow selects from here.
    SelAnchor = Caret;
    Redraw();
}

bool TText3D::HitFrame(double x, double y) const { return LaidOut && !Selected && QuadHolds(FrameQuad, QPointF(x, y)); }

// Gives a caret position, from 0 to the number of cells, and not a character index: zone k is the
// place before character k. The result is -1 when no zone holds the point.
int TText3D::HitTest(const QPointF &p) const
{
    if (!LaidOut) return -1;
    size_t run = 0;
    int s = 0, e = FRuns.empty() ? 0 : int(FRuns[0].Text.size());
    for (size_t k = 0; k < CaretZones.size(); ++k) {
        // The run of character k - 1.
        while (int(k) > e && run + 1 < FRuns.size()) {
            // A position between two runs stays with the earlier one, and empty runs are stepped
            // over.
            ++run;
            s = e;
            e = s + int(FRuns[run].Text.size());
        }
        if (!QuadHolds(CaretZones[k], p)) continue;
        // A caret can't be put inside a field; it goes to the nearer end, and to the start on a
        // tie. In a field from 3 to 8, position 5 gives 3 and position 6 gives 8.
        if (run < FRuns.size() && FRuns[run].IsField() && int(k) > s && int(k) < e) return int(k) - s > e - int(k) ? e : s;
        return int(k);
    }
    return -1;
}

void TText3D::DblClick(int x, int y)
{
    if (!Visible) return;
    const uint8_t state = GetSizeState();
    if (state < 2 || state > 4) return;
    // The next press is swallowed by MouseDown, which would otherwise clear the word selection or
    // move the caret just placed.
    SkipNextPress = true;
    if (Editing)
        SelectWord();
    else if (LaidOut && QuadHolds(FrameQuad, QPointF(x, y)))
        BeginEdit(HitTest(QPointF(x, y)));
}

void TText3D::MouseDown(int button, int, int x, int y)
{
    if (!Visible) return;
    if (SkipNextPress) {
        SkipNextPress = false;
        return;
    }
    const uint8_t state = GetSizeState();
    if (state < 2 || state > 4) return;
    LeftDown = button == 0;
    // Only a left press drops the selection; a right press keeps it for the menu's use.
    if (LeftDown) SelLength = 0;
    const QPointF p(x, y);
    const bool inside = LaidOut && QuadHolds(FrameQuad, p);
    if (Selected) {
        if (!inside) {
            Deselect();
            return;
        }
        Grab = Detached && Distance(p, NearEnd) >= Distance(p, FarEnd) ? TGrab::Turn : TGrab::Move;
    } else if (!Editing) {
        // The press that selects a text can drag it but not turn it: turning takes another press
        // on the selected text.
        if (inside) {
            Select();
            Grab = Detached && Distance(p, TextQuad[3]) >= Distance(p, TextQuad[0]) ? TGrab::None : TGrab::Move;
        }
    } else if (!inside) {
        EndEdit();
    } else {
        const int was = Caret;
        Caret = HitTest(p);
        if (button == 1) {
            if (Base) {
                Base->CurrentText = this;
                if (Base->OnTextMenu) Base->OnTextMenu(this);
            }
        } else if (button == 0) {
            SelAnchor = Caret;
            SelLength = SelEnd = 0;
        }
        if (Caret != was && Base) Base->Changed();
    }
}

// A selected text is dragged in its own plane: the mouse ray is cut with the plane through the
// first anchor. While editing, the drag stretches the character selection instead.
void TText3D::MouseMove(int, int x, int y)
{
    if (!Visible || !Base || !Base->Views()) return;
    const TDimViews &views = *Base->Views();
    if (LeftDown && Selected) {
        if (Anchors.empty()) return;
        D3DVECTOR origin{}, direction{}, hit{};
        views.Ray(x, y, origin, direction);
        const TTextAnchor &first = Anchors[0];
        if (LineMeetsPlane(hit, direction, origin, PlaneNormal, first.Point)) {
            if (Grab == TGrab::Move) {
                QPointF at;
                views.Project(hit, at);
                double best = 1e10;
                int nearest = 0;
                for (size_t i = 0; i < Anchors.size(); ++i) {
                    QPointF q;
                    // Anchors that don't project are passed over; if none does, best stays at 1e10
                    // and the text comes loose.
                    if (!views.Project(Anchors[i].Point, q)) continue;
                    const double d = Distance(q, at);
                    if (d < best) best = d, nearest = int(i);
                }
                // Within 20 pixels the text attaches to the nearest anchor: 12 pixels from anchor
                // 2 picks it, 25 from the closest one detaches.
                if (best < 20) {
                    AnchorIndex = nearest;
                    Detached = false;
                } else {
                    // The offset is measured from the first anchor, and Paint adds it to the
                    // anchor at AnchorIndex, so the index has to be 0.
                    AnchorIndex = 0;
                    Detached = true;
                    const D3DVECTOR v = Sub(hit, first.Point);
                    OffsetDistance = Length(v);
                    OffsetCos = Cosine(v, first.Direction);
                    OffsetSin = SineInPlane(first.Direction, v, PlaneNormal);
                }
            } else if (Grab == TGrab::Turn) {
                const D3DVECTOR v = Sub(hit, Origin3D);
                TurnCos = Cosine(v, first.Direction);
                TurnSin = SineInPlane(first.Direction, v, PlaneNormal);
                // The text snaps to the anchor's direction and its perpendicular.
                if (std::fabs(double(TurnSin)) < 0.2) {
                    // A sine under 0.2, about 11.5 degrees, counts as parallel: sine 0.15 with
                    // cosine -0.99 becomes 0 and -1.
                    TurnSin = 0;
                    TurnCos = SignOf(TurnCos);
                }
                if (std::fabs(double(TurnCos)) < 0.2) {
                    TurnCos = 0;
                    TurnSin = SignOf(TurnSin);
                }
            }
        }
        Base->Changed();
    } else if (LeftDown && Editing) {
        const int was = Caret;
        Caret = HitTest(QPointF(x, y));
        SelEnd = Caret;
        // Off the zones the selection is empty, but SelAnchor stays, so it comes back when the
        // pointer returns.
        SelLength = Caret == -1 ? 0 : Caret - SelAnchor;
        if (Caret != was) Base->Changed();
    }
}

void TText3D::MouseUp(int button, int, int x, int y)
{
    if (!Visible) return;
    // A press swallowed after a double click doesn't set LeftDown, so its release leaves the
    // selected word alone.
    if (LeftDown && Editing) {
        const int was = Caret;
        Caret = HitTest(QPointF(x, y));
        if (button == 0) {
            SelEnd = Caret;
            SelLength = Caret == -1 ? 0 : Caret - SelAnchor;
        }
        if (Caret != was && Base) Base->Changed();
    }
    if (button == 0) LeftDown = false;
}

}
