#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Element ids that exist only at run time, named by a lookup and its literal arguments: `GetFirstSpeedUpButtonId()`.
namespace veldrane::TutorialGetElementHelper {

/// A function part without parentheses, then one pair of parentheses at the end with none inside.
bool IsExpression(std::string_view name);
/// The element id; absent when the name is no known lookup or its arguments are not literals.
std::optional<std::string> Resolve(std::string_view name);

std::string GetHelpButtonId(const std::optional<std::string>& type = std::nullopt);
std::string GetFirstSpeedUpButtonId(const std::optional<std::string>& type = std::nullopt);
std::string GetSpeedUpButtonId(const std::string& uid, const std::string& type);
std::string GetSpeedDungeonId(const std::string& uid);
/// The timer bar's button of the timer with that key, a building's being "city.slot"; empty while the bar has none.
std::string GetTimerButtonIdByKey(std::string_view type, const std::string& key);

} // namespace veldrane::TutorialGetElementHelper
