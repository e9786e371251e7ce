#pragma once

/// The alliance cave's pages.
namespace veldrane::AllianceCaveScreens {

inline constexpr const char* kPage = "build_alliance_prize_cave_upgrade.rml";

void Register();

} // namespace veldrane::AllianceCaveScreens
