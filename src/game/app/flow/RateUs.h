#pragma once

#include <functional>
#include <string>

/// What the shared rate-us prompt is told of this game: when it may ask, and what its buttons do.
namespace veldrane::RateUs {

struct Config {
    std::string default_avatar;
    std::function<void()> rate_me_clicked;
    std::function<void()> show_how_to_play_func;
    std::function<void()> on_icon_timer_complete_func;
};

void SetRateUsAllowedCondition(std::function<bool()> condition);
void SetConfig(Config config);
const Config& GetConfig();

} // namespace veldrane::RateUs
