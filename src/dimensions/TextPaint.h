#pragma once
// Lays a dimension text on its anchor in the current view and draws its runs on one line,
// turned to the anchor's direction and kept upright.
#include "dimensions/DimViews.h"
#include "dimensions/Text3D.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QVarLengthArray>
#include <functional>
#include <vector>

class QPainter;

namespace Dimensions {

// The font of a run: pixel height lfHeight × scale (nearest, halves to even when painting,
// truncated when measuring), bold 700 else 300, italic from the style.
QFont RunFont(const TLogFontPlus &format, double scale, bool measuring);
// A toolkit font and the format: style set, size in points (into lfHeight) and face name;
// the toolkit's font carries no colour, so it is given beside it. The other fields of `base`
// stay.
TLogFontPlus FontToLogFontPlus(const QFont &font, uint32_t colour, const TLogFontPlus &base);
QFont LogFontPlusToFont(const TLogFontPlus &format);
// The fonts of the formats painted last, with their measures: most dimensions share one, and
// most texts are painted again unchanged, so their widths are kept beside the font.
class TFontCache {
public:
    struct TTextWidths {
        int Width;
        QVarLengthArray<int, 16> Cells; // each character's advance
    };
    struct TEntry {
        QFont Paint;
        QFontMetricsF Measure;
        double Descent;
        // Of the measuring font, rounded to pixels; cleared when it grows past its bound.
        const TTextWidths &Widths(const QString &text);
        QHash<QString, TTextWidths> KnownWidths; // filled by Widths only
    };
    TEntry &Get(const TLogFontPlus &format, double scale);

private:
    struct TKey {
        TLogFontPlus Face; // only the face name's bytes count
        int32_t Height;
        uint8_t Style;
        double Scale;
        bool operator==(const TKey &k) const { return Height == k.Height && Style == k.Style && Scale == k.Scale && Face.SameFaceBytes(k.Face); }
    };
    std::vector<std::pair<TKey, TEntry>> FEntries;
};

// The outline of a quad back to its first corner, a handle square of half size h (both with
// a solid pen of width 1), and a line with the painter's current pen.
void DrawFrame(QPainter &painter, const TScreenQuad &q, const QColor &colour);
void DrawHandleSquare(QPainter &painter, const QPointF &p, double h, const QColor &colour);
void DrawSegment(QPainter &painter, const QPointF &a, const QPointF &b);

// Lays out and draws one text: Measure sizes the runs (MeasureRun each), Paint projects the
// anchor, turns and places the text, draws the runs (PaintRun each, a selection in three
// pieces), the frame, handles and sides, and builds the caret point and zones. The anchor's
// projected point is reported to OnExtent.
class TTextPainter {
public:
    TTextPainter(TText3D &text, const TDimViews &views, double scale, const TLogFontPlus &defaultFormat, TFontCache &fonts);
    struct TRun {
        QString Text;
        QFont Font;
        QFontMetricsF Measure;
        QColor Colour;
        QVarLengthArray<int, 16> Cells;
        int Width;
        int Height;
        double Descent;
    };
    TRun MeasureRun(int index);
    void Measure();
    void PaintRun(QPainter &painter, int index);
    void Paint(QPainter &painter);
    std::function<void(const QPointF &)> OnExtent;

private:
    TText3D &FText;
    const TDimViews &FViews;
    double FScale;
    const TLogFontPlus &FDefault;
    TFontCache &FFonts;
    std::vector<TRun> FRuns;
    int FWidth = 0, FHeight = 0;
    double FCaretHeight = 0, FX = 0;
    QPointF FStart, FAlong;
};

void PaintText(QPainter &painter, TText3D &text, const TDimViews &views, double scale, const TLogFontPlus &defaultFormat,
               TFontCache &fonts, const std::function<void(const QPointF &)> &onExtent = {});

}
