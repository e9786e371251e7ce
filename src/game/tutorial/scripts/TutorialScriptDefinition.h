#pragma once

#include "game/tutorial/scripts/TutorialScript.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veldrane {

class ViewModel;

/// The operations that scripted sequences call, by name. Each takes the calling runner and the sequence's arguments,
/// and either answers at once or blocks the sequence and resumes it through one of the runner's completions. Most
/// report the sequence's progress to the server beat by beat.
class TutorialScriptDefinition final {
public:
    using Operation = std::function<TutorialScript::OperationResult(TutorialScript&, const ScriptValues&)>;
    using Table = std::map<std::string, Operation, std::less<>>;

    static constexpr std::string_view kDefaultTemplate = "v_tutorial_popup_top_left.rml";
    static constexpr std::string_view kDefaultText = "Default Text";
    /// The default speaker's header, as a text key.
    static constexpr std::string_view kDefaultHeader = "tutorial_character_advisor_left";
    static constexpr double kElementSearchInterval = 0.5;
    static constexpr double kElementSearchTimeout = 5;

    /// The operation table, filled on the first call.
    static const Table& GetDefinition();
    static const Operation* Find(std::string_view name);

    /// Gives the sequences a client module by name, for `require`.
    static void RegisterModule(std::string name, Value module);

    /// The popup info with every missing or false key at its default; what is not a record becomes the defaults.
    static Value CompletePopupInfo(const Value& info);
    /// Sends the progress event of the runner and restarts the step timer.
    static void RecordEvent(TutorialScript& script, std::string_view name, const Value& data);
    /// Ends the slice with an error, logs the reason and kills the runner.
    static void AbortSlice(TutorialScript& script, std::string_view reason);

    /// The popup of the running sequences, absent when none is open.
    static Ref<ViewModel> CurrentPopup();
};

} // namespace veldrane
