/*
 * Checks that BigNumber counts whole numbers exactly where a double has gaps, and that minieval
 * computes a formula or yields nullopt.
 */
#include "framework/core/math/BigNumber.h"
#include "framework/core/math/MiniEval.h"

#include <gmock/gmock.h>

#include <cmath>

namespace veldrane {
namespace {

TEST(BigNumber, StaysExactWhereADoubleWouldNot) {
    // The product is about 1e30, where neighbouring doubles lie far more than 1 apart, so a double
    // would lose the 1 added below.
    const BigNumber huge = BigNumber(1e15 + 1) * 1e15;
    EXPECT_EQ(huge + 1 - huge, 1);
    EXPECT_LT(huge - 1, huge);
    EXPECT_EQ((huge + 5) / 1e15, 1e15 + 1);
    EXPECT_EQ((huge - 1) / 1e15, 1e15);
    EXPECT_EQ(BigNumber(0x1p64) - 1 + 1, 0x1p64);
    EXPECT_EQ(BigNumber(1e300).toScalar(), 1e300);
}

TEST(BigNumber, HasNothingBelowZero) {
    for (const BigNumber& zero : {BigNumber(-4), BigNumber(NAN), BigNumber(0.9), BigNumber(3) - 4, BigNumber(3) / 0})
        EXPECT_EQ(zero, BigNumber());
}

TEST(MiniEval, EvaluatesFormulasAndRefusesMalformedOnes) {
    const FormulaLookup lookup = [](std::string_view name) { return name == "heal_2x" ? 0.5 : 0; };
    // 60 / 1.5 - 6 - 0 = 34, as the lookup answers 0 for other.
    EXPECT_EQ(minieval(" 60 / (1 + heal_2x) - 2*3 - other", lookup), 34);
    // Powers group from the right and bind tighter than the minus: -(2^0.5) * -10.
    EXPECT_EQ(minieval("-2^2^-1 * -1e1", lookup), 10 * std::sqrt(2));
    for (const char* malformed : {"", "1 +", "(1", "1 2", "2x", "$", ".", "1/other"})
        EXPECT_EQ(minieval(malformed, lookup), std::nullopt) << malformed;
    EXPECT_EQ(minieval(std::string(100000, '('), lookup), std::nullopt);
}

} // namespace
} // namespace veldrane
