#pragma once

#include <string_view>

namespace veldrane {

class Unit;

namespace ConvertPopup {

/// "troop_convert_popup.rml": troops of a lower tier of the unit's kind become that unit, for what training it costs
/// and takes beyond them; while an upgrade runs it shows how long is left.
inline constexpr std::string_view kDocument = "troop_convert_popup.rml";

/// The unit of the same kind and a lower tier whose troops the city holds, the highest of them; none when it holds
/// none.
const Unit* SourceFor(const Unit& target);

void Register();

} // namespace ConvertPopup

} // namespace veldrane
