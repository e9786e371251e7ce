/*
 * Carries out what the player does with hero presets: listing them, wearing one, resetting one and
 * changing its gear. Requests first pass validPreset, which rebuilds the preset map and reports a
 * bad slot, and then the checks for an empty or already worn preset. What follows depends on
 * features and bonuses: a direct server request, a confirmation first, or an item popup. The map
 * belongs to one hero at a time and is rebuilt when the current hero differs. The cap on slots is
 * kept apart from it and recounted when a related feature switches on or off.
 */
#include "game/military/heroes/presets/HeroPresetController.h"

#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/PromiseController.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/research/ResearchCategory.h"

namespace veldrane {

namespace {

// While this feature is active, wearing and resetting a preset need no item, ShowPreset skips the
// research check, and UnsetEquipment is allowed.
constexpr std::string_view kNoResearchFeature = "GearPresetNoResearchFeature";
// With this option on, a free change asks the player first; with it off, the request goes out at
// once.
constexpr std::string_view kFreeConfirmOption = "free_hero_preset_confirm";

void showError(std::string_view description, const HeroPresetRequest* withEdit = nullptr) {
    CommonPopups::ErrorParams params{.title = "error_title", .description = description};
    // The edit button appears when the caller passed its request and that request can open the
    // preset page.
    if (withEdit && withEdit->showPresetPage) {
        params.ok_func = withEdit->showPresetPage;
        params.ok_txt = "edit_preset_txt";
        params.show_close_btn = true;
    }
    CommonPopups::Error(params);
}

void openStore(const HeroPresetRequest& data, int slot) {
    if (data.open_store_callback)
        data.open_store_callback(slot);
}

/// The request table as the item popups and the item uses read it.
Value itemParams(const HeroPresetRequest& data, std::string_view favorType, std::string_view titleKey) {
    // Works on a copy, so the fields set below do not end up in the caller's table.
    Value params = Value(data.popupParams.isTable() ? data.popupParams.table()->copy() : Value::map().table());
    params.set("favor_type"_k, favorType);
    params.set("title"_k, localize(titleKey));
    params.set("preset_slot_id"_k, data.preset_slot_id.value_or(0));
    if (data.skill_type)
        params.set("skill_type"_k, *data.skill_type);
    // The lambdas hold copies of the callbacks, since the popup can outlive the request it was
    // opened from. Callbacks that are not set are left out of the table.
    if (data.callback)
        params.set("callback"_k, Value::function([callback = data.callback] { callback(); }));
    if (data._onError)
        params.set("_onError"_k, Value::function([onError = data._onError](Arguments given) { onError(given[0]); }));
    if (data._onCancel)
        params.set("_onCancel"_k, Value::function([onCancel = data._onCancel] { onCancel(); }));
    return params;
}

/// A request whose answer a screen waits for, with the caller's callbacks.
void sendPresetRequest(std::string action, Value params, const HeroPresetRequest& data,
                       std::function<void()> onSuccess) {
    // Exactly one side runs per answer: onSuccess, or the caller's `_onError` when there is one.
    // Both are held by value, because the answer arrives after this function has returned.
    HeroController::WaitRequest(std::move(action), std::move(params))
        .next([onSuccess = std::move(onSuccess)](const Value&) { onSuccess(); },
              [onError = data._onError](const Value& reason) {
                  if (onError)
                      onError(reason);
              });
}

} // namespace

HeroPresetController::HeroPresetController()
    : _rowSize(SheetConstants::GetInteger("HERO"_k, "MAX_PRESET_SLOT_ONE_ROW"_k, 10)),
      _requiredFeatures(HeroPreset::GetPresetSlotRelatedFeatures()) {
    // Both directions are watched, since a feature that goes away takes its row of slots with it.
    for (const std::string& feature : _requiredFeatures) {
        _featureListeners.push_back(GameFeatureCohort::addActivateListener(feature, [this] { resetMaxPresetSlot(); }));
        _featureListeners.push_back(
            GameFeatureCohort::addDeactivateListener(feature, [this] { resetMaxPresetSlot(); }));
    }
    // The listeners report changes from now on; this counts the features that are active already.
    resetMaxPresetSlot();
}

// Builds the map afresh on each call, one entry per unlocked slot, with a bare preset where the
// server has none. Synced presets beyond the unlocked count are left out. The returned reference
// is to the member, so the next rebuild replaces its contents and ends any iterators into it.
const std::map<std::string, Ref<HeroPreset>>& HeroPresetController::getAllPresets() {
    const Ref<Hero> hero = Hero::current();
    const int heroId = hero ? hero->id() : 0;
    const std::map<std::string, Ref<HeroPreset>> synced = HeroPreset::GetByHero(heroId);
    std::map<std::string, Ref<HeroPreset>> presets;
    const double unlocked = HeroPreset::GetPresetSlotBonus();
    // The bonus is a double: 2.5 gives slots 1 and 2.
    for (int slot = 1; slot <= unlocked; ++slot) {
        const std::string key = hero ? hero->getPresetkey(slot) : SyncedData::MakeKey(0, slot);
        const auto found = synced.find(key);
        presets.emplace(key, found != synced.end() ? found->second : HeroPreset::CreateDefaultSkillPreset(slot));
    }
    _heroPresets = std::move(presets);
    _lastRetrievedHeroId = heroId;
    return *_heroPresets;
}

Ref<HeroPreset> HeroPresetController::getPresetOnSlot(int slot) {
    const Ref<Hero> hero = Hero::current();
    const int heroId = hero ? hero->id() : 0;
    // Reuses the map for the same hero, even if presets have been synced since. Callers that need
    // the present state call getAllPresets first, as validPreset does.
    if (!_heroPresets || _lastRetrievedHeroId != heroId)
        getAllPresets();
    const auto found = _heroPresets->find(SyncedData::MakeKey(heroId, slot));
    return found == _heroPresets->end() ? nullptr : found->second;
}

// Returns null after showing the error, so callers just leave. A non-null result also means that
// `preset_slot_id` is set, which is why they read it without a check.
Ref<HeroPreset> HeroPresetController::validPreset(const HeroPresetRequest& data, bool /*withEditButton*/) {
    getAllPresets();
    const Ref<HeroPreset> preset = data.preset_slot_id ? getPresetOnSlot(*data.preset_slot_id) : nullptr;
    if (!preset)
        showError("invalid_hero_preset_slot");
    return preset;
}

// Tries three ways in order: free through the feature, free through the city's bonus, and last the
// item shop. The checks before them stop a preset that is worn already or has nothing in it, and
// both errors offer to edit the preset.
void HeroPresetController::equipPresetFromSlot(const HeroPresetRequest& data) {
    const Ref<HeroPreset> preset = validPreset(data, true);
    if (!preset)
        return;
    const int slot = *data.preset_slot_id;
    const Ref<Hero> hero = Hero::current();
    if (hero && hero->number("preset_slot_id"_k) == slot)
        return showError("hero_preset_equipped_desc", &data);
    if (preset->isEmptyPreset())
        return showError("hero_preset_equipping_empty", &data);

    const bool confirm = GameSettings::IsBinaryOptionOn(Key(kFreeConfirmOption));
    if (GameFeatureProvince::isActive(Key(kNoResearchFeature))) {
        if (!confirm)
            return sendFreeEquip(data);
        openStore(data, slot);
        CommonPopups::Confirm({.title = "hero_preset_equip_popup_title",
                               .content = "hero_preset_equip_popup_desc",
                               .ok_func = [this, data] { sendFreeEquip(data); },
                               .cancel_func = data._onCancel});
        return;
    }
    // Any bonus above 0 makes the change free; its size does not matter here.
    if (HeroPreset::GetFreePresetEquipBonus() > 0) {
        if (!confirm)
            return sendFreeEquip(data);
        Value params = itemParams(data, FavorItem::kTypeHeroPresetEquip, "equip_hero_preset_title");
        // The popup gets an item id when the catalogue has such an item; otherwise the field stays
        // unset.
        if (const FavorItem* item = FavorItem::getItem(FavorItem::kTypeHeroPresetEquip))
            params.set("item_id"_k, item->id());
        params.set("free"_k, true);
        // A free change uses no item: the popup's button sends the free wear, as the option off does at once.
        params.set("custom_use_callback"_k, scriptValue([this, data](const Value& popup) {
                       // The popup is closed before the request goes out. If the argument is no
                       // document, the request is sent all the same.
                       if (const auto document = popup.as<UIDocument>())
                           document->Close();
                       sendFreeEquip(data);
                   }));
        openStore(data, slot);
        PageView::LoadModal("single_item_popup", params);
        return;
    }
    ItemShop::PopupItemShop({.favor_type = std::string(FavorItem::kTypeHeroPresetEquip),
                             .params = itemParams(data, FavorItem::kTypeHeroPresetEquip, "equip_hero_preset_title")});
    openStore(data, slot);
}

void HeroPresetController::sendFreeEquip(const HeroPresetRequest& data) {
    const int slot = data.preset_slot_id.value_or(0);
    sendPresetRequest("use_free_equip_hero_preset", {{"preset_slot_id", slot}}, data, [data, slot] {
        // Runs once the server has agreed: the store callback first, then the caller's own. On
        // failure neither runs and `_onError` hears the reason.
        openStore(data, slot);
        if (data.callback)
            data.callback();
    });
}

void HeroPresetController::resetPreset(const HeroPresetRequest& data) {
    const Ref<HeroPreset> preset = validPreset(data, false);
    if (!preset)
        return;
    // With a skill type, points in other trees do not count, but a live item still makes the
    // preset resettable.
    if (preset->isEmptyPreset(data.skill_type))
        return showError("hero_preset_equipping_empty");
    const int slot = *data.preset_slot_id;
    if (GameFeatureProvince::isActive(Key(kNoResearchFeature))) {
        CommonPopups::Confirm({.title = "reset_hero_preset_popup_title",
                               .content = "reset_hero_preset_popup_desc",
                               .ok_func = [data, slot] {
                                   // Sends the slot alone, so the request does not limit the reset
                                   // to one tree even when a skill type is given.
                                   sendPresetRequest("reset_hero_preset", {{"preset_slot_id", slot}}, data, [data] {
                                       if (data.callback)
                                           data.callback();
                                   });
                               }});
        return;
    }
    ItemShop::PopupItemShop({.favor_type = std::string(FavorItem::kTypeHeroPresetReset),
                             .params = itemParams(data, FavorItem::kTypeHeroPresetReset, "reset_hero_preset_title")});
    openStore(data, slot);
}

// Clears the points through a request that names the tree, always after a confirmation and without
// the item shop that resetPreset can open.
void HeroPresetController::resetPresetSkillTree(const HeroPresetRequest& data) {
    const Ref<HeroPreset> preset = validPreset(data, false);
    if (!preset)
        return;
    if (preset->isEmptyPreset(data.skill_type))
        return showError("hero_preset_equipping_empty");
    const int slot = *data.preset_slot_id;
    CommonPopups::Confirm(
        {.title = "popup_title_confirm", .content = "heroprofile_respec_button", .ok_func = [data, slot] {
             // A request without a skill type sends -1 in its place.
             sendPresetRequest("reset_hero_preset_skill_tree",
                               {{"preset_slot_id", slot}, {"skill_type", data.skill_type.value_or(-1)}}, data, [data] {
                                   if (data.callback)
                                       data.callback();
                               });
         }});
}

// Counts from one row each time instead of adding to the old value, so repeated feature events
// cannot pile up. With rows of 10 and two of three features active, the default hero gets 30;
// another hero, or none, stays at 10.
void HeroPresetController::resetMaxPresetSlot() {
    _maxPreset = _rowSize;
    const Ref<Hero> hero = Hero::current();
    if (!hero || hero->id() != Hero::DEFAULT_ID)
        return;
    for (const std::string& feature : _requiredFeatures) {
        if (GameFeatureProvince::isActive(Key(feature)))
            _maxPreset += _rowSize;
    }
}

// Decides whether the player gets to see presets. Without the feature that lifts the research
// rule, the sheet has to name a research category that exists, or presets stay hidden.
bool HeroPresetController::ShowPreset() {
    if (!HeroPreset::CanHeroPreset())
        return false;
    if (GameFeatureProvince::isActive(Key(kNoResearchFeature)))
        return true;
    const std::optional<std::string> uid = SheetConstants::Get("HERO"_k, "PRESET_RESEARCH_REQUIRED"_k);
    const ResearchCategory* category = uid ? ResearchCategory::GetByUID(*uid) : nullptr;
    if (!category)
        return false;
    const double since = category->time();
    const Ref<User> user = User::current();
    // Only players who installed after the category's time must meet its requirements: with a time
    // of 500, an install at 600 is checked and one at 400 is let through. A time of 0 or no user
    // skips the check as well.
    if (since != 0 && user && since < user->install_ts()) {
        const std::optional<RequirementResult> result = category->checkRequirements();
        // No result counts as passed; a failure hides the presets.
        if (result && result->failure)
            return false;
    }
    return true;
}

// The sound waits for the server's answer, so a refused change stays silent.
Promise<> HeroPresetController::PresetEquipment(int presetSlot, int equipSlotId, int itemId) {
    return HeroController::WaitRequest(
               "preset_equip_item",
               {{"preset_slot_id", presetSlot}, {"equip_slot_id", equipSlotId}, {"item_slot_id", itemId}})
        .next([](const Value&) { AudioEngine::GetInstance().playSound(Sounds::heroEquip); });
}

// Without the feature this logs, sends nothing and returns no promise, so callers have to test the
// result before chaining on it.
std::optional<Promise<>> HeroPresetController::UnsetEquipment(int presetSlot, int equipSlotId, int itemId) {
    if (!GameFeatureProvince::isActive(Key(kNoResearchFeature))) {
        log::critical("feature not enabled");
        return std::nullopt;
    }
    return HeroController::WaitRequest(
               "preset_unset_item",
               {{"preset_slot_id", presetSlot}, {"equip_slot_id", equipSlotId}, {"item_slot_id", itemId}})
        .next([](const Value&) { AudioEngine::GetInstance().playSound(Sounds::heroEquip); });
}

} // namespace veldrane
