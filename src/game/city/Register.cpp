#include "game/city/Register.h"

#include "game/city/City.h"
#include "game/city/Empire.h"

namespace veldrane::CityFeature {

void Register() {
    Empire::_subclass();
    City::_subclass();
}

} // namespace veldrane::CityFeature
