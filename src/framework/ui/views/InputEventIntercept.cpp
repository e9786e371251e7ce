/*
 * Holds a signal of checks for each event name and asks them whether an event may go ahead. The
 * checks of one signal share a flag, so the first that answers true decides and the later ones are
 * not called.
 */
#include "framework/ui/views/InputEventIntercept.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/ui/views/ViewEvents.h"

namespace veldrane {
namespace {

// An event whose name is not listed here fires without its checks being asked, whereas
// shouldBlockEvent does not consult this list.
constexpr std::string_view kBlockableEvents[] = {
    ClickEvent::NAME,     DragDropEvent::NAME, DragEndEvent::NAME,   DragEvent::NAME,
    DragOutEvent::NAME,   DragOverEvent::NAME, DragStartEvent::NAME, LongPressEvent::NAME,
    MouseDownEvent::NAME, MouseUpEvent::NAME,  MouseOutEvent::NAME,
};

} // namespace

Connection InputEventIntercept::addEventBlockCheck(std::string_view eventName, Check check,
                                                   std::source_location place) {
    // An owned copy, because the connected function outlives the caller's view of the name.
    const std::string name(eventName);
    return _checks[name].connect([name, check = std::move(check), place](ViewModel& model, bool& blocked) {
        if (blocked || !check(name, model))
            return;
        blocked = true;
        log::debug("%s Event was blocked by File %s at line %s", name, place.file_name(), place.line());
    });
}

// Looks the name up without adding it, unlike the index operator in addEventBlockCheck.
std::size_t InputEventIntercept::eventCallbackCount(std::string_view eventName) const {
    const auto checks = _checks.find(eventName);
    return checks == _checks.end() ? 0 : checks->second.size();
}

bool InputEventIntercept::shouldFireEvent(const ViewEvent& event, ViewModel& model) const {
    return !collections::contains(kBlockableEvents, event.event_name) || !shouldBlockEvent(event.event_name, model);
}

bool InputEventIntercept::shouldBlockEvent(std::string_view eventName, ViewModel& model) const {
    bool blocked = false;
    if (const auto checks = _checks.find(eventName); checks != _checks.end())
        checks->second.emit(model, blocked);
    return blocked;
}

} // namespace veldrane
