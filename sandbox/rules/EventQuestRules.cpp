/*
 * Keeps the event quests: counts a player's progress, opens reached levels for claiming, and pays
 * levels, category milestones and guild or map payouts. keepQuests creates the player's records
 * for the running repetition, scoreQuests adds to them and records reached levels, and claimQuest
 * turns a level into items and milestone points, from which claimMilestone and payOut work. All of
 * them meet in records keyed by quest or category id, then repetition, then level for completions,
 * so they must build the same keys. Quests take their repetition from a schedule, while a gated
 * category takes its own from a record that the whole kingdom shares.
 */
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/EventSteps.h"

#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

// Event quests.

struct QuestScore {
    // Compared by its text with the rule that scoreQuests receives. A rule may stand in several
    // rows and then moves each of those quests by the same amount.
    const char* rule;
    int questId;
};
// Ties scoring rules to quest ids. An id that the content does not define is skipped when scoring,
// and a rule without a row here, such as kBattleRule, moves no quest.
constexpr QuestScore kQuestScores[] = {
    {kBuildRule, 1},    {kBuildRule, 4},    {kTrainRule, 2},    {kTrainRule, 5},
    {kCreatureRule, 3}, {kCreatureRule, 6}, {kCreatureRule, 7}, {kTrainRule, 8},
};

/// The repetition of the category's schedule now.
int scheduleCounter(Call& call, const Value& category) {
    const Value schedule = call.findRow("RepeatingSchedule", "uid", category["schedule_uid"]);
    const double interval = schedule["repeat_interval"].number();
    // Returning here also keeps the division below from meeting an interval of zero.
    if (schedule["duration"].number() == 0 || interval <= 0)
        return 0;
    // Before the start the quotient is negative, so the lower bound holds the counter at 0: at
    // time 900 in the example above, floor(-0.2) is -1 and becomes 0.
    return std::max(0, static_cast<int>(std::floor((call.now - schedule["start_time"].number()) / interval)));
}

/// A quest repeats with its category's schedule, even where a gate repeats the category.
int questCounter(Call& call, const Value& quest) {
    return scheduleCounter(call, call.findRow("EventQuestCategory", "uid", quest["category_uid"]));
}

/// A category that its gate repeats runs in repetitions of a week, counted from the kingdom's first look at it.
constexpr double kGateRepetition = 7 * 86400;

struct GateRun {
    // Counts from 0, the week that begins when the gate opens.
    int counter = 0;
    // The moment the running week ends, on the same clock as call.now.
    double nextEnd = 0;
};

// Reads or creates the category's gate. The opening time is stored under the kingdom, not the
// player, so whichever player's call comes first starts the weeks for everyone.
GateRun gateRun(Call& call, const Value& category) {
    const std::string key = category["uid"].text();
    // The -1 stands for a gate with no stored opening, since a stored time of 0 would still be a
    // valid one.
    double opened = call.kingdom.record("event_gate", key)["opened"].number(-1);
    if (opened < 0) {
        opened = call.now;
        call.kingdom.set("event_gate", key, {{"opened", opened}});
    }
    const int counter = std::max(0, static_cast<int>(std::floor((call.now - opened) / kGateRepetition)));
    // Ten days after opening, the counter is floor(10 / 7) = 1 and the end lies 14 days after
    // opening. At exactly 7 days the counter is already 1, so nextEnd is later than now.
    return {counter, opened + (counter + 1) * kGateRepetition};
}

/// The repetition of a category now: its gate's where the kingdom repeats it, else its schedule's.
int categoryCounter(Call& call, const Value& category) {
    return category["admin_schedule"].truthy() ? gateRun(call, category).counter : scheduleCounter(call, category);
}

/// Tells the player which repetition of each gated category runs in its home province, and until when.
void sendGates(Call& call) {
    const int province = call.player.record("empire", "1")["home_province_id"].integer(WorldLayout::kHomeProvince);
    for (const Value& category : call.content.sheet("EventQuestCategory").items()) {
        if (!category["admin_schedule"].truthy())
            continue;
        const GateRun run = gateRun(call, category);
        const std::string key = "Province." + std::to_string(province) + "." + category["uid"].text();
        const Value held = call.player.record("EventQuestGate", key);
        // Writes only when the week has moved on, so ordinary ticks change nothing. A missing
        // record reads as counter -1, which no run has, so the first look always writes.
        if (held["repeat_counter"].integer(-1) == run.counter && held["next_end"].number() == run.nextEnd)
            continue;
        call.player.set("EventQuestGate", key,
                        {{"cohort_type", "Province"},
                         {"cohort_id", province},
                         {"event_uid", category["uid"]},
                         {"state", true},
                         {"repeat_counter", run.counter},
                         {"next_end", run.nextEnd}});
    }
}

bool isMapEvent(const Value& category) {
    // A map_uid made up of nothing but spaces and tabs counts as blank, so such a category is not
    // a map event.
    const std::string uid = category["map_uid"].text();
    return uid.find_first_not_of(" \t") != std::string::npos;
}

bool isGuildEvent(const Value& category) {
    return category["guild_event"].truthy();
}

/// The quests that the content defines, in the sheet's order.
std::vector<Value> questsOf(Call& call) {
    std::vector<Value> quests;
    for (const Value& quest : call.content.sheet("EventQuest").items())
        quests.push_back(quest);
    return quests;
}

} // namespace

/// Keeps a record of each quest and category in its running repetition. A guild event's category names the
/// player's alliance, which may change from one tick to the next.
void keepQuests(Call& call) {
    if (call.kingdom.isBot(call.player.id()))
        return;
    // Comes before the quest loop, which goes on to use the same gates through categoryCounter.
    sendGates(call);
    const int guild = Alliances::allianceOf(call, call.player.id())["id"].integer();
    for (const Value& quest : questsOf(call)) {
        // The repetition is part of the key, so a new one starts a fresh record at score 0 and the
        // old record stays as it was.
        const std::string key = quest["id"].toString() + "." + std::to_string(questCounter(call, quest));
        if (!call.player.record("UserEventQuest", key).isPresent())
            call.player.set("UserEventQuest", key, {{"score", 0}, {"milestone_points_earned", 0}});
        const Value category = call.findRow("EventQuestCategory", "uid", quest["category_uid"]);
        if (!category)
            continue;
        // The category's counter can differ from the quest's above: for a gated category it counts
        // gate weeks, while the quest still counts schedule intervals.
        const std::string categoryKey =
            category["id"].toString() + "." + std::to_string(categoryCounter(call, category));
        // 0 marks a category that belongs to no alliance, and is also what a guild event holds
        // while the player has none.
        const int guildId = isGuildEvent(category) ? guild : 0;
        const Value held = call.player.record("UserEventQuestCategory", categoryKey);
        if (!held.isPresent())
            call.player.set("UserEventQuestCategory", categoryKey,
                            {{"guild_id", guildId}, {"obsolete", false}, {"claimed_milestones", 0}});
        else if (held["guild_id"].integer() != guildId)
            call.player.set("UserEventQuestCategory", categoryKey, {{"guild_id", guildId}});
    }
}

/// Reached levels become claimable as the score passes their targets.
void scoreQuests(Call& call, const std::string& rule, double amount) {
    for (const QuestScore& entry : kQuestScores) {
        if (entry.rule != rule)
            continue;
        const Value quest = call.findRow("EventQuest", "id", entry.questId);
        if (!quest)
            continue;
        const int counter = questCounter(call, quest);
        const std::string key = std::to_string(entry.questId) + "." + std::to_string(counter);
        const Value userQuest = call.player.record("UserEventQuest", key);
        // Progress needs the record that keepQuests makes; until that exists for this repetition,
        // the amount is not counted.
        if (!userQuest.isPresent())
            continue;
        const double score = userQuest["score"].number() + amount;
        call.player.set("UserEventQuest", key, {{"score", score}});
        // Levels are numbered from 1 in the completion keys, which claimQuest and claimMilestone
        // rely on.
        int level = 0;
        for (const Value& each : quest["levels"].items()) {
            ++level;
            const std::string completion = key + "." + std::to_string(level);
            // A completion is written once. Without the presence check, the next score would set a
            // claimed level back to unclaimed and let it pay again.
            if (score >= each["target"].number() &&
                !call.player.record("UserEventQuestCompletion", completion).isPresent())
                call.player.set("UserEventQuestCompletion", completion,
                                {{"claimed", false}, {"milestone_points", each["milestone_points"]}});
        }
    }
}

// Pays one completed level. The repetition comes from the caller and is not compared with the
// running one, so a level completed in an earlier repetition can still be claimed.
Value claimQuest(Call& call) {
    const Value quest = call.row("EventQuest", "id", call.integer("quest_id"));
    const int level = call.integer("level");
    const std::string key =
        std::to_string(call.integer("quest_id")) + "." + std::to_string(call.integer("repeat_counter"));
    const std::string completionKey = key + "." + std::to_string(level);
    const Value completion = call.player.record("UserEventQuestCompletion", completionKey);
    // Must come before the level is used as an index: scoreQuests records no level below 1, so a
    // level of 0 stops here instead of wrapping round to a huge index.
    require(completion.isPresent() && !completion["claimed"].truthy(), "event_quest_error_not_claimable");
    const Value levelData = quest["levels"].at(static_cast<std::size_t>(level - 1));
    const double points = levelData["milestone_points"].number();
    // The points are read from the content at claim time and stored again, so claimMilestone later
    // adds up the same points that this claim grants.
    call.player.set("UserEventQuestCompletion", completionKey, {{"claimed", true}, {"milestone_points", points}});
    const Value userQuest = call.player.record("UserEventQuest", key);
    Value changes{{"milestone_points_earned", userQuest["milestone_points_earned"].number() + points}};
    // When both flags are set, claiming a level uses up its target: a score of 35 with a target of
    // 10 goes on from 25.
    if (quest["hide_before_pre_level_complete"].truthy() && quest["is_level_progress_independent"].truthy())
        changes.set("score", userQuest["score"].number() - levelData["target"].number());
    call.player.set("UserEventQuest", key, changes);
    for (const auto& [item, count] : levelData["rewards"].fields())
        giveItems(call, item, count.number());
    return {{"rewards", levelData["rewards"]}};
}

// Pays category milestones from the points of levels already claimed in the given repetition. A
// level that is completed but unclaimed adds nothing yet.
Value claimMilestone(Call& call) {
    const Value category = call.row("EventQuestCategory", "id", call.integer("category_id"));
    const int counter = call.integer("repeat_counter");
    const std::string key = category["id"].toString() + "." + std::to_string(counter);
    const Value userCategory = call.player.record("UserEventQuestCategory", key);
    require(userCategory.isPresent(), "event_quest_error_not_claimable");
    double points = 0;
    for (const Value& quest : questsOf(call)) {
        if (quest["category_uid"] != category["uid"])
            continue;
        const std::string prefix = quest["id"].toString() + "." + std::to_string(counter) + ".";
        for (std::size_t level = 1; level <= quest["levels"].size(); ++level) {
            const Value completion = call.player.record("UserEventQuestCompletion", prefix + std::to_string(level));
            if (completion["claimed"].truthy())
                points += completion["milestone_points"].number();
        }
    }
    int reached = 0;
    double needed = 0;
    for (const Value& milestone : category["levels"].items()) {
        // Milestone points are steps, not totals. Steps of 10, 20 and 30 need 10, 30 and 60
        // points, so 35 points reach two milestones.
        needed += milestone["points"].number();
        reached += points >= needed ? 1 : 0;
    }
    const int claimed = userCategory["claimed_milestones"].integer();
    // Nothing new to pay is answered with false, not with an error.
    if (reached <= claimed)
        return false;
    // claimed_milestones is a count and so also the index of the next unpaid milestone. With none
    // claimed and two reached, a plain call pays index 0 and claim_all pays 0 and 1.
    const int upTo = call.flag("claim_all") ? reached : claimed + 1;
    Value rewards = Value::map();
    for (int milestone = claimed; milestone < upTo; ++milestone)
        for (const auto& [item, count] :
             category["levels"].at(static_cast<std::size_t>(milestone))["rewards"].fields()) {
            giveItems(call, item, count.number());
            // Several milestones may give the same item, so the reply adds up their counts.
            rewards.set(item, rewards[item].number() + count.number());
        }
    // Only a category in the Story tab becomes obsolete, and only once its last milestone is paid.
    const bool done = upTo >= static_cast<int>(category["levels"].size());
    call.player.set("UserEventQuestCategory", key,
                    {{"claimed_milestones", upTo}, {"obsolete", done && category["tab"] == "Story"}});
    return {{"rewards", rewards}};
}

namespace {

// Guild and map events: the milestone points that an alliance's members earn in a guild event's category add up to
// the alliance's progress and tier, and a player whose own points reach the category's participation mark claims its
// payout once, as a player does a map event's.

/// The points that the alliance's total must reach for each tier, by the tier's order.
constexpr double kGuildTierPoints[] = {0, 100, 300};

/// The milestone points that the player's claims earned in the running repetition of the category's quests.
double earnedIn(Call& call, const Player& player, const Value& category) {
    double points = 0;
    for (const Value& quest : questsOf(call))
        if (quest["category_uid"] == category["uid"])
            points +=
                player
                    .record("UserEventQuest", quest["id"].toString() + "." +
                                                  std::to_string(questCounter(call, quest)))["milestone_points_earned"]
                    .number();
    return points;
}

// Adds up the members' points afresh on each call; no total is stored. The points therefore follow
// the present members, and those of someone who leaves go with them.
Value guildProgress(Call& call, int guild, const Value& category, int counter) {
    double points = 0;
    for (const Value& member : call.kingdom.records("alliance_member", std::to_string(guild) + ".")) {
        const int userId = member["user_id"].integer();
        if (userId == call.player.id())
            points += earnedIn(call, call.player, category);
        else if (const Player* player = call.kingdom.player(userId))
            points += earnedIn(call, *player, category);
    }
    int order = 1;
    for (std::size_t index = 0; index < std::size(kGuildTierPoints); ++index)
        if (points >= kGuildTierPoints[index])
            order = static_cast<int>(index) + 1;
    // tier_id falls back to the tier's order when the content gives no id for it.
    return {{"guild_id", guild},
            {"category_id", category["id"]},
            {"repeat_counter", counter},
            {"points", points},
            {"tier_id", call.findRow("GuildEventTier", "tier_order", order)["id"].integer(order)}};
}

std::string userCategoryKey(const Value& category, int counter) {
    return category["id"].toString() + "." + std::to_string(counter);
}

// Weighs the player's own points against the mark, not the alliance's total. A category without a
// payout row can't be claimed.
bool mayClaimPayout(Call& call, const Value& category, int counter) {
    const Value userCategory = call.player.record("UserEventQuestCategory", userCategoryKey(category, counter));
    const Value payout = call.findRow("GuildEventBonusPayout", "uid", category["guild_rewards_uid"]);
    return userCategory.isPresent() && payout && !userCategory["event_claimed"].truthy() &&
           earnedIn(call, call.player, category) >= payout["participation_points"].number();
}

/// A guild event is the caller's alliance's, named as the client knows it.
int requireOwnGuild(Call& call) {
    const int guild = Alliances::allianceOf(call, call.player.id())["id"].integer();
    // The check for a positive id matters: a player without an alliance has guild 0, and would
    // otherwise match a request that names guild 0.
    require(guild > 0 && call.integer("guild_id") == guild, "event_quest_error_not_in_guild");
    return guild;
}

Value payOut(Call& call, const Value& category, int counter) {
    // Only the running repetition pays, unlike a quest level, because earnedIn counts the points
    // of the running quests.
    require(counter == categoryCounter(call, category) && mayClaimPayout(call, category, counter),
            "event_quest_error_not_claimable");
    const Value rewards = call.findRow("GuildEventBonusPayout", "uid", category["guild_rewards_uid"])["rewards"];
    for (const auto& [item, count] : rewards.fields())
        giveItems(call, item, count.number());
    // The mark lies in this repetition's category record, so it blocks a second payout now but not
    // one in the next repetition.
    call.player.set("UserEventQuestCategory", userCategoryKey(category, counter), {{"event_claimed", true}});
    return {{"rewards", rewards}};
}

} // namespace

Value claimGuildEvent(Call& call) {
    const Value category = call.row("EventQuestCategory", "id", call.integer("category_id"));
    // A category that is both a guild and a map event is claimed through claimMapEvent, which then
    // checks the alliance as well.
    require(isGuildEvent(category) && !isMapEvent(category), "event_quest_error_not_claimable");
    requireOwnGuild(call);
    return payOut(call, category, call.integer("category_counter"));
}

Value claimMapEvent(Call& call) {
    const Value category = call.row("EventQuestCategory", "id", call.integer("category_id"));
    require(isMapEvent(category), "event_quest_error_not_claimable");
    if (isGuildEvent(category))
        requireOwnGuild(call);
    return payOut(call, category, call.integer("repeat_counter"));
}

Value guildEventProgress(Call& call) {
    const int guild = requireOwnGuild(call);
    const Value category = call.row("EventQuestCategory", "id", call.integer("category_id"));
    require(isGuildEvent(category), "event_quest_error_not_claimable");
    return Value::list({guildProgress(call, guild, category, call.integer("category_counter"))});
}

/// The guild events whose payout the caller may claim now, and its alliance's progress in the first of them; a
/// player without an alliance has neither.
Value claimableGuildEvents(Call& call) {
    Value claimable = Value::list();
    // The reply is a list by position: first the claimable events, then the progress if there is
    // any. Without an alliance it holds just an empty list.
    Value reply = Value::list();
    const int guild = Alliances::allianceOf(call, call.player.id())["id"].integer();
    Value progress;
    for (const Value& category : call.content.sheet("EventQuestCategory").items()) {
        if (guild <= 0 || !isGuildEvent(category) || isMapEvent(category))
            continue;
        const int counter = categoryCounter(call, category);
        if (mayClaimPayout(call, category, counter))
            claimable.push({{"category_id", category["id"]}, {"repeat_counter", counter}});
        // Taken from the first guild event in the sheet, even if its payout can't be claimed.
        // Later events skip the sum over all members.
        if (!progress.isPresent())
            progress = guildProgress(call, guild, category, counter);
    }
    reply.push(claimable);
    if (progress.isPresent())
        reply.push(progress);
    return reply;
}

Value syncQuests(Call& call) {
    // Runs before the sending, so that a sync just after a repetition changes already carries the
    // new records.
    keepQuests(call);
    for (const char* records :
         {"EventQuestGate", "UserEventQuest", "UserEventQuestCompletion", "UserEventQuestCategory"})
        call.player.sendClass(records);
    return {{"sequence_id", 1}};
}

} // namespace veldrane::sandbox
