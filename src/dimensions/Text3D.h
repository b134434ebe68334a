#pragma once
// The formatted text of a dimension item: runs of characters, each with its own format; a run
// whose face name begins with "#" is a field whose content the program sets (the measured
// size). The text hangs on anchors the item sets and is stored as its image in the item record.
#include "dimensions/DimStream.h"
#include "dimensions/LogFontPlus.h"

#include <QByteArray>
#include <QPointF>
#include <QSize>
#include <array>
#include <memory>
#include <vector>

class QPainter;

namespace Dimensions {

class TSizeBaze;
class TThreadPaintMarker;
// Four corners on the view: 0 starts the bottom edge, 1 above it, 2 above 3, 3 ends it: the
// cell of a character, a caret zone, the outline of a run or of the whole text.
using TScopeText = std::array<QPointF, 4>;
using TScreenQuad = TScopeText;
// The quad of a size (cx along the text, cy upwards) from o in the direction (c, s), s up.
TScreenQuad MakeQuad(double cx, double cy, const QPointF &o, double c, double s);
bool QuadHolds(const TScreenQuad &q, const QPointF &p);

struct TTextFormatFont {
    QString Text;
    TLogFontPlus Format;
    bool IsField() const { return Format.IsField(); }
};

struct TTextAnchor {
    D3DVECTOR Point{};
    D3DVECTOR Direction{};
    uint8_t Placement = 0; // 0 starts at the point, 1 centred, 2 moved to the lower side
    uint8_t Sides = 0;     // 1 top, 2 bottom, 4 start, 8 end
};

class TText3D {
public:
    // The default format is the base's; null takes a fresh TLogFontPlus.
    TText3D(int anchorCount, const TLogFontPlus *defaultFormat, TSizeBaze *base = nullptr);
    ~TText3D();
    TText3D(const TText3D &) = delete;
    TText3D &operator=(const TText3D &) = delete;

    int GetLength() const { return int(FText.size()); }
    const QString &Text() const { return FText; }
    const std::vector<TTextFormatFont> &Runs() const { return FRuns; }

    // Inserts before character p with the format (the default one when null). Text typed
    // strictly inside a field is dropped; merging looks only at the following run.
    void InsertText(const QString &text, int p, const TLogFontPlus *format);
    void InsertField(const QString &content, int p, const QString &name);
    bool SetFieldText(const QString &name, const QString &content);
    bool HasField() const;
    // Nothing for a negative p or a range past the end; a field touched is dropped whole.
    void DeleteText(int p, int n);
    // The format of the character before p (the default one at 0 and for fields).
    bool FormatAt(int p, TLogFontPlus &out) const;
    int ColourCount() const;

    // Editing: the caret, the selection and the three states (idle, selected, edited). Points
    // are view pixels of the current view; the base passes the events of the texts of the
    // items shown there.
    void StartCaret(int position);
    void StopCaret();
    void CaretLeft();
    void CaretRight();
    void BeginEdit(int position);
    void EndEdit();
    void Select();
    void Deselect();
    void SelectWord();
    void DeleteAtCaret();
    void DblClick(int x, int y);
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void KeyDown(int key, int shift);
    void KeyPress(QChar ch);
    bool HitFrame(double x, double y) const;
    // The caret position whose zone holds the point, never inside a field; -1 outside them all.
    int HitTest(const QPointF &p) const;
    static bool Typable(QChar ch);
    void Lock() { ++LockCount; }
    void Unlock() { --LockCount; }
    // After an edit: the text painted again at once on its view's canvas, over its frame wiped
    // white, when the view has a canvas to draw on between renders; the base is told either way.
    void Redraw();
    void EraseBackground(QPainter &painter) const;

    // The selection through the clipboard: the payload of the characters p to p + n (the
    // runs they touch, each cut to the range), read back as runs inserted one after another
    // at p, in place of a selection. A payload whose size block disagrees, or that does not
    // read whole, pastes nothing. The caret stays before the pasted text.
    int32_t ClipSize(int p, int n) const;
    void WriteClip(TMemoryCursor &c, int p, int n) const;
    void ReadClip(TMemoryCursor &c, int p);
    QByteArray CopyPayload() const;
    bool PastePayload(const QByteArray &payload, const QByteArray &size);
    // The clipboard's format names of the payload and of its size (the toolbar puts them on
    // the system clipboard).
    static const QString ClipFormat, SizeClipFormat;
    // The format typed characters get (null: the default one), and a font given to the
    // input and to the selected characters (fields among them come back as plain text).
    void SetInputFormat(const TLogFontPlus *format);
    TLogFontPlus GetInputFormat() const { return InputFormat; }
    void ApplyFont(const TLogFontPlus &font);

    int32_t ImageSize() const;
    void WriteImage(TMemoryCursor &c) const;
    void ReadImage(TMemoryCursor &c);

    std::vector<TTextAnchor> Anchors;
    int32_t AnchorCount() const { return int32_t(Anchors.size()); }
    int32_t AnchorIndex = 0;
    bool Detached = false;
    bool Visible = true;
    bool Selectable = true;
    bool ScreenAligned = false;
    long double Reserved1 = 0, OffsetSin = 0, OffsetCos = 1, OffsetDistance = 0, Reserved2 = 0, TurnSin = 0, TurnCos = 1;
    D3DVECTOR PlaneNormal{};

    TSizeBaze *Base;
    int32_t Caret = -1;
    bool Editing = false, Selected = false, LeftDown = false, SkipNextPress = false;
    int32_t SelAnchor = 0, SelLength = 0, SelEnd = 0;
    TLogFontPlus InputFormat{};
    uint8_t SavedState = 0;
    int LockCount = 0;
    // The caret shows while the phase is set; the marker flips it, and strokes the caret itself
    // where the view has a canvas.
    bool CaretPhase = true;
    std::unique_ptr<TThreadPaintMarker> Marker;

    // The layout of the last paint, in view pixels.
    TScreenQuad TextQuad{}, FrameQuad{};
    QPointF NearEnd, FarEnd, CaretPoint;
    double CaretHeight = 0, Cos = 1, Sin = 0;
    int CaretX = 0, CaretY = 0;
    // The working state of the last paint: the runs' size without the frame, the direction on
    // the screen (DirPoint, then Angle from 0 to 2 pi), the text read from its far end, the pen
    // at the next run, the run and its first character while painting, the caret zone's size.
    int TextWidth = 0, TextHeight = 0;
    QPointF DirPoint, Pen;
    double Angle = 0;
    bool Flipped = false;
    int PaintIndex = 0, CurrentRun = -1;
    TLogFontPlus PaintFormat{};
    QSize ZoneSize;
    D3DVECTOR Origin3D{};
    std::vector<TScreenQuad> CaretZones;
    // Whether the shown layout belongs to the current view (an invisible text keeps its zones).
    bool LaidOut = false;

private:
    TLogFontPlus Default() const { return FDefault ? *FDefault : TLogFontPlus{}; }
    void Recompute();
    template <class F> void ForClipPieces(int p, int n, F piece) const;

    const TLogFontPlus *FDefault;
    std::vector<TTextFormatFont> FRuns;
    QString FText;
};

}
