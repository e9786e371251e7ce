#pragma once

#include "base/Runtime.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::input {

/// The keyboard that a focused text field raises. A desktop has none to show, but announces it all the same.
class SoftKeyboard final : public Singleton<SoftKeyboard> {
public:
    /// Both notifications carry "element_id".
    static constexpr std::string_view kActivated = "keyboard_activated";
    static constexpr std::string_view kDeactivated = "keyboard_deactivated";

    /// Announces the keyboard for that field, even if it is up already for another.
    void show(std::string elementId);
    /// Does nothing when the keyboard is down.
    void hide();

    bool isActive() const { return _elementId.has_value(); }
    /// In document pixels; 0 while it is down, and always on a desktop.
    double getHeight() const { return isActive() ? _height : 0; }
    /// The height that the keyboard has when it is up.
    void setHeight(double pixels) { _height = pixels; }

private:
    std::optional<std::string> _elementId;
    double _height = 0;
};

} // namespace veldrane::input
