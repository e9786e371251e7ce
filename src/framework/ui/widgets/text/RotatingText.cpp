/*
 * Plays texts from several sources in a fixed round, one step a second, passing each to the
 * listener.
 */
#include "framework/ui/widgets/text/RotatingText.h"

namespace veldrane {

RotatingText::RotatingText(std::vector<RotatingTextConfig> configs, TextListener listener)
    : _configs(std::move(configs)), _listener(std::move(listener)) {
    // Cycles of 2 and 1 give the round 0, 0, 1, which lasts three seconds. A source with zero
    // cycles never gets a turn.
    for (std::size_t source = 0; source < _configs.size(); ++source) {
        for (int cycle = 0; cycle < _configs[source].cycles; ++cycle)
            _sequence.push_back(source);
    }
    if (!_sequence.empty())
        _timer = make<ZRTimer>(1.0, true, guard([this] { onTimerUpdate(); }));
}

void RotatingText::onTimerUpdate() {
    if (!_listener || _sequence.empty())
        return destroy();
    const RotatingTextConfig& config = _configs[_sequence[_position]];
    // The position moves on even when the source may not show, so its seconds still pass.
    _position = (_position + 1) % _sequence.size();
    if (!config.canShow || config.canShow())
        _listener(config.getText());
}

} // namespace veldrane
