// Money rounding and the numbers typed into price cells.
#include "framework/NumberFormat.h"
#include "pricing/Money.h"
#include "pricing/PriceLists.h"

#include <gtest/gtest.h>

#include <cfenv>

using Pricing::RoundMoney;

TEST(PricingMoney, RoundsTheDoubleQuotientToEven)
{
    const struct {
        double value, rounded;
    } cases[] = {{0.375, 0.37}, {2.675, 2.67}, {12.345, 12.35}, {0.005, 0}, {0.025, 0.03}, {181.125, 181.12},
                 {1.25 + 1.25, 2.5},  {-0.375, -0.37}, {0, 0}, {1e300, 1e300},
                 // Halves below zero go to even too; large sums keep their cents.
                 {-0.005, 0}, {-0.025, -0.03}, {-181.125, -181.12}, {12345678901.235, 12345678901.24}};
    // The same whatever rounding mode the caller left behind.
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto &c : cases) EXPECT_DOUBLE_EQ(RoundMoney(c.value), c.rounded) << c.value << " mode " << mode;
        EXPECT_EQ(std::fegetround(), mode);
    }
    std::fesetround(FE_TONEAREST);
    // Each merge step rounds: 0.125 gives 0.12, and 0.12 + 0.125 gives 0.24.
    EXPECT_DOUBLE_EQ(RoundMoney(RoundMoney(0.125) + 0.125), 0.24);
}

TEST(PricingMoney, CellsTakeTheLeadingNumberWithEitherSeparator)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {{"2,5", 2.5}, {"2.5", 2.5}, {"  15%", 15}, {"15 %", 15}, {"-3,25x", -3.25}, {"abc", 0}, {"", 0},
                 {",5", 0.5}, {"1.000.5", 1.0}, {"1e2", 100}, {"1e", 1}, {"+7", 7}, {"-", 0}, {"1e999", 0}};
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(Pricing::CellNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}
