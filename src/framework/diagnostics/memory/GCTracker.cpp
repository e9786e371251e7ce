/*
 * Registers objects with the heap probe and later tells where one of them is still held. GC_Begin
 * gives the probe a name and the object; GC_Status starts a ReferrerSearch at each object that the
 * probe lists as tracked and gathers the paths at which the target turns up. The answer stays in
 * the runtime's LastStatus.
 */
#include "framework/diagnostics/memory/GCTracker.h"

#include "base/Log.h"
#include "framework/diagnostics/DebugUtils.h"
#include "platform/diagnostics/HeapProbe.h"

#include <set>

namespace veldrane::GCTracker {

namespace {

struct LastStatus {
    Value GCTracker_RefList;
};

/// Walks the tables below the tracked ones and notes each place that holds the object, by its path from the tracked
/// table's name.
class ReferrerSearch {
public:
    explicit ReferrerSearch(const Object& target) : _target(target) {}

    void walk(const Value& value, const std::string& path) {
        const Object* held = value.object();
        if (!held)
            return;
        // Noted before the visited test, so a target held in two places gives two paths, although
        // its own contents are walked once.
        if (held == &_target)
            _referrers.push(path);
        // The visited set ends cycles. A table with two owners is walked under the first path
        // only.
        if (!value.isTable() || !_visited.insert(held).second)
            return;
        const Ref<Table> table = value.table();
        for (const auto& [key, field] : table->fields())
            walk(field, path + "." + std::string(key));
        // Paths count from 1, so index 0 is written as [1].
        for (std::size_t index = 0; index < table->size(); ++index)
            walk(table->at(index), path + "[" + std::to_string(index + 1) + "]");
    }

    Value takeReferrers() { return std::move(_referrers); }

private:
    const Object& _target;
    std::set<const Object*> _visited;
    Value _referrers = Value::list();
};

} // namespace

Tracked GC_Begin(const Value& object, std::string_view trackName, std::source_location caller) {
    if (!object.isTable() && !object.isObject()) {
        log::write(log::Level::Info, {"GCTracker"}, "GCTracker.GC_Begin() failed - %s",
                   object ? "requires a table or userdata" : "invalid object");
        return {object};
    }
    std::string name = trackName.empty() ? DebugUtils::DescribeFrame(caller) : std::string(trackName);
    const int id = platform::HeapProbe::GetInstance().track(std::move(name), *object.object());
    // A table also carries its id in a field; for other objects the id is only in the result.
    if (object.isTable())
        object.table()->set("__gcTracker"_k, id);
    return {object, id};
}

Value GC_Status(const Value& object) {
    Value& status = Runtime::get<LastStatus>().GCTracker_RefList;
    // Lets go of the previous target before the search begins.
    status = {};
    Value referrers = Value::list();
    if (const Object* target = object.object()) {
        ReferrerSearch search(*target);
        for (const platform::HeapProbe::TrackedObject& tracked : platform::HeapProbe::GetInstance().getTrackedObjects())
            search.walk(Value(tracked.object), tracked.name);
        referrers = search.takeReferrers();
    }
    referrers.set("Target"_k, object);
    status = referrers;
    return status;
}

} // namespace veldrane::GCTracker
