/*
 * Turns the use of an item into a network request, choosing the builder by the item's type.
 * UseTables::requestHelper looks first in kPlainUses, where a row of data is enough to describe
 * the request, and then in kHelpers, which pairs types with functions that rename parameters, pick
 * between actions or need further input. Both kinds are steps that take a Use, read the item and
 * its context from it and pass on the finished request. Nothing here keeps state between uses.
 */
#include "game/items/catalogue/use/UseTables.h"

#include "framework/engine/audio/Sounds.h"
#include "game/military/heroes/UnlockedUserObjects.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

namespace {

using namespace UseSteps;

/// A type whose use is one request and nothing else.
struct PlainUse {
    // Queued leaves _noqueue false, while the other two set it to true. NeverBought also passes
    // the request through withoutBuy.
    enum Manner { Direct, Queued, NeverBought };

    std::string_view type;
    std::string_view controller;
    std::string_view action;
    /// The entries of the context that go along.
    std::array<std::string_view, 6> forwarded = {};
    Manner manner = Direct;
};

// clang-format off
constexpr PlainUse kPlainUses[] = {
    {FavorItem::kTypeEquipmentBag, "craft_inventory", "use_equipment_bag_item"},
    {FavorItem::kTypeLegendaryBag, "craft_inventory", "use_extra_craft_slot_item"},
    {FavorItem::kTypeCraftSwap, "craft_inventory", "use_craft_swap", {"ingredient_type", "locked_id", "to_lock_id"}},
    {FavorItem::kTypeGemSaver, "inventory", "use_gem_saver_item", {"item_slot_id", "gem_slot_id"}},
    {FavorItem::kTypeSpecialGemSaver, "inventory", "use_gem_saver_item", {"item_slot_id", "gem_slot_id"}},
    {FavorItem::kTypeAugmentGemSaver, "inventory", "use_gem_saver_item", {"item_slot_id", "gem_slot_id"}},
    {FavorItem::kTypeBookmark, "inventory", "use_bookmark"},
    {FavorItem::kTypeSetCombatPreset, "inventory", "use_set_combat_preset",
     {"preset_slot_id", "units", "monsters", "beasts", "use_hero", "default"}},
    {FavorItem::kTypeApplyCombatPreset, "inventory", "use_apply_combat_preset", {"preset_slot_id"}, PlainUse::Queued},
    {FavorItem::kTypeHeroPresetEquip, "inventory", "use_equip_hero_preset", {"preset_slot_id"}, PlainUse::Queued},
    {FavorItem::kTypeUnlockHeroName, "hero_inventory", "unlock_hero_rename", {"target", "nopopup"}, PlainUse::Queued},
    {FavorItem::kTypeAvatar, "inventory", "unlock_avatar", {}, PlainUse::NeverBought},
    {FavorItem::kTypeAdornment, "inventory", "unlock_adornment", {}, PlainUse::NeverBought},
    {FavorItem::kTypeShatteringMallet, "inventory", "use_shattering_mallet", {}, PlainUse::NeverBought},
    {FavorItem::kTypeLocatePve, "locate_pve_inventory", "use_locate", {}, PlainUse::NeverBought},
};
// clang-format on

const PlainUse* findPlainUse(std::string_view type) {
    const auto* row = std::ranges::find(kPlainUses, type, &PlainUse::type);
    return row == std::end(kPlainUses) ? nullptr : row;
}

// A step receives only the Use, so the row is looked up again from the item's type. The result is
// dereferenced unchecked, so this function may only be handed out for a type that findPlainUse
// knows, as requestHelper does.
void usePlainly(const Use& use) {
    const PlainUse& row = *findPlainUse(use.item().type());
    NetRequest request = use.request(std::string(row.controller), std::string(row.action));
    for (const std::string_view name : row.forwarded) {
        // Slots that a row leaves unused are empty names. The set-combat-preset row fills all six,
        // so a longer row needs a larger array.
        if (!name.empty())
            request.params.set(name, use.param(name));
    }
    request._noqueue = row.manner != PlainUse::Queued;
    send(row.manner == PlainUse::NeverBought ? withoutBuy(request) : request);
}

void post(std::string_view notification) {
    platform::ZRNotificationCenter::GetInstance().post(notification);
}

void useTimerSpeedup(const Use& use) {
    send(use.request("speedup_inventory", "use_speedup_item",
                     use.params({"speedup_type", "speedup_target", "speedup_target_2"})));
}

// Chooses by the speedup_type of the use, not by the item's type. Digging takes another action,
// which locates the site by province, tile and chunk; other values go to the timer request with
// its two targets.
void useSpeedupHelper(const Use& use) {
    if (use.param("speedup_type") != "Digging")
        return useTimerSpeedup(use);
    send(use.request("speedup_inventory", "use_digging_speedup_item",
                     use.params({"province_id", "tile_id", "chunk_id"})));
}

// The context calls the army army_key but the request calls it army_id, so the value is copied
// under the new name, which a plain row cannot do.
void useMarchTypeHelper(const Use& use) {
    const NetRequest request =
        use.request("speedup_inventory", "use_march_speedup", {{"army_id", use.param("army_key")}});
    send(withSound(unreported(request, use), Sounds::worldMarchSpeedUp));
}

void useExecutionSpeedupHelper(const Use& use) {
    // The context's hero_ prefix is dropped: hero_user_id goes out as user_id, and hero_hero_id as
    // hero_id.
    const Value hero = {{"user_id", use.param("hero_user_id")},
                        {"empire_id", use.param("hero_empire_id")},
                        {"hero_id", use.param("hero_hero_id")}};
    send(unreported(use.request("speedup_inventory", "use_execution_speedup_v2", hero), use));
}

void useRecallHelper(const Use& use) {
    if (use.item().subType() == FavorItem::kSubTypeAllMarch) {
        NetRequest request = unreported(use.request("march", "recall_all"), use);
        // Recalling everything names no army. Emptying the parameters after the request has been
        // built drops whatever was put there on the way.
        request.params = {};
        return send(std::move(request));
    }
    const Value armyKey = use.param("army_key");
    send(use.request("inventory", "use_march_recall", {{"army_id", armyKey}}));
    // Follows the send call directly instead of waiting in a callback. An army key of 17 gives
    // troop_recall_17. The recall of all marches returns earlier and posts nothing.
    post("troop_recall_" + armyKey.text());
}

void useTileShieldTypeHelper(const Use& use) {
    const Value tile = use.param("tile");
    const Value place = {
        {"province_id", tile["province_id"_k]}, {"chunk_id", tile["chunk_id"_k]}, {"tile_id", tile["id"_k]}};
    send(queued(unreported(use.request("inventory", "use_resource_shield_item", place), use)));
}

void useResurrectionHelper(const Use& use) {
    // An empty favor_type in the use data falls back to kTypeFavor, so the request names a type in
    // both cases.
    const std::string_view paidWith = use.data.favor_type.empty() ? FavorItem::kTypeFavor : use.data.favor_type;
    send(use.request("inventory", "use_resurrect", {{"favor_type", paidWith}}));
}

// Shared by both execution items, which differ only in the action. The id of the hero entry is
// sent as city_id, not as hero_id.
void execute(const Use& use, std::string action) {
    const Value hero = use.param("hero");
    send(use.request("inventory", std::move(action),
                     {{"user_id", hero["user_id"_k]}, {"empire_id", hero["empire_id"_k]}, {"city_id", hero["id"_k]}}));
}

void useInstantExeHelper(const Use& use) {
    execute(use, "use_instant_exe");
}

void useUltimateExeHelper(const Use& use) {
    execute(use, "use_ultimate_exe");
}

void useDarkEnergyHelper(const Use& use) {
    sendCurrencyCount(use, use.request("inventory", "use_prize_cave_item"), "use_count");
}

void useHeroEnergyHelper(const Use& use) {
    NetRequest request = use.request("inventory", "use_hero_energy");
    // Without a slider the count is 1. If addChosenHero answers false, nothing is sent here; it
    // has been given this same helper to run later, which then starts over with a new request.
    if (addChosenHero(request, "ChooseHeroForHeroEnergyFI", use, use.sliderCount().value_or(1),
                      use.later(useHeroEnergyHelper)))
        sendSliderAmount(use, std::move(request), "hero_energy_title");
}

void useHeroPresetResetHelper(const Use& use) {
    // A use that names no skill type sends -1, so the field is present either way.
    const Value skillType = use.param("skill_type") ? use.param("skill_type") : Value(-1);
    send(use.request("inventory", "use_reset_hero_preset_v2",
                     {{"preset_slot_id", use.param("preset_slot_id")}, {"skill_type", skillType}}));
}

void useHeroPresetUpdateHelper(const Use& use) {
    send(queued(use.request("inventory", use.param("unset") ? "use_unset_preset_equip" : "use_set_preset_equip",
                            use.params({"preset_slot_id", "equip_slot_id", "item_slot_id"}))));
}

void useHeroPortraitHelper(const Use& use) {
    send(
        withoutBuy(use.request("inventory", "unlock_object", {{"object_type", UnlockedUserObjects::TYPE_HERO_IMAGE}})));
}

void useTruceHelper(const Use& use) {
    // The lambda holds its own copy of the use, so it stays valid if it is called after this
    // function has returned. Its argument decides between the forced action and the ordinary buff
    // use.
    ValidateAndApplyTruce(use, [use](bool force) {
        send(withSound(use.request("inventory", force ? "forced_truce_item_use" : "use_buff_item"), Sounds::buffBuy));
    });
}

// The alliance research type goes straight to useTimerSpeedup, so for it a speedup_type of Digging
// changes nothing, unlike for the types that go through useSpeedupHelper.
constexpr UseTables::Entry kHelpers[] = {
    {FavorItem::kTypeSpeedUp, useSpeedupHelper},
    {FavorItem::kTypeEmpireResearchSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireDungeonSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireConstructionSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireTroopsSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireTrapsSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireHealTroopsSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireHealTrapsSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireCraftNormalSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireCraftCoreSpeedup, useSpeedupHelper},
    {FavorItem::kTypeEmpireConvertTroopsSpeedup, useSpeedupHelper},
    {FavorItem::kTypeTeleportCooldownSpeedUp, useSpeedupHelper},
    {FavorItem::kTypeDigSites, useSpeedupHelper},
    {FavorItem::kTypeAllianceResearchV2SpeedUp, useTimerSpeedup},
    {FavorItem::kTypeExecutionSpeedup, useExecutionSpeedupHelper},
    {FavorItem::kTypeMarch, useMarchTypeHelper},
    {FavorItem::kTypeReinforce, useMarchTypeHelper},
    {FavorItem::kTypeWarMarchSpeed, useMarchTypeHelper},
    {FavorItem::kTypeWarMarchLimitedSpeed, useMarchTypeHelper},
    {FavorItem::kTypeRecall, useRecallHelper},
    {FavorItem::kTypeResourceShield, useTileShieldTypeHelper},
    {FavorItem::kTypeDigsiteShield, useTileShieldTypeHelper},
    {FavorItem::kTypeResourceExpansionShield, useTileShieldTypeHelper},
    {FavorItem::kTypeResurrection, useResurrectionHelper},
    {FavorItem::kTypeInstantExe, useInstantExeHelper},
    {FavorItem::kTypeUltimateExe, useUltimateExeHelper},
    {FavorItem::kTypeDarkEnergy, useDarkEnergyHelper},
    {FavorItem::kTypeHeroEnergy, useHeroEnergyHelper},
    {FavorItem::kTypeHeroPresetReset, useHeroPresetResetHelper},
    {FavorItem::kTypeHeroPresetUpdate, useHeroPresetUpdateHelper},
    {FavorItem::kTypeHeroPortrait, useHeroPortraitHelper},
    {FavorItem::kTypeTruce, useTruceHelper},
};

} // namespace

Use::Step UseTables::requestHelper(std::string_view type) {
    // Plain rows are tried first, so a type listed in both tables would be served by its plain row
    // and its entry in kHelpers would not run.
    if (findPlainUse(type))
        return usePlainly;
    return find(kHelpers, Table::RequestHelper, type);
}

} // namespace veldrane
