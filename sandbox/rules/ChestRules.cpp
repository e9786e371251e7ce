#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/Inventory.h"

namespace veldrane::sandbox {

namespace {

/// So that opening all of them takes several rounds.
constexpr double kChestsPerRound = 50;

/// What a chest holds goes where its kind is kept: craftables to the crafting stock, the rest to the inventory.
Value award(Call& call, const Value& rewards) {
    for (const auto& [uid, count] : rewards.fields()) {
        if (const Value craftable = stockedCraftable(call, uid))
            setCraftStock(call, craftable["id"], craftStock(call, craftable["id"]) + count.number());
        else
            giveItems(call, uid, count.number());
    }
    return rewards;
}

Value opened(Call& call, const Value& chest, double count, const Value& rewards) {
    for (const auto& [uid, each] : chest["use_costs"].fields())
        takeItems(call, uid, each.number() * count);
    const Value given = award(call, rewards);
    return {{"item_id", chest["id"]}, {"total_count", count}, {"rewards", given}, {"reward_results", given}};
}

/// Draws from the kingdom's dice, so that a seed and the same calls open the same prizes.
void draw(Call& call, const Value& chest, double count, Value& rewards) {
    const auto weightOf = [&](const std::string& uid) { return chest["odds"][uid].number(1); };
    double total = 0;
    for (const auto& [uid, amount] : chest["contents"].fields())
        total += weightOf(uid);
    Dice& dice = call.kingdom.dice("chests." + std::to_string(call.player.id()));
    for (; count > 0; --count) {
        double roll = dice.number() * total;
        for (const auto& [uid, amount] : chest["contents"].fields()) {
            if ((roll -= weightOf(uid)) < 0) {
                rewards.set(uid, rewards[uid].number() + amount.number());
                break;
            }
        }
    }
}

Value openTreasure(Call& call) {
    const double count = requestedCount(call, "total_count");
    const Value chest = consumeItems(call, {"Treasures"}, count);
    require(!chest["giftable"].truthy(), "store_invalid_item");
    Value rewards = Value::map();
    for (const auto& [uid, amount] : chest["contents"].fields())
        rewards.set(uid, amount.number() * count);
    return opened(call, chest, count, rewards);
}

Value openSelectChest(Call& call) {
    const double count = requestedCount(call, "total_count");
    const Value chest = consumeItems(call, {"SelectChest"}, count);
    const std::string choice = call.text("selected_item");
    require(chest["contents"][choice].isPresent(), "store_invalid_item");
    return opened(call, chest, count, {{choice, chest["contents"][choice].number() * count}});
}

/// A chest opener that the request names opens as many chests as its value at once, and is used up.
void useChestOpener(Call& call, double count) {
    const int openerId = call.integer("opener_id", 0);
    if (openerId == 0)
        return;
    const Value opener = call.findRow("FavorItem", "id", openerId);
    require(opener["type"] == "ChestOpener", "store_invalid_item");
    require(count <= opener["value"].number(), "store_invalid_item");
    takeItems(call, opener["uid"].text(), 1);
}

Value openRandomChest(Call& call) {
    const double count = requestedCount(call, "total_count");
    useChestOpener(call, count);
    const Value chest = consumeItems(call, {"RandomChest"}, count);
    Value rewards = Value::map();
    draw(call, chest, count, rewards);
    return opened(call, chest, count, rewards);
}

Value openAllRandomChests(Call& call) {
    Value rewards = Value::map();
    double room = kChestsPerRound;
    bool unfinished = false;
    for (const Value& chest : call.content.sheet("FavorItem").items()) {
        if (chest["type"] != "RandomChest" || !chest["open_all"])
            continue;
        const std::string uid = chest["uid"].text();
        const double count = std::min(itemCount(call, uid), room);
        takeItems(call, uid, count);
        draw(call, chest, count, rewards);
        room -= count;
        unfinished |= itemCount(call, uid) > 0;
    }
    return {{"rewards", award(call, rewards)}, {"unfinished", unfinished}};
}

// Gifts of the event: each player's gifts go to the other player whom the event has paired it with.

constexpr std::string_view kTargetClass = "EmpireTarget";
/// The one kind of pairing that the client knows.
constexpr std::string_view kGiftTarget = "1";

/// The event pairs a player with the first other player of the kingdom, again whenever its partner has gone.
void pairForGifts(Call& call, Value&) {
    if (call.player.isBot())
        return;
    const int paired = call.player.record(kTargetClass, kGiftTarget)["target_user_id"].integer();
    if (paired > 0 && call.kingdom.player(paired))
        return;
    for (const int id : call.kingdom.playerIds()) {
        if (id == call.player.id())
            continue;
        call.player.set(kTargetClass, kGiftTarget, {{"target_user_id", id}, {"target_empire_id", 1}});
        return;
    }
}

/// Where gifts go by the player's choice, the one named: another member of the player's alliance.
Player& chosenRecipient(Call& call) {
    require(call.player.record("GameFeatureCohort", "Global")["GiftingSystemV2Feature"].truthy(),
            "err_feature_not_enabled");
    Player* recipient = Alliances::playerOf(call, call.integer("recipient_user_id"));
    const Value own = Alliances::allianceOf(call, call.player.id());
    require(recipient && recipient->id() != call.player.id() && own.isPresent() &&
                Alliances::allianceOf(call, recipient->id())["id"] == own["id"],
            "gift_recipient_not_member");
    return *recipient;
}

/// The partner that the event paired the player with.
Player& pairedPartner(Call& call) {
    require(call.text("type") == kGiftTarget, "store_invalid_item");
    Player* partner = call.kingdom.player(call.player.record(kTargetClass, kGiftTarget)["target_user_id"].integer());
    require(partner && partner->id() != call.player.id(), "gift_target_required_popup_desc");
    return *partner;
}

/// Opens a giftable treasure for the player's partner, or for the member the player chose: what it holds goes to
/// them, and they hear of it.
Value giveTreasure(Call& call) {
    Player* partner = call.params["recipient_user_id"].isPresent() ? &chosenRecipient(call) : &pairedPartner(call);
    const double count = requestedCount(call, "total_count");
    const Value chest = requestedItem(call);
    require(chest["giftable"].truthy(), "store_invalid_item");
    consumeItems(call, {"Treasures"}, count);

    Call theirs{.player = *partner, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    Value rewards = Value::map();
    for (const auto& [uid, amount] : chest["contents"].fields())
        rewards.set(uid, amount.number() * count);
    award(theirs, rewards);
    partner->pushEvent("EVENT_RECEIVED_GIFTED_ITEM",
                       {{"item_id", chest["id"]},
                        {"item_name", chest["name"]},
                        {"empire_name", call.player.record("empire", "1")["name"].text()}});
    return {{"item_id", chest["id"]}, {"total_count", count}};
}

} // namespace

void addChestRules(Rules& rules) {
    rules.onLogin.push_back(pairForGifts);
    rules.actions["giftable_inventory/use_giftable_treasures_item"] = giveTreasure;
    rules.actions["inventory/use_treasures_item"] = openTreasure;
    rules.actions["inventory/use_selected_treasures_item"] = openSelectChest;
    rules.actions["inventory/use_random_chest"] = openRandomChest;
    rules.actions["inventory/use_all_random_chest"] = openAllRandomChests;
}

} // namespace veldrane::sandbox
