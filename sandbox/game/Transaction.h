#pragma once

#include "sandbox/game/Kingdom.h"
#include "sandbox/game/Store.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane::sandbox {

class GameServer;
class Session;

/// The kingdom as one transaction sees it. Players are read into memory when first named and stay there; shared
/// records are read from the store when first named and kept for the rest of the transaction, so that a rule may
/// change them in place as it does its player's records. `save` writes whatever changed, `deliver` tells the sessions
/// after the commit, and `undo` takes everything back.
class Transaction final : public Kingdom {
public:
    explicit Transaction(GameServer& server) : _server(server) {}

    Player* player(int userId) override;
    void dueWorkChanged(int userId) override;
    std::vector<int> playerIds() const override;
    std::vector<int> clientIds() const override;
    bool isBot(int userId) const override;

    Value record(Key classKey, Key recordKey) override;
    std::vector<Value> records(Key classKey, std::string_view keyPrefix = {}) override;
    std::vector<Value> firstRecords(Key classKey, std::string_view keyPrefix, std::size_t count) override;
    Value set(Key classKey, Key recordKey, const Value& fields) override;
    void remove(Key classKey, Key recordKey) override;

    void publish(const std::string& topic, const std::string& name, const Value& payload = {}) override;
    void watch(int userId, const std::string& topic, bool on) override;

    Dice& dice(std::string_view purpose) override;
    const KingdomSettings& settings() const override;

    /// A player made within this transaction, and forgotten again should it be taken back.
    Player& addPlayer(int id, bool isBot, const Value& notes);
    /// Drops every shared record, bot and die, for a kingdom made anew.
    void clearKingdom();

    void save();
    /// Posts each player's messages to its session, and the published events to those who watch them. Returns the
    /// sessions that have something new.
    std::set<int> deliver();
    void undo();

private:
    struct Shared {
        Value saved;
        Value live;
    };
    /// What a player's save found changed, which its delivery sends.
    struct Changes {
        std::vector<StoredRecord> records;
        bool notes = false;
    };
    struct Publication {
        std::string topic;
        std::string name;
        Value payload;
    };

    Shared& _shared(const std::string& classKey, const std::string& key);

    GameServer& _server;
    std::map<int, Player*> _touched;
    std::set<int> _added;
    std::set<int> _dueWorkChanged;
    std::map<int, Changes> _changes;
    std::map<std::pair<std::string, std::string>, Shared> _records;
    std::vector<Publication> _publications;
    std::vector<std::tuple<int, std::string, bool>> _watchChanges;
    std::map<std::string, Dice, std::less<>> _dice;
    std::map<std::string, std::uint64_t, std::less<>> _savedDice;
};

} // namespace veldrane::sandbox
