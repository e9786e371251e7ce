#include "game/city/Register.h"

#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/monsters/MonsterToggle.h"

namespace veldrane::CityFeature {

void Register() {
    Empire::_subclass();
    City::_subclass();
    MonsterRank::Subclass();
    MonsterToggle::Subclass();
    CityMonsterToggle::_subclass();
}

} // namespace veldrane::CityFeature
