/*
 * Turns numbers, times and keys into text for display and reads or changes the language option.
 * Spans of time choose their key by size and hand the rounded counts to localize as named values.
 * Both functions that change the language go through one helper, which saves right after a
 * successful change.
 */
#include "game/app/utils/TextUtils.h"

#include "base/Numbers.h"
#include "base/Printf.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/GameSettings.h"
#include "platform/app/Clock.h"
#include "platform/device/Device.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace veldrane {
namespace {

// Averages in seconds, with 30.4 days to a month and 365.25 to a year, so ages do not follow the
// calendar.
constexpr double kDay = 86400;
constexpr double kMonth = 30.4 * kDay;
constexpr double kYear = 365.25 * kDay;

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::optional<bool> setLanguageOption(std::string_view language) {
    // A refused option is not saved and gives an empty optional; otherwise the result is true.
    if (!GameSettings::SetOption("language"_k, std::string(language)))
        return std::nullopt;
    GameSettings::SaveToLocal();
    return true;
}

} // namespace

std::string localizeMultipleKeys(std::string_view text, const Value& valuesByWord) {
    std::vector<std::string> words;
    while (!text.empty()) {
        // Each word is both the key to localize and the key to its own values. Runs of blanks
        // shrink to one space; at trailing blanks start equals end and the empty word is skipped.
        const auto start = std::find_if_not(text.begin(), text.end(), isBlank);
        const auto end = std::find_if(start, text.end(), isBlank);
        const std::string_view word(start, end);
        if (!word.empty())
            words.push_back(localize(word, valuesByWord[Key(word)]));
        text.remove_prefix(static_cast<std::size_t>(end - text.begin()));
    }
    return std::string(strings::trim(strings::join(words, " ")));
}

std::string ageSince(const Value& timestamp, const Value& currentTime) {
    if (!timestamp.isNumber() && !parseNumber(timestamp.text()))
        return localize("blank_string");
    // A current time that cannot be read as a number gives way to the wall clock.
    const double now = currentTime.isNumber() || parseNumber(currentTime.text())
                           ? currentTime.number()
                           : platform::Clock::GetInstance().getWallTime();
    const double elapsed = now - timestamp.number();
    const double days = std::round(elapsed / kDay), months = std::round(elapsed / kMonth),
                 years = std::round(elapsed / kYear);
    if (elapsed < kMonth)
        return localize("age_days", {{"day", days}});
    if (elapsed < kYear) {
        // The rest is measured from the rounded months and can be negative. 45 days round to 1
        // month and leave 14.6, shown as 15 days; 50 days round to 2 months and leave -10.8, so
        // only the months are shown.
        const double leftDays = std::round((elapsed - months * kMonth) / kDay);
        if (leftDays < 1)
            return localize("age_months_only", {{"month", months}});
        return localize("age_months", {{"month", months}, {"day", leftDays}});
    }
    // Likewise 400 days make 1 year and leave 34.75 days, which round to 1 month.
    const double leftMonths = std::round((elapsed - years * kYear) / kMonth);
    if (leftMonths < 1)
        return localize("age_years_only", {{"year", years}});
    return localize("age_years", {{"year", years}, {"month", leftMonths}});
}

std::string timeSinceBySeconds(double seconds) {
    seconds = std::max(seconds, 0.0);
    if (seconds < 60)
        return localize("profilecomments_timestamp_sec", {{"number", std::floor(seconds)}});
    if (seconds < 3600)
        return localize("profilecomments_timestamp_mins", {{"number", std::floor(seconds / 60)}});
    if (seconds < kDay)
        return localize("profilecomments_timestamp_hrs", {{"number", std::floor(seconds / 3600)}});
    return localize("profilecomments_timestamp_days", {{"number", comma_format(std::floor(seconds / kDay))}});
}

std::optional<bool> overrideLanguage(std::string_view language) {
    return setLanguageOption(language);
}

std::optional<std::string> getOverriddenLanguage() {
    // The device's description is asked first: if it names no override, the stored option is not
    // consulted.
    if (platform::Device::GetInstance().description().overrideLanguage.empty())
        return std::nullopt;
    const std::string chosen = GameSettings::GetOption("language"_k).text();
    return chosen.empty() ? std::nullopt : std::optional(chosen);
}

std::optional<bool> restoreSystemLanguage() {
    return setLanguageOption("");
}

namespace GameUtils {

std::string localizeSubstring(std::string_view text) {
    std::string result;
    for (std::size_t index = 0; index < text.size();) {
        // In "hp_bonus: 5" the runs "hp_bonus" and "5" are looked up, while the colon and the
        // space are copied.
        if (!isWordCharacter(text[index])) {
            result += text[index++];
            continue;
        }
        const std::size_t start = index;
        while (index < text.size() && isWordCharacter(text[index]))
            ++index;
        // A run that is no key comes back unchanged.
        result += localize(text.substr(start, index - start));
    }
    return result;
}

std::string strNonZeroNumberOrEmpty(const Value& value) {
    // Zero is judged by the number, but what comes back is the value's own text.
    return value.number() == 0 ? std::string() : value.text();
}

std::string getFullEmpireName(std::string_view empireName, std::string_view allianceTag) {
    return allianceTag.empty() ? std::string(empireName) : formatText("(%s) %s", allianceTag, empireName);
}

} // namespace GameUtils

namespace Utils {

std::string comma_format_with_type(double amount, bool abbreviate, std::string_view uid) {
    constexpr double kShortFrom = 1'000'000;
    const bool currency = uid.starts_with("cur_");
    // Only currencies are shortened, and from a million up or down even without abbreviate; for
    // other uids the flag has no effect.
    if (currency && (abbreviate || std::abs(amount) >= kShortFrom))
        return NumberFormatter::abbreviateNum(amount);
    return comma_format(amount);
}

} // namespace Utils

} // namespace veldrane
