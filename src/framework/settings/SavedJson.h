#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

/// JSON files in the documents directory, by name. Names may come from the server: one that would lead elsewhere is
/// logged and refused.
namespace veldrane::SavedJson {

std::optional<std::string> pathOf(std::string_view name);
/// Absent when the file is missing, and also, with a warning, when it is not JSON.
Value read(std::string_view name);
/// The same, where anything but a JSON object counts as damage.
Value readObject(std::string_view name);
/// Replaces the file in one step. A failure is logged and leaves the old file whole.
bool write(std::string_view name, const Value& value);

} // namespace veldrane::SavedJson
