#pragma once
// Reflections in solid views. A reflective material group shows its surroundings either
// through a cube map (the scene drawn once into six faces from a centre point, looked up
// each frame by the reflected view direction) or as a planar mirror (each frame the
// mirror's visible area is marked in the stencil and the scene drawn again there, mirrored
// in its plane). Maps are built on request (CMyD3DApp::UpdateMirrors) and then kept.
#include "engine/EngineMath.h"
#include "engine/RenderDevice.h"

#include <functional>
#include <memory>

class CD3DMesh;
class CMyD3DApp;
class CMirrorManager;
struct _COMPLEXMESH;

class CEnvironmentMap {
public:
    CEnvironmentMap(uint32_t width, uint32_t height) : Width(width), Height(height) {}

    std::unique_ptr<TDeviceResource> Faces; // the cube texture; none for a planar mirror
    uint32_t Width, Height;
    D3DVECTOR Centre;
    bool IsCube = true;
    CMirrorManager *Manager = nullptr;
    D3DPOINTDIR Plane{}; // the normal (unit) points to the side the mirror is seen from
    std::shared_ptr<CEnvironmentMap> NextMap; // the other side of a planar mirror

    // Makes the cube texture, its side lowered to the device's limit; nothing for a mirror.
    HRESULT CreateSurfaces(IRenderDevice &device);
    void ReleaseSurfaces() { Faces.reset(); }
    void SetCentre(float x, float y, float z) { Centre = {x, y, z}; }
    // The mirror plane from a point and a normal (made unit; a zero normal stays zero and
    // the mirror then faces no camera).
    void InitPlane(const D3DVECTOR &point, const D3DVECTOR &normal);
    void SetPlane(const D3DPOINTDIR &plane) { InitPlane(plane.point, plane.direction); }

    // Draws the scene into the six faces from the centre.
    HRESULT Render(CMyD3DApp &app, CMirrorManager &manager);
    // The reflected view direction of each vertex of the mesh, from the eye, in world space.
    void ComputeReflectionCoordinates(CD3DMesh &mesh, const D3DVECTOR &eye) const;
    // The planar mirror's two steps around the mirror group's draw: mark its visible area,
    // then draw the mirrored scene into the mark (the mesh itself left out).
    HRESULT PrepareMirrorMask(CMyD3DApp &app);
    HRESULT RenderReflection(CMyD3DApp &app, CD3DMesh &mesh);
    // Whether the plane faces a view looking along `viewDir`.
    bool FacesView(const D3DVECTOR &viewDir) const { return Dot(Plane.direction, viewDir) < 0; }
    bool IsCurrentPass() const;
};

// The six views of a cube map: direction and up of faces +X, -X, +Y, -Y, +Z, -Z.
struct TCubeFaceView {
    D3DVECTOR Direction, Up;
};
extern const TCubeFaceView CubeFaceViews[6];

// The reflected view direction at a point with normal n seen from eye: n 2(n·e) - e (n·n),
// e = eye - point.
D3DVECTOR ReflectedViewDirection(const D3DVECTOR &point, const D3DVECTOR &normal, const D3DVECTOR &eye);

// The mirror plane of a box: the axis of its smallest extent (a tie of the two smallest gives
// Z), the front at the minimum corner facing the negative axis (a floor: the positive one),
// the back on the far face facing the other way.
D3DPOINTDIR BoxMirrorPlane(const D3DVECTOR &minimum, const D3DVECTOR &maximum, bool front, bool floor);

class CMirrorManager {
public:
    explicit CMirrorManager(CMyD3DApp &app) : app_(app) {}

    // Process-wide settings, written by the render dialog and the material editors before
    // they ask for an update: 0 one cube map for the scene, 2 a map per leaf and every leaf
    // with an information node a planar mirror.
    static uint8_t MirrorSelectionMode;
    static bool ReflectByMaterial; // scope 0: a leaf reflecting at least the threshold is a mirror
    static float ReflectionThreshold;

    bool Rendering = false; // the scene is being drawn for a reflection
    D3DVECTOR Eye;          // centre of the cube being drawn
    bool CubePass = false;  // a cube map (not a planar reflection) is being drawn
    int32_t SceneMapSize = 256, LeafMapSize = 128;
    int32_t Depth = 0; // reflection passes running

    // What the engine cannot tell of a scene mesh by itself; filled by the scene above.
    // Walls, floors and openings are always planar mirrors; floors face up.
    std::function<bool(const _COMPLEXMESH &)> IsWallMesh, IsFloorMesh;
    // Whether the mesh's leaf has an information node (without the hook: its scene node's).
    std::function<bool(const _COMPLEXMESH &)> HasInfoNode;
    // The main plane k (0 the front, 1 the back) of the mesh's leaf, in the mesh's own
    // coordinates, when its information node is a panel with two main planes; false otherwise
    // (the mirror then takes the plane of its box). Without the hook every mirror does.
    std::function<bool(const _COMPLEXMESH &, int k, D3DPOINTDIR &plane)> PanelPlane;

    // The map sizes for a viewport: 256 and 128, each halved while above either side.
    static std::pair<int32_t, int32_t> MapSizes(float width, float height);

    // Builds every map of the scene; always 0.
    HRESULT Update();
    bool IsPlanarMirror(const _COMPLEXMESH &mesh) const;
    void BuildNodeMap(_COMPLEXMESH &mesh, std::shared_ptr<CEnvironmentMap> &map, int32_t size, bool planar,
                      const D3DVECTOR &centre, bool front);
    // Draws the scene content for a reflection (the view's transparent list kept aside).
    HRESULT RenderSceneForReflection();

private:
    CMyD3DApp &app_;
};
