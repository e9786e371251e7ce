/*
 * Tells which territory buildings the player's alliance has standing, how much of their drain is
 * left, when they can be repaired, and how many more each category allows. GetCategoryInfo joins
 * static definitions, alliance research, bonuses and the count of placed buildings; GetBadgeCount
 * runs it over the categories and sums what the member can act on. Drain is worked out from stored
 * values and the server's time at each call, so _update has to keep that table complete when only
 * part of it arrives.
 */
#include "game/alliance/war/AllianceTerritoryBuilding.h"

#include "framework/data/StaticData.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/war/TerritoryBuilding.h"
#include "game/city/buffs/TimedResetLimit.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/world/TileLocation.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

// A building without an alliance id counts as the player's own.
bool ofOwnAlliance(const AllianceTerritoryBuilding& building) {
    const Value owner = building.field("alliance_id"_k);
    return !owner.isPresent() || owner.integer() == AllianceController::GetInstance().getAllianceId();
}

// An empty uid or a missing bonus record gives 0, so callers need no check of their own.
double allianceBonus(std::string_view uid) {
    const Ref<AllianceBonus> bonus =
        AllianceBonus::Get(std::to_string(AllianceController::GetInstance().getAllianceId()));
    return bonus && !uid.empty() ? bonus->getBonus(uid) : 0;
}

/// The sum of the bonus requirements of a research's first level.
double bonusRequirement(const Research& research) {
    // Without requirements the sum stays 0, which even a bonus of 0 meets in GetCategoryInfo.
    double sum = 0;
    for (const auto& [uid, value] : research.getBonusRequirements(1))
        sum += value;
    return sum;
}

/// The donation limit that a research category has of its own; none falls back to the member's rank here.
const TimedResetLimit* donationLimitOf(std::string_view donationCategory) {
    const std::optional<std::string> uid = AllianceResearchCategoryLimit::GetLimitByCategory(donationCategory);
    return uid && !uid->empty() ? AllianceResearchLimit::GetByUID(*uid) : nullptr;
}

} // namespace

// Includes buildings still under construction, since being placed is enough. An empty uid counts
// the alliance's buildings of every kind.
int AllianceTerritoryBuilding::CountForBuilding(std::string_view buildingUid) {
    return static_cast<int>(GetTerritories(buildingUid).size());
}

std::vector<Ref<AllianceTerritoryBuilding>> AllianceTerritoryBuilding::GetTerritories(std::string_view buildingUid) {
    std::vector<Ref<AllianceTerritoryBuilding>> found;
    for (const Ref<AllianceTerritoryBuilding>& building : GetAll())
        if (building->isPlaced() && ofOwnAlliance(*building) &&
            (buildingUid.empty() || building->getUid() == buildingUid))
            found.push_back(building);
    return found;
}

// Goes by location alone and returns the first match; it checks neither the owner nor isPlaced.
Ref<AllianceTerritoryBuilding> AllianceTerritoryBuilding::GetByTile(const TileLocation& tile) {
    for (const Ref<AllianceTerritoryBuilding>& building : GetAll())
        if (building->location() == tile)
            return building;
    return nullptr;
}

// Does not depend on this building; it is the same count for each.
double AllianceTerritoryBuilding::getBadgeCount() {
    return TerritoryBuildingUtils::GetBadgeCount();
}

const TerritoryBuilding* AllianceTerritoryBuilding::getDefinition() const {
    return TerritoryBuilding::Get(integer("definition_id"_k));
}

Fields AllianceTerritoryBuilding::getDefinitionLevel() const {
    const TerritoryBuilding* definition = getDefinition();
    // A building without a level is read as level 1, and an unknown definition gives empty fields,
    // which callers test with exists().
    return definition ? definition->levelData(integer("level"_k, 1)) : Fields();
}

std::string AllianceTerritoryBuilding::getUid() const {
    const TerritoryBuilding* definition = getDefinition();
    return definition ? definition->uid() : std::string();
}

AllianceTerritoryBuilding::Drain AllianceTerritoryBuilding::getDrainInfo() const {
    return TerritoryBuildingUtils::GetDrainInfo(field("drain"_k));
}

// All three ids must be above 0, so a record with an incomplete location does not count as
// standing.
bool AllianceTerritoryBuilding::isPlaced() const {
    return number("destroyed_ts"_k) == 0 && integer("province_id"_k) > 0 && integer("chunk_id"_k) > 0 &&
           integer("tile_id"_k) > 0;
}

bool AllianceTerritoryBuilding::isConstructed() const {
    return isPlaced() && number("completed_ts"_k) > 0;
}

// Needs a finished building whose level has durability, some of its drain used up, no repair under
// way and no cooldown left. The exact comparison of amount and total works because GetDrainInfo
// clamps a full building to the total itself.
bool AllianceTerritoryBuilding::canRepair() const {
    const Fields level = getDefinitionLevel();
    const Drain drain = getDrainInfo();
    return isConstructed() && level.exists() && level.number("durability"_k) != 0 && drain.amount != drain.total &&
           number("repairing"_k) <= 0 && getRepairCooldown() == 0;
}

double AllianceTerritoryBuilding::getRepairCooldown() const {
    const Fields level = getDefinitionLevel();
    const double repaired = number("repaired_ts"_k);
    if (!level.exists() || repaired == 0)
        return 0;
    // With a cooldown of 3600 and a repair 600 ago, 3000 remain. The inner maximum treats a repair
    // time ahead of the server's clock as just now, so the wait never exceeds the full cooldown;
    // the outer one ends it at exactly 0, which canRepair tests for.
    return std::max(0.0, level.number("repair_cooldown"_k) - std::max(0.0, serverTime() - repaired));
}

bool AllianceTerritoryBuilding::_update(const Delta& what) {
    // The update's drain entries are laid over the drain kept so far, which the base would replace whole.
    Value drain = field("drain"_k).isTable() ? deepCopy(field("drain"_k)) : Value::map();
    const bool accepted = SyncedData::_update(what);
    bool drainChanged = false;
    for (const auto& [key, value] : what.field("drain"_k).fields()) {
        // The value false clears an entry. With 100 as `start_amount` and 2 as `drain_rate`, an
        // update carrying only a rate of 3 keeps the 100.
        const Value next = value == false ? Value() : value;
        if (drain[Key(key)] != next) {
            drain.set(Key(key), next);
            drainChanged = true;
        }
    }
    // Written back even when no entry differs, because the base has by then put the partial table
    // in place of the full one.
    if (what.has("drain"_k) || drainChanged)
        write("drain"_k, drain);
    return accepted || drainChanged;
}

Promise<> AllianceTerritoryController::BuildRequest(const std::string& tileKey, const std::string& buildingUid,
                                                    RequestOwner owner) {
    return WaitRequest("build", {{"tile_key", tileKey}, {"building_uid", buildingUid}}, std::move(owner));
}

// For callers that do not wait for the answer: the promise is dropped.
void AllianceTerritoryController::Build(const std::string& tileKey, const std::string& buildingUid,
                                        RequestOwner owner) {
    BuildRequest(tileKey, buildingUid, std::move(owner));
}

Promise<> AllianceTerritoryController::RepairRequest(const std::string& tileKey, RequestOwner owner) {
    return WaitRequest("repair", {{"tile_key", tileKey}}, std::move(owner));
}

namespace TerritoryBuildingUtils {

AllianceTerritoryBuilding::Drain GetDrainInfo(const Value& drain) {
    if (!drain.isTable())
        return {};
    const double total = drain["start_amount"_k].number();
    const double rate = drain["drain_rate"_k].number();
    // Carries the last known amount forward to now: 80 at a rate of 0.5, updated 60 ago, leaves
    // 50.
    const double amount = drain["updated_amount"_k].number() - rate * (serverTime() - drain["updated_ts"_k].number());
    // std::clamp requires an upper bound no lower than the lower one, hence the maximum around the
    // total.
    return {std::clamp(amount, 0.0, std::max(total, 0.0)), total, rate};
}

CategoryInfo GetCategoryInfo(std::string_view category) {
    CategoryInfo info;
    std::map<std::string, double, std::less<>> researchCounts;
    for (const TerritoryBuilding* definition : TerritoryBuilding::GetAll()) {
        if (definition->category() != category)
            continue;
        // This bonus decides which researches are open: a requirement of 2 is met by a bonus of 3.
        const double limitBonus = allianceBonus(definition->donation_limit());
        double donated = 0;
        for (const Research* research : Research::ResearchesForCategory(definition->donation_category())) {
            const double requirement = bonusRequirement(*research);
            if (requirement <= limitBonus)
                researchCounts[definition->donation_category()] += 1;
            const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(research->id());
            if (record && record->level() > 0) {
                // Each level reached grants one building of this kind. Only researches still
                // without a level are looked at for donations below.
                donated += record->level();
            } else if (requirement <= limitBonus) {
                if (const TimedResetLimit* limit = donationLimitOf(definition->donation_category())) {
                    // The day's donations: a spent day's counter, sent again, no longer counts.
                    const double left = std::max(0.0, limit->getMaxLimitWithBonus() - limit->getActiveTimesUsed());
                    // Keyed by the limit's buff, so researches that share a limit set the same
                    // entry instead of adding it up again.
                    if (left > 0)
                        info.donatable[limit->getBuffUid()] = left;
                }
            }
        }
        const double placed = AllianceTerritoryBuilding::CountForBuilding(definition->uid());
        if (placed < donated) {
            // With 3 levels donated and 1 building placed, 2 more can be placed.
            info.placeable += donated - placed;
        } else {
            const auto standing = AllianceTerritoryBuilding::GetTerritories(definition->uid());
            // All granted buildings stand, so the kind adds 1 if any of them still has drain left,
            // however many do.
            if (std::ranges::any_of(standing, [](const auto& building) { return building->getDrainInfo().amount > 0; }))
                info.buildable += 1;
        }
        info.count += placed;
    }
    const StaticClass* categories = StaticData::FindClass("TerritoryCategory");
    const StaticData* row = categories ? categories->GetByUID(category) : nullptr;
    // An empty `place_limit`, or no row for the category, makes the limit the number of open
    // researches counted above; otherwise the bonus it names sets the limit.
    if (row && !(row->field("place_limit"_k).isText() && row->text("place_limit"_k).empty())) {
        info.limit = allianceBonus(row->text("place_limit"_k));
    } else {
        for (const auto& [donationCategory, count] : researchCounts)
            info.limit += count;
    }
    return info;
}

double GetBadgeCount() {
    const AllianceController& alliance = AllianceController::GetInstance();
    if (!alliance.record()["alliance_id"_k].isPresent())
        return 0;
    const std::optional<int> rank = alliance.memberRank();
    // Rank gates only the placing part of the badge; donations count for any member.
    const bool permitted = rank && *rank >= AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_TERRITORY_BUILD);
    std::map<std::string, double, std::less<>> donatable;
    double count = 0;
    const StaticClass* categories = StaticData::FindClass("TerritoryCategory");
    if (categories) {
        for (const StaticData* category : categories->GetAll()) {
            const CategoryInfo info = GetCategoryInfo(category->uid());
            // Merged by buff across categories, so a donation limit that several share is counted
            // once.
            for (const auto& [buff, left] : info.donatable)
                donatable[buff] = left;
            if (permitted)
                count += std::max(0.0, std::min(info.placeable, info.limit - info.count));
        }
    }
    for (const auto& [buff, left] : donatable)
        count += left;
    return count;
}

} // namespace TerritoryBuildingUtils

TileLocation AllianceTerritoryBuilding::location() const {
    return TileLocation::From(*this);
}

} // namespace veldrane
