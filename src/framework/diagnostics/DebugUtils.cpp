/*
 * Implements the developer aids for function tables, element trees and the native call stack.
 * Operations that inspect or wrap something report themselves through use() first and then do
 * their work regardless of the outcome. FullTracePcall turns a thrown exception into text with a
 * traceback, and TryCatchFinally is built on it, so errors travel between them as optional strings
 * in which an empty optional means success.
 */
#include "framework/diagnostics/DebugUtils.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Runtime.h"
#include "base/ScopeExit.h"
#include "base/StackTrace.h"
#include "base/Strings.h"
#include "framework/engine/ZRConfig.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/rml/Element.h"

#include <vector>

namespace veldrane::DebugUtils {

namespace {

// Also the mark by which FullTracePcall recognises a text that already carries a traceback. Text
// built with another heading would get a second one.
constexpr std::string_view kTracebackHeading = "\nstack traceback:";

/// Whether this run is a store build on the live servers, where these aids have no business; decided at first use.
struct LiveGuard final : Singleton<LiveGuard> {
    bool watching = platform::ApplicationInfo::GetInstance().submissionBuild && ZREnv::IsLive();
};

// Without a Runtime the guard is not looked up and nothing is logged.
void use(std::string_view member) {
    if (Runtime::exists() && LiveGuard::GetInstance().watching)
        log::criticalWithTags({"DebugUtils"}, "DebugUtils.%s should not be used in live environments!", member);
}

std::string describeNative(const std::optional<std::string>& function) {
    return function ? "\t[C]: in function '" + *function + "'" : "\t[C]: in function ?";
}

// The names are indexed by the number of the kind, so they must stay in the order of that
// enumeration, and a kind added there needs a name here.
std::string_view kindName(const Value& value) {
    constexpr std::string_view kNames[] = {"nil", "boolean", "number", "string", "table", "function", "userdata"};
    return kNames[static_cast<std::size_t>(value.kind())];
}

// Turns a std::exception into its text; anything else that is thrown passes through.
std::optional<std::string> run(const std::function<void()>& function) {
    try {
        function();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// With three frames and first = 1, frames 1 and 2 are listed. A first at or past the end gives the
// message and the heading without frames.
std::string traceback(const std::string& message, const std::vector<std::optional<std::string>>& frames,
                      std::size_t first) {
    std::string text = message + std::string(kTracebackHeading) + "\n";
    for (std::size_t level = first; level < frames.size(); ++level)
        text += describeNative(frames[level]) + "\n";
    return text;
}

} // namespace

bool InjectCallback(Value table, std::string_view method, Value callback) {
    use("InjectCallback");
    // Read before the table changes and captured by the wrapper. Looking the method up by name at
    // call time would find the wrapper itself and recurse.
    const Value original = table[method];
    if (!original.isFunction() || !callback.isFunction()) {
        log::error("DebugUtils: no function %s to wrap", method);
        return false;
    }
    table.set(std::string(method) + "_uninjected", original);
    table.set(method, Value::function([original, callback](Arguments arguments) {
                  // The callback's result is dropped, and an exception out of it keeps the
                  // original from running.
                  callback.call(arguments);
                  return original.call(arguments);
              }));
    return true;
}

bool TraceMethod(std::string_view className, std::string_view method) {
    use("TraceMethod");
    const Value table = GlobalFunctions::GetInstance().all()[className];
    if (!table.isTable()) {
        log::error("DebugUtils: no class %s to trace", className);
        return false;
    }
    return InjectCallback(
        table, method,
        Value::function([name = std::string(className), method = std::string(method)](Arguments arguments) {
            std::vector<std::string> types;
            for (const Value& argument : arguments) {
                // The list ends at the first absent argument: a number, a string and then an
                // absent one give "number,string".
                if (argument.isAbsent())
                    break;
                types.emplace_back(kindName(argument));
            }
            // The native trace, cut short in deep stacks, as a plain traceback is.
            log::debug("%s", formatText("Calling %s:%s(%s)", name, method, strings::join(types, ",")) +
                                 std::string(kTracebackHeading) + "\n" + stackTrace());
        }));
}

std::string DescribeElement(rml::Element& element, int depth) {
    // A negative depth counts as 0, since the cast to an unsigned size would turn it into a huge
    // length.
    std::string line(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    if (!element.GetTagName().empty())
        line += "%" + element.GetTagName();
    if (!element.GetId().empty())
        line += "#" + element.GetId();
    // Empty parts are skipped so that double spaces leave no bare dot. Tag "div", id "hp" and
    // classes "a  b" at depth 1 give a tab and "%div#hp.a.b".
    for (const std::string& name : strings::split(element.GetClassNames(), " ", strings::EmptyParts::Skip))
        line += "." + name;
    return line;
}

void DumpRMLForElement(rml::Element* element, int depth) {
    use("DumpRMLForElement");
    if (!element)
        return;
    log::info("%s", DescribeElement(*element, depth));
    for (const Ref<rml::Element>& child : element->Children())
        DumpRMLForElement(child.get(), depth + 1);
}

// Not inlined, so that it has a stack frame of its own; without one the levels would shift.
[[gnu::noinline]] std::optional<std::string> GetStackFrame(int level) {
    use("GetStackFrame");
    const std::vector<std::optional<std::string>> frames = stackFunctions();
    if (level < 0 || static_cast<std::size_t>(level) >= frames.size())
        return std::nullopt;
    return describeNative(frames[static_cast<std::size_t>(level)]);
}

std::string GetCallingFrame(std::source_location caller) {
    use("GetCallingFrame");
    return DescribeFrame(caller);
}

std::string DescribeFrame(const std::source_location& place) {
    return formatText("\t%s:%s in function '%s'", place.file_name(), place.line(), place.function_name());
}

[[gnu::noinline]] std::string FullTraceback(const std::string& message, int level) {
    use("FullTraceback");
    const std::vector<std::optional<std::string>> frames = stackFunctions();
    return traceback(message, frames, static_cast<std::size_t>(std::max(level, 0)));
}

[[gnu::noinline]] void FullTrace(const std::string& message, int level) {
    use("FullTrace");
    // One is added because this function stands between its caller and FullTraceback: level 1 here
    // becomes 2 there, which skips the frames of both.
    log::debug("%s", FullTraceback(message, level + 1));
}

std::optional<std::string> GetFileAndLine(const Value& function, std::string_view excluded) {
    use("GetFileAndLine");
    if (!function.isFunction() || excluded == "[C]")
        return std::nullopt;
    return "[C]: ?";
}

[[gnu::noinline]] std::optional<std::string> FullTracePcall(const std::function<void()>& function) {
    use("FullTracePcall");
    std::vector<void*> raisedAt;
    std::optional<std::string> error;
    {
        // Lives for the call and its handlers; the addresses are copied into raisedAt before it
        // ends.
        const RaiseSites keep;
        // The first matching handler is taken, so the one that can read raisedAt() stands before
        // the general one.
        try {
            function();
        } catch (const ScriptError& raised) {
            error = std::string(raised.what());
            raisedAt = raised.raisedAt();
        } catch (const std::exception& raised) {
            error = std::string(raised.what());
        }
    }
    // A text that has its traceback is returned unchanged and not logged here, as when an inner
    // TryCatchFinally throws its error onwards.
    if (error && !strings::contains(*error, kTracebackHeading)) {
        // From where it was raised, when the error kept that; else from here, where it was caught.
        error = raisedAt.empty() ? FullTraceback(*error) : traceback(*error, functionsAt(raisedAt), 0);
        log::warning("%s", *error);
    }
    return error;
}

std::optional<std::string> QuietPcall(const std::function<void()>& function) {
    use("QuietPcall");
    const log::Level before = log::setLevel(log::Level::Critical);
    // A scope guard, so that the level is put back even when an exception leaves run().
    const ScopeExit restore([before] { log::setLevel(before); });
    return run(function);
}

void TryCatchFinally(const std::function<void()>& attempt, const std::function<void(const std::string&)>& recover,
                     const std::function<void()>& finally) {
    use("TryCatchFinally");
    std::optional<std::string> error = FullTracePcall(attempt);
    // The handler sees the old text while it runs, and the result replaces it afterwards. If
    // attempt throws "a" and recover returns, the error is cleared; if recover throws "b", the
    // error thrown below is "b" with its traceback.
    if (error && recover)
        error = FullTracePcall([&] { recover(*error); });
    // Runs before the pending error is thrown. If it throws itself, its exception leaves here and
    // the pending error is not thrown.
    if (finally)
        finally();
    if (error)
        throw ScriptError(*error);
}

} // namespace veldrane::DebugUtils
