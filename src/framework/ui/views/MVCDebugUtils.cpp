/*
 * Turns view declarations and their parts into text for messages. The Append functions never
 * change the buffer they are given but return a longer copy, so calls are chained by passing each
 * result to the next. One flag, read from the application info, chooses between the indented and
 * the one-line layout.
 */
#include "framework/ui/views/MVCDebugUtils.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/diagnostics/DebugUtils.h"
#include "framework/ui/views/tables/CellTemplates.h"
#include "platform/app/ApplicationInfo.h"

namespace veldrane::MVCDebugUtils {

namespace {

struct Layout final : Singleton<Layout> {
    bool verbose = !platform::ApplicationInfo::GetInstance().submissionBuild;
};

// An entry that declares an element keeps the element's id in its first part and the binders in
// the rest. Other entries are labelled "<base>", and a single binder is wrapped as a span of one
// so that both cases share the same path.
std::string describeEntry(const ViewDeclaration& entry) {
    const std::span<const ViewDeclaration> parts = entry.entries();
    if (entry.declaresElement())
        return parts.front().id() + " = " + ConcatBinders(parts.subspan(1)) + ", ";
    const bool isList = entry.kind() == ViewDeclaration::Kind::List;
    return "<base> = " + ConcatBinders(isList ? parts : std::span(&entry, 1)) + ", ";
}

} // namespace

bool VERBOSE_TO_STRING() {
    return Layout::GetInstance().verbose;
}

std::string Append(const std::string& buffer, std::string_view text, int indent) {
    if (!VERBOSE_TO_STRING())
        return buffer + " " + std::string(text);
    // A negative indent counts as 0, as it would otherwise become a huge unsigned length. An
    // indent of 2 gives six blanks.
    return buffer + std::string(static_cast<std::size_t>(std::max(indent, 0)) * 3, ' ') + std::string(text);
}

std::string AppendFirst(const std::string& buffer, std::string_view text, int indent) {
    return Append(buffer, text, indent) + (VERBOSE_TO_STRING() ? "\n" : "");
}

std::string AppendLine(const std::string& buffer, std::string_view text, int indent) {
    return Append(buffer, text, indent) + (VERBOSE_TO_STRING() ? ",\n" : ",");
}

std::string AppendLines(const std::string& buffer, const Value& lines, std::string_view format, int indent) {
    std::string result = buffer;
    for (const auto& [key, line] : lines.fields())
        result = AppendLine(result, formatText(format, key, line), indent);
    return result;
}

std::string FunctionToString(const Value& function, std::string_view excluded) {
    if (!VERBOSE_TO_STRING())
        return log::pformat(function);
    // Yields an empty text when no place is found.
    return DebugUtils::GetFileAndLine(function, excluded).value_or("");
}

std::string ConcatBinders(std::span<const ViewDeclaration> binders) {
    std::vector<std::string> texts;
    for (const ViewDeclaration& binder : binders)
        texts.push_back(binder.toString());
    return "{" + strings::join(texts, ", ") + "}";
}

std::string ConcatCellTemplates(const CellTemplates& templates) {
    std::vector<std::string> texts;
    for (const auto& [id, declaration] : templates.entries()) {
        // A declaration for an element also has several entries, so it has to be kept whole here;
        // otherwise its id and binders would be described as separate entries.
        const bool isOneEntry = declaration.declaresElement() || declaration.kind() != ViewDeclaration::Kind::List;
        std::string text = "[" + id + "] = {";
        for (const ViewDeclaration& entry : isOneEntry ? std::span(&declaration, 1) : declaration.entries())
            text += describeEntry(entry);
        texts.push_back(text + "}");
    }
    return "{" + strings::join(texts, ", ") + "}";
}

} // namespace veldrane::MVCDebugUtils
