#pragma once

#include <span>

namespace veldrane {

/// A way from the city into a scene or a feature, as its button in the HUD or its building leads there.
struct WayIn {
    const char* name;
    void (*go)();
};

/// The world map, the realm overview, the alliance, mail, chat, events, quests, items, the more menu, the store,
/// chests, the treasury, crafting, the prize caves, the alliance cave, the casino and the dungeon.
std::span<const WayIn> waysIn();

} // namespace veldrane
