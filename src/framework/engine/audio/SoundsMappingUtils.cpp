/*
 * Carries out the rows of one game event against the audio engine. `HandleAction` makes an
 * `ActionRun` for the event and feeds it the rows in order; the run keeps at most one prepared
 * audio event waiting, so that later rows can still set its parameters. Loaded banks outlive the
 * run, since their references sit in shared state in `HeldBanks`.
 */
#include "framework/engine/audio/SoundsMappingUtils.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/diagnostics/DebugUtils.h"
#include "framework/engine/audio/AudioEngine.h"

namespace veldrane::SoundsMappingUtils {
namespace {

// An entry here is the reference by which the mapping keeps a bank; an `unloadBank` row drops it.
struct HeldBanks {
    std::map<std::string, Ref<audio::Bank>> byName;
};

// Serves only the error in `valueFor`, after text, booleans and numbers have been ruled out, which
// is why it has no names for those.
std::string_view kindName(const Value& value) {
    return value.isAbsent() ? "nil" : value.isTable() ? "table" : value.isFunction() ? "function" : "object";
}

std::string describe(const audio::ParameterValue& value) {
    return std::visit([](const auto& held) { return Value(held).toString(); }, value);
}

/// One pass over the rows of a game event.
class ActionRun {
public:
    ActionRun(std::string_view gameEvent, const Value& data, std::source_location caller)
        : _gameEvent(gameEvent), _data(data), _caller(caller) {}

    void run(const SoundAction& row) {
        if (row.action == PLAY_EVENT_ACTION) {
            // The waiting event must start before it is replaced. With rows 1 play A, 2 set a
            // parameter, 3 play B, A is prepared at 1, gets its value at 2 and starts at 3; B
            // starts after the last row. Global parameters, banks and buses do not wait: a row of
            // theirs at 2 takes effect before A starts.
            startPending();
            _pending = _engine.prepareEvent(row.input);
        } else if (row.action == SET_GLOBAL_PARAMETER_ACTION) {
            setGlobalParameter(row);
        } else if (row.action == SET_EVENT_PARAMETER_ACTION) {
            setEventParameter(row);
        } else if (row.action == LOAD_BANK_ACTION) {
            loadBank(row.input);
        } else if (row.action == UNLOAD_BANK_ACTION) {
            // Erasing a name that is not held does nothing, so an unload row may run without a
            // load before it.
            Runtime::get<HeldBanks>().byName.erase(row.input);
        } else if (row.action == MUTE_BUS_ACTION || row.action == UNMUTE_BUS_ACTION) {
            if (const Ref<audio::Bus> bus = _engine.getBus(row.input))
                bus->setMuted(row.action == MUTE_BUS_ACTION);
        } else {
            log::warning("Audio action %s is not supported", row.action);
        }
    }

    // `_pending` stays set afterwards, so a caller must replace it or end the run, or the same
    // event would be started again.
    void startPending() {
        if (!_pending)
            return;
        _pending->start();
        if (_engine.IsVerboseLogging())
            log::info("Audio event started: %s", _pending->getName());
    }

private:
    void setGlobalParameter(const SoundAction& row) {
        const std::optional<audio::ParameterValue> value = valueFor(row, "global");
        if (!value)
            return;
        if (_engine.IsVerboseLogging())
            log::info("Audio global parameter {%s:%s} added", row.input, describe(*value));
        _engine.setGlobalParameterValue(row.input, *value);
    }

    void setEventParameter(const SoundAction& row) {
        const std::optional<audio::ParameterValue> value = valueFor(row, "event");
        if (!value)
            return;
        // Checked after the value, so a bad value is reported even when no event waits. This is
        // reached when no `playEvent` row came before, or when the last one prepared nothing.
        if (!_pending)
            return log::error("Audio event not prepared for parameter %s", row.input);
        _pending->setParameterValue(row.input, *value);
        if (_engine.IsVerboseLogging())
            log::info("Audio event parameter {%s:%s} added to: %s", row.input, describe(*value), _pending->getName());
    }

    void loadBank(const std::string& name) {
        // The callback copies the name and asks for the engine anew, so it needs nothing from this
        // run and may come after it has ended. For a bank already held, the new reference is
        // obtained before the old one is dropped.
        Runtime::get<HeldBanks>().byName[name] = _engine.loadBank(name, [name](bool success) {
            if (!success)
                log::error("Audio bank load error: %s", name);
            else if (AudioEngine::GetInstance().IsVerboseLogging())
                log::info("Audio bank load successful: %s", name);
        });
    }

    // The sheet's fixed value wins over the posted data. Text is tested first and passed on
    // unchanged, so "3" stays text and does not become a number; true becomes 1.0 and false 0.0.
    std::optional<audio::ParameterValue> valueFor(const SoundAction& row, std::string_view scope) const {
        const Value value = row.inputValue.isPresent() ? row.inputValue : _data[row.input];
        if (value.isText())
            return value.text();
        if (value.isBool())
            return value.truthy() ? 1.0 : 0.0;
        if (value.isNumber())
            return value.number();
        log::error("Audio parameter type is not valid for type: %s and input: %s", kindName(value), row.input);
        log::error(
            "Audio %s parameter error: No valid value for parameter '%s' received with event '%s', called from %s",
            scope, row.input, _gameEvent, DebugUtils::DescribeFrame(_caller));
        // No value makes the caller skip just this row; the two errors name the parameter, the
        // game event and the code that posted it.
        return std::nullopt;
    }

    AudioEngine& _engine = AudioEngine::GetInstance();
    std::string_view _gameEvent;
    // A reference, like the view above it: a run must not outlive the `HandleAction` call that
    // made it.
    const Value& _data;
    std::source_location _caller;
    Ref<audio::EventInstance> _pending;
};

} // namespace

void HandleAction(const SoundActions& actions, std::string_view gameEvent, const Value& data,
                  std::source_location caller) {
    if (actions.empty() && AudioEngine::GetInstance().IsVerboseLogging())
        log::warning("Audio notification has no actions: %s %s", gameEvent, json::encode(data));
    ActionRun run(gameEvent, data, caller);
    // Rows ordered 1, 2 and 4 run as 1 and 2, and row 4 is passed over without a log entry. Rows
    // that begin at 2 do not run at all, and the warning above stays out too, since the map is not
    // empty.
    for (int order = 1; actions.contains(order); ++order)
        run.run(actions.at(order));
    // Without this the last prepared event would never start, as no further `playEvent` row
    // follows to start it.
    run.startPending();
}

} // namespace veldrane::SoundsMappingUtils
