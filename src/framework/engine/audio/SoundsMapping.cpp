/*
 * Answers a game event by finding its sheet rows and handing them to
 * `SoundsMappingUtils::HandleAction`. Each of the two sheets has its own index, filled by that
 * sheet's `Load`; until then lookups find nothing. The sheets differ on an unknown name: a posted
 * event goes on with no rows, while `HandleMapping` logs a warning.
 */
#include "framework/engine/audio/SoundsMapping.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/AudioEventsInfo.h"

namespace veldrane {
namespace {

/// The rows of one sheet by game event.
template <class Sheet> class EventIndex : public Singleton<EventIndex<Sheet>> {
public:
    // Clearing first removes events that the sheet no longer has, and ends the life of every
    // pointer that `find` gave out. If two rows share an event and an order, the later one read
    // replaces the earlier.
    void rebuild() {
        _events.clear();
        for (const Sheet* row : Sheet::GetAll())
            _events[row->gameEvent()][row->order()] = row->action();
    }

    const SoundActions* find(std::string_view name) const {
        const auto entry = _events.find(name);
        return name.empty() || entry == _events.end() ? nullptr : &entry->second;
    }

private:
    // `std::less<>` lets `find` search with a `string_view` without building a `std::string` for
    // each posted event.
    std::map<std::string, SoundActions, std::less<>> _events;
};

} // namespace

// A blank `input_value` cell becomes an absent value, so that the value is taken from the posted
// data. Left as text it would count as present and win over the data.
SoundAction SoundMappingRow::action() const {
    const Value fixed = field("input_value"_k);
    return {.action = text("action"_k), .input = text("input"_k), .inputValue = fixed == "" ? Value() : fixed};
}

void SoundsMapping::PostGameEvent(std::string_view name, const Value& data, std::source_location caller) {
    if (name.empty())
        return;
    if (AudioEventsInfo* view = AudioEventsInfo::Existing())
        view->onNewEvent(name);
    // Parameter rows look values up by name, so absent data becomes an empty map. This local must
    // outlive the call below, which keeps a reference to it.
    const Value values = data.isPresent() ? data : Value::map();
    if (AudioEngine::GetInstance().IsVerboseLogging())
        log::info("Audio event fired: '%s' with params: %s", name, json::encode(values, json::Style::Indented));
    const SoundActions* actions = HasGameEvent(name);
    // An unknown event still goes through, so that verbose logging can report it. The conditional
    // yields a copy of the rows, so the run does not depend on the index staying unchanged.
    SoundsMappingUtils::HandleAction(actions ? *actions : SoundActions(), name, values, caller);
}

const SoundActions* SoundsMapping::HasGameEvent(std::string_view name) {
    return EventIndex<SoundsMapping>::GetInstance().find(name);
}

void SoundsMapping::ShowEventsInfo() {
    AudioEventsInfo::GetInstance().show();
}

void SoundsMapping::Load() {
    EventIndex<SoundsMapping>::GetInstance().rebuild();
}

// No data comes with these events, so a parameter row needs a fixed value in the sheet. The rows
// are passed by reference: the index must not be rebuilt before `HandleAction` returns.
void NonGenericSoundsMapping::HandleMapping(std::string_view name, std::source_location caller) {
    if (const SoundActions* actions = EventIndex<NonGenericSoundsMapping>::GetInstance().find(name))
        SoundsMappingUtils::HandleAction(*actions, name, Value::map(), caller);
    else
        log::warning("Inavlid NonGenericSoundsMapping event name %s", name);
}

bool NonGenericSoundsMapping::HasEventMap(std::string_view name) {
    return EventIndex<NonGenericSoundsMapping>::GetInstance().find(name) != nullptr;
}

void NonGenericSoundsMapping::Load() {
    EventIndex<NonGenericSoundsMapping>::GetInstance().rebuild();
}

} // namespace veldrane
