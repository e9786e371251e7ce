#include "framework/core/containers/BitArray.h"

namespace veldrane {

std::string BitArray::FromHexString(std::string_view hexString) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    if (hexString.find_first_not_of(kDigits) != std::string_view::npos)
        return {};
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hexString.size(); at += 2)
        bytes += static_cast<char>(kDigits.find(hexString[at]) * 16 + kDigits.find(hexString[at + 1]));
    return bytes;
}

BitArray& BitArray::set(int index, int value) {
    if (index < 0 || (value != 0 && value != 1))
        return *this;
    const auto byte = static_cast<std::size_t>(index / 8);
    const int bit = index % 8;
    if (_bits.size() <= byte)
        _bits.resize(byte + 1);
    _bits[byte] = static_cast<char>((_bits[byte] & ~(1 << bit)) | (value << bit));
    return *this;
}

int BitArray::get(int index) const {
    const auto byte = static_cast<std::size_t>(index / 8);
    if (index < 0 || byte >= _bits.size())
        return 0;
    return (static_cast<unsigned char>(_bits[byte]) >> (index % 8)) & 1;
}

} // namespace veldrane
