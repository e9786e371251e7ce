#pragma once

#include "framework/data/StaticData.h"
#include "framework/engine/audio/SoundGameEvents.h"
#include "framework/engine/audio/SoundsMappingUtils.h"

namespace veldrane {

/// A row of either sound-mapping sheet: one audio action of one game event.
class SoundMappingRow : public StaticData {
public:
    std::string gameEvent() const { return text("game_event"_k); }
    int order() const { return integer("order"_k); }
    SoundAction action() const;
};

/// Game code does not choose audio events: it posts a game event, and this sheet says what follows.
class SoundsMapping final : public StaticRecord<SoundsMapping, SoundMappingRow> {
public:
    using GAME_EVENTS = SoundGameEvents;

    /// `data` holds the values of parameters, by their names. An event without rows is silent.
    static void PostGameEvent(std::string_view name, const Value& data = {},
                              std::source_location caller = std::source_location::current());
    /// The event's rows, or null. They last until the sheet changes.
    static const SoundActions* HasGameEvent(std::string_view name);
    /// Shows the developer view of posted events.
    static void ShowEventsInfo();

    static void Load();
};

/// The same for the audio events that the tutorial names.
class NonGenericSoundsMapping final : public StaticRecord<NonGenericSoundsMapping, SoundMappingRow> {
public:
    static void HandleMapping(std::string_view name, std::source_location caller = std::source_location::current());
    static bool HasEventMap(std::string_view name);

    static void Load();
};

} // namespace veldrane
