#include "sandbox/rules/AllRules.h"

#include "sandbox/rules/ActionCounts.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

/// The most draws that one recruit-all makes, as the client's confirmation names it.
constexpr int kMostDraws = 100;

/// Whether one of the player's solo events that run now names the summon as its hero-summon theme.
bool namedByRunningEvent(const Call& call, const Value& summon) {
    for (const auto& [key, event] : call.player.records("GameEventSolo").fields()) {
        if (event["start_ts"].number() > call.now || event["end_ts"].number() <= call.now)
            continue;
        for (const auto& [group, entries] : event["themes"].fields()) {
            for (const Value& entry : entries.items()) {
                if (entry["h"].isPresent() && entry["h"].integer() == summon["id"].integer())
                    return true;
            }
        }
    }
    return false;
}

/// A summon that the hero hall offers now: a default one always, an event one while an event that names it runs.
Value offeredSummon(const Call& call) {
    const Value summon = call.findRow("HeroSummon", "id", call.integer("hero_summon_id"));
    require(summon.isPresent() &&
                (summon["type"] == "Default" || (summon["type"] == "Event" && namedByRunningEvent(call, summon))),
            "hero_summon_not_offered");
    require(summon["prizes"].isTable() && !summon["prizes"].empty(), "hero_summon_not_offered");
    return summon;
}

/// Each draw of a summon gives the next prize of its list, in turn, so that a player who draws often sees all of it.
Value draw(Call& call, const Value& summon, int draws) {
    Value counts = call.player.notes()["summon_draws"];
    if (!counts.isTable())
        call.player.notes().set("summon_draws", counts = Value::map());
    const std::string id = summon["id"].text();
    const Key key(id);
    const Value& prizes = summon["prizes"];
    int drawn = counts[key].integer(0);
    Value given = Value::list();
    for (int each = 0; each < draws; ++each, ++drawn) {
        const std::string uid = prizes.at(static_cast<std::size_t>(drawn) % prizes.size()).text();
        giveItems(call, uid, 1);
        given.push({{"uid", uid}, {"count", 1}});
    }
    counts.set(key, drawn);
    return {{"prizes", given}};
}

Value recruit(Call& call) {
    const Value summon = offeredSummon(call);
    takeItems(call, summon["cost"].text(), 1);
    return draw(call, summon, 1);
}

/// As many draws as the player holds of the cost, up to the most that one recruit-all makes.
Value recruitAll(Call& call) {
    const Value summon = offeredSummon(call);
    const int draws =
        static_cast<int>(std::min<double>(kMostDraws, std::floor(itemCount(call, summon["cost"].text()))));
    require(draws >= 1, "userinventorycontroller_not_enough_items");
    takeItems(call, summon["cost"].text(), draws);
    return draw(call, summon, draws);
}

/// A draw that the summon's action count allows for free: so many in each of its windows, each after its cooldown.
Value recruitFree(Call& call) {
    const Value summon = offeredSummon(call);
    const Value action = call.findRow("ActionCount", "uid", summon["free_action_count"]);
    require(action.isPresent(), "hero_summon_no_free_draw");
    require(ActionCounts::canUse(call, action), "hero_summon_no_free_draw");
    ActionCounts::count(call, action);
    return draw(call, summon, 1);
}

} // namespace

void addHeroSummonRules(Rules& rules) {
    rules.actions["hero_summon/recruit"] = recruit;
    rules.actions["hero_summon/recruit_free"] = recruitFree;
    rules.actions["hero_summon/recruit_all"] = recruitAll;
}

} // namespace veldrane::sandbox
