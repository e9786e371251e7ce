#pragma once

#include <string_view>

/// The details of one linear research: its rank, its levels over all ranks, and the purchase of the next level, which
/// it lists with what that level asks for. Opened with `linear_research_uid`; `show_only_current_level` leaves the
/// purchase out, and `onclose` is called when it closes.
namespace veldrane::LinearResearchDetails {

inline constexpr std::string_view kDocument = "explorer_dungeon_store_details.rml";

void Register();

} // namespace veldrane::LinearResearchDetails
