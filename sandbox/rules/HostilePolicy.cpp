/*
 * Decides whether the call's player may aim a hostile act at another player, and gives either a
 * refusal key or nothing. Tile checks first find the holder and whether an army or a city stands
 * there, then pass through the same decision as direct checks. That decision reads alliance
 * membership, install time and running truces from records at `call.now`, and stores nothing. The
 * `require` forms turn a key into a thrown `Refusal`.
 */
#include "sandbox/rules/HostilePolicy.h"

#include "sandbox/rules/WorldLayout.h"

namespace veldrane::sandbox {
namespace {

int allianceIdOf(const Call& call, int userId) {
    return call.kingdom.record("membership", std::to_string(userId))["alliance_id"].integer();
}

/// The key that refuses an act on the actor's own or an ally's, as the client that offers the act names it.
std::string invalidTargetKey(HostileAct act) {
    switch (act) {
    case HostileAct::Missile:
    case HostileAct::ShieldBreaker:
    case HostileAct::Blessing: return "missile_invalid_target_tile_type";
    case HostileAct::BattleMark: return "battle_mark_error_own_alliance";
    default: return "marchcontroller_invalid_target";
    }
}

} // namespace

bool underNewPlayerShield(const Call& call, const Player& target) {
    if (target.isBot())
        return false;
    // The end is exclusive: with `install_ts` 1000 the shield covers times below 260200, as three
    // days are 259200 seconds.
    return call.now < target.record("user", std::to_string(target.id()))["install_ts"].number() + kNewPlayerShield;
}

double truceTierOf(const Call& call, const Player& target) {
    for (const auto& [key, record] : target.records("citybuff").fields()) {
        if (record["end_time"].number() > call.now && call.findRow("Buff", "id", record["buff_id"])["type"] == "Truce")
            return kTruceTier;
    }
    return 0;
}

double shieldTierOf(const Call& call, const Player& target) {
    return underNewPlayerShield(call, target) ? kNewPlayerShieldTier : truceTierOf(call, target);
}

std::optional<std::string> hostileActRefused(const Call& call, const Player& target, const HostileAim& aim) {
    if (target.id() == call.player.id())
        return invalidTargetKey(aim.act);
    // This stands after the own-player test but before the alliance and shield tests, so a
    // blessing reaches allies and shielded cities.
    if (aim.act == HostileAct::Blessing)
        return std::nullopt;
    const int own = allianceIdOf(call, call.player.id());
    // Without `own > 0`, two players whose alliance ids are both 0 would count as allies.
    if (own > 0 && allianceIdOf(call, target.id()) == own)
        return invalidTargetKey(aim.act);
    // A mark is only the alliance's note of a rival; shields keep acts off the city, not off the armies it sends out.
    if (aim.act == HostileAct::BattleMark || aim.atArmy)
        return std::nullopt;
    const double tier = shieldTierOf(call, target);
    // A breaker with `breaksTier` 1 passes a truce of tier 1 but not a new player's shield of tier
    // 100; the default of 0 passes neither.
    if (tier > 0 && !(aim.act == HostileAct::ShieldBreaker && aim.breaksTier >= tier))
        return "world_target_under_truce";
    return std::nullopt;
}

std::optional<std::string> hostileActRefused(const Call& call, const Player& target) {
    return hostileActRefused(call, target, {.act = HostileAct::Attack});
}

std::optional<std::string> hostileActRefusedAt(const Call& call, const Value& tile, HostileAim aim) {
    const int holder = tile["user_id"].integer();
    if (holder <= 0)
        return std::nullopt;
    const Player* target = call.kingdom.player(holder);
    if (!target)
        return std::nullopt;
    // Overwrites whatever `atArmy` the caller set; `aim` is a copy, so the caller's own stays
    // unchanged.
    aim.atArmy = tile["overlay"].integer() != static_cast<int>(WorldLayout::Overlay::City);
    return hostileActRefused(call, *target, aim);
}

void requireHostileAct(const Call& call, const Player& target, const HostileAim& aim) {
    if (const std::optional<std::string> refused = hostileActRefused(call, target, aim))
        throw Refusal(*refused);
}

void requireHostileActAt(const Call& call, const Value& tile, const HostileAim& aim) {
    if (const std::optional<std::string> refused = hostileActRefusedAt(call, tile, aim))
        throw Refusal(*refused);
}

bool botMayActOn(const Call& call, const Player& target) {
    if (!target.isBot() && !call.kingdom.settings().botsActOnPlayers)
        return false;
    // The actor is `call.player`, so the call must be the bot's own for the own-player and
    // alliance tests to hold.
    return !hostileActRefused(call, target);
}

} // namespace veldrane::sandbox
