#pragma once

#include "base/Value.h"

#include <span>
#include <string_view>

/// The kinds of game-event icon of the HUD: when each shows, its document, and what opening it does.
namespace veldrane::GameEventsIconUtil {

inline constexpr int kEventKVK = 1;
inline constexpr int kEventCrystal = 2;
inline constexpr int kEventKill = 3;
inline constexpr int kEventRegionalSuperWonder = 4;
inline constexpr int kEventTreasureKingdom = 5;

inline constexpr std::string_view KvkEventIcon = "gameeventsv2_kvk_icon.rml";
inline constexpr std::string_view CrystalFightIcon = "gameeventsv2_crystal_fight_icon.rml";
inline constexpr std::string_view KillEventIcon = "gameeventsv2_kill_icon.rml";
inline constexpr std::string_view RSWEventIcon = "gameeventsv2_rsw_icon.rml";
inline constexpr std::string_view TKEventIcon = "gameeventsv2_tk_icon.rml";

inline constexpr std::string_view CrystalCaptureEventName = "crystalcaptureevent";
inline constexpr std::string_view GuildKillEventName = "guildkillevent";
/// Constants of "EVENT": comma-separated categories that show the icons.
inline constexpr std::string_view CrystalEventButtonCategories = "Crystal_Event_Button_Categories";
inline constexpr std::string_view KillEventButtonCategories = "Kill_Event_Button_Categories";
inline constexpr std::string_view RSWEventButtonCategories = "RSW_Fill_Up_Later";
inline constexpr std::string_view TKEventName = "TreasureKingdomEvent";

/// `visibleEvents` holds the visible events, as record objects.
struct Params {
    Value visibleEvents = Value::list();
};

/// The icon record of the first kind whose check passes: `doc_name`, `open_func` and, for a treasure kingdom,
/// `wonder_name_id`. Absent when none does.
Value GetEventIcon(std::span<const int> kinds, const Params& params);

/// Whether the document is one of the kinds' icons.
bool IsEventIcon(std::string_view documentName);

/// Opens the world map at the wonder of the home province.
void OpenCrystalMap();

} // namespace veldrane::GameEventsIconUtil
