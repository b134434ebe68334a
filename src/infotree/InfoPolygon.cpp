#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/IntListMemory.h"
#include "framework/Translate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <typeinfo>
#include <utility>

using namespace InfoFurniture;
using namespace InfoAnalysis;
using Geometry2D::TPoint2D;

// ---------------------------------------------------------------- outline

namespace {
// The state of one recognition scan over the loop, shared by arcs and free curves: a candidate
// long enough is dropped the first time (the scan may have begun inside it) and the scan goes
// on from just after it; after that restart it is kept and its chords are marked.
template <class T>
struct TRecognition {
    int &Start, &Passes;
    bool &Restarted;
    std::unique_ptr<T> &Candidate;
    std::vector<int> &Pending;
    TChordMarks &Marks;
    std::vector<T *> &Kind;
    InfoAnalysis::TCurveList<TInfoACurve> &All;
    std::size_t Minimum;
    // A dropped candidate, kept to be made over by the next one.
    std::unique_ptr<T> &Spare;

    void Close(int next, int n)
    {
        if (Candidate && Candidate->FNumVerts.size() >= Minimum) {
            if (!Restarted) {
                Start = (next + 1) % (n - 1);
                Restarted = true;
                if (Passes == 1) Passes = 0;
            } else {
                for (int chord : Pending) Marks[static_cast<std::size_t>(chord)] = 1;
                Kind.push_back(Candidate.get());
                All.push_back(Candidate.release());
            }
        }
        if (Candidate) Spare = std::move(Candidate);
        Pending.clear();
    }
    // A new candidate in the constructor's state, starting at `start`.
    void Begin(TInfoPolygon *owner, int32_t start)
    {
        if (!Spare) {
            Candidate = std::make_unique<T>(owner, start);
            return;
        }
        Candidate = std::move(Spare);
        *Candidate = T(owner, start);
    }
};
}

TInfoPolygon::TInfoPolygon(TInfoFigure *figure) : FInfoFigure(figure)
{
    NK_CHECK_TEXT(figure != nullptr, "typeid( *FInfoFigure ) == typeid( TInfoFigure )");
}

TInfoPolygon::TInfoPolygon(TInfoFigure *figure, TIndexList loop) : FInfoFigure(figure), FNumVerts(std::move(loop)) {}

TInfoPolygon::~TInfoPolygon() { Clear(); }

void *TInfoPolygon::operator new(std::size_t size) { return ::operator new(size); }

void TInfoPolygon::operator delete(TInfoPolygon *polygon, std::destroying_delete_t)
{
    const bool inRoom = polygon->FInPlaneRoom;
    polygon->~TInfoPolygon();
    if (!inRoom) ::operator delete(static_cast<void *>(polygon));
}

bool TInfoPolygon::InBlock(const TInfoACurve *curve) const
{
    if (FSegmentBlock.empty()) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(curve);
    return at >= reinterpret_cast<std::uintptr_t>(FSegmentBlock.data()) &&
           at < reinterpret_cast<std::uintptr_t>(FSegmentBlock.data() + FSegmentBlock.size());
}

void TInfoPolygon::Clear()
{
    for (TInfoACurve *curve : FACurves)
        if (!InBlock(curve)) delete curve;
    FACurves.clear();
    FArcs.clear();
    FSegments.clear();
    FCurves.clear();
    FSegmentBlock.clear();
    FNumVerts.clear();
}

D3DVECTOR TInfoPolygon::LoopPoint(int position, bool world) const
{
    const TInfoObj *record = FInfoFigure->FInfoPlane->FInfoObj;
    return record->VertexPosition(FNumVerts[static_cast<std::size_t>(position)], world);
}

void TInfoPolygon::BuildCurves(uint8_t flags, TCurveSpares *spares)
{
    if (FNumVerts.size() < 2) return;
    TIndexList loop = std::move(FNumVerts);
    Clear();
    FNumVerts = std::move(loop);
    TChordMarks marks(FNumVerts.size(), 0);
    TCurveSpares own;
    if (!spares) spares = &own;
    if (flags & BuildArcsFlag) BuildArcs((flags & BuildWorldFlag) != 0, marks, *spares);
    if (flags & BuildFreeCurvesFlag) BuildFreeCurves(marks, *spares);
    if (flags & BuildSegmentsFlag) BuildSegments(marks);
    ChainCurves();
}

void TInfoPolygon::BuildArcs(bool world, TChordMarks &marks, TCurveSpares &spares)
{
    const int n = static_cast<int>(FNumVerts.size());
    if (n < 8) return;
    for (TInfoArc *arc : FArcs) {
        FACurves.erase(std::remove(FACurves.begin(), FACurves.end(), arc), FACurves.end());
        delete arc;
    }
    FArcs.clear();
    const D3DVECTOR normal = FInfoFigure->FInfoPlane->FNormal;
    int start = 2, passes = 0;
    bool restarted = false;
    std::unique_ptr<TInfoArc> candidate;
    std::vector<int> &pending = spares.Pending;
    pending.clear();
    double R = 0;
    D3DVECTOR referenceCentre{}, centre{};
    bool haveCentre = false;
    D3DVECTOR A{}, B = LoopPoint(0, world), C = LoopPoint(1, world);
    // The chord B-C of the last fit becomes the next fit's chord A-B.
    TCircleChord chordAB, chordBC;
    bool haveChordBC = false;
    int cur = 1, next = start, prev = 0;
    TRecognition<TInfoArc> scan{start, passes, restarted, candidate, pending, marks, FArcs, FACurves, 8, spares.Arc};
    const auto close = [&] { scan.Close(next, n); };
    // From the third step on, A, B and C are the points at prev, cur and next (the first two
    // steps begin with the points at 0 and 1): such a step's fit and chords depend on cur alone
    // and are kept by position.
    int steps = 0;
    const std::size_t loop = static_cast<std::size_t>(n);
    spares.Fits.assign(loop, TCurveSpares::TFit{});
    spares.ChordKnown.assign(loop, 0);
    spares.Chords.resize(loop);
    const auto chordFrom = [&](int position) -> const TCircleChord & {
        const std::size_t k = static_cast<std::size_t>(position);
        if (!spares.ChordKnown[k]) {
            spares.Chords[k] = CircleChord(LoopPoint(position, world), LoopPoint((position + 1) % (n - 1), world), normal);
            spares.ChordKnown[k] = 1;
        }
        return spares.Chords[k];
    };
    for (;;) {
        prev = cur;
        cur = next;
        if (cur >= n - 1) break;
        next = (cur + 1) % (n - 1);
        if (next == start && !FArcs.empty()) break;
        if (candidate && candidate->FNumVerts.size() >= 8 && candidate->FNumVerts.back() == candidate->FNumVerts.front())
            break;
        if (next == start && ++passes == 2) break;
        A = B;
        B = C;
        C = LoopPoint(next, world);
        const bool steady = ++steps >= 3;
        const bool haveChordAB = std::exchange(haveChordBC, false);
        chordAB = chordBC;
        const bool marked = marks[static_cast<std::size_t>(prev)] || marks[static_cast<std::size_t>(cur)];
        bool fitted = false;
        const TCurveSpares::TFit *kept = nullptr;
        if (!marked && steady) {
            TCurveSpares::TFit &fit = spares.Fits[static_cast<std::size_t>(cur)];
            if (!fit.Known) {
                fit.Known = true;
                fit.Fitted = CircleCentreOfChords(fit.Centre, chordFrom(prev), chordFrom(cur));
                if (fit.Fitted) fit.Radius = static_cast<double>(DistanceBetweenPoints3(fit.Centre, A));
            }
            if (fit.Fitted) {
                centre = fit.Centre;
                haveCentre = true;
                fitted = true;
                kept = &fit;
            }
        } else if (!marked) {
            if (!haveChordAB) chordAB = CircleChord(A, B, normal);
            chordBC = CircleChord(B, C, normal);
            haveChordBC = true;
            D3DVECTOR fit;
            if (CircleCentreOfChords(fit, chordAB, chordBC)) {
                centre = fit;
                haveCentre = true;
                fitted = true;
            }
        }
        if (marked || !fitted) close();
        if (marked) continue;
        // A candidate begins only from a successful fit.
        if (!haveCentre) continue;
        const double r = kept ? kept->Radius : static_cast<double>(DistanceBetweenPoints3(centre, A));
        bool extend = false;
        if (candidate) {
            const double m = std::max(R, r);
            const float dR = m > 0 ? static_cast<float>(std::fabs(r - R) / m) : 0.0f;
            const float dC = m > 0 ? static_cast<float>(DistanceBetweenPoints3(centre, referenceCentre) / m) : 0.0f;
            extend = dR <= 0.11f && dC <= 0.11f;
        }
        if (!extend) {
            close();
            R = r;
            referenceCentre = centre;
            scan.Begin(this, prev);
            candidate->FCenter = centre;
            candidate->FRadius = r;
            candidate->FNumVerts = {FNumVerts[static_cast<std::size_t>(prev)], FNumVerts[static_cast<std::size_t>(cur)],
                                    FNumVerts[static_cast<std::size_t>(next)]};
            pending = {cur, prev};
        } else {
            candidate->FNumVerts.push_back(FNumVerts[static_cast<std::size_t>(next)]);
            pending.push_back(cur);
        }
    }
    restarted = true;
    close();
}

void TInfoPolygon::BuildFreeCurves(TChordMarks &marks, TCurveSpares &spares)
{
    for (TInfoCurve *curve : FCurves) {
        FACurves.erase(std::remove(FACurves.begin(), FACurves.end(), curve), FACurves.end());
        delete curve;
    }
    FCurves.clear();
    const int n = static_cast<int>(FNumVerts.size());
    if (n < 10) return;
    const TPoint2D size = GetSize();
    const double limit = 0.1 * std::max(size.x, size.y);
    int start = 1, passes = 0;
    bool restarted = false;
    std::unique_ptr<TInfoCurve> candidate;
    std::vector<int> &pending = spares.Pending;
    pending.clear();
    D3DVECTOR d{}, Q = LoopPoint(1, false);
    int next = 0;
    TRecognition<TInfoCurve> scan{start, passes, restarted, candidate, pending, marks, FCurves, FACurves, 10, spares.Curve};
    const auto close = [&] { scan.Close(next, n); };
    int cur = start;
    while (cur < n - 1) {
        next = (cur + 1) % (n - 1);
        if (next == start && !FCurves.empty()) break;
        if (next == start && ++passes == 2) break;
        const D3DVECTOR Qprev = Q;
        Q = LoopPoint(next, false);
        const D3DVECTOR dprev = d;
        SubtractVectors3(d, Qprev, Q);
        Normalize3(d);
        const double chord = static_cast<double>(DistanceBetweenPoints3(Qprev, Q));
        const bool marked = marks[static_cast<std::size_t>(cur)] != 0;
        if (marked || chord > limit ||
            (VectorLength3(dprev) != 0 && VectorLength3(d) != 0 && DotProduct3(d, dprev) <= 0.01))
            close();
        if (!marked && chord <= limit) {
            if (!candidate) {
                scan.Begin(this, cur);
                candidate->FNumVerts = {FNumVerts[static_cast<std::size_t>(cur)]};
            }
            candidate->FNumVerts.push_back(FNumVerts[static_cast<std::size_t>(next)]);
            pending.push_back(cur);
        }
        cur = next;
    }
    restarted = true;
    close();
}

void TInfoPolygon::BuildSegments(TChordMarks &marks)
{
    const int n = static_cast<int>(FNumVerts.size());
    if (n < 2) return;
    FSegments.reserve(FSegments.size() + static_cast<std::size_t>(n - 1));
    FACurves.reserve(FACurves.size() + static_cast<std::size_t>(n - 1));
    // The segments go into one block, sized first so that it never moves; a build over
    // segments already made (none of the callers does it) allocates them one by one.
    const bool block = FSegmentBlock.empty();
    if (block) FSegmentBlock.reserve(static_cast<std::size_t>(std::count(marks.begin(), marks.begin() + (n - 1), 0)));
    for (int p = 1; p < n; ++p) {
        if (marks[static_cast<std::size_t>(p - 1)]) continue;
        marks[static_cast<std::size_t>(p - 1)] = 1;
        TInfoSegment *segment = block ? &FSegmentBlock.emplace_back(this, p) : new TInfoSegment(this, p);
        // A new segment has no vertices: two appends into its own room (an assignment from a
        // list takes the list's general path).
        segment->FNumVerts.push_back(FNumVerts[static_cast<std::size_t>(p)]);
        segment->FNumVerts.push_back(FNumVerts[static_cast<std::size_t>(p - 1)]);
        FSegments.push_back(segment);
        FACurves.push_back(segment);
    }
}

void TInfoPolygon::ChainCurves()
{
    FACurves.clear();
    // Sized once and appended one by one: the list's range insertion takes its general path
    // three times for the four or five edges of an outline.
    FACurves.reserve(FArcs.size() + FSegments.size() + FCurves.size());
    for (TInfoACurve *curve : FArcs) FACurves.push_back(curve);
    for (TInfoACurve *curve : FSegments) FACurves.push_back(curve);
    for (TInfoACurve *curve : FCurves) FACurves.push_back(curve);
    if (FACurves.empty()) return;
    std::size_t s = 0;
    for (;;) {
        if (FACurves[s]->FNumVerts.empty()) return;
        const int32_t e = FACurves[s]->FNumVerts.back();
        ++s;
        if (s >= FACurves.size()) return;
        std::size_t found = FACurves.size();
        for (std::size_t k = s; k < FACurves.size(); ++k) {
            TInfoACurve *curve = FACurves[k];
            if (curve->FNumVerts.empty()) continue;
            if (curve->FNumVerts.front() == e) {
                found = k;
                break;
            }
            if (curve->FNumVerts.back() == e) {
                curve->Reverse();
                found = k;
                break;
            }
        }
        if (found == FACurves.size()) return;
        std::swap(FACurves[s], FACurves[found]);
    }
}

void TInfoPolygon::CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const
{
    if (kinds == 0) {
        out.insert(out.end(), FACurves.begin(), FACurves.end());
        return;
    }
    if (kinds & CollectArcs) out.insert(out.end(), FArcs.begin(), FArcs.end());
    if (kinds & CollectSegments) out.insert(out.end(), FSegments.begin(), FSegments.end());
    if (kinds & CollectCurves) out.insert(out.end(), FCurves.begin(), FCurves.end());
}

TPoint2D TInfoPolygon::GetSize() { return FInfoFigure->FInfoPlane->GetSize(false, &FNumVerts); }

namespace {
// The block of each kind of edge: a nested "TInfoACurve" block with the vertex list, in the owner's
// mode (a mode fixed at compile time stays fixed, with no second choice at run time).
template <class T> struct TCurveBlock;
template <> struct TCurveBlock<TInfoArc> {
    static constexpr const char (&Name)[9] = "TInfoArc";
    static constexpr uint32_t Version = 1;
};
template <> struct TCurveBlock<TInfoSegment> {
    static constexpr const char (&Name)[13] = "TInfoSegment";
    static constexpr uint32_t Version = 0;
};
template <> struct TCurveBlock<TInfoCurve> {
    static constexpr const char (&Name)[11] = "TInfoCurve";
    static constexpr uint32_t Version = 0;
};

template <int M> uint32_t MemoryCurveBase(TInfoMemoryOf<M> &m, TEdgeVertices &vertices)
{
    auto fields = [&](auto &b) { MemoryIntList(b, vertices); };
    return MemoryInnerBlock(m, "TInfoACurve", 0, fields);
}

// An edge's block inside its owner's block.
template <class T, int M> uint32_t MemoryCurveBlock(TInfoMemoryOf<M> &m, TEdgeVertices &vertices)
{
    auto fields = [&](auto &b) { b.Add(MemoryCurveBase(b, vertices)); };
    return MemoryInnerBlock(m, TCurveBlock<T>::Name, TCurveBlock<T>::Version, fields);
}

// An edge's block on its own; `version` receives the stored version of a read.
template <class T> uint32_t MemoryCurve(T &curve, TMemoryCursor *cursor, int mode, uint32_t options, uint32_t *version = nullptr)
{
    return MemoryBlock(cursor, mode, options, TCurveBlock<T>::Name, TCurveBlock<T>::Version, [&](auto &m) {
        if (version) *version = m.Version();
        m.Add(MemoryCurveBase(m, curve.FNumVerts));
    });
}

// Straight or free edges read whole from their owner's position, from `list[first]` on:
// each edge's block, the base block inside it and the vertex list, under the checks their own
// reads make. Stops at an edge of another kind or one whose blocks need the checked way (which
// then tells what is wrong), taking nothing of it; returns how many were read.
template <class T, class L> std::size_t ReadEdgesAtOnce(TInfoMemoryOf<MEMORY_READ> &m, L &list, std::size_t first)
{
    const unsigned char *const start = m.Position();
    const unsigned char *at = start;
    std::size_t remaining = m.Remaining();
    uint32_t counted = 0;
    std::size_t read = 0;
    for (std::size_t i = first; i < list.size(); ++i) {
        T *curve = list[i];
        if (typeid(*curve) != typeid(T)) break;
        TBlockHeader edge, base;
        if (!TakeBlockHeader(at, remaining, TCurveBlock<T>::Version, edge)) break;
        const unsigned char *inner = at + edge.Used;
        if (!TakeBlockHeader(inner, edge.Size - edge.Used, 0, base)) break;
        const std::size_t left = base.Size - base.Used;
        if (left < 4) break;
        int32_t count;
        std::memcpy(&count, inner + base.Used, 4);
        if (count < 0 || static_cast<std::size_t>(count) > (left - 4) / 4) break;
        const unsigned char *from = inner + base.Used + 4;
        curve->FNumVerts.assign(TRecordIterator<int32_t>(from), TRecordIterator<int32_t>(from + static_cast<std::size_t>(count) * 4));
        // Each block ends at its stored size; the count is what the two blocks' reads count.
        at += edge.Size;
        remaining -= edge.Size;
        counted += 2 * 12 + 4 + static_cast<uint32_t>(count) * 4;
        ++read;
    }
    m.Take(static_cast<std::size_t>(at - start));
    m.Add(counted);
    return read;
}

// A block header as a block's write gives it: the framed name, the block's size (header
// included), its version and the options; returns the bytes put.
template <std::size_t N>
[[gnu::always_inline]] inline std::size_t PutBlockHeader(unsigned char *p, const char (&name)[N], uint32_t size, uint32_t version,
                                                         uint32_t options)
{
    constexpr std::size_t length = N - 1;
    const int32_t framed = static_cast<int32_t>(length) + 3;
    std::memcpy(p, &framed, 4);
    p[4] = '\n';
    std::memcpy(p + 5, name, length);
    p[5 + length] = '\n';
    p[6 + length] = 0;
    std::memcpy(p + 7 + length, &size, 4);
    std::memcpy(p + 11 + length, &version, 4);
    std::memcpy(p + 15 + length, &options, 4);
    return length + 19;
}

// Straight or free edges written whole at their owner's position, from `list[first]` on: each
// edge's block, the base block inside it and the vertex list, the bytes MemoryCurveBlock writes
// (the inner blocks take the owner's options). Stops at an edge of another kind; returns how many
// were written.
template <class T, class L> std::size_t WriteEdgesAtOnce(TInfoMemoryOf<MEMORY_WRITE> &m, L &list, std::size_t first)
{
    constexpr std::size_t edgeHeader = sizeof(TCurveBlock<T>::Name) - 1 + 19, baseHeader = sizeof("TInfoACurve") - 1 + 19;
    const uint32_t options = m.Options();
    std::size_t written = 0;
    for (std::size_t i = first; i < list.size(); ++i) {
        const T *curve = list[i];
        if (typeid(*curve) != typeid(T)) break;
        const std::size_t count = curve->FNumVerts.size();
        const uint32_t base = static_cast<uint32_t>(baseHeader + 4 + count * 4), edge = static_cast<uint32_t>(edgeHeader) + base;
        unsigned char *p = m.Room(edge);
        p += PutBlockHeader(p, TCurveBlock<T>::Name, edge, TCurveBlock<T>::Version, options);
        p += PutBlockHeader(p, "TInfoACurve", base, 0, options);
        const int32_t stored = static_cast<int32_t>(count);
        std::memcpy(p, &stored, 4);
        CopyInts(p + 4, curve->FNumVerts.data(), count);
        m.Add(edge);
        ++written;
    }
    return written;
}

// block: where read edges are made (sized once, so that it never moves), else each on its own.
template <class M, class L, class T = std::remove_pointer_t<typename L::value_type>, class B = std::vector<T>>
uint32_t MemoryCurveList(M &m, L &list, TInfoPolygon *owner, B *block = nullptr)
{
    int32_t count = static_cast<int32_t>(list.size());
    m.Field(count);
    if (m.Reading()) {
        if (count < 0 || static_cast<std::size_t>(count) > m.Remaining() / 16)
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число рёбер контура.")));
        list.reserve(list.size() + static_cast<std::size_t>(count));
        if (block && block->empty()) {
            const std::size_t n = static_cast<std::size_t>(count), at = list.size();
            block->reserve(n);
            for (std::size_t i = 0; i < n; ++i) block->emplace_back(owner);
            // The list grows once and takes each edge's place: a push per edge is a call each.
            list.resize(at + n);
            for (std::size_t i = 0; i < n; ++i) list[at + i] = &(*block)[i];
        } else {
            for (int32_t i = 0; i < count; ++i) list.push_back(new T(owner));
        }
    }
    // Edges of exactly the list's kind are counted, written and read in this mode directly; an
    // arc's read goes its own way, which checks its vertices and finds its circle.
    constexpr bool direct = std::is_same_v<M, TInfoMemoryOf<MEMORY_WRITE>> || std::is_same_v<M, TInfoMemoryOf<MEMORY_COUNT>> ||
                            (std::is_same_v<M, TInfoMemoryOf<MEMORY_READ>> && !std::is_same_v<T, TInfoArc>);
    if constexpr (direct) {
        std::size_t i = 0;
        while (i < list.size()) {
            if constexpr (std::is_same_v<M, TInfoMemoryOf<MEMORY_READ>>)
                if ((i += ReadEdgesAtOnce<T>(m, list, i)) == list.size()) break;
            if constexpr (std::is_same_v<M, TInfoMemoryOf<MEMORY_WRITE>>)
                if ((i += WriteEdgesAtOnce<T>(m, list, i)) == list.size()) break;
            T *curve = list[i++];
            if (typeid(*curve) == typeid(T)) m.Add(MemoryCurveBlock<T>(m, curve->FNumVerts));
            else m.Add(curve->Memory(m.Cursor(), m.Mode(), m.Options()));
        }
    } else {
        for (T *curve : list) m.Add(curve->Memory(m.Cursor(), m.Mode(), m.Options()));
    }
    return 0;
}
}

uint32_t TInfoPolygon::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    if (reading) Clear();
    try {
        const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoPolygon", 2, [&](auto &m) {
            MemoryIntList(m, FNumVerts);
            if (m.Version() == 0) {
                std::vector<int32_t> dropped;
                MemoryIntVector(m, dropped);
            }
            // Read edges join their kind's list at once, so a failure part way frees them.
            if (m.Version() >= 1) {
                MemoryCurveList(m, FArcs, this);
                MemoryCurveList(m, FSegments, this, &FSegmentBlock);
            }
            if (m.Version() >= 2) MemoryCurveList(m, FCurves, this);
        });
        // The chain lists every edge read; a failure lists them in the handler below.
        if (reading) ChainCurves();
        return n;
    } catch (...) {
        if (reading) {
            // Edges created but not yet listed in FACurves are in the kind lists only.
            FACurves.clear();
            FACurves.insert(FACurves.end(), FArcs.begin(), FArcs.end());
            FACurves.insert(FACurves.end(), FSegments.begin(), FSegments.end());
            FACurves.insert(FACurves.end(), FCurves.begin(), FCurves.end());
            Clear();
        }
        throw;
    }
}

// ---------------------------------------------------------------- contour edges

TInfoObj *TInfoACurve::Record() const { return FInfoPolygon->FInfoFigure->FInfoPlane->FInfoObj; }

void TInfoACurve::Reverse() { std::reverse(FNumVerts.begin(), FNumVerts.end()); }

double TInfoACurve::GetLength(const TInfoFigure *figure, bool world) const { return ChordLength(figure, world); }

double TInfoACurve::ChordLength(const TInfoFigure *figure, bool world) const
{
    double length = 0;
    for (std::size_t i = 1; i < FNumVerts.size(); ++i)
        if (figure->HasVertex(FNumVerts[i - 1]) && figure->HasVertex(FNumVerts[i]))
            length += Record()->VertexDistance(FNumVerts[i - 1], FNumVerts[i], world);
    return length;
}

double TInfoACurve::FittedLength(const TInfoFigure *figure) const
{
    if (FNumVerts.empty()) return 0;
    const TInfoObj *record = Record();
    D3DVECTOR normal = WorldDirection(FInfoPolygon->FInfoFigure->FInfoPlane->FNormal, record->WorldMatrix());
    Normalize3(normal);
    double length = 0;
    for (std::size_t i = 1; i < FNumVerts.size(); ++i) {
        if (!figure->HasVertex(FNumVerts[i - 1]) || !figure->HasVertex(FNumVerts[i])) continue;
        const D3DVECTOR p = record->VertexPosition(FNumVerts[i], true), q = record->VertexPosition(FNumVerts[i - 1], true);
        const double chord = static_cast<double>(DistanceBetweenPoints3(p, q));
        // The first pair is fitted with the fourth vertex; a shorter edge measures it by the chord.
        const std::size_t third = i >= 2 ? i - 2 : 3;
        double arc = 0;
        D3DVECTOR centre;
        if (third < FNumVerts.size() &&
            CircleCentre3(centre, p, q, record->VertexPosition(FNumVerts[third], true), normal)) {
            D3DVECTOR a, b;
            SubtractVectors3(a, p, centre);
            SubtractVectors3(b, q, centre);
            double angle = static_cast<double>(SignedAngle3(a, b, &normal));
            const double turn = 2 * std::numbers::pi;
            angle -= turn * std::trunc(angle / turn);
            if (angle > std::numbers::pi) angle -= turn;
            if (angle < -std::numbers::pi) angle += turn;
            arc = std::fabs(angle) * static_cast<double>(DistanceBetweenPoints3(p, centre));
        }
        length += std::max(chord, arc);
    }
    return length;
}

bool TInfoACurve::IsParallelCopy(const TInfoACurve &other, bool &reversed, double tolerance) const
{
    if (FNumVerts.size() != other.FNumVerts.size() || Record() != other.Record() || FNumVerts.size() < 2) return false;
    reversed = false;
    const TInfoObj *record = Record();
    const auto offset = [&](std::size_t i, std::size_t j) {
        D3DVECTOR o;
        SubtractVectors3(o, record->VertexPosition(FNumVerts[i], false), record->VertexPosition(other.FNumVerts[j], false));
        return o;
    };
    const std::size_t last = FNumVerts.size() - 1;
    D3DVECTOR reference = offset(0, 0);
    const D3DVECTOR second = offset(1, 1);
    if (!(std::fabs(static_cast<double>(VectorLength3(second) - VectorLength3(reference))) <= tolerance &&
          ParallelSense3(second, reference) == 1)) {
        reversed = true;
        reference = offset(0, last);
    }
    for (std::size_t i = 0; i <= last; ++i) {
        const D3DVECTOR o = offset(i, reversed ? last - i : i);
        if (std::fabs(static_cast<double>(VectorLength3(o) - VectorLength3(reference))) > tolerance ||
            ParallelSense3(o, reference) != 1)
            return false;
    }
    return true;
}

namespace {
// A vertex of the edges' mesh as VerticesCoincide measures it (outside the mesh: the origin, as
// VertexPosition gives it).
D3DVECTOR PlacedVertex(const Obj *mesh, int32_t v)
{
    return mesh && v >= 0 && v < mesh->VertexCount() ? Position(*mesh, v) : D3DVECTOR{};
}

// Points apart along an axis by clearly more than the tolerance are refused before the
// distance (which is at least that far).
constexpr long double ClearlyApart = VertexTolerance * 1.000001;

bool NearVertex(const D3DVECTOR &p, const D3DVECTOR &q)
{
    if (std::fabs(static_cast<long double>(p.x) - q.x) > ClearlyApart ||
        std::fabs(static_cast<long double>(p.y) - q.y) > ClearlyApart ||
        std::fabs(static_cast<long double>(p.z) - q.z) > ClearlyApart)
        return false;
    return static_cast<double>(DistanceBetweenPoints3(p, q)) < VertexTolerance;
}

// False only when NearVertex refuses p against every point of the box along one axis: the
// difference to the box's nearer side, beyond the tolerance by far more than a double's rounding
// of it, only grows toward its farther points. A point that is not finite is never refused.
// The same for every point of the box from low to high.
bool MayReach(const D3DVECTOR &low, const D3DVECTOR &high, const TEdgePlaneList::TBox &box)
{
    constexpr double apart = VertexTolerance * 1.000002;
    if (!box.Bounded) return true;
    const auto beyond = [](float a, float b) { return static_cast<double>(a) - static_cast<double>(b) > apart; };
    return !(beyond(low.x, box.High.x) || beyond(box.Low.x, high.x) || beyond(low.y, box.High.y) || beyond(box.Low.y, high.y) ||
             beyond(low.z, box.High.z) || beyond(box.Low.z, high.z));
}
bool MayReach(const D3DVECTOR &p, const TEdgePlaneList::TBox &box) { return MayReach(p, p, box); }
}

namespace InfoAnalysis {

TEdgePlaneList::TEdgePlaneList(const std::vector<TInfoPlane *> &planes, const TInfoObj *edgesRecord)
    : Planes(planes), Mesh(edgesRecord ? edgesRecord->GetObj() : nullptr)
{
    Boxes.reserve(planes.size());
    for (const TInfoPlane *plane : planes) {
        TBox &box = Boxes.emplace_back(TBox{{}, {}, true});
        bool first = true;
        for (int32_t w : plane->FNumVerts) {
            const D3DVECTOR q = PlacedVertex(Mesh, w);
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) box.Bounded = false;
            if (first) {
                box.Low = box.High = q;
                first = false;
                continue;
            }
            box.Low = {std::min(box.Low.x, q.x), std::min(box.Low.y, q.y), std::min(box.Low.z, q.z)};
            box.High = {std::max(box.High.x, q.x), std::max(box.High.y, q.y), std::max(box.High.z, q.z)};
        }
    }
}

void TEdgePlaneList::Erase(std::size_t i)
{
    Planes.erase(Planes.begin() + static_cast<std::ptrdiff_t>(i));
    Boxes.erase(Boxes.begin() + static_cast<std::ptrdiff_t>(i));
}

}

void TInfoACurve::TakeEdgePlanes(TEdgePlaneList &planes) const
{
    // The positions looked up once: VerticesCoincide's test on the mesh read directly.
    const Obj *mesh = Record()->GetObj();
    boost::container::small_vector<D3DVECTOR, 8> own;
    own.reserve(FNumVerts.size());
    for (int32_t v : FNumVerts) own.push_back(PlacedVertex(mesh, v));
    const bool boxed = planes.Mesh == mesh;
    // The edge's own box, to refuse a far plane in one test.
    D3DVECTOR low{}, high{};
    bool ownBox = !own.empty();
    for (std::size_t i = 0; i < own.size(); ++i) {
        const D3DVECTOR &p = own[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ownBox = false;
        low = i == 0 ? p : D3DVECTOR{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = i == 0 ? p : D3DVECTOR{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    std::vector<TInfoPlane *> &taken = planes.Taken;
    taken.clear();
    for (std::size_t p = 0; p < planes.Planes.size();) {
        const TInfoPlane *plane = planes.Planes[p];
        // A plane no two of the edge's vertices can reach is refused without measuring. (An
        // edge vertex that is also the plane's stands inside its box.)
        int reachable = 2;
        if (boxed) {
            reachable = 0;
            if (!ownBox || MayReach(low, high, planes.Boxes[p]))
                for (std::size_t i = 0; i < own.size() && reachable < 2; ++i) reachable += MayReach(own[i], planes.Boxes[p]);
        }
        int touching = 0;
        for (std::size_t i = 0; i < FNumVerts.size() && reachable == 2; ++i) {
            const int32_t v = FNumVerts[i];
            for (int32_t w : plane->FNumVerts)
                if (v == w || NearVertex(own[i], PlacedVertex(mesh, w))) {
                    ++touching;
                    break;
                }
            if (touching == 2) break;
        }
        if (touching == 2) {
            taken.push_back(planes.Planes[p]);
            planes.Erase(p);
        } else {
            ++p;
        }
    }
    TInfoPlane::PlanesToOneMaterial(taken, &planes.Groups);
}

uint32_t TInfoACurve::MemoryBase(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TInfoACurve", 0, [&](auto &m) { MemoryIntList(m, FNumVerts); });
}

uint32_t TInfoACurve::Memory(TMemoryCursor *cursor, int mode, uint32_t options) { return MemoryBase(cursor, mode, options); }

uint32_t TInfoArc::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    uint32_t version = 1;
    const uint32_t n = MemoryCurve(*this, cursor, mode, options, &version);
    if (mode & MEMORY_READ) {
        if (version == 0 && !FNumVerts.empty()) {
            // Old arcs ran on past their closing vertex.
            auto again = std::find(FNumVerts.begin() + 1, FNumVerts.end(), FNumVerts.front());
            if (again != FNumVerts.end()) FNumVerts.erase(again + 1, FNumVerts.end());
        }
        if (FNumVerts.size() < 3) throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: дуга короче трёх вершин.")));
        const Obj *mesh = FInfoPolygon->FInfoFigure->GetObj();
        for (int32_t v : FNumVerts)
            if (!mesh || v < 0 || v >= mesh->VertexCount())
                throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: вершина дуги вне сетки.")));
        ComputeCircle();
    }
    return n;
}

void TInfoArc::ComputeCircle()
{
    NK_CHECK_TEXT(FNumVerts.size() >= 3, "FNumVerts.size() >= 3");
    const TInfoObj *record = Record();
    const D3DVECTOR p0 = record->VertexPosition(FNumVerts[0], false), p1 = record->VertexPosition(FNumVerts[1], false),
                    p2 = record->VertexPosition(FNumVerts[2], false);
    CircleCentre3(FCenter, p0, p1, p2, FInfoPolygon->FInfoFigure->FInfoPlane->FNormal);
    FRadius = static_cast<double>(DistanceBetweenPoints3(FCenter, p0));
}

uint32_t TInfoSegment::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryCurve(*this, cursor, mode, options);
}

uint32_t TInfoCurve::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryCurve(*this, cursor, mode, options);
}
