/*
 * Routes each request by port and then by path: to a control command, the content, the error page,
 * the test store or the game. Requests off the control port are logged by name and pass through
 * the faults; a game call then gets either a start-up answer built here, with amendments laid over
 * it, or the game's own answer, spoilt on request. The control commands change the state that
 * those paths read, so a test sets up a condition first and then lets the client run into it.
 * Sockets are picked by path alone, and a regular tick moves the game on and notices when the
 * sandbox has been left alone.
 */
#include "sandbox/Sandbox.h"

#include "base/Json.h"
#include "base/Log.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/WorldLayout.h"

#include <fmt/core.h>
#include <unistd.h>

namespace veldrane::sandbox {
namespace {

// Game calls all share this one path and are told apart by their `_controller` and `_action`
// parameters; the other paths each name a service directly.
constexpr const char* kGamePath = "/index.php";
constexpr const char* kContentPath = "/content/";
constexpr const char* kErrorPagePath = "/cached_brief/error.rml";
constexpr const char* kRealTimePath = "/realtime";
constexpr const char* kMetricsPath = "/metrics";
// Counted in requests: past this length the oldest name is dropped for each new one, so a long run
// cannot grow the log without end.
constexpr std::size_t kRequestLogLength = 10000;
constexpr int kMostBots = 100'000;
/// The most letters that one control delivers at once.
constexpr int kMostLetters = 2'000;

// The doubled braces in the style rules are fmt's way to write single ones. The lone `{}` is
// filled with the `code` parameter read as an integer, so a `code` of 7 prints "Error 7" and no
// other text of the request enters the markup.
HttpReply errorPage(const Value& params) {
    return {.body = fmt::format(R"rml(<rml>
<head>
    <title>Veldrane</title>
    <style>
        body {{ width: 100%; height: 100%; background-color: #1d2230; color: #f2ead8; text-align: center; }}
        h1 {{ display: block; margin: 180px 24px 16px; font-size: 22px; }}
        p {{ display: block; margin: 8px 24px; font-size: 14px; }}
        #retry {{ margin: 24px 100px; padding: 10px; border-radius: 7px; background-color: #38802c; font-size: 14px; }}
    </style>
</head>
<body id="error_page">
    <h1>The game could not start</h1>
    <p>Please try again in a little while.</p>
    <p>Error {}</p>
    <div id="retry" onclick="restartApplication()">Try again</div>
</body>
</rml>
)rml",
                                params["code"].integer()),
            .contentType = "text/xml"};
}

// Deltas are nested by class and then by record key: `{"hero": {"4": {...}}}` sets record 4 of the
// class `hero`. A key whose fields are an empty `Value` has its record removed.
void applyDeltas(Player& player, const Value& deltas) {
    for (const auto& [classKey, records] : deltas.fields()) {
        for (const auto& [key, fields] : records.fields()) {
            if (fields)
                player.set(classKey, key, fields);
            else
                player.remove(classKey, key);
        }
    }
}

// Text that is no JSON gives an empty `Value` instead of an error, so the controls that decode
// their parameters here carry on with an empty value.
Value decoded(const Value& text) {
    return json::decode(text.text()).value_or(Value());
}

// Absent stays `nullopt`, which lets a caller tell a flag that was not mentioned from one that is
// off. Only "true" and "1" count as on; other text, "yes" and "TRUE" included, is off.
std::optional<bool> optionalFlag(const Value& text) {
    return text.isPresent() ? std::optional(text == "true" || text == "1") : std::nullopt;
}

/// "1.2.0", or empty for none.
bool isReleaseVersion(std::string_view version) {
    bool digitBefore = false;
    for (const char c : version) {
        // A dot needs a digit right before it, which refuses ".1" as well as "1..2". `digitBefore`
        // starts false for the sake of the leading dot.
        if (c == '.' && !digitBefore)
            return false;
        if (c != '.' && (c < '0' || c > '9'))
            return false;
        digitBefore = c != '.';
    }
    // A dot at the end leaves `digitBefore` false, so "1.2." fails. Empty text never enters the
    // loop and passes by the first test.
    return version.empty() || digitBefore;
}

// Checks the whole request before the game sees any of it: a bad value throws here, so a refused
// call leaves the kingdom as it was. Parameters that the call does not give stay absent in the
// result.
KingdomControl kingdomControl(const Value& params) {
    KingdomControl control{.botCount = params["bots"].optionalInteger(),
                           .paused = optionalFlag(params["paused"]),
                           .botsActOnPlayers = optionalFlag(params["bots_act_on_players"]),
                           .firstTimeTutorial = optionalFlag(params["tutorial"]),
                           .developerRequests = optionalFlag(params["developer_requests"]),
                           .actNow = params["act"].optionalInteger(),
                           .move = params["move"].optionalText()};
    if (const auto seed = params["seed"].optionalText()) {
        const std::uint64_t number = std::strtoull(seed->c_str(), nullptr, 10);
        // `strtoull` stops quietly at the first odd character and clamps what is too large, so the
        // number is written back and compared with the text. "12x" reads as 12 and "007" as 7, and
        // neither matches what was given.
        if (seed->empty() || std::to_string(number) != *seed)
            throw std::invalid_argument("The seed is no whole number");
        control.seed = number;
    }
    // Both ends are allowed: 0 and 100'000 pass, while -1 and 100'001 are refused. An absent
    // number skips the check.
    if (control.botCount && (*control.botCount < 0 || *control.botCount > kMostBots))
        throw std::invalid_argument("The number of bots is out of range");
    control.releaseVersion = params["release"].optionalText();
    control.releaseUrl = params["release_url"].optionalText();
    if (control.releaseVersion && !isReleaseVersion(*control.releaseVersion))
        throw std::invalid_argument("A release is named by numbers between dots");
    // An empty `release` is accepted without an address. With any other, a missing `release_url`
    // counts as empty text and so fails the prefix test.
    if (control.releaseVersion && !control.releaseVersion->empty() &&
        !control.releaseUrl.value_or("").starts_with("https://"))
        throw std::invalid_argument("A release needs the store's https address");
    return control;
}

// Adds to its own copy of the rules and hands that back, so that the game can be given the
// finished set in the constructor's initialiser list.
Rules withServices(Rules rules, ChatServer& chat, const TestStore& store) {
    addChatRules(rules, chat);
    addPurchaseRules(rules, store);
    return rules;
}

} // namespace

// Members are built in the order in which the class declares them, and later ones lean on earlier
// ones: the server takes the certificate, the control access takes the server's control port, and
// the game takes the chat, the store and an address whose port `_url` asks of the server. Moving a
// declaration in the class can break this.
Sandbox::Sandbox(const Options& options)
    : _certificate(Certificate::Ensure(options.stateFolder)),
      _server(_certificate, options.port, options.tlsPort, options.peerPatience),
      _controlAccess(options.stateFolder, _server.portNumber(Port::Control)), _content(options.contentFolder),
      _chat(options.stateFolder, options.chatModulesFolder, options.chatPort, options.chatStreamPort),
      _store(options.stateFolder, _content),
      _game(options.stateFolder, _content, withServices(allRules(), _chat, _store),
            _url("wss", Port::Secure, kRealTimePath)) {
    // Set in the body because `_mutations` is declared after `_game` and does not exist yet while
    // the game is being built.
    _game.filterPushes([this](std::string text) { return _mutations.push(std::move(text)); });
    if (options.developerRequests)
        _game.controlKingdom({.developerRequests = true});
    // Read once, at the start. When a parent ends, the system gives the process another one, so a
    // later `getppid()` that differs from this number means that the starter has gone.
    if (options.endsWithParent)
        _parent = getppid();
}

void Sandbox::tick() {
    _game.tick();
    _endWhenLeftAlone();
}

void Sandbox::_endWhenLeftAlone() {
    // A client that restarts within the game drops its channel for a moment; this outlasts that.
    constexpr int kTicksAlone = 20;
    // Each of the three sets the count back: no parent to follow, a parent that still runs, or a
    // client at play. The lone ticks must therefore come in an unbroken row; after 19 of them, one
    // tick with a client starts the count anew.
    if (!_parent || getppid() == *_parent || _game.isPlayedOn()) {
        _ticksAlone = 0;
        return;
    }
    // The count rises before it is compared, so the 19th lone tick still returns and the 20th
    // stops the server.
    if (++_ticksAlone < kTicksAlone)
        return;
    log::info("The sandbox ends: the process that started it has gone, and no client plays on it");
    _server.stop();
}

// Ports are asked of the server, through `_url`, and not taken from the options. The metrics
// service's keys are set last, over the ones listed here.
Value Sandbox::clientConfiguration() const {
    Value configuration = {{"server", _url("http", Port::Plain, kGamePath)},
                           {"ssl_server", _url("https", Port::Secure, kGamePath)},
                           {"error_server", _url("https", Port::Secure, kErrorPagePath)},
                           {"trusted_certificate", _certificate.certificatePath},
                           // Loopback works on a machine that has no network.
                           {"spoof_network_type", "wifi"},
                           {"sandbox_control", _url("http", Port::Control, "/")},
                           {"chat_server", _chat.url()},
                           {"chat_stream_port", _chat.streamPort()},
                           {"test_store", _url("https", Port::Secure, TestStore::kPath.data())}};
    // A development client joins the remote control once `enable_kavrin_remote_controller` is also set.
    for (const auto& [key, value] :
         _metrics.remoteControlConfiguration(_url("wss", Port::Secure, kMetricsPath)).fields())
        configuration.set(key, value);
    return configuration;
}

HttpReply Sandbox::serve(const HttpCall& call) {
    try {
        // Control calls leave before the log and the faults, so a test's own calls do not show in
        // `/requests`, and a fault set by `/fail` cannot stand in the way of `/reset`.
        if (call.port == Port::Control) {
            if (std::optional<HttpReply> refusal = _controlAccess.refusal(call))
                return std::move(*refusal);
            return {.body = json::encode(_control(call.path, call.params))};
        }

        // This name is what the log, the faults, the mutations and the amendments go by.
        // `_controller=asset` with `_action=splash` gives "asset/splash"; a request off the game
        // path keeps its path as its name.
        const std::string name = call.path == kGamePath
                                     ? call.params["_controller"].text() + "/" + call.params["_action"].text()
                                     : call.path;
        // Logged before the faults act, so a request that is made to fail still shows as having
        // arrived.
        _requestLog.push_back(name);
        if (_requestLog.size() > kRequestLogLength)
            _requestLog.pop_front();
        // The routing is handed over uncalled, which leaves it to `_faults` whether and when it
        // runs.
        return _faults.apply(name, [&] { return _route(call, name); });
    } catch (const std::exception& error) {
        // Refused control commands end here too: the texts of the `invalid_argument` errors thrown
        // in this file reach the caller as the body of a 500 answer.
        log::error("%s failed: %s", call.path, error.what());
        return {.status = 500, .body = error.what(), .contentType = "text/plain"};
    }
}

// A null handler means that the path has no socket. Neither the request log nor the faults see
// these calls.
Site::MessageHandler Sandbox::openSocket(const HttpCall& call) {
    if (call.path == kRealTimePath)
        return _game.openSocket();
    return call.path == kMetricsPath ? _metrics.openSocket() : nullptr;
}

HttpReply Sandbox::_route(const HttpCall& call, const std::string& name) {
    // The prefix goes together with its closing slash: "/content/a/b.png" asks the content for
    // "a/b.png".
    if (call.path.starts_with(kContentPath))
        return _content.serve(call.path.substr(std::string_view(kContentPath).size()));
    if (call.path == kErrorPagePath)
        return errorPage(call.params);
    if (call.path.starts_with(TestStore::kPath))
        return _store.serve(call);
    if (call.path != kGamePath)
        return {.status = 404};

    // An empty `Value` means that this is no start-up call, and the game answers it. The two kinds
    // part here: mutations spoil only the game's own answers, and amendments are laid only over
    // start-up answers.
    Value answer = _startUpAnswer(name, call.params);
    if (!answer)
        return {.body = _mutations.answer(name, json::encode(_game.call(name, call.params)))};
    // An amended field replaces the one of the same name, and the remaining fields stay. The
    // amendment is kept for the next answers as well, until `/amend` sets that action again or
    // `/reset` drops it.
    for (const auto& [field, value] : _amendments[name].fields())
        answer.set(field, value);
    return {.body = json::encode(answer)};
}

Value Sandbox::_startUpAnswer(const std::string& action, const Value& params) {
    if (action == "asset/manifest")
        return _content.manifestConfiguration(_url("https", Port::Secure, kContentPath));
    if (action == "asset/splash")
        return {{"splash", Value::list()}};
    // An empty map is meant as an answer, unlike the `{}` further down, which is an empty `Value`
    // and tells `_route` to pass the call on to the game.
    if (action == "login/deeplink_data_update")
        return Value::map();
    if (action != "game_session/start" && action != "automation_session/start")
        return {};

    const bool game = action == "game_session/start";
    // An automation session takes neither token nor credential from its parameters. A
    // `credential_json` that does not parse counts as no credential too.
    const Value credential = game ? json::decode(params["credential_json"].text()).value_or(Value()) : Value();
    Value answer = _game.startSession(game ? params["token"].text() : "", credential["token"_k].text());
    answer.set("kavrin_metrics", _metrics.configuration(_url("wss", Port::Secure, kMetricsPath)));
    return answer;
}

// The first commands return an answer of their own. Those in the chain below fall through to the
// last line, which reports the game's time as it stands once they have run.
Value Sandbox::_control(const std::string& command, const Value& params) {
    if (command == "/requests")
        return Value::listOf(_requestLog);
    if (command == "/metrics")
        return _metrics.history();
    if (command == "/remote_control")
        return _metrics.controllerCredentials(_url("wss", Port::Secure, kMetricsPath));
    if (command == "/kingdom")
        return _game.controlKingdom(kingdomControl(params));
    if (command == "/player")
        return _game.savedPlayer(params["user_id"].integer());
    if (command == "/chat_rooms")
        return _chat.rooms();
    if (command == "/chat_account") {
        const int id = params["user_id"].integer();
        // The flag is part of the account's name, and the credential is derived from that name, so
        // both calls below must be given the same one.
        const bool bot = id >= GameServer::kFirstBotId;
        return {{"jid", _chat.jidOf(id, bot)},
                {"credential", _chat.credentialOf(id, bot)},
                {"domain", _chat.domain()},
                {"stream_port", _chat.streamPort()}};
    }

    if (command == "/clock") {
        // Handled before `advance`, so a single call can hold the clock and then move it by hand.
        if (const std::optional<bool> hold = optionalFlag(params["hold"]))
            _game.holdClock(*hold);
        // A call with `hold` alone does not advance the clock; one that names neither parameter
        // does go to `advanceClock`.
        if (params["advance"].isPresent() || !params["hold"].isPresent())
            _game.advanceClock(params["advance"].number());
    } else if (command == "/die") {
        _game.dieAtWrite(params["at_write"].integer());
    } else if (command == "/chat") {
        // Only the exact text "true" stops the chat server. Anything else starts it, which does
        // nothing while it runs.
        if (params["stop"] == "true")
            _chat.kill();
        else
            _chat.start();
    } else if (command == "/refuse") {
        _server.setRefusing(params["on"] == "true");
    } else if (command == "/fail") {
        _faults.add(params);
    } else if (command == "/mutate") {
        _mutations.start(params);
    } else if (command == "/amend") {
        // Replaces whatever was held for that action; fields of an earlier `/amend` are not merged
        // in.
        _amendments.set(params["action"].text(), decoded(params["fields"]));
    } else if (command == "/reset") {
        // Takes back what was laid over the serving. The kingdom's records, its clock and the chat
        // server are not touched, so a test that changed those has to restore them itself.
        _server.setRefusing(false);
        _faults.clear();
        _mutations.clear();
        _amendments = {};
        _requestLog.clear();
    } else if (command == "/records") {
        const int userId = params["user_id"].integer();
        _game.change(userId, [&](Call& call) { applyDeltas(call.player, decoded(params["deltas"])); });
        // What the new records make due shows at once, as the kingdom's own timers would show it, and not only once
        // the player's client next calls or holds its channel open: a shield that they end or raise, say, is shown
        // on the map to the other players while the player is away.
        _game.finishDue(userId);
    } else if (command == "/announce") {
        // Goes to every player in the kingdom, as the game's announcements do.
        const int from = params["user_id"].integer(GameServer::kFirstBotId);
        _game.change(from, [&](Call& call) {
            call.kingdom.publish("kingdom", params["name"].text("EVENT_GAMEEVENT_ANNOUNCEMENT"),
                                 decoded(params["payload"]));
        });
    } else if (command == "/letters") {
        // A pile of letters from one player to another, delivered as that player's own letters go, in one commit.
        const int count = params["count"].integer();
        // Checked before the game is touched, so a refused count delivers nothing: 0 and 2001
        // throw, 1 and 2000 pass.
        if (count < 1 || count > kMostLetters)
            throw std::invalid_argument("The number of letters is out of range");
        const int to = params["to"].integer();
        const std::string subject = params["subject"].text("Letter");
        const std::string body = params["body"].text();
        _game.change(params["user_id"].integer(), [&](Call& call) {
            for (int letter = 1; letter <= count; ++letter)
                sendLetter(call, to, fmt::format("{} {}", subject, letter), body);
        });
    } else if (command == "/tile") {
        // Lays fields over one tile of the map and tells those who watch it, as the kingdom's own changes do.
        const WorldLayout::Place place{params["province_id"].integer(), params["chunk_id"].integer(),
                                       params["tile_id"].integer()};
        _game.change(GameServer::kFirstBotId, [&](Call& call) {
            const std::string key = WorldLayout::tileKey(place);
            // Keeps a mistyped place from creating a record: fields are set only on a tile that
            // the kingdom already has, and watchers are told after that, from the changed kingdom.
            if (!call.kingdom.record("tile", key).isPresent())
                throw std::invalid_argument("No such tile");
            call.kingdom.set("tile", key, decoded(params["fields"]));
            publishTile(call.kingdom, place, call.now);
        });
    } else if (command == "/event") {
        _game.change(params["user_id"].integer(),
                     [&](Call& call) { call.player.pushEvent(params["name"].text(), decoded(params["payload"])); });
    } else {
        // An unknown name is an error, so that a misspelt control does not pass for one that
        // worked.
        throw std::invalid_argument("No such control");
    }
    return {{"time", _game.now()}};
}

std::string Sandbox::_url(const char* scheme, Port port, const char* path) const {
    return fmt::format("{}://127.0.0.1:{}{}", scheme, _server.portNumber(port), path);
}

} // namespace veldrane::sandbox
