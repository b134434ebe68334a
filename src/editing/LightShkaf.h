#pragma once
// A lamp of the document's scene (`LightShkaf`): one device light with its marker objects in
// the scene tree (a cube for the body and, for spot and directional lamps, a smaller cube
// for the target) and its flat drawings on the engine's canvas (the line to the target and
// the cone display). The lamps of a scene stand in its document's list (`TLamps`), in order
// of insertion; `LampsOf(scene)` finds it.
// The lamp image (LGHTSRC layout) keeps the 115-byte record: the 104-byte Direct3D 7 light
// record (its direction slot holds the target point), three flag bytes and the two marker keys.
#include "engine/EngineMath.h"
#include "framework/Events/TDPEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CMyD3DApp;
class CFurnitureTree;
class CFurnitureNode;
struct _SIMPLEMESH;
namespace InfoFurniture { class TMemoryCursor; }
class TLamps;

class LightShkaf {
public:
    static constexpr int RecordSize = 115;

    // With the lowest light index and an id free in the list the lamp is to join.
    explicit LightShkaf(const TLamps &joining);
    // Without an index and id yet: a reader of many lamps gives them out in one pass.
    struct TUnnumbered {};
    explicit LightShkaf(TUnnumbered);
    // Values, engine and tree of a lamp (for light schemes); no markers, index and id fresh in
    // the lamps of its tree.
    LightShkaf(const LightShkaf &other);
    LightShkaf &operator=(const LightShkaf &) = delete;
    // Frees the engine light slot; markers and drawings stay.
    ~LightShkaf();

    static bool LampsSuspended;
    static bool RenderAfterPlacement;

    void SetEngine(CMyD3DApp *engine, CFurnitureTree *tree);

    void SetPosition(float x, float y, float z, bool moveBody);
    void SetTarget(float x, float y, float z);
    void SetDiffuse(float r, float g, float b, float a);
    void SetSpecular(float r, float g, float b, float a);
    void SetAmbient(float r, float g, float b, float a);
    void SetRange(float range);
    void SetFalloff(float falloff);
    void SetAttenuation(float a0, float a1, float a2);
    void SetConeAngles(float theta, float phi);
    void SetConeDisplay(bool showFalloff, bool showSpot);
    void SetCastShadows(bool on) { CastShadows = on; }
    void SetType(int32_t type);

    D3DVECTOR GetPosition() const { return Light.dvPosition; }
    D3DVECTOR GetTarget() const { return Light.dvDirection; }
    int32_t GetType() const { return Light.dltType; }
    int32_t GetIndex() const { return Index; }
    int32_t GetBodyKey() const { return BodyKey; }
    int32_t GetTargetKey() const { return TargetKey; }
    bool GetCastShadows() const { return CastShadows; }

    // Pushes the light record to the engine (spot and directional lamps: target - position as
    // the direction).
    void Apply();
    void CreateNodes();
    void BindNodes(int32_t bodyKey, int32_t targetKey);
    void DeleteNodes();
    // Takes back a lamp that a refused read added: its drawings go (the light slot goes with the
    // lamp); its marker nodes are left to the caller.
    void DiscardDrawings() { RemoveDrawings(); }
    void SyncWithNodes(bool force);
    void RebuildDirectionLine();
    void RebuildCone();
    // 1 body, 2 target.
    void SelectPart(int part);
    // 0, 1 when the body is selected, 2 when the target is.
    int IsSelected() const;
    bool HitTest(int x, int y, bool refuse);
    void SetPlacementClicks(int n) { PlacementClicks = n; }
    bool PlaceAt(int x, int y);
    void ReleasePlacementClick();
    int OnMouseMove(int x, int y, uint8_t shift);
    void UpdateHighlight();
    void SetMarkersVisible(bool visible);

    // Whether the light-placement tools take the mouse (the light tool pages or mouse mode 6).
    static bool PlacementToolActive();

    D3DLIGHT7 Light;
    CMyD3DApp *Engine = nullptr;
    CFurnitureTree *Tree = nullptr;
    int32_t Index = 0;
    int32_t BodyKey = 0;
    int32_t TargetKey = 0;
    float BodySize = 7.0f;
    float TargetSize = 4.0f;
    _SIMPLEMESH *LineDrawing = nullptr;
    _SIMPLEMESH *ConeDrawing = nullptr;
    uint8_t ShowFalloffCone = 1;
    uint8_t ShowSpotCone = 1;
    uint32_t MarkerColour = 255;
    int32_t Reserved[2] = {0, 0};
    float ReservedScale = 1.0f;
    int32_t PlacementClicks = 0;
    uint8_t CastShadows = 1;
    uint8_t MarkersVisible = 1;
    uintptr_t Id = 0;
    // The tree's nodes by key and its top-level nodes, taken for granted while set (a read of
    // many lamps looks every marker up in one map instead of walking the tree for each); nodes
    // not in them are looked up in the tree.
    struct TKnownNodes {
        std::unordered_map<int32_t, CFurnitureNode *> ByKey;
        std::unordered_set<CFurnitureNode *> Tops;
    };
    const TKnownNodes *KnownNodes = nullptr;

private:
    friend class TLamps;
    int32_t MakeMarker(float size, const D3DVECTOR &at);
    void RemoveDrawings();
    void BuildLine();
    // The line and, with a cone flag, the cone made anew.
    void RebuildDrawings();
    void DrawCone(const D3DVECTOR &apex, const D3DVECTOR &end, float angle, bool withRim);
    CFurnitureNode *Node(int32_t key) const;
    bool IsTopLevel(CFurnitureNode *node) const;
};

// The lamps of one document's scene, in order of insertion: the list owns them (a lamp that
// goes takes its drawings and light slot along; its marker nodes are the scene's).
class TLamps {
public:
    TLamps() = default;
    TLamps(const TLamps &) = delete;
    TLamps &operator=(const TLamps &) = delete;
    ~TLamps() { Clear(); }

    const std::vector<LightShkaf *> &All() const { return FLamps; }
    std::vector<LightShkaf *>::const_iterator begin() const { return FLamps.begin(); }
    std::vector<LightShkaf *>::const_iterator end() const { return FLamps.end(); }
    std::size_t size() const { return FLamps.size(); }
    bool empty() const { return FLamps.empty(); }
    LightShkaf *back() const { return FLamps.back(); }
    LightShkaf *operator[](std::size_t i) const { return FLamps[i]; }

    LightShkaf *Add(std::unique_ptr<LightShkaf> lamp);
    // The lamp at `i` goes (its marker nodes stay: DeleteNodes first takes them).
    void Drop(std::size_t i);
    // Every lamp the test picks goes, in list order.
    template <class TPicked> bool DropIf(TPicked picked)
    {
        bool any = false;
        for (std::size_t i = 0; i < FLamps.size();)
            if (picked(*FLamps[i])) {
                Drop(i);
                any = true;
            } else {
                ++i;
            }
        return any;
    }
    // The lamps appended after the first `count` go (a refused read's).
    void DropFrom(std::size_t count);
    void Clear() { DropFrom(0); }

    // Every lamp whose markers are selected re-reads its position and target from them.
    void UpdatePositions();
    // A mouse move over the views: with the left button held, the selected lamps follow their markers.
    void Drag(int x, int y, uint8_t shift);
    // Every lamp takes its light to its markers (after an undo or redo moved them).
    void SyncWithMarkers();
    // Every lamp whose body marker is no longer in its tree goes, light and drawings (a redo of
    // a deletion takes the markers away through the tree alone).
    void DropWithoutMarkers();
    void ShowAll(bool show);
    // The lamp markers off, for a print's pictures.
    void ResetMarkers() { ShowAll(false); }
    bool IsNodeKey(int32_t key) const;
    bool IsLightIndexUsed(int32_t index) const;
    bool IsIdUsed(uintptr_t id) const;
    bool AnySelected() const;

private:
    std::vector<LightShkaf *> FLamps;
};

// The lamps of a scene while its document provides them; none: nullptr.
TLamps *LampsOf(const CFurnitureTree *scene);
[[nodiscard]] Events::TLink ProvideLamps(const CFurnitureTree &scene, TLamps &lamps);

// Marker colouring and marks.
void ColourLampMarker(CFurnitureNode *node, CMyD3DApp *engine);
void ColourLampMarkerAt(int index, CMyD3DApp *engine, CFurnitureTree *tree);
void MarkLampMarkerMeshes(CFurnitureNode *node, CFurnitureTree *tree);

// The lamp image (LGHTSRC): int32 count, then 115 bytes per lamp (no list: no lamps).
int32_t LightsImageSize(const TLamps *lamps, bool selectedOnly);
void WriteLights(InfoFurniture::TMemoryCursor &cursor, const TLamps *lamps, bool selectedOnly);
// Makes one lamp per record into `lamps`, bound to the engine and tree (a lamp without a list,
// an engine and a tree is not kept).
// A count that does not fit the bytes left is damage (NkDamagedData), before any lamp is made;
// so is a key naming a node that is not a lamp marker of the same read (or is named twice), and
// a point lamp with a target.
// keys: when given, only lamps whose body key the map holds are made (pasted lamps).
void ReadLights(InfoFurniture::TMemoryCursor &cursor, TLamps *lamps, CMyD3DApp *engine, CFurnitureTree *tree,
                const std::vector<int32_t> *onlyBodyKeys = nullptr);
// Provides the lamps for the scene tree and makes them the owner of its light sources chunk,
// for as long as the links returned live, and installs the engine's lamp light indices.
[[nodiscard]] std::vector<Events::TLink> InstallLampHooks(TLamps &lamps, CMyD3DApp *engine, CFurnitureTree *tree);
