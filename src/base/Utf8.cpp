/*
 * Reads and writes UTF-8 one code point at a time through utf8proc, and builds counting, cutting
 * and case mapping on that. Text is walked as a shrinking view: next() takes a character off its
 * front and the callers loop while something is left. Mapped text is written back through
 * encode().
 */
#include "base/Utf8.h"

#include <utf8proc.h>

namespace veldrane::utf8 {

namespace {

/// The length of the first character, or a negative number when it is malformed.
utf8proc_ssize_t decodeFirst(std::string_view text, utf8proc_int32_t& codePoint) {
    return utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                            static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
}

std::string mapCodePoints(std::string_view text, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    std::string result;
    while (!text.empty())
        result += encode(static_cast<char32_t>(map(static_cast<utf8proc_int32_t>(next(text)))));
    return result;
}

std::string_view skip(std::string_view text, std::size_t count) {
    for (; count > 0 && !text.empty(); --count)
        next(text);
    return text;
}

} // namespace

char32_t next(std::string_view& text) {
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t size = decodeFirst(text, codePoint);
    // Moves on by at least one byte, so a loop over malformed text still ends.
    text.remove_prefix(size > 0 ? static_cast<std::size_t>(size) : 1);
    return size > 0 ? static_cast<char32_t>(codePoint) : kReplacement;
}

std::string encode(char32_t codePoint) {
    // The range test comes first because the cast would turn values from 0x80000000 up negative.
    // Surrogates such as 0xD800 fail the second test.
    if (codePoint > 0x10FFFF || !utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codePoint)))
        codePoint = kReplacement;
    utf8proc_uint8_t bytes[4];
    return {bytes, bytes + utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes)};
}

bool isValid(std::string_view text) {
    while (!text.empty()) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t size = decodeFirst(text, codePoint);
        if (size <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(size));
    }
    return true;
}

std::string sanitize(std::string_view text) {
    return isValid(text) ? std::string(text) : mapCodePoints(text, [](utf8proc_int32_t same) { return same; });
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (; !text.empty(); ++count)
        next(text);
    return count;
}

std::string substr(std::string_view text, std::size_t first, std::size_t count) {
    text = skip(text, first);
    // What skip() leaves is the tail, so the difference is the byte length wanted. For "héllo", 1
    // and 2, 5 bytes less 2 give the 3 bytes of "él".
    return std::string(text.substr(0, text.size() - skip(text, count).size()));
}

std::string ellipse(std::string_view text, std::size_t limit) {
    if (length(text) <= limit)
        return std::string(text);
    // Below a limit of 3 the dots are cut too, so the subtraction can't wrap: limit 2 gives "..",
    // and limit 5 turns "abcdefgh" into "ab...".
    const std::string dots = substr("...", 0, limit);
    return substr(text, 0, limit - dots.size()) + dots;
}

std::string lower(std::string_view text) {
    return mapCodePoints(text, utf8proc_tolower);
}

std::string upper(std::string_view text) {
    return mapCodePoints(text, utf8proc_toupper);
}

} // namespace veldrane::utf8
