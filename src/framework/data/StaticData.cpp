/*
 * Gives sheet records their shared look-ups, requirement checks and level access. The static
 * methods pass through StaticRegistry, which finds a class by name or a record by uid across
 * classes. The level methods read two forms of the same data: levelData and levelCount use the
 * row's `levels` field, while the raw pairs come from `_storedLevels`, which StaticClass sets when
 * it reads the row.
 */
#include "framework/data/StaticData.h"

#include "framework/data/StaticRegistry.h"

#include <algorithm>

namespace veldrane {

namespace {

// The default answer for an unknown uid is unmet with a value of 0, and still carries the amount
// asked for.
RequirementAnswer answerFor(std::string_view uid, double amount) {
    const StaticData* definition = StaticData::FetchByUID(uid);
    return definition ? definition->meetsRequirement(amount) : RequirementAnswer{.requirement = amount};
}

} // namespace

StaticClass& StaticData::Subclass(std::string_view className) {
    return StaticRegistry::GetInstance().declare(className);
}

StaticClass* StaticData::FindClass(std::string_view className) {
    return StaticRegistry::GetInstance().findClass(className);
}

const StaticData* StaticData::FetchByUID(std::string_view uid) {
    return StaticRegistry::GetInstance().fetchByUid(uid);
}

StaticClass* StaticData::FetchClassByUid(std::string_view uid) {
    const StaticData* record = FetchByUID(uid);
    return record ? &record->staticClass() : nullptr;
}

std::string_view StaticData::GetClassnameByUid(std::string_view uid) {
    const StaticData* record = FetchByUID(uid);
    return record ? std::string_view(record->classname()) : std::string_view();
}

// Stops at the first requirement that is not met; an empty map counts as met.
bool StaticData::RequireAll(const CountMap& requirements) {
    return std::ranges::all_of(requirements,
                               [](const auto& entry) { return answerFor(entry.first, entry.second).met; });
}

std::vector<ResolvedRequirement> StaticData::RequireAllAndResolve(const CountMap& requirements) {
    std::vector<ResolvedRequirement> resolved;
    for (const auto& [uid, amount] : requirements) {
        const RequirementAnswer answer = answerFor(uid, amount);
        resolved.push_back({uid, answer.met, answer.value, amount});
    }
    return resolved;
}

void StaticData::CheckDisabledObjects() {
    StaticRegistry::GetInstance().checkGates();
}

Fields StaticData::levelData(int level) const {
    const Value levels = field("levels"_k);
    // Levels that are not a list are looked up by the number as text, so level 3 is the field "3".
    if (!levels.isList())
        return Fields(levels[std::to_string(level)]);
    // Level 1 is at index 0. Without the check, level 0 would turn into a huge unsigned index.
    return level < 1 ? Fields() : Fields(levels.at(static_cast<std::size_t>(level - 1)));
}

int StaticData::levelCount() const {
    const Ref<Table> levels = field("levels"_k).table();
    // Adds list items and named fields, so both forms of `levels` are counted.
    return levels ? static_cast<int>(levels->size() + levels->fieldCount()) : 0;
}

std::vector<Fields> StaticData::LD_RawIPairs() const {
    std::vector<Fields> entries;
    for (const Value& entry : _storedLevels.items())
        entries.emplace_back(entry);
    return entries;
}

std::vector<Fields> StaticData::LD_ReverseRawIPairs() const {
    std::vector<Fields> entries = LD_RawIPairs();
    std::ranges::reverse(entries);
    return entries;
}

Value StaticData::getField(Key key) const {
    // The class name wins over a column of the sheet that is also called `classname`.
    return key == "classname"_k ? Value(classname()) : field(key);
}

} // namespace veldrane
