#pragma once
// The drawing device of a multi-view application. The engine decides what is drawn, in
// which order and with which states; the device draws it. The OpenGL views implement it
// (engine/ui); tests use a recording device. One device serves all views of one
// application; "the selected view" is the one whose back buffer is drawn into.
#include "engine/EngineMath.h"

#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class CD3DMesh;
struct _SIMPLEMESH;
class TextureContainer;

// What the device can do, as the engine needs to know it.
struct TDeviceCaps {
    int MaxTextureWidth = 0;  // largest texture side; 0 = not reported (the engine then takes 256)
    int MaxTextureHeight = 0;
    bool Stencil = false;     // stencil keep/increment/decrement
    bool AlphaTextures = false;
    bool CubeMaps = false;
};

// Capability bits of the scene application (CMyD3DApp::CapsFlags).
enum : uint32_t { CAPS_ALPHATEXTURE = 0x2, CAPS_STENCIL = 0x4, CAPS_CUBEMAP = 0x10 };
uint32_t CapsFlagsOf(const TDeviceCaps &caps);

// Device resources kept inside an engine record (a mesh's buffers, a texture's image on
// the device). The record owns it; the device rebuilds it in place when it is dropped.
struct TDeviceResource {
    virtual ~TDeviceResource() = default;
};

// A vertex of a cube reflection: the mesh's position and normal with the reflected view
// direction as a three-component texture coordinate.
struct TCubeVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0, tw = 0;
};
static_assert(sizeof(TCubeVertex) == 36);

// How the draws of a planar mirror use the stencil: off; marking (the draws only set the
// mirror bit where they pass the depth test); reflecting (the draws land only on the mirror
// bit, clipped at the plane, with the winding turned by the mirrored view).
enum class TMirrorStage { Off, Mark, Reflect };

// The material of one draw, after the mesh has applied transparency and overrides.
struct TDrawMaterial {
    D3DMATERIAL7 Material;
    const TextureContainer *Texture = nullptr; // none: untextured
    uint32_t WrapFlags = 0;                     // 1 wrap u, 2 wrap v (Direct3D's WRAP0)
};

class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    // Builds the device and one back buffer per rectangle; 0 or a failure code.
    virtual HRESULT Open(const std::vector<RECT> &rects) = 0;
    // Rebuilds the back buffer of one view at a new size (the view may be new).
    virtual HRESULT OpenView(int view, const RECT &rect) = 0;
    virtual void Release() = 0;
    virtual bool IsOpen() const = 0;
    virtual TDeviceCaps Caps() const = 0;

    // Makes the view's back buffer the target of the following calls.
    virtual void SelectView(int view) = 0;
    // Shows the last picture of the view's back buffer on screen.
    virtual HRESULT Present(int view) = 0;

    // Clears the selected view (colour 0xRRGGBB, depth 1) and begins drawing; false when
    // the view cannot be drawn now.
    virtual bool BeginScene(uint32_t clearColour) = 0;
    virtual void EndScene() = 0;

    virtual void SetViewProjection(const D3DMATRIX &view, const D3DMATRIX &projection) = 0;
    virtual void SetWorld(const D3DMATRIX &world) = 0;
    // Light slot 0..7; none disables it.
    virtual void SetLight(int slot, const D3DLIGHT7 *light) = 0;
    // The scene's ambient light (black at start): it lights every surface through its
    // material's ambient colour, or its diffuse one when the material has none, while a light's
    // own ambient colour counts only with a material's ambient colour (as Direct3D's lights do).
    // A device without it lights by its lights alone.
    virtual void SetAmbient(const D3DCOLORVALUE &) {}
    virtual void SetLighting(bool on) = 0;
    virtual void SetLocalViewer(bool on) = 0;
    virtual void SetDepthTest(bool on) = 0;
    virtual bool DepthTest() const = 0;
    virtual void SetDepthWrite(bool on) = 0;
    virtual void SetBlend(bool on) = 0;

    // One indexed triangle list of the mesh's current vertex set: `count` indices of the
    // mesh's draw list from `first` (CD3DMesh::DrawIndices).
    virtual void DrawTriangles(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDrawMaterial &material) = 0;
    // Line segments (pairs of points) in one colour 0xAARRGGBB, unlit.
    virtual void DrawLines(const std::vector<D3DVECTOR> &points, uint32_t colour) = 0;
    // The segments of a mesh's edge drawing (_SIMPLEMESH::Segments) in one colour, kept in the
    // drawing's Device while its mesh and indices stay as they were; false when the device
    // keeps none and the caller draws them with DrawLines.
    virtual bool DrawMeshEdges(_SIMPLEMESH &, uint32_t) { return false; }

    // A copy of the view's back buffer kept aside, put back over the back buffer, dropped.
    virtual bool SnapshotView(int view) = 0;
    virtual bool RestoreSnapshot(int view) = 0;
    virtual void ReleaseSnapshot(int view) = 0;
    // A scene of the selected view whose picture is put back wholly from its snapshot
    // (RestoreSnapshot) before anything that stays is drawn: the device may skip what is drawn
    // before that and keep what follows to the area where this scene and the view's last such
    // scene differ. EndPartialScene comes after the scene's last paint: false when the changes
    // reached outside the area kept to, and the view must be drawn again (the device widens
    // the area, or draws the next scene wholly). A device without it draws the whole view.
    virtual bool BeginPartialScene(uint32_t clearColour) { return BeginScene(clearColour); }
    virtual bool EndPartialScene() { return true; }
    // Before the views of one render draw anything: the views among them that begin partial
    // scenes. A device may put their saved pictures back now, while nothing drawn is pending
    // (a copy into a view may otherwise wait for the views drawn before it).
    virtual void PreparePartialScenes(const std::vector<int> &) {}

    // Pictures kept for a view's sizes: a view drawn wholly by one render is marked with the
    // stamp of what it shows (EndViewRender; between BeginViewRender and it the view's own
    // drawing and painting keep the marks). Anything else drawn or painted into the view, after
    // it or outside a render, unmarks its picture and the one it keeps of its size before. A
    // view resized back to that size takes the kept picture with its mark (unmarked: white).
    // A device without them keeps no marks (PictureStamp 0: the view is drawn).
    virtual void BeginViewRender(int) {}
    virtual void EndViewRender(int, uint64_t) {}
    virtual uint64_t PictureStamp(int) const { return 0; }

    // Makes the device image of a texture from its level images (TextureContainer::Width
    // x Height is the size to make); none when it cannot be made.
    virtual std::unique_ptr<TDeviceResource> MakeTexture(const TextureContainer &texture) = 0;

    // Paints over the selected view after the GL pass with a painter in view pixels, clipped
    // to `area`: the device looks for paint there only.
    virtual void Paint(const std::function<void(QPainter &)> &paint, const QRegion &area) = 0;

    // Shadows over the selected view's picture; a device without them answers false.
    // The identification image: a picture of the view's size sharing its depth and stencil,
    // cleared to 0, where each mesh is drawn unlit in one colour 0x00BBGGRR (depth-tested
    // against the scene, not written).
    virtual bool BeginIdPass() { return false; }
    virtual void DrawIdMesh(CD3DMesh &, uint32_t) {}
    // The identification image drawn by the scene's own draws instead: given before the
    // scene's first draw, the colours of the meshes; each draw of a mesh that writes depth
    // writes its colour there too (0 for a mesh not named; lines write none), so the image ends
    // as the pass over the finished scene would draw it. A device that can answers true; the
    // next BeginIdPass of the view then takes that image and IdsFromScene says so: the pass
    // draws no meshes.
    virtual bool BeginSceneIds(std::unordered_map<const CD3DMesh *, uint32_t>) { return false; }
    virtual bool IdsFromScene() const { return false; }
    // Ends the pass and reads the image back, rows of `width` pixels 0xAABBGGRR.
    virtual bool EndIdPass(std::vector<uint32_t> &, int &, int &) { return false; }
    // Sets the view's stencil to 0.
    virtual void ClearStencil() {}
    // Counts a shadow volume (a triangle list in the SetWorld space) into the stencil: its
    // front faces passing the depth test increment, its back faces decrement.
    virtual void DrawStencilVolume(const std::vector<D3DVECTOR> &) {}
    // Draws the stencil-marked pixels (stencil at least 1) in colour 0xAARRGGBB over a mask
    // picture cleared to 0x00FFFFFF, and reads it back like the identification image.
    virtual bool ReadShadowMark(uint32_t, std::vector<uint32_t> &, int &, int &) { return false; }
    // Writes the mask back and darkens the view towards black by alpha x the mask's alpha.
    virtual void DrawShadowMask(const std::vector<uint32_t> &, uint8_t) {}
    // The world box holding every surface that takes shadows, given before the volumes: the
    // device may cut the volumes to it where the counts stay exact.
    virtual void SetShadowBounds(const D3DVECTOR &, const D3DVECTOR &) {}
    // Counts a volume the engine keeps as DrawStencilVolume does; the device may keep its
    // copy of the triangles in `kept` (dropped with the volume) and draw from it again.
    virtual void DrawKeptStencilVolume(const std::vector<D3DVECTOR> &triangles, std::unique_ptr<TDeviceResource> &)
    {
        DrawStencilVolume(triangles);
    }
    // Softening without reading pictures back: the identification image stays on the device
    // (EndIdPassOnDevice instead of EndIdPass), the marks of up to four lights go into the
    // channels 0 to 3 of one mask (KeepShadowMark after each light's volumes; channel 0 clears
    // the mask), and DrawSoftShadows softens each channel as SoftenShadowMask does and darkens
    // the view by all of them at once. A device without it answers false.
    virtual bool EndIdPassOnDevice() { return false; }
    virtual bool KeepShadowMark(int) { return false; }
    virtual bool DrawSoftShadows(int, int, uint8_t) { return false; }

    // Reflections; a device without them answers none or false and draws nothing.
    // A cube texture of size x size per face, faces +X, -X, +Y, -Y, +Z, -Z.
    virtual std::unique_ptr<TDeviceResource> MakeCubeMap(int) { return nullptr; }
    // Makes one face of the cube the target of the following draws (cleared to black, depth
    // 1), with a depth buffer of its own; EndCubeFaces selects the view again.
    virtual bool BeginCubeFace(TDeviceResource &, int) { return false; }
    virtual void EndCubeFaces() {}
    // Draws triangles of the mesh's draw list over the given vertices (one per mesh vertex)
    // with the cube texture, blended with alpha `strength` over what is there.
    virtual void DrawCubeReflection(CD3DMesh &, uint32_t, uint32_t, const TDeviceResource &,
                                    const std::vector<TCubeVertex> &, float)
    {
    }
    // The planar mirror's stencil use; `plane` (a, b, c, d: a x + b y + c z + d >= 0 is kept,
    // in world space) only for Reflect.
    virtual void SetMirrorStage(TMirrorStage, const float * = nullptr) {}
    // Clears the mirror bit of the stencil over the whole view.
    virtual void ClearStencilMark() {}
    // Inside the mirror bit: depth back to the far plane, colour white.
    virtual void ResetMirrorArea() {}
};
