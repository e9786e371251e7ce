/*
 * Works out which speed-up tiers a piece of work takes and checks an item against them. The tier
 * functions read the keys of a content row, but answer with an empty list while the player's
 * feature record is off, and an empty list admits only items without a tier. The new-player hook
 * switches that record on where the content has a tier sheet.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/SpeedupTiers.h"

#include <algorithm>
#include <string_view>

namespace veldrane::sandbox {

namespace {

/// Work names its tier only while these are on; the kingdom turns them on where the sample has tiers.
constexpr std::string_view kWorkTiersFeature = "AdvancedSpeedupFeature";
constexpr std::string_view kMarchTiersFeature = "AdvancedMarchSpeedupFeature";

bool isOn(const Call& call, std::string_view feature) {
    return call.player.record("GameFeatureCohort", "Global")[Key(feature)].truthy();
}

SpeedupTiers keysOf(const Value& tiers) {
    SpeedupTiers keys;
    for (const auto& [uid, value] : tiers.fields())
        keys.emplace_back(uid);
    return keys;
}

void openTiers(Call& call) {
    if (call.content.sheet("ItemTierData").empty())
        return;
    call.player.set("GameFeatureCohort", "Global", {{kWorkTiersFeature, call.now}, {kMarchTiersFeature, call.now}});
}

} // namespace

SpeedupTiers trainingTiers(const Call& call, const Value& unitId) {
    if (!isOn(call, kWorkTiersFeature))
        return {};
    return keysOf(call.findRow("Unit", "id", unitId)["speedup_tiers"]);
}

SpeedupTiers marchTiers(const Call& call, const Value& troops) {
    if (!isOn(call, kMarchTiersFeature))
        return {};
    // Ties keep the unit met first, and a uid without a positive tier number never wins, because
    // the search starts from 0. Troops of tiers 1, 3 and 2 give the one uid of tier 3.
    std::string best;
    int bestTier = 0;
    for (const auto& [unitId, count] : troops.fields()) {
        for (const std::string& uid :
             keysOf(call.findRow("Unit", "id", Value(unitId).integer())["march_speedup_tiers"])) {
            const int tier = call.findRow("ItemTierData", "uid", uid)["tier"].integer();
            if (tier > bestTier) {
                bestTier = tier;
                best = uid;
            }
            // A unit names one tier; the first is the one that counts.
            break;
        }
    }
    return best.empty() ? SpeedupTiers{} : SpeedupTiers{best};
}

SpeedupTiers levelTiers(const Call& call, const Value& level) {
    return isOn(call, kWorkTiersFeature) ? keysOf(level["speedup_tiers"]) : SpeedupTiers{};
}

void requireSpeedupOfTier(const Value& item, const SpeedupTiers& tiers) {
    // An untiered item passes only when the list is empty; a tiered one must be named in it, so it
    // is refused for untiered work.
    const std::string tier = item["item_tier"].text("");
    require(tier.empty() ? tiers.empty() : std::ranges::find(tiers, tier) != tiers.end(), "store_invalid_item");
}

int speedupTierOf(const Call& call, const Value& item) {
    const std::string uid = item["item_tier"].text("");
    const Value tier = uid.empty() ? Value() : call.findRow("ItemTierData", "uid", uid);
    return tier ? tier["tier"].integer() : 1;
}

void addSpeedupTierRules(Rules& rules) {
    rules.onNewPlayer.push_back(openTiers);
}

} // namespace veldrane::sandbox
