#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/EmpireNotices.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/WorldLayout.h"

// Crossings during the kingdom event: a city that moves into the other team's kingdom while the event runs stays
// there on a warrant that lasts until the run ends, and may not leave that kingdom before; a city still there then is
// sent home and told why.

namespace veldrane::sandbox {

namespace {

using namespace WorldLayout;

/// The empire's own province bonus that holds its city in the kingdom it crossed into.
constexpr std::string_view kHeld = "restricted_teleport";

void hold(Call& call, bool held) {
    if (held)
        call.player.set("empireprovincebonus", "1", {{kHeld, 1}});
    else if (call.player.record("empireprovincebonus", "1"))
        call.player.remove("empireprovincebonus", "1");
}

int homeOf(const Player& player) {
    return player.record("empire", "1")["home_province_id"].integer();
}

/// Whether a city of that home province that stands in the other is an invader of the running kingdom event.
bool crossesTeams(int home, int province) {
    const int ours = kingdomEventTeamOf(home);
    const int theirs = kingdomEventTeamOf(province);
    return ours > 0 && theirs > 0 && ours != theirs;
}

/// A teleport that lands the city in the other team's kingdom while the event runs gives it a warrant until the run
/// ends. The event's own invasion teleport goes nowhere else, and only then.
Value teleportOnWarrant(Call& call, const Rules::Action& teleport, bool invasion) {
    const std::optional<KingdomEventRun> run = runningKingdomEvent(call.now);
    const int home = homeOf(call.player);
    if (invasion)
        require(run && crossesTeams(home, call.integer("province_id")), "error_invalid_teleport_destination");
    Value answer = teleport(call);
    if (const std::optional<Place> at = cityPlace(call); run && at && crossesTeams(home, at->province)) {
        call.player.notes().set("warrant", {{"ends", run->ends}});
        hold(call, true);
    }
    return answer;
}

/// A city whose warrant has run out goes to the free tile nearest to the middle of its home kingdom. While that
/// kingdom is full, the warrant waits.
void endWarrant(Call& call) {
    Value notes = call.player.notes();
    const Value warrant = notes["warrant"];
    if (!warrant.isPresent() || call.now < warrant["ends"].number())
        return;
    const int home = homeOf(call.player);
    const std::optional<Place> away = cityPlace(call);
    if (!away || away->province == home) {
        notes.set("warrant", Value());
        hold(call, false);
        return;
    }
    const std::optional<Place> back = nearestFreeTile(call.kingdom, home);
    if (!back)
        return;
    notes.set("warrant", Value());
    hold(call, false);
    moveCity(call, *back);
    publishTile(call.kingdom, *away, call.now);
    publishTile(call.kingdom, *back, call.now);
    EmpireNotices::send(call, EmpireNotices::kKickedOutFromTimeOut);
}

/// Whoever is away when the run ends goes home then, online or not: the kingdom's map shows no city past its warrant.
void endDueWarrants(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (const int id : kingdom.clientIds()) {
        Player* player = kingdom.player(id);
        if (!player || !player->notes()["warrant"].isPresent())
            continue;
        Call call{.player = *player, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
        endWarrant(call);
    }
}

} // namespace

void addWarrantRules(Rules& rules) {
    rules.onTick.push_back(endWarrant);
    rules.onKingdomTick.push_back(endDueWarrants);
    for (const char* action : {"inventory/use_target_teleport", "inventory/use_alliance_territory_teleport",
                               "inventory/use_invade_teleport"}) {
        const bool invasion = std::string_view(action) == "inventory/use_invade_teleport";
        rules.actions[action] = [teleport = rules.actions.at(action), invasion](Call& call) {
            return teleportOnWarrant(call, teleport, invasion);
        };
    }
}

} // namespace veldrane::sandbox
