#pragma once
// One draft document: for each of the twelve view layouts of the draft window and each of its
// four panes, the render mode, view kind and camera, plus pending drawing scales, the title
// block's name and count and the print flag. Arrays [4][12] are pane-major (index p * 12 + l).
// The record of a document: 2665 bytes of fixed fields, then the name and count as text fields.
#include "framework/Serialization/MemoryCursor.h"
#include "geometry/D3DMath.h"

#include <QString>
#include <array>
#include <cstdint>

class CFurnitureNode;
class CHierarchyTree;

namespace Drafts {

using InfoFurniture::TMemoryCursor;

inline constexpr int PaneCount = 4;
inline constexpr int LayoutCount = 12;
inline constexpr int CellCount = PaneCount * LayoutCount;
inline constexpr int32_t RecordFixedSize = 2665;

constexpr int Cell(int pane, int layout) { return pane * LayoutCount + layout; }

// View kinds of a pane.
enum TViewKind : uint8_t { ViewAxonometric = 0, ViewTop, ViewBottom, ViewLeft, ViewRight, ViewFront, ViewBack };

struct TViewPanel {
    TViewPanel();

    std::array<uint8_t, LayoutCount> FLayoutButtons{};
    int32_t FLayout = 0;
    // Per layout: automatic overall sizes already placed (not saved).
    std::array<uint8_t, LayoutCount> FAutoSized{};
    std::array<int32_t, CellCount> FRenderMode{};
    std::array<uint8_t, CellCount> FViewKind{};
    std::array<int32_t, CellCount> FProjection{};
    std::array<D3DVECTOR, CellCount> FEye{};
    std::array<D3DVECTOR, CellCount> FTarget{};
    std::array<D3DVECTOR, CellCount> FUp{};
    int32_t FNodeKey = -1;
    // Found again by key when read (not saved).
    CFurnitureNode *FNode = nullptr;
    std::array<int32_t, LayoutCount> FMaximized{};
    std::array<double, CellCount> FPendingScale{};
    std::array<double, PaneCount> FScale{};
    uint8_t FIsPrint = 1;
    // Shown in the assembly (not saved).
    uint8_t FIsInclude = 1;
    // The index of the document's entry in the window's objects tree, -1 for none (not saved).
    int FTreeItem = -1;
    std::array<uint8_t, LayoutCount> FFresh{};
    QString FName, FCount;
    // Belongs to the "Взрыв" branch of the objects tree (not saved).
    uint8_t FExploded = 0;
    // Read from a project and not yet taken by an entry of the objects tree, so its branch is
    // not known (not saved).
    bool FRead = false;

    int32_t GetStreamSize() const;
    void Write(TMemoryCursor &c) const;
    // Fields the record does not hold keep their values; with a tree, FNode becomes its node
    // of FNodeKey (none when no node has it). The two leading values are read over; a record
    // running past the cursor or without a layout (HasLayout) raises NkDamagedData and leaves
    // the document as it was.
    void Read(TMemoryCursor &c, CHierarchyTree *tree);
    // A layout button is down, or else FLayout is one of the twelve layouts.
    bool HasLayout() const;

    // The twelve layout buttons' down states in and out; FLayout follows the first one down
    // (unchanged when none is).
    void ReadLayoutButtons(const std::array<bool, LayoutCount> &down);
    // The down state of the layout dialog's twelve buttons from FLayoutButtons.
    void ShowLayoutButtons(std::array<bool, LayoutCount> &buttons) const;
};

// The face of a node's box seen largest: front when x*y is the largest (or equal largest),
// else left when z*y is at least both others, else top.
uint8_t GetLargestFaceView(CFurnitureNode *node);

}
