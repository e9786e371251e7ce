/*
 * Serves hero, beast and player skill items, awarded hero buffs, attack data refills and chest
 * openers through primaryHelper. Some steps send a request directly, skill points go through a
 * slider amount, and resets end in a popup, a skill cache or the beast utilities. No step here
 * releases the button itself, because primary helpers have that done right after they run. Checks
 * that fail therefore just show a message and return, without calling fail.
 */
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/items/catalogue/use/UseTables.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/BeastUtils.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/SkillCategories.h"

namespace veldrane {

namespace {

using namespace UseSteps;

constexpr std::string_view kHeroHall = "building_u_hero_hall";
constexpr int kHeroChoiceTab = 2;

// Clears both handlers, so neither the answer nor an error gets back to the use. Meant for
// requests whose sender has nothing to wait for.
void sendUnheard(NetRequest request) {
    request.callback = {};
    request._onError = {};
    send(queued(std::move(request)));
}

// Overwrites the buy flag whatever the use says, so the request goes out as the use of an owned
// item.
NetRequest neverBought(NetRequest request) {
    request.params.set("buy"_k, false);
    return request;
}

void useAwardedHeroBuff(const Use& use) {
    const Value target = use.params({"buff_id", "target_user_id", "target_empire_id", "target_city_id"});
    sendUnheard(neverBought(use.request("inventory", "use_award_hero_buff", target)));
}

void useAttackDataRefill(const Use& use) {
    // The target city is sent under the plain name city_id, so the refill concerns the target
    // rather than the player's own city.
    sendUnheard(use.request("attackdatalimitinventory", "use_attack_data_limit_refill",
                            {{"city_id", use.param("target_city_id")}}));
}

void sendHeroChoice(const Use& use, const Value& portrait, const Value& gender) {
    NetRequest request = use.request("inventory", "use_hero_select_item",
                                     {{"city_id", 1}, {"portrait_id", portrait}, {"gender", gender}});
    // Closes the selection screen that useHeroSelect pushed, then reports success with an empty
    // result. Nothing is closed here when the request fails, so the player can choose again.
    request.callback = [use](const Value&) {
        popDocument();
        use.succeed({});
    };
    send(queued(unreported(std::move(request), use)));
}

void useHeroSelect(const Use& use) {
    const Ref<Hero> hero = Hero::current();
    // Without a hero, or with one who is away or otherwise unavailable, the choice is refused with
    // a message.
    if (!hero || !hero->isAvailable())
        return showMessage("favoritem_select_hero_fail", "favoritem_select_hero_fail_abnormal");
    // One finished hero hall is enough to send the player there, opened on the tab for choosing.
    // The use does not travel along, so the hall has to complete the choice by itself; the
    // selection document is the way for a city without a hall.
    if (City::current()->finishedCountForBuilding(kHeroHall) > 0) {
        Value hall = City::current()->getLowestLevelBuildingInfo(kHeroHall)->toValue();
        hall.set("startTab"_k, kHeroChoiceTab);
        BuildingDocuments::TryShow(kHeroHall, hall, BuildingSlot::HERO_HALL);
        return;
    }
    const auto onChoice = [use](Value portrait, Value gender) { sendHeroChoice(use, portrait, gender); };
    pushDocument("hero_selection.rml", {{"hero_selected", scriptFunction(onChoice)}});
}

void useChestOpener(const Use& use) {
    // Sends no request: the item itself is passed back as the result.
    use.succeed(&use.item());
}

void useHeroLevel(const Use& use) {
    send(queued(use.request("hero_inventory", "use_hero_level_item")));
}

void useLevelBeastHelper(const Use& use) {
    send(use.request("beast_inventory", "use_beast_level_item"));
}

void useHeroSkillPointHelper(const Use& use) {
    NetRequest request = neverBought(use.request("inventory", "use_skill_point_item"));
    // Adds the hero to the request, or returns false to stop this run. The step passes itself on
    // for a later run, which builds a fresh request and reads the slider again. Without a slider
    // the amount counts as 1.
    if (!addChosenHero(request, "ChooseHeroForHeroSkillFI", use, use.sliderCount().value_or(1),
                       use.later(useHeroSkillPointHelper)))
        return;
    // Both point types share the request, and the type merely picks the text key for the amount.
    const bool isPersistent = use.item().type() == FavorItem::kTypePersistentSkillPoint;
    sendSliderAmount(use, std::move(request),
                     isPersistent ? "craft_skill_points_persistent_stat_name" : "hero_skill_point");
}

void useBeastSkillPointHelper(const Use& use) {
    // Beast points take the same slider path, but without the choice of a hero.
    sendSliderAmount(use, neverBought(use.request("beast_inventory", "use_beast_skill_point_item")),
                     "beast_skill_point");
}

void offerSkillReset(int skillTypeId, std::string_view skillType) {
    const Ref<Hero> hero = Hero::current();
    // No hero is treated like a hero with nothing spent: both get the notice. With at least 1
    // point spent in this type, the popup takes over and does the reset, so nothing is sent from
    // here.
    if (hero && hero->getSpentSkillPoints(skillTypeId) > 0) {
        PageView::LoadModal("hero_skill_reset_skill_popup", {{"hero", hero}, {"skill_type_str", skillType}});
    } else {
        CommonPopups::Ok({.title = "hero_skill_reset_cannot_reset_title",
                          .description = "hero_skill_reset_cannot_reset_description"});
    }
}

void useHeroSkillResetHelper(const Use& use) {
    if (use.item().type() == FavorItem::kTypeResetHeroSkills)
        offerSkillReset(BoundHeroSkill::kTypeHero, BoundHeroSkill::kStrTypeHero);
    else if (use.item().type() == FavorItem::kTypeResetMonsterSkills)
        offerSkillReset(BoundHeroSkill::kTypeMonster, BoundHeroSkill::kStrTypeMonster);
    else
        offerSkillReset(BoundHeroSkill::kTypePersistent, BoundHeroSkill::kStrTypePersistent);
}

void useAscendedSkillReset(const Use& use) {
    // Here the category follows from the item's uid rather than its type, so one step can serve
    // many categories. An item that no category names gets a message.
    if (const auto* category = HeroSkillCategory::GetCategoryByResetItem(use.item().uid())) {
        offerSkillReset(category->type_id(), category->type());
    } else {
        CommonPopups::Ok({.title = "hero_skill_reset_item_not_valid_title",
                          .description = "hero_skillreset_item_not_valid_description"});
    }
}

/// A player skill tome resets the tree that names it, once there is something to reset.
void usePlayerSkillReset(const Use& use) {
    const PlayerSkillCategory* category = PlayerSkillCategory::GetCategoryByResetItem(use.item().uid());
    if (!category) {
        CommonPopups::Ok({.title = "hero_skill_reset_item_not_valid_title",
                          .description = "hero_skillreset_item_not_valid_description"});
        return;
    }
    // Two different ids are in play: active skills are found by the category's type_id, while the
    // tree is reset by its id.
    if (BoundPlayerSkill::GetActiveByCategoryType(category->type_id()).empty()) {
        CommonPopups::Ok(
            {.title = "player_skill_reset_nothing_title", .description = "player_skill_reset_nothing_description"});
        return;
    }
    // The cache gets the buy flag and the item, so no request is built in this step.
    LearnPlayerSkillCache::GetInstance().resetSkillTree(category->id(), use.item().id(), use.buy);
}

std::optional<int> lastActiveBeastWith(const std::string& skillCategoryUid) {
    std::optional<int> beastId;
    // There is no early exit, so the last match wins: if beasts 4 and 9 both have the category,
    // the result is 9. Units without a beast are skipped, and no match gives an empty result.
    for (const auto& unit : SyncedBeastUnit::GetAllActiveBeasts()) {
        if (const auto* beast = unit->getBeast(); beast && beast->row("category_uids"_k).flag(skillCategoryUid))
            beastId = beast->id();
    }
    return beastId;
}

void useBeastSkillResetHelper(const Use& use) {
    constexpr std::string_view title = "beast_skill_reset_skill_popup";
    const auto* category = BeastSkillCategory::GetCategoryByResetItem(use.item().uid());
    if (!category)
        return showError(title, "store_invalid_item");
    const auto beastId = lastActiveBeastWith(category->uid());
    // No active beast with this category means that there are no points to give back.
    if (!beastId)
        return showError(title, "hero_skill_no_skill_points");

    const std::string location = BeastUtils::GetLocationByBeastId(*beastId);
    const std::string buildingUid = BeastUtils::GetBuildingUidFromLocation(location);
    const auto gates = BeastUtils::GetFeaturesAndBonusesFromBuildingUid(buildingUid);
    // The reset runs at once unless the feature for the beast's building is active and its hero
    // bonus is above 0. When both hold, the player is refused here and sent to the building
    // instead.
    if (!GameFeatureProvince::isActive(gates.multiDefenseFeature) ||
        City::current()->getHeroBonus(gates.multiDefenseBonus) <= 0)
        return BeastUtils::ResetSkill(*beastId, category->uid());

    const Value beast = {{"beast", localize(BeastUtils::FormatLocKey("beast_main", location))}};
    // The OK button opens the building at the beast's location. Its lambda copies the uid and the
    // location, since it runs after this function has returned.
    CommonPopups::Error({.title = title,
                         .description = {"cannot_reset_multi_beast_skill", beast},
                         .ok_txt = "go_to_location",
                         .show_close_btn = true,
                         .ok_func = [=] { BuildingDocuments::TryShow(buildingUid, {}, location); }});
}

// The three hero skill resets share a step, as do the two beast resets and the two kinds of skill
// points; those for hero skills read the type again inside.
constexpr UseTables::Entry kHelpers[] = {
    {FavorItem::kTypeHeroBuff, useAwardedHeroBuff},
    {FavorItem::kTypeAttackDataLimit, useAttackDataRefill},
    {FavorItem::kTypeHeroSelect, useHeroSelect},
    {FavorItem::kTypeResetHeroSkills, useHeroSkillResetHelper},
    {FavorItem::kTypeResetMonsterSkills, useHeroSkillResetHelper},
    {FavorItem::kTypeResetPersistentSkills, useHeroSkillResetHelper},
    {FavorItem::kTypeResetBeastAstralSkills, useBeastSkillResetHelper},
    {FavorItem::kTypeResetBeastMountSkills, useBeastSkillResetHelper},
    {FavorItem::kTypeHeroSkillPoint, useHeroSkillPointHelper},
    {FavorItem::kTypePersistentSkillPoint, useHeroSkillPointHelper},
    {FavorItem::kTypeBeastSkillPoint, useBeastSkillPointHelper},
    {FavorItem::kTypeBeastLevel, useLevelBeastHelper},
    {FavorItem::kTypeChestOpener, useChestOpener},
    {FavorItem::kTypeResetAscendedHeroSkills, useAscendedSkillReset},
    {FavorItem::kTypeHeroLevel, useHeroLevel},
    {FavorItem::kTypeResetPlayerSkills, usePlayerSkillReset},
};

} // namespace

Use::Step UseTables::primaryHelper(std::string_view type) {
    return find(kHelpers, Table::PrimaryHelper, type);
}

} // namespace veldrane
