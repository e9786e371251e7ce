#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace veldrane {

/// Bit flags of any length in a byte string, the least significant bit of each byte first.
class BitArray {
public:
    explicit BitArray(std::string bits = {}) : _bits(std::move(bits)) {}

    /// The bytes that upper-case hexadecimal text stands for; none when it holds any other character.
    static std::string FromHexString(std::string_view hexString);

    /// A value other than 0 or 1, or a negative index, changes nothing.
    BitArray& set(int index, int value);
    /// 0 or 1; 0 outside the string.
    int get(int index) const;
    const std::string& getBinStr() const { return _bits; }

private:
    std::string _bits;
};

} // namespace veldrane
