/*
 * Checks texts against bounds on their length and characters, and brings those that break them
 * into shape. keeps only answers whether a text fits; bounded hands a fitting text back unchanged
 * and otherwise follows the bound's overflow: it refuses, takes the fallback or cuts. Both rest on
 * the same table of allowed characters, while nameKey stands apart and folds case for comparing
 * names.
 */
#include "sandbox/rules/TextBounds.h"

#include "base/Utf8.h"
#include "sandbox/game/Rules.h"

#include <algorithm>

namespace veldrane::sandbox::TextBounds {

namespace {

constexpr Bound kAll[] = {
    kAllianceName, kAllianceTag,  kAllianceDescription, kAllianceLanguage,  kAllianceWelcome, kGroupName,
    kGroupTag,     kGroupMotto,   kGroupDescription,    kBattleMarkComment, kProfileComment,  kMailSubject,
    kMailBody,     kBookmarkName, kRulerName,           kRuinName,          kChatReportBody};

bool isAsciiLetterOrDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Covers the ASCII controls, DEL with the block up to U+009F, and the line and paragraph
// separators U+2028 and U+2029, which would break a single line.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

/// Whether the character may stand in a text of these letters, wherever it stands.
bool allowed(Letters letters, char32_t c) {
    switch (letters) {
    case Letters::Lines: return !isControl(c) || c == '\n' || c == '\t';
    case Letters::Line:
    case Letters::Title: return !isControl(c);
    case Letters::Name: return isAsciiLetterOrDigit(c) || c == ' ';
    case Letters::Tag: return isAsciiLetterOrDigit(c);
    case Letters::Code: return isAsciiLetterOrDigit(c) || c == '-' || c == '_';
    }
    return false;
}

/// A name's blanks stand singly between its words, and neither a name nor a title begins or ends with one.
bool wellSpaced(Letters letters, std::string_view text) {
    // An empty text passes, as it has no ends to look at; whether it may be empty is up to the
    // bound's shortest length.
    if ((letters != Letters::Name && letters != Letters::Title) || text.empty())
        return true;
    return text.front() != ' ' && text.back() != ' ' &&
           (letters != Letters::Name || text.find("  ") == std::string_view::npos);
}

bool lettersKept(Letters letters, std::string_view text) {
    for (std::string_view rest = text; !rest.empty();)
        if (!allowed(letters, utf8::next(rest)))
            return false;
    return wellSpaced(letters, text);
}

/// The text without the characters that it may not hold; what is not UTF-8 is taken as U+FFFD.
std::string withoutStrayLetters(Letters letters, std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::string_view rest = text; !rest.empty();)
        if (const char32_t c = utf8::next(rest); allowed(letters, c))
            kept += utf8::encode(c);
    return kept;
}

} // namespace

std::span<const Bound> all() {
    return kAll;
}

bool keeps(const Bound& bound, std::string_view text) {
    // Comes first, so that length and characters are only worked out for valid UTF-8.
    if (!utf8::isValid(text))
        return false;
    const std::size_t length = utf8::length(text);
    return length >= bound.shortest && length <= bound.longest && lettersKept(bound.letters, text);
}

std::string bounded(const Bound& bound, std::string_view text) {
    if (keeps(bound, text))
        return std::string(text);
    switch (bound.overflow) {
    case Overflow::Refuse: throw Refusal(std::string(bound.error));
    case Overflow::Fallback: return std::string(bound.fallback);
    case Overflow::Cut: break;
    }
    // Stray characters go before the cut, so they do not use up the length. What remains may have
    // become too short, hence the check after it.
    std::string cut = utf8::substr(withoutStrayLetters(bound.letters, text), 0, bound.longest);
    require(utf8::length(cut) >= bound.shortest, std::string(bound.error));
    return cut;
}

std::string nameKey(std::string_view text) {
    std::string key(text);
    // tolower is undefined for negative values, so each byte is taken as unsigned char. "Iron
    // Keep" becomes "iron keep".
    std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

} // namespace veldrane::sandbox::TextBounds
