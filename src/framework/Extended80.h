#pragma once
// The 80-bit x87 extended real that stored formats hold, read and written portably
// (sign, 15-bit exponent, 64-bit mantissa with an explicit integer bit, little-endian).
#include <cstdint>

namespace Extended80 {
constexpr int Size = 10;
void Write(long double value, unsigned char out[Size]);
long double Read(const unsigned char in[Size]);
}
