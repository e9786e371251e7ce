#pragma once

#include <array>
#include <optional>
#include <string_view>

/// The kinds of timed event, as the server numbers them, and what each is called and shown with.
namespace veldrane::GameEventTypes {

inline constexpr int kSoloEventComponent = 0;
inline constexpr int kAllianceEventComponent = 1;
inline constexpr int kProvinceEventComponent = 2;

struct Type {
    int id;
    std::string_view name;
    /// Constant of "EVENTDEFAULTKEYS" with the default display name; empty for none.
    std::string_view defaultKey;
    std::optional<int> component;
    std::string_view icon;
    std::string_view globalIcon;
    /// Retired kinds keep their name and nothing else, and cannot be found by it.
    bool retired = false;
};

inline constexpr std::array<Type, 15> kTypes{{
    {0, "solo", "EVENT_DEFAULT_SOLO", kSoloEventComponent, "events_icon.png", "events_global_icon.png"},
    {1, "alliance", "EVENT_DEFAULT_ALLIANCE", kAllianceEventComponent, "alliance_events_icon.png",
     "alliance_events_global_icon.png"},
    {2, "province", "EVENT_DEFAULT_PROVINCE", kProvinceEventComponent, "kingdom_events_icon.png",
     "kingdom_events_global_icon.png"},
    {3, "inferno_solo", "EVENT_DEFAULT_INFERNO_SOLO", kSoloEventComponent, "inferno_events_icon.png",
     "inferno_events_global_icon.png"},
    {4, "battlearena_solo", "EVENT_DEFAULT_BATTLE_ARENA_SOLO", kSoloEventComponent, {}, {}},
    {5, "battlearena_inferno_solo", "EVENT_DEFAULT_BATTLE_ARENA_INFERNO_SOLO", kSoloEventComponent, {}, {}},
    {6, "alliance_city", {}, std::nullopt, {}, {}, true},
    {7, "dungeon_solo", {}, std::nullopt, {}, {}, true},
    {8, "pveboss_solo", "EVENT_DEFAULT_PVEBOSS_SOLO", kSoloEventComponent, "sweepstakes_events_icon.png",
     "sweepstakes_events_icon.png"},
    {9, "market", "EVENT_DEFAULT_MARKET", kProvinceEventComponent, {}, {}},
    {10, "lottery", "EVENT_DEFAULT_LOTTERY", kSoloEventComponent, "event_sweepstakes_icon.png",
     "event_sweepstakes_icon.png"},
    {11, "city_market", "EVENT_DEFAULT_CITY_MARKET", kSoloEventComponent, {}, {}},
    {12, "treasure_kingdom_solo", "EVENT_DEFAULT_TREASURE_KINGDOM_SOLO", kSoloEventComponent,
     "event_treasure_kingdom_icon.png", "event_treasure_kingdom_icon.png"},
    // The key really lacks the "_SOLO" of the kind before it.
    {13, "treasure_kingdom_inferno_solo", "EVENT_DEFAULT_TREASURE_KINGDOM_INFERNO", kSoloEventComponent,
     "event_treasure_kingdom_icon.png", "event_treasure_kingdom_icon.png"},
    {15, "multiplier_chest", "EVENT_DEFAULT_MULTIPLIER_CHEST", kSoloEventComponent, "event_multiplier_chest_icon.png",
     "event_multiplier_chest_icon.png"},
}};

/// Icons of kinds that are no type name, the same in both sets.
struct ExtraIcon {
    std::string_view iconType;
    std::string_view icon;
};
inline constexpr std::array<ExtraIcon, 5> kExtraIcons{{
    {"sweeps_solo", "sweepstakes_events_icon.png"},
    {"battlearena_1", "event_battle_icon_1.png"},
    {"battlearena_2", "event_battle_icon_2.png"},
    {"battlearena_3", "event_battle_icon_3.png"},
    {"battlearena_4", "event_battle_icon_4.png"},
}};

/// Null for an id without a name.
constexpr const Type* ById(int id) {
    for (const Type& type : kTypes) {
        if (type.id == id)
            return &type;
    }
    return nullptr;
}

/// Null for an unknown name, and for a retired one unless asked.
constexpr const Type* ByName(std::string_view name, bool withRetired = false) {
    for (const Type& type : kTypes) {
        if (type.name == name && (withRetired || !type.retired))
            return &type;
    }
    return nullptr;
}

/// The position of a type in kTypes, for tables kept beside it.
constexpr std::size_t IndexOf(const Type& type) {
    return static_cast<std::size_t>(&type - kTypes.data());
}

/// Empty when the icon set has no entry for that icon type.
constexpr std::string_view IconFor(std::string_view iconType, bool global) {
    for (const Type& type : kTypes) {
        if (type.name == iconType)
            return global ? type.globalIcon : type.icon;
    }
    for (const ExtraIcon& extra : kExtraIcons) {
        if (extra.iconType == iconType)
            return extra.icon;
    }
    return {};
}

} // namespace veldrane::GameEventTypes
