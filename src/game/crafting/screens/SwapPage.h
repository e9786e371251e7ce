#pragma once

#include <string_view>

namespace veldrane::SwapPage {

/// Where a swap item leads: the player gives one core or piece and takes another of the same kind and quality.
inline constexpr std::string_view kDocument = "crafting_cores_pieces.rml";

void Register();

} // namespace veldrane::SwapPage
