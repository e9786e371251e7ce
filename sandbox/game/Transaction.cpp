/*
 * Gathers what is changed in players, shared records, dice and watches, so that it is either
 * written and sent or taken back. Players are reached through the server and noted in `_touched`;
 * shared records and dice are loaded on first use and kept beside their saved state. `save` writes
 * the differences to the store and `deliver` then settles the players and posts messages to
 * sessions, while `undo` restores the players in memory. `deliver` depends on the `_changes` that
 * `save` leaves.
 */
#include "sandbox/game/Transaction.h"

#include "base/Json.h"
#include "sandbox/game/GameServer.h"

#include <algorithm>

namespace veldrane::sandbox {
namespace {

// Called once for each session that is told, as `Session::post` writes that session's own `seq`
// into the message it is given.
Value eventMessage(const std::string& name, const Value& payload) {
    return {{"type", "event"}, {"content", {{"name", name}, {"data", deepCopy(payload)}}}};
}

} // namespace

Player* Transaction::player(int userId) {
    Player* found = _server._player(userId);
    if (found)
        _touched.emplace(userId, found);
    return found;
}

void Transaction::dueWorkChanged(int userId) {
    if (player(userId))
        _dueWorkChanged.insert(userId);
}

std::vector<int> Transaction::playerIds() const {
    return _server._store.playerIds();
}

std::vector<int> Transaction::clientIds() const {
    return _server._store.playerIds(false);
}

bool Transaction::isBot(int userId) const {
    if (const auto loaded = _server._players.find(userId); loaded != _server._players.end())
        return loaded->second->isBot();
    return _server._store.isBot(userId);
}

Transaction::Shared& Transaction::_shared(const std::string& classKey, const std::string& key) {
    const auto [entry, isNew] = _records.try_emplace({classKey, key});
    if (isNew) {
        entry->second.saved = _server._store.sharedRecord(classKey, key);
        // `live` is a deep copy, so that changes to it leave `saved` as it was; `save` compares
        // the two to find what to write.
        entry->second.live = deepCopy(entry->second.saved);
    }
    return entry->second;
}

Value Transaction::record(Key classKey, Key recordKey) {
    return _shared(std::string(classKey.text()), std::string(recordKey.text())).live;
}

std::vector<Value> Transaction::records(Key classKey, std::string_view keyPrefix) {
    const std::string ofClass(classKey.text());
    std::map<std::string, Value> found;
    for (StoredRecord& stored : _server._store.sharedRecords(ofClass, std::string(keyPrefix))) {
        // An entry that is already held keeps its `live` state: the store's row must not overwrite
        // a change or bring back a removed record.
        const auto [entry, isNew] = _records.try_emplace({ofClass, stored.key});
        if (isNew)
            entry->second = {.saved = stored.fields, .live = deepCopy(stored.fields)};
    }
    // What this transaction has made, changed or removed counts over what the store has.
    for (auto entry = _records.lower_bound({ofClass, std::string(keyPrefix)});
         entry != _records.end() && entry->first.first == ofClass && entry->first.second.starts_with(keyPrefix);
         ++entry)
        if (entry->second.live.isTable())
            found.emplace(entry->first.second, entry->second.live);
    std::vector<Value> records;
    for (auto& [key, record] : found)
        records.push_back(record);
    return records;
}

std::vector<Value> Transaction::firstRecords(Key classKey, std::string_view keyPrefix, std::size_t count) {
    const std::string ofClass(classKey.text());
    const auto inTransaction = [&](auto&& each) {
        for (auto entry = _records.lower_bound({ofClass, std::string(keyPrefix)});
             entry != _records.end() && entry->first.first == ofClass && entry->first.second.starts_with(keyPrefix);
             ++entry)
            each(entry->second);
    };
    // Each record that this transaction holds may hide one of the store's first rows, so that many more are read.
    std::size_t held = 0;
    inTransaction([&](const Shared&) { ++held; });
    // With a count of 2 and the store's "a" removed in this transaction, `held` is 1 and three
    // rows are read: "a" is skipped, and "b" and "c" are answered. Two rows would have left only
    // "b".
    for (StoredRecord& stored : _server._store.sharedRecords(ofClass, std::string(keyPrefix), count + held)) {
        const auto [entry, isNew] = _records.try_emplace({ofClass, stored.key});
        if (isNew)
            entry->second = {.saved = stored.fields, .live = deepCopy(stored.fields)};
    }
    std::vector<Value> first;
    inTransaction([&](const Shared& shared) {
        if (first.size() < count && shared.live.isTable())
            first.push_back(shared.live);
    });
    return first;
}

Value Transaction::set(Key classKey, Key recordKey, const Value& fields) {
    Shared& shared = _shared(std::string(classKey.text()), std::string(recordKey.text()));
    if (!shared.live.isTable())
        shared.live = Value::map();
    // Fields that are not named keep their values, so this changes a record rather than replacing
    // it. After `remove`, `live` is no table and the record starts again from an empty map.
    for (const auto& [name, value] : fields.fields())
        shared.live.set(name, value ? deepCopy(value) : Value());
    return shared.live;
}

void Transaction::remove(Key classKey, Key recordKey) {
    // The entry stays, with `live` absent: it hides the store's row from `records` and has `save`
    // delete it.
    _shared(std::string(classKey.text()), std::string(recordKey.text())).live = {};
}

void Transaction::publish(const std::string& topic, const std::string& name, const Value& payload) {
    _publications.push_back({topic, name, deepCopy(payload)});
}

void Transaction::watch(int userId, const std::string& topic, bool on) {
    _watchChanges.emplace_back(userId, topic, on);
}

Dice& Transaction::dice(std::string_view purpose) {
    if (const auto known = _dice.find(purpose); known != _dice.end())
        return known->second;
    const std::string name(purpose);
    const auto saved = _server._store.diceState(name);
    Dice dice = saved ? Dice(*saved) : Dice(_server._settings.seed).fork(name);
    // A die that was never saved is written when first used, so that its state is saved even if it comes out of a
    // fork equal to its seed.
    _savedDice.emplace(name, saved ? *saved : ~dice.state());
    return _dice.emplace(name, dice).first->second;
}

const KingdomSettings& Transaction::settings() const {
    return _server._settings;
}

Player& Transaction::addPlayer(int id, bool isBot, const Value& notes) {
    // The store comes first: it throws on an id that is taken, before `_players` would lose the
    // player who has it. `savePlayerNotes` also needs this row, since its UPDATE changes nothing
    // without one.
    _server._store.addPlayer(id, isBot);
    auto player =
        std::make_unique<Player>(id, SavedPlayer{.records = Value::map(), .notes = Value::map(), .isBot = isBot});
    for (const auto& [name, value] : notes.fields())
        player->notes().set(name, deepCopy(value));
    Player& added = *(_server._players[id] = std::move(player));
    _added.insert(id);
    _touched.emplace(id, &added);
    return added;
}

void Transaction::clearKingdom() {
    _server._store.removeSharedRecords();
    _server._store.removeDice();
    _server._store.removeBotActs();
    // Held copies must go too, or reads would still find the old records and dice, and `save`
    // could write them back.
    _records.clear();
    _dice.clear();
    _savedDice.clear();
}

void Transaction::save() {
    for (const auto& [id, player] : _touched) {
        // Kept for `deliver`, which commits exactly what was written here.
        Changes& changes = _changes[id] = {player->changedRecords(), player->notesChanged()};
        _server._store.savePlayerRecords(id, changes.records);
        if (changes.notes)
            _server._store.savePlayerNotes(id, player->notes());
        if (!changes.records.empty() || _added.contains(id) || _dueWorkChanged.contains(id))
            _server._fileDueWork(*this, *player);
    }
    for (const auto& [where, shared] : _records)
        if (!deepEqual(shared.saved, shared.live))
            _server._store.saveSharedRecord({where.first, where.second, shared.live});
    for (const auto& [purpose, dice] : _dice)
        if (_savedDice.at(purpose) != dice.state())
            _server._store.saveDiceState(purpose, dice.state());
}

std::set<int> Transaction::deliver() {
    std::set<int> told;
    for (const auto& [id, player] : _touched) {
        const Changes& changes = _changes.at(id);
        // Each touched player is committed, with or without a session; only the posting depends on
        // one. `post` just queues, so the returned ids are those whose sessions have something new
        // to push.
        std::vector<Value> messages = player->commit(changes.records, changes.notes);
        const auto session = _server._sessions.find(id);
        if (session == _server._sessions.end() || messages.empty())
            continue;
        for (Value& message : messages)
            session->second.post(std::move(message));
        told.insert(id);
    }
    // Watches change before the publications go out, so a player who starts watching in this
    // transaction gets its events and one who stops does not.
    for (const auto& [id, topic, on] : _watchChanges) {
        if (!_server._sessions.contains(id))
            continue;
        if (on)
            _server._watches[id].insert(topic);
        else
            _server._watches[id].erase(topic);
    }
    for (const Publication& publication : _publications) {
        for (auto& [id, session] : _server._sessions) {
            if (!_server._watches[id].contains(publication.topic))
                continue;
            session.post(eventMessage(publication.name, publication.payload));
            told.insert(id);
        }
    }
    return told;
}

void Transaction::undo() {
    for (const auto& [id, player] : _touched)
        if (!_added.contains(id))
            player->rollBack();
    // The added players are destroyed here, after the loop above has gone through `_touched`;
    // references from `addPlayer` end with them. Their rows in the store are not touched, as
    // `Store::rollBack` takes those back.
    for (const int id : _added)
        _server._players.erase(id);
    _touched.clear();
    _added.clear();
    _dueWorkChanged.clear();
    _changes.clear();
}

} // namespace veldrane::sandbox
