#include "sandbox/rules/CityRules.h"

#include "base/FunctionRef.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityBanners.h"
#include "sandbox/rules/HeroGarrison.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/TroopRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace veldrane::sandbox {
namespace {

constexpr double kAmountScale = 3600;
constexpr double kStartingResources = 5000;
constexpr int kHomeProvince = 1;
constexpr std::string_view kFavorUid = "cur_favor";
constexpr std::string_view kLoyaltyUid = "cur_loyalty";
constexpr std::string_view kCreditUid = "cur_credit";

std::string inCity(const Value& row) {
    return kCityKey + "." + row["id"].text();
}

/// Made anew if it has gone missing.
Value userOf(const Call& call) {
    return call.player.set("user", std::to_string(call.player.id()), Value::map());
}

Value resourceOf(const Call& call, const Value& currency) {
    return call.player.set("CityResource", inCity(currency), Value::map());
}

Value resourceOf(const Call& call, const std::string& uid) {
    return resourceOf(call, call.row("Currency", "uid", uid));
}

/// The sheet's entry for the level of each building that stands. A building that the content does not know, or not
/// at that level, adds nothing.
std::vector<Value> standingLevels(const Call& call) {
    std::vector<Value> levels;
    for (const auto& [key, building] : call.player.records("building").fields()) {
        const int level = building["level"].integer();
        if (level <= 0 || building["building_id"].integer() <= 0 || building["action"] == "build")
            continue;
        if (const Value entry = call.findRow("Building", "id", building["building_id"])["levels"].at(level - 1))
            levels.push_back(entry);
    }
    return levels;
}

double sumOf(const std::vector<Value>& levels, Key column, Key uid) {
    double total = 0;
    for (const Value& level : levels)
        total += level[column][uid].number();
    return total;
}

/// The income an hour and the cap of each resource, by uid.
Value currentRates(const Call& call) {
    const std::vector<Value> levels = standingLevels(call);
    Value rates = Value::map();
    for (const Value& currency : call.content.sheet("Currency").items()) {
        const std::string uid = currency["uid"].text();
        const std::string name = currency["internal_name"].text();
        const BonusParams params{{"currency_name", name}, {"currency_tier", currency["tier"]}};
        const double income = applyBonuses(call, sumOf(levels, "gen_options", uid), "currency_production", params,
                                           {{name + "_gen", NamedBonusFormula::kPercentage}});
        const double cap = applyBonuses(call, sumOf(levels, "gen_caps", uid), "currency_capacity", params);
        rates.set(uid, {{"income", income - troopUpkeep(call, currency)}, {"cap", cap}});
    }
    return rates;
}

/// What a stored balance gains in that many seconds. The cap is a threshold, as on the client: the second in which
/// the store fills up counts in full, and nothing accrues from then on.
double accrued(double amount, const Value& rate, double seconds) {
    const double income = rate["income"].number();
    // Troops that eat more than the city makes drain the store, down to nothing.
    if (income < 0)
        return std::max(-amount, std::round(income * seconds));
    const double room = rate["cap"].number() * kAmountScale - amount;
    if (!(income > 0) || !(room > 0))
        return 0;
    return std::round(income * std::min(seconds, std::ceil(room / income)));
}

/// Brings the balances up to now. Between two such calls the client works them out for itself.
void catchUp(Call& call) {
    Value city = call.player.set("city", kCityKey, Value::map());
    const double seconds = std::max(0.0, call.now - city["last_catchup_ts"].number());
    const Value rates = call.player.notes()["resource_rates"];
    for (const auto& [uid, rate] : rates.fields()) {
        // The content may have dropped the currency since.
        const Value currency = call.findRow("Currency", "uid", uid);
        if (!currency)
            continue;
        Value resource = resourceOf(call, currency);
        const double amount = resource["amount"].number();
        resource.set("amount", amount + accrued(amount, rate, seconds));
        // Has the row sent even if its amount comes out as it was, which ends the client's prediction.
        resource.set("update_ts", call.now);
    }
    city.set("last_catchup_ts", call.now);
}

/// The key of the empire's own balance record of a legacy currency of empire scope, or absent for any other currency.
Value empireCurrencyKey(const Call& call, const std::string& uid) {
    const Value currency = call.findRow("LegacyCurrency", "uid", uid);
    return currency && strings::lower(currency["scope"].text()) == "empire" ? Value(currency["id"].text()) : Value();
}

double storedBalance(const Call& call, const std::string& uid) {
    if (const Value key = empireCurrencyKey(call, uid))
        return call.player.record("EmpireCurrency", Key(key.text()))["balance"].number();
    if (uid == kFavorUid)
        return userOf(call)["favor"].number();
    if (uid == kLoyaltyUid)
        return call.player.record("empire", "1")["loyalty"].number();
    if (uid == kCreditUid)
        return call.player.record("EmpireMarket", std::to_string(call.player.id()))["credit"].number();
    return std::floor(resourceOf(call, uid)["amount"].number() / kAmountScale);
}

void addToBalance(const Call& call, const std::string& uid, double amount) {
    if (const Value key = empireCurrencyKey(call, uid)) {
        call.player.set("EmpireCurrency", Key(key.text()), {{"balance", storedBalance(call, uid) + amount}});
        return;
    }
    // The empire keeps the loyalty that its alliance store takes, as the client reads it.
    if (uid == kLoyaltyUid) {
        call.player.set("empire", "1", {{"loyalty", storedBalance(call, uid) + amount}});
        return;
    }
    // The market credits are the account's, which the black markets of the map take.
    if (uid == kCreditUid) {
        call.player.set("EmpireMarket", std::to_string(call.player.id()),
                        {{"credit", storedBalance(call, uid) + amount}});
        return;
    }
    Value record = uid == kFavorUid ? userOf(call) : resourceOf(call, uid);
    if (uid == kFavorUid)
        record.set("favor", record["favor"].number() + amount);
    else
        record.set("amount", record["amount"].number() + amount * kAmountScale);
}

/// Absent for a buff that the content does not know, which then has no effect.
Value buffOf(const Call& call, const Value& record) {
    return call.findRow("Buff", "id", record["buff_id"]);
}

/// A buff of the empire's scope is carried by the empire, keyed by the buff's id; any other by the city.
constexpr std::string_view kCityBuffs = "citybuff";
constexpr std::string_view kEmpireBuffs = "EmpireBuff";

void removeBuffs(Call& call, FunctionRef<bool(const Value& record)> isOver) {
    for (const std::string_view carrier : {kCityBuffs, kEmpireBuffs}) {
        for (const auto& [key, record] : call.player.records(carrier).fields()) {
            if (isOver(record))
                call.player.remove(carrier, key);
        }
    }
}

void refreshBonuses(Call& call) {
    std::vector<Value> sources = standingLevels(call);
    for (const std::string_view carrier : {kCityBuffs, kEmpireBuffs}) {
        for (const auto& [key, record] : call.player.records(carrier).fields())
            sources.push_back(buffOf(call, record));
    }
    for (const Value& banner : CityBanners::boosting(call))
        sources.push_back(banner);
    for (const Value& garrison : HeroGarrison::boosting(call))
        sources.push_back(garrison);
    Value totals = Value::map();
    for (const Value& source : sources) {
        for (const auto& [uid, value] : source["benefit"].fields())
            totals.set(uid, sumOf(sources, "benefit", uid));
    }
    call.player.remove("citybonus", kCityKey);
    if (!totals.empty())
        call.player.set("citybonus", kCityKey, totals);
}

void followChanges(Call& call) {
    removeBuffs(call, [&](const Value& record) { return record["end_time"].number() <= call.now; });
    refreshBonuses(call);
    if (const Value rates = currentRates(call); !deepEqual(rates, call.player.notes()["resource_rates"])) {
        catchUp(call);
        call.player.notes().set("resource_rates", rates);
    }
}

/// A player's city is of its stronghold's level, which the map's plate under the city shows to everyone.
void followStronghold(Call& call) {
    if (call.player.isBot())
        return;
    const int level = strongholdLevel(call, call.player);
    if (level <= 0 || call.player.record("city", kCityKey)["level"].integer(0) == level)
        return;
    call.player.set("city", kCityKey, {{"level", level}});
    if (const auto place = WorldLayout::cityPlace(call))
        publishTile(call.kingdom, *place, call.now);
}

/// The one name of a new player, which the empire and its city share. After the list, names take a number.
std::string newPlayerName(int userId) {
    constexpr std::string_view kTowns[] = {"Ashford",  "Brackenmoor", "Coldwater", "Dunmere",
                                           "Elmstead", "Fernhollow",  "Greywick",  "Highcombe"};
    constexpr int kCount = static_cast<int>(std::size(kTowns));
    const int index = std::max(userId - 1, 0);
    const std::string town(kTowns[index % kCount]);
    return index < kCount ? town : town + " " + std::to_string(index / kCount + 1);
}

void foundCity(Call& call) {
    const int userId = call.player.id();
    const std::string name = PlayerNames::freeName(call.kingdom, newPlayerName(userId), userId);
    PlayerNames::claim(call.kingdom, userId, name);
    call.player.set("empire", "1",
                    {{"id", 1},
                     {"empire_id", 1},
                     {"user_id", userId},
                     {"name", name},
                     {"home_province_id", kHomeProvince},
                     {"home_province_ts", call.now}});
    call.player.set("city", kCityKey,
                    {{"name", name},
                     {"state", 1},
                     {"last_catchup_ts", call.now},
                     {"map", {{"province_id", kHomeProvince}, {"chunk_id", 1}, {"tile_id", userId}}}});
    call.player.set("stats", "1", {{"login_count", 0}, {"first_alliance_id", 0}});
    call.player.notes().set("resource_rates", Value::map());
    // A city starts with each resource of the first tier; the higher tiers are found, not given.
    for (const Value& currency : call.content.sheet("Currency").items())
        if (currency["tier"].number() <= 1)
            addToBalance(call, currency["uid"].text(), kStartingResources);
}

/// Each player's city is given the black market, the prison and the altar on the plots that build them, and the
/// rockfall that lies on its own plot, where the content has them; bots' cities have none of them.
void standTheCitysOwnBuildings(Call& call) {
    if (call.player.isBot())
        return;
    for (const char* uid :
         {"building_u_black_market", "building_c_urban_prison", "building_c_urban_altar", "building_u_fallen_rocks"}) {
        const Value slot = call.findRow("BuildingSlot", "auto_build_uid", uid);
        if (slot.isPresent())
            call.perform("city/grant_building_from_slot", {{"slot_id", slot["id"]}});
    }
}

void countLogin(Call& call, Value&) {
    const Value stats = call.player.record("stats", "1");
    call.player.set("stats", "1", {{"login_count", stats["login_count"].number() + 1}});
}

} // namespace

int strongholdLevel(const Call& call, const Player& player) {
    int level = 0;
    for (const auto& [key, building] : player.records("building").fields()) {
        const Value kind = call.findRow("Building", "id", building["building_id"]);
        if (kind && kind["location"] == "stronghold")
            level = std::max(level, building["level"].integer());
    }
    return level;
}

void settleBalances(Call& call) {
    catchUp(call);
}

double balanceOf(Call& call, const std::string& uid) {
    catchUp(call);
    return storedBalance(call, uid);
}

void credit(Call& call, const Value& amounts) {
    catchUp(call);
    for (const auto& [uid, amount] : amounts.fields())
        addToBalance(call, uid, amount.number());
}

void charge(Call& call, const Value& costs) {
    catchUp(call);
    for (const auto& [uid, cost] : costs.fields()) {
        require(storedBalance(call, uid) >= cost.number(),
                uid == kFavorUid ? "not_enough_favor" : "not_enough_resources");
        addToBalance(call, uid, -cost.number());
    }
}

void requireOwnCity(const Call& call) {
    if (call.params["city_id"].isPresent())
        require(call.params["city_id"].text() == kCityKey, "error_not_your_city");
}

void breakTruces(Call& call) {
    removeBuffs(call, [&](const Value& record) { return buffOf(call, record)["type"] == "Truce"; });
    refreshBonuses(call);
}

void startBuff(Call& call, const std::string& buffUid, double seconds) {
    const Value buff = call.row("Buff", "uid", buffUid);
    removeBuffs(call, [&](const Value& record) {
        for (const auto& [stack, isMember] : buffOf(call, record)["stack"].fields()) {
            if (buff["stack"][stack])
                return true;
        }
        return false;
    });
    const bool ofTheEmpire = buff["scope"] == "empire";
    call.player.set(
        ofTheEmpire ? kEmpireBuffs : kCityBuffs, ofTheEmpire ? buff["id"].text() : inCity(buff),
        {{"buff_id", buff["id"]}, {"status", 1}, {"start_time", call.now}, {"end_time", call.now + seconds}});
    followChanges(call);
}

void refreshCityBonuses(Call& call) {
    refreshBonuses(call);
}

void addCityRules(Rules& rules) {
    rules.onNewPlayer.push_back(foundCity);
    rules.onNewPlayer.push_back(standTheCitysOwnBuildings);
    rules.onTick.push_back(followChanges);
    rules.onTick.push_back(followStronghold);
    rules.onLogin.push_back(countLogin);
    rules.actions["city/has_defensive_reinforcement"] = [](Call& call) { return reinforcementsInCity(call); };
    // A fetch of the balances has them as they stand now.
    rules.actions["sync/get"] = [sendClasses = rules.actions.at("sync/get")](Call& call) {
        Value data = sendClasses(call);
        for (const Value& classKey : call.json("classes").items())
            if (classKey == "CityResource")
                catchUp(call);
        return data;
    };
}

} // namespace veldrane::sandbox
