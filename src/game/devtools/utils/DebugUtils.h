#pragma once

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

namespace rml {
class Element;
}

/// Developer aids: element trees in the log, tracebacks, and calls that report or keep quiet what they throw.
namespace DebugUtils {

/// Logs the element and its descendants at info level, one line each: tabs for the depth, "%" and the tag, "#" and
/// the id, "." and each class.
void DumpRMLForElement(rml::Element* element, int depth = 1);
/// The line that `DumpRMLForElement` writes for one element.
std::string DescribeElement(rml::Element& element, int depth);

/// The message, "stack traceback:" and every frame of the native stack from here outwards, none left out.
std::string FullTraceback(const std::string& message);
void FullTrace(const std::string& message);

/// Runs the function; what it throws is logged at warning level with a full traceback. The error text, with that
/// traceback, when it threw.
std::optional<std::string> FullTracePcall(const std::function<void()>& function);
/// Runs the function with the log held at critical level; the error text when it threw.
std::optional<std::string> QuietPcall(const std::function<void()>& function);
/// Runs `attempt`; after an error, `recover` with the error text. `finally` runs in every case. What neither handled
/// is thrown again, as a script error with its text.
void TryCatchFinally(const std::function<void()>& attempt, const std::function<void(const std::string&)>& recover,
                     const std::function<void()>& finally);

} // namespace DebugUtils

} // namespace veldrane
