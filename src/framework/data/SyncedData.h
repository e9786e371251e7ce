#pragma once

#include "base/Runtime.h"
#include "framework/data/SyncedClass.h"

namespace veldrane {

/// A record that the server keeps in step with the client. Only its class makes one; its key is known from the
/// constructor on. Typed classes derive from SyncedRecord; see docs/records.md.
class SyncedData : public Object, public Fields {
public:
    /// For a typed class whose objects may also stand for things that are no record of the player's.
    struct Unregistered {};

    SyncedData();
    /// Belongs to no class: it has no key and takes no deltas, only the fields its maker writes.
    explicit SyncedData(Unregistered) : Fields(Value::map()) {}

    /// Declares a class of plain records, or gives a typed class its server key and mode.
    static SyncedClass& _subclass(std::string_view className, std::string_view serverKey, SyncMode mode);
    /// The class of that name, or null.
    static SyncedClass* FindClass(std::string_view className);
    static bool IsSyncedData(const Value& value) { return bool(value.as<SyncedData>()); }

    /// Joins numbers and texts with dots.
    template <class... Parts> static std::string MakeKey(const Parts&... parts) {
        return SyncedClass::JoinKey({Value(parts)...});
    }
    static std::vector<std::string> _unpackKey(std::string_view key);

    const std::string& key() const { return _key; }
    /// One part of the key, counted from 0; empty, or 0, when there is no such part.
    std::string keyText(std::size_t index) const;
    int keyInteger(std::size_t index) const { return Value(keyText(index)).integer(); }
    std::int64_t keyInteger64(std::size_t index) const { return Value(keyText(index)).integer64(); }
    SyncedClass& syncedClass() const { return *_class; }
    /// True from the moment its deletion begins. A key that comes back gets a new record.
    bool isDeleted() const { return _deleted; }

    /// Applies the fields now, ahead of the server's answer.
    Expectation _expect(const Value& fields) { return _class->_expectByKey(_key, fields); }

    /// Runs _onPrediction() in the first frame at or after that server time, in place of any earlier prediction. With
    /// fields, the record then takes them; with `true` its listeners are only told.
    void _predict(double time, Value fields = {});
    void _unpredict();

    /// Fields are applied, and `false` deletes, as if the server had said so; `true` only calls the update listeners.
    bool _applySingleUpdate(const Value& delta);

    Connection _addUpdateListener(Listener<SyncedData&> listener) {
        return _onUpdate.connect(std::move(listener.call));
    }
    Connection _addDeleteListener(Listener<SyncedData&> listener) {
        return _onDelete.connect(std::move(listener.call));
    }

    /// The fields, `_key` and `deleted`.
    Value getField(Key key) const override;
    /// Whether the field is one that the client keeps itself.
    bool isOwnField(Key key) const;

protected:
    /// An override calls this to take the fields. If it then returns false, the fields go back to what they were.
    virtual bool _update(const Delta& what);
    /// An override calls this to leave the class. The listeners are told afterwards either way.
    virtual void _delete();
    /// An override calls this to take the predicted fields.
    virtual void _onPrediction();
    /// Takes fields that the client works out for itself, such as a balance that runs on between the server's updates.
    /// Listeners hear of them as of any change, but nothing awaits the server's answer: its next word on those fields
    /// replaces them, and a fetch that leaves the record out drops it.
    void _applyGuess(const Value& fields);

    /// Stores a field of the client's own where bindings can read it. Notifies nobody. The server's whole record
    /// leaves such a field alone.
    void write(Key key, Value value);

private:
    friend class PredictionQueue;
    friend class SyncedClass;

    bool take(const Delta& what, const ExpectationStack* superseded = nullptr);
    void liftSuperseded();
    /// Puts back what the server said of a field.
    void restore(Key key, Value value) { _values.set(key, std::move(value)); }

    Ref<SyncedClass> _class;
    std::string _key;
    /// While a server delta is being taken, the expectations that it ends.
    const ExpectationStack* _superseded = nullptr;
    std::vector<std::string> _ownFields;
    bool _announced = false;
    bool _deleted = false;
    Signal<SyncedData&> _onUpdate;
    Signal<SyncedData&> _onDelete;
};

/// The base of a typed synced class: `class Hero final : public SyncedRecord<Hero>`.
///
/// A class with work to do after each batch of changes declares a public `static void _classupdate()`.
template <class Self, class Base = SyncedData> class SyncedRecord : public Base {
public:
    using Base::Base;
    using Notice = ChangeNotice<Self>;

    /// Makes this the type of the records of the class that has its name, or the name given.
    static SyncedClass& _subclass(std::string_view className = {}) {
        const SyncedClass::Behaviour behaviour{.type = &typeid(Self),
                                               .create = []() -> Ref<SyncedData> { return make<Self>(); },
                                               .classUpdate = &Self::_classupdate};
        SyncedClass& implemented = SyncedClass::Implement(className, behaviour);
        Runtime::get<Bound>().synced = &implemented;
        return implemented;
    }
    /// The same for a class that is not in the game's list.
    static SyncedClass& _subclass(std::string_view className, std::string_view serverKey, SyncMode mode) {
        SyncedData::_subclass(className, serverKey, mode);
        return _subclass(className);
    }
    /// Throws ScriptError before _subclass().
    static SyncedClass& Class() {
        const Bound* bound = Runtime::find<Bound>();
        return bound ? *bound->synced : SyncedClass::OfType(typeid(Self));
    }

    /// By the whole key or by its parts. Without any, the record of a class that has only one.
    template <class... Parts> static Ref<Self> Get(const Parts&... parts) {
        if constexpr (sizeof...(Parts) == 0)
            return Typed(Class().Get().get());
        else
            return Typed(Class().Get(SyncedData::MakeKey(parts...)).get());
    }
    /// In the order of their arrival.
    static std::vector<Ref<Self>> GetAll() {
        std::vector<Ref<Self>> all;
        for (const Ref<SyncedData>& record : Class().GetAll())
            all.emplace_back(Typed(record.get()));
        return all;
    }
    static Ref<Self> current() { return Typed(Class().current().get()); }
    static void setCurrent(Ref<Self> record) { Class().setCurrent(record); }

    static Expectation _expectByKey(std::string_view key, const Value& fields) {
        return Class()._expectByKey(key, fields);
    }
    static Expectation _expectAllByKeys(const Value& fieldsByKey) { return Class()._expectAllByKeys(fieldsByKey); }
    static void _clearClass() { Class()._clearClass(); }
    static void _classupdate() {}

    /// Hears of every creation, change and deletion in the class.
    static Connection _addListener(Listener<const Notice&> listener) {
        return Class()._addListener([call = std::move(listener.call)](const SyncedClass::Notice& notice) {
            call({notice.key, Typed(notice.record), Typed(notice.deleted)});
        });
    }
    static Connection _addClassListener(std::function<void()> listener) {
        return Class()._addClassListener(std::move(listener));
    }
    static Connection _addCreateListener(Listener<Self&> listener) {
        return Class()._addCreateListener(Untyped(std::move(listener)));
    }
    Connection _addUpdateListener(Listener<Self&> listener) {
        return SyncedData::_addUpdateListener(Untyped(std::move(listener)));
    }
    Connection _addDeleteListener(Listener<Self&> listener) {
        return SyncedData::_addDeleteListener(Untyped(std::move(listener)));
    }

private:
    struct Bound {
        Ref<SyncedClass> synced;
    };

    static Self* Typed(SyncedData* record) { return static_cast<Self*>(record); }
    static Listener<SyncedData&> Untyped(Listener<Self&> listener) {
        return [call = std::move(listener.call)](SyncedData& record) { call(*Typed(&record)); };
    }
};

} // namespace veldrane
