#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

/// The buttons of the bottom bar.
class UINavMenu final : public Singleton<UINavMenu> {
public:
    /// What the scene toggle offers: "world", "city", or "swap" for the end of the city's edit mode.
    void setToggleByClass(std::string_view /*name*/) { NOT_BUILT("UINavMenu::setToggleByClass"); }
};

} // namespace veldrane
