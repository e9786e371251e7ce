/*
 * Splits, encodes and decodes URLs, and strips web addresses from text. The parsers consume a
 * string_view from the front with take and skip, which shorten the view they are given. parseURL
 * leaves the query pairs raw, whereas split_components decodes their values. censor runs several
 * passes in a fixed order, each working on the result of the one before.
 */
#include "framework/core/format/URLUtils.h"

#include "base/Strings.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>

namespace veldrane::URLUtils {
namespace {

constexpr auto npos = std::string_view::npos;

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlphanumeric(char c) {
    return isLetter(c) || (c >= '0' && c <= '9');
}

bool isWordCharacter(char c) {
    return isAlphanumeric(c) || c == '-' || c == '_';
}

std::size_t runLength(std::string_view text, bool (*belongs)(char)) {
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), belongs) - text.begin());
}

/// Cuts off and returns the text's beginning, up to `end` or all of it.
std::string take(std::string_view& text, std::size_t end) {
    // `end` may be npos, as substr clamps it. The prefix is removed by the size actually taken,
    // since removing more than the view holds is undefined.
    const std::string_view taken = text.substr(0, end);
    text.remove_prefix(taken.size());
    return std::string(taken);
}

/// Consumes a lower-case prefix, written in either case.
bool skip(std::string_view& text, std::string_view prefix) {
    // Only letters are folded to lower case; setting that bit on other characters would make the
    // control character 0x1A match ':'.
    const auto same = [](char wanted, char c) { return wanted == (isLetter(c) ? c | 0x20 : c); };
    if (text.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), text.begin(), same))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

Parameters splitPairs(std::string_view text) {
    Parameters pairs;
    for (; !text.empty(); skip(text, "&")) {
        const std::string item = take(text, text.find('&'));
        const std::size_t equals = item.find('=');
        // Pairs without a key or a value are dropped, and a later duplicate wins: "a=1&b=&a=2"
        // leaves only a=2. Further equals signs belong to the value.
        if (equals != npos && equals > 0 && equals + 1 < item.size())
            pairs[item.substr(0, equals)] = item.substr(equals + 1);
    }
    return pairs;
}

std::optional<char> escapedByte(std::string_view text) {
    unsigned char byte = 0;
    // Both hex digits must be consumed, so "%4G" is refused and decode then copies its percent
    // sign as it stands.
    if (text.size() < 3 || text[0] != '%' || std::from_chars(&text[1], &text[2] + 1, byte, 16).ptr != &text[2] + 1)
        return std::nullopt;
    return static_cast<char>(byte);
}

std::string withoutSchemes(std::string_view text, std::string_view separator) {
    std::string kept;
    while (!text.empty()) {
        // Matching runs on a copy, so a failed attempt leaves `text` where it was and only one
        // character is moved to the output.
        std::string_view rest = text;
        const bool isHttp = skip(rest, "http");
        while (isHttp && skip(rest, "s")) {
        }
        if (isHttp && skip(rest, separator))
            text = rest;
        else
            kept += take(text, 1);
    }
    return kept;
}

enum class Ending { OnePart, TwoPart };

/// Drops a dot and a whole run of letters of an allowed length from the end of the text.
bool dropLabel(std::string_view& text, std::size_t mostLetters) {
    std::size_t letters = 0;
    // Counts one letter past the limit on purpose, so that a longer run is noticed and refused
    // instead of being cut in the middle.
    while (letters < text.size() && letters <= mostLetters && isLetter(text[text.size() - 1 - letters]))
        ++letters;
    if (letters < 2 || letters > mostLetters || !text.substr(0, text.size() - letters).ends_with('.'))
        return false;
    text.remove_suffix(letters + 1);
    return true;
}

void eraseFinalDomain(std::string& text, Ending ending) {
    std::string_view rest = text;
    if ((ending == Ending::TwoPart && !dropLabel(rest, 2)) || !dropLabel(rest, 4))
        return;
    // Without a word before the dot there is no domain, and a lone ".com" stays.
    if (rest.empty() || !isWordCharacter(rest.back()))
        return;
    while (!rest.empty() && isWordCharacter(rest.back()))
        rest.remove_suffix(1);
    text.resize(rest.size());
}

/// Looks at the output, not the input, so that a domain which a removal brings together goes as well.
std::string withoutInnerDomains(std::string_view text, Ending ending) {
    std::string kept;
    for (const char c : text) {
        // A label is complete only when a non-letter follows. Checking at letters too would cut
        // "example.community" as soon as "example.co" had been copied.
        if (!isLetter(c))
            eraseFinalDomain(kept, ending);
        kept += c;
    }
    return kept;
}

} // namespace

ParsedURL parseURL(std::string_view url) {
    ParsedURL parsed;
    std::string_view rest = strings::trim(url);
    // Without "://" after the first run there is no scheme, so "example.com/x" starts directly
    // with its host.
    if (const std::size_t length = runLength(rest, isAlphanumeric); length > 0 && rest.substr(length, 3) == "://") {
        parsed.scheme = take(rest, length + 1);
        skip(rest, "//");
    }
    if (rest.empty() || rest.front() == '/' || rest.front() == '?')
        return parsed;

    parsed.host = take(rest, rest.find_first_of("/?"));
    parsed.path = take(rest, rest.find('?'));
    // Drops all leading question marks. If nothing follows them, or there were none, the query is
    // present but empty.
    take(rest, rest.find_first_not_of('?'));
    parsed.query = rest;
    parsed.query_parts = splitPairs(rest);
    return parsed;
}

std::string encode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (isWordCharacter(c) || c == '.')
            encoded += c;
        else if (c == ' ')
            encoded += '+';
        else if (c == '\n')
            encoded += "%0D%0A";
        else
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return encoded;
}

std::string decode(std::string_view text) {
    std::string decoded;
    while (!text.empty()) {
        const std::optional<char> escaped = escapedByte(text);
        // An escaped byte is taken as it is, so "%2B" stays a plus sign while a bare '+' becomes a
        // space.
        const char c = escaped.value_or(text.front() == '+' ? ' ' : text.front());
        text.remove_prefix(escaped ? 3 : 1);
        // Undoes the "%0D%0A" that encode writes for a line feed.
        if (c == '\n' && decoded.ends_with('\r'))
            decoded.pop_back();
        decoded += c;
    }
    return decoded;
}

Parameters split_components(std::string_view text) {
    // Split before decoding, so that "a=x%26y" yields the value "x&y" instead of breaking at the
    // ampersand.
    Parameters components = splitPairs(text);
    for (auto& [key, value] : components)
        value = decode(value);
    return components;
}

std::string censor(std::string_view text) {
    std::string rest = withoutSchemes(withoutSchemes(text, "://www."), "://");
    // Two-part endings go first: taking "example.co.uk" as one-part would remove only "co.uk" and
    // leave "example.". The end of the text is handled here because withoutInnerDomains acts only
    // when a non-letter follows.
    eraseFinalDomain(rest, Ending::TwoPart);
    eraseFinalDomain(rest, Ending::OnePart);
    return withoutInnerDomains(withoutInnerDomains(rest, Ending::TwoPart), Ending::OnePart);
}

} // namespace veldrane::URLUtils
