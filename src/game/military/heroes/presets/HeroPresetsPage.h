#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <optional>

namespace veldrane {

class HeroPreset;

/// "hero_presets.rml", opened with `preset_slot_id`: the current hero's loadout in that slot, with its name, its gear
/// (a tap on a piece takes it out, a tap on an empty slot lists what can go in), the benefits it would give, and its
/// two resets.
class HeroPresetsPage final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_presets.rml";

private:
    void onLoad() override;
    void refresh();
    void refreshSlots(const HeroPreset& preset);
    void refreshStats(const HeroPreset& preset);
    void chooseFor(int equipSlotId);
    void listChoices(int equipSlotId);
    void closeChoices();
    void saveName();
    Ref<HeroPreset> preset() const;

    int _slot = 1;
    /// The equipment slot whose pieces are listed, while a list is open.
    std::optional<int> _choosing;
};

} // namespace veldrane
