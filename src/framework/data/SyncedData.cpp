/*
 * Holds the fields of a single record and decides whether a change to them stands. take() saves
 * the fields, runs the overridable _update() and rolls back on refusal or error. A server delta
 * first lifts the expected values it supersedes and is then merged, so the record continues from
 * the server's state. Predictions and guesses go to the class, which calls take() and tells the
 * listeners.
 */
#include "framework/data/SyncedData.h"

#include "base/Errors.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "framework/data/ExpectationStack.h"
#include "framework/data/SyncedRegistry.h"

#include <algorithm>

namespace veldrane {

SyncedData::SyncedData() : Fields(Value::map()) {
    // Emptied as it is read, so an object made outside SyncedClass::create() finds no owner and is
    // refused.
    const auto [owner, key] = std::exchange(SyncedRegistry::GetInstance()._newborn, {});
    if (!owner)
        throw ScriptError("a synced record can only be made by its class");
    _class = owner;
    _key = key;
}

SyncedClass& SyncedData::_subclass(std::string_view className, std::string_view serverKey, SyncMode mode) {
    SyncedClass& declared = SyncedRegistry::GetInstance().classNamed(className);
    declared.declare(serverKey, mode);
    return declared;
}

SyncedClass* SyncedData::FindClass(std::string_view className) {
    return SyncedRegistry::GetInstance().findClass(className);
}

std::vector<std::string> SyncedData::_unpackKey(std::string_view key) {
    return strings::split(key, ".");
}

std::string SyncedData::keyText(std::size_t index) const {
    const std::vector<std::string> parts = _unpackKey(_key);
    return index < parts.size() ? parts[index] : std::string();
}

void SyncedData::_predict(double time, Value fields) {
    if (!_deleted)
        SyncedRegistry::GetInstance()._predictions.schedule(*this, time, std::move(fields));
}

void SyncedData::_unpredict() {
    if (SyncedRegistry* registry = SyncedRegistry::Existing())
        registry->_predictions.cancel(*this);
}

bool SyncedData::_applySingleUpdate(const Value& delta) {
    if (_deleted)
        return false;
    // Applying `false` takes the record out of its class, and a listener may drop the last other
    // reference.
    const Ref<SyncedData> alive(this);
    if (delta != Value(true))
        return _class->apply(_key, delta);
    _onUpdate.emit(*this);
    return true;
}

Value SyncedData::getField(Key key) const {
    if (key == "_key"_k)
        return _key;
    if (_deleted && key == "deleted"_k)
        return true;
    return field(key);
}

bool SyncedData::_update(const Delta& what) {
    // Must come before the merge, or the old server values would overwrite the new. With 10 from
    // the server and 7 expected, a delta of {hp: 6} takes hp from 7 to 10 to 6.
    liftSuperseded();
    _values.table()->merge(*what.values().table());
    return true;
}

void SyncedData::_delete() {
    _class->forget(*this);
}

void SyncedData::_onPrediction() {
    const Value fields = SyncedRegistry::GetInstance()._predictions.dueFields(*this);
    // A prediction set with `true` merges no fields but still reaches the listeners; one without
    // fields does nothing here.
    if (fields.truthy() && !_deleted)
        _class->applyPrediction(*this, fields.isTable() ? fields : Value::map());
}

void SyncedData::_applyGuess(const Value& fields) {
    if (!_deleted)
        _class->applyPrediction(*this, fields);
}

/// Runs _update(), and puts the fields back if it refuses or throws.
bool SyncedData::take(const Delta& what, const ExpectationStack* superseded) {
    const Ref<Table> fields = _values.table();
    const Ref<Table> before = fields->empty() ? nullptr : fields->copy();
    bool accepted = false;
    // Runs on an error too. The outer pointer is put back for a take() nested within another on
    // the same record.
    const ScopeExit finish([&, outer = std::exchange(_superseded, superseded)] {
        _superseded = outer;
        if (accepted)
            return;
        fields->clear();
        if (before)
            fields->merge(*before);
    });

    accepted = _update(what);
    // For an override that accepts without calling the base _update(); otherwise the pointer is
    // already null and this does nothing.
    if (accepted)
        liftSuperseded();
    return accepted;
}

void SyncedData::liftSuperseded() {
    if (const ExpectationStack* superseded = std::exchange(_superseded, nullptr)) {
        for (const auto& [key, value] : superseded->synced())
            restore(key, value);
    }
}

void SyncedData::write(Key key, Value value) {
    if (!isOwnField(key))
        _ownFields.emplace_back(key.text());
    _values.set(key, std::move(value));
}

bool SyncedData::isOwnField(Key key) const {
    return std::ranges::find(_ownFields, key.text()) != _ownFields.end();
}

} // namespace veldrane
