/*
 * Lets a player lock premium currency or speed-up items into a deposit and collect a return once
 * its term has run. Starting one checks the deposit's row and requirements, picks a record slot,
 * takes the payment and stores the completion time with both the items put in and the items owed.
 * Collecting and cancelling find that record again from the request's location and deposit id, pay
 * out one of the two stored lists and remove the record. The slot is worked out afresh for each
 * request, so all three actions must share one slot rule.
 */
#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"

#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr const char* kInvestmentClass = "cityinvestment";
/// Where the treasury runs its deposits side by side: one record per deposit.
constexpr const char* kConcurrentClass = "cityinvestmentconcurrenttimer";
// Also the key of the currency inside the stored item lists, where it marks an amount that goes to
// the balance instead of the inventory.
constexpr const char* kFavorUid = "cur_favor";
/// The report of a deposit collected, as the client's report documents number it.
constexpr int kTreasuryCollectReport = 45;

// 1 for currency deposits, 2 for speed-up deposits, 0 for any other type, which `depositOf`
// refuses. The number becomes part of the record key, so changing it would orphan deposits already
// running.
int locationOf(const Value& deposit) {
    const std::string type = deposit["type"].text();
    return type == "favor" ? 1 : type == "speedup" ? 2 : 0;
}

std::string investmentKey(int location) {
    return kCityKey + "." + std::to_string(location);
}

/// The buildings that a deposit asks for, each at its level; other kinds of requirement the sandbox does not know.
bool requirementsMet(const Call& call, const Value& requirements) {
    for (const auto& [uid, level] : requirements.fields()) {
        // A uid without a building row is passed over and so counts as met; an empty list of
        // requirements is met too.
        if (call.findRow("Building", "uid", uid).isPresent() && highestBuiltLevel(call, uid) < level.number())
            return false;
    }
    return true;
}

// The bounds, the interest and the term, as the client works them out.

double minimumOf(const Call& call, const Value& deposit) {
    const std::string uid = deposit["uid"].text();
    // For speed-ups the minimum is a time in seconds, compared with the summed value of the items.
    if (locationOf(deposit) == 2)
        return applyBonuses(call, deposit["minimum_deposit"].number(), "speedup_treasury_deposit_time");
    double base = bonusValue(call, "min_dep_" + uid);
    if (base <= 0)
        base = deposit["minimum_deposit"].number();
    const Value cutoff = call.content.sheet("BonusSheetConstants")["BUFF_MIN_DEP_CUTOFF"];
    // Reductions are negative fractions, and the cutoff is the lowest their sum may go. With a
    // base of 1000, a sum of -0.25 gives 750, while -1.2 is held at -0.9 and gives 100.
    const double buff = std::max(bonusValue(call, "buff_min_dep_" + uid) + bonusValue(call, "buff_min_dep"),
                                 cutoff.isPresent() ? cutoff.number() : -0.9);
    return std::ceil(base * (1 + buff));
}

// The deposit's own bonus replaces the general one as the base when it is above 0, but the two
// buffs add up. The flat part comes last and is not multiplied: base 1000, buffs 0.1 and 0.15,
// flat 50 give 1300.
double buffed(const Call& call, const std::string& own, const std::string& general, const std::string& ownBuff,
              const std::string& generalBuff, const std::string& flat) {
    double base = bonusValue(call, own);
    if (base <= 0)
        base = bonusValue(call, general);
    return base * (1 + bonusValue(call, ownBuff) + bonusValue(call, generalBuff)) + bonusValue(call, flat);
}

double maximumOf(const Call& call, const Value& deposit) {
    const std::string uid = deposit["uid"].text();
    return std::ceil(
        buffed(call, "max_dep_" + uid, "maximum_deposit", "buff_max_dep_" + uid, "buff_max_dep", "flat_buff_max_dep"));
}

// A fraction of the amount for the whole term, not per period. A row rate of 0.05 and a buffed
// bonus of 0.17 make 0.22, so 1000 put in returns 1220.
double interestOf(const Call& call, const Value& deposit) {
    const std::string uid = deposit["uid"].text();
    return deposit["interest_rate"].number() + buffed(call, "int_rate_" + uid, "interest_rate", "buff_int_rate_" + uid,
                                                      "buff_int_rate", "flat_buff_int_rate");
}

// The bonus divides the time instead of cutting it by a percentage: 10 periods of 3600 seconds
// with a bonus of 0.25 take 28800 seconds, not 36000.
double termOf(const Call& call, const Value& deposit) {
    const std::string bonus = locationOf(deposit) == 1 ? "growth_period" : "speedup_growth_period";
    return deposit["seconds_per_period"].number() / (1 + bonusValue(call, bonus)) * deposit["periods"].number();
}

Value depositOf(const Call& call) {
    const Value deposit = call.row("CertificateDeposit", "id", call.integer("cd_id"));
    require(locationOf(deposit) > 0 && deposit["available"].truthy(), "treasury_error_unknown_deposit");
    require(requirementsMet(call, deposit["requirements"]) && requirementsMet(call, deposit["unlock_requirements"]),
            "treasury_error_locked");
    return deposit;
}

/// Premium currency by amount; its return is worked out here, whatever the client shows.
Value favorDeposit(Call& call, const Value& deposit, const Value& items) {
    const double amount = items[kFavorUid].number();
    require(amount > 0 && amount == std::floor(amount), "treasury_error_amount");
    // The whole list is stored and given back on a cancel, while just the currency is charged
    // here. Another item in it would be handed out without ever having been taken.
    for (const auto& [uid, count] : items.fields())
        require(uid == kFavorUid, "treasury_error_amount");
    require(amount >= minimumOf(call, deposit) && amount <= maximumOf(call, deposit), "treasury_error_amount");
    require(balanceOf(call, kFavorUid) >= amount, "treasury_not_enough_gold");
    charge(call, {{kFavorUid, amount}});
    return {{kFavorUid, std::round(amount * (1 + interestOf(call, deposit)))}};
}

/// Speed-up time from owned items; what they leave short is bought at the server's own price, which the client's
/// offer must reach.
Value speedupDeposit(Call& call, const Value& deposit, const Value& items) {
    double seconds = 0;
    for (const auto& [uid, count] : items.fields()) {
        const Value item = call.row("FavorItem", "uid", uid);
        require(item["type"] == "SpeedUp" && count.number() > 0 && count.number() == std::floor(count.number()),
                "treasury_error_amount");
        seconds += item["value"].number() * count.number();
    }
    // With a minimum of 36000 seconds and eight items of 3600, 7200 seconds are missing and get a
    // price. Items beyond the minimum leave 0 missing.
    const double missing = std::max(0.0, minimumOf(call, deposit) - seconds);
    const double price = coveringPrice(call, "SpeedUp", missing);
    // A price of 0 for missing time means that nothing covers it, so the deposit is refused
    // instead of being filled up for free.
    require(missing <= 0 || price > 0, "treasury_error_amount");
    require(call.params["client_favor_cost"].number() >= price, "treasury_error_price");
    for (const auto& [uid, count] : items.fields())
        takeItems(call, uid, count.number());
    if (price > 0)
        charge(call, {{kFavorUid, price}});
    // The return is fixed by the row; putting in more than the minimum does not raise it.
    return deposit["return_items"];
}

/// Where a deposit of that kind is kept: with its gate on, each kind of deposit runs in a record of its own, beside
/// the others, unless a deposit made before the gate still runs alone.
struct Slot {
    // Points at one of the record class constants above, so the slot owns nothing here.
    const char* kind;
    std::string key;
};

Slot slotOf(const Call& call, int location, const Value& depositId) {
    const char* gate = location == 1 ? "TreasuryConcurrentFeature" : "SpeedUpTreasuryConcurrentFeature";
    // A deposit in the plain record keeps its whole location on that record even with the gate on,
    // so it can still be found and a second one is refused until it is gone. Otherwise deposit 7
    // at location 1 gets the city key followed by ".1.7".
    const bool alone = call.player.record(kInvestmentClass, investmentKey(location)).isPresent();
    if (!alone && call.player.record("GameFeatureCohort", "Global")[gate].truthy())
        return {kConcurrentClass, investmentKey(location) + "." + std::to_string(depositId.integer())};
    return {kInvestmentClass, investmentKey(location)};
}

Value newInvestment(Call& call) {
    const Value deposit = depositOf(call);
    const int location = locationOf(deposit);
    const Slot slot = slotOf(call, location, deposit["id"]);
    // Checked before any payment is taken, since storing into an occupied slot would write over
    // the running deposit.
    require(!call.player.record(slot.kind, slot.key).isPresent(), "active_deposit_error_message");
    const Value items = call.json("deposit_items");
    require(items.isTable(), "treasury_error_amount");
    const Value vested = location == 1 ? favorDeposit(call, deposit, items) : speedupDeposit(call, deposit, items);
    // Term and return are fixed at the start; bonuses gained or lost later do not change a running
    // deposit.
    call.player.set(slot.kind, slot.key,
                    {{"cd_id", deposit["id"]},
                     {"completion_ts", call.now + termOf(call, deposit)},
                     {"deposit_items", items},
                     {"vested_items", vested}});
    return {};
}

Slot runningSlot(const Call& call) {
    return slotOf(call, call.integer("location"), Value(call.integer("cd_id")));
}

Value runningInvestment(const Call& call) {
    const Slot slot = runningSlot(call);
    const Value investment = call.player.record(slot.kind, slot.key);
    // The plain slot's key holds just the location, so the id must be compared to keep a request
    // for one deposit from acting on another.
    require(investment.isPresent() && investment["cd_id"].integer() == call.integer("cd_id"),
            "treasury_error_no_deposit");
    return investment;
}

void pay(Call& call, const Value& items) {
    for (const auto& [uid, count] : items.fields()) {
        if (uid == kFavorUid)
            credit(call, {{kFavorUid, count}});
        else
            giveItems(call, uid, count.number());
    }
}

/// Tells the player what the collected deposit put in and what it gave back, with the deposit by its name.
void fileCollectReport(Call& call, const Value& investment) {
    const Value deposit = call.findRow("CertificateDeposit", "id", investment["cd_id"]);
    const Value preview = {
        {"title", "treasuryreport_title"}, {"title_data", Value::map()},    {"subject", "treasuryreport_subject"},
        {"subject_data", Value::map()},    {"body", "treasuryreport_body"}, {"body_data", Value::map()},
    };
    const Value payload = {{"cd_id", investment["cd_id"]},
                           {"name", deposit["name"]},
                           {"deposit_items", investment["deposit_items"]},
                           {"rewards", investment["vested_items"]},
                           {"completion_ts", investment["completion_ts"]}};
    fileReportOfType(call.kingdom, call.now, call.player.id(), kTreasuryCollectReport, preview, payload);
}

Value withdraw(Call& call) {
    const Value investment = runningInvestment(call);
    require(investment["completion_ts"].number() <= call.now, "treasury_error_not_finished");
    pay(call, investment["vested_items"]);
    fileCollectReport(call, investment);
    // Asked while the record still exists: `slotOf` looks for a plain record, and removing it
    // first could lead to the concurrent slot instead.
    const Slot slot = runningSlot(call);
    call.player.remove(slot.kind, slot.key);
    return {};
}

/// The deposit comes back as it went in, without interest.
Value cancel(Call& call) {
    const Value investment = runningInvestment(call);
    // The mirror of the test in `withdraw`: at the very second of completion the deposit can be
    // collected and no longer cancelled.
    require(investment["completion_ts"].number() > call.now, "treasury_error_finished");
    pay(call, investment["deposit_items"]);
    const Slot slot = runningSlot(call);
    call.player.remove(slot.kind, slot.key);
    return {};
}

} // namespace

void addTreasuryRules(Rules& rules) {
    rules.actions["city/new_city_investment"] = newInvestment;
    rules.actions["city/withdraw_city_investment"] = withdraw;
    rules.actions["city/cancel_city_investment"] = cancel;
}

} // namespace veldrane::sandbox
