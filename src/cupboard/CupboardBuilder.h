#pragma once
// Makes a whole cabinet without a stored block, for tests, benchmarks and the catalogue tool
// (no command of the program makes cabinets): the caller's settings, every part's rules, one
// evaluation of them, the boards built and grouped under the cabinet's node.
#include <functional>

class TCupboard;
class TInfoFurnitureTree;

class TCupboardBuilder {
public:
    explicit TCupboardBuilder(TInfoFurnitureTree *tree) : FTree(tree) {}
    // `setters` runs on the new cabinet before its rules are made. A rule that never becomes
    // evaluable raises NkError naming it; the cabinet is then gone again.
    TCupboard *Build(const std::function<void(TCupboard *)> &setters);
    // The rules evaluated, the boards placed again and the fittings put on them (after the
    // caller changed settings or added parts).
    static void Update3D(TCupboard *cupboard);

private:
    // The rules evaluated, the parts' values worked out and the boards placed.
    static void PlaceBoards(TCupboard *cupboard);
    TInfoFurnitureTree *FTree;
};
