#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class WorldMapCombatObjects;
class WorldMapObjects;

/// Asks before the player's hero attacks a creature on the map: what it is, how far and how often it may still be
/// attacked. Opened with the creature's `tile`.
class CreatureAttackPopup final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_pve_popup.rml";

    /// Over the world map, for that creature's tile.
    static void Open(const Value& tile);

private:
    void onLoad() override;
    void onUnload() override;
    void showMarch();
    void attack(bool fullEnergy);

    const WorldMapObjects* _object = nullptr;
    const WorldMapCombatObjects* _combat = nullptr;
};

} // namespace veldrane
