#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>

namespace veldrane::sandbox {

namespace {

constexpr std::string_view kVipKey = "1";
constexpr std::string_view kVipFeature = "LegacyVipFeature";
constexpr std::string_view kNonStackFeature = "VipNonStackSubscribeFeature";
/// The expiry of a VIP that never ends, as the client knows it.
constexpr double kPermanent = 4294967295;

Value vipOf(const Call& call) {
    return call.player.record("UserVip", kVipKey);
}

/// A new player is VIP level 0, with no points and no subscription.
void giveVip(Call& call) {
    // The badge draws the level in digits over its background.
    call.player.set("GameFeatureCohort", "Global", {{kVipFeature, call.now}, {"DynamicVIPDenom", call.now}});
    call.player.set(
        "UserVip", kVipKey,
        {{"vip_level", 0}, {"vip_points", 0}, {"vip_subscription_starts", 0}, {"vip_subscription_expires", 0}});
}

void requireVipFeature(const Call& call) {
    require(call.player.record("GameFeatureCohort", "Global")[kVipFeature].truthy(), "err_feature_not_enabled");
}

/// Points raise the level as far as they reach; the other players see the level on the empire.
void addVipPoints(Call& call, double points) {
    const Value vip = vipOf(call);
    const double total = vip["vip_points"].number() + points;
    int level = vip["vip_level"].integer();
    for (Value next = call.findRow("VipLevel", "id", level + 1); next && total >= next["points"].number();
         next = call.findRow("VipLevel", "id", level + 1))
        ++level;
    call.player.set("UserVip", kVipKey, {{"vip_points", total}, {"vip_level", level}});
    call.player.set("empire", "1", {{"vip_level", level}});
}

/// Only the points that the next level is reached with count, and none past the last level.
Value useVipPoints(Call& call) {
    requireVipFeature(call);
    const int level = vipOf(call)["vip_level"].integer();
    const Value next = call.findRow("VipLevel", "id", level + 1);
    require(next.isPresent(), "vip_already_max");
    const Value pointType = call.findRow("VipPointType", "uid", next["point_type"]);
    const double count = requestedCount(call, "amount");
    require(requestedItem(call)["type"] == pointType["favor_item_type"], "bad_vip_point_type");
    const Value item = consumeItems(call, {pointType["favor_item_type"].text()}, count);
    addVipPoints(call, item["value"].number() * count);
    return {{"item_id", item["id"]}, {"item_count", count}};
}

/// A subscription makes the level's benefits hold for its time, after what is left of a running one. Where
/// subscriptions do not stack, it takes the running one's place instead, and only when it lasts longer than what is
/// left.
Value useVipSubscription(Call& call) {
    requireVipFeature(call);
    const Value vip = vipOf(call);
    const double expires = vip["vip_subscription_expires"].number();
    require(expires != kPermanent, "vip_permanent_sell_subscription");
    const bool runs = expires > call.now;
    const bool replaces = runs && call.player.record("GameFeatureCohort", "Global")[kNonStackFeature].truthy();
    const Value requested = requestedItem(call);
    require(requested["type"] == "VipSubscription", "store_invalid_item");
    const double duration = requested["duration"].number();
    require(duration > 0, "store_invalid_item");
    require(!replaces || duration > expires - call.now, "vip_subscription_error_desc");
    const Value item = consumeItems(call, {"VipSubscription"});
    const bool continues = runs && !replaces;
    call.player.set("UserVip", kVipKey,
                    {{"vip_subscription_starts", continues ? vip["vip_subscription_starts"] : Value(call.now)},
                     {"vip_subscription_expires", (continues ? expires : call.now) + duration}});
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// The highest level of the sheet.
int topLevel(const Call& call) {
    int level = 0;
    while (call.findRow("VipLevel", "id", level + 1).isPresent())
        ++level;
    return level;
}

/// A developer's grant: the points become the total given, never below none, and the level follows them up or down.
void setVipPoints(Call& call, double total) {
    total = std::max(0.0, total);
    int level = 0;
    for (Value next = call.findRow("VipLevel", "id", 1); next && total >= next["points"].number();
         next = call.findRow("VipLevel", "id", level + 1))
        ++level;
    call.player.set("UserVip", kVipKey, {{"vip_points", total}, {"vip_level", level}});
    call.player.set("empire", "1", {{"vip_level", level}});
}

/// The level given, within the sheet's, with the points it is reached with.
void setVipLevel(Call& call, int level) {
    level = std::clamp(level, 0, topLevel(call));
    setVipPoints(call, level == 0 ? 0 : call.findRow("VipLevel", "id", level)["points"].number());
}

Value debugAddVipPoints(Call& call) {
    const std::string type = call.params["point_type"].text();
    require(type.empty() || call.findRow("VipPointType", "uid", type).isPresent(), "bad_vip_point_type");
    setVipPoints(call, vipOf(call)["vip_points"].number() + call.params["points"].number());
    return vipOf(call);
}

/// The developer tool's change of level: a count as any other, or one after a "-" to go down.
int levelsDelta(const Call& call) {
    const std::string given = call.text("levels");
    const bool down = given.starts_with('-');
    const auto number = strictWholeNumber(std::string_view(given).substr(down ? 1 : 0));
    require(number.has_value() && *number <= 1000, "Malformed levels param");
    return static_cast<int>(down ? -*number : *number);
}

} // namespace

void addVipRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveVip);
    rules.actions["vip/debug_add_vip_points"] = developerOnly(debugAddVipPoints);
    rules.actions["vip/set_vip_level"] = developerOnly([](Call& call) {
        setVipLevel(call, call.integer("level"));
        return vipOf(call);
    });
    rules.actions["vip/set_vip_to_max"] = developerOnly([](Call& call) {
        setVipLevel(call, topLevel(call));
        return vipOf(call);
    });
    rules.actions["vip/debug_add_vip_levels"] = developerOnly([](Call& call) {
        setVipLevel(call, vipOf(call)["vip_level"].integer() + levelsDelta(call));
        return vipOf(call);
    });
    rules.actions["inventory/use_vip_points"] = useVipPoints;
    rules.actions["inventory/use_vip_subscription"] = useVipSubscription;
}

} // namespace veldrane::sandbox
