#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <memory>

namespace veldrane {

class StaticData;

/// The records of one sheet. Look-ups skip those behind a closed gate, and answer null when nothing matches.
class StaticClass final : public Object {
public:
    struct Behaviour {
        const std::type_info* type;
        Ref<StaticData> (*create)();
        void (*load)();
    };

    explicit StaticClass(std::string name);
    ~StaticClass() override;

    /// What StaticRecord calls. An empty name stands for that of the type. `bound` is set before any hook runs.
    static StaticClass& Implement(std::string_view name, const Behaviour& behaviour, Ref<StaticClass>& bound);
    [[noreturn]] static StaticClass& ThrowUnregistered(const std::type_info& type);

    const std::string& name() const { return _name; }

    const StaticData* Get(int id) const;
    /// By uid, or by id given as text.
    const StaticData* Get(std::string_view key) const;
    const StaticData* GetByUID(std::string_view uid) const;
    /// In sheet order.
    std::vector<const StaticData*> GetAll() const { return _visible; }
    /// GetAll() without the copy; it lasts until the records change.
    std::span<const StaticData* const> records() const { return _visible; }

    /// Called after the records were loaded, refreshed, or switched on or off.
    Connection AddActivateListener(std::function<void()> listener) { return _onActivate.connect(std::move(listener)); }
    /// Goes up with each such change, before any listener runs.
    std::uint64_t revision() const { return _revision; }

    /// The sheet as it was last given.
    const Value& sheet() const { return _sheet; }

private:
    friend class StaticRegistry;
    struct Storage;

    void readRows();
    bool readRow(const Value& row, Storage& next);
    /// Returns whether the set of visible records changed. Lowers `nextChange` to when a date gate next opens or
    /// closes.
    bool judgeGates(double& nextChange);
    void listVisibleRecords();
    void updateRecords();
    void dropRecords();

    std::string _name;
    Behaviour _behaviour;
    Value _sheet;
    std::unique_ptr<Storage> _storage;
    /// Rows that have left the sheet, kept because their addresses may be held.
    std::vector<Ref<StaticData>> _retired;
    std::vector<const StaticData*> _visible;
    Signal<> _onActivate;
    std::uint64_t _revision = 0;
};

} // namespace veldrane
