/*
 * Stores gifts in the kingdom's records, one per recipient, and answers the actions that list,
 * open and clear them. Bot moves create the gifts through giveGifts, which draws a tier and writes
 * an active record for each recipient. The actions then find a player's gifts by the key prefix
 * made of the player's id, and isOpenable decides which of them still count. The alliance and
 * group variants share this code and differ only in the GiftKind passed in. addAllianceGiftRules
 * binds each action to its kind and adds the login step and the bot moves.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

// A gift starts with this status, and isOpenable accepts no other; opening and clearing each set
// one of the other two.
constexpr int kActive = 1;
constexpr int kRedeemed = 2;
constexpr int kInactive = 0;
// Added to call.now when a gift is given, so it must be in the same unit as that clock.
constexpr double kGiftLifetime = 86400;
constexpr int kGiftsPerBatch = 2;

/// The three tiers of gift, weakest first: what each holds.
struct Tier {
    int tier;
    std::string_view item;
    int count;
    int points;
};
// giveGifts takes the bounds of its draw from the size of this table, so a new row joins the draw
// without a change there.
constexpr Tier kTiers[] = {{1, "pi_food_1k", 1, 10}, {2, "pi_speedup_5m", 2, 25}, {3, "pi_speedup_60m", 1, 60}};

/// The gifts of the members of an alliance, and those of the members of a group of alliances: where the kingdom keeps
/// them and how the client names them.
struct GiftKind {
    // Also the key of the counter record that numbers these gifts, so each kind has its own run of
    // ids.
    std::string_view records;
    std::string_view groupField;
    // Used only in replies; the stored record keeps the id as "gift_id" for both kinds.
    std::string_view idField;
    std::string_view readyEvent;
};
constexpr GiftKind kAllianceGifts{"alliance_gift", "alliance_id", "allianceawardedgift_id",
                                  "EVENT_ALLIANCE_GIFT_READY"};
constexpr GiftKind kGroupGifts{"alliance_group_gift", "group_id", "awarded_gift_id", "EVENT_ALLIANCE_GROUP_GIFT_READY"};

// The closing dot keeps ids apart: the prefix "1." does not match a key of player 12, such as
// "12.7".
std::string prefixOf(Call& call) {
    return std::to_string(call.player.id()) + ".";
}

/// A gift as the client reads it.
Value rawGift(const GiftKind& kind, const Value& gift) {
    return {{Key(kind.groupField), gift[Key(kind.groupField)]},
            {Key(kind.idField), gift["gift_id"]},
            {"tier", gift["tier"]},
            {"gift_contents", gift["gift_contents"]},
            {"gift_points", gift["gift_points"]},
            {"status", gift["status"]},
            {"expires", gift["expires"]}};
}

// The key is built from the caller's own id, so the id of a gift held by another player ends in
// the not-found error.
Value giftOf(Call& call, const GiftKind& kind, const Value& giftId) {
    const Value gift = call.kingdom.record(Key(kind.records), prefixOf(call) + giftId.text());
    require(gift.isPresent(), "gift_error_not_found");
    return gift;
}

// The end is exclusive: a gift given at 1000 expires at 87400, and at exactly 87400 it can no
// longer be opened.
bool isOpenable(Call& call, const Value& gift) {
    return gift["status"].integer() == kActive && gift["expires"].number() > call.now;
}

Value ownGifts(Call& call, const GiftKind& kind) {
    Value list = Value::list();
    for (const Value& gift : call.kingdom.records(Key(kind.records), prefixOf(call)))
        if (isOpenable(call, gift))
            list.push(rawGift(kind, gift));
    return list;
}

/// Opens a gift: its items go into the inventory. Gives what it held.
Value open(Call& call, Value gift) {
    // Does not test the gift itself, so callers must check isOpenable first or the items are given
    // regardless.
    Value content = Value::map();
    for (const auto& [uid, count] : gift["gift_contents"].fields()) {
        giveItems(call, uid, count.number());
        // Each count is wrapped in a list of one, so a tier 2 gift gives {"pi_speedup_5m": [2]}.
        content.set(Key(uid), Value::list({count.number()}));
    }
    gift.set("status", kRedeemed);
    return content;
}

// A spent or expired gift is no error here: the reply has result 0 and still shows the gift. Only
// an id that is not found fails.
Value openOne(Call& call, const GiftKind& kind) {
    Value gift = giftOf(call, kind, call.params["gift_id"]);
    const bool openable = isOpenable(call, gift);
    if (openable)
        open(call, gift);
    return {{"result", openable ? 1 : 0}, {"gift", rawGift(kind, gift)}};
}

// Unlike clearAll, this takes the gift whatever its status or expiry.
Value clearOne(Call& call, const GiftKind& kind) {
    Value gift = giftOf(call, kind, call.params["gift_id"]);
    gift.set("status", kInactive);
    return rawGift(kind, gift);
}

Value clearAll(Call& call, const GiftKind& kind) {
    Value cleared = Value::list();
    for (Value gift : call.kingdom.records(Key(kind.records), prefixOf(call)))
        if (isOpenable(call, gift)) {
            gift.set("status", kInactive);
            cleared.push(rawGift(kind, gift));
        }
    return {{"gifts", cleared}};
}

/// Opens a few gifts a time; `count` says how many were opened before.
Value openAll(Call& call, const GiftKind& kind) {
    Value gifts = Value::list();
    Value content = Value::list();
    int opened = 0;
    for (Value gift : call.kingdom.records(Key(kind.records), prefixOf(call))) {
        // Skipped gifts do not use up the batch, since this test comes before the limit.
        if (!isOpenable(call, gift))
            continue;
        // Reached only with another openable gift in hand, so "unfinished" means that at least one
        // is left. With three openable gifts and a count of 0, the call opens two and answers
        // unfinished with count 2; with exactly two, the loop ends and the answer is finished.
        if (opened == kGiftsPerBatch)
            return {{"unfinished", true},
                    {"count", call.integer("count") + opened},
                    {"gifts", gifts},
                    {"content", content}};
        content.push(open(call, gift));
        gifts.push(rawGift(kind, gift));
        ++opened;
    }
    return {{"unfinished", false}, {"count", call.integer("count") + opened}, {"gifts", gifts}, {"content", content}};
}

/// A gift of that kind to each of these players but the giver.
void giveGifts(Call& call, Dice& dice, const GiftKind& kind, const Value& groupId, const std::vector<int>& players) {
    // Drawn once before the loop, so all recipients of one giving get the same tier.
    const Tier& tier = kTiers[static_cast<std::size_t>(dice.integer(0, std::ssize(kTiers) - 1))];
    Value counter = call.kingdom.record("counter", Key(kind.records));
    // Numbering starts at 1 while no counter is stored.
    int giftId = counter["next"].integer(1);
    for (const int userId : players) {
        // The giver is skipped before a number is used, so the ids stay consecutive.
        if (userId == call.player.id())
            continue;
        call.kingdom.set(Key(kind.records), std::to_string(userId) + "." + std::to_string(giftId),
                         {{"gift_id", giftId},
                          {Key(kind.groupField), groupId},
                          {"tier", tier.tier},
                          {"gift_contents", {{std::string(tier.item), tier.count}}},
                          {"gift_points", tier.points},
                          {"status", kActive},
                          {"expires", call.now + kGiftLifetime}});
        tellPlayer(call, userId, std::string(kind.readyEvent), {{std::string(kind.groupField), groupId}});
        ++giftId;
    }
    // Written once, after the loop: if next was 7 and three players got gifts, they hold 7, 8 and
    // 9, and 10 is stored.
    call.kingdom.set("counter", Key(kind.records), {{"next", giftId}});
}

std::vector<int> userIdsOf(Call& call, const Value& alliance) {
    std::vector<int> ids;
    for (const Value& member : membersOf(call, alliance))
        ids.push_back(member["user_id"].integer());
    return ids;
}

/// A bot thanks its alliance with a gift to each of the other members.
void sendGifts(Call& call, Dice& dice) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    giveGifts(call, dice, kAllianceGifts, alliance["id"], userIdsOf(call, alliance));
}

/// A bot whose alliance is in a group thanks the whole group: every member of each of its alliances.
void sendGroupGifts(Call& call, Dice& dice) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    const Value group = groupOf(call, alliance);
    // Having no group ends the move quietly, whereas having no alliance is an error.
    if (!group.isPresent())
        return;
    std::vector<int> players;
    for (const Value& member : groupAlliancesOf(call, group))
        for (const int userId : userIdsOf(call, member))
            players.push_back(userId);
    // One call for the whole group, so its alliances share one tier and one run of ids; the giver,
    // still in the list, is left out there.
    giveGifts(call, dice, kGroupGifts, group["id"], players);
}

} // namespace

void addAllianceGiftRules(Rules& rules) {
    // The returned action keeps a reference to the kind, so the kind must outlive the rules. The
    // namespace-level constants do; a temporary or a local would not.
    const auto gifts = [](const GiftKind& kind) {
        return [&kind](Call& call) { return Value{{"gifts", ownGifts(call, kind)}}; };
    };
    const auto of = [](Value (*rule)(Call&, const GiftKind&), const GiftKind& kind) {
        return [rule, &kind](Call& call) { return rule(call, kind); };
    };
    rules.actions["gift/get_alliance_gifts"] = gifts(kAllianceGifts);
    rules.actions["gift/sync_alliance_gifts"] = gifts(kAllianceGifts);
    rules.actions["gift/open_alliance_gift_by_id"] = of(openOne, kAllianceGifts);
    rules.actions["gift/clear_alliance_gift"] = of(clearOne, kAllianceGifts);
    rules.actions["gift/open_all_alliance_gifts"] = of(openAll, kAllianceGifts);
    rules.actions["gift/get_alliance_group_gifts"] = gifts(kGroupGifts);
    rules.actions["gift/sync_alliance_group_gifts"] = gifts(kGroupGifts);
    rules.actions["gift/open_alliance_group_gift_by_id"] = of(openOne, kGroupGifts);
    rules.actions["gift/clear_alliance_group_gift"] = of(clearOne, kGroupGifts);
    rules.actions["gift/clear_all_alliance_group_gifts"] = of(clearAll, kGroupGifts);
    rules.actions["gift/open_all_alliance_group_gifts"] = of(openAll, kGroupGifts);
    // Opening every gift at once shows what they held in one popup, the alliance's and the group's alike.
    rules.onLogin.push_back([](Call& call, Value&) {
        if (call.player.isBot())
            return;
        // Only a feature without a value is set, so later logins keep the time first stored.
        for (const char* feature : {"OpenAllAllianceGiftPopup", "OpenAllAllianceGroupGiftPopup"})
            if (!call.player.record("GameFeatureCohort", "Global")[feature].truthy())
                call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    });
    rules.botMoves.push_back({"send_gifts", 0.5, sendGifts});
    rules.botMoves.push_back({"send_group_gifts", 0.3, sendGroupGifts});
}

} // namespace veldrane::sandbox
