#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/QuestRewards.h"

#include <algorithm>
#include <string>

namespace veldrane::sandbox {

namespace {

/// The first secret gift comes this long after a player's start, each later one this long after the last collect.
constexpr double kFirstSecretGiftDelay = 120;
constexpr double kSecretGiftInterval = 600;
/// A global gift is on offer for an hour, from half a minute after it is announced.
constexpr double kGlobalGiftLead = 30;
constexpr double kGlobalGiftLength = 3600;
constexpr double kGiftPackageInterval = 8 * 3600;

// Secret gifts: the player's next one lives in the notes, as the server's gift payload.

Value automatedGiftId(const Call& call) {
    return call.content.sheet("SecretGiftSheetConstants")["AUTMOMATE_SECRETGIFT_ID"];
}

Value automatedGifts(const Call& call) {
    return call.content.sheet("AutomateGift");
}

void scheduleSecretGift(Call& call, double at, int previous) {
    const Value gifts = automatedGifts(call);
    const Value giftId = automatedGiftId(call);
    if (!gifts.isList() || gifts.size() == 0 || !giftId.isPresent()) {
        call.player.notes().set("secret_gift", {{"gift_id", 0}, {"priority", 0}, {"completion_time", 0}});
        return;
    }
    const Value next = gifts.at(static_cast<std::size_t>(previous) % gifts.size());
    call.player.notes().set("secret_gift",
                            {{"gift_id", giftId.integer()}, {"priority", next["id"]}, {"completion_time", at}});
}

Value secretGiftOf(Call& call) {
    if (!call.player.notes()["secret_gift"].isPresent())
        scheduleSecretGift(call, call.now + kFirstSecretGiftDelay, 0);
    return call.player.notes()["secret_gift"];
}

Value getActiveSecretGift(Call& call) {
    return secretGiftOf(call);
}

Value secretGiftDefinition(const Call& call, const Value& gift) {
    if (automatedGiftId(call).isPresent() && gift["gift_id"].integer() == automatedGiftId(call).integer()) {
        for (const Value& row : automatedGifts(call).items())
            if (row["id"] == gift["priority"])
                return row;
        return {};
    }
    return call.findRow("TimedQuest", "id", gift["gift_id"]);
}

Value collectSecretGift(Call& call) {
    const Value gift = secretGiftOf(call);
    require(gift["completion_time"].number() > 0 && gift["gift_id"].integer() == call.integer("gift_id"),
            "secretgift_not_found");
    require(call.now >= gift["completion_time"].number(), "secretgift_not_ready");
    const Value definition = secretGiftDefinition(call, gift);
    require(definition.isPresent(), "secretgift_not_found");
    const Value paid = grantRewards(call, definition["reward"]);
    const Value item = firstItemOf(call, paid);
    int index = 0;
    for (const Value& row : automatedGifts(call).items()) {
        ++index;
        if (row["id"] == gift["priority"])
            break;
    }
    scheduleSecretGift(call, call.now + kSecretGiftInterval, index);
    call.player.pushEvent("EVENT_SECRET_GIFT_SYNCED", call.player.notes()["secret_gift"]);
    Value answer = Value::map();
    if (item.isPresent()) {
        answer.set("reward", item["uid"]);
        answer.set("item_count", paid[Key(item["uid"].text())]);
    }
    return answer;
}

// Global gifts: one at a time for the whole kingdom, in the shared class "globalgift".

Value currentGlobalGift(Call& call) {
    const Value counter = call.kingdom.record("counter", "globalgift");
    const int id = counter["next"].integer();
    const Value gift = id > 0 ? call.kingdom.record("globalgift", std::to_string(id)) : Value();
    if (gift.isPresent() && call.now <= gift["ends"].number())
        return gift;
    const Value schedule = call.content.sheet("GlobalGiftSchedule");
    const Value plan = schedule.isList() && schedule.size() > 0
                           ? schedule.at(static_cast<std::size_t>(id) % schedule.size())
                           : Value();
    const Value prize = plan.isPresent() ? call.findRow("FavorItem", "uid", plan["item_uid"]) : Value();
    if (!prize.isPresent())
        return {};
    const int next = id + 1;
    call.kingdom.set("counter", "globalgift", {{"next", next}});
    return call.kingdom.set(
        "globalgift", std::to_string(next),
        {{"globalgift_id", next},
         {"item_id", prize["id"]},
         {"amount", std::max(1.0, plan["amount"].number())},
         {"province_id", 0},
         {"created", call.now},
         {"first_visible", call.now},
         {"starts", call.now + plan["lead"].number(kGlobalGiftLead)},
         {"ends", call.now + plan["lead"].number(kGlobalGiftLead) + plan["length"].number(kGlobalGiftLength)},
         {"status", 1}});
}

Value globalGiftPayload(Call& call) {
    Value gifts = Value::list();
    if (const Value gift = currentGlobalGift(call); gift.isPresent())
        gifts.push(gift);
    Value opened = call.player.notes()["globalgifts_opened"];
    return {{"gifts", gifts}, {"opened", opened.isList() ? opened : Value::list()}};
}

Value redeemGlobalGift(Call& call) {
    const std::string id = call.text("globalgift_id");
    const Value gift = call.kingdom.record("globalgift", id);
    require(gift.isPresent() && gift["status"].integer() == 1, "globalgift_not_found");
    require(call.now >= gift["starts"].number() && call.now <= gift["ends"].number(), "globalgift_not_active");
    Value opened = call.player.notes()["globalgifts_opened"];
    if (!opened.isList()) {
        opened = Value::list();
        call.player.notes().set("globalgifts_opened", opened);
    }
    for (const Value& taken : opened.items())
        require(taken.integer() != gift["globalgift_id"].integer(), "globalgift_already_opened");
    const Value item = call.row("FavorItem", "id", gift["item_id"]);
    giveItems(call, item["uid"].text(), std::max(1.0, gift["amount"].number()));
    opened.push(gift["globalgift_id"]);
    return {{"reward", item["uid"]}};
}

/// The shrine showed the gift to the player: the kingdom keeps the last one so shown.
Value globalGiftDisplayed(Call& call) {
    const Value gift = call.kingdom.record("globalgift", call.text("globalgift_id"));
    require(gift.isPresent(), "globalgift_not_found");
    call.player.notes().set("globalgift_displayed", gift["globalgift_id"]);
    return Value::map();
}

Value expirationNoticed(Call& call) {
    return globalGiftPayload(call);
}

/// The resume sync's global gifts travel as JSON text.
void announceGlobalGift(Call& call, Value& answer) {
    if (call.player.isBot())
        return;
    call.player.pushEvent("EVENT_GLOBAL_GIFT_READY", globalGiftPayload(call));
    (void)answer;
}

/// Each gift is announced again on the player's first call after its window opens, so that a player who stays in the
/// game hears of the gifts that open meanwhile, and of one whose announcement at the login the game missed.
void announceOpenedGlobalGift(Call& call) {
    if (call.player.isBot())
        return;
    const Value gift = currentGlobalGift(call);
    if (!gift.isPresent() || call.now < gift["starts"].number() ||
        call.player.notes()["globalgift_announced"].integer() == gift["globalgift_id"].integer())
        return;
    call.player.notes().set("globalgift_announced", gift["globalgift_id"]);
    call.player.pushEvent("EVENT_GLOBAL_GIFT_READY", globalGiftPayload(call));
}

// The gift package: its record comes with the first opening, and a player without one may open it.

Value openGiftPackage(Call& call) {
    const Value package = call.player.record("EmpireGiftPackage", "1");
    require(!package.isPresent() || package["next_refresh_ts"].number() <= call.now, "gift_package_not_ready");
    Value definition;
    for (const Value& row : call.content.sheet("GiftPackage").items())
        if (row["uid"] == "gift_package_uid")
            definition = row;
    require(definition.isPresent(), "gift_package_not_found");
    const Value levels = definition["levels"];
    const int level = std::clamp(static_cast<int>(bonusValue(call, "gift_package_level_bonus")), 1,
                                 std::max<int>(1, static_cast<int>(levels.size())));
    const Value paid = grantRewards(call, levels.at(static_cast<std::size_t>(level) - 1)["rewards"]);
    call.player.set("EmpireGiftPackage", "1", {{"next_refresh_ts", call.now + kGiftPackageInterval}});
    return paid;
}

// Friend campaigns: each campaign of the sheet runs for a player from the first login after it appears, for its
// `days`, and hands out its `invite_count` invite items as it opens. An invitation names another player of the kingdom
// by empire name and takes one invite item; it waits for that player's answer.

constexpr double kDay = 24 * 3600;
constexpr int kInvitePending = 0;
constexpr int kInviteAccepted = 1;
constexpr int kInviteDeclined = 2;

void openFriendCampaigns(Call& call, Value&) {
    if (call.player.isBot())
        return;
    bool any = false;
    for (const Value& campaign : call.content.sheet("AscendFriendCampaignData").items()) {
        any = true;
        const std::string key = campaign["id"].text();
        if (call.player.record("AscendFriendCampaign", key).isPresent())
            continue;
        call.player.set("AscendFriendCampaign", key,
                        {{"campaign_data_id", campaign["id"]},
                         {"start_time", call.now},
                         {"end_time", call.now + campaign["days"].number(14) * kDay}});
        if (const double invites = campaign["invite_count"].number(); invites > 0)
            giveItems(call, campaign["invite_uid"].text(), invites);
    }
    if (any && !call.player.record("GameFeatureCohort", "Global")["AscendFriendInviteFeature"].truthy())
        call.player.set("GameFeatureCohort", "Global", {{"AscendFriendInviteFeature", call.now}});
}

Value inviteFriend(Call& call) {
    const std::string campaignKey = call.text("campaign_data_id");
    const Value campaign = call.player.record("AscendFriendCampaign", campaignKey);
    require(campaign.isPresent() && call.now >= campaign["start_time"].number() &&
                call.now < campaign["end_time"].number(),
            "ascend_friend_unavailable");
    const Value definition = call.findRow("AscendFriendCampaignData", "id", campaign["campaign_data_id"]);
    require(definition.isPresent(), "ascend_friend_unavailable");
    const int invitee = PlayerNames::find(call.kingdom, call.text("invitee_name"));
    const Player* friendPlayer = invitee != 0 ? call.kingdom.player(invitee) : nullptr;
    require(friendPlayer != nullptr, "ascend_friend_no_such_player");
    require(invitee != call.player.id(), "ascend_friend_not_yourself");
    const std::string key = std::to_string(invitee);
    require(!call.player.record("AscendFriendInvite", key).isPresent(), "ascend_friend_already_invited");
    takeItems(call, definition["invite_uid"].text(), 1);
    return call.player.set("AscendFriendInvite", key,
                           {{"campaign_data_id", campaign["campaign_data_id"]},
                            {"invitee_id", invitee},
                            {"invitee_name", friendPlayer->record("empire", "1")["name"]},
                            {"state", kInvitePending},
                            {"invited_at", call.now}});
}

/// The developer commands that stand for the friend's answer to a pending invitation.
Value answerInvite(Call& call, int state) {
    const int invitee = PlayerNames::find(call.kingdom, call.text("invitee_name"));
    const std::string key = std::to_string(invitee);
    const Value invite = invitee != 0 ? call.player.record("AscendFriendInvite", key) : Value();
    require(invite.isPresent() && invite["state"].integer() == kInvitePending, "ascend_friend_no_such_invite");
    return call.player.set("AscendFriendInvite", key, {{"state", state}});
}

} // namespace

void addGiftRules(Rules& rules) {
    rules.onLogin.push_back(announceGlobalGift);
    rules.onTick.push_back(announceOpenedGlobalGift);
    rules.actions["gift/get_active_secret_gift"] = getActiveSecretGift;
    rules.actions["gift/collect_secret_gift"] = collectSecretGift;
    rules.actions["gift/open_gift_package"] = openGiftPackage;
    rules.actions["globalgift/redeem"] = redeemGlobalGift;
    rules.actions["globalgift/displayed"] = globalGiftDisplayed;
    rules.actions["globalgift/expiration_noticed"] = expirationNoticed;
    rules.onLogin.push_back(openFriendCampaigns);
    rules.actions["ascend_friend/invite"] = inviteFriend;
    // The inviter gives the friend's answer itself, which only a kingdom that takes developer commands allows.
    rules.actions["ascend_friend/debug_accept"] =
        developerOnly([](Call& call) { return answerInvite(call, kInviteAccepted); });
    rules.actions["ascend_friend/debug_decline"] =
        developerOnly([](Call& call) { return answerInvite(call, kInviteDeclined); });
    // A fetch of the records after a resume brings the global gifts too.
    rules.actions["sync/get"] = [sendClasses = rules.actions.at("sync/get")](Call& call) {
        Value data = sendClasses(call);
        if (!data.isTable())
            data = Value::map();
        data.set("globalgift", json::encode(globalGiftPayload(call)));
        return data;
    };
}

} // namespace veldrane::sandbox
