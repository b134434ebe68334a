#pragma once
// Position of a cell of a 2^16 x 2^16 grid along the Hilbert curve, four levels of the curve
// per table look-up. The curve is the classic one: at every level the quadrant's digit is
// (3 * rx) ^ ry, and a lower quadrant (ry = 0) swaps x and y for the levels below, the lower
// right one (rx = 1) also complementing them.
#include <array>
#include <cstdint>

namespace Triangulate {

namespace HilbertDetail {

// The orientation of the levels below, as two bits: 1 = x and y complemented, 2 = swapped.
// Complementing both and swapping commute, so one orientation follows another by xor.
// An entry for an orientation and four bits of x (high nibble) and y (low nibble): the four
// digits (eight bits) and the orientation after them (bits 8-9).
constexpr std::array<std::uint16_t, 4 * 256> MakeTable()
{
    std::array<std::uint16_t, 4 * 256> table{};
    for (unsigned orientation = 0; orientation < 4; ++orientation)
        for (unsigned bits = 0; bits < 256; ++bits) {
            unsigned complement = orientation & 1, swap = orientation >> 1, digits = 0;
            for (int level = 3; level >= 0; --level) {
                const unsigned bx = (bits >> (4 + level)) & 1, by = (bits >> level) & 1;
                const unsigned rx = (swap ? by : bx) ^ complement, ry = (swap ? bx : by) ^ complement;
                digits = (digits << 2) | ((3 * rx) ^ ry);
                if (ry == 0) {
                    complement ^= rx;
                    swap ^= 1;
                }
            }
            table[orientation * 256 + bits] = std::uint16_t(digits | (complement | swap << 1) << 8);
        }
    return table;
}

inline constexpr std::array<std::uint16_t, 4 * 256> Table = MakeTable();

} // namespace HilbertDetail

// x and y below 2^16; the result is below 2^32.
inline std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t d = 0, orientation = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const std::uint32_t bits = ((x >> shift) & 0xF) << 4 | ((y >> shift) & 0xF);
        const std::uint32_t entry = HilbertDetail::Table[orientation * 256 + bits];
        d = d << 8 | (entry & 0xFF);
        orientation = entry >> 8;
    }
    return d;
}

} // namespace Triangulate
