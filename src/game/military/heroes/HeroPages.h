#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"

namespace veldrane::HeroPages {

/// The page of that hero: its equipment, or its profile while it is captured or dead. Nothing without such a hero.
inline void loadHeroPage(int /*id*/, const Value& /*params*/ = {}) {
    NOT_BUILT("loadHeroPage");
}

} // namespace veldrane::HeroPages
