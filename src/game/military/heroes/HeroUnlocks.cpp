/*
 * Covers the step past a locked hero level and several figures that depend on level or kind. A
 * level is locked when its row lists unlock costs; the popup prices them with the city's bonuses,
 * compares the result with the inventory, and its button then either sends the unlock or opens a
 * sale for the missing item. The remaining methods read the level table, the kind's definition or
 * bonuses to give attack cost, attack cap, base attack, icons and unlock checks.
 */
#include "base/Printf.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroChecks.h"
#include "game/military/heroes/HeroController.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/heroes/PVETarget.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/Targets.h"
#include "game/rules/requirements/Requirements.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

#include <cmath>

namespace veldrane {

namespace {

/// Levels whose own unlock texts a feature gate turns off.
constexpr std::pair<int, std::string_view> kTeaserGates[] = {{71, "HeroTree7175Feature"}};

constexpr std::string_view kItemCostTarget = "hero_item_cost";

// True means the level's own texts may be used. Level 71 gives true only while its feature is
// inactive; a level that is not in the table, such as 70, always gives true.
bool teaserGateOff(int level) {
    for (const auto& [gated, feature] : kTeaserGates) {
        if (gated == level)
            return !GameFeatureCohort::isActive(Key(feature));
    }
    return true;
}

/// The next level's row, when there is one past the stored level.
Fields nextLevelRow(const Hero& hero) {
    // A returned row that repeats the hero's stored level is treated as no next level, which keeps
    // the last level from being offered as its own successor.
    const Fields next = GetHeroLevel(hero.level() + 1, hero.customDefinition());
    return next.exists() && next.integer("level"_k) != hero.level() ? next : Fields();
}

void showError(std::string_view description) {
    CommonPopups::Error({.title = "error_title", .description = description});
}

void buyUnlockItem(const std::string& itemUid) {
    // The two routes name the offer differently: the search takes the bare item uid, the
    // contextual sale a page name made of a fixed prefix and that uid.
    if (GameFeatureProvince::isActive("StoreFrontSearchFeature"))
        PromotionController::ShowSalesByUid(itemUid, BIClientController::kReferrerNotEnoughItem);
    else
        PromotionController::showContextualSale(std::string(FavorView::PAGE_HERO_LEVEL_UNLOCK_ITEM_BASE) + itemUid,
                                                BIClientController::kReferrerNotEnoughItem);
}

/// The unlock names the hero, so that the medals go to the hero whose popup it is.
void sendUnlock(int heroId) {
    if (GlobalsVariant::kUseHeroSlots) {
        HeroController::UnlockNextLevel(heroId);
        return;
    }
    NetController::GetInstance().netRequest(
        {.controller = "hero", .action = "unlock_level", .params = {{"hero_id", heroId}}});
}

} // namespace

// Without a next level the row is empty and so are its costs, so a hero at the last level counts
// as not locked.
bool Hero::isNextLevelLocked() const {
    return !nextLevelRow(*this).counts("unlock_costs"_k).empty();
}

CountMap Hero::getNextLevelUnlockCosts() const {
    return nextLevelRow(*this).counts("unlock_costs"_k);
}

void Hero::showUnlockLevelPopup() const {
    // Turns away both a hero with no further level and one whose next level has no costs; the same
    // message serves for either.
    if (!isNextLevelLocked())
        return showError("herocontroller_already_max_level");
    const int nextLevel = level() + 1;
    const Fields next = nextLevelRow(*this);
    const FavorItem* item = nullptr;
    double count = 0;
    // The popup shows a single item, so the last entry in the costs sets both the item and the
    // count.
    for (const auto& [uid, amount] : next.counts("unlock_costs"_k)) {
        count = HeroLevel::ApplyDynamicBonuses(City::current(), kItemCostTarget, nextLevel, uid, amount);
        item = FavorItem::GetByUID(uid);
    }
    if (!item)
        return showError("herocontroller_cannot_find_unlock_level_costs");

    // Bonuses can bring the price down to nothing, in which case the inventory does not matter.
    const bool affordable = count <= 0 || EmpireInventory::CountItem(item->uid()) >= count;
    const std::string itemName = localize(item->getName());
    const Value values = {{"count", NumberFormatter::localize(count)}, {"name", itemName}};
    std::string description = localize("unlock_heroic_level_popup_desc", values);
    std::string subtitle = localize("unlock_heroic_level_popup_sub_title", {{"name", itemName}});
    bool noAction = false;
    // Only the default hero gets texts named after the level. If the item is short as well, the
    // popup merely announces the level: noAction drops the button and its callback.
    if (isDefault() && next.flag("show_teaser_popup"_k) && teaserGateOff(nextLevel)) {
        const std::string level = std::to_string(nextLevel);
        if (affordable) {
            description = localize(formatText("unlock_heroic_level_%s_popup_desc_ready", level), values);
        } else {
            description = localize(formatText("unlock_heroic_level_%s_popup_desc", level), values);
            subtitle = localize(formatText("unlock_heroic_level_%s_popup_sub_title", level), {{"name", itemName}});
            noAction = true;
        }
    }

    const std::string label =
        localize(affordable ? "unlock_heroic_level_btn_unlock_lv_label" : "unlock_heroic_level_btn_get_medal_label",
                 {{"name", itemName}});
    Value params = {{"hero", Ref<Hero>(const_cast<Hero*>(this))},
                    {"item_id", item->uid()},
                    {"title", localize("unlock_heroic_level_popup_title")},
                    {"item_name", subtitle},
                    {"description", description},
                    {"use_custom_gold_btn", !noAction},
                    {"no_action", noAction},
                    {"gold_btn_label", label},
                    {"gold_btn_desc", ""}};
    if (!noAction) {
        // The callback copies the ids and the affordable flag instead of holding the hero, so the
        // button does what its label promised when the popup opened, even if the inventory has
        // changed since.
        params.set("gold_btn_callback"_k, scriptValue([affordable, heroId = id(), itemUid = item->uid()] {
                       if (affordable)
                           sendUnlock(heroId);
                       else
                           buyUnlockItem(itemUid);
                   }));
    }
    PageView::LoadModal("single_item_popup", params);
}

// Needs an available hero, some carried-over experience and a row for the next level.
bool Hero::canApplyCarryOverXP() const {
    if (!isAvailable() || number("carry_over_xp"_k) == 0)
        return false;
    const Fields next = GetHeroLevel(level() + 1, customDefinition());
    if (!next.exists())
        return false;
    // A locked level stops experience at its threshold. If the next row needs 5000, a hero at
    // exactly 5000 must unlock first and gets false, while one at 4200 still has room and gets
    // true.
    return !(isNextLevelLocked() && experience() == next.number("exp"_k));
}

// Tested from the top down, so the order matters: 60 gives the plain icon, 61 to 69 the second and
// 70 upwards the third.
std::string Hero::GetHeroLevelIconBg(int level) {
    if (level >= 70)
        return "hero_lvl_3.png";
    if (level >= 61)
        return "hero_lvl_2.png";
    return "hero_lvl.png";
}

int Hero::getAttackCostAgainst(const Fields& definition) const {
    const double cost = definition.number("energy_cost"_k);
    const double reduction = getBonus("hero_energy_cost_reduction");
    return static_cast<int>(std::floor(cost * std::max(0.0, 1 - reduction)));
}

// The base is 0, so the cap comes wholly from bonuses that match this hero and creature.
double Hero::getAttackCapAgainstCreature(const Fields& creature) const {
    const HeroesSourceContext context({Ref<Hero>(const_cast<Hero*>(this))}, City::current());
    const PVETarget::Creature target{.level = creature.integer("level"_k),
                                     .real_type = creature.field("real_type"_k),
                                     .creature_pve_type = creature.field("creature_pve_type"_k)};
    return NamedBonus::ApplyDynamicBonuses(context.getBonusSource(), 0, PVETarget::MAX_ATTACK_CAP_TARGET,
                                           PVETarget::GetParams(*this, target));
}

// The sheet switch chooses between two sources. When it is on, the kind's fixed damage is used,
// `atLevel` is ignored and a hero without a kind gets 0. Otherwise the figure comes from the level
// row's benefits, at the hero's current level unless another is given.
double Hero::getBaseCreatureAttack(std::optional<int> atLevel) const {
    if (SheetConstants::Get("COMBAT"_k, "CUSTOM_HERO_CREATURE_DAMAGE"_k, "FALSE") == "TRUE") {
        const CustomHeroDefinition* definition = customDefinition();
        return definition ? definition->creature_raw_damage() : 0;
    }
    return GetHeroLevel(atLevel.value_or(getLevel()), customDefinition()).row("benefit"_k).number("hero_base_attack"_k);
}

// Gives nothing for an unknown kind, for a level row without an element, and for an element uid
// that has no record.
std::optional<std::string> Hero::GetElementTypeUnitAttackIcon(int heroId, int atLevel) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    if (!definition)
        return std::nullopt;
    const std::string uid = GetHeroLevel(atLevel, definition).text("element_unit_atk"_k);
    const ElementType* element = uid.empty() ? nullptr : ElementType::GetByUID(uid);
    return element ? std::optional(element->text("icon"_k)) : std::nullopt;
}

// An unknown kind cannot be unlocked, whereas a known kind without requirements can.
bool Hero::CanUnlock(int heroId) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    if (!definition)
        return false;
    const RequirementResult result = Requirements::checkHeroUnlockRequirements(*definition);
    // Kinds are expected to carry a single unlock requirement; the first row decides.
    return result.resolved.empty() || result.resolved.begin()->second.passed;
}

bool Hero::isFreeToSlot() const {
    return EmpireHeroSlot::IsFreeToSlot(id());
}

} // namespace veldrane
