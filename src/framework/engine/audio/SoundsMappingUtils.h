#pragma once

#include "base/Value.h"

#include <map>
#include <source_location>
#include <string>
#include <string_view>

namespace veldrane {

/// One row of a sound-mapping sheet.
struct SoundAction {
    std::string action;
    /// The name of an audio event, a parameter, a bank or a bus.
    std::string input;
    /// A parameter's fixed value. When absent, the value comes with the game event.
    Value inputValue;
};

/// The rows of one game event, by their order, which counts from 1.
using SoundActions = std::map<int, SoundAction>;

/// Runs the rows of the sound-mapping sheets.
namespace SoundsMappingUtils {

inline constexpr std::string_view PLAY_EVENT_ACTION = "playEvent";
inline constexpr std::string_view SET_GLOBAL_PARAMETER_ACTION = "setGlobalParameter";
inline constexpr std::string_view SET_EVENT_PARAMETER_ACTION = "setEventParameter";
inline constexpr std::string_view LOAD_BANK_ACTION = "loadBank";
inline constexpr std::string_view UNLOAD_BANK_ACTION = "unloadBank";
inline constexpr std::string_view MUTE_BUS_ACTION = "muteBus";
inline constexpr std::string_view UNMUTE_BUS_ACTION = "unmuteBus";

/// Runs the rows up to the first gap in their order. An audio event starts only when the next one is prepared or the
/// rows end, so the parameter rows after it apply to it. A row that fails is logged and the others still run.
void HandleAction(const SoundActions& actions, std::string_view gameEvent, const Value& data,
                  std::source_location caller = std::source_location::current());

} // namespace SoundsMappingUtils
} // namespace veldrane
