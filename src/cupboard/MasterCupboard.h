#pragma once
// The master of a cabinet's group node: it stands for the cabinet among the node's masters and
// answers for the sides the cabinet offers to bindings. The cabinet's own block carries all it
// knows, so it is never written with the node. It knows its cabinet by id: a group node that
// outlives the cabinet (or the other way round) leaves nothing dangling.
#include "infotree/InfoPayloads.h"

#include <cstdint>
#include <vector>

class TCupboard;

// A kitchen cabinet's master: the places one side of the cabinet offers to items bound to it.
class TMasterKitchenCupboard : public TMaster {
public:
    // One side: the cabinet's local axes and an anchor point in world terms, an extent in the
    // cabinet's own axes, and the side (1, 2, 4, 8 or 16).
    struct TBase {
        D3DVECTOR AxisX{}, AxisY{}, AxisZ{}, Point{}, Size{};
        uint8_t Type = 0;
    };
    // Appends the record of the side `type`; nothing when the cabinet does not offer it.
    virtual void GetBases(int8_t type, std::vector<TBase> &out) const = 0;
};

class TMasterCupboard : public TMasterKitchenCupboard {
public:
    explicit TMasterCupboard(TCupboard *cupboard);
    int32_t Kind() const override { return KindCupboard; }
    bool IsStoredElsewhere() const override { return true; }
    bool ReservedC() override { return true; }
    uint32_t Memory(InfoFurniture::TMemoryCursor *, int, uint32_t) override { return 0; }
    // The cabinet, or null once it is gone.
    TCupboard *Cupboard() const;
    // Whether the cabinet offers that side (a bit of its FBindSides) to bindings.
    bool OffersSide(uint8_t side) const;
    // The cabinet's box in its group node's frame: (0, 0, 0) .. its width, height and depth.
    bool GetBox(D3DVECTOR &min, D3DVECTOR &max) const;
    // The top, back and side places stand at the middle of the top back edge with the whole
    // box as extent; the floor place (4) at the middle of the bottom's front line, the legs'
    // height as extent.
    void GetBases(int8_t type, std::vector<TBase> &out) const override;

private:
    uint64_t FCupboardId;
};
