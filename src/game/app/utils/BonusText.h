#pragma once

#include <string>
#include <string_view>

namespace veldrane {

/// A bonus value as text in the unit of the named bonus: empty for a bonus that is not displayed, and, with a warning,
/// for a uid that names none. `invertTime` turns the sign of a time bonus, which decides only its plus form.
std::string localizeBonusByUID(double value, std::string_view uid, bool withPlus = false, bool invertTime = false);
/// By unit: "percent" (a fraction), "fakepercent", "single" and "whole", "time_seconds", "time", "bool" and "none";
/// any other gives empty text.
std::string localizeBonusByUnit(double value, std::string_view unit, bool withPlus = false, bool abbreviate = false);

} // namespace veldrane
