#pragma once

#include "base/FunctionRef.h"
#include "sandbox/game/Rules.h"
#include "sandbox/game/Session.h"

namespace veldrane::sandbox {

/// Keeps the players, their sessions and the clock, and runs the rules on them. All but the sessions is saved.
class GameServer {
public:
    GameServer(std::string stateFolder, ContentServer& content, Rules rules, std::string realTimeUrl);

    /// Answers with the token and the session. A credential that names a player wins over the token; a token that names
    /// no player gets a new one.
    Value startSession(const std::string& token, const std::string& credentialToken = {});
    /// Answers a game call with its list of messages.
    Value call(const std::string& action, const Value& params);
    Site::MessageHandler openSocket();
    void tick();

    double now() const;
    void advanceClock(double seconds);
    /// Runs a step from outside any call and pushes what it changes. Throws what the step throws.
    void change(int userId, const Rules::Step& step);
    /// Passes what sessions push through this from now on; empty for none.
    void filterPushes(Session::Filter filter) { _pushFilter = std::move(filter); }

private:
    struct Account {
        Player player;
        std::optional<Session> session;
    };

    /// A file that is no saved player is set aside, and the sandbox goes on without it.
    void _loadPlayer(int id);
    Account& _createAccount(const std::string& token);
    Account* _findByCredential(const std::string& credentialToken);
    /// The player's linked second account, made on first use. Answers a new credential token for it.
    Value _createLinkedAccount(Call& call);
    Value _loginLinkedAccount(Call& call);
    Account* _findBySession(const Value& key);
    Value _perform(const std::string& action, const Value& params, Account* account);
    Value _login(Call& call) const;
    /// Commits what the step does and posts its messages, or takes all of it back. Returns whether it posted any.
    bool _transact(Account& account, const Value& params, FunctionRef<void(Call&)> step);
    bool _runSteps(Account& account, const std::vector<Rules::Step>& steps);
    std::string _playerPath(int id) const;

    std::string _stateFolder;
    ContentServer& _content;
    Rules _rules;
    std::string _realTimeUrl;
    std::map<int, Account> _accounts;
    /// The highest id given so far, also to a player set aside, so that no id is given twice.
    int _lastId = 0;
    double _clockOffset = 0;
    Session::Filter _pushFilter;
};

} // namespace veldrane::sandbox
