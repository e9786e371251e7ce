/*
 * Runs the city wall: its fire, its repair, its hero slots and the forced move of a city whose
 * wall has fallen. Health is stored as it stood at `health_ts`, and `burn` brings it forward, so
 * the tick, `extinguish`, `repair` and `catchFire` go through `burn` before they judge or change
 * the wall. `wallFall` writes nothing and works out from the same stored values when the health
 * will run out. Heroes in the wall's slots are kept in records of their own and do not enter into
 * the burning.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/CityWall.h"
#include "sandbox/rules/EmpireNotices.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veldrane::sandbox {

namespace {

using namespace WorldLayout;

const std::string kWall = "UserCityWall";
const std::string kWallSlot = "UserCityWallSlot";
constexpr double kDefaultHealth = 1000;
constexpr double kDefaultFireSeconds = 1800;
/// A city whose wall has fallen moves at least this far, in tiles.
constexpr int kRelocationDistance = 4;

struct WallRules {
    Value config;
    Value fire;
};

WallRules wallRules(const Call& call) {
    return {call.findRow("CityWallConfig", "id", 1), call.findRow("CityWallFire", "id", 1)};
}

Value wallOf(const Call& call) {
    return call.player.record(Key(kWall), Key(kCityKey));
}

// Leaves a standing wall untouched, so it can be called before any use of the wall, also for a
// player who has none yet.
void buildWall(Call& call) {
    if (wallOf(call).isPresent())
        return;
    const double health = wallRules(call).config["max_health"].number(kDefaultHealth);
    call.player.set(Key(kWall), Key(kCityKey),
                    {{"city_id", Value(kCityKey).integer()},
                     {"health", health},
                     {"max_health", health},
                     {"health_ts", call.now},
                     {"fire_end_ts", 0},
                     {"first_extinguish_ts", 0},
                     {"extinguish_count", 0}});
}

// The end itself no longer burns, which lets `extinguish` put a fire out by setting its end to
// now.
bool isBurning(const Value& wall, double now) {
    return wall["fire_end_ts"].number() > now;
}

/// Takes off the health that the fire has burnt since the wall was last looked at.
Value burn(Call& call) {
    buildWall(call);
    const Value wall = wallOf(call);
    const double since = wall["health_ts"].number();
    // Burning counts up to now or the fire's end, whichever is earlier. With health 1000 at time
    // 100, a fire until 400 and 2 a second, a look at 250 leaves 700, and a look at 500 takes 300
    // more for the seconds up to 400.
    const double burntUntil = std::min(call.now, wall["fire_end_ts"].number());
    // Holds for a wall that never burnt, and for a fire already counted to its end.
    if (burntUntil <= since)
        return wall;
    const double perSecond = wallRules(call).fire["damage_per_second"].number();
    const double health = std::max(0.0, wall["health"].number() - (burntUntil - since) * perSecond);
    // `health_ts` moves together with the health, or the same seconds would be taken off again at
    // the next look.
    return call.player.set(Key(kWall), Key(kCityKey), {{"health", health}, {"health_ts", burntUntil}});
}

bool hasArmiesOut(const Call& call) {
    for (const auto& [key, army] : call.player.records("army").fields())
        if (army.isPresent())
            return true;
    return false;
}

/// The free tile nearest to the city beyond the relocation distance, ring by ring in its province.
std::optional<Place> newHome(Call& call, const Place& home) {
    const Point centre = pointOf(home);
    // Each ring walks the whole square around the city and skips the points at any other distance,
    // so nearer rings win, and within a ring the lowest y, then the lowest x.
    for (int ring = kRelocationDistance; ring <= std::max(kProvinceWidth, kProvinceHeight); ++ring) {
        for (int y = centre.y - ring; y <= centre.y + ring; ++y) {
            for (int x = centre.x - ring; x <= centre.x + ring; ++x) {
                if (distance({x, y}, centre) != ring)
                    continue;
                if (const auto place = placeAt(home.province, {x, y}); place && isFreeForCity(call.kingdom, *place))
                    return place;
            }
        }
    }
    return std::nullopt;
}

/// A wall burnt to the ground sends the city's people to a new place, where they raise the wall anew. A city waits
/// for its armies to come home before it moves.
void relocateIfFallen(Call& call, const Value& wall) {
    // A fallen wall stays at zero while armies are out or no free tile is found, and each later
    // tick tries again.
    if (wall["health"].number() > 0 || hasArmiesOut(call))
        return;
    // The old place has to be read before `moveCity`, since its tile is published afterwards too.
    const std::optional<Place> left = cityPlace(call);
    const std::optional<Place> target = left ? newHome(call, *left) : std::nullopt;
    if (!target)
        return;
    moveCity(call, *target);
    ProfileStats::countCityDestroyed(call.kingdom, call.player.id());
    publishTile(call.kingdom, *left, call.now);
    publishTile(call.kingdom, *target, call.now);
    // Without the restored health the next tick would find the wall fallen and move the city
    // again; clearing the fire's end keeps the new wall from burning on.
    call.player.set(Key(kWall), Key(kCityKey), {{"health", wall["max_health"]}, {"fire_end_ts", 0}});
    EmpireNotices::send(call, EmpireNotices::kRelocatedFromWallZeroHealth);
}

/// When a burning wall falls, which moves the city.
std::optional<double> wallFall(const Call& call) {
    const Value wall = wallOf(call);
    const double perSecond = wallRules(call).fire["damage_per_second"].number();
    if (!isBurning(wall, call.now) || perSecond <= 0)
        return std::nullopt;
    // With health 300 at time 100 and 2 a second, the wall falls at 250; a fire that ends at 240
    // goes out first and gives no time.
    const double falls = wall["health_ts"].number() + wall["health"].number() / perSecond;
    if (falls >= wall["fire_end_ts"].number())
        return std::nullopt;
    // A wall already at zero, as when the city waits for its armies, would give a time that is not
    // ahead of now, so the answer is kept at least a second away.
    return std::max(falls, call.now + 1);
}

void tickWall(Call& call) {
    relocateIfFallen(call, burn(call));
}

/// The end of the reset window that holds this time, after the schedule's own rule.
double windowEnd(const Value& schedule, double time) {
    const double start = schedule["start_time"].number();
    const double interval = schedule["repeat_interval"].number();
    const double duration = schedule["duration"].number();
    if (duration <= 0)
        return 0;
    if (interval <= 0)
        return start + duration;
    // With start 10, interval 100 and duration 60, time 250 lies in repeat 2, which ends at 200 +
    // 60 + 10 = 270. A time in the gap after it, such as 275, gives 270 as well, an end already
    // past.
    return std::floor((time - start) / interval) * interval + duration + start;
}

Value extinguish(Call& call) {
    const Value wall = burn(call);
    require(isBurning(wall, call.now), "citywall_error_not_on_fire");
    const WallRules sheet = wallRules(call);
    const Value schedule = call.findRow("RepeatingSchedule", "uid", sheet.config["fire_reset_schedule_uid"]);
    // The window is the one that held the first extinguishing of the count, not the one that holds
    // now; once it has ended, the count starts over.
    const bool sameWindow = schedule.isPresent() && wall["extinguish_count"].integer() > 0 &&
                            call.now < windowEnd(schedule, wall["first_extinguish_ts"].number());
    const int putOut = sameWindow ? wall["extinguish_count"].integer() : 0;
    const Value levels = sheet.fire["levels"];
    require(levels.size() > 0, "citywall_error_not_on_fire");
    // The price climbs with each fire put out in the window and stays at the last level: with
    // three levels, the first costs level 0, the second level 1, the third and all later ones
    // level 2.
    const std::size_t level = std::min<std::size_t>(static_cast<std::size_t>(putOut), levels.size() - 1);
    // Charged before the wall is written, so a player who cannot pay is refused while the fire
    // still burns.
    charge(call, levels.at(level)["stop_costs"]);
    call.player.set(Key(kWall), Key(kCityKey),
                    {{"fire_end_ts", call.now},
                     {"extinguish_count", putOut + 1},
                     {"first_extinguish_ts", sameWindow ? wall["first_extinguish_ts"] : Value(call.now)}});
    return Value::map();
}

/// Mends the wall to its full health once the fire is out.
Value repair(Call& call) {
    // Settling first counts what a fire that has since gone out burnt, so the checks below see the
    // true health.
    const Value wall = burn(call);
    require(!isBurning(wall, call.now), "citywall_error_on_fire");
    require(wall["health"].number() < wall["max_health"].number(), "citywall_error_full_health");
    call.player.set(Key(kWall), Key(kCityKey), {{"health", wall["max_health"]}});
    return Value::map();
}

/// Puts the heroes that the map names into the wall's hero slots, and empties the slots that it leaves out.
Value updateSlots(Call& call) {
    buildWall(call);
    const Value slots = call.json("hero_slot_ids_to_hero_ids");
    require(slots.isTable(), "citywall_error_invalid_slot");
    std::set<int> heroes;
    std::set<std::string> kept;
    for (const auto& [slotId, heroId] : slots.fields()) {
        const Value slot = call.findRow("HeroSlot", "id", Value(slotId).integer());
        require(slot.isPresent() && slot["type"] == "CityWall", "citywall_error_invalid_slot");
        const Value hero = call.player.record("hero", Key(std::to_string(heroId.integer())));
        require(hero.isPresent() && hero["status"].integer() == 0, "herocontroller_hero_not_available");
        // `insert` reports false for a hero already named for another slot in this call.
        require(heroes.insert(heroId.integer()).second, "citywall_error_hero_twice");
        kept.insert(std::string(slotId));
        call.player.set(Key(kWallSlot), Key(slotId),
                        {{"hero_slot_id", Value(slotId).integer()}, {"hero_id", heroId.integer()}});
    }
    // Gathered first, so that no record is removed while the records are being walked. If slots 1,
    // 2 and 3 are filled and the map names 1 and 3, slot 2 is emptied; an empty map empties them
    // all.
    std::vector<std::string> emptied;
    for (const auto& [slotId, record] : call.player.records(Key(kWallSlot)).fields()) {
        if (!kept.contains(std::string(slotId)))
            emptied.emplace_back(slotId);
    }
    for (const std::string& slotId : emptied)
        call.player.remove(Key(kWallSlot), Key(slotId));
    return Value::map();
}

} // namespace

bool CityWall::isOnFire(const Call& call) {
    return isBurning(wallOf(call), call.now);
}

void CityWall::catchFire(Call& call) {
    // Must come before `health_ts` is moved to now, or damage from an earlier fire not yet counted
    // would be lost.
    const Value wall = burn(call);
    const double seconds = wallRules(call).config["fire_seconds"].number(kDefaultFireSeconds);
    // A new fire burns from now; `health_ts` is where the burning is counted from.
    const bool burning = isBurning(wall, call.now);
    // A second defeat adds to the time left: at 300, a fire until 500 with 1800 seconds more lasts
    // until 2300, while an unlit wall burns until 2100.
    const double burningUntil = burning ? wall["fire_end_ts"].number() : call.now;
    call.player.set(
        Key(kWall), Key(kCityKey),
        {{"fire_end_ts", burningUntil + seconds}, {"health_ts", burning ? wall["health_ts"] : Value(call.now)}});
}

void addCityWallRules(Rules& rules) {
    rules.onNewPlayer.push_back(buildWall);
    rules.onTick.push_back(tickWall);
    rules.dueWork.push_back(wallFall);
    rules.actions["city_wall/extinguish"] = extinguish;
    rules.actions["city_wall/repair"] = repair;
    rules.actions["city_wall/update_city_wall_slots"] = updateSlots;
}

} // namespace veldrane::sandbox
