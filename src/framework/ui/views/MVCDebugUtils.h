#pragma once

#include "framework/ui/views/ViewDefinition.h"

#include <span>
#include <string>

namespace veldrane {

class CellTemplates;

/// Texts that describe view declarations in log and error lines. Outside a store build they are laid out over
/// several indented lines; in a store build they stay on one line.
namespace MVCDebugUtils {

/// Fixed for the run: true unless this is a store build.
bool VERBOSE_TO_STRING();

/// The buffer, then the text: indented by three blanks a step when verbose, after one blank otherwise.
std::string Append(const std::string& buffer, std::string_view text, int indent);
/// `Append`, and a line break when verbose.
std::string AppendFirst(const std::string& buffer, std::string_view text, int indent);
/// `Append` and a comma, then a line break when verbose.
std::string AppendLine(const std::string& buffer, std::string_view text, int indent);
/// One `AppendLine` a field of the table, in its order, with the format filled with the field's name and value.
std::string AppendLines(const std::string& buffer, const Value& lines, std::string_view format, int indent);
/// Where the function comes from when verbose; otherwise the log's printable form of it.
std::string FunctionToString(const Value& function, std::string_view excluded = {});

/// "{", the text of each binder separated by ", ", then "}".
std::string ConcatBinders(std::span<const ViewDeclaration> binders);
/// "{", then "[id] = {" and "element = {binders}, " for each entry of each template, templates separated by ", ",
/// then "}".
std::string ConcatCellTemplates(const CellTemplates& templates);

} // namespace MVCDebugUtils

} // namespace veldrane
