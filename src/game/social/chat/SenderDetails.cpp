/*
 * Packs a sender's details into one text separated by slashes and reads them back by part name.
 * The text holds no names: a part is found only by its position, so GetResourceParts fixes the
 * layout for both writing and reading. Values are escaped when joined and unescaped after the
 * split. The remaining functions interpret single parts, such as the title list, the ruler icons
 * and numbers.
 */
#include "game/social/chat/SenderDetails.h"

#include "game/city/Empire.h"
#include "game/social/chat/ChatConstants.h"

#include <array>

namespace veldrane::SenderDetails {

namespace {

constexpr char kSeparator = '/';
constexpr char kEscape = '%';

// The escape character is escaped as well as the separator; otherwise a value that really contains
// "%2F" would come back as a slash. "a/b%" becomes "a%2Fb%25".
std::string escapePart(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        if (c == kSeparator)
            escaped += "%2F";
        else if (c == kEscape)
            escaped += "%25";
        else
            escaped += c;
    }
    return escaped;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string unescapePart(std::string_view value) {
    std::string plain;
    plain.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Only a percent sign followed by two hex digits is decoded: "%2F" gives 2 * 16 + 15 = 47,
        // the slash. Any other percent sign stays as it is. Decoded characters are not looked at
        // again, so "%252F" gives "%2F" and not a slash.
        if (value[i] == kEscape && i + 2 < value.size()) {
            const int high = hexDigit(value[i + 1]);
            const int low = hexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                plain += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        plain += value[i];
    }
    return plain;
}

// A bool is written through toString; any value whose text is empty takes the fallback.
std::string textOr(const Value& value, std::string_view fallback) {
    // A table or the like from the server is no part of a resource: its internal form would show in the chat.
    const std::string text = value.isBool() ? value.toString() : value.text();
    return text.empty() ? std::string(fallback) : text;
}

// Gives 0 while there is no current empire, as ownIsolation does.
int ownHomeProvince() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->home_province_id() : 0;
}

int ownIsolation() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->isolation_id() : 0;
}

} // namespace

const std::vector<std::string_view>& GetResourceParts() {
    // The order is the format. Moving or inserting a name shifts the parts after it, and
    // CreateResourceForMember must then list its values in the same new order.
    static const std::vector<std::string_view> parts = {
        ChatConstants::CHAT_RESOURCE_NAME,
        ChatConstants::CHAT_RESOURCE_CHATID,
        ChatConstants::CHAT_RESOURCE_ACCOUNT,
        ChatConstants::CHAT_RESOURCE_IMAGE,
        UlvChatConstants::CHAT_RESOURCE_VIP,
        UlvChatConstants::CHAT_RESOURCE_ALLIANCE,
        UlvChatConstants::CHAT_RESOURCE_TITLE,
        UlvChatConstants::CHAT_RESOURCE_KING,
        UlvChatConstants::CHAT_RESOURCE_PROVINCE_ID,
        UlvChatConstants::CHAT_RESOURCE_SPECIAL_FRAME,
        UlvChatConstants::CHAT_TOURNAMENT_TITLE,
        UlvChatConstants::ADORNMENT,
        UlvChatConstants::CHAT_RESOURCE_ISOLATION_ID,
        UlvChatConstants::CHAT_RESOURCE_ICONS,
    };
    return parts;
}

const std::map<std::string_view, std::size_t>& GetKeyedResourceParts() {
    // Built once from the list above, so positions cannot drift from it. The keys are views of the
    // part names and do not own their text.
    static const std::map<std::string_view, std::size_t> keyed = [] {
        std::map<std::string_view, std::size_t> positions;
        const std::vector<std::string_view>& parts = GetResourceParts();
        for (std::size_t i = 0; i < parts.size(); ++i)
            positions.emplace(parts[i], i);
        return positions;
    }();
    return keyed;
}

std::optional<std::size_t> GetKeyedResourcePart(std::string_view part) {
    const auto& keyed = GetKeyedResourceParts();
    const auto found = keyed.find(part);
    return found == keyed.end() ? std::nullopt : std::optional<std::size_t>(found->second);
}

// The number of values is not checked against the parts; with too few, the later parts read as
// nothing. An empty value still takes its place: "a", "" and "c" give "a//c".
std::string CreateResource(const std::vector<std::string>& values) {
    std::string resource;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            resource += kSeparator;
        resource += escapePart(values[i]);
    }
    return resource;
}

std::optional<std::string> ReadPart(std::string_view resource, std::string_view part) {
    const std::optional<std::size_t> wanted = GetKeyedResourcePart(part);
    // The system sender's text is not made of parts, so it is turned away before the split.
    if (!wanted || resource.empty() || resource == ChatConstants::CHAT_SYSTEM_RESOURCE)
        return std::nullopt;
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = resource.find(kSeparator, start);
        // Unescaping comes after the cut, so an escaped slash cannot be taken for a separator. In
        // "a//c" position 1 gives an empty text, position 2 gives "c", and position 3 gives
        // nothing.
        if (index == *wanted)
            return unescapePart(resource.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return std::nullopt;
        start = end + 1;
        ++index;
    }
}

std::string CreateResourceForMember(const Value& member) {
    const Value icons = member["ownership_icons"_k];
    // The values follow GetResourceParts one for one. The fixed "0" fills the place of
    // CHAT_RESOURCE_SPECIAL_FRAME, for which the member's value is not consulted.
    return CreateResource({
        member["name"_k].text(),
        textOr(member["game_id"_k], ""),
        textOr(member["qd_id"_k], ""),
        textOr(member["image_index"_k], ""),
        textOr(member["vip"_k], "0"),
        textOr(member["clan_tag"_k], "0"),
        textOr(member["title_id"_k], "0"),
        textOr(member["isKing"_k], "0"),
        textOr(member["province_id"_k], std::to_string(ownHomeProvince())),
        "0",
        textOr(member["tournament_title_id"_k], "0"),
        textOr(member["adornment_index"_k], "0"),
        textOr(member["isolation_id"_k], std::to_string(ownIsolation())),
        icons.isText() && !icons.text().empty() ? icons.text() : std::string("0"),
    });
}

int CountTitleEntries(std::string_view value) {
    if (value.empty() || value == "0")
        return 0;
    // One more than the number of bars, so "5|" counts as 2, which matches what ParseTitles
    // returns.
    int count = 1;
    for (const char c : value)
        count += c == '|' ? 1 : 0;
    return count;
}

std::vector<Title> ParseTitles(std::string_view value, int fallbackProvince) {
    std::vector<Title> titles;
    if (value.empty() || value == "0")
        return titles;
    std::size_t start = 0;
    // The bound includes the size itself, so a trailing bar still yields its last, empty entry.
    // After the last entry, start lies past the size and the loop ends.
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find('|', start), value.size());
        const std::string_view entry = value.substr(start, end - start);
        const std::size_t colon = entry.find(':');
        const std::string_view id = entry.substr(0, colon);
        Title title{.title_id = Value(id).integer(), .province_id = fallbackProvince};
        // With fallback province 3, "5:12|7" gives title 5 in province 12 and title 7 in province
        // 3. Anything after a second colon in an entry is ignored.
        if (colon != std::string_view::npos) {
            const std::string_view rest = entry.substr(colon + 1);
            title.province_id = Value(rest.substr(0, rest.find(':'))).integer();
        }
        titles.push_back(title);
        start = end + 1;
    }
    return titles;
}

// Repeated letters collapse in the set, and other characters are skipped, including the default
// "0" and lower-case letters.
std::set<RulerIcon> ParseIcons(std::string_view value) {
    std::set<RulerIcon> icons;
    for (const char c : value) {
        if (c == 'K')
            icons.insert(RulerIcon::King);
        else if (c == 'C')
            icons.insert(RulerIcon::Conqueror);
        else if (c == 'E')
            icons.insert(RulerIcon::Emperor);
        else if (c == 'D')
            icons.insert(RulerIcon::Duke);
    }
    return icons;
}

std::optional<double> NumberOf(const std::optional<std::string>& value) {
    // An empty part counts as no number and is not passed on for conversion.
    if (!value || value->empty())
        return std::nullopt;
    return Value(*value).optionalNumber();
}

} // namespace veldrane::SenderDetails
