/*
 * Turns an event name such as "LongPress" into the callback key "onLongPress" and the engine's
 * "longpress", and recognises such callback keys.
 */
#include "framework/ui/views/ViewEvent.h"

#include "base/Strings.h"

namespace veldrane {

bool ViewEvent::IsCallback(std::string_view key) {
    return key.size() > 2 && key.starts_with("on") && key[2] >= 'A' && key[2] <= 'Z';
}

std::string ViewEvent::CallbackNameFor(std::string_view name) {
    return "on" + std::string(name);
}

std::string ViewEvent::EngineEventFor(std::string_view name) {
    return strings::lower(name);
}

} // namespace veldrane
