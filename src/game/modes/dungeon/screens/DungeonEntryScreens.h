#pragma once

/// The explorer dungeon building's page and the entry page of one dungeon.
namespace veldrane::DungeonEntryScreens {

inline constexpr const char* kRootPage = "explorer_dungeon_root.rml";
inline constexpr const char* kEntryPage = "explorer_dungeon_entry.rml";

void Register();

} // namespace veldrane::DungeonEntryScreens
