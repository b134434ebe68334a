#pragma once
// The master of a cabinet's group node: it stands for the cabinet among the node's masters and
// answers for the sides the cabinet offers to bindings. The cabinet's own block carries all it
// knows, so it is never written with the node. It knows its cabinet by id: a group node that
// outlives the cabinet (or the other way round) leaves nothing dangling.
#include "infotree/InfoPayloads.h"

#include <cstdint>

class TCupboard;

class TMasterCupboard : public TMaster {
public:
    explicit TMasterCupboard(TCupboard *cupboard);
    int32_t Kind() const override { return KindCupboard; }
    bool StoredElsewhere() const override { return true; }
    uint32_t Memory(InfoFurniture::TMemoryCursor *, int, uint32_t) override { return 0; }
    // The cabinet, or null once it is gone.
    TCupboard *Cupboard() const;
    // Whether the cabinet offers that side (a bit of its FBindSides) to bindings.
    bool OffersSide(uint8_t side) const;
    // The cabinet's box in its group node's frame: (0, 0, 0) .. its width, height and depth.
    bool GetBox(D3DVECTOR &min, D3DVECTOR &max) const;

private:
    uint64_t FCupboardId;
};
