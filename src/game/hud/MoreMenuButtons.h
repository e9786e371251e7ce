#pragma once

#include "base/Sort.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// One button of the "more" menu.
class MoreMenuButtons final : public StaticRecord<MoreMenuButtons> {
public:
    /// The page that it opens.
    std::string document() const { return text("document"_k); }
    double priority() const { return number("priority"_k); }

    /// The smallest priority first.
    static std::vector<const MoreMenuButtons*> GetOrderedButtons() {
        std::vector<const MoreMenuButtons*> buttons = GetAll();
        sortBy(buttons, [](const MoreMenuButtons* button) { return button->priority(); });
        return buttons;
    }
};

} // namespace veldrane
