#pragma once
// Shadows of the lamps in the scene picture: for every mesh and shadow light the mesh's
// silhouette seen from the light extruded away from it (a shadow volume); the volumes mark the
// shadowed pixels in the stencil buffer, the mark is softened within each object on the CPU
// and a dark screen quad is blended through it.
#include "engine/EngineMath.h"
#include "engine/RenderDevice.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CD3DMesh;

// The edges of a mesh's faces, each undirected edge once with the faces that use it in face
// order: what every light's volume of the mesh starts from.
class CShadowEdges {
public:
    explicit CShadowEdges(const CD3DMesh &mesh);

private:
    friend class CShadowVolume;
    // The uses of edge g are Uses[First[g]] to Uses[First[g + 1]] - 1.
    struct Use {
        uint32_t Face, From, To; // the face (its first index) and the edge in its direction
    };
    std::vector<uint32_t> First;
    std::vector<Use> Uses;
};

class CShadowVolume {
public:
    // Extrusion length of the silhouette edges.
    float Length = 100000.0f;
    // Triangle list of plain positions in mesh space, six per silhouette edge.
    std::vector<D3DVECTOR> Vertices;
    // The device's copy of the vertices, made at the first draw and kept with the volume.
    std::unique_ptr<TDeviceResource> Device;

    // Builds the volume of the mesh for a light given in world space (its position, or for a
    // directional light its direction of travel). A point light inside 1.2 x the mesh's box
    // gives no volume.
    HRESULT Build(const CD3DMesh &mesh, const D3DVECTOR &light, bool directional);
    // The same from the mesh's edges, made once for all its lights.
    HRESULT Build(const CD3DMesh &mesh, const CShadowEdges &edges, const D3DVECTOR &light, bool directional);
    size_t VertexCount() const { return Vertices.size(); }
};

struct LIGHTNODE {
    D3DVECTOR Vector;
    bool Directional = false;
};

// Alpha of the shadow quad for the render setting's shadow brightness (0 to 0.5).
uint8_t ShadowQuadAlpha(float brightness);

// Id colour of the k-th scene mesh in the identification image, 0x00BBGGRR as the device reads
// it back: ((k / 10000) mod 100, (k / 100) mod 100, k mod 100) hundredths.
uint32_t ShadowIdColour(uint32_t k);

// Softens a shadow mark within each object. `mask` and `ids` are width x height pixels read
// back as 0xAABBGGRR; a mask pixel is marked when its colour bytes are 0. The mask's alpha
// becomes 255 x the marked share of the pixel's window of radius r that belongs to the same
// object (searched up and down its column, then along each row, stopping at other objects),
// 0 on the background. Sizes that do not match leave the mask as it is (false).
bool SoftenShadowMask(std::vector<uint32_t> &mask, const std::vector<uint32_t> &ids, int width, int height, int r);

// The shadow renderer of one scene application: the lights and the volumes of its meshes,
// rebuilt when a mesh or its placement changes.
class CShadowRenderer {
public:
    struct Entry {
        CD3DMesh *Mesh = nullptr;
        bool CastsShadow = true; // false: receives shadows only
        bool Drawn = true;       // false: neither in the id image nor casting (hidden, excluded)
    };

    // The volumes already made stay while the lights end up as they were.
    void AddLight(const D3DVECTOR &vector, bool directional);
    void ClearLights();
    const std::vector<LIGHTNODE> &Lights() const { return lights_; }
    // Forgets every volume (the scene was cleared).
    void ClearMeshes() { kept_ = {}; }

    float Brightness = 0;  // shadow brightness, 0 (darkest) to 0.5
    int EdgeRadius = 1;    // softening radius in pixels
    // Soften on the device when it can (false: read the images back and soften here).
    bool SoftenOnDevice = true;

    // Draws the shadows of all lights over the selected view, whose depth buffer holds the
    // scene drawn with these meshes. 0, or the device's failure.
    HRESULT Render(IRenderDevice &device, const std::vector<Entry> &meshes);

    // The id colour of every drawn mesh, as the identification pass draws them.
    static std::unordered_map<const CD3DMesh *, uint32_t> IdColours(const std::vector<Entry> &meshes);

    // The volume of a mesh for light i, built if missing or stale; null without one.
    const CShadowVolume *Volume(const CD3DMesh &mesh, size_t light);

    struct Node {
        uint64_t Version = 0;
        D3DMATRIX Matrix;
        size_t Vertices = 0;
        std::vector<CShadowVolume> Volumes;
    };
    // The world box of every drawn mesh, by serial, as of its version and matrix.
    struct Bounds {
        uint64_t Version = 0;
        D3DMATRIX Matrix;
        D3DVECTOR Min, Max;
    };
    // What the renderer has made of a scene: handed to the next renderer of the same meshes
    // (the next render of a window), it is made again only where a mesh or a light changed.
    struct TMade {
        std::vector<LIGHTNODE> Lights; // the lights the volumes are of
        // By the mesh's serial: a mesh made where a freed one lay gets volumes of its own.
        std::unordered_map<uint64_t, Node> Nodes;
        std::unordered_map<uint64_t, Bounds> Boxes;
    };
    TMade TakeMade() { return std::exchange(kept_, {}); }
    void KeepMade(TMade made) { kept_ = std::move(made); }

private:
    Node &NodeOf(const CD3DMesh &mesh);
    bool Stale(const Node &node, const CD3DMesh &mesh) const;
    void Rebuild(Node &node, const CD3DMesh &mesh) const;
    class TVolumeBuild;
    std::unique_ptr<TVolumeBuild> StartVolumes(const std::vector<Entry> &meshes);
    // Volumes of light i into the cleared stencil.
    void CountVolumes(IRenderDevice &device, const std::vector<Entry> &meshes, size_t i);
    // The volumes go when the lights are not those they were made for.
    void MatchLights();
    std::vector<LIGHTNODE> lights_;
    TMade kept_;
};
