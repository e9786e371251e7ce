#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/Trades.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// How the owner of the city at the caravan's end knows a trade among the marches that reach it.
constexpr int kTradeMarchNumber = 4;
constexpr std::string_view kMarchArrived = "EVENT_MARCH_ARRIVED";
/// The trade reports, as the client's report documents number them: the sender's caravan delivered, the member's goods
/// received, and the caravan turned back with its goods.
constexpr int kTradeDelivered = 8;
constexpr int kTradeReceived = 9;
constexpr int kTradeReturned = 10;

/// The market's tax on what goes out of a tier: the tier's own where the market has one, else its general tax, less
/// the city's tax reduction.
double taxOf(const Call& call, int tier) {
    const double own = bonusValue(call, "market_tax_t" + std::to_string(tier));
    if (own > 0)
        return own;
    const double tax = bonusValue(call, "market_tax");
    const double reduction = bonusValue(call, "nb_market_tax_reduction");
    return tax > 0 && reduction > 0 ? std::max(0.0, tax - reduction) : tax;
}

Place homeOf(const Player& player) {
    const Value map = player.record("city", kCityKey)["map"];
    return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
}

/// Whether both players belong to one alliance now.
bool allies(Call& call, int one, int other) {
    const int alliance = Alliances::allianceOf(call, one)["id"].integer();
    return alliance != 0 && Alliances::allianceOf(call, other)["id"].integer() == alliance;
}

/// A caravan of the call's player's resources to another member of its alliance. What goes out of each tier stays
/// within the market's cap for that tier, and the market's tax is paid on top of it, when the caravan sets out.
Value sendTrade(Call& call) {
    const auto origin = cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    const int memberId = call.integer("member_id");
    require(memberId != call.player.id(), "alliance_trade_not_ally");
    Player* member = Alliances::playerOf(call, memberId);
    require(member != nullptr && allies(call, call.player.id(), memberId), "alliance_trade_not_ally");
    requireMarchSlot(call.player);
    const Value wanted = call.json("resources");
    Value resources = Value::map();
    Value costs = Value::map();
    std::map<int, double> perTier;
    for (const auto& [uid, amount] : wanted.fields()) {
        const double count = std::floor(amount.number());
        require(std::isfinite(count) && count >= 0, "alliance_trade_nothing");
        if (count <= 0)
            continue;
        const Value currency = call.findRow("Currency", "uid", Value(uid));
        // Only the city's own resources travel; the account's currencies stay where they are.
        require(currency.isPresent(), "alliance_trade_nothing");
        const int tier = currency["tier"].integer(1);
        perTier[tier] += count;
        resources.set(uid, count);
        costs.set(uid, count + std::ceil(count * taxOf(call, tier)));
    }
    require(!resources.empty(), "alliance_trade_nothing");
    for (const auto& [tier, total] : perTier) {
        const double cap = bonusValue(call, "trade_cap_t" + std::to_string(tier));
        require(cap > 0, "alliance_trade_no_market");
        require(total <= cap, "alliance_trade_over_cap");
    }
    charge(call, costs);
    Value march = newMarch(call, Trades::kTrade, *origin, homeOf(*member), Value::map(), 0);
    march.set("resources", resources);
    march.set("recipient_id", memberId);
    march.set("dest_name", Alliances::nameOf(call, memberId));
    saveMarch(call.kingdom, call.player, march, call.now);
    tellMarchSent(call.player, march);
    return march["army_id"];
}

Place destinationOf(const Value& march) {
    return {march["dest_province_id"].integer(), march["dest_chunk_id"].integer(), march["dest_tile_id"].integer()};
}

Value placeOf(const Place& place) {
    return {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
}

/// A trade report: who was at the other end of the caravan, where that city stands, and the goods.
void fileTradeReport(Call& call, int readerId, int reportType, const std::string& partner, const Place& where,
                     const Value& goods, std::string_view outcome) {
    const Value location = placeOf(where);
    const Value preview = {
        {"title", "tradereport_title_" + std::string(outcome)},     {"title_data", {{"name", partner}}},
        {"subject", "tradereport_subject_" + std::string(outcome)}, {"subject_data", location},
        {"body", "tradereport_body_" + std::string(outcome)},       {"body_data", Value::map()},
    };
    const Value payload = {{"partner_name", partner}, {"location", location}, {"resources", goods}};
    fileReportOfType(call.kingdom, call.now, readerId, reportType, preview, payload);
}

} // namespace

bool Trades::settle(Call& call, Player& owner, const Value& march) {
    if (march["type"] != kTrade || march["state"] == "returning")
        return false;
    Value goods = march["resources"];
    const int memberId = march["recipient_id"].integer();
    Player* member = Alliances::playerOf(call, memberId);
    // A member who left the alliance on the way gets nothing: the caravan carries the goods home again.
    const std::string memberName = Alliances::nameOf(call, memberId);
    const std::string ownerName = owner.record("empire", "1")["name"].text();
    if (!member || !allies(call, owner.id(), memberId)) {
        Value home = march;
        home.set("loot", goods);
        turnHome(call, home);
        fileTradeReport(call, owner.id(), kTradeReturned, memberName.empty() ? march["dest_name"].text() : memberName,
                        destinationOf(march), goods, "returned");
        return true;
    }
    Call theirs{.player = *member, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    credit(theirs, goods);
    for (const auto& [uid, amount] : goods.fields()) {
        const Value currency = call.findRow("Currency", "uid", Value(uid));
        if (currency.isPresent())
            ProfileStats::countTraded(call.kingdom, owner.id(), currency["internal_name"].text(), amount.number());
    }
    member->pushEvent(std::string(kMarchArrived), {{"dest_id", Value(kCityKey).integer()},
                                                   {"type", kTradeMarchNumber},
                                                   {"name", owner.record("empire", "1")["name"]}});
    owner.pushEvent(std::string(kMarchArrived),
                    {{"army_id", march["army_id"]}, {"type", kTrade}, {"state", "advancing"}});
    Value home = march;
    home.set("resources", Value::map());
    turnHome(call, home);
    fileTradeReport(call, owner.id(), kTradeDelivered, memberName, homeOf(*member), goods, "delivered");
    fileTradeReport(call, memberId, kTradeReceived, ownerName, homeOf(owner), goods, "received");
    return true;
}

void addTradeRules(Rules& rules) {
    rules.actions["march/trade"] = sendTrade;
}

} // namespace veldrane::sandbox
