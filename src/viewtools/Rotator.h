#pragma once
// Bodies of revolution: a guide drawn with the sketcher is turned about an axis parallel to X or
// Z into an ordinary scene object. The parameters of every body stay in a list, so selecting
// the body later shows them in the rotator frame and changing them rebuilds it. The list also
// travels with the scene clipboard as the bodies image.
#include "engine/EngineMath.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureTree;
class CCamera;
class shkaf;

namespace ViewTools {

// A guide point in model metres (a sketch point (x, y) becomes (x, 0, y)); the other five floats
// are kept for the record's layout.
struct TGuidePoint {
    float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0, tu = 0, tv = 0;
};
static_assert(sizeof(TGuidePoint) == 32);

// Axis of the turn.
enum : int { RotateAboutX = 0, RotateAboutZ = 2 };

// What the rotator frame shows.
struct TRotatorParams {
    double Segments = 8, Degrees = 360;
    int Axis = RotateAboutZ;
    bool Flip = false, TwoSided = false, Top = false, Bottom = false;
};

// The stored parameters of one body.
struct TRotorBody {
    int32_t Key = 0, Segments = 8, Degrees = 360, Axis = RotateAboutZ;
    bool Closed = false, Top = false, Bottom = false, Flip = false, TwoSided = false;
    TGuidePoint Origin;
    std::vector<TGuidePoint> Guide;
};

// The frame as the list sees it.
struct TRotatorFrameLink {
    std::function<TRotatorParams()> Read;
    std::function<void(const TRotatorParams &)> Write;
    std::function<void(bool)> EnableParams;
    std::function<void()> ShowTab;
};

// The mesh of a body in guide space: vertex positions and triangles. Empty when the counts pass
// 65,535 vertices or 21,845 faces.
struct TRotorMesh {
    std::vector<D3DVECTOR> Vertices;
    std::vector<std::array<int32_t, 3>> Faces;
};
TRotorMesh BuildRotorMesh(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &origin,
                          const TRotatorParams &params);
// Whether the faces wind the other way (the first point of the guide's highest z, seen along y,
// the guide's side of the axis and the flip switch).
bool RotorWinding(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &origin, int axis, bool flip);
double RotorStartAngle(double v);

class TRotatorList {
public:
    enum : int { StateNew = 0, StateEditing = 10, StateIdle = 255 };

    explicit TRotatorList(TRotatorFrameLink frame);

    // The scene and the views (each optional; without a tree nothing is inserted).
    CFurnitureTree *Tree = nullptr;
    std::function<void()> Render;
    std::function<CCamera *()> ActiveCamera;
    std::function<int()> MouseModeParam;

    void Reset();
    void Clear();
    void PurgeDeleted();
    // In the object modes, shows the selected body's parameters.
    void SyncWithSelection(int mode, int param);
    void LoadFromSelection();
    void Store();
    void Load(int32_t key);
    void NewBody(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &origin);
    void BuildBody();

    int IndexOf(int32_t key) const;
    void Remove(int32_t key);
    const std::vector<TRotorBody> &Bodies() const { return FBodies; }
    int State() const { return FState; }
    int32_t CurrentKey() const { return FKey; }
    const std::vector<TGuidePoint> &Guide() const { return FGuide; }

    // The bodies image of the scene clipboard: int32 size (itself included), int32 count, per body
    // a 64-byte record and its guide points.
    uint32_t ImageSize() const;
    QByteArray WriteImage() const;
    // Appends the bodies of an image, keys translated by the tree; false, nothing changed, when
    // the image is damaged. `used` gets the image's size.
    bool ReadImage(const char *data, size_t size, size_t &used);

private:
    void FillFrame(const TRotorBody &body);
    void InsertBody(shkaf &object);
    void UpdateBody(shkaf &object);
    bool MakeObject(shkaf &object) const;

    TRotatorFrameLink FFrame;
    std::vector<TRotorBody> FBodies;
    int FState = StateIdle;
    int32_t FKey = -1;
    std::vector<TGuidePoint> FGuide;
    TGuidePoint FOrigin;
    bool FClosed = false;
    TRotatorParams FParams;
    // The view directions of the camera the last guide was taken in.
    bool FHasPickCamera = false;
    D3DVECTOR FPickDir{0, 0, 1}, FPickUp{0, 1, 0}, FPickSide{1, 0, 0};
};

}
