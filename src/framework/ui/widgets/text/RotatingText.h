#pragma once

#include "platform/app/ZRTimer.h"

#include <string>
#include <vector>

namespace veldrane {

/// One source of a `RotatingText`.
struct RotatingTextConfig {
    std::function<std::string()> getText;
    /// While this answers false, the text before stays. Without it the source always shows.
    std::function<bool()> canShow;
    /// How many seconds of each round are this source's.
    int cycles = 1;
};

/// Hands its listener a text once a second, from each source in turn, for as long as its owner keeps it.
class RotatingText final : public Object {
public:
    using TextListener = std::function<void(const std::string& text)>;

    RotatingText(std::vector<RotatingTextConfig> configs, TextListener listener);

    void onTimerUpdate();
    void destroy() { _timer.cancel(); }

private:
    std::vector<RotatingTextConfig> _configs;
    /// The source of each tick of a round.
    std::vector<std::size_t> _sequence;
    std::size_t _position = 0;
    TextListener _listener;
    ScopedTimer _timer;
};

} // namespace veldrane
