#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

/// A marker at the edge of the screen that points at an invader. A tap on it goes there. The city scene moves it.
class InvasionIndicator final : public View {
public:
    static constexpr std::string_view kName = "city_invasion_indicator";

    static ViewDeclaration Elements();

private:
    void onLoad(const Value& params) override;
    void onUnload() override;
    void updatePositionAndRotation();

    int _slot = 0;
    Value _closeCallback;
};

} // namespace veldrane
