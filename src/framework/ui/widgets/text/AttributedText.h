#pragma once

#include "base/Markup.h"
#include "base/Value.h"

/// Styled texts as the server describes them: a key or a content, and the names of presets.
namespace veldrane::AttributedText {

inline constexpr std::string_view IDENTIFIER = "ATTRIBUTED_TEXT";
inline constexpr std::string_view KEY = "KEY";
inline constexpr std::string_view DICT = "DICT";
inline constexpr std::string_view CONTENT = "CONTENT";

/// The kinds of preset, which are also the fields that name one.
namespace TYPE {
inline constexpr std::string_view FG_COLOR = "FG_COLOR";
inline constexpr std::string_view MG_LEFT = "MG_LEFT";
inline constexpr std::string_view MG_RIGHT = "MG_RIGHT";
inline constexpr std::string_view TS_FORMAT = "TS_FORMAT";
} // namespace TYPE

/// One `val` element, or nothing when there is nothing to say. Only a translation can bring tags of its own.
Markup Format(const Value& data);
/// Replaces each attributed value of the map with its markup, as `Markup::toValue` wraps it, and returns that map.
Value UnpackPayload(Value payload);

} // namespace veldrane::AttributedText
