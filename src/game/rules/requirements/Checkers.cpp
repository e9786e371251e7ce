#include "game/rules/requirements/Checkers.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/User.h"
#include "game/alliance/AllianceResearch.h"
#include "game/app/Globals.h"
#include "game/catalogue/FavorItem.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/RechargableCurrency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/Unit.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/requirements/RequirementKinds.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/rules/requirements/RequirementsVariant.h"
#include "game/skills/BoundSkills.h"
#include "platform/app/ServerTime.h"

#include <fmt/core.h>

namespace veldrane::Requirements {

namespace {

using Checker = Verdict (*)(const Query&);

struct NamedChecker {
    std::string_view name;
    Checker check;
};

Verdict atLeast(double have, const Query& query, std::optional<bool> canBuy = {}) {
    return {have >= query.required, have, canBuy};
}

Verdict haveNone() {
    return {.have = 0};
}

std::string_view keyOf(const Query& query) {
    return RequirementUid::LookupKey(query.uid);
}

/// Null when it is of no such class.
template <class Definition = StaticData> const Definition* definitionOf(const Query& query) {
    return dynamic_cast<const Definition*>(StaticData::FetchByUID(keyOf(query)));
}

Verdict checkInstallTime(const Query& query) {
    const Ref<User> user = User::current();
    return {user && serverTime() < user->install_ts() + query.required};
}

Verdict checkHeroPointsSpent(const Query& query) {
    const Ref<Hero> hero = Hero::current();
    return atLeast(hero ? hero->spentHeroSkillPoints() : 0, query);
}

Verdict checkHeroLevel(const Query& query) {
    const Ref<Hero> hero = Hero::GetDefaultHero();
    return atLeast(hero ? hero->level() : 0, query);
}

Verdict checkHeroesLevel(const Query& query) {
    const std::optional<double> level = Value(RequirementUid::Parameter(query.uid, "level")).optionalNumber();
    if (!level)
        return haveNone();
    int count = 0;
    for (const Ref<Hero>& hero : Hero::GetAll())
        count += hero->level() >= *level;
    return atLeast(count, query);
}

Verdict checkCustomHero(const Query& query) {
    const Ref<Hero> hero = Hero::Get(definitionOf(query)->id());
    return hero ? atLeast(hero->level(), query) : haveNone();
}

Verdict checkBuilding(const Query& query) {
    const Ref<City> city = City::current();
    return atLeast(city ? city->highestLevelForBuilding(keyOf(query)) : 0, query);
}

Verdict askDefinition(const Query& query) {
    const RequirementAnswer answer = definitionOf(query)->meetsRequirement(query.required);
    return {answer.met, answer.value};
}

Verdict checkItem(const Query& query) {
    const FavorItem* item = definitionOf<FavorItem>(query);
    return item ? atLeast(item->getCount(), query, item->isPurchasable()) : Verdict{false, 0, false};
}

Verdict checkCurrency(const Query& query) {
    const IDisplayable* currency = definitionOf<IDisplayable>(query);
    return atLeast(currency ? currency->getCount() : 0, query, currency && currency->purchasable());
}

Verdict checkRechargableCurrency(const Query& query) {
    return {ownedAmount(keyOf(query)) >= query.required};
}

Verdict checkHeroSkill(const Query& query) {
    const Ref<Hero> hero = Hero::current();
    return atLeast(hero ? BoundHeroSkill::GetLevel(keyOf(query), hero->id()) : 0, query);
}

Verdict checkBeastSkill(const Query& query) {
    const BeastSkill* skill = definitionOf<BeastSkill>(query);
    const StaticData* beast = skill ? StaticData::FetchByUID(skill->beast_definition_uid()) : nullptr;
    const Ref<BoundBeastSkill> learned = beast ? BoundBeastSkill::Get(beast->id(), skill->id()) : nullptr;
    return atLeast(learned ? learned->level() : 0, query);
}

Verdict checkPlayerSkill(const Query& query) {
    return atLeast(BoundPlayerSkill::GetLevel(keyOf(query)), query);
}

Verdict checkBonus(const Query& query) {
    const Ref<City> city = City::current();
    return atLeast(city ? city->getHeroBonus(keyOf(query)) : 0, query);
}

Verdict checkUnit(const Query& query) {
    const Ref<City> city = City::current();
    return atLeast(city ? city->countForUnit(definitionOf(query)->id()) : 0, query);
}

Verdict checkQuest(const Query& query) {
    const Ref<EmpireQuest> quest = EmpireQuest::Get(definitionOf(query)->id());
    return {quest && quest->status() == g_kCompleted};
}

Verdict checkGear(const Query& query) {
    if (query.selectedSlots) {
        const bool selected = query.selectedSlots->contains(fmt::format("{}:{}", keyOf(query), query.required));
        return {selected, selected ? 1 : 0};
    }
    const int recipeId = definitionOf(query)->id();
    int bestQuality = 0;
    for (const Ref<EmpireCraftItem>& gear : EmpireCraftItem::GetAll()) {
        if (gear->item_id() == recipeId)
            bestQuality = std::max(bestQuality, gear->quality());
    }
    return {bestQuality >= query.required, query.required};
}

Verdict checkMaterial(const Query& query) {
    const CraftResource* material = definitionOf<CraftResource>(query);
    const Ref<EmpireCraftResource> stock = material ? EmpireCraftResource::Get(material->id()) : nullptr;
    return atLeast(stock ? stock->item_count() : 0, query);
}

Verdict checkCraft(const Query& query) {
    const StaticData* part = definitionOf(query);
    const std::string_view kind = part ? craftPartKind(part->classname()) : "";
    if (const auto* counts = query.nonsyncedItems ? collections::lookup(*query.nonsyncedItems, kind) : nullptr;
        counts && !kind.empty())
        return atLeast(collections::valueOr(*counts, part->id()), query);
    return checkMaterial(query);
}

Verdict checkAllianceResearch(const Query& query) {
    return atLeast(AllianceResearch::GetLevel(keyOf(query)), query);
}

Verdict checkDonatedItem(const Query& query) {
    return atLeast(AllianceResearch::GetItemDonationCount(query.researchUid, keyOf(query)), query,
                   checkItem(query).canBuy);
}

Verdict checkDonatedCurrency(const Query& query) {
    return atLeast(AllianceResearch::GetItemDonationCount(query.researchUid, keyOf(query)), query,
                   checkCurrency(query).canBuy);
}

constexpr NamedChecker kCustomCheckers[] = {
    {"custom_install_ts_less_than", checkInstallTime},
    {"hero_total_points_spent", checkHeroPointsSpent},
    {"hero_level", checkHeroLevel},
};

/// These, and the alliance's, are only called for a uid that has a definition.
constexpr NamedChecker kCityCheckers[] = {
    {"Building", checkBuilding},
    {"Research", askDefinition},
    {"FavorItem", checkItem},
    {"Currency", checkCurrency},
    {"LegacyCurrency", checkCurrency},
    {"RechargableCurrency", checkRechargableCurrency},
    {"HeroSkill", checkHeroSkill},
    {"BeastSkill", checkBeastSkill},
    {"PlayerSkill", checkPlayerSkill},
    {"NamedBonus", checkBonus},
    {"Unit", checkUnit},
    {"ResourceTileExpansion", checkBuilding},
    {"MonumentTileExpansion", checkBuilding},
    {"GarrisonTileExpansion", checkBuilding},
    {"Quest", checkQuest},
    {"CraftRecipe", checkGear},
    {"CraftResource", checkMaterial},
    {"CustomHeroDefinition", checkCustomHero},
    {"HeroesLevelRequirement", checkHeroesLevel},
    {"CityWallNotOnFireRequirement", askDefinition},
    {"EmpirePowerRequirement", RequirementsVariant::checkEmpirePowerCount},
    {"CampaignChapter", RequirementsVariant::checkCampaignChapter},
    {"BattleLineup", RequirementsVariant::checkBattleCompletion},
    {"BattleCardAbility", RequirementsVariant::checkHeroAbilityLevel},
    {"BattleCardStar", RequirementsVariant::checkHeroRank},
};

constexpr NamedChecker kAllianceCheckers[] = {
    {"Research", checkAllianceResearch},
    {"FavorItem", checkDonatedItem},
    {"Currency", checkDonatedCurrency},
    {"LegacyCurrency", checkDonatedCurrency},
};

Checker named(std::span<const NamedChecker> table, std::string_view name) {
    for (const NamedChecker& entry : table) {
        if (entry.name == name)
            return entry.check;
    }
    return nullptr;
}

Checker checkerOf(const Query& query) {
    const bool forCity = query.type == CheckType::City;
    if (forCity && RequirementUid::Prefix(query.uid) == RequirementKind::kCraft)
        return checkCraft;
    if (const Checker custom = named(kCustomCheckers, query.uid))
        return custom;
    const StaticData* definition = definitionOf(query);
    if (!definition)
        return nullptr;
    return forCity ? named(kCityCheckers, definition->classname()) : named(kAllianceCheckers, definition->classname());
}

} // namespace

Verdict meetsRequirement(const Query& query) {
    if (query.uid == "req_always" || query.uid == "req_never")
        return {query.uid == "req_always"};
    if (const Checker check = checkerOf(query))
        return check(query);
    log::critical("Requirements: FUNCTOR DOES NOT EXIST FOR '%s' (name: '%s', level: %s, type: %s)!",
                  RequirementUid::Prefix(query.uid), query.uid, query.required,
                  query.type == CheckType::City ? Globals::kTypeRegularCity : Globals::kTypeAllianceResearch);
    return {};
}

bool meetsAll(const CountMap& requirements) {
    for (const auto& [uid, required] : requirements) {
        if (!meetsRequirement({uid, required}).passed)
            return false;
    }
    return true;
}

double ownedAmount(std::string_view uid) {
    if (const RechargableCurrency* currency = RechargableCurrency::GetByUID(uid)) {
        const Ref<UserRechargableCurrency> owned = UserRechargableCurrency::Get(currency->id());
        return owned ? owned->getCount() : currency->maxRegenCount();
    }
    const Ref<City> city = City::current();
    return city ? city->getResourceByUID(uid) : 0;
}

std::string_view craftPartKind(std::string_view className) {
    constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
        {"CraftCore", "core"}, {"CraftPiece", "piece"}, {"CraftGem", "gem"}, {"CraftBanner", "banner"}};
    for (const auto& [partClass, kind] : kKinds) {
        if (partClass == className)
            return kind;
    }
    return {};
}

CountMap joined(CountMap requirements, const CountMap& more) {
    return BonusModel::CombineBonuses(std::move(requirements), more);
}

void requirePreviousLevel(RequirementResult& result, std::string_view uid, int level, std::string_view kind,
                          CheckType type) {
    const double previous = level - 1;
    if (meetsRequirement({uid, previous, type}).passed)
        return;
    result.fail(kind);
    result.resolved[std::string(uid)] = {.type = std::string(kind), .need = previous, .have = level};
}

} // namespace veldrane::Requirements
