/*
 * Holds the prompt's condition and settings in one shared State; a setter replaces the earlier
 * value, and a reference from GetConfig() shows later changes.
 */
#include "game/app/flow/RateUs.h"

#include "base/Runtime.h"

namespace veldrane::RateUs {
namespace {

struct State {
    std::function<bool()> allowed;
    Config config;
};

State& state() {
    return Runtime::get<State>();
}

} // namespace

void SetRateUsAllowedCondition(std::function<bool()> condition) {
    state().allowed = std::move(condition);
}

void SetConfig(Config config) {
    state().config = std::move(config);
}

const Config& GetConfig() {
    return state().config;
}

} // namespace veldrane::RateUs
