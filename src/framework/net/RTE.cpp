/*
 * Keeps one signal per event name in a table held by the runtime; `dispatch` emits on the signal
 * that `addObserver` connected to.
 */
#include "framework/net/RTE.h"

#include "base/Errors.h"
#include "base/Runtime.h"
#include "framework/core/hooks/DiagnosticsHooks.h"

#include <map>

namespace veldrane::RTE {
namespace {

struct Observers {
    std::map<std::string, Signal<const std::string&, const Value&>> byEvent;
};

} // namespace

Connection addObserver(const std::string& event, Observer observer) {
    return Runtime::get<Observers>().byEvent[event].connect(
        [observer = std::move(observer)](const std::string& name, const Value& payload) {
            protect([&] { observer(name, payload); });
        });
}

bool isObserved(const std::string& event) {
    const Observers* observers = Runtime::find<Observers>();
    if (!observers)
        return false;
    const auto found = observers->byEvent.find(event);
    // An entry outlives its last connection, so the signal itself has to be asked.
    return found != observers->byEvent.end() && !found->second.empty();
}

void dispatch(const std::string& event, const Value& payload) {
    // Noted before the observers run, so that a crash in one of them carries the event's name.
    DiagnosticsHooks::GetInstance().setCrashData("Last RTE", event);
    const auto& observers = Runtime::get<Observers>().byEvent;
    // Looked up without `[]`, so that unobserved events add no entries.
    if (const auto found = observers.find(event); found != observers.end())
        found->second.emit(event, payload);
}

} // namespace veldrane::RTE
