#pragma once
// Money as the price dialog keeps it: two decimals, rounded the one way every sum, total and
// written-back price is rounded.
namespace Pricing {

// The value divided by 0.01 in extended precision, rounded to the nearest whole number with
// ties to the even one, times 0.01: 0.375 gives 0.37, 12.345 gives 12.35, 0.005 gives 0.
double RoundMoney(double value);
// The same under the floating-point rounding mode the caller read (std::fegetround) once for a
// run of values.
double RoundMoney(double value, int roundingMode);

}
