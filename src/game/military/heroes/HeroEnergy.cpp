#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

struct PendingMarch {
    bool pending = false;
};

} // namespace

bool Hero::canExceedEnergyCap() const {
    return GameFeatureProvince::isActive("HeroMPCarryOverFeature") && getBonus("hero_energy_over_cap") >= 1;
}

double Hero::getEnergyCap() const {
    return std::ceil(getBonus("hero_max_energy_limit"));
}

double Hero::getCurrentEnergy() const {
    const double cap = getEnergyCap();
    if (!has("energy_ts"_k))
        return cap;
    const double stored = number("energy"_k);
    if (!flag("is_charging"_k))
        return stored;
    if (stored >= cap)
        return canExceedEnergyCap() ? stored : cap;
    if (isCaptured() || isDead())
        return stored;
    // A rate of 0 leaves the energy where it was.
    const double rate = number("energy_regen_rate"_k);
    const double grown = stored + std::max(0.0, serverTime() - number("energy_ts"_k)) * rate;
    return std::min(grown, cap);
}

void Hero::setPending(bool pending) {
    Runtime::get<PendingMarch>().pending = pending;
}

bool Hero::isPending() {
    return Runtime::get<PendingMarch>().pending;
}

} // namespace veldrane
