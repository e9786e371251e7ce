#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/QuestRewards.h"

#include <algorithm>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr int kCompleted = 2;
constexpr std::string_view kCountPrefix = "count_";

int finishedCount(const Call& call, const Value& building) {
    int count = 0;
    for (const auto& [key, standing] : call.player.records("building").fields()) {
        const bool underConstruction = standing["ends"].truthy() && (standing["action"] == "build");
        if (standing["building_id"] == building["id"] && standing["level"].integer() > 0 && !underConstruction)
            ++count;
    }
    return count;
}

int researchLevel(const Call& call, const Value& research) {
    const Value record = call.player.record("research", research["id"].text());
    const int level = record["level"].integer();
    return record["ends"].truthy() ? level - 1 : level;
}

int unitCount(const Call& call, const Value& unit) {
    int count = 0;
    for (const auto& [key, troops] : call.player.records("city_unit").fields()) {
        if (troops["unit_id"] == unit["id"])
            count += troops["unit_count"].integer();
    }
    return count;
}

/// Buildings by count or level, researches and troops; any other requirement is never met.
bool meets(const Call& call, std::string_view uid, double needed) {
    if (uid.starts_with(kCountPrefix)) {
        const Value building = call.findRow("Building", "uid", std::string(uid.substr(kCountPrefix.size())));
        return building.isPresent() && finishedCount(call, building) >= needed;
    }
    if (const Value building = call.findRow("Building", "uid", std::string(uid)); building.isPresent())
        return highestBuiltLevel(call, uid) >= needed;
    if (const Value research = call.findRow("Research", "uid", std::string(uid)); research.isPresent())
        return researchLevel(call, research) >= needed;
    if (const Value unit = call.findRow("Unit", "uid", std::string(uid)); unit.isPresent())
        return unitCount(call, unit) >= needed;
    return false;
}

/// A story quest completes once its requirements are met; its record is made then.
void completeQuests(Call& call) {
    if (call.player.isBot())
        return;
    for (const Value& quest : call.content.sheet("Quest").items()) {
        const std::string key = quest["id"].text();
        if (call.player.record("empire_quest", key)["status"].integer() == kCompleted)
            continue;
        const Value requirements = quest["requirements"];
        if (!requirements.isTable() || requirements.empty())
            continue;
        bool met = true;
        for (const auto& [uid, needed] : requirements.fields())
            met = met && meets(call, uid, needed.number());
        if (met)
            call.player.set("empire_quest", key, {{"status", kCompleted}, {"claimed", 0}});
    }
}

Value claimEmpireQuest(Call& call) {
    const Value quest = call.row("Quest", "id", call.integer("quest_id"));
    const std::string key = quest["id"].text();
    const Value record = call.player.record("empire_quest", key);
    require(record["status"].integer() == kCompleted, "quest_error_not_completed");
    require(record["claimed"].integer() == 0, "quest_error_already_claimed");
    // The story list shows each reward as the quest's page counts it, a city resource growing with the empire's level.
    const Value paid = grantRewards(call, rewardsAsShown(call, quest["reward"]));
    call.player.set("empire_quest", key, {{"claimed", 1}});
    return {{"rewards", paid}};
}

/// The quest screens offer a way to each story quest's building while the first feature is on, and the pages on that
/// way mark what to tap next while the second is. Players saved before they were turned on get them at their next
/// login.
constexpr const char* kWaysToQuests[] = {"QuestHooks", "RecommendedQuestFeature"};

void offerWaysToQuests(Call& call) {
    if (call.player.isBot() || call.content.sheet("Quest").empty())
        return;
    for (const char* feature : kWaysToQuests)
        if (!call.player.record("GameFeatureCohort", "Global")[feature].truthy())
            call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
}

} // namespace

void addQuestRules(Rules& rules) {
    rules.onNewPlayer.push_back(offerWaysToQuests);
    rules.onLogin.push_back([](Call& call, Value&) { offerWaysToQuests(call); });
    rules.onTick.push_back(completeQuests);
    rules.actions["quest/claim_empire_quest"] = claimEmpireQuest;
}

} // namespace veldrane::sandbox
