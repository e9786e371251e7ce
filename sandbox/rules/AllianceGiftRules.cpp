#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

constexpr int kActive = 1;
constexpr int kRedeemed = 2;
constexpr int kInactive = 0;
constexpr double kGiftLifetime = 86400;
constexpr int kGiftsPerBatch = 2;

/// The three tiers of gift, weakest first: what each holds.
struct Tier {
    int tier;
    std::string_view item;
    int count;
    int points;
};
constexpr Tier kTiers[] = {{1, "pi_food_1k", 1, 10}, {2, "pi_speedup_5m", 2, 25}, {3, "pi_speedup_60m", 1, 60}};

std::string prefixOf(Call& call) {
    return std::to_string(call.player.id()) + ".";
}

/// A gift as the client reads it.
Value rawGift(const Value& gift) {
    return {{"alliance_id", gift["alliance_id"]},
            {"allianceawardedgift_id", gift["gift_id"]},
            {"tier", gift["tier"]},
            {"gift_contents", gift["gift_contents"]},
            {"gift_points", gift["gift_points"]},
            {"status", gift["status"]},
            {"expires", gift["expires"]}};
}

Value giftOf(Call& call, const Value& giftId) {
    const Value gift = call.kingdom.record("alliance_gift", prefixOf(call) + giftId.text());
    require(gift.isPresent(), "gift_error_not_found");
    return gift;
}

Value ownGifts(Call& call) {
    Value list = Value::list();
    for (const Value& gift : call.kingdom.records("alliance_gift", prefixOf(call)))
        if (gift["status"].integer() == kActive && gift["expires"].number() > call.now)
            list.push(rawGift(gift));
    return list;
}

/// Opens a gift: its items go into the inventory. Gives what it held.
Value open(Call& call, Value gift) {
    Value content = Value::map();
    for (const auto& [uid, count] : gift["gift_contents"].fields()) {
        giveItems(call, uid, count.number());
        content.set(Key(uid), Value::list({count.number()}));
    }
    gift.set("status", kRedeemed);
    return content;
}

Value openOne(Call& call) {
    Value gift = giftOf(call, call.params["gift_id"]);
    const bool openable = gift["status"].integer() == kActive && gift["expires"].number() > call.now;
    if (openable)
        open(call, gift);
    return {{"result", openable ? 1 : 0}, {"gift", rawGift(gift)}};
}

Value clearOne(Call& call) {
    Value gift = giftOf(call, call.params["gift_id"]);
    gift.set("status", kInactive);
    return rawGift(gift);
}

/// Opens a few gifts a time; `count` says how many were opened before.
Value openAll(Call& call) {
    Value gifts = Value::list();
    Value content = Value::list();
    int opened = 0;
    for (Value gift : call.kingdom.records("alliance_gift", prefixOf(call))) {
        if (gift["status"].integer() != kActive || gift["expires"].number() <= call.now)
            continue;
        if (opened == kGiftsPerBatch)
            return {{"unfinished", true},
                    {"count", call.integer("count") + opened},
                    {"gifts", gifts},
                    {"content", content}};
        content.push(open(call, gift));
        gifts.push(rawGift(gift));
        ++opened;
    }
    return {{"unfinished", false}, {"count", call.integer("count") + opened}, {"gifts", gifts}, {"content", content}};
}

/// A bot thanks its alliance with a gift to each of the other members.
void sendGifts(Call& call, Dice& dice) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    const Tier& tier = kTiers[static_cast<std::size_t>(dice.integer(0, std::ssize(kTiers) - 1))];
    Value counter = call.kingdom.record("counter", "alliance_gift");
    int giftId = counter["next"].integer(1);
    for (const Value& member : membersOf(call, alliance)) {
        const int userId = member["user_id"].integer();
        if (userId == call.player.id())
            continue;
        call.kingdom.set("alliance_gift", std::to_string(userId) + "." + std::to_string(giftId),
                         {{"gift_id", giftId},
                          {"alliance_id", alliance["id"]},
                          {"tier", tier.tier},
                          {"gift_contents", {{std::string(tier.item), tier.count}}},
                          {"gift_points", tier.points},
                          {"status", kActive},
                          {"expires", call.now + kGiftLifetime}});
        tellPlayer(call, userId, "EVENT_ALLIANCE_GIFT_READY", {{"alliance_id", alliance["id"]}});
        ++giftId;
    }
    call.kingdom.set("counter", "alliance_gift", {{"next", giftId}});
}

} // namespace

void addAllianceGiftRules(Rules& rules) {
    rules.actions["gift/get_alliance_gifts"] = [](Call& call) { return Value{{"gifts", ownGifts(call)}}; };
    rules.actions["gift/sync_alliance_gifts"] = [](Call& call) { return Value{{"gifts", ownGifts(call)}}; };
    rules.actions["gift/open_alliance_gift_by_id"] = openOne;
    rules.actions["gift/clear_alliance_gift"] = clearOne;
    rules.actions["gift/open_all_alliance_gifts"] = openAll;
    rules.botMoves.push_back({"send_gifts", 0.5, sendGifts});
}

} // namespace veldrane::sandbox
