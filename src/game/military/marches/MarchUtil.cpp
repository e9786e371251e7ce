#include "game/military/heroes/Hero.h"
#include "game/military/marches/MarchSendingScene.h"

namespace veldrane::MarchUtil {

void SetHeroesPending(const std::vector<Ref<Hero>>& heroes, bool pending) {
    for (const Ref<Hero>& hero : heroes)
        hero->setPending(pending);
}

} // namespace veldrane::MarchUtil
