#pragma once
// Panel geometry analysis of one information node: every mesh part splits into planes
// (`TInfoPlane`), a plane into connected figures (`TInfoFigure`), a figure into closed outlines
// (`TInfoPolygon`), an outline into contour edges (`TInfoACurve`: arcs, straight segments, free
// curves). All geometry lives in the mesh's own space; world values are computed per call from
// the node's world matrix. Each object stores itself as a named block nested in its owner's.
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoMaterials.h"
#include "geometry/Geometry2D.h"
#include "geometry/D3DMath.h"
#include "geometry/Vector3D.h"
#include "geometry/VectorMath.h"
#include "scene/Shkaf.h"

#include <QByteArray>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <vector>

class TInfoFurnitureNode;
struct TFigureContact;  // infotree/FigureContact.h
class TInfoObj;
class TInfoPlane;
class TInfoPlaneRoom;
class TInfoFigure;
class TInfoPolygon;
class TInfoACurve;
class TInfoArc;
class TInfoSegment;
class TInfoCurve;
class TInfoCanvas;  // infotree/InfoCanvas.h

namespace InfoAnalysis {
class TVertexGrid;  // infotree/VertexGrid.h
struct TFigureScratch;  // infotree/FigureScratch.h
struct TCurveSpares;  // below
// Two vertices coincide closer than this; planes accept vertices closer than twice it.
constexpr double VertexTolerance = 0.0001;
constexpr double PlaneTolerance = 0.0002;
// The vertices of a contour edge: a straight segment's two stay inside the edge object, so that
// the many segments of an outline cost no allocation each.
using TEdgeVertices = boost::container::small_vector<int32_t, 2>;
// The face and vertex numbers of a plane, a figure or an outline. Most planes of a board are its
// edges or one or two quads (up to eight corners), so the lists live inside their records and a
// read or an analysis allocates nothing for them.
using TIndexList = boost::container::small_vector<int32_t, 8>;
// An outline's lists of its edges: a board's edge plane has a quad, four straight segments.
template <class T> using TCurveList = boost::container::small_vector<T *, 4>;
// Per outline position, whether its chord belongs to an edge already (on the stack for most
// outlines).
using TChordMarks = boost::container::small_vector<uint8_t, 64>;
// The edge planes of a panel not yet bound to a contour edge of its main plane, in order, each
// with the box of its vertices as the edges' mesh places them: an edge refuses at once every
// plane whose box it cannot reach (most of them), instead of measuring against each vertex.
// The first of a mesh's material groups that holds each face, for naming new groups after the
// mesh's: made once for the mesh asked about (again when asked about another), while its groups
// do not change.
class TFaceGroups {
public:
    // The index of the first group of the mesh listing the face, or -1.
    int32_t Of(const Obj &mesh, int32_t face);

private:
    const Obj *FMesh = nullptr;
    std::vector<int32_t> FGroup;
};

struct TEdgePlaneList {
    struct TBox {
        D3DVECTOR Low, High;
        // False when a vertex is not finite: such a box refuses nothing.
        bool Bounded;
    };
    TEdgePlaneList(const std::vector<TInfoPlane *> &planes, const TInfoObj *edgesRecord);
    void Erase(std::size_t i);

    std::vector<TInfoPlane *> Planes;
    std::vector<TBox> Boxes;
    // The mesh the boxes were measured in; an edge of another mesh does not use them.
    const Obj *Mesh;
    // For the edges' new groups: the mesh's groups by face, and the planes an edge takes.
    TFaceGroups Groups;
    std::vector<TInfoPlane *> Taken;
};
// Counts, writes or reads an int32 count and that many int32 values; `M` is the block context
// of a field function (TInfoMemory or a compile-time mode's).
template <class M> uint32_t MemoryIntVector(M &m, std::vector<int32_t> &values);
template <class M> uint32_t MemoryIntVector(M &m, TEdgeVertices &values);
// The winding normal (b - a) x (c - a), not normalised.
D3DVECTOR WindingNormal(const Obj &mesh, const ObjFace &face);
// Inline: the searches of the analysis ask for positions in their innermost loops.
inline D3DVECTOR Position(const Obj &mesh, int32_t vertex)
{
    const ObjVertex &v = mesh.vertices[static_cast<std::size_t>(vertex)];
    return {v.x, v.y, v.z};
}
double FaceArea(const Obj &mesh, const ObjFace &face, const D3DMATRIX *world);
// FaceArea(mesh, face, nullptr), inline: the checks of a read ask it for every face.
inline double LocalFaceArea(const Obj &mesh, const ObjFace &face)
{
    using GeometryDetail::V3;
    return static_cast<double>(
        GeometryDetail::TriangleArea(V3(Position(mesh, face.a)), V3(Position(mesh, face.b)), V3(Position(mesh, face.c))));
}
// Bounds of a face's area as LocalFaceArea and TriangleArea3 give it (Heron's formula in long
// double, rounded to double), from the cross product in double: a fraction of the cost, so that
// a search for the largest of many faces works out Heron's area only for the faces that may be
// the largest. Heron's rounding stays below 2e-9 of the sum of the squared sides (the factors s - a
// lose at most a few units of the last place of s, and the root of the product's error bounds the
// area's); the bounds lie 1e-6 of that sum apart from the cross product's area, whose own rounding
// is far smaller. Corners that are no numbers or infinite give bounds that are no numbers or
// infinite: such a face is always worked out.
struct TAreaBounds {
    double Low, High;
};
inline TAreaBounds AreaBounds(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double wx = double(c.x) - b.x, wy = double(c.y) - b.y, wz = double(c.z) - b.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double area = 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
    const double sides = ux * ux + uy * uy + uz * uz + vx * vx + vy * vy + vz * vz + wx * wx + wy * wy + wz * wz;
    const double slack = 1e-6 * sides;
    return {area - slack, area + slack};
}
// Whether a face of these bounds may reach `floor` (the largest low bound of the faces it is
// weighed against); bounds that are no numbers may.
inline bool MayReach(const TAreaBounds &bounds, double floor) { return !(bounds.High < floor); }
// The own-space face areas of one mesh, each computed once for a pass that asks for them again
// (the normal checks of every figure and plane). The mesh's positions may not change meanwhile.
class TFaceAreas {
public:
    double Of(const Obj &mesh, int32_t face)
    {
        if (FMesh != &mesh || FFaces != mesh.faces.size()) {
            FMesh = &mesh;
            FFaces = mesh.faces.size();
            // The areas, then a byte a face for whether it is known, in one allocation.
            FArea.assign(FFaces + (FFaces + sizeof(double) - 1) / sizeof(double), 0);
        }
        const std::size_t f = static_cast<std::size_t>(face);
        unsigned char *known = reinterpret_cast<unsigned char *>(FArea.data() + FFaces);
        if (!known[f]) {
            FArea[f] = LocalFaceArea(mesh, mesh.faces[f]);
            known[f] = 1;
        }
        return FArea[f];
    }

private:
    const Obj *FMesh = nullptr;
    std::size_t FFaces = 0;
    std::vector<double> FArea;
};
D3DVECTOR WorldPoint(const D3DVECTOR &p, const D3DMATRIX &world);
D3DVECTOR WorldDirection(const D3DVECTOR &d, const D3DMATRIX &world);
// The centre of the circle through a, b, c whose plane has the normal n; false when the
// points are collinear or coincide.
bool CircleCentre3(D3DVECTOR &centre, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c,
                   const D3DVECTOR &n);
// What CircleCentre3 takes from one chord: its midpoint and its unit perpendicular in the plane.
// Consecutive fits along a loop share a chord: each is made once.
struct TCircleChord {
    D3DVECTOR Middle{}, Across{};
    bool HasLength = false, HasAcross = false;
};
TCircleChord CircleChord(const D3DVECTOR &from, const D3DVECTOR &to, const D3DVECTOR &n);
// CircleCentre3 of a, b, c from the chords a-b and b-c.
bool CircleCentreOfChords(D3DVECTOR &centre, const TCircleChord &first, const TCircleChord &second);
}

// The space between two parallel planes, each given by a normal and a point on it.
struct TInfoSlab {
    D3DVECTOR Normal1, Point1, Normal2, Point2;
};

// The analysis record of one mesh part of the node's object.
class TInfoObj {
public:
    TInfoObj(TInfoFurnitureNode *node, int part);
    // A record made to read its block: the default slots are made only where the block does not
    // replace them (an older block, a damaged one, a kept buffer's).
    struct TForRead {};
    TInfoObj(TInfoFurnitureNode *node, int part, TForRead);
    virtual ~TInfoObj();
    TInfoObj(const TInfoObj &) = delete;
    TInfoObj &operator=(const TInfoObj &) = delete;

    static constexpr uint32_t BlockVersion = 6;
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // Moves past one stored record by its stored size; false, the cursor where it was, when the
    // header does not frame a block within the bounds or is of a newer version than this build
    // reads (the record's read refuses such a block).
    static bool SkipStored(InfoFurniture::TMemoryCursor &cursor);
    // True when every plane passes its check (the first failure ends the walk).
    virtual bool CheckPlanes();

    TInfoFurnitureNode *Node() const { return FNode; }
    int Part() const { return FPart; }
    // The bytes of a record read while no analysis was connected (empty for analysed ones).
    const QByteArray &KeptImage() const { return FKept; }

    // The mesh part this record analyses; none when the node has no such part.
    Obj *GetObj() const;
    D3DMATRIX WorldMatrix() const;
    void Clear();
    void Analyse();
    // The analysis of another record of the same mesh, copied: its planes (with their figures,
    // outlines and edges), face groups and slot values; the slots take new identities.
    void CopyAnalysisOf(const TInfoObj &from);
    bool IsFacePartition() const;
    bool HasSharedFaces() const;
    // Whether stored planes and figures fit the mesh: indices in range, lists not empty.
    bool FitsMesh() const;

    // A new plane at the end of Planes: one of the node's spare planes made over, else a new one.
    // With `room`, a new plane is made in it; `coming` is how many planes the caller is about to
    // add, this one included (a read knows its count).
    TInfoPlane *AddPlane(const D3DVECTOR &point, const D3DVECTOR &normal, TInfoPlaneRoom *room = nullptr, std::size_t coming = 1);

    void CollectPlanes(std::vector<TInfoPlane *> &out) const;
    void CollectFigures(std::vector<TInfoFigure *> &out, int planeKind = 0) const;
    void CollectPolygons(std::vector<TInfoPolygon *> &out) const;
    void CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const;

    void GetBounds(D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &origin, const D3DVECTOR &ax,
                   const D3DVECTOR &ay, const D3DVECTOR &az, bool world) const;
    // The same over the vertices between the slab's two parallel planes or on one of them
    // (within 0.00001), tested in world space with `world`; false, and (0,0,0) twice, when no
    // vertex is there.
    bool GetBoundsInSlab(D3DVECTOR &min, D3DVECTOR &max, const TInfoSlab &slab, const D3DVECTOR &origin,
                         const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool world) const;
    void MoveVertex(const D3DVECTOR &point, const D3DVECTOR &offset);
    D3DVECTOR VertexPosition(int32_t vertex, bool world) const;
    double VertexDistance(int32_t i, int32_t j, bool world) const;
    bool VerticesCoincide(int32_t i, int32_t j) const;

    // grid: the mesh's vertices by cell, when the caller has it already.
    void PropagateEdgeMarks(const InfoAnalysis::TVertexGrid *grid = nullptr);
    void SetEdgeMark(uint8_t value, int32_t i, int32_t j);
    // Writes the pending material groups into the mesh part (they replace its groups) and adds
    // one plate-material record per group to the node. Nothing without pending groups.
    void ApplyPendingMaterials();

    // Every plane paints (before the scene, while the tree page is up).
    void PaintPlanes(TInfoCanvas &canvas) const;
    // The visible edges of the faces of material group `slot`, in world space; nothing for a
    // slot the mesh does not have.
    void PaintMaterialEdges(TInfoCanvas &canvas, int32_t slot) const;

    std::vector<std::unique_ptr<TInfoPlane>> Planes;
    std::vector<fmat> FaceMaterials;
    std::vector<fmat> PendingMaterials;
    // One slot per material group of the mesh part.
    TInfoMaterials Materials{this};

protected:
    QByteArray FKept;

private:
    void MakeDueSlots();
    template <class M> void ReadStoredStates(M &m, uint32_t version);

    TInfoFurnitureNode *FNode;
    int FPart;
    int32_t FDueSlots = -1;  // default slots not made yet, or -1
};

// A record read while no panel analysis is connected: its block is kept and written back.
class TKeptInfoObj : public TInfoObj {
public:
    using TInfoObj::TInfoObj;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    bool CheckPlanes() override { return true; }
};

class TInfoPlane {
public:
    enum : int32_t { KindNone = 0, KindFace = 1, KindEdge = 2 };
    TInfoPlane(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal);
    ~TInfoPlane();
    TInfoPlane(const TInfoPlane &) = delete;
    TInfoPlane &operator=(const TInfoPlane &) = delete;
    // A plane in one allocation with room for its first figure and that figure's first outline
    // (a board's planes mostly hold one of each): a read or an analysis makes the three at once.
    // Those two never leave their owners, so they go with the plane.
    static std::unique_ptr<TInfoPlane> Make(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal);
    static void *operator new(std::size_t size);
    static void operator delete(TInfoPlane *plane, std::destroying_delete_t);

    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // Empties the lists; the figures are kept aside, made over by the next build or read.
    void Clear();
    // Back to the state the constructor gives, as a plane of `owner` (its lists' memory kept).
    void Reset(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal);
    // A new figure at the end of FFigures: a kept one made over, else a new one.
    TInfoFigure *AddFigure();
    // Kind, normal, axes, faces and figures of a plane of the same mesh (TInfoObj::CopyAnalysisOf).
    void CopyOf(const TInfoPlane &from);
    // taken: the owner's face-taken marks during grouping, else none; grid: the mesh's vertices
    // by cell, shared by the record's planes while it analyses them.
    bool Analyse(std::vector<uint8_t> *taken = nullptr, const InfoAnalysis::TVertexGrid *grid = nullptr,
                 InfoAnalysis::TFaceAreas *areas = nullptr, InfoAnalysis::TFigureScratch *scratch = nullptr);
    // listed: marks per mesh vertex, all clear, left clear (none: the vertex list is searched).
    void CollectFaces(std::vector<uint8_t> *taken, std::vector<uint8_t> *listed = nullptr);
    bool IsFaceOnPlane(int32_t face) const;
    // The same for a face of the plane's mesh, looked up once by the caller.
    bool IsFaceOnPlane(const Obj *mesh, int32_t face) const;
    bool IsPointOnPlane(const D3DVECTOR &point, double tolerance) const;
    // areas: the record's face areas shared by a pass over its planes (none: computed here).
    bool Check(InfoAnalysis::TFaceAreas *areas = nullptr);
    bool NormalMatchesFirstFace(bool world) const;

    void SetAxes(const D3DVECTOR &direction);
    // The fittings' names of the two: the axes from a reference direction, and the plane's main
    // in-plane direction (what a facial fitting stored before block version 5 stands along).
    void SetAxesFromDirection(const D3DVECTOR &direction) { SetAxes(direction); }
    D3DVECTOR GetMainDirection() const { return DefaultAxisDirection(); }
    void SetAxisY(const D3DVECTOR &direction);
    D3DVECTOR DefaultAxisDirection() const;
    D3DVECTOR PointFrom2D(const Geometry2D::TPoint2D &p) const;
    Geometry2D::TPoint2D PointTo2D(const D3DVECTOR &p) const;

    double GetArea(bool world) const;
    // The direction in which the texture's u grows on the plane (the panel's grain), from two
    // edges of the render mesh's group of the first face; the zero vector when none is found.
    // Sets the in-plane axes from the default direction.
    D3DVECTOR GetTextureDirection();
    Geometry2D::TPoint2D GetSize(bool world, const InfoAnalysis::TIndexList *vertices = nullptr);
    // GetSize(false).x alone, the same float: the other axis is not worked out.
    float GetWidth();
    void GetExtents(Geometry2D::TPoint2D &min, Geometry2D::TPoint2D &max,
                    const InfoAnalysis::TIndexList *vertices = nullptr) const;
    bool IsParallel(const TInfoPlane &other) const;
    bool IsPerpendicular(const TInfoPlane &other) const;
    static void SortPlanesByArea(std::vector<TInfoPlane *> &planes, int count = -1);
    // Pending material groups made of planes: one group of the first plane's record holding
    // the faces of every listed plane of that record; or one group per plane.
    // `groups` (optional) answers which mesh group holds a face, for many calls in a row.
    static void PlanesToOneMaterial(const std::vector<TInfoPlane *> &planes, InfoAnalysis::TFaceGroups *groups = nullptr);
    static void PlanesToMaterials(const std::vector<TInfoPlane *> &planes, InfoAnalysis::TFaceGroups *groups = nullptr);
    // Moves the plane's vertices (and every coinciding vertex of the node's meshes) along
    // the normal; the distance is in world units unless ownUnits.
    D3DVECTOR MoveAlongNormal(double distance, bool ownUnits);

    void CollectFigures(std::vector<TInfoFigure *> &out) const;
    void CollectPolygons(std::vector<TInfoPolygon *> &out) const;
    void CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const;
    // The curves' own painting, through every figure and outline; PaintPanelCurves only for
    // the plane that heads its node's main planes.
    void PaintPanelCurves(TInfoCanvas &canvas) const;
    void PaintCurves(TInfoCanvas &canvas) const;

    Obj *GetObj() const { return FInfoObj->GetObj(); }
    TInfoFurnitureNode *Node() const { return FInfoObj->Node(); }

    int32_t FPlaneKind = KindNone;
    TInfoObj *FInfoObj;
    // Most planes hold one figure, most figures one outline: the list holds it without an
    // allocation of its own.
    boost::container::small_vector<std::unique_ptr<TInfoFigure>, 1> FFigures;
    InfoAnalysis::TIndexList FNumFaces;
    InfoAnalysis::TIndexList FNumVerts;
    D3DVECTOR FNormal{}, FAxisX{}, FAxisY{}, FPoint{};

private:
    // Figures of earlier builds, cleared: re-analysis makes them over instead of freeing and
    // allocating a figure and its lists again. Never listed anywhere else.
    std::vector<std::unique_ptr<TInfoFigure>> FSpareFigures;
    // The room Make gave for the first figure and outline, each handed out once (none for a
    // plane made otherwise).
    friend class TInfoFigure;
    bool FHasRoom = false, FFigureRoomTaken = false, FPolygonRoomTaken = false;
    friend class TInfoPlaneRoom;
    struct TRun;
    TRun *FRun = nullptr;  // the run a TInfoPlaneRoom made the plane in, if any
    void *TakeFigureRoom();
    void *TakePolygonRoom();
};

// Room for the planes a read is about to make, taken in runs of one allocation: one allocation
// a plane was most of a read's. Each is made as TInfoPlane::Make makes it; a run goes when its
// last plane and this room have gone.
class TInfoPlaneRoom {
public:
    TInfoPlaneRoom() = default;
    TInfoPlaneRoom(const TInfoPlaneRoom &) = delete;
    TInfoPlaneRoom &operator=(const TInfoPlaneRoom &) = delete;
    ~TInfoPlaneRoom() { Release(); }
    // `coming` (this plane included) sizes a new run: never more than the caller will take.
    std::unique_ptr<TInfoPlane> Make(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal, std::size_t coming);

private:
    TInfoPlane::TRun *FRun = nullptr;
    unsigned char *FNext = nullptr;
    std::size_t FLeft = 0;
    void Release();
};

class TInfoFigure {
public:
    // While one lives, the overlap points of an edge and a face are worked out once for the
    // same pair at the same world matrices (a pattern places many fittings along one joint);
    // a figure cleared, rebuilt or destroyed meanwhile drops what was kept.
    class TOverlapScope {
    public:
        TOverlapScope();
        ~TOverlapScope();
        TOverlapScope(const TOverlapScope &) = delete;
        TOverlapScope &operator=(const TOverlapScope &) = delete;
    };

    explicit TInfoFigure(TInfoPlane *plane);
    ~TInfoFigure();
    // A figure in its plane's room is only destroyed; its plane frees the memory.
    static void *operator new(std::size_t size);
    static void operator delete(TInfoFigure *figure, std::destroying_delete_t);
    TInfoFigure(const TInfoFigure &) = delete;
    // Called as the figure goes or is put aside for reuse: its tree's notice tells what points at it.
    void Retire();
    TInfoFigure &operator=(const TInfoFigure &) = delete;

    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // Empties the lists; the outlines are kept aside, made over by the next build or read.
    void Clear();
    // Back to the state the constructor gives (its lists' memory kept).
    void Reset();
    // A new outline at the end of FPolygons: a kept one made over, else a new one.
    TInfoPolygon *AddPolygon();
    void CopyOf(const TInfoFigure &from);
    // marker: the plane's figure marks (one byte per mesh face) while the plane builds; grid:
    // the mesh's vertices by cell (none: the figure indexes its plane's own).
    void Build(int32_t startFace = -1, std::vector<uint8_t> *marker = nullptr, const InfoAnalysis::TVertexGrid *grid = nullptr);
    // The same with the scratch that the figures of one plane share (InfoPlane.cpp).
    using TBuild = InfoAnalysis::TFigureScratch;
    void Build(TBuild &build, int32_t startFace, std::vector<uint8_t> *marker, const InfoAnalysis::TVertexGrid *grid);
    // largestFace: receives the face the normal came from.
    bool UpdateNormal(InfoAnalysis::TFaceAreas *areas = nullptr, int32_t *largestFace = nullptr);
    bool NormalMatchesFirstFace(bool world) const;

    bool IsGenerateJoint() const { return FGenerateJoint; }
    void SetGenerateJoint(bool on) { FGenerateJoint = on; }
    // The same flag as the segments page reads and sets it (none: no joints).
    static bool IsGenericJoint(const TInfoFigure *figure) { return figure && figure->FGenerateJoint; }
    static void SetGenericJoint(TInfoFigure *figure, bool flag)
    {
        if (figure) figure->FGenerateJoint = flag;
    }
    bool HasVertex(int32_t vertex) const;
    double GetArea(bool world) const;
    Geometry2D::TPoint2D GetSize(bool world);
    void GetExtents(Geometry2D::TPoint2D &min, Geometry2D::TPoint2D &max) const;
    void CollectPolygons(std::vector<TInfoPolygon *> &out) const;
    void CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const;

    bool IntersectLine(const D3DVECTOR &point, const D3DVECTOR &direction, D3DVECTOR *hit) const;
    static std::vector<TInfoFigure *> PickFigures(const std::vector<TInfoFigure *> &figures, const D3DVECTOR &point,
                                                  const D3DVECTOR &direction);
    double OverlapArea(const TInfoFigure &other, const D3DVECTOR &offset, const D3DVECTOR &otherOffset) const;
    void CollectOverlapPoints(std::vector<D3DVECTOR> &points, const TInfoFigure &other, const D3DVECTOR &offset,
                              const D3DVECTOR &otherOffset) const;
    // With `contact`, the test keeps what the extent of the same pair that follows can take.
    bool TestContact(const TInfoFigure &other, double &area, double &distance, bool &covered, double tolerance,
                     TFigureContact *contact = nullptr) const;
    static bool GetEdgeMinMax(D3DVECTOR &min, D3DVECTOR &max, bool world, bool absolute, const TInfoFigure *edge,
                              const TInfoFigure *face, const TFigureContact *contact = nullptr);
    // The contact's extent in the edge plane's axes (x along its first axis, y its second);
    // false, the outputs untouched, without contact.
    static bool GetContactExtents(Geometry2D::TPoint2D &min, Geometry2D::TPoint2D &max, bool world,
                                  const TInfoFigure *edge, const TInfoFigure *face);
    static Geometry2D::TPoint2D GetContactSize(const TInfoFigure *edge, const TInfoFigure *face, bool world);
    // The fittings' names: an edge's extremes against a face, and the figure's extent in its plane.
    static bool GetEdgeMinMax2D(Geometry2D::TPoint2D &min, Geometry2D::TPoint2D &max, bool world, const TInfoFigure *edge,
                                const TInfoFigure *face)
    {
        return GetContactExtents(min, max, world, edge, face);
    }
    void GetRect2D(Geometry2D::TPoint2D &min, Geometry2D::TPoint2D &max) const { GetExtents(min, max); }

    TInfoPlane *Plane() const { return FInfoPlane; }
    TInfoFurnitureNode *Node() const { return FInfoPlane->Node(); }
    Obj *GetObj() const { return FInfoPlane->GetObj(); }
    // Every outline draws its loop.
    void Paint(TInfoCanvas &canvas) const;
    void PaintPanelCurves(TInfoCanvas &canvas) const;
    void PaintCurves(TInfoCanvas &canvas) const;

    TInfoPlane *FInfoPlane;
    InfoAnalysis::TIndexList FNumFaces;
    InfoAnalysis::TIndexList FNumVerts;
    boost::container::small_vector<std::unique_ptr<TInfoPolygon>, 1> FPolygons;
    D3DVECTOR FNormal{};
    bool FGenerateJoint = false;
    D3DVECTOR FCenter{};
    float FRadius = 0;

private:
    // Outlines of earlier builds, cleared (as FSpareFigures of the plane).
    std::vector<std::unique_ptr<TInfoPolygon>> FSparePolygons;
    friend class TInfoPlane;
    bool FInPlaneRoom = false;
    // UpdateNormal with the mesh (not empty of faces) and world matrix its plane looked up once.
    bool UpdateNormal(const Obj &mesh, const D3DMATRIX &world, InfoAnalysis::TFaceAreas *areas, int32_t *largestFace);
    void AddFace(TBuild &build, int32_t face);
    TInfoPolygon *TraceOutline(TBuild &build, int32_t start);
    int32_t NextOutlineVertex(TBuild &build, int32_t v, const std::vector<int32_t> &outline);
    void MarkCoinciding(TBuild &build, std::vector<uint8_t> &marks, int32_t vertex) const;
};

// A contour edge: a run of consecutive outline vertices.
class TInfoACurve {
public:
    enum : int32_t { KindFree = 0, KindArc = 1, KindSegment = 2 };
    TInfoACurve(TInfoPolygon *polygon, int32_t start = 0) : FInfoPolygon(polygon), FStart(start) {}
    virtual ~TInfoACurve() = default;
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // The length of the stretch of the edge on the figure.
    virtual double GetLength(const TInfoFigure *figure, bool world) const;
    virtual int32_t GetKind() const { return KindFree; }
    // Hooks of the outline's and the panel's painting: no kind of edge draws anything itself.
    virtual void Paint(TInfoCanvas &) const {}
    virtual void PaintPanel(TInfoCanvas &) const {}

    void Reverse();
    bool IsParallelCopy(const TInfoACurve &other, bool &reversed, double tolerance) const;
    // Moves the planes touching this edge in two vertices out of the list into one new
    // pending material group of the record.
    void TakeEdgePlanes(InfoAnalysis::TEdgePlaneList &planes) const;
    TInfoObj *Record() const;

    TInfoPolygon *FInfoPolygon;
    InfoAnalysis::TEdgeVertices FNumVerts;
    int32_t FStart;

protected:
    uint32_t MemoryBase(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    double ChordLength(const TInfoFigure *figure, bool world) const;
    double FittedLength(const TInfoFigure *figure) const;
};

class TInfoArc : public TInfoACurve {
public:
    using TInfoACurve::TInfoACurve;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    double GetLength(const TInfoFigure *figure, bool) const override { return FittedLength(figure); }
    int32_t GetKind() const override { return KindArc; }
    double GetRadius() const { return FRadius; }
    void ComputeCircle();

    D3DVECTOR FCenter{};
    double FRadius = 0;
};

class TInfoSegment : public TInfoACurve {
public:
    using TInfoACurve::TInfoACurve;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t GetKind() const override { return KindSegment; }
};

class TInfoCurve : public TInfoACurve {
public:
    using TInfoACurve::TInfoACurve;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    double GetLength(const TInfoFigure *figure, bool) const override { return FittedLength(figure); }
};

// One closed outline of a figure: the loop of vertices (last equals first) cut into edges.
class TInfoPolygon {
public:
    enum : uint8_t { BuildArcsFlag = 1, BuildFreeCurvesFlag = 2, BuildSegmentsFlag = 4, BuildWorldFlag = 8 };
    enum : int { CollectArcs = 1, CollectSegments = 2, CollectCurves = 4 };
    explicit TInfoPolygon(TInfoFigure *figure);
    TInfoPolygon(TInfoFigure *figure, InfoAnalysis::TIndexList loop);
    ~TInfoPolygon();
    // An outline in its plane's room is only destroyed (as a figure there).
    static void *operator new(std::size_t size);
    static void operator delete(TInfoPolygon *polygon, std::destroying_delete_t);
    TInfoPolygon(const TInfoPolygon &) = delete;
    TInfoPolygon &operator=(const TInfoPolygon &) = delete;

    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    void Clear();
    // The loop and edges of an outline of the same mesh, in the same chain and kind orders.
    void CopyOf(const TInfoPolygon &from);
    // spares: shared by the outlines of a pass (none: this build's own).
    void BuildCurves(uint8_t flags, InfoAnalysis::TCurveSpares *spares = nullptr);
    void ChainCurves();
    void CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const;
    Geometry2D::TPoint2D GetSize();
    TInfoFigure *Figure() const { return FInfoFigure; }
    // The loop in world space, green.
    void Paint(TInfoCanvas &canvas) const;
    void PaintCurves(TInfoCanvas &canvas) const;
    void PaintPanelCurves(TInfoCanvas &canvas) const;

    TInfoFigure *FInfoFigure;
    InfoAnalysis::TIndexList FNumVerts;
    InfoAnalysis::TCurveList<TInfoACurve> FACurves;  // owned, chain order
    std::vector<TInfoArc *> FArcs;
    InfoAnalysis::TCurveList<TInfoSegment> FSegments;
    std::vector<TInfoCurve *> FCurves;

private:
    friend class TInfoFigure;
    bool FInPlaneRoom = false;
    // Whether the edge lives in FSegmentBlock (else it was allocated on its own).
    bool InBlock(const TInfoACurve *curve) const;
    // The segments of the last build or read, made together (inside the outline up to four):
    // FSegments and FACurves point into it.
    boost::container::small_vector<TInfoSegment, 4> FSegmentBlock;
    using TChordMarks = InfoAnalysis::TChordMarks;
    void BuildArcs(bool world, TChordMarks &marks, InfoAnalysis::TCurveSpares &spares);
    void BuildFreeCurves(TChordMarks &marks, InfoAnalysis::TCurveSpares &spares);
    void BuildSegments(TChordMarks &marks);
    D3DVECTOR LoopPoint(int position, bool world) const;
};

namespace InfoAnalysis {
// What the edge recognition of outlines drops, kept for the next candidate of the same or a later
// outline instead of freed: most candidates are dropped.
struct TCurveSpares {
    std::unique_ptr<TInfoArc> Arc;
    std::unique_ptr<TInfoCurve> Curve;
    std::vector<int> Pending;  // chords of the candidate
    // The arc scan's circle fits through each loop position and its two neighbours, and the
    // chords from each position to the next, each worked out once per outline: the scan passes
    // over positions again (a second pass round the loop, or the stretch before a restart).
    struct TFit {
        D3DVECTOR Centre{};
        double Radius = 0;  // to the position before
        bool Known = false, Fitted = false;
    };
    std::vector<TFit> Fits;
    std::vector<TCircleChord> Chords;
    std::vector<uint8_t> ChordKnown;
};
}
