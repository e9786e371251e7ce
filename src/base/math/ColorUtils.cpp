/*
 * Converts colours between texts, packed integers and channel values. The two text parsers read
 * every channel with parseChannel, which throws on a malformed word, and pass the numbers to
 * channelsToHex, where all hex output is written. The numeric conversions only multiply and leave
 * fractions in place, so precision is lost only when a text is made.
 */
#include "base/math/ColorUtils.h"

#include "base/Errors.h"

#include <algorithm>
#include <charconv>
#include <fmt/core.h>

namespace veldrane::ColorUtils {
namespace {

constexpr double kPerByte = 1.0 / 255;

std::string channelsToHex(std::initializer_list<double> channels) {
    std::string text = "#";
    for (const double channel : channels) {
        // Digits cannot spell a negative channel.
        const double representable = channel > 0 ? std::min(channel, double{UINT32_MAX}) : 0;
        // The cast drops the fraction, so 127.9 gives "7f". The limit above matters because
        // converting a double too large for uint32_t is undefined. Two digits are a minimum width:
        // 256 prints as "100".
        text += fmt::format("{:02x}", static_cast<std::uint32_t>(representable));
    }
    return text;
}

/// Reads the whole of `word`, which was taken from the colour text `source`.
template <class Number, class... Base>
Number parseChannel(std::string_view word, std::string_view source, Base... base) {
    Number number{};
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, number, base...);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
    // end check rejects it. An empty word fails through ec, which is how a missing channel is
    // reported.
    if (result.ec != std::errc() || result.ptr != end)
        throw ScriptError(fmt::format("'{}' is not a colour", source));
    return number;
}

} // namespace

std::string colorPropertyToRGBA(std::string_view property) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    std::string words(property);
    std::erase(words, ',');
    std::string_view rest = words;
    const auto next = [&] {
        // With only blanks left the search gives npos; the minimum turns that into the remaining
        // length, as removing more than that is undefined. The word is then empty and parseChannel
        // throws.
        rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
        const std::string_view word = rest.substr(0, rest.find_first_of(kBlanks));
        rest.remove_prefix(word.size());
        return parseChannel<double>(word, property);
    };
    // A braced list is evaluated from left to right, so the calls read the words in order. Text
    // after the fourth word is ignored.
    return channelsToHex({next(), next(), next(), next()});
}

std::string colorHexToRGBA(std::string_view hex) {
    const auto channelAt = [&](std::size_t offset) -> double {
        // substr throws std::out_of_range for an offset past the end. Limiting the offset yields
        // an empty word instead, and so a ScriptError.
        return parseChannel<unsigned>(hex.substr(std::min(offset, hex.size()), 2), hex, 16);
    };
    return channelsToHex({channelAt(0), channelAt(2), channelAt(4), hex.size() == 8 ? channelAt(6) : 255});
}

std::string colorToRMLString(const ColorB& color) {
    return channelsToHex({color.r, color.g, color.b});
}

std::string uintToRMLString_RGB(std::uint32_t rgb) {
    return colorToRMLString(uintToColorB_RGB(rgb));
}

ColorB blendColorB(const ColorB& base, const ColorB& factor) {
    return {base.r * factor.r * kPerByte, base.g * factor.g * kPerByte, base.b * factor.b * kPerByte,
            base.a * factor.a * kPerByte};
}

ColorB colorFToB(const ColorF& color) {
    return {color.r * 255, color.g * 255, color.b * 255, color.a * 255};
}

ColorF colorBToF(const ColorB& color) {
    return {color.r * kPerByte, color.g * kPerByte, color.b * kPerByte, color.a * kPerByte};
}

} // namespace veldrane::ColorUtils
