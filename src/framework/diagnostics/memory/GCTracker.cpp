#include "framework/diagnostics/memory/GCTracker.h"

#include "base/Log.h"
#include "framework/diagnostics/DebugUtils.h"
#include "platform/diagnostics/HeapProbe.h"

namespace veldrane::GCTracker {

namespace {

struct LastStatus {
    Value GCTracker_RefList;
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
    if (object.isTable())
        object.table()->set("__gcTracker"_k, id);
    return {object, id};
}

Value GC_Status(const Value& object) {
    Value& status = Runtime::get<LastStatus>().GCTracker_RefList;
    status = {};
    status.set("references"_k, object.object() ? object.object()->useCount() : 0);
    status.set("Target"_k, object);
    return status;
}

} // namespace veldrane::GCTracker
