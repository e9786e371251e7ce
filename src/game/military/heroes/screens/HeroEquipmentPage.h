#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class Hero;

/// "hero_equipment_V3.rml": a hero's level, experience, energy and the seven pieces of gear it wears. With
/// `override_hero` it shows another player's hero, fetched from the server.
class HeroEquipmentPage final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_equipment_V3.rml";

private:
    void onLoad() override;
    void fetchOtherHero();
    void refresh();
    void refreshEnergy();

    Ref<Hero> _hero;
};

} // namespace veldrane
