#pragma once
// The saved price lines of a project (`TPriceInfoLines`), the payload of the chunk "PRIINFO.":
// a 32-bit line count, then per line the name (32-bit length and cp1251 bytes, no terminator),
// the 32-bit count, the unit (likewise) and the 64-bit cost. The article is not stored.
#include "infotree/InfoPayloads.h"

#include <vector>

namespace InfoFurniture { class TMemoryCursor; }

namespace Pricing {

class TPriceInfoLines {
public:
    std::vector<InfoFurn> Lines;
    // How many lines at the head are the fittings' lines (the rest are accompanying items);
    // the file does not store it: its reader finds it against the opened project's fittings.
    std::size_t Fittings = 0;

    // 4 + the sum over lines of (name bytes + unit bytes + 20).
    std::size_t PriceInfoSize() const;
    void SavePriceInfo(InfoFurniture::TMemoryCursor &cursor) const;
    // Replaces the lines by the payload's (articles empty). A count or length past the payload
    // raises NkDamagedData and keeps the lines as they were.
    void LoadPriceInfo(InfoFurniture::TMemoryCursor &cursor);
    void ClearPriceInfo()
    {
        Lines.clear();
        Fittings = 0;
    }
};

}
