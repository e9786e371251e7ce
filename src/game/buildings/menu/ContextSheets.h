/*
 * Reads two kinds of static record behind a building's context menu: one for how a button looks,
 * one for the entries of a menu. A building kind names its group by uid, `Of` finds that group,
 * and the group's levels serve as its entries, so `entryKind` reads one level for each position.
 */
#pragma once

#include "game/buildings/model/BuildingBase.h"

namespace veldrane {

/// How one button of a building's context menu looks.
class ContextAction final : public StaticRecord<ContextAction> {
public:
    static constexpr std::string_view ca_building_info = "ca_building_info";
    static constexpr std::string_view ca_building_default = "ca_building_default";
    static constexpr std::string_view ca_building_upgrade = "ca_building_upgrade";
    static constexpr std::string_view ca_building_instant_upgrade = "ca_building_instant_upgrade";
    static constexpr std::string_view ca_building_cancel = "ca_building_cancel";
    static constexpr std::string_view ca_building_request_help = "ca_building_request_help";
    static constexpr std::string_view ca_building_speed_up = "ca_building_speed_up";

    // These texts belong to the record itself, whereas a group keeps its entries in its levels.
    std::string icon() const { return text("icon"_k); }
    std::string secondary_icon() const { return text("secondary_icon"_k); }
    /// A text key.
    std::string tip() const { return text("tip"_k); }
};

/// The entries of one context menu.
class ContextGroup final : public StaticRecord<ContextGroup> {
public:
    static constexpr std::string_view BUILDING_INFO = "BUILDING_INFO";
    static constexpr std::string_view BUILDING_DEFAULT = "BUILDING_DEFAULT";
    static constexpr std::string_view BUILDING_UPGRADE = "BUILDING_UPGRADE";
    static constexpr std::string_view BUILDING_INSTANT_UPGRADE = "BUILDING_INSTANT_UPGRADE";
    static constexpr std::string_view BUILDING_REQUEST_HELP = "BUILDING_REQUEST_HELP";
    static constexpr std::string_view BUILDING_SPEED_UP = "BUILDING_SPEED_UP";

    /// Null unless the kind names a group that has entries.
    static const ContextGroup* Of(const BuildingBase& kind) {
        const ContextGroup* group = GetByUID(kind.getContextGroup());
        // A group without levels counts as missing, so a caller that gets a pointer can rely on
        // position 1. With three levels the valid positions are 1, 2 and 3.
        return group && group->levelCount() > 0 ? group : nullptr;
    }

    /// Counted from 1.
    std::string entryKind(int position) const { return levelData(position).text("group"_k); }
};

} // namespace veldrane
