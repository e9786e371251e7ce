#include "base/Json.h"
#include "base/Strings.h"
#include "sandbox/TestStore.h"
#include "sandbox/game/Player.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Spender.h"
#include "sandbox/rules/Subscriptions.h"

#include <cmath>

namespace veldrane::sandbox {
namespace {

constexpr const char* kSaleClass = "empireinappsale";
constexpr int kStatusActive = 1;
constexpr int kFreeStoreId = 1;
constexpr int kProgressionClaimed = 3;
constexpr std::string_view kFavorUid = "cur_favor";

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
                  {"dynamic_elements", "{}"},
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
    for (const char* field : {"optin_sale", "claim_status", "enable_rule", "free_claim_rule"})
        if (offer[field].isPresent())
            sale.set(field, offer[field]);
    return sale;
}

/// New offers come, a renewing one starts its next cycle with its count back, and one that is over goes. The player
/// hears that sales are ready to be fetched again.
void offerSales(Call& call, bool announce) {
    bool changed = false;
    for (const Value& offer : call.content.sheet("InAppSaleOffer").items()) {
        const std::string key = offer["id"].text();
        const Value sale = call.player.record(kSaleClass, key);
        if (!sale) {
            if (!call.player.notes()["sales_ended"][key]) {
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

/// A player's sales are first offered when the client first asks for them, so that until then the player holds no
/// records that the client has not fetched; from then on they follow the clock.
void offerSalesOnTick(Call& call) {
    if (call.player.notes()["sales_offered"])
        offerSales(call, true);
}

bool asksForSales(Call& call) {
    for (const Value& classKey : call.json("classes").items())
        if (classKey == kSaleClass)
            return true;
    return false;
}

void addFavor(Call& call, double amount) {
    const std::string key = std::to_string(call.player.id());
    call.player.set("user", key, {{"favor", call.player.record("user", key)["favor"].number() + amount}});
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
        } else
            giveItems(call, uid, amount);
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

Value redeem(Call& call, const TestStore& store) {
    const std::string key = call.text("fp_id");
    const Value sale = call.player.record(kSaleClass, key);
    require(sale.isPresent(), "sale_error_unavailable");
    const bool running = sale["expires"].number() > call.now && sale["starts"].number() <= call.now;
    require(sale["status"].integer() == kStatusActive && sale["remaining"].number() > 0 && running,
            "sale_error_unavailable");
    require(call.params["voucher_version"].text() == sale["voucher_version"].text(), "sale_error_changed");
    if (sale["store_id"].integer() != kFreeStoreId)
        checkReceipt(call, store, sale);
    grantContents(call, sale);
    startSubscriptionsOfSale(call, call.findRow("InAppSaleOffer", "id", sale["fp_id"]));
    const double left = sale["remaining"].number() - 1;
    Value change = {{"remaining", left}};
    if (left <= 0)
        change.set("can_buy", false);
    if (sale["is_bundled"].integer() > 0)
        change.set("claim_status", kProgressionClaimed);
    call.player.set(kSaleClass, key, change);
    call.player.pushEvent("EVENT_SALES_SYNC_COMPLETE", {{"withContextual", 0}});
    return {{"fp_id", sale["fp_id"]},
            {"remaining", left},
            {"unlocked_inventory_spender_chests", takeUnlockedInventoryChests(call)}};
}

} // namespace

void addSaleRules(Rules& rules) {
    rules.onTick.push_back(offerSalesOnTick);
    rules.actions["sync/get"] = [sendClasses = rules.actions.at("sync/get")](Call& call) {
        if (asksForSales(call) && !call.player.notes()["sales_offered"]) {
            call.player.notes().set("sales_offered", true);
            offerSales(call, false);
        }
        return sendClasses(call);
    };
}

void addPurchaseRules(Rules& rules, const TestStore& store) {
    rules.actions["purchase/redeem"] = [&store](Call& call) { return redeem(call, store); };
}

} // namespace veldrane::sandbox
