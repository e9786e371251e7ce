#pragma once

#include "base/Value.h"

#include <functional>
#include <optional>
#include <source_location>
#include <string>

namespace veldrane {

namespace rml {
class Element;
}

/// Developer aids: wrapped and traced functions, element trees in the log, descriptions of the calls on the stack, and
/// calls that report or keep quiet what they throw.
///
/// A frame description is one line that starts with a tab: "file:line in function 'name'" for a place in the
/// source, "[C]: in function 'name'" (or "?" for a name that the binary does not tell) for a frame of the native
/// stack. Levels count from the operation that describes the stack (0), through its caller (1), outwards.
///
/// In a store build that talks to the live servers every use is logged as critical, and still works.
namespace DebugUtils {

/// Keeps the table's function `method` under `method` + "_uninjected" and puts in its place one that calls `callback`
/// with the call's arguments, then the kept function, whose result it returns. False, with an error logged, when the
/// table holds no such function. Wrap a function once only: a second wrap keeps the first wrapper in its place.
bool InjectCallback(Value table, std::string_view method, Value callback);
/// Has every call of the method of the global table `className` log its traceback at debug level, headed by
/// "Calling class:method(types of the arguments)". False, with an error logged, when there is no such table.
bool TraceMethod(std::string_view className, std::string_view method);

/// Logs the element and its descendants at info level, one line each: tabs for the depth, "%" and the tag, "#" and
/// the id, "." and each class.
void DumpRMLForElement(rml::Element* element, int depth = 1);
/// The line that `DumpRMLForElement` writes for one element.
std::string DescribeElement(rml::Element& element, int depth);

/// The frame of that level of the native stack; none past its end.
std::optional<std::string> GetStackFrame(int level);
/// The frame of the code that calls this, at the line of the call.
std::string GetCallingFrame(std::source_location caller = std::source_location::current());
/// The description of a place in the source.
std::string DescribeFrame(const std::source_location& place);
/// The message, "stack traceback:" and every frame from that level to the end of the stack, none left out.
std::string FullTraceback(const std::string& message, int level = 1);
/// Logs `FullTraceback` at debug level, the level counted from the caller of this.
void FullTrace(const std::string& message, int level = 1);
/// "[C]: ?" for a function, since all of them are native; none for anything else or when `excluded` is "[C]".
std::optional<std::string> GetFileAndLine(const Value& function, std::string_view excluded = {});

/// Runs the function; what it throws is logged at warning level with a full traceback, unless its text carries one
/// already. The error text, with that traceback, when it threw.
std::optional<std::string> FullTracePcall(const std::function<void()>& function);
/// Runs the function with the log held at critical level; the error text when it threw.
std::optional<std::string> QuietPcall(const std::function<void()>& function);
/// Runs `attempt` through `FullTracePcall`; after an error, `recover` with the error text, once. `finally` runs in
/// every case, and what it throws goes on unchanged. What neither handled is thrown again, as a script error.
void TryCatchFinally(const std::function<void()>& attempt, const std::function<void(const std::string&)>& recover,
                     const std::function<void()>& finally);

/// The same with a result: that of `attempt`, or that of `recover` after an error.
template <class R>
R TryCatchFinally(const std::function<R()>& attempt, const std::function<R(const std::string&)>& recover,
                  const std::function<void()>& finally) {
    std::optional<R> result;
    TryCatchFinally(
        [&] { result = attempt(); },
        recover ? std::function<void(const std::string&)>([&](const std::string& error) { result = recover(error); })
                : nullptr,
        finally);
    return std::move(*result);
}

} // namespace DebugUtils

} // namespace veldrane
