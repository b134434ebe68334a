#pragma once
// Union, intersection and difference of two closed triangle meshes. Coordinates are compared
// exactly; touching configurations are refused. Failures are shown through the message sink.
#include "modelling/BoolMesh.h"
#include "modelling/MeshCheck.h"

#include <memory>
#include <optional>

class Obj;
class shkaf;

// The C library's example generator (15 bits): the same rays, so the same answer, every run.
struct BoolRandom {
    uint32_t state = 1;
    int Next()
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state / 65536u) % 32768u);
    }
};

struct BoolCrossing {
    int result = 0;  // 0 none, 1 crossing, 2 the segment lies in the plane
    BoolPoint3 point;
    float t = 0;
    uint8_t direction = 0;  // 1 when the walk starts at P
    bool valid = true;
};

// mode 0: the segment P-Q; mode 1: the ray from P through Q.
BoolCrossing SegmentPlaneCrossing(const BoolPoint3 &p, const BoolPoint3 &q, const BoolPlane &plane, int mode);
bool PointInFace(const Obj &mesh, int32_t face, const BoolPlane &plane, const BoolPoint3 &x);

// How faces meet their neighbours: through box trees, or by walking every face (the plain
// form, kept to show that both give the same result).
enum class BoolSearch { Indexed, Plain };

// The seam welded: every vertex that repeats an earlier one's exact position goes into it
// (-0 equals 0, NaN never merges); the earlier one takes the u and v of the last later one whose
// u or v is not 0.
void WeldVertices(Obj &mesh, BoolSearch search = BoolSearch::Indexed);

// The two meshes are changed in place (split, compacted, B flipped for difference). Returns
// the result, or none with a message shown.
std::unique_ptr<Obj> BooleanMeshes(Obj &a, Obj &b, BoolOpKind kind, bool &ok, const MessageSink &show,
                                   BoolSearch search = BoolSearch::Indexed);
// One-part objects only; the result is a one-part object without a material-name table.
std::optional<shkaf> BooleanObjects(const shkaf &a, const shkaf &b, BoolOpKind kind, bool &ok, const MessageSink &show);
