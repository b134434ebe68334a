#pragma once
// Stretching an object of panels along one axis: the distance between two parallel surfaces of
// it is set to a new value. Nothing is scaled: panels across the axis move whole, panels along
// it have their end faces shifted, and whatever is joined to a moved panel (a joint, a face flat
// against it, a small gap) follows. The plan is checked against a minimum panel size and a
// minimum distance between panels before anything changes.
//
// A surface is one infinite plane across the axis with the analysed panel planes lying in it;
// the surfaces of one axis form a group ordered along it, the last one (the object's lowest
// side) being the base. The moves go through the information nodes and planes, each recording
// the undo step of its node; the caller wraps a stretch in one undo group.
#include "engine/EngineMath.h"
#include "geometry/D3DMath.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TInfoPlane;
class TInfoFurnitureNode;

struct TransformSurface {
    // The stretch settings; one record per program, edited by the transform frame and never
    // stored (every run starts with these defaults).
    struct TSettings {
        double MinPanel = 0.05;
        double MinDistance = 0.05;
        double Gap = 0.01;
        uint8_t Mode = 1;  // 0 toward the base, 1 both sides evenly, 2 away from the base
        uint8_t ToBaseMove = 0;  // 0 minimum, 1 proportion, 2 all
        uint8_t UniformMove = 1;
        uint8_t FromBaseMove = 0;
        bool UseMinPanel = true;
        bool UseMinDistance = true;
        bool UseGap = true;
    };
    // A planned rigid move of one node (world space) and a planned shift of one panel end face
    // along its own outward normal (positive lengthens the panel).
    struct __NODE_TO_OFFSET {
        TInfoFurnitureNode *Node;
        D3DVECTOR Offset;
        TransformSurface *Surface;
    };
    struct __EDGE_TO_OFFSET {
        TInfoPlane *Plane;
        double Shift;
        TransformSurface *Surface;
    };
    // The plan of the last transform, kept until the next one empties it.
    struct TPlan {
        std::vector<__NODE_TO_OFFSET> NodeOffsets;
        std::vector<__EDGE_TO_OFFSET> EdgeOffsets;
    };
    using TGroup = std::vector<TransformSurface *>;

    double Normal[3] = {0, 0, 0};
    double D = 0;  // normal . p + D = 0
    std::vector<TInfoPlane *> Planes;
    std::shared_ptr<TGroup> Group;
    uint8_t Visited = 0;
    double Offset = 0;

    // Result flags of Transform.
    enum : uint8_t { MovesA = 1, AAgainstNormal = 2, MovesB = 4, BAgainstNormal = 8 };
    // The three message lines of a refused change: 1 minimum distance, 2 minimum panel size,
    // 3 a fault during the computation.
    static QStringList Message(int code);

    // Sets the distance between A and B (both of one group) to *newDistance metres; true when
    // the change was applied. A refused change leaves the model as it was and puts its message
    // lines into `message` (when given). `flags` receives the moving sides.
    static bool Transform(const TSettings &settings, TPlan &plan, TransformSurface *a, TransformSurface *b,
                          const double *newDistance, QStringList *message = nullptr, uint8_t *flags = nullptr);

    static D3DVECTOR PlanePoint(const TransformSurface &s);
    static double Distance(const TransformSurface &a, const TransformSurface &b);
    static bool NormalsDiffer(const TransformSurface &a, const TransformSurface &b);
    static bool FacesToward(const TransformSurface &a, const TransformSurface &b);
    static bool HasFacePlane(const TransformSurface &s);
    static bool ContainsPlane(const TransformSurface &s, const TInfoPlane *plane);
    static bool HasNodePlane(const TransformSurface &s, const TInfoFurnitureNode *node);
    static TransformSurface *FindNodeSurface(TransformSurface &s, const TInfoFurnitureNode *node, bool nearest);
    static TransformSurface *LastInGroup(const TransformSurface &s);

    // The line that marks the surface in a view: two points of the view (relative to its
    // origin, whole pixels). `project` gives the screen point of a world point.
    static void ScreenAxis(const TransformSurface &s, const std::function<void(const D3DVECTOR &, float &, float &)> &project,
                           const RECT &view, int32_t out[4]);
};

// The surfaces of an object across one axis, with the group that orders them. The stretch
// reads and marks them; the object's panels must stay analysed while they live.
class TSurfaceSet {
public:
    // Every analysed face and edge plane of the node's subtree parallel to `axis` (world
    // space, within 0.00001); planes within 0.00001 m share a surface. Ordered by falling
    // coordinate along the axis, so the last (the base) is the object's lowest side.
    static std::unique_ptr<TSurfaceSet> Build(TInfoFurnitureNode *root, const D3DVECTOR &axis);
    // The surface holding the plane, or none.
    TransformSurface *SurfaceOf(const TInfoPlane *plane) const;
    const TransformSurface::TGroup &Surfaces() const { return *FGroup; }

private:
    std::vector<std::unique_ptr<TransformSurface>> FOwned;
    std::shared_ptr<TransformSurface::TGroup> FGroup;
};
