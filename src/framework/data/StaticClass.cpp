/*
 * Turns the rows of a sheet into records, finds them by id or uid, and hides those whose gate is
 * closed. readRows builds a new Storage from `_sheet`, reusing the records of rows it recognises
 * so that their addresses stay valid. It marks the rows it accepts as visible, so judgeGates has
 * to follow it, and then listVisibleRecords, which fills the list behind GetAll. The look-ups read
 * each record's own visible flag instead of that list.
 */
#include "framework/data/StaticClass.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/TypeName.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/StaticData.h"
#include "framework/data/StaticRegistry.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <unordered_map>

namespace veldrane {

namespace {

/// Keeps a mistyped level number from filling the memory.
constexpr int kMaxLevel = 10'000;

// `indexed` has one entry per level, so that level n is at n - 1; `stored` has one per entry of
// the sheet.
struct Levels {
    Value stored = Value::list();
    Value indexed = Value::list();
};

// Copies the entry before numbering it, because the table belongs to the sheet and may serve
// several levels.
Value withLevel(const Value& entry, int level) {
    if (entry["level"_k] == Value(level))
        return entry;
    const Ref<Table> numbered = entry.table()->copy();
    numbered->set("level"_k, level);
    return numbered;
}

/// An entry whose `level` skips ahead stands for all the levels up to it. Nothing if the numbers do not rise.
std::optional<Levels> expandLevels(const Value& entries) {
    Levels levels;
    int next = 1;
    for (const Value& entry : entries.items()) {
        // An entry without a `level` takes the next number. Entries with level 1, level 5 and none
        // give the indexed levels 1, 2 to 5, and 6, and the stored levels 1, 5 and 6.
        const int last = entry["level"_k].integer(next);
        if (last < next || last > kMaxLevel)
            return std::nullopt;
        const bool isRow = json::isObject(entry);
        for (; next <= last; ++next)
            levels.indexed.push(isRow ? withLevel(entry, next) : entry);
        // There is a last entry to take, since `last` is at least `next` and the loop above has
        // pushed one or more.
        levels.stored.push(levels.indexed.at(levels.indexed.size() - 1));
    }
    return levels;
}

// The start is inclusive and the end exclusive: with 100 and 200, a row is open at 100 and closed
// at 200. An end of 0 means no end. A feature gate has no date here, so it does not affect
// `nextChange`.
bool isOpen(const Fields& row, double now, double& nextChange) {
    const double starts = row.number("gate_starts"_k);
    const double ends = row.number("gate_ends"_k);
    for (const double boundary : {starts, ends}) {
        if (boundary > now)
            nextChange = std::min(nextChange, boundary);
    }
    const auto feature = row.nonEmptyText("gate_feature"_k);
    return now >= starts && (ends == 0 || now < ends) && (!feature || GameFeatureCohort::isActive(*feature));
}

// Compares the exact type; a record of the plain base type must not pass for a typed one, because
// StaticRecord casts without a check.
bool isOfType(const StaticData& record, const std::type_info& type) {
    return typeid(record) == type;
}

template <class Map, class K> StaticData* lookUp(const Map& map, const K& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

/// Every row of the sheet, visible or not. The uid keys borrow the text of their records.
struct StaticClass::Storage {
    std::vector<Ref<StaticData>> all;
    std::unordered_map<int, StaticData*> byId;
    std::unordered_map<std::string_view, StaticData*> byUid;
    bool hasGates = false;
};

StaticClass::StaticClass(std::string name)
    : _name(std::move(name)),
      _behaviour{.type = &typeid(StaticData), .create = [] { return make<StaticData>(); }, .load = [] {}},
      _storage(std::make_unique<Storage>()) {}

StaticClass::~StaticClass() = default;

StaticClass& StaticClass::Implement(std::string_view name, const Behaviour& behaviour, Ref<StaticClass>& bound) {
    StaticRegistry& registry = StaticRegistry::GetInstance();
    StaticClass& sheetClass = registry.declare(name.empty() ? typeName(*behaviour.type) : std::string(name));
    const std::type_info& present = *sheetClass._behaviour.type;
    // Plain StaticData marks a sheet that no typed class has claimed yet. Claiming it again with
    // the same type just binds it; a second type throws.
    if (present != typeid(StaticData) && present != *behaviour.type)
        throw ScriptError("the sheet " + sheetClass.name() + " already belongs to " + typeName(present));
    bound = &sheetClass;
    if (present != *behaviour.type) {
        sheetClass._behaviour = behaviour;
        registry.reread(sheetClass);
    }
    return sheetClass;
}

StaticClass& StaticClass::ThrowUnregistered(const std::type_info& type) {
    throw ScriptError(typeName(type) + " is used before its Subclass() was called");
}

const StaticData* StaticClass::Get(int id) const {
    const StaticData* record = lookUp(_storage->byId, id);
    return record && record->_visible ? record : nullptr;
}

const StaticData* StaticClass::Get(std::string_view key) const {
    if (const StaticData* record = GetByUID(key))
        return record;
    // Text that is not a whole number finds nothing: "12" looks up id 12, but "12.5" differs from
    // its integer and gives null.
    const auto id = parseNumber(key);
    return id && *id == toInt(*id) ? Get(toInt(*id)) : nullptr;
}

const StaticData* StaticClass::GetByUID(std::string_view uid) const {
    const StaticData* record = lookUp(_storage->byUid, uid);
    return record && record->_visible ? record : nullptr;
}

void StaticClass::readRows() {
    auto next = std::make_unique<Storage>();
    std::size_t position = 0;
    for (const Value& row : _sheet.items()) {
        ++position;
        if (!readRow(row, *next))
            log::error("Sheet %s: skipping malformed row %s", _name, position);
    }
    // Has to run before the swap below, which releases the old Storage and its references. A
    // record that the new maps no longer lead to moves to `_retired`.
    for (const Ref<StaticData>& record : _storage->all) {
        const bool kept =
            lookUp(next->byUid, record->uid()) == record.get() || lookUp(next->byId, record->id()) == record.get();
        if (!kept)
            _retired.push_back(record);
    }
    _storage = std::move(next);
}

bool StaticClass::readRow(const Value& row, Storage& next) {
    const Fields fields(row);
    const std::optional<int> id = fields.optionalInteger("id"_k);
    const std::string uid = fields.text("uid"_k);
    // An `id` that is present has to be an integer, and a row without one needs a uid.
    const bool wellNamed = id.has_value() == fields.has("id"_k) && (id || !uid.empty());
    if (!wellNamed || (id && next.byId.contains(*id)) || next.byUid.contains(uid))
        return false;

    // The uid identifies a row before its id does, so a row that keeps its uid keeps its record
    // even when its id changes. With an id alone, the old record is reused if it had no uid
    // either.
    Ref<StaticData> record = uid.empty() ? lookUp(_storage->byId, *id) : lookUp(_storage->byUid, uid);
    if (!record || record->uid() != uid || !isOfType(*record, *_behaviour.type)) {
        record = _behaviour.create();
        record->_class = this;
        record->_uid = uid;
    }
    // The record has to exist by now, because numbersItsLevels is virtual. The fields are set
    // after this check, so a refused row leaves a reused record with its old values.
    const std::optional<Levels> levels = record->numbersItsLevels() ? expandLevels(fields.field("levels"_k)) : Levels();
    if (!levels)
        return false;

    record->_id = id.value_or(0);
    record->_visible = true;
    // A copy, so that replacing `levels` below does not change `_sheet`.
    record->_values = row.table()->copy();
    record->_storedLevels = levels->stored;
    if (levels->indexed.size() > 0)
        record->_values.set("levels"_k, levels->indexed);

    next.all.push_back(record);
    if (id)
        next.byId.emplace(*id, record.get());
    // The key has to view the record's own uid; the local `uid` ends with this call.
    if (!uid.empty())
        next.byUid.emplace(record->uid(), record.get());
    next.hasGates |= fields.has("gate_feature"_k) || fields.has("gate_starts"_k) || fields.has("gate_ends"_k);
    return true;
}

bool StaticClass::judgeGates(double& nextChange) {
    if (!_storage->hasGates)
        return false;
    const double now = serverTime();
    bool changed = false;
    for (const Ref<StaticData>& record : _storage->all) {
        const bool open = isOpen(*record, now, nextChange);
        // The flag is exchanged for each row even after a change was found, since the later rows
        // need their new state too.
        changed |= std::exchange(record->_visible, open) != open;
    }
    return changed;
}

// Until this runs, `_visible` still points to the previous records, which `_retired` keeps alive
// if their rows are gone.
void StaticClass::listVisibleRecords() {
    _visible.clear();
    for (const Ref<StaticData>& record : _storage->all) {
        if (record->_visible)
            _visible.push_back(record.get());
    }
    ++_revision;
}

// Includes the rows behind closed gates, so they are up to date when their gate opens.
void StaticClass::updateRecords() {
    for (const Ref<StaticData>& record : _storage->all)
        protect([&] { record->_update(); });
}

void StaticClass::dropRecords() {
    _visible.clear();
    _retired.clear();
    // An empty Storage instead of null, so that look-ups still work and find nothing.
    _storage = std::make_unique<Storage>();
    _onActivate.clear();
}

} // namespace veldrane
