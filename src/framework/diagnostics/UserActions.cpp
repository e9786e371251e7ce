/*
 * Keeps a rolling list of action records and sends it to the server on request. A record goes
 * through its event's parsers, into the list, then to its event's handlers.
 */
#include "framework/diagnostics/UserActions.h"

#include "framework/net/NetController.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

void UserActions::addData(Value record) {
    // Read before the parsers run, so the handlers are picked by the original name even if a
    // parser changes it.
    const std::string event = record["event"_k].text();
    record.set("time"_k, serverTime());
    _parsers[event].emit(record);
    _actions.push_back(record);
    // The 101st record pushes out the oldest.
    if (_actions.size() > kCapacity)
        _actions.pop_front();
    _handlers[event].emit(record);
}

void UserActions::logTouch(double x, double y, std::string_view location) {
    addData({{"event", "touch"}, {"x", x}, {"y", y}, {"location", location}});
}

void UserActions::upload(int type, const Value& extra) const {
    // The list isn't emptied, so a later upload repeats the records still in it.
    Send(type, {{"actions", Value::listOf(_actions)}, {"extra", extra}});
}

void UserActions::Send(int type, const Value& data) {
    NetController::GetInstance().netRequest({.controller = "user",
                                             .action = "log_actions",
                                             .params = {{"type", type}, {"json_data", data}},
                                             ._noqueue = true,
                                             ._silent = true});
}

} // namespace veldrane
