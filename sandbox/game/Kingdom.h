#pragma once

#include "base/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::sandbox {

class Player;

/// The kingdom's own dice: a seed and the same draws in the same order give the same numbers, so a kingdom and the acts
/// of its bots repeat. Not for secrets.
class Dice {
public:
    explicit Dice(std::uint64_t seed = 1) : _state(seed) {}

    std::uint64_t next();
    /// From 0 up to, but not including, 1.
    double number();
    /// From `low` to `high`, both included.
    std::int64_t integer(std::int64_t low, std::int64_t high);
    bool chance(double probability) { return number() < probability; }
    /// A generator of its own for one purpose ("bot.17", "province.2"), so that adding draws in one place moves no
    /// other.
    Dice fork(std::string_view purpose) const;

    std::uint64_t state() const { return _state; }

private:
    std::uint64_t _state;
};

/// How the kingdom was made and how its bots behave. Kept with the kingdom; the `kingdom` control changes it.
struct KingdomSettings {
    std::uint64_t seed = 1;
    int botCount = 30;
    bool botsPaused = false;
    /// Whether a bot may act against a player who is not a bot (an attack, a raid, a capture). Never under a new
    /// player's shield.
    bool botsActOnPlayers = true;
    /// Whether the tutorial is served: a new player plays the first-time part, and every player is offered the
    /// contextual slices. Without it a new player has the first-time part behind them and is offered none.
    bool firstTimeTutorial = true;
    /// Whether the kingdom answers the developer tools: resources and items out of nothing, a missile ready at once, a
    /// forced tutorial slice, the issue reports. In a kingdom that other players join they would be a cheat against
    /// them, so they are off unless the sandbox is started with them or the `kingdom` control turns them on, and only
    /// until it stops: they are never kept with the kingdom.
    bool developerRequests = false;
    /// The newest release of the client that the store offers, and where to get it: every client that logs in
    /// hears of it and asks its player to update when it runs an older one. None is offered while the version is empty.
    std::string releaseVersion;
    std::string releaseUrl;
};

/// What one bot did, for the `kingdom` control's list and for tests.
struct BotAct {
    int userId = 0;
    double time = 0;
    std::string act;
    /// The call it made, or empty.
    std::string action;
    bool refused = false;
    /// Why it was refused: the refusal's text key, or empty.
    std::string error;
};

/// Everything that the players share, and every other player, as one call sees it. What a rule changes here commits
/// with the call, or is taken back with it; every session that a change concerns hears of it in the same commit.
///
/// Shared records are kept by class and key like a player's ("tile", "1.2045"), in one store, and read from it where
/// they are needed: a rule never copies another player's record into its own. A client sees a shared record only
/// through an answer or a push that a rule makes of it.
class Kingdom {
public:
    virtual ~Kingdom() = default;

    /// Another player, a bot or a client, for the rest of this call; null when there is none. Its changes go to its
    /// own session as deltas, in the same commit.
    virtual Player* player(int userId) = 0;
    /// When another player's own work falls due may have changed with a shared record that this call changed, such
    /// as a ruin it now holds: the player is filed again by that time as the call's changes are saved.
    virtual void dueWorkChanged(int userId) = 0;
    /// Every player, bots too, in the order of their ids.
    virtual std::vector<int> playerIds() const = 0;
    /// Every player who comes by client, in the order of their ids: for a rule that looks for a client, without a walk
    /// of the bots.
    virtual std::vector<int> clientIds() const = 0;
    virtual bool isBot(int userId) const = 0;

    /// A shared record; absent when there is none.
    virtual Value record(Key classKey, Key recordKey) = 0;
    /// The shared records of a class whose keys begin with `keyPrefix`, in key order. Indexed: a province's or a
    /// chunk's records are found without a walk of the class.
    virtual std::vector<Value> records(Key classKey, std::string_view keyPrefix = {}) = 0;
    /// The first `count` of them, in key order, read without the rest: for a rule that wants the oldest of many.
    virtual std::vector<Value> firstRecords(Key classKey, std::string_view keyPrefix, std::size_t count) = 0;
    /// Writes these fields, making the record if need be, and returns it. A field given as `false` is cleared.
    virtual Value set(Key classKey, Key recordKey, const Value& fields) = 0;
    virtual void remove(Key classKey, Key recordKey) = 0;

    /// Pushes a real-time event to every session that watches `topic` ("province.1", "alliance.7"), after the commit.
    virtual void publish(const std::string& topic, const std::string& name, const Value& payload = {}) = 0;
    /// Whether the player's sessions hear the events of `topic`. Ends with the session.
    virtual void watch(int userId, const std::string& topic, bool on) = 0;

    /// The kingdom's dice for this purpose ("bots", "map"): they go on where the last call left them.
    virtual Dice& dice(std::string_view purpose) = 0;
    virtual const KingdomSettings& settings() const = 0;
};

} // namespace veldrane::sandbox
