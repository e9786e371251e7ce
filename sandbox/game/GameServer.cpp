/*
 * Runs a kingdom of clients and bots: it opens their sessions, answers calls by the handlers in
 * the rules, and moves the bots and the work that time brings due. `startSession` gives a client
 * the key that `call` and `openSocket` look up; `tick` drives what happens without a call. The
 * rules run inside `_transact`, which commits a change whole or takes it back in the database and
 * the loaded players, and pushes messages after the commit. Due work and bot turns are judged by
 * `now()`, the source clock plus a stored offset, so moving the offset brings them on.
 */
#include "sandbox/game/GameServer.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"
#include "sandbox/game/Transaction.h"
#include "sandbox/rules/DueIndex.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace veldrane::sandbox {
namespace {

namespace files = platform::files;

/// How many bots may take their turn in one tick, so that a clock moved far on does not hold up the clients.
constexpr int kTurnsPerTick = 20;
/// The seconds between two turns of a bot lie within these, drawn for each bot.
constexpr int kShortestPace = 60;
// Also the pace that `_scheduleBot` falls back on for a bot whose notes hold none.
constexpr int kLongestPace = 600;
/// How many of the bots' latest acts the `kingdom` control lists.
constexpr int kListedActs = 200;

/// Each player whose own work falls due at some time, by that time: `due_work` "U" holds `user_id` and `at`.
const DueIndex& dueWorkIndex() {
    static const DueIndex index("due_work", "at", "due_work_due",
                                [](const Value& record) { return record["user_id"].text(); });
    return index;
}

/// A new credential token for the player; only its digest is kept.
std::string issueCredential(Player& player) {
    // The plain token exists only in the return value. Its digest is added to those already kept,
    // so issuing a token leaves the digests of earlier ones in place.
    const std::string token = platform::makeUuid();
    Value digests = player.notes()["credential_digests"];
    // The new list is put in the notes before the digest is pushed, so the push relies on
    // `digests` and the notes sharing one table.
    if (!digests.isTable())
        player.notes().set("credential_digests", digests = Value::list());
    digests.push(platform::sha256Hex(token));
    return token;
}

// A player counts as registered once a credential token was issued; `_createLinkedAccount` turns
// away the others.
bool issuedCredential(const Player& player) {
    return player.notes()["credential_digests"].size() > 0;
}

Value errorOutcome(const std::string& error, const std::string& reason = {}) {
    return {{"type", "error"}, {"content", {{"error", error}, {"reason", reason.empty() ? Value() : Value(reason)}}}};
}

// The purpose under which a bot's dice are fetched, "bot.7" for bot 7. Making, scheduling and
// moving a bot have to use the same one to draw from the same dice.
std::string botPurpose(int id) {
    return "bot." + std::to_string(id);
}

// The seed goes out as text because a JSON number read as a double is exact only up to 2^53.
// `developerRequests` is left out, so it is not stored with the kingdom; `controlKingdom` adds it
// to its answer separately. The names must match those in `settingsFromValue`.
Value settingsToValue(const KingdomSettings& settings) {
    return {{"seed", std::to_string(settings.seed)},  {"bots", settings.botCount},
            {"paused", settings.botsPaused},          {"bots_act_on_players", settings.botsActOnPlayers},
            {"tutorial", settings.firstTimeTutorial}, {"release", settings.releaseVersion},
            {"release_url", settings.releaseUrl}};
}

// Starts from the defaults of `KingdomSettings`. The switches whose default should survive a
// missing entry ask `isPresent` first, since a stored false must be told from no entry at all.
KingdomSettings settingsFromValue(const Value& saved) {
    KingdomSettings settings;
    if (const auto seed = saved["seed"_k].optionalText())
        settings.seed = std::strtoull(seed->c_str(), nullptr, 10);
    // A negative count is raised to 0: a stored -3 means no bots.
    settings.botCount = std::max(0, saved["bots"_k].integer(settings.botCount));
    settings.botsPaused = saved["paused"_k].truthy();
    settings.botsActOnPlayers = saved["bots_act_on_players"_k].isPresent() ? saved["bots_act_on_players"_k].truthy()
                                                                           : settings.botsActOnPlayers;
    settings.firstTimeTutorial =
        saved["tutorial"_k].isPresent() ? saved["tutorial"_k].truthy() : settings.firstTimeTutorial;
    settings.releaseVersion = saved["release"_k].text();
    settings.releaseUrl = saved["release_url"_k].text();
    return settings;
}

Value actToValue(const BotAct& act) {
    return {{"user_id", act.userId},  {"time", act.time},
            {"act", act.act},         {"action", act.action.empty() ? Value() : Value(act.action)},
            {"refused", act.refused}, {"error", act.error.empty() ? Value() : Value(act.error)}};
}

// The pointer goes into `moves` itself, so it holds only while that vector stays unchanged.
const Rules::BotMove* namedMove(const std::vector<Rules::BotMove>& moves, std::string_view name) {
    const auto found = std::ranges::find(moves, name, &Rules::BotMove::name);
    return found == moves.end() ? nullptr : &*found;
}

/// One of the moves, by weight; null when none has any.
const Rules::BotMove* pickMove(const std::vector<Rules::BotMove>& moves, Dice& dice) {
    // A negative weight counts as 0 here and is skipped in the loop below. The two must agree, or
    // the draw could run past the last move.
    double totalWeight = 0;
    for (const Rules::BotMove& move : moves)
        totalWeight += std::max(0.0, move.weight);
    // Weights 2, 0 and 3 make a total of 5. A draw of 0.5 gives 2.5: the first move leaves 0.5,
    // the second is skipped, and the third brings it to -2.5 and is chosen.
    double pick = dice.number() * totalWeight;
    for (const Rules::BotMove& move : moves) {
        if (move.weight <= 0)
            continue;
        if ((pick -= move.weight) < 0)
            return &move;
    }
    // With no positive weight the loop chooses nothing. `_botTurn` takes null as a turn without a
    // move, not as a failure.
    return nullptr;
}

} // namespace

GameServer::GameServer(std::string stateFolder, ContentServer& content, Rules rules, std::string realTimeUrl)
    : _stateFolder(std::move(stateFolder)), _content(content), _rules(std::move(rules)),
      _realTimeUrl(std::move(realTimeUrl)), _store(_stateFolder + "/kingdom.db") {
    // These replace any handlers that the rules brought under the same names. They capture `this`,
    // so they must not be called once this object is gone.
    _rules.actions["login/login"] = [this](Call& call) { return _login(call); };
    _rules.actions["account/create_linked_account"] = [this](Call& call) { return _createLinkedAccount(call); };
    _rules.actions["account/login_linked_account"] = [this](Call& call) { return _loginLinkedAccount(call); };

    // A stored kingdom is taken up with its settings, clock and last id; values that cannot be
    // read become defaults or 0. Its players are loaded later, when `_player` is first asked for
    // them.
    if (!_store.isNew()) {
        _settings = settingsFromValue(json::decode(_store.setting("kingdom").value_or("")).value_or(Value()));
        _clockOffset = parseNumber(_store.setting("clock_offset").value_or("")).value_or(0);
        _lastId = parseNumber(_store.setting("last_id").value_or("")).value_or(0);
        return;
    }
    // The saved files come first because they set `_clockOffset`, which is stored next and which
    // `now()` needs when `_makeKingdom` schedules the bots. One transaction holds all three steps,
    // so a failure stores none of them.
    _transact([&](Transaction& transaction) {
        _importSavedFiles(transaction);
        _store.setSetting("clock_offset", numberToText(_clockOffset));
        _makeKingdom(transaction);
    });
}

GameServer::~GameServer() = default;

// Finds the player by credential first, then by token, and makes a new one when neither is known.
// A credential therefore wins over a token that belongs to another player.
Value GameServer::startSession(const std::string& token, const std::string& credentialToken) {
    const std::string digest = platform::sha256Hex(token);
    std::optional<int> id =
        credentialToken.empty() ? std::nullopt : _store.playerByCredential(platform::sha256Hex(credentialToken));
    const std::optional<int> byToken = _store.playerByToken(digest);
    if (!id)
        id = byToken;
    // A token that no player has is not adopted from the caller; a fresh one takes its place. For
    // a new player its digest goes into the notes.
    const std::string validToken = byToken ? token : platform::makeUuid();
    if (!id) {
        _transact([&](Transaction& transaction) {
            id = _createPlayer(transaction, _newPlayerId(), false, {{"token_digest", platform::sha256Hex(validToken)}})
                     .id();
        });
    }

    // A player has one session at a time. The older key is remembered as replaced, so that a call
    // or hello still using it is told so instead of hearing of an unknown session. The key is read
    // from the session, so the session itself is erased last.
    if (const auto older = _sessions.find(*id); older != _sessions.end()) {
        older->second.end();
        _replacedSessions.insert(older->second.key());
        _sessionUsers.erase(older->second.key());
        _sessions.erase(older);
    }
    _watches.erase(*id);
    // Through a level of indirection, so that a filter set later reaches the session too.
    const Session& session =
        _sessions
            .try_emplace(*id, [this](std::string text) { return _pushFilter ? _pushFilter(std::move(text)) : text; })
            .first->second;
    // `_findBySession` reads this map and `openSocket` then uses `_sessions.at`, so the two maps
    // have to gain and lose a session together.
    _sessionUsers.emplace(session.key(), *id);
    _player(*id)->beginSession();
    return {{"token", validToken}, {"session", {{"key", session.key()}, {"user_id", *id}}}};
}

// Returns a list: the outcome first, then the messages the session has not acknowledged. Failures
// derived from `std::exception` become error outcomes; a refusal shows the client its own text,
// while any other is logged and answered with a general one.
Value GameServer::call(const std::string& action, const Value& params) {
    const std::optional<int> userId = _findBySession(params["_session"]);
    Value outcome;
    try {
        outcome = {{"type", "response"}, {"content", {{"data", _perform(action, params, userId)}}}};
    } catch (const Refusal& refusal) {
        // Caught before `std::exception`, which would otherwise take refusals too and hide their
        // reason from the client.
        outcome = errorOutcome(refusal.what(), refusal.reason);
    } catch (const std::exception& error) {
        log::error("%s failed: %s", action, error.what());
        outcome = errorOutcome(kRequestFailed);
    }
    // Errors carry the time as well as responses. It is set through a temporary Value, which
    // relies on that copy sharing its table with `outcome`.
    Value(outcome["content"]).set("time", now());

    Value messages = Value::list({outcome});
    // Looked up after the action, so messages that the action itself raised for the caller travel
    // in this answer. `_perform` names the caller to `_transact` for that reason, which then does
    // not push them.
    if (const auto session = userId ? _sessions.find(*userId) : _sessions.end(); session != _sessions.end()) {
        // Acknowledged before the rest is gathered, so that messages the client already has are
        // not sent again.
        session->second.acknowledge(params["_ack"].integer64());
        for (const Value& message : session->second.unacknowledged())
            messages.push(message);
    }
    return messages;
}

Site::MessageHandler GameServer::openSocket() {
    return [this](const std::shared_ptr<Peer>& peer, const std::string& text) {
        // The hello is the first element of a list. Text that is not JSON becomes an empty Value
        // and is dropped by the type check, like a message of another type.
        const Value hello = json::decode(text).value_or(Value()).at(0);
        if (hello["type"] != "hello")
            return;
        const std::optional<int> userId = _findBySession(hello["content"]["session"]);
        if (!userId) {
            const Value key = hello["content"]["session"];
            return Session::TurnAway(*peer, key.isText() && _replacedSessions.contains(key.view()));
        }
        // A peer that is not admitted leaves here before it touches the session's acknowledgements
        // or connection.
        if (!peer->admit())
            return;
        Session& session = _sessions.at(*userId);
        session.acknowledge(hello["content"]["ack"].integer64());
        session.connect(peer);
    };
}

bool GameServer::isPlayedOn() const {
    return std::ranges::any_of(_sessions, [](const auto& entry) { return entry.second.isConnected(); });
}

// Filed work comes first, then the kingdom's steps, the connected players and last the bots. The
// parts run in transactions of their own, so a failure takes back only the part it happened in.
void GameServer::tick() {
    _doDueWork();
    protect([&] {
        _transact([&](Transaction& transaction) {
            for (const auto& step : _rules.onKingdomTick)
                step(transaction, _content, _rules, now());
        });
    });
    // The ids are copied out first, so that the rules do not run while `_sessions` is being
    // walked.
    std::vector<int> connected;
    for (const auto& [id, session] : _sessions)
        if (session.isConnected())
            connected.push_back(id);
    for (const int id : connected) {
        protect([&] {
            _transact(
                [&](Transaction& transaction) { _runSteps(transaction, *transaction.player(id), _rules.onTick); });
        });
    }
    // Pausing stops only the turns. Work that `_doDueWork` found filed for a bot has been done by
    // now all the same.
    if (_settings.botsPaused)
        return;
    // Bots beyond the limit stay due and are found by later ticks. Each turn schedules the next
    // one even when it fails, so a failing bot does not keep its place here.
    for (const int id : _store.dueBots(now(), kTurnsPerTick))
        protect([&] { _botTurn(id); });
}

// Holding fixes the source time but not the offset, so a held clock can still be advanced: held at
// 1000 with an offset of 50 it reads 1050, and after `advanceClock(10)` 1060.
double GameServer::now() const {
    return _heldAt.value_or(_sourceTime()) + _clockOffset;
}

double GameServer::_sourceTime() const {
    if (_clock)
        return _clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// `_transact` does not restore `_clockOffset`, so it is put back here when storing it fails;
// otherwise the running clock and the stored one would differ.
void GameServer::_moveClock(double seconds) {
    const double before = _clockOffset;
    try {
        _transact([&](Transaction&) {
            _clockOffset += seconds;
            _store.setSetting("clock_offset", numberToText(_clockOffset));
        });
    } catch (...) {
        _clockOffset = before;
        throw;
    }
}

void GameServer::advanceClock(double seconds) {
    _moveClock(seconds);
    tick();
}

// Asking for the state it is already in does nothing. On release, a clock held at 1000 with an
// offset of 50, while the source has gone on to 1300, gets an offset of 50 - 300 = -250 and still
// reads 1050.
void GameServer::holdClock(bool hold) {
    if (hold == _heldAt.has_value())
        return;
    if (hold) {
        _heldAt = _sourceTime();
        return;
    }
    // The time that passed while it stood is taken off, so that the clock runs on from where it stood.
    _moveClock(*_heldAt - _sourceTime());
    // Let go only after the offset is stored: if that throws, the clock stays held and its offset
    // is unchanged.
    _heldAt.reset();
}

// Runs the step alone, without the player's due work, and lets failures reach the caller, an
// unknown player among them.
void GameServer::change(int userId, const Rules::Step& step) {
    _transact([&](Transaction& transaction) {
        Player* player = transaction.player(userId);
        require(player != nullptr, "No such player");
        _runSteps(transaction, *player, {step});
    });
}

// Failures, an unknown player's included, are logged and not thrown, so the caller goes on either
// way.
void GameServer::finishDue(int userId) {
    try {
        _transact([&](Transaction& transaction) {
            Player* player = transaction.player(userId);
            require(player != nullptr, "No such player");
            _runSteps(transaction, *player, _rules.onTick);
        });
    } catch (const std::exception& error) {
        log::error("The work due for player %d failed: %s", userId, error.what());
    }
}

Value GameServer::controlKingdom(const KingdomControl& control) {
    // Kept to restore the settings in memory, which a failed transaction does not take back.
    const KingdomSettings before = _settings;
    try {
        _transact([&](Transaction& transaction) {
            _settings.botsPaused = control.paused.value_or(_settings.botsPaused);
            _settings.botsActOnPlayers = control.botsActOnPlayers.value_or(_settings.botsActOnPlayers);
            _settings.firstTimeTutorial = control.firstTimeTutorial.value_or(_settings.firstTimeTutorial);
            _settings.developerRequests = control.developerRequests.value_or(_settings.developerRequests);
            _settings.releaseVersion = control.releaseVersion.value_or(_settings.releaseVersion);
            _settings.releaseUrl = control.releaseUrl.value_or(_settings.releaseUrl);
            // Giving a seed or a count, even the present one, makes the kingdom anew and replaces
            // its bots. Both are set first because `_makeKingdom` reads them.
            if (control.seed || control.botCount) {
                _settings.seed = control.seed.value_or(_settings.seed);
                _settings.botCount = std::max(0, control.botCount.value_or(_settings.botCount));
                _makeKingdom(transaction);
            }
            _store.setSetting("kingdom", json::encode(settingsToValue(_settings)));
        });
    } catch (...) {
        _settings = before;
        throw;
    }
    // Comes after the commit, so the bot is picked from the new kingdom. If the turn is turned
    // away, this throws although the settings are already stored.
    if (control.actNow)
        takeBotTurn(*control.actNow, control.move);
    Value answer = settingsToValue(_settings);
    answer.set("developer_requests", _settings.developerRequests);
    answer.set("acts", Value::listOf(_store.botActs(kListedActs)));
    return answer;
}

void GameServer::takeBotTurn(int id, const std::optional<std::string>& move) {
    if (id <= 0) {
        // With the largest double as the time, any scheduled bot counts as due, and the limit of 1
        // takes the first that the store returns. An id of 0 or less thus works while no bot's
        // turn has come.
        const std::vector<int> next = _store.dueBots(std::numeric_limits<double>::max(), 1);
        id = next.empty() ? 0 : next.front();
    }
    // Checked before the turn, since `_botTurn` would record an unknown bot as a refused act and
    // schedule it, and would take an unknown move for a turn without one.
    require(id > 0 && _store.isBot(id), "No such bot");
    require(!move || namedMove(_rules.botMoves, *move), "No such move");
    _botTurn(id, move);
}

Value GameServer::savedPlayer(int userId) {
    const std::optional<SavedPlayer> saved = _store.player(userId);
    if (!saved)
        return {};
    return {{"records", saved->records}, {"notes", saved->notes}, {"is_bot", saved->isBot}};
}

// Saves and commits after the body, or on any exception rolls back the store, undoes the loaded
// players and throws on. Members that a body changes directly, such as `_settings`, are for the
// calling method to restore. Messages go out only after the commit, so no client hears of a change
// that was taken back. `caller` is not pushed to, because `call` returns its messages.
void GameServer::_transact(FunctionRef<void(Transaction&)> body, int caller) {
    Transaction transaction(*this);
    _store.begin();
    try {
        body(transaction);
        transaction.save();
        _store.commit();
    } catch (...) {
        _store.rollBack();
        transaction.undo();
        throw;
    }
    for (const int id : transaction.deliver())
        if (id != caller)
            _sessions.at(id).push();
}

Call GameServer::_callOf(Transaction& transaction, Player& player, const Value& params) {
    // Asked for its effect on the transaction; the result is not needed, as the player is already
    // at hand.
    transaction.player(player.id());
    return Call{player, transaction, _content, now(), params, &_rules};
}

// The steps share one Call and so see the same time. They run in order, and one that throws stops
// those after it.
void GameServer::_runSteps(Transaction& transaction, Player& player, const std::vector<Rules::Step>& steps) {
    Call call = _callOf(transaction, player, {});
    for (const Rules::Step& step : steps)
        step(call);
}

void GameServer::_fileDueWork(Transaction& transaction, Player& player) {
    // Filed while the transaction saves its players: the times are read from the player's own records and what the
    // kingdom shares, never from another player.
    std::optional<double> at;
    // Built directly, because `_callOf` would ask the transaction for the player while it is being
    // saved.
    const Call call{player, transaction, _content, now(), {}, &_rules};
    // Keeps the earliest time still ahead. At 100, due times of 90, 150 and 120 file 120: 90 has
    // passed and 150 is later.
    for (const auto& dueAt : _rules.dueWork)
        if (const std::optional<double> next = dueAt(call); next && *next > call.now && (!at || *next < *at))
            at = next;
    const std::string key = std::to_string(player.id());
    const Value filed = transaction.record("due_work", key);
    // A time that has come stays filed until the kingdom's tick has done what it brings, whatever else changes the
    // player meanwhile: the tick files the player again once it has.
    if ((at && filed["at"] == *at) || (filed.isPresent() && filed["at"].number() <= call.now))
        return;
    if (!at) {
        if (filed.isPresent()) {
            dueWorkIndex().unfile(transaction, filed);
            transaction.remove("due_work", key);
        }
        return;
    }
    const Value record = transaction.set("due_work", key, {{"user_id", player.id()}, {"at", *at}});
    dueWorkIndex().file(transaction, record);
}

// Collects the ids in one transaction and then works through each in its own, so that one player's
// failure does not take back another's work.
void GameServer::_doDueWork() {
    const auto unfile = [](Transaction& transaction, int id) {
        const Value filed = transaction.record("due_work", std::to_string(id));
        dueWorkIndex().unfile(transaction, filed);
        transaction.remove("due_work", std::to_string(id));
    };
    std::vector<int> due;
    protect([&] {
        _transact([&](Transaction& transaction) {
            // In a kingdom kept from before players were filed so, each client not filed has what is due done once,
            // which files it; a bot is filed by its next turn.
            if (!transaction.record("due_work_due", "settled").isPresent())
                for (const int id : transaction.clientIds())
                    if (!transaction.record("due_work", std::to_string(id)).isPresent())
                        due.push_back(id);
            for (const Value& record : dueWorkIndex().due(transaction, now()))
                due.push_back(record["user_id"].integer());
        });
    });
    for (const int id : due) {
        try {
            _transact([&](Transaction& transaction) {
                // The time that has come is let go of here, where its work is done, and the next one filed.
                unfile(transaction, id);
                // A player who no longer exists is only unfiled.
                if (Player* player = transaction.player(id)) {
                    // What one step finishes may make another's work due (a finished Stronghold raises the city's
                    // level on the map, which an earlier step follows), as the next tick of a connected player would.
                    _runSteps(transaction, *player, _rules.onTick);
                    _runSteps(transaction, *player, _rules.onTick);
                    // The time that had come was unfiled above; were it still filed,
                    // `_fileDueWork` would return early and leave the old time standing.
                    _fileDueWork(transaction, *player);
                }
            });
        } catch (const std::exception& error) {
            // A player whose records the rules cannot read is not tried again on every tick of the minute; its next
            // call or change files it anew.
            log::error("The work due for player %d failed: %s", id, error.what());
            // The failed transaction also took back its unfiling, so that is done again in one of
            // its own.
            protect([&] { _transact([&](Transaction& transaction) { unfile(transaction, id); }); });
        }
    }
}

// `onNewPlayer` runs once, when the player is made. `onSettle` follows it here and runs again for
// each client whenever `_makeKingdom` lays out a new kingdom.
Player& GameServer::_createPlayer(Transaction& transaction, int id, bool isBot, const Value& notes) {
    Player& player = transaction.addPlayer(id, isBot, notes);
    _runSteps(transaction, player, _rules.onNewPlayer);
    _runSteps(transaction, player, _rules.onSettle);
    return player;
}

// Clears what the kingdom shares and replaces its bots, but keeps the clients. The layout comes
// before the clients are settled in it, and the clients are settled before any bot is made.
void GameServer::_makeKingdom(Transaction& transaction) {
    transaction.clearKingdom();
    for (const int id : _store.playerIds(true)) {
        _store.removePlayer(id);
        // New bots take the same ids from `kFirstBotId` on, so an old one left here would be
        // returned by `_player` in place of the new.
        _players.erase(id);
    }
    for (const auto& layOut : _rules.onNewKingdom)
        layOut(transaction, _content);
    for (const int id : _store.playerIds(false))
        if (Player* player = transaction.player(id))
            _runSteps(transaction, *player, _rules.onSettle);
    for (int made = 0; made < _settings.botCount; ++made)
        _makeBot(transaction, kFirstBotId + made);
    // Stored here too, because the constructor makes a kingdom without going through
    // `controlKingdom`.
    _store.setSetting("kingdom", json::encode(settingsToValue(_settings)));
}

void GameServer::_makeBot(Transaction& transaction, int id) {
    Player& bot = _createPlayer(transaction, id, true, {});
    Dice& dice = transaction.dice(botPurpose(id));
    // Drawn before the make-up steps, which use the same dice, so changing the order would change
    // what each draw is used for. `_scheduleBot` reads it below.
    bot.notes().set("pace", dice.integer(kShortestPace, kLongestPace));
    Call call = _callOf(transaction, bot, {});
    for (const auto& makeUp : _rules.onNewBot)
        makeUp(call, dice);
    _scheduleBot(transaction, id, true);
}

void GameServer::_scheduleBot(Transaction& transaction, int id, bool firstTurn) {
    Dice& dice = transaction.dice(botPurpose(id));
    const Player* bot = transaction.player(id);
    // The bot may be missing when a failed turn is recorded.
    const double pace = bot ? bot->notes()["pace"].number(kLongestPace) : kLongestPace;
    // A first turn falls anywhere within one pace, which spreads new bots out; later ones come
    // after half to one and a half paces. With a pace of 200 and a draw of 0.25 that is 50 seconds
    // or 150. It counts from now, so turns missed during a clock jump are not made up.
    _store.scheduleBot(id, now() + pace * (firstTurn ? dice.number() : 0.5 + dice.number()));
}

// Does the bot's due work and then one move, in one transaction with the record of the act and the
// next schedule.
void GameServer::_botTurn(int id, const std::optional<std::string>& move) {
    BotAct act{.userId = id, .time = now()};
    // Lives outside the transaction, so after a failed turn it can still name the last action
    // performed.
    std::vector<std::string> performed;
    const auto record = [&](Transaction& transaction) {
        act.action = performed.empty() ? std::string() : performed.back();
        _store.addBotAct(actToValue(act));
        _scheduleBot(transaction, id, false);
    };
    try {
        _transact([&](Transaction& transaction) {
            Player* bot = transaction.player(id);
            require(bot != nullptr && bot->isBot(), "No such bot");
            Call call = _callOf(transaction, *bot, {});
            call.performed = &performed;
            for (const Rules::Step& step : _rules.onTick)
                step(call);
            Dice& dice = transaction.dice(botPurpose(id));
            const Rules::BotMove* chosen = move ? namedMove(_rules.botMoves, *move) : pickMove(_rules.botMoves, dice);
            if (chosen) {
                act.act = chosen->name;
                chosen->move(call, dice);
            }
            record(transaction);
        });
    } catch (const std::exception& error) {
        // The turn is taken back whole; the bot only notes that it tried.
        const bool isRefusal = dynamic_cast<const Refusal*>(&error) != nullptr;
        if (!isRefusal)
            log::error("The turn of bot %d failed: %s", id, error.what());
        // What the failed turn wrote into `act` stays, so the record still names the move that was
        // tried.
        act.refused = true;
        act.error = isRefusal ? error.what() : kRequestFailed;
        // A transaction of its own, since the turn's was rolled back with its schedule. Without it
        // the bot would stay due and be tried on each tick.
        _transact(record);
    }
}

void GameServer::_importSavedFiles(Transaction& transaction) {
    _clockOffset = parseNumber(files::read(_stateFolder + "/clock_offset").value_or("")).value_or(0);
    const std::string folder = _stateFolder + "/players";
    for (const std::string& name : files::list(folder)) {
        // The number before the first dot: "12.json.broken" gives 12, which raises `_lastId` but
        // is not read, as the name is not "12.json". So the id of a player set aside is not given
        // to a new one.
        const int id = Value(name.substr(0, name.find('.'))).integer();
        _lastId = std::max(_lastId, id);
        if (id <= 0 || name != std::to_string(id) + ".json")
            continue;
        const std::string path = folder + "/" + name;
        try {
            const SavedPlayer saved = Player::ReadFile(path);
            Player& player = transaction.addPlayer(id, false, saved.notes);
            for (const auto& [classKey, records] : saved.records.fields())
                for (const auto& [key, fields] : records.fields())
                    player.set(classKey, key, fields);
        } catch (const std::exception& error) {
            // The others play on. The file is kept for whoever wants to look at it, out of the way of a new player.
            log::error("Set player %d aside as %s.broken: %s", id, path, error.what());
            // A file that cannot be moved aside ends the import, and the throw takes back the
            // whole transaction that is making the kingdom.
            if (const auto moved = files::move(path, path + ".broken"); !moved)
                throw std::runtime_error(moved.error);
        }
    }
    _store.setSetting("last_id", std::to_string(_lastId));
}

// Needs a registered player without a link. Both sides then list each other, so neither can create
// a further account.
Value GameServer::_createLinkedAccount(Call& call) {
    require(issuedCredential(call.player), "account_not_registered");
    require(call.player.notes()["linked"].empty(), "account_already_linked");
    // Holds because the Calls built in this class are given a Transaction as their kingdom.
    auto& transaction = static_cast<Transaction&>(call.kingdom);
    // The token behind this digest is thrown away, so the second account is reached by the
    // credential issued below.
    Player& second = _createPlayer(transaction, _newPlayerId(), false,
                                   {{"token_digest", platform::sha256Hex(platform::makeUuid())}});
    second.set("user", std::to_string(second.id()), {{"account_tier", 2}, {"portal_access", true}});
    // A deep copy, so that the two players' notes share no table.
    second.notes().set("email", deepCopy(call.player.notes()["email"]));
    second.notes().set("linked", Value::list({call.player.id()}));
    const std::string token = issueCredential(second);
    Value linked = call.player.notes()["linked"];
    if (!linked.isTable())
        call.player.notes().set("linked", linked = Value::list());
    linked.push(second.id());
    return token;
}

Value GameServer::_loginLinkedAccount(Call& call) {
    const Value linked = call.player.notes()["linked"];
    require(linked.size() > 0, "account_not_linked");
    Player* other = call.kingdom.player(linked.at(0).integer());
    require(other != nullptr, "account_not_linked");
    // The current session stays with its own player; the client reaches the other by giving this
    // token to `startSession`.
    return issueCredential(*other);
}

std::optional<int> GameServer::_findBySession(const Value& key) const {
    if (!key.isText())
        return std::nullopt;
    const auto found = _sessionUsers.find(key.view());
    return found == _sessionUsers.end() ? std::nullopt : std::optional(found->second);
}

Value GameServer::_perform(const std::string& action, const Value& params, std::optional<int> userId) {
    // Open actions need no session, and they run without a player or a transaction.
    if (const auto open = _rules.openActions.find(action); open != _rules.openActions.end())
        return open->second(params);
    if (!userId && params["_session"].isText() && _replacedSessions.contains(params["_session"].view()))
        throw Refusal(std::string(Session::kReplaced), "session");
    if (!userId)
        throw Refusal(params["_session"] ? "Unknown session" : "Missing _session param", "session");
    // Looked up before the due work is done, so an action without a rule changes nothing.
    const auto rule = _rules.actions.find(action);
    if (rule == _rules.actions.end()) {
        log::warning("No rule for %s", action);
        throw Refusal("The sandbox has no rule for " + action);
    }

    // What is due is done first. Should a record that the rules cannot read stop that, the call still goes ahead.
    try {
        // Has a transaction of its own, so that a refusal of the action below does not take back
        // the work already done.
        _transact(
            [&](Transaction& transaction) { _runSteps(transaction, *transaction.player(*userId), _rules.onTick); },
            *userId);
    } catch (const std::exception& error) {
        log::error("The work due for player %d failed: %s", *userId, error.what());
    }
    Value data;
    _transact(
        [&](Transaction& transaction) {
            Call call = _callOf(transaction, *transaction.player(*userId), params);
            data = rule->second(call);
        },
        *userId);
    return data;
}

Value GameServer::_login(Call& call) const {
    Value answer{{"user_id", call.player.id()}, {"environment", "dev"}, {"realtime_url", _realTimeUrl}};
    for (const auto& addFields : _rules.onLogin)
        addFields(call, answer);
    return answer;
}

// Counts up before use. A failed transaction takes back the stored number but not `_lastId`, so an
// id may be skipped but is not given twice while this object lives.
int GameServer::_newPlayerId() {
    _store.setSetting("last_id", std::to_string(++_lastId));
    return _lastId;
}

// Loads a player from the store on first use and returns the same object from then on. The search
// avoids `[]`, which would leave an empty entry for an unknown id.
Player* GameServer::_player(int id) {
    if (const auto loaded = _players.find(id); loaded != _players.end())
        return loaded->second.get();
    std::optional<SavedPlayer> saved = _store.player(id);
    if (!saved)
        return nullptr;
    return (_players[id] = std::make_unique<Player>(id, *saved)).get();
}

} // namespace veldrane::sandbox
