#pragma once
// Cornices ("crowns"): long profiles laid along the tops of furniture. The chosen objects' top
// outlines become closed rings; their edges, less each object's back edge and the edges two
// neighbours share, are linked end to end into one run of straight pieces, and a copy of the
// profile is stretched and mitred onto every piece, all one undo step "Установка профилей".
// The tool takes a cornice product's insertion over: the user clicks the furniture to crown
// and places with a right click, or, in a view looking straight down, draws the run.
#include "geometry/D3DMath.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;
class TInfoFurnitureNode;

class TCrownPlace {
public:
    struct TVertex {
        D3DVECTOR Position, Normal;
        float U = 0, V = 0;
    };
    // One node of a closed ring.
    struct ring_ {
        TVertex vertex;
        ring_ *next = nullptr, *prev = nullptr;
    };
    // One straight piece of a run.
    struct segment_ {
        D3DVECTOR start, end;
        segment_ *prev = nullptr, *next = nullptr;
        uint8_t used = 0;
    };

    // What the tool asks of the window and the views.
    struct THost {
        // The top-level object under a view point of the current tree (none when nothing).
        std::function<CFurnitureNode *(int x, int y)> Pick;
        // The floor point (y = 0) under a view point.
        std::function<void(int x, int y, float &fx, float &fz)> ScreenToFloor;
        // Cosine between the active camera's reversed viewing direction and straight up.
        std::function<float()> LookDown;
        std::function<void()> Render;
    };
    // Puts the profile product into the tree: the index of its top-level node, -1 when none.
    using TInsertProfile = std::function<int(CFurnitureTree *)>;

    TCrownPlace();
    ~TCrownPlace();

    // -- runs
    void CollectTopVertices(CFurnitureNode *node, std::vector<TVertex> &out);
    void AddObjectRing(const std::vector<TVertex> &vertices, const D3DVECTOR &bbMin, const D3DVECTOR &bbMax, const D3DMATRIX &world);
    void AddConvexRing(CFurnitureNode *leaf);
    void BuildRun();
    void MergeParallel();
    // The pieces from the head in walking order.
    std::vector<segment_ *> Run() const;
    size_t RingCount() const { return FRings.size(); }
    std::vector<D3DVECTOR> Ring(size_t index) const;
    // Product names of parts that never carry a cornice.
    static bool NeverCrowned(const QString &name);

    // -- the tool
    bool IsActive() const { return FActive; }
    bool IsDrawing() const { return FTopView; }
    // Takes a cornice insertion over (articles "411", "412", "413"); false leaves it alone.
    bool OnInsertProduct(CFurnitureTree *tree, const QString &article, TInsertProfile insert);
    void OnProductSelected();
    void MouseDown(int button, int x, int y);
    void MouseMove(int shift, int x, int y);
    void Cancel();
    void PlaceAutomatic();
    // The chosen objects that are still in the tree, in click order.
    std::vector<TInfoFurnitureNode *> Chosen() const;

    // Half-angles of the mitres at the ends of a piece, and the name suffix they give.
    static void MitreAngles(const segment_ &s, bool reversed, double &hs, double &he);
    static QString MitreSuffix(double hs, double he);

    // What `Paint` draws: 3D lines with GDI colours 0x00BBGGRR.
    struct TLine {
        D3DVECTOR A, B;
        uint32_t Colour;
    };
    std::vector<TLine> Outlines() const;

    THost Host;
    CFurnitureTree *FTree = nullptr;
    segment_ *FRun = nullptr;
    bool FActive = false;
    D3DVECTOR FHoverMin{}, FHoverMax{};
    D3DMATRIX FHoverMatrix = IdentityMatrix();
    bool FHover = false;
    bool FTopView = false;
    // The chosen objects by their engine keys: an object deleted (or a project closed) while
    // the tool waits drops out instead of leaving a dangling node to outline.
    std::vector<int32_t> FChosen;
    std::vector<ring_ *> FRings;
    std::vector<segment_ *> FSegments;
    TInfoFurnitureNode *FProfile = nullptr;

private:
    void Start();
    void FreeRun();
    void ApplyRun();
    void PlaceProfiles(const QByteArray &image);
    segment_ *NewSegment(const D3DVECTOR &a, const D3DVECTOR &b);
    // A closed ring through the corners (at least one), its start the first.
    ring_ *NewRing(const std::vector<TVertex> &corners);
    void AppendLeafVertices(CFurnitureNode *leaf, std::vector<TVertex> &out);
    void MoveStart(ring_ *&start, const D3DVECTOR &bbMin, const D3DVECTOR &bbMax, const D3DMATRIX &world);
    segment_ *Touching(segment_ *r);
    CFurnitureNode *Pick(int x, int y);
    bool LooksDown() const;

    std::vector<std::unique_ptr<ring_>> FRingNodes;
    std::vector<std::unique_ptr<segment_>> FPool;
    TInsertProfile FInsert;
};

// The program's one cornice tool (made on first use).
TCrownPlace &CrownPlace();
