/*
 * Delivers events to listeners through one signal per event, created on first use and held in
 * Runtime. Send emits at once, while Post moves the arguments into a task that calls Send later,
 * so an undefined event is logged only when that task runs. Sending, adding and removing all pass
 * through validate first.
 */
#include "framework/core/events/EventManager.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"

#include <map>

namespace veldrane::EventManager {
namespace {

struct Listeners {
    std::map<Event, Signal<Arguments>> byEvent;
};

bool validate(Event event) {
    // Compares only the two ends of the enum, so an event added outside them is rejected until
    // these bounds change.
    const bool defined = event >= Event::FirstBeginCityScene && event <= Event::RemoveSceneParticle;
    if (!defined)
        log::warning("Event %s is not defined", event);
    return defined;
}

} // namespace

void Send(Event event, const std::vector<Value>& arguments) {
    if (validate(event))
        Runtime::get<Listeners>().byEvent[event].emit(arguments);
}

void Post(Event event, std::vector<Value> arguments) {
    TaskScheduler::GetInstance().spawn([event, arguments = std::move(arguments)] { Send(event, arguments); });
}

Connection AddListener(Event event, std::function<void(Arguments)> callback) {
    if (!validate(event))
        return {};
    return Runtime::get<Listeners>().byEvent[event].connect([callback = std::move(callback)](Arguments arguments) {
        // Caught inside the wrapper, so a listener's std::exception does not travel through emit
        // to the sender.
        try {
            callback(arguments);
        } catch (const std::exception& error) {
            log::warning("callback failed with error: %s", error.what());
        }
    });
}

Connection AddListener(Event event, std::function<void()> callback) {
    return AddListener(event, [callback = std::move(callback)](Arguments) { callback(); });
}

void RemoveListener(Event event, Connection& listener) {
    if (validate(event))
        listener.disconnect();
}

} // namespace veldrane::EventManager
