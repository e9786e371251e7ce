#pragma once

namespace veldrane::IdOverlays {

enum class Kind {
    /// The ids of the elements that take clicks.
    ClickIds,
    /// The automation ids (`aid`) that test drivers find elements by.
    AutomationIds,
};

/// Shows the labels of that kind over every shown document, or hides them.
void Toggle(Kind kind);
bool IsShown(Kind kind);

void Register();

} // namespace veldrane::IdOverlays
