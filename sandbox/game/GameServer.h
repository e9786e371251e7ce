#pragma once

#include "base/FunctionRef.h"
#include "sandbox/game/Rules.h"
#include "sandbox/game/Session.h"
#include "sandbox/game/Store.h"

#include <memory>
#include <optional>
#include <set>

namespace veldrane::sandbox {

class Transaction;

/// What the `kingdom` control asks for. Every field is optional.
struct KingdomControl {
    /// Either makes the kingdom anew from this seed and with this many bots.
    std::optional<std::uint64_t> seed;
    std::optional<int> botCount;
    std::optional<bool> paused;
    std::optional<bool> botsActOnPlayers;
    std::optional<bool> firstTimeTutorial;
    std::optional<bool> developerRequests;
    /// Publishes a release of the client ("1.2.0") at this store address; an empty version withdraws it.
    std::optional<std::string> releaseVersion;
    std::optional<std::string> releaseUrl;
    /// Has this bot take its turn now; 0 for the one whose turn is next.
    std::optional<int> actNow;
    /// The move that that turn makes, in place of one that the dice choose.
    std::optional<std::string> move;
};

/// Keeps the kingdom, its players, their sessions and the clock, and runs the rules on them. All but the sessions is
/// saved in the store, one transaction for each call, tick step and control.
class GameServer {
public:
    /// The ids of bots begin here, so that those of the players who come by client stay as they were.
    static constexpr int kFirstBotId = 1'000'001;

    GameServer(std::string stateFolder, ContentServer& content, Rules rules, std::string realTimeUrl);
    ~GameServer();

    /// Answers with the token and the session. A credential that names a player wins over the token; a token that names
    /// no player gets a new one. The player's older session, if any, is ended.
    Value startSession(const std::string& token, const std::string& credentialToken = {});
    /// Answers a game call with its list of messages.
    Value call(const std::string& action, const Value& params);
    Site::MessageHandler openSocket();
    /// Finishes what is due for each connected player, and has the bots whose turn has come take it.
    void tick();
    /// Whether any client holds its real-time channel open.
    bool isPlayedOn() const;

    double now() const;
    /// Reads the time from this in place of the system's clock, so that a test can play twice on the same clock.
    void useClock(std::function<double()> clock) { _clock = std::move(clock); }
    void advanceClock(double seconds);
    /// Stops the kingdom's time where it stands, so that only `advanceClock` moves it on, or lets it run on from there.
    /// A held clock runs again when the sandbox starts anew.
    void holdClock(bool hold);
    /// Runs a step for a player from outside any call and pushes what it changes. Throws what the step throws.
    void change(int userId, const Rules::Step& step);
    /// Does what is due for a player now, as before each of its calls and on each tick while its client holds the
    /// real-time channel, and pushes what it changes. A failure is logged, as there.
    void finishDue(int userId);
    /// Answers the `kingdom` control: its settings and the latest acts of its bots.
    Value controlKingdom(const KingdomControl& control);
    /// Has this bot take its turn now, or with 0 the bot whose turn is next. Throws when there is no such bot.
    void takeBotTurn(int id = 0, const std::optional<std::string>& move = std::nullopt);
    /// A player as saved: `{"records": {...}, "notes": {...}, "is_bot": ...}`; absent when there is none.
    Value savedPlayer(int userId);
    /// See `Store::dieAtWrite`.
    void dieAtWrite(int count) { _store.dieAtWrite(count); }
    /// Passes what sessions push through this from now on; empty for none.
    void filterPushes(Session::Filter filter) { _pushFilter = std::move(filter); }

private:
    friend class Transaction;

    /// Runs `body` as one transaction: all that it changes is saved and told to the sessions concerned, or none of it.
    /// `pushToCaller` is false for a call, whose own messages go with its answer.
    void _transact(FunctionRef<void(Transaction&)> body, int caller = 0);
    /// The player's call within the transaction.
    Call _callOf(Transaction& transaction, Player& player, const Value& params);
    void _runSteps(Transaction& transaction, Player& player, const std::vector<Rules::Step>& steps);
    /// Files the player under the time at which its own work next falls due (`Rules::dueWork`), or under none.
    void _fileDueWork(Transaction& transaction, Player& player);
    /// Does what has fallen due for each player filed so, in a transaction of its own, connected or not.
    void _doDueWork();
    /// Makes a player with its first records and its place in the kingdom.
    Player& _createPlayer(Transaction& transaction, int id, bool isBot, const Value& notes);
    /// The id for a player who comes by client.
    int _newPlayerId();
    void _makeKingdom(Transaction& transaction);
    void _makeBot(Transaction& transaction, int id);
    void _botTurn(int id, const std::optional<std::string>& move = std::nullopt);
    void _scheduleBot(Transaction& transaction, int id, bool firstTurn);
    void _importSavedFiles(Transaction& transaction);
    void _saveSettings();
    /// The player's linked second account, made on first use. Answers a new credential token for it.
    Value _createLinkedAccount(Call& call);
    Value _loginLinkedAccount(Call& call);
    std::optional<int> _findBySession(const Value& key) const;
    Value _perform(const std::string& action, const Value& params, std::optional<int> userId);
    Value _login(Call& call) const;
    /// The player in memory, read from the store on first use; null when there is none.
    Player* _player(int id);
    /// The time of the system's clock, or of the one that stands in for it, before the offset.
    double _sourceTime() const;
    /// Moves the offset on, and keeps it in the store.
    void _moveClock(double seconds);

    std::string _stateFolder;
    ContentServer& _content;
    Rules _rules;
    std::string _realTimeUrl;
    Store _store;
    KingdomSettings _settings;
    /// The players that some call has needed so far. Each is as the store has it, but while a transaction runs.
    std::map<int, std::unique_ptr<Player>> _players;
    std::map<int, Session> _sessions;
    /// The player of each session, by its key.
    std::map<std::string, int, std::less<>> _sessionUsers;
    /// The keys of sessions that a later start of the same player ended, so that their clients hear why.
    std::set<std::string, std::less<>> _replacedSessions;
    std::map<int, std::set<std::string>> _watches;
    /// The highest id given so far, also to a player set aside, so that no id is given twice.
    int _lastId = 0;
    double _clockOffset = 0;
    std::function<double()> _clock;
    /// The source's time at which the clock was held; absent while it runs.
    std::optional<double> _heldAt;
    Session::Filter _pushFilter;
};

} // namespace veldrane::sandbox
