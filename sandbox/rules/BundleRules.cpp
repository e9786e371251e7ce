#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/ResearchRules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veldrane::sandbox {

namespace {

constexpr std::string_view kFeature = "ItemBundlesFeature";
constexpr std::string_view kBatchClass = "EmpireBatchBundle";
const std::string kCannotUse = "bundleitem_cannot_use_message";
/// A batch grants one of its bundles at a time, this many seconds apart.
constexpr double kBatchStep = 1;

void openBundles(Call& call) {
    if (!call.content.sheet("BuildingBundle").empty())
        call.player.set("GameFeatureCohort", "Global", {{kFeature, call.now}});
}

/// The researches of a linear research's ranks, in rank order.
std::vector<Value> ranksOf(const Call& call, const Value& linear) {
    std::vector<Value> ranks;
    for (const Value& rank : linear["levels"].items()) {
        const Value research = call.findRow("Research", "uid", rank["research_ref"]);
        if (!research.isPresent())
            break;
        ranks.push_back(research);
    }
    return ranks;
}

/// A linear research bundle adds levels over the ranks of each of its linear researches, or brings their total to a
/// level, filling each rank before the next; it never lowers a total, nor passes the last rank's top.
void grantLinearResearchBundle(Call& call, const Value& bundle) {
    for (const Value& grant : bundle["levels"].items()) {
        const std::vector<Value> ranks =
            ranksOf(call, call.findRow("LinearResearch", "uid", grant["linear_research_uid"]));
        int total = 0;
        for (const Value& research : ranks)
            total += completedResearchLevel(call, research["id"].integer());
        int left = std::max(total, grant["level"].integer() + (grant["operation"] == "ADD" ? total : 0));
        for (const Value& research : ranks) {
            const int top = static_cast<int>(research["levels"].size());
            raiseResearchTo(call, research["id"].integer(), std::min(left, top));
            left -= std::min(left, top);
        }
    }
}

/// A research bundle adds levels to each of its researches, or raises them to a level, never past their top.
void grantResearchBundle(Call& call, const Value& bundle) {
    for (const Value& grant : bundle["levels"].items()) {
        const Value research = call.findRow("Research", "uid", grant["grant_uid"]);
        if (!research.isPresent())
            continue;
        const int id = research["id"].integer();
        const int from = completedResearchLevel(call, id);
        raiseResearchTo(call, id, grant["level"].integer() + (grant["operation"] == "ADD" ? from : 0));
    }
}

void grantBundle(Call& call, const Value& uid) {
    if (const Value buildings = call.findRow("BuildingBundle", "uid", uid); buildings.isPresent())
        grantBuildingBundle(call, buildings);
    else if (const Value linear = call.findRow("LinearResearchBundle", "uid", uid); linear.isPresent())
        grantLinearResearchBundle(call, linear);
    else if (const Value research = call.findRow("ResearchBundle", "uid", uid); research.isPresent())
        grantResearchBundle(call, research);
}

bool holdsBundleOf(const Call& call, const Value& item, const char* sheet) {
    for (const auto& [uid, count] : item["contents"].fields())
        if (call.findRow(sheet, "uid", Value(std::string(uid))).isPresent())
            return true;
    return false;
}

void grantContents(Call& call, const Value& item) {
    for (const auto& [uid, count] : item["contents"].fields())
        grantBundle(call, Value(std::string(uid)));
}

/// Whether each of the item's contents is a bundle that the sandbox can grant: building, research or linear research
/// bundles for a base bundle, base bundles of them for a batch. An item that holds anything else would be used up for
/// nothing.
bool grantsWhatItHolds(const Call& call, const Value& item) {
    const auto holds = [&](const Value& bundle, auto&& grantable) {
        bool any = false;
        for (const auto& [uid, count] : bundle["contents"].fields()) {
            if (!grantable(Value(std::string(uid))))
                return false;
            any = true;
        }
        return any;
    };
    const auto bundles = [&](const Value& uid) {
        return call.findRow("BuildingBundle", "uid", uid).isPresent() ||
               call.findRow("ResearchBundle", "uid", uid).isPresent() ||
               call.findRow("LinearResearchBundle", "uid", uid).isPresent();
    };
    if (item["type"] != "BatchBundle")
        return holds(item, bundles);
    return holds(item, [&](const Value& uid) {
        const Value held = call.findRow("FavorItem", "uid", uid);
        return held["type"] == "BaseBundle" && holds(held, bundles);
    });
}

/// A batch holds bundle items; its record counts those already granted.
Value startBatch(Call& call, const Value& batch) {
    require(!call.player.record(kBatchClass, batch["id"].text()).isPresent(), kCannotUse);
    consumeItems(call, {"BatchBundle"});
    call.player.set(kBatchClass, batch["id"].text(),
                    {{"completed", false}, {"last_action_timestamp", call.now}, {"granted", 0}});
    return {{"item_id", batch["id"]}, {"item_count", 1}};
}

Value useBundle(Call& call) {
    require(call.player.record("GameFeatureCohort", "Global")[kFeature].truthy(), kCannotUse);
    const Value item = requestedItem(call);
    require(item["type"] == "BaseBundle" || item["type"] == "BatchBundle", "store_invalid_item");
    require(grantsWhatItHolds(call, item), kCannotUse);
    // Levels are granted to no building at work, and to no research while one runs.
    require(item["type"] == "BatchBundle" || !holdsBundleOf(call, item, "BuildingBundle") ||
                mayGrantBuildingBundle(call),
            kCannotUse);
    for (const char* research : {"ResearchBundle", "LinearResearchBundle"})
        require(item["type"] == "BatchBundle" || !holdsBundleOf(call, item, research) || !isAnyResearchRunning(call),
                kCannotUse);
    require(item["type"] != "BatchBundle" || mayGrantBuildingBundle(call), kCannotUse);
    if (item["type"] == "BatchBundle")
        return startBatch(call, item);
    grantContents(call, consumeItems(call, {"BaseBundle"}));
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// Grants the next bundle of each batch once its step is due, and marks a batch complete after its last.
void grantBatches(Call& call) {
    std::vector<std::string> keys;
    for (const auto& [key, batch] : call.player.records(std::string(kBatchClass)).fields())
        keys.emplace_back(key);
    for (const std::string& key : keys) {
        const Value batch = call.player.record(kBatchClass, key);
        if (batch["completed"].truthy() || call.now < batch["last_action_timestamp"].number() + kBatchStep)
            continue;
        // A building at work holds the batch back; the client gives up on one that waits too long.
        if (!mayGrantBuildingBundle(call))
            continue;
        const Value item = call.findRow("FavorItem", "id", Value(key).integer());
        std::vector<Value> held;
        for (const auto& [uid, count] : item["contents"].fields())
            held.emplace_back(std::string(uid));
        const std::size_t granted = batch["granted"].integer();
        if (granted < held.size())
            grantContents(call, call.findRow("FavorItem", "uid", held[granted]));
        call.player.set(
            std::string(kBatchClass), key,
            {{"granted", granted + 1}, {"last_action_timestamp", call.now}, {"completed", granted + 1 >= held.size()}});
    }
}

Value removeBatch(Call& call) {
    const std::string key = call.text("batch_bundle_id");
    require(call.player.record(kBatchClass, key).isPresent(), "store_invalid_item");
    call.player.remove(std::string(kBatchClass), key);
    return Value::map();
}

} // namespace

void addBundleRules(Rules& rules) {
    rules.onNewPlayer.push_back(openBundles);
    rules.onTick.push_back(grantBatches);
    rules.actions["inventory/use_bundle_item"] = useBundle;
    rules.actions["batch_bundle/remove_batch_bundle"] = removeBatch;
}

} // namespace veldrane::sandbox
