#include "sandbox/rules/DueIndex.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veldrane::sandbox {
namespace {

/// A clock moved on further than this many minutes is settled by a walk of the whole index.
constexpr std::int64_t kLongestDueStep = 10'000;

std::int64_t minuteOf(double time) {
    return static_cast<std::int64_t>(std::floor(std::max(0.0, time) / 60));
}

/// Twelve digits, so that the keys of the index sort by minute.
std::string dueMinute(std::int64_t minute) {
    const std::string digits = std::to_string(minute);
    return std::string(digits.size() < 12 ? 12 - digits.size() : 0, '0') + digits + ".";
}

} // namespace

DueIndex::DueIndex(std::string recordClass, std::string timeField, std::string index, KeyOf keyOf)
    : _recordClass(std::move(recordClass)), _timeField(std::move(timeField)), _index(std::move(index)),
      _entryOf(_index + "_of"), _keyOf(std::move(keyOf)) {}

void DueIndex::file(Kingdom& kingdom, const Value& record) const {
    unfile(kingdom, record);
    const std::string key = _keyOf(record);
    const std::string entry = dueMinute(minuteOf(record[_timeField].number())) + key;
    kingdom.set(_index, entry, {{"key", key}});
    kingdom.set(_entryOf, key, {{"due", entry}});
}

void DueIndex::unfile(Kingdom& kingdom, const Value& record) const {
    // The entry is found by its own record, since a rule may have changed the time in place.
    const std::string key = _keyOf(record);
    if (const Value filed = kingdom.record(_entryOf, key)["due"]; filed.isText()) {
        kingdom.remove(_index, filed.text());
        kingdom.remove(_entryOf, key);
    }
}

std::vector<Value> DueIndex::due(Kingdom& kingdom, double now) const {
    const Value settled = kingdom.record(_index, "settled");
    const std::int64_t last = minuteOf(now);
    const std::int64_t first = settled["minute"].isNumber() ? settled["minute"].integer64() : 0;
    if (!settled.isPresent()) {
        for (const Value& record : kingdom.records(_recordClass))
            file(kingdom, record);
    }
    std::vector<Value> entries;
    if (first <= 0 || last - first > kLongestDueStep) {
        entries = kingdom.records(_index, "0");
    } else {
        for (std::int64_t minute = first; minute <= last; ++minute)
            for (const Value& entry : kingdom.records(_index, dueMinute(minute)))
                entries.push_back(entry);
    }
    // More may still fall due later in this minute.
    if (settled["minute"] != last)
        kingdom.set(_index, "settled", {{"minute", last}});
    std::vector<Value> due;
    std::set<std::string> seen;
    for (const Value& entry : entries) {
        const Value record = kingdom.record(_recordClass, entry["key"].text());
        if (record.isPresent() && record[_timeField].number() <= now && seen.insert(entry["key"].text()).second)
            due.push_back(record);
    }
    return due;
}

} // namespace veldrane::sandbox
