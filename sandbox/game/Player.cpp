#include "sandbox/game/Player.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/storage/Files.h"

#include <stdexcept>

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
    for (const auto& [name, value] : after.fields())
        if (!deepEqual(before[name], value))
            changed.set(name, value);
    for (const auto& [name, value] : before.fields())
        if (after[name].isAbsent())
            changed.set(name, false);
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

std::vector<Value> Player::commit() {
    if (const Value deltas = _deltas())
        _messages.insert(_messages.begin(), message("sync", {{"data", deltas}}));
    if (!deepEqual(_state, _committed))
        _committed = deepCopy(_state);
    _knownClasses.merge(std::exchange(_classesToSend, {}));
    return std::exchange(_messages, {});
}

void Player::rollBack() {
    _state = deepCopy(_committed);
    _messages.clear();
    _classesToSend.clear();
}

Value Player::_deltas() const {
    Value deltas;
    for (const auto& [classKey, ofClass] : _state["records"].fields())
        if (const Value changed = _classDeltas(classKey))
            deltas.set(classKey, changed);
    return deltas;
}

Value Player::_classDeltas(const std::string& classKey) const {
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
    for (const auto& [key, record] : after.fields()) {
        Value fields = changedFields(before[key], record);
        if (!fields && before[key] && !sendAll)
            continue;
        if (!fields)
            fields = Value::map();
        if (sendWhole)
            fields.table()->merge(*record.table());
        deltas.set(key, fields);
    }
    for (const auto& [key, record] : before.fields())
        if (!after[key])
            deltas.set(key, false);
    return deltas;
}

} // namespace veldrane::sandbox
