/*
 * Runs a city's invasion from siege to its end, with the state held in the city record's
 * `next_invasion_ts` and `invaded` and in the camps among the building records. A time above zero
 * means a siege; once a tick finds it reached, breakIn places camps and sets `invaded`. The player
 * can call the siege off before that time, or clear the camps one by one afterwards. These paths
 * finish in endInvasion, which resets both fields and removes leftover camps.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"

namespace veldrane::sandbox {
namespace {

/// How many plots the invaders take when they break in.
constexpr int kInvaderCamps = 2;
const std::string kInvaderLocation = "urban";

Value cityOf(const Call& call) {
    return call.player.record("city", kCityKey);
}

std::string slotKey(int slot) {
    return kCityKey + "." + std::to_string(slot);
}

// The first matching row of the sheet wins; without one the empty value makes holdsInvader false
// and breakIn end the invasion.
Value invaderKind(const Call& call) {
    for (const Value& kind : call.content.sheet("Building").items()) {
        if (kind["city_object_type"] == "invader")
            return kind;
    }
    return {};
}

// The id must be above zero because a cleared plot keeps its record with `building_id` 0.
bool holdsInvader(const Call& call, const Value& building) {
    const Value kind = invaderKind(call);
    return kind.isPresent() && building["building_id"].integer() > 0 && building["building_id"] == kind["id"];
}

/// The plots that invaders may pitch their camps on: open plots of the town that nothing stands on.
std::vector<int> openPlots(const Call& call) {
    std::vector<int> plots;
    for (const Value& slot : call.content.sheet("BuildingSlot").items()) {
        const int id = slot["id"].integer();
        if (slot["location"] == kInvaderLocation && !slot["is_extra"] && !slot["unlock_feature"] &&
            call.player.record("building", slotKey(id))["building_id"].integer() <= 0)
            plots.push_back(id);
    }
    return plots;
}

// Camps go as well as the timer, so besiege and invadeNow call this first to start from a clean
// state.
void endInvasion(Call& call) {
    for (const auto& [key, building] : call.player.records("building").fields()) {
        if (holdsInvader(call, building))
            call.player.set("building", key, {{"building_id", 0}, {"level", 0}});
    }
    call.player.set("city", kCityKey, {{"next_invasion_ts", 0}, {"invaded", false}});
}

/// When the invasion time comes the invaders break in and camp on open plots. With no plot open to them the city
/// holds, and the invasion is over.
void breakIn(Call& call) {
    if (call.player.isBot())
        return;
    const Value city = cityOf(call);
    // Zero means that no invasion is planned. A time equal to now is already due, which invadeNow
    // relies on.
    const double due = city["next_invasion_ts"].number(0);
    if (due <= 0 || due > call.now || city["invaded"].truthy())
        return;
    const Value kind = invaderKind(call);
    const std::vector<int> plots = openPlots(call);
    if (!kind.isPresent() || plots.empty())
        return endInvasion(call);
    // Camps fill the list from its end: with five open plots they take the fifth and then the
    // fourth, and with a single open plot only that one.
    for (std::size_t index = 0; index < plots.size() && index < static_cast<std::size_t>(kInvaderCamps); ++index)
        call.player.set("building", slotKey(plots[plots.size() - 1 - index]),
                        {{"building_id", kind["id"]}, {"level", 1}, {"unlock_time", 0}, {"completed_action", false}});
    call.player.set("city", kCityKey, {{"invaded", true}});
}

Value clearInvadedSlot(Call& call) {
    const int slot = call.integer("slot_id");
    const Value building = call.player.record("building", slotKey(slot));
    require(holdsInvader(call, building), "invasion_error_no_invader");
    call.player.set("building", slotKey(slot), {{"building_id", 0}, {"level", 0}, {"completed_action", false}});
    // The records are read again after the plot was emptied, so it no longer counts. With two
    // camps, the first call leaves the city invaded and the second ends the invasion.
    bool anyLeft = false;
    for (const auto& [key, other] : call.player.records("building").fields())
        anyLeft = anyLeft || holdsInvader(call, other);
    if (!anyLeft)
        endInvasion(call);
    return {};
}

/// Before they break in the city may drive the besiegers off, and the invasion does not come.
Value breakFree(Call& call) {
    const Value city = cityOf(call);
    // The comparison is strict: once the time is reached this is refused, even if no tick has run
    // breakIn yet.
    require(city["next_invasion_ts"].number(0) > call.now && !city["invaded"].truthy(), "invasion_error_not_besieged");
    endInvasion(call);
    return {};
}

Value besiege(Call& call) {
    endInvasion(call);
    // The delay is at least 1, so a request of 0 or -5 still gives a time after now and breakFree
    // can be used.
    call.player.set("city", kCityKey,
                    {{"next_invasion_ts", call.now + std::max(1, call.integer("time_until_invade"))}});
    return {};
}

Value invadeNow(Call& call) {
    // Without this reset, a city already invaded would make breakIn return early.
    endInvasion(call);
    call.player.set("city", kCityKey, {{"next_invasion_ts", call.now}});
    breakIn(call);
    return {};
}

} // namespace

void addCityInvasionRules(Rules& rules) {
    // The break-in happens on the first tick at or after the due time, not at the exact moment.
    rules.onTick.push_back(breakIn);
    rules.actions["city_invasion/clear_invaded_slot"] = clearInvadedSlot;
    rules.actions["city_invasion/break_free"] = breakFree;
    rules.actions["debug_city_invasion/instant_besiege"] = developerOnly(besiege);
    rules.actions["debug_city_invasion/instant_invade"] = developerOnly(invadeNow);
    rules.actions["debug_city_invasion/stop_invade"] = developerOnly([](Call& call) {
        endInvasion(call);
        return Value();
    });
}

} // namespace veldrane::sandbox
