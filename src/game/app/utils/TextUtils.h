#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

/// The text side of the shared UI utilities: words, ages and times, safe conversions and the language override.
namespace veldrane {

/// Absent and false are false; everything else, 0 and "" too, is true.
inline bool safebool(const Value& value) {
    return value.truthy();
}

/// Each whitespace-separated word localised, with the values stored under that word, joined by single spaces.
std::string localizeMultipleKeys(std::string_view text, const Value& valuesByWord = {});
/// The age of a time stamp in words: days under a month, months and days under a year, else years and months.
std::string ageSince(const Value& timestamp, const Value& currentTime = {});
/// The time since something in its largest unit, from seconds to days.
std::string timeSinceBySeconds(double seconds);

/// The game's language option, which empty text leaves to the device. Absent when the option store refuses it.
std::optional<bool> overrideLanguage(std::string_view language);
/// Absent when the device lets no application choose its language, or none was chosen.
std::optional<std::string> getOverriddenLanguage();
std::optional<bool> restoreSystemLanguage();

namespace Utils {

/// An amount as lists of contents show it, by the kind of what it counts: a currency's in the short form from a
/// million on (always, with `abbreviate`), anything else whole with thousands separators.
std::string comma_format_with_type(double amount, bool abbreviate, std::string_view uid);

} // namespace Utils

namespace GameUtils {

/// Every run of letters, digits and underscores that is a text key is replaced by its text.
std::string localizeSubstring(std::string_view text);
/// Empty text for a value that reads as 0, else the value's own text.
std::string strNonZeroNumberOrEmpty(const Value& value);
/// "(tag) name", or the name alone without a tag.
std::string getFullEmpireName(std::string_view empireName, std::string_view allianceTag = {});

} // namespace GameUtils

} // namespace veldrane
