#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

/// The default tool tip. It stands above its element, or below where there is no room, and closes at any tap.
class TooltipBox final : public View {
public:
    static ViewDeclaration Elements() { return {{"tooltip_backdrop"}}; }

private:
    void onLoad(const Value& params) override;
};

} // namespace veldrane
