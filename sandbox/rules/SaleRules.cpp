#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "sandbox/TestStore.h"
#include "sandbox/game/Player.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/QuestRewards.h"
#include "sandbox/rules/Spender.h"
#include "sandbox/rules/Subscriptions.h"

#include <cmath>

namespace veldrane::sandbox {
namespace {

constexpr const char* kSaleClass = "empireinappsale";
constexpr const char* kShopSaleClass = "dvcshopusersale";
constexpr const char* kShopOwnerClass = "UserDvcShopSaleOwner";
constexpr int kStatusActive = 1;
constexpr int kFreeStoreId = 1;
constexpr int kProgressionLocked = 1;
constexpr int kProgressionUnlocked = 2;
constexpr int kProgressionClaimed = 3;
constexpr int kBundledProgression = 2;
constexpr int kBundledDailyLogin = 3;
constexpr double kDay = 86400;
constexpr std::string_view kFavorUid = "cur_favor";
/// The report of a purchase redeemed, as the client's report documents number it.
constexpr int kPurchaseReport = 41;

/// The elements of the sale's card that the offer restyles, as the JSON text that the client reads; none is "{}".
std::string dynamicElementsOf(const Value& offer) {
    const Value elements = offer["dynamic_elements"];
    return elements.isTable() ? json::encode(elements) : "{}";
}

/// The record of one offer of the content as a new player first sees it, or as a renewed cycle begins.
Value freshSale(const Value& offer, double now) {
    const double every = offer["auto_reschedule_every"].number();
    const double duration = offer["duration"].number();
    Value sale = {{"fp_id", offer["id"]},
                  {"status", kStatusActive},
                  {"remaining", offer["purchase_limit"]},
                  {"view_id", offer["view_id"]},
                  {"view_order", offer["view_order"]},
                  {"starts", now},
                  {"expires", every > 0 ? now + every : now + duration},
                  {"auto_reschedule_every", every},
                  {"allowed_formats", offer["allowed_formats"]},
                  {"gold_store_tabs", json::encode(offer["gold_store_tabs"])},
                  {"contextual_pages", offer["contextual_pages"]},
                  {"text_pairs", offer["text_pairs"]},
                  {"dynamic_elements", dynamicElementsOf(offer)},
                  {"store_id", offer["store_id"]},
                  {"voucher_version", offer["voucher_version"]},
                  {"is_free", offer["is_free"]},
                  {"can_buy", true},
                  {"is_bundled", offer["is_bundled"]},
                  {"favor", offer["favor"]},
                  {"gold_value", offer["gold_value"]},
                  {"raw_gold_value", offer["raw_gold_value"]},
                  {"bonus_amount", offer["bonus_amount"]},
                  {"contents", offer["contents"]}};
    if (every > 0)
        sale.set("ends", now + duration);
    // A daily-login pack that is not bought yet can be bought for as long as it is offered; buying it starts its own
    // claim period.
    if (offer["is_bundled"].integer() == kBundledDailyLogin && !offer["optin_sale"].isPresent()) {
        sale.set("all_claim_starts", now);
        sale.set("all_claim_ends", sale["expires"]);
    }
    for (const char* field :
         {"optin_sale", "claim_status", "enable_rule", "free_claim_rule", "total_rewards", "reward_window",
          "slash_price_multiplier", "schedule_id", "preview_reward", "bonus_items", "num_small_items", "preview_uid"})
        if (offer[field].isPresent())
            sale.set(field, offer[field]);
    return sale;
}

/// An offer made at a login only, once the player has played that long, such as a login sale for a returning player.
bool offeredAtLogin(const Value& offer) {
    return offer["offered_at_login_after"].number() > 0;
}

/// New offers come, a renewing one starts its next cycle with its count back, and one that is over goes. The player
/// hears that sales are ready to be fetched again.
void offerSales(Call& call, bool announce) {
    bool changed = false;
    for (const Value& offer : call.content.sheet("InAppSaleOffer").items()) {
        const std::string key = offer["id"].text();
        const Value sale = call.player.record(kSaleClass, key);
        if (!sale) {
            if (!offeredAtLogin(offer) && !call.player.notes()["sales_ended"][key]) {
                call.player.set(kSaleClass, key, freshSale(offer, call.now));
                changed = true;
            }
            continue;
        }
        if (sale["expires"].number() > call.now)
            continue;
        const double every = sale["auto_reschedule_every"].number();
        const double ends = sale["ends"].number();
        if (every > 0 && call.now < ends) {
            const double since = call.now - sale["starts"].number();
            const double cycleStart = call.now - std::fmod(since, every);
            call.player.set(kSaleClass, key,
                            {{"expires", std::min(cycleStart + every, ends)}, {"remaining", offer["purchase_limit"]}});
        } else {
            Value ended = call.player.notes()["sales_ended"];
            if (!ended.isTable())
                call.player.notes().set("sales_ended", ended = Value::map());
            ended.set(key, true);
            call.player.remove(kSaleClass, key);
        }
        changed = true;
    }
    if (changed && announce)
        call.player.pushEvent("EVENT_INAPP_SYNC", {{"withContextual", 0}});
}

/// The time of a player's first login; a player of an older kingdom counts from the first login that it sees.
double firstLogin(Call& call) {
    if (!call.player.notes()["first_login"].isPresent())
        call.player.notes().set("first_login", call.now);
    return call.player.notes()["first_login"].number();
}

/// Offers each login offer once, at the first login that comes after the player's first day, or whatever time the
/// offer names, has passed. The client fetches the sales after the login, so that the offer is there for its start.
void offerLoginSales(Call& call, Value&) {
    if (call.player.isBot())
        return;
    const double since = call.now - firstLogin(call);
    for (const Value& offer : call.content.sheet("InAppSaleOffer").items()) {
        const std::string key = offer["id"].text();
        if (!offeredAtLogin(offer) || since < offer["offered_at_login_after"].number() ||
            call.player.record(kSaleClass, key) || call.player.notes()["sales_ended"][key])
            continue;
        call.player.set(kSaleClass, key, freshSale(offer, call.now));
    }
}

/// A player's sales are first offered when the client first asks for them, so that until then the player holds no
/// records that the client has not fetched; from then on they follow the clock.
void offerSalesOnTick(Call& call) {
    if (call.player.notes()["sales_offered"])
        offerSales(call, true);
}

bool asksFor(Call& call, std::string_view classKey) {
    for (const Value& asked : call.json("classes").items())
        if (asked == classKey)
            return true;
    return false;
}

bool asksForSales(Call& call) {
    return asksFor(call, kSaleClass);
}

/// Every shop sale of the sample shows and can be bought, from the player's first look at the shop.
void offerShopSales(Call& call) {
    for (const Value& sale : call.content.sheet("DvcShopSale").items()) {
        const std::string uid = sale["uid"].text();
        if (!call.player.record(kShopSaleClass, uid))
            call.player.set(kShopSaleClass, uid,
                            {{"uid", uid}, {"visible_code_pass", true}, {"purchasable_code_pass", true}});
    }
}

/// Buys a sale of the shop for its price, once, while the player's record of it says that it shows and may be bought.
/// A sale whose row says so is hidden from then on.
Value buyShopSale(Call& call) {
    const std::string uid = call.text("sale_uid");
    const Value sale = call.findRow("DvcShopSale", "uid", uid);
    require(sale.isPresent(), "dvc_shop_sale_unknown");
    const Value offered = call.player.record(kShopSaleClass, uid);
    require(offered["visible_code_pass"].truthy() && offered["purchasable_code_pass"].truthy(),
            "dvc_shop_sale_unavailable");
    require(!call.player.record(kShopOwnerClass, uid).isPresent(), "dvc_shop_sale_bought");
    charge(call, sale["cost"]);
    for (const Value& item : sale["items"].items())
        giveItems(call, item["uid"].text(), item["amount"].number(1));
    call.player.set(kShopOwnerClass, uid, {{"sale_uid", uid}, {"purchased_ts", call.now}});
    // A pack sold once only leaves the shop when it is bought, and its subtab with it when it stood there alone.
    if (sale["hidden_once_bought"].truthy())
        call.player.set(kShopSaleClass, uid, {{"visible_code_pass", false}, {"purchasable_code_pass", false}});
    return {};
}

void addFavor(Call& call, double amount) {
    const std::string key = std::to_string(call.player.id());
    call.player.set("user", key, {{"favor", call.player.record("user", key)["favor"].number() + amount}});
}

/// The title that the sale's texts give it ("sale_text_title:key" among its pairs), or none.
std::string saleTitleOf(const Value& sale) {
    constexpr std::string_view kTitle = "sale_text_title:";
    for (const std::string& pair : strings::split(sale["text_pairs"].text(), ","))
        if (pair.starts_with(kTitle))
            return pair.substr(kTitle.size());
    return {};
}

/// What a sale hands over, the premium currency and each item with its count.
Value contentsOf(const Value& sale) {
    Value contents = Value::map();
    double favor = sale["favor"].number();
    for (const Value& entry : sale["contents"].items()) {
        const std::string uid = entry["uid"].text();
        const double amount = entry["amount"].number();
        if (amount <= 0)
            continue;
        if (uid == kFavorUid)
            favor += amount;
        else
            contents.set(uid, contents[Key(uid)].number() + amount);
    }
    if (favor > 0)
        contents.set(std::string(kFavorUid), favor);
    return contents;
}

/// Tells the player what the redeemed sale held. Only a sale paid for is thanked as a purchase; a free one (a gift,
/// a day's reward, a reward of a chain) comes as a report of rewards under the sale's own title.
void fileRedeemReport(Call& call, const Value& sale) {
    const Value contents = contentsOf(sale);
    const std::string title = saleTitleOf(sale);
    if (sale["store_id"].integer() == kFreeStoreId) {
        fileRewardReport(call.kingdom, call.now, call.player.id(), title.empty() ? "rewardreport_heading" : title,
                         contents, Value());
        return;
    }
    const Value preview = {
        {"title", "purchasereport_title"}, {"title_data", Value::map()},    {"subject", "purchasereport_subject"},
        {"subject_data", Value::map()},    {"body", "purchasereport_body"}, {"body_data", Value::map()},
    };
    const Value payload = {{"fp_id", sale["fp_id"]}, {"name", title}, {"rewards", contents}};
    fileReportOfType(call.kingdom, call.now, call.player.id(), kPurchaseReport, preview, payload);
}

void grantContents(Call& call, const Value& sale) {
    if (const double favor = sale["favor"].number(); favor > 0) {
        addFavor(call, favor);
        countFavorBought(call, favor);
    }
    for (const Value& entry : sale["contents"].items()) {
        const std::string uid = entry["uid"].text();
        const double amount = entry["amount"].number();
        if (amount <= 0)
            continue;
        if (uid == kFavorUid) {
            addFavor(call, amount);
            countFavorBought(call, amount);
        } else if (uid.starts_with("cur_")) {
            // Another currency, such as the empire's Crown Shards, goes to its own balance.
            grantRewards(call, {{uid, amount}});
        } else {
            giveItems(call, uid, amount);
        }
    }
}

/// A paid sale needs a receipt of the test store for this player, this sale and its product, used once.
void checkReceipt(Call& call, const TestStore& store, const Value& sale) {
    const std::optional<TestStore::Receipt> receipt = store.verify(call.text("receipt"));
    require(receipt.has_value(), "sale_error_receipt");
    require(receipt->store_id == sale["store_id"].text() && receipt->payload["fp_id"].text() == sale["fp_id"].text() &&
                receipt->payload["user_id"].text() == std::to_string(call.player.id()),
            "sale_error_receipt");
    Value used = call.player.notes()["redeemed_receipts"];
    if (!used.isTable())
        call.player.notes().set("redeemed_receipts", used = Value::map());
    require(!used[receipt->transaction_id], "sale_error_receipt");
    used.set(receipt->transaction_id, call.now);
}

/// A player's measure that a progression rule names: the stronghold's level, the VIP level, the power, or the level
/// of a building, research or hero kind named after the dot. Anything else measures 0.
double metric(const Call& call, std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string category(name.substr(0, dot));
    const std::string uid = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
    if (category == "player_level")
        return highestBuiltLevel(call, "building_u_stronghold");
    if (category == "buildings")
        return highestBuiltLevel(call, uid);
    if (category == "vip_level") {
        for (const auto& [key, vip] : call.player.records("UserVip").fields())
            return vip["vip_level"].number();
        return 0;
    }
    if (category == "power") {
        for (const auto& [key, empire] : call.player.records("empire").fields())
            return empire["power"].number();
        return 0;
    }
    if (category == "hero") {
        const Value id = call.findRow("CustomHeroDefinition", "uid", uid)["id"];
        const Value hero = id.isPresent() ? call.player.record("hero", std::to_string(id.integer())) : Value();
        return hero.isPresent() ? hero["level"].number() : 0;
    }
    if (category == "research") {
        const Value id = call.row("Research", "uid", uid)["id"];
        for (const auto& [key, research] : call.player.records("research").fields())
            if (research["research_id"] == id || key == id.text())
                return research["level"].number();
    }
    return 0;
}

/// Every "metric:value" of the rule is reached.
bool ruleMet(const Call& call, std::string_view rule) {
    for (const std::string_view entry : strings::split(rule, ",")) {
        const std::size_t colon = entry.find(':');
        if (strings::trim(entry).empty())
            continue;
        const std::string_view name = strings::trim(entry.substr(0, colon));
        const double needed = colon == std::string_view::npos
                                  ? 0
                                  : safenumber(Value(std::string(strings::trim(entry.substr(colon + 1)))));
        if (metric(call, name) < needed)
            return false;
    }
    return true;
}

bool isFirstOfChain(const Value& sale) {
    return sale["optin_sale"].integer() == 0 || sale["optin_sale"] == sale["fp_id"];
}

/// A chain's banner is bought once its enable rule is met; a reward node is claimed once its own rule is met and its
/// chain is active.
void checkProgressionClaim(Call& call, const Value& sale) {
    if (isFirstOfChain(sale)) {
        require(ruleMet(call, sale["enable_rule"].text()), "sale_error_locked");
        return;
    }
    const Value banner = call.player.record(kSaleClass, sale["optin_sale"].text());
    require(banner.isPresent() && banner["claim_status"].integer() == kProgressionClaimed, "sale_error_not_activated");
    require(sale["claim_status"].integer() != kProgressionClaimed, "sale_error_claimed");
    require(ruleMet(call, sale["free_claim_rule"].text()), "sale_error_locked");
}

/// Once a chain's banner is bought, each node whose rule is met is unlocked for claiming.
void unlockChain(Call& call, const Value& banner) {
    for (const auto& [key, node] : call.player.records(kSaleClass).fields()) {
        if (node["optin_sale"] != banner["fp_id"] || isFirstOfChain(node) ||
            node["claim_status"].integer() == kProgressionClaimed)
            continue;
        const int state = ruleMet(call, node["free_claim_rule"].text()) ? kProgressionUnlocked : kProgressionLocked;
        if (node["claim_status"].integer() != state)
            call.player.set(kSaleClass, key, {{"claim_status", state}});
    }
}

std::string dayKey(const Value& optIn, int day) {
    return std::to_string(optIn["fp_id"].integer64() * 100 + day);
}

/// The pack's free sale of the window that now runs, made when its window begins.
void offerDailyReward(Call& call, const Value& optIn) {
    const double starts = optIn["all_claim_starts"].number();
    const double ends = optIn["all_claim_ends"].number();
    const double window = optIn["reward_window"].number() > 0 ? optIn["reward_window"].number() : kDay;
    if (call.now < starts || call.now >= ends)
        return;
    const int day = static_cast<int>(std::floor((call.now - starts) / window)) + 1;
    const std::string key = dayKey(optIn, day);
    if (call.player.record(kSaleClass, key) || call.player.notes()["daily_claimed"][key])
        return;
    // The day's sale is made from the pack's offer, whose fields are as the content gives them; the opt-in's record
    // holds some of them already encoded for the client.
    const Value offer = call.findRow("InAppSaleOffer", "id", optIn["fp_id"]);
    if (!offer.isPresent())
        return;
    const Value rewards = offer["daily_rewards"];
    const Value contents = rewards.isList() && rewards.size() > 0
                               ? rewards.at(static_cast<std::size_t>(day - 1) % rewards.size())
                               : optIn["contents"];
    const double windowStart = starts + (day - 1) * window;
    Value sale = freshSale(offer, call.now);
    sale.set("fp_id", std::stoll(key));
    sale.set("store_id", kFreeStoreId);
    sale.set("is_free", 2);
    sale.set("remaining", 1);
    sale.set("optin_sale", optIn["fp_id"]);
    sale.set("view_order", optIn["view_order"].number() + day);
    sale.set("claim_starts", windowStart);
    sale.set("starts", windowStart);
    sale.set("expires", std::min(windowStart + window, ends));
    sale.set("all_claim_starts", starts);
    sale.set("all_claim_ends", ends);
    sale.set("contents", Value::list({contents.isList() ? contents.at(0) : contents}));
    call.player.set(kSaleClass, key, sale);
}

/// A daily reward is claimed in its own window, once; an opt-in purchase starts the pack, or extends it while it runs.
void checkDailyClaim(Call& call, const Value& sale) {
    if (isFirstOfChain(sale))
        return;
    require(sale["claim_starts"].number() <= call.now && call.now < sale["all_claim_ends"].number(),
            "sale_error_unavailable");
}

void startDailyPack(Call& call, const std::string& key, const Value& optIn) {
    const double days = optIn["total_rewards"].number() > 0 ? optIn["total_rewards"].number() : 7;
    const double window = optIn["reward_window"].number() > 0 ? optIn["reward_window"].number() : kDay;
    const bool running = optIn["extend"].integer() == 1 && optIn["all_claim_ends"].number() > call.now;
    const double starts = running ? optIn["all_claim_starts"].number() : call.now;
    const double ends = (running ? optIn["all_claim_ends"].number() : call.now) + days * window;
    call.player.set(kSaleClass, key,
                    {{"extend", 1},
                     {"remaining", 1},
                     {"can_buy", true},
                     {"all_claim_starts", starts},
                     {"all_claim_ends", ends},
                     {"extend_ends", ends},
                     {"expires", ends}});
    // The day's sale that runs tells of the pack's period too, so it learns of the added days.
    std::vector<std::string> daySales;
    for (const auto& [saleKey, sale] : call.player.records(kSaleClass).fields())
        if (sale["optin_sale"] == optIn["fp_id"] && !isFirstOfChain(sale))
            daySales.emplace_back(saleKey);
    for (const std::string& day : daySales)
        call.player.set(kSaleClass, day, {{"all_claim_ends", ends}});
    offerDailyReward(call, call.player.record(kSaleClass, key));
}

/// A day's sale goes when its window ends, and the next window's comes.
void offerDailyRewardsOnTick(Call& call) {
    std::vector<std::string> over;
    std::vector<Value> packs;
    for (const auto& [key, sale] : call.player.records(kSaleClass).fields()) {
        if (sale["is_bundled"].integer() != kBundledDailyLogin)
            continue;
        if (!isFirstOfChain(sale) && sale["expires"].number() <= call.now)
            over.push_back(std::string(key));
        else if (isFirstOfChain(sale) && sale["extend"].integer() == 1)
            packs.push_back(sale);
    }
    for (const std::string& key : over)
        call.player.remove(kSaleClass, key);
    for (const Value& pack : packs)
        offerDailyReward(call, pack);
}

Value redeem(Call& call, const TestStore& store) {
    const std::string key = call.text("fp_id");
    const Value sale = call.player.record(kSaleClass, key);
    require(sale.isPresent(), "sale_error_unavailable");
    const bool running = sale["expires"].number() > call.now && sale["starts"].number() <= call.now;
    require(sale["status"].integer() == kStatusActive && sale["remaining"].number() > 0 && running,
            "sale_error_unavailable");
    require(call.params["voucher_version"].text() == sale["voucher_version"].text(), "sale_error_changed");
    const int kind = sale["is_bundled"].integer();
    if (kind == kBundledProgression)
        checkProgressionClaim(call, sale);
    if (kind == kBundledDailyLogin)
        checkDailyClaim(call, sale);
    if (sale["store_id"].integer() != kFreeStoreId)
        checkReceipt(call, store, sale);
    grantContents(call, sale);
    fileRedeemReport(call, sale);
    startSubscriptionsOfSale(call, call.findRow("InAppSaleOffer", "id", sale["fp_id"]));
    const double left = sale["remaining"].number() - 1;
    Value change = {{"remaining", left}};
    if (left <= 0)
        change.set("can_buy", false);
    if (kind == kBundledProgression)
        change.set("claim_status", kProgressionClaimed);
    const bool startsPack = kind == kBundledDailyLogin && isFirstOfChain(sale);
    if (kind == kBundledDailyLogin && !startsPack) {
        Value claimed = call.player.notes()["daily_claimed"];
        if (!claimed.isTable())
            call.player.notes().set("daily_claimed", claimed = Value::map());
        claimed.set(key, true);
    }
    call.player.set(kSaleClass, key, change);
    if (kind == kBundledProgression && isFirstOfChain(sale))
        unlockChain(call, call.player.record(kSaleClass, key));
    if (startsPack)
        startDailyPack(call, key, call.player.record(kSaleClass, key));
    call.player.pushEvent("EVENT_SALES_SYNC_COMPLETE", {{"withContextual", 0}});
    return {{"fp_id", sale["fp_id"]},
            {"remaining", left},
            {"unlocked_inventory_spender_chests", takeUnlockedInventoryChests(call)}};
}

} // namespace

/// The store's tabs, its search, the sales inside feature pages and the badge of the store's button are on for every
/// player of the sample.
void openStoreFeatures(Call& call) {
    if (call.content.sheet("InAppSaleOffer").empty())
        return;
    for (const char* feature :
         {"GoldStoreTabFeature", "SalesSearchFeature", "EmbeddedSalesFeature", "GoldButtonBadgeFeature"})
        call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
}

void addSaleRules(Rules& rules) {
    rules.onNewPlayer.push_back(openStoreFeatures);
    rules.onLogin.push_back(offerLoginSales);
    rules.onTick.push_back(offerSalesOnTick);
    rules.onTick.push_back(offerDailyRewardsOnTick);
    rules.actions["sync/get"] = [sendClasses = rules.actions.at("sync/get")](Call& call) {
        if (asksForSales(call) && !call.player.notes()["sales_offered"]) {
            call.player.notes().set("sales_offered", true);
            offerSales(call, false);
        }
        if (asksFor(call, kShopSaleClass))
            offerShopSales(call);
        return sendClasses(call);
    };
    rules.actions["dvc_shop/buy_sale"] = buyShopSale;
}

void addPurchaseRules(Rules& rules, const TestStore& store) {
    rules.actions["purchase/redeem"] = [&store](Call& call) { return redeem(call, store); };
}

} // namespace veldrane::sandbox
