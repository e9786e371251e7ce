#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <map>
#include <source_location>
#include <string>
#include <string_view>

namespace veldrane {

class ViewEvent;
class ViewModel;

/// Lets any code watch or veto pointer events before they reach a view model.
class InputEventIntercept final : public Singleton<InputEventIntercept> {
public:
    /// Answers true to block the event.
    using Check = std::function<bool(std::string_view eventName, ViewModel& model)>;

    /// The check stays for as long as the connection does. Checks are asked in the order they were added.
    Connection addEventBlockCheck(std::string_view eventName, Check check,
                                  std::source_location place = std::source_location::current());
    void removeEventBlockCheck(Connection& check) { check.disconnect(); }
    void reset() { _checks.clear(); }
    std::size_t eventCallbackCount(std::string_view eventName) const;

    bool shouldFireEvent(const ViewEvent& event, ViewModel& model) const;
    bool shouldBlockEvent(std::string_view eventName, ViewModel& model) const;

private:
    std::map<std::string, Signal<ViewModel&, bool& /*blocked*/>, std::less<>> _checks;
};

} // namespace veldrane
