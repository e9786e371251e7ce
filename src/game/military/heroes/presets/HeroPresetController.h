#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "framework/core/Promise.h"

#include <functional>
#include <map>
#include <optional>

namespace veldrane {

class HeroPreset;

/// What a screen hands to an equip or a reset of a preset, and how it hears of the outcome. Each callback may be left
/// out.
struct HeroPresetRequest {
    std::optional<int> preset_slot_id;
    /// Resets only: one skill tree's type id.
    std::optional<int> skill_type;
    /// After the server took the request.
    std::function<void()> callback;
    /// With the error's payload; also handed to the item popups.
    std::function<void(const Value&)> _onError;
    /// The player turned the free equip down.
    std::function<void()> _onCancel;
    /// Once the confirmation, the item popup or the item shop is open, and again after a free equip.
    std::function<void(int slot)> open_store_callback;
    /// Opens the page on which the preset is edited; the error popups then offer it.
    std::function<void()> showPresetPage;
    /// Further parameters for the popups, such as `is_small_popup`.
    Value popupParams = Value::map();
};

/// Lists the current hero's presets, makes one the worn loadout, resets a preset or one of its skill trees, and sets
/// or unsets one item of a preset. Nothing changes here ahead of the server.
class HeroPresetController final : public Singleton<HeroPresetController> {
public:
    HeroPresetController();

    /// Slots 1 to the unlocked count, each with its synced preset or an empty local one.
    const std::map<std::string, Ref<HeroPreset>>& getAllPresets();
    /// Answers from the last list unless the current hero has changed; null for a locked slot.
    Ref<HeroPreset> getPresetOnSlot(int slot);
    void equipPresetFromSlot(const HeroPresetRequest& data);
    void resetPreset(const HeroPresetRequest& data);
    void resetPresetSkillTree(const HeroPresetRequest& data);
    /// The slots that the screens offer, locked ones included.
    int getMaxPresetSlot() const { return _maxPreset; }
    void resetMaxPresetSlot();

    static bool ShowPreset();
    static Promise<> PresetEquipment(int presetSlot, int equipSlotId, int itemId);
    /// Nothing while unsetting is not open to the player.
    static std::optional<Promise<>> UnsetEquipment(int presetSlot, int equipSlotId, int itemId);

private:
    /// The preset of the slot from a fresh list, or null after telling the player why there is none.
    Ref<HeroPreset> validPreset(const HeroPresetRequest& data, bool withEditButton);
    void sendFreeEquip(const HeroPresetRequest& data);

    int _rowSize = 10;
    std::vector<std::string> _requiredFeatures;
    int _maxPreset = 0;
    std::optional<std::map<std::string, Ref<HeroPreset>>> _heroPresets;
    int _lastRetrievedHeroId = 0;
    std::vector<Connection> _featureListeners;
};

} // namespace veldrane
