#pragma once

#include "base/FunctionRef.h"
#include "base/Signal.h"
#include "framework/data/Delta.h"
#include "framework/data/Expectation.h"
#include "framework/data/Listener.h"

namespace veldrane {

class ExpectationStack;
class SyncedData;

/// When a class's records are fetched at the start of a session.
enum class SyncMode { SyncRequired, SyncParallelToLogin, SyncPostLogin, SyncDelayed, SyncManual };

/// One creation, change or deletion. Exactly one of the two records is set.
template <class Record> struct ChangeNotice {
    const std::string& key;
    Record* record;
    Record* deleted;
};

/// The records of one server class, in the order of their arrival.
class SyncedClass final : public Object {
public:
    using Notice = ChangeNotice<SyncedData>;

    struct Behaviour {
        const std::type_info* type;
        Ref<SyncedData> (*create)();
        void (*classUpdate)();
    };

    explicit SyncedClass(std::string name);

    /// What SyncedRecord calls. An empty name stands for that of the type.
    static SyncedClass& Implement(std::string_view name, const Behaviour& behaviour);
    /// Throws ScriptError if no class has that type.
    static SyncedClass& OfType(const std::type_info& type);
    static std::string JoinKey(std::initializer_list<Value> parts);

    const std::string& name() const { return _name; }
    const std::string& serverKey() const { return _serverKey; }
    SyncMode mode() const { return _mode; }
    /// Gives the class its place on the wire. The first declaration holds.
    void declare(std::string_view serverKey, SyncMode mode);

    Ref<SyncedData> Get(std::string_view key) const;
    /// The record of a class that has only one.
    Ref<SyncedData> Get() const;
    std::vector<Ref<SyncedData>> GetAll() const;
    /// The same records in the same order, without making a list of them.
    void forEachRecord(FunctionRef<void(SyncedData&)> visit) const;
    std::size_t count() const { return _records.fieldCount(); }

    /// The player's own record, if the class has named one. It is forgotten when it is deleted.
    const Ref<SyncedData>& current() const { return _current; }
    void setCurrent(Ref<SyncedData> record) { _current = std::move(record); }

    /// Applies fields, or `false` for a deletion, as the server's word. Returns whether the record took it. A whole
    /// record clears the fields that it leaves out, unless they are the client's own.
    bool apply(std::string_view key, const Value& delta, bool whole = false);
    /// Makes the record if it is missing. `false` in place of the fields expects it to go away.
    Expectation _expectByKey(std::string_view key, const Value& fields);
    /// The same for a map from key to fields, with one class update.
    Expectation _expectAllByKeys(const Value& fieldsByKey);
    /// Drops every record without its `_delete` and without a class update. Only change notices go out.
    void _clearClass();
    /// Brings about a class update although no record has changed.
    void touch();

    Connection _addListener(Listener<const Notice&> listener) { return _onChange.connect(std::move(listener.call)); }
    Connection _addCreateListener(Listener<SyncedData&> listener) {
        return _onCreate.connect(std::move(listener.call));
    }
    /// Called once after each batch of changes.
    Connection _addClassListener(std::function<void()> listener) { return _onClassUpdate.connect(std::move(listener)); }

    /// A binding reads `current`, and the records by key.
    Value getField(Key key) const override;

private:
    friend class Expectation;
    friend class SyncedData;
    friend class SyncedRegistry;

    Ref<SyncedData> create(std::string_view key);
    bool applyServerFields(std::string_view key, const Value& fields, bool whole);
    void applyPrediction(SyncedData& record, const Value& fields);
    Ref<ExpectedChange> expect(const std::string& key, const Value& fields);
    void revert(const ExpectedChange& change);
    static bool takeProtected(SyncedData& record, const Delta& what);
    Ref<ExpectationStack> withdraw(const ExpectedChange& change);
    Ref<ExpectationStack> expectationsOf(std::string_view key) const;

    void announce(SyncedData& record);
    void destroy(const Ref<SyncedData>& record);
    void forget(SyncedData& record);
    void runClassUpdate();
    void dropEverything();

    std::string _name;
    std::string _serverKey;
    SyncMode _mode = SyncMode::SyncManual;
    Behaviour _behaviour;
    Table _records;
    Table _expectations;
    Ref<SyncedData> _current;
    bool _awaitsClassUpdate = false;
    Signal<const Notice&> _onChange;
    Signal<SyncedData&> _onCreate;
    Signal<> _onClassUpdate;
};

} // namespace veldrane
