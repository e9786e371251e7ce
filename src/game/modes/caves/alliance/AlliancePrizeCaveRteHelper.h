/*
 * Gives the alliance cave's event names as compile-time strings, singly for comparing against one
 * event and together in ALL for going through the whole set.
 */
#pragma once

#include <array>
#include <string_view>

namespace veldrane {

/// The names of the alliance cave's real-time events.
class AlliancePrizeCaveRteHelper {
public:
    static constexpr std::string_view EVENT_TYPE_ROUND_START = "round_start";
    static constexpr std::string_view EVENT_TYPE_ROUND_COMPLETE = "round_complete";
    static constexpr std::string_view EVENT_TYPE_LEVEL_START = "level_start";
    static constexpr std::string_view EVENT_TYPE_LEVEL_COMPLETE = "level_complete";
    static constexpr std::string_view EVENT_TYPE_HERO_ENTER = "hero_enter";
    static constexpr std::string_view EVENT_TYPE_HERO_LEAVE = "hero_leave";
    static constexpr std::string_view EVENT_TYPE_HERO_SELECT_ABILITY = "hero_select_ability";
    static constexpr std::string_view EVENT_TYPE_SPECTATOR_ENTER = "spectator_enter";
    static constexpr std::string_view EVENT_TYPE_SPECTATOR_LEAVE = "spectator_leave";

    // The size is written out by hand. A tenth name fails to compile until 9 is raised, and
    // raising 9 without adding a name leaves an empty string_view at the end, so change both
    // together.
    static constexpr std::array<std::string_view, 9> ALL = {
        EVENT_TYPE_ROUND_START,         EVENT_TYPE_ROUND_COMPLETE,  EVENT_TYPE_LEVEL_START,
        EVENT_TYPE_LEVEL_COMPLETE,      EVENT_TYPE_HERO_ENTER,      EVENT_TYPE_HERO_LEAVE,
        EVENT_TYPE_HERO_SELECT_ABILITY, EVENT_TYPE_SPECTATOR_ENTER, EVENT_TYPE_SPECTATOR_LEAVE};
};

} // namespace veldrane
