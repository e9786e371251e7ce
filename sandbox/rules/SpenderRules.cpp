/*
 * Turns premium currency bought into chest progress and pays the chests out. countFavorBought is
 * the entry for purchases: it makes the day's chain if needed, lets a running bonus lock into a
 * chest, raises the chain's amount and then the inventory chests, whose new unlocks wait in the
 * player's notes until they are taken. The redeem actions check those stored amounts, pay, and
 * move the state on. Ticks renew the inventory chests and show a daily multiplier chest, which is
 * claimed tier by tier and depends on no purchase. Schedules, chains and events share one day
 * number.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/QuestRewards.h"
#include "sandbox/rules/Spender.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

/// The gates of the treasury, the subscriptions and the chests, open to every player.
constexpr std::string_view kFeatures[] = {
    "TreasuryFeature", "LoginBonusFeature", "ItemSubscriptionFeature",  "MultiplierChestFeature",
    "ClubHubFeature",  "SubUpgradeFeature", "SubscriptionEliteFeature", "SpenderRewardsBuildingFeature"};

/// A schedule a day, each with the chain of the content's first spender theme.
constexpr double kScheduleLength = 86400;
constexpr const char* kInventoryChests = "inventory_spender_chests";
/// Those that the purchase under way unlocked.
constexpr const char* kUnlockedNow = "inventory_spender_chests_unlocked";
// Copied into each inventory chest as it is made. Later checks read the chest's own gold_required,
// so a change here leaves stored chests as they are.
constexpr double kInventoryChestGold = 200;

// Days are counted from time 0: at 200000 the id is floor(200000 / 86400) = 2, and that schedule
// runs from 172800 up to 259200. Record keys and event ids are built on this number, so another
// length would shift them all.
int runningScheduleId(double now) {
    return static_cast<int>(std::floor(now / kScheduleLength));
}

// Absent when the content has no themes, which ensureChain and showMultiplierChest take as the
// sign to create nothing.
Value theme(const Call& call) {
    const Value themes = call.content.sheet("SpenderTemplateTheme");
    return themes.empty() ? Value() : themes.at(0);
}

// Keys run from "1" without gaps. redeem depends on that: it finds the current chest by chest_id
// and takes a missing key current + 1 as the end of the chain.
Value chestNodes(const Value& theme) {
    Value nodes = Value::map();
    int n = 0;
    for (const Value& chest : theme["chests"].items())
        nodes.set(std::to_string(++n), chest);
    return nodes;
}

/// Pays a contents list: entries that each map a uid to an amount.
Value payContents(Call& call, const Value& contents) {
    Value paid = Value::map();
    for (const Value& entry : contents.items()) {
        // A uid may stand in several entries, so the amounts are added up: entries paying 2 and 3
        // of one uid are reported as 5.
        for (const auto& [uid, amount] : grantRewards(call, entry).fields())
            paid.set(uid, paid[uid].number() + amount.number());
    }
    return paid;
}

std::string bonusKey(int scheduleId) {
    return std::to_string(scheduleId) + ".1";
}

/// The theme's limited bonus, offered for some hours from the moment the chain is made (within the schedule): the
/// next chest that unlocks while it runs holds it too.
void offerBonus(Call& call, const Value& art, int scheduleId, double scheduleEnd) {
    const Value bonus = art["dynamic"];
    if (!bonus.isTable())
        return;
    // An unlock_chest_id of 0 means that no chest holds the bonus yet, since chest ids start at 1.
    // The end is cut to the schedule: a bonus of 4 hours offered 1 hour before the day ends runs 1
    // hour.
    call.player.set("EmpireSpenderDynamic", bonusKey(scheduleId),
                    {{"schedule_id", scheduleId},
                     {"unlock_chest_id", 0},
                     {"start_ts", call.now},
                     {"end_ts", std::min(scheduleEnd, call.now + bonus["hours"].number() * 3600)},
                     {"name", bonus["name"]},
                     {"image", bonus["image"]},
                     {"contents", bonus["contents"]}});
}

/// The bonus, locked into the chain's current chest when the amount bought unlocks that chest while the bonus runs.
void lockBonus(Call& call, const Value& chain, double before, double after) {
    const int scheduleId = chain["schedule_id"].integer();
    const Value bonus = call.player.record("EmpireSpenderDynamic", bonusKey(scheduleId));
    // The bonus goes to one chest at most. A purchase at start_ts still counts for it, one at
    // end_ts does not.
    if (!bonus.isPresent() || bonus["unlock_chest_id"].integer() > 0 || call.now < bonus["start_ts"].number() ||
        call.now >= bonus["end_ts"].number())
        return;
    const int current = chain["chest_id"].integer();
    const double unlock = chain["chests_in_schedule"][std::to_string(current)]["unlock_gold"].number();
    // Only the purchase that crosses the threshold counts. With an unlock of 100, going from 80 to
    // 120 locks the bonus in; going from 110 to 150 does not.
    if (before < unlock && after >= unlock)
        call.player.set("EmpireSpenderDynamic", bonusKey(scheduleId), {{"unlock_chest_id", current}});
}

/// The running schedule, the player's chain in it and the streak, made when they are missing.
Value ensureChain(Call& call) {
    const Value art = theme(call);
    if (call.player.isBot() || !art.isPresent())
        return {};
    const int scheduleId = runningScheduleId(call.now);
    const std::string key = std::to_string(scheduleId);
    const double start = scheduleId * kScheduleLength;
    const double end = start + kScheduleLength;
    if (!call.player.record("SpenderSchedule", key).isPresent())
        call.player.set("SpenderSchedule", key, {{"start_ts", start}, {"end_ts", end}, {"theme_id", art["id"]}});
    Value chain = call.player.record("EmpireSpenderChest", key);
    if (!chain.isPresent()) {
        // Offered only here, where the chain is made, so later calls on the same day neither
        // restart the bonus nor reset its chest.
        offerBonus(call, art, scheduleId, end);
        chain = call.player.set("EmpireSpenderChest", key,
                                {{"schedule_id", scheduleId},
                                 {"chest_id", 1},
                                 {"spent_gold", 0},
                                 {"chests_in_schedule", chestNodes(art)},
                                 {"finished_schedule", false},
                                 {"theme_id", art["id"]},
                                 {"start_ts", start},
                                 {"end_ts", end}});
    }
    // The streak is checked apart from the chain, so it is also made for a chain that already
    // exists. Its record holds the count of milestones and the next one, not the list;
    // advanceStreak reads the list from the theme again.
    const Value streak = art["streak"];
    if (streak.isPresent() && !call.player.record("EmpireSpenderStreak", key).isPresent()) {
        call.player.set("SpenderStreak", key, {{"id", scheduleId}, {"start_ts", start}, {"end_ts", end}});
        call.player.set("EmpireSpenderStreak", key,
                        {{"streak_id", scheduleId},
                         {"score", 0},
                         {"steps", static_cast<double>(streak["milestones"].size())},
                         {"prev_milestone", 0},
                         {"next_milestone", streak["milestones"].at(0)},
                         {"all_finished", false},
                         {"start_ts", start},
                         {"end_ts", end},
                         {"contents", streak["contents"]},
                         {"asset_name", streak["asset_name"]}});
    }
    return chain;
}

/// One more redeemed chest on the streak; the last milestone pays the bonus chest.
void advanceStreak(Call& call, const std::string& key) {
    const Value streak = call.player.record("EmpireSpenderStreak", key);
    if (!streak.isPresent() || streak["all_finished"].truthy())
        return;
    const double score = streak["score"].number() + 1;
    Value change{{"score", score}};
    if (score >= streak["next_milestone"].number()) {
        // With milestones 2 and 5, the second redeemed chest sets prev 2 and next 5; the fifth
        // finds nothing above 5, so the streak finishes and pays. The list must ascend, because
        // the first milestone above the score is taken as the next.
        double next = 0;
        for (const Value& milestone : theme(call)["streak"]["milestones"].items()) {
            if (milestone.number() > score) {
                next = milestone.number();
                break;
            }
        }
        change.set("prev_milestone", streak["next_milestone"]);
        if (next > 0) {
            change.set("next_milestone", next);
        } else {
            change.set("all_finished", true);
            payContents(call, streak["contents"]);
        }
    }
    call.player.set("EmpireSpenderStreak", key, change);
}

Value sync(Call& call) {
    ensureChain(call);
    return {};
}

/// The current chest once the amount bought has reached it; the rest rolls over to the next.
Value redeem(Call& call) {
    // The request names the schedule, and nothing here compares it with the running one, so the
    // chain of an earlier day can be redeemed as long as its record exists.
    const std::string key = std::to_string(call.integer("schedule_id"));
    const Value chain = call.player.record("EmpireSpenderChest", key);
    require(chain.isPresent() && !chain["finished_schedule"].truthy(), "spender_chest_error_no_chest");
    const int current = chain["chest_id"].integer();
    const Value node = chain["chests_in_schedule"][std::to_string(current)];
    require(node.isPresent(), "spender_chest_error_no_chest");
    const double unlock = node["unlock_gold"].number();
    const double spent = chain["spent_gold"].number();
    require(spent >= unlock, "spender_chest_error_locked");
    // The checks on the chain and the amount stand above, so a locked or missing chest is refused
    // before anything is paid.
    Value paid = payContents(call, node["contents"]);
    const Value bonus = call.player.record("EmpireSpenderDynamic", bonusKey(chain["schedule_id"].integer()));
    if (bonus.isPresent() && bonus["unlock_chest_id"].integer() == current)
        for (const auto& [uid, amount] : payContents(call, bonus["contents"]).fields())
            paid.set(uid, paid[uid].number() + amount.number());
    // After the last chest, chest_id points one past the chain, and finished_schedule is what
    // stops further redeeming and counting. The surplus is kept: 130 spent on an unlock of 100
    // leaves 30.
    const bool finished = !chain["chests_in_schedule"][std::to_string(current + 1)].isPresent();
    call.player.set("EmpireSpenderChest", key,
                    {{"chest_id", current + 1}, {"spent_gold", spent - unlock}, {"finished_schedule", finished}});
    advanceStreak(call, key);
    return {{"rewards", paid}};
}

/// The inventory's chest of a schedule, which unlocks once enough gold has been bought within it.
Value inventoryChestOf(int scheduleId) {
    const double start = scheduleId * kScheduleLength;
    return {{"schedule_id", scheduleId},
            {"chest_id", 1},
            {"title", "spender_chest_2_name"},
            {"image", "spender_chest_locked.svg"},
            {"description", "spender_inventory_chest_description"},
            {"contents", Value::list({Value{{"pi_speedup_60m", 2}}})},
            {"gold_purchased", 0},
            {"gold_required", kInventoryChestGold},
            {"start_ts", start},
            {"end_ts", start + kScheduleLength}};
}

Value inventoryChests(Call& call) {
    // The list is started on first use, with the chest of the running schedule.
    // renewInventoryChests leaves a player without a list alone, so this is the one place that
    // begins it.
    Value chests = call.player.notes()[kInventoryChests];
    if (!chests.isPresent()) {
        chests = Value::list({inventoryChestOf(runningScheduleId(call.now))});
        call.player.notes().set(kInventoryChests, chests);
    }
    return chests;
}

/// With the next day's schedule the inventory holds that schedule's chest too; a chest of an old schedule stays only
/// while it is unlocked and waits to be redeemed. The player's client is told, so that it fetches the list again.
void renewInventoryChests(Call& call) {
    const Value chests = call.player.notes()[kInventoryChests];
    if (call.player.isBot() || !chests.isTable())
        return;
    const int running = runningScheduleId(call.now);
    Value kept = Value::list();
    bool hasRunning = false;
    for (const Value& chest : chests.items()) {
        hasRunning |= chest["schedule_id"].integer() == running;
        // At the change of day a chest with 150 of 200 bought is dropped, while one with 200 is
        // kept past its end.
        if (chest["end_ts"].number() > call.now || chest["gold_purchased"].number() >= chest["gold_required"].number())
            kept.push(chest);
    }
    // The new list is stored only when the running chest was missing; otherwise each tick would
    // write the notes and push the event again.
    if (hasRunning)
        return;
    kept.push(inventoryChestOf(running));
    call.player.notes().set(kInventoryChests, kept);
    call.player.pushEvent("EVENT_INVENTORY_CHEST_SCHEDULE_CHANGED");
}

Value redeemInventoryChest(Call& call) {
    const int scheduleId = call.integer("schedule_id");
    const int chestId = call.integer("chest_id");
    Value left = Value::list();
    bool redeemed = false;
    for (const Value& chest : inventoryChests(call).items()) {
        // Once a chest has been redeemed the rest are passed through, so one request pays and
        // removes one chest at most.
        if (redeemed || chest["schedule_id"].integer() != scheduleId || chest["chest_id"].integer() != chestId) {
            left.push(chest);
            continue;
        }
        require(chest["gold_purchased"].number() >= chest["gold_required"].number(), "spender_chest_error_locked");
        payContents(call, chest["contents"]);
        redeemed = true;
    }
    require(redeemed, "spender_chest_error_no_chest");
    call.player.notes().set(kInventoryChests, left);
    return left;
}

// The multiplier chest, with its solo event of type 15.

constexpr int kMultiplierEventType = 15;
// Counted from the end of the event, which lasts half a day, so a chest can be claimed until a day
// and a half after its start.
constexpr double kMultiplierExpiry = 86400;
/// The chest's event of a day is numbered from here, apart from the kingdom's event of the day (900000 and up), whose
/// number the events list and the event requests would otherwise take for the chest's.
constexpr int kMultiplierEventIdBase = 700000;

void showMultiplierChest(Call& call) {
    // Only where the content has the chests at all: a kingdom of other content gets no event of them.
    if (call.player.isBot() || theme(call).isAbsent())
        return;
    const int day = runningScheduleId(call.now);
    const std::string eventKey = std::to_string(kMultiplierEventIdBase + day);
    // This runs on each tick. The MultiplierChest record marks the day as done, so the progress
    // written below is not set back to tier 1.
    if (call.player.record("MultiplierChest", eventKey).isPresent())
        return;
    const double start = day * kScheduleLength;
    const double end = start + kScheduleLength / 2;
    call.player.set("GameEventSolo", eventKey,
                    {{"event_id", kMultiplierEventIdBase + day},
                     {"event_type", kMultiplierEventType},
                     {"category", "multiplier_chest"},
                     {"visible_ts", start},
                     {"start_ts", start},
                     {"end_ts", end},
                     {"province_ids", Value::list({1, 2})},
                     {"public_tiers", 3},
                     {"defined_tiers", 3}});
    Value tiers = Value::list();
    // The tiers pay 10, 20 and 30. Their order matters, as claimMultiplierChest takes tier n from
    // position n - 1.
    for (int tier = 1; tier <= 3; ++tier)
        tiers.push(Value{{"tier", tier}, {"contents", Value::list({Value{{"cur_favor", 10 * tier}}})}});
    call.player.set("MultiplierChest", eventKey,
                    {{"event_id", kMultiplierEventIdBase + day},
                     {"chests", tiers},
                     {"start_ts", start},
                     {"end_ts", end},
                     {"expire_ts", end + kMultiplierExpiry},
                     {"multiplier_scaler", 2},
                     {"province_ids", Value::list({1, 2})}});
    call.player.set("MultiplierChestUserState", eventKey, {{"next_chest_tier", 1}});
}

Value claimMultiplierChest(Call& call) {
    const std::string key = std::to_string(call.integer("chest_id"));
    const Value chest = call.player.record("MultiplierChest", key);
    require(chest.isPresent(), "multiplier_chest_error");
    require(chest["start_ts"].number() <= call.now && call.now <= chest["expire_ts"].number(),
            "multiplier_chest_error");
    const int tier = call.integer("chest_tier");
    const Value progress = call.player.record("MultiplierChestUserState", key);
    // Tiers are claimed strictly in order. The range check after this one is needed as well,
    // because next_chest_tier becomes false after the last tier and the requested tier is turned
    // into a list position below.
    require(progress["next_chest_tier"].integer() == tier, "multiplier_chest_error");
    require(tier >= 1 && static_cast<std::size_t>(tier) <= chest["chests"].size(), "multiplier_chest_error");
    const Value paid = payContents(call, chest["chests"].at(static_cast<std::size_t>(tier) - 1)["contents"]);
    const bool last = static_cast<std::size_t>(tier) == chest["chests"].size();
    call.player.set("MultiplierChestUserState", key, {{"next_chest_tier", last ? Value(false) : Value(tier + 1)}});
    return {{"rewards", paid}};
}

} // namespace

void countFavorBought(Call& call, double amount) {
    if (amount <= 0 || call.player.isBot())
        return;
    const Value chain = ensureChain(call);
    // A finished chain takes no more gold, but the inventory chests below still count the
    // purchase.
    if (chain.isPresent() && !chain["finished_schedule"].truthy()) {
        const double before = chain["spent_gold"].number();
        lockBonus(call, chain, before, before + amount);
        call.player.set("EmpireSpenderChest", std::to_string(chain["schedule_id"].integer()),
                        {{"spent_gold", before + amount}});
    }
    Value chests = inventoryChests(call);
    // Chests already listed and not yet taken are kept, so several purchases add to one list until
    // takeUnlockedInventoryChests empties it.
    Value unlocked = call.player.notes()[kUnlockedNow];
    if (!unlocked.isTable())
        unlocked = Value::list();
    for (Value chest : chests.items()) {
        const double before = chest["gold_purchased"].number();
        const double required = chest["gold_required"].number();
        chest.set("gold_purchased", before + amount);
        // Listed only on crossing: with 200 required, 150 and then 100 more gives 250 and lists
        // the chest; a further purchase starts from 250 and does not.
        if (before < required && before + amount >= required)
            unlocked.push(chest);
    }
    call.player.notes().set(kInventoryChests, chests);
    call.player.notes().set(kUnlockedNow, unlocked);
}

Value takeUnlockedInventoryChests(Call& call) {
    const Value unlocked = call.player.notes()[kUnlockedNow];
    call.player.notes().set(kUnlockedNow, Value::list());
    return unlocked.isTable() ? unlocked : Value::list();
}

void addSpenderRules(Rules& rules) {
    rules.onNewPlayer.push_back([](Call& call) {
        if (call.content.sheet("Building").empty())
            return;
        // The features are opened one at a time in a single record, which relies on set keeping
        // the fields that it is not given.
        for (const std::string_view feature : kFeatures)
            call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    });
    rules.onTick.push_back(showMultiplierChest);
    rules.onTick.push_back(renewInventoryChests);
    rules.actions["spender_chest/sync_new_spender_chest"] = sync;
    rules.actions["spender_chest/sync_new_spender_chest_auto"] = sync;
    rules.actions["spender_chest/redeem_rewards"] = redeem;
    rules.actions["inventory_spender_chest/get_active_inventory_spender_chests"] = inventoryChests;
    rules.actions["inventory_spender_chest/redeem_chest"] = redeemInventoryChest;
    rules.actions["multiplier_chest/claim_chest"] = claimMultiplierChest;
    rules.actions["multiplier_chest/sync_chest"] = [](Call& call) {
        call.player.sendClass("MultiplierChest");
        call.player.sendClass("MultiplierChestUserState");
        return Value();
    };
}

} // namespace veldrane::sandbox
