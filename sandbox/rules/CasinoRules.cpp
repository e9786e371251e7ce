#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/QuestRewards.h"

#include <cmath>
#include <optional>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr double kDay = 24 * 3600;
/// The board that the kingdom's event of the day brings, offered only while the event runs.
constexpr const char* kEventLayoutUid = "cas_layout_festival";
/// The client reads an event of this kind from its kingdom events.
constexpr int kRegularEventType = 1;

std::string casinoKey(const Call& call) {
    return std::to_string(call.player.id());
}

/// The client's rule: the layout's own range, or the game's top layout for a player above every range.
bool offered(const Call& call, const Value& game, const Value& layout, int level) {
    if (layout["min_sh_level"].integer() <= level && level <= layout["max_sh_level"].integer())
        return true;
    Value top;
    for (const auto& [uid, included] : game["layouts"].fields()) {
        const Value candidate = call.findRow("CasSpinLayout", "uid", uid);
        if (included.truthy() && candidate && candidate["max_sh_level"].number() > 0 &&
            (!top || candidate["max_sh_level"].number() > top["max_sh_level"].number()))
            top = candidate;
    }
    return top && top["id"] == layout["id"];
}

Value gameOf(const Call& call, const Value& layout) {
    for (const Value& game : call.content.sheet("CasinoGame").items()) {
        if (game["layouts"][layout["uid"].text()].truthy())
            return game;
    }
    return {};
}

/// The event's board counts only while its event runs; every other board always.
bool isOpen(const Call& call, const Value& layout) {
    return layout["uid"].text() != kEventLayoutUid || runningKingdomEvent(call.now).has_value();
}

/// The running event's board comes first, named with its event so that the page counts down to its end.
Value layoutList(Call& call) {
    const int level = strongholdLevel(call, call.player);
    const std::optional<KingdomEventRun> event = runningKingdomEvent(call.now);
    Value layouts = Value::list();
    Value standing = Value::list();
    for (const Value& game : call.content.sheet("CasinoGame").items()) {
        for (const auto& [uid, included] : game["layouts"].fields()) {
            const Value layout = call.findRow("CasSpinLayout", "uid", uid);
            if (!included.truthy() || !layout || !isOpen(call, layout) || !offered(call, game, layout, level))
                continue;
            if (uid == kEventLayoutUid)
                layouts.push({{"layout_id", layout["id"]},
                              {"game_id", game["id"]},
                              {"event_id", event->id},
                              {"event_type", kRegularEventType}});
            else
                standing.push(
                    {{"layout_id", layout["id"]}, {"game_id", game["id"]}, {"event_id", 0}, {"event_type", 0}});
        }
    }
    for (const Value& each : standing.items())
        layouts.push(each);
    return {{"layouts", layouts}};
}

/// The buildings that a game asks for before it unlocks, each at its level.
bool unlocked(const Call& call, const Value& game) {
    for (const auto& [uid, level] : game["unlock_requirements"].fields()) {
        if (highestBuiltLevel(call, uid) < level.number())
            return false;
    }
    return true;
}

bool hasHighRoller(const Call& call) {
    return bonusValue(call, "unlock_high_roller_mode") > 0;
}

/// A high roller pays the layout's dearer price and wins as many times more of the prize, where the layout has one.
double highRollerFactor(const Call& call, const Value& layout) {
    const Value casino = call.player.record("EmpireCas", casinoKey(call));
    if (!casino["spin_hr_active"].truthy() || !hasHighRoller(call) || !layout["hr_spin_cost"].isTable())
        return 1;
    double normal = 0;
    double dear = 0;
    for (const auto& [uid, amount] : layout["spin_cost"].fields())
        normal += amount.number();
    for (const auto& [uid, amount] : layout["hr_spin_cost"].fields())
        dear += amount.number();
    return normal > 0 && dear > normal ? std::floor(dear / normal) : 1;
}

/// The server picks the cell; a spin that the player cannot pay for is refused before anything changes.
Value spin(Call& call) {
    const Value layout = call.row("CasSpinLayout", "id", call.integer("layout_id"));
    const Value game = gameOf(call, layout);
    require(game && isOpen(call, layout) && offered(call, game, layout, strongholdLevel(call, call.player)),
            "cas_error_no_layout");
    require(unlocked(call, game), "cas_error_locked");
    const Value prizes = layout["prizes"];
    require(prizes.isList() && prizes.size() > 0, "cas_error_no_layout");

    const Value casino = call.player.record("EmpireCas", casinoKey(call));
    const bool free = call.now - casino["spin_last_free_ts"].number() > kDay;
    // The day's free spin is an ordinary one, whatever the mode.
    const double factor = free ? 1 : highRollerFactor(call, layout);
    if (free)
        call.player.set("EmpireCas", casinoKey(call), {{"spin_last_free_ts", call.now}});
    else
        charge(call, factor > 1 ? layout["hr_spin_cost"] : layout["spin_cost"]);

    const auto index =
        static_cast<std::size_t>(call.kingdom.dice("casino").integer(0, static_cast<std::int64_t>(prizes.size()) - 1));
    Value prize = deepCopy(prizes.at(index));
    prize.set("amount", prize["amount"].number() * factor);
    grantRewards(call, {{prize["uid"].text(), prize["amount"]}});
    call.player.set("EmpireCas", casinoKey(call),
                    {{"spins", casino["spins"].integer() + 1}, {"last_prize_uid", prize["uid"]}});
    return {{"prize_index", static_cast<int>(index) + 1},
            {"uid", prize["uid"]},
            {"amount", prize["amount"]},
            {"free", free},
            {"high_roller", factor > 1}};
}

/// Switches the player's high-roller mode, which only a casino that unlocks it offers.
Value setHighRoller(Call& call) {
    const bool active = call.integer("active") != 0;
    require(!active || hasHighRoller(call), "cas_error_no_high_roller");
    call.player.set("EmpireCas", casinoKey(call), {{"spin_hr_active", active}});
    return {{"spin_hr_active", active}};
}

} // namespace

void addCasinoRules(Rules& rules) {
    rules.onNewPlayer.push_back([](Call& call) {
        if (call.player.isBot() || call.content.sheet("CasinoGame").empty())
            return;
        call.player.set("EmpireCas", casinoKey(call), {{"enabled", 1}, {"spin_last_free_ts", 0}, {"spins", 0}});
        call.player.set("GameFeatureCohort", "Global", {{"CasFeature", call.now}, {"CasBuildingFeature", call.now}});
    });
    rules.actions["cas/get_layout_list"] = layoutList;
    rules.actions["cas/spin"] = spin;
    rules.actions["cas/set_high_roller"] = setHighRoller;
}

} // namespace veldrane::sandbox
