/*
 * Splits a requirement uid into its prefix, its definition key and its query values; Parameter
 * starts from LookupKey, so both agree on where the key ends.
 */
#include "game/rules/requirements/RequirementUid.h"

#include "base/Strings.h"

namespace veldrane::RequirementUid {

std::string_view Prefix(std::string_view uid) {
    const std::size_t underscore = uid.find('_');
    return uid.substr(0, underscore == uid.npos ? 0 : underscore);
}

std::string_view LookupKey(std::string_view uid) {
    if (!strings::contains(uid, "?"))
        return uid;
    const std::string_view trimmed = strings::trim(uid);
    return trimmed.substr(0, trimmed.find_first_of("/?"));
}

std::optional<std::string> Parameter(std::string_view uid, std::string_view name) {
    const std::string_view trimmed = strings::trim(uid);
    // In "req_heroes_level?level=10" the key takes 16 characters, so the pairs start at 17, after
    // the mark. Without a question mark the key is the whole uid and nothing is left.
    const std::size_t start = trimmed.find_first_not_of('?', LookupKey(trimmed).size());
    if (start == trimmed.npos)
        return std::nullopt;
    std::optional<std::string> value;
    for (const std::string& pair : strings::split(trimmed.substr(start), "&")) {
        const std::vector<std::string> parts = strings::split(pair, "=", strings::EmptyParts::Skip);
        // A pair with an empty value has one part and is ignored; of a repeated name, the last
        // value wins.
        if (parts.size() == 2 && parts[0] == name)
            value = parts[1];
    }
    return value;
}

} // namespace veldrane::RequirementUid
