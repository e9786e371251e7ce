#pragma once

#include "framework/ui/widgets/keyboard/KeyboardType.h"

#include <functional>
#include <optional>
#include <string>

/// Asks the player for a text or a number in a row above the keyboard. While one is open, further requests are
/// dropped. `done` takes the keyboard down with `hideKeyboard` once it is content; a screen calls `deinitKeyboard` when
/// it unloads.
namespace veldrane::PresetKeyboard {

using Done = std::function<void(const std::string& text)>;

inline constexpr double InputHeight = 50;
inline constexpr std::string_view kTextDocument = "keyboard_input.rml";
inline constexpr std::string_view kNumberDocument = "keyboard_number_input.rml";
inline constexpr std::string_view kInputId = "kb_input";

void initKeyboard(std::string text, Done done, std::optional<double> maxLength = {},
                  std::string_view keyboardKind = KeyboardType::Input::default_);
/// The field takes as many digits as `largest` has; the caller still clamps the number.
void initNumericKeyboard(std::string text, Done done, std::optional<double> largest = {});

void hideKeyboard();
void deinitKeyboard();

} // namespace veldrane::PresetKeyboard
