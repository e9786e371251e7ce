#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/QuestRewards.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr int kGiven = 0;
constexpr int kStarted = 1;
constexpr int kCompleted = 2;
constexpr double kDefaultPeriod = 6 * 3600;
constexpr double kDefaultStreakWindow = 24 * 3600;
constexpr int kQualities = 6;
/// The expiry of a VIP that never ends, as the client knows it.
constexpr double kPermanentVip = 4294967295;

/// Who may be handed quests of a kind.
enum class Holder { anyone, allianceMember, activeVip };

/// The timed quests of each kind, as the client names the kinds.
struct Kind {
    std::string_view name;
    std::string_view classKey;
    std::string_view limitKey;
    std::string_view refreshType;
    int defaultLimit;
    Holder holder;
    /// The VIP benefit that has the kind's quests done as they start.
    std::string_view autoComplete;
};
constexpr Kind kKinds[] = {
    {"daily", "daily_quest", "DAILY_QUEST_LIMIT", "RefreshDaily", 5, Holder::anyone, "autocomplete_daily_quests"},
    {"alliance", "alliance_quest", "ALLIANCE_QUEST_LIMIT", "RefreshAlliance", 5, Holder::allianceMember,
     "autocomplete_alliance_quests"},
    {"vip", "VipQuest", "VIP_QUEST_LIMIT", "RefreshVip", 0, Holder::activeVip, "autocomplete_vip_quests"}};

Value constant(const Call& call, std::string_view key) {
    return call.content.sheet("QuestSheetConstants")[Key(key)];
}

double setting(const Call& call, std::string_view key, double fallback) {
    const Value value = constant(call, key);
    return value.isPresent() ? value.number() : fallback;
}

const Kind& kindOf(const Call& call) {
    const std::string name = call.params["quest_type"].isPresent() ? call.text("quest_type") : "daily";
    const auto found = std::ranges::find_if(kKinds, [&](const Kind& kind) { return kind.name == name; });
    require(found != std::end(kKinds), "quest_error_illegal_type");
    return *found;
}

std::vector<Value> definitionsOf(const Call& call, std::string_view kind) {
    std::vector<Value> found;
    for (const Value& quest : call.content.sheet("TimedQuest").items())
        if (quest["quest_type"] == kind)
            found.push_back(quest);
    return found;
}

/// A VIP of level 1 or more whose time holds now, as the VIP page shows it unlocked.
bool isActiveVip(const Call& call) {
    const Value vip = call.player.record("UserVip", "1");
    const double expires = vip["vip_subscription_expires"].number(0);
    return vip["vip_level"].integer(0) >= 1 && (expires == kPermanentVip || expires > call.now);
}

/// Alliance quests are for the members of an alliance; VIP quests for an active VIP.
bool canHold(Call& call, const Kind& kind) {
    switch (kind.holder) {
    case Holder::anyone: return true;
    case Holder::allianceMember: return Alliances::allianceOf(call, call.player.id()).isPresent();
    case Holder::activeVip: return isActiveVip(call);
    }
    return false;
}

/// An active VIP whose level grants the kind's benefit.
bool autoCompletes(Call& call, const Kind& kind) {
    if (!isActiveVip(call))
        return false;
    const Value level = call.findRow("VipLevel", "id", call.player.record("UserVip", "1")["vip_level"]);
    return level["benefits"][Key(kind.autoComplete)].number() >= 1;
}

int nextRecordId(const Call& call) {
    Value counter = call.player.notes()["timed_quest_next_id"];
    const int id = counter.isPresent() ? counter.integer() : 1;
    call.player.notes().set("timed_quest_next_id", id + 1);
    return id;
}

/// Whether a quest still holds something for the player: it runs, or it has run and waits for its claim.
bool isOwed(const Value& record) {
    const auto status = record["status"].integer();
    return status == kStarted || (status == kCompleted && record["claimed"].integer() == 0);
}

/// Hands out a new set of the kind. The quests not yet started and those already claimed are replaced; the running
/// quest and the completed ones not yet claimed stay, so that no reward the player has earned is taken away. A player
/// who may not hold the kind keeps only those and is handed no new ones.
void handOut(Call& call, const Kind& kind) {
    for (const auto& [key, record] : call.player.records(kind.classKey).fields())
        if (!isOwed(record))
            call.player.remove(kind.classKey, key);
    const std::vector<Value> definitions = definitionsOf(call, kind.name);
    if (definitions.empty() || !canHold(call, kind))
        return;
    const int limit = static_cast<int>(setting(call, kind.limitKey, kind.defaultLimit));
    Dice& dice = call.kingdom.dice("quests." + std::to_string(call.player.id()));
    for (int count = 0; count < limit; ++count) {
        const Value& quest = definitions[static_cast<std::size_t>(count) % definitions.size()];
        const int id = nextRecordId(call);
        call.player.set(kind.classKey, std::to_string(id),
                        {{"id", id},
                         {"quest_id", quest["id"]},
                         {"status", kGiven},
                         {"claimed", 0},
                         {"quality", 1 + static_cast<int>(dice.integer(0, kQualities - 1))}});
    }
}

/// A new period once the last one has run its time, with a new set of each kind that the player may hold.
void beginPeriodIfDue(Call& call) {
    const Value period = call.player.record("dailyquesttime", "1");
    const double span = setting(call, "QUEST_TIME_LIMIT", kDefaultPeriod);
    if (period.isPresent() && call.now < period["start"].number() + span)
        return;
    call.player.set("dailyquesttime", "1", {{"start", call.now}});
    for (const Kind& kind : kKinds)
        handOut(call, kind);
}

void finishDueQuests(Call& call) {
    if (call.player.isBot())
        return;
    for (const Kind& kind : kKinds)
        for (const auto& [key, record] : call.player.records(kind.classKey).fields())
            if (record["status"].integer() == kStarted && record["ends"].number() <= call.now)
                call.player.set(kind.classKey, key, {{"status", kCompleted}, {"starts", false}, {"ends", false}});
}

Value recordOf(const Call& call, const Kind& kind) {
    const Value record = call.player.record(kind.classKey, call.text("id"));
    require(record.isPresent(), "quest_error_unknown");
    return record;
}

Value startQuest(Call& call) {
    const Kind& kind = kindOf(call);
    const Value record = recordOf(call, kind);
    require(record["status"].integer() == kGiven, "quest_error_not_available");
    require(canHold(call, kind), "quest_error_not_allowed");
    for (const auto& [key, other] : call.player.records(kind.classKey).fields())
        require(other["status"].integer() != kStarted, "quest_error_busy");
    const Value quest = call.row("TimedQuest", "id", record["quest_id"]);
    if (autoCompletes(call, kind)) {
        call.player.set(kind.classKey, call.text("id"),
                        {{"status", kCompleted}, {"starts", call.now}, {"ends", call.now}});
        return {};
    }
    call.player.set(kind.classKey, call.text("id"),
                    {{"status", kStarted}, {"starts", call.now}, {"ends", call.now + quest["duration"].number()}});
    return {};
}

double qualityFactor(const Call& call, int quality) {
    double factor = 1;
    for (const Value& row : call.content.sheet("QuestQuality").items())
        if (row["quality"].integer() == quality)
            factor = row["resource"].number();
    return factor;
}

/// The streak runs from its first claim for its window.
void countStreak(Call& call) {
    const Value streak = call.player.record("queststreaktime", "1");
    const double window = setting(call, "QUEST_STREAK_TIME_LIMIT", kDefaultStreakWindow);
    if (!streak.isPresent() || call.now >= streak["start"].number() + window)
        call.player.set("queststreaktime", "1", {{"start", call.now}, {"points", 0}});
    call.player.set("queststreaktime", "1",
                    {{"points", call.player.record("queststreaktime", "1")["points"].integer() + 1}});
}

Value claimQuest(Call& call) {
    const Kind& kind = kindOf(call);
    const Value record = recordOf(call, kind);
    require(record["status"].integer() == kCompleted, "quest_error_not_completed");
    require(record["claimed"].integer() == 0, "quest_error_already_claimed");
    const Value quest = call.row("TimedQuest", "id", record["quest_id"]);
    const Value paid =
        grantRewards(call, rewardsAsShown(call, quest["reward"], qualityFactor(call, record["quality"].integer())));
    call.player.set(kind.classKey, call.text("id"), {{"claimed", 1}});
    countStreak(call);
    return {{"rewards", paid}};
}

Value refreshQuests(Call& call) {
    const Kind& kind = kindOf(call);
    require(canHold(call, kind), "quest_error_not_allowed");
    std::string itemUid;
    for (const Value& item : call.content.sheet("FavorItem").items())
        if (item["type"] == kind.refreshType && itemCount(call, item["uid"].text()) > 0)
            itemUid = item["uid"].text();
    require(!itemUid.empty(), "quest_error_no_refresh_item");
    takeItems(call, itemUid, 1);
    handOut(call, kind);
    return {};
}

/// The same from the player's items: the item's type names the kind of quests that it hands out again.
Value useRefreshItem(Call& call) {
    const Value type = requestedItem(call)["type"];
    const auto kind = std::ranges::find_if(kKinds, [&](const Kind& each) { return type == each.refreshType; });
    require(kind != std::end(kKinds), "store_invalid_item");
    require(canHold(call, *kind), "quest_error_not_allowed");
    const Value item = consumeItems(call, {kind->refreshType});
    handOut(call, *kind);
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

Value checkQuestGen(Call& call) {
    beginPeriodIfDue(call);
    return {};
}

Value resetQuestStreak(Call& call) {
    const Value streak = call.player.record("queststreaktime", "1");
    const double window = setting(call, "QUEST_STREAK_TIME_LIMIT", kDefaultStreakWindow);
    if (!streak.isPresent() || call.now >= streak["start"].number() + window)
        call.player.set("queststreaktime", "1", {{"start", call.now}, {"points", 0}});
    return {};
}

/// The quest counters of the player's badge counts: for the story quests and each kind of timed quest, those
/// completed and not yet claimed, and for each kind of timed quest those handed out and not yet started. A counter
/// that the player has never had counts 0, so that a player without quests gets no record.
void countQuestBadges(Call& call) {
    if (call.player.isBot())
        return;
    const auto count = [&](std::string_view classKey, int status) {
        double found = 0;
        for (const auto& [key, record] : call.player.records(classKey).fields())
            if (record["status"].integer() == status && record["claimed"].integer() == 0)
                ++found;
        return found;
    };
    Value badges = {{"BADGE_EMPIRE_QUEST_COMPLETE", count("empire_quest", kCompleted)}};
    for (const Kind& kind : kKinds) {
        const std::string prefix = "BADGE_" + strings::upper(kind.name) + "_QUEST_";
        badges.set(prefix + "COMPLETE", count(kind.classKey, kCompleted));
        badges.set(prefix + "COUNT", count(kind.classKey, kGiven));
    }
    const Value held = call.player.record("BadgeCounts", "quests");
    bool changed = false;
    for (const auto& [key, value] : badges.fields())
        changed = changed || held[key].number(0) != value.number();
    if (changed)
        call.player.set("BadgeCounts", "quests", badges);
}

} // namespace

void addTimedQuestRules(Rules& rules) {
    rules.onLogin.push_back([](Call& call, Value&) { beginPeriodIfDue(call); });
    rules.onTick.push_back(finishDueQuests);
    rules.onTick.push_back(countQuestBadges);
    rules.actions["timed_quest/check_quest_gen"] = checkQuestGen;
    rules.actions["timed_quest/reset_quest_streak"] = resetQuestStreak;
    rules.actions["timed_quest/start_quest"] = startQuest;
    rules.actions["timed_quest/claim_quest"] = claimQuest;
    rules.actions["timed_quest/refresh_quests"] = refreshQuests;
    rules.actions["inventory/use_quest_refresh_item"] = useRefreshItem;
}

} // namespace veldrane::sandbox
