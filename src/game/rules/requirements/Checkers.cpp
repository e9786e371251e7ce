/*
 * Decides whether a single requirement is met by finding the check registered for it and calling
 * that. Registrations fill the tables and function pointers of the RequirementCheckers singleton,
 * so they must come before the first query that needs them. meetsRequirement is the entry for one
 * query, and meetsAll and requirePreviousLevel are built on it. The small helpers give checks a
 * common way to form verdicts and result rows.
 */
#include "game/rules/requirements/Checkers.h"

#include "base/Log.h"
#include "framework/data/User.h"
#include "game/app/Globals.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/rules/requirements/RequirementsVariant.h"
#include "platform/app/ServerTime.h"

namespace veldrane::Requirements {

namespace {

// Passes while the time since install is below the required amount. With an install at 1000 and
// 500 required, 1499 passes and 1500 fails. Without a current user it fails.
Verdict checkInstallTime(const Query& query) {
    const Ref<User> user = User::current();
    return {user && serverTime() < user->install_ts() + query.required};
}

} // namespace

// Registering the same name again replaces the earlier check; this holds for the uid and class
// tables too.
void RequirementCheckers::ForPrefix(std::string_view prefix, Checker check) {
    GetInstance()._prefixes.insert_or_assign(std::string(prefix), check);
}

void RequirementCheckers::ForUid(std::string_view uid, Checker check) {
    GetInstance()._uids.insert_or_assign(std::string(uid), check);
}

void RequirementCheckers::ForClass(CheckType type, std::string_view className, Checker check) {
    RequirementCheckers& checkers = GetInstance();
    (type == CheckType::City ? checkers._cityClasses : checkers._allianceClasses)
        .insert_or_assign(std::string(className), check);
}

// Null for an unknown name, which lets find go on to its next table.
Checker RequirementCheckers::named(const Table& table, std::string_view name) {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

// The uid table is matched against the whole uid, parameters included, while the definition is
// fetched by the lookup key alone. The definition is therefore needed only when no prefix or uid
// check has answered.
Checker RequirementCheckers::find(const Query& query) const {
    if (query.type == CheckType::City) {
        if (const Checker byPrefix = named(_prefixes, RequirementUid::Prefix(query.uid)))
            return byPrefix;
    }
    if (const Checker custom = named(_uids, query.uid))
        return custom;
    const StaticData* definition = definitionOf(query);
    return definition ? forClass(query.type, definition->classname()) : nullptr;
}

Checker RequirementCheckers::forClass(CheckType type, std::string_view className) const {
    return named(type == CheckType::City ? _cityClasses : _allianceClasses, className);
}

void RegisterOwnChecks() {
    RequirementCheckers::ForUid("custom_install_ts_less_than", checkInstallTime);
    RequirementCheckers::ForClass(CheckType::City, "EmpirePowerRequirement",
                                  RequirementsVariant::checkEmpirePowerCount);
    RequirementCheckers::ForClass(CheckType::City, "CampaignChapter", RequirementsVariant::checkCampaignChapter);
    RequirementCheckers::ForClass(CheckType::City, "BattleLineup", RequirementsVariant::checkBattleCompletion);
    RequirementCheckers::ForClass(CheckType::City, "BattleCardAbility", RequirementsVariant::checkHeroAbilityLevel);
    RequirementCheckers::ForClass(CheckType::City, "BattleCardStar", RequirementsVariant::checkHeroRank);
}

std::string_view keyOf(const Query& query) {
    return RequirementUid::LookupKey(query.uid);
}

// Reaching the amount exactly is enough: 3 owned of 3 required passes.
Verdict atLeast(double have, const Query& query, std::optional<bool> canBuy) {
    return {have >= query.required, have, canBuy};
}

// Leaves the row's uid empty; the list code fills it from the row's key.
RequirementRow amountRow(std::string_view type, double need, double have) {
    return {.type = std::string(type), .need = need, .have = have, .passed = have >= need};
}

// The reference points into `result.resolved`, so the caller can add fields to the row but must
// not keep it longer than the result.
RequirementRow& addFullQueue(RequirementResult& result, std::string_view queue) {
    result.fail(queue);
    return result.resolved[std::string(queue)] = {.type = std::string(queue), .need = 1, .have = 0};
}

// Reports a known amount of 0, unlike an empty verdict, whose `have` is unset.
Verdict haveNone() {
    return {.have = 0};
}

// Must only be used for a uid with a definition, since the pointer is not tested. Registering it
// by class ensures that, as find reads the class from the definition.
Verdict askDefinition(const Query& query) {
    const RequirementAnswer answer = definitionOf(query)->meetsRequirement(query.required);
    return {answer.met, answer.value};
}

Verdict meetsRequirement(const Query& query) {
    // Answered before the tables, so no registered check can override these two.
    if (query.uid == "req_always" || query.uid == "req_never")
        return {query.uid == "req_always"};
    if (const Checker check = RequirementCheckers::GetInstance().find(query))
        return check(query);
    // An unknown requirement counts as not met, so a missing registration blocks the player
    // instead of letting them through.
    log::critical("Requirements: FUNCTOR DOES NOT EXIST FOR '%s' (name: '%s', level: %s, type: %s)!",
                  RequirementUid::Prefix(query.uid), query.uid, query.required,
                  query.type == CheckType::City ? Globals::kTypeRegularCity : Globals::kTypeAllianceResearch);
    return {};
}

// An empty map is met. Each entry is asked as a city requirement without selected items or slots,
// and the first failure ends the loop.
bool meetsAll(const CountMap& requirements) {
    for (const auto& [uid, required] : requirements) {
        if (!meetsRequirement({uid, required}).passed)
            return false;
    }
    return true;
}

void RequirementCheckers::ForOwnedAmount(OwnedAmount owned) {
    GetInstance()._owned = owned;
}

// Gives 0 until a feature has registered the function, so amounts then read as nothing owned.
double ownedAmount(std::string_view uid) {
    const OwnedAmount owned = RequirementCheckers::GetInstance().ownedAmount();
    return owned ? owned(uid) : 0;
}

void RequirementCheckers::ForDonatedAmount(DonatedAmount donated) {
    GetInstance()._donated = donated;
}

void RequirementCheckers::ForMaterialType(MaterialType materialType) {
    GetInstance()._materialType = materialType;
}

double donatedAmount(std::string_view researchUid, std::string_view uid) {
    const DonatedAmount donated = RequirementCheckers::GetInstance().donatedAmount();
    return donated ? donated(researchUid, uid) : 0;
}

std::optional<std::string> materialTypeOf(const StaticData& definition) {
    const MaterialType materialType = RequirementCheckers::GetInstance().materialType();
    return materialType ? materialType(definition) : std::nullopt;
}

// The match is exact: "CraftGem" gives "gem". The views point at literals and stay valid.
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
    // For level 5 this asks for level 4, and for level 1 it asks for level 0. The query is of the
    // given type, so alliance research is looked up in the alliance classes.
    const double previous = level - 1;
    if (meetsRequirement({uid, previous, type}).passed)
        return;
    result.fail(kind);
    result.resolved[std::string(uid)] = {.type = std::string(kind), .need = previous, .have = level};
}

} // namespace veldrane::Requirements
