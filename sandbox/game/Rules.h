#pragma once

#include "base/Value.h"
#include "sandbox/ContentServer.h"
#include "sandbox/game/Kingdom.h"
#include "sandbox/game/Player.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace veldrane::sandbox {

/// Thrown by a rule to answer with an error. All that the rule has changed is taken back.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const std::string& error, std::string reason = {})
        : std::runtime_error(error), reason(std::move(reason)) {}

    /// Empty, "rate_limit" or "session".
    std::string reason;
};

inline void require(bool condition, const std::string& error) {
    if (!condition)
        throw Refusal(error);
}

struct Rules;

/// The one reading of an id or a count that a client sends: decimal digits alone, "0" or without leading zeros, at
/// most 18 of them. A sign, a fraction, an exponent, a blank or any other text makes it no number, so that two
/// spellings never name one thing and nothing is rounded.
std::optional<std::int64_t> strictWholeNumber(std::string_view text);

/// All that a rule works with: one player's call, a bot's move or a step, within one transaction.
struct Call {
    /// The player who calls, a client or a bot. Its records are changed in place.
    Player& player;
    /// The other players and what they share, within the same transaction.
    Kingdom& kingdom;
    ContentServer& content;
    /// The server time.
    double now = 0;
    /// The parameters as texts; an optional id or count is read by `call.integer("count", 1)`.
    Value params;
    /// The rules that answer `perform`.
    const Rules* rules = nullptr;
    /// Where `perform` writes down the actions that it answered, when it is given.
    std::vector<std::string>* performed = nullptr;

    /// Answers another rule's action ("city/upgrade") as this call's player, within this call's transaction, and
    /// returns the `data` of its answer. The parameters are sent as a client sends them: texts, with numbers in
    /// full and tables as JSON. Throws the action's refusal, and refuses an action that has no rule.
    Value perform(const std::string& action, const Value& params = {});

    /// These refuse the call when the parameter is missing or malformed. An id or a count is read strictly, by
    /// `strictWholeNumber`.
    std::string text(const std::string& name) const;
    int integer(const std::string& name) const;
    /// An optional id or count: the fallback when the parameter is absent, refused as above when it is malformed.
    int integer(const std::string& name, int fallback) const;
    /// An id where the client sends "-1" for none, as the whole of a loadout in place of one of its trees: none then,
    /// and when the parameter is absent.
    std::optional<int> idOrNone(const std::string& name) const;
    /// The same for ids that may be larger than an int holds.
    std::int64_t integer64(const std::string& name, std::int64_t fallback) const;
    Value json(const std::string& name) const;
    bool flag(const std::string& name) const { return params[name] == "true" || params[name] == "1"; }

    /// The first row of a sheet whose field has this value; refuses the call when there is none, with an error that
    /// the client can show.
    Value row(const std::string& sheet, Key field, const Value& value) const;
    /// The same, absent when there is none.
    Value findRow(const std::string& sheet, Key field, const Value& value) const;
};

/// The error of a call that the sandbox failed to carry out, for whatever reason.
inline const std::string kRequestFailed = "error_request_failed";
/// The error of a developer tool's request in a kingdom that does not answer them.
inline const std::string kDeveloperRequestsOff = "error_developer_requests_off";

/// Refuses the call unless the kingdom answers the developer tools.
inline void requireDeveloperRequests(const Call& call) {
    require(call.kingdom.settings().developerRequests, kDeveloperRequestsOff);
}

/// The game as far as the sandbox knows it. Each file in `rules/` adds its part.
struct Rules {
    /// Returns the `data` of the answer.
    using Action = std::function<Value(Call&)>;
    using Step = std::function<void(Call&)>;

    /// By "controller/action".
    std::map<std::string, Action> actions;
    /// Actions that need no session, and so have no player. They get the parameters.
    std::map<std::string, std::function<Value(const Value&)>> openActions;
    /// Give a new player the first records.
    std::vector<Step> onNewPlayer;
    /// Finish whatever is due. They run before each action, and a few times a second for a connected player.
    std::vector<Step> onTick;
    /// When each kind of the player's own timed work next falls due that other players may see or meet: a shield
    /// that ends, a building, a training or a study that finishes, a missile that comes down. Absent for none. At the
    /// earliest of these times the kingdom's tick does what is due for the player (`onTick`), whether or not its
    /// client is connected, so that a map, a march, a scout and a rally all find the same state. They are asked as
    /// the player's changes are saved, and read no other player.
    std::vector<std::function<std::optional<double>(const Call&)>> dueWork;
    /// Finish the kingdom's own work that is due (such as marches that arrive, whoever's they are), once a tick in a
    /// transaction of its own, so that no player's call carries it.
    std::vector<std::function<void(Kingdom&, ContentServer&, const Rules&, double now)>> onKingdomTick;
    /// Run as a player leaves an alliance (or is sent out of it), within the same transaction, once the membership is
    /// gone: what the alliance shared outside the kingdom, such as its chat room, is taken from them at once.
    std::vector<Step> onLeaveAlliance;
    /// Add fields to the login answer.
    std::vector<std::function<void(Call&, Value& answer)>> onLogin;

    /// Lay out what a new kingdom shares (provinces, tiles, alliances), in order, before its bots are made.
    std::vector<std::function<void(Kingdom&, ContentServer&)>> onNewKingdom;
    /// Give the player's city its place in the kingdom: after the steps for a new player, and again for each player
    /// when the kingdom is made anew under them.
    std::vector<Step> onSettle;
    /// Make a new bot what it is (a city of some level, troops, a hero), after the steps for every new player and
    /// `onSettle`. The dice are the bot's own.
    std::vector<std::function<void(Call&, Dice&)>> onNewBot;

    /// One thing that a bot may do on its turn. A turn picks one by weight with the bot's own dice; the move makes its
    /// calls through the same rules that answer a client, and a refusal only ends the move.
    struct BotMove {
        std::string name;
        double weight = 1;
        std::function<void(Call&, Dice&)> move;
    };
    std::vector<BotMove> botMoves;
};

/// The earliest value of the field after `now` among the records (a map of records); absent when none lies ahead.
std::optional<double> earliestAfter(const Value& records, Key field, double now);

/// A developer tool's action: answered only where the kingdom answers the developer tools, and refused otherwise.
inline Rules::Action developerOnly(Rules::Action action) {
    return [action = std::move(action)](Call& call) {
        requireDeveloperRequests(call);
        return action(call);
    };
}

} // namespace veldrane::sandbox
