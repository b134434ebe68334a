#pragma once
// The array form of a sketch graph (undo snapshots, the sketch image, the clipboard) and the
// sketch image's byte layout. Little-endian; int32 counts and indices, IEEE doubles, bools as
// int32. A node record is 20 + 4k bytes; a curve record is its kind byte and 76 (Bezier curve),
// 68 (arc), 44 (ellipse) or no more bytes (any other kind: a point curve, whose position is that
// of the node listing it).
#include "sketch/ArcData.h"
#include "sketch/BezierCurveData.h"
#include "sketch/EllipseData.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

class TSketch;

struct TSketchNodeRecord {
    double X = 0.0;
    double Y = 0.0;
    std::vector<int32_t> Curves;
};

struct TCurvesData {
    uint8_t Kind = 0;
    std::optional<TBezierCurveData> Bezier;
    std::optional<TArcData> Arc;
    std::optional<TEllipseData> Ellipse;
    // Kept in memory only: the image stores a point curve as its kind byte.
    std::optional<TPointCurveData> Point;
    int32_t StartNode = -1;
    int32_t EndNode = -1;
};

// The largest coordinate, radius or angle an image holds (10,000 km in millimetres): what the
// curves derive from such values (a segment's inner points, an arc's ends) stays a number, so
// whatever the reader takes the writer writes readable again.
constexpr double SketchImageBound = 1.0e10;

// A bounded reading position over bytes from outside; every read checks the end first and a read
// past it raises NkDamagedData.
class TSketchImageReader {
public:
    TSketchImageReader(const char *data, qsizetype size) : FData(data), FEnd(size) {}
    qsizetype Position() const { return FPos; }
    qsizetype Remaining() const { return FEnd - FPos; }
    // Later reads stop at `end` (never beyond the current end).
    void Limit(qsizetype end);
    int32_t ReadInt();
    uint8_t ReadByte();
    double ReadDouble();  // a value within ±SketchImageBound
    void Skip(qsizetype n);

private:
    void Need(qsizetype n) const;
    const char *FData;
    qsizetype FEnd;
    qsizetype FPos = 0;
};

class TSketchImageWriter {
public:
    explicit TSketchImageWriter(QByteArray &out) : FOut(out) {}
    void WriteInt(int32_t v);
    void WriteByte(uint8_t v);
    // Within ±SketchImageBound (an overflow as the bound of its sign, no number as 0).
    void WriteDouble(double v);

private:
    QByteArray &FOut;
};

class TSketchArray {
public:
    static constexpr int BezierRecordSize = 77;
    static constexpr int ArcRecordSize = 69;
    static constexpr int EllipseRecordSize = 45;

    explicit TSketchArray(TSketch *sketch) : FSketch(sketch) {}

    TSketch *FSketch;
    std::vector<TSketchNodeRecord> FNodes;
    std::vector<TCurvesData> FCurves;

    int NodeCount() const { return int(FNodes.size()); }
    int CurveCount() const { return int(FCurves.size()); }

    std::unique_ptr<TSketchArray> Clone() const { return std::make_unique<TSketchArray>(*this); }
    int GetSize() const;
    void Write(TSketchImageWriter &out) const;
    // Reads the graph part. Counts, lengths and indices are checked against what is present and
    // against each other (a node lists only curves ending at it, a curve names existing nodes);
    // damage raises NkDamagedData and leaves this array as it was.
    void Read(TSketchImageReader &in);
};

// A copied group of nodes and curves with the top-left corner of its frame. The sketcher of the
// views holds one for all its sketches, so a group copied in one view pastes in another.
struct TSketchClipboard {
    std::unique_ptr<TSketchArray> Image;
    TSketchVector Origin;
};
