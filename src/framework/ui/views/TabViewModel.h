#pragma once

#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

/// One tab of a top bar: what it shows, and what choosing it does.
class TabViewModel final : public Object {
public:
    TabViewModel(std::string title, std::optional<std::string> icon, std::function<void()> action, std::string id)
        : title(std::move(title)), icon(std::move(icon)), action(std::move(action)), id(std::move(id)) {}

    /// Runs the action; nothing without one.
    void select() const {
        if (action)
            action();
    }

    /// `title`, `icon`, `id` and `selected`, for bindings.
    Value getField(Key key) const override;

    /// Already localised.
    std::string title;
    std::optional<std::string> icon;
    std::function<void()> action;
    std::string id;
    bool selected = false;
};

} // namespace veldrane
