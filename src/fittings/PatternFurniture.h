#pragma once
// Fitting patterns: rules that put a row of fastening fittings along a joint between two
// panels. `TAPatternFurniture` holds the middle fittings, the fixed lists counted from both ends
// and the registry of live patterns; `TPatternFurnitureBinding` binds it to a joint; the step
// pattern (`TPatternFurnitureBinding1`) and the fixed-list pattern (`TPatternFurnitureBinding2`)
// place the fittings. Patterns are built from their catalogue row and not saved with projects.
#include "framework/Events/TDPEvent.h"
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TMasterFurniture;
class TInfoFurnitureTree;
class TInfoFurnitureNode;
class TInfoFigure;
class TInfoJoint;

class TAPatternFurniture {
public:
    enum : int32_t { TypeBase = 0, TypeBinding = 1, TypeStep = 3, TypeFixedList = 5 };
    // One fixed fitting of a list.
    struct TMainFurn {
        QString FName;
        double FDistance = 0.032;  // to the next fitting towards the middle, metres
        TMasterFurniture *FMaster = nullptr;
        virtual ~TMainFurn() = default;
        virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    };

    explicit TAPatternFurniture(TInfoFurnitureTree *tree);
    virtual void SetFurniture(const QString &name);
    virtual void Clear();
    virtual ~TAPatternFurniture();
    virtual bool IsOnNode(TInfoFurnitureNode *node) = 0;
    virtual void Apply() = 0;
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    virtual bool Owns(TMasterFurniture *master);
    TAPatternFurniture(const TAPatternFurniture &) = delete;
    TAPatternFurniture &operator=(const TAPatternFurniture &) = delete;

    void SetReverseYAll(bool flag);

    static const std::vector<TAPatternFurniture *> &Patterns();
    static TAPatternFurniture *FindOwner(TMasterFurniture *master);
    static void OnFittingDestroyed(TMasterFurniture *master);
    static void UpdatePatternsOnNode(TInfoFurnitureNode *node);
    static void DeletePatternsOnNode(TInfoFurnitureNode *node);
    // The live patterns that may stand on a node, in registration order: those whose edge lies on
    // the node or below it, and those whose figures are still references (a superset: IsOnNode
    // decides). The index keeps them by their edge's node; Reindex() follows a changed edge.
    static std::vector<TAPatternFurniture *> CandidatesOnNode(const TInfoFurnitureNode *node);
    static std::vector<TAPatternFurniture *> IndexedOnNode(const TInfoFurnitureNode *node);
    static std::vector<TAPatternFurniture *> IndexedUnresolved();
    void Reindex();
    // The typed pattern of a row's blob: int32 type (3 or 5) and the pattern's block.
    static uint32_t SerializeTyped(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options,
                                   TAPatternFurniture *&pattern, TInfoFurnitureTree *tree);
    // The patterns follow the tree's nodes: they update with a node's figures and go with them.
    // The caller keeps the links.
    [[nodiscard]] static std::vector<Events::TLink> JoinInfoTree(TInfoFurnitureTree &tree);

    std::vector<TMasterFurniture *> FFurnitures;
    int32_t FType = TypeBase;
    QString FName, FFurnitureName;
    int32_t FPanelEdge = -1, FPanelFacial = -1;
    TInfoFurnitureTree *FTree = nullptr;
    std::vector<std::unique_ptr<TMainFurn>> FLeftFurns, FRightFurns;

protected:
    // Where the index files this pattern: asked always (unresolved true), under a node, or nowhere.
    virtual const TInfoFurnitureNode *IndexNode(bool &unresolved);
    // The figures the pattern points at (filed so that it lets go of them as they go), and the
    // letting go.
    virtual std::pair<const TInfoFigure *, const TInfoFigure *> IndexFigures() { return {nullptr, nullptr}; }
    virtual void DropFigures() {}
    // While a pattern deletes fittings of its own, their going does not take the pattern along.
    struct TSuspend {
        explicit TSuspend(TAPatternFurniture &pattern) : Pattern(pattern) { ++Pattern.FDeletingOwn; }
        ~TSuspend() { --Pattern.FDeletingOwn; }
        TSuspend(const TSuspend &) = delete;
        TSuspend &operator=(const TSuspend &) = delete;
        TAPatternFurniture &Pattern;
    };
    int FDeletingOwn = 0;
    // Re-files the pattern however the function it guards ends.
    struct TReindexOnExit {
        TAPatternFurniture *Pattern;
        ~TReindexOnExit() { Pattern->Reindex(); }
    };

private:
    void Unindex();
    uint64_t FRegisterOrder = 0;
    bool FIndexed = false;
    const TInfoFurnitureNode *FIndexKey = nullptr;  // nullptr with FIndexed: the unresolved list
    std::pair<const TInfoFigure *, const TInfoFigure *> FIndexFigures{nullptr, nullptr};
    static void FigureDestroyed(TInfoFigure *figure);
    void FileFigures(std::pair<const TInfoFigure *, const TInfoFigure *> figures);
};

class TPatternFurnitureBinding : public TAPatternFurniture {
public:
    explicit TPatternFurnitureBinding(TInfoFurnitureTree *tree);
    ~TPatternFurnitureBinding() override;
    bool IsOnNode(TInfoFurnitureNode *node) override;
    void Apply() override { ResolveFigures(); }
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    bool Owns(TMasterFurniture *master) override;
    virtual void Bind(TInfoJoint *joint);

    TInfoJoint *GetJoint();
    static TPatternFurnitureBinding *FindOnJoint(TInfoJoint *joint);
    // The same question as the front fittings ask it.
    static TPatternFurnitureBinding *FindByJoint(TInfoJoint *joint) { return FindOnJoint(joint); }

    TInfoFigure *FFace = nullptr;
    TInfoFigure *FEdge = nullptr;
    std::vector<std::pair<int32_t, int32_t>> FFiguresID;

protected:
    // False while a referenced panel has not the figure yet: the references stay for a later ask.
    bool ResolveFigures();
    std::pair<int32_t, int32_t> SceneFigureId(std::pair<int32_t, int32_t> pair) const;
    // Deletes from the middle or adds in the middle until n middle fittings stand.
    void Recount(std::size_t n, TInfoJoint *joint);
    // Moves a fitting along the joint and places it there.
    static void Place(TMasterFurniture *master, double x);
    uint32_t MemoryBinding(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    const TInfoFurnitureNode *IndexNode(bool &unresolved) override;
    std::pair<const TInfoFigure *, const TInfoFigure *> IndexFigures() override;
    void DropFigures() override;
};

class TPatternFurnitureBinding1 : public TPatternFurnitureBinding {
public:
    explicit TPatternFurnitureBinding1(TInfoFurnitureTree *tree);
    void Apply() override;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    double FOffsetA = 0.05;
    double FStep = 0.6;
};

class TPatternFurnitureBinding2 : public TPatternFurnitureBinding {
public:
    explicit TPatternFurnitureBinding2(TInfoFurnitureTree *tree);
    void Apply() override;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    double FOffsetA1 = 0.05, FOffsetA2 = 0.05;
    double FMaxDistance = 0.6;
    double FMultiplicity = 0.032;
    bool FIsSymmetry = false;
};
