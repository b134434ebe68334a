#pragma once
// Removing cabinet parts from the scene in two phases. The operation that frees parts (a drawer,
// a front, a section, a vertical, a whole cabinet) opens a removal on the cabinet; the parts,
// while they are freed, only name the nodes that go with them; once all are freed the removal
// lifts those nodes to the top level and removes them from the scene in one call. A destructor
// so never changes the scene tree.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class TInfoFurnitureTree;
class TInfoFurnitureNode;
class TCupboard;
class TRemoval;

class TPartRemoval {
public:
    // What of the freed parts' boards stays in the scene.
    enum TKeep {
        KeepNone,    // a part removed on its own: all its nodes go
        KeepVisible, // a cabinet dissolved: its visible boards stay as plain objects
        KeepAll,     // a cabinet freed while its nodes stay (or go with the scene's own removal)
    };

    TPartRemoval(TInfoFurnitureTree *tree, TKeep keep);
    TPartRemoval(const TPartRemoval &) = delete;
    TPartRemoval &operator=(const TPartRemoval &) = delete;

    // Whether the parts being freed belong to a whole that is freed with them (a cabinet, or a
    // drawer whose own group takes its boards): their visible boards are not named one by one.
    bool Whole() const { return FWhole > 0; }
    bool KeepsAll() const { return FKeep == KeepAll; }
    // A drawer freeing its own boards raises this for the while.
    struct TWholeScope {
        explicit TWholeScope(TPartRemoval *removal) : FRemoval(removal)
        {
            if (FRemoval) ++FRemoval->FWhole;
        }
        ~TWholeScope()
        {
            if (FRemoval) --FRemoval->FWhole;
        }
        TWholeScope(const TWholeScope &) = delete;
        TWholeScope &operator=(const TWholeScope &) = delete;
        TPartRemoval *FRemoval;
    };

    // A freed part's node goes.
    void Name(TInfoFurnitureNode *node);
    bool Names(const TInfoFurnitureNode *node) const;
    // A group that holds nothing but its element is dissolved and the element goes.
    void Dissolve(TInfoFurnitureNode *group, TInfoFurnitureNode *element);
    // The element goes: with its group when that holds nothing else once the named nodes went.
    void DropElement(TInfoFurnitureNode *&group, TInfoFurnitureNode *&element);
    // Whether the group holds the child and otherwise only nodes already named.
    bool HoldsOnly(const TInfoFurnitureNode *group, const TInfoFurnitureNode *child) const;

    // The named nodes leave the scene: lifted to the top level, in the order named, and removed
    // in one call of the scene tree (recorded for undo). What went meanwhile is passed over.
    // Raises nothing: a node that cannot leave its group stays there.
    void Finish() noexcept;
    // During the scene's own removal: the named nodes join it instead (nothing moves).
    void JoinSceneRemoval(TRemoval &removal) const;
    // The keys named, in order (dissolved groups' elements included).
    std::vector<int32_t> NamedKeys() const;

private:
    struct TStep {
        int32_t Key;
        bool Dissolve;   // the group at Key is ungrouped, its element at ElementKey goes
        int32_t ElementKey;
    };
    friend class TPartRemovalScope;
    TInfoFurnitureTree *FTree;
    // The cabinet the removal is open on, while it lives: its own checks stand aside meanwhile.
    TCupboard *FCupboard = nullptr;
    TKeep FKeep;
    int FWhole;
    std::vector<TStep> FSteps;
    std::unordered_set<int32_t> FNamed;
};

// Opens a removal on a cabinet for the life of the scope, unless one is open there: parts the
// scope frees name their nodes into it, and the outermost scope removes them at its end.
class TPartRemovalScope {
public:
    explicit TPartRemovalScope(TCupboard *cupboard, TPartRemoval::TKeep keep = TPartRemoval::KeepNone);
    ~TPartRemovalScope();
    TPartRemovalScope(const TPartRemovalScope &) = delete;
    TPartRemovalScope &operator=(const TPartRemovalScope &) = delete;

private:
    TCupboard *FCupboard = nullptr;
    std::unique_ptr<TPartRemoval> FOwn;
};
