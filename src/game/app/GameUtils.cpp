/*
 * Formats currency amounts with a threshold from the sheets, and parses colour text strictly,
 * giving no colour rather than a partial one.
 */
#include "game/app/GameUtils.h"

#include "base/Numbers.h"
#include "base/Strings.h"

#include <charconv>

namespace veldrane::GameUtils {

std::string FormatCurrency(double amount) {
    const std::string level = SheetConstants::Get("MISC", "CURRENCY_ABBREVIATION_LEVEL", "1000000");
    return NumberFormatter::abbreviateNum(amount, parseNumber(level));
}

std::optional<ColorB> LoadStringToColorB(std::string_view text) {
    std::vector<double> channels;
    for (const std::string& part : strings::split(text, ",")) {
        const std::string_view digits = strings::trim(part);
        const char* const end = digits.data() + digits.size();
        std::uint8_t channel = 0;
        // Parsing into 8 bits makes "256" fail as out of range, and the end check rejects trailing
        // characters, as in "12a". An empty part fails too.
        if (const auto [last, error] = std::from_chars(digits.data(), end, channel);
            error != std::errc() || last != end)
            return {};
        channels.push_back(channel);
    }
    // Exactly four are needed: "255, 0, 0" gives nothing, as alpha has no default.
    if (channels.size() != 4)
        return {};
    return ColorB(channels[0], channels[1], channels[2], channels[3]);
}

} // namespace veldrane::GameUtils
