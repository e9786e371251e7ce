/*
 * Maps beast locations to buildings, bonus names, features and covers, picks the item offered for
 * instant healing, and starts skill resets. The mappings read one table, kPlaces, by location or
 * by building uid, and mostly fall back to its first row. A reset first checks the beast and the
 * category, then whether points are spent there. After that it either opens a popup of its own for
 * an ascended category or asks the player to confirm before the request is sent.
 */
#include "game/military/heroes/beasts/BeastUtils.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/Unit.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/SkillCategories.h"

#include <array>

namespace veldrane::BeastUtils {

namespace {

// One row of the table: a location, its building and what goes with them. The views point at
// constants, so rows can be handed out by pointer or reference without copying.
struct Place {
    std::string_view location;
    std::string_view buildingUid;
    std::string_view bonusPrefixKey;
    std::string_view defaultBonusPrefix;
    std::string_view cover;
    std::string_view multiDefenseFeature;
    std::string_view multiOffenseFeature;
    std::string_view multiDefenseBonus;
    std::string_view extraMarchBonus;
};

/// The beast den comes first: it stands for every place that is not a beast location.
constexpr std::array<Place, 3> kPlaces{{
    {"beast_den", DEFAULT_BUILDING_UID, DEFAULT_BONUS_PREFIX_KEY, DEFAULT_BONUS_PREFIX, DEFAULT_FULLSCREEN_COVER_IMAGE,
     DEFAULT_MULTIDEFENSE_FEATURE, DEFAULT_MULTIOFFENSE_FEATURE, DEFAULT_MULTIDEFENSE_BONUS,
     DEFAULT_MULTIOFFENSE_MARCH_BONUS},
    {"mount_stables", "building_u_mount_stables", "MOUNT_BONUS_CATEGORY_PREFIX", "bonus_omni_mount",
     "legendarymount_bg.png", "MultiMountDefenseFeature", "MultiMountOffenseFeature", "unlock_multi_mount_defense",
     "max_mount_marches_bonus"},
    {"talvek_conclave", "building_u_talvek_conclave", "TALVEK_BONUS_CATEGORY_PREFIX", "bonus_talvek",
     "talvek_conclave_bg.png", "MultiTalvekDefenseFeature", "MultiTalvekOffenseFeature", "unlock_multi_talvek_defense",
     "max_talvek_marches_bonus"},
}};

const std::array<Place, 3>& places() {
    return kPlaces;
}

const Place* byLocation(std::string_view location) {
    for (const Place& place : places()) {
        if (place.location == location)
            return &place;
    }
    return nullptr;
}

/// Anything unknown is the beast den.
const Place& placeOf(std::string_view location) {
    const Place* place = byLocation(location);
    return place ? *place : places()[0];
}

// An unknown building uid gives the first row, just as placeOf does for an unknown location.
const Place& placeOfBuilding(std::string_view buildingUid) {
    for (const Place& place : places()) {
        if (place.buildingUid == buildingUid)
            return place;
    }
    return places()[0];
}

/// Null, with the reason logged, when either is not the player's or does not exist.
const BeastSkillCategory* validateSkillReset(std::optional<int> beastId, std::string_view categoryUid) {
    // A missing beast id or an empty category uid gives null without a log entry.
    if (!beastId || categoryUid.empty())
        return nullptr;
    // Callers rely on this check: after a non-null result they dereference the beast id and the
    // player's record without testing them again.
    if (!SyncedBeastUnit::GetByBeastId(*beastId)) {
        log::error("Invalid Beast unit id: %d", *beastId);
        return nullptr;
    }
    const BeastSkillCategory* category = BeastSkillCategory::GetByUID(categoryUid);
    if (!category)
        log::error("Invalid BeastSkillCategory uid: %s", categoryUid);
    return category;
}

void showNothingToReset(const std::function<void()>& onunload) {
    CommonPopups::Error({.title = "hero_skill_reset_cannot_reset_title",
                         .description = "hero_skill_reset_cannot_reset_description",
                         .ok_func = onunload});
}

void resetSkillBase(int beastId, const BeastSkillCategory& category, std::optional<int> presetSlotId,
                    const std::function<void()>& onunload) {
    // An ascended category is left to its own popup and no request is built here. The popup gets a
    // pointer to the category, so callers have to pass the lasting record from GetByUID, not a
    // temporary.
    if (category.isAscended()) {
        // An empty onunload goes in as an empty Value; wrapped in the lambda, it would throw
        // std::bad_function_call when called.
        PageView::LoadModal("beast_skill_reset_skill_popup",
                            {{"beast_id", beastId},
                             {"category", &category},
                             {"onunload_func", onunload ? Value::function([onunload] { onunload(); }) : Value()}},
                            "v_hero_skill_reset_skill_popup.rml");
        return;
    }
    // A slot id picks the action that works on that preset; without one the request names just the
    // beast and the category.
    NetRequest request = presetSlotId ? NetRequest{.controller = "beast",
                                                   .action = "reset_all_skillpreset_skills_by_category",
                                                   // The tree goes too, so that only the confirmed one is reset.
                                                   .params = {{"beast_id", beastId},
                                                              {"skill_preset_slot_id", *presetSlotId},
                                                              {"category_uid", category.uid()}}}
                                      : NetRequest{.controller = "beast",
                                                   .action = "reset_all_skills_by_category",
                                                   .params = {{"beast_id", beastId}, {"category_uid", category.uid()}}};
    request.callback = [](const Value&) {
        Toasts::pushToast("heroprofile_respec_button", localize("respec_successful"), "research_icon.png");
    };
    // The request is copied into ok_func because this function returns before the player answers.
    // Its callback has to be set above: added after the copy, it would be missing from the request
    // that is sent.
    CommonPopups::Confirm({.title = "popup_title_confirm",
                           .content = FormatLocKey("beast_respec_button", GetLocationByBeastId(beastId)),
                           .cancel_title = "btn_cancel",
                           .ok_title = "btn_ok",
                           .ok_func = [request] { NetController::GetInstance().netRequest(request); },
                           .onunload_func = onunload});
}

} // namespace

std::string GetBuildingUidFromLocation(std::string_view location) {
    return std::string(placeOf(location).buildingUid);
}

std::string GetLocationFromBuildingUid(std::string_view buildingUid) {
    return std::string(placeOfBuilding(buildingUid).location);
}

MultiBeastGates GetFeaturesAndBonusesFromBuildingUid(std::string_view buildingUid) {
    const Place& place = placeOfBuilding(buildingUid);
    return {std::string(place.multiDefenseFeature), std::string(place.multiOffenseFeature),
            std::string(place.multiDefenseBonus), std::string(place.extraMarchBonus)};
}

MultiBeastGates GetFeaturesAndBonusesFromLocation(std::string_view location) {
    // The way leads through the building uid: "mount_stables" becomes "building_u_mount_stables",
    // whose row gives "MultiMountDefenseFeature" and the rest. An unknown location ends at the
    // first row.
    return GetFeaturesAndBonusesFromBuildingUid(GetBuildingUidFromLocation(location));
}

bool CanBeastMarchByLocation(std::string_view location) {
    // Unlike in the lookups through placeOf, an unknown location is not taken for the den here: it
    // is logged and its beasts may not march.
    if (!byLocation(location)) {
        log::warning("Did not recognize location parameter: %s", location);
        return false;
    }
    return location != Unit::Location::TALVEK_CONCLAVE;
}

// Every location shares one namespace, so the argument is ignored.
std::string GetNamespaceByLocation(std::string_view /*location*/) {
    return std::string(DEFAULT_NAMESPACE);
}

std::string GetBonusPrefixKeyByLocation(std::string_view location) {
    return std::string(placeOf(location).bonusPrefixKey);
}

std::string GetDefaultBonusPrefixByLocation(std::string_view location) {
    return std::string(placeOf(location).defaultBonusPrefix);
}

std::string GetFullscreenCoverImageByLocation(std::string_view location) {
    return std::string(placeOf(location).cover);
}

std::string GetLocationByBeastId(int beastId) {
    const std::string location = Beast::GetLocation(beastId);
    return location.empty() ? std::string(DEFAULT_BUILDING_LOCATION) : location;
}

std::optional<std::string> GetBuildingUIDByBeastId(int beastId) {
    // A unit location that kPlaces does not have gives nothing, since byLocation has no fallback.
    const Place* place = byLocation(GetLocationByBeastId(beastId));
    return place ? std::optional(std::string(place->buildingUid)) : std::nullopt;
}

std::string FormatLocKey(std::string_view key, std::optional<std::string_view> location) {
    if (!location) {
        log::warning("BeastUtils.FormatLocKey attempting to format key with nil location");
        return std::string(key);
    }
    // The default location uses the bare key and others are put in front of it: "beast_stays_home"
    // at "talvek_conclave" becomes "talvek_conclave_beast_stays_home".
    if (*location == DEFAULT_BUILDING_LOCATION)
        return std::string(key);
    return std::string(*location) + "_" + std::string(key);
}

std::optional<std::string> GetInstantHealPopupItem(const Beast* beast, std::string_view location) {
    // A given beast takes precedence; the location matters only when there is none or its uid is
    // empty.
    std::optional<std::string> uid = beast && !beast->uid().empty()
                                         ? std::optional(beast->uid())
                                         : Beast::GetActiveOrDefaultBeastUIDForLocation(location);
    const Beast* kind = uid ? Beast::GetByUID(*uid) : nullptr;
    if (!kind)
        return std::nullopt;
    const Unit* unit = Unit::GetByUID(kind->unit_uid());
    // Looked up before the beast's own item because it is also the answer when the catalogue has
    // no instant heal items for beasts.
    const std::optional<std::string> groupItem =
        DeploymentGroup::GetInstantHealItem(unit ? unit->getDeploymentGroup() : std::string());
    const ItemList& items = FavorItem::itemsInType(FavorItem::kTypeInstantHealBeast);
    if (items.empty())
        return groupItem;
    std::optional<std::string> ownItem;
    for (const FavorItem* item : items) {
        if (item->refUid() == kind->uid()) {
            ownItem = item->uid();
            break;
        }
    }
    // An item the player holds comes before one they do not, and the beast's own before the
    // group's. Holding just the group's item gives that one; holding neither gives the beast's
    // own, or the group's if the beast has none.
    if (ownItem && EmpireInventory::HasItem(*ownItem))
        return ownItem;
    if (groupItem && EmpireInventory::HasItem(*groupItem))
        return groupItem;
    return ownItem ? ownItem : groupItem;
}

void ResetSkill(std::optional<int> beastId, std::string_view categoryUid, std::function<void()> onunload_func) {
    const BeastSkillCategory* category = validateSkillReset(beastId, categoryUid);
    if (!category)
        return;
    const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByBeastId(*beastId);
    // Only points used in this category's type count; with none, the player is told so and no
    // request is made.
    if (beast->getUsedSkillPoints(category->type()) <= 0)
        return showNothingToReset(onunload_func);
    resetSkillBase(*beastId, *category, std::nullopt, onunload_func);
}

void ResetPresetSkill(std::optional<int> beastId, std::string_view categoryUid, int presetSlotId,
                      std::function<void()> onunload_func) {
    const BeastSkillCategory* category = validateSkillReset(beastId, categoryUid);
    if (!category)
        return;
    const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByBeastId(*beastId);
    // The slot is checked before its points are read; a locked one is logged and ends the reset
    // without a popup.
    if (!BeastSkillPreset::IsSlotUnlocked(*beast, presetSlotId)) {
        log::error("Beast skill preset slot id not unlocked: %d", presetSlotId);
        return;
    }
    // These are the points assigned in the preset slot, not the ones ResetSkill counts as used by
    // the beast.
    if (beast->getAssignedPresetSkillPoints(presetSlotId, category->type()) <= 0)
        return showNothingToReset(onunload_func);
    resetSkillBase(*beastId, *category, presetSlotId, onunload_func);
}

} // namespace veldrane::BeastUtils
