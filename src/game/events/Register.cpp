#include "game/events/Register.h"

#include "game/events/EventCategory.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"

namespace veldrane::EventsFeature {

void Register() {
    EventCategory::Subclass();
    GameEvents::_subclass();
    GameEventSolo::_subclass();
}

} // namespace veldrane::EventsFeature
