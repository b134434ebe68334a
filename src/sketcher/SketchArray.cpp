/*
 * Reads and writes the graph part of a sketch image: two counts, the node records with their curve
 * indices, then the curve records. GetSize, Write and Read must agree on this layout field by
 * field, because GetSize feeds the image's length field and TSketch::ReadImage compares that
 * length with what Read consumed. Read fills local vectors, checks them against each other and
 * only then replaces the members. The reader checks its bounds before each access, and a failed
 * check ends in Damaged, which throws; the writer brings doubles into the range the reader
 * accepts.
 */
#include "sketcher/SketchArray.h"

#include "framework/Error.h"
#include "framework/Translate.h"

#include <QtEndian>
#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void Damaged()
{
    throw NkDamagedData(TranslateText("Изображение эскиза повреждено"));
}

} // namespace

void TSketchImageReader::Limit(qsizetype end)
{
    if (end < FPos || end > FEnd)
        Damaged();
    FEnd = end;
}

void TSketchImageReader::Need(qsizetype n) const
{
    // Compares n with the bytes left instead of adding it to FPos, a sum that a huge n could
    // overflow. The callers move FPos only after this returns, so a read past the end leaves the
    // position where it was.
    if (n < 0 || n > FEnd - FPos)
        Damaged();
}

int32_t TSketchImageReader::ReadInt()
{
    Need(4);
    const int32_t v = qFromLittleEndian<int32_t>(FData + FPos);
    FPos += 4;
    return v;
}

uint8_t TSketchImageReader::ReadByte()
{
    Need(1);
    return uint8_t(FData[FPos++]);
}

double TSketchImageReader::ReadDouble()
{
    Need(8);
    const quint64 bits = qFromLittleEndian<quint64>(FData + FPos);
    FPos += 8;
    double v;
    std::memcpy(&v, &bits, 8);
    // Written as a negation so that NaN, for which the comparison is false, is refused along with
    // infinities and values beyond the bound.
    if (!(std::fabs(v) <= SketchImageBound))
        Damaged();
    return v;
}

void TSketchImageReader::Skip(qsizetype n)
{
    Need(n);
    FPos += n;
}

void TSketchImageWriter::WriteInt(int32_t v)
{
    char b[4];
    qToLittleEndian<int32_t>(v, b);
    FOut.append(b, 4);
}

void TSketchImageWriter::WriteByte(uint8_t v) { FOut.append(char(v)); }

void TSketchImageWriter::WriteDouble(double v)
{
    // NaN is handled first because std::clamp would hand it back unchanged, and ReadDouble would
    // then refuse the image.
    v = std::isnan(v) ? 0.0 : std::clamp(v, -SketchImageBound, SketchImageBound);
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian<quint64>(bits, b);
    FOut.append(b, 8);
}

int TSketchArray::GetSize() const
{
    // Eight bytes for the two counts. One line between two nodes that list nothing else takes 8 +
    // 2 * 24 + 77 = 133 bytes; the 77 includes the kind byte.
    int size = 8;
    for (const auto &n : FNodes)
        size += 20 + 4 * int(n.Curves.size());
    for (const auto &c : FCurves) {
        switch (c.Kind) {
        case 1: size += BezierRecordSize; break;
        case 2: size += ArcRecordSize; break;
        case 3: size += EllipseRecordSize; break;
        default: size += 1; break;
        }
    }
    return size;
}

void TSketchArray::Write(TSketchImageWriter &out) const
{
    out.WriteInt(NodeCount());
    out.WriteInt(CurveCount());
    for (const auto &n : FNodes) {
        out.WriteDouble(n.X);
        out.WriteDouble(n.Y);
        out.WriteInt(int32_t(n.Curves.size()));
        for (int32_t i : n.Curves)
            out.WriteInt(i);
    }
    for (const auto &c : FCurves) {
        // The kind goes out as 0 unless the matching optional holds a value, so the dereferences
        // below have one to read. Point curves take this path too and end after the kind byte.
        const uint8_t kind = (c.Kind == 1 && c.Bezier) || (c.Kind == 2 && c.Arc) || (c.Kind == 3 && c.Ellipse) ? c.Kind : 0;
        out.WriteByte(kind);
        if (kind == 1) {
            const TBezierCurveData &b = *c.Bezier;
            for (const TSketchVector &p : {b.StartPoint(), b.ControlPoint1(), b.ControlPoint2(), b.EndPoint()}) {
                out.WriteDouble(p.x);
                out.WriteDouble(p.y);
            }
            // The control points are written for a straight line as well, which keeps the record
            // at 1 + 64 + 4 + 8 = 77 bytes; Read ignores them when this flag is set.
            out.WriteInt(b.IsStraight() ? 1 : 0);
            out.WriteInt(c.StartNode);
            out.WriteInt(c.EndNode);
        } else if (kind == 2) {
            const TArcData &a = *c.Arc;
            out.WriteDouble(a.Frame().centre.x);
            out.WriteDouble(a.Frame().centre.y);
            out.WriteDouble(a.Frame().firstRadius);
            out.WriteDouble(a.Frame().secondRadius);
            out.WriteDouble(a.Frame().rotation.Value());
            out.WriteDouble(a.StartAngle().Value());
            out.WriteDouble(a.Sweep().Value());
            out.WriteInt(a.IsReversed() ? 1 : 0);
            out.WriteInt(c.StartNode);
            out.WriteInt(c.EndNode);
        } else if (kind == 3) {
            const TEllipseData &e = *c.Ellipse;
            out.WriteDouble(e.Frame().centre.x);
            out.WriteDouble(e.Frame().centre.y);
            out.WriteDouble(e.Frame().firstRadius);
            out.WriteDouble(e.Frame().secondRadius);
            out.WriteDouble(e.Frame().rotation.Value());
            out.WriteInt(c.StartNode);
        }
    }
}

void TSketchArray::Read(TSketchImageReader &in)
{
    // Both counts are tested before anything is allocated, so the bytes present limit the vectors'
    // sizes. With 100 bytes left after the counts, three nodes take at least 60 and leave room for
    // at most 40 curves. The division and the widening to qsizetype avoid an int32 overflow.
    const int32_t n = in.ReadInt();
    const int32_t m = in.ReadInt();
    // Every node record takes 20 bytes and every curve record at least one.
    if (n < 0 || m < 0 || n > in.Remaining() / 20 || m > in.Remaining() - qsizetype(n) * 20)
        Damaged();
    auto checkNode = [n](int32_t i) {
        if (i < 0 || i >= n)
            Damaged();
    };
    std::vector<TSketchNodeRecord> nodes(static_cast<size_t>(n));
    for (auto &node : nodes) {
        node.X = in.ReadDouble();
        node.Y = in.ReadDouble();
        const int32_t k = in.ReadInt();
        if (k < 0 || k > in.Remaining() / 4)
            Damaged();
        node.Curves.resize(size_t(k));
        for (int32_t &i : node.Curves) {
            // The curves are not read yet, so the index can be held only against their count;
            // whether the curve really ends at this node is tested after both loops.
            i = in.ReadInt();
            if (i < 0 || i >= m)
                Damaged();
        }
    }
    std::vector<TCurvesData> curves(static_cast<size_t>(m));
    for (auto &c : curves) {
        // A kind other than 1, 2 or 3 has no more bytes, and both its node indices stay at -1.
        c.Kind = in.ReadByte();
        if (c.Kind == 1) {
            TSketchVector p[4];
            for (auto &v : p) {
                v.x = in.ReadDouble();
                v.y = in.ReadDouble();
            }
            const int32_t straight = in.ReadInt();
            TBezierCurveData data(p[0], p[3]);
            if (straight == 0)
                data.SetControlPoints(p[0], p[1], p[2], p[3]);
            else
                data.SetEndPoints(p[0], p[3]);
            data.StoreGeometry();
            c.Bezier = data;
            c.StartNode = in.ReadInt();
            c.EndNode = in.ReadInt();
            checkNode(c.StartNode);
            checkNode(c.EndNode);
        } else if (c.Kind == 2) {
            // Declarators are evaluated from left to right, which keeps the reads in file order;
            // as arguments of one call their order would not be fixed.
            const double cx = in.ReadDouble(), cy = in.ReadDouble();
            const double ra = in.ReadDouble(), rb = in.ReadDouble();
            const double rotation = in.ReadDouble(), start = in.ReadDouble(), sweep = in.ReadDouble();
            const int32_t reversed = in.ReadInt();
            TArcData data({cx, cy}, {cx, cy});
            data.SetGeometry({cx, cy}, ra, rb, TSketchAngle(rotation, 1), TSketchAngle(start, 1), TSketchAngle(sweep, 0));
            data.SetReversed(reversed != 0);
            data.StoreGeometry();
            c.Arc = data;
            c.StartNode = in.ReadInt();
            c.EndNode = in.ReadInt();
            checkNode(c.StartNode);
            checkNode(c.EndNode);
        } else if (c.Kind == 3) {
            const double cx = in.ReadDouble(), cy = in.ReadDouble();
            const double ra = in.ReadDouble(), rb = in.ReadDouble();
            const double rotation = in.ReadDouble();
            TEllipseData data({cx, cy}, ra, rb, TSketchAngle(rotation, 1));
            data.StoreGeometry();
            c.Ellipse = data;
            c.StartNode = in.ReadInt();
            checkNode(c.StartNode);
        }
    }
    // A node lists only curves that end at it, and each end of a curve is listed by its node.
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t ci : nodes[size_t(i)].Curves) {
            const TCurvesData &c = curves[size_t(ci)];
            // A point curve names no end nodes, so a node may list it without being named in
            // return.
            const bool hasNodes = c.Kind >= 1 && c.Kind <= 3;
            if (hasNodes && c.StartNode != i && c.EndNode != i)
                Damaged();
        }
    }
    for (int32_t ci = 0; ci < m; ++ci) {
        const TCurvesData &c = curves[size_t(ci)];
        for (int32_t end : {c.StartNode, c.EndNode}) {
            // Passes over the EndNode of an ellipse and both ends of a point curve, which are -1.
            // A curve that starts and ends at one node just searches the same list twice.
            if (end < 0)
                continue;
            const auto &list = nodes[size_t(end)].Curves;
            if (std::find(list.begin(), list.end(), ci) == list.end())
                Damaged();
        }
    }
    FNodes = std::move(nodes);
    FCurves = std::move(curves);
}
