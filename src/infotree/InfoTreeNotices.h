#pragma once
// What an information tree tells the folders above it and asks of them, in its own words. Each
// tree holds its own: the parts it is made with (`TInfoTreeParts`: interfaces it asks, none set
// meaning a build without that part) and its notices (`TInfoTreeNotices`: events a listener
// subscribes to and keeps the link of, which ends the subscription when dropped). A listener
// never changes the announcing tree during a notice, unless the notice says what it may change.
#include "framework/Events/TDPEvent.h"
#include "geometry/D3DMath.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class TInfoFigure;
class TInfoFurnitureNode;
class TInfoFurnitureTree;
class TInfoObj;
class TInfoNodeRegime;
class TMaster;
class IInfoMaterialRows;
class IInfoMeshGroups;
namespace InfoFurniture {
class IInfoProgress;  // infotree/InfoProgress.h
}

// A vertex of the engine's render mesh: its position in the mesh's own space and its texture
// coordinates.
struct TRenderVertex {
    D3DVECTOR Position{};
    float U = 0, V = 0;
};

// An object bound to the panels of a product, as the product's regimes see it: its identity,
// its kind mask and the node of its own object.
struct TBoundObject {
    uint64_t Id = 0;
    int32_t Kind = 0;
    TInfoFurnitureNode *Node = nullptr;
};

// The panel analysis: records, planes and joints of the nodes. Without it a node keeps the
// bytes of its stored records and is not analysed.
class IInfoAnalysis {
public:
    virtual ~IInfoAnalysis() = default;
    // Fills the node's InfoObjs (one per mesh part) and its planes.
    virtual void AnalyseNode(TInfoFurnitureNode &node, bool quick) = 0;
    // A record ready to read its block; none: a base record that keeps the bytes.
    virtual TInfoObj *MakeRecord(TInfoFurnitureNode &, int /*part*/) { return nullptr; }
    // The node's type enters (true) or leaves (false) the panel type: material groups follow.
    virtual void PanelTypeChanged(TInfoFurnitureNode &, bool /*entering*/) {}
    // The node's joints are found again (its visibility, shape or place changed).
    virtual void AnalyseJoints(TInfoFurnitureNode &) {}
    // After a tree block was read: the joints bound to no figure go.
    virtual void DropUnboundJoints(TInfoFurnitureTree &) {}
    // The node is destroyed: the joints with a side on it go first.
    virtual void NodeDestroying(TInfoFurnitureNode &) {}
};

// The catalogue's answers.
class IInfoCatalogue {
public:
    virtual ~IInfoCatalogue() = default;
    // The texture file of a render or decor material (empty: none).
    virtual QString MaterialTextureFile(const QString &material) const = 0;
    // The joint class of a panel kind (0: none, taken as 3).
    virtual int32_t JointClassOfKind(int32_t kind) const = 0;
    // Whether a panel kind's row exists, and the key of the row of that name (-1: none).
    virtual bool PanelKindExists(int32_t kind) const = 0;
    virtual int32_t PanelKindOfName(const QString &name) const = 0;
};

// The masters of kinds 2 and 8 (none for other kinds: the tree keeps their bytes).
class IInfoMasters {
public:
    virtual ~IInfoMasters() = default;
    virtual TMaster *MakeMaster(TInfoFurnitureTree *tree, TInfoFurnitureNode *node, int32_t kind) const = 0;
};

// The regimes of the tree's roots and of its view.
class IInfoRegimes {
public:
    virtual ~IInfoRegimes() = default;
    // The regime object of a root node (none: the base regime, which only keeps its number).
    virtual TInfoNodeRegime *MakeRegime(TInfoFurnitureNode &) const { return nullptr; }
    // The regime of the tree's view (0..3); none while the view has no regimes, and the
    // shared-edge passes then leave the roots' regimes alone.
    virtual std::optional<int32_t> ViewRegime(TInfoFurnitureTree &) const { return std::nullopt; }
};

// The engine's render meshes of the nodes.
class IInfoRenderMeshes {
public:
    virtual ~IInfoRenderMeshes() = default;
    // The vertices of material group `group` of the node's render mesh, one per entry of the
    // group's index list, in order (entries past the mesh's vertices left out); none when the
    // node has no render mesh.
    virtual std::optional<std::vector<TRenderVertex>> GroupVertices(TInfoFurnitureNode &node, int32_t group) const = 0;
};

// What a tree is made with. Not owned: each part outlives the tree or is taken away first.
struct TInfoTreeParts {
    IInfoAnalysis *Analysis = nullptr;
    const IInfoCatalogue *Catalogue = nullptr;
    const IInfoMasters *Masters = nullptr;
    const IInfoRegimes *Regimes = nullptr;
    const IInfoRenderMeshes *RenderMeshes = nullptr;
    // The catalogue rows and the engine's mesh groups the material slots use (infotree/InfoMaterials.h).
    const IInfoMaterialRows *MaterialRows = nullptr;
    const IInfoMeshGroups *MeshGroups = nullptr;
    // The progress window of long work on the tree (its analyses, regime switches, reads).
    InfoFurniture::IInfoProgress *Progress = nullptr;
};

// The notices of one tree, called in the order of falling priority, then of subscription.
struct TInfoTreeNotices {
    // What changed of a node, for `NodeChanged`.
    enum : uint32_t {
        ChangedFigures = 0x1,  // analysed again, reshaped, shown or hidden
        ChangedPlace = 0x2,    // moved, turned or scaled
        Dragging = 0x4,        // a drag is moving it
    };
    // What is bound to the node's figures or placed against it follows it.
    Events::TPEvent<TInfoFurnitureNode *, uint32_t> NodeChanged;
    // A node's name, type or panel kind (the node's `ChangeName`, `ChangeType`, `ChangeKind`
    // mask) is about to change and has changed: what shows it shows it anew. Each may be locked
    // (`Lock`/`Unlock`) while a rebuild makes many changes; a locked notice calls nobody.
    Events::TPEvent<TInfoFurnitureNode *, uint32_t> NodePropertyChanging;
    Events::TPEvent<TInfoFurnitureNode *, uint32_t> NodePropertyChanged;
    // A node of the tree was made (it has its key and its engine node, if any).
    Events::TPEvent<TInfoFurnitureNode *> NodeCreated;
    // A node's block is about to be written or read and has been (with the pass's mode; not
    // around counting passes).
    Events::TPEvent<TInfoFurnitureNode *, uint32_t> BeforeNodeMemory;
    Events::TPEvent<TInfoFurnitureNode *, uint32_t> AfterNodeMemory;
    // The node drops its figures: what is bound to them goes first.
    Events::TPEvent<TInfoFurnitureNode *> NodeDropping;
    // The node is destroyed (still whole, after the analysis dropped its joints): whatever keeps
    // it or is made for it lets go or goes.
    Events::TPEvent<TInfoFurnitureNode *> NodeDestroying;
    // A figure of a node goes or is put aside for reuse: whatever points at it or keeps what was
    // worked out from it lets go.
    Events::TPEvent<TInfoFigure *> FigureRetiring;
    // The node and those below it become plain meshes: whatever is built over them goes (it
    // may delete those nodes' scene objects).
    Events::TPEvent<TInfoFurnitureNode *> NodeStripping;
    // Moves settled: a listener lays out again what measures the nodes and answers true (the
    // tree's move-end steps report whether one did).
    Events::TPEvent<TInfoFurnitureTree *> NodesPlaced;

    // A tree block's nodes are read and linked: each listener names the nodes just read that it
    // will delete when `TreeRead` comes (their records need not be read unless they stay).
    Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &> ReadNodesLeaving;
    // A tree block was read: listeners bind what they keep to its nodes and may rebuild or
    // delete the nodes they named.
    Events::TPEvent<TInfoFurnitureTree *> TreeRead;
    // A tree image was refused: whatever was made for its nodes outside them goes, leaving the
    // nodes, which the tree destroys next.
    Events::TPEvent<TInfoFurnitureTree *, const std::vector<TInfoFurnitureNode *> &> ReadRefused;

    // A text for the user (already translated).
    Events::TPEvent<const QString &> Telling;

    // Questions and requests, answered by whoever keeps objects bound to the nodes.
    // The objects bound to the product or below it (every kind, hidden panels too), each made
    // visible first; none listed: none.
    Events::TPEvent<TInfoFurnitureNode *, std::vector<TBoundObject> &> ShowBoundObjects;
    // The bound object of that identity, when it is still there, binds to its panels again.
    Events::TPEvent<uint64_t> RebindObject;
    // The bound object of that identity lets go of its object and its panels and goes; its
    // object stays as it is.
    Events::TPEvent<uint64_t> ReleaseObject;
};
