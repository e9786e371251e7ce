#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace veldrane {

/// An exact whole number, zero or more, without an upper bound: for totals that would lose digits as a double.
class BigNumber {
public:
    BigNumber() = default;
    /// Drops the fraction. A negative scalar and NaN count as 0, infinity as the largest double.
    BigNumber(double scalar);

    /// The nearest double.
    double toScalar() const;
    /// Every decimal digit.
    std::string toString() const;

    BigNumber& operator+=(const BigNumber& other);
    /// Stops at 0.
    BigNumber& operator-=(const BigNumber& other);

    friend BigNumber operator+(BigNumber a, const BigNumber& b) { return a += b; }
    friend BigNumber operator-(BigNumber a, const BigNumber& b) { return a -= b; }
    friend BigNumber operator*(const BigNumber& a, const BigNumber& b);
    /// The whole part of the quotient; 0 for a divisor of 0.
    friend BigNumber operator/(const BigNumber& a, const BigNumber& b);
    friend bool operator==(const BigNumber&, const BigNumber&) = default;
    friend std::strong_ordering operator<=>(const BigNumber& a, const BigNumber& b);

private:
    std::uint64_t limb(std::size_t index) const { return index < _limbs.size() ? _limbs[index] : 0; }
    void trim();

    /// Base 2^32, least significant first, without leading zeros.
    std::vector<std::uint32_t> _limbs;
};

} // namespace veldrane
