#include "framework/Extended80.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Extended80 {

namespace {
// Whether long double is the x87 80-bit format, stored little-endian in its first ten bytes.
constexpr bool NativeLayout = std::numeric_limits<long double>::digits == 64 &&
                              std::numeric_limits<long double>::max_exponent == 16384 &&
                              std::endian::native == std::endian::little && sizeof(long double) >= Size;
}

void Write(long double value, unsigned char out[Size])
{
    uint64_t mantissa = 0;
    unsigned exponent = 0;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (value != 0) {
        int e = 0;
        const long double m = std::frexp(std::fabs(value), &e); // value = m·2^e, m in [0.5, 1)
        int biased = e - 1 + 16383;
        long double scaled = std::ldexp(m, 64);                  // integer bit lands in bit 63
        if (biased <= 0) {                                       // denormal: shift right, exponent 0
            scaled = std::ldexp(scaled, biased - 1);
            biased = 0;
        }
        if (biased >= 0x7FFF) {
            biased = 0x7FFF;
            scaled = std::ldexp(1.0L, 63);
        }
        // scaled < 2^64; split to keep exact where long double has 64 mantissa bits.
        const long double hi = std::floor(std::ldexp(scaled, -32));
        const long double lo = scaled - std::ldexp(hi, 32);
        mantissa = (static_cast<uint64_t>(hi) << 32) | static_cast<uint64_t>(lo);
        exponent = static_cast<unsigned>(biased);
    }
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    const unsigned se = exponent | (negative ? 0x8000u : 0u);
    out[8] = static_cast<unsigned char>(se & 0xFF);
    out[9] = static_cast<unsigned char>(se >> 8);
}

long double Read(const unsigned char in[Size])
{
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(in[i]) << (8 * i);
    const unsigned se = in[8] | (in[9] << 8);
    const bool negative = (se & 0x8000u) != 0;
    const int exponent = static_cast<int>(se & 0x7FFFu);
    if constexpr (NativeLayout) {
        // A normal number or a zero is already this machine's own image of the same value;
        // unnormals, pseudo-denormals, infinities and NaNs take the rule below.
        if ((exponent != 0 && exponent != 0x7FFF && (mantissa >> 63) != 0) || (exponent == 0 && mantissa == 0)) {
            long double value = 0;
            std::memcpy(&value, in, Size);
            return value;
        }
    }
    long double value;
    if (exponent == 0x7FFF) {
        value = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                     : std::numeric_limits<long double>::quiet_NaN();
    } else {
        const long double m = std::ldexp(static_cast<long double>(mantissa >> 32), 32) +
                              static_cast<long double>(mantissa & 0xFFFFFFFFull);
        value = std::ldexp(m, (exponent == 0 ? 1 : exponent) - 16383 - 63);
    }
    return negative ? -value : value;
}

}
