/*
 * Keeps one marching army's record in step with the updates it receives and acts on the end of
 * each leg. An update goes through `_update`, which checks the change of state against a table,
 * may keep the earlier end time, hands the fields to `SyncedData`, then sets two timers again. The
 * first timer raises the leg's toast through `showToast`; the second asks the server about
 * returning armies that are overdue. `_toastShown` links the timer to `_delete`, so that a march
 * deleted before its timer fires still gets its return toast, and one already announced gets no
 * second. The remaining functions derive names, heroes and text keys from the record's fields.
 */
#include "game/military/marches/Army.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/GameTimer.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/ToastsVariant.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/world/WorldMapTile.h"
#include "game/world/model/UserPrivateTile.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <array>

namespace veldrane {

namespace {

namespace type = WorldMapArmyGlobals::type;

// One permitted change of state and how the end time of such an update is treated. The direction
// counts: `from` is the state held now, `to` the state the update brings.
struct Edge {
    std::string_view from;
    std::string_view to;
    Army::Acceptance acceptance;
};

// Any pair not listed here is rejected, so returning to advancing is refused. Staying in the same
// state is an edge of its own, because a repeated update for a running leg must not push back an
// earlier end.
constexpr std::array state_edges = {
    Edge{Army::State::ADVANCING, Army::State::ADVANCING, Army::kOnlyAcceptSmallerTime},
    Edge{Army::State::ADVANCING, Army::State::BUSY, Army::kAcceptAny},
    Edge{Army::State::ADVANCING, Army::State::RETURNING, Army::kAcceptAny},
    Edge{Army::State::BUSY, Army::State::BUSY, Army::kOnlyAcceptSmallerTime},
    Edge{Army::State::BUSY, Army::State::RETURNING, Army::kAcceptAny},
    Edge{Army::State::RETURNING, Army::State::RETURNING, Army::kOnlyAcceptSmallerTime},
};

// Outcomes are matched by exact text, so an empty or unknown outcome does not count as a fought
// battle.
constexpr std::array<std::string_view, 5> battleOutcomes = {"total_victory", "victory", "draw", "loss", "total_loss"};

/// The states of a march type in which the attack plays before the way home.
struct AggressiveType {
    std::string_view type;
    std::string_view state;
};
// Type and state must match as a pair: an encamping march that is busy is not in its attack phase,
// while one that is already marked returning can be.
constexpr std::array aggressiveTypes = {AggressiveType{type::ATTACK, Army::State::RETURNING},
                                        AggressiveType{type::ENCAMP, Army::State::RETURNING}};

bool isAggressive(std::string_view marchType, std::string_view state) {
    return std::ranges::any_of(aggressiveTypes, [&](const AggressiveType& aggressive) {
        return aggressive.type == marchType && aggressive.state == state;
    });
}

struct DisplayAction {
    std::string_view type;
    std::string_view key;
};

// Consulted by `getDisplayAction` only for marches that are neither advancing nor returning.
// Several types share a key, as an army in combat reads the same as an attacking one.
constexpr std::array displayActionText = {
    DisplayAction{type::ATTACK, "armies_type_attacking"},
    DisplayAction{type::WAR, "armies_type_idle"},
    DisplayAction{type::ENCAMP, "armies_type_encamping"},
    DisplayAction{type::SCOUT, "armies_type_scouting"},
    DisplayAction{type::GATHER, "armies_type_gathering"},
    DisplayAction{type::TRADE, "armies_type_trading"},
    DisplayAction{type::RALLY, "armies_type_rallying"},
    DisplayAction{type::REINFORCE, "armies_type_reinforcing"},
    DisplayAction{type::HERO_MARKET, "armies_type_market"},
    DisplayAction{type::IN_COMBAT, "armies_type_attacking"},
    DisplayAction{type::IN_WAR_COMBAT, "armies_type_rallying"},
};

/// A number or a text that holds one; false and absent are none.
bool isTime(const Value& value) {
    // Any text that is not empty passes, without being parsed. That is why `_update` can use the
    // same test for the state names as for the start and end.
    return value.isNumber() || (value.isText() && !value.text().empty());
}

// The title and description are text keys held as views, so they must point at text that outlives
// the toast, as the string literals in `showToast` do. `values` fills the placeholders of the
// description.
struct ToastText {
    std::string_view title;
    std::string_view description;
    Value values;
    std::string icon;
};

} // namespace

// City "7" and army "42" give "7.42". The dot keeps city 1 with army 23 apart from city 12 with
// army 3.
std::string Army::getKey(const Fields& army) {
    return army.text("city_id"_k) + "." + army.text("id"_k);
}

std::string Army::StateEdge(std::string_view from, std::string_view to) {
    return std::string(from) + "->" + std::string(to);
}

// Falls back to rejection when no edge matches, so a new state needs its edges in the table before
// timed updates can move into or out of it.
Army::Acceptance Army::isValidTransition(std::string_view from, std::string_view to) {
    for (const Edge& edge : state_edges) {
        if (edge.from == from && edge.to == to)
            return edge.acceptance;
    }
    return kRejectAny;
}

bool Army::IsBattleOutcome(std::string_view outcome) {
    return std::ranges::find(battleOutcomes, outcome) != battleOutcomes.end();
}

// The identity comes from the record's key, not from a server field: key "7.42" gives `city_id` 7
// and both `id` and `army_id` 42.
void Army::init() {
    write("city_id"_k, keyText(0));
    write("id"_k, keyText(1));
    write("army_id"_k, keyText(1));
    write("toast_shown"_k, false);
    prepareWorldMapArmyData();
}

void Army::prepareWorldMapArmyData() {
    // Without a current empire the three owner fields keep whatever they held; the alliance fields
    // and the name below are still written.
    if (const Ref<Empire> empire = Empire::current()) {
        write("user_id"_k, static_cast<double>(empire->user_id()));
        write("empire_id"_k, empire->empire_id());
        write("home_id"_k, empire->home_province_id());
    }
    const AllianceController& alliance = AllianceController::GetInstance();
    write("alliance_id"_k, alliance.getAllianceId());
    write("alliance_group_id"_k, AllianceGroup::currentGroupId().value_or(0));
    write("color"_k, alliance.getAllianceColor());
    generateFromName();
}

// The hero's name wins over the empire's. With neither, the name stays empty and the display name
// is built from that and the alliance tag.
void Army::generateFromName() {
    std::string name;
    if (const Ref<Hero> hero = getHero())
        name = hero->displayName();
    else if (const Ref<Empire> empire = Empire::current())
        name = empire->getName();
    write("from_name"_k, AllianceController::genDisplayName(name, AllianceController::GetInstance().getTag()));
}

// The stored name has the alliance tag built in, so a changed tag does not show on existing armies
// until their names are made again.
void Army::regenerateFromNames() {
    for (const Ref<Army>& army : GetAll())
        army->generateFromName();
}

bool Army::_update(const Delta& what) {
    // Each field is looked up once: an answer may update thousands of marches.
    const Value oldState = field("state"_k);
    const Value newState = what.field("state"_k);
    const Value newEnds = what.field("ends"_k);
    // Worked out before the base class takes the update, because afterwards the record's own state
    // may already be the new one.
    const bool stateChanged = !(newState == oldState) || (newState.isAbsent() && oldState.isPresent());
    Value fields = what.values();
    // The table is consulted only when the record and the update both carry a state, a start and
    // an end. A first or partial update skips it, and so does a revert, which must be able to move
    // the march back to an earlier state.
    if (!what.isRevert() && isTime(oldState) && isTime(newState) && isTime(newEnds) && isTime(what.field("starts"_k)) &&
        isTime(field("starts"_k)) && isTime(field("ends"_k))) {
        switch (isValidTransition(oldState.text(), newState.text())) {
        // Returning here leaves the record, its timers and the private tile untouched.
        case kRejectAny: return false;
        case kOnlyAcceptSmallerTime:
            // The client's own end may be earlier than the server's, as a prediction of a speed-up makes it.
            if (what.number("ends"_k) > number("ends"_k) && what.number("starts"_k) == number("starts"_k)) {
                // The table is copied first so that the replaced end does not reach the delta that
                // the caller passed in.
                fields = Value(fields.table()->copy());
                fields.set("ends"_k, field("ends"_k));
            }
            break;
        case kAcceptAny: break;
        }
    }
    if (!SyncedData::_update(Delta(fields, what.origin(), what.isWhole())))
        return false;
    // Read from the record after the update, since a partial update may carry no state of its own.
    const std::string state = this->state();
    // Only once the update is taken, so that a refused one leaves the private tile as it was.
    if (const Value privateTile = what.field("user_private_tile_id"_k); privateTile.isNumber())
        UserPrivateTile::SetIncomingMarch(privateTile.integer(), state == State::ADVANCING);
    // The cancel must come first: `startEndMarchTimer` returns early when the record has no end,
    // and the old timer would otherwise still fire.
    cancelEndMarchTimer();
    startEndMarchTimer(state);
    startStuckCheck(state);
    // A new leg earns a new toast. An update that only changes the end within the same state
    // leaves the flag, so a toast already shown is not raised again by a later deletion.
    if (newEnds.isPresent() && stateChanged) {
        _toastShown = false;
        write("toast_shown"_k, false);
    }
    // The update may have changed `hero_present`, from which the name is derived.
    generateFromName();
    return true;
}

void Army::startEndMarchTimer(const std::string& state) {
    const std::optional<double> end = ends();
    if (!end)
        return;
    // The toast is that of the state the leg had when its timer was set.
    _endMarchState = state;
    // The timer and its listener are made once and reused. The listener reads `_endMarchState`
    // when it fires, so a later leg needs no new listener.
    if (!_endMarchTimer) {
        _endMarchTimer = make<GameTimer>();
        _endMarchConnection = _endMarchTimer->addListener(guard([this] { showToast(_endMarchState); }));
    }
    _endMarchTimer->schedule(*end);
}

void Army::startStuckCheck(std::string_view state) {
    // Zero stands for nothing to watch: a march that is not returning cancels a check left from
    // before.
    const double arrives = state == State::RETURNING ? dest_time() : 0;
    if (arrives <= 0) {
        if (_stuckTimer)
            _stuckTimer->cancel();
        return;
    }
    // Once the march is overdue by more than the tolerance, the server is asked once where it is.
    if (!_stuckTimer) {
        _stuckTimer = make<GameTimer>();
        _stuckConnection = _stuckTimer->addListener([] { checkStuckMarches(); });
    }
    // The extra second matters because `checkStuckMarches` compares strictly. At exactly arrival
    // plus `NEAR_SECONDS` the march would not yet count as overdue, and the check would send
    // nothing for it.
    _stuckTimer->schedule(arrives + NEAR_SECONDS + 1);
}

void Army::cancelEndMarchTimer() {
    if (_endMarchTimer)
        _endMarchTimer->cancel();
}

// The toast comes first because it reads the type, hero and city from a record that is still
// intact. The base class comes last, after the timers are stopped and the hero slots removed.
void Army::_delete() {
    if (isReturning() && !_toastShown)
        showToast();
    write("start_time"_k, 0);
    write("dest_time"_k, 0);
    write("alliance_id"_k, 0);
    cancelEndMarchTimer();
    _endMarchConnection = {};
    _stuckConnection = {};
    if (_stuckTimer)
        _stuckTimer->cancel();
    // The server does not always delete the hero slots of a march that ended.
    EmpireHeroSlot::DeleteForModel(*this);
    SyncedData::_delete();
}

bool Army::isModelOwner(std::string_view modelKey) const {
    return KeyNames(modelKey, "Army", key());
}

double Army::getMarchTimeRemaining() const {
    return std::max(0.0, dest_time() - serverTime());
}

// `hero_present` doubles as flag and hero id: zero or less means no hero, anything above is looked
// up. The type is tested first, so a leftover id on a march type without heroes is ignored.
Ref<Hero> Army::getHero() const {
    if (!HasHero(type()) || number("hero_present"_k) <= 0)
        return {};
    return Hero::Get(integer("hero_present"_k));
}

std::vector<Ref<Hero>> Army::getMarchingHeroes() const {
    return EmpireHeroSlot::GetAllSlottedHeroesForAction(*this);
}

// The record is already marked returning while the attack plays, and `start_time` lies ahead until
// the way home begins. With `start_time` 1000 this holds at server time 990 and stops at 1000.
bool Army::isAttacking() const {
    return isAggressive(type(), state()) && start_time() > serverTime() && IsBattleOutcome(text("outcome"_k));
}

// One stuck timer firing gathers the overdue returning marches of all armies into a single
// request. When none is overdue, as when the march was updated in the meantime, nothing is sent.
void Army::checkStuckMarches() {
    Value ids = Value::list();
    const double now = serverTime();
    for (const Ref<Army>& army : GetAll()) {
        if (army->isReturning() && army->dest_time() + NEAR_SECONDS < now)
            ids.push(army->id());
    }
    if (ids.size() == 0)
        return;
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "resync_armies",
                                             .params = {{"armies", json::encode(ids)}},
                                             ._noqueue = true});
}

// Nothing is recalled here; the shop opens with the army's key in its request. The key joins the
// current city with `armyId`, so the id must belong to an army of that city.
void Army::Recall(int armyId) {
    const Ref<City> city = City::current();
    if (armyId <= 0 || !city)
        return;
    ItemShop::ShopRequest request;
    request.favor_type = std::string(FavorItemConstants::kTypeRecall);
    request.favor_sub_type = "";
    request.params = {{"army_key", MakeKey(city->id(), armyId)}, {"match_sub_type", true}};
    ItemShop::PopupItemShop(request);
}

// Toasts and texts.

bool Army::shouldPreventShowToast(bool ignoreTileType) const {
    // Offensive marches alone can be silenced, and only while the server reports toasts. Scouts
    // pass `ignoreTileType` and are then silenced for any target; for others the destination must
    // be a known tile with a PVE city, so an unknown tile lets the toast through.
    if (!ToastsVariant::REPORT_TOASTS_FROM_SERVER || !isOffensive())
        return false;
    if (ignoreTileType)
        return true;
    const Ref<WorldMapTile> tile = getDestTile();
    return tile && tile->data.integer("overlay"_k) == WorldMapTileObject::kObjectPveCity;
}

void Army::showToast(std::optional<std::string> givenState) {
    // The timer passes the state saved with the leg, as the record may have moved on by the time
    // it fires; `_delete` passes none and uses the current one.
    const std::string legState = givenState.value_or(state());
    // Marked before any early return, so a leg that has no toast also counts as handled.
    _toastShown = true;
    write("toast_shown"_k, true);
    const std::string marchType = type();
    const Ref<City> own = City::Get(city_id());
    const Value city = {{"city_name", own ? own->name() : std::string()}};
    const Value dest = {{"city_name", text("dest_name"_k)}};
    const bool fromServer = ToastsVariant::REPORT_TOASTS_FROM_SERVER;
    const bool superEncamp = AllianceWar::IsSuperEncampWarType(integer("war_type"_k));
    std::optional<ToastText> toast;
    // Every toast but the return's tells of an arrival, which only an advancing leg makes. A rally member's march
    // waits at the rally point and then fights, a leader's forms first: the ends of those legs would announce the
    // same arrival again.
    if (legState != State::RETURNING && legState != State::ADVANCING)
        return;
    if (legState == State::RETURNING) {
        if (marchType == type::SCOUT) {
            toast = {"toast_scout_return_title", "toast_scout_return_description", city, "scout_icon.png"};
        } else if (HasHero(marchType)) {
            // The hero may be unknown to the client even for a type that carries one; the toast
            // then has an empty name and the general army icon.
            const Ref<Hero> hero = getHero();
            toast = {"toast_hero_return_title", "toast_hero_return_description",
                     Value{{"hero_name", hero ? hero->displayName() : std::string()}},
                     hero ? Hero::GetIcon(hero.get(), false).value_or("armies_icon.png") : "armies_icon.png"};
        } else if (marchType != type::WAR && !(fromServer && marchType == type::ENCAMP)) {
            toast = {"toasts_returning_march_title", "toasts_returning_march_description", city, "armies_icon.png"};
        }
    } else if (marchType == type::TRADE) {
        toast = {"toast_trade_title", "toast_trade_description", city, "trade_icon.png"};
    } else if (marchType == type::ATTACK || marchType == type::IN_COMBAT) {
        if (!shouldPreventShowToast(false))
            toast = {"toasts_23_title", "toasts_23_description", city, "attack_icon.png"};
    } else if (marchType == type::SCOUT) {
        if (!shouldPreventShowToast(true))
            toast = {"toast_scout_title", "toast_scout_description", city, "scout_icon.png"};
    } else if (marchType == type::RALLY || marchType == type::IN_WAR_COMBAT) {
        toast = superEncamp ? ToastText{"toast_super_encamp_rally_title", "toast_super_encamp_rally_description", dest,
                                        "armies_icon.png"}
                            : ToastText{"toast_rally_title", "toast_rally_description", dest, "armies_icon.png"};
    } else if (marchType == type::REINFORCE) {
        toast = {"toast_reinforce_title", "toast_reinforce_description", {}, "armies_icon.png"};
    } else if (marchType == type::LINEUP_REINFORCE) {
        toast = {"toast_lineup_reinforce_title", "toast_lineup_reinforce_description", {}, "armies_icon.png"};
    } else if (marchType == type::WAR) {
        if (!shouldPreventShowToast(false))
            toast = superEncamp ? ToastText{"toast_super_encamp_war_title",
                                            "toast_super_encamp_war_description",
                                            {},
                                            "war_icon.png"}
                                : ToastText{"toast_war_title", "toast_war_description", {}, "war_icon.png"};
    } else if (marchType == type::MISSILE || marchType == type::IN_MISSILE_COMBAT) {
        toast = {"toast_missile_title", "toast_missile_description", {}, "armies_icon.png"};
    }
    // Types without a branch above, such as an arriving gather or encamp march, leave the toast
    // empty and show nothing.
    if (toast)
        Toasts::pushToast(toast->title, localize(toast->description, toast->values), toast->icon);
}

// Returns a text key, not the translated text. The state is tested before the type, so an
// attacking army on its way reads as marching and shows its own action only between the two
// journeys.
std::string Army::getDisplayAction() const {
    if (isAdvancing())
        return "armies_type_marching";
    if (isReturning())
        return "armies_type_returning";
    const std::string marchType = type();
    for (const DisplayAction& action : displayActionText) {
        if (action.type == marchType)
            return std::string(action.key);
    }
    return "army_type_marching";
}

} // namespace veldrane
