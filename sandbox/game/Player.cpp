#include "sandbox/game/Player.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/storage/Files.h"

#include <map>
#include <stdexcept>
#include <string_view>

namespace veldrane::sandbox {
namespace {

/// The map under a key, made when it is missing or holds something else.
Value branch(Value parent, Key key) {
    if (!json::isObject(parent[key]))
        parent.set(key, Value::map());
    return parent[key];
}

/// Leaves out what no rule could read or send: a class that is no map of records, and a record that is no map of
/// fields. The rest of the player stays as it was saved.
void dropUnusableRecords(const Value& records, const std::string& path) {
    for (const auto& [classKey, ofClass] : records.fields()) {
        if (!json::isObject(ofClass)) {
            log::warning("%s: left out the class %s, which is no map of records", path, classKey);
            Value(records).set(classKey, {});
            continue;
        }
        for (const auto& [key, record] : ofClass.fields()) {
            if (!json::isObject(record)) {
                log::warning("%s: left out the record %s %s, which is no map of fields", path, classKey, key);
                Value(ofClass).set(key, {});
            }
        }
    }
}

Value changedFields(const Value& before, const Value& after) {
    Value changed;
    const FieldRange afterFields = after.fields();
    for (auto field = afterFields.begin(); field != afterFields.end(); ++field)
        if (!deepEqual(before[field.key()], field.value()))
            changed.set(field.key(), field.value());
    const FieldRange beforeFields = before.fields();
    for (auto field = beforeFields.begin(); field != beforeFields.end(); ++field)
        if (after[field.key()].isAbsent())
            changed.set(field.key(), false);
    return changed;
}

Value message(const std::string& type, const Value& content) {
    return {{"type", type}, {"content", deepCopy(content)}};
}

} // namespace

Player::Player(int id, const SavedPlayer& saved) : _id(id), _isBot(saved.isBot) {
    _committed = {{"records", saved.records}, {"notes", saved.notes}};
    rollBack();
}

SavedPlayer Player::ReadFile(const std::string& path) {
    const Value saved = json::decode(platform::files::read(path).value_or("")).value_or(Value());
    if (!json::isObject(saved["records"]) || !json::isObject(saved["notes"]))
        throw std::runtime_error(path + " is not a saved player");
    dropUnusableRecords(saved["records"], path);
    return {.records = saved["records"], .notes = saved["notes"]};
}

Value Player::set(Key classKey, Key recordKey, const Value& fields) {
    Value record = branch(branch(_state["records"], classKey), recordKey);
    for (const auto& [name, value] : fields.fields())
        record.set(name, value ? deepCopy(value) : Value());
    return record;
}

void Player::remove(Key classKey, Key recordKey) {
    if (Value ofClass = records(classKey))
        ofClass.set(recordKey, {});
}

void Player::pushEvent(const std::string& name, const Value& payload) {
    _messages.push_back(message("event", {{"name", name}, {"data", payload}}));
}

void Player::pushMessage(const std::string& type, const Value& data) {
    _messages.push_back(message(type, {{"data", data}}));
}

std::vector<StoredRecord> Player::changedRecords() const {
    std::vector<StoredRecord> changed;
    const Value before = _committed["records"];
    const Value after = _state["records"];
    for (const auto& [classKey, ofClass] : after.fields()) {
        for (const auto& [key, record] : ofClass.fields())
            if (!deepEqual(before[classKey][key], record))
                changed.push_back({std::string(classKey), std::string(key), record});
    }
    for (const auto& [classKey, ofClass] : before.fields()) {
        for (const auto& [key, record] : ofClass.fields())
            if (!after[classKey][key].isTable())
                changed.push_back({std::string(classKey), std::string(key), {}});
    }
    return changed;
}

bool Player::notesChanged() const {
    return !deepEqual(_state["notes"], _committed["notes"]);
}

std::vector<Value> Player::commit(const std::vector<StoredRecord>& changed, bool notesChanged) {
    if (const Value deltas = _deltas(changed))
        _messages.insert(_messages.begin(), message("sync", {{"data", deltas}}));
    _takeAsCommitted(changed, notesChanged);
    _knownClasses.merge(std::exchange(_classesToSend, {}));
    return std::exchange(_messages, {});
}

void Player::_takeAsCommitted(const std::vector<StoredRecord>& changed, bool notesChanged) {
    // Only what changed is copied: a player's records are many, and most transactions touch a few of them.
    Value before = _committed["records"];
    const Value after = _state["records"];
    for (const auto& [classKey, ofClass] : after.fields())
        if (!ofClass.isTable() || !before[classKey].isTable())
            before.set(classKey, deepCopy(ofClass));
    for (const auto& [classKey, ofClass] : before.fields())
        if (after[classKey].isAbsent())
            before.set(classKey, {});
    for (const StoredRecord& record : changed) {
        Value ofClass = before[record.classKey];
        if (ofClass.isTable() && after[record.classKey].isTable())
            ofClass.set(record.key, deepCopy(after[record.classKey][record.key]));
    }
    if (notesChanged)
        _committed.set("notes", deepCopy(_state["notes"]));
}

void Player::rollBack() {
    _state = deepCopy(_committed);
    _messages.clear();
    _classesToSend.clear();
}

Value Player::_deltas(const std::vector<StoredRecord>& changed) const {
    // The changes of each class, in the order found: the records that it holds, then those that it lost.
    std::map<std::string_view, std::vector<const StoredRecord*>> byClass;
    for (const StoredRecord& record : changed)
        byClass[record.classKey].push_back(&record);
    Value deltas;
    for (const auto& [classKey, ofClass] : _state["records"].fields()) {
        const auto found = byClass.find(classKey);
        if (const Value classDeltas = _classDeltas(classKey, found == byClass.end() ? nullptr : &found->second))
            deltas.set(classKey, classDeltas);
    }
    return deltas;
}

Value Player::_classDeltas(const std::string& classKey, const std::vector<const StoredRecord*>* changed) const {
    const Value before = _committed["records"][classKey];
    const Value after = records(classKey);
    const bool sendAll = _classesToSend.contains(classKey);
    // Without the rest of a record, the client could make nothing of one changed field. A bonus table replaces the
    // last, a building's row must also put right what the client has predicted, and a crafted item takes its gems
    // from each delta, so that a gem field left out empties its slot; a beast whose delta does not say that it is in
    // the city counts as away.
    const bool sendWhole = sendAll || !_knownClasses.contains(classKey) || classKey.ends_with("bonus") ||
                           classKey == "building" || classKey == "craftitem" || classKey == "beast_unit";

    Value deltas;
    const auto held = [&](Key key, const Value& record) {
        Value fields = changedFields(before[key], record);
        if (!fields && before[key] && !sendAll)
            return;
        if (!fields)
            fields = Value::map();
        if (sendWhole)
            fields.table()->merge(*record.table());
        // A march on one of the player's own objectives names it in each of its changes, so that the client keeps the
        // objective's incoming-march mark in step with the march's state.
        if (classKey == "army" && record["user_private_tile_id"].isPresent())
            fields.set("user_private_tile_id", record["user_private_tile_id"]);
        deltas.set(key, fields);
    };
    const auto lost = [&](Key key) {
        if (!after[key])
            deltas.set(key, false);
    };
    if (sendAll) {
        for (const auto& [key, record] : after.fields())
            held(key, record);
        for (const auto& [key, record] : before.fields())
            lost(key);
        return deltas;
    }
    // A record that did not change sends nothing, so only the changed ones are weighed.
    if (changed) {
        for (const StoredRecord* record : *changed)
            if (record->fields.isPresent())
                held(record->key, record->fields);
        for (const StoredRecord* record : *changed)
            if (record->fields.isAbsent())
                lost(record->key);
    }
    return deltas;
}

} // namespace veldrane::sandbox
