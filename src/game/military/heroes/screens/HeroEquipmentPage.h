#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <optional>

namespace veldrane {

class Hero;
class HeroPresetViewController;

/// "hero_equipment_V3.rml": a hero's level, experience, energy, the seven pieces of gear it wears and its loadouts.
/// With `override_hero` it shows another player's hero, fetched from the server.
class HeroEquipmentPage final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_equipment_V3.rml";

private:
    void onLoad() override;
    void onUnload() override;
    void fetchOtherHero();
    /// The locked loadouts button, while loadouts belong to the hero but are not open yet.
    void showLockedPresets();
    void loadOwnHero();
    void refresh();
    void refreshSlots();
    void refreshEnergy();
    void refreshGlow();
    /// The card's stars and what a banner of the hero's kind may do for it.
    void refreshCard();
    bool canLevelUpByCard() const;

    Ref<Hero> _hero;
    Ref<HeroPresetViewController> _presets;
    /// The loadout whose gear the slots show while its equip popup is open.
    std::optional<int> _previewSlot;
};

} // namespace veldrane
