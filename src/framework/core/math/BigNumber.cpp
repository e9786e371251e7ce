/*
 * Does exact arithmetic on whole numbers kept as a vector of 32-bit limbs, lowest first. Addition,
 * subtraction and multiplication go limb by limb in 64 bits, which leaves room for the carry,
 * while division goes bit by bit. Their results are trimmed, so zero is an empty vector and equal
 * values have equal vectors. Comparison relies on that form, subtraction and division rely on
 * comparison, and `toString` relies on division.
 */
#include "framework/core/math/BigNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veldrane {
namespace {

constexpr int kLimbBits = 32;
constexpr double kLimbBase = 4294967296.0;

} // namespace

BigNumber::BigNumber(double scalar) {
    // The argument order matters: `std::min` returns its first argument for NaN, which then fails
    // `rest >= 1` and gives 0. Capping infinity lets the loop end. 4294967301 becomes the limbs 5
    // and 1.
    double rest = std::floor(std::min(scalar, std::numeric_limits<double>::max()));
    for (; rest >= 1; rest = std::floor(rest / kLimbBase))
        _limbs.push_back(static_cast<std::uint32_t>(std::fmod(rest, kLimbBase)));
}

double BigNumber::toScalar() const {
    long double scalar = 0;
    for (auto digit = _limbs.rbegin(); digit != _limbs.rend(); ++digit)
        scalar = scalar * kLimbBase + *digit;
    return static_cast<double>(scalar);
}

std::string BigNumber::toString() const {
    std::string digits;
    BigNumber rest = *this;
    // Runs at least once, so that zero gives one digit instead of an empty string.
    do {
        const BigNumber tens = rest / 10;
        digits.insert(digits.begin(), static_cast<char>('0' + (rest - tens * 10).limb(0)));
        rest = tens;
    } while (!rest._limbs.empty());
    return digits;
}

BigNumber& BigNumber::operator+=(const BigNumber& other) {
    // One limb more than the longer number, for the last carry: 4294967295 + 1 leaves 0 in the
    // first limb and 1 in the second.
    _limbs.resize(std::max(_limbs.size(), other._limbs.size()) + 1);
    std::uint64_t carry = 0;
    for (std::size_t at = 0; at < _limbs.size(); ++at) {
        carry += limb(at) + other.limb(at);
        _limbs[at] = static_cast<std::uint32_t>(carry);
        carry >>= kLimbBits;
    }
    trim();
    return *this;
}

BigNumber& BigNumber::operator-=(const BigNumber& other) {
    if (*this <= other)
        return *this = {};
    bool borrow = false;
    for (std::size_t at = 0; at < _limbs.size(); ++at) {
        const std::uint64_t taken = other.limb(at) + borrow;
        borrow = limb(at) < taken;
        // The 64-bit difference wraps when it borrows, and its low half is the right limb: 0 - 1
        // stores 4294967295.
        _limbs[at] = static_cast<std::uint32_t>(limb(at) - taken);
    }
    trim();
    return *this;
}

BigNumber operator*(const BigNumber& a, const BigNumber& b) {
    BigNumber product;
    product._limbs.resize(a._limbs.size() + b._limbs.size());
    for (std::size_t i = 0; i < a._limbs.size(); ++i) {
        std::uint64_t carry = 0;
        // Goes one past the end of `b`, where the limb reads as 0, to store the last carry.
        for (std::size_t j = 0; j <= b._limbs.size(); ++j) {
            carry += product.limb(i + j) + a.limb(i) * b.limb(j);
            product._limbs[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= kLimbBits;
        }
    }
    product.trim();
    return product;
}

BigNumber operator/(const BigNumber& a, const BigNumber& b) {
    if (b._limbs.empty())
        return {};
    const BigNumber one = 1;
    BigNumber quotient;
    BigNumber remainder;
    quotient._limbs.resize(a._limbs.size());
    // Long division in binary, from the highest bit. The remainder is below `b` before each step,
    // so after doubling it and adding a bit one subtraction is enough. For 7 / 2 the last three
    // bits give 1, then 3 - 2 = 1 twice, so the quotient is binary 011, or 3.
    for (std::size_t bit = a._limbs.size() * kLimbBits; bit-- > 0;) {
        const std::uint32_t mask = 1u << (bit % kLimbBits);
        remainder += remainder;
        if (a._limbs[bit / kLimbBits] & mask)
            remainder += one;
        if (remainder >= b) {
            remainder -= b;
            quotient._limbs[bit / kLimbBits] |= mask;
        }
    }
    quotient.trim();
    return quotient;
}

std::strong_ordering operator<=>(const BigNumber& a, const BigNumber& b) {
    // Without leading zeros, more limbs mean a larger number.
    if (a._limbs.size() != b._limbs.size())
        return a._limbs.size() <=> b._limbs.size();
    return std::lexicographical_compare_three_way(a._limbs.rbegin(), a._limbs.rend(), b._limbs.rbegin(),
                                                  b._limbs.rend());
}

void BigNumber::trim() {
    while (!_limbs.empty() && _limbs.back() == 0)
        _limbs.pop_back();
}

} // namespace veldrane
