/*
 * Splits the text on commas and each piece on the delimiter, then trims the name and the value
 * before storing them.
 */
#include "game/app/NameValueList.h"

#include "base/Strings.h"

namespace veldrane {

std::map<std::string, std::string> loadMap(std::string_view text, std::string_view delimiter) {
    std::map<std::string, std::string> result;
    for (const std::string& piece : strings::split(text, ",")) {
        const std::vector<std::string> fields = strings::split(piece, delimiter);
        if (fields.size() < 2)
            continue;
        // Fields past the second are ignored: "a:1:2" gives "1" for "a".
        const std::string_view name = strings::trim(fields[0]), value = strings::trim(fields[1]);
        if (!name.empty() && !value.empty())
            result[std::string(name)] = value;
    }
    return result;
}

} // namespace veldrane
