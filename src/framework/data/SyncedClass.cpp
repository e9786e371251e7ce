/*
 * Keeps the records of a class in step with the server's deltas, the client's expectations and its
 * predictions. Fields from any of these are offered to the record through take(), which may refuse
 * them; accepted ones are told through announce(), and removals go through destroy(). An
 * ExpectationStack per key remembers what the server said beneath the expected values, so that
 * revert() can return to it and a new server delta can replace it. Changes run inside registry
 * batches, and touch() queues the class once for the update that follows.
 */
#include "framework/data/SyncedClass.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/TypeName.h"
#include "framework/data/ExpectationStack.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"

namespace veldrane {

namespace {

SyncedRegistry& registry() {
    return SyncedRegistry::GetInstance();
}

bool isDeletion(const Value& delta) {
    return delta.isBool() && !delta.truthy();
}

/// Some encoders write an empty map as an empty list.
bool isFields(const Value& delta) {
    return delta.isTable() && delta.size() == 0;
}

SyncedData* asRecord(const Value& stored) {
    return static_cast<SyncedData*>(stored.object());
}

/// A table cannot hold an absent value, so those become `blank`.
Value toTable(const std::vector<Field>& fields, const Value& blank) {
    Value table = Value::map();
    for (const auto& [key, value] : fields)
        table.set(key, value.isPresent() ? value : blank);
    return table;
}

/// A table or words, as opposed to a number, its text, or one of the ways to leave a number out.
bool cannotBeNumber(const Value& value) {
    // So 12, "12", an empty text, false and an empty table all pass as possible numbers, while
    // "abc" and a filled table do not.
    return value.isTable() ? !value.empty() : value.isText() && !value.view().empty() && !value.optionalNumber();
}

/// Leaves out what would replace one of the record's numbers, and then read as 0.
Value withoutMistyped(const Value& fields, const SyncedData& record) {
    Ref<Table> kept;
    for (const auto& [key, value] : fields.fields()) {
        if (!cannotBeNumber(value) || !record.field(key).isNumber())
            continue;
        log::warning("Synced data %s: skipping field %s of record %s, which is not a number",
                     record.syncedClass().name(), key, record.key());
        // Copied at the first bad field only, so the caller's delta stays as it was. With hp held
        // as 30, {hp: "abc", name: "Bo"} becomes {name: "Bo"}, and hp stays 30.
        if (!kept)
            kept = fields.table()->copy();
        kept->set(key, {});
    }
    return kept ? Value(kept) : fields;
}

/// A whole record leaves out what the server no longer keeps. So the fields that the record holds beyond it, and those
/// that the superseded expectations would give back, are cleared; the client's own fields stay, and so do those that
/// the server did send but that were left out of `sent` as mistyped.
Value withMissingCleared(const Value& sent, const Value& fields, const SyncedData& record,
                         const ExpectationStack* superseded) {
    const Ref<Table> cleared = sent.table()->copy();
    const auto clear = [&](const std::string& key) {
        // Uses false rather than an absent value, because only a field present in the delta is
        // merged over the old one. A record {hp: 5, xp: 2} and a whole {hp: 6} give {hp: 6, xp:
        // false}.
        if (!fields.table()->has(key) && !record.isOwnField(key))
            cleared->set(key, false);
    };
    for (const auto& [key, value] : record.values().fields()) {
        if (value.truthy())
            clear(key);
    }
    // take() puts these back before the merge, so they need clearing even where the record shows
    // nothing for them now.
    if (superseded) {
        for (const auto& [key, value] : superseded->synced())
            clear(key);
    }
    return cleared;
}

} // namespace

void Expectation::revert() const {
    // A listener may overwrite this handle.
    const std::vector<Ref<ExpectedChange>> changes = _changes;
    registry().batch([&] {
        for (const Ref<ExpectedChange>& change : changes) {
            if (const Ref<SyncedClass> owner = change->owner.lock())
                owner->revert(*change);
        }
    });
}

SyncedClass::SyncedClass(std::string name)
    : _name(std::move(name)),
      _behaviour{.type = &typeid(SyncedData), .create = [] { return make<SyncedData>(); }, .classUpdate = [] {}} {}

SyncedClass& SyncedClass::Implement(std::string_view name, const Behaviour& behaviour) {
    SyncedClass& named = registry().classNamed(name.empty() ? typeName(*behaviour.type) : std::string(name));
    const std::type_info& present = *named._behaviour.type;
    // Declaring the same type again is allowed, and a typed class may replace the plain default
    // while there are no records. Later it may not, since SyncedRecord casts each record to its
    // type unchecked.
    if (present != *behaviour.type && (present != typeid(SyncedData) || named.count() > 0))
        throw ScriptError("the synced class " + named._name + " already has records of type " + typeName(present));
    named._behaviour = behaviour;
    return named;
}

SyncedClass& SyncedClass::OfType(const std::type_info& type) {
    if (SyncedClass* named = registry().findClass(typeName(type)); named && *named->_behaviour.type == type)
        return *named;
    throw ScriptError(typeName(type) + " is used before its _subclass() was called");
}

std::string SyncedClass::JoinKey(std::initializer_list<Value> parts) {
    std::string key;
    for (const Value& part : parts) {
        // Compares addresses, not values, so an empty first part still gets its dot: 12 and "a"
        // give "12.a", an empty text and 3 give ".3".
        if (&part != parts.begin())
            key += '.';
        key += part.text();
    }
    return key;
}

void SyncedClass::declare(std::string_view serverKey, SyncMode mode) {
    if (!_serverKey.empty())
        return;
    if (const SyncedClass* other = registry().findByServerKey(serverKey))
        throw ScriptError("the server class key " + std::string(serverKey) + " already belongs to " + other->_name);
    _serverKey = serverKey;
    _mode = mode;
    registry()._byServerKey.set(serverKey, this);
}

Ref<SyncedData> SyncedClass::Get(std::string_view key) const {
    const Value* stored = _records.find(key);
    return stored ? asRecord(*stored) : nullptr;
}

Ref<SyncedData> SyncedClass::Get() const {
    if (_current || count() == 0)
        return _current;
    return asRecord(_records.fields().begin().value());
}

std::vector<Ref<SyncedData>> SyncedClass::GetAll() const {
    std::vector<Ref<SyncedData>> all;
    all.reserve(count());
    const FieldRange records = _records.fields();
    for (auto next = records.begin(); next != records.end(); ++next)
        all.emplace_back(asRecord(next.value()));
    return all;
}

void SyncedClass::forEachRecord(FunctionRef<void(SyncedData&)> visit) const {
    const FieldRange records = _records.fields();
    for (auto next = records.begin(); next != records.end(); ++next)
        visit(*asRecord(next.value()));
}

bool SyncedClass::apply(std::string_view key, const Value& delta, bool whole) {
    if (!isFields(delta) && !isDeletion(delta)) {
        log::error("Synced data %s: skipping malformed record %s", _name, key);
        return false;
    }
    bool applied = false;
    registry().batch([&] {
        if (isFields(delta)) {
            applied = applyServerFields(key, delta, whole);
            return;
        }
        // Dropped even when the record is already gone, as after an expected removal, and before
        // the listeners run. A later revert() then finds no stack and cannot bring the record
        // back.
        _expectations.set(key, {});
        if (const Ref<SyncedData> record = Get(key)) {
            destroy(record);
            applied = true;
        }
    });
    return applied;
}

Expectation SyncedClass::_expectByKey(std::string_view key, const Value& fields) {
    return _expectAllByKeys({{key, fields.isAbsent() ? Value::map() : fields}});
}

Expectation SyncedClass::_expectAllByKeys(const Value& fieldsByKey) {
    Expectation handle;
    registry().batch([&] {
        for (const auto& [key, fields] : fieldsByKey.fields()) {
            if (Ref<ExpectedChange> change = expect(key, fields))
                handle._changes.push_back(std::move(change));
        }
    });
    return handle;
}

void SyncedClass::_clearClass() {
    // These references keep the records alive for the notices below, which go out after the last
    // record has left, so that the first listener does not find a half-cleared class.
    const std::vector<Ref<SyncedData>> dropped = GetAll();
    _expectations.clear();
    for (const Ref<SyncedData>& record : dropped) {
        record->_deleted = true;
        forget(*record);
    }
    for (const Ref<SyncedData>& record : dropped)
        _onChange.emit({record->key(), nullptr, record.get()});
}

void SyncedClass::touch() {
    if (!std::exchange(_awaitsClassUpdate, true))
        registry().batch([this] { registry()._awaitingClassUpdate.push_back(this); });
}

Value SyncedClass::getField(Key key) const {
    return key == "current"_k ? Value(_current) : _records.get(key);
}

Ref<SyncedData> SyncedClass::create(std::string_view key) {
    // The factory takes no arguments, so the owner and key wait here for the SyncedData
    // constructor, which takes them and empties the slot.
    registry()._newborn = {this, key};
    Ref<SyncedData> record = _behaviour.create();
    _records.set(key, record);
    return record;
}

bool SyncedClass::applyServerFields(std::string_view key, const Value& fields, bool whole) {
    // Held by reference until the end: the table entry goes before take() runs, and take() gets
    // only a bare pointer.
    const Ref<ExpectationStack> superseded = expectationsOf(key);
    Ref<SyncedData> record = Get(key);
    Value sent = record ? withoutMistyped(fields, *record) : fields;
    if (record && whole)
        sent = withMissingCleared(sent, fields, *record, superseded.get());
    if (superseded && !record && !whole) {
        // Its removal was expected, but the server still builds on what it sent before.
        sent = toTable(superseded->synced(), {});
        sent.table()->merge(*fields.table());
    }
    if (!record)
        record = create(key);

    // Judged against the record as it stands before take() changes it, but cancelled only after
    // the delta is accepted.
    PredictionQueue& predictions = registry()._predictions;
    const auto outdatedPrediction = predictions.contradictedBy(*record, sent);
    bool accepted = false;
    // Covers a refusal and an error alike. take() puts the fields back, expected values included,
    // so their stack must return with them, unless the record was deleted meanwhile.
    const ScopeExit keepExpectations([&] {
        if (superseded && !accepted && !record->isDeleted())
            _expectations.set(key, superseded);
    });
    if (superseded)
        _expectations.set(key, {});

    accepted = record->take({sent, Delta::Origin::Server, whole}, superseded.get());
    if (!accepted)
        return false;
    if (outdatedPrediction)
        predictions.cancel(*record, *outdatedPrediction);
    announce(*record);
    return true;
}

void SyncedClass::applyPrediction(SyncedData& record, const Value& fields) {
    registry().batch([&] {
        // What follows from an expected state must go when that state is taken back.
        const Ref<ExpectationStack> standing = expectationsOf(record.key());
        const Value before = standing ? Value(record.values().table()->copy()) : Value();
        if (!record.take({fields, Delta::Origin::Prediction}))
            return;
        if (standing)
            standing->amend(fields, before);
        announce(record);
    });
}

Ref<ExpectedChange> SyncedClass::expect(const std::string& key, const Value& fields) {
    if (!isFields(fields) && !isDeletion(fields))
        throw ScriptError("an expectation of " + _name + " needs fields or false");
    Ref<SyncedData> record = Get(key);
    const bool existed = bool(record);
    if (!existed && isDeletion(fields))
        return nullptr;
    if (!existed)
        record = create(key);

    Ref<ExpectationStack> standing = expectationsOf(key);
    if (!standing) {
        standing = make<ExpectationStack>(existed);
        _expectations.set(key, standing);
    }
    Ref<ExpectedChange> change = make<ExpectedChange>();
    change->owner = this;
    change->key = key;
    change->fields = isDeletion(fields) ? nullptr : fields.table()->copy();
    // Done before take(), while the record still shows the values that a revert must give back.
    // With hp at 10, expecting 7 leaves 10 in the stack, and revert() writes 10 again.
    standing->push(change, record->values());

    // The stack stays in _expectations after the record is gone, which lets revert() make it anew
    // and the server's next partial delta build on the old fields.
    if (change->isRemoval()) {
        destroy(record);
        return change;
    }
    if (takeProtected(*record, {fields, Delta::Origin::Expectation})) {
        announce(*record);
        return change;
    }
    // The fields are already back, so only the stack is left to undo. A record made for this
    // change goes too, without notices if it was never announced.
    withdraw(*change);
    if (!existed)
        destroy(record);
    return nullptr;
}

void SyncedClass::revert(const ExpectedChange& change) {
    // Null once the server's word has replaced the stack, or when the change was already taken
    // back; the record is then left alone.
    const Ref<ExpectationStack> standing = withdraw(change);
    if (!standing)
        return;
    Ref<SyncedData> record = Get(change.key);
    if (!standing->expectsRecord()) {
        if (record)
            destroy(record);
        return;
    }
    if (!record)
        record = create(change.key);

    const std::vector<Field> wanted = standing->expected();
    // Fields that were absent go in as false, so that _update() gets to see them cleared.
    const bool accepted = takeProtected(*record, {toTable(wanted, false), Delta::Origin::Revert});
    // A revert cannot be refused, and a field that never existed goes altogether.
    for (const auto& [key, value] : wanted) {
        // After a refusal each field is written directly. After acceptance just the absent ones
        // are, and one that _update() has set to something truthy is kept.
        if (!accepted || (value.isAbsent() && !record->flag(key)))
            record->restore(key, value);
    }
    announce(*record);
}

/// An error counts as a refusal, so that the expectations stay in step with the fields.
bool SyncedClass::takeProtected(SyncedData& record, const Delta& what) {
    bool accepted = false;
    protect([&] { accepted = record.take(what); });
    return accepted;
}

/// Returns the stack that the change stood on, if it still did.
Ref<ExpectationStack> SyncedClass::withdraw(const ExpectedChange& change) {
    Ref<ExpectationStack> standing = expectationsOf(change.key);
    if (!standing || !standing->remove(change))
        return nullptr;
    // An emptied stack leaves the table, but the returned reference still tells revert() what the
    // record was before.
    if (standing->empty())
        _expectations.set(change.key, {});
    return standing;
}

Ref<ExpectationStack> SyncedClass::expectationsOf(std::string_view key) const {
    return _expectations.empty() ? nullptr : static_cast<ExpectationStack*>(_expectations.get(key).object());
}

void SyncedClass::announce(SyncedData& record) {
    touch();
    // A listener may delete the record, so it is checked again before each signal. Creation is
    // told once per record, and the same pass then tells its update and the change.
    if (!record.isDeleted() && !std::exchange(record._announced, true))
        _onCreate.emit(record);
    if (!record.isDeleted())
        record._onUpdate.emit(record);
    if (!record.isDeleted())
        _onChange.emit({record.key(), &record, nullptr});
}

void SyncedClass::destroy(const Ref<SyncedData>& record) {
    if (std::exchange(record->_deleted, true))
        return;
    protect([&] { record->_delete(); });
    // Repeats what the base _delete() does, for an override that does not call it or fails before
    // it does.
    forget(*record);
    if (!record->_announced)
        return;
    touch();
    record->_onDelete.emit(*record);
    _onChange.emit({record->key(), nullptr, record.get()});
}

void SyncedClass::forget(SyncedData& record) {
    record._unpredict();
    if (_current == &record)
        _current.reset();
    // A new record may have taken the key by now, and it must stay.
    if (Get(record.key()) == &record)
        _records.set(record.key(), {});
}

void SyncedClass::runClassUpdate() {
    // Lowered before the calls, so a touch() from within them queues another update.
    if (!std::exchange(_awaitsClassUpdate, false))
        return;
    protect([this] { _behaviour.classUpdate(); });
    protect([this] { _onClassUpdate.emit(); });
}

void SyncedClass::dropEverything() {
    // Listeners go first, so nobody is told. Records that are still held elsewhere are marked
    // deleted, and _predict() and _applySingleUpdate() then do nothing on them.
    _onChange.clear();
    _onCreate.clear();
    _onClassUpdate.clear();
    for (const Ref<SyncedData>& record : GetAll()) {
        record->_deleted = true;
        record->_onUpdate.clear();
        record->_onDelete.clear();
    }
    _expectations.clear();
    _current.reset();
    _records.clear();
}

} // namespace veldrane
