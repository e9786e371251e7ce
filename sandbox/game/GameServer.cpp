#include "sandbox/game/GameServer.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <chrono>

namespace veldrane::sandbox {
namespace {

namespace files = platform::files;

/// A new credential token for the player; only its digest is kept.
std::string issueCredential(Player& player) {
    const std::string token = platform::makeUuid();
    Value digests = player.notes()["credential_digests"];
    if (!digests.isTable())
        player.notes().set("credential_digests", digests = Value::list());
    digests.push(platform::sha256Hex(token));
    return token;
}

bool issuedCredential(const Player& player) {
    return player.notes()["credential_digests"].size() > 0;
}

Value errorOutcome(const std::string& error, const std::string& reason = {}) {
    return {{"type", "error"}, {"content", {{"error", error}, {"reason", reason.empty() ? Value() : Value(reason)}}}};
}

} // namespace

GameServer::GameServer(std::string stateFolder, ContentServer& content, Rules rules, std::string realTimeUrl)
    : _stateFolder(std::move(stateFolder)), _content(content), _rules(std::move(rules)),
      _realTimeUrl(std::move(realTimeUrl)) {
    _rules.actions["login/login"] = [this](Call& call) { return _login(call); };
    _rules.actions["account/create_linked_account"] = [this](Call& call) { return _createLinkedAccount(call); };
    _rules.actions["account/login_linked_account"] = [this](Call& call) { return _loginLinkedAccount(call); };
    _clockOffset = parseNumber(files::read(_stateFolder + "/clock_offset").value_or("")).value_or(0);

    files::createDirectory(_stateFolder + "/players");
    for (const std::string& name : files::list(_stateFolder + "/players")) {
        const int id = Value(name.substr(0, name.find('.'))).integer();
        _lastId = std::max(_lastId, id);
        if (id > 0 && name == std::to_string(id) + ".json")
            _loadPlayer(id);
    }
}

Value GameServer::startSession(const std::string& token, const std::string& credentialToken) {
    const Value digest = platform::sha256Hex(token);
    Account* account = credentialToken.empty() ? nullptr : _findByCredential(credentialToken);
    const bool byCredential = account != nullptr;
    for (auto& [id, known] : _accounts)
        if (!byCredential && known.player.notes()["token_digest"] == digest)
            account = &known;
    const bool tokenKnown = std::ranges::any_of(
        _accounts, [&](const auto& known) { return known.second.player.notes()["token_digest"] == digest; });
    const std::string validToken = tokenKnown ? token : platform::makeUuid();
    if (!account)
        account = &_createAccount(validToken);

    if (account->session)
        account->session->end();
    // Through a level of indirection, so that a filter set later reaches the session too.
    account->session.emplace([this](std::string text) { return _pushFilter ? _pushFilter(std::move(text)) : text; });
    account->player.beginSession();
    return {{"token", validToken}, {"session", {{"key", account->session->key()}, {"user_id", account->player.id()}}}};
}

Value GameServer::call(const std::string& action, const Value& params) {
    Account* account = _findBySession(params["_session"]);
    Value outcome;
    try {
        outcome = {{"type", "response"}, {"content", {{"data", _perform(action, params, account)}}}};
    } catch (const Refusal& refusal) {
        outcome = errorOutcome(refusal.what(), refusal.reason);
    } catch (const std::exception& error) {
        log::error("%s failed: %s", action, error.what());
        outcome = errorOutcome(kRequestFailed);
    }
    Value(outcome["content"]).set("time", now());

    Value messages = Value::list({outcome});
    if (account) {
        account->session->acknowledge(params["_ack"].integer64());
        for (const Value& message : account->session->unacknowledged())
            messages.push(message);
    }
    return messages;
}

Site::MessageHandler GameServer::openSocket() {
    return [this](const std::shared_ptr<Peer>& peer, const std::string& text) {
        const Value hello = json::decode(text).value_or(Value()).at(0);
        if (hello["type"] != "hello")
            return;
        Account* account = _findBySession(hello["content"]["session"]);
        if (!account)
            return Session::TurnAway(*peer);
        account->session->acknowledge(hello["content"]["ack"].integer64());
        account->session->connect(peer);
    };
}

void GameServer::tick() {
    for (auto& [id, account] : _accounts) {
        if (!account.session || !account.session->isConnected())
            continue;
        protect([&] {
            if (_runSteps(account, _rules.onTick))
                account.session->push();
        });
    }
}

double GameServer::now() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + _clockOffset;
}

void GameServer::advanceClock(double seconds) {
    if (const auto saved = files::write(_stateFolder + "/clock_offset", numberToText(_clockOffset + seconds)); !saved)
        throw std::runtime_error(saved.error);
    _clockOffset += seconds;
    tick();
}

void GameServer::change(int userId, const Rules::Step& step) {
    require(_accounts.contains(userId), "No such player");
    Account& account = _accounts.at(userId);
    if (_transact(account, {}, step))
        account.session->push();
}

void GameServer::_loadPlayer(int id) {
    try {
        _accounts.emplace(id, Account{Player(id, _playerPath(id))});
    } catch (const std::exception& error) {
        // The others play on. The file is kept for whoever wants to look at it, out of the way of a new player.
        const std::string brokenPath = _playerPath(id) + ".broken";
        log::error("Set player %d aside as %s: %s", id, brokenPath, error.what());
        if (const auto moved = files::move(_playerPath(id), brokenPath); !moved)
            throw std::runtime_error(moved.error);
    }
}

GameServer::Account& GameServer::_createAccount(const std::string& token) {
    const int id = ++_lastId;
    Account account{Player(id, _playerPath(id))};
    account.player.notes().set("token_digest", platform::sha256Hex(token));
    _runSteps(account, _rules.onNewPlayer);
    return _accounts.emplace(id, std::move(account)).first->second;
}

GameServer::Account* GameServer::_findByCredential(const std::string& credentialToken) {
    const Value digest = platform::sha256Hex(credentialToken);
    for (auto& [id, account] : _accounts)
        for (const Value& known : account.player.notes()["credential_digests"].items())
            if (known == digest)
                return &account;
    return nullptr;
}

Value GameServer::_createLinkedAccount(Call& call) {
    require(issuedCredential(call.player), "account_not_registered");
    require(call.player.notes()["linked"].empty(), "account_already_linked");
    const Value email = call.player.notes()["email"];
    const int firstId = call.player.id();
    Account& second = _createAccount(platform::makeUuid());
    std::string token;
    _transact(second, {}, [&](Call& inSecond) {
        inSecond.player.set("user", std::to_string(inSecond.player.id()),
                            {{"account_tier", 2}, {"portal_access", true}});
        inSecond.player.notes().set("email", deepCopy(email));
        inSecond.player.notes().set("linked", Value::list({firstId}));
        token = issueCredential(inSecond.player);
    });
    Value linked = call.player.notes()["linked"];
    if (!linked.isTable())
        call.player.notes().set("linked", linked = Value::list());
    linked.push(second.player.id());
    return token;
}

Value GameServer::_loginLinkedAccount(Call& call) {
    const Value linked = call.player.notes()["linked"];
    require(linked.size() > 0, "account_not_linked");
    const int otherId = linked.at(0).integer();
    require(_accounts.contains(otherId), "account_not_linked");
    std::string token;
    _transact(_accounts.at(otherId), {}, [&](Call& inOther) { token = issueCredential(inOther.player); });
    return token;
}

GameServer::Account* GameServer::_findBySession(const Value& key) {
    for (auto& [id, account] : _accounts)
        if (account.session && key == account.session->key())
            return &account;
    return nullptr;
}

Value GameServer::_perform(const std::string& action, const Value& params, Account* account) {
    if (const auto open = _rules.openActions.find(action); open != _rules.openActions.end())
        return open->second(params);
    if (!account)
        throw Refusal(params["_session"] ? "Unknown session" : "Missing _session param", "session");
    const auto rule = _rules.actions.find(action);
    if (rule == _rules.actions.end()) {
        log::warning("No rule for %s", action);
        throw Refusal("The sandbox has no rule for " + action);
    }

    // What is due is done first. Should a record that the rules cannot read stop that, the call still goes ahead.
    try {
        _runSteps(*account, _rules.onTick);
    } catch (const std::exception& error) {
        log::error("The work due for player %d failed: %s", account->player.id(), error.what());
    }
    Value data;
    _transact(*account, params, [&](Call& call) { data = rule->second(call); });
    return data;
}

Value GameServer::_login(Call& call) const {
    Value answer{{"user_id", call.player.id()}, {"environment", "dev"}, {"realtime_url", _realTimeUrl}};
    for (const auto& addFields : _rules.onLogin)
        addFields(call, answer);
    return answer;
}

bool GameServer::_transact(Account& account, const Value& params, FunctionRef<void(Call&)> step) {
    std::vector<Value> messages;
    try {
        Call call{account.player, _content, now(), params};
        step(call);
        messages = account.player.commit();
    } catch (...) {
        account.player.rollBack();
        throw;
    }
    if (!account.session)
        return false;
    for (const Value& message : messages)
        account.session->post(message);
    return !messages.empty();
}

bool GameServer::_runSteps(Account& account, const std::vector<Rules::Step>& steps) {
    return _transact(account, {}, [&](Call& call) {
        for (const Rules::Step& step : steps)
            step(call);
    });
}

std::string GameServer::_playerPath(int id) const {
    return _stateFolder + "/players/" + std::to_string(id) + ".json";
}

} // namespace veldrane::sandbox
