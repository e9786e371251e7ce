#include "framework/core/events/CallbackChain.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/core/hooks/TutorialHooks.h"

namespace veldrane {

void CallbackChain::addCallback(Callback callback, bool removeOnExecute, std::optional<std::string> tag) {
    _entries->push_back(std::make_shared<const Entry>(std::move(callback), removeOnExecute, std::move(tag)));
}

void CallbackChain::printInfo() const {
    log::info(std::string(43, '*'));
    log::info("Num Callbacks: %s", getNumCallbacks());
    for (const auto& entry : *_entries)
        log::info("-- %s", entry->tag.value_or("Untagged Callback"));
}

void CallbackChain::clearAll() {
    const Entries dropped = std::exchange(*_entries, {});
}

std::optional<std::string> CallbackChain::executeAll() {
    const std::shared_ptr<Entries> entries = _entries;
    if (entries->empty())
        log::info("CallbackChain Empty");

    const Entries executed = *entries;
    std::vector<std::string> failures;
    for (const auto& entry : executed) {
        if (collections::contains(*entries, entry))
            run(*entry, failures);
    }
    removeSpent(*entries, executed);

    TutorialHooks& tutorial = TutorialHooks::GetInstance();
    if (failures.empty() || !tutorial.isActive())
        return std::nullopt;
    tutorial.showError("CallbackChain Error");
    return strings::join(failures, "\n\n");
}

void CallbackChain::run(const Entry& entry, std::vector<std::string>& failures) {
    if (!entry.func) {
        log::info("Callback: Bad Function");
        return;
    }
    if (entry.tag)
        log::info("Tagged Execution: %s", *entry.tag);
    try {
        entry.func();
    } catch (const std::exception& error) {
        const std::string& message = failures.emplace_back(error.what());
        DiagnosticsHooks::GetInstance().recordScriptError("[CallbackChain:executeAll()]" + message);
        log::info("Callback execution failed with error = %s", message);
    }
}

void CallbackChain::removeSpent(Entries& entries, const Entries& executed) {
    for (std::size_t position = entries.size(); position > 0; --position) {
        const auto entry = entries.begin() + static_cast<std::ptrdiff_t>(position - 1);
        if (!(*entry)->removeMe || !collections::contains(executed, *entry))
            continue;
        entries.erase(entry);
        log::info("Removed callback at index %s from chain", position);
    }
}

} // namespace veldrane
