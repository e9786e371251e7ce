/*
 * Writes element trees to the log and wraps calls so that a thrown error becomes text. The
 * wrappers share one catching helper: `FullTracePcall` adds a traceback and a warning,
 * `QuietPcall` raises the log level meanwhile, and `TryCatchFinally` builds on the former. An
 * empty optional means that the call went through.
 */
#include "game/devtools/utils/DebugUtils.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/StackTrace.h"
#include "base/Strings.h"
#include "platform/rml/Element.h"

namespace veldrane::DebugUtils {

namespace {

// Only exceptions derived from std::exception become text; anything else passes through.
std::optional<std::string> run(const std::function<void()>& function) {
    try {
        function();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

} // namespace

std::string DescribeElement(rml::Element& element, int depth) {
    // A negative depth counts as 0, since the cast would turn it into a huge length.
    std::string line(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    if (!element.GetTagName().empty())
        line += "%" + element.GetTagName();
    if (!element.GetId().empty())
        line += "#" + element.GetId();
    for (const std::string& name : strings::split(element.GetClassNames(), " ", strings::EmptyParts::Skip))
        line += "." + name;
    return line;
}

void DumpRMLForElement(rml::Element* element, int depth) {
    if (!element)
        return;
    log::info("%s", DescribeElement(*element, depth));
    for (const Ref<rml::Element>& child : element->Children())
        DumpRMLForElement(child.get(), depth + 1);
}

std::string FullTraceback(const std::string& message) {
    return message + "\nstack traceback:\n" + stackTrace();
}

void FullTrace(const std::string& message) {
    log::debug("%s", FullTraceback(message));
}

std::optional<std::string> FullTracePcall(const std::function<void()>& function) {
    std::optional<std::string> error = run(function);
    // Text that already carries a traceback, as from a nested `TryCatchFinally`, is neither
    // extended nor logged again.
    if (error && !strings::contains(*error, "\nstack traceback:")) {
        error = FullTraceback(*error);
        log::warning("%s", *error);
    }
    return error;
}

std::optional<std::string> QuietPcall(const std::function<void()>& function) {
    const log::Level before = log::setLevel(log::Level::Critical);
    const ScopeExit restore([before] { log::setLevel(before); });
    return run(function);
}

void TryCatchFinally(const std::function<void()>& attempt, const std::function<void(const std::string&)>& recover,
                     const std::function<void()>& finally) {
    std::optional<std::string> error = FullTracePcall(attempt);
    // A `recover` that succeeds clears the error; one that throws replaces it with its own.
    if (error && recover)
        error = FullTracePcall([&] { recover(*error); });
    if (finally)
        finally();
    if (error)
        throw ScriptError(*error);
}

} // namespace veldrane::DebugUtils
