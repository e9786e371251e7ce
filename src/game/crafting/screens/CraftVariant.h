#pragma once

#include "base/Markup.h"

#include <string>
#include <vector>

namespace veldrane::CraftVariant {

inline constexpr std::string_view EMPTY_SLOT_IMG_SRC = "empty_slot.png";
inline constexpr std::string_view GEM_BG_IMG = "empty_slot.png";

/// A row of sub-tab buttons, the first selected. `idFormat` takes the key in its one `{}`; `onClick` names the
/// function that a tap calls with the key.
Markup constructSubtabRml(const std::vector<std::string>& tabOrder, std::string_view idFormat,
                          std::string_view onClick);
/// Pushes the set details of the set that the item belongs to.
void SetDetailsClicked(int itemId, int craftType);
bool ShouldHideCombineAll();

} // namespace veldrane::CraftVariant
